// The practice game's course, step by step: what each step accepts, what it ignores, and the
// room the table is handed after it; the script's targets, buttons and glimpses in the four
// languages.

#include "l10n/app_localizations.h"
#include "models/log_entry.h"
#include "widgets/practice/practice_game.h"

#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

// One input the table can send the practice game.
struct Input {
    // Kind selects which PracticeGame call send makes. Button ignores index and ids, Pearl and
    // Character read index as a market slot, and Activate reads it as a portal place and ids as
    // the pearls paid.
    enum Kind { Button, Pearl, Character, Activate } kind = Button;
    int index = 0;       // market slot or portal index
    // Pearl ids as the game assigns them; an activation is accepted only when these name the
    // pearls its step expects, as the payment tests show.
    QList<int> ids = {}; // the paid pearls of an activation
};

// The right input of each step, in order.
const QList<Input>& rightInputs()
{
    // Indexed by step number: entry i is the input that moves the game from step i to i + 1. Slots
    // refer to the market as it stands then. For example, step 11 takes slot 0 because the 4
    // refilled slot 0 when the 3 was taken at step 3.
    static const QList<Input> inputs{
        {Input::Button},                       // 0 intro
        {Input::Character, 0},                 // 1 Alchemist
        {Input::Button},                       // 2 its cost
        {Input::Pearl, 0},                     // 3 the 3
        {Input::Pearl, 1},                     // 4 the 5
        {Input::Button},                       // 5 end of the first turn
        {Input::Button},                       // 6 the opponent's turn
        {Input::Pearl, 2},                     // 7 the 7
        {Input::Button},                       // 8 what activation is
        {Input::Activate, 0, {101, 102, 103}}, // 9 Alchemist paid 3, 5, 7
        {Input::Button},                       // 10 points
        {Input::Pearl, 0},                     // 11 the 4
        {Input::Button},                       // 12 next turn
        {Input::Pearl, 1},                     // 13 the 6
        {Input::Character, 0},                 // 14 Bat Monkey
        {Input::Button},                       // 15 its effect
        {Input::Activate, 0, {105, 106}},      // 16 Bat Monkey paid 4, 6
        {Input::Button},                       // 17 done
    };
    // The list is a function-local static, so every caller gets the same list and the reference
    // stays valid for the whole run.
    return inputs;
}

// Loads each language's texts once and keeps them in a process-wide hash. The reference it returns
// points into an object the cache keeps alive, so rooms built from it can be compared later.
const AppLocalizations& l10nFor(const QString& code)
{
    static QHash<QString, AppLocalizationsPtr> cache;
    // The lookup runs only on the first request for a code; later calls reuse the cached entry.
    if (!cache.contains(code))
        cache.insert(code, lookupAppLocalizations(code));
    // value() hands back the stored pointer and it is dereferenced at once; the object stays owned
    // by the hash entry.
    return *cache.value(code);
}

// Every input sent through send uses the English texts, so log entries written during a replay
// carry English names such as "Me (Practice)".
const AppLocalizations& en()
{
    return l10nFor(u"en"_s);
}

// Reports whether the game accepted the input. For a button, any outcome other than Ignored, Close
// included, counts as accepted.
bool send(PracticeGame& game, const Input& input)
{
    switch (input.kind) {
    case Input::Button:
        return game.buttonAdvance(en()) != PracticeGame::ButtonOutcome::Ignored;
    case Input::Pearl:
        return game.takeDisplayPearl(input.index, en());
    case Input::Character:
        return game.takeDisplayCharacter(input.index, en());
    case Input::Activate:
        return game.activateCharacter(input.index, input.ids, en());
    }
    // Reached only if kind holds a value outside the enum; it counts as a refused input.
    return false;
}

// Null slots print as "-" and values are joined by commas. An empty list gives an empty string,
// which is why an empty hand reads "hand  |" with two spaces in the expected summaries.
QString pearlValues(const QList<PearlPtr>& pearls)
{
    QStringList values;
    for (const PearlPtr& pearl : pearls)
        values << (pearl ? QString::number(pearl->value) : u"-"_s);
    return values.join(u',');
}

// Same form as pearlValues but for card names: a null card prints "-" and an empty list prints
// nothing.
QString names(const QList<CharacterPtr>& cards)
{
    QStringList list;
    for (const CharacterPtr& card : cards)
        list << (card ? card->name : u"-"_s);
    return list.join(u',');
}

// The parts of the room a step changes, as one line, so a table row states them all.
QString summary(const RoomPtr& room)
{
    // Seat 0 is the local player and seat 1 the bot, as startingRoom checks.
    const PlayerPtr me = room->players[0];
    const PlayerPtr bot = room->players[1];
    // QString::arg fills the lowest-numbered marker still left and reads %10 to %13 as two-digit
    // markers. The thirteen chained calls therefore fill the markers in the order written, with %1
    // never taking the 1 of %10.
    return u"market %1 | %2 | actions %3 round %4 | hand %5 | portal %6 | activated %7 | score %8 dia %9 "
           u"limit %10 | discard %11 deck %12 | bot portal %13"_s.arg(pearlValues(room->marketPearls))
               .arg(names(room->marketCharacters))
               .arg(room->turn->actionsLeft)
               .arg(room->turn->round)
               .arg(pearlValues(me->hand))
               .arg(names(me->portal))
               .arg(names(me->activated))
               .arg(me->score)
               .arg(me->diamonds)
               .arg(me->handLimit)
               .arg(room->pearlDiscardCount)
               .arg(room->characterDeckCount)
               .arg(names(bot->portal));
}

// Every input that is not the step's own.
QList<Input> wrongInputs(const Input& right)
{
    // For step 3, whose right input is Pearl 0, this yields 14 inputs. That is one button, pearl
    // slots -1, 1, 2, 3 and 4, character slots -1 to 2, and activations at -1 to 2.
    QList<Input> wrong;
    // The button is a wrong input only on steps that expect something else.
    if (right.kind != Input::Button)
        wrong.append(Input{Input::Button});
    // The market holds four pearls in slots 0 to 3, so -1 and 4 probe both sides out of range.
    for (int slot = -1; slot <= 4; ++slot) {
        if (!(right.kind == Input::Pearl && right.index == slot))
            wrong.append(Input{Input::Pearl, slot});
    }
    // Two characters sit in the market at slots 0 and 1; -1 and 2 are out of range.
    for (int slot = -1; slot <= 2; ++slot) {
        if (!(right.kind == Input::Character && right.index == slot))
            wrong.append(Input{Input::Character, slot});
    }
    // Activations of every portal place, with every pearl of the game offered.
    const QList<int> allPearls{101, 102, 103, 104, 105, 106, 107, 108, 109};
    for (int index = -1; index <= 2; ++index) {
        // Only the exact right place is left out. An activation of the right place with every
        // pearl offered is never tried, so the overpaying payment is not tested here.
        if (!(right.kind == Input::Activate && right.index == index))
            wrong.append(Input{Input::Activate, index, allPearls});
    }
    return wrong;
}

} // namespace

// Each test builds a fresh PracticeGame and replays rightInputs to reach the step it needs. No
// state is shared between tests except the cached localizations.
class TestPracticeGame : public QObject {
    Q_OBJECT

private slots:
    void startingRoom();
    // One row per step from 0 to 16. The closing button of step 17 is checked in lastButtonCloses
    // instead.
    void course_data();
    void course();
    void paymentsMissingAPearlLeaveTheStep_data();
    void paymentsMissingAPearlLeaveTheStep();
    void lastButtonCloses();
    void roomsAreSnapshots();
    void script_data();
    void script();
    void namesFollowTheLanguage();
};

void TestPracticeGame::startingRoom()
{
    // The game is const, which shows that step(), action() and room() are all usable on a const
    // object.
    const PracticeGame game;
    QCOMPARE(game.step(), 0);
    QCOMPARE(game.action(), TutorialAction::Intro);
    // The room is built on demand from the game's state and the texts passed in; seat names depend
    // on that language.
    const RoomPtr room = game.room(en());
    QCOMPARE(room->roomCode, u"TUTOR"_s);
    QCOMPARE(room->phase, u"playing"_s);
    QCOMPARE(room->hostId, u"tutorial_me"_s);
    QCOMPARE(room->myPlayerId, std::optional<QString>(u"tutorial_me"_s));
    QCOMPARE(room->maxPlayers, 5);
    QCOMPARE(room->speedFactor, 1.0);
    // The pearl deck count is checked here alone. The summary's deck field is the character deck,
    // 50 here.
    QCOMPARE(room->pearlDeckCount, 52);
    QVERIFY(!room->isSpectator);
    QCOMPARE(room->turn->playerId, std::optional<QString>(u"tutorial_me"_s));
    QCOMPARE(room->turn->currentIndex, 0);
    QVERIFY(!room->turn->pendingFinalRound);
    QVERIFY(!room->turn->pendingPortalChoice);
    QVERIFY(!room->turn->pendingPortalCard);
    // Two empty portals appear as an empty name list, and the bot's portal ends the line with a
    // trailing space.
    QCOMPARE(summary(room),
             u"market 3,5,7,2 | Alchemist,Snow Princess | actions 3 round 1 | hand  | portal  | "
             u"activated  | score 0 dia 0 limit 5 | discard 0 deck 50 | bot portal "_s);
    // Before any input, the log holds exactly one entry, the game-start entry.
    QCOMPARE(room->log.size(), 1);
    QCOMPARE(room->log[0]->key, u"logGameStarted"_s);

    // Both seats, the local one first and holding the turn.
    QCOMPARE(room->players.size(), 2);
    // currentPlayer resolves the seat whose id equals myPlayerId, tutorial_me here, and the test
    // expects it to be the turn holder as well.
    const PlayerPtr me = room->currentPlayer();
    QVERIFY(me);
    QCOMPARE(me->id, u"tutorial_me"_s);
    QCOMPARE(room->activeTurnPlayer(), me);
    QCOMPARE(me->name, u"Me (Practice)"_s);
    QVERIFY(me->isHost && !me->isBot && me->isReady && me->connected);
    // The dice rolls are fixed, 12 for the local seat and 6 for the bot, so the local seat goes
    // first.
    QCOMPARE(me->diceRoll, std::optional<int>(12));
    QCOMPARE(me->portalAsset, u"assets/scans/portals/portal_1.webp"_s);
    // The account-linked fields stay unset for both practice seats.
    QVERIFY(!me->userId && !me->photoUrl && !me->points);
    QVERIFY(!me->turnStartedWithAction);
    const PlayerPtr bot = room->players[1];
    QCOMPARE(bot->id, u"tutorial_bot"_s);
    QCOMPARE(bot->name, u"Practice Opponent"_s);
    QVERIFY(!bot->isHost && bot->isBot && bot->isReady && !bot->isCurrentTurn);
    QCOMPARE(bot->diceRoll, std::optional<int>(6));
    QCOMPARE(bot->portalAsset, u"assets/scans/portals/portal_2.webp"_s);
}

void TestPracticeGame::course_data()
{
    QTest::addColumn<int>("step");
    QTest::addColumn<QString>("after");
    QTest::addColumn<QString>("logKey"); // the newest log entry after the step; empty: unchanged
    QTest::addColumn<QString>("logName");
    QTest::addColumn<QString>("logVal");

    // A null QString, so course takes the empty-log branch for rows that pass it.
    const QString none;
    // Tags read like "03 take the 3"; zero-padding keeps the rows in step order. Returning the
    // QTestData lets the remaining columns chain on.
    const auto row = [](int step, const char* tag) -> QTestData& {
        return QTest::addRow("%02d %s", step, tag) << step;
    };
    row(0, "intro")
        << u"market 3,5,7,2 | Alchemist,Snow Princess | actions 3 round 1 | hand  | portal  | activated  | score 0 dia 0 limit 5 | discard 0 deck 50 | bot portal "_s
        << none << none << none;
    // Taking character slot 0 moves the Alchemist to the portal, the Bat Monkey refills the slot,
    // and the actions go from 3 to 2.
    row(1, "take the Alchemist")
        << u"market 3,5,7,2 | Bat Monkey,Snow Princess | actions 2 round 1 | hand  | portal Alchemist | activated  | score 0 dia 0 limit 5 | discard 0 deck 50 | bot portal "_s
        << u"logActionTakeChar"_s << u"Me (Practice)"_s << u"Alchemist"_s;
    row(2, "explain the cost")
        << u"market 3,5,7,2 | Bat Monkey,Snow Princess | actions 2 round 1 | hand  | portal Alchemist | activated  | score 0 dia 0 limit 5 | discard 0 deck 50 | bot portal "_s
        << none << none << none;
    // The 3 leaves slot 0 for the hand, the 4 refills that slot, and one action is left.
    row(3, "take the 3")
        << u"market 4,5,7,2 | Bat Monkey,Snow Princess | actions 1 round 1 | hand 3 | portal Alchemist | activated  | score 0 dia 0 limit 5 | discard 0 deck 50 | bot portal "_s
        << u"logActionTakeDisplay"_s << u"Me (Practice)"_s << u"3"_s;
    row(4, "take the 5")
        << u"market 4,6,7,2 | Bat Monkey,Snow Princess | actions 0 round 1 | hand 3,5 | portal Alchemist | activated  | score 0 dia 0 limit 5 | discard 0 deck 50 | bot portal "_s
        << u"logActionTakeDisplay"_s << u"Me (Practice)"_s << u"5"_s;
    row(5, "end the first turn")
        << u"market 4,6,7,2 | Bat Monkey,Snow Princess | actions 0 round 1 | hand 3,5 | portal Alchemist | activated  | score 0 dia 0 limit 5 | discard 0 deck 50 | bot portal "_s
        << none << none << none;
    // The opponent's move shows on the local room. Snow Princess goes to the bot's portal, Unicorn
    // refills slot 1, and the round moves to 2 with three actions back.
    row(6, "the opponent's turn")
        << u"market 4,6,7,2 | Bat Monkey,Unicorn | actions 3 round 2 | hand 3,5 | portal Alchemist | activated  | score 0 dia 0 limit 5 | discard 0 deck 50 | bot portal Snow Princess"_s
        << u"logActionTakeChar"_s << u"Practice Opponent"_s << u"Snow Princess"_s;
    row(7, "take the 7")
        << u"market 4,6,1,2 | Bat Monkey,Unicorn | actions 2 round 2 | hand 3,5,7 | portal Alchemist | activated  | score 0 dia 0 limit 5 | discard 0 deck 50 | bot portal Snow Princess"_s
        << u"logActionTakeDisplay"_s << u"Me (Practice)"_s << u"7"_s;
    row(8, "explain activation")
        << u"market 4,6,1,2 | Bat Monkey,Unicorn | actions 2 round 2 | hand 3,5,7 | portal Alchemist | activated  | score 0 dia 0 limit 5 | discard 0 deck 50 | bot portal Snow Princess"_s
        << none << none << none;
    // The Alchemist's payment moves 3, 5 and 7 from the hand to the discard (0 to 3). It also
    // empties the portal, scores 1 point and 1 diamond, and drops the character deck from 50 to
    // 49.
    row(9, "activate the Alchemist")
        << u"market 4,6,1,2 | Bat Monkey,Unicorn | actions 1 round 2 | hand  | portal  | activated Alchemist | score 1 dia 1 limit 5 | discard 3 deck 49 | bot portal Snow Princess"_s
        << u"logActionActivate"_s << u"Me (Practice)"_s << u"Alchemist"_s;
    row(10, "explain the score")
        << u"market 4,6,1,2 | Bat Monkey,Unicorn | actions 1 round 2 | hand  | portal  | activated Alchemist | score 1 dia 1 limit 5 | discard 3 deck 49 | bot portal Snow Princess"_s
        << none << none << none;
    row(11, "take the 4")
        << u"market 8,6,1,2 | Bat Monkey,Unicorn | actions 0 round 2 | hand 4 | portal  | activated Alchemist | score 1 dia 1 limit 5 | discard 3 deck 49 | bot portal Snow Princess"_s
        << u"logActionTakeDisplay"_s << u"Me (Practice)"_s << u"4"_s;
    // The second turn ends without a log entry. The round moves to 3 and the actions are restored
    // to 3.
    row(12, "end the second turn")
        << u"market 8,6,1,2 | Bat Monkey,Unicorn | actions 3 round 3 | hand 4 | portal  | activated Alchemist | score 1 dia 1 limit 5 | discard 3 deck 49 | bot portal Snow Princess"_s
        << none << none << none;
    row(13, "take the 6")
        << u"market 8,2,1,2 | Bat Monkey,Unicorn | actions 2 round 3 | hand 4,6 | portal  | activated Alchemist | score 1 dia 1 limit 5 | discard 3 deck 49 | bot portal Snow Princess"_s
        << u"logActionTakeDisplay"_s << u"Me (Practice)"_s << u"6"_s;
    row(14, "take the Bat Monkey")
        << u"market 8,2,1,2 | Goblin Pair,Unicorn | actions 1 round 3 | hand 4,6 | portal Bat Monkey | activated Alchemist | score 1 dia 1 limit 5 | discard 3 deck 49 | bot portal Snow Princess"_s
        << u"logActionTakeChar"_s << u"Me (Practice)"_s << u"Bat Monkey"_s;
    row(15, "explain the ability")
        << u"market 8,2,1,2 | Goblin Pair,Unicorn | actions 1 round 3 | hand 4,6 | portal Bat Monkey | activated Alchemist | score 1 dia 1 limit 5 | discard 3 deck 49 | bot portal Snow Princess"_s
        << none << none << none;
    // Paying 4 and 6 raises the discard from 3 to 5 and the score from 1 to 2. The Bat Monkey
    // lifts the hand limit from 5 to 6 while the diamonds stay at 1.
    row(16, "activate the Bat Monkey")
        << u"market 8,2,1,2 | Goblin Pair,Unicorn | actions 0 round 3 | hand  | portal  | activated Alchemist,Bat Monkey | score 2 dia 1 limit 6 | discard 5 deck 49 | bot portal Snow Princess"_s
        << u"logActionActivate"_s << u"Me (Practice)"_s << u"Bat Monkey"_s;
}

// Replays the course up to the row's step, tries every wrong input there, and then sends the right
// one and compares the room with the row.
void TestPracticeGame::course()
{
    QFETCH(int, step);
    QFETCH(QString, after);
    QFETCH(QString, logKey);
    QFETCH(QString, logName);
    QFETCH(QString, logVal);

    PracticeGame game;
    // The failure message names the index of the replayed input that was refused.
    for (int i = 0; i < step; ++i)
        QVERIFY2(send(game, rightInputs()[i]), qPrintable(QString::number(i)));
    QCOMPARE(game.step(), step);
    // Kept as the reference for the wrong inputs; roomsAreSnapshots shows that an earlier room
    // does not change afterwards.
    const RoomPtr before = game.room(en());

    // Nothing but the step's own input moves the game; each stray one changes nothing.
    for (const Input& wrong : wrongInputs(rightInputs()[step])) {
        QVERIFY(!send(game, wrong));
        QCOMPARE(game.step(), step);
    }
    // Besides the step staying put, the visible room and the log length must equal the state
    // before any wrong input.
    QCOMPARE(summary(game.room(en())), summary(before));
    QCOMPARE(game.room(en())->log.size(), before->log.size());

    QVERIFY(send(game, rightInputs()[step]));
    QCOMPARE(game.step(), step + 1);
    const RoomPtr room = game.room(en());
    QCOMPARE(summary(room), after);
    if (logKey.isEmpty()) {
        QCOMPARE(room->log.size(), before->log.size());
    } else {
        QCOMPARE(room->log.size(), before->log.size() + 1);
        // Index 0 is the newest entry, so the log grows at its front.
        QCOMPARE(room->log[0]->key, logKey);
        QCOMPARE(room->log[0]->params.value(u"name"_s).toString(), logName);
        // textForm renders the val parameter whether it holds a number or text, so one column
        // covers pearl values and card names.
        QCOMPARE(LogEntry::textForm(room->log[0]->params.value(u"val"_s)), logVal);
    }
    // A pearl's value is logged as a number, a card's name as text.
    if (logKey == u"logActionTakeDisplay"_s)
        QVERIFY(room->log[0]->params.value(u"val"_s).isDouble());
    // The turn stays mine throughout: no banner and no countdown on the table.
    QCOMPARE(room->turn->playerId, std::optional<QString>(u"tutorial_me"_s));
    QVERIFY(room->players[0]->isCurrentTurn);
    // The flag is set exactly when an action has been spent this turn. After step 12 the actions
    // are 3 and it is false; after step 13 they are 2 and it is true.
    QCOMPARE(room->players[0]->turnStartedWithAction, room->turn->actionsLeft < 3);
    // The public hand count must track the hand list the local seat sees.
    QCOMPARE(room->players[0]->handCount, int(room->players[0]->hand.size()));
}

void TestPracticeGame::paymentsMissingAPearlLeaveTheStep_data()
{
    QTest::addColumn<int>("step");
    QTest::addColumn<QList<int>>("ids");
    // Ids 101 and 102 are paid, but 103, the 7, is missing.
    QTest::newRow("alchemist without the 7") << 9 << QList<int>{101, 102};
    QTest::newRow("alchemist with nothing") << 9 << QList<int>{};
    QTest::newRow("alchemist with other pearls") << 9 << QList<int>{104, 105, 106};
    QTest::newRow("bat monkey without the 6") << 16 << QList<int>{105};
    // The duplicate 106 does not stand in for the missing 105, the 4.
    QTest::newRow("bat monkey with the 6 alone, twice") << 16 << QList<int>{106, 106};
}

void TestPracticeGame::paymentsMissingAPearlLeaveTheStep()
{
    QFETCH(int, step);
    QFETCH(QList<int>, ids);
    PracticeGame game;
    for (int i = 0; i < step; ++i)
        QVERIFY(send(game, rightInputs()[i]));
    const QString before = summary(game.room(en()));
    // Called directly on portal place 0 with the row's ids, bypassing send.
    QVERIFY(!game.activateCharacter(0, ids, en()));
    QCOMPARE(game.step(), step);
    // A refused payment leaves the room exactly as it was.
    QCOMPARE(summary(game.room(en())), before);
    // The user can tap the card again and pay properly.
    QVERIFY(send(game, rightInputs()[step]));
    QCOMPARE(game.step(), step + 1);
}

void TestPracticeGame::lastButtonCloses()
{
    PracticeGame game;
    // Sending every input but the last brings the game to its final step, whose action is Finish.
    for (int i = 0; i < kTutorialStepCount - 1; ++i)
        QVERIFY(send(game, rightInputs()[i]));
    QCOMPARE(game.action(), TutorialAction::Finish);
    const QString before = summary(game.room(en()));
    // On the Finish step the button reports Close instead of advancing.
    QCOMPARE(game.buttonAdvance(en()), PracticeGame::ButtonOutcome::Close);
    // The step never passes the last one; the end state is the course's.
    QCOMPARE(game.step(), 17);
    // A second press gives Close again and changes nothing.
    QCOMPARE(game.buttonAdvance(en()), PracticeGame::ButtonOutcome::Close);
    QCOMPARE(summary(game.room(en())), before);
    const PlayerPtr me = game.room(en())->players[0];
    // The end state equals the room after step 16: score 2, diamonds 1, hand limit 6, discard 5
    // and character deck 49.
    QCOMPARE(me->score, 2);
    QCOMPARE(me->diamonds, 1);
    QCOMPARE(me->handLimit, 6);
    QCOMPARE(game.room(en())->pearlDiscardCount, 5);
    QCOMPARE(game.room(en())->characterDeckCount, 49);
}

void TestPracticeGame::roomsAreSnapshots()
{
    PracticeGame game;
    QVERIFY(send(game, rightInputs()[0]));
    const RoomPtr first = game.room(en());
    QVERIFY(send(game, rightInputs()[1]));
    const RoomPtr second = game.room(en());
    // Each call builds a separate room object.
    QVERIFY(first != second);
    // The room the table held before the take shows the market and portal as they were.
    QCOMPARE(names(first->marketCharacters), u"Alchemist,Snow Princess"_s);
    QCOMPARE(first->players[0]->portal.size(), 0);
    QCOMPARE(first->turn->actionsLeft, 3);
    QCOMPARE(first->log.size(), 1);
    // The room fetched after the take shows the Bat Monkey in slot 0, while the first still shows
    // the Alchemist.
    QCOMPARE(names(second->marketCharacters), u"Bat Monkey,Snow Princess"_s);
    // The same card record travels from the market to the portal, so the table can follow it.
    QCOMPARE(second->players[0]->portal[0], first->marketCharacters[0]);
}

void TestPracticeGame::script_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("next");
    QTest::addColumn<QString>("done");
    QTest::addColumn<QString>("firstTitle");
    // Each row gives the button labels and the first title in that language.
    QTest::newRow("ko") << u"ko"_s << u"다음"_s << u"완료"_s << u"내 차례와 '행동'"_s;
    QTest::newRow("en") << u"en"_s << u"Next"_s << u"Done"_s << u"Your Turn & 'Actions'"_s;
    QTest::newRow("ja") << u"ja"_s << u"次へ"_s << u"完了"_s << u"自分のターンと「行動」"_s;
    QTest::newRow("zh") << u"zh"_s << u"下一步"_s << u"完成"_s << u"你的回合与「行动」"_s;
}

void TestPracticeGame::script()
{
    QFETCH(QString, language);
    QFETCH(QString, next);
    QFETCH(QString, done);
    QFETCH(QString, firstTitle);
    // The script is built from the texts of the row's language, one entry per step.
    const QList<TutorialScriptStep> script = buildTutorialScript(l10nFor(language));
    QCOMPARE(script.size(), 18);
    QCOMPARE(script[0].title, firstTitle);

    // Where each step's highlight points. Step 6's target is marketCharacter1 because the opponent
    // takes Snow Princess from slot 1.
    const QStringList targets{
        u"actions"_s,    u"marketCharacter0"_s, u"portalCard"_s,   u"marketPearl0"_s, u"marketPearl1"_s,
        u"actions"_s,    u"marketCharacter1"_s, u"marketPearl2"_s, u"portalCard"_s,   u"portalCard"_s,
        u"activated"_s,  u"marketPearl0"_s,     u"actions"_s,      u"marketPearl1"_s, u"marketCharacter0"_s,
        u"portalCard"_s, u"portalCard"_s,       u"activated"_s};
    // Exactly the steps whose right input in rightInputs is a button. Only these carry a label,
    // and the last one reads Done.
    const QSet<int> buttonSteps{0, 2, 5, 6, 8, 10, 12, 15, 17};
    for (int i = 0; i < 18; ++i) {
        const TutorialScriptStep& step = script[i];
        QCOMPARE(step.target, targets[i]);
        QVERIFY(!step.title.isEmpty());
        QVERIFY(!step.body.isEmpty());
        if (!buttonSteps.contains(i))
            QVERIFY(!step.actionLabel);
        else
            QCOMPARE(step.actionLabel, std::optional<QString>(i == 17 ? done : next));
        // Only steps 2, 10 and 15 zoom into a card scan. Every other step keeps the defaults: no
        // asset, alignment (0, 0) and fraction 0.2.
        if (i != 2 && i != 10 && i != 15) {
            QVERIFY(!step.zoomAsset);
            QCOMPARE(step.zoomAlignment, QPointF(0, 0));
            QCOMPARE(step.zoomVisibleFraction, 0.2);
        }
    }
    // Each explaining body that speaks of a blank line keeps it.
    QVERIFY(script[2].body.contains(u"\n\n"_s));
    // The body holds real line breaks, not the two characters backslash and n.
    QVERIFY(!script[2].body.contains(u"\\n"_s));

    QCOMPARE(script[2].zoomAsset, std::optional<QString>(u"assets/scans/characters/alchemist_01.webp"_s));
    QCOMPARE(script[2].zoomAlignment, QPointF(0, -1));
    QCOMPARE(script[2].zoomVisibleFraction, 0.17);
    QCOMPARE(script[10].zoomAsset, std::optional<QString>(u"assets/scans/characters/alchemist_01.webp"_s));
    QCOMPARE(script[10].zoomAlignment, QPointF(0, 1));
    QCOMPARE(script[10].zoomVisibleFraction, 0.15);
    QCOMPARE(script[15].zoomAsset, std::optional<QString>(u"assets/scans/characters/bat-monkey_01.webp"_s));
    QCOMPARE(script[15].zoomAlignment, QPointF(0, 0.5));
    QCOMPARE(script[15].zoomVisibleFraction, 0.22);

    // Every action of the script, in order, one per step.
    const QList<TutorialAction> actions{TutorialAction::Intro,
                                        TutorialAction::TakeAlchemist,
                                        TutorialAction::ExplainCost,
                                        TutorialAction::TakePearl3,
                                        TutorialAction::TakePearl5,
                                        TutorialAction::EndFirstTurn,
                                        TutorialAction::OpponentTurn,
                                        TutorialAction::TakePearl7,
                                        TutorialAction::ExplainActivation,
                                        TutorialAction::ActivateAlchemist,
                                        TutorialAction::ExplainScore,
                                        TutorialAction::TakePearl4,
                                        TutorialAction::EndSecondTurn,
                                        TutorialAction::TakePearl6,
                                        TutorialAction::TakeBatMonkey,
                                        TutorialAction::ExplainAbility,
                                        TutorialAction::ActivateBatMonkey,
                                        TutorialAction::Finish};
    // tutorialActionAt maps each step index to its action, matching the step the game reports
    // through action().
    for (int i = 0; i < 18; ++i)
        QCOMPARE(tutorialActionAt(i), actions[i]);
}

void TestPracticeGame::namesFollowTheLanguage()
{
    PracticeGame game;
    QVERIFY(send(game, rightInputs()[0]));
    // The take is done with the Korean texts, so the log entry it writes stores the Korean seat
    // name.
    QVERIFY(game.takeDisplayCharacter(0, l10nFor(u"ko"_s)));
    // Seat names follow the language of each build; a written log entry keeps its name.
    const RoomPtr ja = game.room(l10nFor(u"ja"_s));
    QCOMPARE(ja->players[0]->name, u"わたし（練習）"_s);
    QCOMPARE(ja->players[1]->name, u"練習相手"_s);
    QCOMPARE(ja->log[0]->params.value(u"name"_s).toString(), u"나 (연습)"_s);
    QCOMPARE(game.room(l10nFor(u"zh"_s))->players[0]->name, u"我（练习）"_s);
    // The activation hint comes from the English texts passed in.
    QCOMPARE(
        practiceActivationHint(l10nFor(u"en"_s)),
        u"Tap the pearl cards you need in your hand below to select them, then tap the Activate button at "
        u"the bottom right."_s);
}

// Runs without a GUI application, since nothing here draws or measures text.
QTEST_GUILESS_MAIN(TestPracticeGame)
#include "tst_practice_game.moc"
