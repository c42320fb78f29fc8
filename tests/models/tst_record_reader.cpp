// The words a format error uses for what it found, the same for records and session events.

#include "models/game_models.h"
#include "models/record_reader.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

class TestRecordReader : public QObject {
    Q_OBJECT

private slots:
    void kinds_data();
    void kinds();
    void messageOfARecord();
    void keysFoundInOneWalkReadTheSame_data();
    void keysFoundInOneWalkReadTheSame();
    void keyOfAnotherSpellingIsFound();
    void runsOfMissingKeysReadTheSame_data();
    void runsOfMissingKeysReadTheSame();
};

void TestRecordReader::kinds_data()
{
    QTest::addColumn<QJsonValue>("value");
    QTest::addColumn<QString>("kind");
    QTest::newRow("text") << QJsonValue(QStringLiteral("x")) << "text";
    QTest::newRow("number") << QJsonValue(7.5) << "number";
    QTest::newRow("flag") << QJsonValue(true) << "flag";
    QTest::newRow("list") << QJsonValue(QJsonArray{1}) << "list";
    QTest::newRow("map") << QJsonValue(QJsonObject{}) << "map";
    QTest::newRow("null") << QJsonValue(QJsonValue::Null) << "null";
    QTest::newRow("absent") << QJsonValue(QJsonValue::Undefined) << "nothing";
}

void TestRecordReader::kinds()
{
    QFETCH(QJsonValue, value);
    QFETCH(QString, kind);
    QCOMPARE(kindOf(value), kind);
}

void TestRecordReader::messageOfARecord()
{
    try {
        (void)PlayerState::fromMap(QJsonObject{{"id", "p1"}, {"hand", QJsonArray{true}}});
        QFAIL("a pearl that is a flag was read");
    } catch (const FormatError& error) {
        QCOMPARE(error.key(), QStringLiteral("hand[0]"));
        QCOMPARE(error.found(), QStringLiteral("flag"));
        QCOMPARE(error.message(), QStringLiteral("key \"hand[0]\": expected a map, found flag"));
    }
}

namespace {

// What a reader gives for `key`: its value in the reader's words, or the failure.
QString readingOf(const RecordReader& r, const char* key)
{
    try {
        if (!r.holds(key))
            return QStringLiteral("absent");
        const QJsonValue v = r.map().value(QLatin1String(key));
        if (v.isString())
            return QStringLiteral("text ") + r.text(key);
        if (v.isDouble())
            return QStringLiteral("number %1").arg(r.wholeNumber(key));
        if (v.isBool())
            return QStringLiteral("flag %1").arg(r.flag(key));
        if (v.isObject())
            return QStringLiteral("map of %1").arg(r.nestedMap(key).size());
        return QStringLiteral("list of %1").arg(r.list(key).size());
    } catch (const FormatError& e) {
        return QStringLiteral("fails ") + e.key();
    }
}

QJsonObject parsed(const char* json)
{
    return QJsonDocument::fromJson(json).object();
}

} // namespace

// A reader given the keys it reads finds each where the plain reader finds it, whatever the
// map holds besides, in whatever form its keys were written.
void TestRecordReader::keysFoundInOneWalkReadTheSame_data()
{
    QTest::addColumn<QJsonObject>("map");
    QTest::newRow("every key") << QJsonObject{{"id", "p1"}, {"name", "Mia"}, {"score", 3}, {"isHost", true}};
    QTest::newRow("none") << QJsonObject{};
    QTest::newRow("some missing, some null") << QJsonObject{{"name", "Mia"}, {"score", QJsonValue::Null}};
    QTest::newRow("others between them")
        << QJsonObject{{"a", 1}, {"id", "p1"}, {"ib", 2}, {"name", "Mia"}, {"s", 3}, {"zz", 4}};
    QTest::newRow("of other types") << QJsonObject{{"id", 5}, {"name", false}, {"score", "3"}};
    QTest::newRow("nested") << QJsonObject{{"id", QJsonObject{{"id", 1}}}, {"score", QJsonArray{1, 2}}};
    QTest::newRow("parsed") << parsed(R"({"score": 7, "name": "Bo", "id": "p2", "extra": null})");
    QTest::newRow("keys written with escapes")
        << parsed(R"({"id": "p3", "name": "Cy", "scöre": 1, "score": 2})");
    QTest::newRow("keys of other scripts") << parsed(R"({"été": 1, "id": "p4", "名": "x"})");
    QJsonObject many{{"id", "p5"}, {"score", 9}};
    for (int i = 0; i < 100; ++i)
        many.insert(QStringLiteral("k%1").arg(i), i);
    QTest::newRow("more entries than the walk") << many;
}

void TestRecordReader::keysFoundInOneWalkReadTheSame()
{
    QFETCH(QJsonObject, map);
    static const RecordKeys keys{"score", "id", "name", "isHost"};
    const RecordReader walked(map, keys);
    const RecordReader searched(map);
    // "isReady" is read without being one of the keys.
    for (const char* key : {"id", "name", "score", "isHost", "isReady", "a", "k7"})
        QCOMPARE(readingOf(walked, key), readingOf(searched, key));
}

void TestRecordReader::keyOfAnotherSpellingIsFound()
{
    static const RecordKeys keys{"id", "name"};
    const QByteArray id("id");
    QCOMPARE(keys.indexOf(id.constData()), keys.indexOf("id"));
    QVERIFY(keys.indexOf("id") >= 0);
    QCOMPARE(keys.indexOf("nam"), -1);
    const RecordReader r(QJsonObject{{"id", "p1"}, {"name", "Mia"}}, keys);
    QCOMPARE(r.text(id.constData()), QStringLiteral("p1"));
    QCOMPARE(r.text(QByteArray("name").constData()), QStringLiteral("Mia"));
}

namespace {

// The keys of a character card, and a map holding each of them with a value of its own kind.
const char* const kCardKeys[] = {"id",      "key",       "name",       "costType",
                                 "points",  "diamonds",  "redAbility", "blueAbility",
                                 "special", "wildPearl", "upsideDown", "imageAsset"};

QJsonObject everyCardKey()
{
    QJsonObject map;
    int i = 0;
    for (const char* key : kCardKeys) {
        switch (i++ % 4) {
        case 0:
            map.insert(QLatin1String(key), i);
            break;
        case 1:
            map.insert(QLatin1String(key), QStringLiteral("v%1").arg(i));
            break;
        case 2:
            map.insert(QLatin1String(key), i % 3 == 0);
            break;
        default:
            map.insert(QLatin1String(key), QJsonObject{{"n", i}});
        }
    }
    return map;
}

} // namespace

// The walk looks a few keys ahead for an entry before it reads the entry's key out: a map
// without one key, or a run of them longer than the look-ahead, anywhere in the list, with
// keys of its own between, is read as the plain reader reads it, in whatever order the keys
// are read.
void TestRecordReader::runsOfMissingKeysReadTheSame_data()
{
    QTest::addColumn<QJsonObject>("map");
    const QJsonObject full = everyCardKey();
    QTest::newRow("every key") << full;
    // The map keeps its keys sorted: the runs are taken in that order.
    const QStringList sorted = full.keys();
    for (int length = 1; length <= 6; ++length) {
        for (int first = 0; first + length <= sorted.size(); ++first) {
            QJsonObject map = full;
            for (int i = first; i < first + length; ++i)
                map.remove(sorted.at(i));
            QTest::addRow("%d missing from %s", length, qPrintable(sorted.at(first))) << map;
        }
    }
    QJsonObject others = full;
    for (const QString& key : sorted)
        others.insert(key + QStringLiteral("X"), 1);
    others.insert(QStringLiteral("a"), 1);
    others.insert(QStringLiteral("zz"), QJsonArray{1});
    QTest::newRow("a key of its own after each") << others;
    QJsonObject othersAndMissing = others;
    for (int i = 0; i < sorted.size(); i += 2)
        othersAndMissing.remove(sorted.at(i));
    QTest::newRow("every other key missing, others between") << othersAndMissing;
    QTest::newRow("keys of its own only") << QJsonObject{{"a", 1}, {"idX", 2}, {"zz", 3}};
}

void TestRecordReader::runsOfMissingKeysReadTheSame()
{
    QFETCH(QJsonObject, map);
    static const RecordKeys keys{"id",      "key",       "name",       "costType",
                                 "points",  "diamonds",  "redAbility", "blueAbility",
                                 "special", "wildPearl", "upsideDown", "imageAsset"};
    const RecordReader walked(map, keys);
    const RecordReader searched(map);
    for (const char* key : kCardKeys)
        QCOMPARE(readingOf(walked, key), readingOf(searched, key));
    // Backwards, and each key twice: the reader's guess of the next key is wrong each time.
    for (auto it = std::rbegin(kCardKeys); it != std::rend(kCardKeys); ++it) {
        QCOMPARE(readingOf(walked, *it), readingOf(searched, *it));
        QCOMPARE(readingOf(walked, *it), readingOf(searched, *it));
    }
}

QTEST_GUILESS_MAIN(TestRecordReader)
#include "tst_record_reader.moc"
