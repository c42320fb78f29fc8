// The limits of the texts that social records keep: note bodies by the characters people
// see and by code units, ids and room codes by code units, picture addresses whole or not
// at all.

#include "models/social_text.h"

#include <QTest>
#include <QTextBoundaryFinder>

namespace {

// The single character (one code unit) that every cut note body ends with; the checks below drop
// it with chopped(1) to get the kept head.
const QString kEllipsis = QString(QChar(0x2026));

// Counts grapheme clusters, the characters a reader sees, by stepping from one boundary to the
// next: kFlag counts 1 though it is four code units, and "a" followed by any number of kAcute
// counts 1.
int characters(const QString& text)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    int count = 0;
    while (finder.toNextBoundary() != -1)
        ++count;
    return count;
}

QString repeated(const QString& piece, int times)
{
    QString out;
    out.reserve(piece.size() * times);
    for (int i = 0; i < times; ++i)
        out += piece;
    return out;
}

const QString kEmoji = QStringLiteral("😂");                        // two code units
const QString kFlag = QString::fromUtf16(u"\U0001F1F0\U0001F1F7"); // four code units, one character
// A thumb followed by a skin-tone modifier: two surrogate pairs, four code units, one character.
const QString kThumbWithTone = QString::fromUtf16(u"\U0001F44D\U0001F3FD");
// A combining mark: it joins the character before it instead of starting a new one.
const QString kAcute = QString(QChar(0x0301));

} // namespace

class TestSocialText : public QObject {
    Q_OBJECT

private slots:
    // Each row is at most 1000 characters; since 1000 flags and 1000 toned thumbs, 4000 code units
    // each, must come back whole, kNoteBodyMaxUnits is at least 4000.
    void noteBodyWithinItsLimitIsKeptAsSent_data()
    {
        QTest::addColumn<QString>("body");
        QTest::newRow("empty") << QString();
        QTest::newRow("1000 letters") << QString(1000, QChar('a'));
        QTest::newRow("1000 emoji") << repeated(kEmoji, 1000);
        QTest::newRow("1000 flags") << repeated(kFlag, 1000);
        QTest::newRow("line breaks kept") << repeated(QStringLiteral("a\n"), 500);
        QTest::newRow("skin tones") << repeated(kThumbWithTone, 1000);
        QTest::newRow("direction controls kept") << QString::fromUtf16(u"\u202Eevil\u202C and more");
    }
    void noteBodyWithinItsLimitIsKeptAsSent()
    {
        QFETCH(QString, body);
        QCOMPARE(noteBody(body), body);
    }

    void longNoteBodyIsCut_data()
    {
        QTest::addColumn<QString>("body");
        QTest::addColumn<QString>("keptHead"); // what the kept body starts with, before the ellipsis
        // 1001 letters come back as 999 letters plus the ellipsis, 1000 characters in all, the
        // same count that 1000 letters keep as sent.
        QTest::newRow("1001 letters") << QString(1001, QChar('a')) << QString(999, QChar('a'));
        QTest::newRow("1 MB in one word") << QString(1 << 20, QChar('w')) << QString(999, QChar('w'));
        QTest::newRow("1001 emoji") << repeated(kEmoji, 1001) << repeated(kEmoji, 999);
        QTest::newRow("1 MB of line breaks") << QString(1 << 20, QChar('\n')) << QString(999, QChar('\n'));
        // One character that never ends: only the head is kept, and no half of it.
        QTest::newRow("endless combining marks")
            << QStringLiteral("a") + repeated(kAcute, 1 << 20) << QString();
        // kNoteBodyMaxUnits - 1 spaces leave room for one unit of the first emoji's pair; with
        // keptHead empty only the generic checks apply, the last of which forbids a lone high
        // surrogate at the cut.
        QTest::newRow("a pair across the unit limit")
            << QString(kNoteBodyMaxUnits - 1, QChar(' ')) + repeated(kEmoji, 10) << QString();
    }
    void longNoteBodyIsCut()
    {
        QFETCH(QString, body);
        QFETCH(QString, keptHead);
        const QString kept = noteBody(body);
        QVERIFY2(characters(kept) <= kNoteBodyMaxChars, qPrintable(QString::number(characters(kept))));
        QVERIFY2(kept.size() <= kNoteBodyMaxUnits, qPrintable(QString::number(kept.size())));
        QVERIFY(kept.endsWith(kEllipsis));
        // The kept text minus its ellipsis must be an exact prefix of what was sent.
        QVERIFY(body.startsWith(kept.chopped(1)));
        // Rows with an empty keptHead have no fixed expected head and rely on the limit and prefix
        // checks alone.
        if (!keptHead.isEmpty())
            QCOMPARE(kept, keptHead + kEllipsis);
        // Never half of a pair at the cut.
        QVERIFY(!kept.chopped(1).isEmpty() ? !kept.chopped(1).back().isHighSurrogate() : true);
    }

    // Ids are cut by code units with no ellipsis; a pair that would straddle the limit is dropped
    // whole, so that id comes back one unit short of the limit.
    void ids_data()
    {
        QTest::addColumn<QString>("sent");
        QTest::addColumn<QString>("kept");
        QTest::newRow("short") << QStringLiteral("u-1") << QStringLiteral("u-1");
        QTest::newRow("at the limit")
            << QString(kServerIdMaxUnits, QChar('x')) << QString(kServerIdMaxUnits, QChar('x'));
        QTest::newRow("1 MB") << QString(1 << 20, QChar('x')) << QString(kServerIdMaxUnits, QChar('x'));
        QTest::newRow("pair across the limit") << QString(kServerIdMaxUnits - 1, QChar('x')) + kEmoji
                                               << QString(kServerIdMaxUnits - 1, QChar('x'));
    }
    void ids()
    {
        QFETCH(QString, sent);
        QFETCH(QString, kept);
        QCOMPARE(serverId(sent), kept);
    }

    void photoAddresses_data()
    {
        QTest::addColumn<QString>("sent"); // empty: none sent
        QTest::addColumn<bool>("kept");
        const QString base = QStringLiteral("https://example.test/p/");
        QTest::newRow("none") << QString() << false;
        QTest::newRow("plain") << base + "a.png" << true;
        QTest::newRow("at the limit")
            << base + QString(kPhotoAddressMaxUnits - base.size(), QChar('a')) << true;
        QTest::newRow("one past") << base + QString(kPhotoAddressMaxUnits - base.size() + 1, QChar('a'))
                                  << false;
        QTest::newRow("1 MB") << base + QString(1 << 20, QChar('a')) << false;
    }
    void photoAddresses()
    {
        QFETCH(QString, sent);
        QFETCH(bool, kept);
        // An empty row means no address given, so photoAddress receives nullopt rather than an
        // empty string.
        const std::optional<QString> address = sent.isEmpty() ? std::nullopt : std::optional<QString>(sent);
        QCOMPARE(photoAddress(address), kept ? address : std::nullopt);
    }
};

QTEST_GUILESS_MAIN(TestSocialText)
#include "tst_social_text.moc"
