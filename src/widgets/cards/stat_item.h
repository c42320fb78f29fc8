#pragma once

#include <QColor>
#include <QWidget>

// An icon over a label and a value (a player's score, hand and diamonds).
class StatItem : public QWidget {
    Q_OBJECT
public:
    struct Props {
        QString label = {};
        QString value = {};
        char16_t icon = 0; // a Material icon
        QColor iconColor = {};
        double scale = 1.0;
    };

    explicit StatItem(Props props, QWidget* parent = nullptr);
    void setProps(Props props);
    const Props& props() const { return m_props; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Props m_props;
};
