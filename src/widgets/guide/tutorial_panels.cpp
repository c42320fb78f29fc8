/*
 * Paints the guide's rounded boxes and its icon tiles. paintTutorialBox draws the style's shadows,
 * then the fill, then the border, so each later layer covers the earlier one. TutorialIconTile
 * keeps what set() gives it and paints an optional filled rounded square with a centred glyph.
 */
#include "widgets/guide/tutorial_panels.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

void paintTutorialBox(QPainter& painter, const QRectF& box, const TutorialBoxStyle& style)
{
    // The painter's state is saved and restored, so the antialiasing, pen and brush set here do
    // not leak into the caller's later painting.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // Shadows go first so that the fill covers the part of them lying under the box.
    paintBoxShadows(painter, box, style.radius, style.shadows);
    QPainterPath path;
    path.addRoundedRect(box, style.radius, style.radius);
    if (style.fillBottom.isValid()) {
        QLinearGradient gradient(box.topLeft(), style.diagonal ? box.bottomRight() : box.bottomLeft());
        gradient.setColorAt(0, style.fillTop);
        gradient.setColorAt(1, style.fillBottom);
        painter.fillPath(path, gradient);
    } else {
        painter.fillPath(path, style.fillTop);
    }
    if (style.borderWidth > 0) {
        // A pen is centred on its path, so the rect shrinks by half the width and the radius by
        // the same half, clamped at zero, to keep the stroke inside the box.
        const double half = style.borderWidth / 2;
        const QRectF inner = box.adjusted(half, half, -half, -half);
        painter.setPen(QPen(style.border, style.borderWidth));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(inner, std::max(0.0, style.radius - half),
                                std::max(0.0, style.radius - half));
    }
    painter.restore();
}

#include "widgets/kit/icons.h"

#include <cmath>

TutorialIconTile::TutorialIconTile(QWidget* parent) : QWidget(parent)
{
    setAttribute(Qt::WA_NoSystemBackground);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void TutorialIconTile::set(const QString& iconName, double side, double iconSize, QColor iconColour,
                           QColor fill, double radius)
{
    m_iconName = iconName;
    m_glyph = materialIconCodepoint(iconName);
    m_iconSize = iconSize;
    m_iconColour = iconColour;
    m_fill = fill;
    m_radius = radius;
    // The side is rounded to whole pixels and fixed both ways, so no layout can stretch the tile.
    const int px = int(std::lround(side));
    setFixedSize(px, px);
    update();
}

void TutorialIconTile::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The default fill is fully transparent, which skips the square and draws only the icon.
    if (m_fill.alpha() > 0) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(m_fill);
        painter.drawRoundedRect(QRectF(rect()), m_radius, m_radius);
    }
    if (m_glyph != 0) {
        paintMaterialIcon(painter, QRectF(rect()), m_glyph, m_iconColour, m_iconSize);
    }
}
