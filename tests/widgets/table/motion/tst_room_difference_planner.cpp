/*
 * Tests planRoomDifference, which compares an old room with a new one and returns a MotionPlan.
 * The plan has two parts: marks to apply at once (plan.now) and timed steps. Each case starts from
 * the threeSeats fixture, edits copies of it and builds them into rooms. describeNow and
 * describeSteps then flatten the plan into string lists that are compared against the expected
 * rows. An ActivationPaymentStore preloaded with a payment for card 201 supplies opponents'
 * activation payments. The other slots test the helpers the planner relies on: matching log names
 * to seats, detecting a bot's turn end, counting deck draws and log keys per seat, and reading
 * activation payments from JSON.
 */
#include "motion_fixtures.h"
#include "widgets/table/motion/log_players.h"
#include "widgets/table/motion/room_difference_planner.h"

#include <QtTest>

using namespace motion_test;

// QTest data columns and QFETCH need RoomFixture known to the meta-type system, which this
// declaration provides.
Q_DECLARE_METATYPE(RoomFixture)

namespace {

// These are the seat ids of threeSeats. In that fixture p1 is both the local player and the one on
// turn, as the rows "the turn comes to me" and "only the turn passed" rely on.
const QString p1 = QStringLiteral("p1");
const QString p2 = QStringLiteral("p2");
const QString p3 = QStringLiteral("p3");

// Builds the params object of a log entry. The target and val keys are added only when non-empty,
// so named("Bo") carries just the name.
QJsonObject named(const QString& name, const QString& target = {}, const QString& val = {})
{
    QJsonObject params{{QStringLiteral("name"), name}};
    if (!target.isEmpty())
        params.insert(QStringLiteral("target"), target);
    if (!val.isEmpty())
        params.insert(QStringLiteral("val"), val);
    return params;
}

// The immediate part of a plan as short lines, in a fixed order.
QStringList describeNow(const ImmediateMotion& now)
{
    // The expected lists in the tests must follow this function's order, not the order in which
    // the planner fills the fields.
    QStringList lines;
    if (now.stopTurnTimer)
        lines << QStringLiteral("timer stop");
    if (now.joinDice)
        lines << QStringLiteral("dice join");
    if (now.endLobbyDice)
        lines << QStringLiteral("dice end");
    if (now.banner)
        lines
            << QStringLiteral("banner %1%2").arg(now.banner->playerId, now.banner->announcesMe ? " me" : "");
    if (now.startTurnTimer)
        lines << QStringLiteral("timer start");
    for (SoundEffect s : now.sounds)
        lines << QStringLiteral("sound ") + soundEffectName(s);
    for (int slot : now.heldMarketPearlSlots)
        lines << QStringLiteral("hold pearl slot %1").arg(slot);
    for (int slot : now.heldMarketCharacterSlots)
        lines << QStringLiteral("hold character slot %1").arg(slot);
    for (int id : now.hiddenHandPearlIds)
        lines << QStringLiteral("hide hand %1").arg(id);
    for (int id : now.hiddenPortalCardIds)
        lines << QStringLiteral("hide portal %1").arg(id);
    if (now.hiddenDiamondCards != 0)
        lines << QStringLiteral("hide diamonds %1").arg(now.hiddenDiamondCards);
    // Each incoming entry gives its own line, so two takes by p2 show as two "incoming p2 +1"
    // lines rather than one +2.
    for (const auto& [player, count] : now.incomingHandCounts)
        lines << QStringLiteral("incoming %1 +%2").arg(player).arg(count);
    for (int id : now.usedPaymentIds)
        lines << QStringLiteral("payment used %1").arg(id);
    if (now.myDiceRoll)
        lines << QStringLiteral("dice mine %1").arg(*now.myDiceRoll);
    return lines;
}

int drawHash(const QString& id)
{
    // The hash is taken as a 64-bit absolute value and reduced modulo 10000, so the result lies in
    // 0..9999. The rows use it to build the placeholder ids of logged deck draws, -300 - h and
    // -302 - h.
    return int(std::llabs(qint64(placeholderHash(id))) % 10000);
}

int otherHash(const QString& id)
{
    // In C++ the remainder keeps the sign of the dividend, so a negative hash gives -999..-1.
    // Adding 1000 folds it into 0..999; for example -1234 gives -234, which becomes 766.
    const int r = placeholderHash(id) % 1000;
    return r < 0 ? r + 1000 : r;
}

} // namespace

class TestRoomDifferencePlanner : public QObject {
    Q_OBJECT

private slots:
    // Each row: the room before, the room after, the marks made at once and the moves with
    // their offsets. The local player is the new room's `myId`.
    void plan_data()
    {
        // diceShown tells the planner that a dice is already on screen, which suppresses a join
        // dice (see the "no join dice" row).
        QTest::addColumn<RoomFixture>("before");
        QTest::addColumn<RoomFixture>("after");
        QTest::addColumn<bool>("diceShown");
        QTest::addColumn<QStringList>("now");
        QTest::addColumn<QStringList>("steps");

        // Every row starts from this fixture and changes a copy, so each row differs from the base
        // only in the fields it sets.
        const RoomFixture base = threeSeats();
        {
            // Identical rooms yield two empty lists, and plan() then also requires the plan to
            // report itself empty.
            QTest::newRow("nothing changed") << base << base << false << QStringList() << QStringList();
        }
        {
            RoomFixture after = base;
            after.turnPlayer = p2;
            // A turn change restarts the countdown at once but plays the banner as a step at
            // offset 0.
            QTest::newRow("only the turn passed: banner at 0")
                << base << after << false << QStringList{"timer start"} << QStringList{"0 banner player=p2"};
        }
        {
            RoomFixture before = base;
            before.turnPlayer = p2;
            QTest::newRow("the turn comes to me") << before << base << false << QStringList{"timer start"}
                                                  << QStringList{"0 banner player=p1 me"};
        }
        {
            RoomFixture before = base;
            before.turnPlayer = p2;
            before.spectator = true;
            RoomFixture after = base;
            after.spectator = true;
            // p1 is still the new room's myId here, but as a spectator the banner for p1 must not
            // announce "me".
            QTest::newRow("a spectator watching the host's turn: not announced as his")
                << before << after << false << QStringList{"timer start"}
                << QStringList{"0 banner player=p1"};
        }
        {
            RoomFixture before = base;
            before.phase = QStringLiteral("lobby");
            before.turnPlayer.reset();
            for (SeatFixture& s : before.seats) {
                s.hand.clear();
                s.handCount = 0;
            }
            RoomFixture after = base;
            // The market gains cards 105 and 106 while leaving the lobby, yet no refill step is
            // expected. At the game's start the banner is an immediate mark, not a step, and the
            // lobby dice end.
            after.characters = {character(105), character(106)};
            QTest::newRow("the game starts: banner and countdown, no card flies")
                << before << after << false << QStringList{"dice end", "banner p1 me", "timer start"}
                << QStringList();
        }
        {
            RoomFixture before = base;
            before.phase = QStringLiteral("lobby");
            before.spectator = true;
            RoomFixture after = base;
            after.spectator = true;
            QTest::newRow("a spectator sees the game start for the host")
                << before << after << false << QStringList{"dice end", "banner p1", "timer start"}
                << QStringList();
        }
        {
            RoomFixture after = base;
            after.phase = QStringLiteral("finished");
            // Only the phase changes, so the only mark is the countdown stopping, with no banner
            // and no steps.
            QTest::newRow("the game ends: the countdown stops")
                << base << after << false << QStringList{"timer stop"} << QStringList();
        }
        {
            // The room goes back to its lobby and the server clears every seat: the portals,
            // hands and market of the game fly nowhere, since the lobby draws no board.
            RoomFixture before = base;
            before.phase = QStringLiteral("finished");
            // The portals are filled before the reset so the row proves they are cleared without
            // any flight.
            before.seat(p1).portal = {character(801), character(802)};
            before.seat(p2).portal = {character(803)};
            before.seat(p3).portal = {character(804), character(805)};
            RoomFixture after = base;
            after.phase = QStringLiteral("lobby");
            after.turnPlayer.reset();
            after.pearls.clear();
            after.characters.clear();
            for (SeatFixture& s : after.seats) {
                s.hand.clear();
                s.handCount = 0;
                s.portal.clear();
                s.score = 0;
            }
            QTest::newRow("back in the lobby after the result: nothing flies")
                << before << after << false << QStringList() << QStringList();
            // The same reset from a running game differs only in stopping the countdown.
            RoomFixture playing = before;
            playing.phase = QStringLiteral("playing");
            QTest::newRow("a game sent back to the lobby: the countdown stops, nothing flies")
                << playing << after << false << QStringList{"timer stop"} << QStringList();
        }
        {
            RoomFixture after = base;
            // A change in actionsLeft alone restarts the countdown and plans no flight.
            after.actionsLeft = 2;
            QTest::newRow("an action was used: the countdown restarts")
                << base << after << false << QStringList{"timer start"} << QStringList();
        }
        {
            RoomFixture after = base;
            after.actionsLeft = 2;
            // Slot 1 held pearl 12 in the base, and it now shows 15 while my hand gains 12. The
            // refill is planned at 0 and the take 1 ms later, with the slot held and my hand pearl
            // hidden until the flight lands.
            after.pearls[1] = pearl(15, 7);
            after.seat(p1).hand.append(pearl(12, 2));
            QTest::newRow("my take of a slot that refills: take at h + 1, refill at 0")
                << base << after << false << QStringList{"timer start", "hold pearl slot 1", "hide hand 12"}
                << QStringList{"0 pearlRefill slot=1 pearl=15", "1 pearlTake slot=1 pearl=12 taker=p1 me"};
        }
        {
            RoomFixture before = base;
            before.turnPlayer = p2;
            RoomFixture after = before;
            // The base market holds pearls 11 to 14 in slots 0 to 3, as the expected pearl ids
            // show.
            after.pearls[0] = nullptr;
            after.pearls[2] = nullptr;
            // p2's hand count grows by two while two slots empty. Another player's takes are
            // spaced 1100 apart, against 550 for my own in the next row, and his hand count is
            // raised by one per take.
            after.seat(p2).handCount = 4;
            QTest::newRow("two takes by another player: 1100 apart")
                << before << after << false
                << QStringList{"hold pearl slot 0", "hold pearl slot 2", "incoming p2 +1", "incoming p2 +1"}
                << QStringList{"0 pearlTake slot=0 pearl=11 taker=p2 reveal",
                               "1100 pearlTake slot=2 pearl=13 taker=p2 reveal"};
        }
        {
            RoomFixture after = base;
            after.pearls[0] = nullptr;
            after.pearls[2] = nullptr;
            after.seat(p1).hand << pearl(11, 1) << pearl(13, 3);
            QTest::newRow("two takes by me: 550 apart")
                << base << after << false
                << QStringList{"hold pearl slot 0", "hold pearl slot 2", "hide hand 11", "hide hand 13"}
                << QStringList{"0 pearlTake slot=0 pearl=11 taker=p1 me reveal",
                               "550 pearlTake slot=2 pearl=13 taker=p1 me reveal"};
        }
        {
            RoomFixture before = base;
            before.turnPlayer = p2;
            RoomFixture after = before;
            after.pearls[3] = nullptr;
            // Here p2's hand count does not grow, yet the emptied slot plus one card on the
            // discard pile still plans a take to the player on turn.
            after.discard = 1;
            QTest::newRow("a pearl gone to the discard pile flies to the player on turn")
                << before << after << false << QStringList{"hold pearl slot 3", "incoming p2 +1"}
                << QStringList{"0 pearlTake slot=3 pearl=14 taker=p2 reveal"};
        }
        {
            RoomFixture before = base;
            before.turnPlayer = p2;
            RoomFixture after = before;
            // All four slots get new pearls, the discard grows by four and the log records a
            // market swap. The result is the swap sound, all four slots held and refills only, 300
            // apart, with no takes.
            after.pearls = {pearl(21, 5), pearl(22, 6), pearl(23, 7), pearl(24, 8)};
            after.discard = 4;
            after.logged(entry(QStringLiteral("logSwapPearlMarket")));
            QTest::newRow("a refresh of four: refills only, 300 apart")
                << before << after << false
                << QStringList{"sound swap", "hold pearl slot 0", "hold pearl slot 1", "hold pearl slot 2",
                               "hold pearl slot 3"}
                << QStringList{"0 pearlRefill slot=0 pearl=21", "300 pearlRefill slot=1 pearl=22",
                               "600 pearlRefill slot=2 pearl=23", "900 pearlRefill slot=3 pearl=24"};
        }
        {
            RoomFixture before = base;
            before.turnPlayer = p2;
            before.seat(p2).portal = {character(201)};
            RoomFixture after = before;
            // p2's portal card 201 goes to market slot 0 while market card 101 goes to p2's
            // portal. The portal card is hidden at once, and a safety unhide at 2500 releases it
            // even if its flight never lands.
            after.characters[0] = character(201);
            after.seat(p2).portal = {character(101)};
            after.logged(entry(QStringLiteral("logActionSwap")));
            QTest::newRow("a portal-market swap: the taken card from h + 1, the other back from u x 300 + h")
                << before << after << false
                << QStringList{"sound activate", "hold character slot 0", "hide portal 101"}
                << QStringList{"0 portalMarketSwap slot=0 card=201 taker=p2",
                               "1 characterTake slot=0 card=101 taker=p2",
                               "2500 portalUnhideSafety card=101"};
        }
        {
            RoomFixture after = base;
            // The base market's slot 1 holds card 102. It moves to my portal and the deck refills
            // the slot with 103; the refill comes first, then my take 1 ms later.
            after.characters[1] = character(103);
            after.seat(p1).portal = {character(102)};
            QTest::newRow("my character take from a slot the deck refills")
                << base << after << false << QStringList{"hold character slot 1", "hide portal 102"}
                << QStringList{"0 characterRefill slot=1 card=103",
                               "1 characterTake slot=1 card=102 taker=p1 me",
                               "2500 portalUnhideSafety card=102"};
        }
        {
            RoomFixture before = base;
            before.turnPlayer = p2;
            RoomFixture after = before;
            after.seat(p2).handCount = 4;
            // Two logged draws by Bo account for p2's count going to 4. Their placeholder ids
            // differ by 2 (-300 - h and -302 - h), so the two flights never share an id.
            after.logged(entry(QStringLiteral("logActionTakeDeck"), named("Bo")))
                .logged(entry(QStringLiteral("logActionTakeDeck"), named("Bo")));
            const int h = drawHash(p2);
            QTest::newRow("two logged deck draws of another player: 780 apart, different ids")
                << before << after << false << QStringList()
                << QStringList{QStringLiteral("0 pearlDeckDraw pearl=%1 player=p2").arg(-300 - h),
                               QStringLiteral("780 pearlDeckDraw pearl=%1 player=p2").arg(-302 - h)};
        }
        {
            RoomFixture after = base;
            // My new pearl flies under its real id 61 and stays hidden until it lands. p2's extra
            // card is a back with the placeholder id -100 - otherHash(p2), 400 after mine.
            after.seat(p1).hand.append(pearl(61, 8));
            after.seat(p2).handCount = 3;
            QTest::newRow("unlogged hand growth: my real pearl, then another's back")
                << base << after << false << QStringList{"hide hand 61"}
                << QStringList{
                       "0 pearlDeckDraw pearl=61 player=p1 me",
                       QStringLiteral("400 pearlDeckDraw pearl=%1 player=p2").arg(-100 - otherHash(p2))};
        }
        {
            RoomFixture before = base;
            before.turnPlayer = p2;
            RoomFixture after = before;
            after.actionsLeft = 2;
            after.seat(p2).handCount = 3;
            after.seat(p3).handCount = 1;
            // The log names Bo as thief and "Bot 3" as victim. p3's count drops to 1 while p2's
            // grows, so the thief's count rises at once and no deck draw is planned for his
            // growth.
            after.logged(entry(QStringLiteral("logActionStealPearl"), named("Bo", "Bot 3", "4")));
            QTest::newRow("a steal between two others: counted at once, no deck flight for the thief")
                << before << after << false << QStringList{"timer start", "incoming p2 +1"}
                << QStringList{"0 stolenObserved victim=p3 thief=p2"};
        }
        {
            RoomFixture before = base;
            before.turnPlayer = p2;
            RoomFixture after = before;
            // My hand shrinks to pearl 1 alone, so the stolen pearl is 2, from index 1 of my hand.
            after.seat(p1).hand = {pearl(1, 5)};
            after.seat(p2).handCount = 3;
            after.logged(entry(QStringLiteral("logActionStealPearl"), named("Bo", "Ana", "6")));
            QTest::newRow("a steal from me") << before << after << false << QStringList()
                                             << QStringList{"0 stolenFromMe pearl=2 index=1 thief=p2"};
        }
        {
            RoomFixture after = base;
            after.seat(p1).hand.append(pearl(31, 3));
            after.seat(p2).handCount = 1;
            after.logged(entry(QStringLiteral("logActionStealPearl"), named("Ana", "Bo", "3")));
            QTest::newRow("a steal by me: the pearl hidden in my hand until it lands")
                << base << after << false << QStringList{"hide hand 31"}
                << QStringList{"0 stolenToMe pearl=31 victim=p2"};
        }
        {
            RoomFixture before = base;
            before.turnPlayer = p2;
            RoomFixture after = before;
            after.seat(p2).handCount = 3;
            // The first entry's val "x" is not a number and the second names no seat, so both are
            // dropped. p2's grown count then plays as one unlogged deck draw.
            after.logged(entry(QStringLiteral("logActionStealPearl"), named("Bo", "Cy", "x")))
                .logged(entry(QStringLiteral("logActionStealPearl"), named("Nobody", "Bot 3", "2")));
            QTest::newRow("steals with a bad value or an unknown thief are ignored")
                << before << after << false << QStringList()
                << QStringList{
                       QStringLiteral("0 pearlDeckDraw pearl=%1 player=p2").arg(-100 - otherHash(p2))};
        }
        {
            RoomFixture before = base;
            before.turnPlayer = p2;
            before.seat(p2).portal = {character(201)};
            RoomFixture after = before;
            after.seat(p2).portal = {};
            // Card 201 has a stored payment of pearls 41 and 42 plus one diamond. The replay
            // carries that payment, which is marked used at once, and the score badge waits until
            // 1700.
            after.seat(p2).activated = {character(201)};
            after.seat(p2).score = 2;
            QTest::newRow("an opponent's activation with its payment: the replay takes 1500")
                << before << after << false << QStringList{"payment used 201"}
                << QStringList{"0 sound activate", "0 activation card=201 player=p2 paid=41,42+1d",
                               "1700 scoreGain +2 player=p2"};
        }
        {
            RoomFixture before = base;
            before.turnPlayer = p2;
            before.seat(p2).portal = {character(202)};
            RoomFixture after = before;
            after.seat(p2).portal = {};
            // Card 202 has no stored payment, so no payment line appears and the score badge comes
            // sooner, at 850.
            after.seat(p2).activated = {character(202)};
            after.seat(p2).score = 2;
            QTest::newRow("an opponent's activation without a payment takes 650")
                << before << after << false << QStringList()
                << QStringList{"0 sound activate", "0 activation card=202 player=p2",
                               "850 scoreGain +2 player=p2"};
        }
        {
            RoomFixture before = base;
            before.seat(p1).portal = {character(201)};
            RoomFixture after = before;
            after.seat(p1).portal = {};
            // Although the store holds a payment for card 201, activating it myself leaves the
            // store untouched, with no "payment used" line, and the badge comes at 850.
            after.seat(p1).activated = {character(201)};
            after.seat(p1).score = 2;
            QTest::newRow("my own activation takes 650 and keeps any stored payment")
                << before << after << false << QStringList()
                << QStringList{"0 sound activate", "0 activation card=201 player=p1 me",
                               "850 scoreGain +2 player=p1 me"};
        }
        {
            RoomFixture before = base;
            before.turnPlayer = p2;
            before.seat(p1).portal = {character(301)};
            RoomFixture after = before;
            after.seat(p1).portal = {};
            // The card leaves my portal while p2's activated list gains it. The flight starts from
            // my portal slot 0, marked as mine, and no portal discard is planned.
            after.seat(p2).activated = {character(301)};
            QTest::newRow("a card activated out of my portal flies from my slot, not as a discard")
                << before << after << false << QStringList()
                << QStringList{"0 sound activate", "0 activation card=301 player=p2 from=p1:0 mine"};
        }
        {
            RoomFixture after = base;
            after.pearls[0] = nullptr;
            after.seat(p1).hand.append(pearl(11, 1));
            // Three diamond cards arrive beside my take: their flights are spaced 120 apart from
            // 0, they are hidden together in now, and the score badge comes at 750.
            after.seat(p1).diamondCards = {character(601), character(602), character(603)};
            after.seat(p1).score = 3;
            QTest::newRow("a score badge at h + 200; diamond cards at 0, 120, 240")
                << base << after << false
                << QStringList{"hold pearl slot 0", "hide hand 11", "hide diamonds 3"}
                << QStringList{"0 pearlTake slot=0 pearl=11 taker=p1 me reveal",
                               "0 diamondCard index=0 count=3 player=p1 me",
                               "120 diamondCard index=1 count=3 player=p1 me",
                               "240 diamondCard index=2 count=3 player=p1 me",
                               "750 scoreGain +3 player=p1 me"};
        }
        {
            RoomFixture before = base;
            before.turnPlayer = p2;
            RoomFixture after = before;
            // A portal card that did not come from the market counts as a deck draw. It is hidden
            // in the portal with the same 2500 safety unhide as the takes.
            after.seat(p2).portal = {character(401)};
            QTest::newRow("a character drawn from the deck into a portal")
                << before << after << false << QStringList{"hide portal 401"}
                << QStringList{"0 characterDeckDraw card=401 player=p2", "2500 portalUnhideSafety card=401"};
        }
        {
            RoomFixture before = base;
            before.turnPlayer = p2;
            before.seat(p2).portal = {character(501), character(502)};
            RoomFixture after = before;
            // A portal that only shrinks, with no card activated, plans a discard of the missing
            // card.
            after.seat(p2).portal = {character(502)};
            QTest::newRow("a portal card discarded") << before << after << false << QStringList()
                                                     << QStringList{"0 portalDiscard card=501 player=p2"};
        }
        {
            RoomFixture before = base;
            before.turnPlayer = p3;
            before.actionsLeft = 1;
            before.seat(p3).handCount = 7;
            RoomFixture after = before;
            after.actionsLeft = 0;
            after.seat(p3).handCount = 5;
            // The second entry's name has two blanks, yet it still names p3, as the bot-name rows
            // of playerMatchingLogName allow. The two discards start at 420 and are 340 apart, and
            // the countdown restarts because the actions changed.
            after.logged(entry(QStringLiteral("logActionDiscardHand"), named("Bot 3")))
                .logged(entry(QStringLiteral("logActionDiscardHand"), named("Bot  3")));
            QTest::newRow("a bot's end-of-turn discards at h + 420, 340 apart")
                << before << after << false << QStringList{"timer start"}
                << QStringList{"420 handToDiscard player=p3", "760 handToDiscard player=p3"};
        }
        {
            RoomFixture before = base;
            before.seat(p1).activated = {character(701, QStringLiteral("redrawAfterTurn"))};
            RoomFixture after = before;
            after.turnPlayer = p2;
            // My activated redrawAfterTurn card replaces my hand as the turn passes. The old
            // pearls 1 and 2 fly to the discard at 0, the new ones are drawn at 350 and 650, and
            // the banner waits until 950.
            after.seat(p1).hand = {pearl(51, 1), pearl(52, 2)};
            QTest::newRow("my redraw at turn end, then the banner")
                << before << after << false << QStringList{"timer start", "hide hand 51", "hide hand 52"}
                << QStringList{"0 pearlToDiscard pearl=1 index=0", "0 pearlToDiscard pearl=2 index=1",
                               "350 pearlDeckDraw pearl=51 player=p1 me",
                               "650 pearlDeckDraw pearl=52 player=p1 me", "950 banner player=p2"};
        }
        {
            RoomFixture before = base;
            before.turnPlayer = p2;
            before.seat(p2).handCount = 3;
            before.seat(p2).activated = {character(702, QStringLiteral("redrawAllAtTurnEnd"))};
            RoomFixture after = before;
            // p2 keeps the turn and his hand count, but the discard grows by three under a
            // redrawAllAtTurnEnd card. So three backs go out at 0 and three placeholders, -200 - h
            // to -202 - h, come in 300 apart from 350.
            after.discard = 3;
            const int h = otherHash(p2);
            QTest::newRow("another player's redraw: three backs out, three in")
                << before << after << false << QStringList{"incoming p2 +3"}
                << QStringList{"0 handToDiscard player=p2 incoming",
                               "0 handToDiscard player=p2 incoming",
                               "0 handToDiscard player=p2 incoming",
                               QStringLiteral("350 pearlDeckDraw pearl=%1 player=p2").arg(-200 - h),
                               QStringLiteral("650 pearlDeckDraw pearl=%1 player=p2").arg(-201 - h),
                               QStringLiteral("950 pearlDeckDraw pearl=%1 player=p2").arg(-202 - h)};
        }
        {
            RoomFixture before = base;
            before.phase = QStringLiteral("lobby");
            // p3 is missing before and present after, so another player has joined the lobby.
            before.seats.removeLast();
            RoomFixture after = base;
            after.phase = QStringLiteral("lobby");
            QTest::newRow("another player joins the lobby: a join dice")
                << before << after << false << QStringList{"dice join"} << QStringList();
            QTest::newRow("no join dice while a dice shows")
                << before << after << true << QStringList() << QStringList();
        }
        {
            RoomFixture before = base;
            before.phase = QStringLiteral("lobby");
            // Here the newcomer is p1, the local player himself, which must not roll a join dice.
            before.seats.removeFirst();
            RoomFixture after = base;
            after.phase = QStringLiteral("lobby");
            QTest::newRow("my own join rolls no join dice")
                << before << after << false << QStringList() << QStringList();
        }
        {
            RoomFixture before = base;
            before.phase = QStringLiteral("lobby");
            RoomFixture after = before;
            // Both p1 and p2 get a roll, but only the local player's roll is reported.
            after.seat(p1).dice = 42;
            after.seat(p2).dice = 17;
            QTest::newRow("my dice roll arrives")
                << before << after << false << QStringList{"dice mine 42"} << QStringList();
        }
    }

    void plan()
    {
        QFETCH(RoomFixture, before);
        QFETCH(RoomFixture, after);
        QFETCH(bool, diceShown);
        QFETCH(QStringList, now);
        QFETCH(QStringList, steps);
        ActivationPaymentStore payments;
        // Card 201's stored payment is one diamond plus pearls 41 (value 3) and 42 (value 5). The
        // store is rebuilt for every row, so a row cannot see another row's use of it.
        payments.insert(201, OpponentActivationPayment{1, {pearl(41, 3), pearl(42, 5)}});
        const RoomPtr newRoom = after.build();
        // The RoomDifference fields are given in order: old room, new room, the local id, whether
        // he is a spectator, whether a dice shows, and the payment store.
        const MotionPlan plan = planRoomDifference(
            RoomDifference{before.build(), newRoom, after.myId, after.spectator, diceShown, &payments});
        QCOMPARE(describeNow(plan.now), now);
        QCOMPARE(describeSteps(plan), steps);
        // Whatever changed, the plan carries one view key per player of the new room.
        QCOMPARE(plan.now.viewKeyPlayerIds.size(), newRoom->players.size());
        // When both lists are empty the plan must also report itself empty, so no undescribed
        // field may be set either.
        if (now.isEmpty() && steps.isEmpty())
            QVERIFY(plan.isEmpty());
    }

    // A state the session jumped to: none of the moves of the states skipped, no mark, no
    // sound of what was done; the countdown, the dice, the banner of whose turn it is and the
    // payments used up follow from the two rooms as they would have step by step.
    void jumpedPlan_data()
    {
        QTest::addColumn<RoomFixture>("before");
        QTest::addColumn<RoomFixture>("after");
        QTest::addColumn<QStringList>("now");
        QTest::addColumn<QStringList>("steps");

        const RoomFixture base = threeSeats();
        {
            RoomFixture after = base;
            after.seat(p1).hand.append(pearl(11, 1));
            after.pearls[0] = pearl(21, 5);
            after.actionsLeft = 2;
            after.seat(p1).diamondCards = {character(301)};
            after.seat(p1).score = 2;
            // The take, refill, diamond card and score all happen in one jump, and none of them
            // plays. Only the changed actionsLeft restarts the countdown.
            QTest::newRow("my take, refill, diamond and score: only the countdown restarts")
                << base << after << QStringList{"timer start"} << QStringList();
        }
        {
            RoomFixture before = base;
            before.turnPlayer = p2;
            RoomFixture after = before;
            after.pearls = {pearl(21, 5), pearl(22, 6), pearl(23, 7), pearl(24, 8)};
            after.discard = 4;
            after.logged(entry(QStringLiteral("logSwapPearlMarket")));
            // The same logged refresh that gives the swap sound step by step gives no sound when
            // jumped.
            after.logged(entry(QStringLiteral("logActionSwap")));
            QTest::newRow("a logged refresh and swap: no sound")
                << before << after << QStringList() << QStringList();
        }
        {
            RoomFixture before = base;
            before.turnPlayer = p2;
            before.seat(p2).portal = {character(201)};
            RoomFixture after = before;
            after.seat(p2).portal = {};
            after.seat(p2).activated = {character(201)};
            after.seat(p2).score = 2;
            // Nothing plays for the skipped activation, but card 201's stored payment is still
            // marked used so it cannot replay later.
            QTest::newRow("an opponent's activation: its payment is used up, nothing plays")
                << before << after << QStringList{"payment used 201"} << QStringList();
        }
        {
            RoomFixture before = base;
            before.seat(p1).portal = {character(201)};
            RoomFixture after = before;
            after.seat(p1).portal = {};
            after.seat(p1).activated = {character(201)};
            after.actionsLeft = 2;
            QTest::newRow("my activation keeps the store as it is")
                << before << after << QStringList{"timer start"} << QStringList();
        }
        {
            RoomFixture after = base;
            // The turn passes from p1 through p2 to p3 in one jump; only one banner, for the
            // player now on turn, is planned.
            after.turnPlayer = p3;
            after.seat(p2).handCount = 4;
            after.seat(p3).portal = {character(102)};
            after.characters[1] = character(107);
            QTest::newRow("the turn went round to the bot: one banner at once")
                << base << after << QStringList{"timer start"} << QStringList{"0 banner player=p3"};
        }
        {
            RoomFixture after = base;
            // The turn stays mine, but a new round still brings my banner.
            after.round = 2;
            QTest::newRow("a new round of mine: my banner")
                << base << after << QStringList{"timer start"} << QStringList{"0 banner player=p1 me"};
        }
        {
            RoomFixture before = base;
            before.actionsLeft = 1;
            // Gaining actions within the same round without a turn change gives no mark when
            // jumped.
            QTest::newRow("my actions grew in the same round: as a step, nothing")
                << before << base << QStringList() << QStringList();
        }
        {
            RoomFixture after = base;
            after.phase = QStringLiteral("finished");
            after.seat(p2).score = 12;
            QTest::newRow("the game ends: the countdown stops")
                << base << after << QStringList{"timer stop"} << QStringList();
        }
        {
            RoomFixture before = base;
            before.phase = QStringLiteral("lobby");
            before.turnPlayer.reset();
            RoomFixture after = base;
            after.turnPlayer = p2;
            after.actionsLeft = 1;
            after.seat(p2).handCount = 5;
            // Jumping from the lobby into a running game plays the start banner for p2, the player
            // now on turn, as an immediate mark.
            QTest::newRow("across the game's start: the start banner and the countdown")
                << before << after << QStringList{"dice end", "banner p2", "timer start"} << QStringList();
        }
        {
            RoomFixture before = base;
            before.phase = QStringLiteral("lobby");
            before.seats.removeLast();
            RoomFixture after = base;
            after.phase = QStringLiteral("lobby");
            // A newcomer and my roll in one jump give both the join dice and my roll.
            after.seat(p1).dice = 42;
            QTest::newRow("a lobby with a newcomer and my roll")
                << before << after << QStringList{"dice join", "dice mine 42"} << QStringList();
        }
    }
    void jumpedPlan()
    {
        QFETCH(RoomFixture, before);
        QFETCH(RoomFixture, after);
        QFETCH(QStringList, now);
        QFETCH(QStringList, steps);
        ActivationPaymentStore payments;
        payments.insert(201, OpponentActivationPayment{1, {pearl(41, 3), pearl(42, 5)}});
        const RoomPtr newRoom = after.build();
        RoomDifference difference{before.build(), newRoom, after.myId, after.spectator, false, &payments};
        // The jumped flag is set after construction, since it comes after the fields that the
        // brace list fills.
        difference.jumped = true;
        const MotionPlan plan = planRoomDifference(difference);
        QCOMPARE(describeNow(plan.now), now);
        QCOMPARE(describeSteps(plan), steps);
        QCOMPARE(plan.now.viewKeyPlayerIds.size(), newRoom->players.size());
    }

    // Without a local player every move takes the other-player form.
    void onlookerTable()
    {
        RoomFixture before = threeSeats();
        RoomFixture after = before;
        after.pearls[0] = nullptr;
        after.seat(p1).hand.append(pearl(11, 1));
        const MotionPlan plan = planRoomDifference(
            RoomDifference{before.build(), after.build(), std::nullopt, false, false, nullptr});
        QCOMPARE(describeSteps(plan), QStringList{"0 pearlTake slot=0 pearl=11 taker=p1 reveal"});
        QCOMPARE(describeNow(plan.now), (QStringList{"hold pearl slot 0", "incoming p1 +1"}));
    }

    void missingRoomsPlanNothing()
    {
        // With the old room null the plan must be empty; the fields left out keep their defaults.
        QVERIFY(planRoomDifference(RoomDifference{nullptr, threeSeats().build()}).isEmpty());
    }

    void playerMatchingLogName_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QStringList>("players");
        QTest::addColumn<int>("expected"); // index, -1 for nobody
        const QStringList seats{"Anabel Lee", "Ana", "Bot 12", "Bo"};
        // "Ana" matches seat 1 exactly, and an exact match wins over seat 0, whose name "Anabel
        // Lee" merely begins with it.
        QTest::newRow("exact name before a prefix") << "Ana" << seats << 1;
        QTest::newRow("surrounding blanks trimmed") << "  Bo \t" << seats << 3;
        QTest::newRow("a proper beginning of a name") << "Anab" << seats << 0;
        QTest::newRow("a beginning with a blank after it") << "Anabel" << seats << 0;
        QTest::newRow("bot with other blanks") << "Bot    12" << seats << 2;
        QTest::newRow("bot number must be the same") << "Bot 1" << QStringList{"Bot 12x", "Bot 13"} << 0;
        // A bot name with a different number matches no seat, even though both begin with "Bot ".
        QTest::newRow("bot pattern with another number") << "Bot 7" << QStringList{"Bot 12"} << -1;
        // An empty name matches nobody, not even a seat whose name is also empty.
        QTest::newRow("empty name matches nobody") << "" << QStringList{""} << -1;
        QTest::newRow("no match") << "Zed" << seats << -1;
        QTest::newRow("case matters") << "ana" << seats << -1;
    }
    void playerMatchingLogName()
    {
        QFETCH(QString, name);
        QFETCH(QStringList, players);
        QFETCH(int, expected);
        QList<PlayerPtr> list;
        for (qsizetype i = 0; i < players.size(); ++i)
            list.append(SeatFixture{.id = QString::number(i), .name = players.at(i)}.build(false));
        const PlayerPtr match = ::playerMatchingLogName(name, list);
        // A null match is reported as -1, the "nobody" value of the column.
        QCOMPARE(match ? match->id.toInt() : -1, expected);
    }

    void botTurnEnded_data()
    {
        QTest::addColumn<QString>("oldPhase");
        QTest::addColumn<QString>("oldTurn");
        QTest::addColumn<int>("oldActions");
        QTest::addColumn<QString>("newTurn");
        QTest::addColumn<int>("newActions");
        QTest::addColumn<bool>("expected");
        // The rows expect true when the actions ran out while the turn stayed, or when the turn
        // moved on. They expect false when actions are left, when none were left before, when the
        // turn belongs to another seat, or when the old phase was not "playing".
        QTest::newRow("actions ran out") << "playing" << p3 << 1 << p3 << 0 << true;
        QTest::newRow("turn went on") << "playing" << p3 << 2 << p1 << 3 << true;
        QTest::newRow("still his, actions left") << "playing" << p3 << 3 << p3 << 2 << false;
        QTest::newRow("still his with none before") << "playing" << p3 << 0 << p3 << 0 << false;
        QTest::newRow("not his turn") << "playing" << p2 << 1 << p2 << 0 << false;
        QTest::newRow("not playing before") << "lobby" << p3 << 1 << p1 << 0 << false;
    }
    void botTurnEnded()
    {
        QFETCH(QString, oldPhase);
        QFETCH(QString, oldTurn);
        QFETCH(int, oldActions);
        QFETCH(QString, newTurn);
        QFETCH(int, newActions);
        QFETCH(bool, expected);
        RoomFixture before = threeSeats();
        before.phase = oldPhase;
        before.turnPlayer = oldTurn;
        before.actionsLeft = oldActions;
        RoomFixture after = threeSeats();
        after.turnPlayer = newTurn;
        after.actionsLeft = newActions;
        // Only p3 is asked about, so the p2 row must be false even though p2's actions ran out.
        QCOMPARE(botTurnEndedForPlayer(*before.build(), *after.build(), p3), expected);
    }

    void deckDrawCount_data()
    {
        QTest::addColumn<int>("oldDraws");
        QTest::addColumn<int>("newDraws");
        QTest::addColumn<bool>("logContinues");
        QTest::addColumn<int>("expected");
        // In the first row the log continues and one new entry names Bo, giving 1. In the second
        // the log does not continue, so the count's growth from 1 to 3 gives 2. In the third the
        // count falls, which gives 0, not a negative number.
        QTest::newRow("new entries name him") << 1 << 2 << true << 1;
        QTest::newRow("log not continued: the counts' growth") << 1 << 3 << false << 2;
        QTest::newRow("fewer than before: 0") << 3 << 1 << false << 0;
    }
    void deckDrawCount()
    {
        QFETCH(int, oldDraws);
        QFETCH(int, newDraws);
        QFETCH(bool, logContinues);
        QFETCH(int, expected);
        const PlayerPtr bo = SeatFixture{.id = p2, .name = QStringLiteral("Bo")}.build(false);
        // The old log holds oldDraws draw entries followed by a game-start entry.
        GameLog oldLog;
        for (int i = 0; i < oldDraws; ++i)
            oldLog.append(entry(QStringLiteral("logActionTakeDeck"), named("Bo")));
        oldLog.append(entry(QStringLiteral("logGameStarted")));
        GameLog newLog;
        if (logContinues) {
            // New entries are prepended, with the newest first, so newLog.first(newDraws -
            // oldDraws) picks exactly the added entries.
            newLog = oldLog;
            for (int i = oldDraws; i < newDraws; ++i)
                newLog.prepend(entry(QStringLiteral("logActionTakeDeck"), named("Bo")));
        } else {
            for (int i = 0; i < newDraws; ++i)
                newLog.append(entry(QStringLiteral("logActionTakeDeck"), named("Bo")));
        }
        // When the log does not continue, an empty list of new entries is passed, and the count
        // must come from comparing the two logs instead.
        QCOMPARE(newDeckDrawLogCount(oldLog, newLog,
                                     logContinues ? newLog.first(newDraws - oldDraws) : GameLog(), bo),
                 expected);
    }

    // "Bo" begins "Bot 3": counted against the seat on its own it would name the bot too and
    // fly Bo's draws to him as well.
    void logCountsGoToTheBestMatchingSeat()
    {
        const PlayerPtr bo = SeatFixture{.id = p2, .name = QStringLiteral("Bo")}.build(false);
        const PlayerPtr bot = SeatFixture{.id = p3, .name = QStringLiteral("Bot 3")}.build(false);
        const GameLog log{entry(QStringLiteral("logActionTakeDeck"), named("Bo")),
                          entry(QStringLiteral("logActionTakeDeck"), named("Bot 3"))};
        const QString key = QStringLiteral("logActionTakeDeck");
        // Given both seats, each entry goes to the seat it matches best, so Bo and the bot each
        // get one.
        QCOMPARE(countLogKeyForPlayer(log, key, bo, {bo, bot}), 1);
        QCOMPARE(countLogKeyForPlayer(log, key, bot, {bo, bot}), 1);
        // Without another seat to prefer, a beginning of the name still counts.
        QCOMPARE(countLogKeyForPlayer(log, key, bot), 2);
    }

    void activationPayment_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<bool>("read");
        QTest::addColumn<int>("diamonds");
        QTest::addColumn<QString>("values");
        // The pearls come back sorted by value, so the input order 5, 3 reads as "3,5", with two
        // diamonds.
        QTest::newRow("pearls sorted by value")
            << QByteArray(
                   R"({"characterCardId": 7, "usedPearls": [{"id": 1, "value": 5}, {"id": 2, "value": 3}], "diamondsSpent": 2})")
            << true << 2 << "3,5";
        // A fractional id of 7.9 is accepted and read as 7, and a missing diamondsSpent reads as
        // 0.
        QTest::newRow("no diamonds given: 0")
            << QByteArray(R"({"characterCardId": 7.9, "usedPearls": []})") << true << 0 << "";
        // In these rows a missing id, a text id, a non-list usedPearls, a non-map pearl, a pearl
        // value of the wrong type and a text diamond count each reject the whole payment.
        QTest::newRow("no id") << QByteArray(R"({"usedPearls": []})") << false << 0 << "";
        QTest::newRow("id as text") << QByteArray(R"({"characterCardId": "7", "usedPearls": []})") << false
                                    << 0 << "";
        QTest::newRow("pearls not a list")
            << QByteArray(R"({"characterCardId": 7, "usedPearls": {}})") << false << 0 << "";
        QTest::newRow("a pearl that is not a map")
            << QByteArray(R"({"characterCardId": 7, "usedPearls": [3]})") << false << 0 << "";
        QTest::newRow("a pearl value of the wrong type")
            << QByteArray(R"({"characterCardId": 7, "usedPearls": [{"id": 1, "value": "5"}]})") << false << 0
            << "";
        QTest::newRow("diamonds as text")
            << QByteArray(R"({"characterCardId": 7, "usedPearls": [], "diamondsSpent": "1"})") << false << 0
            << "";
    }
    void activationPayment()
    {
        QFETCH(QByteArray, json);
        QFETCH(bool, read);
        QFETCH(int, diamonds);
        QFETCH(QString, values);
        // The result holds the card id as first and the payment as second, or nothing if the JSON
        // is rejected.
        const auto payment = readActivationPayment(QJsonDocument::fromJson(json).object());
        QCOMPARE(payment.has_value(), read);
        if (!payment)
            return;
        // Every accepted row uses card 7.
        QCOMPARE(payment->first, 7);
        QCOMPARE(payment->second.diamonds, diamonds);
        QStringList seen;
        for (const PearlPtr& p : payment->second.pearls)
            seen.append(QString::number(p->value));
        QCOMPARE(seen.join(QLatin1Char(',')), values);
    }
};

QTEST_GUILESS_MAIN(TestRoomDifferencePlanner)
#include "tst_room_difference_planner.moc"
