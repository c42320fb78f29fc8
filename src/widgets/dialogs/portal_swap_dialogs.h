#pragma once

#include "models/game_models.h"

#include <QCoroTask>
#include <QWidget>

#include <optional>

class QPushButton;

// The swap of one own portal character with one market character ("swapBeforeFirstAction").
// Plain and assignable, so it travels through a dialog's result.
struct PortalSwapChoice {
    int portalIndex = 0;  // in the local player's portal
    int displayIndex = 0; // in the room's market characters, empty slots counted
};

// The two independent choices of the swap dialog: a tap on the chosen position clears it.
struct SwapChoices {
    std::optional<int> portal = {};
    std::optional<int> market = {};
};
SwapChoices tappedPortal(SwapChoices choices, int index);
SwapChoices tappedMarket(SwapChoices choices, int index);
std::optional<PortalSwapChoice> swapResult(const SwapChoices& choices);

class MadHatterSwapDialog : public QWidget {
    Q_OBJECT
public:
    MadHatterSwapDialog(PlayerPtr player, QList<CharacterPtr> marketCharacters, const QSize& window,
                        QWidget* parent = nullptr);
    QPushButton* declineButton() const { return m_decline; }
    QPushButton* swapButton() const { return m_swap; }
    const SwapChoices& choices() const { return m_choices; }
    void tapPortal(int index);
    void tapMarket(int index);
    // Rebuilds the body for a window of this size (its scale), keeping the choices.
    void setWindow(const QSize& window);

private:
    void rebuild();
    PlayerPtr m_player;
    QList<CharacterPtr> m_market;
    double m_s;
    SwapChoices m_choices;
    QWidget* m_content = nullptr;
    QPushButton* m_decline;
    QPushButton* m_swap;
};

// A PortalSwapChoice, or none for "Don't use this turn".
QCoro::Task<std::optional<PortalSwapChoice>> showMadHatterSwapDialog(QWidget* context, PlayerPtr player,
                                                                     QList<CharacterPtr> marketCharacters);

// Shows the character on top of the deck after a peek, until "Confirm"; no result.
QCoro::Task<> showPeekCharacterDialog(QWidget* context, CharacterPtr card);
