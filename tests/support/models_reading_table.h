#pragma once

// Builds the reading-rules table of one record for a data-driven Qt test: for each field,
// every kind of value the server might send and what the record must make of it. A test
// reads each row's map, describes the record as JSON (one key per field, the map's own key
// names; an empty optional left out; a list as an array of true per item and null per empty
// slot) and compares the field, or expects the reading to fail naming the key.

#include "models/format_error.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <QTest>

#include <optional>

namespace models_test {

enum class Rule {
    Text,                // text with a default
    Name,                // as Text; a name of invisible characters only reads as the default, or "Player"
    OptionalText,        // text or none
    Whole,               // any number, truncated toward zero, with a default
    OptionalWhole,       // as Whole, or none
    Held,                // as Whole, then held to min..max (a number that sizes what is drawn)
    Real,                // any number as a real
    Flag,                // true or false only
    ExactTrue,           // true only for true; never fails
    RecordList,          // list of maps, no null items
    SlotList,            // list of maps or nulls
    Record,              // nested map (absent/null as the field says)
    OptionalMap,         // a map kept as it is, or none
    Time,                // milliseconds since the epoch, else the reading time
    CheckedText,         // validated as text, not kept
    CheckedWhole,        // validated as a number, not kept
    CheckedFlag,         // validated as a flag, not kept
    CheckedNumberOrNull, // validated as a number, not kept
};

struct Field {
    const char* key;
    Rule rule;
    // What an absent or null value gives, as the describe function writes it; undefined
    // for "none" (and for fields that are not kept).
    QJsonValue fallback = QJsonValue(QJsonValue::Undefined);
    // The range a Held number is held to.
    int min = 0;
    int max = 0;
};

inline QJsonValue none()
{
    return QJsonValue(QJsonValue::Undefined);
}

inline void addTableColumns()
{
    QTest::addColumn<QJsonObject>("map");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QJsonValue>("expected");
    QTest::addColumn<bool>("fails");
}

// The fixed time tests pass as the time of reading.
inline qint64 readingTimeMs()
{
    return 1'700'000'000'123;
}

inline void row(const QString& name, const char* key, const QJsonValue& value, const QJsonValue& expected,
                bool fails)
{
    QJsonObject map;
    if (!value.isUndefined())
        map.insert(QLatin1String(key), value);
    QTest::newRow(qPrintable(QStringLiteral("%1: %2").arg(QLatin1String(key), name)))
        << map << QString::fromLatin1(key) << expected << fails;
}

inline void ok(const QString& name, const char* key, const QJsonValue& value, const QJsonValue& expected)
{
    row(name, key, value, expected, false);
}

inline void fails(const QString& name, const char* key, const QJsonValue& value)
{
    row(name, key, value, none(), true);
}

inline void addRows(const QList<Field>& fields)
{
    const QJsonValue absent = none();
    const QJsonValue null = QJsonValue(QJsonValue::Null);
    for (const Field& f : fields) {
        const char* k = f.key;
        switch (f.rule) {
        case Rule::Text:
        case Rule::OptionalText:
            ok(QStringLiteral("absent"), k, absent, f.fallback);
            ok(QStringLiteral("null"), k, null, f.fallback);
            ok(QStringLiteral("text"), k, QStringLiteral("Mira 7"), QStringLiteral("Mira 7"));
            ok(QStringLiteral("empty text"), k, QString(), QString());
            fails(QStringLiteral("number"), k, 5);
            fails(QStringLiteral("flag"), k, true);
            fails(QStringLiteral("list"), k, QJsonArray{QStringLiteral("a")});
            fails(QStringLiteral("map"), k, QJsonObject{});
            break;
        case Rule::Name: {
            ok(QStringLiteral("absent"), k, absent, f.fallback);
            ok(QStringLiteral("null"), k, null, f.fallback);
            ok(QStringLiteral("text"), k, QStringLiteral("Mira 7"), QStringLiteral("Mira 7"));
            // An empty name stays empty (an avatar shows "?" for it); one that is there but
            // shows nothing reads as missing, or as an unnamed player where a missing one is
            // empty.
            const QJsonValue unnamed =
                f.fallback.toString().isEmpty() ? QJsonValue(QStringLiteral("Player")) : f.fallback;
            ok(QStringLiteral("empty text"), k, QString(), QString());
            ok(QStringLiteral("blanks only"), k, QStringLiteral("   "), unnamed);
            ok(QStringLiteral("direction controls only"), k, QStringLiteral("‮⁦"), unnamed);
            const QString zeroWidth = QStringLiteral("\u200B\u200D\u2060\uFEFF");
            ok(QStringLiteral("zero-width only"), k, zeroWidth, unnamed);
            ok(QStringLiteral("Hangul fillers only"), k, QStringLiteral("\u3164\u115F\u1160\uFFA0"), unnamed);
            // A visible character among invisible ones keeps the name as it came.
            ok(QStringLiteral("visible among zero-width"), k, zeroWidth + QStringLiteral("A"),
               zeroWidth + QStringLiteral("A"));
            fails(QStringLiteral("number"), k, 5);
            fails(QStringLiteral("flag"), k, true);
            fails(QStringLiteral("list"), k, QJsonArray{QStringLiteral("a")});
            fails(QStringLiteral("map"), k, QJsonObject{});
            break;
        }
        case Rule::Whole:
        case Rule::OptionalWhole:
            ok(QStringLiteral("absent"), k, absent, f.fallback);
            ok(QStringLiteral("null"), k, null, f.fallback);
            ok(QStringLiteral("whole"), k, 7, 7);
            ok(QStringLiteral("zero"), k, 0, 0);
            ok(QStringLiteral("fraction truncated"), k, 4.9, 4);
            ok(QStringLiteral("negative fraction toward zero"), k, -2.5, -2);
            ok(QStringLiteral("small negative fraction to zero"), k, -0.5, 0);
            ok(QStringLiteral("whole in real form"), k, 6.0, 6);
            ok(QStringLiteral("negative whole"), k, -3, -3);
            fails(QStringLiteral("number as text"), k, QStringLiteral("5"));
            fails(QStringLiteral("flag"), k, true);
            fails(QStringLiteral("list"), k, QJsonArray{1});
            fails(QStringLiteral("map"), k, QJsonObject{});
            // Beyond the range of int a number is held to its end, never wrapped.
            ok(QStringLiteral("beyond int"), k, 1e12, 2147483647);
            ok(QStringLiteral("below int"), k, -1e300, -2147483647 - 1);
            break;
        case Rule::Held:
            ok(QStringLiteral("absent"), k, absent, f.fallback);
            ok(QStringLiteral("null"), k, null, f.fallback);
            ok(QStringLiteral("least kept"), k, f.min, f.min);
            ok(QStringLiteral("most kept"), k, f.max, f.max);
            ok(QStringLiteral("fraction truncated"), k, f.min + 0.9, f.min);
            ok(QStringLiteral("one above the most held"), k, f.max + 1, f.max);
            ok(QStringLiteral("one below the least held"), k, f.min - 1, f.min);
            ok(QStringLiteral("negative held"), k, -3, f.min);
            ok(QStringLiteral("1e300 held"), k, 1e300, f.max);
            ok(QStringLiteral("-1e300 held"), k, -1e300, f.min);
            fails(QStringLiteral("number as text"), k, QStringLiteral("5"));
            fails(QStringLiteral("flag"), k, true);
            fails(QStringLiteral("list"), k, QJsonArray{1});
            break;
        case Rule::Real:
            ok(QStringLiteral("absent"), k, absent, f.fallback);
            ok(QStringLiteral("null"), k, null, f.fallback);
            ok(QStringLiteral("whole"), k, 1, 1.0);
            ok(QStringLiteral("fraction kept"), k, 0.6, 0.6);
            fails(QStringLiteral("number as text"), k, QStringLiteral("1"));
            fails(QStringLiteral("flag"), k, false);
            fails(QStringLiteral("list"), k, QJsonArray{});
            break;
        case Rule::Flag:
            ok(QStringLiteral("absent"), k, absent, f.fallback);
            ok(QStringLiteral("null"), k, null, f.fallback);
            ok(QStringLiteral("true"), k, true, true);
            ok(QStringLiteral("false"), k, false, false);
            fails(QStringLiteral("zero is not a flag"), k, 0);
            fails(QStringLiteral("one is not a flag"), k, 1);
            fails(QStringLiteral("text"), k, QStringLiteral("true"));
            fails(QStringLiteral("map"), k, QJsonObject{});
            break;
        case Rule::ExactTrue:
            ok(QStringLiteral("absent"), k, absent, false);
            ok(QStringLiteral("null"), k, null, false);
            ok(QStringLiteral("true"), k, true, true);
            ok(QStringLiteral("false"), k, false, false);
            ok(QStringLiteral("one is not true"), k, 1, false);
            ok(QStringLiteral("text true is not true"), k, QStringLiteral("true"), false);
            ok(QStringLiteral("map"), k, QJsonObject{}, false);
            break;
        case Rule::RecordList:
            ok(QStringLiteral("absent"), k, absent, QJsonArray{});
            ok(QStringLiteral("null"), k, null, QJsonArray{});
            ok(QStringLiteral("empty"), k, QJsonArray{}, QJsonArray{});
            ok(QStringLiteral("two maps in order"), k, QJsonArray{QJsonObject{}, QJsonObject{}},
               QJsonArray{true, true});
            fails(QStringLiteral("null item"), k, QJsonArray{QJsonObject{}, null});
            fails(QStringLiteral("text item"), k, QJsonArray{QStringLiteral("x")});
            fails(QStringLiteral("number item"), k, QJsonArray{1});
            fails(QStringLiteral("map instead of list"), k, QJsonObject{});
            fails(QStringLiteral("text instead of list"), k, QStringLiteral("[]"));
            break;
        case Rule::SlotList:
            ok(QStringLiteral("absent"), k, absent, QJsonArray{});
            ok(QStringLiteral("null"), k, null, QJsonArray{});
            ok(QStringLiteral("null items stay empty slots"), k, QJsonArray{null, QJsonObject{}},
               QJsonArray{null, true});
            fails(QStringLiteral("text item"), k, QJsonArray{QJsonObject{}, QStringLiteral("x")});
            fails(QStringLiteral("number item"), k, QJsonArray{3});
            fails(QStringLiteral("list item"), k, QJsonArray{QJsonArray{}});
            fails(QStringLiteral("map instead of list"), k, QJsonObject{});
            break;
        case Rule::Record:
            ok(QStringLiteral("absent"), k, absent, f.fallback);
            ok(QStringLiteral("null"), k, null, f.fallback);
            // A record with a default of its own describes it; an optional one is just there.
            ok(QStringLiteral("empty map"), k, QJsonObject{},
               f.fallback.isUndefined() ? QJsonValue(true) : f.fallback);
            fails(QStringLiteral("list"), k, QJsonArray{});
            fails(QStringLiteral("text"), k, QStringLiteral("{}"));
            fails(QStringLiteral("number"), k, 1);
            break;
        case Rule::OptionalMap:
            ok(QStringLiteral("absent"), k, absent, none());
            ok(QStringLiteral("null"), k, null, none());
            ok(QStringLiteral("map kept"), k, QJsonObject{{QStringLiteral("type"), QStringLiteral("any")}},
               QJsonObject{{QStringLiteral("type"), QStringLiteral("any")}});
            fails(QStringLiteral("text"), k, QStringLiteral("any"));
            fails(QStringLiteral("list"), k, QJsonArray{QStringLiteral("any")});
            fails(QStringLiteral("number"), k, 3);
            break;
        case Rule::Time:
            ok(QStringLiteral("absent gives the reading time"), k, absent, double(readingTimeMs()));
            ok(QStringLiteral("null gives the reading time"), k, null, double(readingTimeMs()));
            ok(QStringLiteral("date text is not parsed"), k, QStringLiteral("2024-05-01T10:00:00Z"),
               double(readingTimeMs()));
            ok(QStringLiteral("flag gives the reading time"), k, true, double(readingTimeMs()));
            ok(QStringLiteral("epoch"), k, 0, 0.0);
            ok(QStringLiteral("milliseconds"), k, 1714557600000.0, 1714557600000.0);
            ok(QStringLiteral("fraction truncated"), k, 1500.9, 1500.0);
            ok(QStringLiteral("before the epoch"), k, -1500.9, -1500.0);
            ok(QStringLiteral("last representable"), k, 8.64e15, 8.64e15);
            fails(QStringLiteral("beyond the representable range"), k, 8.64e15 + 1);
            fails(QStringLiteral("before the representable range"), k, -8.64e15 - 1);
            break;
        case Rule::CheckedText:
            ok(QStringLiteral("text accepted, not kept"), k, QStringLiteral("x"), none());
            ok(QStringLiteral("null accepted"), k, null, none());
            fails(QStringLiteral("number"), k, 1);
            fails(QStringLiteral("flag"), k, false);
            break;
        case Rule::CheckedWhole:
            ok(QStringLiteral("number accepted, not kept"), k, 2.5, none());
            ok(QStringLiteral("null accepted"), k, null, none());
            fails(QStringLiteral("number as text"), k, QStringLiteral("2"));
            fails(QStringLiteral("flag"), k, true);
            break;
        case Rule::CheckedFlag:
            ok(QStringLiteral("flag accepted, not kept"), k, true, none());
            ok(QStringLiteral("null accepted"), k, null, none());
            fails(QStringLiteral("one is not a flag"), k, 1);
            fails(QStringLiteral("text"), k, QStringLiteral("yes"));
            break;
        case Rule::CheckedNumberOrNull:
            ok(QStringLiteral("number accepted, not kept"), k, 3, none());
            ok(QStringLiteral("null accepted"), k, null, none());
            fails(QStringLiteral("number as text"), k, QStringLiteral("3"));
            fails(QStringLiteral("flag"), k, false);
            break;
        }
    }
}

// Describe helpers: an empty optional is left out, so reading the key gives undefined.
inline void put(QJsonObject& out, const char* key, const std::optional<QString>& v)
{
    if (v)
        out.insert(QLatin1String(key), *v);
}

inline void put(QJsonObject& out, const char* key, const std::optional<int>& v)
{
    if (v)
        out.insert(QLatin1String(key), *v);
}

template <class Ptr> QJsonArray presence(const QList<Ptr>& items)
{
    QJsonArray out;
    for (const Ptr& p : items)
        out.append(p ? QJsonValue(true) : QJsonValue(QJsonValue::Null));
    return out;
}

// Reads one row with `read` and checks the outcome. `read` returns the described record.
template <class Read> void checkRow(Read read)
{
    QFETCH(QJsonObject, map);
    QFETCH(QString, key);
    QFETCH(QJsonValue, expected);
    QFETCH(bool, fails);
    if (fails) {
        try {
            read(map);
        } catch (const FormatError& e) {
            QVERIFY2(e.key().startsWith(key), qPrintable(e.message()));
            QVERIFY2(e.message().contains(key), qPrintable(e.message()));
            QVERIFY(!e.expected().isEmpty());
            return;
        }
        QFAIL("reading did not fail");
    }
    QJsonObject described;
    try {
        described = read(map);
    } catch (const FormatError& e) {
        QFAIL(qPrintable(QStringLiteral("unexpected failure: ") + e.message()));
    }
    QCOMPARE(described.value(key), expected);
}

} // namespace models_test
