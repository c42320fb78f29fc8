// Reading log items of any kind and comparing two entries.

#include "models/format_error.h"
#include "models/log_entry.h"
#include "models/room_limits.h"
#include "models/server_text.h"

#include <QJsonArray>
#include <QTest>

namespace {

// Builds a shared const LogEntry straight from its fields, without going through fromMixed(). This
// lets the matches() rows set exact combinations of key, params and text, including an absent text
// next to an empty one.
LogEntryPtr entry(const QString& key, const QJsonObject& params = {},
                  std::optional<QString> text = std::nullopt)
{
    return std::make_shared<const LogEntry>(LogEntry{.key = key, .params = params, .text = std::move(text)});
}

const QJsonValue kNull(QJsonValue::Null);

} // namespace

class TestLogEntry : public QObject {
    Q_OBJECT

private slots:
    void fromMixed_data()
    {
        QTest::addColumn<QJsonValue>("item");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QJsonObject>("params");
        QTest::addColumn<QJsonValue>("text"); // undefined for none

        // Rows that put `none` in the text column expect the entry to hold no text. Only a plain
        // string item gets a text, under the key "raw". Maps take their key and params, and every
        // other kind reads as "unknown" with empty params.
        const QJsonValue none(QJsonValue::Undefined);
        QTest::newRow("text is raw") << QJsonValue("Ana left.") << "raw" << QJsonObject{}
                                     << QJsonValue("Ana left.");
        QTest::newRow("empty text is raw") << QJsonValue("") << "raw" << QJsonObject{} << QJsonValue("");
        QTest::newRow("keyed map") << QJsonValue(QJsonObject{{"key", "logReadyOn"},
                                                             {"params", QJsonObject{{"name", "Ana"}}}})
                                   << "logReadyOn" << QJsonObject{{"name", "Ana"}} << none;
        QTest::newRow("map without key") << QJsonValue(QJsonObject{{"params", QJsonObject{{"val", 3}}}})
                                         << "unknown" << QJsonObject{{"val", 3}} << none;
        QTest::newRow("null key and params") << QJsonValue(QJsonObject{{"key", kNull}, {"params", kNull}})
                                             << "unknown" << QJsonObject{} << none;
        // Even when a map's key is "raw", its "text" field is not read. A text therefore comes
        // only from an item that is itself a string.
        QTest::newRow("map's text is not read")
            << QJsonValue(QJsonObject{{"key", "raw"}, {"text", "hi"}}) << "raw" << QJsonObject{} << none;
        // Null, numbers, flags, lists and undefined all read without throwing. Each gives the key
        // "unknown" and empty params.
        QTest::newRow("null") << kNull << "unknown" << QJsonObject{} << none;
        QTest::newRow("number") << QJsonValue(42) << "unknown" << QJsonObject{} << none;
        QTest::newRow("flag") << QJsonValue(true) << "unknown" << QJsonObject{} << none;
        QTest::newRow("list") << QJsonValue(QJsonArray{"a"}) << "unknown" << QJsonObject{} << none;
        QTest::newRow("undefined") << none << "unknown" << QJsonObject{} << none;

        // What the server sends is kept as it will be shown: a parameter text as a name (one
        // line, no direction controls, 64 characters), a list or map as its text form, a plain
        // line at 300 characters, and no more than eight parameters.
        const QString megabyte(1 << 20, QLatin1Char('x'));
        // The expected cut is kServerNameMaxChars - 1 kept characters followed by one ellipsis, so
        // the result is exactly kServerNameMaxChars long. With the 64-character limit named above,
        // that is 63 'x' and the ellipsis.
        const QString cutName = QString(kServerNameMaxChars - 1, QLatin1Char('x')) + QChar(0x2026);
        QTest::newRow("1 MB name parameter")
            << QJsonValue(QJsonObject{{"key", "logReadyOn"}, {"params", QJsonObject{{"name", megabyte}}}})
            << "logReadyOn" << QJsonObject{{"name", cutName}} << none;
        // Only the leading override character is dropped; the rest of the name comes through
        // unchanged.
        QTest::newRow("override in a name parameter")
            << QJsonValue(QJsonObject{{"key", "logReadyOn"},
                                      {"params", QJsonObject{{"name", QString(QChar(0x202E)) + "LIVE"}}}})
            << "logReadyOn" << QJsonObject{{"name", "LIVE"}} << none;
        QTest::newRow("accented name parameter kept")
            << QJsonValue(QJsonObject{{"key", "logReadyOn"}, {"params", QJsonObject{{"name", "Zo\u00E9"}}}})
            << "logReadyOn" << QJsonObject{{"name", "Zo\u00E9"}} << none;
        // The parameters before a cut one are kept as they came, those after it are cut too.
        QTest::newRow("a cut parameter among kept ones")
            << QJsonValue(QJsonObject{
                   {"key", "logActionSteal"},
                   {"params", QJsonObject{{"a", "Ana"}, {"b", "Bo\nLee"}, {"c", 4}, {"d", "Cy\u202E"}}}})
            << "logActionSteal" << QJsonObject{{"a", "Ana"}, {"b", "Bo Lee"}, {"c", 4}, {"d", "Cy"}} << none;
        // A list parameter is replaced by its compact JSON text. A number parameter stays a
        // number, as the "c": 4 row above shows.
        QTest::newRow("list parameter as its text form")
            << QJsonValue(QJsonObject{{"key", "k"}, {"params", QJsonObject{{"val", QJsonArray{1, "a"}}}}})
            << "k" << QJsonObject{{"val", "[1,\"a\"]"}} << none;
        QJsonObject many;
        QJsonObject firstEight;
        // The names are zero-padded to six digits, so QJsonObject's sorted key order matches the
        // order they were inserted. firstEight then holds exactly the first kMaxLogParams names,
        // which are the ones the reader keeps.
        for (int i = 0; i < 100000; ++i) {
            const QString name = QStringLiteral("p%1").arg(i, 6, 10, QLatin1Char('0'));
            many.insert(name, i);
            if (i < RoomLimits::kMaxLogParams)
                firstEight.insert(name, i);
        }
        QTest::newRow("100,000 parameters")
            << QJsonValue(QJsonObject{{"key", "k"}, {"params", many}}) << "k" << firstEight << none;
        // A plain line is cut the same way as a name, but at kServerLineMaxChars: one character
        // short of the limit, plus the ellipsis.
        QTest::newRow("1 MB plain line")
            << QJsonValue(megabyte) << "raw" << QJsonObject{}
            << QJsonValue(QString(kServerLineMaxChars - 1, QLatin1Char('x')) + QChar(0x2026));
        // An overlong key is cut to the id limit, kServerIdMaxChars, and not to the line limit.
        QTest::newRow("1 MB key") << QJsonValue(QJsonObject{{"key", megabyte}})
                                  << QString(kServerIdMaxChars - 1, QLatin1Char('x')) + QChar(0x2026)
                                  << QJsonObject{} << none;
    }

    void fromMixed()
    {
        QFETCH(QJsonValue, item);
        QFETCH(QString, key);
        QFETCH(QJsonObject, params);
        QFETCH(QJsonValue, text);
        const LogEntryPtr e = LogEntry::fromMixed(item);
        QCOMPARE(e->key, key);
        QCOMPARE(e->params, params);
        // An undefined expected text means the entry must have no text at all. An empty string
        // would be a present text and fails this check.
        if (text.isUndefined())
            QVERIFY(!e->text.has_value());
        else
            QCOMPARE(e->text, std::optional<QString>(text.toString()));
    }

    void fromMixedFails_data()
    {
        QTest::addColumn<QJsonValue>("item");
        QTest::addColumn<QString>("failingKey");
        QTest::newRow("key a number") << QJsonValue(QJsonObject{{"key", 3}}) << "key";
        QTest::newRow("key a flag") << QJsonValue(QJsonObject{{"key", true}}) << "key";
        QTest::newRow("params a list")
            << QJsonValue(QJsonObject{{"key", "x"}, {"params", QJsonArray{}}}) << "params";
        QTest::newRow("params a text") << QJsonValue(QJsonObject{{"params", "name=Ana"}}) << "params";
    }

    void fromMixedFails()
    {
        QFETCH(QJsonValue, item);
        QFETCH(QString, failingKey);
        // The row passes only when FormatError is thrown and names the expected key. If reading
        // returns normally, control falls through to QFAIL.
        try {
            LogEntry::fromMixed(item);
        } catch (const FormatError& e) {
            QCOMPARE(e.key(), failingKey);
            return;
        }
        QFAIL("reading did not fail");
    }

    void paramsAreACopy()
    {
        QJsonObject params{{"name", "Ana"}};
        QJsonObject map{{"key", "logReadyOn"}, {"params", params}};
        const LogEntryPtr e = LogEntry::fromMap(map);
        // Both the source params object and the source map are changed after reading. The entry
        // must still report "Ana", so later edits to what was read cannot reach a read entry.
        params.insert("name", "Bo");
        map.insert("params", QJsonObject{});
        QCOMPARE(e->params.value("name").toString(), QStringLiteral("Ana"));
    }

    void matches_data()
    {
        QTest::addColumn<LogEntryPtr>("a");
        QTest::addColumn<LogEntryPtr>("b");
        QTest::addColumn<bool>("aMatchesB");
        QTest::addColumn<bool>("bMatchesA");

        const QJsonObject ana{{"name", "Ana"}, {"val", 3}};
        QTest::newRow("same key and params")
            << entry("logDiceRoll", ana) << entry("logDiceRoll", ana) << true << true;
        QTest::newRow("parameter order does not matter")
            << entry("logDiceRoll", {{"val", 3}, {"name", "Ana"}}) << entry("logDiceRoll", ana) << true
            << true;
        QTest::newRow("other key") << entry("logDiceRoll", ana) << entry("logTurnMsg", ana) << false << false;
        QTest::newRow("number and its text match")
            << entry("logDiceRoll", {{"val", 5}}) << entry("logDiceRoll", {{"val", "5"}}) << true << true;
        QTest::newRow("whole real and integer match")
            << entry("logDiceRoll", {{"val", 5.0}}) << entry("logDiceRoll", {{"val", 5}}) << true << true;
        QTest::newRow("fraction and its text match")
            << entry("logDiceRoll", {{"val", 2.5}}) << entry("logDiceRoll", {{"val", "2.5"}}) << true << true;
        QTest::newRow("flag and its text match")
            << entry("x", {{"val", true}}) << entry("x", {{"val", "true"}}) << true << true;
        QTest::newRow("different value")
            << entry("x", {{"val", 5}}) << entry("x", {{"val", 6}}) << false << false;
        QTest::newRow("more params") << entry("x", {{"name", "A"}}) << entry("x", {{"name", "A"}, {"val", 1}})
                                     << false << false;
        QTest::newRow("same count, other names")
            << entry("x", {{"name", "A"}}) << entry("x", {{"target", "A"}}) << false << false;
        // Two null parameters do not match, although the text form of a null is "null". The next
        // row shows that the a-side null does match a text "null", so the two directions can
        // differ.
        QTest::newRow("null parameter matches no entry")
            << entry("x", {{"name", kNull}}) << entry("x", {{"name", kNull}}) << false << false;
        // Not symmetric: a null here is "null" as text, which a text "null" there matches.
        QTest::newRow("null here, text null there")
            << entry("x", {{"name", kNull}}) << entry("x", {{"name", "null"}}) << true << false;
        QTest::newRow("raw texts equal") << entry("raw", {}, "hi") << entry("raw", {}, "hi") << true << true;
        QTest::newRow("raw texts differ")
            << entry("raw", {}, "hi") << entry("raw", {}, "ho") << false << false;
        // An absent text and an empty text are different, so these two raw entries match in
        // neither direction.
        QTest::newRow("no text and empty text differ")
            << entry("raw", {}, std::nullopt) << entry("raw", {}, "") << false << false;
        QTest::newRow("no params, no text")
            << entry("logGameStarted") << entry("logGameStarted") << true << true;
        QTest::newRow("nested values by their JSON")
            << entry("x", {{"val", QJsonArray{1, "a"}}}) << entry("x", {{"val", QJsonArray{1, "a"}}}) << true
            << true;
    }

    void matches()
    {
        QFETCH(LogEntryPtr, a);
        QFETCH(LogEntryPtr, b);
        // Both directions are checked because matching is not symmetric when null parameters are
        // involved. The pointer overload must agree with the reference overload.
        QTEST(a->matches(*b), "aMatchesB");
        QTEST(b->matches(*a), "bMatchesA");
        QTEST(a->matches(b), "aMatchesB");
    }

    // A null pointer matches nothing, and matches() returns false for it instead of failing.
    void matchesNullPointerIsFalse() { QVERIFY(!entry("x")->matches(LogEntryPtr{})); }

    // Cut entries are cut the same way every time, so a hostile log's entries still find
    // themselves in the next room's log.
    void cutEntriesMatchThemselves()
    {
        // One item combines a 1 MB name, a nested map and an override character. Each of these is
        // cut or rewritten, and two separate reads must still match each other.
        const QJsonValue item(
            QJsonObject{{"key", "logActionSteal"},
                        {"params", QJsonObject{{"name", QString(1 << 20, QLatin1Char('n'))},
                                               {"val", QJsonObject{{"deep", QJsonArray{1, 2, 3}}}},
                                               {"target", QString(QChar(0x202E)) + "nuJ"}}}});
        QVERIFY(LogEntry::fromMixed(item)->matches(*LogEntry::fromMixed(item)));
    }

    void readEntriesMatchAcrossRooms()
    {
        // The same server item read twice gives two objects that match each other.
        const QJsonValue item(QJsonObject{{"key", "logActionTakeDisplay"},
                                          {"params", QJsonObject{{"name", "Ana"}, {"val", 4}}}});
        const LogEntryPtr first = LogEntry::fromMixed(item);
        const LogEntryPtr second = LogEntry::fromMixed(item);
        // Here the pointers are compared, not the entries: each read gives a new object, yet the
        // two objects match.
        QVERIFY(first != second);
        QVERIFY(first->matches(*second));
        QVERIFY(LogEntry::fromMixed(QJsonValue("x"))->matches(*LogEntry::fromMixed(QJsonValue("x"))));
        // Null and the number 3 both read as "unknown" with no params and no text, so they match
        // each other.
        QVERIFY(LogEntry::fromMixed(kNull)->matches(*LogEntry::fromMixed(QJsonValue(3))));
    }

    void textForm_data()
    {
        QTest::addColumn<QJsonValue>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("text") << QJsonValue("Ana") << "Ana";
        QTest::newRow("whole") << QJsonValue(5) << "5";
        QTest::newRow("whole as real") << QJsonValue(5.0) << "5";
        QTest::newRow("negative") << QJsonValue(-12) << "-12";
        QTest::newRow("fraction") << QJsonValue(2.5) << "2.5";
        // A whole number of 1e15 is written out in full digits, with no exponent.
        QTest::newRow("large whole") << QJsonValue(1e15) << "1000000000000000";
        QTest::newRow("true") << QJsonValue(true) << "true";
        QTest::newRow("null") << kNull << "null";
        QTest::newRow("list") << QJsonValue(QJsonArray{1, "a"}) << "[1,\"a\"]";
    }

    void textForm()
    {
        QFETCH(QJsonValue, value);
        // textForm() gives the form a value is compared and kept in. Whole reals drop their ".0",
        // and lists come out as compact JSON.
        QTEST(LogEntry::textForm(value), "text");
    }
};

QTEST_GUILESS_MAIN(TestLogEntry)
#include "tst_log_entry.moc"
