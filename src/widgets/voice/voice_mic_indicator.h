#pragma once

#include "widgets/voice/voice_view_rules.h"

#include <QWidget>

class MicBlinkIcon;

// The microphone mark beside a player's name: the microphone in the active colour while
// that player's microphone is on, else in the inactive colour; it blinks only while
// active and asked to blink.
class VoiceMicIndicator : public QWidget {
    Q_OBJECT
public:
    explicit VoiceMicIndicator(const voice_views::MicMark& mark = voice_views::opponentMark(false, false),
                               QWidget* parent = nullptr);

    // Redraws with a new mark (its `shown` is the caller's to apply).
    void setMark(const voice_views::MicMark& mark);
    const voice_views::MicMark& mark() const { return m_mark; }
    MicBlinkIcon* icon() const { return m_icon; }

    QSize sizeHint() const override;

private:
    voice_views::MicMark m_mark;
    MicBlinkIcon* m_icon;
};
