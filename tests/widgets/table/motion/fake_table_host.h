#pragma once
// A table for motion tests: a real window with a table area that does not start at the
// window's corner, the real motion layer over that area, element rectangles set by the test,
// and every call the motion makes written down.

#include "platform/clock.h"
#include "widgets/table/motion/motion_layer.h"
#include "widgets/table/motion/table_motion_host.h"

#include <QHash>
#include <QStringList>
#include <QWidget>

#include <memory>

namespace motion_test {

class FakeTableHost : public TableMotionHost {
public:
    // The table area starts at `tableOrigin` inside a window of `windowSize`.
    explicit FakeTableHost(QSize windowSize = QSize(1000, 700), QPoint tableOrigin = QPoint(40, 30))
        : window(std::make_unique<QWidget>())
    {
        window->resize(windowSize);
        table = new QWidget(window.get());
        table->setGeometry(QRect(tableOrigin, windowSize - QSize(tableOrigin.x(), tableOrigin.y())));
        layer = new MotionLayer(table);
        layer->setGeometry(table->rect());
        window->show();
    }

    // Window coordinates of a point of the table area.
    QPointF origin() const { return QPointF(table->mapTo(window.get(), QPoint(0, 0))); }

    void set(const TableKey& key, const QRectF& windowRect) { rects.insert(key, windowRect); }
    void unset(const TableKey& key) { rects.remove(key); }

    TableMarks& marks() override { return tableMarks; }
    void marksChanged() override { ++rebuilds; }
    std::optional<QRectF> elementRect(const TableKey& key) const override
    {
        const auto it = rects.constFind(key);
        if (it == rects.constEnd())
            return std::nullopt;
        return *it;
    }
    std::optional<QRectF> elementCardRect(const TableKey& key, int index) const override
    {
        const QList<QRectF> placed = cards.value(key);
        if (!rects.contains(key) || index < 0 || index >= placed.size())
            return std::nullopt;
        return placed.at(index);
    }
    std::optional<QPointF> overlayOrigin() const override { return origin(); }
    QSizeF windowSize() const override { return QSizeF(window->size()); }
    TableMeasures measures() const override { return tableMeasures; }
    MotionLayer* motionLayer() override { return withLayer ? layer : nullptr; }

    bool opponentsPagerAttached() const override { return pagerAttached; }
    double opponentsPage() const override { return page; }
    void animateOpponentsToPage(int to, int durationMs, const QEasingCurve&,
                                std::function<void()> done) override
    {
        calls << QStringLiteral("page %1 in %2").arg(to).arg(durationMs);
        Clock::instance().callAfter(durationMs, nullptr, [this, to, done = std::move(done)] {
            page = to;
            done();
        });
    }
    void afterNextFrame(std::function<void()> fn) override
    {
        Clock::instance().callAfter(16, nullptr, std::move(fn));
    }

    void setBanner(const std::optional<TurnBanner>& b) override
    {
        banner = b;
        calls << (b ? QStringLiteral("banner %1%2")
                          .arg(b->name, b->announcesMe ? QStringLiteral(" (me)") : QString())
                    : QStringLiteral("banner cleared"));
    }
    void startTurnTimer() override { calls << QStringLiteral("timer start"); }
    void stopTurnTimer() override { calls << QStringLiteral("timer stop"); }
    void setDiceValue(int value) override { calls << QStringLiteral("dice %1").arg(value); }
    void cancelDiceTimer() override { calls << QStringLiteral("dice guard cancelled"); }
    void clearDice() override { calls << QStringLiteral("dice cleared"); }
    void myMarketTakeLanded() override { calls << QStringLiteral("market free"); }
    void playSound(SoundEffect sound) override { sounds << QString::fromLatin1(soundEffectInfo(sound).name); }

    std::unique_ptr<QWidget> window;
    QWidget* table = nullptr;
    MotionLayer* layer = nullptr;
    bool withLayer = true;
    QHash<TableKey, QRectF> rects;
    // The cards a view places itself, in window coordinates (only while its rect is set).
    QHash<TableKey, QList<QRectF>> cards;
    TableMarks tableMarks;
    TableMeasures tableMeasures;
    int rebuilds = 0;
    bool pagerAttached = false;
    double page = 0;
    std::optional<TurnBanner> banner;
    QStringList calls;
    QStringList sounds;
};

} // namespace motion_test
