/*
 * Reads who did what from the room's log by matching the display names in log entries to seats.
 * playerMatchingLogName turns a name into a seat; countLogKeyForPlayer uses it to count entries of
 * one key that name a given player, matching among the room's seats; newDeckDrawLogCount builds on
 * that count for two room states. botTurnEndedForPlayer compares the turns of two rooms, and
 * placeholderHash gives a number for an id that does not change between runs.
 */
#include "widgets/table/motion/log_players.h"

#include "logic/game_log.h"
#include "models/server_text.h"

#include <QRegularExpression>

namespace {

// "Bot", blanks, digits at the start of a name; the digits, or an empty text.
QString botNumber(const QString& name)
{
    // Static, so the pattern is compiled once; \s+ allows any run of blanks, so "Bot  3" and "Bot
    // 3" both give "3", while "Bot3" gives an empty text.
    static const QRegularExpression pattern(QStringLiteral("^Bot\\s+(\\d+)"));
    const QRegularExpressionMatch match = pattern.match(name);
    return match.hasMatch() ? match.captured(1) : QString();
}

QString nameParameter(const LogEntryPtr& entry)
{
    return logParamText(entry->params.value(QLatin1String("name")));
}

} // namespace

PlayerPtr playerMatchingLogName(const QString& name, const QList<PlayerPtr>& players)
{
    if (name.isEmpty())
        return nullptr;
    // Seats hold their names as shown (see serverName); the log's names are compared in
    // the same form.
    const QString trimmed = serverName(name.trimmed());
    // Exact names win over prefixes: with seats "Anna" then "Ann", the log name "Ann" finds "Ann"
    // here before "Anna" can match below.
    for (const PlayerPtr& p : players) {
        if (p && p->name == trimmed)
            return p;
    }
    const QString bot = botNumber(trimmed);
    for (const PlayerPtr& p : players) {
        if (!p)
            continue;
        // Any seat whose name begins with the log name matches here, in seat order: "Ann" finds
        // "Anna" when no seat is named exactly "Ann".
        if (p->name.startsWith(trimmed + QLatin1Char(' ')) || p->name.startsWith(trimmed))
            return p;
        // Only a log name with bot digits is tried; a non-bot seat also gives an empty text, so an
        // empty result must not be compared.
        if (!bot.isEmpty() && botNumber(p->name) == bot)
            return p;
    }
    return nullptr;
}

int countLogKeyForPlayer(const GameLog& log, const QString& key, const PlayerPtr& player,
                         const QList<PlayerPtr>& seats)
{
    if (!player)
        return 0;
    // Matching among all seats lets a log name that begins another player's name find its own
    // bearer; with no seats, the player alone is the only candidate, so any name that begins his
    // counts for him.
    const QList<PlayerPtr> candidates = seats.isEmpty() ? QList<PlayerPtr>{player} : seats;
    int count = 0;
    for (const LogEntryPtr& entry : log) {
        if (!entry || entry->key != key)
            continue;
        const PlayerPtr named = playerMatchingLogName(nameParameter(entry), candidates);
        // Ids, not pointers, are compared, so a player object from another room state still
        // counts.
        if (named && named->id == player->id)
            ++count;
    }
    return count;
}

int newDeckDrawLogCount(const GameLog& oldLog, const GameLog& newLog, const GameLog& newEntries,
                        const PlayerPtr& player, const QList<PlayerPtr>& oldSeats,
                        const QList<PlayerPtr>& newSeats)
{
    static const QString key = QStringLiteral("logActionTakeDeck");
    // New entries come first; only when none name the player is the difference of whole-log counts
    // used, each log matched against its own room's seats. E.g. old log 2 draws, new log 3, no new
    // entries: 1.
    const int fresh = countLogKeyForPlayer(newEntries, key, player, newSeats);
    if (fresh > 0)
        return fresh;
    return std::max(0, countLogKeyForPlayer(newLog, key, player, newSeats) -
                           countLogKeyForPlayer(oldLog, key, player, oldSeats));
}

bool botTurnEndedForPlayer(const RoomState& oldRoom, const RoomState& newRoom, const QString& playerId)
{
    // A room out of game, or a turn that was not this player's, gives false before any actions are
    // compared.
    if (!oldRoom.inGame() || !newRoom.inGame() || oldRoom.turn->playerId != playerId)
        return false;
    // Actions going from 2 to 0 end the turn even when the same player still holds it.
    if (oldRoom.turn->actionsLeft >= 1 && newRoom.turn->actionsLeft == 0)
        return true;
    return newRoom.turn->playerId != playerId;
}

int placeholderHash(const QString& playerId)
{
    // FNV-1a over the UTF-16 code units: the same for the same id in every run.
    quint32 hash = 2166136261u;
    for (const QChar c : playerId) {
        hash ^= c.unicode();
        hash *= 16777619u;
    }
    // The unsigned hash is reinterpreted as signed, so the result may be negative.
    return qint32(hash);
}
