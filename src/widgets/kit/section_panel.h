#pragma once

#include <QMargins>
#include <QWidget>

// The rounded cream panel in which the home screen's controls, the lobby panels and
// the catalogue columns are laid out. The child fills it inside an inner padding
// that is not scaled; corners and border scale with `scale`. Texts inside default to
// dark brown unless they set a colour of their own.
class SectionPanel : public QWidget {
    Q_OBJECT
public:
    static constexpr double kPadding = 18;
    static constexpr double kRadius = 28;
    static constexpr double kBorderWidth = 1.5;

    explicit SectionPanel(QWidget* child = nullptr, double padding = kPadding, double scale = 1.0,
                          QWidget* parent = nullptr);

    void setChild(QWidget* child);
    QWidget* child() const { return m_child; }
    void setScale(double scale);
    double scale() const { return m_scale; }
    double cornerRadius() const { return kRadius * m_scale; }
    double borderWidth() const { return kBorderWidth * m_scale; }
    double padding() const { return m_padding; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QWidget* m_child = nullptr;
    double m_padding;
    double m_scale;
};
