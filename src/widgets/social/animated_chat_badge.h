#pragma once

#include "widgets/kit/animation_driver.h"

#include <QWidget>

// The pop of the unread badge at a point of its 520 ms run (0..1): 1.0 → 1.35 over the
// first 35 %, → 0.92 over the next 25 %, → 1.0 over the last 40 %, through an ease-out.
double chatBadgePopScale(double t);

// Wraps the page's chat button and carries the unread count in a red badge at its top
// corner; a rising count pops the badge, a falling one does not.
class AnimatedChatBadge : public QWidget {
    Q_OBJECT
public:
    static constexpr int kPopMs = 520;
    explicit AnimatedChatBadge(QWidget* child, QWidget* parent = nullptr);

    // A new count: a rise pops the badge.
    void setCount(int count);
    // The first count of a badge that just came on screen, at rest: what was there before
    // it came is no rise anybody saw.
    void setCountAtRest(int count);
    int count() const { return m_count; }
    bool badgeShown() const { return m_count >= 1; }
    bool popping() const;
    double scale() const { return m_scale; }
    QWidget* child() const { return m_child; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QWidget* m_child;
    QWidget* m_badge;
    AnimationDriver::Id m_pop = 0;
    int m_count = 0;
    double m_scale = 1.0;
};
