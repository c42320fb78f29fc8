#pragma once

#include <QAbstractButton>
#include <QColor>

class QPainter;

// The program's one switch look, for every on/off switch: a rounded track, green when on
// with the knob at its right end, the pale off track with the knob at its left end. The
// knob is white unless the switch's own place names another colour for it when on; a
// disabled switch is drawn faded.
void paintToggleSwitch(QPainter& painter, const QRectF& track, bool on, bool enabled,
                       const QColor& knobOn = Qt::white);

// An on/off switch in that look. A tap toggles it and emits toggled(bool).
class ToggleSwitch : public QAbstractButton {
    Q_OBJECT
public:
    explicit ToggleSwitch(QWidget* parent = nullptr);

    QSize sizeHint() const override { return QSize(46, 26); }

protected:
    void paintEvent(QPaintEvent* event) override;
};
