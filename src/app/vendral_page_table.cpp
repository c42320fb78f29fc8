// The body in a room: the game table, configured from the session's room and the page's
// fields on every rebuild. Every action of the table becomes a session request here.
#include "app/vendral_page.h"

#include "app/page/page_session.h"
#include "models/server_text.h"
#include "services/session/vendral_client.h"
#include "widgets/table/game_panel.h"

QWidget* VendralPage::buildGameTable()
{
    // The panel takes the client's room as it is at build time. Later room changes reach it
    // through updateGameTable, not through a new panel.
    auto* table = new GamePanel(gameTableConfig(m_client->room()));
    table->setObjectName(QStringLiteral("gameTable"));
    return table;
}

void VendralPage::updateGameTable(const RoomPtr& room)
{
    // The cast relies on m_table holding the GamePanel made by buildGameTable.
    static_cast<GamePanel*>(m_table)->setConfig(gameTableConfig(room));
}

// Builds a complete config on every call. Table callbacks capture either the client pointer or the
// page, so every table action becomes a client request or a page method.
GamePanelConfig VendralPage::gameTableConfig(const RoomPtr& room)
{
    VendralClient* c = m_client;
    const bool signedIn = m_session->signedIn();
    GamePanelConfig config;
    config.room = room;
    config.logDifference = c->logDifference();
    // With no room, there is no local seat and the spectator flag stays false.
    config.me = room ? tableLocalSeat(*room) : nullptr;
    config.isSpectator = room && room->isSpectator;
    config.onToggleReady = [c](bool ready) { c->toggleReady(ready); };
    config.onRollDice = [c] { c->rollDice(); };
    config.onAddBot = [c](const QString& difficulty) {
        // An empty difficulty falls back to "normal", so a table that passes "" still adds a
        // normal bot.
        c->addBot(difficulty.isEmpty() ? QStringLiteral("normal") : difficulty);
    };
    config.onStartGame = [c] { c->startGame(); };
    config.onTakePearl = [c](int slot) { c->takePearl(slot); };
    config.onTakePearlFromDeck = [c] { c->takePearlFromDeck(); };
    config.onRefreshPearls = [c] { c->refreshPearls(); };
    config.onTakeCharacter = [c](int slot) { c->takeCharacter(slot); };
    config.onTakeCharacterFromDeck = [c] { c->takeCharacterFromDeck(); };
    // Whatever payment the table passes, the page's own dialogs decide it.
    config.onActivateCharacter = [this](int portalIndex, const ActivationRequest& request) {
        activateWithDialog(portalIndex, request.targetPlayerId);
    };
    config.onPeekCharacter = [c] { c->peekCharacter(); };
    config.onResolveEndOfTurnPrompt = [this] { resolveEndOfTurnPrompt(); };
    // This stays false until the turn flow has been created.
    config.suppressEndOfTurnPrompt = turnFlowHidesEndOfTurnCard();
    config.onEndTurn = [c] { c->endTurn(); };
    config.onPassAction = [c] { c->passAction(); };
    config.onShowRankings = [this] { showRankings(); };
    config.onShowSettings = [this] { showSettings(); };
    // The public-rooms section appears only for a signed-in player seated in a lobby; spectators,
    // signed-out users and running games get null.
    config.publicRoomsSection = room && room->inLobby() && !room->isSpectator && signedIn
                                    ? lobbyPublicRoomsSection(room->roomCode)
                                    : nullptr;
    // The user id, friend callbacks and points are filled only when signed in; otherwise they keep
    // the config's defaults.
    if (signedIn) {
        config.myUserId = m_session->user()->id();
        config.friendRelationFor = [c](const QString& userId) {
            return c->friendRelationFor(std::optional<QString>(userId));
        };
        config.onFriendAction = [this](const QString& userId, FriendRelation relation) {
            handleFriendAction(userId, relation);
        };
        config.onComposeNote = [this](const QString& userId, const QString& name,
                                      const std::optional<QString>& photoUrl) {
            composeNoteTo(userId, name, photoUrl);
        };
        config.myPoints = m_session->user()->points();
    }
    config.onKickPlayer = [c](const QString& playerId) { c->kickPlayer(playerId); };
    config.voiceController = m_voice;
    config.activationPearlsStream = &c->activationPearlsStream();
    config.coachStep = std::nullopt;
    // With no room, the table is told there is no turn timer.
    config.noTurnTimer = room ? tableNoTurnTimer(*room) : true;
    config.peekPending = c->peekPending();
    config.panelOwnsActivationDialog = false;
    config.activationHint = std::nullopt;
    config.onLeaveRoom = [this] { handleLeaveRoom(); };
    // The server's lines are cut before the lobby lays them out.
    const auto line = [](const std::optional<QString>& text) {
        return text ? std::optional<QString>(serverLine(*text)) : std::nullopt;
    };
    // Each message that is present is cut with serverLine, and an absent message stays absent.
    config.errorMessage = line(c->errorMessage());
    config.infoMessage = line(c->infoMessage());
    return config;
}

void VendralPage::handleFriendAction(const QString& userId, FriendRelation relation)
{
    // Maps the relation shown for a user to the request that moves it forward: none sends a
    // request, outgoing cancels it, and incoming accepts it.
    switch (relation) {
    case FriendRelation::None:
        m_client->requestFriend(userId);
        break;
    case FriendRelation::Outgoing:
        m_client->cancelFriend(userId);
        break;
    case FriendRelation::Incoming:
        m_client->acceptFriend(userId);
        break;
    // Existing friends get no request.
    case FriendRelation::Friend:
        break;
    }
}
