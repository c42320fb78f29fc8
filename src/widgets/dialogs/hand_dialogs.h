#pragma once

#include "models/game_models.h"

#include <QCoroTask>
#include <QList>
#include <QSet>
#include <QWidget>

#include <functional>
#include <optional>

class ElidedLabel;
class QPushButton;
class HandPearlTile;

// The grid of a hand in the hand-limit and redraw dialogs: columns and tile width for an
// available width (an unbounded width takes the window width less 56).
struct HandGridMetrics {
    int columns = {};
    double tileWidth = {};
};
HandGridMetrics handGridMetrics(double availableWidth, double scale, int pearlCount);

// The hand as selectable tiles in a framed translucent box, wrapping and centred.
class SelectableHandPearlGrid : public QWidget {
    Q_OBJECT
public:
    SelectableHandPearlGrid(QList<PearlPtr> hand, double scale, std::function<void(int)> onToggle,
                            QWidget* parent = nullptr);
    void setSelected(const QList<int>& selected);
    HandPearlTile* tile(int pearlId) const;
    double tileWidth() const { return m_tileWidth; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void layoutTiles(int width);

    QList<PearlPtr> m_hand;
    double m_s;
    QList<HandPearlTile*> m_tiles;
    double m_tileWidth = 0;
};

// Which texts the counters and messages read.
QString handLimitMessage(int handSize, int limit);
QString handLimitCounter(int selected, int excess);
bool handLimitCanDiscard(int handSize, int limit, int selected);
QString redrawCounter(int selected);

// Pick the pearls to throw away when the hand is over its limit; closes with the chosen
// ids in the order chosen (only through its one button).
class HandLimitDiscardDialog : public QWidget {
    Q_OBJECT
public:
    HandLimitDiscardDialog(PlayerPtr player, const QSize& window, QWidget* parent = nullptr);
    QPushButton* discardButton() const { return m_button; }
    SelectableHandPearlGrid* grid() const { return m_grid; }
    QString counterText() const;
    QColor counterColor() const;
    void toggle(int pearlId);
    const QList<int>& selection() const { return m_selection; }
    // Rebuilds the body for a window of this size (its scale), keeping the selection.
    void setWindow(const QSize& window);

private:
    void refresh();
    PlayerPtr m_player;
    QList<int> m_selection;
    QWidget* m_body = nullptr;
    SelectableHandPearlGrid* m_grid = nullptr;
    ElidedLabel* m_counter = nullptr;
    QPushButton* m_button = nullptr;
};

// Pick pearls to replace after the turn ("redrawAfterTurn"): the ids, or an empty list to
// end the turn without replacing.
class GrimReaperRedrawDialog : public QWidget {
    Q_OBJECT
public:
    GrimReaperRedrawDialog(PlayerPtr player, const QSize& window, QWidget* parent = nullptr);
    QPushButton* declineButton() const { return m_decline; }
    QPushButton* replaceButton() const { return m_replace; }
    SelectableHandPearlGrid* grid() const { return m_grid; }
    QString counterText() const;
    void toggle(int pearlId);
    // Rebuilds the body for a window of this size (its scale), keeping the selection.
    void setWindow(const QSize& window);

private:
    void refresh();
    PlayerPtr m_player;
    QList<int> m_selection;
    QWidget* m_body = nullptr;
    SelectableHandPearlGrid* m_grid = nullptr;
    ElidedLabel* m_counter = nullptr;
    QPushButton* m_decline = nullptr;
    QPushButton* m_replace = nullptr;
};

QCoro::Task<std::optional<QList<int>>> showHandLimitDiscardDialog(QWidget* context, PlayerPtr player);
QCoro::Task<std::optional<QList<int>>> showGrimReaperRedrawDialog(QWidget* context, PlayerPtr player);
// Replace the whole hand ("redrawAllAtTurnEnd")? True or false; none when closed otherwise.
QCoro::Task<std::optional<bool>> showRedrawAllConfirmDialog(QWidget* context);
