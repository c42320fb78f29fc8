/*
 * Turns room differences into marks and timed card flights on the table. roomChanged hands the
 * kept activation payments to the planner and plays the plan. play applies the plan's immediate
 * part at once: marks, timers, dice, banner, sounds. It then groups the moves by offset and
 * schedules one clock callback per group; each callback dispatches every step to its routine
 * through run. The host supplies the marks, measures, layer and table state. Callbacks that
 * outlive the motion are guarded by QPointer, so a destroyed motion runs none of them.
 */
#include "widgets/table/motion/table_motion.h"

#include "widgets/kit/animation_driver.h"
#include "widgets/table/motion/flying_card.h"
#include "widgets/table/motion/motion_layer.h"

#include <QPointer>
#include <QRandomGenerator>

#include <cmath>
#include <map>

// The rectangles helper is built over the same host, so every measurement goes through the table
// this motion animates.
TableMotion::TableMotion(TableMotionHost& host, QObject* parent)
    : QObject(parent), m_host(host), m_clock(&Clock::instance()), m_rects(host)
{
}

TableMotion::~TableMotion() = default;

void TableMotion::roomChanged(RoomDifference difference)
{
    // The difference is taken by value, so pointing it at this motion's store leaves the caller's
    // copy untouched; the planner reads what other players paid from it.
    difference.payments = &m_payments;
    play(planRoomDifference(difference));
}

void TableMotion::activationPearlsUsed(const QJsonObject& payload)
{
    // Payloads the reader cannot use yield no value and are ignored; otherwise the payment is
    // stored under the key the reader returns.
    if (auto payment = readActivationPayment(payload))
        m_payments.insert(payment->first, std::move(payment->second));
}

void TableMotion::play(const MotionPlan& plan)
{
    // Marks go on before any move is scheduled, so the board hides arriving cards from its very
    // next draw.
    apply(plan.now);
    // One callback per offset, so moves due together run in the order they were planned.
    std::map<qint64, QList<MotionStep>> byOffset;
    for (const TimedMotionStep& s : plan.steps)
        byOffset[s.atMs].append(s.step);
    for (auto& [offset, steps] : byOffset) {
        // For example, steps at offsets 0, 300 and 300 make two callbacks; the one at 300 runs its
        // two steps in plan order. Moving the list into the lambda leaves the map's entry empty,
        // which is harmless because the map is discarded on return.
        m_clock->callAfter(offset, this, [this, steps = std::move(steps)] {
            for (const MotionStep& step : steps)
                run(step);
        });
    }
}

void TableMotion::apply(const ImmediateMotion& now)
{
    TableMarks& m = marks();
    for (int slot : now.heldMarketPearlSlots)
        m.holdMarketPearlSlot(slot);
    for (int slot : now.heldMarketCharacterSlots)
        m.holdMarketCharacterSlot(slot);
    for (int id : now.hiddenHandPearlIds)
        m.hiddenHandPearlIds.insert(id);
    for (int id : now.hiddenPortalCardIds)
        m.hiddenPortalCardIds.insert(id);
    m.hiddenDiamondCount += now.hiddenDiamondCards;
    for (const auto& [player, count] : now.incomingHandCounts)
        m.addIncoming(player, count);
    // Payments the plan consumed are dropped from the store, so a later difference cannot replay
    // them.
    for (int id : now.usedPaymentIds)
        m_payments.remove(id);
    // marksChanged is called once, and only when a mark was actually added; removing a used
    // payment alone does not redraw the board.
    const bool marked = !now.heldMarketPearlSlots.isEmpty() || !now.heldMarketCharacterSlots.isEmpty() ||
                        !now.hiddenHandPearlIds.isEmpty() || !now.hiddenPortalCardIds.isEmpty() ||
                        now.hiddenDiamondCards != 0 || !now.incomingHandCounts.isEmpty();
    if (marked)
        changed();

    // The turn timer is stopped before the banner and started after it, so a difference that does
    // both leaves a fresh countdown running.
    if (now.stopTurnTimer)
        m_host.stopTurnTimer();
    if (now.endLobbyDice)
        m_host.clearDice();
    // bounded(1, 101) excludes its upper bound, so the joining die shows 1 to 100.
    if (now.joinDice)
        m_host.setDiceValue(QRandomGenerator::global()->bounded(1, 101));
    if (now.banner)
        showBanner(*now.banner);
    if (now.startTurnTimer)
        m_host.startTurnTimer();
    for (SoundEffect sound : now.sounds)
        m_host.playSound(sound);
    if (now.myDiceRoll) {
        m_host.cancelDiceTimer();
        m_host.setDiceValue(*now.myDiceRoll);
    }
}

void TableMotion::run(const MotionStep& step)
{
    // Each alternative is matched at compile time to its routine; a SoundStep just plays its
    // sound, and an alternative not listed here does nothing.
    std::visit(
        [this](const auto& s) {
            using T = std::decay_t<decltype(s)>;
            if constexpr (std::is_same_v<T, PearlTakeStep>)
                pearlTake(s);
            else if constexpr (std::is_same_v<T, PearlRefillStep>)
                pearlRefill(s);
            else if constexpr (std::is_same_v<T, CharacterTakeStep>)
                characterTake(s);
            else if constexpr (std::is_same_v<T, CharacterRefillStep>)
                characterRefill(s);
            else if constexpr (std::is_same_v<T, PortalMarketSwapStep>)
                portalMarketSwap(s);
            else if constexpr (std::is_same_v<T, PearlDeckDrawStep>)
                pearlDeckDraw(s);
            else if constexpr (std::is_same_v<T, HandToDiscardStep>)
                handToDiscard(s);
            else if constexpr (std::is_same_v<T, CharacterDeckDrawStep>)
                characterDeckDraw(s);
            else if constexpr (std::is_same_v<T, PortalUnhideSafetyStep>)
                portalUnhideSafety(s);
            else if constexpr (std::is_same_v<T, SoundStep>)
                m_host.playSound(s.sound);
            else if constexpr (std::is_same_v<T, ActivationStep>)
                activation(s);
            else if constexpr (std::is_same_v<T, PortalDiscardStep>)
                portalDiscard(s);
            else if constexpr (std::is_same_v<T, DiamondCardStep>)
                diamondCard(s);
            else if constexpr (std::is_same_v<T, ScoreGainStep>)
                scoreGain(s);
            else if constexpr (std::is_same_v<T, PearlToDiscardStep>)
                pearlToDiscard(s);
            else if constexpr (std::is_same_v<T, PearlStolenFromMeStep>)
                pearlStolenFromMe(s);
            else if constexpr (std::is_same_v<T, PearlStolenToMeStep>)
                pearlStolenToMe(s);
            else if constexpr (std::is_same_v<T, PearlStolenObserverStep>)
                pearlStolenObserver(s);
            else if constexpr (std::is_same_v<T, TurnBannerStep>)
                showBanner(s);
        },
        step);
}

void TableMotion::showBanner(const TurnBannerStep& banner)
{
    // Each banner takes a new number; a later banner raises m_bannerShown, so an earlier banner's
    // timeout finds a mismatch and leaves it shown.
    const quint64 shown = ++m_bannerShown;
    m_host.setBanner(TurnBanner{banner.name, banner.photoUrl, banner.announcesMe});
    m_host.playSound(banner.announcesMe ? SoundEffect::MyTurn : SoundEffect::Turn);
    // A banner's time clears that banner only, not a later one that replaced it.
    m_clock->callAfter(banner.shownFor.resolvedMs(), this, [this, shown] {
        if (shown == m_bannerShown)
            m_host.setBanner(std::nullopt);
    });
    // Only a banner for another player that asks to page the strip goes on.
    if (!banner.pagesStrip || banner.announcesMe)
        return;
    const QString playerId = banner.playerId;
    // Paging waits one frame so the measures and opponent order reflect the room just shown.
    afterNextFrame([this, playerId] {
        if (!m_host.opponentsPagerAttached())
            return;
        const TableMeasures m = m_host.measures();
        const qsizetype index = m.opponentOrder.indexOf(playerId);
        if (index < 0)
            return;
        // In fold or tablet portrait with at least two opponents, pages hold pairs: index 3 lands
        // on page 1. Otherwise each opponent has his own page.
        const bool paired = m.foldOrTabletPortrait && m.opponentOrder.size() >= 2;
        const int page = int(paired ? index / 2 : index);
        // The pager's page can be fractional mid-animation; rounding it avoids restarting an
        // animation toward the page already reached.
        if (int(std::lround(m_host.opponentsPage())) != page)
            m_host.animateOpponentsToPage(page, 500, Curves::easeInOut(), [] {});
    });
}

void TableMotion::afterNextFrame(std::function<void()> fn)
{
    // The host may run the frame callback after this motion is destroyed; the guard then skips
    // `fn`.
    QPointer<TableMotion> self(this);
    m_host.afterNextFrame([self, fn = std::move(fn)] {
        if (self)
            fn();
    });
}

void TableMotion::focusOpponent(const QString& playerId, std::function<void()> then)
{
    // Every path below ends in `later`, so `then` always runs one frame after any paging, as long
    // as the motion survives.
    auto later = [this, then = std::move(then)] { afterNextFrame(then); };
    const TableMeasures m = m_host.measures();
    // The wide board shows every opponent at once; a missing pager has nothing to page.
    if (playerId.isEmpty() || (m.wideHandCardWidth > 0 && m.roomPlayerCount > 2) ||
        !m_host.opponentsPagerAttached()) {
        later();
        return;
    }
    const qsizetype index = m.opponentOrder.indexOf(playerId);
    if (index < 0) {
        later();
        return;
    }
    // max(1, ...) guards against a page size of 0: with 2 per page, opponent index 5 is on page 2.
    const int page = int(index / std::max(1, m.opponentsPerPage));
    if (int(std::lround(m_host.opponentsPage())) == page) {
        later();
        return;
    }
    QPointer<TableMotion> self(this);
    // The host calls `done` also when the animation is interrupted, so the move still runs; the
    // guard drops it if the motion is gone.
    m_host.animateOpponentsToPage(page, 280, Curves::easeInOut(), [self, later] {
        if (self)
            later();
    });
}

void TableMotion::fly(const Flight& flight, std::function<void()> onLanded, std::function<void()> onStarted)
{
    MotionLayer* layer = m_host.motionLayer();
    if (layer == nullptr) {
        // Nothing to draw on: the card is where it goes at once.
        if (onStarted)
            onStarted();
        if (onLanded)
            onLanded();
        return;
    }
    FlyingCardSetup setup;
    setup.frontAsset = flight.frontAsset;
    setup.backAsset = flight.backAsset;
    setup.aspect = flight.aspect;
    // Flights are given in window coordinates; the card draws on the overlay, so both ends are
    // converted first.
    setup.from = m_rects.toOverlay(flight.from);
    setup.to = m_rects.toOverlay(flight.to);
    setup.flipFromBack = flight.flipFromBack;
    setup.durationMs = flight.durationMs;
    setup.showcaseMs = flight.showcaseMs;
    setup.showcaseHoldMs = flight.showcaseHoldMs;
    setup.showcaseScale = flight.showcaseScale;
    setup.showcaseLift = flight.showcaseLift;
    auto card = std::make_unique<FlyingCard>(std::move(setup));
    QPointer<TableMotion> self(this);
    // The landing callback is skipped if the motion was destroyed before the card finished.
    card->setOnDone([self, onLanded = std::move(onLanded)] {
        if (self && onLanded)
            onLanded();
    });
    // onStarted runs before the card joins the layer, so marks it sets are in place when the card
    // is first drawn.
    if (onStarted)
        onStarted();
    layer->add(std::move(card));
}

std::optional<QRectF> TableMotion::pearlPlaceChain(const PlayerPtr& seat, bool withPortal, bool withTable)
{
    if (!seat)
        return withTable ? place(TableKey::Kind::Table) : std::nullopt;
    if (auto r = m_rects.opponentPearlTargetRect(seat))
        return r;
    if (auto r = handView(seat->id))
        return r;
    if (withPortal) {
        if (auto r = portalView(seat->id))
            return r;
    }
    if (auto r = place(TableKey::Kind::OpponentsStrip))
        return r;
    return withTable ? place(TableKey::Kind::Table) : std::nullopt;
}
