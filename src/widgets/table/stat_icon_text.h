#pragma once
// A counter of the table (score, diamonds, hand size): an icon and its value in white at
// 70 %, whose value pulses when it changes. The first value does not pulse.

#include "widgets/kit/animation_driver.h"

#include <QColor>
#include <QWidget>

class StatIconText : public QWidget {
    Q_OBJECT
public:
    static constexpr int kPulseMs = 350; // not scaled by the game speed
    static constexpr double kPulsePeak = 1.6;

    struct Props {
        char16_t icon = 0;
        QString text = {};
        QColor color = Qt::white;
        double scale = 1;
        bool flipIcon = false; // the icon drawn upside down
    };

    explicit StatIconText(QWidget* parent = nullptr);
    ~StatIconText() override;
    void setProps(const Props& props);
    const Props& props() const { return m_props; }
    double pulseScale() const { return m_pulse; }
    int pulsesStarted() const { return m_pulses; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Props m_props;
    bool m_hasValue = false;
    double m_pulse = 1;
    int m_pulses = 0;
    AnimationDriver::Id m_animation = 0;
};
