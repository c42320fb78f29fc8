#pragma once

#include "app/page_rules.h"

#include <QCoroTask>
#include <QMetaObject>
#include <QObject>
#include <QString>
#include <QUrl>

#include <functional>
#include <optional>

class DeepLinkSource;
class VendralClient;
struct RoomState;

// What must be asked before a link's room is joined from the session's room: a running game
// of the user's own is left only after the question the table's back arrow asks (its yes
// does what that yes does); from the home screen, a lobby, a watched room or a finished game
// the link joins at once, as the server moves the user.
LeaveQuestion inviteLeaveQuestion(const RoomState* room, const std::optional<QString>& myPlayerId);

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
    // Asks `question` as the back arrow does and, on yes, sends what its yes sends; true on
    // yes. None: a link never asks.
    std::function<QCoro::Task<bool>(LeaveQuestion)> askToLeave = {};
};

// Invitation links: the link that started the application and those that arrive while it
// runs carry a room code, joined as soon as a user is signed in and connected, and once a
// running game of the user's own may be left (inviteLeaveQuestion). While a link's room is
// on its way the page shows the joining overlay for its code.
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
    // Asks, while the session's room needs it, whether it may be left for the link's room;
    // true when the link may be joined.
    QCoro::Task<bool> mayLeaveForInvite();

    VendralClient* m_client;
    DeepLinkSource* m_source;
    QString m_websiteHost;
    PageLinksHooks m_hooks;
    QMetaObject::Connection m_linkSub;
    std::optional<QString> m_pending;
    bool m_joining = false;
    std::optional<QString> m_joiningCode;
    // The question whether to leave the running game is open; a yes joins this code, the
    // newest link's.
    bool m_leaveAsked = false;
    QString m_codeAfterLeaving;
    bool m_released = false;
};
