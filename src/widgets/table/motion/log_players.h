#pragma once

#include "models/game_models.h"

#include <QList>
#include <QString>

// How the table reads who did what from the room's log. Log entries name players by their
// display name, not by id, and bots by names like "Bot 3".

// The player a log entry names: nobody for an empty name; else, with the name trimmed, the
// first player of that exact name; else the first player whose name begins with it (a
// blank after it or not), or who is "Bot <digits>" like it with the same digits (any blanks
// between); else nobody.
PlayerPtr playerMatchingLogName(const QString& name, const QList<PlayerPtr>& players);

// Entries of `log` with `key` whose "name" names `player`: the seat that the name matches
// among `seats` (the seats of the room the log belongs to; `player` alone when empty). A
// log name that begins another player's name therefore counts only for the player who
// bears it, when one does.
int countLogKeyForPlayer(const GameLog& log, const QString& key, const PlayerPtr& player,
                         const QList<PlayerPtr>& seats = {});

// Deck draws of `player` in a room difference: the new entries (`newEntries`, the difference
// of the two logs) "logActionTakeDeck" that name him; when there are none, how many more
// such entries the new log holds than the old one (never below 0). Names are matched among
// the seats of each log's room.
int newDeckDrawLogCount(const GameLog& oldLog, const GameLog& newLog, const GameLog& newEntries,
                        const PlayerPtr& player, const QList<PlayerPtr>& oldSeats = {},
                        const QList<PlayerPtr>& newSeats = {});

// Whether the turn of `playerId`, running in the old room, ended in the new one: both rooms
// are playing and it was his turn; then his actions ran out (from at least one to none), or
// the turn went to someone else.
bool botTurnEndedForPlayer(const RoomState& oldRoom, const RoomState& newRoom, const QString& playerId);

// A stable hash of a player id for the made-up ids of pearls this client cannot see.
int placeholderHash(const QString& playerId);
