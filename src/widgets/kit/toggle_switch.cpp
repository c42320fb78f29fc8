#include "widgets/kit/toggle_switch.h"

#include "widgets/kit/palette.h"

#include <QPainter>

ToggleSwitch::ToggleSwitch(QWidget* parent) : QAbstractButton(parent)
{
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void ToggleSwitch::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF track = QRectF(rect()).adjusted(1, 3, -1, -3);
    const bool on = isChecked();
    painter.setPen(Qt::NoPen);
    painter.setBrush(on ? QColor::fromRgba(Palette::green) : QColor::fromRgba(Palette::switchTrackOff));
    painter.drawRoundedRect(track, track.height() / 2, track.height() / 2);
    const double knob = height() - 4.0;
    const double x = on ? width() - knob - 2 : 2;
    painter.setBrush(Qt::white);
    painter.setPen(QPen(QColor::fromRgba(Palette::shade(40)), 1));
    painter.drawEllipse(QRectF(x, 2, knob, knob));
}
