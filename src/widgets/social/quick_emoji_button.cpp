/*
 * Draws one emoji of the quick strip as a chip-styled pill, darkened while pressed, with the emoji
 * centred in the colour emoji font. The pill's width is measured once from the emoji's advance and
 * cached, so repeated layout queries do not measure again.
 */
#include "widgets/social/quick_emoji_button.h"

#include "widgets/kit/choice_chip.h"
#include "widgets/kit/fonts.h"
#include "widgets/kit/shaped_line.h"

#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

namespace {
constexpr double kPadH = 12;
} // namespace

QuickEmojiButton::QuickEmojiButton(const QString& emoji, QWidget* parent)
    : QAbstractButton(parent), m_emoji(emoji)
{
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAccessibleName(emoji);
}

QSize QuickEmojiButton::sizeHint() const
{
    // The width is the emoji's advance plus kPadH on each side, rounded up. For example, an
    // advance of 22.4 gives 22.4 + 24 = 46.4, so the pill is 47 wide and kHeight (34) tall.
    if (m_size.isEmpty()) {
        const QFontMetricsF metrics(colourEmojiFont(kGlyphSize));
        m_size = QSize(int(std::ceil(metrics.horizontalAdvance(m_emoji) + 2 * kPadH)), kHeight);
    }
    return m_size;
}

void QuickEmojiButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    const ChipStyle style;
    // A pressed button swaps the chip fill for a slightly darker one (darker(108)). The border
    // stays the same.
    paintChipPill(painter, QRectF(rect()), isDown() ? style.fill.darker(108) : style.fill, style.border,
                  style.borderWidth);
    painter.setFont(colourEmojiFont(kGlyphSize));
    painter.setPen(style.text);
    drawShapedText(painter, QRectF(rect()), Qt::AlignCenter, m_emoji);
}
