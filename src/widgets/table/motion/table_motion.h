#pragma once
// Plays the differences between room states on a table: plans each difference, makes its
// marks at once, and runs its moves at their offsets on the clock, each measuring where its
// card leaves and lands when its time comes, flying it on the table's motion layer, and
// undoing its marks when it lands (or cannot fly).
//
// Owned by the table (a child QObject); everything scheduled stops with it. Pending moves of
// earlier differences are never cancelled by newer ones: they run side by side, each undoing
// only its own marks.

#include "platform/clock.h"
#include "widgets/table/motion/activation_payments.h"
#include "widgets/table/motion/motion_plan.h"
#include "widgets/table/motion/room_difference_planner.h"
#include "widgets/table/motion/table_motion_host.h"
#include "widgets/table/motion/table_rects.h"

#include <QJsonObject>
#include <QObject>

#include <functional>
#include <optional>

class TableMotion : public QObject {
    Q_OBJECT
public:
    explicit TableMotion(TableMotionHost& host, QObject* parent = nullptr);
    ~TableMotion() override;

    // A new room reached the table: plan the difference from the one before (with the
    // payments this motion keeps) and play it. Call it before the board is drawn with the new
    // room.
    void roomChanged(RoomDifference difference);

    // The listener of the activation-pearls stream: keeps what another player paid, for the
    // room state that shows his activation.
    void activationPearlsUsed(const QJsonObject& payload);
    const ActivationPaymentStore& payments() const { return m_payments; }

    // Makes a plan's marks now and schedules its moves from now.
    void play(const MotionPlan& plan);

    TableRects& rects() { return m_rects; }

    // A card flight between two rectangles in window coordinates, on the motion layer.
    struct Flight {
        QRectF from;
        QRectF to;
        QString backAsset;
        int durationMs = 0;
        std::optional<QString> frontAsset;
        double aspect = kPearlFaceRatio;
        bool flipFromBack = false;
        int showcaseMs = 0;
        int showcaseHoldMs = 0;
        double showcaseScale = 1;
        double showcaseLift = 0;
    };
    // Starts a flight: `onStarted` just before the card is shown, `onLanded` once it has been
    // taken off the layer. Without a layer the card lands at once.
    void fly(const Flight& flight, std::function<void()> onLanded, std::function<void()> onStarted = {});

private:
    void apply(const ImmediateMotion& now);
    void run(const MotionStep& step);
    void showBanner(const TurnBannerStep& banner);
    // Runs `fn` after the table's next frame, if this motion still exists then.
    void afterNextFrame(std::function<void()> fn);
    // Pages the opponents strip to the player when he is on another page, then runs `then`
    // after the next frame.
    void focusOpponent(const QString& playerId, std::function<void()> then);
    void changed() { m_host.marksChanged(); }
    TableMarks& marks() { return m_host.marks(); }

    // The routines, one per kind of move (table_motion_routines.cpp).
    void pearlTake(const PearlTakeStep& s);
    void pearlRefill(const PearlRefillStep& s);
    void characterTake(const CharacterTakeStep& s);
    void characterRefill(const CharacterRefillStep& s);
    void portalMarketSwap(const PortalMarketSwapStep& s);
    void pearlDeckDraw(const PearlDeckDrawStep& s);
    void runPearlDeckDraw(const PearlDeckDrawStep& s, int retries);
    void handToDiscard(const HandToDiscardStep& s);
    void characterDeckDraw(const CharacterDeckDrawStep& s);
    void portalUnhideSafety(const PortalUnhideSafetyStep& s);
    void activation(const ActivationStep& s);
    void portalDiscard(const PortalDiscardStep& s);
    void diamondCard(const DiamondCardStep& s);
    void scoreGain(const ScoreGainStep& s);
    void pearlToDiscard(const PearlToDiscardStep& s);
    void pearlStolenFromMe(const PearlStolenFromMeStep& s);
    void pearlStolenToMe(const PearlStolenToMeStep& s);
    void pearlStolenObserver(const PearlStolenObserverStep& s);

    // Places of another player (window coordinates), in the fallback order the routines use.
    std::optional<QRectF> handView(const QString& id) { return m_rects.rectFor(TableKey::handOf(id)); }
    std::optional<QRectF> portalView(const QString& id) { return m_rects.rectFor(TableKey::portalOf(id)); }
    std::optional<QRectF> activatedView(const QString& id)
    {
        return m_rects.rectFor(TableKey::activatedOf(id));
    }
    std::optional<QRectF> place(TableKey::Kind kind) { return m_rects.rectFor(TableKey::of(kind)); }
    // His pearl place, then his hand, portal (when asked), the strip and the table.
    std::optional<QRectF> pearlPlaceChain(const PlayerPtr& seat, bool withPortal, bool withTable);

    TableMotionHost& m_host;
    Clock* m_clock;
    TableRects m_rects;
    ActivationPaymentStore m_payments;
    quint64 m_bannerShown = 0; // counts banners, so a banner's timeout clears only its own
};
