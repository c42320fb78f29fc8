/*
 * Draws a stat as three centred rows: a 24 × scale icon at the top, a label at 12 × scale and
 * weight 700 below it, and a value at 16 × scale and weight 900 under that. sizeHint measures the
 * same rows with the same fonts, so the layout gives exactly the room that paintEvent fills.
 */
#include "widgets/cards/stat_item.h"

#include "widgets/kit/fonts.h"
#include "widgets/kit/icons.h"
#include "widgets/kit/palette.h"

#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {
QFont labelFont(double s)
{
    return appFont(12 * s, 700);
}
QFont valueFont(double s)
{
    return appFont(16 * s, 900);
}
} // namespace

StatItem::StatItem(Props props, QWidget* parent) : QWidget(parent)
{
    // The stat takes no pointer input, so presses reach the widget underneath it.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setProps(std::move(props));
}

void StatItem::setProps(Props props)
{
    m_props = std::move(props);
    updateGeometry();
    update();
}

QSize StatItem::sizeHint() const
{
    const double s = m_props.scale;
    const QFontMetricsF label(labelFont(s));
    const QFontMetricsF value(valueFont(s));
    const double width =
        std::max({24 * s, label.horizontalAdvance(m_props.label), value.horizontalAdvance(m_props.value)});
    // The height is the 24 icon, a 4 gap (paint starts the label at 28 × scale) and one line of
    // each font: with 16- and 21-tall lines at scale 1 that is 24 + 4 + 16 + 21 = 65. The width is
    // the widest of the icon and the two texts, rounded up, plus 2.
    const double height = 24 * s + 4 * s + label.height() + value.height();
    return QSize(int(std::ceil(width)) + 2, int(std::ceil(height)));
}

void StatItem::paintEvent(QPaintEvent*)
{
    const double s = m_props.scale;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const double w = width();
    paintMaterialIcon(painter, QRectF((w - 24 * s) / 2, 0, 24 * s, 24 * s), m_props.icon, m_props.iconColor,
                      24 * s);
    double y = 28 * s;
    const QFontMetricsF label(labelFont(s));
    painter.setFont(labelFont(s));
    painter.setPen(QColor::fromRgba(Palette::softText));
    painter.drawText(QRectF(0, y, w, label.height()), Qt::AlignHCenter | Qt::AlignTop, m_props.label);
    y += label.height();
    const QFontMetricsF value(valueFont(s));
    painter.setFont(valueFont(s));
    painter.setPen(QColor::fromRgba(Palette::ink));
    painter.drawText(QRectF(0, y, w, value.height()), Qt::AlignHCenter | Qt::AlignTop, m_props.value);
}
