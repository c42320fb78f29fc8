#include "widgets/frame/chat_button.h"

#include "widgets/kit/fonts.h"
#include "widgets/kit/icons.h"

#include <QPainter>

#include <algorithm>

namespace {
constexpr int kBadgeRoom = 8; // space beside the button for the badge
}

ChatButton::ChatButton(QWidget* parent) : QAbstractButton(parent)
{
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::NoFocus);
    resize(sizeHint());
}

void ChatButton::setLobby(bool lobby)
{
    if (lobby == m_lobby)
        return;
    m_lobby = lobby;
    update();
}

void ChatButton::setUnread(int count)
{
    count = std::clamp(count, 0, 99);
    if (count == m_unread)
        return;
    m_unread = count;
    update();
}

QSize ChatButton::sizeHint() const
{
    return {kSize + kBadgeRoom, kSize + kBadgeRoom};
}

void ChatButton::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF circle(0, kBadgeRoom, kSize, kSize);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor::fromRgba(kBackground));
    p.drawEllipse(circle);
    const char16_t icon = m_lobby ? MaterialIcon::chatBubble : materialIconCodepoint(QStringLiteral("menu"));
    paintMaterialIcon(p, circle, icon ? icon : MaterialIcon::chatBubble, QColor::fromRgba(kForeground), 22);
    if (m_unread <= 0)
        return;
    const QString text = QString::number(m_unread);
    QFont font = appFont(11, 700);
    const double w = std::max(18.0, QFontMetricsF(font).horizontalAdvance(text) + 8);
    const QRectF badge(kSize + kBadgeRoom - w, 0, w, 18);
    p.setBrush(QColor::fromRgba(0xFFD94B3D));
    p.drawRoundedRect(badge, 9, 9);
    p.setPen(Qt::white);
    p.setFont(font);
    p.drawText(badge, Qt::AlignCenter, text);
}
