#pragma once
// The small controls of the running board: the action lamps and the Peek and Refresh
// buttons of the decks. They hold no state of their own: each shows what its props say, and
// its owner decides what a press does.

#include <QAbstractButton>
#include <QColor>
#include <QFont>
#include <QPointer>
#include <QRectF>
#include <QWidget>

#include <functional>

// A row of lamps, the first `actionsLeft` of them lit.
class TurnLedIndicator : public QWidget {
    Q_OBJECT
public:
    static constexpr double kLampSize = 14;
    static constexpr double kLampMargin = 3;

    explicit TurnLedIndicator(QWidget* parent = nullptr);
    void setLamps(int actionsLeft, int total);
    int actionsLeft() const { return m_actionsLeft; }
    int total() const { return m_total; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int m_actionsLeft = 0;
    int m_total = 3;
};

class TableButtonShadow;

// A filled button of the table: a rounded box with an elevation shadow and a one-line
// label; without an action it shows the disabled look (faded, no shadow) and takes no press.
// The shadow reaches outside the button's box: a sibling under the button paints it.
class TableFilledButton : public QAbstractButton {
    Q_OBJECT
public:
    struct Look {
        QColor background;
        QColor foreground;
        double elevation = 0;
        double radius = 4;
        double horizontalPadding = 8;
        double height = 32;
        double width = 0; // 0: as wide as its label
        // The label is centred in the box below this (0: in the whole box): a button that
        // straddles a card's edge keeps its label off the card.
        double labelTop = 0;
        QFont font;
        char16_t icon = 0; // leading icon, 0: none
        double iconSize = 0;
        // Disabled colours; invalid: the toolkit's grey disabled look.
        QColor disabledBackground = {};
        QColor disabledForeground = {};
        bool operator==(const Look&) const = default;
    };

    explicit TableFilledButton(QWidget* parent = nullptr);
    ~TableFilledButton() override;
    void setLook(const Look& look);
    const Look& look() const { return m_look; }
    // Empty: disabled.
    void setAction(std::function<void()> action);
    bool hasAction() const { return bool(m_action); }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

    // The shadow under the button, in the button's parent; none without a parent.
    QWidget* shadow() const;

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void placeShadow();

    Look m_look;
    std::function<void()> m_action;
    QPointer<TableButtonShadow> m_shadow;
};

// Where a button's label goes: whole, centred with its icon in the room the padding leaves,
// and shrunk by `scale` (at most 1) when the room is narrower than the label. `textRect`
// is the box the shrunk text takes in the button.
struct TableButtonLabel {
    double scale = 1;
    QRectF iconRect;
    QRectF textRect;
};
TableButtonLabel tableButtonLabel(const TableFilledButton::Look& look, const QString& text, QSizeF box);

// The Peek button on top of the character deck ("Peek").
TableFilledButton::Look peekButtonLook(double scale);
// The Refresh button at the bottom of the pearl deck ("Refresh 4"), `width` wide; its label
// in the half that hangs below the deck.
TableFilledButton::Look refreshButtonLook(double width, double scale);
QString peekButtonText();
QString refreshButtonText();
