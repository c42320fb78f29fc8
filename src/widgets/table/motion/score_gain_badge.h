#pragma once
// "+points" rising over a player's cards when his score grows: it pops in, settles, rises
// 80 pixels and fades, in 1.4 s at the normal game speed.

#include "logic/motion_timings.h"
#include "widgets/table/motion/motion_layer.h"
#include "widgets/table/motion/sprite_steps.h"

#include <QPixmap>
#include <QPointF>

struct ScoreBadgePose {
    double scale = 1;
    double opacity = 1;
    double rise = 0; // 0 down to -80
};

inline constexpr int kScoreBadgeMs = motion_timings::kScoreBadgeMs; // follows the game speed
inline constexpr double kScoreBadgeWidth = 88;

// The badge at progress t (0..1 of its run).
ScoreBadgePose scoreBadgePose(double t);
// The box the text is centred in, before scaling: 88 wide, its left at centre.x - 44, its top
// at centre.y - 22 + rise.
QRectF scoreBadgeBox(QPointF centre, double rise, double textHeight);
// The centre moved as little as needed for the badge's whole run (its largest pop and its
// highest rise, shadows included) to stay inside `area`; a badge over a player at the
// window's edge would be cut otherwise.
QPointF scoreBadgeCentreInside(QPointF centre, const QRectF& area);

class ScoreGainBadge final : public MotionItem {
public:
    ScoreGainBadge(int points, QPointF centre);

    int points() const { return m_points; }
    QPointF centre() const { return m_centre; }
    ScoreBadgePose pose() const { return scoreBadgePose(m_t); }
    QRectF bounds() const override;
    void paint(QPainter& painter) override;
    int preparedSizes() const { return m_steps.preparedCount(); }

protected:
    void start() override;

private:
    const QPixmap& sprite(double dpr);

    int m_points;
    QPointF m_centre;
    double m_t = 0;
    QPixmap m_sprite;
    SpriteSteps m_steps;
};
