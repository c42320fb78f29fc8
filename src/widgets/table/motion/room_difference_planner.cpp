/*
 * Turns the difference between an old and a new room state into a MotionPlan: marks to make at
 * once, and timed steps for pearls, characters, activations, steals, diamonds, scores and the turn
 * banner. A Planner runs its stages in a fixed order because later stages read what earlier ones
 * recorded. Steals and market takes fill the id sets and counts that myCandidatePearls and
 * handGrowth subtract, market swaps keep portalLosses from sending a card to the deck, and logged
 * deck draws stop handGrowth from drawing the same pearls again. Most stages place steps at the
 * running clock m_nextMs and advance it, so their flights follow one another; a few use fixed
 * offsets from the room's arrival. At the end the steps are sorted stably by offset.
 */
#include "widgets/table/motion/room_difference_planner.h"

#include "logic/game_log.h"
#include "logic/motion_timings.h"
#include "widgets/table/motion/log_players.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <cstdlib>

namespace {

using namespace motion_timings;

const QString kPlaying = QStringLiteral("playing");
const QString kLobby = QStringLiteral("lobby");

// Returns the first seat with this id, or nullptr; null seats are skipped.
PlayerPtr seatById(const RoomState& room, const QString& id)
{
    for (const PlayerPtr& p : room.players) {
        if (p && p->id == id)
            return p;
    }
    return nullptr;
}

// Returns the ids of the non-null cards; used to tell which cards of a new list were already in an
// old one.
template <class Card> QSet<int> idsOf(const QList<std::shared_ptr<const Card>>& cards)
{
    QSet<int> ids;
    for (const auto& c : cards) {
        if (c)
            ids.insert(c->id);
    }
    return ids;
}

// Returns the position of the first card with this id, or -1.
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

// Builds a pearl with only an id and a value, for flights whose real pearl cannot be identified;
// every caller gives it a negative id.
PearlPtr placeholderPearl(int id, int value = 0)
{
    return std::make_shared<const PearlCard>(PearlCard{.id = id, .value = value});
}

// The non-negative remainder of a hash, as the made-up ids of the other players use it.
int positiveModulo(int hash, int modulus)
{
    // In C++ the remainder keeps the dividend's sign, so -7 % 1000 is -7, which this turns into
    // 993.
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
        : m_difference(difference), m_old(*difference.oldRoom), m_new(*difference.newRoom)
    {
    }

    // The plan is moved out on every return, so a Planner is meant to run once.
    MotionPlan run()
    {
        viewKeys();
        // On game start, and on a return to the lobby, the plan ends with only the view keys and
        // the immediate marks.
        if (phaseEdges())
            return std::move(m_plan);
        turnTimer();
        if (m_difference.jumped) {
            // What happened in the states skipped is not played; the activations drawn from
            // them are over all the same, so their payments go.
            for (const PlayerPtr& p : m_new.players) {
                if (const PlayerPtr before = oldSeatOf(p)) {
                    for (const CharacterPtr& c : newlyActivated(p, before))
                        takePayment(c, isMe(p));
                }
            }
            diceAndBanner();
            return std::move(m_plan);
        }
        // Only the log entries new in this difference drive steals, sounds, logged draws and
        // end-of-turn discards.
        m_newEntries = newLogEntries(m_difference.oldRoom, m_difference.newRoom, m_difference.logDifference);
        // Steals run before anything that calls myCandidatePearls, and marketPearls runs before
        // handGrowth and redraws, which subtract what it recorded.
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
        std::stable_sort(m_plan.steps.begin(), m_plan.steps.end(),
                         [](const TimedMotionStep& a, const TimedMotionStep& b) { return a.atMs < b.atMs; });
        return std::move(m_plan);
    }

private:
    // False when there is no local player id.
    bool isMe(const PlayerPtr& p) const { return p && m_difference.myId && p->id == *m_difference.myId; }
    // Steps are appended in planning order; run() later sorts them stably by offset.
    void at(qint64 offset, MotionStep step) { m_plan.steps.append(TimedMotionStep{offset, std::move(step)}); }
    PlayerPtr oldSeatOf(const PlayerPtr& p) const { return p ? seatById(m_old, p->id) : nullptr; }

    TurnBannerStep bannerFor(const PlayerPtr& p, AnimationDuration shownFor, bool pagesStrip) const
    {
        // announcesMe needs the banner's player to be me and this client not to be spectating.
        return TurnBannerStep{p->id,    p->name,   p->photoUrl, isMe(p) && !m_difference.spectating,
                              shownFor, pagesStrip};
    }

    // My pearls that came from nowhere else in this difference, in hand order.
    QList<PearlPtr> myCandidatePearls(const PlayerPtr& mine, const PlayerPtr& mineOld) const
    {
        // For example, with an old hand {4, 7} and a new hand {4, 7, 12, 15} where 12 came from
        // the market, only 15 is returned.
        const QSet<int> old = idsOf(mineOld->hand);
        QList<PearlPtr> out;
        for (const PearlPtr& p : mine->hand) {
            if (p && !old.contains(p->id) && !m_takenMarketPearls.contains(p->id) &&
                !m_stolenPearlIds.contains(p->id))
                out.append(p);
        }
        return out;
    }

    // Matches by id, so any seat object of the thief counts.
    bool isThief(const PlayerPtr& p) const
    {
        return std::any_of(m_stealRecords.begin(), m_stealRecords.end(),
                           [&p](const StealRecord& r) { return r.thief && r.thief->id == p->id; });
    }

    void viewKeys()
    {
        for (const PlayerPtr& p : m_new.players) {
            if (p)
                m_plan.now.viewKeyPlayerIds.append(p->id);
        }
    }

    // Returns true when the game starts (its first state only announces the first player)
    // and when the room goes back to its lobby: the lobby shows no board, and the cards the
    // game leaves behind would fly over it to places that are no longer drawn.
    bool phaseEdges()
    {
        // Leaving play stops the countdown, even when the room goes back to the lobby just below.
        if (m_old.phase == kPlaying && m_new.phase != kPlaying)
            m_plan.now.stopTurnTimer = true;
        // This returns before the lobby dice checks, so neither endLobbyDice nor joinDice is set
        // on a return to the lobby.
        if (m_old.phase != kLobby && m_new.phase == kLobby)
            return true;
        // The dice is drawn only over the lobby: a number still up when the game starts (the
        // next state came before it had shown, or the session jumped) would never be cleared,
        // and would stand in the next lobby in place of my roll and every join.
        if (m_old.phase == kLobby && m_new.phase != kLobby)
            m_plan.now.endLobbyDice = true;
        // A join shows the dice only while it has not been shown; my own arrival never counts.
        if (m_old.phase == kLobby && m_new.phase == kLobby && !m_difference.diceShown) {
            const QSet<QString> oldIds = [this] {
                QSet<QString> ids;
                for (const PlayerPtr& p : m_old.players) {
                    if (p)
                        ids.insert(p->id);
                }
                return ids;
            }();
            for (const PlayerPtr& p : m_new.players) {
                if (p && !oldIds.contains(p->id) && !isMe(p)) {
                    m_plan.now.joinDice = true;
                    break;
                }
            }
        }
        // The start banner uses a plain duration, unlike the later turn banners, which follow the
        // game speed.
        if (m_old.phase != kPlaying && m_new.phase == kPlaying) {
            if (const PlayerPtr first = m_new.activeTurnPlayer())
                m_plan.now.banner = bannerFor(first, AnimationDuration::plain(kTurnBannerMs), false);
            m_plan.now.startTurnTimer = true;
            return true;
        }
        return false;
    }

    void turnTimer()
    {
        if (m_new.phase != kPlaying)
            return;
        // Across skipped states the same player can be on turn again after everyone else had
        // theirs: a new round is a new turn of his.
        const bool newRound = m_difference.jumped && m_old.turn->round != m_new.turn->round;
        // A passed turn also queues a banner in diceAndBanner; a spent action only restarts the
        // countdown.
        if (m_old.turn->playerId != m_new.turn->playerId || newRound) {
            m_turnPassed = true;
            m_turnPlayer = m_new.activeTurnPlayer();
            m_plan.now.startTurnTimer = true;
        } else if (m_new.turn->actionsLeft < m_old.turn->actionsLeft) {
            m_plan.now.startTurnTimer = true;
        }
    }

    void steals()
    {
        for (const LogEntryPtr& entry : m_newEntries) {
            if (!entry || entry->key != QLatin1String("logActionStealPearl"))
                continue;
            bool ok = false;
            // An entry whose value is not a number is skipped, and so is a steal whose thief or
            // old victim matches no seat.
            const int value = parameter(entry, "val").toInt(&ok);
            if (!ok)
                continue;
            const QString victimName = parameter(entry, "target");
            const PlayerPtr thief = playerMatchingLogName(parameter(entry, "name"), m_new.players);
            const PlayerPtr victimOld = playerMatchingLogName(victimName, m_old.players);
            const PlayerPtr victimNew = playerMatchingLogName(victimName, m_new.players);
            if (!thief || !victimOld)
                continue;
            PearlPtr pearl;
            // Finds the stolen pearl: first a pearl of that value that left the victim's hand,
            // else one of that value new in the thief's hand, else a placeholder.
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
                pearl = placeholderPearl(-9100 - int(m_stealRecords.size()) - 17 * value, value);
            // Recorded so that myCandidatePearls does not also plan the stolen pearl as a deck
            // draw.
            m_stolenPearlIds.insert(pearl->id);
            m_stealRecords.append({pearl, thief, victimOld});
        }
    }

    // The player who took the pearl that left a market slot.
    PlayerPtr pearlTaker(const PearlPtr& old, int changedSlots) const
    {
        // Tried in order: a hand that now holds the pearl's id, then the old turn player if his
        // hand count grew, then the first player whose count grew.
        for (const PlayerPtr& p : m_new.players) {
            if (p && indexOfId(p->hand, old->id) >= 0)
                return p;
        }
        const PlayerPtr active = activeOld();
        if (active) {
            const PlayerPtr before = seatById(m_old, active->id);
            const PlayerPtr after = seatById(m_new, active->id);
            if (before && after && after->handCount > before->handCount)
                return after;
        }
        for (const PlayerPtr& p : m_new.players) {
            const PlayerPtr before = oldSeatOf(p);
            if (before && p->handCount > before->handCount)
                return p;
        }
        // A pearl that vanished while no hand grew: discarded at once by the player on turn.
        if (changedSlots < 2 && m_new.pearlDiscardCount > m_old.pearlDiscardCount)
            return active;
        // With nullptr the slot gets no take step; it is still held and refilled if a new pearl
        // lies there.
        return nullptr;
    }

    // The player on turn: the old room's, else the new room's.
    PlayerPtr activeOld() const
    {
        if (const PlayerPtr p = m_old.activeTurnPlayer())
            return p;
        return m_new.activeTurnPlayer();
    }

    void marketPearls()
    {
        // Only slots present in both markets are compared.
        const qsizetype slotCount = std::min(m_old.marketPearls.size(), m_new.marketPearls.size());
        for (qsizetype k = 0; k < slotCount; ++k) {
            const PearlPtr& old = m_old.marketPearls.at(k);
            const PearlPtr& now = m_new.marketPearls.at(k);
            // This first pass counts the slots whose pearl left, because pearlTaker needs the
            // count before any take is planned; redraws reads it later too.
            if (old && (!now || now->id != old->id))
                ++m_changedPearlSlots;
        }
        int refills = 0;
        QHash<int, qint64> takeOffsets;
        for (qsizetype i = 0; i < slotCount; ++i) {
            const int k = int(i);
            const PearlPtr& old = m_old.marketPearls.at(i);
            const PearlPtr& now = m_new.marketPearls.at(i);
            const bool moved = old && !(now && now->id == old->id);
            const PlayerPtr taker = moved ? pearlTaker(old, m_changedPearlSlots) : nullptr;
            const bool refill = now && (!old || now->id != old->id);
            // Every slot that shows a take or a refill is held once.
            if (taker || refill)
                m_plan.now.heldMarketPearlSlots.append(k);
            if (taker) {
                m_takenMarketPearls.insert(old->id);
                // Counted so that handGrowth does not also draw these pearls from the deck.
                m_marketPearlTakes[taker->id] += 1;
                takeOffsets.insert(k, m_nextMs);
                const bool mine = isMe(taker);
                // My pearl stays hidden in my hand until it lands; for another player, one pearl
                // is marked as on its way.
                if (mine)
                    m_plan.now.hiddenHandPearlIds.append(old->id);
                else
                    m_plan.now.incomingHandCounts.append({taker->id, 1});
                // With a refill, the take goes 1 ms after the offset the slot's refill counts
                // from, and the slot is not revealed, because the new pearl fills it.
                at(refill ? m_nextMs + 1 : m_nextMs, PearlTakeStep{k, old, taker, mine, !refill});
                m_nextMs += mine ? kMyPearlTakeGapMs : kOpponentPearlTakeGapMs;
            }
            if (refill) {
                // Refills stagger by their running count, starting from the slot's take offset, or
                // from 0 when the slot was not taken. For example, the second refill, in a slot
                // taken at 1100, plays at 1100 + kRefillStaggerMs.
                at(qint64(refills) * kRefillStaggerMs + takeOffsets.value(k, 0), PearlRefillStep{k, now});
                ++refills;
            }
        }
    }

    void logSounds()
    {
        bool swap = false;
        bool activate = false;
        for (const LogEntryPtr& e : m_newEntries) {
            if (!e)
                continue;
            swap = swap || e->key == QLatin1String("logSwapPearlMarket");
            activate = activate || e->key == QLatin1String("logActionSwap");
        }
        if (swap)
            m_plan.now.sounds.append(SoundEffect::Swap);
        if (activate)
            m_plan.now.sounds.append(SoundEffect::Activate);
    }

    PlayerPtr characterTaker(const CharacterPtr& old) const
    {
        // Returns a player whose portal now holds the card's id, else the first player whose
        // portal grew.
        for (const PlayerPtr& p : m_new.players) {
            if (p && indexOfId(p->portal, old->id) >= 0)
                return p;
        }
        for (const PlayerPtr& p : m_new.players) {
            const PlayerPtr before = oldSeatOf(p);
            if (before && p->portal.size() > before->portal.size())
                return p;
        }
        return nullptr;
    }

    void marketCharacters()
    {
        const qsizetype slotCount = std::min(m_old.marketCharacters.size(), m_new.marketCharacters.size());
        int refills = 0;
        for (qsizetype i = 0; i < slotCount; ++i) {
            const int l = int(i);
            const CharacterPtr& old = m_old.marketCharacters.at(i);
            const CharacterPtr& now = m_new.marketCharacters.at(i);
            const bool moved = old && !(now && now->id == old->id);
            const PlayerPtr taker = moved ? characterTaker(old) : nullptr;
            const PlayerPtr takerOld = oldSeatOf(taker);
            const bool refill = now && (!old || now->id != old->id);
            // A swap: the card now lying in the slot came from the taker's old portal.
            const bool swap = refill && old && taker && takerOld && indexOfId(takerOld->portal, now->id) >= 0;
            if (taker || refill)
                m_plan.now.heldMarketCharacterSlots.append(l);
            qint64 takeOffset = 0;
            if (taker) {
                m_takenMarketCharacters.insert(old->id);
                m_marketCharacterTakes[taker->id] += 1;
                takeOffset = m_nextMs;
                CharacterPtr card = old;
                // The flying card is the first card that is new in the taker's portal, when there
                // is one; otherwise it is the market card.
                if (takerOld) {
                    const QSet<int> had = idsOf(takerOld->portal);
                    for (const CharacterPtr& c : taker->portal) {
                        if (c && !had.contains(c->id)) {
                            card = c;
                            break;
                        }
                    }
                }
                m_plan.now.hiddenPortalCardIds.append(card->id);
                // The unhide check sits at a fixed offset from arrival, not on the running clock.
                at(kPortalUnhideSafetyMs, PortalUnhideSafetyStep{card->id});
                at(refill ? m_nextMs + 1 : m_nextMs, CharacterTakeStep{l, card, taker, isMe(taker), !refill});
                m_nextMs += kCharacterTakeGapMs;
            }
            if (refill) {
                const qint64 offset = qint64(refills) * kRefillStaggerMs + takeOffset;
                if (swap) {
                    // Recorded so that portalLosses does not also send this card to the deck.
                    m_portalCardsMovedToMarket.insert(now->id);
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
        // Records each old portal card's owner and slot, so that activating a card from another
        // portal knows where it lay.
        for (const PlayerPtr& p : m_old.players) {
            if (!p)
                continue;
            for (qsizetype i = 0; i < p->portal.size(); ++i) {
                if (p->portal.at(i))
                    m_ownership.insert(p->portal.at(i)->id, {p->id, int(i)});
            }
        }
        // Collects the ids newly in any activated row, so that portalLosses leaves those cards to
        // their activation.
        for (const PlayerPtr& p : m_new.players) {
            const PlayerPtr before = oldSeatOf(p);
            if (!before)
                continue;
            const QSet<int> had = idsOf(before->activated);
            for (const CharacterPtr& c : p->activated) {
                if (c && !had.contains(c->id))
                    m_newlyActivated.insert(c->id);
            }
        }
    }

    void loggedDeckDraws()
    {
        int k = 0;
        for (const PlayerPtr& p : m_new.players) {
            const PlayerPtr before = oldSeatOf(p);
            if (!before)
                continue;
            const int c =
                newDeckDrawLogCount(m_old.log, m_new.log, m_newEntries, p, m_old.players, m_new.players);
            if (c <= 0)
                continue;
            // A player with logged draws is skipped later by handGrowth.
            m_loggedDraws.insert(p->id, c);
            const bool mine = isMe(p);
            // For me the flights carry my real new pearls in hand order; past those, and for other
            // players, they carry placeholders.
            const QList<PearlPtr> candidates = mine ? myCandidatePearls(p, before) : QList<PearlPtr>();
            // The hash is folded to 0..9999; for example, with hash 42 the first placeholder id is
            // -300 - 0 - 0 - 42 = -342.
            const int hash = int(std::llabs(qint64(placeholderHash(p->id))) % 10000);
            for (int i = 0; i < c; ++i) {
                const PearlPtr pearl =
                    i < candidates.size() ? candidates.at(i) : placeholderPearl(-300 - k - i - hash);
                if (mine)
                    m_plan.now.hiddenHandPearlIds.append(pearl->id);
                at(m_nextMs, PearlDeckDrawStep{pearl, p, before, mine});
                m_nextMs += mine ? kMyLoggedDeckDrawGapMs : kOpponentDeckDrawGapMs;
                ++k;
            }
        }
    }

    void endOfTurnDiscards()
    {
        static const QString key = QStringLiteral("logActionDiscardHand");
        for (const PlayerPtr& p : m_new.players) {
            const PlayerPtr before = oldSeatOf(p);
            // Only other players whose turn ended in this difference are considered.
            if (!before || isMe(p) || !botTurnEndedForPlayer(m_old, m_new, p->id))
                continue;
            const int fresh = countLogKeyForPlayer(m_newEntries, key, p, m_new.players);
            const int grown = countLogKeyForPlayer(m_new.log, key, p, m_new.players) -
                              countLogKeyForPlayer(m_old.log, key, p, m_old.players);
            // The larger count wins: two fresh entries but a whole log grown by three give three
            // discards.
            const int w = std::max(fresh, grown);
            if (w <= 0)
                continue;
            // The flights start kEndOfTurnDiscardLeadMs after the clock and follow one another by
            // the gap; the clock then moves past the last one.
            for (int j = 0; j < w; ++j)
                at(m_nextMs + kEndOfTurnDiscardLeadMs + kEndOfTurnDiscardGapMs * j,
                   HandToDiscardStep{p, false});
            m_nextMs += kEndOfTurnDiscardGapMs * w + kEndOfTurnDiscardLeadMs;
        }
    }

    void perPlayer()
    {
        // A seat that was not in the old room gets no motion.
        for (const PlayerPtr& p : m_new.players) {
            const PlayerPtr before = oldSeatOf(p);
            if (!before)
                continue;
            const bool mine = isMe(p);
            handGrowth(p, before, mine);
            portalGrowth(p, before, mine);
            activations(p, before, mine);
            portalLosses(p, before, mine);
            diamondCards(p, before, mine);
            // The score badge comes a delay after the clock, which now stands past this player's
            // other flights.
            if (p->score > before->score)
                at(m_nextMs + kScoreBadgeDelayMs, ScoreGainStep{p->score - before->score, p, mine});
        }
    }

    void handGrowth(const PlayerPtr& p, const PlayerPtr& before, bool mine)
    {
        // For example, a hand going from 3 to 6 with one market take leaves 2 deck draws.
        const int grown = p->handCount - before->handCount - m_marketPearlTakes.value(p->id, 0);
        if (grown <= 0 || m_loggedDraws.contains(p->id))
            return;
        if (mine) {
            // For me, every real new pearl is planned, not the computed count.
            for (const PearlPtr& pearl : myCandidatePearls(p, before)) {
                m_plan.now.hiddenHandPearlIds.append(pearl->id);
                at(m_nextMs, PearlDeckDrawStep{pearl, p, before, true});
                m_nextMs += kMyDeckDrawGapMs;
            }
            return;
        }
        // A thief's new pearl arrives with his steal flight.
        if (isThief(p))
            return;
        // Other players' draws carry placeholder ids -100 - j - hash, with hash in 0..999.
        const int hash = positiveModulo(placeholderHash(p->id), 1000);
        for (int j = 0; j < grown; ++j) {
            at(m_nextMs, PearlDeckDrawStep{placeholderPearl(-100 - j - hash), p, before, false});
            m_nextMs += kOpponentDeckDrawGapMs;
        }
    }

    void portalGrowth(const PlayerPtr& p, const PlayerPtr& before, bool mine)
    {
        // Only growth beyond the market takes counts as deck draws, and cards taken from the
        // market are skipped in the loop as well.
        if (p->portal.size() - before->portal.size() <= m_marketCharacterTakes.value(p->id, 0))
            return;
        const QSet<int> had = idsOf(before->portal);
        for (const CharacterPtr& c : p->portal) {
            if (!c || had.contains(c->id) || m_takenMarketCharacters.contains(c->id))
                continue;
            m_plan.now.hiddenPortalCardIds.append(c->id);
            at(kPortalUnhideSafetyMs, PortalUnhideSafetyStep{c->id});
            at(m_nextMs, CharacterDeckDrawStep{c, p, before, mine});
            m_nextMs += kCharacterDeckDrawGapMs;
        }
    }

    // The cards of his new activated row that were not in his old one, in row order.
    static QList<CharacterPtr> newlyActivated(const PlayerPtr& p, const PlayerPtr& before)
    {
        QList<CharacterPtr> out;
        if (p->activated.size() <= before->activated.size())
            return out;
        const QSet<int> had = idsOf(before->activated);
        for (const CharacterPtr& c : p->activated) {
            if (c && !had.contains(c->id))
                out.append(c);
        }
        return out;
    }

    // What another player paid for activating `card`, used up with this difference; mine stay.
    OpponentActivationPayment takePayment(const CharacterPtr& card, bool mine)
    {
        // My payments, and cards with no stored payment, return an empty payment and are not
        // marked as used.
        if (mine || m_difference.payments == nullptr || !m_difference.payments->contains(card->id))
            return {};
        m_plan.now.usedPaymentIds.append(card->id);
        return m_difference.payments->value(card->id);
    }

    void activations(const PlayerPtr& p, const PlayerPtr& before, bool mine)
    {
        for (const CharacterPtr& c : newlyActivated(p, before)) {
            ActivationStep step;
            step.card = c;
            step.newSeat = p;
            step.oldSeat = before;
            step.isMe = mine;
            const OpponentActivationPayment paid = takePayment(c, mine);
            step.diamonds = paid.diamonds;
            step.pearls = paid.pearls;
            // A card that was not in this player's old portal, but was in someone's, gets that
            // owner and slot.
            if (indexOfId(before->portal, c->id) < 0 && m_ownership.contains(c->id)) {
                const auto& [ownerId, slot] = m_ownership.value(c->id);
                step.ownerId = ownerId;
                step.ownerSlot = slot;
                step.ownerIsMe = m_difference.myId && ownerId == *m_difference.myId;
            }
            // Only another player's activation with pearls gets the longer replay gap.
            const bool replayed = !mine && !step.pearls.isEmpty();
            // The sound is planned first at the same offset, so after the stable sort it stays
            // ahead of the step.
            at(m_nextMs, SoundStep{SoundEffect::Activate});
            at(m_nextMs, std::move(step));
            m_nextMs += replayed ? kReplayedActivationGapMs : kActivationGapMs;
        }
    }

    void portalLosses(const PlayerPtr& p, const PlayerPtr& before, bool mine)
    {
        const QSet<int> kept = idsOf(p->portal);
        const QSet<int> activated = idsOf(p->activated);
        for (const CharacterPtr& c : before->portal) {
            // Cards that stayed, were activated, or went back to the market are not sent to the
            // deck.
            if (!c || kept.contains(c->id) || activated.contains(c->id) || m_newlyActivated.contains(c->id) ||
                m_portalCardsMovedToMarket.contains(c->id))
                continue;
            at(m_nextMs, PortalDiscardStep{c, before, mine});
            m_nextMs += kPortalDiscardGapMs;
        }
    }

    void diamondCards(const PlayerPtr& p, const PlayerPtr& before, bool mine)
    {
        const int gained = int(p->diamondCards.size() - before->diamondCards.size());
        if (gained <= 0)
            return;
        if (mine)
            m_plan.now.hiddenDiamondCards += gained;
        // For example, a stack going from 3 to 5 gives index 3 at 0 and index 4 at
        // kDiamondCardStaggerMs, both with count 5.
        const int count = int(p->diamondCards.size());
        // The cards follow each other from the moment the room arrives, whatever else plays.
        for (int i = 0; i < gained; ++i)
            at(qint64(i) * kDiamondCardStaggerMs, DiamondCardStep{count - gained + i, count, p, mine});
    }

    static bool redrawsAtTurnEnd(const PlayerPtr& p)
    {
        // Checks the new activated row, so a card activated in this same difference already
        // counts.
        return std::any_of(p->activated.begin(), p->activated.end(), [](const CharacterPtr& c) {
            return c && (c->blueAbility == QLatin1String("redrawAllAtTurnEnd") ||
                         c->blueAbility == QLatin1String("redrawAfterTurn"));
        });
    }

    void redraws()
    {
        for (const PlayerPtr& p : m_new.players) {
            const PlayerPtr before = oldSeatOf(p);
            if (!before || !redrawsAtTurnEnd(p))
                continue;
            const qint64 s = m_nextMs + kRedrawLeadMs;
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
                    if (pearl && !had.contains(pearl->id) && !m_takenMarketPearls.contains(pearl->id))
                        fresh.append(pearl);
                }
                // A redraw needs both pearls that left and pearls that arrived; otherwise nothing
                // is planned for me.
                if (gone.isEmpty() || fresh.isEmpty())
                    continue;
                // The discards play at the clock, and the draws start kRedrawLeadMs later.
                for (const auto& [pearl, index] : gone)
                    at(m_nextMs, PearlToDiscardStep{pearl, index});
                for (qsizetype j = 0; j < fresh.size(); ++j) {
                    m_plan.now.hiddenHandPearlIds.append(fresh.at(j)->id);
                    at(s + kRedrawDrawGapMs * j, PearlDeckDrawStep{fresh.at(j), p, before, true});
                }
                m_nextMs = s + kRedrawDrawGapMs * fresh.size();
                continue;
            }
            const int discardGrowth = m_new.pearlDiscardCount - m_old.pearlDiscardCount;
            // Another player's redraw is inferred: he was on turn in the old room, no market pearl
            // moved, his count is unchanged and the discard pile grew.
            if (m_old.turn->playerId != p->id || m_changedPearlSlots != 0 ||
                p->handCount != before->handCount || discardGrowth <= 0)
                continue;
            // For example, a discard pile grown by 4 with 3 pearls in hand gives 3; an empty hand
            // still allows 1.
            const int k = std::min(discardGrowth, std::max(p->handCount, 1));
            // Marked as incoming so that each HandToDiscardStep with releasesIncoming answers one
            // of them.
            m_plan.now.incomingHandCounts.append({p->id, k});
            const int hash = positiveModulo(placeholderHash(p->id), 1000);
            for (int j = 0; j < k; ++j)
                at(m_nextMs, HandToDiscardStep{p, true});
            for (int j = 0; j < k; ++j)
                at(s + kRedrawDrawGapMs * j,
                   PearlDeckDrawStep{placeholderPearl(-200 - j - hash), p, before, false});
            m_nextMs = s + kRedrawDrawGapMs * k;
        }
    }

    void stealFlights()
    {
        // My new seat gives the hand size at which a stolen pearl lands.
        const PlayerPtr mineNow = m_difference.myId ? seatById(m_new, *m_difference.myId) : nullptr;
        for (const StealRecord& r : m_stealRecords) {
            if (isMe(r.victimOld)) {
                // The index is -1 when the pearl is not in my old hand, as for a pearl matched in
                // the thief's hand or a placeholder.
                const int index = indexOfId(r.victimOld->hand, r.pearl->id);
                at(m_nextMs, PearlStolenFromMeStep{r.pearl, index, r.thief});
            } else if (isMe(r.thief)) {
                m_plan.now.hiddenHandPearlIds.append(r.pearl->id);
                at(m_nextMs,
                   PearlStolenToMeStep{r.pearl, r.victimOld, mineNow ? int(mineNow->hand.size()) : 0,
                                       mineNow != nullptr});
            } else {
                // Counted from now: the thief's stack already holds the new count.
                m_plan.now.incomingHandCounts.append({r.thief->id, 1});
                at(m_nextMs, PearlStolenObserverStep{r.victimOld, r.thief});
            }
            // Steals follow one another by kStealGapMs in all three cases.
            m_nextMs += kStealGapMs;
        }
    }

    void diceAndBanner()
    {
        for (const PlayerPtr& p : m_new.players) {
            if (!p || !p->diceRoll)
                continue;
            const PlayerPtr before = oldSeatOf(p);
            // Only a roll that is new in this difference, and only mine, is shown.
            if ((!before || !before->diceRoll) && isMe(p))
                m_plan.now.myDiceRoll = *p->diceRoll;
        }
        // The banner goes at the clock's final value, after every flight placed on the clock.
        if (m_turnPassed && m_turnPlayer)
            at(m_nextMs, bannerFor(m_turnPlayer, AnimationDuration::gameSpeed(kTurnBannerMs), true));
    }

    const RoomDifference& m_difference;
    const RoomState& m_old;
    const RoomState& m_new;
    MotionPlan m_plan;
    // The running clock, in ms from the room's arrival; stages place their steps here and advance
    // it.
    qint64 m_nextMs = 0;
    GameLog m_newEntries;
    bool m_turnPassed = false;
    PlayerPtr m_turnPlayer;
    QSet<int> m_stolenPearlIds;
    QList<StealRecord> m_stealRecords;
    QSet<int> m_takenMarketPearls;
    QHash<QString, int> m_marketPearlTakes;
    // The number of slots whose pearl left; read by pearlTaker and redraws.
    int m_changedPearlSlots = 0;
    QSet<int> m_takenMarketCharacters;
    QHash<QString, int> m_marketCharacterTakes;
    QSet<int> m_portalCardsMovedToMarket;
    // Maps a card id to its old owner's id and portal slot.
    QHash<int, QPair<QString, int>> m_ownership;
    QSet<int> m_newlyActivated;
    QHash<QString, int> m_loggedDraws;
};

} // namespace

MotionPlan planRoomDifference(const RoomDifference& difference)
{
    // Without both rooms there is nothing to compare, so the plan is empty.
    if (!difference.oldRoom || !difference.newRoom)
        return {};
    return Planner(difference).run();
}
