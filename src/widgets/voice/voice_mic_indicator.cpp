/*
 * Shows a MicMark as one MicBlinkIcon in a margin-free layout. setMark carries the size, the
 * colour and the blink to the icon and asks the layout to re-measure; the widget's size hint is
 * the icon's.
 */
#include "widgets/voice/voice_mic_indicator.h"

#include "widgets/voice/mic_blink_icon.h"

#include <QHBoxLayout>

VoiceMicIndicator::VoiceMicIndicator(const voice_views::MicMark& mark, QWidget* parent)
    : QWidget(parent), m_mark(mark),
      m_icon(new MicBlinkIcon(voice_views::kMicIcon, mark.inactiveColor, false, mark.size, this))
{
    setAttribute(Qt::WA_TranslucentBackground);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_icon);
    // Applies the whole mark at once, because the icon was built with only the inactive colour and
    // the size.
    setMark(mark);
}

void VoiceMicIndicator::setMark(const voice_views::MicMark& mark)
{
    m_mark = mark;
    m_icon->setIconSize(mark.size);
    m_icon->setColor(mark.active ? mark.activeColor : mark.inactiveColor);
    m_icon->setBlinking(mark.active && mark.blinking);
    updateGeometry();
}

QSize VoiceMicIndicator::sizeHint() const
{
    return m_icon->sizeHint();
}
