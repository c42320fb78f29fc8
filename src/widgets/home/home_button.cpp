/*
 * Implements a painted button whose size and drawing share one content measure: contentSize adds
 * an optional icon glyph, an optional leading picture and the label's text width, and sizeHint
 * wraps that in the look's padding, minimum height and shadow margin. paintEvent lays out the same
 * pieces in the same left-to-right order (glyph, leading picture, gap, label) from a horizontally
 * centred start, so the measure and the drawing must change together. Each setter stores its
 * piece, then asks for new geometry and a repaint. Enter and leave events only repaint, so the
 * hover overlay follows the pointer.
 */
#include "widgets/home/home_button.h"

#include "widgets/kit/icons.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace {
constexpr double kDisabledOpacity = 0.38;
// Alphas of the content colour laid over the shape: the lighter one on hover, the stronger one
// while pressed.
constexpr double kHoverOverlay = 0.08;
constexpr double kPressedOverlay = 0.12;
} // namespace

HomeButton::HomeButton(QWidget* parent) : QAbstractButton(parent)
{
    setCursor(Qt::PointingHandCursor);
    // Asks Qt for paint events as the pointer enters and leaves, which the hover overlay needs.
    setAttribute(Qt::WA_Hover);
    // The height is fixed to sizeHint's height, while the width may follow the layout.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

void HomeButton::setLook(const HomeButtonLook& look)
{
    m_look = look;
    updateGeometry();
    update();
}

void HomeButton::setLeading(LeadingPainter painter, QSizeF size, double gap)
{
    m_leading = std::move(painter);
    m_leadingSize = size;
    m_leadingGap = gap;
    updateGeometry();
    update();
}

void HomeButton::setIconGlyph(char16_t glyph, double pixelSize)
{
    m_glyph = glyph;
    m_glyphSize = pixelSize;
    updateGeometry();
    update();
}

QSizeF HomeButton::contentSize() const
{
    double width = 0;
    double height = 0;
    // A zero glyph means no icon; otherwise the icon takes a square of m_glyphSize.
    if (m_glyph != 0) {
        width = m_glyphSize;
        height = m_glyphSize;
    }
    // A leading picture counts only with both a painter and a non-empty size; paintEvent uses the
    // same test.
    const bool hasLeading = m_leading && !m_leadingSize.isEmpty();
    if (hasLeading) {
        width += m_leadingSize.width();
        height = std::max(height, m_leadingSize.height());
    }
    if (!text().isEmpty()) {
        const QFontMetricsF metrics(m_look.font);
        // The gap is added only between a leading picture and text, never after a glyph alone.
        // Example: picture 20 wide, gap 12, text 80 gives a width of 112.
        width += (hasLeading ? m_leadingGap : 0) + metrics.horizontalAdvance(text());
        height = std::max(height, metrics.height());
    }
    return {width, height};
}

double HomeButton::shadowMargin() const
{
    double margin = 0;
    // Each shadow reaches past the shape by blur plus spread plus its larger offset component, and
    // the farthest one wins. Example: blur 1, spread 0, offset (0, 1) gives 2. No shadows gives 0.
    for (const BoxShadow& shadow : m_look.shadows) {
        margin = std::max(margin, shadow.blurRadius + shadow.spread +
                                      std::max(std::abs(shadow.offset.x()), std::abs(shadow.offset.y())));
    }
    return std::ceil(margin);
}

QSize HomeButton::sizeHint() const
{
    const QSizeF content = contentSize();
    // Doubled because the margin is kept both above and below the shape; the width gets none,
    // which matches paintEvent's flush sides.
    const double margin = 2 * shadowMargin();
    const double width = content.width() + m_look.padding.left() + m_look.padding.right();
    // minHeight bounds the shape alone; the shadow margin is added on top of it.
    const double height =
        std::max(m_look.minHeight, content.height() + m_look.padding.top() + m_look.padding.bottom()) +
        margin;
    return QSize(int(std::ceil(width)), int(std::ceil(height)));
}

QSize HomeButton::minimumSizeHint() const
{
    // A width of 0 lets layouts squeeze the button, since paintEvent elides the label; the height
    // stays the full hint.
    return QSize(0, sizeHint().height());
}

void HomeButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    if (!isEnabled()) {
        painter.setOpacity(kDisabledOpacity);
    }
    // A shadow needs room above and below the shape inside the button's own area; the
    // sides stay flush, so a full-width button lines up with its neighbours.
    const double margin = shadowMargin();
    const QRectF shape = QRectF(rect()).adjusted(0, margin, 0, -margin);
    // Example: with a negative radius and a shape 48 high, the corners get radius 24, which makes
    // a stadium.
    const double radius = m_look.radius < 0 ? shape.height() / 2 : m_look.radius;
    PanelStyle style;
    style.fill = m_look.fill;
    style.border = m_look.border;
    style.borderWidth = m_look.borderWidth;
    style.radius = radius;
    style.shadows = m_look.shadows;
    paintPanel(painter, shape, style);
    // The overlay appears only on an enabled button, and pressing wins over hovering.
    if (isEnabled() && (isDown() || underMouse())) {
        QPainterPath path;
        path.addRoundedRect(shape, radius, radius);
        painter.fillPath(path, withOpacity(m_look.content, isDown() ? kPressedOverlay : kHoverOverlay));
    }

    const QSizeF content = contentSize();
    const QRectF inner = shape.marginsRemoved(m_look.padding);
    // The content is centred in the padded area but never starts left of it. When it is too wide,
    // it starts at the left edge and the label is elided on the right.
    double x = std::max(inner.left(), inner.center().x() - content.width() / 2);
    const double centreY = inner.center().y();
    if (m_glyph != 0) {
        paintMaterialIcon(painter, QRectF(x, centreY - m_glyphSize / 2, m_glyphSize, m_glyphSize), m_glyph,
                          m_look.content, m_glyphSize);
        x += m_glyphSize;
    }
    const bool hasLeading = m_leading && !m_leadingSize.isEmpty();
    if (hasLeading) {
        // save/restore keeps whatever the leading painter changes (pen, brush, transform) from
        // reaching the label's drawing.
        painter.save();
        m_leading(painter, QRectF(QPointF(x, centreY - m_leadingSize.height() / 2), m_leadingSize));
        painter.restore();
        x += m_leadingSize.width() + (text().isEmpty() ? 0 : m_leadingGap);
    }
    if (!text().isEmpty()) {
        painter.setFont(m_look.font);
        painter.setPen(m_look.content);
        // Clamped so a crowded button draws an empty label rather than one with a negative width.
        const double textWidth = std::max(0.0, inner.right() - x);
        painter.drawText(QRectF(x, inner.top(), textWidth, inner.height()), Qt::AlignLeft | Qt::AlignVCenter,
                         QFontMetricsF(m_look.font).elidedText(text(), Qt::ElideRight, textWidth + 0.5));
    }
}

void HomeButton::enterEvent(QEnterEvent* event)
{
    QAbstractButton::enterEvent(event);
    // Repaints at once so the hover overlay shows without waiting for another paint.
    update();
}

void HomeButton::leaveEvent(QEvent* event)
{
    QAbstractButton::leaveEvent(event);
    update();
}
