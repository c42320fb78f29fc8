/*
 * Runs the two browser sign-ins and keeps the signed-in user in the settings store. awaitCallback
 * binds a loopback listener, makes a random state, opens the browser at the Google start address
 * or the Apple authorise address, and suspends until the listener accepts a request or the clock's
 * deadline fires. signInWithGoogle and signInWithApple then turn the accepted query into a user
 * with googleUserFrom or appleUserFrom. Those, and the edit methods further down, each build a new
 * immutable SignedInUser, write it with saveUser and return it; a sign-in keeps the saved user's
 * name, photo and history when the ids match.
 */
#include "services/account/auth_service.h"

#include "models/format_error.h"
#include "models/record_reader.h"
#include "models/social_text.h"
#include "platform/browser.h"
#include "platform/clock.h"
#include "platform/loopback_listener.h"
#include "services/account/google_account_client.h"
#include "services/session/endpoints.h"
#include "services/session/server_player_info.h"
#include "services/settings/web_storage_impl.h"

#include <QCoroSignal>
#include <QDebug>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPointer>
#include <QRandomGenerator>
#include <QStringDecoder>
#include <QTimer>

#include <array>
#include <memory>

namespace {

// The one settings key: read by loadSavedUser, written by saveUser, and removed by clearSavedUser
// and by the failed reads in loadSavedUser.
const QString kSavedUserKey = QStringLiteral("saved_signed_in_user");

// The AuthException texts that the page shows as they are; the two provider texts get ": " and the
// provider's decoded error appended when the answer carries one.
const QString kBrowserFailed = QStringLiteral("브라우저를 열 수 없습니다");
const QString kTimedOut = QStringLiteral("로그인 시간이 초과되었습니다");
const QString kGoogleFailed = QStringLiteral("Google 로그인 실패");
const QString kAppleFailed = QStringLiteral("Apple 로그인 실패");

// Compares without stopping at the first difference, so the time of a wrong guess says
// nothing about how much of it was right.
bool sameSecret(const QString& a, const QString& b)
{
    // A length mismatch returns at once; only strings of equal length go through the full loop.
    if (a.size() != b.size())
        return false;
    // Each pair of UTF-16 units is XORed and the result ORed in, so any differing unit leaves a
    // bit set; "ab" against "ac" gives 0x62 ^ 0x63 = 1, which is not zero.
    ushort difference = 0;
    for (qsizetype i = 0; i < a.size(); ++i)
        difference |= a.at(i).unicode() ^ b.at(i).unicode();
    return difference == 0;
}

// Decodes the whole buffer in one call; a malformed sequence sets hasError and gives nullopt
// instead of a text holding replacement characters.
std::optional<QString> strictUtf8(const QByteArray& bytes)
{
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder(bytes);
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

// Only a JSON string counts: a number, null or a missing key gives nullopt rather than some text
// form of it.
std::optional<QString> stringClaim(const QJsonObject& map, const QString& key)
{
    const QJsonValue value = map.value(key);
    return value.isString() ? std::optional<QString>(value.toString()) : std::nullopt;
}

// Absent, empty and all-blank input all become nullopt, so a " " sent by the server counts as no
// value.
std::optional<QString> nonEmptyTrimmed(const std::optional<QString>& text)
{
    if (!text)
        return std::nullopt;
    const QString trimmed = text->trimmed();
    return trimmed.isEmpty() ? std::nullopt : std::optional<QString>(trimmed);
}

// The name Apple hands over (only at the first sign-in): {"name": {"firstName", "lastName"}}.
QString appleName(const QUrlQuery& answer)
{
    // A missing "user" item, text that is not JSON, or a "name" that is not an object each give an
    // empty name, which appleUserFrom treats as no name.
    if (!answer.hasQueryItem(QStringLiteral("user")))
        return {};
    const QJsonDocument document =
        QJsonDocument::fromJson(answer.queryItemValue(QStringLiteral("user"), QUrl::FullyDecoded).toUtf8());
    if (!document.isObject())
        return {};
    const QJsonValue name = document.object().value(QStringLiteral("name"));
    if (!name.isObject())
        return {};
    QStringList parts;
    // Each part is trimmed and blank parts are dropped, so {"firstName":" Ann ","lastName":""}
    // yields "Ann", and two parts are joined by one space.
    for (const char* key : {"firstName", "lastName"}) {
        const QJsonValue part = name.toObject().value(QLatin1String(key));
        if (part.isString() && !part.toString().trimmed().isEmpty())
            parts.append(part.toString().trimmed());
    }
    return parts.join(QLatin1Char(' '));
}

} // namespace

AuthService::AuthService(QObject* parent) : AuthService(nullptr, nullptr, parent) {}

// A null browser or clock falls back to the process-wide instance, which is what the one-argument
// constructor always gets.
AuthService::AuthService(Browser* browser, Clock* clock, QObject* parent)
    : QObject(parent), m_browser(browser ? browser : &Browser::instance()),
      m_clock(clock ? clock : &Clock::instance())
{
}

// ---- the browser flows ---------------------------------------------------------------

QUrl AuthService::googleStartUrl(quint16 port, const QString& state)
{
    // The listener's port and the state both go to the web service as query items.
    QUrl url = Endpoints::join(Endpoints::serviceUrl(), QStringLiteral("/auth/google/start"));
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("port"), QString::number(port));
    query.addQueryItem(QStringLiteral("state"), state);
    url.setQuery(query);
    return url;
}

QUrl AuthService::appleAuthorizeUrl(const QString& state)
{
    const QUrl redirect = Endpoints::join(Endpoints::websiteUrl(), QStringLiteral("/callback/apple"));
    // The query is built by hand rather than with QUrlQuery so that a blank is sent as "+", form
    // style; "code id_token" goes out as "code+id_token". The items appear in the query in this
    // order.
    const std::array<std::pair<const char*, QString>, 6> items{{
        {"client_id", Endpoints::appleClientId()},
        {"redirect_uri", redirect.toString(QUrl::FullyEncoded)},
        {"response_type", QStringLiteral("code id_token")},
        {"scope", QStringLiteral("email name")},
        {"response_mode", QStringLiteral("form_post")},
        {"state", state},
    }};
    QByteArray query;
    for (const auto& [key, value] : items) {
        if (!query.isEmpty())
            query += '&';
        query += QByteArray(key) + '=' + QUrl::toPercentEncoding(value).replace("%20", "+");
    }
    QUrl url = Endpoints::join(Endpoints::appleAuthorizeBaseUrl(), QStringLiteral("/auth/authorize"));
    // The text is already percent-encoded, so it is set as one finished query instead of item by
    // item.
    url.setQuery(QString::fromLatin1(query), QUrl::StrictMode);
    return url;
}

// Answered with status 200 to each request that does not carry a differing state; its script asks
// the browser to close the window.
QByteArray AuthService::completedPage()
{
    return QStringLiteral("<!DOCTYPE html><html><head><meta charset=\"utf-8\"></head><body>"
                          "<p>인증이 완료되었습니다. 이 창을 닫고 앱으로 돌아가세요.</p>"
                          "<script>window.close()</script></body></html>")
        .toUtf8();
}

// Answered with status 400 to a request whose state differs from the one sent.
QByteArray AuthService::rejectedPage()
{
    return QStringLiteral("<!DOCTYPE html><html><head><meta charset=\"utf-8\"></head><body>"
                          "<p>이 요청은 진행 중인 로그인에 속하지 않습니다. 앱에서 다시 로그인해 주세요.</p>"
                          "</body></html>")
        .toUtf8();
}

// Absent is kept apart from Differs because both flows let an answer without a state through; only
// a differing state is refused. The received state is fully decoded before the comparison.
AuthService::StateCheck AuthService::checkState(const QUrlQuery& answer, const QString& sentState)
{
    if (!answer.hasQueryItem(QStringLiteral("state")))
        return StateCheck::Absent;
    return sameSecret(answer.queryItemValue(QStringLiteral("state"), QUrl::FullyDecoded), sentState)
               ? StateCheck::Matches
               : StateCheck::Differs;
}

QCoro::Task<AuthService::Callback> AuthService::awaitCallback(Flow flow)
{
    // Everything the wait needs is copied now: the service may go while the browser is open.
    QPointer<AuthService> self(this);
    Clock* clock = m_clock;
    Browser* browser = m_browser;
    // Read once, so a setSignInTimeoutMs call made during a wait does not move that wait's
    // deadline.
    const qint64 timeoutMs = m_timeoutMs;

    // Held by pointer so that it can be closed and destroyed right after the wait rather than when
    // the frame ends.
    auto listener = std::make_unique<LoopbackListener>();
    // A failure to bind is a std::runtime_error, not an AuthException, so the page gets no
    // prepared message for it.
    if (!listener->listen())
        throw std::runtime_error("cannot listen on 127.0.0.1: " + listener->errorString().toStdString());
    // In the Apple flow the port travels inside the state, as "port:" followed by the hex, because
    // the Apple address has no port item; the Google address carries it as its own item.
    const quint16 port = listener->port();

    // The web service owes the listener only `data` or `error`, so an answer without a
    // state is taken as its answer. A state it does pass back must be the one handed out
    // here: a differing one is another sign-in's answer, or a guess sent by some page to
    // the loopback port. Google's is refused and the wait goes on; Apple's answer always
    // carries its state, so a differing one fails that sign-in at once.
    const QString state =
        flow == Flow::Apple ? QString::number(port) + QLatin1Char(':') + randomHex() : randomHex();
    const QUrl url = flow == Flow::Apple ? appleAuthorizeUrl(state) : googleStartUrl(port, state);

    // The handler sets accepted and the deadline sets timedOut. Both live in this frame and are
    // captured by reference, which holds because the listener and the deadline are both done with
    // before the frame ends.
    std::optional<QUrlQuery> accepted;
    bool timedOut = false;
    // The coroutine resumes from this frame-owned relay, never from inside the listener
    // or the clock, so both may be torn down right after.
    QTimer relay;
    // Single-shot with a zero delay: every event that ends the wait only starts the timer, and its
    // timeout then fires once from the event loop.
    relay.setSingleShot(true);

    listener->setHandler([&accepted, &relay, state, flow](const LoopbackRequest& request) -> LoopbackAnswer {
        const StateCheck check = checkState(request.query, state);
        // In the Google flow a differing state returns before accepted is touched, so the wait
        // goes on for the real answer.
        if (check == StateCheck::Differs && flow == Flow::Google) {
            // Neither the query nor the state is written out: they may hold a token.
            qDebug() << "AuthService: refused a request to the sign-in listener that carries another state";
            return {400, "text/html; charset=utf-8", rejectedPage()};
        }
        // Only the first passing request is kept; later ones, such as a reload of the callback
        // page, still get a page but change nothing.
        if (!accepted) {
            accepted = request.query;
            relay.start(0);
        }
        // Only the Apple flow gets here with a differing state. Such a request may have become the
        // accepted answer just above, and appleUserFrom then fails on it; its browser is shown the
        // rejected page.
        if (check == StateCheck::Differs)
            return {400, "text/html; charset=utf-8", rejectedPage()};
        return {200, "text/html; charset=utf-8", completedPage()};
    });

    // The listener is closed before the throw; the unique_ptr then destroys it as the coroutine
    // unwinds.
    if (!browser->open(url)) {
        listener->close();
        throw AuthException(kBrowserFailed);
    }

    // relay is the callback's context, and the callback does nothing once an answer has been
    // accepted. With the default 300000 ms the wait ends five minutes after the browser opened.
    const Clock::CallbackId deadline = clock->callAfter(timeoutMs, &relay, [&timedOut, &accepted, &relay] {
        if (!accepted) {
            timedOut = true;
            relay.start(0);
        }
    });

    // The service going ends the wait at once: nobody is left to take the answer, and the port
    // should not stay open until the deadline.
    QObject::connect(this, &QObject::destroyed, &relay, [&relay] { relay.start(0); });

    // Resumes when relay fires for one of three reasons: an accepted request, the deadline or the
    // service's destruction. The checks below tell them apart through self, timedOut and accepted.
    co_await qCoro(&relay, &QTimer::timeout);

    // The deadline is cancelled and the listener closed on every way out, before any of the throws
    // below.
    clock->cancel(deadline);
    listener->close();
    listener.reset();
    // Checked first, so no answer is handed back once the service is gone, even one that was
    // already accepted.
    if (!self)
        throw std::runtime_error("the sign-in service went away during the sign-in");
    if (timedOut || !accepted)
        throw AuthException(kTimedOut);
    // The sent state goes back with the answer because appleUserFrom checks it once more.
    co_return Callback{*accepted, state};
}

QCoro::Task<SignedInUserPtr> AuthService::signInWithGoogle()
{
    const Callback callback = co_await awaitCallback(Flow::Google);
    co_return googleUserFrom(callback.answer);
}

QCoro::Task<SignedInUserPtr> AuthService::signInWithApple()
{
    const Callback callback = co_await awaitCallback(Flow::Apple);
    co_return appleUserFrom(callback.answer, callback.sentState);
}

SignedInUserPtr AuthService::googleUserFrom(const QUrlQuery& answer)
{
    // An "error" item wins over any data.
    if (answer.hasQueryItem(QStringLiteral("error")))
        throw AuthException(kGoogleFailed + QStringLiteral(": ") +
                            answer.queryItemValue(QStringLiteral("error"), QUrl::FullyDecoded));
    if (!answer.hasQueryItem(QStringLiteral("data")))
        throw AuthException(kGoogleFailed);

    // "data" holds base64url of UTF-8 JSON; each layer that fails has its own std::runtime_error,
    // so the message names the layer.
    const std::optional<QByteArray> bytes =
        decodeBase64Url(answer.queryItemValue(QStringLiteral("data"), QUrl::FullyDecoded));
    if (!bytes)
        throw std::runtime_error("the Google sign-in data is not base64url text");
    const std::optional<QString> text = strictUtf8(*bytes);
    if (!text)
        throw std::runtime_error("the Google sign-in data is not UTF-8 text");
    QJsonParseError parseError{};
    const QJsonDocument document = QJsonDocument::fromJson(text->toUtf8(), &parseError);
    if (parseError.error != QJsonParseError::NoError || !document.isObject())
        throw std::runtime_error("the Google sign-in data is not a JSON object");

    std::optional<QString> id, name, email, photoUrl;
    try {
        // A FormatError from RecordReader is thrown on as a std::runtime_error, so callers see
        // only the two exception kinds the header names.
        const RecordReader read(document.object());
        id = read.optionalText("id");
        name = read.optionalText("name");
        email = read.optionalText("email");
        photoUrl = read.optionalText("photoUrl");
    } catch (const FormatError& error) {
        throw std::runtime_error("the Google sign-in data cannot be read: " + error.message().toStdString());
    }

    // A missing id gives an empty id. That never matches a saved user, because loadSavedUser
    // returns null for one with an empty id.
    const QString userId = id.value_or(QString());
    const SignedInUserPtr saved = loadSavedUser();
    // On a match the saved name, photo and history win over the provider's; the points are reset
    // to kNewSignInPoints either way.
    const bool matches = saved && saved->id() == userId;
    const auto user = std::make_shared<const SignedInUser>(
        QStringLiteral("Google"), userId, matches ? saved->playerName() : bestName(name, email), email,
        matches ? saved->photoUrl() : photoUrl, SignedInUser::kNewSignInPoints,
        matches ? saved->history() : QList<GameRecord>{});
    saveUser(*user);
    return user;
}

SignedInUserPtr AuthService::appleUserFrom(const QUrlQuery& answer, const QString& sentState)
{
    if (answer.hasQueryItem(QStringLiteral("error")))
        throw AuthException(kAppleFailed + QStringLiteral(": ") +
                            answer.queryItemValue(QStringLiteral("error"), QUrl::FullyDecoded));
    // An answer without "id_token" fails even when its state matches.
    if (!answer.hasQueryItem(QStringLiteral("id_token")))
        throw AuthException(kAppleFailed);
    // An absent state passes this check; only a differing one fails.
    if (checkState(answer, sentState) == StateCheck::Differs)
        throw AuthException(kAppleFailed);

    // The token's signature cannot be checked here (the client holds no verified key set),
    // so its claims are only a hint of who signed in: they name the account and its
    // e-mail, nothing in the client grants anything on them, and the token itself is never
    // logged or stored. Which answer it came in was decided by the listener: the first one
    // that does not carry another sign-in's state.
    const QJsonObject claims =
        parseJwtPayload(answer.queryItemValue(QStringLiteral("id_token"), QUrl::FullyDecoded));
    // Without a string "sub" the id is empty and matches no saved user.
    const QString userId = stringClaim(claims, QStringLiteral("sub")).value_or(QString());
    const std::optional<QString> email = stringClaim(claims, QStringLiteral("email"));

    // With no name in the answer, a matching saved user's name is kept, unless that name is empty
    // or equal to the id; bestName then falls back to the e-mail.
    QString name = appleName(answer);
    const SignedInUserPtr saved = loadSavedUser();
    const bool matches = saved && saved->id() == userId;
    if (name.isEmpty() && matches && !saved->playerName().isEmpty() && saved->playerName() != userId)
        name = saved->playerName();

    // The token's e-mail wins over the saved one; the photo can only come from a matching saved
    // user.
    const auto user = std::make_shared<const SignedInUser>(
        QStringLiteral("Apple"), userId,
        bestName(name.isEmpty() ? std::nullopt : std::optional<QString>(name), email),
        email ? email : (matches ? saved->email() : std::nullopt), matches ? saved->photoUrl() : std::nullopt,
        SignedInUser::kNewSignInPoints, matches ? saved->history() : QList<GameRecord>{});
    saveUser(*user);
    return user;
}

// ---- helpers -------------------------------------------------------------------------

QString AuthService::bestName(const std::optional<QString>& name, const std::optional<QString>& email)
{
    // With no usable name, e-mail " a@b " gives "a". "@b" is kept whole because its "@" is at
    // index 0, and no e-mail at all gives "Anonymous".
    if (name) {
        const QString trimmed = name->trimmed();
        if (!trimmed.isEmpty())
            return trimmed;
    }
    const QString address = email.value_or(QString()).trimmed();
    if (address.isEmpty())
        return QStringLiteral("Anonymous");
    const qsizetype at = address.indexOf(QLatin1Char('@'));
    return at > 0 ? address.left(at) : address;
}

std::optional<QByteArray> AuthService::decodeBase64Url(const QString& text)
{
    // toLatin1 turns a character beyond Latin-1 into '?', which is outside the base64url alphabet,
    // so the strict decode below refuses it.
    QByteArray data = text.toLatin1();
    if (text.size() != data.size() || text.contains(QChar(u'\ufffd')))
        return std::nullopt;
    // Pads to a multiple of four so that unpadded input decodes: "YWI" becomes "YWI=" and decodes
    // to "ab".
    while (data.size() % 4 != 0)
        data.append('=');
    // AbortOnBase64DecodingErrors makes any character outside the url alphabet fail the decode
    // instead of being skipped.
    const QByteArray::FromBase64Result result = QByteArray::fromBase64Encoding(
        data, QByteArray::Base64UrlEncoding | QByteArray::AbortOnBase64DecodingErrors);
    if (result.decodingStatus != QByteArray::Base64DecodingStatus::Ok)
        return std::nullopt;
    return result.decoded;
}

QJsonObject AuthService::parseJwtPayload(const QString& token)
{
    // Only the middle of exactly three dot-separated parts is read. Every failure gives an empty
    // object, in which stringClaim then finds no claims.
    const QStringList parts = token.split(QLatin1Char('.'));
    if (parts.size() != 3)
        return {};
    const std::optional<QByteArray> bytes = decodeBase64Url(parts.at(1));
    if (!bytes)
        return {};
    const std::optional<QString> text = strictUtf8(*bytes);
    if (!text)
        return {};
    const QJsonDocument document = QJsonDocument::fromJson(text->toUtf8());
    return document.isObject() ? document.object() : QJsonObject();
}

QString AuthService::randomHex()
{
    // Four 32-bit words are written out low byte first, 16 bytes in all, which toHex turns into 32
    // lower-case digits.
    std::array<quint32, 4> words{};
    QRandomGenerator::system()->fillRange(words.data(), words.size());
    QByteArray bytes;
    for (const quint32 word : words) {
        for (int shift = 0; shift < 32; shift += 8)
            bytes.append(static_cast<char>((word >> shift) & 0xff));
    }
    return QString::fromLatin1(bytes.toHex());
}

// ---- the saved user ------------------------------------------------------------------

SignedInUserPtr AuthService::loadSavedUser()
{
    const std::optional<QString> text = WebStorage::getString(kSavedUserKey);
    if (!text || text->isEmpty())
        return nullptr;

    // Wrapped in a list so that any JSON value parses, an object or not.
    QJsonParseError parseError{};
    const QJsonDocument document =
        QJsonDocument::fromJson(QByteArray("[") + text->toUtf8() + QByteArray("]"), &parseError);
    // Inside the brackets a stored text such as "1,2" parses as two values, so the size check
    // refuses it along with text that is not JSON.
    if (parseError.error != QJsonParseError::NoError || document.array().size() != 1) {
        qWarning() << "AuthService: the saved user is not JSON; forgotten";
        WebStorage::remove(kSavedUserKey);
        return nullptr;
    }
    const QJsonValue value = document.array().at(0);
    // A valid JSON value of another type, such as a number, gives null but stays stored.
    if (!value.isObject())
        return nullptr;
    try {
        SignedInUserPtr user = SignedInUser::fromJson(value.toObject());
        // A user without a provider or an id gives null and is left stored.
        if (user->provider().isEmpty() || user->id().isEmpty())
            return nullptr;
        return user;
    } catch (const FormatError& error) {
        qWarning().noquote() << "AuthService: the saved user cannot be read (" + error.message() +
                                    "); forgotten";
        WebStorage::remove(kSavedUserKey);
        return nullptr;
    }
}

void AuthService::saveUser(const SignedInUser& user)
{
    WebStorage::setString(kSavedUserKey, user.toJsonText());
}

SignedInUserPtr AuthService::restoreSavedUser()
{
    return loadSavedUser();
}

void AuthService::clearSavedUser()
{
    WebStorage::remove(kSavedUserKey);
}

void AuthService::setGoogleAccountClient(GoogleAccountClient* client)
{
    // Changing the client clears the kept outcome, so the new client is initialised at its first
    // use.
    m_googleClient = client;
    m_googleInitialized = false;
    m_googleInitFailure.clear();
}

void AuthService::ensureGoogleInitialized()
{
    if (!m_googleInitialized) {
        // Marked before the call, so an initialize that throws is not tried again; its message is
        // kept and thrown again on each later call.
        m_googleInitialized = true;
        try {
            m_googleClient->initialize();
        } catch (const std::exception& error) {
            m_googleInitFailure = error.what();
            // An exception with an empty what() still records a failure, since an empty
            // m_googleInitFailure means success.
            if (m_googleInitFailure.empty())
                m_googleInitFailure = "the Google account client cannot be initialised";
        }
    }
    if (!m_googleInitFailure.empty())
        throw std::runtime_error(m_googleInitFailure);
}

void AuthService::signOutGoogle()
{
    if (!m_googleClient) {
        qDebug() << "AuthService: no Google account client on this platform; nothing to sign out";
        return;
    }
    ensureGoogleInitialized();
    m_googleClient->signOut();
}

// ---- edits ---------------------------------------------------------------------------

SignedInUserPtr AuthService::updateProfile(const SignedInUserPtr& user, bool removePhoto, const QString& name,
                                           const std::optional<QString>& photoUrl)
{
    if (!user)
        return nullptr;
    const QString trimmed = name.trimmed();
    const std::optional<QString> photo =
        removePhoto ? std::nullopt : (photoUrl ? photoUrl : user->photoUrl());
    // The e-mail, points and history are carried over unchanged.
    const auto updated = std::make_shared<const SignedInUser>(
        user->provider(), user->id(), trimmed.isEmpty() ? user->playerName() : trimmed, user->email(), photo,
        user->points(), user->history());
    saveUser(*updated);
    return updated;
}

SignedInUserPtr AuthService::updatePoints(const SignedInUserPtr& user, int scoreDifference,
                                          const QString& opponentName)
{
    if (!user)
        return nullptr;
    QList<GameRecord> history = user->history();
    // The new record goes at the end, so the history stays in the order the games finished.
    history.append(GameRecord{opponentNames(opponentName), scoreDifference, QDateTime::currentDateTime()});
    const SignedInUserPtr updated = user->copyWith(history);
    saveUser(*updated);
    return updated;
}

SignedInUserPtr AuthService::syncServerPoints(const SignedInUserPtr& user, int points)
{
    // Null on equal points tells the caller that nothing changed and nothing was saved.
    if (!user || user->points() == points)
        return nullptr;
    const SignedInUserPtr updated = user->copyWith(std::nullopt, points);
    saveUser(*updated);
    return updated;
}

SignedInUserPtr AuthService::syncServerProfile(const SignedInUserPtr& user,
                                               const std::optional<QString>& name,
                                               const std::optional<QString>& photoUrl,
                                               std::optional<int> points, bool hasPhotoUrl)
{
    if (!user)
        return nullptr;
    // Compared as it would be kept, so a server that repeats an over-long name does not
    // make a save of every report.
    QString newName = SignedInUser::storedPlayerName(nonEmptyTrimmed(name).value_or(QString())).trimmed();
    // An absent or blank name from the server keeps the current one.
    if (newName.isEmpty())
        newName = user->playerName();
    // Without hasPhotoUrl the current photo stays; with it, an absent or blank address clears the
    // photo.
    std::optional<QString> newPhoto = hasPhotoUrl ? nonEmptyTrimmed(photoUrl) : user->photoUrl();
    // The server passes on whatever a client reported: only a web address is kept (a
    // "file:" or "data:" one would be fetched or shown from the settings later).
    if (hasPhotoUrl && newPhoto && !Endpoints::isWebAddress(*newPhoto)) {
        qWarning() << "AuthService: the server's photo address is not an http(s) address; ignored";
        newPhoto = user->photoUrl();
    } else if (hasPhotoUrl && newPhoto && !photoAddress(newPhoto)) {
        qWarning() << "AuthService: the server's photo address is too long; ignored";
        newPhoto = user->photoUrl();
    }
    // Absent points keep the current ones.
    const int newPoints = points.value_or(user->points());
    // Null when name, photo and points are all as they were, so a report that only repeats the
    // profile saves nothing.
    if (newName == user->playerName() && newPhoto == user->photoUrl() && newPoints == user->points())
        return nullptr;
    const auto updated = std::make_shared<const SignedInUser>(
        user->provider(), user->id(), newName, user->email(), newPhoto, newPoints, user->history());
    saveUser(*updated);
    return updated;
}

SignedInUserPtr AuthService::syncServerProfile(const SignedInUserPtr& user, const ServerPlayerInfo& info)
{
    return syncServerProfile(user, info.name, info.photoUrl, info.points, info.hasPhotoUrl);
}
