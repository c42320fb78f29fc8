#pragma once

#include "models/game_models.h"
#include "widgets/dialogs/opponent_target_rules.h"

#include <QCoroTask>
#include <QMargins>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class QPushButton;
class QVBoxLayout;
class DraggablePeekDialog;

// Take one pearl from an opponent's hand. The opponent is chosen once (the dialog tells
// the opener through onSelect, so the server reveals that hand) and cannot be changed;
// the pearl can. The opener rebuilds the dialog with each new room (setProps). onSelect
// is called with none after the first frame and then with the chosen opponent; onClose is
// called exactly once, however the dialog goes.
class StealOpponentPearlDialog : public QWidget {
    Q_OBJECT
public:
    struct Props {
        RoomPtr room = {};
        QList<PlayerPtr> opponents = {};
    };
    StealOpponentPearlDialog(Props props, std::function<void(const std::optional<QString>&)> onSelect,
                             std::function<void()> onClose, const QSize& window, const QMargins& safeArea,
                             QWidget* parent = nullptr);
    ~StealOpponentPearlDialog() override;

    void setProps(Props props);
    const std::optional<QString>& chosenOpponent() const { return m_opponent; }
    const std::optional<int>& chosenPearl() const { return m_pearl; }
    QPushButton* confirmButton() const { return m_confirm; }
    double frameWidth() const;
    double frameWidthFor(const QSize& window) const;
    // The measures the body takes from a window of this size, with the choices made so far.
    OpponentDialogLayout layoutFor(const QSize& window) const;
    // The window the dialog is shown in: the body is rebuilt where its measures change,
    // keeping the choices.
    void setWindow(const QSize& window);

    void chooseOpponent(const QString& id);
    void choosePearl(int pearlId);

protected:
    bool event(QEvent* event) override;

private:
    void rebuild();
    void fireClose();
    PlayerPtr selectedOpponent() const;

    Props m_props;
    std::function<void(const std::optional<QString>&)> m_onSelect = {};
    std::function<void()> m_onClose = {};
    QSize m_window;
    QMargins m_safe;
    std::optional<QString> m_opponent;
    std::optional<int> m_pearl;
    std::optional<StealDialogShown> m_shown; // what the tiles were last built from
    QPushButton* m_confirm = nullptr;
    QWidget* m_content = nullptr;
    QVBoxLayout* m_column = nullptr;
    bool m_closeFired = false;
    bool m_started = false;
    QPointer<QObject> m_route;
};

// The opener's handle on an open steal dialog, to pass each new room in.
using StealDialogHandle = std::function<void(StealOpponentPearlDialog*)>;

QCoro::Task<std::optional<PearlStealChoice>>
showStealOpponentPearlDialog(QWidget* context, RoomPtr room, QList<PlayerPtr> opponents,
                             std::function<void(const std::optional<QString>&)> onSelect,
                             std::function<void()> onClose, StealDialogHandle onOpened = {});

// Place a character (from the market or the deck, or the pending card) on an opponent's
// portal.
class GivePortalPlacementDialog : public QWidget {
    Q_OBJECT
public:
    GivePortalPlacementDialog(QList<PlayerPtr> opponents, QList<CharacterPtr> marketCharacters,
                              CharacterPtr pendingPortalCard, const QSize& window, QWidget* parent = nullptr);
    const PlacementChoices& choices() const { return m_choices; }
    QPushButton* confirmButton() const { return m_confirm; }

    void chooseMarket(int slot);
    void chooseDeck();
    void chooseOpponent(const QString& id);
    // Rebuilds the body for a window of this size (its scale), keeping the choices.
    void setWindow(const QSize& window);

private:
    void rebuild();

    QList<PlayerPtr> m_opponents;
    QList<CharacterPtr> m_market;
    CharacterPtr m_pending;
    double m_s;
    PlacementChoices m_choices;
    QPushButton* m_confirm = nullptr;
    QWidget* m_content = nullptr;
    QVBoxLayout* m_column = nullptr;
};

QCoro::Task<std::optional<PortalPlacementChoice>>
showGivePortalPlacementDialog(QWidget* context, QList<PlayerPtr> opponents,
                              QList<CharacterPtr> marketCharacters, CharacterPtr pendingPortalCard = {});

// Discard one character from an opponent's portal: a tap on it decides.
class DiscardPortalCharacterDialog : public QWidget {
    Q_OBJECT
public:
    DiscardPortalCharacterDialog(QList<PlayerPtr> opponents, const QSize& window, const QMargins& safeArea,
                                 QWidget* parent = nullptr);
    double frameWidth() const { return m_frameWidth; }
    double frameWidthFor(const QSize& window) const;
    OpponentDialogLayout layoutFor(const QSize& window) const;
    // The window the dialog is shown in: the cards are rebuilt where their measures change.
    void setWindow(const QSize& window);

private:
    QList<PlayerPtr> m_opponents;
    QMargins m_safe;
    OpponentDialogLayout m_layout;
    double m_frameWidth = 0;
    QWidget* m_content = nullptr;
    QVBoxLayout* m_column = nullptr;
};

QCoro::Task<std::optional<PortalDiscardChoice>> showDiscardPortalCharacterDialog(QWidget* context,
                                                                                 QList<PlayerPtr> opponents);
