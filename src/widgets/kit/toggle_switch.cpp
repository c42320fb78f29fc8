/*
 * Draws the program's switch look on any painter, and a checkable fixed-size button that paints
 * itself with it and the white default knob.
 */
#include "widgets/kit/toggle_switch.h"

#include "widgets/kit/palette.h"

#include <QPainter>

namespace {
constexpr double kKnobInset = 2;
constexpr double kDisabledOpacity = 0.38;
} // namespace

void paintToggleSwitch(QPainter& painter, const QRectF& track, bool on, bool enabled, const QColor& knobOn)
{
    // Saved and restored so the opacity, pen, brush and antialiasing set here never reach the
    // caller's painter.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    if (!enabled)
        painter.setOpacity(painter.opacity() * kDisabledOpacity);
    const double radius = track.height() / 2;
    painter.setPen(Qt::NoPen);
    painter.setBrush(on ? QColor::fromRgba(Palette::green) : QColor::fromRgba(Palette::switchTrackOff));
    painter.drawRoundedRect(track, radius, radius);
    // A 46x26 switch less its 1-pixel margin has a 24-high track: a 20-pixel knob, its left edge
    // at 3 when off and 23 when on.
    const double knob = track.height() - 2 * kKnobInset;
    const double x = on ? track.right() - kKnobInset - knob : track.left() + kKnobInset;
    painter.setBrush(on ? knobOn : QColor(Qt::white));
    painter.setPen(QPen(QColor::fromRgba(Palette::shade(40)), 1));
    painter.drawEllipse(QRectF(x, track.top() + kKnobInset, knob, knob));
    painter.restore();
}

ToggleSwitch::ToggleSwitch(QWidget* parent) : QAbstractButton(parent)
{
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void ToggleSwitch::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    paintToggleSwitch(painter, QRectF(rect()).adjusted(1, 1, -1, -1), isChecked(), isEnabled());
}
