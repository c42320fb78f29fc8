#pragma once
// A counter of another player's panel: an icon and an outlined value that pulse together
// when the value changes (not on the first showing).

#include <QColor>
#include <QString>
#include <QWidget>

class OpponentStatText : public QWidget {
    Q_OBJECT
public:
    struct Props {
        char16_t icon = 0;
        QString text = {};
        QColor color = Qt::white; // the icon's
        double scale = 1.0;
        bool flipIcon = false;
        double pulsePeak = 1.25;
    };

    static constexpr int kPulseMs = 350;

    explicit OpponentStatText(QWidget* parent = nullptr);
    void setProps(Props props);
    const Props& props() const { return m_props; }
    // The value's scale now (1 at rest).
    double pulseScale() const { return m_pulse; }
    bool isPulsing() const { return m_animation != 0; }

    // The counter at rest; the view itself is larger, so the pulse may grow past it (as far
    // as the parent reaches).
    QSize contentSize() const;
    // Puts the counter's resting box with its top-left corner at `topLeft` (parent coordinates).
    void placeContent(QPoint topLeft);
    QRect contentGeometry() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Props m_props;
    bool m_shown = false;
    double m_pulse = 1.0;
    quint64 m_animation = 0;
    QPoint m_contentOrigin; // where the resting box lies inside the view
};

// The counter's scale at progress `t` (0..1) of a pulse up to `peak`: up with the kit's
// ease-out over the first 40 %, back with its ease-in over the rest.
double statPulseScale(double t, double peak);
