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
    void nameThatShowsNothingIsThePlaceholder_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("shown");
        const QString player = QStringLiteral("Player");
        auto row = [](const char* label, const QString& name, const QString& shown) {
            QTest::newRow(label) << name << shown;
        };
        // An empty name is no name to hide: the views show it as empty (an avatar's "?").
        row("empty stays empty", QString(), QString());
        row("blanks", QStringLiteral("   "), player);
        row("no-break and wide blanks", QStringLiteral("\u00A0\u2003\u3000\u205F"), player);
        row("line breaks and tabs", QStringLiteral("\n\t\r"), player);
        row("zero-width space, joiner, non-joiner, word joiner", QStringLiteral("\u200B\u200D\u200C\u2060"),
            player);
        row("byte-order mark and soft hyphen", QStringLiteral("\uFEFF\u00AD"), player);
        row("direction marks", QStringLiteral("\u200E\u200F\u061C"), player);
        row("direction overrides and isolates", QStringLiteral("\u202E\u2066\u2069"), player);
        row("variation selectors", QStringLiteral("\uFE0F\uFE00"), player);
        row("variation selector beyond the first plane", QString::fromUcs4(U"\U000E0100"), player);
        row("tag characters", QString::fromUcs4(U"\U000E0041\U000E007F"), player);
        row("combining grapheme joiner", QStringLiteral("\u034F"), player);
        row("Hangul fillers", QStringLiteral("\u3164\u115F\u1160\uFFA0"), player);
        row("blank Braille pattern", QStringLiteral("\u2800"), player);
        row("a letter", QStringLiteral("A"), QStringLiteral("A"));
        row("a letter among invisible ones", QStringLiteral("\u200BA\u200D"),
            QStringLiteral("\u200BA\u200D"));
        row("a Hangul syllable", QStringLiteral("\uD55C"), QStringLiteral("\uD55C"));
        row("an emoji with its selector", QString::fromUcs4(U"\U0001F600\uFE0F"),
            QString::fromUcs4(U"\U0001F600\uFE0F"));
        row("a dot", QStringLiteral("."), QStringLiteral("."));
        row("blanks around a name stay", QStringLiteral("  Mia  "), QStringLiteral("  Mia  "));
    }
    void nameThatShowsNothingIsThePlaceholder()
    {
        QFETCH(QString, name);
        QFETCH(QString, shown);
        QCOMPARE(serverNameOr(name, QStringLiteral("Player")), shown);
    }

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
