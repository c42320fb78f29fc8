#pragma once

#include "models/game_models.h"

#include <QCoroTask>
#include <QList>
#include <QWidget>

#include <memory>
#include <optional>

struct ActivationPayment;
struct ActivationChoices;
struct ActivationView;
class DiamondDragSource;
class ActivationPearlSlot;
class DraggablePeekDialog;
class ElidedLabel;
class QPushButton;
class QVBoxLayout;
class DiamondCardStack;

// What the activation dialog closes with (the payment is an immutable record, so it
// travels by pointer).
using ActivationPaymentPtr = std::shared_ptr<const ActivationPayment>;

// The payment for activating a portal character: the user picks pearls of the hand, may
// drag diamonds onto pearls to shift a value by one, sees at once whether the choice pays
// the cost, picks the pearl to reclaim for "reclaimPearl", and presses Activate. Opened
// not dismissible; Cancel closes it without a result.
class ActivationDialogBody : public QWidget {
    Q_OBJECT
public:
    ActivationDialogBody(CharacterPtr card, PlayerPtr player, RoomPtr room, std::optional<QString> hint,
                         const QSize& window, QWidget* parent = nullptr);
    ~ActivationDialogBody() override;

    const ActivationChoices& choices() const { return *m_choices; }
    const ActivationView& view() const { return *m_view; }
    QPushButton* activateButton() const { return m_activate; }
    QPushButton* cancelButton() const { return m_cancel; }
    // The hand pearl's slot (a drop target), by pearl id.
    ActivationPearlSlot* pearlSlot(int pearlId) const;
    DiamondDragSource* diamondSource() const { return m_diamonds; }
    QString statusText() const;
    QString diamondsLineText() const;
    // The tiles of the reclaim picker now shown (empty when it is hidden).
    QList<QWidget*> reclaimTiles() const;

    void tapPearl(int pearlId);
    void dropDiamondOn(int pearlId);
    void pickReclaim(int pearlId);
    // Rebuilds the body for a window of this size (its scale, a narrow layout), keeping
    // the selection, the diamonds dropped and the reclaim pick.
    void setWindow(const QSize& window);

private:
    void refresh();
    void rebuildReclaimPicker();

    CharacterPtr m_card;
    PlayerPtr m_player;
    RoomPtr m_room;
    std::optional<QString> m_hint;
    double m_s = 1.0;
    bool m_narrow = false;
    // Kept behind pointers so that this header needs no payment types.
    std::unique_ptr<ActivationChoices> m_choices;
    std::unique_ptr<ActivationView> m_view;
    QString m_costLabel;

    QList<ActivationPearlSlot*> m_slots;
    DiamondDragSource* m_diamonds = nullptr;
    ElidedLabel* m_diamondsLine = nullptr;
    ElidedLabel* m_status = nullptr;
    QWidget* m_reclaim = nullptr;
    QList<QWidget*> m_reclaimTiles;
    QPushButton* m_activate = nullptr;
    QPushButton* m_cancel = nullptr;
    QWidget* m_content = nullptr;
    QVBoxLayout* m_column = nullptr;
};

// The dialog's panel for a window of `window` size.
DraggablePeekDialog* buildActivationDialog(const CharacterPtr& card, const PlayerPtr& player,
                                           const RoomPtr& room, const std::optional<QString>& hint,
                                           const QSize& window);

// Opens the dialog over the window of `context`: the payment on Activate, none on Cancel.
QCoro::Task<std::optional<ActivationPaymentPtr>>
showActivationDialog(QWidget* context, CharacterPtr card, PlayerPtr player, RoomPtr room,
                     std::optional<QString> hint = std::nullopt);

// A hand pearl of the dialog with its badges; a diamond dropped on it shifts its value.
class ActivationPearlSlot : public QWidget {
    Q_OBJECT
public:
    ActivationPearlSlot(PearlPtr pearl, double tileWidth, double scale, std::function<void()> onTap,
                        QWidget* parent = nullptr);
    const PearlPtr& pearl() const { return m_pearl; }
    QWidget* tile() const { return m_tile; }
    void setState(bool selected, int step, bool eight, bool any);
    int step() const { return m_step; }
    bool showsEight() const { return m_eight; }
    bool showsAny() const { return m_any; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    PearlPtr m_pearl;
    double m_s;
    QWidget* m_tile;
    QWidget* m_badges;
    int m_step = 0;
    bool m_eight = false;
    bool m_any = false;
    friend class PearlBadges;
};

// The draggable stack of the diamonds left to spend: a press and a drag onto a hand pearl
// drops one diamond there. The feedback follows the pointer above the window.
class DiamondDragSource : public QWidget {
    Q_OBJECT
public:
    DiamondDragSource(double scale, std::function<void(ActivationPearlSlot*)> onDrop,
                      QWidget* parent = nullptr);
    void setCount(int count);
    int count() const { return m_count; }
    // The floating feedback while a drag runs (nullptr otherwise).
    QWidget* feedback() const { return m_feedback; }

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void moveFeedback(const QPointF& global);
    void endDrag();

    double m_s;
    std::function<void(ActivationPearlSlot*)> m_onDrop = {};
    DiamondCardStack* m_stack;
    int m_count = 0;
    QWidget* m_feedback = nullptr;
    QPointF m_anchor;
};

// The feedback of a dragged diamond stack: the stack at card width 31 enlarged by
// 1.8 × scale, at 80 % opacity.
QPixmap diamondDragPixmap(int count, double scale, double devicePixelRatio);
