#pragma once
// What the lobby shows, as plain rules over the room: who rolled highest, which buttons the
// host gets, what each seat card carries, the message line, and the invitation.

#include "l10n/app_localizations.h"
#include "models/friend_models.h"
#include "models/game_models.h"

#include <QList>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QUrl>

#include <functional>
#include <optional>

namespace lobby_rules {

// The most bots a lobby takes before the bot buttons go.
inline constexpr int kMaxBots = 4;

// The largest start roll of the seats (a seat without a roll counts as -1).
int highestRoll(const QList<PlayerPtr>& players);
// The seat that carries the first-player mark: the first one in seat order whose roll is
// the highest; none when nobody rolled.
std::optional<int> firstPlayerSeat(const QList<PlayerPtr>& players);

int botCount(const QList<PlayerPtr>& players);

// The seat the lobby treats as mine. A spectator has none, even when the host gives the
// host's seat as "me" (so that the table has a seat to measure from): a spectator must not
// get the host's buttons.
PlayerPtr viewerSeat(const PlayerPtr& me, bool isSpectator);

// The host's start button is enabled: I am the host, at least two seats, every seat ready.
bool startEnabled(const PlayerPtr& me, const RoomState& room);
// The host's bot buttons: I am the host, a free seat, and fewer than four bots.
bool botButtonsShown(const PlayerPtr& me, const RoomState& room);
// The host may remove seat `seat` (every seat but his own).
bool kickShown(const PlayerPtr& me, const PlayerState& seat);

// The invitation link "<site>/invite/<code>", or none for a text that is no room code or a
// site address that is not http(s).
std::optional<QString> inviteLink(const QUrl& website, const QString& roomCode);
// The invitation: the language's first line followed by the link.
QString inviteText(AppLanguage language, const QString& link);

// The message line under the buttons: the error when there is one, else the status line.
struct MessageLine {
    QString text;
    bool isError = false;
};
std::optional<MessageLine> messageLine(const std::optional<QString>& error,
                                       const std::optional<QString>& info);

// Who the viewer is and what he may do with other seats, for the seat cards.
struct SeatViewer {
    PlayerPtr me = {};
    std::optional<QString> myUserId = {};
    std::function<FriendRelation(const QString&)> friendRelationFor = {};
    bool hasFriendAction = false;
    bool hasComposeNote = false;
    std::optional<int> myPoints = {};
};

enum class SeatRole { Bot, Host, Participant };

// Everything a seat card shows besides the voice mark.
struct SeatCard {
    SeatRole role = SeatRole::Participant;
    bool isMe = false;
    bool firstPlayer = false;
    std::optional<int> roll = {};                    // none: "Waiting"
    std::optional<int> points = {};                  // the chip; none: no chip
    std::optional<FriendRelation> friendButton = {}; // none: no friend button
    bool noteAction = false;                         // the avatar opens a note to this seat
    bool kick = false;
};

// The seat cards in seat order.
QList<SeatCard> seatCards(const RoomState& room, const SeatViewer& viewer);

// Width of the side column for a lobby of `width`.
double sideColumnWidth(double width);

// The side column's width once its texts are measured (`widestLine`: its widest line whole):
// the plain width where they fit, else as wide as they need while each catalogue column
// keeps kMinCatalogueColumnWidth beside it. A stacked lobby spans the width anyway.
double fittedSideColumnWidth(double width, double widestLine);

// A catalogue column narrower than this shows only slivers of its cards.
inline constexpr double kMinCatalogueColumnWidth = 200;

// The least height the stacked catalogue columns keep below the side column.
inline constexpr double kMinStackedCatalogueHeight = 320;

// Where the lobby puts its three columns inside an area (padding and gaps of 12). Side by
// side while each catalogue column keeps kMinCatalogueColumnWidth; otherwise the side column
// spans the width on top (as tall as its content, at most 55 % of the height or as much as
// leaves the catalogue kMinStackedCatalogueHeight, whichever is more) and the two catalogue
// columns share the rest below it. `clearTop` is how far down a control over the lobby
// reaches at the side column's corner (the table's back button): the side column starts a
// gap below it, the catalogue columns keep their place.
struct LobbyColumns {
    QRectF side;
    QRectF ability;
    QRectF score;
    bool stacked = false;
};
// `sideWidth` is the side column's width beside the catalogue (fittedSideColumnWidth's); none
// takes the plain width.
LobbyColumns lobbyColumns(QSizeF area, double sideContentHeight, double clearTop = 0, double sideWidth = 0);

} // namespace lobby_rules
