/*
 * Paints one settings row by hand: an icon at the left, then the label elided to whatever room is
 * left, then an optional red pill badge right after the label's shown text, and a chevron at the
 * right edge unless the row is compact. Both size hints are built from the same paddings, icon
 * size and label font, so a layout can give the row room for its full label and still shrink it
 * down to icon and paddings. Colours switch to red for a destructive row.
 */
#include "widgets/social/settings_action_tile.h"

#include "widgets/kit/fonts.h"
#include "widgets/kit/icons.h"
#include "widgets/kit/palette.h"
#include "widgets/social/social_formats.h"
#include "widgets/social/social_icons.h"

#include <QFontMetricsF>
#include <QPainter>

namespace {
constexpr int kHeight = 50;
constexpr double kIconSize = 22;
constexpr double kPad = 16;
constexpr double kCompactPad = 10;
constexpr double kGap = 14;
constexpr double kCompactGap = 8;
constexpr double kLabelSize = 15;
const QColor kText = QColor::fromRgba(Palette::ink);
const QColor kIcon = QColor::fromRgba(Palette::green);
const QColor kRed = QColor::fromRgba(Palette::errorRed);
} // namespace

SettingsActionTile::SettingsActionTile(Props props, QWidget* parent) : QAbstractButton(parent), m_props(props)
{
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setAccessibleName(m_props.label);
}

QString SettingsActionTile::badgeText() const
{
    return countBadgeText(m_props.badgeCount);
}

QSize SettingsActionTile::sizeHint() const
{
    const QFontMetricsF metrics(appFont(kLabelSize, 600));
    // The preferred width is the full label plus fixed parts: with a 100 px label, 16*2 + 22 + 14
    // + 100 + 40 = 208, at the fixed height of 50.
    return QSize(int(kPad * 2 + kIconSize + kGap + metrics.horizontalAdvance(m_props.label) + 40), kHeight);
}

QSize SettingsActionTile::minimumSizeHint() const
{
    // The minimum drops the gap and the label: 16*2 + 22 + 40 = 94 wide, so a narrow layout can
    // squeeze the label down to an ellipsis.
    return QSize(int(kPad * 2 + kIconSize + 40), kHeight);
}

void SettingsActionTile::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Pressed rows get alpha 36 and hovered rows 14; when both hold, the pressed tint wins.
    if (isDown() || underMouse())
        painter.fillRect(rect(), QColor::fromRgba(Palette::withAlpha(Palette::brown, isDown() ? 36 : 14)));
    const double pad = m_props.compact ? kCompactPad : kPad;
    const double gap = m_props.compact ? kCompactGap : kGap;
    const QColor tint = m_props.destructive ? kRed : kIcon;
    const QColor textColor = m_props.destructive ? kRed : kText;
    double x = pad;
    paintMaterialIcon(painter, QRectF(x, 0, kIconSize, height()), m_props.icon, tint, kIconSize);
    x += kIconSize + gap;

    // The label ends at `right`; the chevron takes 20 px plus a 4 px gap, so with it the label
    // stops 24 px earlier.
    double right = width() - pad;
    if (hasChevron()) {
        paintMaterialIcon(painter, QRectF(right - 20, 0, 20, height()), SocialIcon::chevronRight,
                          QColor::fromRgba(Palette::mutedText), 20);
        right -= 24;
    }
    const QString badge = badgeText();
    const QFont badgeFont = appFont(11, 800);
    const QFontMetricsF badgeMetrics(badgeFont);
    // The pill is at least 20 px wide so short counts stay round; text 9 px wide gives 9 + 12 =
    // 21. An empty badge takes no width.
    const double badgeWidth = badge.isEmpty() ? 0 : qMax(20.0, badgeMetrics.horizontalAdvance(badge) + 12);
    const QFont font = appFont(kLabelSize, 600);
    const QFontMetricsF metrics(font);
    // The badge and its 8 px gap are taken out of the label's room first, so the pill always fits;
    // a row too narrow leaves a room of 0, never negative.
    const double labelRoom = qMax(0.0, right - x - (badge.isEmpty() ? 0 : badgeWidth + 8));
    const QString shown = metrics.elidedText(m_props.label, Qt::ElideRight, labelRoom);
    painter.setFont(font);
    painter.setPen(textColor);
    painter.drawText(QRectF(x, 0, labelRoom + 1, height()), Qt::AlignVCenter | Qt::AlignLeft, shown);
    if (!badge.isEmpty()) {
        // The pill follows the shown, possibly elided, text rather than the right edge, so it sits
        // just after a short label.
        const double bx = x + metrics.horizontalAdvance(shown) + 8;
        // Centred vertically and 20 px tall; corner radius 10 makes its ends fully round.
        const QRectF pill(bx, height() / 2.0 - 10, badgeWidth, 20);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor::fromRgba(Palette::badgeRed));
        painter.drawRoundedRect(pill, 10, 10);
        painter.setFont(badgeFont);
        painter.setPen(Qt::white);
        painter.drawText(pill, Qt::AlignCenter, badge);
    }
}
