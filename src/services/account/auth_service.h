#pragma once

#include "services/account/signed_in_user.h"

#include <QJsonObject>
#include <QObject>
#include <QString>
#include <QUrlQuery>

#include <QCoroTask>

#include <functional>
#include <optional>
#include <string>

class Browser;
class Clock;
class GoogleAccountClient;
struct ServerPlayerInfo;

// Browser sign-in (Google through the maker's web service, Apple through the provider and
// the game web site), the saved user, and the edits that the game and the server make to
// it. It keeps no current user: the page passes the user in and keeps the one it gets back.
// Every operation that gives a new user has saved it first (settings key
// "saved_signed_in_user").
class AuthService : public QObject {
    Q_OBJECT
public:
    static constexpr qint64 kSignInTimeoutMs = 300'000;

    // `browser` and `clock` default to the system's (Browser::instance(), Clock::instance()
    // at construction).
    explicit AuthService(QObject* parent = nullptr);
    AuthService(Browser* browser, Clock* clock, QObject* parent = nullptr);

    // The longest wait between opening the browser and the answer (300 s).
    void setSignInTimeoutMs(qint64 ms) { m_timeoutMs = ms; }
    qint64 signInTimeoutMs() const { return m_timeoutMs; }

    // Both give the new user, already saved. They fail with AuthException (the messages
    // the page shows as they are) or with a std::runtime_error for the listener that
    // cannot be bound or a Google answer that cannot be decoded. A failure leaves the saved
    // user as it was.
    QCoro::Task<SignedInUserPtr> signInWithGoogle();
    QCoro::Task<SignedInUserPtr> signInWithApple();

    // The saved user, or null.
    SignedInUserPtr restoreSavedUser();
    void clearSavedUser();
    // Signs the Google account client out, initialising it at the first call. Without a
    // client (this desktop platform has none, and the browser flow never signs one in)
    // there is nothing to sign out and this succeeds. Fails with std::runtime_error
    // carrying the client's reason when it cannot be initialised or signed out.
    void signOutGoogle();

    // A new name (trimmed; an empty result keeps the old one) and picture (none when
    // `removePhoto`, else `photoUrl`, else the old one).
    SignedInUserPtr updateProfile(const SignedInUserPtr& user, bool removePhoto, const QString& name,
                                  const std::optional<QString>& photoUrl);
    // One more finished game at the end of the history, at the current local time.
    SignedInUserPtr updatePoints(const SignedInUserPtr& user, int scoreDifference,
                                 const QString& opponentName);
    // Null when the points are the user's already.
    SignedInUserPtr syncServerPoints(const SignedInUserPtr& user, int points);
    // What "player:info" reported; null when nothing differs (and nothing is saved).
    SignedInUserPtr syncServerProfile(const SignedInUserPtr& user, const std::optional<QString>& name,
                                      const std::optional<QString>& photoUrl, std::optional<int> points,
                                      bool hasPhotoUrl);
    SignedInUserPtr syncServerProfile(const SignedInUserPtr& user, const ServerPlayerInfo& info);

    // The trimmed name when not empty; else the e-mail's part before the first "@" (when
    // the "@" is not its first character), else the whole trimmed e-mail, else "Anonymous".
    static QString bestName(const std::optional<QString>& name, const std::optional<QString>& email);
    // The claims of a three-part token, or an empty map.
    static QJsonObject parseJwtPayload(const QString& token);
    // 32 lower-case hexadecimal digits from the system's secure random source.
    static QString randomHex();
    // Base64url with or without padding to bytes; nullopt when it is not base64url.
    static std::optional<QByteArray> decodeBase64Url(const QString& text);

    // The address the Google flow opens for the listener on `port` with `state`.
    static QUrl googleStartUrl(quint16 port, const QString& state);
    // The provider's authorisation address for `state`, form-encoded ("+" for a blank).
    static QUrl appleAuthorizeUrl(const QString& state);

    // The HTML page answered to the browser when the sign-in took its answer.
    static QByteArray completedPage();
    // The page answered to a request that does not belong to the running sign-in.
    static QByteArray rejectedPage();

    // The saved user; a text that is not JSON or holds a wrong type is removed, a JSON
    // value that is not an object (or lacks provider or id) is left as it is.
    static SignedInUserPtr loadSavedUser();
    // Failures of the store are ignored (the user holds for this run).
    static void saveUser(const SignedInUser& user);

    // The users the two flows build from the listener's accepted answer; Apple's fails
    // when the answer carries a state other than `sentState`.
    static SignedInUserPtr googleUserFrom(const QUrlQuery& answer);
    static SignedInUserPtr appleUserFrom(const QUrlQuery& answer, const QString& sentState);

    // The platform's Google account client, used only to sign out; none (the default) on a
    // platform that has none. It must outlive the service.
    void setGoogleAccountClient(GoogleAccountClient* client);

private:
    enum class Flow { Google, Apple };
    enum class StateCheck { Absent, Matches, Differs };
    struct Callback {
        QUrlQuery answer;
        QString sentState;
    };
    static StateCheck checkState(const QUrlQuery& answer, const QString& sentState);
    // Binds the listener, opens the browser and waits for the first request that does not
    // carry another sign-in's state, or for the time to run out.
    QCoro::Task<Callback> awaitCallback(Flow flow);
    // Initialises the Google account client once; a failure is kept and given again.
    void ensureGoogleInitialized();

    Browser* m_browser;
    Clock* m_clock;
    qint64 m_timeoutMs = kSignInTimeoutMs;
    GoogleAccountClient* m_googleClient = nullptr;
    bool m_googleInitialized = false;
    // The initialisation's failure, empty when it succeeded.
    std::string m_googleInitFailure;
};
