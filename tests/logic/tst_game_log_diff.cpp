#include "logic/game_log.h"
#include "models/log_entry.h"

#include <QJsonObject>
#include <QRandomGenerator>
#include <QTest>

#include <algorithm>
#include <thread>

using namespace Qt::StringLiterals;

namespace {

// A log written as letters, newest first: each letter is a fresh entry whose line names
// that letter, so equal letters are distinct entries that match each other.
GameLog logOf(const QString& letters)
{
    GameLog log;
    for (const QChar letter : letters) {
        log.append(std::make_shared<const LogEntry>(
            LogEntry{u"logActionTakeDeck"_s, QJsonObject{{u"name"_s, QString(letter)}}, std::nullopt}));
    }
    return log;
}

QString lettersOf(const GameLog& log)
{
    QString letters;
    for (const LogEntryPtr& entry : log)
        letters += entry ? entry->params.value(u"name"_s).toString() : u"_"_s;
    return letters;
}

LogEntryPtr entryWith(const QString& key, const QJsonObject& params)
{
    return std::make_shared<const LogEntry>(LogEntry{key, params, std::nullopt});
}

// The rule as it reads, position by position: the oracle for the generated logs.
GameLog plainDiffSince(const GameLog& older, const GameLog& newer)
{
    const auto match = [](const LogEntryPtr& n, const LogEntryPtr& o) { return n && o && n->matches(*o); };
    if (newer.isEmpty())
        return {};
    if (older.isEmpty())
        return newer;
    for (qsizetype i = 0; i < newer.size(); ++i) {
        const qsizetype n = std::min(older.size(), newer.size() - i);
        if (n < 2)
            continue;
        bool run = true;
        for (qsizetype j = 0; j < n && run; ++j)
            run = match(newer.at(i + j), older.at(j));
        if (run)
            return newer.first(i);
    }
    for (qsizetype k = 0; k < newer.size(); ++k) {
        if (match(newer.at(k), older.first()))
            return newer.first(k);
    }
    return {};
}

// Entries drawn from a few lines that match each other in every way the rule knows: the
// same line again, a number against its text, a null parameter (which only the newer
// side can match, as "null"), raw texts with and without text, and holes.
LogEntryPtr drawEntry(QRandomGenerator& random, int lines)
{
    const int line = int(random.bounded(lines));
    switch (random.bounded(12)) {
    case 0:
        return entryWith(u"logDiceRoll"_s, {{u"name"_s, u"P"_s}, {u"val"_s, line}});
    case 1:
        return entryWith(u"logDiceRoll"_s, {{u"name"_s, u"P"_s}, {u"val"_s, QString::number(line)}});
    case 2:
        return entryWith(u"logLobbyJoined"_s, {{u"name"_s, QJsonValue()}});
    case 3:
        return entryWith(u"logLobbyJoined"_s, {{u"name"_s, u"null"_s}});
    case 4:
        return std::make_shared<const LogEntry>(LogEntry{u"raw"_s, {}, QString::number(line)});
    case 5:
        return std::make_shared<const LogEntry>(LogEntry{u"raw"_s, {}, std::nullopt});
    case 6:
        return random.bounded(4) == 0 ? LogEntryPtr() : entryWith(u"logGameStarted"_s, {});
    default:
        return entryWith(u"logActionTakeDeck"_s, {{u"name"_s, QString(QChar(u'A' + line))}});
    }
}

GameLog drawLog(QRandomGenerator& random, int length, int lines)
{
    GameLog log;
    for (int i = 0; i < length; ++i)
        log.append(drawEntry(random, lines));
    return log;
}

// The next state of a log as a server changes it: entries added at the head, old ones
// dropped off the end, one in the middle replaced, or the whole log reset.
GameLog nextLog(QRandomGenerator& random, const GameLog& older, int lines)
{
    GameLog newer = older;
    switch (random.bounded(5)) {
    case 0:
        return drawLog(random, int(random.bounded(older.size() + 3)), lines);
    case 1:
        if (!newer.isEmpty())
            newer[random.bounded(newer.size())] = drawEntry(random, lines);
        break;
    default:
        break;
    }
    const qsizetype dropped = std::min<qsizetype>(newer.size(), random.bounded(3));
    newer.remove(newer.size() - dropped, dropped);
    const GameLog added = drawLog(random, int(random.bounded(4)), lines);
    return added + newer;
}

} // namespace

class TestGameLogDiff : public QObject {
    Q_OBJECT

private slots:
    void newEntries_data()
    {
        QTest::addColumn<QString>("older");
        QTest::addColumn<QString>("newer");
        QTest::addColumn<QString>("expected");

        QTest::newRow("both empty") << u""_s << u""_s << u""_s;
        QTest::newRow("newer empty") << u"AB"_s << u""_s << u""_s;
        QTest::newRow("older empty") << u""_s << u"AB"_s << u"AB"_s;
        QTest::newRow("one new entry") << u"AB"_s << u"CAB"_s << u"C"_s;
        QTest::newRow("unchanged") << u"AB"_s << u"AB"_s << u""_s;
        QTest::newRow("several new entries") << u"ABC"_s << u"DEFABC"_s << u"DEF"_s;
        // The oldest entry fell off the end: the part that fits still counts as the run.
        QTest::newRow("old end shortened") << u"ABC"_s << u"DEAB"_s << u"DE"_s;
        QTest::newRow("old end shortened, nothing new") << u"ABC"_s << u"AB"_s << u""_s;
        // A run wins over an earlier lone match of the newest old entry.
        QTest::newRow("run beats lone match") << u"AB"_s << u"ACAB"_s << u"AC"_s;
        QTest::newRow("first run wins") << u"AB"_s << u"CABAB"_s << u"C"_s;
        // A single old entry can only ever be found by itself.
        QTest::newRow("single old entry") << u"A"_s << u"BA"_s << u"B"_s;
        QTest::newRow("single old entry, first of repeats") << u"A"_s << u"BACA"_s << u"B"_s;
        // The run broke (the old log's second entry changed): fall back to the newest one.
        QTest::newRow("broken run falls back") << u"AB"_s << u"CAD"_s << u"C"_s;
        // One entry left before the newer log ends is too short for a run.
        QTest::newRow("one entry at the end is no run") << u"AB"_s << u"CDA"_s << u"CD"_s;
        QTest::newRow("reset log") << u"AB"_s << u"XY"_s << u""_s;
        QTest::newRow("reset log, single old entry") << u"A"_s << u"XY"_s << u""_s;
        QTest::newRow("older longer than newer, no match") << u"ABCD"_s << u"X"_s << u""_s;
    }
    void newEntries()
    {
        QFETCH(QString, older);
        QFETCH(QString, newer);
        QFETCH(QString, expected);
        const GameLog olderLog = logOf(older);
        const GameLog newerLog = logOf(newer);

        const GameLog result = diffSince(olderLog, newerLog);

        QCOMPARE(lettersOf(result), expected);
        // The new entries are the newer log's own records, from its head.
        for (qsizetype i = 0; i < result.size(); ++i)
            QCOMPARE(result.at(i).get(), newerLog.at(i).get());
        QCOMPARE(lettersOf(olderLog), older);
        QCOMPARE(lettersOf(newerLog), newer);
    }

    void parametersCompareByTextForm()
    {
        const LogEntryPtr five = entryWith(u"logDiceRoll"_s, {{u"name"_s, u"Mina"_s}, {u"val"_s, 5}});
        const LogEntryPtr fiveAsText =
            entryWith(u"logDiceRoll"_s, {{u"name"_s, u"Mina"_s}, {u"val"_s, u"5"_s}});
        const LogEntryPtr other = entryWith(u"logGameStarted"_s, {});
        const LogEntryPtr fresh = entryWith(u"logFinalRound"_s, {});

        const GameLog result = diffSince(GameLog{five, other}, GameLog{fresh, fiveAsText, other});
        QCOMPARE(result.size(), 1);
        QCOMPARE(result.first().get(), fresh.get());
    }

    void nullParameterMatchesNothing()
    {
        // The same entry with a null parameter value does not find itself, so the run
        // through it breaks and only the newest old entry is looked for.
        const LogEntryPtr a = entryWith(u"logLobbyJoined"_s, {{u"name"_s, u"Mina"_s}});
        const LogEntryPtr withNull = entryWith(u"logLobbyJoined"_s, {{u"name"_s, QJsonValue()}});
        const LogEntryPtr fresh = entryWith(u"logReadyOn"_s, {{u"name"_s, u"Jun"_s}});

        QCOMPARE(diffSince(GameLog{a, withNull}, GameLog{fresh, a, withNull}), (GameLog{fresh}));
        // With the null entry newest, nothing of the older log can be found at all.
        QCOMPARE(diffSince(GameLog{withNull, a}, GameLog{fresh, withNull, a}), GameLog{});
    }

    // A stream of states: each log is compared as the newer one, then as the older one of the
    // next state, having been prepared on another thread; what is kept of a log between the
    // two must not change a result, null parameters included (an entry with one may match
    // as a newer entry, never as an older one).
    void logsComparedInTurnAsThePlainRule()
    {
        const LogEntryPtr a = entryWith(u"logLobbyJoined"_s, {{u"name"_s, u"Mina"_s}});
        const LogEntryPtr withNull = entryWith(u"logLobbyJoined"_s, {{u"name"_s, QJsonValue()}});
        const LogEntryPtr fresh = entryWith(u"logReadyOn"_s, {{u"name"_s, u"Jun"_s}});
        const GameLog first{withNull, a};
        const GameLog second{fresh, withNull, a};
        QCOMPARE(diffSince(GameLog{a}, first), plainDiffSince(GameLog{a}, first));
        QCOMPARE(diffSince(first, second), GameLog{});

        QRandomGenerator random(7);
        GameLog older = drawLog(random, 40, 6);
        for (int step = 0; step < 500; ++step) {
            const GameLog newer = nextLog(random, older, 6);
            std::thread([&newer] { prepareLogForDiff(newer); }).join();
            const GameLog expected = plainDiffSince(older, newer);
            if (diffSince(older, newer) != expected)
                QFAIL(qPrintable(u"step %1 differs from the rule"_s.arg(step)));
            older = newer;
        }
    }

    void newerEntryIsTheOneAsked()
    {
        // A null value has the text form "null" on the side that is asked, and no text form
        // on the other side, so the direction of the comparison decides these two cases.
        const LogEntryPtr nullName = entryWith(u"logLobbyJoined"_s, {{u"name"_s, QJsonValue()}});
        const LogEntryPtr nullText = entryWith(u"logLobbyJoined"_s, {{u"name"_s, u"null"_s}});
        const LogEntryPtr b = entryWith(u"logGameStarted"_s, {});
        const LogEntryPtr fresh = entryWith(u"logReadyOn"_s, {{u"name"_s, u"Jun"_s}});

        // Newer null asked against older "null": a match, so the run is found.
        QCOMPARE(diffSince(GameLog{nullText, b}, GameLog{fresh, nullName, b}), (GameLog{fresh}));
        // Newer "null" asked against older null: no match, and nothing of the older log's
        // newest entry is found.
        QCOMPARE(diffSince(GameLog{nullName, b}, GameLog{fresh, nullText, b}), GameLog{});
    }

    void rawEntriesCompareByText()
    {
        const auto raw = [](const QString& text) {
            return std::make_shared<const LogEntry>(LogEntry{u"raw"_s, {}, text});
        };
        const LogEntryPtr hello = raw(u"hello"_s);
        const LogEntryPtr bye = raw(u"bye"_s);
        const LogEntryPtr later = raw(u"later"_s);
        QCOMPARE(diffSince(GameLog{hello, bye}, GameLog{later, raw(u"hello"_s), raw(u"bye"_s)}),
                 (GameLog{later}));
        // Same lines in another order: only the newest old line is found again.
        QCOMPARE(diffSince(GameLog{hello, bye}, GameLog{bye, raw(u"hello"_s)}), (GameLog{bye}));
        QCOMPARE(diffSince(GameLog{hello, bye}, GameLog{raw(u"HELLO"_s)}), GameLog{});
    }

    // The search is done differently from the rule's reading; it must give the same
    // entries for every pair, including the repetitive logs where runs overlap.
    void sameResultsAsThePlainRule_data()
    {
        QTest::addColumn<quint32>("seed");
        QTest::addColumn<int>("maxLength");
        QTest::addColumn<int>("lines");
        QTest::newRow("short logs, two lines") << 1u << 8 << 2;
        QTest::newRow("short logs, many lines") << 2u << 8 << 12;
        QTest::newRow("medium logs, one line") << 3u << 40 << 1;
        QTest::newRow("medium logs, three lines") << 4u << 40 << 3;
        QTest::newRow("long logs, two lines") << 5u << 200 << 2;
    }
    void sameResultsAsThePlainRule()
    {
        QFETCH(quint32, seed);
        QFETCH(int, maxLength);
        QFETCH(int, lines);
        QRandomGenerator random(seed);
        for (int round = 0; round < 3000; ++round) {
            const GameLog older = drawLog(random, int(random.bounded(maxLength + 1)), lines);
            // Half the pairs are a log and its next state, half two unrelated logs.
            const GameLog newer = round % 2 ? nextLog(random, older, lines)
                                            : drawLog(random, int(random.bounded(maxLength + 1)), lines);
            const GameLog expected = plainDiffSince(older, newer);
            const GameLog got = diffSince(older, newer);
            // Entries that share a hash though they differ must not change the result.
            const GameLog gotShared = diffSinceWithSharedHashesForTesting(older, newer);
            if (got != expected || gotShared != expected) {
                QFAIL(qPrintable(u"round %1: %2 new entries (%3 with shared hashes), the rule gives %4 "
                                 u"(older %5, newer %6 entries)"_s.arg(round)
                                     .arg(got.size())
                                     .arg(gotShared.size())
                                     .arg(expected.size())
                                     .arg(older.size())
                                     .arg(newer.size())));
            }
        }
    }

    // Logs of the size a long game reaches, with the shapes that made the plain search
    // slow: one repeated line everywhere and a change in the middle.
    void longLogsAsThePlainRule_data()
    {
        QTest::addColumn<int>("length");
        QTest::addColumn<QString>("shape");
        QTest::newRow("middle changed") << 2000 << u"middle"_s;
        QTest::newRow("two new at the head") << 2000 << u"head"_s;
        QTest::newRow("old end dropped") << 2000 << u"end"_s;
        QTest::newRow("reset") << 2000 << u"reset"_s;
    }
    void longLogsAsThePlainRule()
    {
        QFETCH(int, length);
        QFETCH(QString, shape);
        const LogEntryPtr line = entryWith(u"logActionTakeDeck"_s, {{u"name"_s, u"Bot"_s}});
        const LogEntryPtr other = entryWith(u"logActionPass"_s, {{u"name"_s, u"Bot"_s}});
        GameLog older(length, line);
        GameLog newer = older;
        if (shape == u"middle")
            newer[length / 2] = other;
        else if (shape == u"head")
            newer = GameLog{other, other} + newer;
        else if (shape == u"end")
            newer = GameLog{other} + newer.first(length - 3);
        else
            newer = GameLog(length, other);
        QCOMPARE(diffSince(older, newer), plainDiffSince(older, newer));
        QCOMPARE(diffSinceWithSharedHashesForTesting(older, newer), plainDiffSince(older, newer));
    }

    void holesInALocalLogMatchNothing()
    {
        const GameLog older = logOf(u"AB"_s);
        GameLog newer = logOf(u"CAB"_s);
        newer.prepend(LogEntryPtr());
        const GameLog result = diffSince(older, newer);
        QCOMPARE(lettersOf(result), u"_C"_s);

        // A hole in the older log breaks its run and cannot be found itself.
        QCOMPARE(diffSince(GameLog{LogEntryPtr(), older.first()}, logOf(u"CA"_s)), GameLog{});
    }
};

QTEST_GUILESS_MAIN(TestGameLogDiff)
#include "tst_game_log_diff.moc"
