#pragma once

#include "models/game_models.h"

#include <QList>
#include <QString>

// The ranking of a finished game: score, then diamonds, then the hand size (the seat's
// hand count, which every client knows, not the hand list this client happens to see),
// higher first; seats equal on all three keep their order.
QList<PlayerPtr> rankPlayersForResult(const QList<PlayerPtr>& players);

struct ResultRow {
    PlayerPtr player;
    int rank = 0;
    bool isMe = false;
    int venChange = 0;
    bool showsVen = false; // a signed-in human: not a bot and with an account
};

struct ResultSummary {
    QList<ResultRow> rows;
    PlayerPtr winner;
    bool spectator = false;
    bool localPlayerWon = false;
};
ResultSummary summarizeResult(const RoomState& room);

// True when more than one seat is not a bot: the lobby button then counts down.
bool shouldDelayLobbyButton(const RoomState& room);

// The result's texts in the active language.
QString resultHeadline(const ResultSummary& summary);
QString resultRankLabel(int rank);
QString resultScoreText(int score);
QString resultVenText(int change);
QString resultTotalLine(int points);
QString resultOwnSuffix();

// The action button: its label and whether it can be pressed.
struct ResultButton {
    QString label;
    bool enabled = false;
    bool closeOnly = false;
};
ResultButton resultButton(bool roomMovedOn, bool spectator, bool lobbyReady, int countdownSeconds);
