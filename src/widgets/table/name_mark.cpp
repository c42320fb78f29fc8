/*
 * Places the microphone mark over a player's name and keeps it current. nameMarkRect puts the
 * mark's right edge 12 past the shown name and its top 4 above the name, clamped to the view.
 * MyVoiceMark owns an indicator inside the host, hidden at first. show records the name, connects
 * to the voice controller's changes, and redraws, and each refresh recomputes both visibility and
 * geometry.
 */
#include "widgets/table/name_mark.h"

#include "services/voice/voice_controller.h"
#include "widgets/kit/elided_label.h"
#include "widgets/voice/voice_mic_indicator.h"
#include "widgets/voice/voice_view_rules.h"

#include <QFontMetricsF>

#include <algorithm>

QRectF nameMarkRect(QPointF nameTopLeft, double shownNameWidth, QSizeF mark, double minTop, double maxRight)
{
    const double end = nameTopLeft.x() + shownNameWidth;
    // With the name at x 100 and 80 shown, the right edge is 192; with maxRight 190 it is 190, so
    // a mark 20 wide starts at 170.
    const double right = std::min(end + 12, maxRight);
    return QRectF(right - mark.width(), std::max(nameTopLeft.y() - 4, minTop), mark.width(), mark.height());
}

MyVoiceMark::MyVoiceMark(QWidget* host)
    : QObject(host), m_host(host),
      m_mic(new VoiceMicIndicator(voice_views::localPlayerMark(false, false, false), host))
{
    m_mic->setObjectName(QString::fromLatin1(kObjectName));
    m_mic->hide();
}

void MyVoiceMark::show(VoiceController* voice, const ElidedLabel* name)
{
    m_name = name;
    follow(voice);
    refresh();
}

void MyVoiceMark::follow(VoiceController* voice)
{
    // Reconnecting the same controller would connect changed a second time. A new controller first
    // drops the old one's connections.
    if (voice == m_voice)
        return;
    if (m_voice)
        disconnect(m_voice, nullptr, this, nullptr);
    m_voice = voice;
    if (m_voice)
        connect(m_voice, &VoiceController::changed, this, &MyVoiceMark::refresh);
}

void MyVoiceMark::refresh()
{
    const VoiceController* voice = m_voice;
    // With no controller the mark is computed as not initialized and muted.
    const voice_views::MicMark mark = voice_views::localPlayerMark(
        voice && voice->initialized(), !voice || voice->muted(), voice && voice->requestPending());
    m_mic->setVisible(mark.shown && m_name);
    if (!mark.shown || !m_name)
        return;
    m_mic->setMark(mark);
    // The name's first line as drawn, cut with its ellipsis when it is.
    const QRect box(m_name->mapTo(m_host, QPoint()), m_name->size());
    // Width of the first visible line as the label's font draws it, never wider than the label's
    // box.
    const double shown = std::min<double>(
        box.width(), QFontMetricsF(m_name->textFont()).horizontalAdvance(m_name->visibleLines().value(0)));
    m_mic->setGeometry(
        nameMarkRect(QPointF(box.topLeft()), shown, QSizeF(m_mic->sizeHint()), 0, m_host->width())
            .toAlignedRect());
    m_mic->raise();
}
