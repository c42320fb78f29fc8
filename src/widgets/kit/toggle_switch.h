#pragma once

#include <QAbstractButton>
#include <QColor>

// An on/off switch: a rounded track with a sliding knob; green when on. A tap toggles it
// and emits toggled(bool).
class ToggleSwitch : public QAbstractButton {
    Q_OBJECT
public:
    explicit ToggleSwitch(QWidget* parent = nullptr);

    QSize sizeHint() const override { return QSize(46, 26); }

protected:
    void paintEvent(QPaintEvent* event) override;
};
