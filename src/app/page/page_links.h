#pragma once

#include <QCoroTask>
#include <QMetaObject>
#include <QObject>
#include <QString>
#include <QUrl>

#include <functional>
#include <optional>

class DeepLinkSource;
class VendralClient;

// What the links controller needs of the page that hosts it.
struct PageLinksHooks {
    // Writes a code into the home screen's room-code field.
    std::function<void(const QString&)> setRoomCodeField = {};
    // Shows the page again (the joining overlay follows joining()).
    std::function<void()> rebuild = {};
    // Whether a saved or interactive sign-in is still under way (a link then waits for it).
    std::function<bool()> signInPending = {};
    // Whether a user is signed in.
    std::function<bool()> signedIn = {};
    // Connects the signed-in user; true once the session is live.
    std::function<QCoro::Task<bool>()> connectSignedInUser = {};
};

// Invitation links: the link that started the application and those that arrive while it
// runs carry a room code, joined as soon as a user is signed in and connected. While a
// link's room is on its way the page shows the joining overlay for its code.
class PageLinks : public QObject {
    Q_OBJECT
public:
    // `websiteHost`: the site whose /invite and /room links are read (Endpoints::websiteUrl
    // when empty).
    PageLinks(VendralClient* client, DeepLinkSource* source, QString websiteHost, PageLinksHooks hooks,
              QObject* parent = nullptr);
    ~PageLinks() override;

    // Reads the start link, then listens for the ones that follow.
    void start();
    // Stops listening; a join under way sends nothing more.
    void release();

    void handleInviteUri(const QUrl& link);
    // Joins the link's room waiting for a signed-in, connected user; nothing when none waits.
    QCoro::Task<> joinPendingInvite();
    // One session change: the joining ends once the room is here or the server refused.
    void refresh();

    // The code of a link not yet joined.
    const std::optional<QString>& pendingInvite() const { return m_pending; }
    bool joining() const { return m_joining; }
    // The code the joining overlay shows.
    QString joiningCode() const { return m_joiningCode.value_or(QString()); }

private:
    void setJoining(bool on);

    VendralClient* m_client;
    DeepLinkSource* m_source;
    QString m_websiteHost;
    PageLinksHooks m_hooks;
    QMetaObject::Connection m_linkSub;
    std::optional<QString> m_pending;
    bool m_joining = false;
    std::optional<QString> m_joiningCode;
    bool m_released = false;
};
