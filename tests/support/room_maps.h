/*
 * Builds room maps in the server's JSON keys from aggregate structs whose members all have
 * defaults, so a test sets only the fields it cares about. Card, Seat, Turn and Room hold the
 * values; card, seat and room turn them into maps and add optional keys only when set. read hands
 * a built map to RoomState::fromMap with a viewer id, and mapAs gives the seat "p1" another id so
 * a room can be pushed to a session whose id the server chose.
 */
#pragma once
// Seats and rooms written as the game server sends them, so the same room is read by the
// rules tests and pushed by the scripted server to a real session.
//
//   room_maps::Room room{.seats = {{.id = "p1", .current = true, .handCount = 3}}};
//   session.pushRoom(room_maps::room(room));

#include "models/game_models.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QPair>
#include <QString>

#include <optional>

namespace room_maps {

// A character with only its id, key and name, as many as a count needs.
inline QJsonObject character(int id)
{
    // Key and name follow from the id: character(7) gives key "c7" and name "Char 7".
    return QJsonObject{{"id", id}, {"key", QString("c%1").arg(id)}, {"name", QString("Char %1").arg(id)}};
}

inline QJsonArray characters(int firstId, int count)
{
    QJsonArray out;
    // Ids run from firstId upward, so characters(4, 3) gives 4, 5 and 6; a count of zero or less
    // gives an empty array.
    for (int i = 0; i < count; ++i)
        out.append(character(firstId + i));
    return out;
}

inline QJsonObject logEntry(const QString& key, int n = 0)
{
    // The params map always carries "n", which is 0 when no count is given.
    return QJsonObject{{"key", key}, {"params", QJsonObject{{"n", n}}}};
}

inline QJsonObject pearl(int id, int value)
{
    return QJsonObject{{"id", id}, {"value", value}};
}

struct Card {
    int id = 1;
    QString art = QStringLiteral("sage-of-dawn_01");
    std::optional<QString> blue = {};
    std::optional<QString> red = {};
    std::optional<QString> special = {};
    std::optional<QJsonObject> wild = {};
    QString name = QStringLiteral("Sage of Dawn");
    QString cost = QStringLiteral("seq345");
};

inline QJsonObject card(const Card& c)
{
    // Points and diamonds are the same for every card (3 and 1); the image path is built from the
    // art key, e.g. "assets/scans/characters/sage-of-dawn_01.webp" for the default.
    QJsonObject map{
        {"id", c.id},
        {"key", c.art},
        {"name", c.name},
        {"costType", c.cost},
        {"points", 3},
        {"diamonds", 1},
        {"imageAsset", QStringLiteral("assets/scans/characters/") + c.art + QStringLiteral(".webp")}};
    // An unset ability or wild pearl leaves its key out of the map instead of writing null or an
    // empty string.
    if (c.blue)
        map.insert("blueAbility", *c.blue);
    if (c.red)
        map.insert("redAbility", *c.red);
    if (c.special)
        map.insert("special", *c.special);
    if (c.wild)
        map.insert("wildPearl", *c.wild);
    return map;
}

inline QJsonObject plain(int id, const char* art = "sage-of-dawn_01")
{
    // Name and cost keep the struct's defaults, and no ability key is written.
    return card({.id = id, .art = QString::fromLatin1(art)});
}

inline QJsonObject blue(int id, const char* ability, const char* art = "sage-of-dawn_01")
{
    return card({.id = id, .art = QString::fromLatin1(art), .blue = QString::fromLatin1(ability)});
}

struct Seat {
    QString id = QStringLiteral("p1");
    QString name = QStringLiteral("Ana");
    bool current = false;
    QList<QPair<int, int>> hand = {}; // (id, value)
    int handCount = -1;               // -1: the size of the hand
    int handLimit = 5;
    QJsonArray portal = {};
    QJsonArray activated = {};
    bool usedRedraw = false;
    bool usedSwap = false;
    bool startedWithAction = false;
    int score = 0;
    int diamonds = 0;
    bool bot = false;
    bool host = false;
    bool connected = true;
    std::optional<QString> photo = {};
};

inline QJsonObject seat(const Seat& s)
{
    // Each (id, value) pair becomes one pearl map, in the list's order.
    QJsonArray hand;
    for (const auto& [id, value] : s.hand)
        hand.append(pearl(id, value));
    // A negative handCount is replaced by the hand's size, so two pairs with handCount -1 give 2;
    // handCount 3 with an empty hand gives 3, which shows a hand size without any pearls.
    QJsonObject map{{"id", s.id},
                    {"name", s.name},
                    {"isBot", s.bot},
                    {"isCurrentTurn", s.current},
                    {"handCount", s.handCount >= 0 ? s.handCount : int(s.hand.size())},
                    {"handLimit", s.handLimit},
                    {"hand", hand},
                    {"portal", s.portal},
                    {"activated", s.activated},
                    {"usedRedrawThisTurn", s.usedRedraw},
                    {"usedSwapPortalThisTurn", s.usedSwap},
                    {"turnStartedWithAction", s.startedWithAction},
                    {"score", s.score},
                    {"diamonds", s.diamonds}};
    // Written only when they differ from a new seat's, so that the maps of the rules tests
    // stay as they were.
    if (s.host)
        map.insert("isHost", true);
    if (!s.connected)
        map.insert("connected", false);
    if (s.photo)
        map.insert("photoUrl", *s.photo);
    return map;
}

struct Turn {
    int currentIndex = 0;
    std::optional<QString> playerId = QStringLiteral("p1");
    int actionsLeft = 3;
    int round = 1;
    bool pendingFinalRound = false;
    bool pendingPortalChoice = false;
    std::optional<QJsonObject> pendingPortalCard = {};
};

struct Room {
    QString code = QStringLiteral("ROOM1");
    QString phase = QStringLiteral("playing");
    QList<Seat> seats = {};
    Turn turn = {};
    QJsonArray market = {}; // character slots; null for an empty slot
    QJsonArray log = {};
    QJsonArray chat = {};
    bool spectator = false;
    double speed = 1.0;
};

inline QJsonObject room(const Room& r)
{
    QJsonArray players;
    for (const Seat& s : r.seats)
        players.append(seat(s));
    // playerId and pendingPortalCard are added below only when set, so a Turn with playerId
    // nullopt has no such key.
    QJsonObject turn{{"currentIndex", r.turn.currentIndex},
                     {"actionsLeft", r.turn.actionsLeft},
                     {"round", r.turn.round},
                     {"pendingFinalRound", r.turn.pendingFinalRound},
                     {"pendingPortalChoice", r.turn.pendingPortalChoice}};
    if (r.turn.playerId)
        turn.insert("playerId", *r.turn.playerId);
    if (r.turn.pendingPortalCard)
        turn.insert("pendingPortalCard", *r.turn.pendingPortalCard);
    return QJsonObject{{"roomCode", r.code},
                       {"phase", r.phase},
                       {"players", players},
                       {"turn", turn},
                       {"log", r.log},
                       {"chat", r.chat},
                       {"marketCharacters", r.market},
                       {"isSpectator", r.spectator},
                       {"speedFactor", r.speed}};
}

// The viewer id defaults to "p1", the default Seat id.
inline RoomPtr read(const Room& r, const std::optional<QString>& me = QStringLiteral("p1"))
{
    return RoomState::fromMap(room(r), me);
}

// The map as the server sends it to the client whose seat id is `me` ("p1" in the room).
inline QJsonObject mapAs(const Room& r, const QString& me)
{
    // Only the seat whose id is "p1" and a turn playerId of "p1" are changed; every other seat
    // keeps its id.
    QJsonObject out = room(r);
    QJsonArray players = out.value("players").toArray();
    for (int i = 0; i < players.size(); ++i) {
        QJsonObject p = players[i].toObject();
        if (p.value("id").toString() == QLatin1String("p1"))
            p.insert("id", me);
        // p is a copy of the array element, so it has to be written back, and the array and turn
        // are put back into out the same way.
        players[i] = p;
    }
    out.insert("players", players);
    QJsonObject turn = out.value("turn").toObject();
    if (turn.value("playerId").toString() == QLatin1String("p1"))
        turn.insert("playerId", me);
    out.insert("turn", turn);
    return out;
}

inline QList<QPair<int, int>> handOf(int count, int firstId = 10)
{
    QList<QPair<int, int>> hand;
    // Values cycle from 1 to 8: handOf(10) gives ids 10 to 19 with values 1 to 8, then 1 and 2.
    for (int i = 0; i < count; ++i)
        hand << qMakePair(firstId + i, i % 8 + 1);
    return hand;
}

} // namespace room_maps
