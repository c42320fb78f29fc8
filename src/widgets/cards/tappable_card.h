#pragma once

#include <QWidget>

#include <functional>

// The pointer behaviour every card view shares: a tap runs the tap action, a press held
// for kLongPressMs runs the long-press action, and the press shows a dark wash while it
// is held. A card without a tap action lets a short tap through to the view under it (an
// opponent's panel opens the player's details), and a card with neither action ignores
// the pointer. Cards are pictures, so the dialog frame never starts a drag on one.
class TappableCard : public QWidget {
    Q_OBJECT
public:
    static constexpr int kLongPressMs = 500;

    explicit TappableCard(QWidget* parent = nullptr);

    bool isPressed() const { return m_pressed; }
    bool hasTapAction() const { return bool(m_onTap); }
    bool hasLongPressAction() const { return bool(m_onLongPress); }

protected:
    // Set by the views from their props on every update.
    void setActions(std::function<void()> onTap, std::function<void()> onLongPress);

    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    void cancelPress();
    void passTapToParent(const QPointF& local);

    std::function<void()> m_onTap = {};
    std::function<void()> m_onLongPress = {};
    bool m_pressed = false;
    bool m_longPressFired = false;
    quint64 m_longPressTimer = 0;
    QPointF m_pressPoint;
};
