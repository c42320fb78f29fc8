/*
 * Pure rules for the turn flow, with no state of their own: every answer is derived from the room
 * passed in. String keys and signatures describe a turn situation and are compared only for
 * equality, so a change in any listed part makes a new situation. duePrompts walks kPromptOrder
 * against PromptFlags and promptConditionHolds, and endOfTurnStep picks the single next
 * end-of-turn obligation. The rest chooses a target dialog and builds its JSON target, keeps the
 * popup book of seen and queued activated cards, builds the final-round notice, and builds the
 * result presentation.
 */
#include "app/turn_flow/turn_flow_rules.h"

#include "widgets/dialogs/game_result_rules.h"

#include <QStringList>

#include <algorithm>
#include <functional>

namespace turn_flow {

namespace {

// Stands for an absent part of a key; no room code or seat id is a lone control character.
const QString kAbsent = QStringLiteral("\x1f");

// An empty id names no seat, as an absent one does: a server that sends one and then the
// other has not moved the turn on, and nothing answered for the one is sent again.
QString part(const std::optional<QString>& value)
{
    return value && !value->isEmpty() ? *value : kAbsent;
}

// Parts are joined in order, so two keys match only when every part matches; room "AB", absent
// seat, round 3 and 2 actions give "AB:<absent>:3:2".
QString joinKey(const QStringList& parts)
{
    return parts.join(QLatin1Char(':'));
}

// A null slot becomes "-", so the position of an empty slot still shows; pearls 4, null, 9 give
// "4,-,9".
QString ids(const QList<PearlPtr>& pearls)
{
    QStringList out;
    for (const PearlPtr& p : pearls) {
        out << (p ? QString::number(p->id) : QStringLiteral("-"));
    }
    return out.join(QLatin1Char(','));
}

// Same form as for pearls: the order and the empty slots of the list are part of the string.
QString ids(const QList<CharacterPtr>& cards)
{
    QStringList out;
    for (const CharacterPtr& c : cards) {
        out << (c ? QString::number(c->id) : QStringLiteral("-"));
    }
    return out.join(QLatin1Char(','));
}

// The market can hold empty slots; true as soon as one slot holds a card.
bool anyFilled(const QList<CharacterPtr>& market)
{
    for (const CharacterPtr& c : market) {
        if (c) {
            return true;
        }
    }
    return false;
}

// Keeps the order of opponentsOf, which already drops null players, so the test can dereference.
QList<PlayerPtr> opponentsWhere(const RoomState& room, const std::function<bool(const PlayerState&)>& test)
{
    QList<PlayerPtr> out;
    for (const PlayerPtr& p : opponentsOf(room)) {
        if (test(*p)) {
            out << p;
        }
    }
    return out;
}

} // namespace

// ---- keys ----

QString turnKey(const RoomState* room)
{
    // A null room gives an empty key, which no real key equals because real keys always contain
    // separators. actionsLeft is included, so each spent action makes a new key.
    if (room == nullptr) {
        return {};
    }
    return joinKey({room->roomCode, part(room->turn->playerId), QString::number(room->turn->round),
                    QString::number(room->turn->actionsLeft)});
}

QString autoEndKey(const RoomState& room)
{
    // Leaves out actionsLeft, so the key stays the same for the whole of one seat's turn in one
    // round.
    return joinKey({room.roomCode, part(room.turn->playerId), QString::number(room.turn->round)});
}

QString swapKey(const RoomState& room)
{
    // Built from room, round and local seat only, so a declined swap stays declined for the rest
    // of that round.
    const PlayerPtr me = room.currentPlayer();
    return joinKey(
        {room.roomCode, QString::number(room.turn->round), part(me ? std::optional(me->id) : std::nullopt)});
}

// ---- the local turn ----

bool isMyTurn(const RoomState& room)
{
    const PlayerPtr me = room.currentPlayer();
    return me && me->isCurrentTurn && !room.isFinished();
}

// ---- in-turn prompts ----

bool& PromptFlags::operator[](TurnObligation prompt)
{
    // Maps each prompt to its field; EndTurn has no field of its own.
    switch (prompt) {
    case TurnObligation::HandLimit:
        return handLimit;
    case TurnObligation::RedrawAll:
        return redrawAll;
    case TurnObligation::Redraw:
        return redraw;
    case TurnObligation::PortalPlacement:
        return portalPlacement;
    case TurnObligation::Swap:
        return swap;
    case TurnObligation::EndTurn:
        break;
    }
    // m_noFlag is reset on each EndTurn lookup, so a read through it sees false and a write is
    // lost at the next lookup.
    m_noFlag = false;
    return m_noFlag;
}

bool PromptFlags::operator[](TurnObligation prompt) const
{
    // EndTurn is excluded before the non-const overload runs, so this lookup never writes a
    // member.
    return prompt != TurnObligation::EndTurn && const_cast<PromptFlags&>(*this)[prompt];
}

bool promptConditionHolds(TurnObligation prompt, const RoomState& room,
                          const std::optional<QString>& swapDeclinedKey)
{
    // Every prompt needs the local turn, which also guarantees the local seat dereferenced below.
    if (!isMyTurn(room)) {
        return false;
    }
    const PlayerState& me = *room.currentPlayer();
    const bool atZero = room.turn->actionsLeft == 0;
    // "redrawAfterTurn" decides between the two redraw prompts: with it only Redraw can hold,
    // without it only RedrawAll can.
    const bool redrawAfter = hasActivatedBlue(me, QStringLiteral("redrawAfterTurn"));
    switch (prompt) {
    case TurnObligation::HandLimit:
        return atZero && overHandLimit(me);
    case TurnObligation::RedrawAll:
        return atZero && canStillRedraw(me) && !redrawAfter &&
               hasActivatedBlue(me, QStringLiteral("redrawAllAtTurnEnd"));
    case TurnObligation::Redraw:
        return atZero && canStillRedraw(me) && redrawAfter;
    case TurnObligation::PortalPlacement:
        return portalPlacementPending(room);
    case TurnObligation::Swap:
        // Swap applies only while actions remain and before the first action, and not for the
        // room, round and seat of a declined swap.
        return swapKey(room) != swapDeclinedKey && room.turn->actionsLeft > 0 && !me.turnStartedWithAction &&
               !me.usedSwapPortalThisTurn && !me.portal.isEmpty() && anyFilled(room.marketCharacters) &&
               hasActivatedBlue(me, QStringLiteral("swapBeforeFirstAction"));
    case TurnObligation::EndTurn:
        break;
    }
    return false;
}

QList<TurnObligation> duePrompts(const RoomState& room, const PromptFlags& flags,
                                 const std::optional<QString>& swapDeclinedKey)
{
    // A copy, so a prompt found due marks itself and later prompts of this pass see it: once
    // handLimit is set, given or found earlier here, RedrawAll, Redraw and PortalPlacement are
    // skipped.
    PromptFlags now = flags;
    QList<TurnObligation> due;
    for (TurnObligation prompt : kPromptOrder) {
        // A prompt already in progress is not returned again.
        if (now[prompt]) {
            continue;
        }
        const bool waitsForHandLimit = prompt == TurnObligation::RedrawAll ||
                                       prompt == TurnObligation::Redraw ||
                                       prompt == TurnObligation::PortalPlacement;
        if (waitsForHandLimit && now.handLimit) {
            continue;
        }
        if (promptConditionHolds(prompt, room, swapDeclinedKey)) {
            now[prompt] = true;
            due << prompt;
        }
    }
    return due;
}

bool hidesEndOfTurnCard(const PromptFlags& flags)
{
    // Swap and PortalPlacement leave the end-of-turn card visible.
    return flags.handLimit || flags.redraw || flags.redrawAll;
}

bool releasesHandLimitFlag(const RoomState& room)
{
    const PlayerPtr me = room.currentPlayer();
    // False without a local seat; true once the local seat is at or under its limit.
    return me && !overHandLimit(*me);
}

// ---- end-of-turn resolution ----

std::optional<TurnObligation> endOfTurnStep(const RoomState& room)
{
    const PlayerPtr me = room.currentPlayer();
    // No step outside a game, off the local turn, or while at least one action remains.
    if (!room.inGame() || !me || !me->isCurrentTurn || room.turn->actionsLeft >= 1) {
        return std::nullopt;
    }
    // EndTurn is the step once no other obligation is left.
    return firstEndOfTurnObligation(*me, room).value_or(TurnObligation::EndTurn);
}

QString obligationSignature(TurnObligation obligation, const RoomState& room)
{
    const PlayerPtr me = room.currentPlayer();
    // Starts with the turn key, so a new turn, round or action count always changes the signature;
    // without a local seat nothing else is added.
    QStringList parts{turnKey(&room)};
    if (me) {
        switch (obligation) {
        case TurnObligation::HandLimit:
            parts << ids(me->hand) << QString::number(me->handLimit);
            break;
        case TurnObligation::RedrawAll:
        case TurnObligation::Redraw:
            parts << ids(me->hand) << QString::number(me->usedRedrawThisTurn) << ids(me->activated);
            break;
        case TurnObligation::PortalPlacement: {
            const CharacterPtr& pending = room.turn->pendingPortalCard;
            // Every seat's portal is part of it, so a change in any portal changes the signature.
            parts << QString::number(room.turn->pendingPortalChoice)
                  << (pending ? QString::number(pending->id) : kAbsent);
            for (const PlayerPtr& p : room.players) {
                parts << p->id + QLatin1Char('=') + ids(p->portal);
            }
            break;
        }
        case TurnObligation::Swap:
            parts << ids(me->portal) << ids(room.marketCharacters)
                  << QString::number(me->usedSwapPortalThisTurn)
                  << QString::number(me->turnStartedWithAction);
            break;
        case TurnObligation::EndTurn:
            break;
        }
    }
    return parts.join(QLatin1Char('|'));
}

// ---- opponents ----

QList<PlayerPtr> opponentsOf(const RoomState& room)
{
    QList<PlayerPtr> out;
    for (const PlayerPtr& p : room.players) {
        // Without a local id every non-null player counts as an opponent.
        if (p && (!room.myPlayerId || p->id != *room.myPlayerId)) {
            out << p;
        }
    }
    return out;
}

QList<PlayerPtr> placementCandidates(const RoomState& room)
{
    // Placement needs a portal with fewer than two cards; discard needs one card; steal needs a
    // non-empty hand.
    return opponentsWhere(room, [](const PlayerState& p) { return p.portal.size() < 2; });
}

QList<PlayerPtr> discardCandidates(const RoomState& room)
{
    return opponentsWhere(room, [](const PlayerState& p) { return !p.portal.isEmpty(); });
}

QList<PlayerPtr> stealCandidates(const RoomState& room)
{
    return opponentsWhere(room, [](const PlayerState& p) { return p.handCount > 0; });
}

// ---- answers ----

TargetDialog targetDialogFor(const CharacterCard& card, const RoomState& room)
{
    // The red ability picks the dialog; an ability with no eligible opponent gets None as well.
    if (card.redAbility == QStringLiteral("discardOpponentPortalCharacter")) {
        return discardCandidates(room).isEmpty() ? TargetDialog::None : TargetDialog::Discard;
    }
    if (card.redAbility == QStringLiteral("giveOpponentPortalCharacter")) {
        return placementCandidates(room).isEmpty() ? TargetDialog::None : TargetDialog::GiveToPortal;
    }
    if (card.redAbility == QStringLiteral("peekOpponentHand")) {
        return stealCandidates(room).isEmpty() ? TargetDialog::None : TargetDialog::Steal;
    }
    return TargetDialog::None;
}

QJsonObject discardTarget(const PortalDiscardChoice& choice)
{
    return QJsonObject{{QStringLiteral("playerId"), choice.playerId},
                       {QStringLiteral("portalIndex"), choice.portalIndex}};
}

QJsonObject giveToPortalTarget(const PortalPlacementChoice& choice)
{
    // source and index are written only when set and are otherwise absent from the object.
    QJsonObject target{{QStringLiteral("playerId"), choice.playerId}};
    if (choice.source) {
        target.insert(QStringLiteral("source"), *choice.source);
    }
    if (choice.index) {
        target.insert(QStringLiteral("index"), *choice.index);
    }
    return target;
}

QJsonObject stealTarget(const PearlStealChoice& choice)
{
    return QJsonObject{{QStringLiteral("playerId"), choice.playerId},
                       {QStringLiteral("pearlId"), choice.pearlId}};
}

CharacterPtr activationCard(const RoomState& room, int portalIndex,
                            const std::optional<QString>& targetPlayerId)
{
    // The local seat must exist even when another seat is named.
    PlayerPtr owner = room.currentPlayer();
    if (!owner) {
        return {};
    }
    // A named seat replaces the local one; an unknown id gives null rather than the local seat's
    // card.
    if (targetPlayerId) {
        owner.reset();
        for (const PlayerPtr& p : room.players) {
            if (p && p->id == *targetPlayerId) {
                owner = p;
                break;
            }
        }
        if (!owner) {
            return {};
        }
    }
    // Out of range gives null: with two portal cards, index 2 returns nothing.
    if (portalIndex < 0 || portalIndex >= owner->portal.size()) {
        return {};
    }
    return owner->portal[portalIndex];
}

// ---- effect popups ----

bool earnsEffectPopup(const CharacterCard& card, bool pendingFinalRound, bool popupSetting)
{
    // Only cards without a red ability that have a blue ability or a wild pearl, not willOWisp,
    // outside a pending final round and with the setting on.
    return !card.redAbility && (card.blueAbility || card.wildPearl) &&
           card.special != QStringLiteral("willOWisp") && !pendingFinalRound && popupSetting;
}

PopupBook enqueuePopups(PopupBook book, const RoomState* room, const std::optional<QString>& lastPhase,
                        bool popupSetting)
{
    // Outside a game both the queue and the seen set are cleared.
    if (room == nullptr || !room->inGame()) {
        return {};
    }
    const PlayerPtr me = room->currentPlayer();
    if (!me) {
        // Without a local seat the book is returned unchanged.
        return book;
    }
    QSet<int> activated;
    for (const CharacterPtr& c : me->activated) {
        if (c) {
            activated.insert(c->id);
        }
    }
    // Cards are queued only when the previous phase was "playing", so the first refresh of a game
    // only records what is already activated.
    if (lastPhase == QStringLiteral("playing")) {
        for (const CharacterPtr& c : me->activated) {
            if (!c || book.seen.contains(c->id) ||
                !earnsEffectPopup(*c, room->turn->pendingFinalRound, popupSetting)) {
                continue;
            }
            const bool queued = std::any_of(book.queue.cbegin(), book.queue.cend(),
                                            [&](const CharacterPtr& q) { return q->id == c->id; });
            if (!queued) {
                book.queue << c;
            }
        }
    }
    // seen becomes the current set: seen {3} with activated {3, 7} queues 7 and leaves {3, 7}; a
    // card that leaves activated and returns is queued again.
    book.seen = activated;
    return book;
}

bool popupBlocked(const RoomState* room, const PromptFlags& flags, bool resultShown)
{
    if (room == nullptr) {
        return true;
    }
    const PlayerPtr me = room->currentPlayer();
    // Any prompt in progress, a missing local seat, no game or a shown result blocks popups.
    if (!me || !room->inGame() || flags.any() || resultShown) {
        return true;
    }
    // Also blocked on the local turn at zero actions while an end-of-turn resolution is still
    // needed.
    return me->isCurrentTurn && room->turn->actionsLeft == 0 && needsEndOfTurnResolution(*me, *room);
}

// ---- final round ----

FinalRoundInfo finalRoundNotice(const RoomState& room, const std::optional<QString>& myPlayerId)
{
    FinalRoundInfo notice;
    for (const LogEntryPtr& entry : room.log) {
        // Only the first matching entry is read; without a usable name the loop still stops and
        // the fallback below runs.
        if (entry && entry->key == QStringLiteral("logWinner12pts")) {
            const QJsonValue name = entry->params.value(QStringLiteral("name"));
            if (!name.isUndefined() && !name.isNull()) {
                notice.name = LogEntry::textForm(name);
            }
            break;
        }
    }
    if (!notice.name) {
        for (const PlayerPtr& p : room.players) {
            // Fallback: the first player listed with at least 12 points.
            if (p && p->score >= 12) {
                notice.name = p->name;
                break;
            }
        }
    }
    for (int i = 0; myPlayerId && i < room.players.size(); ++i) {
        if (room.players[i] && room.players[i]->id == *myPlayerId) {
            // A seat after the current index still has this round's turn and the next one: with
            // currentIndex 1, index 3 gets 2 and index 0 gets 1. Without a local id turnsLeft
            // keeps its default.
            notice.turnsLeft = i > room.turn->currentIndex ? 2 : 1;
            break;
        }
    }
    return notice;
}

// ---- result ----

ResultPresentation resultPresentation(const RoomState& finished)
{
    ResultPresentation out;
    const QList<PlayerPtr> ranked = rankPlayersForResult(finished.players);
    // A spectator or an empty ranking gets the default presentation, with no sound and nothing to
    // record.
    if (ranked.isEmpty() || finished.isSpectator) {
        return out;
    }
    const std::optional<QString>& mine = finished.myPlayerId;
    // Win only when the local seat ranks first.
    out.sound = mine && ranked.first()->id == *mine ? ResultSound::Win : ResultSound::Lost;
    PlayerPtr local;
    for (const PlayerPtr& p : finished.players) {
        if (p && mine && p->id == *mine) {
            local = p;
            break;
        }
    }
    // The local seat is not among the players: the sound stays but nothing is recorded.
    if (!local) {
        return out;
    }
    QStringList names;
    int difference = 0;
    for (const PlayerPtr& p : finished.players) {
        if (p && p != local) {
            names << p->name;
            // The sum over opponents of local minus their score: local 15 against 10 and 12 gives
            // 5 + 3 = 8.
            difference += local->score - p->score;
        }
    }
    // Difference and names are set only when at least one opponent exists.
    if (!names.isEmpty()) {
        out.scoreDifference = difference;
        out.opponentNames = names.join(QStringLiteral(", "));
    }
    return out;
}

} // namespace turn_flow
