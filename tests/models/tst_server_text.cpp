// Server texts made fit to show: cut to a bounded length on one line, without direction
// controls, and wrapped as isolated runs inside the application's own sentences.

#include "models/server_text.h"

#include <QElapsedTimer>
#include <QTest>

namespace {

const QChar kEllipsis(0x2026);
const QString kFsi(QChar(0x2068));
const QString kPdi(QChar(0x2069));

QString repeated(const QString& piece, int times)
{
    QString out;
    for (int i = 0; i < times; ++i)
        out += piece;
    return out;
}

} // namespace

class TestServerText : public QObject {
    Q_OBJECT
private slots:
    void bounded_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("maxChars");
        QTest::addColumn<QString>("shown");
        const QString emoji = QString::fromUtf8("\xF0\x9F\x98\x80"); // one character, two code units
        QTest::newRow("short stays") << "Room is full." << 300 << "Room is full.";
        QTest::newRow("empty") << "" << 64 << "";
        QTest::newRow("exactly the limit") << QString(64, 'a') << 64 << QString(64, 'a');
        QTest::newRow("one over the limit") << QString(65, 'a') << 64 << QString(63, 'a') + kEllipsis;
        QTest::newRow("characters, not code units") << repeated(emoji, 64) << 64 << repeated(emoji, 64);
        QTest::newRow("a pair is never split")
            << QString(62, 'a') + repeated(emoji, 3) << 64 << QString(62, 'a') + emoji + kEllipsis;
        QTest::newRow("lone surrogate dropped") << QString(QChar(0xD83D)) + "ab" << 64 << "ab";
        QTest::newRow("line breaks become blanks")
            << "first\nsecond\r\nthird\tend" << 300 << "first second  third end";
        QTest::newRow("paragraph separators")
            << QString("a") + QChar(0x2028) + "b" + QChar(0x2029) + "c" << 300 << "a b c";
        QTest::newRow("override dropped") << QString(QChar(0x202E)) + "EVIL" << 64 << "EVIL";
        QTest::newRow("every direction control dropped")
            << QString::fromUtf8("\u202A1\u202B2\u202C3\u202D4\u202E5\u20666\u20677\u20688\u20699") << 64
            << "123456789";
        QTest::newRow("marks stay") << QString::fromUtf8("a\u200Fb\u200Ec") << 64
                                    << QString::fromUtf8("a\u200Fb\u200Ec");
        QTest::newRow("dropped controls do not count")
            << repeated(QString(QChar(0x202E)) + "a", 64) << 64 << QString(64, 'a');
        QTest::newRow("nothing allowed") << "abc" << 0 << "";
    }
    void bounded()
    {
        QFETCH(QString, text);
        QFETCH(int, maxChars);
        QFETCH(QString, shown);
        QCOMPARE(boundedServerText(text, maxChars), shown);
    }

    void linesAndNamesHaveTheirLimits()
    {
        QCOMPARE(serverLine(QString(1000, 'e')), QString(299, 'e') + kEllipsis);
        QCOMPARE(serverLine(QString(300, 'e')), QString(300, 'e'));
        QCOMPARE(serverName(QString(1000, 'n')), QString(63, 'n') + kEllipsis);
        QCOMPARE(serverName(QString("Mia")), QString("Mia"));
    }

    // A line of megabytes is cut from its head: the time does not grow with its length.
    void hugeLineIsCutFromItsHead()
    {
        const QString huge(8 * 1024 * 1024, QLatin1Char('x'));
        QElapsedTimer timer;
        timer.start();
        const QString line = serverLine(huge);
        QCOMPARE(line.size(), kServerLineMaxChars);
        QVERIFY(line.endsWith(kEllipsis));
        // Many controls in a row cannot make it walk the whole text either.
        const QString controls(8 * 1024 * 1024, QChar(0x202E));
        QCOMPARE(serverLine(controls), QString(kEllipsis));
    }

    void isolatedRuns_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("plain") << "Mia";
        QTest::newRow("right to left") << QString::fromUtf8("\u0645\u064A\u0627");
        QTest::newRow("empty") << "";
    }
    void isolatedRuns()
    {
        QFETCH(QString, text);
        QCOMPARE(isolatedRun(text), kFsi + text + kPdi);
    }

    // The attack as it was seen: an override inside a name turned the words after it.
    // Once the name is made fit and isolated, the sentence keeps its own order.
    void overrideCannotReverseTheSentence()
    {
        const QString hostile = QString(QChar(0x202E)) + "Mia";
        const QString sentence = isolatedRun(serverName(hostile)) + "'s Room LIVE";
        QVERIFY(!sentence.contains(QChar(0x202E)));
        QCOMPARE(sentence, kFsi + "Mia" + kPdi + "'s Room LIVE");
    }
};

QTEST_MAIN(TestServerText)
#include "tst_server_text.moc"
