// Requests to the game server: one named event each, fire-and-forget, plus the
// local effects a few of them have and the add-bot watchdog.

#include "platform/clock.h"
#include "platform/socket/event_socket.h"
#include "platform/socket/json_text.h"
#include "services/session/vendral_client.h"
#include "services/settings/game_speed.h"

#include <QTimer>

using namespace Qt::StringLiterals;

namespace {

// How long after an add-bot request the watchdog looks at the room. It is given to
// m_clock->callAfter, so it is not scaled by the game speed.
constexpr qint64 kAddBotCheckMs = 2000;

// A red-ability target map: the dialogs give {"source", "playerId", "index"},
// {"playerId", "portalIndex"}, {"playerId", "pearlId"} or {"pearlId"}, keys in
// that order on the wire. "source" first, then "playerId", then the rest by
// name keeps every one of them so.
JsonObjectText targetMap(const QJsonObject& target)
{
    JsonObjectText out;
    for (const QString& first : {u"source"_s, u"playerId"_s}) {
        if (target.contains(first))
            out.add(first, target.value(first));
    }
    // This second pass skips the two keys the first pass already wrote, so each key appears once.
    // The remaining keys follow the object's own key order, so {"pearlId", "playerId"} is written
    // as playerId, then pearlId.
    for (auto it = target.begin(); it != target.end(); ++it) {
        if (it.key() != u"source" && it.key() != u"playerId")
            out.add(it.key(), it.value());
    }
    return out;
}

// Keeps the list's order. An empty list gives an empty array, so the key is still sent, as [].
QJsonArray idArray(const QList<int>& ids)
{
    QJsonArray out;
    for (int id : ids)
        out.append(id);
    return out;
}

// Unlike the queue's count, this one takes the shared pointer, so addBot can call it before any
// room exists. A null room, or a null player entry, counts as no bot.
int botCount(const RoomPtr& room)
{
    if (!room)
        return 0;
    int n = 0;
    for (const auto& p : room->players)
        if (p && p->isBot)
            ++n;
    return n;
}

} // namespace

void VendralClient::send(const QString& event)
{
    // The count goes up before the socket check, so a request made with no socket is still
    // counted.
    ++m_requestCount;
    if (!m_socket)
        return;
    m_socket->emitEvent(event);
}

void VendralClient::send(const QString& event, const JsonObjectText& payload)
{
    ++m_requestCount;
    if (!m_socket)
        return;
    // The payload goes out as its serialized text, wrapped in a one-element argument list.
    m_socket->emitEventJson(event, {payload.text()});
}

// --- Rooms and lobby ----------------------------------------------------------

void VendralClient::syncRoom()
{
    send(QStringLiteral("room:sync"));
}

void VendralClient::joinRoom(const QString& roomCode)
{
    send(QStringLiteral("room:join"), JsonObjectText().add(u"roomCode", roomCode));
}

void VendralClient::createRoom(bool isPublic, int maxPlayers)
{
    // A new room starts at this player's own speed setting; setRoomSpeed can change it later.
    send(QStringLiteral("room:create"), JsonObjectText()
                                            .add(u"isPublic", isPublic)
                                            .add(u"maxPlayers", maxPlayers)
                                            .add(u"speedFactor", GameSpeed::personal()));
}

void VendralClient::leaveRoom()
{
    // The room is dropped locally right after the request is sent, without waiting for the server
    // to answer. dropRoom also empties the update queue and stops any reconnect countdown.
    send(QStringLiteral("room:leave"));
    dropRoom();
    notify();
}

void VendralClient::returnToLobby()
{
    send(QStringLiteral("room:return-lobby"));
}

void VendralClient::challengeSpectators()
{
    send(QStringLiteral("room:challenge-spectators"));
}

void VendralClient::kickPlayer(const QString& playerId)
{
    // A kick cancels any pending add-bot wait. Once the message and the expected count are
    // cleared, neither the queue's bot-count check nor the watchdog acts on the earlier request.
    if (infoIs(QStringLiteral("addingBot"))) {
        m_infoMessage.reset();
        m_expectedBotCount.reset();
        notify();
    }
    send(QStringLiteral("room:kick"), JsonObjectText().add(u"playerId", playerId));
}

void VendralClient::addBot(const QString& difficulty)
{
    // Both counts are taken before the request goes out. For example, a room with two humans and
    // one bot gives players 3 and bots 1, so m_expectedBotCount is 2, the count processQueue waits
    // for before it clears the message.
    const int players = m_room ? static_cast<int>(m_room->players.size()) : 0;
    const int bots = botCount(m_room);
    m_errorMessage.reset();
    m_infoMessage = text(QStringLiteral("addingBot"));
    m_expectedBotCount = bots + 1;
    notify();
    send(QStringLiteral("room:add-bot"), JsonObjectText().add(u"difficulty", difficulty));
    addBotWatchdog(players, bots);
}

// Reports a failure only when, after the delay, the client is still waiting for this bot and the
// room looks unchanged.
void VendralClient::addBotWatchdog(int playerCount, int bots)
{
    // Real time, not the game speed: the server gets the same 2 s at any pace.
    m_clock->callAfter(kAddBotCheckMs, this, [this, playerCount, bots] {
        // Nothing is reported after disposal, or once the room has gone.
        if (m_disposed || !m_room)
            return;
        // If the wait was already cleared, by a room update, a kick or a later request, the
        // watchdog stays silent.
        if (!infoIs(QStringLiteral("addingBot")) || !m_expectedBotCount)
            return;
        // With the earlier example, the error shows only if the room still has 3 players and fewer
        // than 2 bots. A join or a leave changes the player count, and the watchdog then stays
        // silent, since it can no longer tell.
        if (botCount(m_room) >= bots + 1 || static_cast<int>(m_room->players.size()) != playerCount)
            return;
        m_infoMessage.reset();
        m_expectedBotCount.reset();
        m_errorMessage = text(QStringLiteral("botNotAdded"));
        notify();
    });
}

void VendralClient::setRoomSpeed(double speedFactor)
{
    send(QStringLiteral("room:set-speed"), JsonObjectText().add(u"speedFactor", speedFactor));
}

void VendralClient::startGame()
{
    send(QStringLiteral("game:start"));
}

void VendralClient::rollDice()
{
    send(QStringLiteral("player:roll-dice"));
}

void VendralClient::toggleReady(std::optional<bool> ready)
{
    // With no value the payload is an empty object, and the server decides; otherwise "ready"
    // carries the state.
    JsonObjectText payload;
    if (ready)
        payload.add(u"ready", *ready);
    send(QStringLiteral("player:toggle-ready"), payload);
}

// --- Turn actions -------------------------------------------------------------

void VendralClient::takePearl(int index)
{
    // Takes from the display by index; the deck variant sends the same event with only "source":
    // "deck".
    send(QStringLiteral("turn:take-pearl"),
         JsonObjectText().add(u"source", u"display"_s).add(u"index", index));
}

void VendralClient::takePearlFromDeck()
{
    send(QStringLiteral("turn:take-pearl"), JsonObjectText().add(u"source", u"deck"_s));
}

void VendralClient::refreshPearls()
{
    send(QStringLiteral("turn:refresh-pearls"));
}

void VendralClient::takeCharacter(int index)
{
    send(QStringLiteral("turn:take-character"),
         JsonObjectText().add(u"source", u"display"_s).add(u"index", index));
}

void VendralClient::takeCharacterFromDeck()
{
    send(QStringLiteral("turn:take-character"), JsonObjectText().add(u"source", u"deck"_s));
}

void VendralClient::activateCharacter(int portalIndex, const QMap<int, int>& adjustments,
                                      const QList<int>& cardIds, const std::optional<QJsonObject>& redTarget,
                                      const std::optional<QString>& targetPlayerId)
{
    // Pearl ids in ascending order, written as decimal text.
    JsonObjectText adjusted;
    for (auto it = adjustments.constBegin(); it != adjustments.constEnd(); ++it)
        adjusted.add(QString::number(it.key()), it.value());
    JsonObjectText payload;
    // "targetPlayerId" is always present, and null when there is none. "redTarget" is left out
    // entirely when absent.
    payload.add(u"portalIndex", portalIndex)
        .add(u"targetPlayerId", targetPlayerId ? QJsonValue(*targetPlayerId) : QJsonValue(QJsonValue::Null))
        .add(u"cardIds", idArray(cardIds))
        .add(u"adjustments", adjusted);
    if (redTarget)
        payload.add(u"redTarget", targetMap(*redTarget));
    send(QStringLiteral("turn:activate-character"), payload);
}

void VendralClient::passAction()
{
    send(QStringLiteral("turn:pass-action"));
}

void VendralClient::endTurn()
{
    send(QStringLiteral("turn:end"));
}

void VendralClient::discardHand(const QList<int>& cardIds)
{
    send(QStringLiteral("turn:discard-hand"), JsonObjectText().add(u"cardIds", idArray(cardIds)));
}

// --- Abilities ----------------------------------------------------------------

void VendralClient::redrawHand(const QList<int>& cardIds)
{
    send(QStringLiteral("ability:redraw-hand"), JsonObjectText().add(u"cardIds", idArray(cardIds)));
}

void VendralClient::confirmRedrawAll(bool confirm)
{
    send(QStringLiteral("ability:confirm-redraw-all"), JsonObjectText().add(u"confirm", confirm));
}

void VendralClient::peekCharacter()
{
    // The pending flag is set and announced before the request goes out. processQueue clears it
    // when the room code changes.
    m_peekPending = true;
    notify();
    send(QStringLiteral("ability:peek-character"));
}

void VendralClient::clearPeekedCharacter(int cardId)
{
    // The peeked card is cleared only if its id matches. The pending flag is cleared in every
    // case.
    if (m_peekedCharacter && m_peekedCharacter->id == cardId)
        m_peekedCharacter.reset();
    m_peekPending = false;
    notify();
}

void VendralClient::swapPortal(int portalIndex, int displayIndex)
{
    send(QStringLiteral("ability:swap-portal"),
         JsonObjectText().add(u"portalIndex", portalIndex).add(u"displayIndex", displayIndex));
}

void VendralClient::selectPortalOpponent(const QString& playerId, std::optional<int> index,
                                         const std::optional<QString>& source)
{
    JsonObjectText payload;
    payload.add(u"playerId", playerId);
    if (source)
        payload.add(u"source", *source);
    if (index)
        payload.add(u"index", *index);
    send(QStringLiteral("ability:select-portal-opponent"), payload);
}

void VendralClient::setMindWitchPeekTarget(const std::optional<QString>& playerId)
{
    JsonObjectText payload;
    if (playerId)
        payload.add(u"playerId", *playerId);
    // Setting and clearing share one event: "scoped" true with an optional player, or "scoped"
    // false with no player.
    payload.add(u"scoped", true);
    send(QStringLiteral("ability:mind-witch-peek-target"), payload);
}

void VendralClient::clearMindWitchPeekTarget()
{
    send(QStringLiteral("ability:mind-witch-peek-target"), JsonObjectText().add(u"scoped", false));
}

// --- Chat and voice -------------------------------------------------------------

void VendralClient::sendChat(const QString& text)
{
    const QString trimmed = text.trimmed();
    // Whitespace-only text is neither sent nor counted as a request.
    if (trimmed.isEmpty())
        return;
    send(QStringLiteral("chat:send"), JsonObjectText().add(u"text", trimmed));
}

void VendralClient::sendSignaling(const QString& targetId, const QJsonObject& data)
{
    // Sent on its own at any moment of a call: numbered, it would take the place of the
    // request a refusal answers.
    if (!m_socket)
        return;
    // This goes straight to the socket rather than through send, so m_requestCount does not
    // change.
    m_socket->emitEventJson(QStringLiteral("voice:signaling"),
                            {JsonObjectText().add(u"targetId", targetId).add(u"data", data).text()});
}

// --- Friends, notes, rankings, account -----------------------------------------

void VendralClient::fetchFriendList()
{
    send(QStringLiteral("friend:list"));
}

void VendralClient::requestFriend(const QString& targetUserId)
{
    send(QStringLiteral("friend:request"), JsonObjectText().add(u"targetUserId", targetUserId));
}

void VendralClient::acceptFriend(const QString& fromUserId)
{
    send(QStringLiteral("friend:accept"), JsonObjectText().add(u"fromUserId", fromUserId));
}

void VendralClient::rejectFriend(const QString& fromUserId)
{
    send(QStringLiteral("friend:reject"), JsonObjectText().add(u"fromUserId", fromUserId));
}

void VendralClient::cancelFriend(const QString& targetUserId)
{
    send(QStringLiteral("friend:cancel"), JsonObjectText().add(u"targetUserId", targetUserId));
}

void VendralClient::removeFriend(const QString& friendUserId)
{
    send(QStringLiteral("friend:remove"), JsonObjectText().add(u"friendUserId", friendUserId));
}

void VendralClient::inviteFriend(const QString& friendUserId)
{
    send(QStringLiteral("friend:invite"), JsonObjectText().add(u"friendUserId", friendUserId));
}

void VendralClient::fetchNotes()
{
    send(QStringLiteral("note:list"));
}

void VendralClient::sendNote(const QString& toUserId, const QString& body)
{
    send(QStringLiteral("note:send"), JsonObjectText().add(u"toUserId", toUserId).add(u"body", body));
}

void VendralClient::deleteNote(int noteId)
{
    send(QStringLiteral("note:delete"), JsonObjectText().add(u"noteId", noteId));
}

void VendralClient::markNoteRead(int noteId)
{
    send(QStringLiteral("note:read"), JsonObjectText().add(u"noteId", noteId));
}

void VendralClient::markAllNotesRead()
{
    // Uses the same event as markNoteRead, with the text "all" in place of a numeric id.
    send(QStringLiteral("note:read"), JsonObjectText().add(u"noteId", u"all"_s));
}

void VendralClient::fetchRankings()
{
    m_infoMessage = text(QStringLiteral("fetchingRankings"));
    // The screen that asks is still being built; it hears of the change next.
    QPointer<VendralClient> self(this);
    // The zero-delay notify checks that the client still exists and is not disposed. The request
    // itself is sent at once.
    QTimer::singleShot(0, this, [self] {
        if (self && !self->m_disposed)
            self->notify();
    });
    send(QStringLiteral("ranking:get"));
}

void VendralClient::fetchMyPoints()
{
    send(QStringLiteral("player:get-info"));
}

void VendralClient::updateProfile(const QString& name, const std::optional<QString>& photoUrl)
{
    // Unlike the other requests, this returns before counting when there is no connected socket.
    if (!m_socket || !m_socket->connected())
        return;
    send(QStringLiteral("profile:update"),
         JsonObjectText()
             .add(u"name", name)
             .add(u"photoUrl", photoUrl ? QJsonValue(*photoUrl) : QJsonValue(QJsonValue::Null)));
}

void VendralClient::deleteAccount()
{
    send(QStringLiteral("account:delete"));
}

FriendRelation VendralClient::friendRelationFor(const std::optional<QString>& userId) const
{
    // A missing or empty id is never related to anyone.
    if (!userId || userId->isEmpty())
        return FriendRelation::None;
    // Null entries are skipped. The lists are checked in a fixed order, so an id that appears in
    // several lists reports Friend first, then Outgoing, then Incoming.
    auto holds = [&](const QList<FriendProfilePtr>& list) {
        for (const auto& f : list)
            if (f && f->userId == *userId)
                return true;
        return false;
    };
    if (holds(m_friends))
        return FriendRelation::Friend;
    if (holds(m_outgoingRequests))
        return FriendRelation::Outgoing;
    if (holds(m_incomingRequests))
        return FriendRelation::Incoming;
    return FriendRelation::None;
}
