#pragma once

#include "models/format_error.h"

#include <QCborValue>
#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>

#include <array>
#include <initializer_list>
#include <limits>
#include <optional>
#include <utility>
#include <vector>

// A number as an int without undefined behaviour: truncated toward zero and held to the
// range of int, so 1e300 gives 2147483647 and -1e300 gives -2147483648; NaN gives 0.
int clampedWholeNumber(double value);

// The kind of a value in the words a FormatError names what it found instead: "text",
// "number", "flag", "list", "map", "null", and "nothing" for an absent value.
QString kindOf(const QJsonValue& value);

// What one reading held to the game's bounds (RoomLimits) or cut to a text's limit, written
// as one warning line when the outermost reading ends: a hostile room cut in a thousand
// places costs one line, not a thousand. Each record's fromMap opens one; only the
// outermost of nested ones writes. A reading that fails writes nothing, as it keeps nothing.
// The same kind of cut is written at most once in ten seconds, with the count of the rest.
class ReadingCuts {
public:
    // `record` names what is read, as the line's prefix ("RoomState").
    explicit ReadingCuts(const char* record);
    ~ReadingCuts();
    ReadingCuts(const ReadingCuts&) = delete;
    ReadingCuts& operator=(const ReadingCuts&) = delete;

    // `key` held `from` things (a number, items, characters) and `to` were kept. Outside
    // any reading it is written at once.
    static void note(const char* key, qint64 from, qint64 to);
    // The next cut of every kind is written at once, as if none had been (for a reader of
    // the lines that must not depend on the readings before it).
    static void forgetWrittenLines();

private:
    struct Cut {
        const char* key;
        qint64 from;
        qint64 to;
        int times;
    };
    void add(const char* key, qint64 from, qint64 to);
    // The record and the fields cut, whatever the figures: a stream of such rooms is paced
    // by it (CutLinePacer).
    QString kind() const;
    QString line() const;

    const char* m_record;
    bool m_outermost;
    std::vector<Cut> m_cuts;
};

// The keys one kind of record reads, for a RecordReader to find them in one walk over its map.
// Looking a key up in the toolkit's map compares it with several of the map's keys, each
// decoded anew; the walk compares each entry once with the key that most likely comes next
// (the map keeps its keys sorted, and the walk goes through these in the same order), so a
// record that reads most of its keys finds them several times faster. Made once, as a
// function's static; listing the keys in the order the record reads them lets each read find
// its key at once.
class RecordKeys {
public:
    static constexpr int kMaxKeys = 32;
    // At most kMaxKeys keys, written as literals (kept as pointers).
    RecordKeys(std::initializer_list<const char*> keys);

    // The position of `key` in the list as written, or -1 when it is not one of them. The
    // position `hint` is looked at first.
    int indexOf(const char* key, int hint = 0) const;
    int indexOf(QStringView key) const;
    int size() const { return int(m_names.size()); }

private:
    friend class RecordReader;
    // Whether entry `key` of a map is the key `step` of the walk, compared without decoding it.
    bool isAtStep(const QCborValueConstRef& key, int step) const { return key == m_walkValues[size_t(step)]; }

    std::vector<const char*> m_names;
    // The positions in m_names in the map's order of keys, and each key as the map holds one.
    std::vector<int> m_walk;
    std::vector<QCborValue> m_walkValues;
};

// Which end of a list is kept when it holds more than its bound.
enum class KeepEnd { First, Last };

// Reads the fields of one server map by the game's reading rules: a missing key or a null
// value gives the field's default, a value of another type throws FormatError, and nothing
// is repaired or guessed. Every record's fromMap is written with it, and so can any other
// reader of server maps that wants the same rules.
class RecordReader {
public:
    explicit RecordReader(const QJsonObject& map) : m_map(map) {}
    // A reader that finds `keys` in one walk over the map; any other key is looked up as
    // the plain reader does, with the same results.
    RecordReader(const QJsonObject& map, const RecordKeys& keys);

    const QJsonObject& map() const { return m_map; }
    // The key holds a value other than null.
    bool holds(const char* key) const;

    QString text(const char* key, const QString& fallback = {}) const;
    // A text read as `text` and made fit to show as a name (serverName): on one line,
    // without direction controls, at most 64 characters. A name of blanks and invisible
    // characters only (hasVisibleCharacter) gives `fallback`, as a missing one does, and a
    // person's name whose missing form is empty (a spectator, a chat line's sender) gives
    // unnamedPlayerName(): a name that is there is never shown as none. An empty name stays
    // empty, which the views show as such (an avatar's "?").
    QString name(const char* key, const QString& fallback = {}) const;
    std::optional<QString> optionalText(const char* key) const;
    // A text read as `text` and bounded as boundedServerText does (on one line, without
    // direction controls, at most `maxChars` characters); a cut is noted (ReadingCuts).
    QString boundedText(const char* key, int maxChars, const QString& fallback = {}) const;
    std::optional<QString> optionalBoundedText(const char* key, int maxChars) const;
    // Any number, truncated toward zero (4.9 gives 4, -2.5 gives -2) and held to the range
    // of int (1e300 gives 2147483647).
    int wholeNumber(const char* key, int fallback = 0) const;
    std::optional<int> optionalWholeNumber(const char* key) const;
    // A whole number held to min..max, for a number that sizes what is drawn; a value
    // outside is noted (ReadingCuts). NaN reads as 0 before it is held.
    int wholeNumberIn(const char* key, int min, int max, int fallback) const;
    // A count of things: a whole number held to 0..max.
    int count(const char* key, int max, int fallback = 0) const
    {
        return wholeNumberIn(key, 0, max, fallback);
    }
    double realNumber(const char* key, double fallback = 0.0) const;
    // Only the truth values; 0, 1 and texts fail.
    bool flag(const char* key, bool fallback = false) const;
    // True only for the truth value true; anything else is false. Never fails.
    bool exactTrue(const char* key) const;
    // A number of milliseconds since 1970-01-01 00:00 UTC as local time (truncated first);
    // anything else gives `readingTime`. Fails only for a number farther than
    // 8,640,000,000,000,000 ms from that origin.
    QDateTime time(const char* key, const QDateTime& readingTime) const;
    // A map, or the empty map when missing or null.
    QJsonObject nestedMap(const char* key) const;
    std::optional<QJsonObject> optionalMap(const char* key) const;
    // Any number or missing/null; read for validation only.
    void requireNumberOrNull(const char* key) const;
    // A text or missing/null, read for validation only: nothing is copied out.
    void requireTextOrNull(const char* key) const;

    // A nested record read by `read` (a function of QJsonObject); failures inside it are
    // reported under this key. A missing or null value reads an empty map.
    template <class Read> auto nested(const char* key, Read read) const -> decltype(read(QJsonObject{}))
    {
        const QJsonObject inner = nestedMap(key);
        try {
            return read(inner);
        } catch (const FormatError& e) {
            throw e.within(QString::fromLatin1(key));
        }
    }

    // A list whose every item is a map read by `read`; a null or non-map item fails. At most
    // `maxItems` are read, from the end `keep` names; the others are dropped unread (and
    // noted), so a list of millions costs no more than its bound.
    template <class Read>
    auto recordList(const char* key, Read read, qsizetype maxItems = kUnbounded,
                    KeepEnd keep = KeepEnd::First) const -> QList<decltype(read(QJsonObject{}))>
    {
        QList<decltype(read(QJsonObject{}))> out;
        const QJsonArray items = list(key);
        const auto [begin, end] = keptRange(key, items.size(), maxItems, keep);
        out.reserve(end - begin);
        // The item's path is only written out when an item fails.
        for (qsizetype i = begin; i < end; ++i) {
            const QJsonValueConstRef item = *(items.constBegin() + i);
            if (!item.isObject())
                throw FormatError(itemKey(key, i), QStringLiteral("a map"), kindOf(item));
            try {
                out.append(read(item.toObject()));
            } catch (const FormatError& e) {
                throw e.within(itemKey(key, i));
            }
        }
        return out;
    }

    // A list of maps or nulls; a null stays in place as an empty slot (a null pointer). At
    // most the first `maxSlots` are read; the others are dropped unread (and noted).
    template <class Read>
    auto slotList(const char* key, Read read, qsizetype maxSlots = kUnbounded) const
        -> QList<decltype(read(QJsonObject{}))>
    {
        QList<decltype(read(QJsonObject{}))> out;
        const QJsonArray items = list(key);
        const auto [begin, end] = keptRange(key, items.size(), maxSlots, KeepEnd::First);
        out.reserve(end - begin);
        for (qsizetype i = begin; i < end; ++i) {
            const QJsonValueConstRef item = *(items.constBegin() + i);
            if (item.isNull()) {
                out.append(nullptr);
                continue;
            }
            if (!item.isObject())
                throw FormatError(itemKey(key, i), QStringLiteral("a map or null"), kindOf(item));
            try {
                out.append(read(item.toObject()));
            } catch (const FormatError& e) {
                throw e.within(itemKey(key, i));
            }
        }
        return out;
    }

    // The positions [first, end) of a list of `size` items that a bound of `maxItems` keeps
    // from the end `keep` names; a list over its bound is noted (ReadingCuts).
    static std::pair<qsizetype, qsizetype> keptRange(const char* key, qsizetype size, qsizetype maxItems,
                                                     KeepEnd keep);
    static constexpr qsizetype kUnbounded = std::numeric_limits<qsizetype>::max();

    // A list, or the empty list when missing or null; anything else fails.
    QJsonArray list(const char* key) const;

    // Reading rules on single values, for callers that hold a value rather than a map.
    static int toWholeNumber(const QJsonValue& value, const QString& key);
    // `text` bounded as boundedText bounds a read one, a cut noted under `key`.
    static QString boundedNoted(const char* key, const QString& text, int maxChars);

private:
    // Where the value of a key lies in the map, or nothing for a missing key: a number, flag
    // or text is read from there without a copy of the value made first.
    using Field = std::optional<QJsonValueConstRef>;
    Field at(const char* key) const;
    static QJsonValue::Type typeOf(const Field& field)
    {
        return field ? field->type() : QJsonValue::Undefined;
    }
    // Missing or null: the field's default.
    static bool isAbsent(const Field& field)
    {
        const QJsonValue::Type type = typeOf(field);
        return type == QJsonValue::Null || type == QJsonValue::Undefined;
    }
    static QString kindOfField(const Field& field);
    static QString itemKey(const char* key, qsizetype index);
    static QString textOf(const Field& field, const char* key, const QString& fallback);
    // As toWholeNumber, with the key's text made only when the value fails.
    static int wholeNumberOf(const Field& field, const char* key);

    QJsonObject m_map;
    // The keys walked to, and for each the entry of the map holding it (-1: none).
    const RecordKeys* m_keys = nullptr;
    std::array<int, RecordKeys::kMaxKeys> m_entries{};
    // Where among the keys the next read most likely finds its key: the one after the last.
    mutable int m_nextKey = 0;
};
