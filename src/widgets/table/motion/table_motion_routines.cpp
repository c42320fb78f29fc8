// The moves of the table's motion, one routine per kind: each measures where its card leaves
// and lands when its time comes, flies it, and undoes its marks when it lands. A place that
// cannot be measured is no error: the routine undoes its marks at once and the card simply
// shows where it now lies.

#include "logic/motion_timings.h"
#include "services/assets/asset_service.h"
#include "widgets/table/motion/motion_layer.h"
#include "widgets/table/motion/opponent_activation_replay.h"
#include "widgets/table/motion/score_gain_badge.h"
#include "widgets/table/motion/table_motion.h"

#include <QPointer>

#include <algorithm>

namespace {

using Kind = TableKey::Kind;
using namespace motion_timings;

// Null entries are skipped; the first card with the id wins, and -1 means it is absent.
template <class Card> int indexOfId(const QList<std::shared_ptr<const Card>>& cards, int id)
{
    for (qsizetype i = 0; i < cards.size(); ++i) {
        if (cards.at(i) && cards.at(i)->id == id)
            return int(i);
    }
    return -1;
}

// The position of a card in a portal, else the portal's last position.
int portalPosition(const PlayerPtr& seat, int cardId)
{
    // Without a seat, slot 0 is used.
    if (!seat)
        return 0;
    const int i = indexOfId(seat->portal, cardId);
    // A portal of 3 cards without this card gives 2; an empty portal gives 0, never -1.
    return i >= 0 ? i : std::max(0, int(seat->portal.size()) - 1);
}

std::optional<QRectF> firstOf(std::initializer_list<std::optional<QRectF>> rects)
{
    // Returns the first rectangle that was measured, in the caller's fallback order; none when no
    // candidate was.
    for (const auto& r : rects) {
        if (r)
            return r;
    }
    return std::nullopt;
}

QString pearlFace(const PearlPtr& pearl)
{
    // A null pearl is drawn as value 0 without swap.
    return AssetService::getPearlAsset(pearl ? pearl->value : 0, pearl && pearl->swap);
}

std::optional<QString> characterFace(const CharacterPtr& card)
{
    // A null card or one without an image yields an empty string rather than no front, so the
    // flight still carries a front asset.
    return card && card->imageAsset ? card->imageAsset : std::optional<QString>(QString());
}

TableMotion::Flight pearlFlight(const QRectF& from, const QRectF& to, int ms, const QString& face)
{
    TableMotion::Flight f;
    f.from = from;
    f.to = to;
    f.backAsset = AssetService::kPearlBack;
    f.durationMs = ms;
    f.frontAsset = face;
    f.aspect = kPearlFaceRatio;
    return f;
}

TableMotion::Flight characterFlight(const QRectF& from, const QRectF& to, int ms, const CharacterPtr& card)
{
    TableMotion::Flight f;
    f.from = from;
    f.to = to;
    f.backAsset = AssetService::kCharacterBack;
    f.durationMs = ms;
    f.frontAsset = characterFace(card);
    f.aspect = kCharacterDeckRatio;
    return f;
}

void showcase(TableMotion::Flight& f, const Showcase& s)
{
    f.showcaseMs = s.ms;
    f.showcaseHoldMs = s.holdMs;
    f.showcaseScale = s.scale;
    f.showcaseLift = s.lift;
}

} // namespace

void TableMotion::pearlTake(const PearlTakeStep& s)
{
    // The step must carry a pearl; its id is copied so the landing does not depend on the step
    // later.
    const int id = s.pearl->id;
    const QString taker = s.taker ? s.taker->id : QString();
    // Landing undoes what the plan marked: my take unhides the hand pearl and tells the host the
    // market may react again, another taker's incoming count drops by one; the market slot is
    // released only when the plan held it.
    auto land = [this, s, id, taker] {
        if (s.takerIsMe) {
            marks().hiddenHandPearlIds.remove(id);
            m_host.myMarketTakeLanded();
        } else {
            marks().removeIncoming(taker);
        }
        if (s.revealSlot)
            marks().releaseMarketPearlSlot(s.slot);
        changed();
    };
    const auto from = firstOf({m_rects.rectFor(TableKey::marketPearlSlot(s.slot)), place(Kind::Table)});
    // My flight aims at the last place of my new hand: a hand of 4 gives index 3, an empty one
    // index 0. Another taker's place falls back from his hand to his portal, the strip, then the
    // table.
    const auto to =
        s.takerIsMe
            ? m_rects.handTargetRect(std::max(0, int(s.taker->hand.size()) - 1))
            : firstOf({handView(taker), portalView(taker), place(Kind::OpponentsStrip), place(Kind::Table)});
    // An end that cannot be measured is no error: the marks are undone at once and the real tile
    // just appears.
    if (!from || !to) {
        land();
        return;
    }
    m_host.playSound(SoundEffect::Flip);
    Flight f =
        pearlFlight(*from, *to, s.takerIsMe ? kMyPearlTakeMs : kOpponentPearlTakeMs, pearlFace(s.pearl));
    if (!s.takerIsMe)
        showcase(f, kOpponentPearlTakeShowcase);
    fly(f, land);
}

void TableMotion::pearlRefill(const PearlRefillStep& s)
{
    auto land = [this, slot = s.slot] {
        marks().releaseMarketPearlSlot(slot);
        changed();
    };
    const auto from = place(Kind::PearlDeck);
    const auto to = m_rects.rectFor(TableKey::marketPearlSlot(s.slot));
    if (!from || !to) {
        land();
        return;
    }
    m_host.playSound(SoundEffect::Flip);
    Flight f = pearlFlight(*from, *to, kPearlRefillMs, pearlFace(s.pearl));
    // A refilled pearl leaves the deck face down and turns face up on its way to the slot.
    f.flipFromBack = true;
    fly(f, land);
}

void TableMotion::characterTake(const CharacterTakeStep& s)
{
    // The taken card stays hidden in its new portal until this runs; the slot is released only
    // when the plan held it.
    auto land = [this, s] {
        marks().hiddenPortalCardIds.remove(s.card->id);
        if (s.takerIsMe)
            m_host.myMarketTakeLanded();
        if (s.revealSlot)
            marks().releaseMarketCharacterSlot(s.slot);
        changed();
    };
    // The card's place in the taker's portal, or the portal's last place if it is not found there.
    const int i = portalPosition(s.taker, s.card->id);
    const auto from = m_rects.rectFor(TableKey::marketCharacterSlot(s.slot));
    // Another player's target needs his seat; when his slot cannot be measured the card flies to
    // the strip.
    const auto to =
        s.takerIsMe ? m_rects.portalTargetRect(i)
                    : firstOf({m_rects.opponentPortalSlotRect(s.taker->id, i), place(Kind::OpponentsStrip)});
    if (!from || !to) {
        land();
        return;
    }
    m_host.playSound(SoundEffect::Flip);
    fly(characterFlight(*from, *to, kCharacterTakeMs, s.card), land);
}

void TableMotion::characterRefill(const CharacterRefillStep& s)
{
    auto land = [this, slot = s.slot] {
        marks().releaseMarketCharacterSlot(slot);
        changed();
    };
    const auto from = place(Kind::CharacterDeck);
    const auto to = m_rects.rectFor(TableKey::marketCharacterSlot(s.slot));
    if (!from || !to) {
        land();
        return;
    }
    m_host.playSound(SoundEffect::Flip);
    Flight f = characterFlight(*from, *to, kCharacterRefillMs, s.card);
    f.flipFromBack = true;
    fly(f, land);
}

void TableMotion::portalMarketSwap(const PortalMarketSwapStep& s)
{
    // The swap's landing only releases the market slot; no portal card was hidden for it, and no
    // sound is played.
    auto land = [this, slot = s.slot] {
        marks().releaseMarketCharacterSlot(slot);
        changed();
    };
    const int i = portalPosition(s.takerOld, s.card->id);
    const QString taker = s.takerOld ? s.takerOld->id : QString();
    // The card leaves the old portal place; for another player, his slot or else his whole portal.
    const auto from = s.takerIsMe ? m_rects.portalTargetRect(i)
                                  : firstOf({m_rects.opponentPortalSlotRect(taker, i), portalView(taker)});
    const auto to = m_rects.rectFor(TableKey::marketCharacterSlot(s.slot));
    if (!from || !to) {
        land();
        return;
    }
    fly(characterFlight(*from, *to, kPortalMarketSwapMs, s.card), land);
}

void TableMotion::pearlDeckDraw(const PearlDeckDrawStep& s)
{
    // Both paths wait at least one frame, so the hand and portal changed by the new marks are laid
    // out before measuring; another player's strip is paged to him first.
    if (s.isMe)
        afterNextFrame([this, s] { runPearlDeckDraw(s, 4); });
    else
        focusOpponent(s.newSeat ? s.newSeat->id : QString(), [this, s] { runPearlDeckDraw(s, 4); });
}

void TableMotion::runPearlDeckDraw(const PearlDeckDrawStep& s, int retries)
{
    // The deck place comes from the rectangles helper's own lookup rather than the keyed table
    // place.
    std::optional<QRectF> from = m_rects.rectForPearlDeck();
    // Every draw of one difference aims at the first free place of the hand as it was.
    std::optional<QRectF> to = s.isMe ? m_rects.handTargetRect(s.oldSeat->handCount, s.oldSeat->handLimit)
                                      : m_rects.opponentPearlTargetRect(s.oldSeat);
    // While either end is missing, measuring is tried again on the next frame, four more times at
    // most.
    if ((!from || !to) && retries > 0) {
        afterNextFrame([this, s, retries] { runPearlDeckDraw(s, retries - 1); });
        return;
    }
    // The draw always flies, between rough places of the deck and a hand if need be.
    if (!from)
        from = pearlDeckDrawFallbackSource(m_host.windowSize());
    if (!to)
        to = pearlDeckDrawFallbackTarget(m_host.windowSize());
    m_host.playSound(SoundEffect::Flip);
    // Only my own drawn pearl with a value above 0 shows its face and flips; every other draw
    // flies as a back.
    const bool showFace = s.isMe && s.pearl && s.pearl->value > 0;
    Flight f =
        pearlFlight(*from, *to, kPearlDeckDrawMs, showFace ? pearlFace(s.pearl) : AssetService::kPearlBack);
    // Showing the face means turning it over from its back during the flight.
    f.flipFromBack = showFace;
    if (!s.isMe)
        showcase(f, kOpponentPearlDeckDrawShowcase);
    const int id = s.pearl ? s.pearl->id : 0;
    // Only my draw unhides a hand pearl on landing; another player's draw has no mark to undo
    // here.
    fly(f, [this, id, mine = s.isMe] {
        if (mine) {
            marks().hiddenHandPearlIds.remove(id);
            changed();
        }
    });
}

void TableMotion::handToDiscard(const HandToDiscardStep& s)
{
    const QString id = s.seat ? s.seat->id : QString();
    // The incoming count is lowered only when the plan counted this discard against it; otherwise
    // landing does nothing.
    auto land = [this, id, releases = s.releasesIncoming] {
        if (!releases)
            return;
        marks().removeIncoming(id);
        changed();
    };
    // The discard leaves his pearl place or hand or the strip, but never his portal or the whole
    // table.
    const auto from = pearlPlaceChain(s.seat, false, false);
    const auto to = firstOf({place(Kind::PearlDeck), place(Kind::Table)});
    if (!from || !to) {
        land();
        return;
    }
    fly(pearlFlight(*from, *to, kHandToDiscardMs, AssetService::kPearlBack), land);
}

void TableMotion::characterDeckDraw(const CharacterDeckDrawStep& s)
{
    auto land = [this, id = s.card->id] {
        marks().hiddenPortalCardIds.remove(id);
        changed();
    };
    // A drawn card joins the end of the portal: an old portal of 2 cards aims at slot 2.
    const int slot = s.oldSeat ? int(s.oldSeat->portal.size()) : 0;
    const auto from = place(Kind::CharacterDeck);
    const auto to =
        s.isMe ? m_rects.portalTargetRect(slot)
               : firstOf({m_rects.opponentPortalSlotRect(s.newSeat->id, slot), place(Kind::OpponentsStrip)});
    if (!from || !to) {
        land();
        return;
    }
    m_host.playSound(SoundEffect::Flip);
    Flight f = characterFlight(*from, *to, kCharacterDeckDrawMs, s.card);
    f.flipFromBack = true;
    fly(f, land);
}

void TableMotion::portalUnhideSafety(const PortalUnhideSafetyStep& s)
{
    // The card is unhidden if a flight never did it; the board redraws only when the id was still
    // hidden.
    if (marks().hiddenPortalCardIds.remove(s.cardId))
        changed();
}

void TableMotion::activation(const ActivationStep& s)
{
    const QString player = s.newSeat->id;
    // The activated card's old place: its slot in the activator's old portal if it was there; else
    // the portal slot of its owner when the plan names one; else the character deck.
    const int b = indexOfId(s.oldSeat->portal, s.card->id);
    std::optional<QRectF> from;
    if (b >= 0) {
        from = s.isMe ? m_rects.portalTargetRect(b)
                      : firstOf({m_rects.opponentPortalSlotRect(player, b), portalView(player),
                                 place(Kind::OpponentsStrip), place(Kind::Table)});
    } else if (!s.ownerId || !s.ownerSlot) {
        from = place(Kind::CharacterDeck);
    } else if (s.ownerIsMe) {
        from = firstOf({m_rects.portalTargetRect(*s.ownerSlot), place(Kind::CharacterDeck)});
    } else {
        from = firstOf({m_rects.opponentPortalSlotRect(*s.ownerId, *s.ownerSlot), portalView(*s.ownerId),
                        place(Kind::OpponentsStrip), place(Kind::Table), place(Kind::CharacterDeck)});
    }
    // My card aims at its place among my new activated cards; another player's at his activated
    // row, then the strip or table.
    const auto to = firstOf(
        {s.isMe ? m_rects.activatedTargetRect(s.card->id, s.newSeat->activated) : activatedView(player),
         place(Kind::OpponentsStrip), place(Kind::Table)});
    // No mark has been set yet on this path, so giving up leaves nothing hidden.
    if (!from || !to)
        return;
    const int id = s.card->id;
    // When another player paid in pearls, a replay of the activation shows the payment instead of
    // a plain flight; without a layer nothing is shown or hidden.
    if (!s.isMe && !s.pearls.isEmpty()) {
        MotionLayer* layer = m_host.motionLayer();
        if (layer == nullptr)
            return;
        ActivationReplaySetup setup;
        setup.card = s.card;
        setup.pearls = s.pearls;
        setup.diamondsSpent = s.diamonds;
        setup.from = m_rects.toOverlay(*from);
        setup.to = m_rects.toOverlay(*to);
        setup.window = m_host.windowSize();
        setup.stage = layer->size();
        auto replay = std::make_unique<OpponentActivationReplay>(std::move(setup));
        QPointer<TableMotion> self(this);
        replay->setOnDone([self, id] {
            if (!self)
                return;
            self->marks().hiddenActivatedCardIds.remove(id);
            self->changed();
        });
        // The card is hidden before the replay joins the layer and unhidden when the replay ends,
        // if the motion still exists.
        marks().hiddenActivatedCardIds.insert(id);
        changed();
        layer->add(std::move(replay));
        return;
    }
    // The card hides only as the flight starts, not when the step was planned, and shows again on
    // landing.
    fly(
        characterFlight(*from, *to, kActivationMs, s.card),
        [this, id] {
            marks().hiddenActivatedCardIds.remove(id);
            changed();
        },
        [this, id] {
            marks().hiddenActivatedCardIds.insert(id);
            changed();
        });
}

void TableMotion::portalDiscard(const PortalDiscardStep& s)
{
    const int a = indexOfId(s.oldSeat->portal, s.card->id);
    const QString player = s.oldSeat->id;
    // My card leaves its old portal slot or, if not found, my portal; another player's leaves his
    // slot or his whole portal.
    const auto from = s.isMe ? (a >= 0 ? m_rects.portalTargetRect(a) : place(Kind::Portal))
                             : firstOf({a >= 0 ? m_rects.opponentPortalSlotRect(player, a) : std::nullopt,
                                        portalView(player)});
    const auto to = place(Kind::CharacterDeck);
    if (!from || !to)
        return;
    m_host.playSound(SoundEffect::Popup);
    if (s.isMe)
        m_host.playSound(SoundEffect::Sad);
    Flight f = characterFlight(*from, *to, kPortalDiscardMs, s.card);
    showcase(f, kPortalDiscardShowcase);
    // A discard has no marks to undo, so nothing runs on landing.
    fly(f, {});
}

void TableMotion::diamondCard(const DiamondCardStep& s)
{
    // Measuring waits one frame so my diamond stack laid out with the new count can be measured.
    afterNextFrame([this, s] {
        auto reveal = [this] {
            marks().revealDiamondCard();
            changed();
        };
        const auto from = place(Kind::CharacterDeck);
        const auto to = s.isMe ? m_rects.diamondCardTargetRect(s.index, s.count) : handView(s.seat->id);
        // Only my own diamond cards are counted hidden, so only they are revealed when a flight
        // cannot happen.
        if (!from || !to) {
            if (s.isMe)
                reveal();
            return;
        }
        // A diamond card shows the character back on both sides, at the pearl back's ratio.
        Flight f = characterFlight(*from, *to, kDiamondCardMs, nullptr);
        f.frontAsset = AssetService::kCharacterBack;
        f.aspect = kPearlBackRatio;
        // Another player's diamond flight has nothing to undo on landing.
        fly(f, s.isMe ? std::function<void()>(reveal) : std::function<void()>());
    });
}

void TableMotion::scoreGain(const ScoreGainStep& s)
{
    // My fallback is my whole area, which both boards draw.
    const auto rect =
        s.isMe ? firstOf({place(Kind::Activated), place(Kind::MyArea), place(Kind::Table)})
               : firstOf({activatedView(s.seat->id), place(Kind::OpponentsStrip), place(Kind::Table)});
    MotionLayer* layer = m_host.motionLayer();
    if (!rect || layer == nullptr)
        return;
    // The badge is centred on the measured area and placed in overlay coordinates.
    layer->add(std::make_unique<ScoreGainBadge>(s.points, m_rects.toOverlay(rect->center())));
}

void TableMotion::pearlToDiscard(const PearlToDiscardStep& s)
{
    // The pearl leaves its old place in my hand when the plan knows it, else my hand as a whole.
    const auto from = firstOf(
        {s.oldHandIndex >= 0 ? m_rects.handTargetRect(s.oldHandIndex) : std::nullopt, place(Kind::Hand)});
    const auto to = place(Kind::PearlDeck);
    if (!from || !to)
        return;
    Flight f = pearlFlight(*from, *to, kPearlToDiscardMs, pearlFace(s.pearl));
    showcase(f, kPearlToDiscardShowcase);
    fly(f, {});
}

void TableMotion::pearlStolenFromMe(const PearlStolenFromMeStep& s)
{
    // A known old index aims at that place only; without one the flight starts at my hand or the
    // table.
    const auto from = s.oldHandIndex >= 0 ? m_rects.handTargetRect(s.oldHandIndex)
                                          : firstOf({place(Kind::Hand), place(Kind::Table)});
    // The thief's chain includes his portal and the table, so the stolen pearl nearly always has a
    // place to go.
    const auto to = pearlPlaceChain(s.thief, true, true);
    if (!from || !to)
        return;
    m_host.playSound(SoundEffect::Sad);
    Flight f = pearlFlight(*from, *to, kPearlStolenFromMeMs, pearlFace(s.pearl));
    showcase(f, kPearlStolenFromMeShowcase);
    fly(f, {});
}

void TableMotion::pearlStolenToMe(const PearlStolenToMeStep& s)
{
    auto land = [this, id = s.pearl->id] {
        marks().hiddenHandPearlIds.remove(id);
        changed();
    };
    const auto from = pearlPlaceChain(s.victimOld, false, true);
    const auto to = s.hasMe ? m_rects.handTargetRect(std::max(0, s.myHandSize - 1)) : place(Kind::Hand);
    if (!from || !to) {
        land();
        return;
    }
    m_host.playSound(SoundEffect::Flip);
    Flight f = pearlFlight(*from, *to, kPearlStolenToMeMs, pearlFace(s.pearl));
    // The pearl turns face up on its way to me.
    f.flipFromBack = true;
    showcase(f, kPearlStolenToMeShowcase);
    fly(f, land);
}

void TableMotion::pearlStolenObserver(const PearlStolenObserverStep& s)
{
    // The thief was counted one pearl incoming when the steal was planned, so his stack does
    // not show the pearl before it arrives.
    const QString thief = s.thief ? s.thief->id : QString();
    // Landing lowers the thief's incoming count by one and redraws, also when the flight cannot
    // start.
    auto land = [this, thief] {
        marks().removeIncoming(thief);
        changed();
    };
    const auto from = pearlPlaceChain(s.victimOld, true, true);
    const auto to = pearlPlaceChain(s.thief, true, true);
    if (!from || !to) {
        land();
        return;
    }
    m_host.playSound(SoundEffect::Flip);
    // Onlookers see only a pearl back moving from victim to thief.
    Flight f = pearlFlight(*from, *to, kPearlStolenObserverMs, AssetService::kPearlBack);
    showcase(f, kPearlStolenObserverShowcase);
    fly(f, land);
}
