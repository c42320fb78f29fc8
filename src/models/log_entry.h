#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>

#include <memory>
#include <optional>

struct LogEntry;
using LogEntryPtr = std::shared_ptr<const LogEntry>;
// A room's log, newest entry first.
using GameLog = QList<LogEntryPtr>;

// One entry of a room's game log: a log key with named parameters ("name", "val",
// "target" are the ones rendering reads), or a plain text under the key "raw". Entries
// have no value equality; two entries are compared with matches(). Rendering in the
// active language and the difference of two logs live in the rules layer.
struct LogEntry {
    const QString key = {};                 // "raw" for a plain text, "unknown" when none was sent
    const QJsonObject params = {};          // parameters as the server sent them, texts bounded
    const std::optional<QString> text = {}; // the text of a "raw" entry only

    // One item of the server's log list, of any kind: a text becomes a "raw" entry, a map
    // a keyed entry (fromMap), anything else (null, number, flag, list) an "unknown" entry.
    static LogEntryPtr fromMixed(const QJsonValue& item);
    // A map item: its "key" must be a text and its "params" a map when present and not
    // null; otherwise throws FormatError. Absent or null give "unknown" and no parameters.
    static LogEntryPtr fromMap(const QJsonObject& map);

    // True when both entries have the same key, the same text (none equals none), the same
    // number of parameters, and every parameter of this entry has, in `other`, a non-null
    // value of the same text form (so the number 5 matches the text "5"; a null value
    // here matches only the text "null" there, never a null or a missing value).
    bool matches(const LogEntry& other) const;
    // The same on a shared entry; false for a null pointer.
    bool matches(const LogEntryPtr& other) const;

    // The text form of a parameter value, as matches() compares it: a text as it is, a
    // whole number in decimal without a fraction ("5"), another number in its shortest
    // decimal form ("2.5"), true/false, "null" for null, and compact JSON for a list or
    // map. A missing value (undefined) gives "null" too; callers that need "absent"
    // check for it first.
    static QString textForm(const QJsonValue& value);
};
