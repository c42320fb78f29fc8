#pragma once

#include "models/friend_models.h"
#include "models/game_models.h"
#include "widgets/table/game_panel_config.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class GamePanel;
class PageSession;
class VendralClient;
class VoiceController;

// What the table controller needs of the page that hosts it.
struct PageTableHooks {
    // The turn flow's entries: an activation from a portal, the end-of-turn card's resolve.
    std::function<void(int portalIndex, const std::optional<QString>& targetPlayerId)> activate = {};
    std::function<void()> resolveEndOfTurnPrompt = {};
    // Whether the turn flow hides the table's end-of-turn card now.
    std::function<bool()> hidesEndOfTurnCard = {};
    std::function<void()> showRankings = {};
    std::function<void()> showSettings = {};
    // The lobby's public rooms list, without the own room.
    std::function<QWidget*(const QString& ownRoomCode)> lobbyPublicRoomsSection = {};
    std::function<void(const QString& userId, const QString& name, const std::optional<QString>& photoUrl)>
        composeNote = {};
    // The table's leave button (the page asks first).
    std::function<void()> leaveRoom = {};
};

// The game table's wiring: its configuration from the session's room and the signed-in
// user on every rebuild, every table action as a session request, and the dialog of a
// peeked character (opened once per card, over `context`).
class PageTable : public QObject {
    Q_OBJECT
public:
    PageTable(VendralClient* client, PageSession* session, VoiceController* voice, QWidget* context,
              PageTableHooks hooks, QObject* parent = nullptr);

    // A new table for the session's room.
    GamePanel* build();
    void update(GamePanel* table, const RoomPtr& room);
    // The table's configuration for a room, as every rebuild makes it.
    GamePanelConfig config(const RoomPtr& room);
    // A friend button on a seat: request, cancel or accept by the relation; nothing for a friend.
    void handleFriendAction(const QString& userId, FriendRelation relation);

    // One session change: a newly peeked card opens its dialog after the current frame.
    void refreshPeekedCharacter();
    // The peeked card whose dialog is open.
    const std::optional<int>& shownPeekCardId() const { return m_shownPeekCardId; }

private:
    QCoro::Task<> showPeekDialog(CharacterPtr card);

    VendralClient* m_client;
    PageSession* m_session;
    VoiceController* m_voice;
    QPointer<QWidget> m_context;
    PageTableHooks m_hooks;
    std::optional<int> m_shownPeekCardId;
};
