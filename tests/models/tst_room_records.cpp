// Reading rooms, turn blocks, seats, spectators and chat lines from the server's maps, and
// what a room derives from its seats.

#include "models/cut_line_pacer.h"
#include "models/game_models.h"
#include "models/record_reader.h"
#include "models/room_limits.h"
#include "models/server_text.h"
#include "support/models_reading_table.h"
#include "support/room_fixtures.h"

#include <QFile>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>

#include <functional>
#include <limits>

using namespace models_test;

namespace {

// Turns a turn record into a JSON map, so the table-driven checks can compare it with expected
// values key by key. A pending portal card is written only as `true` when present, and its
// contents are checked in separate tests.
QJsonObject describe(const TurnState& t)
{
    QJsonObject o{
        {"currentIndex", t.currentIndex},
        {"actionsLeft", t.actionsLeft},
        {"round", t.round},
        {"pendingFinalRound", t.pendingFinalRound},
        {"startingPlayerIndex", t.startingPlayerIndex},
        {"pendingPortalChoice", t.pendingPortalChoice},
    };
    put(o, "playerId", t.playerId);
    // When no card is pending the key is left out entirely, so defaultTurn() has no
    // "pendingPortalCard" entry.
    if (t.pendingPortalCard)
        o.insert("pendingPortalCard", true);
    return o;
}

// Describes a seat as a JSON map for checkRow. The card lists go through presence() and are not
// described card by card. Optional fields go through put(), like the turn's playerId.
QJsonObject describe(const PlayerState& p)
{
    QJsonObject o{
        {"id", p.id},
        {"name", p.name},
        {"isHost", p.isHost},
        {"isBot", p.isBot},
        {"connected", p.connected},
        {"isReady", p.isReady},
        {"handCount", p.handCount},
        {"handLimit", p.handLimit},
        {"hand", presence(p.hand)},
        {"portal", presence(p.portal)},
        {"activated", presence(p.activated)},
        {"diamondCards", presence(p.diamondCards)},
        {"portalAsset", p.portalAsset},
        {"diamonds", p.diamonds},
        {"usedRedrawThisTurn", p.usedRedrawThisTurn},
        {"usedPeekCharacterThisTurn", p.usedPeekCharacterThisTurn},
        {"usedSwapPortalThisTurn", p.usedSwapPortalThisTurn},
        {"turnStartedWithAction", p.turnStartedWithAction},
        {"score", p.score},
        {"isCurrentTurn", p.isCurrentTurn},
    };
    put(o, "userId", p.userId);
    put(o, "photoUrl", p.photoUrl);
    put(o, "diceRoll", p.diceRoll);
    put(o, "points", p.points);
    return o;
}

// A spectator is described by id, name and the optional photo address, the three fields the
// spectator table checks.
QJsonObject describe(const SpectatorInfo& s)
{
    QJsonObject o{{"id", s.id}, {"name", s.name}};
    put(o, "photoUrl", s.photoUrl);
    return o;
}

// A chat line is described by sender id, name and text only. Keys such as "ts" and "id" are not
// kept, and their rows expect none().
QJsonObject describe(const ChatMessage& c)
{
    return QJsonObject{{"playerId", c.playerId}, {"name", c.name}, {"text", c.text}};
}

// Describes a whole room. A nested turn is described in full, so the "turn" row of the room table
// can expect defaultTurn() when the key is absent.
QJsonObject describe(const RoomState& r)
{
    QJsonObject o{
        {"roomCode", r.roomCode},
        {"maxPlayers", r.maxPlayers},
        {"speedFactor", r.speedFactor},
        {"phase", r.phase},
        {"hostId", r.hostId},
        {"marketPearls", presence(r.marketPearls)},
        {"marketCharacters", presence(r.marketCharacters)},
        {"players", presence(r.players)},
        {"turn", r.turn ? QJsonValue(describe(*r.turn)) : QJsonValue()},
        {"log", presence(r.log)},
        {"chat", presence(r.chat)},
        {"pearlDeckCount", r.pearlDeckCount},
        {"characterDeckCount", r.characterDeckCount},
        {"pearlDiscardCount", r.pearlDiscardCount},
        {"isSpectator", r.isSpectator},
        {"spectatorCount", r.spectatorCount},
        {"spectators", presence(r.spectators)},
    };
    put(o, "myPlayerId", r.myPlayerId);
    return o;
}

// The description of a default-built TurnState, built once on first use. It is the expected "turn"
// of a room whose map has no turn, and the base of the pending-card row.
const QJsonObject& defaultTurn()
{
    static const QJsonObject turn = describe(TurnState{});
    return turn;
}

// Fixtures are written with single quotes for readability.
QJsonObject parse(const char* json)
{
    QJsonParseError error;
    // Every single quote is replaced by a double quote before parsing, so a fixture cannot hold an
    // apostrophe inside a string. A malformed fixture ends the whole run through qFatal, not just
    // the one test.
    const QJsonDocument doc = QJsonDocument::fromJson(QByteArray(json).replace('\'', '"'), &error);
    if (error.error != QJsonParseError::NoError)
        qFatal("bad fixture JSON: %s", qPrintable(error.errorString()));
    return doc.object();
}

PlayerPtr seat(const QString& id, bool isCurrentTurn = false)
{
    // A seat with the given id, an empty name and, if asked, the isCurrentTurn flag set. It is
    // used to test currentPlayer() and activeTurnPlayer() without a map.
    return room_fixtures::Seat{.id = id, .name = {}}.build(isCurrentTurn);
}

QJsonArray repeated(const QJsonValue& item, int times)
{
    // Appends the same item `times` times; overlong lists are built this way for the limit rows.
    QJsonArray out;
    for (int i = 0; i < times; ++i)
        out.append(item);
    return out;
}

QJsonArray numbered(int times, const std::function<QJsonValue(int)>& item)
{
    // Like repeated(), but each item is made from its index, so the tests can tell which end of a
    // cut list was kept.
    QJsonArray out;
    for (int i = 0; i < times; ++i)
        out.append(item(i));
    return out;
}

QJsonObject roomWithSeat(const QJsonObject& seat)
{
    // A room whose only key is a one-seat players list; hostileRoomsAreHeld reads seat fields
    // through it.
    return QJsonObject{{"players", QJsonArray{seat}}};
}

QJsonObject roomWithTurn(const QJsonObject& turn)
{
    // A room whose only key is the turn block, for the actionsLeft and turn player id rows.
    return QJsonObject{{"turn", turn}};
}

// 1 << 20 is 1,048,576 characters, the "of 1048576" that cutsAreToldInOneLine expects in the
// warning line.
const QString kMegabyte(1 << 20, QLatin1Char('m'));
const double kNaN = std::numeric_limits<double>::quiet_NaN();

// One figure of a room that a hostile map tries to blow up.
int figure(const RoomState& room, const QString& what)
{
    // QList::value(0) gives a null pointer when there are no seats. Every seat figure dereferences
    // it, so a row that asks for one must put at least one seat in its map.
    const PlayerPtr seat = room.players.value(0);
    // Maps each figure name to a lambda, built once. Most lambdas dereference an optional or take
    // element 0 without checking, so each row's map must produce the thing it measures.
    static const QHash<QString, std::function<int(const RoomState&, const PlayerPtr&)>> figures{
        {"players", [](const RoomState& r, const PlayerPtr&) { return int(r.players.size()); }},
        {"spectators", [](const RoomState& r, const PlayerPtr&) { return int(r.spectators.size()); }},
        {"maxPlayers", [](const RoomState& r, const PlayerPtr&) { return r.maxPlayers; }},
        {"spectatorCount", [](const RoomState& r, const PlayerPtr&) { return r.spectatorCount; }},
        {"pearlDeckCount", [](const RoomState& r, const PlayerPtr&) { return r.pearlDeckCount; }},
        {"characterDeckCount", [](const RoomState& r, const PlayerPtr&) { return r.characterDeckCount; }},
        {"pearlDiscardCount", [](const RoomState& r, const PlayerPtr&) { return r.pearlDiscardCount; }},
        {"marketPearls", [](const RoomState& r, const PlayerPtr&) { return int(r.marketPearls.size()); }},
        {"marketCharacters",
         [](const RoomState& r, const PlayerPtr&) { return int(r.marketCharacters.size()); }},
        {"actionsLeft", [](const RoomState& r, const PlayerPtr&) { return r.turn->actionsLeft; }},
        {"handCount", [](const RoomState&, const PlayerPtr& p) { return p->handCount; }},
        {"handLimit", [](const RoomState&, const PlayerPtr& p) { return p->handLimit; }},
        {"diamonds", [](const RoomState&, const PlayerPtr& p) { return p->diamonds; }},
        {"hand", [](const RoomState&, const PlayerPtr& p) { return int(p->hand.size()); }},
        {"portal", [](const RoomState&, const PlayerPtr& p) { return int(p->portal.size()); }},
        {"activated", [](const RoomState&, const PlayerPtr& p) { return int(p->activated.size()); }},
        {"diamondCards", [](const RoomState&, const PlayerPtr& p) { return int(p->diamondCards.size()); }},
        {"chat lines", [](const RoomState& r, const PlayerPtr&) { return int(r.chat.size()); }},
        {"log entries", [](const RoomState& r, const PlayerPtr&) { return int(r.log.size()); }},
        {"chat text chars",
         [](const RoomState& r, const PlayerPtr&) { return int(r.chat.at(0)->text.size()); }},
        {"chat name chars",
         [](const RoomState& r, const PlayerPtr&) { return int(r.chat.at(0)->name.size()); }},
        {"seat name chars", [](const RoomState&, const PlayerPtr& p) { return int(p->name.size()); }},
        {"seat id chars", [](const RoomState&, const PlayerPtr& p) { return int(p->id.size()); }},
        {"seat photo chars", [](const RoomState&, const PlayerPtr& p) { return int(p->photoUrl->size()); }},
        {"portal asset chars",
         [](const RoomState&, const PlayerPtr& p) { return int(p->portalAsset.size()); }},
        {"room code chars", [](const RoomState& r, const PlayerPtr&) { return int(r.roomCode.size()); }},
        {"host id chars", [](const RoomState& r, const PlayerPtr&) { return int(r.hostId.size()); }},
        {"phase chars", [](const RoomState& r, const PlayerPtr&) { return int(r.phase.size()); }},
        {"spectator name chars",
         [](const RoomState& r, const PlayerPtr&) { return int(r.spectators.at(0)->name.size()); }},
        {"turn player id chars",
         [](const RoomState& r, const PlayerPtr&) { return int(r.turn->playerId->size()); }},
        {"card name chars",
         [](const RoomState& r, const PlayerPtr&) { return int(r.marketCharacters.at(0)->name.size()); }},
        {"card key chars",
         [](const RoomState& r, const PlayerPtr&) { return int(r.marketCharacters.at(0)->key.size()); }},
        {"card picture chars",
         [](const RoomState& r, const PlayerPtr&) {
             return int(r.marketCharacters.at(0)->imageAsset->size());
         }},
        {"card ability chars",
         [](const RoomState& r, const PlayerPtr&) {
             return int(r.marketCharacters.at(0)->redAbility->size());
         }},
        {"pearl picture chars",
         [](const RoomState& r, const PlayerPtr&) { return int(r.marketPearls.at(0)->imageAsset->size()); }},
        {"log text chars",
         [](const RoomState& r, const PlayerPtr&) { return int(r.log.at(0)->text->size()); }},
        {"log key chars", [](const RoomState& r, const PlayerPtr&) { return int(r.log.at(0)->key.size()); }},
        {"log params", [](const RoomState& r, const PlayerPtr&) { return int(r.log.at(0)->params.size()); }},
        {"log name chars",
         [](const RoomState& r, const PlayerPtr&) {
             return int(r.log.at(0)->params.value("name").toString().size());
         }},
    };
    const auto it = figures.constFind(what);
    // An unknown figure name aborts the run, so a misspelled row cannot pass by comparing an
    // unrelated number.
    if (it == figures.constEnd())
        qFatal("no figure %s", qPrintable(what));
    return (*it)(room, seat);
}

// Collects the warnings written while it lives.
class WarningLines {
public:
    // The captured lines go into the static s_lines and not a member, because
    // qInstallMessageHandler takes a plain function pointer and so the lambda cannot capture.
    // While this object lives, messages are not passed on to the earlier handler.
    WarningLines()
    {
        ReadingCuts::forgetWrittenLines();
        s_lines.clear();
        m_previous =
            qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& text) {
                // Only warnings are kept. Other message types are dropped while the handler is
                // installed.
                if (type == QtWarningMsg)
                    s_lines << text;
            });
    }
    // Puts back the handler that was in place at construction.
    ~WarningLines() { qInstallMessageHandler(m_previous); }
    const QStringList& lines() const { return s_lines; }

private:
    // Shared by every instance and cleared by each constructor, so only one collector should be
    // alive at a time.
    static inline QStringList s_lines;
    QtMessageHandler m_previous;
};

} // namespace

class TestRoomRecords : public QObject {
    Q_OBJECT

private slots:
    // Each row names a key, the rule its value is read by, and its default. For Held rules it also
    // gives the lower and upper bounds the value is kept within. Keys under Checked rules are not
    // in describe(); they are only type-checked, as the isPublic row in nestedFailureNamesThePath
    // shows.
    void roomReading_data()
    {
        addTableColumns();
        addRows({
            {"roomCode", Rule::Text, QString()},
            {"maxPlayers", Rule::Held, 5, RoomLimits::kMinSeats, RoomLimits::kMaxSeats},
            {"speedFactor", Rule::Real, 1.0},
            {"phase", Rule::Text, QStringLiteral("lobby")},
            {"hostId", Rule::Text, QString()},
            {"marketPearls", Rule::SlotList},
            {"marketCharacters", Rule::SlotList},
            {"players", Rule::RecordList},
            {"turn", Rule::Record, defaultTurn()},
            {"chat", Rule::RecordList},
            {"pearlDeckCount", Rule::Held, 0, 0, RoomLimits::kMaxPearlCards},
            {"characterDeckCount", Rule::Held, 0, 0, RoomLimits::kMaxCharacterCards},
            {"pearlDiscardCount", Rule::Held, 0, 0, RoomLimits::kMaxPearlCards},
            {"isSpectator", Rule::Flag, false},
            {"spectatorCount", Rule::Held, 0, 0, RoomLimits::kMaxSpectatorCount},
            {"spectators", Rule::RecordList},
            {"isPublic", Rule::CheckedFlag},
            {"characterDiscardCount", Rule::CheckedWhole},
            {"deckOwnerUserId", Rule::CheckedText},
            {"deckExtensionCount", Rule::CheckedWhole},
        });
        // The market keeps its four pearl slots in place, empty ones included.
        ok("four slots, the first and third empty", "marketPearls",
           QJsonArray{QJsonValue::Null, QJsonObject{}, QJsonValue::Null, QJsonObject{}},
           QJsonArray{QJsonValue::Null, true, QJsonValue::Null, true});
        // The log takes every item; only a map with a badly typed key or parameters fails.
        const QJsonValue null(QJsonValue::Null);
        // An absent or null log reads as an empty list instead of failing.
        ok("absent", "log", none(), QJsonArray{});
        ok("null", "log", null, QJsonArray{});
        // Each of the six items, of six different kinds, becomes an entry, so six entries are
        // present.
        ok("mixed items", "log", QJsonArray{QStringLiteral("hi"), QJsonObject{}, null, 4, true, QJsonArray{}},
           QJsonArray{true, true, true, true, true, true});
        // A map where the log list should be fails.
        fails("map instead of list", "log", QJsonObject{});
        fails("key not a text", "log", QJsonArray{QJsonObject{{"key", 3}}});
        // Inside a log entry, only a non-string key or a non-map params fails, and it fails the
        // whole room.
        fails("params not a map", "log",
              QJsonArray{QJsonObject{{"key", "logReadyOn"}, {"params", QJsonArray{}}}});
        // The turn block read from an empty map has a default turn but a real card reads.
        ok("turn with a pending portal card", "turn",
           QJsonObject{{"pendingPortalCard", QJsonObject{{"id", 3}}}}, [] {
               // The expected turn is the default one, with the card's presence added on top.
               QJsonObject turn = defaultTurn();
               turn.insert("pendingPortalCard", true);
               return turn;
           }());
    }

    void roomReading()
    {
        // checkRow() reads each row's map with the given function and compares the description, or
        // the failure, with the row.
        checkRow([](const QJsonObject& map) { return describe(*RoomState::fromMap(map)); });
    }

    void turnReading_data()
    {
        addTableColumns();
        // The turn's own rules. For actionsLeft, the bounds 0 and kMaxActionsLeft are what the
        // limit rows below clamp to.
        addRows({
            {"currentIndex", Rule::Whole, 0},
            {"playerId", Rule::OptionalText},
            {"actionsLeft", Rule::Held, 0, 0, RoomLimits::kMaxActionsLeft},
            {"round", Rule::Whole, 1},
            {"pendingFinalRound", Rule::Flag, false},
            {"startingPlayerIndex", Rule::Whole, 0},
            {"pendingPortalCard", Rule::Record, none()},
            {"pendingPortalChoice", Rule::Flag, false},
            {"finalRoundTurnsRemaining", Rule::CheckedNumberOrNull},
            {"peekHandTargetId", Rule::CheckedText},
            {"peekHandScoped", Rule::CheckedFlag},
        });
    }

    void turnReading()
    {
        checkRow([](const QJsonObject& map) { return describe(*TurnState::fromMap(map)); });
    }

    void playerReading_data()
    {
        addTableColumns();
        // Unlike the room, a seat has placeholders: "Player" for a missing name and a portal
        // picture path. It also defaults connected to true and handLimit to 5.
        addRows({
            {"id", Rule::Text, QString()},
            {"userId", Rule::OptionalText},
            {"photoUrl", Rule::OptionalText},
            {"name", Rule::Name, QStringLiteral("Player")},
            {"isHost", Rule::Flag, false},
            {"isBot", Rule::Flag, false},
            {"connected", Rule::Flag, true},
            {"isReady", Rule::Flag, false},
            {"handCount", Rule::Held, 0, 0, RoomLimits::kMaxHandPearls},
            {"handLimit", Rule::Held, 5, 0, RoomLimits::kMaxHandPearls},
            {"hand", Rule::RecordList},
            {"portal", Rule::RecordList},
            {"activated", Rule::RecordList},
            {"diamondCards", Rule::RecordList},
            {"portalAsset", Rule::Text, QStringLiteral("assets/scans/portals/portal_1.webp")},
            {"diamonds", Rule::Held, 0, 0, RoomLimits::kMaxDiamonds},
            {"usedRedrawThisTurn", Rule::Flag, false},
            {"usedPeekCharacterThisTurn", Rule::Flag, false},
            {"usedSwapPortalThisTurn", Rule::Flag, false},
            {"turnStartedWithAction", Rule::Flag, false},
            {"score", Rule::Whole, 0},
            {"isCurrentTurn", Rule::Flag, false},
            {"diceRoll", Rule::OptionalWhole},
            {"points", Rule::OptionalWhole},
        });
        // "points" wins whenever it holds a value; "rankingPoints" is the fallback key.
        auto pointsRow = [](const char* name, const QJsonObject& map, const QJsonValue& expected,
                            bool fails) {
            // A failure names the key that held the wrong value.
            const QString key = fails ? QStringLiteral("rankingPoints") : QStringLiteral("points");
            // Adds a row straight to the table's columns: the map, the key a failure must name,
            // the expected "points" value, and whether reading fails.
            QTest::newRow(name) << map << key << expected << fails;
        };
        // 0 is a value, so "points" wins over rankingPoints 120. Only an absent or null "points"
        // falls back.
        pointsRow("points 0 beats rankingPoints", QJsonObject{{"points", 0}, {"rankingPoints", 120}}, 0,
                  false);
        pointsRow("points null falls back", QJsonObject{{"points", QJsonValue::Null}, {"rankingPoints", 120}},
                  120, false);
        // The fallback 99.7 is read as 99, truncated toward zero like every clamped whole number.
        pointsRow("only rankingPoints", QJsonObject{{"rankingPoints", 99.7}}, 99, false);
        pointsRow("neither", QJsonObject{{"rankingPoints", QJsonValue::Null}}, none(), false);
        // rankingPoints is not read at all once "points" has a value, so its wrong type costs
        // nothing.
        pointsRow("rankingPoints unread when points holds a value",
                  QJsonObject{{"points", 5}, {"rankingPoints", "x"}}, 5, false);
        // When "points" is absent, the text in rankingPoints fails, and the failure names
        // rankingPoints.
        pointsRow("rankingPoints as text fails", QJsonObject{{"rankingPoints", "120"}}, none(), true);
    }

    void playerReading()
    {
        checkRow([](const QJsonObject& map) { return describe(*PlayerState::fromMap(map)); });
    }

    void spectatorReading_data()
    {
        addTableColumns();
        // Unlike a seat, a spectator has no name placeholder: a missing name reads as empty.
        // userId is type-checked but not kept.
        addRows({
            {"id", Rule::Text, QString()},
            {"name", Rule::Name, QString()},
            {"photoUrl", Rule::OptionalText},
            {"userId", Rule::CheckedText},
        });
    }

    void spectatorReading()
    {
        checkRow([](const QJsonObject& map) { return describe(*SpectatorInfo::fromMap(map)); });
    }

    void chatReading_data()
    {
        addTableColumns();
        // "ts" is type-checked but not kept. The row below shows it may exceed int, because no
        // whole-number clamp or range check applies to it.
        addRows({
            {"playerId", Rule::Text, QString()},
            {"name", Rule::Name, QString()},
            {"text", Rule::Text, QString()},
            {"id", Rule::CheckedText},
            {"ts", Rule::CheckedWhole},
            {"isSpectator", Rule::CheckedFlag},
        });
        // A Node server stamps chat lines with milliseconds since 1970.
        ok(QStringLiteral("milliseconds beyond int accepted"), "ts", 1765790000000.0, none());
    }

    void chatReading()
    {
        checkRow([](const QJsonObject& map) { return describe(*ChatMessage::fromMap(map)); });
    }

    void emptyMapGivesDefaultRoom()
    {
        // An empty map gives a room built entirely from defaults: five seats, speed 1.0, phase
        // "lobby", empty lists and a default turn.
        const RoomPtr room = RoomState::fromMap({});
        QCOMPARE(room->roomCode, QString());
        QCOMPARE(room->maxPlayers, 5);
        QCOMPARE(room->speedFactor, 1.0);
        QCOMPARE(room->phase, QStringLiteral("lobby"));
        QVERIFY(room->inLobby());
        QVERIFY(!room->inGame());
        QVERIFY(!room->isFinished());
        QVERIFY(room->players.isEmpty() && room->marketPearls.isEmpty() && room->log.isEmpty());
        QCOMPARE(room->pearlDeckCount, 0);
        QVERIFY(!room->isSpectator);
        QVERIFY(!room->myPlayerId.has_value());
        // Even with no "turn" key, the room has a turn, so code can read room->turn without a null
        // check.
        QVERIFY(room->turn);
        QCOMPARE(room->turn->round, 1);
        QCOMPARE(room->turn->currentIndex, 0);
        QCOMPARE(room->turn->actionsLeft, 0);
        QVERIFY(!room->turn->pendingPortalCard);
        // With no seats, neither derived player exists.
        QVERIFY(!room->currentPlayer());
        QVERIFY(!room->activeTurnPlayer());
    }

    void roomWithMillisecondChatTimeReads()
    {
        // The path is joined at compile time from the source-directory define and the literal.
        QFile file(QStringLiteral(VENDRAL_SOURCE_DIR "/fuzz/regressions/chat_ts_milliseconds.json"));
        QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(file.fileName()));
        const QJsonObject map = QJsonDocument::fromJson(file.readAll()).object();
        // An object that failed to parse or open would be empty and make the test pass trivially,
        // so emptiness fails here first.
        QVERIFY(!map.isEmpty());
        RoomPtr room;
        // The FormatError is caught so its message becomes the test failure, instead of an
        // uncaught exception ending the run.
        try {
            room = RoomState::fromMap(map, QStringLiteral("p1"));
        } catch (const FormatError& e) {
            QFAIL(qPrintable(e.message()));
        }
        QCOMPARE(room->chat.size(), 1);
        QCOMPARE(room->chat[0]->text, QStringLiteral("hi"));
        QCOMPARE(room->players.size(), 1);
    }

    void fullRoomReadsNestedRecords()
    {
        // A room that uses every nested record at once. It also has unknown keys ("somethingNew")
        // and a checked-only key (isPublic), which are both accepted.
        const RoomPtr room = RoomState::fromMap(
            parse(
                "{"
                "'roomCode': 'AB12', 'maxPlayers': 4, 'speedFactor': 0.6, 'phase': 'playing', 'hostId': 's1',"
                "'marketPearls': [null, {'id': 11, 'value': 3}, null, {'id': 12, 'value': 8, 'swap': true}],"
                "'marketCharacters': [{'id': 21, 'name': 'Mad Hatter', 'costType': 'seq345'}, null],"
                "'players': ["
                "{'id': 's1', 'name': 'Ana', 'userId': 'u1', 'hand': [{'id': 1, 'value': 2}], 'score': 7,"
                "'activated': [{'id': 30, 'blueAbility': 'onesAsEights'}]},"
                "{'id': 's2', 'name': 'Bot', 'isBot': true, 'isCurrentTurn': true, 'handCount': 4}"
                "],"
                "'turn': {'currentIndex': 1, 'playerId': 's2', 'actionsLeft': 2, 'round': 3,"
                "'pendingPortalCard': {'id': 40, 'name': 'Sprite'}, 'pendingPortalChoice': true},"
                "'log': ['hello', {'key': 'logReadyOn', 'params': {'name': 'Ana'}}],"
                "'chat': [{'playerId': 's1', 'name': 'Ana', 'text': 'hi', 'ts': 17}],"
                "'pearlDeckCount': 30, 'characterDeckCount': 20, 'pearlDiscardCount': 2,"
                "'isSpectator': false, 'spectatorCount': 1,"
                "'spectators': [{'id': 'w1', 'name': 'Wat', 'photoUrl': 'http://127.0.0.1/p.png'}],"
                "'isPublic': true, 'somethingNew': [1, 2, 3]"
                "}"),
            QStringLiteral("s1"));
        QCOMPARE(room->roomCode, QStringLiteral("AB12"));
        QCOMPARE(room->speedFactor, 0.6);
        QVERIFY(room->inGame());
        QCOMPARE(room->marketPearls.size(), 4);
        // Null market slots stay in place as null pointers, and the size still counts them.
        QVERIFY(!room->marketPearls[0] && !room->marketPearls[2]);
        QCOMPARE(room->marketPearls[1]->value, 3);
        QVERIFY(room->marketPearls[3]->swap);
        QCOMPARE(room->marketCharacters.size(), 2);
        QCOMPARE(room->marketCharacters[0]->name, QStringLiteral("Mad Hatter"));
        QVERIFY(!room->marketCharacters[1]);
        QCOMPARE(room->players.size(), 2);
        QCOMPARE(room->players[0]->hand.size(), 1);
        QCOMPARE(room->players[0]->activated[0]->blueAbility,
                 std::optional<QString>(QStringLiteral("onesAsEights")));
        QCOMPARE(room->turn->playerId, std::optional<QString>(QStringLiteral("s2")));
        QCOMPARE(room->turn->pendingPortalCard->id, 40);
        QVERIFY(room->turn->pendingPortalChoice);
        QCOMPARE(room->log.size(), 2);
        // The plain string "hello" reads as an entry with the key "raw".
        QCOMPARE(room->log[0]->key, QStringLiteral("raw"));
        QCOMPARE(room->log[1]->params.value("name").toString(), QStringLiteral("Ana"));
        QCOMPARE(room->chat[0]->text, QStringLiteral("hi"));
        QCOMPARE(room->spectators[0]->name, QStringLiteral("Wat"));
        QCOMPARE(room->myPlayerId, std::optional<QString>(QStringLiteral("s1")));
        // currentPlayer() is the seat whose id equals myPlayerId "s1", so players[0].
        // activeTurnPlayer() is the seat flagged isCurrentTurn, so players[1].
        QCOMPARE(room->currentPlayer(), room->players[0]);
        QCOMPARE(room->activeTurnPlayer(), room->players[1]);
    }

    // A wrong value deep inside fails the whole room and names where it was.
    void nestedFailureNamesThePath_data()
    {
        QTest::addColumn<QJsonObject>("map");
        QTest::addColumn<QString>("path");
        // Paths join map keys with dots and list positions with brackets. Here that is seat 1, its
        // hand's pearl 1, and that pearl's "value".
        QTest::newRow("pearl value in a hand")
            << parse("{'players': [{}, {'hand': [{'value': 2}, {'value': '3'}]}]}")
            << QStringLiteral("players[1].hand[1].value");
        QTest::newRow("market slot that is a text")
            << parse("{'marketPearls': [null, 'pearl']}") << QStringLiteral("marketPearls[1]");
        // A null seat fails, whereas a null market slot is kept as an empty slot.
        QTest::newRow("null seat") << parse("{'players': [null]}") << QStringLiteral("players[0]");
        QTest::newRow("pending portal card's name") << parse("{'turn': {'pendingPortalCard': {'name': 5}}}")
                                                    << QStringLiteral("turn.pendingPortalCard.name");
        QTest::newRow("wild pearl as text") << parse("{'players': [{'activated': [{'wildPearl': 'any'}]}]}")
                                            << QStringLiteral("players[0].activated[0].wildPearl");
        // The text item 'a' reads fine. The failure is at position 1, the map whose params is a
        // number.
        QTest::newRow("log params") << parse("{'log': ['a', {'params': 1}]}")
                                    << QStringLiteral("log[1].params");
        QTest::newRow("chat ts") << parse("{'chat': [{'ts': 'now'}]}") << QStringLiteral("chat[0].ts");
        // A turn block that is a list fails, and the failure names "turn" itself.
        QTest::newRow("turn as list") << parse("{'turn': []}") << QStringLiteral("turn");
        QTest::newRow("isPublic as text") << parse("{'isPublic': 'yes'}") << QStringLiteral("isPublic");
    }

    void nestedFailureNamesThePath()
    {
        QFETCH(QJsonObject, map);
        QFETCH(QString, path);
        try {
            RoomState::fromMap(map, QStringLiteral("s1"));
        } catch (const FormatError& e) {
            QCOMPARE(e.key(), path);
            // Both the key and the readable message must carry the full path.
            QVERIFY2(e.message().contains(path), qPrintable(e.message()));
            return;
        }
        QFAIL("reading did not fail");
    }

    void phaseDerivations_data()
    {
        QTest::addColumn<QString>("phase");
        QTest::addColumn<bool>("inLobby");
        QTest::addColumn<bool>("inGame");
        QTest::addColumn<bool>("isFinished");
        // The phase is compared exactly and case-sensitively. Any other text, including "Playing"
        // and an empty one, makes all three derivations false.
        QTest::newRow("lobby") << "lobby" << true << false << false;
        QTest::newRow("playing") << "playing" << false << true << false;
        QTest::newRow("finished") << "finished" << false << false << true;
        QTest::newRow("unknown phase") << "paused" << false << false << false;
        QTest::newRow("case matters") << "Playing" << false << false << false;
        QTest::newRow("empty") << "" << false << false << false;
    }

    void phaseDerivations()
    {
        QFETCH(QString, phase);
        // The phase is set through fromMap, so the derivations are checked on a room that was
        // actually read.
        const RoomPtr room = RoomState::fromMap(QJsonObject{{"phase", phase}});
        QTEST(room->inLobby(), "inLobby");
        QTEST(room->inGame(), "inGame");
        QTEST(room->isFinished(), "isFinished");
    }

    void currentPlayerIsFirstSeatWithMyId()
    {
        const PlayerPtr a = seat("s1");
        // b and b2 share the id "s2". currentPlayer() must return the first of them, b, and the
        // pointer comparison tells it apart from b2.
        const PlayerPtr b = seat("s2");
        const PlayerPtr b2 = seat("s2");
        const RoomState room{.players = {a, b, b2}, .myPlayerId = QStringLiteral("s2")};
        QCOMPARE(room.currentPlayer(), b);

        const RoomState noId{.players = {a, b}};
        QVERIFY(!noId.currentPlayer());
        // With no myPlayerId, not even a seat with an empty id is taken as the current player.
        const RoomState emptyId{.players = {seat(QString())}, .myPlayerId = std::nullopt};
        QVERIFY(!emptyId.currentPlayer());
        const RoomState unknown{.players = {a, b}, .myPlayerId = QStringLiteral("s9")};
        QVERIFY(!unknown.currentPlayer());
    }

    void activeTurnPlayerReadsOnlySeatFlags()
    {
        const PlayerPtr a = seat("s1");
        const PlayerPtr b = seat("s2", true);
        // Two seats carry the flag, and the first flagged one, b, wins. The turn block's "s1" and
        // index 0 are not consulted.
        const PlayerPtr c = seat("s3", true);
        // The turn block names another seat; only the flags count.
        const auto turn =
            std::make_shared<const TurnState>(TurnState{.currentIndex = 0, .playerId = QStringLiteral("s1")});
        const RoomState room{.players = {a, b, c}, .turn = turn};
        QCOMPARE(room.activeTurnPlayer(), b);
        const RoomState nobody{.players = {a}, .turn = turn};
        QVERIFY(!nobody.activeTurnPlayer());
    }

    void derivedFromMapSeats()
    {
        // Read from a map, the same two rules hold. The first "me" seat is the current player
        // although only the second is flagged, and the first flagged seat is active.
        const RoomPtr room =
            RoomState::fromMap(parse("{'players': [{'id': 'me'}, {'id': 'me', 'isCurrentTurn': true}, {'id': "
                                     "'x', 'isCurrentTurn': true}]}"),
                               QStringLiteral("me"));
        QCOMPARE(room->currentPlayer(), room->players[0]);
        QCOMPARE(room->activeTurnPlayer(), room->players[1]);
    }

    void connectedDefaultsToTrue()
    {
        QVERIFY(PlayerState::fromMap({})->connected);
        // A null "connected" counts as missing and reads as true; only an explicit false clears
        // it.
        QVERIFY(PlayerState::fromMap(QJsonObject{{"connected", QJsonValue::Null}})->connected);
        QVERIFY(!PlayerState::fromMap(QJsonObject{{"connected", false}})->connected);
    }

    void copyWithKeepsEverythingButIdAndName()
    {
        const PlayerPtr original = PlayerState::fromMap(parse(
            "{"
            "'id': 's1', 'userId': 'u1', 'name': 'Ana', 'photoUrl': 'p', 'isHost': true, 'connected': false,"
            "'handCount': 2, 'handLimit': 6, 'hand': [{'id': 1, 'value': 4}, {'id': 2, 'value': 5}],"
            "'portal': [{'id': 7}], 'activated': [{'id': 8}], 'diamondCards': [{'id': 9}],"
            "'portalAsset': 'assets/scans/portals/portal_3.webp', 'diamonds': 2, 'usedRedrawThisTurn': true,"
            "'score': 9, 'isCurrentTurn': true, 'diceRoll': 5, 'points': 140"
            "}"));
        // Only id and name change; the original keeps its own.
        const PlayerPtr copy = original->copyWith(QStringLiteral("ghost"), QStringLiteral("Ghost"));
        QVERIFY(copy != original);
        QCOMPARE(copy->id, QStringLiteral("ghost"));
        QCOMPARE(copy->name, QStringLiteral("Ghost"));
        QCOMPARE(original->id, QStringLiteral("s1"));
        QCOMPARE(original->name, QStringLiteral("Ana"));
        QCOMPARE(copy->userId, original->userId);
        QCOMPARE(copy->photoUrl, original->photoUrl);
        QCOMPARE(copy->isHost, true);
        QCOMPARE(copy->connected, false);
        QCOMPARE(copy->handCount, 2);
        QCOMPARE(copy->handLimit, 6);
        QCOMPARE(copy->portalAsset, original->portalAsset);
        QCOMPARE(copy->diamonds, 2);
        QCOMPARE(copy->usedRedrawThisTurn, true);
        QCOMPARE(copy->score, 9);
        QCOMPARE(copy->isCurrentTurn, true);
        QCOMPARE(copy->diceRoll, std::optional<int>(5));
        QCOMPARE(copy->points, std::optional<int>(140));
        // The same lists: the same card objects, sharing the same storage.
        QCOMPARE(copy->hand, original->hand);
        // Equal data pointers show that the copy's lists share storage with the original's, not
        // just equal contents.
        QVERIFY(copy->hand.constData() == original->hand.constData());
        QVERIFY(copy->portal.constData() == original->portal.constData());
        QVERIFY(copy->activated.constData() == original->activated.constData());
        QVERIFY(copy->diamondCards.constData() == original->diamondCards.constData());
    }

    // Parts of the client build rooms locally with the plain constructors.
    void recordsBuildDirectly()
    {
        // Built with constructors and designated initializers only, with no map and no reader
        // involved.
        const auto pearl = std::make_shared<const PearlCard>(5, 3, false, std::nullopt);
        const auto player = std::make_shared<const PlayerState>(PlayerState{.id = QStringLiteral("me"),
                                                                            .name = QStringLiteral("You"),
                                                                            .hand = {pearl},
                                                                            .isCurrentTurn = true});
        const auto room = std::make_shared<const RoomState>(RoomState{
            .roomCode = QStringLiteral("PRACTICE"),
            .phase = QStringLiteral("playing"),
            .marketPearls = {nullptr, pearl},
            .players = {player},
            .myPlayerId = QStringLiteral("me"),
        });
        // The defaults come from member initializers and agree with those fromMap gives: five
        // seats, a turn in round 1, handLimit 5, connected true and the first portal picture.
        QCOMPARE(room->maxPlayers, 5);
        QVERIFY(room->turn);
        QCOMPARE(room->turn->round, 1);
        QCOMPARE(room->currentPlayer(), player);
        // The one seat is both the current player, through myPlayerId, and the active one, through
        // its isCurrentTurn flag.
        QCOMPARE(room->activeTurnPlayer(), player);
        QCOMPARE(player->handLimit, 5);
        QVERIFY(player->connected);
        QCOMPARE(player->portalAsset, QStringLiteral("assets/scans/portals/portal_1.webp"));
    }

    // A map of any shape gives a room or the one FormatError: never anything else.
    void hostileMapsFailCleanly_data()
    {
        QTest::addColumn<QJsonObject>("map");
        QTest::addColumn<bool>("reads");
        // Out-of-range numbers are clamped and the room reads; they do not fail.
        QTest::newRow("huge numbers") << parse("{'maxPlayers': 1e308, 'players': []}") << true;
        QTest::newRow("negative huge") << parse("{'pearlDeckCount': -1e20}") << true;
        QTest::newRow("int max") << parse("{'pearlDeckCount': 2147483647}") << true;
        QTest::newRow("int min") << parse("{'pearlDeckCount': -2147483648}") << true;
        // 2147483648 is one past int's maximum. It still reads and is clamped.
        QTest::newRow("just beyond int max") << parse("{'pearlDeckCount': 2147483648}") << true;
        QTest::newRow("fraction just below int max") << parse("{'pearlDeckCount': 2147483647.9}") << true;
        // A list where a pearl map belongs fails, even three levels deep.
        QTest::newRow("deeply wrong") << parse("{'players': [{'hand': [[]]}]}") << false;
        QTest::newRow("everything a list")
            << parse("{'roomCode': [], 'turn': [], 'players': [], 'log': []}") << false;
        // Unknown keys are not looked into, whatever their shape.
        QTest::newRow("unknown keys only") << parse("{'a': {'b': [null, 1, 'x']}, 'c': null}") << true;
        QTest::newRow("huge speed factor is still a real") << parse("{'speedFactor': 1e308}") << true;
        // A number sent as a text is not parsed, however large it says it is.
        QTest::newRow("handCount as a text") << parse("{'players': [{'handCount': '1e300'}]}") << false;
        // A text is not parsed as a number, so '1e300' fails as a text where a whole number was
        // expected.
        QTest::newRow("actionsLeft as a text") << parse("{'turn': {'actionsLeft': '1e300'}}") << false;
        QTest::newRow("maxPlayers as a text") << parse("{'maxPlayers': '10000'}") << false;
        QTest::newRow("players as a text") << parse("{'players': '3000'}") << false;
    }

    void hostileMapsFailCleanly()
    {
        QFETCH(QJsonObject, map);
        QFETCH(bool, reads);
        RoomPtr room;
        bool failed = false;
        // The two checks agree: a throw leaves room null, and a successful read leaves it set.
        try {
            room = RoomState::fromMap(map);
        } catch (const FormatError&) {
            failed = true;
        }
        QCOMPARE(failed, !reads);
        QCOMPARE(bool(room), reads);
    }

    // A number beyond the range of int is held to its ends, in every integer field and in
    // nested records alike, and the rest of the room reads as usual.
    void numbersOutOfRangeAreClamped_data()
    {
        QTest::addColumn<QString>("number");
        QTest::addColumn<int>("expected");
        // Each row traces clampedWholeNumber. Values past either end of int become that end, and
        // fractions are truncated toward zero.
        QTest::newRow("1e300") << "1e300" << std::numeric_limits<int>::max();
        QTest::newRow("-1e300") << "-1e300" << std::numeric_limits<int>::min();
        QTest::newRow("just beyond int max") << "2147483648" << std::numeric_limits<int>::max();
        QTest::newRow("just beyond int min") << "-2147483649" << std::numeric_limits<int>::min();
        QTest::newRow("int max") << "2147483647" << std::numeric_limits<int>::max();
        // 2147483646.9 is inside int's range and truncates to 2147483646, not up to the maximum.
        QTest::newRow("fraction below int max") << "2147483646.9" << 2147483646;
        // Toward zero, -2.5 becomes -2, where rounding down would give -3.
        QTest::newRow("fraction toward zero") << "-2.5" << -2;
        QTest::newRow("largest double") << "1.7976931348623157e308" << std::numeric_limits<int>::max();
    }
    void numbersOutOfRangeAreClamped()
    {
        QFETCH(QString, number);
        QFETCH(int, expected);
        // Numbers that size nothing drawn; those that do are held tighter (hostileRoomsAreHeld).
        const QString json = QStringLiteral("{'turn': {'round': %1, 'currentIndex': %1}, 'players': "
                                            "[{'id': 'p', 'score': %1}]}")
                                 .arg(number);
        // Every %1 in the template was replaced by the same number, so round, currentIndex and
        // score all carry it. parse() then turns the single quotes into double quotes.
        const RoomPtr room = RoomState::fromMap(parse(json.toUtf8().constData()));
        QCOMPARE(room->turn->round, expected);
        QCOMPARE(room->turn->currentIndex, expected);
        QCOMPARE(room->players.at(0)->score, expected);
        // The seat's other fields still read normally next to the clamped score.
        QCOMPARE(room->players.at(0)->id, QStringLiteral("p"));
    }

    // A hostile room is held to what the game can hold before anything lays it out: seats
    // and spectators, every count and list that sizes something drawn, and every text.
    void hostileRoomsAreHeld_data()
    {
        using namespace RoomLimits;
        QTest::addColumn<QJsonObject>("map");
        QTest::addColumn<QString>("figure");
        QTest::addColumn<int>("kept");
        const QJsonObject seat{{"id", "p"}, {"name", "Mia"}};
        // Each row gets its own copy of the base seat with one key changed, wrapped in a one-seat
        // room.
        auto seatWith = [&seat](const char* key, const QJsonValue& value) {
            QJsonObject s = seat;
            s.insert(QLatin1String(key), value);
            return roomWithSeat(s);
        };
        auto row = [](const char* name, const QJsonObject& map, const char* figureName, int kept) {
            QTest::newRow(name) << map << QString::fromLatin1(figureName) << kept;
        };
        // 3,000 and 10,000 seats both end at kMaxSeats; the size of the excess does not change the
        // result.
        row("3,000 players", QJsonObject{{"players", repeated(seat, 3000)}}, "players", kMaxSeats);
        row("10,000 players", QJsonObject{{"players", repeated(seat, 10000)}}, "players", kMaxSeats);
        row("10,000 spectators", QJsonObject{{"spectators", repeated(QJsonObject{{"name", "S"}}, 10000)}},
            "spectators", kMaxSpectators);
        row("maxPlayers 1e300", QJsonObject{{"maxPlayers", 1e300}}, "maxPlayers", kMaxSeats);
        // 0 is raised to kMinSeats. NaN first becomes 0 in clampedWholeNumber and is then raised
        // to kMinSeats the same way.
        row("maxPlayers 0", QJsonObject{{"maxPlayers", 0}}, "maxPlayers", kMinSeats);
        row("maxPlayers NaN", QJsonObject{{"maxPlayers", kNaN}}, "maxPlayers", kMinSeats);
        row("spectatorCount 1e300", QJsonObject{{"spectatorCount", 1e300}}, "spectatorCount",
            kMaxSpectatorCount);
        row("pearlDeckCount 1e300", QJsonObject{{"pearlDeckCount", 1e300}}, "pearlDeckCount", kMaxPearlCards);
        // -1e300 first clamps to int's minimum and is then held at the lower bound, 0.
        row("characterDeckCount -1e300", QJsonObject{{"characterDeckCount", -1e300}}, "characterDeckCount",
            0);
        // int's maximum itself is still held down to kMaxPearlCards.
        row("pearlDiscardCount 2147483647", QJsonObject{{"pearlDiscardCount", 2147483647.0}},
            "pearlDiscardCount", kMaxPearlCards);
        row("10,000 market pearls", QJsonObject{{"marketPearls", repeated(QJsonObject{{"value", 3}}, 10000)}},
            "marketPearls", kMarketPearlSlots);
        row("10,000 market characters",
            QJsonObject{{"marketCharacters", repeated(QJsonValue(QJsonValue::Null), 10000)}},
            "marketCharacters", kMarketCharacterSlots);
        row("actionsLeft 1e300", roomWithTurn({{"actionsLeft", 1e300}}), "actionsLeft", kMaxActionsLeft);
        // NaN reads as 0, which already lies inside [0, kMaxActionsLeft].
        row("actionsLeft NaN", roomWithTurn({{"actionsLeft", kNaN}}), "actionsLeft", 0);
        row("actionsLeft negative", roomWithTurn({{"actionsLeft", -4}}), "actionsLeft", 0);
        row("handCount 1e300", seatWith("handCount", 1e300), "handCount", kMaxHandPearls);
        row("handCount NaN", seatWith("handCount", kNaN), "handCount", 0);
        row("handCount negative", seatWith("handCount", -1e300), "handCount", 0);
        row("handLimit 1e300", seatWith("handLimit", 1e300), "handLimit", kMaxHandPearls);
        row("diamonds 1e300", seatWith("diamonds", 1e300), "diamonds", kMaxDiamonds);
        row("diamonds negative", seatWith("diamonds", -9), "diamonds", 0);
        // A seat's card lists are cut to their own limits: the hand to kMaxHandPearls, the portal
        // to kPortalSlots, the others to kMaxCharacterCards.
        row("a hand of 100,000 pearls", seatWith("hand", repeated(QJsonObject{{"value", 5}}, 100000)), "hand",
            kMaxHandPearls);
        row("a portal of 1,000", seatWith("portal", repeated(QJsonObject{}, 1000)), "portal", kPortalSlots);
        row("10,000 activated", seatWith("activated", repeated(QJsonObject{}, 10000)), "activated",
            kMaxCharacterCards);
        row("10,000 diamond cards", seatWith("diamondCards", repeated(QJsonObject{}, 10000)), "diamondCards",
            kMaxCharacterCards);
        // 100,000 chat lines are cut to kMaxChatLines, and the log likewise to kMaxLogEntries.
        row("100,000 chat lines", QJsonObject{{"chat", repeated(QJsonObject{{"text", "hi"}}, 100000)}},
            "chat lines", kMaxChatLines);
        row("100,000 log entries", QJsonObject{{"log", repeated(QJsonObject{{"key", "logReadyOn"}}, 100000)}},
            "log entries", kMaxLogEntries);

        // Texts: cut to their limits, the last kept character an ellipsis.
        row("1 MB chat line in one word", QJsonObject{{"chat", QJsonArray{QJsonObject{{"text", kMegabyte}}}}},
            "chat text chars", kChatLineMaxChars);
        // Each text field is cut to the limit of its kind: names to kServerNameMaxChars, ids and
        // keys to kServerIdMaxChars, addresses and pictures to kServerAddressMaxChars.
        row("1 MB chat sender", QJsonObject{{"chat", QJsonArray{QJsonObject{{"name", kMegabyte}}}}},
            "chat name chars", kServerNameMaxChars);
        row("1 MB seat name", seatWith("name", kMegabyte), "seat name chars", kServerNameMaxChars);
        row("1 MB seat id", seatWith("id", kMegabyte), "seat id chars", kServerIdMaxChars);
        row("1 MB seat photo address", seatWith("photoUrl", kMegabyte), "seat photo chars",
            kServerAddressMaxChars);
        row("1 MB portal picture", seatWith("portalAsset", kMegabyte), "portal asset chars",
            kServerAddressMaxChars);
        row("1 MB room code", QJsonObject{{"roomCode", kMegabyte}}, "room code chars", kServerIdMaxChars);
        row("1 MB host id", QJsonObject{{"hostId", kMegabyte}}, "host id chars", kServerIdMaxChars);
        row("1 MB phase", QJsonObject{{"phase", kMegabyte}}, "phase chars", kServerIdMaxChars);
        row("1 MB spectator name", QJsonObject{{"spectators", QJsonArray{QJsonObject{{"name", kMegabyte}}}}},
            "spectator name chars", kServerNameMaxChars);
        row("1 MB turn player id", roomWithTurn({{"playerId", kMegabyte}}), "turn player id chars",
            kServerIdMaxChars);
        // A market with one character card holding just the given key.
        const auto market = [](const char* key, const QJsonValue& value) {
            return QJsonObject{{"marketCharacters", QJsonArray{QJsonObject{{QLatin1String(key), value}}}}};
        };
        row("1 MB card name", market("name", kMegabyte), "card name chars", kServerNameMaxChars);
        row("1 MB card key", market("key", kMegabyte), "card key chars", kServerIdMaxChars);
        row("1 MB card picture address", market("imageAsset", kMegabyte), "card picture chars",
            kServerAddressMaxChars);
        // An ability is cut to the id limit, like a key, and not to the line limit.
        row("1 MB card ability", market("redAbility", kMegabyte), "card ability chars", kServerIdMaxChars);
        row("1 MB pearl picture",
            QJsonObject{{"marketPearls", QJsonArray{QJsonObject{{"imageAsset", kMegabyte}}}}},
            "pearl picture chars", kServerAddressMaxChars);
        // Texts inside log entries follow the fromMixed rules: a plain line at
        // kServerLineMaxChars, a key at the id limit, a name parameter at the name limit.
        row("1 MB plain log line", QJsonObject{{"log", QJsonArray{kMegabyte}}}, "log text chars",
            kServerLineMaxChars);
        row("1 MB log key", QJsonObject{{"log", QJsonArray{QJsonObject{{"key", kMegabyte}}}}},
            "log key chars", kServerIdMaxChars);
        row("1 MB name in a log entry",
            QJsonObject{{"log", QJsonArray{QJsonObject{{"key", "logReadyOn"},
                                                       {"params", QJsonObject{{"name", kMegabyte}}}}}}},
            "log name chars", kServerNameMaxChars);
        // The names are not padded, so their sorted order is not numeric. Only the count of kept
        // parameters is checked here.
        QJsonObject manyParams;
        for (int i = 0; i < 100000; ++i)
            manyParams.insert(QStringLiteral("p%1").arg(i), i);
        row("a log entry of 100,000 parameters",
            QJsonObject{{"log", QJsonArray{QJsonObject{{"key", "logReadyOn"}, {"params", manyParams}}}}},
            "log params", kMaxLogParams);
    }

    void hostileRoomsAreHeld()
    {
        QFETCH(QJsonObject, map);
        QFETCH(QString, figure);
        QFETCH(int, kept);
        // Constructed before reading so the read's warnings are captured. It restores the earlier
        // handler when the test ends.
        const WarningLines warnings;
        const RoomPtr room = RoomState::fromMap(map);
        // The leading :: reaches the free function figure(), which the local QString named figure
        // hides.
        QCOMPARE(::figure(*room, figure), kept);
        // Every cut is told, in one line for the whole room.
        QVERIFY2(warnings.lines().size() <= 1, qPrintable(warnings.lines().join('\n')));
    }

    // What a room keeps of an overlong list is the part that is shown: the first seats, the
    // newest chat lines (the last) and the newest log entries (the first).
    void overlongListsKeepTheShownEnd()
    {
        // Each list is far past its limit, and every item is numbered so the kept end can be told
        // apart.
        const QJsonObject map{
            {"players", numbered(3000,
                                 [](int i) {
                                     return QJsonObject{{"id", QStringLiteral("s%1").arg(i)}};
                                 })},
            {"chat", numbered(5000,
                              [](int i) {
                                  return QJsonObject{{"text", QStringLiteral("line %1").arg(i)}};
                              })},
            {"log", numbered(100000, [](int i) { return QStringLiteral("entry %1").arg(i); })},
        };
        const RoomPtr room = RoomState::fromMap(map);
        QCOMPARE(room->players.first()->id, QStringLiteral("s0"));
        // The first kMaxSeats seats are kept. With the five-seat limit that the warning test also
        // shows, they are s0 to s4.
        QCOMPARE(room->players.last()->id, QStringLiteral("s4"));
        // Chat keeps its last kMaxChatLines lines. The first kept line is 5000 - kMaxChatLines,
        // and the last is 4999.
        QCOMPARE(room->chat.first()->text, QStringLiteral("line %1").arg(5000 - RoomLimits::kMaxChatLines));
        QCOMPARE(room->chat.last()->text, QStringLiteral("line 4999"));
        // The log keeps its first kMaxLogEntries entries, from "entry 0" to "entry kMaxLogEntries
        // - 1".
        QCOMPARE(room->log.first()->text, QStringLiteral("entry 0"));
        QCOMPARE(room->log.last()->text, QStringLiteral("entry %1").arg(RoomLimits::kMaxLogEntries - 1));
        // The dropped seats are not read at all: one of them badly typed costs nothing.
        QJsonArray seats = map.value("players").toArray();
        // Index 2999 lies beyond the kept seats, so its non-number handCount is never read and
        // cannot fail the room.
        seats.replace(2999, QJsonObject{{"handCount", "many"}});
        QCOMPARE(RoomState::fromMap(QJsonObject{{"players", seats}})->players.size(), RoomLimits::kMaxSeats);
    }

    // The reader writes one line per room, however many fields it held, and none for a room
    // it kept whole or one that failed to read.
    void cutsAreToldInOneLine()
    {
        // Traced: 3,000 seats are cut to 5. Each kept seat's handCount clamps to 2147483647 and is
        // then held to 40, which shows once with "(and 4 more)". The turn's actionsLeft gives 20,
        // and the 1,048,576-character chat text gives 200. The dropped seats add nothing.
        const QJsonObject hostileSeat{{"id", "p"}, {"handCount", 1e300}, {"actionsLeft", 1e300}};
        const QJsonObject map{{"players", repeated(hostileSeat, 3000)},
                              {"turn", QJsonObject{{"actionsLeft", 1e300}}},
                              {"chat", QJsonArray{QJsonObject{{"text", kMegabyte}}}}};
        {
            const WarningLines warnings;
            RoomState::fromMap(map);
            QCOMPARE(warnings.lines().size(), 1);
            const QString line = warnings.lines().first();
            QVERIFY2(line.startsWith("RoomState: "), qPrintable(line));
            // The single line must name every kind of cut that happened in this room.
            for (const QString& part : {QStringLiteral("players 5 kept of 3000"),
                                        QStringLiteral("handCount 40 kept of 2147483647 (and 4 more)"),
                                        QStringLiteral("actionsLeft 20 kept of 2147483647"),
                                        QStringLiteral("text 200 kept of 1048576")})
                QVERIFY2(line.contains(part), qPrintable(line));
            // Grouping repeats as "(and N more)" keeps the line short, however many fields were
            // held.
            QVERIFY2(line.size() < 1000, qPrintable(line));
        }
        {
            const WarningLines warnings;
            // A room that needed no cut writes no line.
            RoomState::fromMap(parse("{'players': [{'id': 'a', 'handCount': 4}], 'chat': [{'text': 'hi'}]}"));
            QCOMPARE(warnings.lines(), QStringList());
        }
        {
            const WarningLines warnings;
            // roomCode 3 makes the read fail. No line is written, even though cuts happened in the
            // same read.
            QJsonObject failing = map;
            failing.insert("roomCode", 3);
            QVERIFY_THROWS_EXCEPTION(FormatError, RoomState::fromMap(failing));
            QCOMPARE(warnings.lines(), QStringList());
        }
        {
            // A seat read on its own tells its own line.
            const WarningLines warnings;
            // A seat read on its own reports its own cuts, under the "PlayerState: " prefix.
            PlayerState::fromMap(hostileSeat);
            QCOMPARE(warnings.lines().size(), 1);
            QVERIFY2(warnings.lines().first().startsWith("PlayerState: "),
                     qPrintable(warnings.lines().first()));
        }
    }

    // A stream of rooms that are cut the same way writes a line a period, with the count of
    // the readings between; a new kind of cut is news at once.
    void cutLinesOfOneKindArePaced_data()
    {
        // Rows are traced as pass() calls in order. A line is written when its kind is new, or
        // when at least 10,000 has passed since that kind's last written line. The count of held
        // calls is added when some were held.
        QTest::addColumn<QStringList>("kinds");
        QTest::addColumn<QList<qint64>>("times");
        QTest::addColumn<QStringList>("written");
        QTest::newRow("one kind within the period")
            << QStringList{"a", "a", "a"} << QList<qint64>{0, 50, 9'999} << QStringList{"a@0"};
        // At 0 the line is written. The calls at 50 and 100 are held, so at 10,100 the line is
        // written with "2 more times".
        QTest::newRow("one kind past the period, with the count")
            << QStringList{"a", "a", "a", "a"} << QList<qint64>{0, 50, 100, 10'100}
            << QStringList{"a@0", "a@10100 (2 more times since the last such line)"};
        // Exactly 10,000 after the last line is enough. The single held call is reported as "once
        // more".
        QTest::newRow("one held reading")
            << QStringList{"a", "a", "a"} << QList<qint64>{0, 50, 10'000}
            << QStringList{"a@0", "a@10000 (once more since the last such line)"};
        // No call was held between the two, so the second line has no count.
        QTest::newRow("quiet past the period: written plain")
            << QStringList{"a", "a"} << QList<qint64>{0, 20'000} << QStringList{"a@0", "a@20000"};
        // Each kind has its own pace. "a" at 20 and "b" at 30 are held because each is within the
        // period of its own first line.
        QTest::newRow("kinds are paced apart")
            << QStringList{"a", "b", "a", "b"} << QList<qint64>{0, 10, 20, 30} << QStringList{"a@0", "b@10"};
    }

    void cutLinesOfOneKindArePaced()
    {
        QFETCH(QStringList, kinds);
        QFETCH(QList<qint64>, times);
        QFETCH(QStringList, written);
        CutLinePacer pacer;
        QStringList lines;
        // pass() returns a line only when one is due. The message given is kind@time, so the
        // written list shows which calls produced lines.
        for (qsizetype i = 0; i < kinds.size(); ++i)
            if (const auto line =
                    pacer.pass(kinds[i], QStringLiteral("%1@%2").arg(kinds[i]).arg(times[i]), times[i]))
                lines << *line;
        QCOMPARE(lines, written);
    }

    // Ever new kinds of cut do not grow the pacer without end, and still each get their line.
    void cutLinePacerForgetsKindsPastItsBound()
    {
        CutLinePacer pacer;
        // Each of the 100,000 kinds is new, so each gets a line at time 0. The pacer still keeps
        // no more than 256 kinds.
        for (int i = 0; i < 100'000; ++i)
            QVERIFY(pacer.pass(QString::number(i), QStringLiteral("x"), 0).has_value());
        QVERIFY(pacer.keptKinds() <= 256);
    }

    void clampedWholeNumberHasNoUndefinedCase_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<int>("expected");
        // NaN gives 0 and the infinities give the ends of int. -0.9 truncates to 0, and int's
        // minimum is exact as a double.
        QTest::newRow("nan") << std::numeric_limits<double>::quiet_NaN() << 0;
        QTest::newRow("+inf") << std::numeric_limits<double>::infinity() << std::numeric_limits<int>::max();
        QTest::newRow("-inf") << -std::numeric_limits<double>::infinity() << std::numeric_limits<int>::min();
        QTest::newRow("-0.9") << -0.9 << 0;
        QTest::newRow("int min exactly")
            << double(std::numeric_limits<int>::min()) << std::numeric_limits<int>::min();
    }
    void clampedWholeNumberHasNoUndefinedCase()
    {
        QFETCH(double, value);
        QFETCH(int, expected);
        QCOMPARE(clampedWholeNumber(value), expected);
    }

    // Names are read as they will be shown: without the controls that would turn the
    // sentences around them, on one line, and at most 64 characters.
    void namesAreMadeFitToShow_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("shown");
        QTest::newRow("plain") << "Mia"
                               << "Mia";
        // The override is dropped. The isolates and embeddings in the next row are dropped the
        // same way.
        QTest::newRow("right-to-left override") << QString::fromUtf8("\u202EEVIL") << "EVIL";
        QTest::newRow("isolates and embeddings")
            << QString::fromUtf8("\u2066A\u2067B\u2068C\u2069\u202AD\u202BE\u202CF\u202D") << "ABCDEF";
        // A line break becomes a space, keeping the name on one line.
        QTest::newRow("line breaks") << "Mia\nBo"
                                     << "Mia Bo";
        QTest::newRow("arabic kept") << QString::fromUtf8("\u0645\u064A\u0627")
                                     << QString::fromUtf8("\u0645\u064A\u0627");
        // 100 characters become 63 kept characters plus an ellipsis, 64 in all.
        QTest::newRow("long") << QString(100, QLatin1Char('x'))
                              << QString(63, QLatin1Char('x')) + QChar(0x2026);
    }
    void namesAreMadeFitToShow()
    {
        QFETCH(QString, name);
        QFETCH(QString, shown);
        const QJsonObject seat{{"id", "p"}, {"name", name}};
        // The same name goes to a seat, a spectator and a chat sender, so all three readers are
        // held to the same rule.
        const RoomPtr room = RoomState::fromMap(QJsonObject{
            {"players", QJsonArray{seat}},
            {"spectators", QJsonArray{QJsonObject{{"id", "s"}, {"name", name}}}},
            {"chat", QJsonArray{QJsonObject{{"playerId", "p"}, {"name", name}, {"text", "hi"}}}}});
        QCOMPARE(room->players.at(0)->name, shown);
        QCOMPARE(room->spectators.at(0)->name, shown);
        QCOMPARE(room->chat.at(0)->name, shown);
    }

    // A name that would show nothing reads as the record's placeholder for a missing one; an
    // empty name stays empty. Seats and characters have a placeholder; a spectator or a chat
    // line without a name has none, and one whose name shows nothing is an unnamed player.
    void invisibleNamesReadAsMissing_data()
    {
        QTest::addColumn<QJsonValue>("name");
        QTest::addColumn<QString>("seat");
        QTest::addColumn<QString>("character");
        QTest::addColumn<QString>("other");
        const QString player = QStringLiteral("Player");
        const QString character = QStringLiteral("Character");
        // A missing or null name gives each record's placeholder: "Player" for a seat, "Character"
        // for a card, and empty for a spectator or chat line. An empty name stays empty
        // everywhere.
        QTest::newRow("missing") << QJsonValue(QJsonValue::Undefined) << player << character << QString();
        QTest::newRow("null") << QJsonValue(QJsonValue::Null) << player << character << QString();
        QTest::newRow("empty") << QJsonValue("") << QString() << QString() << QString();
        // A name that shows nothing, such as blanks, zero-width characters or a lone line break,
        // becomes "Player" for a seat, a spectator and a chat line alike.
        QTest::newRow("blanks") << QJsonValue("   ") << player << character << player;
        QTest::newRow("zero-width characters")
            << QJsonValue(QStringLiteral("\u200B\u200D\uFEFF")) << player << character << player;
        // Nothing is left once the direction controls are dropped.
        QTest::newRow("direction controls only")
            << QJsonValue(QStringLiteral("\u202E\u2066\u2069")) << player << character << player;
        QTest::newRow("a line break only") << QJsonValue("\n") << player << character << player;
        // One visible character is enough: the whole name is kept, zero-width character included.
        QTest::newRow("visible among invisible")
            << QJsonValue(QStringLiteral("\u200BMia")) << QStringLiteral("\u200BMia")
            << QStringLiteral("\u200BMia") << QStringLiteral("\u200BMia");
        QTest::newRow("plain") << QJsonValue("Mia") << "Mia"
                               << "Mia"
                               << "Mia";
    }
    void invisibleNamesReadAsMissing()
    {
        QFETCH(QJsonValue, name);
        // The key is left out only for the undefined row, so "missing" really means absent, while
        // "null" stores a null.
        auto named = [&name](QJsonObject map) {
            if (!name.isUndefined())
                map.insert("name", name);
            return map;
        };
        // The card sits in the seat's portal, which is where the "Character" placeholder is
        // checked.
        const QJsonObject card = named({{"id", 7}});
        const RoomPtr room = RoomState::fromMap(
            QJsonObject{{"players", QJsonArray{named({{"id", "p"}, {"portal", QJsonArray{card}}})}},
                        {"spectators", QJsonArray{named({{"id", "s"}})}},
                        {"chat", QJsonArray{named({{"playerId", "p"}, {"text", "hi"}})}}});
        QTEST(room->players.at(0)->name, "seat");
        QTEST(room->players.at(0)->portal.at(0)->name, "character");
        QTEST(room->spectators.at(0)->name, "other");
        QTEST(room->chat.at(0)->name, "other");
    }

    void formatErrorIsARuntimeError()
    {
        try {
            // The "4" is a text where a whole number belongs. The catch for std::runtime_error
            // shows that FormatError is one, and its what() names the key, the expected kind and
            // the kind found.
            RoomState::fromMap(QJsonObject{{"maxPlayers", "4"}});
        } catch (const std::runtime_error& e) {
            const QString what = QString::fromUtf8(e.what());
            QVERIFY2(what.contains("maxPlayers") && what.contains("whole number") && what.contains("text"),
                     e.what());
            return;
        }
        QFAIL("no error");
    }
};

QTEST_GUILESS_MAIN(TestRoomRecords)
#include "tst_room_records.moc"
