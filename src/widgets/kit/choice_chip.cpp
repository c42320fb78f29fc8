/*
 * Draws and sizes selectable pill-shaped chips. paintChipPill draws the rounded outline used by
 * ChoiceChip and by other chip-like views; ChoiceChip stores label, icon, style, font size, height
 * and stretch settings, and its setters call updateGeometry where the measured size can change and
 * update where the look changes. sizeHint measures the label in the same semibold font that
 * paintEvent draws with, so the hint and the drawn text agree. In stretch mode a chip may be
 * narrower than its label, and paintEvent then elides the text to fit.
 */
#include "widgets/kit/choice_chip.h"

#include "widgets/kit/fonts.h"
#include "widgets/kit/icons.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace {
constexpr double kPadH = 14;
constexpr double kIconGap = 6;
} // namespace

void paintChipPill(QPainter& painter, const QRectF& box, const QColor& fill, const QColor& border,
                   double borderWidth)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // Half of a pen lies outside its path, so the rect is shrunk by half the width to keep the
    // border inside box; e.g. width 1.2 on a 34-high box gives a 32.8-high pill with radius 16.4.
    const double inset = borderWidth / 2;
    const QRectF r = box.adjusted(inset, inset, -inset, -inset);
    const double radius = r.height() / 2;
    painter.setBrush(fill);
    // A zero width switches the pen off rather than letting Qt draw its one-pixel cosmetic line.
    painter.setPen(borderWidth > 0 ? QPen(border, borderWidth) : QPen(Qt::NoPen));
    painter.drawRoundedRect(r, radius, radius);
    painter.restore();
}

ChoiceChip::ChoiceChip(const QString& label, QWidget* parent) : QAbstractButton(parent), m_label(label)
{
    setCursor(Qt::PointingHandCursor);
    // Tab focus only, so clicking a chip does not pull keyboard focus from other widgets.
    setFocusPolicy(Qt::TabFocus);
    refreshPolicy();
}

void ChoiceChip::setLabel(const QString& label)
{
    m_label = label;
    updateGeometry();
    update();
}

void ChoiceChip::setSelected(bool selected)
{
    // An unchanged state skips the repaint, so an owner may set every chip on each selection.
    if (m_selected == selected)
        return;
    m_selected = selected;
    update();
}

void ChoiceChip::setChipStyle(const ChipStyle& style)
{
    m_style = style;
    update();
}

void ChoiceChip::setLeadingIcon(std::optional<char16_t> icon)
{
    m_icon = icon;
    updateGeometry();
    update();
}

void ChoiceChip::setPixelSize(double size)
{
    m_pixelSize = size;
    updateGeometry();
    update();
}

void ChoiceChip::setStretch(bool stretch)
{
    m_stretch = stretch;
    refreshPolicy();
}

void ChoiceChip::setChipHeight(int height)
{
    m_height = height;
    // The layout reads the new height through sizeHint; no repaint is asked for here.
    updateGeometry();
}

void ChoiceChip::refreshPolicy()
{
    // Height is always fixed at m_height; horizontally a stretch chip takes its share of the row.
    setSizePolicy(m_stretch ? QSizePolicy::Expanding : QSizePolicy::Fixed, QSizePolicy::Fixed);
    updateGeometry();
}

QSize ChoiceChip::sizeHint() const
{
    const QFontMetricsF metrics(appFont(m_pixelSize, 600));
    // E.g. a label 60 wide gives 60 + 28 = 88; an icon at pixel size 13 adds 13 + 2 + 6 = 21, for
    // 109.
    double width = metrics.horizontalAdvance(m_label) + 2 * kPadH;
    if (m_icon)
        width += m_pixelSize + 2 + kIconGap;
    return QSize(int(std::ceil(width)), m_height);
}

QSize ChoiceChip::minimumSizeHint() const
{
    // A stretch chip may shrink to its padding alone, its label then elided; a fixed chip never
    // goes below its full width.
    return m_stretch ? QSize(int(2 * kPadH), m_height) : sizeHint();
}

void ChoiceChip::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor fill = m_selected ? m_style.selectedFill : m_style.fill;
    const QColor border = m_selected ? m_style.selectedBorder : m_style.border;
    const QColor text = m_selected ? m_style.selectedText : m_style.text;
    QColor shownFill = fill;
    // A pressed chip is drawn about 8% darker.
    if (isDown())
        shownFill = fill.darker(108);
    paintChipPill(painter, QRectF(rect()), shownFill, border, m_style.borderWidth);
    // Set after the pill is drawn, so only the icon and label fade when disabled.
    if (!isEnabled())
        painter.setOpacity(0.5);

    const QFont font = appFont(m_pixelSize, 600);
    const QFontMetricsF metrics(font);
    const double iconWidth = m_icon ? m_pixelSize + 2 + kIconGap : 0;
    // The label gets the width left after padding and icon, never more than it needs; e.g. a
    // 100-wide chip with an icon at size 13 leaves 100 - 28 - 21 = 51.
    const double labelWidth = qMin(metrics.horizontalAdvance(m_label), width() - 2 * kPadH - iconWidth);
    const double contentWidth = iconWidth + labelWidth;
    // Icon and label are centred together as one block.
    double x = (width() - contentWidth) / 2;
    if (m_icon) {
        paintMaterialIcon(painter, QRectF(x, 0, m_pixelSize + 2, height()), *m_icon, text, m_pixelSize + 2);
        x += iconWidth;
    }
    painter.setFont(font);
    painter.setPen(text);
    // Elided and drawn with one pixel of slack, so a label whose measured width just equals
    // labelWidth is not cut by fractional rounding.
    const QString shown = metrics.elidedText(m_label, Qt::ElideRight, labelWidth + 1);
    painter.drawText(QRectF(x, 0, labelWidth + 1, height()), Qt::AlignVCenter | Qt::AlignLeft, shown);
}
