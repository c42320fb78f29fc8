// The words a format error uses for what it found, the same for records and session events.

#include "models/game_models.h"
#include "models/record_reader.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QtTest>

class TestRecordReader : public QObject {
    Q_OBJECT

private slots:
    void kinds_data();
    void kinds();
    void messageOfARecord();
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

QTEST_GUILESS_MAIN(TestRecordReader)
#include "tst_record_reader.moc"
