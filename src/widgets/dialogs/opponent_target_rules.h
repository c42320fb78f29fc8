#pragma once

#include "models/game_models.h"

#include <QMargins>
#include <QSize>
#include <QString>

#include <optional>

// What the opponent dialogs close with; the turn flow turns each into its request.
struct PearlStealChoice {
    QString playerId;
    int pearlId = 0;
    bool operator==(const PearlStealChoice&) const = default;
};
// The opponent alone for a pending card, else also where the character comes from: "deck",
// or "market" with its slot.
struct PortalPlacementChoice {
    QString playerId;
    std::optional<QString> source = {};
    std::optional<int> index = {};
    bool operator==(const PortalPlacementChoice&) const = default;
};
struct PortalDiscardChoice {
    QString playerId;
    int portalIndex = 0;
    bool operator==(const PortalDiscardChoice&) const = default;
};

// The sizes of the steal and discard dialogs.
struct FitDialogMetrics {
    double scale = {};
    double dialogWidth = {};
    double characterTileWidth = {};
    double pearlTileWidth = {};
    int columns = {};
    bool operator==(const FitDialogMetrics&) const = default;
};
FitDialogMetrics fitOpponentActionDialog(int opponentCount, const QMargins& safeArea, const QSize& window,
                                         int pearlCount = 0, bool showingHand = false);

// The width of one opponent card in a body of `bodyWidth`.
double opponentCardWidth(double bodyWidth, int columns, double scale);

// Every measure the steal and discard dialogs take from the window: the fit, and the width
// of one opponent card in the body the frame gives them there.
struct OpponentDialogLayout {
    FitDialogMetrics fit;
    double cardWidth = {};
    bool operator==(const OpponentDialogLayout&) const = default;
};
OpponentDialogLayout opponentDialogLayout(int opponentCount, const QMargins& safeArea, const QSize& window,
                                          int pearlCount = 0, bool showingHand = false);

// What the steal dialog shows of a room: each opponent's card (its line and portal
// pictures) and the chosen opponent's visible hand. The opener passes a new room on every
// session change; the dialog rebuilds its tiles only when this changes, so a press in
// progress on a tile survives a notification that changes nothing on screen.
struct StealDialogShown {
    struct Character {
        int id = 0;
        std::optional<QString> imageAsset = {};
        bool upsideDown = false;
        bool operator==(const Character&) const = default;
    };
    struct Opponent {
        QString id;
        QString line;
        QList<Character> portal;
        bool operator==(const Opponent&) const = default;
    };
    struct Pearl {
        int id = 0;
        int value = 0;
        bool swap = false;
        bool operator==(const Pearl&) const = default;
    };
    QList<Opponent> opponents;
    // The chosen opponent as found in the room: the hand line's name and the visible pearls.
    std::optional<QString> handOwner;
    QList<Pearl> hand;
    bool operator==(const StealDialogShown&) const = default;
};
StealDialogShown stealDialogShown(const RoomState* room, const QList<PlayerPtr>& opponents,
                                  const std::optional<QString>& chosenOpponent);

// The placement dialog's choices and what they make.
struct PlacementChoices {
    std::optional<QString> playerId = {};
    std::optional<QString> source = {}; // "deck" or "market"
    std::optional<int> index = {};
};
bool placementCanConfirm(const PlacementChoices& choices, bool hasPendingCard);
std::optional<PortalPlacementChoice> placementResult(const PlacementChoices& choices, bool hasPendingCard);
// The frame width of the placement dialog.
double placementDialogWidth(const QSize& window);

// The texts of an opponent: the card line and the placement chip.
QString opponentCardLine(const PlayerState& player);
// The steal dialog's line above the chosen opponent's hand: "Select 1 card from <name>'s hand".
QString stealPromptLine(const QString& name);
QString opponentChipText(const PlayerState& player);
