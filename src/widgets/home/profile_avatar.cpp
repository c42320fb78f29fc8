/*
 * Draws the round avatar (photo or text) with its inbox badges, and turns a left click into the
 * tap callback while the badge rules allow a tap. setProps stores the props, then refreshes the
 * cursor, the size hint and the painting. paintEvent asks the web-image loader for the photo on
 * every paint and repaints when it arrives. The widget is the avatar's square plus fixed overhangs
 * on the top, right and bottom, where the badges may stand.
 */
#include "widgets/home/profile_avatar.h"

#include "widgets/home/home_screen_rules.h"
#include "widgets/home/home_web_image.h"
#include "widgets/kit/fonts.h"
#include "widgets/kit/icons.h"
#include "widgets/kit/painters.h"
#include "widgets/kit/palette.h"

#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>

#include <cmath>

namespace {
// Sizes at scale 1; paint and layout multiply them by the props' scale.
constexpr double kRadius = 20;
constexpr double kSide = 40;
const QColor kDisc = QColor::fromRgba(Palette::tan);
const QColor kInitial = QColor::fromRgba(Palette::ink);
const QColor kMailFill = QColor::fromRgba(Palette::midBrown);
const QColor kPillFill = QColor::fromRgba(Palette::alertRed);
constexpr double kMailPadding = 3;
constexpr double kMailIcon = 11;
constexpr double kMailBorder = 1.5;
constexpr double kMailOverhang = 2;
constexpr double kPillPadH = 5;
constexpr double kPillPadV = 1;
constexpr double kPillMinWidth = 16;
constexpr double kPillText = 10;
constexpr double kPillLineHeight = 1.1;
constexpr double kPillOverhang = 6;
} // namespace

ProfileAvatar::ProfileAvatar(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("ProfileAvatar"));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAttribute(Qt::WA_NoSystemBackground);
}

void ProfileAvatar::setProps(const Props& props)
{
    m_props = props;
    setCursor(tappable() ? Qt::PointingHandCursor : Qt::ArrowCursor);
    updateGeometry();
    update();
}

// The square starts kOverhangTop down, so the count pill, drawn kPillOverhang above it, still fits
// inside the widget; its left edge is the widget's.
QRectF ProfileAvatar::avatarSquare() const
{
    const double side = kSide * m_props.scale;
    return QRectF(0, kOverhangTop, side, side);
}

bool ProfileAvatar::showsPhotoAddress() const
{
    return isWebImageAddress(m_props.photoUrl);
}

// With a web address the text stays empty, whether the photo has loaded or not.
QString ProfileAvatar::shownText() const
{
    return showsPhotoAddress() ? QString() : profileAvatarText(m_props.playerName);
}

bool ProfileAvatar::tappable() const
{
    return inboxBadgeFor(m_props.receivedNotes, m_props.unreadCount).tappable;
}

// Example at scale 1: the square is 40 wide with its top at 6, so the hint is 40 + 6 = 46 by 46 +
// 2 = 48.
QSize ProfileAvatar::sizeHint() const
{
    const QRectF square = avatarSquare();
    return QSize(int(std::ceil(square.width())) + kOverhangRight,
                 int(std::ceil(square.bottom())) + kOverhangBottom);
}

void ProfileAvatar::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    const double s = m_props.scale;
    const QRectF square = avatarSquare();
    const QRectF disc(square.center() - QPointF(kRadius * s, kRadius * s),
                      QSizeF(2 * kRadius * s, 2 * kRadius * s));

    QImage photo;
    if (showsPhotoAddress()) {
        // The QPointer makes a late ready callback do nothing once the avatar has been deleted.
        QPointer<ProfileAvatar> self(this);
        photo = homeWebImage(m_props.photoUrl, this, [self] {
            if (self) {
                self->update();
            }
        });
    }
    paintAvatar(painter, disc, kDisc, photo, shownText(), kInitial, appFont(kRadius * s * 0.9, 700));

    const InboxBadge badge = inboxBadgeFor(m_props.receivedNotes, m_props.unreadCount);
    if (badge.mailBadge) {
        // Only the icon and the padding scale, not the border; at scale 1 the diameter is 11 + 6 +
        // 3 = 20.
        const double diameter = (kMailIcon + 2 * kMailPadding) * s + 2 * kMailBorder;
        const QRectF circle(square.right() + kMailOverhang - diameter,
                            square.bottom() + kMailOverhang - diameter, diameter, diameter);
        painter.setPen(QPen(Qt::white, kMailBorder));
        painter.setBrush(kMailFill);
        // Inset by half the pen width so the white stroke stays inside the circle.
        painter.drawEllipse(
            circle.adjusted(kMailBorder / 2, kMailBorder / 2, -kMailBorder / 2, -kMailBorder / 2));
        paintMaterialIcon(painter, circle, MaterialIcon::mail, Qt::white, kMailIcon * s);
    }
    if (!badge.countText.isEmpty()) {
        QFont font = appFont(kPillText * s, 900);
        const QFontMetricsF metrics(font);
        const double textHeight = kPillText * s * kPillLineHeight;
        // A short count still gets kPillMinWidth; the extra 2 leaves room for the 1-pixel border
        // on both sides.
        const double width =
            std::max(kPillMinWidth * s, metrics.horizontalAdvance(badge.countText) + 2 * kPillPadH * s + 2);
        const double height = textHeight + 2 * kPillPadV * s + 2;
        const QRectF pill(square.right() + kPillOverhang - width, square.top() - kPillOverhang, width,
                          height);
        painter.setPen(QPen(Qt::white, 1));
        painter.setBrush(kPillFill);
        painter.drawRoundedRect(pill.adjusted(0.5, 0.5, -0.5, -0.5), 20, 20);
        painter.setFont(font);
        painter.setPen(Qt::white);
        painter.drawText(pill, Qt::AlignCenter, badge.countText);
    }
}

void ProfileAvatar::mousePressEvent(QMouseEvent* event)
{
    // Accepting the press lets the release come back to this widget; other presses go on to the
    // base class.
    if (event->button() == Qt::LeftButton && tappable()) {
        event->accept();
        return;
    }
    QWidget::mousePressEvent(event);
}

void ProfileAvatar::mouseReleaseEvent(QMouseEvent* event)
{
    // The tap fires only when the release lands inside the widget, so a press dragged off the
    // avatar does not tap.
    if (event->button() == Qt::LeftButton && tappable() && rect().contains(event->position().toPoint()) &&
        m_onTap) {
        m_onTap();
        return;
    }
    QWidget::mouseReleaseEvent(event);
}
