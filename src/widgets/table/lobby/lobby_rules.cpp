/*
 * Implements the lobby's rules as stateless free functions over the room's player list: start
 * rolls, host permissions, the invitation, the message line, the per-seat card data and the column
 * geometry. seatCards builds on firstPlayerSeat and kickShown, and the view feeds
 * fittedSideColumnWidth's result into lobbyColumns. The player-list functions dereference every
 * PlayerPtr they read, so the lists must hold no null entries.
 */
#include "widgets/table/lobby/lobby_rules.h"

#include "logic/room_code.h"
#include "widgets/table/lobby/lobby_texts.h"

#include <algorithm>
#include <cmath>

namespace lobby_rules {

int highestRoll(const QList<PlayerPtr>& players)
{
    // Starting at -1 makes an empty list, or one where nobody rolled, return -1.
    int highest = -1;
    for (const PlayerPtr& p : players)
        highest = std::max(highest, p->diceRoll.value_or(-1));
    return highest;
}

std::optional<int> firstPlayerSeat(const QList<PlayerPtr>& players)
{
    const int highest = highestRoll(players);
    // Only seats holding a roll can match, so when nobody rolled the loop finds nothing. On a tie,
    // say rolls 3, 5, 5, seat 1 wins because the scan stops at the first match.
    for (int i = 0; i < players.size(); ++i) {
        if (players[i]->diceRoll && *players[i]->diceRoll == highest)
            return i;
    }
    return std::nullopt;
}

int botCount(const QList<PlayerPtr>& players)
{
    return int(std::count_if(players.begin(), players.end(), [](const PlayerPtr& p) { return p->isBot; }));
}

PlayerPtr viewerSeat(const PlayerPtr& me, bool isSpectator)
{
    return isSpectator ? nullptr : me;
}

bool startEnabled(const PlayerPtr& me, const RoomState& room)
{
    // A null me (a spectator, after viewerSeat) or a one-seat room fails before readiness is
    // looked at. all_of then covers every seat, the host's own included.
    if (!me || !me->isHost || room.players.size() < 2)
        return false;
    return std::all_of(room.players.begin(), room.players.end(),
                       [](const PlayerPtr& p) { return p->isReady; });
}

bool botButtonsShown(const PlayerPtr& me, const RoomState& room)
{
    // With maxPlayers 4 and three seats the buttons show, unless kMaxBots bots already sit.
    return me && me->isHost && room.players.size() < room.maxPlayers && botCount(room.players) < kMaxBots;
}

bool kickShown(const PlayerPtr& me, const PlayerState& seat)
{
    // Comparing ids keeps the kick off the host's own card; a null me gives false.
    return me && me->isHost && seat.id != me->id;
}

std::optional<QString> inviteLink(const QUrl& website, const QString& roomCode)
{
    if (!isRoomCode(roomCode))
        return std::nullopt;
    // The scheme is lowered so that an upper-case HTTPS passes too.
    const QString scheme = website.scheme().toLower();
    if (!website.isValid() || website.host().isEmpty() ||
        (scheme != QLatin1String("http") && scheme != QLatin1String("https")))
        return std::nullopt;
    // Query and fragment are dropped. Trailing slashes are chopped so the path joins cleanly: a
    // site path of /play// becomes /play/invite/<code>.
    QUrl link = website.adjusted(QUrl::RemoveQuery | QUrl::RemoveFragment);
    QString path = link.path();
    while (path.endsWith(QLatin1Char('/')))
        path.chop(1);
    link.setPath(path + QStringLiteral("/invite/") + roomCode);
    return link.toString(QUrl::FullyEncoded);
}

QString inviteText(AppLanguage language, const QString& link)
{
    const LocalizedText& first = lobby_texts::kInviteFirstLine;
    // Any language without its own case, English included, gets the English line.
    switch (language) {
    case AppLanguage::Korean:
        return first.ko + link;
    case AppLanguage::Japanese:
        return first.ja + link;
    case AppLanguage::Chinese:
        return first.zh + link;
    case AppLanguage::English:
        break;
    }
    return first.en + link;
}

std::optional<MessageLine> messageLine(const std::optional<QString>& error,
                                       const std::optional<QString>& info)
{
    // An empty error counts as none, so an empty error beside a non-empty info shows the info as a
    // plain line.
    if (error && !error->isEmpty())
        return MessageLine{*error, true};
    if (info && !info->isEmpty())
        return MessageLine{*info, false};
    return std::nullopt;
}

QList<SeatCard> seatCards(const RoomState& room, const SeatViewer& viewer)
{
    QList<SeatCard> cards;
    // Computed once for the whole room rather than per seat.
    const std::optional<int> first = firstPlayerSeat(room.players);
    for (int i = 0; i < room.players.size(); ++i) {
        const PlayerState& p = *room.players[i];
        SeatCard card;
        // The bot flag wins over the host flag.
        card.role = p.isBot ? SeatRole::Bot : p.isHost ? SeatRole::Host : SeatRole::Participant;
        card.isMe = viewer.me && viewer.me->id == p.id;
        card.firstPlayer = first == i;
        card.roll = p.diceRoll;
        // Bots never get a chip. The viewer's own seat without room points falls back to myPoints.
        if (!p.isBot) {
            card.points = p.points;
            if (!card.points && card.isMe)
                card.points = viewer.myPoints;
        }
        // Another person with an account: the friend button and, for a friend, the note.
        const bool otherAccount = !p.isBot && p.userId && !p.userId->isEmpty() && p.userId != viewer.myUserId;
        // With no myUserId every account seat counts as another, so the relation is asked; the
        // friend button stays off, but the note can still show for a friend.
        if (otherAccount && viewer.friendRelationFor) {
            const FriendRelation relation = viewer.friendRelationFor(*p.userId);
            if (viewer.myUserId && viewer.hasFriendAction)
                card.friendButton = relation;
            card.noteAction = viewer.hasComposeNote && relation == FriendRelation::Friend;
        }
        card.kick = kickShown(viewer.me, p);
        cards.append(card);
    }
    return cards;
}

double sideColumnWidth(double width)
{
    // For example, width 1000 gives 280, 1200 gives 336, and 1500 caps at 380.
    return std::clamp(0.28 * width, 280.0, 380.0);
}

double fittedSideColumnWidth(double width, double widestLine)
{
    constexpr double pad = 12;
    constexpr double gap = 12;
    const double plain = sideColumnWidth(width);
    // The side column may take what is left after padding, gaps and two minimal catalogue columns.
    // For width 1200 that is 752. A widestLine of 400 then returns 400, while one of 300 keeps the
    // plain 336.
    const double widest = std::floor(width - 2 * pad - 2 * gap - 2 * kMinCatalogueColumnWidth);
    if (widestLine <= plain || widest < plain)
        return plain;
    return std::min(std::ceil(widestLine), widest);
}

LobbyColumns lobbyColumns(QSizeF area, double sideContentHeight, double clearTop, double sideWidth)
{
    constexpr double pad = 12;
    constexpr double gap = 12;
    const double w = area.width();
    const double h = area.height();
    const double innerW = std::max(0.0, w - 2 * pad);
    const double innerH = std::max(0.0, h - 2 * pad);
    LobbyColumns c;
    const double side = sideWidth > 0 ? sideWidth : sideColumnWidth(w);
    const double rest = std::max(0.0, w - 2 * pad - side - 2 * gap);
    // The side column starts a gap below the control over it, but never above the padding.
    const double sideTop = clearTop > 0 ? std::max(pad, clearTop + gap) : pad;
    if (rest / 2 >= kMinCatalogueColumnWidth) {
        // The floor sends any odd pixel to the score column, which takes rest - half.
        const double half = std::floor(rest / 2);
        c.side = QRectF(pad, sideTop, side, std::max(0.0, h - pad - sideTop));
        c.ability = QRectF(pad + side + gap, pad, half, innerH);
        c.score = QRectF(pad + side + gap + half + gap, pad, rest - half, innerH);
        return c;
    }
    c.stacked = true;
    // The side column shows all it holds while the catalogue keeps its least height; a cap
    // of a fixed share alone cut the public rooms' header in half on tall windows.
    const double stackH = std::max(0.0, h - pad - sideTop);
    // For stackH 1000 the cap is max(550, 668) = 668. For stackH 500 it is max(275, 168) = 275, so
    // on short windows the 55 % share wins.
    const double cap = std::max(std::floor(0.55 * stackH), stackH - gap - kMinStackedCatalogueHeight);
    const double sideH = std::min(std::max(sideContentHeight, 0.0), cap);
    c.side = QRectF(pad, sideTop, innerW, sideH);
    // The catalogue columns take what stays below the side column and its gap, never a negative
    // height.
    const double below = std::max(0.0, stackH - sideH - gap);
    const double half = std::floor(std::max(0.0, innerW - gap) / 2);
    c.ability = QRectF(pad, sideTop + sideH + gap, half, below);
    c.score = QRectF(pad + half + gap, sideTop + sideH + gap, std::max(0.0, innerW - gap - half), below);
    return c;
}

} // namespace lobby_rules
