#pragma once
// A counter of the table (score, diamonds, hand size): an icon and its value in white at
// 70 %, whose value pulses when it changes. The first value does not pulse, nor one set
// without its pulse.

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
    // Without `pulse` a new value shows at rest (a state the table jumped to: its pulses would
    // keep the window repainting while it catches up); a running pulse ends there too.
    void setProps(const Props& props, bool pulse = true);
    const Props& props() const { return m_props; }
    double pulseScale() const { return m_pulse; }
    int pulsesStarted() const { return m_pulses; }
    // The icon and the value at rest. The widget is larger: it leaves room for the pulse's
    // peak to the right, above and below, as far as its parent reaches.
    QSize contentSize() const;
    QSize sizeHint() const override;
    // Places the widget so that the content's top-left corner lies at `topLeft` (parent
    // coordinates), and where it lies now.
    void placeContent(QPoint topLeft);
    QRect contentGeometry() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Props m_props;
    bool m_hasValue = false;
    double m_pulse = 1;
    QPoint m_contentOrigin;
    int m_pulses = 0;
    AnimationDriver::Id m_animation = 0;
};

// Where a counter lies whose resting `content` (parent coordinates) stands in `full`, the room
// its pulse grows into: that room as far as it lies inside `parent`, which clips whatever
// reaches beyond it anyway, and never less than the content. A counter near the window's edge
// so stays inside the window.
QRect counterPlaceWithin(const QWidget* parent, const QRect& full, const QRect& content);
