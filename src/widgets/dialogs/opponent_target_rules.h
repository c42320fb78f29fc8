#pragma once

#include "models/game_models.h"

#include <QJsonObject>
#include <QMargins>
#include <QSize>
#include <QString>

#include <optional>

// The red-ability targets the opponent dialogs close with; plain maps, sent as they are.
//   PearlStealChoice       {"playerId": text, "pearlId": integer}
//   PortalPlacementChoice  {"playerId"} alone for a pending card, else
//                          {"playerId", "source": "deck" | "market", "index" (market only)}
//   PortalDiscardChoice    {"playerId": text, "portalIndex": integer}
using PearlStealChoice = QJsonObject;
using PortalPlacementChoice = QJsonObject;
using PortalDiscardChoice = QJsonObject;

PearlStealChoice pearlStealChoice(const QString& playerId, int pearlId);
PortalDiscardChoice portalDiscardChoice(const QString& playerId, int portalIndex);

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
