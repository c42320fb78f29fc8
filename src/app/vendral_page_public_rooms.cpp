// The public rooms sections of the home screen and the own lobby, entering a listed room,
// and whether a request can reach the server now.
#include "app/vendral_page.h"

#include "app/page/page_public_rooms.h"
#include "app/page/page_session.h"
#include "platform/socket/event_socket.h"
#include "services/session/vendral_client.h"
#include "widgets/home/home_screen.h"
#include "widgets/kit/scale.h"
#include "widgets/social/public_rooms_section.h"
#include "widgets/social/social_formats.h"

#include <QPointer>

bool VendralPage::sessionConnected() const
{
    // This only requires the socket to be connected. It does not require a player id, so it can be
    // true between the connection and the handshake.
    return m_client && m_client->socket() && m_client->socket()->connected();
}

// --- Public rooms -------------------------------------------------------------------------

void VendralPage::refreshPublicRooms()
{
    m_publicRooms->refresh();
}

void VendralPage::updateHomePublicRooms()
{
    // Nothing is done unless the home widget is a HomeScreen.
    auto* home = qobject_cast<HomeScreen*>(m_home);
    if (!home)
        return;
    // The section's callbacks hold a guarded pointer. A section that outlives the page then does
    // nothing when pressed.
    QPointer<VendralPage> self(this);
    PublicRoomsSection::Props props;
    props.rooms = m_publicRooms->rooms();
    // This marks that the last fetch of the list failed, so the section can show that the list
    // could not be read.
    props.listUnreadable = m_publicRooms->lastFetchFailed();
    props.onRefresh = [self] {
        if (self)
            self->refreshPublicRooms();
    };
    // Join and Watch send the same request; the room state tells where the user sits.
    props.onJoin = [self](const QString& code, bool) {
        // The join coroutine is tied to the page, so it is dropped with the page.
        if (self)
            QCoro::connect(self->joinPublicRoom(code), self.data(), [] {});
    };
    props.connecting = m_client->isConnecting();
    props.scale = publicRoomsScale();
    // The section is looked up by object name. The first call creates it and gives it to the home
    // screen; later calls only replace its props.
    auto* section = home->findChild<PublicRoomsSection*>(QStringLiteral("homePublicRooms"));
    if (!section) {
        section = new PublicRoomsSection(props);
        section->setObjectName(QStringLiteral("homePublicRooms"));
        // setPublicRoomsSection returns the section it replaced, and that section is deleted here.
        delete home->setPublicRoomsSection(section);
    } else {
        section->setProps(props);
    }
}

double VendralPage::publicRoomsScale() const
{
    // The rooms use the same scale as the table, derived from the current size of the scaffold.
    return tableScaleFor(QSizeF(m_scaffold->size()));
}

void VendralPage::rescalePublicRooms()
{
    const double scale = publicRoomsScale();
    // Every section under the page is covered, the home one as well as the lobby one. A section
    // already at this scale is skipped, and every other field of its props is kept.
    for (PublicRoomsSection* section : findChildren<PublicRoomsSection*>()) {
        if (qFuzzyCompare(section->scale(), scale))
            continue;
        PublicRoomsSection::Props props = section->props();
        props.scale = scale;
        section->setProps(std::move(props));
    }
}

QCoro::Task<> VendralPage::joinPublicRoom(QString roomCode)
{
    QPointer<VendralPage> self(this);
    // Any earlier error is cleared first. The join is sent only when the connect succeeded and the
    // page still exists.
    m_client->clearLocalError();
    const bool connected = co_await m_session->connectSignedInUser();
    if (!self || !connected)
        co_return;
    m_client->joinRoom(roomCode);
}

QWidget* VendralPage::lobbyPublicRoomsSection(const QString& ownRoomCode)
{
    QPointer<VendralPage> self(this);
    PublicRoomsSection::Props props;
    props.rooms = m_publicRooms->rooms();
    props.listUnreadable = m_publicRooms->lastFetchFailed();
    props.onRefresh = [self] {
        if (self)
            self->refreshPublicRooms();
    };
    // Unlike the home list, a press is ignored when the room cannot be joined.
    props.onJoin = [self](const QString& code, bool canJoin) {
        if (self && canJoin)
            self->switchToPublicRoom(code);
    };
    props.connecting = m_client->isConnecting();
    props.scale = publicRoomsScale();
    // The lobby list leaves out the user's own room and shows only rooms that can be joined.
    props.excludeRoomCode = ownRoomCode;
    props.joinableOnly = true;
    // One section while the lobby shows it: the lobby takes it into its column, so it is
    // looked for wherever it stands under the page.
    auto* section = findChild<PublicRoomsSection*>(QStringLiteral("lobbyPublicRooms"));
    if (!section) {
        // The section is parented to the page and hidden until the lobby places it in its column.
        // findChild then finds it wherever it has been moved under the page.
        section = new PublicRoomsSection(props, this);
        section->setObjectName(QStringLiteral("lobbyPublicRooms"));
        section->hide();
    } else {
        section->setProps(props);
    }
    return section;
}

void VendralPage::switchToPublicRoom(const QString& roomCode)
{
    // The switch always goes through a confirmation dialog first.
    QCoro::connect(askSwitchToPublicRoom(roomCode), this, [] {});
}

QCoro::Task<> VendralPage::askSwitchToPublicRoom(QString roomCode)
{
    const RoomPtr room = m_client->room();
    // A switch is offered only from a room's lobby. With no room, or during a game, nothing
    // happens.
    if (!room || !room->inLobby())
        co_return;
    QPointer<VendralPage> self(this);
    // The host flag is false when there is no player id. It selects the message text that the
    // dialog shows.
    const bool host = m_client->myPlayerId() && room->hostId == *m_client->myPlayerId();
    // The lambda captures by reference but is only called before the wait, while roomCode and host
    // still exist.
    const auto message = [&](const char* code) {
        return switchRoomMessage(*lookupAppLocalizations(QString::fromLatin1(code)), roomCode, host);
    };
    const LocalizedText title{QStringLiteral("다른 공개방으로 이동"),
                              QStringLiteral("Switch to another open room"),
                              QStringLiteral("別の公開ルームへ移動"), QStringLiteral("切换到其他公开房间")};
    // Each of the four texts is built from the localizations looked up for its own locale code.
    const LocalizedText text{message("ko"), message("en"), message("ja"), message("zh")};
    const LocalizedText confirm{QStringLiteral("참여"), QStringLiteral("Join"), QStringLiteral("参加"),
                                QStringLiteral("加入")};
    const bool yes = co_await showExitDialog(title, text, confirm);
    if (!self || !yes)
        co_return;
    m_client->clearLocalError();
    // The current room is left before the new one is joined.
    m_client->leaveRoom();
    m_client->joinRoom(roomCode);
}
