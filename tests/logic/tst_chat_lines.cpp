// How a room's chat moved on between two room states, found by the lines themselves:
// a full chat keeps its length while lines come and go, and lines carry no id.

#include "logic/chat_lines.h"

#include <QtTest>

namespace {
// Lines from words: "a b c" is three lines from Bo; "Cy:a" is a line "a" from Cy. Every
// call builds new records, as every room state does.
QList<ChatMessagePtr> lines(const QString& words)
{
    QList<ChatMessagePtr> out;
    // SkipEmptyParts makes "" give no lines and drops the trailing space that numbered() adds.
    for (const QString& word : words.split(' ', Qt::SkipEmptyParts)) {
        const QStringList parts = word.split(':');
        const QString sender = parts.size() > 1 ? parts[0] : QStringLiteral("Bo");
        // The first field is the lower-cased sender, the second the sender as written: "Cy:a"
        // gives {"cy", "Cy", "a"}.
        out << std::make_shared<const ChatMessage>(ChatMessage{sender.toLower(), sender, parts.last()});
    }
    return out;
}

// `count` numbered lines from `first` on, then `tail`.
QList<ChatMessagePtr> numbered(int first, int count, const QString& tail = {})
{
    QStringList words;
    // numbered(40, 3) gives m40 m41 m42.
    for (int i = first; i < first + count; ++i)
        words << QStringLiteral("m%1").arg(i);
    return lines(words.join(' ') + ' ' + tail);
}
} // namespace

// Data-driven: each *_data slot fills rows that its matching slot fetches and checks, once per
// row.
class TestChatLines : public QObject {
    Q_OBJECT

private slots:
    void change_data();
    void change();
    void fullChat_data();
    void fullChat();
};

void TestChatLines::change_data()
{
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("after");
    // kept, dropped and added are the counts chatLinesChange must report for each pair of lists.
    QTest::addColumn<int>("kept");
    QTest::addColumn<int>("dropped");
    QTest::addColumn<int>("added");
    QTest::newRow("the same lines again") << "a b c"
                                          << "a b c" << 3 << 0 << 0;
    QTest::newRow("one new line") << "a b c"
                                  << "a b c d" << 3 << 0 << 1;
    QTest::newRow("two new lines") << "a b"
                                   << "a b c d" << 2 << 0 << 2;
    QTest::newRow("the first chat line") << ""
                                         << "a" << 0 << 0 << 1;
    QTest::newRow("both empty") << ""
                                << "" << 0 << 0 << 0;
    // A full chat keeps its length: a leaves from the start while d arrives at the end.
    QTest::newRow("full: one in, one out") << "a b c"
                                           << "b c d" << 2 << 1 << 1;
    QTest::newRow("full: two in, two out") << "a b c"
                                           << "c d e" << 1 << 2 << 2;
    QTest::newRow("trimmed at its start") << "a b c"
                                          << "b c" << 2 << 1 << 0;
    QTest::newRow("emptied") << "a b"
                             << "" << 0 << 2 << 0;
    QTest::newRow("nothing in common") << "a b"
                                       << "c d" << 0 << 2 << 2;
    // Lines match by content in order, so the second x counts as one new line, not as the old x
    // again.
    QTest::newRow("the same text sent again") << "a x"
                                              << "a x x" << 2 << 0 << 1;
    // The old suffix "x" meets the new start "x": a is dropped, one x kept, the other added.
    QTest::newRow("full: the same text again") << "a x"
                                               << "x x" << 1 << 1 << 1;
    QTest::newRow("only repeats, one more") << "x x x"
                                            << "x x x x" << 3 << 0 << 1;
    QTest::newRow("a repeat of an older line") << "x y"
                                               << "x y x" << 2 << 0 << 1;
    // Same text from another sender is another line, so nothing is kept.
    QTest::newRow("same text, another sender") << "a"
                                               << "Cy:a" << 0 << 1 << 1;
    QTest::newRow("same text, another sender, after") << "a"
                                                      << "a Cy:a" << 1 << 0 << 1;
    // The search falls back inside the newer list's start.
    QTest::newRow("partial start match") << "a a b"
                                         << "a b c" << 2 << 1 << 1;
    // The old suffix "a b a" equals the new start, so the first "a b" is dropped and c added.
    QTest::newRow("overlapping starts") << "a b a b a"
                                        << "a b a c" << 3 << 2 << 1;
    // The suffixes "x y" and "x y x y" both start the newer list; the longer one must win, keeping
    // 4.
    QTest::newRow("periodic, one more") << "x y x y"
                                        << "x y x y x" << 4 << 0 << 1;
}

void TestChatLines::change()
{
    QFETCH(QString, before);
    QFETCH(QString, after);
    QFETCH(int, kept);
    QFETCH(int, dropped);
    QFETCH(int, added);
    // lines() makes new records for both sides, so matching cannot rest on pointer identity.
    const ChatLinesChange c = chatLinesChange(lines(before), lines(after));
    QCOMPARE(c.kept, kept);
    QCOMPARE(c.dropped, dropped);
    QCOMPARE(c.added, added);
    // unchanged() must follow dropped and added alone, whatever kept is.
    QCOMPARE(c.unchanged(), dropped == 0 && added == 0);
}

// The server's 1,000 lines: the 999th, the 1,000th and the 1,001st line each count as one.
void TestChatLines::fullChat_data()
{
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("count");
    // first and count build the older list; nextFirst, nextCount and tail build the newer one.
    QTest::addColumn<int>("nextFirst");
    QTest::addColumn<int>("nextCount");
    QTest::addColumn<QString>("tail");
    QTest::addColumn<int>("added");
    QTest::addColumn<int>("dropped");
    // m0..m997 grow to m0..m998: nothing drops below 1,000 lines.
    QTest::newRow("999th line") << 0 << 998 << 0 << 999 << "" << 1 << 0;
    QTest::newRow("1,000th line") << 0 << 999 << 0 << 1000 << "" << 1 << 0;
    // m0..m999 become m1..m1000: m0 leaves, m1000 arrives.
    QTest::newRow("1,001st line") << 0 << 1000 << 1 << 1000 << "" << 1 << 1;
    QTest::newRow("a later line of a full chat") << 40 << 1000 << 41 << 1000 << "" << 1 << 1;
    QTest::newRow("full, resent unchanged") << 1 << 1000 << 1 << 1000 << "" << 0 << 0;
    // m0..m999 become m3..m1002: three out, three in.
    QTest::newRow("full, three at once") << 0 << 1000 << 3 << 1000 << "" << 3 << 3;
    // m1..m999 followed by a second m999: the repeated text counts as one new line and m0 as
    // dropped.
    QTest::newRow("full, a repeated last line") << 0 << 1000 << 1 << 999 << "m999" << 1 << 1;
}

void TestChatLines::fullChat()
{
    QFETCH(int, first);
    QFETCH(int, count);
    QFETCH(int, nextFirst);
    QFETCH(int, nextCount);
    QFETCH(QString, tail);
    QFETCH(int, added);
    QFETCH(int, dropped);
    const ChatLinesChange c = chatLinesChange(numbered(first, count), numbered(nextFirst, nextCount, tail));
    QCOMPARE(c.added, added);
    QCOMPARE(c.dropped, dropped);
}

// The .moc include supplies the Q_OBJECT code for a class declared in this .cpp file.
QTEST_GUILESS_MAIN(TestChatLines)
#include "tst_chat_lines.moc"
