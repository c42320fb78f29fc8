/*
 * Builds one fixed room as compact JSON bytes: fullRoomJson calls player for seats 0 to 4 in
 * order, and each player draws its pearl and character ids from one counter passed by reference,
 * so ids rise seat by seat and none repeat inside the players. The character builder turns a
 * variant number into one of eight cards by taking remainders over its fixed tables. The market
 * cards use ids from 900 up instead of the counter, and every value comes from the seat or loop
 * index, so each call returns the same bytes.
 */
#pragma once
// A full room late in a five-player game, as the JSON bytes of one "room:update" payload:
// hands, portals, activated characters, 40 log entries, chat and spectators. Shared by the
// room-reading and the Socket.IO benchmarks so both time the same room.

#include "models/room_limits.h"

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>

namespace benchroom {

// The seat id of the first player, the one the benchmarks read the room as.
inline const char* const kMySeatId = "sock-0-8f2c1a9e";

inline QJsonObject pearl(int id, int value, bool swap = false)
{
    // The "swap" key appears only when it is true and is left out otherwise, as the market's
    // second pearl shows.
    QJsonObject p{{"id", id}, {"value", value}};
    if (swap)
        p.insert("swap", true);
    return p;
}

inline QJsonObject character(int id, int variant)
{
    // Variant modulo 8 picks the entry at the same index in both tables, so a key always comes
    // with the same cost type.
    static const char* const keys[] = {"fox", "owl", "cat", "bat", "wolf", "crane", "toad", "moth"};
    static const char* const costs[] = {"seq345",   "pair",  "sum10", "triple",
                                        "twoPairs", "seq12", "odd3",  "even3"};
    // Worked example: variant 5 gives "crane", "seq12", 1 point, 2 diamonds, both abilities, no
    // special and a fixed wild pearl of 4.
    QJsonObject c{
        {"id", id},
        {"key", keys[variant % 8]},
        {"name", QStringLiteral("Character %1").arg(variant % 8)},
        {"costType", costs[variant % 8]},
        {"points", 1 + variant % 5},
        {"diamonds", variant % 3},
        {"redAbility", variant % 2 ? QJsonValue("redraw") : QJsonValue(QJsonValue::Null)},
        {"blueAbility", variant % 3 ? QJsonValue("plusOne") : QJsonValue(QJsonValue::Null)},
        {"special", variant % 7 == 0 ? QJsonValue("willOWisp") : QJsonValue(QJsonValue::Null)},
        {"upsideDown", false},
        {"imageAsset", QStringLiteral("assets/scans/characters/%1.webp").arg(keys[variant % 8])},
    };
    // Variants 0 and 1 modulo 4 get a choice or a fixed wild pearl; the other two get none at all.
    if (variant % 4 == 0)
        c.insert("wildPearl", QJsonObject{{"type", "choice"}, {"values", QJsonArray{2, 5, 7}}});
    else if (variant % 4 == 1)
        c.insert("wildPearl", QJsonObject{{"type", "fixed"}, {"value", 4}});
    return c;
}

inline QJsonObject player(int seat, int& nextId)
{
    QJsonArray hand;
    // Only seat 0, the seat the room is read as, has real pearl values (1, 4, 7, 2, 5); the other
    // hands are all 0.
    for (int i = 0; i < 5; ++i)
        hand.append(pearl(nextId++, seat == 0 ? 1 + (i * 3 + seat) % 8 : 0));
    // As many as the game holds: a room past the slots is read with a warning per read, which
    // would time the log instead of the read.
    QJsonArray portal;
    // Each seat takes 5 + kPortalSlots + 4 + 1 ids from the counter.
    for (int i = 0; i < RoomLimits::kPortalSlots; ++i)
        portal.append(character(nextId++, seat * 3 + i));
    QJsonArray activated;
    // The offset seat*4+i+1 differs from the portal's seat*3+i, so a seat's activated cards need
    // not repeat its portal cards.
    for (int i = 0; i < 4; ++i)
        activated.append(character(nextId++, seat * 4 + i + 1));
    QJsonArray diamondCards{character(nextId++, seat + 2)};
    // For seat 0 this is kMySeatId, and it matches the room's hostId and isHost.
    const QString id = QStringLiteral("sock-%1-8f2c1a9e").arg(seat);
    // Seats 0 to 2 are users with ids and photos, and seats 3 and 4 are bots with nulls; seat 2 is
    // the current turn, which matches turn.currentIndex and turn.playerId.
    return QJsonObject{
        {"id", id},
        {"userId",
         seat < 3 ? QJsonValue(QStringLiteral("user-%1-4b7d").arg(seat)) : QJsonValue(QJsonValue::Null)},
        {"photoUrl", seat < 3
                         ? QJsonValue(QStringLiteral("https://images.example.invalid/u/%1.jpg").arg(seat))
                         : QJsonValue(QJsonValue::Null)},
        {"name", seat < 3 ? QStringLiteral("Player %1").arg(seat) : QStringLiteral("Bot %1").arg(seat)},
        {"isHost", seat == 0},
        {"isBot", seat >= 3},
        {"connected", true},
        {"isReady", true},
        {"handCount", 5},
        {"handLimit", 5},
        {"hand", hand},
        {"portal", portal},
        {"activated", activated},
        {"diamondCards", diamondCards},
        {"portalAsset", QStringLiteral("assets/scans/portals/portal_%1.webp").arg(seat + 1)},
        {"diamonds", seat % 4},
        {"usedRedrawThisTurn", false},
        {"usedPeekCharacterThisTurn", false},
        {"usedSwapPortalThisTurn", false},
        {"turnStartedWithAction", seat == 2},
        {"score", 4 + seat * 3},
        {"isCurrentTurn", seat == 2},
        {"diceRoll", 1 + seat},
        {"points", 1000 + seat * 37},
    };
}

inline QByteArray fullRoomJson()
{
    // The counter starts at 1 and carries on from seat to seat.
    int nextId = 1;
    QJsonArray players;
    for (int seat = 0; seat < 5; ++seat)
        players.append(player(seat, nextId));

    static const char* const logKeys[] = {"logTakePearl", "logTakeCharacter", "logActivate",
                                          "logEndTurn",   "logRefreshPearls", "logPeek",
                                          "logDiamond",   "logRoundStart"};
    QJsonArray log;
    // Worked example: i = 6 gives "logDiamond" for Player 1 with val 7 and target "Character 6".
    for (int i = 0; i < 40; ++i) {
        QJsonObject params{{"name", QStringLiteral("Player %1").arg(i % 5)}};
        // Only even entries carry "val", and only every third entry carries "target", so the log
        // mixes the shapes of params.
        if (i % 2 == 0)
            params.insert("val", i % 8 + 1);
        if (i % 3 == 0)
            params.insert("target", QStringLiteral("Character %1").arg(i % 8));
        log.append(QJsonObject{{"key", logKeys[i % 8]}, {"params", params}});
    }

    QJsonArray chat;
    // Senders cycle through the five seat ids, the same ids the players use.
    for (int i = 0; i < 12; ++i)
        chat.append(QJsonObject{{"id", QStringLiteral("chat-%1").arg(i)},
                                // Seconds: the reader holds "ts" to the range of int, so a
                                // time in milliseconds would fail the whole room.
                                {"ts", 1765790000 + i * 2},
                                {"playerId", QStringLiteral("sock-%1-8f2c1a9e").arg(i % 5)},
                                {"name", QStringLiteral("Player %1").arg(i % 5)},
                                {"text", QStringLiteral("good luck, nice move number %1").arg(i)},
                                {"isSpectator", false}});

    QJsonArray spectators;
    // Three spectators, the same number as "spectatorCount" below.
    for (int i = 0; i < 3; ++i)
        spectators.append(QJsonObject{{"id", QStringLiteral("spec-%1").arg(i)},
                                      {"userId", QStringLiteral("user-s%1").arg(i)},
                                      {"name", QStringLiteral("Watcher %1").arg(i)},
                                      {"photoUrl", QJsonValue(QJsonValue::Null)}});

    // The null in slot 2 stands for an empty market slot, so the reader sees a room with a gap in
    // it.
    QJsonArray marketPearls{pearl(900, 3), pearl(901, 8, true), QJsonValue(QJsonValue::Null), pearl(902, 5)};
    // The build fails if the game's character slot count stops being the two cards listed here.
    static_assert(RoomLimits::kMarketCharacterSlots == 2);
    QJsonArray marketCharacters{character(910, 1), character(911, 2)};

    const QJsonObject room{
        {"roomCode", "QX7M2"},
        {"maxPlayers", 5},
        {"speedFactor", 0.6},
        {"phase", "playing"},
        {"hostId", "sock-0-8f2c1a9e"},
        {"isPublic", true},
        {"marketPearls", marketPearls},
        {"marketCharacters", marketCharacters},
        {"players", players},
        {"turn", QJsonObject{{"currentIndex", 2},
                             {"playerId", "sock-2-8f2c1a9e"},
                             {"actionsLeft", 1},
                             {"round", 7},
                             {"pendingFinalRound", false},
                             {"startingPlayerIndex", 0},
                             {"finalRoundTurnsRemaining", QJsonValue(QJsonValue::Null)},
                             {"peekHandTargetId", QJsonValue(QJsonValue::Null)},
                             {"peekHandScoped", false},
                             {"pendingPortalCard", QJsonValue(QJsonValue::Null)},
                             {"pendingPortalChoice", false}}},
        {"log", log},
        {"chat", chat},
        {"pearlDeckCount", 31},
        {"characterDeckCount", 18},
        {"pearlDiscardCount", 12},
        {"characterDiscardCount", 4},
        {"deckOwnerUserId", "user-0-4b7d"},
        {"deckExtensionCount", 0},
        {"isSpectator", false},
        {"spectatorCount", 3},
        {"spectators", spectators},
    };
    // Compact output keeps out the whitespace that an indented document would add to the bytes.
    return QJsonDocument(room).toJson(QJsonDocument::Compact);
}

} // namespace benchroom
