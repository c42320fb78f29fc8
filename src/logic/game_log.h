#pragma once

#include "models/log_entry.h"

#include <QJsonValue>
#include <QString>
#include <QStringList>

class AppLocalizations;

// The game log's per-language lines and the difference of two logs. The log entry record
// stays plain data in the models layer; what an entry means to a reader, and which entries
// are new between two room states, live here with the other game rules.

// One entry as a line in the active language: a "raw" entry's own text (empty when it has
// none), otherwise its key's line with the texts of the parameters "name", "val" and
// "target" (absent or null parameters give the empty text; a text parameter goes in as an
// isolated run, see isolatedRun; a player's name, "name" or "target", of blanks and
// invisible characters only reads "Player", an empty one stays empty). Never fails.
QString formatLogEntry(const LogEntry& entry, const AppLocalizations& l10n);
// The same for a shared entry; the empty text for a null pointer.
QString formatLogEntry(const LogEntryPtr& entry, const AppLocalizations& l10n);

// One log key rendered in the active language with its three parameter texts. A key that
// this client does not know renders as the key itself, in every language.
QString formatLogKey(const QString& key, const QString& name, const QString& val, const QString& target,
                     const AppLocalizations& l10n);

// The text a parameter value is shown with: the empty text for an absent or null value,
// otherwise its text form (a number in decimal).
QString logParamText(const QJsonValue& value);

// Whether the key has a line of its own (the 37 keys the server sends today).
bool isKnownLogKey(const QString& key);

// Every key with a line of its own, sorted.
QStringList knownLogKeys();

// The entries at the head of `newer` that `older` does not have yet, newest first, as a new
// list (neither argument changes). Both logs are newest first: `older` is the log of the
// room state applied before, `newer` that of the state applied now.
//
// The older log, from its newest entry on, has to reappear in the newer one as one unbroken
// run of at least two entries: all of it, or as much as fits before the newer log ends
// (the server drops old entries off the end). The first position where such a run starts
// wins. Only when there is no run does a single match of the older log's newest entry
// count; when nothing of the older log is found (a log that was reset) nothing is new.
// The work grows with the length of both logs, not with their product.
GameLog diffSince(const GameLog& older, const GameLog& newer);
// Prepares what diffSince needs to know of `log` (one hash per entry) ahead, on any thread:
// a log read on a worker then costs the UI thread only the search. The few logs prepared or
// compared last are kept with what was learnt of them.
void prepareLogForDiff(const GameLog& log);

// The same search with entries told apart by their keys alone, so that different entries
// share a hash all the time and the path that checks and corrects for it always runs.
// Same results as diffSince; for tests.
GameLog diffSinceWithSharedHashesForTesting(const GameLog& older, const GameLog& newer);
