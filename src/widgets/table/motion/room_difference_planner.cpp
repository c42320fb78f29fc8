#include "widgets/table/motion/room_difference_planner.h"

#include "logic/game_log.h"
#include "widgets/table/motion/log_players.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <cstdlib>

namespace {

const QString kPlaying = QStringLiteral("playing");
const QString kLobby = QStringLiteral("lobby");

PlayerPtr seatById(const RoomState& room, const QString& id)
{
    for (const PlayerPtr& p : room.players) {
        if (p && p->id == id)
            return p;
    }
    return nullptr;
}

template <class Card> QSet<int> idsOf(const QList<std::shared_ptr<const Card>>& cards)
{
    QSet<int> ids;
    for (const auto& c : cards) {
        if (c)
            ids.insert(c->id);
    }
    return ids;
}

template <class Card> int indexOfId(const QList<std::shared_ptr<const Card>>& cards, int id)
{
    for (qsizetype i = 0; i < cards.size(); ++i) {
        if (cards.at(i) && cards.at(i)->id == id)
            return int(i);
    }
    return -1;
}

QString parameter(const LogEntryPtr& entry, const char* key)
{
    return logParamText(entry->params.value(QLatin1String(key)));
}

PearlPtr placeholderPearl(int id, int value = 0)
{
    return std::make_shared<const PearlCard>(PearlCard{.id = id, .value = value});
}

// The non-negative remainder of a hash, as the made-up ids of the other players use it.
int positiveModulo(int hash, int modulus)
{
    const int r = hash % modulus;
    return r < 0 ? r + modulus : r;
}

struct StealRecord {
    PearlPtr pearl;
    PlayerPtr thief;     // new seat
    PlayerPtr victimOld; // old seat
};

class Planner {
public:
    explicit Planner(const RoomDifference& difference)
        : d(difference), o(*difference.oldRoom), n(*difference.newRoom)
    {
    }

    MotionPlan run()
    {
        newEntries = newLogEntries(d.oldRoom, d.newRoom, d.logDifference);
        viewKeys();
        if (phaseEdges())
            return std::move(plan);
        turnTimer();
        steals();
        marketPearls();
        logSounds();
        marketCharacters();
        portalOwnership();
        loggedDeckDraws();
        endOfTurnDiscards();
        perPlayer();
        redraws();
        stealFlights();
        diceAndBanner();
        // Play order: by offset, equal offsets in the order they were planned.
        std::stable_sort(plan.steps.begin(), plan.steps.end(),
                         [](const TimedMotionStep& a, const TimedMotionStep& b) { return a.atMs < b.atMs; });
        return std::move(plan);
    }

private:
    bool isMe(const PlayerPtr& p) const { return p && d.myId && p->id == *d.myId; }
    void at(qint64 offset, MotionStep step) { plan.steps.append(TimedMotionStep{offset, std::move(step)}); }
    PlayerPtr oldSeatOf(const PlayerPtr& p) const { return p ? seatById(o, p->id) : nullptr; }

    TurnBannerStep bannerFor(const PlayerPtr& p, AnimationDuration shownFor, bool pagesStrip) const
    {
        return TurnBannerStep{p->id, p->name, p->photoUrl, isMe(p) && !d.spectating, shownFor, pagesStrip};
    }

    // My pearls that came from nowhere else in this difference, in hand order.
    QList<PearlPtr> myCandidatePearls(const PlayerPtr& mine, const PlayerPtr& mineOld) const
    {
        const QSet<int> old = idsOf(mineOld->hand);
        QList<PearlPtr> out;
        for (const PearlPtr& p : mine->hand) {
            if (p && !old.contains(p->id) && !takenMarketPearls.contains(p->id) &&
                !stolenPearlIds.contains(p->id))
                out.append(p);
        }
        return out;
    }

    bool isThief(const PlayerPtr& p) const
    {
        return std::any_of(stealRecords.begin(), stealRecords.end(),
                           [&p](const StealRecord& r) { return r.thief && r.thief->id == p->id; });
    }

    void viewKeys()
    {
        for (const PlayerPtr& p : n.players) {
            if (p)
                plan.now.viewKeyPlayerIds.append(p->id);
        }
    }

    // Returns true when the game starts: its first state only announces the first player.
    bool phaseEdges()
    {
        if (o.phase == kPlaying && n.phase != kPlaying)
            plan.now.stopTurnTimer = true;
        if (o.phase == kLobby && n.phase == kLobby && !d.diceShown) {
            const QSet<QString> oldIds = [this] {
                QSet<QString> ids;
                for (const PlayerPtr& p : o.players) {
                    if (p)
                        ids.insert(p->id);
                }
                return ids;
            }();
            for (const PlayerPtr& p : n.players) {
                if (p && !oldIds.contains(p->id) && !isMe(p)) {
                    plan.now.joinDice = true;
                    break;
                }
            }
        }
        if (o.phase != kPlaying && n.phase == kPlaying) {
            if (const PlayerPtr first = n.activeTurnPlayer())
                plan.now.banner = bannerFor(first, AnimationDuration::plain(2000), false);
            plan.now.startTurnTimer = true;
            return true;
        }
        return false;
    }

    void turnTimer()
    {
        if (n.phase != kPlaying)
            return;
        if (o.turn->playerId != n.turn->playerId) {
            turnPassed = true;
            turnPlayer = n.activeTurnPlayer();
            plan.now.startTurnTimer = true;
        } else if (n.turn->actionsLeft < o.turn->actionsLeft) {
            plan.now.startTurnTimer = true;
        }
    }

    void steals()
    {
        for (const LogEntryPtr& entry : newEntries) {
            if (!entry || entry->key != QLatin1String("logActionStealPearl"))
                continue;
            bool ok = false;
            const int value = parameter(entry, "val").toInt(&ok);
            if (!ok)
                continue;
            const QString victimName = parameter(entry, "target");
            const PlayerPtr thief = playerMatchingLogName(parameter(entry, "name"), n.players);
            const PlayerPtr victimOld = playerMatchingLogName(victimName, o.players);
            const PlayerPtr victimNew = playerMatchingLogName(victimName, n.players);
            if (!thief || !victimOld)
                continue;
            PearlPtr pearl;
            if (victimNew) {
                const QSet<int> kept = idsOf(victimNew->hand);
                for (const PearlPtr& p : victimOld->hand) {
                    if (p && p->value == value && !kept.contains(p->id)) {
                        pearl = p;
                        break;
                    }
                }
            }
            if (!pearl) {
                const PlayerPtr thiefOld = oldSeatOf(thief);
                const QSet<int> had = thiefOld ? idsOf(thiefOld->hand) : QSet<int>();
                for (const PearlPtr& p : thief->hand) {
                    if (p && p->value == value && !had.contains(p->id)) {
                        pearl = p;
                        break;
                    }
                }
            }
            if (!pearl)
                pearl = placeholderPearl(-9100 - int(stealRecords.size()) - 17 * value, value);
            stolenPearlIds.insert(pearl->id);
            stealRecords.append({pearl, thief, victimOld});
        }
    }

    // The player who took the pearl that left a market slot.
    PlayerPtr pearlTaker(const PearlPtr& old, int changedSlots) const
    {
        for (const PlayerPtr& p : n.players) {
            if (p && indexOfId(p->hand, old->id) >= 0)
                return p;
        }
        const PlayerPtr active = activeOld();
        if (active) {
            const PlayerPtr before = seatById(o, active->id);
            const PlayerPtr after = seatById(n, active->id);
            if (before && after && after->handCount > before->handCount)
                return after;
        }
        for (const PlayerPtr& p : n.players) {
            const PlayerPtr before = oldSeatOf(p);
            if (before && p->handCount > before->handCount)
                return p;
        }
        // A pearl that vanished while no hand grew: discarded at once by the player on turn.
        if (changedSlots < 2 && n.pearlDiscardCount > o.pearlDiscardCount)
            return active;
        return nullptr;
    }

    // The player on turn: the old room's, else the new room's.
    PlayerPtr activeOld() const
    {
        if (const PlayerPtr p = o.activeTurnPlayer())
            return p;
        return n.activeTurnPlayer();
    }

    void marketPearls()
    {
        const qsizetype slotCount = std::min(o.marketPearls.size(), n.marketPearls.size());
        for (qsizetype k = 0; k < slotCount; ++k) {
            const PearlPtr& old = o.marketPearls.at(k);
            const PearlPtr& now = n.marketPearls.at(k);
            if (old && (!now || now->id != old->id))
                ++changedPearlSlots;
        }
        int refills = 0;
        QHash<int, qint64> takeOffsets;
        for (qsizetype i = 0; i < slotCount; ++i) {
            const int k = int(i);
            const PearlPtr& old = o.marketPearls.at(i);
            const PearlPtr& now = n.marketPearls.at(i);
            const bool moved = old && !(now && now->id == old->id);
            const PlayerPtr taker = moved ? pearlTaker(old, changedPearlSlots) : nullptr;
            const bool refill = now && (!old || now->id != old->id);
            if (taker || refill)
                plan.now.heldMarketPearlSlots.append(k);
            if (taker) {
                takenMarketPearls.insert(old->id);
                marketPearlTakes[taker->id] += 1;
                takeOffsets.insert(k, h);
                const bool mine = isMe(taker);
                if (mine)
                    plan.now.hiddenHandPearlIds.append(old->id);
                else
                    plan.now.incomingHandCounts.append({taker->id, 1});
                at(refill ? h + 1 : h, PearlTakeStep{k, old, taker, mine, !refill});
                h += mine ? 550 : 1100;
            }
            if (refill) {
                at(qint64(refills) * 300 + takeOffsets.value(k, 0), PearlRefillStep{k, now});
                ++refills;
            }
        }
    }

    void logSounds()
    {
        bool swap = false;
        bool activate = false;
        for (const LogEntryPtr& e : newEntries) {
            if (!e)
                continue;
            swap = swap || e->key == QLatin1String("logSwapPearlMarket");
            activate = activate || e->key == QLatin1String("logActionSwap");
        }
        if (swap)
            plan.now.sounds.append(SoundEffect::Swap);
        if (activate)
            plan.now.sounds.append(SoundEffect::Activate);
    }

    PlayerPtr characterTaker(const CharacterPtr& old) const
    {
        for (const PlayerPtr& p : n.players) {
            if (p && indexOfId(p->portal, old->id) >= 0)
                return p;
        }
        for (const PlayerPtr& p : n.players) {
            const PlayerPtr before = oldSeatOf(p);
            if (before && p->portal.size() > before->portal.size())
                return p;
        }
        return nullptr;
    }

    void marketCharacters()
    {
        const qsizetype slotCount = std::min(o.marketCharacters.size(), n.marketCharacters.size());
        int refills = 0;
        for (qsizetype i = 0; i < slotCount; ++i) {
            const int l = int(i);
            const CharacterPtr& old = o.marketCharacters.at(i);
            const CharacterPtr& now = n.marketCharacters.at(i);
            const bool moved = old && !(now && now->id == old->id);
            const PlayerPtr taker = moved ? characterTaker(old) : nullptr;
            const PlayerPtr takerOld = oldSeatOf(taker);
            const bool refill = now && (!old || now->id != old->id);
            const bool swap = refill && old && taker && takerOld && indexOfId(takerOld->portal, now->id) >= 0;
            if (taker || refill)
                plan.now.heldMarketCharacterSlots.append(l);
            qint64 takeOffset = 0;
            if (taker) {
                takenMarketCharacters.insert(old->id);
                marketCharacterTakes[taker->id] += 1;
                takeOffset = h;
                CharacterPtr card = old;
                if (takerOld) {
                    const QSet<int> had = idsOf(takerOld->portal);
                    for (const CharacterPtr& c : taker->portal) {
                        if (c && !had.contains(c->id)) {
                            card = c;
                            break;
                        }
                    }
                }
                plan.now.hiddenPortalCardIds.append(card->id);
                at(2500, PortalUnhideSafetyStep{card->id});
                at(refill ? h + 1 : h, CharacterTakeStep{l, card, taker, isMe(taker), !refill});
                h += 550;
            }
            if (refill) {
                const qint64 offset = qint64(refills) * 300 + takeOffset;
                if (swap) {
                    portalCardsMovedToMarket.insert(now->id);
                    at(offset, PortalMarketSwapStep{l, now, takerOld, isMe(taker)});
                } else {
                    at(offset, CharacterRefillStep{l, now});
                }
                ++refills;
            }
        }
    }

    void portalOwnership()
    {
        for (const PlayerPtr& p : o.players) {
            if (!p)
                continue;
            for (qsizetype i = 0; i < p->portal.size(); ++i) {
                if (p->portal.at(i))
                    ownership.insert(p->portal.at(i)->id, {p->id, int(i)});
            }
        }
        for (const PlayerPtr& p : n.players) {
            const PlayerPtr before = oldSeatOf(p);
            if (!before)
                continue;
            const QSet<int> had = idsOf(before->activated);
            for (const CharacterPtr& c : p->activated) {
                if (c && !had.contains(c->id))
                    newlyActivated.insert(c->id);
            }
        }
    }

    void loggedDeckDraws()
    {
        int k = 0;
        for (const PlayerPtr& p : n.players) {
            const PlayerPtr before = oldSeatOf(p);
            if (!before)
                continue;
            const int c = newDeckDrawLogCount(o.log, n.log, newEntries, p, o.players, n.players);
            if (c <= 0)
                continue;
            loggedDraws.insert(p->id, c);
            const bool mine = isMe(p);
            const QList<PearlPtr> candidates = mine ? myCandidatePearls(p, before) : QList<PearlPtr>();
            const int hash = int(std::llabs(qint64(placeholderHash(p->id))) % 10000);
            for (int i = 0; i < c; ++i) {
                const PearlPtr pearl =
                    i < candidates.size() ? candidates.at(i) : placeholderPearl(-300 - k - i - hash);
                if (mine)
                    plan.now.hiddenHandPearlIds.append(pearl->id);
                at(h, PearlDeckDrawStep{pearl, p, before, mine});
                h += mine ? 450 : 780;
                ++k;
            }
        }
    }

    void endOfTurnDiscards()
    {
        static const QString key = QStringLiteral("logActionDiscardHand");
        for (const PlayerPtr& p : n.players) {
            const PlayerPtr before = oldSeatOf(p);
            if (!before || isMe(p) || !botTurnEndedForPlayer(o, n, p->id))
                continue;
            const int fresh = countLogKeyForPlayer(newEntries, key, p, n.players);
            const int grown = countLogKeyForPlayer(n.log, key, p, n.players) -
                              countLogKeyForPlayer(o.log, key, p, o.players);
            const int w = std::max(fresh, grown);
            if (w <= 0)
                continue;
            for (int j = 0; j < w; ++j)
                at(h + 420 + 340 * j, HandToDiscardStep{p, false});
            h += 340 * w + 420;
        }
    }

    void perPlayer()
    {
        for (const PlayerPtr& p : n.players) {
            const PlayerPtr before = oldSeatOf(p);
            if (!before)
                continue;
            const bool mine = isMe(p);
            handGrowth(p, before, mine);
            portalGrowth(p, before, mine);
            activations(p, before, mine);
            portalLosses(p, before, mine);
            diamondCards(p, before, mine);
            if (p->score > before->score)
                at(h + 200, ScoreGainStep{p->score - before->score, p, mine});
        }
    }

    void handGrowth(const PlayerPtr& p, const PlayerPtr& before, bool mine)
    {
        const int grown = p->handCount - before->handCount - marketPearlTakes.value(p->id, 0);
        if (grown <= 0 || loggedDraws.contains(p->id))
            return;
        if (mine) {
            for (const PearlPtr& pearl : myCandidatePearls(p, before)) {
                plan.now.hiddenHandPearlIds.append(pearl->id);
                at(h, PearlDeckDrawStep{pearl, p, before, true});
                h += 400;
            }
            return;
        }
        // A thief's new pearl arrives with his steal flight.
        if (isThief(p))
            return;
        const int hash = positiveModulo(placeholderHash(p->id), 1000);
        for (int j = 0; j < grown; ++j) {
            at(h, PearlDeckDrawStep{placeholderPearl(-100 - j - hash), p, before, false});
            h += 780;
        }
    }

    void portalGrowth(const PlayerPtr& p, const PlayerPtr& before, bool mine)
    {
        if (p->portal.size() - before->portal.size() <= marketCharacterTakes.value(p->id, 0))
            return;
        const QSet<int> had = idsOf(before->portal);
        for (const CharacterPtr& c : p->portal) {
            if (!c || had.contains(c->id) || takenMarketCharacters.contains(c->id))
                continue;
            plan.now.hiddenPortalCardIds.append(c->id);
            at(2500, PortalUnhideSafetyStep{c->id});
            at(h, CharacterDeckDrawStep{c, p, before, mine});
            h += 550;
        }
    }

    void activations(const PlayerPtr& p, const PlayerPtr& before, bool mine)
    {
        if (p->activated.size() <= before->activated.size())
            return;
        const QSet<int> had = idsOf(before->activated);
        for (const CharacterPtr& c : p->activated) {
            if (!c || had.contains(c->id))
                continue;
            ActivationStep step;
            step.card = c;
            step.newSeat = p;
            step.oldSeat = before;
            step.isMe = mine;
            if (!mine && d.payments != nullptr && d.payments->contains(c->id)) {
                const OpponentActivationPayment& paid = d.payments->value(c->id);
                step.diamonds = paid.diamonds;
                step.pearls = paid.pearls;
                plan.now.usedPaymentIds.append(c->id);
            }
            if (indexOfId(before->portal, c->id) < 0 && ownership.contains(c->id)) {
                const auto& [ownerId, slot] = ownership.value(c->id);
                step.ownerId = ownerId;
                step.ownerSlot = slot;
                step.ownerIsMe = d.myId && ownerId == *d.myId;
            }
            const bool replayed = !mine && !step.pearls.isEmpty();
            at(h, SoundStep{SoundEffect::Activate});
            at(h, std::move(step));
            h += replayed ? 1500 : 650;
        }
    }

    void portalLosses(const PlayerPtr& p, const PlayerPtr& before, bool mine)
    {
        const QSet<int> kept = idsOf(p->portal);
        const QSet<int> activated = idsOf(p->activated);
        for (const CharacterPtr& c : before->portal) {
            if (!c || kept.contains(c->id) || activated.contains(c->id) || newlyActivated.contains(c->id) ||
                portalCardsMovedToMarket.contains(c->id))
                continue;
            at(h, PortalDiscardStep{c, before, mine});
            h += 900;
        }
    }

    void diamondCards(const PlayerPtr& p, const PlayerPtr& before, bool mine)
    {
        const int gained = int(p->diamondCards.size() - before->diamondCards.size());
        if (gained <= 0)
            return;
        if (mine)
            plan.now.hiddenDiamondCards += gained;
        const int count = int(p->diamondCards.size());
        // The cards follow each other from the moment the room arrives, whatever else plays.
        for (int i = 0; i < gained; ++i)
            at(qint64(i) * 120, DiamondCardStep{count - gained + i, count, p, mine});
    }

    static bool redrawsAtTurnEnd(const PlayerPtr& p)
    {
        return std::any_of(p->activated.begin(), p->activated.end(), [](const CharacterPtr& c) {
            return c && (c->blueAbility == QLatin1String("redrawAllAtTurnEnd") ||
                         c->blueAbility == QLatin1String("redrawAfterTurn"));
        });
    }

    void redraws()
    {
        for (const PlayerPtr& p : n.players) {
            const PlayerPtr before = oldSeatOf(p);
            if (!before || !redrawsAtTurnEnd(p))
                continue;
            const qint64 s = h + 350;
            if (isMe(p)) {
                const QSet<int> kept = idsOf(p->hand);
                const QSet<int> had = idsOf(before->hand);
                QList<QPair<PearlPtr, int>> gone;
                for (qsizetype i = 0; i < before->hand.size(); ++i) {
                    const PearlPtr& pearl = before->hand.at(i);
                    if (pearl && !kept.contains(pearl->id))
                        gone.append({pearl, int(i)});
                }
                QList<PearlPtr> fresh;
                for (const PearlPtr& pearl : p->hand) {
                    if (pearl && !had.contains(pearl->id) && !takenMarketPearls.contains(pearl->id))
                        fresh.append(pearl);
                }
                if (gone.isEmpty() || fresh.isEmpty())
                    continue;
                for (const auto& [pearl, index] : gone)
                    at(h, PearlToDiscardStep{pearl, index});
                for (qsizetype j = 0; j < fresh.size(); ++j) {
                    plan.now.hiddenHandPearlIds.append(fresh.at(j)->id);
                    at(s + 300 * j, PearlDeckDrawStep{fresh.at(j), p, before, true});
                }
                h = s + 300 * fresh.size();
                continue;
            }
            const int discardGrowth = n.pearlDiscardCount - o.pearlDiscardCount;
            if (o.turn->playerId != p->id || changedPearlSlots != 0 || p->handCount != before->handCount ||
                discardGrowth <= 0)
                continue;
            const int k = std::min(discardGrowth, std::max(p->handCount, 1));
            plan.now.incomingHandCounts.append({p->id, k});
            const int hash = positiveModulo(placeholderHash(p->id), 1000);
            for (int j = 0; j < k; ++j)
                at(h, HandToDiscardStep{p, true});
            for (int j = 0; j < k; ++j)
                at(s + 300 * j, PearlDeckDrawStep{placeholderPearl(-200 - j - hash), p, before, false});
            h = s + 300 * k;
        }
    }

    void stealFlights()
    {
        const PlayerPtr mineNow = d.myId ? seatById(n, *d.myId) : nullptr;
        for (const StealRecord& r : stealRecords) {
            if (isMe(r.victimOld)) {
                const int index = indexOfId(r.victimOld->hand, r.pearl->id);
                at(h, PearlStolenFromMeStep{r.pearl, index, r.thief});
            } else if (isMe(r.thief)) {
                plan.now.hiddenHandPearlIds.append(r.pearl->id);
                at(h, PearlStolenToMeStep{r.pearl, r.victimOld, mineNow ? int(mineNow->hand.size()) : 0,
                                          mineNow != nullptr});
            } else {
                // Counted from now: the thief's stack already holds the new count.
                plan.now.incomingHandCounts.append({r.thief->id, 1});
                at(h, PearlStolenObserverStep{r.victimOld, r.thief});
            }
            h += 900;
        }
    }

    void diceAndBanner()
    {
        for (const PlayerPtr& p : n.players) {
            if (!p || !p->diceRoll)
                continue;
            const PlayerPtr before = oldSeatOf(p);
            if ((!before || !before->diceRoll) && isMe(p))
                plan.now.myDiceRoll = *p->diceRoll;
        }
        if (turnPassed && turnPlayer)
            at(h, bannerFor(turnPlayer, AnimationDuration::gameSpeed(2000), true));
    }

    const RoomDifference& d;
    const RoomState& o;
    const RoomState& n;
    MotionPlan plan;
    qint64 h = 0;
    GameLog newEntries;
    bool turnPassed = false;
    PlayerPtr turnPlayer;
    QSet<int> stolenPearlIds;
    QList<StealRecord> stealRecords;
    QSet<int> takenMarketPearls;
    QHash<QString, int> marketPearlTakes;
    int changedPearlSlots = 0;
    QSet<int> takenMarketCharacters;
    QHash<QString, int> marketCharacterTakes;
    QSet<int> portalCardsMovedToMarket;
    QHash<int, QPair<QString, int>> ownership;
    QSet<int> newlyActivated;
    QHash<QString, int> loggedDraws;
};

} // namespace

MotionPlan planRoomDifference(const RoomDifference& difference)
{
    if (!difference.oldRoom || !difference.newRoom)
        return {};
    return Planner(difference).run();
}
