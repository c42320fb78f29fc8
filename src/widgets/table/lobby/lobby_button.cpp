/*
 * Paints and drives a clickable widget with an optional icon and an optional label, centred on a
 * rounded or circular fill. The stored action also serves as the enabled state: setAction swaps
 * the cursor, paintEvent greys the colours while it is empty, and the mouse handlers arm a press
 * only while one is set. A left press sets m_pressed and paints a dark wash. The release clears it
 * and calls click only if the pointer is still inside. sizeHint measures padding, icon, gap and
 * label, and paintEvent shrinks or elides the label when the widget ends up narrower.
 */
#include "widgets/table/lobby/lobby_button.h"

#include "widgets/kit/fonts.h"
#include "widgets/kit/icons.h"
#include "widgets/kit/painters.h"
#include "widgets/kit/palette.h"

#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>

#include <cmath>

LobbyButton::LobbyButton(char16_t icon, QString label, LobbyButtonStyle style, QWidget* parent)
    : QWidget(parent), m_icon(icon), m_label(std::move(label)), m_style(style)
{
    // With WA_Hover Qt repaints the widget when the pointer enters or leaves it.
    setAttribute(Qt::WA_Hover);
}

void LobbyButton::setIcon(char16_t icon)
{
    // An unchanged code point returns before any repaint is scheduled.
    if (icon == m_icon)
        return;
    m_icon = icon;
    update();
}

void LobbyButton::setLabel(const QString& label)
{
    if (label == m_label)
        return;
    m_label = label;
    // sizeHint depends on the label's width, so the layout is asked to query it again.
    updateGeometry();
    update();
}

void LobbyButton::setStyle(const LobbyButtonStyle& style)
{
    // There is no equality check, so every call relayouts and repaints; padding, sizes and font
    // all feed sizeHint.
    m_style = style;
    updateGeometry();
    update();
}

void LobbyButton::setAction(std::function<void()> action)
{
    // The cursor is reset on every call, but a repaint happens only when the enabled state flips;
    // swapping one action for another looks the same.
    const bool was = bool(m_action);
    m_action = std::move(action);
    setCursor(m_action ? Qt::PointingHandCursor : Qt::ArrowCursor);
    if (was != bool(m_action))
        update();
}

void LobbyButton::click()
{
    if (m_action) {
        // The action may replace this button's props (and its action) while it runs.
        const std::function<void()> action = m_action;
        action();
    }
}

QSize LobbyButton::sizeHint() const
{
    // Example with the default style, an icon and a label 50 wide: 24 padding + 20 icon + 50 + 8
    // gap = 102. The 8 is added only when both an icon and a label exist.
    double w = 2 * m_style.padding;
    if (m_icon != 0)
        w += m_style.iconSize;
    if (!m_label.isEmpty()) {
        const QFontMetricsF fm(appFont(m_style.fontSize, m_style.weight));
        w += fm.horizontalAdvance(m_label) + (m_icon != 0 ? 8 : 0);
    }
    // Defaults give max(40, 20 + 8) = 40. A round button returns a square of this height and
    // ignores the label width.
    const double h = std::max(m_style.minHeight, m_style.iconSize + m_style.iconRoom);
    if (m_style.round)
        return QSize(int(std::ceil(h)), int(std::ceil(h)));
    return QSize(int(std::ceil(w)), int(std::ceil(h)));
}

QSize LobbyButton::minimumSizeHint() const
{
    const QSize hint = sizeHint();
    if (m_style.round)
        return hint;
    // A non-round button may shrink until only padding and icon size remain, e.g. 20 + 24 = 44 by
    // default. iconSize counts here even without an icon, and paintEvent copes by shrinking or
    // eliding the label.
    return QSize(int(std::ceil(m_style.iconSize + 2 * m_style.padding)), hint.height());
}

void LobbyButton::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const bool enabled = bool(m_action);
    QColor fill = m_style.fill;
    QColor text = m_style.text;
    QColor border = m_style.border;
    // Explicit disabled colours win when valid. Otherwise the alpha is scaled, so an opaque fill
    // drops to 0.35 and the text to 0.4. The border is always scaled to 0.4.
    if (!enabled) {
        fill =
            m_style.disabledFill.isValid() ? m_style.disabledFill : withOpacity(fill, fill.alphaF() * 0.35);
        text = m_style.disabledText.isValid() ? m_style.disabledText : withOpacity(text, text.alphaF() * 0.4);
        border = withOpacity(border, border.alphaF() * 0.4);
    }
    QRectF box = QRectF(rect());
    // The largest centred square keeps a round button circular in a non-square rect; its radius is
    // then half the side.
    if (m_style.round) {
        const double side = std::min(box.width(), box.height());
        box = QRectF(box.center().x() - side / 2, box.center().y() - side / 2, side, side);
    }
    const double radius = m_style.round ? box.height() / 2 : m_style.radius;
    // The pen is centred on the path, so insetting by half its width keeps the stroke inside the
    // widget.
    const double inset = m_style.borderWidth / 2;
    p.setPen(m_style.borderWidth > 0 && border.alpha() > 0 ? QPen(border, m_style.borderWidth) : Qt::NoPen);
    p.setBrush(fill);
    p.drawRoundedRect(box.adjusted(inset, inset, -inset, -inset), radius, radius);
    // The press wash covers the full, uninset box over the fill and border.
    if (m_pressed && enabled) {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor::fromRgba(Palette::shade(36)));
        p.drawRoundedRect(box, radius, radius);
    }

    const double gap = (m_icon != 0 && !m_label.isEmpty()) ? 8 : 0;
    // The room left for the label is clamped at zero, so a very narrow button elides the label to
    // nothing rather than passing a negative width.
    const double available =
        std::max(0.0, box.width() - 2 * m_style.padding - (m_icon != 0 ? m_style.iconSize : 0) - gap);
    // A label that does not fit first gets a smaller font (down to 80 %), then an ellipsis.
    QFont font = appFont(m_style.fontSize, m_style.weight);
    const double natural = QFontMetricsF(font).horizontalAdvance(m_label);
    // Example: available 80, natural 100 gives 0.97 × 0.8 = 0.776, which is clamped to 0.8, so 14
    // becomes 11.2 before eliding. The natural > 0 check avoids dividing by zero for an empty
    // label.
    if (natural > available && natural > 0)
        setLogicalPixelSize(font, m_style.fontSize * std::max(0.8, 0.97 * available / natural));
    const QFontMetricsF fm(font);
    const QString label = fm.elidedText(m_label, Qt::ElideRight, available);
    const double labelWidth = label.isEmpty() ? 0 : fm.horizontalAdvance(label);
    const double contentWidth = (m_icon != 0 ? m_style.iconSize : 0) + gap + labelWidth;
    // Icon, gap and label are centred horizontally as one block.
    double x = box.center().x() - contentWidth / 2;
    if (m_icon != 0) {
        paintMaterialIcon(
            p, QRectF(x, box.center().y() - m_style.iconSize / 2, m_style.iconSize, m_style.iconSize), m_icon,
            text, m_style.iconSize);
        x += m_style.iconSize + gap;
    }
    if (!label.isEmpty()) {
        p.setFont(font);
        p.setPen(text);
        p.drawText(QRectF(x, box.top(), labelWidth + 1, box.height()), Qt::AlignVCenter | Qt::AlignLeft,
                   label);
    }
}

void LobbyButton::mousePressEvent(QMouseEvent* event)
{
    // Ignored presses pass to the parent; a disabled button or another mouse button never sets
    // m_pressed.
    if (!m_action || event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    m_pressed = true;
    update();
    event->accept();
}

void LobbyButton::mouseReleaseEvent(QMouseEvent* event)
{
    // A release without an accepted press on this button is left for the parent.
    if (!m_pressed) {
        event->ignore();
        return;
    }
    m_pressed = false;
    update();
    event->accept();
    // Dragging out before releasing clears the press without clicking.
    if (rect().contains(event->position().toPoint()))
        click();
}
