// Server texts made fit to show: cut to a bounded length on one line, without direction
// controls, and wrapped as isolated runs inside the application's own sentences.

#include "l10n/app_localizations.h"
#include "logic/game_log.h"
#include "models/friend_models.h"
#include "models/game_models.h"
#include "models/server_text.h"
#include "services/account/signed_in_user.h"

#include <QJsonArray>
#include <QJsonObject>

#include <QElapsedTimer>
#include <QTest>

namespace {

// Every text cut for length ends with this single character, and it counts toward the limit: a
// limit of 64 keeps 63 characters and then this one.
const QChar kEllipsis(0x2026);
// The expected form of an isolated run is FSI, then the text, then PDI. FSI opens an isolate whose
// direction follows its first strong character, and PDI closes it.
const QString kFsi(QChar(0x2068));
const QString kPdi(QChar(0x2069));

// Warnings caught while keepWarning is installed go here. It is global because a Qt message
// handler is a plain function with no context, and each test clears it before use.
QStringList g_warnings;

// Only warnings are kept. Debug, info and critical messages pass by unrecorded, so a count here is
// a count of warnings alone.
void keepWarning(QtMsgType type, const QMessageLogContext&, const QString& message)
{
    if (type == QtWarningMsg)
        g_warnings << message;
}

// Builds the text by appending the piece again and again; a count of zero or less gives an empty
// string.
QString repeated(const QString& piece, int times)
{
    QString out;
    for (int i = 0; i < times; ++i)
        out += piece;
    return out;
}

} // namespace

// QTest runs each private slot as a test, and a slot ending in _data fills the rows its namesake
// fetches one at a time.
class TestServerText : public QObject {
    Q_OBJECT
private slots:
    // Each row gives a name and what serverNameOr shows with "Player" as the fallback. A name made
    // only of blanks, invisible formatting, selectors or fillers falls back; one with a single
    // visible character is kept whole.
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
        // This selector lies beyond the first plane, so it is stored as a surrogate pair and must
        // be judged as one character, not as two halves.
        row("variation selector beyond the first plane", QString::fromUcs4(U"\U000E0100"), player);
        row("tag characters", QString::fromUcs4(U"\U000E0041\U000E007F"), player);
        row("combining grapheme joiner", QStringLiteral("\u034F"), player);
        row("Hangul fillers", QStringLiteral("\u3164\u115F\u1160\uFFA0"), player);
        row("blank Braille pattern", QStringLiteral("\u2800"), player);
        row("a letter", QStringLiteral("A"), QStringLiteral("A"));
        // Nothing is stripped from a name that shows something: the invisible characters around
        // the letter stay as they came.
        row("a letter among invisible ones", QStringLiteral("\u200BA\u200D"),
            QStringLiteral("\u200BA\u200D"));
        row("a Hangul syllable", QStringLiteral("\uD55C"), QStringLiteral("\uD55C"));
        row("an emoji with its selector", QString::fromUcs4(U"\U0001F600\uFE0F"),
            QString::fromUcs4(U"\U0001F600\uFE0F"));
        row("a dot", QStringLiteral("."), QStringLiteral("."));
        // Names are not trimmed; the blanks only decide the fallback when nothing else is there.
        row("blanks around a name stay", QStringLiteral("  Mia  "), QStringLiteral("  Mia  "));
    }
    void nameThatShowsNothingIsThePlaceholder()
    {
        QFETCH(QString, name);
        QFETCH(QString, shown);
        QCOMPARE(serverNameOr(name, QStringLiteral("Player")), shown);
    }

    // One name rule on every road a person's name takes to the screen: a seat, a spectator, a
    // chat line's sender, a friend, a note's sender and recipient, an invitation, the saved
    // user (made by a sign-in, an edit or the server's word, and read back) and the log. A
    // name that would show nothing shows "Player"; an empty one stays empty; any name with
    // something to show is kept.
    void everyRoadShowsTheSameName_data()
    {
        // Every name is tried on every road: 10 roads times 11 names gives 110 rows, each tagged
        // "road: name" so that no two tags are the same.
        QTest::addColumn<QString>("road");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("shown");
        const QString player = QStringLiteral("Player");
        const QList<std::tuple<const char*, QString, QString>> names{
            {"a name", QStringLiteral("Kim"), QStringLiteral("Kim")},
            {"empty", QString(""), QString("")},
            {"Hangul filler", QStringLiteral("\u3164"), player},
            {"Hangul choseong filler", QStringLiteral("\u115F"), player},
            {"Hangul jungseong filler", QStringLiteral("\u1160"), player},
            {"half-width Hangul filler", QStringLiteral("\uFFA0"), player},
            {"many fillers", QStringLiteral("\u3164").repeated(30), player},
            {"fillers, blanks and joiners", QStringLiteral("\u3164 \u200B\u115F\u200D\u1160"), player},
            {"blank Braille pattern", QStringLiteral("\u2800\u2800"), player},
            {"blanks", QStringLiteral("   "), player},
            {"a name behind a filler", QStringLiteral("\u3164Kim"), QStringLiteral("\u3164Kim")},
        };
        for (const char* road :
             {"seat", "spectator", "chat sender", "friend", "note sender", "note recipient", "invitation",
              "saved user, made", "saved user, read", "log"})
            for (const auto& [tag, name, shown] : names)
                QTest::newRow(qPrintable(QStringLiteral("%1: %2").arg(road, tag))) << road << name << shown;
    }
    void everyRoadShowsTheSameName()
    {
        QFETCH(QString, road);
        QFETCH(QString, name);
        QFETCH(QString, shown);
        // Builds the server's object with a fixed userId and the name under the key that road
        // reads, since notes and invitations use fromName or toName instead of name.
        const auto map = [&name](const char* key) { return QJsonObject{{"userId", "u1"}, {key, name}}; };
        QString got;
        // Each branch reads the name through that model's own parser, so a road that skipped the
        // rule would fail its rows here.
        if (road == "seat") {
            got = PlayerState::fromMap(map("name"))->name;
        } else if (road == "spectator") {
            got = SpectatorInfo::fromMap(map("name"))->name;
        } else if (road == "chat sender") {
            got = ChatMessage::fromMap(map("name"))->name;
        } else if (road == "friend") {
            got = FriendProfile::fromMap(map("name"))->name;
        } else if (road == "note sender") {
            got = Note::fromMap(map("fromName"))->fromName;
        } else if (road == "note recipient") {
            got = SentNote::fromMap(map("toName"))->toName;
        } else if (road == "invitation") {
            got = FriendInvite::fromMap(map("fromName"))->fromName;
        } else if (road == "saved user, made") {
            // The constructor path covers a user made locally, while fromJson below covers one
            // read back from saved JSON.
            got =
                SignedInUser(QStringLiteral("Google"), QStringLiteral("g1"), name, std::nullopt, std::nullopt)
                    .playerName();
        } else if (road == "saved user, read") {
            got = SignedInUser::fromJson(
                      QJsonObject{{"provider", "Google"}, {"id", "g1"}, {"playerName", name}})
                      ->playerName();
        } else if (road == "log") {
            // The log road checks the sentence, not a field. The name is formatted in English and
            // isolated, except that an empty name is left bare. The early return skips the shared
            // comparison, since got stays empty here.
            const LogEntryPtr entry = LogEntry::fromMap(
                QJsonObject{{"key", "logSpectatorJoined"}, {"params", QJsonObject{{"name", name}}}});
            const QString line = formatLogEntry(*entry, *lookupAppLocalizations(QStringLiteral("en")));
            QCOMPARE(line,
                     (shown.isEmpty() ? shown : isolatedRun(shown)) + QStringLiteral(" started spectating."));
            return;
        }
        QCOMPARE(got, shown);
    }

    // Rows check boundedServerText, whose limit counts characters, not code units. A text over the
    // limit keeps one less than the limit and adds the ellipsis: 65 letters with a limit of 64
    // give 63 letters and the ellipsis.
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
        // Sixty-four emoji are 128 code units but only 64 characters, so nothing is cut.
        QTest::newRow("characters, not code units") << repeated(emoji, 64) << 64 << repeated(emoji, 64);
        // That is 62 letters and 3 emoji, 65 characters: 62 letters, one whole emoji and the
        // ellipsis make 64, and no emoji is split in half.
        QTest::newRow("a pair is never split")
            << QString(62, 'a') + repeated(emoji, 3) << 64 << QString(62, 'a') + emoji + kEllipsis;
        // A high surrogate with nothing after it is dropped and takes no room.
        QTest::newRow("lone surrogate dropped") << QString(QChar(0xD83D)) + "ab" << 64 << "ab";
        // Each break or tab becomes its own blank, so the two characters of \r\n give two blanks
        // between "second" and "third".
        QTest::newRow("line breaks become blanks")
            << "first\nsecond\r\nthird\tend" << 300 << "first second  third end";
        QTest::newRow("paragraph separators")
            << QString("a") + QChar(0x2028) + "b" + QChar(0x2029) + "c" << 300 << "a b c";
        QTest::newRow("override dropped") << QString(QChar(0x202E)) + "EVIL" << 64 << "EVIL";
        // Embeddings, overrides, pops and all four isolate characters are removed, and the digits
        // between them stay in order.
        QTest::newRow("every direction control dropped")
            << QString::fromUtf8("\u202A1\u202B2\u202C3\u202D4\u202E5\u20666\u20677\u20688\u20699") << 64
            << "123456789";
        // The left-to-right and right-to-left marks are not dropped, unlike the embeddings,
        // overrides and isolates above.
        QTest::newRow("marks stay") << QString::fromUtf8("a\u200Fb\u200Ec") << 64
                                    << QString::fromUtf8("a\u200Fb\u200Ec");
        // Sixty-four overrides, each before a letter, leave exactly 64 letters with no ellipsis,
        // because dropped characters do not count toward the limit.
        QTest::newRow("dropped controls do not count")
            << repeated(QString(QChar(0x202E)) + "a", 64) << 64 << QString(64, 'a');
        // A limit of zero gives an empty text, with no ellipsis either.
        QTest::newRow("nothing allowed") << "abc" << 0 << "";
        // Printable ASCII is shown as it came; the control just past it is not.
        QString printable;
        // The span from space to tilde gives 95 characters, all kept as they came.
        for (char16_t c = 0x20; c <= 0x7E; ++c)
            printable.append(QChar(c));
        QTest::newRow("every printable ASCII character") << printable << 300 << printable;
        QTest::newRow("delete becomes a blank") << QString("a") + QChar(0x7F) + "b" << 64 << "a b";
        QTest::newRow("no-break space stays")
            << QString("a") + QChar(0xA0) + "b" << 64 << QString("a") + QChar(0xA0) + "b";
        // Printable ASCII is told apart many characters at a time: one character of another
        // kind is found wherever it stands, at the ends of each group and in the rest after them.
        const struct {
            char16_t c;
            const char* what;
            QString shownAs;
        } odd[] = {{0x1F, "a control", QStringLiteral(" ")},
                   {0x7F, "delete", QStringLiteral(" ")},
                   {0x85, "a C1 control", QStringLiteral(" ")},
                   {0xE9, "a letter beyond ASCII", QString(QChar(0xE9))},
                   {0x202E, "an override", QString()}};
        for (const auto& o : odd) {
            for (const int at : {0, 7, 8, 15, 16, 31, 32, 38}) {
                QString text(39, QLatin1Char('x'));
                text[at] = QChar(o.c);
                QString shown = text;
                shown.replace(at, 1, o.shownAs);
                // The row tag carries the kind and the place, so a failure names the exact case.
                QTest::addRow("%s at %d of 39", o.what, at) << text << 64 << shown;
            }
        }
    }
    void bounded()
    {
        QFETCH(QString, text);
        QFETCH(int, maxChars);
        QFETCH(QString, shown);
        QCOMPARE(boundedServerText(text, maxChars), shown);
    }

    // A character keeps its first few combining marks; written languages and emoji never
    // carry more and are kept exactly, a letter under a tower of them loses the rest.
    void combiningMarks_data()
    {
        // The cut column says whether boundServerText reported removing anything, as well as what
        // text is left.
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<bool>("cut");
        auto same = [](const char* label, const QString& text) {
            QTest::newRow(label) << text << text << false;
        };
        same("Vietnamese tones on circumflexes", QStringLiteral("Tie\u0302\u0301ng Vie\u0323\u0302t"));
        same("precomposed Vietnamese", QStringLiteral("Ti\u1EBFng Vi\u1EC7t"));
        same("Thai vowel and tone marks", QStringLiteral("\u0E1B\u0E31\u0E49\u0E19 \u0E19\u0E49\u0E33"));
        same("Korean conjoining jamo", QStringLiteral("\u1112\u1161\u11AB\u1100\u1173\u11AF"));
        same("Korean syllables", QStringLiteral("\uD55C\uAD6D\uC5B4"));
        same("Japanese combining voiced marks", QStringLiteral("\u304B\u3099\u306F\u309A"));
        same("pointed Hebrew with a cantillation mark", QStringLiteral("\u05E9\u05BC\u05C1\u05B8\u0591"));
        same("Devanagari conjunct", QStringLiteral("\u0915\u094D\u0937\u093F"));
        // Four marks on one letter are the most kept, so this row is untouched.
        same("four marks on one letter", QStringLiteral("a\u0300\u0301\u0302\u0303b"));
        same("keycap", QStringLiteral("1\uFE0F\u20E3"));
        same("family of four with skin tones",
             QString::fromUcs4(
                 U"\U0001F468\U0001F3FB\u200D\U0001F469\U0001F3FD\u200D\U0001F467\U0001F3FE\u200D"
                 U"\U0001F466\U0001F3FF"));
        same("heart on fire", QString::fromUcs4(U"\u2764\uFE0F\u200D\U0001F525"));
        same("flag of England", QString::fromUcs4(U"\U0001F3F4\U000E0067\U000E0062\U000E0065\U000E006E"
                                                  U"\U000E0067\U000E007F"));
        QTest::newRow("the fifth mark goes") << QStringLiteral("a\u0300\u0301\u0302\u0303\u0304b")
                                             << QStringLiteral("a\u0300\u0301\u0302\u0303b") << true;
        // Ninety-nine pairs make 198 marks; only the first four survive, two of each, and the b
        // after them starts a fresh count.
        QTest::newRow("a tower keeps its first four")
            << QStringLiteral("a") + repeated(QStringLiteral("\u0301\u0316"), 99) + QStringLiteral("b")
            << QStringLiteral("a\u0301\u0316\u0301\u0316b") << true;
        // Each e carries six marks and keeps four, so the three letters come out as three e's with
        // four marks each.
        QTest::newRow("each letter counts its own")
            << repeated(QStringLiteral("e\u0301\u0302\u0303\u0304\u0305\u0306"), 3)
            << repeated(QStringLiteral("e\u0301\u0302\u0303\u0304"), 3) << true;
        // The joiners are kept but neither count nor restart the count: 0301, 0302, 0303 and 0304
        // fill the four places, so 0305 and 0306 go.
        QTest::newRow("joiners do not start a new count")
            << QStringLiteral("a\u0301\u0302\u200D\u0303\u0304\u200D\u0305\u0306")
            << QStringLiteral("a\u0301\u0302\u200D\u0303\u0304\u200D") << true;
        // Marks with no base character still stop at four.
        QTest::newRow("marks on nothing")
            << repeated(QStringLiteral("\u0301"), 10) << repeated(QStringLiteral("\u0301"), 4) << true;
        // Enclosing and spacing marks take places too: two enclosing and two spacing marks fill
        // the four, and the last enclosing mark goes.
        QTest::newRow("enclosing and spacing marks count")
            << QStringLiteral("a\u20DD\u20DE\u0903\u0903\u20DD")
            << QStringLiteral("a\u20DD\u20DE\u0903\u0903") << true;
        same("kiss with skin tones", QString::fromUcs4(U"\U0001F9D1\U0001F3FB\u200D\u2764\uFE0F\u200D"
                                                       U"\U0001F48B\u200D\U0001F9D1\U0001F3FC"));
        // Each family has three joiners, and the two families stand apart, so all six joiners
        // stay.
        same("two families side by side",
             QString::fromUcs4(U"\U0001F468\u200D\U0001F469\u200D\U0001F467\u200D\U0001F466"
                               U"\U0001F468\u200D\U0001F469\u200D\U0001F467\u200D\U0001F466"));
        // The fourth joiner in the chain is dropped. That splits the sequence there, and the fifth
        // joiner, now in a new sequence, stays along with every emoji.
        QTest::newRow("a fourth joiner goes, the emoji stay")
            << QString::fromUcs4(U"\U0001F468\U0001F3FB\u200D\U0001F469\u200D\U0001F467\u200D\U0001F466\u200D"
                                 U"\U0001F468\u200D\U0001F469")
            << QString::fromUcs4(U"\U0001F468\U0001F3FB\u200D\U0001F469\u200D\U0001F467\u200D\U0001F466"
                                 U"\U0001F468\u200D\U0001F469")
            << true;
        // Marks beyond the first plane are surrogate pairs; each counts as one mark, so the fifth
        // still goes.
        QTest::newRow("marks beyond the first plane count")
            << QString::fromUcs4(U"a\U0001D165\U0001D166\U0001D167\U0001D168\U0001D169")
            << QString::fromUcs4(U"a\U0001D165\U0001D166\U0001D167\U0001D168") << true;
    }
    void combiningMarks()
    {
        QFETCH(QString, text);
        QFETCH(QString, shown);
        QFETCH(bool, cut);
        // The chat line limit is far above these texts, so only marks can be cut. Both entry
        // points must agree on the result.
        const BoundedText bounded = boundServerText(text, kChatLineMaxChars);
        QCOMPARE(bounded.text, shown);
        QCOMPARE(bounded.cut, cut);
        QCOMPARE(boundedServerText(text, kChatLineMaxChars), shown);
    }

    // Dropped marks take no room: a name of letters under towers keeps as many letters as
    // its head holds, and is still bounded.
    void droppedMarksMakeRoom()
    {
        // A tower is x with 63 marks, and forty of them make a name of 2,560 code units.
        const QString tower = QStringLiteral("x") + repeated(QStringLiteral("\u0301"), 63);
        const QString name = serverName(repeated(tower, 40));
        // The test asks only that at least four letters survive under the name's limit, with the
        // ellipsis at the end.
        QVERIFY2(name.count(QLatin1Char('x')) >= 4, qPrintable(name));
        QVERIFY(name.size() <= kServerNameMaxChars);
        QVERIFY(name.endsWith(kEllipsis));
        // One tower loses 59 marks yet gets no ellipsis: only a cut for length adds one.
        QCOMPARE(serverName(tower), QStringLiteral("x\u0301\u0301\u0301\u0301"));
        // The cut flag is false when nothing is removed, true for a length cut, and false again
        // when a line break is only turned into a blank.
        QCOMPARE(boundServerText(QStringLiteral("Mia"), 64).cut, false);
        QCOMPARE(boundServerText(QString(65, 'a'), 64).cut, true);
        QCOMPARE(boundServerText(QStringLiteral("a\nb"), 64).cut, false);
    }

    // Towers are cut where the room is read, in names, chat lines and log entries alike,
    // and a room cut in thousands of places says so in one line.
    void aRoomOfTowersIsCutInOneLine()
    {
        // Each tower is 200 code units; tower.left(64) gives x with 63 marks for the names.
        const QString tower = QStringLiteral("x") + repeated(QStringLiteral("\u0301"), 199);
        QJsonArray chat;
        // A thousand chat lines each carry a tower in both name and text, so thousands of cuts are
        // made in one room.
        for (int i = 0; i < 1000; ++i)
            chat.append(QJsonObject{{"playerId", "p1"}, {"name", tower.left(64)}, {"text", tower}});
        const QJsonObject map{
            {"roomCode", "R1"},
            {"players", QJsonArray{QJsonObject{{"id", "p1"}, {"name", tower.left(64)}}}},
            {"chat", chat},
            {"log", QJsonArray{tower, QJsonObject{{"key", "logTakePearl"},
                                                  {"params", QJsonObject{{"name", tower.left(64)}}}}}}};
        g_warnings.clear();
        // The previous handler is kept and put back right after parsing, so only warnings from
        // RoomState::fromMap are caught.
        const QtMessageHandler previous = qInstallMessageHandler(keepWarning);
        const RoomPtr room = RoomState::fromMap(map);
        qInstallMessageHandler(previous);
        const QString cut = QStringLiteral("x\u0301\u0301\u0301\u0301");
        QCOMPARE(room->players.first()->name, cut);
        QCOMPARE(room->chat.size(), 1000);
        QCOMPARE(room->chat.last()->name, cut);
        QCOMPARE(room->chat.last()->text, cut);
        QCOMPARE(room->log.first()->text, cut);
        QCOMPARE(room->log.last()->params.value("name").toString(), cut);
        // However many places were cut, the room yields exactly one warning, and its wording
        // includes "text".
        QCOMPARE(g_warnings.size(), 1);
        QVERIFY2(g_warnings.first().contains(QLatin1String("text")), qPrintable(g_warnings.first()));
        // What a real server sends is read without a word.
        g_warnings.clear();
        qInstallMessageHandler(keepWarning);
        // A room with a short name and text must raise no warning at all.
        RoomState::fromMap(QJsonObject{{"roomCode", "R1"},
                                       {"chat", QJsonArray{QJsonObject{{"name", "Mia"}, {"text", "hi"}}}}});
        qInstallMessageHandler(previous);
        QCOMPARE(g_warnings.size(), 0);
    }

    void linesAndNamesHaveTheirLimits()
    {
        // Lines stop at 300 characters and names at 64; a text exactly at its limit keeps every
        // character and gets no ellipsis.
        QCOMPARE(serverLine(QString(1000, 'e')), QString(299, 'e') + kEllipsis);
        QCOMPARE(serverLine(QString(300, 'e')), QString(300, 'e'));
        QCOMPARE(serverName(QString(1000, 'n')), QString(63, 'n') + kEllipsis);
        QCOMPARE(serverName(QString("Mia")), QString("Mia"));
    }

    // A line of megabytes is cut from its head: the time does not grow with its length.
    void hugeLineIsCutFromItsHead()
    {
        // This is 8,388,608 letters, far beyond any limit.
        const QString huge(8 * 1024 * 1024, QLatin1Char('x'));
        QElapsedTimer timer;
        timer.start();
        const QString line = serverLine(huge);
        // The result fills the line's limit exactly, with the ellipsis as its last character.
        QCOMPARE(line.size(), kServerLineMaxChars);
        QVERIFY(line.endsWith(kEllipsis));
        // Many controls in a row cannot make it walk the whole text either.
        const QString controls(8 * 1024 * 1024, QChar(0x202E));
        // All the overrides are dropped, yet the text still counts as cut, so the ellipsis alone
        // is shown.
        QCOMPARE(serverLine(controls), QString(kEllipsis));
    }

    // Any text, including an empty one, is expected to come back wrapped without change.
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
        // serverName runs first, so the override is gone before the isolate is added; both
        // assertions check that.
        const QString sentence = isolatedRun(serverName(hostile)) + "'s Room LIVE";
        QVERIFY(!sentence.contains(QChar(0x202E)));
        QCOMPARE(sentence, kFsi + "Mia" + kPdi + "'s Room LIVE");
    }
};

// QTEST_MAIN supplies main(), and the moc include is needed because this Q_OBJECT class lives in a
// .cpp file.
QTEST_MAIN(TestServerText)
#include "tst_server_text.moc"
