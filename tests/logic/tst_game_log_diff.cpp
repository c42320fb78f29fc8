#include "logic/game_log.h"
#include "models/log_entry.h"

#include <QJsonObject>
#include <QTest>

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
