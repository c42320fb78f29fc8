#pragma once
// The card at the bottom of the table that tells the local player what he must settle
// before his turn can end. A tap anywhere on it, like its button, runs the resolve action.

#include "widgets/table/end_of_turn_rules.h"

#include <QWidget>

#include <functional>

class TableFilledButton;

class EndOfTurnPromptCard : public QWidget {
    Q_OBJECT
public:
    static constexpr double kMaxWidth = 360;
    // Room around the card for its shadow; the view is that much larger than the card.
    static constexpr int kShadowMargin = 12;

    explicit EndOfTurnPromptCard(QWidget* parent = nullptr);
    void setCopy(const EndOfTurnPromptCopy& copy);
    const EndOfTurnPromptCopy& copy() const { return m_copy; }
    void setOnResolve(std::function<void()> onResolve) { m_onResolve = std::move(onResolve); }
    TableFilledButton* button() const { return m_button; }
    // The card inside the view.
    QRectF cardRect() const;
    // The view's height for a width (both with the shadow's room).
    int heightForWidth(int width) const override;
    bool hasHeightForWidth() const override { return true; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    void resolve();
    void place();

    EndOfTurnPromptCopy m_copy;
    TableFilledButton* m_button;
    std::function<void()> m_onResolve;
};
