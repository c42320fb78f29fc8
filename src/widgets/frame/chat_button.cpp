#include "widgets/frame/chat_button.h"

#include "widgets/kit/icons.h"

#include <QPainter>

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

QSize ChatButton::sizeHint() const
{
    return {kSize, kSize};
}

void ChatButton::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF circle(rect());
    p.setPen(Qt::NoPen);
    p.setBrush(QColor::fromRgba(kBackground));
    p.drawEllipse(circle);
    const char16_t icon = m_lobby ? MaterialIcon::chatBubble : materialIconCodepoint(QStringLiteral("menu"));
    paintMaterialIcon(p, circle, icon ? icon : MaterialIcon::chatBubble, QColor::fromRgba(kForeground), 22);
}
