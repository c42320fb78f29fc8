/*
 * Paints the rounded, tinted frame both voice buttons share, and hosts a MicBlinkIcon child
 * centred in it. applyLook is the one entry for state: it stores the look and passes its icon and
 * colour to the child. It also sets the tooltip, the accessible name and the enabled flag, then
 * repaints.
 */
#include "widgets/voice/voice_icon_button.h"

#include "widgets/kit/painters.h"
#include "widgets/voice/mic_blink_icon.h"

#include <QPainter>

using namespace voice_views;

// Starts in the dim, crossed-out look until the owner's first applyLook.
VoiceIconButton::VoiceIconButton(QWidget* parent)
    : QAbstractButton(parent), m_look{kMicOffIcon, kDimWhite, QString(), true},
      m_icon(new MicBlinkIcon(kMicOffIcon, kDimWhite, false, kButtonIconSize, this))
{
    setAttribute(Qt::WA_TranslucentBackground);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
}

void VoiceIconButton::applyLook(const ButtonLook& look)
{
    m_look = look;
    m_icon->setIcon(look.icon);
    m_icon->setColor(look.color);
    setToolTip(look.hint);
    setAccessibleName(look.hint);
    setEnabled(look.enabled);
    update();
}

QSize VoiceIconButton::sizeHint() const
{
    const int side = qCeil(kButtonMinSize);
    return QSize(side, side);
}

void VoiceIconButton::resizeEvent(QResizeEvent*)
{
    const QSize icon = m_icon->size();
    // Centres the icon child, e.g. in a 42-wide button a 22-wide icon goes to x = 10.
    m_icon->move((width() - icon.width()) / 2, (height() - icon.height()) / 2);
}

void VoiceIconButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Insets by half the pen width so the 1.5-wide border stays inside the widget's rect.
    const double inset = kButtonBorderWidth / 2;
    const QRectF box = QRectF(rect()).adjusted(inset, inset, -inset, -inset);
    painter.setPen(QPen(withOpacity(m_look.color, kButtonBorderOpacity), kButtonBorderWidth));
    painter.setBrush(withOpacity(m_look.color, kButtonFillOpacity));
    painter.drawRoundedRect(box, kButtonRadius, kButtonRadius);
}
