#pragma once

#include "models/game_models.h"
#include "services/account/signed_in_user.h"
#include "services/session/vendral_client_streams.h"

#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

// The main page's bookkeeping: every field the page's files read and write, with its
// starting value. Kept apart from the page so that each file of the page (and its tests)
// can reach the fields without one long class.
struct VendralPageState {
    // The room code last written into the home screen's field (from a room or a link);
    // what the user types there is read with VendralPage::roomCodeField().
    QString roomCodeText;

    // The peeked character whose dialog is open (the turn flow keeps the turn's own state)
    std::optional<int> shownPeekCardId;

    // Room creation
    bool makePublic = true;
    int maxPlayers = 5;

    // Previous refresh
    std::optional<QString> lastPhase;

    // Display wake last requested
    bool wakelockOn = false;

    // Spectator-joined toast
    std::optional<QString> spectatorToast;

    // First dependency step
    bool depsDone = false;
};
