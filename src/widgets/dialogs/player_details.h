#pragma once

#include "models/game_models.h"

#include <QSize>
#include <QWidget>

#include <optional>

class CharacterCardWithBubble;
class DraggablePeekDialog;

// The bubble rule of the player details: a tap on the card whose bubble is open closes it;
// a tap on another opens that one (at most one is open).
std::optional<int> tappedBubbleCard(std::optional<int> open, int tapped);

// A player's score, hand and diamonds and the activated characters, each of which shows its
// info bubble on a tap.
class PlayerDetailsDialog : public QWidget {
    Q_OBJECT
public:
    PlayerDetailsDialog(PlayerPtr player, const QSize& window, QWidget* parent = nullptr);
    std::optional<int> openBubbleCardId() const { return m_open; }
    QList<CharacterCardWithBubble*> cards() const { return m_cards; }
    void tapCard(int cardId);

private:
    PlayerPtr m_player;
    std::optional<int> m_open;
    QList<CharacterCardWithBubble*> m_cards;
};

DraggablePeekDialog* buildPlayerDetailsDialog(const PlayerPtr& player, const QSize& window);

// Opens the player details over the window of `context`; a tap outside closes it. Returns
// at once.
void showPlayerDetails(QWidget* context, const PlayerPtr& player);
