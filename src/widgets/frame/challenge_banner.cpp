/*
 * Draws a translucent brown pill with an icon and a localized label, and turns a left press and
 * release inside the pill into a call to the tap callback. The widget is larger than the pill by
 * kShadowMargin on each side so the shadow has room. pillRect is the inner rectangle shared by
 * painting, hit testing and the size hint. The EntryAnimation child supplies opacity and a
 * vertical offset for each frame, and a language change recomputes the size and repaints.
 */
#include "widgets/frame/challenge_banner.h"

#include "l10n/app_localizations.h"
#include "widgets/frame/room_overlays.h"
#include "widgets/kit/fonts.h"
#include "widgets/kit/icons.h"
#include "widgets/kit/painters.h"
#include "widgets/kit/palette.h"

#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>

#include <cmath>

namespace {
constexpr double kPadH = 16;
constexpr double kPadV = 10;
constexpr double kIcon = 18;
constexpr double kGap = 8;
constexpr double kRadius = 20;
const QColor kFill = QColor::fromRgba(Palette::withAlpha(Palette::brown, 0xB8));
const BoxShadow kShadow{QColor::fromRgba(Palette::bannerShadow), QPointF(0, 2), 8, 0};
const LocalizedText kLabel{QStringLiteral("관전자와 대결"), QStringLiteral("Battle spectator"),
                           QStringLiteral("観戦者と対戦"), QStringLiteral("与观战者对战")};
} // namespace

ChallengeSpectatorBanner::ChallengeSpectatorBanner(std::function<void()> onTap, QWidget* parent)
    : QWidget(parent), m_onTap(std::move(onTap)), m_entry(new EntryAnimation(this))
{
    setObjectName(QStringLiteral("ChallengeSpectatorBanner"));
    setAttribute(Qt::WA_NoSystemBackground);
    setAttribute(Qt::WA_Hover);
    setCursor(Qt::PointingHandCursor);
    // The label's width depends on the language, so updateGeometry makes the layout ask for the
    // new sizeHint.
    connect(&LocalizationScope::instance(), &LocalizationScope::changed, this, [this] {
        updateGeometry();
        update();
    });
}

QString ChallengeSpectatorBanner::labelText() const
{
    return pickText(AppLocalizations::of(), kLabel);
}

QRect ChallengeSpectatorBanner::pillRect() const
{
    return rect().adjusted(kShadowMargin, kShadowMargin, -kShadowMargin, -kShadowMargin);
}

QSize ChallengeSpectatorBanner::sizeHint() const
{
    // The width is the padding on both sides, the icon, the gap and the label's advance. For a
    // 100-wide label that is 32+18+8+100 = 158, which becomes 170 once 6 of shadow margin is added
    // on each side.
    const QFontMetricsF metrics(appFont(14, 700));
    const double width = kPadH * 2 + kIcon + kGap + metrics.horizontalAdvance(labelText());
    const double height = kPadV * 2 + std::max(kIcon, metrics.height());
    return QSize(int(std::ceil(width)) + 2 * kShadowMargin, int(std::ceil(height)) + 2 * kShadowMargin);
}

void ChallengeSpectatorBanner::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setOpacity(m_entry->opacity());
    // The translation moves the pill, the ink and the label together, but pillRect is unchanged,
    // so hit testing always uses the resting position.
    painter.translate(0, m_entry->offsetY());
    const QRectF box(pillRect());
    PanelStyle style;
    style.fill = kFill;
    style.radius = kRadius;
    style.shadows = {kShadow};
    paintPanel(painter, box, style);
    // A press shows stronger ink (0.16 white) than a hover (0.08), and the ink follows the pill's
    // rounded shape.
    if (m_pressed || m_hover) {
        // The ink of the tap response.
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(withOpacity(Qt::white, m_pressed ? 0.16 : 0.08));
        painter.drawRoundedRect(box, kRadius, kRadius);
    }
    const QRectF content = box.adjusted(kPadH, kPadV, -kPadH, -kPadV);
    paintMaterialIcon(painter, QRectF(content.left(), content.center().y() - kIcon / 2, kIcon, kIcon),
                      MaterialIcon::sportsKabaddi, Qt::white, kIcon);
    painter.setFont(appFont(14, 700));
    painter.setPen(Qt::white);
    painter.drawText(content.adjusted(kIcon + kGap, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, labelText());
}

void ChallengeSpectatorBanner::mousePressEvent(QMouseEvent* event)
{
    // Presses in the shadow margin or with other buttons are ignored, so they go on to the parent.
    if (event->button() == Qt::LeftButton && pillRect().contains(event->position().toPoint())) {
        m_pressed = true;
        update();
        event->accept();
        return;
    }
    event->ignore();
}

void ChallengeSpectatorBanner::mouseReleaseEvent(QMouseEvent* event)
{
    // A release always clears the pressed state. The callback runs only if the press began in the
    // pill and the release also lands there, so dragging out before releasing cancels the tap.
    const bool wasPressed = m_pressed;
    m_pressed = false;
    update();
    event->accept();
    if (wasPressed && event->button() == Qt::LeftButton && pillRect().contains(event->position().toPoint()) &&
        m_onTap) {
        m_onTap();
    }
}

void ChallengeSpectatorBanner::enterEvent(QEnterEvent* event)
{
    QWidget::enterEvent(event);
    m_hover = true;
    update();
}

void ChallengeSpectatorBanner::leaveEvent(QEvent* event)
{
    QWidget::leaveEvent(event);
    m_hover = false;
    update();
}
