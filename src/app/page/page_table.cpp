/*
 * Builds the game table's configuration from the session's room and the signed-in user, wiring
 * each table control either straight to a VendralClient request or to one of the page's hooks, and
 * opens the dialog of a peeked character. build makes a panel from the client's current room and
 * update hands a new configuration to an existing panel; both go through config, so a rebuild
 * replaces every callback at once. refreshPeekedCharacter and showPeekDialog share
 * m_shownPeekCardId: it is set when a card's dialog is scheduled and cleared when that dialog
 * closes, so one card opens one dialog at a time.
 */
#include "app/page/page_table.h"

#include "app/page/page_session.h"
#include "app/page_rules.h"
#include "models/server_text.h"
#include "services/session/vendral_client.h"
#include "widgets/dialogs/portal_swap_dialogs.h"
#include "widgets/table/game_panel.h"

#include <QTimer>

PageTable::PageTable(VendralClient* client, PageSession* session, VoiceController* voice, QWidget* context,
                     PageTableHooks hooks, QObject* parent)
    : QObject(parent), m_client(client), m_session(session), m_voice(voice), m_context(context),
      m_hooks(std::move(hooks))
{
}

GamePanel* PageTable::build()
{
    // The panel starts from the client's room at this moment; later room changes reach it through
    // update.
    auto* table = new GamePanel(config(m_client->room()));
    table->setObjectName(QStringLiteral("gameTable"));
    return table;
}

void PageTable::update(GamePanel* table, const RoomPtr& room)
{
    table->setConfig(config(room));
}

GamePanelConfig PageTable::config(const RoomPtr& room)
{
    // The lambdas below that only send requests capture this client pointer by value; those that
    // need the page's hooks or friend handling capture this instead.
    VendralClient* c = m_client;
    const bool signedIn = m_session->signedIn();
    GamePanelConfig config;
    config.room = room;
    config.logDifference = c->logDifference();
    config.jumpedTo = c->roomJumpedTo();
    config.me = room ? tableLocalSeat(*room) : nullptr;
    config.isSpectator = room && room->isSpectator;
    config.onToggleReady = [c](bool ready) { c->toggleReady(ready); };
    config.onRollDice = [c] { c->rollDice(); };
    config.onAddBot = [c](const QString& difficulty) {
        // An empty difficulty falls back to "normal", so a button that passes none still adds a
        // bot.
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
        m_hooks.activate(portalIndex, request.targetPlayerId);
    };
    config.onPeekCharacter = [c] { c->peekCharacter(); };
    config.onResolveEndOfTurnPrompt = [this] { m_hooks.resolveEndOfTurnPrompt(); };
    // Read once per build: the card's visibility follows the turn flow only when the configuration
    // is rebuilt.
    config.suppressEndOfTurnPrompt = m_hooks.hidesEndOfTurnCard();
    config.onEndTurn = [c] { c->endTurn(); };
    config.onPassAction = [c] { c->passAction(); };
    config.onShowRankings = [this] { m_hooks.showRankings(); };
    config.onShowSettings = [this] { m_hooks.showSettings(); };
    // The public rooms list goes only to a signed-in player (not a spectator) in the lobby; every
    // other case gets nullptr.
    config.publicRoomsSection = room && room->inLobby() && !room->isSpectator && signedIn
                                    ? m_hooks.lobbyPublicRoomsSection(room->roomCode)
                                    : nullptr;
    // The user's id and points and the friend and note controls are set only when signed in;
    // otherwise those fields keep GamePanelConfig's defaults.
    if (signedIn) {
        config.myUserId = m_session->user()->id();
        config.friendRelationFor = [c](const QString& userId) {
            // The id is wrapped because the client's lookup takes an optional id.
            return c->friendRelationFor(std::optional<QString>(userId));
        };
        config.onFriendAction = [this](const QString& userId, FriendRelation relation) {
            handleFriendAction(userId, relation);
        };
        config.onComposeNote = [this](const QString& userId, const QString& name,
                                      const std::optional<QString>& photoUrl) {
            m_hooks.composeNote(userId, name, photoUrl);
        };
        config.myPoints = m_session->user()->points();
    }
    config.onKickPlayer = [c](const QString& playerId) { c->kickPlayer(playerId); };
    config.voiceController = m_voice;
    config.activationPearlsStream = &c->activationPearlsStream();
    // The page runs no coach and keeps the activation dialog itself, so the panel gets no coach
    // step, no hint and no ownership of that dialog.
    config.coachStep = std::nullopt;
    // With no room the turn timer is off (true).
    config.noTurnTimer = room ? tableNoTurnTimer(*room) : true;
    config.peekPending = c->peekPending();
    config.panelOwnsActivationDialog = false;
    config.activationHint = std::nullopt;
    config.onLeaveRoom = [this] { m_hooks.leaveRoom(); };
    // The server's lines are cut before the lobby lays them out.
    const auto line = [](const std::optional<QString>& text) {
        // An absent message stays absent; a present one passes through serverLine.
        return text ? std::optional<QString>(serverLine(*text)) : std::nullopt;
    };
    config.errorMessage = line(c->errorMessage());
    config.infoMessage = line(c->infoMessage());
    return config;
}

void PageTable::handleFriendAction(const QString& userId, FriendRelation relation)
{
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
    case FriendRelation::Friend:
        break;
    }
}

void PageTable::refreshPeekedCharacter()
{
    const CharacterPtr card = m_client->peekedCharacter();
    // No card, or the card whose dialog is already scheduled or open: repeated session changes for
    // one card thus open a single dialog.
    if (!card || m_shownPeekCardId == card->id)
        return;
    // Marked before the deferred call, so a second refresh in the same frame already sees the card
    // as shown.
    m_shownPeekCardId = card->id;
    // The guard lets the deferred call do nothing when the controller was destroyed before the
    // event loop ran it.
    QPointer<PageTable> self(this);
    QTimer::singleShot(0, this, [self, card] {
        if (self)
            self->showPeekDialog(card);
    });
}

QCoro::Task<> PageTable::showPeekDialog(CharacterPtr card)
{
    // The card id is copied and both controller and client are guarded, since either may be
    // destroyed while the dialog is open.
    QPointer<PageTable> self(this);
    QPointer<VendralClient> client(m_client);
    const int id = card->id;
    co_await showPeekCharacterDialog(m_context, card);
    // The session drops the peeked card even when the page went meanwhile.
    if (client)
        client->clearPeekedCharacter(id);
    // Clearing the mark lets a card peeked anew open its dialog again.
    if (self)
        self->m_shownPeekCardId.reset();
}
