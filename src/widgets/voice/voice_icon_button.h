#pragma once

#include "widgets/voice/voice_view_rules.h"

#include <QAbstractButton>

class MicBlinkIcon;

// The look both voice buttons share: at least 42 by 42, corners of 12, filled with the
// state colour at 15 % and bordered with it at 40 % (1.5 wide), a 22 icon in the colour.
class VoiceIconButton : public QAbstractButton {
    Q_OBJECT
public:
    explicit VoiceIconButton(QWidget* parent = nullptr);

    void applyLook(const voice_views::ButtonLook& look);
    const voice_views::ButtonLook& look() const { return m_look; }
    MicBlinkIcon* iconView() const { return m_icon; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    voice_views::ButtonLook m_look;
    MicBlinkIcon* m_icon;
};
