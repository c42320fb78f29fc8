// The page's one listener on the session: turns each new session state into the page's
// bookkeeping, schedules what opens after the current frame, and rebuilds the frame.
// Synchronous; every step sees the fields as the steps before it left them.
#include "app/turn_flow/room_dialogs.h"
#include "app/turn_flow/turn_flow.h"
#include "app/vendral_page.h"

#include "app/page/page_chat.h"
#include "app/page/page_drawer.h"
#include "app/page/page_home_form.h"
#include "app/page/page_links.h"
#include "app/page/page_public_rooms.h"
#include "app/page/page_session.h"
#include "app/page/page_table.h"
#include "services/account/auth_service.h"
#include "services/session/vendral_client.h"
#include "services/sound/sound_controller.h"

#include <QDebug>

void VendralPage::refresh()
{
    if (m_released)
        return;
    const RoomPtr room = m_client->room();
    const PlayerPtr me = room ? room->currentPlayer() : nullptr;

    // Before anything else sees the new room: a dialog of a room that was left closes, and
    // its answer sends nothing.
    m_roomDialogs->follow(room.get());
    refreshRoomCodeField(room);           // 1
    refreshDisplayWake(room);             // 2
    refreshKeepAliveSound(room);          // 3
    refreshLeftRoom(room);                // 4
    refreshChat(room);                    // 5, 6
    refreshOwnLobby(room);                // 7
    refreshGameStart(room);               // 8
    refreshVoice(room);                   // 9
    m_tableCtl->refreshPeekedCharacter(); // 10
    refreshRankingPoints(me);             // 11
    refreshTurnFlow();                    // 12
    m_linksCtl->refresh();                // 13
    refreshLastPhase(room);               // 14
    refreshPopupQueue();                  // 15
    rebuild();                            // 16
}

void VendralPage::refreshRoomCodeField(const RoomPtr& room)
{
    m_homeForm->followRoom(room);
}

void VendralPage::refreshDisplayWake(const RoomPtr& room)
{
    setWakelock(room != nullptr);
}

void VendralPage::refreshKeepAliveSound(const RoomPtr& room)
{
    if (room)
        VendralSoundController::instance().startKeepAlive();
    else
        VendralSoundController::instance().stopKeepAlive();
}

void VendralPage::refreshLeftRoom(const RoomPtr& room)
{
    if (room || !m_chat->lastRoomCode())
        return;
    m_publicRooms->forgetLeftRoom(*m_chat->lastRoomCode());
}

// A new message in the same room while its chat is hidden is announced; then the room
// and its chat lines are kept for the next change.
void VendralPage::refreshChat(const RoomPtr& room)
{
    if (m_chat->follow(room, room && isChatVisible(*room)))
        m_drawerContent->notifyIncomingChat(room, m_client->roomJumpedTo());
    m_chat->rememberRoom(room);
}

void VendralPage::refreshOwnLobby(const RoomPtr& room)
{
    m_publicRooms->followOwnLobby(m_session->signedIn(), room);
}

// The turn flow keeps its own phase edges (a new result, a new final-round notice); the
// page's are the start sound and the drawer back on its chat tab.
void VendralPage::refreshGameStart(const RoomPtr& room)
{
    if (!room || m_lastPhase != QLatin1String("lobby") || !room->inGame())
        return;
    VendralSoundController::instance().playStart();
    m_chat->setDrawerTab(0);
}

// A voice chat belongs to one room and to the id I had there: my partners answered that id.
// Leaving the room, entering another or coming back under a new id (a reconnection) ends it
// before anything of the new state reaches the controller, so nothing of it stays live.
void VendralPage::refreshVoice(const RoomPtr& room)
{
    auto voiceRoom =
        room ? std::make_optional(std::make_pair(room->roomCode, m_client->myPlayerId())) : std::nullopt;
    if (m_voiceRoom && m_voiceRoom != voiceRoom)
        m_voice->leaveRoom();
    m_voiceRoom = std::move(voiceRoom);
    if (!room)
        return;
    if (!m_voice->initialized()) {
        try {
            m_voice->initialize();
        } catch (const std::exception& error) {
            qDebug().noquote() << "VoiceController.initialize failed: " + QString::fromUtf8(error.what()) +
                                      QStringLiteral("\n(no stack trace)");
        }
    }
    m_voice->syncPeers(voicePeerIds(*room));
}

void VendralPage::refreshRankingPoints(const PlayerPtr& me)
{
    if (!me || !me->points || !m_session->user() || m_session->user()->points() == *me->points)
        return;
    m_session->syncServerPoints(*me->points); // the rebuild at the end of this refresh shows it
}

// The turn key, the automatic end, the effect popups, the final-round rise and the
// in-turn prompts, all kept by the flow; the page asks it what it shows.
void VendralPage::refreshTurnFlow()
{
    turnFlow().refresh();
}

void VendralPage::refreshLastPhase(const RoomPtr& room)
{
    m_lastPhase = room ? std::optional<QString>(room->phase) : std::nullopt;
}

void VendralPage::refreshPopupQueue()
{
    turnFlow().flushPopups();
}
