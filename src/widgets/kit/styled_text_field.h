#pragma once

#include <QString>
#include <QWidget>

class QLineEdit;

// The home screen's one-line text field: bold dark text on white at 70 %, a dark
// outline (thicker while focused) and a label that floats onto the outline once the
// field has focus or text. The caller reads and writes the text through lineEdit().
class StyledTextField : public QWidget {
    Q_OBJECT
public:
    explicit StyledTextField(const QString& label, double scale = 1.0, QWidget* parent = nullptr);

    QLineEdit* lineEdit() const { return m_edit; }
    void setLabel(const QString& label);
    const QString& label() const { return m_label; }
    void setScale(double scale);
    double scale() const { return m_scale; }
    // Whether the label sits on the outline (focus or text) rather than inside.
    bool labelFloats() const;
    double outlineWidth() const;
    // The width the field needs to show its label whole: the resting label (the larger
    // one) with the inner padding on both sides.
    double labelRoom() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    void applyScale();

    QLineEdit* m_edit;
    QString m_label;
    double m_scale;
};
