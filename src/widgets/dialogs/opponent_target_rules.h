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
};
FitDialogMetrics fitOpponentActionDialog(int opponentCount, const QMargins& safeArea, const QSize& window,
                                         int pearlCount = 0, bool showingHand = false);

// The width of one opponent card in a body of `bodyWidth`.
double opponentCardWidth(double bodyWidth, int columns, double scale);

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
QString opponentChipText(const PlayerState& player);
