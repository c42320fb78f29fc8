/*
 * Paints the round chat button and computes where it sits in a page, and keeps scrolling lists
 * from ending under it. keepListsClearOfChatButton adds bottom content margin to each scroll area
 * whose viewport the button overlaps. It records the amount in a dynamic property on the content,
 * so a later call first removes exactly what it added and never counts it twice.
 */
#include "widgets/frame/chat_button.h"

#include "widgets/kit/icons.h"

#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QVariant>

#include <algorithm>

namespace {
// The room given to a scroll area's content, to take back exactly that much later.
constexpr char kReserveProperty[] = "chatButtonReserve";
} // namespace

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
    // During a game the "menu" codepoint is looked up by name. If the lookup yields 0, the chat
    // bubble is drawn instead.
    const char16_t icon = m_lobby ? MaterialIcon::chatBubble : materialIconCodepoint(QStringLiteral("menu"));
    paintMaterialIcon(p, circle, icon ? icon : MaterialIcon::chatBubble, QColor::fromRgba(kForeground), 22);
}

QRect chatButtonGeometry(const QSize& page, const QSize& button)
{
    // For a 400×800 page and a 40×40 button, the top-left corner is (344, 744).
    return QRect(QPoint(page.width() - button.width() - kChatButtonMargin,
                        page.height() - button.height() - kChatButtonMargin),
                 button);
}

int chatButtonEndReserve(const QRect& viewport, const QRect& button)
{
    if (button.isEmpty() || !viewport.intersects(button))
        return 0;
    // QRect::bottom is inclusive, hence the +1. With a viewport bottom of 799 and a button top of
    // 744, the reserve is 799−744+1+8 = 64.
    return viewport.bottom() - button.top() + 1 + kChatButtonListGap;
}

void keepListsClearOfChatButton(QWidget* body, const QRect& button)
{
    if (!body)
        return;
    for (QScrollArea* area : body->findChildren<QScrollArea*>()) {
        QWidget* content = area->widget();
        if (!content)
            continue;
        const QWidget* viewport = area->viewport();
        const QRect inBody(viewport->mapTo(body, QPoint(0, 0)), viewport->size());
        // A hidden area gets a reserve of 0, so any room it was given earlier is taken back.
        const int reserve = area->isVisibleTo(body) ? chatButtonEndReserve(inBody, button) : 0;
        const int before = content->property(kReserveProperty).toInt();
        if (reserve == before)
            continue;
        QMargins margins = content->contentsMargins();
        // The previous reserve is subtracted before the new one is added, which keeps the margin
        // the content had of its own. The result is clamped at 0.
        margins.setBottom(std::max(0, margins.bottom() - before + reserve));
        content->setContentsMargins(margins);
        content->setProperty(kReserveProperty, reserve);
        // A content sized by the area grows with its layout; one sized by hand takes it here.
        if (!area->widgetResizable())
            content->adjustSize();
    }
}
