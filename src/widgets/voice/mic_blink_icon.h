#pragma once

#include "widgets/kit/animation_driver.h"

#include <QColor>
#include <QWidget>

// A microphone (or any) icon that can blink: while blinking its opacity runs from 0.45
// to 1.0 and back, 900 ms each way, on an ease-in-out curve; otherwise it is steady at
// full opacity.
class MicBlinkIcon : public QWidget {
    Q_OBJECT
public:
    MicBlinkIcon(char16_t icon, const QColor& color, bool blinking, double size, QWidget* parent = nullptr);
    ~MicBlinkIcon() override;

    void setIcon(char16_t icon);
    void setColor(const QColor& color);
    // A change restarts or stops the blink; the same value changes nothing.
    void setBlinking(bool blinking);
    void setIconSize(double size);

    char16_t icon() const { return m_icon; }
    QColor color() const { return m_color; }
    bool blinking() const { return m_blinking; }
    double iconSize() const { return m_size; }
    // The opacity the icon is drawn at now.
    double paintedOpacity() const;
    bool isAnimating() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void syncAnimation();

    char16_t m_icon;
    QColor m_color;
    bool m_blinking;
    double m_size;
    AnimationDriver::Id m_controller = 0;
    double m_opacity = 1.0;
};
