#pragma once
// The painted buttons of the lobby: an optional icon and an optional label on a rounded
// fill with an optional border, the disabled look, and a press wash. Every lobby button is
// one of these with its own style.

#include <QColor>
#include <QString>
#include <QWidget>

#include <functional>

struct LobbyButtonStyle {
    QColor fill = Qt::transparent;
    QColor text = Qt::black; // label and icon
    QColor border = Qt::transparent;
    double borderWidth = 0;
    double radius = 12;
    double iconSize = 20;
    double fontSize = 14;
    int weight = 700;
    double minHeight = 40;
    double padding = 12;      // left and right
    double iconRoom = 8;      // the least room above and below the icon, both together
    QColor disabledFill = {}; // invalid: the fill at 35 %
    QColor disabledText = {}; // invalid: the text at 40 %
    bool round = false;       // a circle (icon buttons)
};

class LobbyButton : public QWidget {
    Q_OBJECT
public:
    LobbyButton(char16_t icon, QString label, LobbyButtonStyle style, QWidget* parent = nullptr);

    void setIcon(char16_t icon);
    void setLabel(const QString& label);
    void setStyle(const LobbyButtonStyle& style);
    // A button without an action is shown disabled and ignores the pointer.
    void setAction(std::function<void()> action);
    bool isActive() const { return bool(m_action); }
    const QString& label() const { return m_label; }
    char16_t icon() const { return m_icon; }
    const LobbyButtonStyle& buttonStyle() const { return m_style; }

    // Runs the action as a click would (nothing when disabled).
    void click();

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    char16_t m_icon;
    QString m_label;
    LobbyButtonStyle m_style;
    std::function<void()> m_action;
    bool m_pressed = false;
};
