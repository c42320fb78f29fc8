#pragma once

#include "models/game_models.h"

#include <QList>
#include <QSize>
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

// The width of the ranking column in a window: 320 × s where the dialog has that room, less
// where the window leaves less (the dialog keeps 40 from the window's sides and 24 × s of
// inner space).
double resultColumnWidth(const QSize& window);

// The natural widths of a ranking row's parts in their fonts; 0 for a part the row lacks
// (no Ven chip and no total line for a bot or a guest).
struct ResultRowParts {
    double rank = 0;
    double name = 0; // with the own-row suffix
    double score = 0;
    double chip = 0;
    double total = 0;
};

// Where the Ven chip of a row goes.
enum class ResultChipPlace {
    None,       // the row has none
    AfterScore, // on the first line, after the score
    WithTotal,  // at the end of the total line
    OwnLine,    // on a line of its own under the first, at the row's end
};

// A ranking row laid out for a width: the rank at the start, the name after 12 × s filling
// the free room up to 8 × s before the score, the score, and the chip 8 × s after it. The name
// keeps at least 72 × s (or its whole width when it is shorter): where the first line cannot
// hold that beside the chip, the chip moves to the total line (or a line of its own), and
// where it cannot hold it at all, the name takes a line of its own under the rank and the
// score. The total line is indented 28 × s.
struct ResultRowLayout {
    double nameX = 0;
    double nameWidth = 0;
    bool nameOnOwnLine = false;
    double scoreX = 0;
    ResultChipPlace chip = ResultChipPlace::None;
    double chipX = 0;
    double totalX = 0;
    bool operator==(const ResultRowLayout&) const = default;
};
ResultRowLayout layoutResultRow(double width, const ResultRowParts& parts, double s);
// The least width a name keeps in a row.
double resultNameLeastWidth(double naturalWidth, double s);

// The action button: its label and whether it can be pressed.
struct ResultButton {
    QString label;
    bool enabled = false;
    bool closeOnly = false;
};
ResultButton resultButton(bool roomMovedOn, bool spectator, bool lobbyReady, int countdownSeconds);
