#pragma once
// What the table's motion needs of the table it animates. The game table implements it; tests
// implement it over plain widgets. Every call is made on the UI thread.

#include "widgets/table/motion/motion_plan.h"
#include "widgets/table/motion/table_key.h"
#include "widgets/table/motion/table_marks.h"

#include <QEasingCurve>
#include <QRectF>
#include <QSizeF>
#include <QStringList>

#include <functional>
#include <optional>

class MotionLayer;

// The measures the table writes on every build and the flight geometry reads.
struct TableMeasures {
    double wideHandCardWidth = 0; // width of my hand pearls on the wide board; 0 on the narrow board
    double opponentCardWidth = 100;
    double portalCardWidth = 100;
    double portalTileTopPadding = 0; // above each picture in my portal on the narrow board
    // My activated cards as the narrow board draws them (0: not known, 0.6 of a portal card).
    double activatedCardWidth = 0;
    double wideActivatedCardWidth = 80;
    double wideActivatedCardStep = 53;
    double wideActivatedCardHeight = 124;
    int wideActivatedPerRow = 3;
    int opponentsPerPage = 1;
    QStringList opponentOrder = {}; // the opponents in strip order
    int roomPlayerCount = 0;        // seats of the room now shown
    bool largeTable = false;        // the table's size factor is above 1
    // The window is a fold or tablet-portrait size (two opponents per strip page).
    bool foldOrTabletPortrait = false;
};

// The turn banner as the table shows it.
struct TurnBanner {
    QString name = {};
    std::optional<QString> photoUrl = {};
    bool announcesMe = false; // "My Turn" instead of the name
};

class TableMotionHost {
public:
    virtual ~TableMotionHost() = default;

    // The marks the board reads. The motion changes them, then calls marksChanged() once so
    // the board draws them.
    virtual TableMarks& marks() = 0;
    virtual void marksChanged() = 0;

    // The rectangle, in window coordinates, of the view the table draws for `key`, when that
    // view is laid out (also when it is 1 pixel or less); none otherwise.
    virtual std::optional<QRectF> elementRect(const TableKey& key) const = 0;
    // Where the view for `key` draws its card `index`, in window coordinates, when that view is
    // laid out and places its cards itself (my hand); none otherwise, and past its last card.
    virtual std::optional<QRectF> elementCardRect(const TableKey& key, int index) const = 0;
    // The top-left corner of the flight layer in window coordinates; none before it is laid
    // out.
    virtual std::optional<QPointF> overlayOrigin() const = 0;
    virtual QSizeF windowSize() const = 0;
    virtual TableMeasures measures() const = 0;
    // The layer over the whole table that carries flights, badges and replays.
    virtual MotionLayer* motionLayer() = 0;

    // The opponents strip's pager (narrow board).
    virtual bool opponentsPagerAttached() const = 0;
    virtual double opponentsPage() const = 0;
    // Animates the strip to `page`; `done` runs when the animation has ended, also when it was
    // interrupted.
    virtual void animateOpponentsToPage(int page, int durationMs, const QEasingCurve& curve,
                                        std::function<void()> done) = 0;

    // Runs `fn` after the table's next frame, when views changed by the last marks are laid
    // out.
    virtual void afterNextFrame(std::function<void()> fn) = 0;

    // The table's own state that the motion sets.
    virtual void setBanner(const std::optional<TurnBanner>& banner) = 0;
    virtual void startTurnTimer() = 0;
    virtual void stopTurnTimer() = 0; // cancels the countdown and shows 30 again
    virtual void setDiceValue(int value) = 0;
    virtual void cancelDiceTimer() = 0;
    // No dice any more: neither a number nor a rolling die, and no guard.
    virtual void clearDice() = 0;
    // My market take has landed: the market reacts to taps again.
    virtual void myMarketTakeLanded() = 0;
    virtual void playSound(SoundEffect sound) = 0;
};
