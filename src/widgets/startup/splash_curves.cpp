/*
 * Maps the splash run's elapsed fraction to its opacity and scale. Every input is clamped to 0..1,
 * and the ease-out Bézier curve is built once on first use. Example: a scale of 0.9 at t = 0 and
 * 1.1 at t = 1.
 */
#include "widgets/startup/splash_curves.h"

#include <QEasingCurve>
#include <QPointF>

#include <algorithm>

namespace {
double clamp01(double t)
{
    return std::clamp(t, 0.0, 1.0);
}
} // namespace

double easeOutCurve(double t)
{
    static const QEasingCurve curve = [] {
        QEasingCurve c(QEasingCurve::BezierSpline);
        c.addCubicBezierSegment(QPointF(0.0, 0.0), QPointF(0.58, 1.0), QPointF(1.0, 1.0));
        return c;
    }();
    return curve.valueForProgress(clamp01(t));
}

double splashOpacity(double t)
{
    t = clamp01(t);
    if (t < 0.2)
        return t / 0.2;
    if (t <= 0.8)
        return 1.0;
    return std::max(0.0, (1.0 - t) / 0.2);
}

double splashScale(double t)
{
    return 0.9 + 0.2 * easeOutCurve(t);
}
