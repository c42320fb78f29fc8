#pragma once

#include "widgets/kit/animation_driver.h"
#include "widgets/kit/palette.h"

#include <QColor>
#include <QWidget>

// An indeterminate circular progress indicator: an arc that turns while the view is
// shown, one cycle every 1333 ms (the animation stops when it is hidden).
class CircularSpinner : public QWidget {
    Q_OBJECT
public:
    explicit CircularSpinner(double diameter = 36, double strokeWidth = 4, QWidget* parent = nullptr);

    void setColor(const QColor& color);
    void setDiameter(double diameter);
    bool isSpinning() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    double m_diameter;
    double m_stroke;
    QColor m_color = QColor::fromRgba(Palette::green);
    AnimationDriver::Id m_animation = 0;
    double m_t = 0; // progress through the cycle, 0..1
};
