#pragma once

#include "models/game_models.h"

#include <QSize>
#include <QWidget>

#include <optional>

class CharacterCardWithBubble;
class DraggablePeekDialog;

// What the player details keep while they are open: the activated character whose info
// bubble is open (none at the start).
struct PlayerDetailsDialogState {
    std::optional<int> openBubbleCardId;
};

// The bubble rule of the player details: a tap on the card whose bubble is open closes it;
// a tap on another opens that one (at most one is open).
std::optional<int> tappedBubbleCard(std::optional<int> open, int tapped);

// The details' title, "<name>'s Info" in the active language, the name as an isolated run.
QString playerDetailsTitle(const QString& name);

// A player's score, hand and diamonds and the activated characters, each of which shows its
// info bubble on a tap.
class PlayerDetailsDialog : public QWidget {
    Q_OBJECT
public:
    PlayerDetailsDialog(PlayerPtr player, const QSize& window, QWidget* parent = nullptr);
    const PlayerDetailsDialogState& state() const { return m_state; }
    std::optional<int> openBubbleCardId() const { return m_state.openBubbleCardId; }
    QList<CharacterCardWithBubble*> cards() const { return m_cards; }
    void tapCard(int cardId);
    // Rebuilds the body for a window of this size (its scale), keeping the open bubble.
    void setWindow(const QSize& window);

private:
    PlayerPtr m_player;
    QWidget* m_content = nullptr;
    PlayerDetailsDialogState m_state;
    QList<CharacterCardWithBubble*> m_cards;
};

DraggablePeekDialog* buildPlayerDetailsDialog(const PlayerPtr& player, const QSize& window);

// Opens the player details over the window of `context`; a tap outside closes it. Returns
// at once.
void showPlayerDetails(QWidget* context, const PlayerPtr& player);
