// The turn flow's decisions over one room: prompts due, end-of-turn steps, keys, the
// situations a sent request answered, target candidates, answer mappings, effect popups,
// the final-round notice and the result's order.

#include "app/turn_flow/turn_flow_rules.h"
#include "logic/turn_obligations.h"
#include "support/room_maps.h"

#include <QtTest>

using namespace turn_flow;
using namespace room_maps;

// Lets QTest carry whole rooms and seat lists as data columns, so each row can be built in its
// _data function and fetched by value with QFETCH.
Q_DECLARE_METATYPE(room_maps::Room)
Q_DECLARE_METATYPE(QList<room_maps::Seat>)

namespace {

// Blue-effect names put on activated cards through blue(); which of the three is present decides
// whether a redraw, a redraw-all or a swap prompt is due in the rows below.
const char* kRedrawAfter = "redrawAfterTurn";
const char* kRedrawAll = "redrawAllAtTurnEnd";
const char* kSwap = "swapBeforeFirstAction";

// Me (p1) with the turn, and Bo (p2) with one portal character.
Room myTurn(int actionsLeft, Seat me = {})
{
    // The id and the turn flag are forced here, so a caller's Seat only supplies hand, portal,
    // activated cards and usage flags; any id it sets is overwritten with p1.
    me.id = QStringLiteral("p1");
    me.current = true;
    Room room;
    // Bo's three pearls and single portal card are what the candidate and target-dialog rows rely
    // on: he can be stolen from, discarded from and given a second portal card.
    room.seats = {me, Seat{.id = "p2", .name = "Bo", .handCount = 3, .portal = {plain(21)}}};
    // Most end-of-turn rows pass 0 here; with 1 or more left, the redraw and hand-limit checks
    // give nothing, while a pending portal choice is still due mid-turn.
    room.turn.actionsLeft = actionsLeft;
    return room;
}

// A room in which a swap is due: three actions left, one card in my portal, the swap effect
// activated and a non-empty market. Each swap row below removes exactly one of these and expects
// no swap.
Room swapRoom()
{
    Room room = myTurn(3, Seat{.hand = handOf(2), .portal = {plain(5)}, .activated = {blue(6, kSwap)}});
    // One filled market slot is enough for a swap; the "empty market" row clears both slots to
    // turn it off.
    room.market = {plain(7), QJsonValue()};
    return room;
}

// Turns obligations into their names, keeping their order, so a failing QCOMPARE prints readable
// lists and rows also check that redraw comes before placement.
QStringList names(const QList<TurnObligation>& prompts)
{
    QStringList out;
    for (TurnObligation p : prompts)
        out << QString::fromLatin1(turnObligationName(p));
    return out;
}

// Every obligation in kPromptOrder is set explicitly, true only when its name is listed; a name
// that matches no obligation is silently ignored.
PromptFlags flagsFrom(const QStringList& set)
{
    PromptFlags flags;
    for (TurnObligation p : kPromptOrder)
        flags[p] = set.contains(QString::fromLatin1(turnObligationName(p)));
    return flags;
}

} // namespace

// Exercises the pure turn_flow rules over rooms decoded by read(), with no page or server; most
// tests are table-driven through a _data slot.
class TestTurnDecisions : public QObject {
    Q_OBJECT

private slots:
    void duePrompts_data();
    void duePrompts();
    void handLimitFlagIsLetGoWithinTheLimit();
    void endOfTurnCardHidden_data();
    void endOfTurnCardHidden();
    void endOfTurnStep_data();
    void endOfTurnStep();
    void keys();
    void emptyIdIsNoId();
    void signatureFollowsTheCondition_data();
    void signatureFollowsTheCondition();
    void candidates();
    void targetDialog_data();
    void targetDialog();
    void targetMaps();
    void activationCard_data();
    void activationCard();
    void earnsEffectPopup_data();
    void earnsEffectPopup();
    void popupQueueOverAGame();
    void popupBlocked_data();
    void popupBlocked();
    void finalRoundNotice_data();
    void finalRoundNotice();
    void result_data();
    void result();
};

// Columns: the room, the prompts the flow already has open, the key of a swap the player declined,
// and the prompts expected due, in order.
void TestTurnDecisions::duePrompts_data()
{
    QTest::addColumn<Room>("room");
    QTest::addColumn<QStringList>("flags");
    QTest::addColumn<QString>("declinedKey");
    QTest::addColumn<QStringList>("due");

    Room over = myTurn(0, Seat{.hand = handOf(7)});
    // Seven pearls with no actions left is over the limit of five, which
    // handLimitFlagIsLetGoWithinTheLimit pins down (six keeps the flag, five lets it go).
    QTest::newRow("seven pearls over five") << over << QStringList() << QString() << QStringList{"handLimit"};
    Room overEverything = myTurn(0, Seat{.hand = handOf(7), .activated = {blue(6, kRedrawAfter)}});
    overEverything.turn.pendingPortalChoice = true;
    // While over the hand limit, a due redraw and a pending placement both wait; only the discard
    // is raised.
    QTest::newRow("hand limit holds back redraw and placement")
        << overEverything << QStringList() << QString() << QStringList{"handLimit"};
    // Once the hand-limit prompt is open it is not raised again, and the redraw and placement stay
    // held back because the hand is still seven.
    QTest::newRow("hand-limit flag still set")
        << overEverything << QStringList{"handLimit"} << QString() << QStringList();
    // With both redraw effects active, only the redraw after the turn is asked for, never both.
    QTest::newRow("both redraw kinds: only the redraw after the turn")
        << myTurn(0, Seat{.hand = handOf(3), .activated = {blue(6, kRedrawAll), blue(7, kRedrawAfter)}})
        << QStringList() << QString() << QStringList{"redraw"};
    QTest::newRow("redraw all") << myTurn(0, Seat{.hand = handOf(3), .activated = {blue(6, kRedrawAll)}})
                                << QStringList() << QString() << QStringList{"redrawAll"};
    QTest::newRow("redraw used") << myTurn(0, Seat{.hand = handOf(3),
                                                   .activated = {blue(6, kRedrawAfter)},
                                                   .usedRedraw = true})
                                 << QStringList() << QString() << QStringList();
    // A redraw needs pearls to redraw: with an empty hand nothing is due even though the effect is
    // active.
    QTest::newRow("redraw with an empty hand") << myTurn(0, Seat{.activated = {blue(6, kRedrawAfter)}})
                                               << QStringList() << QString() << QStringList();
    QTest::newRow("redraw before the last action")
        << myTurn(1, Seat{.hand = handOf(3), .activated = {blue(6, kRedrawAfter)}}) << QStringList()
        << QString() << QStringList();
    // An open redraw prompt is not raised a second time.
    QTest::newRow("redraw flag set") << myTurn(0,
                                               Seat{.hand = handOf(3), .activated = {blue(6, kRedrawAfter)}})
                                     << QStringList{"redraw"} << QString() << QStringList();
    // Placement is due with two actions still left; unlike the redraw it does not wait for the
    // last action.
    Room choice = myTurn(2);
    choice.turn.pendingPortalChoice = true;
    QTest::newRow("placement choice mid-turn")
        << choice << QStringList() << QString() << QStringList{"portalPlacement"};
    Room pendingCard = myTurn(0);
    pendingCard.turn.pendingPortalCard = plain(40);
    QTest::newRow("placement of a pending card")
        << pendingCard << QStringList() << QString() << QStringList{"portalPlacement"};
    // Both due at once; the expected order puts the redraw before the placement.
    Room redrawAndPlace = myTurn(0, Seat{.hand = handOf(3), .activated = {blue(6, kRedrawAfter)}});
    redrawAndPlace.turn.pendingPortalChoice = true;
    QTest::newRow("redraw and placement together")
        << redrawAndPlace << QStringList() << QString() << QStringList{"redraw", "portalPlacement"};
    QTest::newRow("swap") << swapRoom() << QStringList() << QString() << QStringList{"swap"};
    // The declined key has the swapKey layout, room code, round and player; the rooms here are in
    // round one, so this decline matches and suppresses the swap.
    QTest::newRow("swap declined this round")
        << swapRoom() << QStringList() << QStringLiteral("ROOM1:1:p1") << QStringList();
    // A decline stored for round zero does not match this round's key, so the swap is asked again.
    QTest::newRow("swap declined in an earlier round")
        << swapRoom() << QStringList() << QStringLiteral("ROOM1:0:p1") << QStringList{"swap"};
    // An open hand-limit prompt does not hold back a swap, unlike the redraw and placement.
    QTest::newRow("swap beside a pending hand-limit discard")
        << swapRoom() << QStringList{"handLimit"} << QString() << QStringList{"swap"};
    Room acted = swapRoom();
    acted.seats[0].startedWithAction = true;
    QTest::newRow("swap after the turn began with an action")
        << acted << QStringList() << QString() << QStringList();
    Room noActions = swapRoom();
    noActions.turn.actionsLeft = 0;
    QTest::newRow("swap with no actions left") << noActions << QStringList() << QString() << QStringList();
    Room emptyMarket = swapRoom();
    emptyMarket.market = {QJsonValue(), QJsonValue()};
    QTest::newRow("swap with an empty market") << emptyMarket << QStringList() << QString() << QStringList();
    Room emptyPortal = swapRoom();
    emptyPortal.seats[0].portal = {};
    QTest::newRow("swap with an empty portal") << emptyPortal << QStringList() << QString() << QStringList();
    Room swapped = swapRoom();
    swapped.seats[0].usedSwap = true;
    QTest::newRow("swap used") << swapped << QStringList() << QString() << QStringList();
    // Seven pearls alone raise nothing when the turn is someone else's or the game is finished.
    Room notMine = myTurn(0, Seat{.hand = handOf(7)});
    notMine.seats[0].current = false;
    QTest::newRow("not my turn") << notMine << QStringList() << QString() << QStringList();
    Room finished = myTurn(0, Seat{.hand = handOf(7)});
    finished.phase = QStringLiteral("finished");
    QTest::newRow("finished game") << finished << QStringList() << QString() << QStringList();
}

void TestTurnDecisions::duePrompts()
{
    QFETCH(Room, room);
    QFETCH(QStringList, flags);
    QFETCH(QString, declinedKey);
    QFETCH(QStringList, due);
    // An empty declinedKey column means no decline at all, passed as nullopt, rather than a
    // decline with an empty key.
    const std::optional<QString> declined =
        declinedKey.isEmpty() ? std::nullopt : std::optional<QString>(declinedKey);
    QCOMPARE(names(turn_flow::duePrompts(*read(room), flagsFrom(flags), declined)), due);
}

void TestTurnDecisions::handLimitFlagIsLetGoWithinTheLimit()
{
    // Six pearls keep the hand-limit flag and five release it, so the limit is five and a hand at
    // the limit counts as within it.
    QVERIFY(!releasesHandLimitFlag(*read(myTurn(0, Seat{.hand = handOf(6)}))));
    QVERIFY(releasesHandLimitFlag(*read(myTurn(0, Seat{.hand = handOf(5)}))));
    // A spectator has no hand to judge.
    QVERIFY(!releasesHandLimitFlag(*read(myTurn(0, Seat{.hand = handOf(2)}), QStringLiteral("zz"))));
}

// Only the prompts that must end before the turn can end (hand limit, redraw, redraw all) hide the
// end-of-turn card.
void TestTurnDecisions::endOfTurnCardHidden_data()
{
    QTest::addColumn<QStringList>("flags");
    QTest::addColumn<bool>("hidden");
    QTest::newRow("nothing in progress") << QStringList() << false;
    QTest::newRow("hand limit") << QStringList{"handLimit"} << true;
    QTest::newRow("redraw") << QStringList{"redraw"} << true;
    QTest::newRow("redraw all") << QStringList{"redrawAll"} << true;
    // The card's own press opens the placement; a swap happens before the turn's end.
    QTest::newRow("placement") << QStringList{"portalPlacement"} << false;
    QTest::newRow("swap") << QStringList{"swap"} << false;
}

void TestTurnDecisions::endOfTurnCardHidden()
{
    QFETCH(QStringList, flags);
    QFETCH(bool, hidden);
    QCOMPARE(hidesEndOfTurnCard(flagsFrom(flags)), hidden);
}

// The step column holds an obligation name, "endTurn" when the turn can simply end, or "nothing"
// when no end-of-turn step applies at all.
void TestTurnDecisions::endOfTurnStep_data()
{
    QTest::addColumn<Room>("room");
    QTest::addColumn<QString>("step");
    Room lobby = myTurn(0, Seat{.hand = handOf(7)});
    lobby.phase = QStringLiteral("lobby");
    QTest::newRow("lobby") << lobby << "nothing";
    QTest::newRow("an action left") << myTurn(1, Seat{.hand = handOf(7)}) << "nothing";
    Room other = myTurn(0);
    other.seats[0].current = false;
    QTest::newRow("another player's turn") << other << "nothing";
    // Over the limit with a redraw active, the hand-limit discard comes first.
    QTest::newRow("over the limit before a redraw")
        << myTurn(0, Seat{.hand = handOf(7), .activated = {blue(6, kRedrawAfter)}}) << "handLimit";
    QTest::newRow("redraw after the turn")
        << myTurn(0, Seat{.hand = handOf(2), .activated = {blue(6, kRedrawAll), blue(7, kRedrawAfter)}})
        << "redraw";
    QTest::newRow("redraw all") << myTurn(0, Seat{.hand = handOf(2), .activated = {blue(6, kRedrawAll)}})
                                << "redrawAll";
    // The only redraw already used, so nothing is left and the turn can end.
    QTest::newRow("redraw used") << myTurn(0, Seat{.hand = handOf(2),
                                                   .activated = {blue(6, kRedrawAll)},
                                                   .usedRedraw = true})
                                 << "endTurn";
    Room place = myTurn(0);
    place.turn.pendingPortalChoice = true;
    QTest::newRow("placement") << place << "portalPlacement";
    // Five pearls sit at the limit, not over it, so the next step is ending the turn.
    QTest::newRow("nothing left") << myTurn(0, Seat{.hand = handOf(5)}) << "endTurn";
}

void TestTurnDecisions::endOfTurnStep()
{
    QFETCH(Room, room);
    QFETCH(QString, step);
    const RoomPtr r = read(room);
    const std::optional<TurnObligation> got = turn_flow::endOfTurnStep(*r);
    QCOMPARE(got ? QString::fromLatin1(turnObligationName(*got)) : QStringLiteral("nothing"), step);
    // needsEndOfTurnResolution must agree with endOfTurnStep: true for a real obligation, false
    // both when nothing applies and when only ending the turn is left. players[0] is p1, the first
    // seat.
    const bool obligation = step != QLatin1String("nothing") && step != QLatin1String("endTurn");
    QCOMPARE(::needsEndOfTurnResolution(*r->players[0], *r), obligation);
}

void TestTurnDecisions::keys()
{
    // Two reads of the same room differing only in actions left; a uses two, b one.
    Room room = myTurn(2);
    const RoomPtr a = read(room);
    room.turn.actionsLeft = 1;
    const RoomPtr b = read(room);
    // turnKey is room code, turn player, round and actions left; autoEndKey drops the actions, so
    // one automatic end is sent per turn however many actions are spent.
    QCOMPARE(turnKey(a.get()), QStringLiteral("ROOM1:p1:1:2"));
    QCOMPARE(autoEndKey(*a), QStringLiteral("ROOM1:p1:1"));
    // Actions going from 2 to 1 change the turn key but not the automatic-end key.
    QVERIFY(turnKey(a.get()) != turnKey(b.get()));
    QCOMPARE(autoEndKey(*a), autoEndKey(*b));
    // No room gives an empty turn key.
    QVERIFY(turnKey(nullptr).isEmpty());
    room.turn.round = 2;
    // A new round gives a new automatic-end key, so the next turn can end automatically again.
    QVERIFY(autoEndKey(*read(room)) != autoEndKey(*b));
    // swapKey orders round before player, the layout the declinedKey rows in duePrompts_data use.
    QCOMPARE(swapKey(*read(room)), QStringLiteral("ROOM1:2:p1"));
    // A spectator has no seat: a fixed part stands for it.
    const QString spectatorSwap = swapKey(*read(room, QStringLiteral("zz")));
    QVERIFY(spectatorSwap.startsWith(QStringLiteral("ROOM1:2:")));
    QVERIFY(spectatorSwap != QStringLiteral("ROOM1:2:"));
}

void TestTurnDecisions::emptyIdIsNoId()
{
    // An absent turn player and an empty id both name nobody: the same key, so a server
    // that sends one and then the other has not moved the turn on (no prompt reopened, no
    // second automatic end). Neither equals a real id.
    Room noPlayer = myTurn(2);
    // reset() leaves no turn player at all, while the next room sets an empty string; both must
    // read as the same nobody.
    noPlayer.turn.playerId.reset();
    Room emptyPlayer = myTurn(2);
    emptyPlayer.turn.playerId = QString();
    const RoomPtr none = read(noPlayer);
    const RoomPtr empty = read(emptyPlayer);
    QCOMPARE(turnKey(empty.get()), turnKey(none.get()));
    QCOMPARE(autoEndKey(*empty), autoEndKey(*none));
    QCOMPARE(obligationSignature(TurnObligation::EndTurn, *empty),
             obligationSignature(TurnObligation::EndTurn, *none));
    // The nobody part also differs from p1's key, and it is not empty between separators, so no
    // doubled colon appears.
    QVERIFY(turnKey(none.get()) != turnKey(read(myTurn(2)).get()));
    QVERIFY(!turnKey(none.get()).contains(QStringLiteral("::")));
}

void TestTurnDecisions::signatureFollowsTheCondition_data()
{
    QTest::addColumn<int>("obligation");
    QTest::addColumn<Room>("changed");
    QTest::addColumn<bool>("same");
    // Must match the base built in signatureFollowsTheCondition; each row changes one thing and
    // states whether that obligation's signature should stay equal.
    const Room base = myTurn(0, Seat{.hand = handOf(7), .activated = {blue(6, kRedrawAfter)}});
    Room chat = base;
    chat.chat = {QJsonObject{{"playerId", "p2"}, {"name", "Bo"}, {"text", "hi"}}};
    // A chat line is not part of any obligation's condition, so a server resending the room with
    // chat does not reopen a prompt.
    QTest::newRow("hand limit, a chat line") << int(TurnObligation::HandLimit) << chat << true;
    Room fewer = base;
    fewer.seats[0].hand = handOf(6);
    // Six pearls instead of seven changes the hand-limit condition, so its signature differs.
    QTest::newRow("hand limit, a pearl fewer") << int(TurnObligation::HandLimit) << fewer << false;
    QTest::newRow("redraw, a chat line") << int(TurnObligation::Redraw) << chat << true;
    Room used = base;
    used.seats[0].usedRedraw = true;
    QTest::newRow("redraw, used") << int(TurnObligation::Redraw) << used << false;
    // Built from the chat room so the round is the only relevant change; the end-turn signature
    // follows the round.
    Room nextTurn = chat;
    nextTurn.turn.round = 2;
    QTest::newRow("end turn, next round") << int(TurnObligation::EndTurn) << nextTurn << false;
    QTest::newRow("end turn, a chat line") << int(TurnObligation::EndTurn) << chat << true;
    Room portal = base;
    // Filling Bo's portal to two changes who can take a placed card, so the placement signature
    // changes.
    portal.seats[1].portal = {plain(21), plain(22)};
    QTest::newRow("placement, an opponent's portal")
        << int(TurnObligation::PortalPlacement) << portal << false;
    Room market = base;
    market.market = {plain(8)};
    QTest::newRow("swap, the market") << int(TurnObligation::Swap) << market << false;
}

void TestTurnDecisions::signatureFollowsTheCondition()
{
    QFETCH(int, obligation);
    QFETCH(Room, changed);
    QFETCH(bool, same);
    const Room base = myTurn(0, Seat{.hand = handOf(7), .activated = {blue(6, kRedrawAfter)}});
    const auto o = TurnObligation(obligation);
    // Compares the two signatures for equality rather than their text, so only sameness is fixed,
    // not their format.
    QCOMPARE(obligationSignature(o, *read(base)) == obligationSignature(o, *read(changed)), same);
}

void TestTurnDecisions::candidates()
{
    // Seats: p2 Bo with three pearls and one portal card; p3 Cy with no pearls and two portal
    // cards; p4 Di with two pearls and an empty portal.
    Room room = myTurn(0, Seat{.hand = handOf(1), .portal = {plain(1)}});
    room.seats << Seat{.id = "p3", .name = "Cy", .handCount = 0, .portal = {plain(31), plain(32)}}
               << Seat{.id = "p4", .name = "Di", .handCount = 2};
    const RoomPtr r = read(room);
    const auto ids = [](const QList<PlayerPtr>& players) {
        QStringList out;
        for (const PlayerPtr& p : players)
            out << p->id;
        return out;
    };
    // Every seat but mine, in seat order.
    QCOMPARE(ids(opponentsOf(*r)), (QStringList{"p2", "p3", "p4"}));
    // Cy's two portal cards exclude him from placement; the same two-card portal counts as full in
    // targetDialog_data.
    QCOMPARE(ids(placementCandidates(*r)), (QStringList{"p2", "p4"}));
    // Only opponents with a portal card can lose one, so Di is left out.
    QCOMPARE(ids(discardCandidates(*r)), (QStringList{"p2", "p3"}));
    // Only opponents with pearls can be stolen from, so Cy with none is left out.
    QCOMPARE(ids(stealCandidates(*r)), (QStringList{"p2", "p4"}));
}

void TestTurnDecisions::targetDialog_data()
{
    // Columns: the card's red effect name, the room, and the expected dialog; None when no
    // opponent qualifies or the effect needs no target.
    QTest::addColumn<QString>("red");
    QTest::addColumn<Room>("room");
    QTest::addColumn<int>("dialog");
    const Room base = myTurn(2); // Bo: one portal character, three pearls
    QTest::newRow("discard") << "discardOpponentPortalCharacter" << base << int(TargetDialog::Discard);
    QTest::newRow("give") << "giveOpponentPortalCharacter" << base << int(TargetDialog::GiveToPortal);
    QTest::newRow("steal") << "peekOpponentHand" << base << int(TargetDialog::Steal);
    // Bo stripped of his portal and pearls, so discard and steal have no target.
    Room bare = base;
    bare.seats[1].portal = {};
    bare.seats[1].handCount = 0;
    QTest::newRow("discard, no opponent portal")
        << "discardOpponentPortalCharacter" << bare << int(TargetDialog::None);
    QTest::newRow("steal, no opponent pearl") << "peekOpponentHand" << bare << int(TargetDialog::None);
    Room full = base;
    full.seats[1].portal = {plain(21), plain(22)};
    QTest::newRow("give, every portal full")
        << "giveOpponentPortalCharacter" << full << int(TargetDialog::None);
    // The reclaim effect and a card without a red effect open no target dialog.
    QTest::newRow("reclaim") << "reclaimPearl" << base << int(TargetDialog::None);
    QTest::newRow("none") << QString() << base << int(TargetDialog::None);
}

void TestTurnDecisions::targetDialog()
{
    QFETCH(QString, red);
    QFETCH(Room, room);
    QFETCH(int, dialog);
    Card spec;
    // The red field is left unset for the empty row, so that row tests a card with no red effect
    // at all.
    if (!red.isEmpty())
        spec.red = red;
    const CharacterPtr card = CharacterCard::fromMap(room_maps::card(spec));
    QCOMPARE(int(targetDialogFor(*card, *read(room))), dialog);
}

void TestTurnDecisions::targetMaps()
{
    // Each answer struct becomes the JSON target sent with the request; keys are compared as
    // objects, so their order does not matter.
    QCOMPARE(discardTarget(PortalDiscardChoice{.playerId = "p3", .portalIndex = 1}),
             (QJsonObject{{"playerId", "p3"}, {"portalIndex", 1}}));
    QCOMPARE(giveToPortalTarget(PortalPlacementChoice{.playerId = "p2", .source = "deck"}),
             (QJsonObject{{"source", "deck"}, {"playerId", "p2"}}));
    QCOMPARE(giveToPortalTarget(PortalPlacementChoice{.playerId = "p2", .source = "market", .index = 1}),
             (QJsonObject{{"source", "market"}, {"playerId", "p2"}, {"index", 1}}));
    // A slot is sent only with the dialog's choice of one.
    QVERIFY(!giveToPortalTarget(PortalPlacementChoice{.playerId = "p2", .source = "deck"}).contains("index"));
    QCOMPARE(stealTarget(PearlStealChoice{.playerId = "p2", .pearlId = 31}),
             (QJsonObject{{"playerId", "p2"}, {"pearlId", 31}}));
}

void TestTurnDecisions::activationCard_data()
{
    // The index is into my portal (cards 1 and 2) or, with a target id, into that player's portal
    // (Bo holds card 21); 0 as cardId means no card.
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("me");
    QTest::addColumn<int>("cardId");
    QTest::newRow("mine") << 1 << QString() << "p1" << 2;
    // A negative index, an index past the portal, an unknown seat and a spectator all give no card
    // rather than a wrong one.
    QTest::newRow("negative") << -1 << QString() << "p1" << 0;
    QTest::newRow("past my portal") << 2 << QString() << "p1" << 0;
    QTest::newRow("an opponent's face-down card") << 0 << "p2"
                                                  << "p1" << 21;
    QTest::newRow("past the opponent's portal") << 1 << "p2"
                                                << "p1" << 0;
    QTest::newRow("unknown seat") << 0 << "p9"
                                  << "p1" << 0;
    QTest::newRow("spectator") << 0 << QString() << "zz" << 0;
}

void TestTurnDecisions::activationCard()
{
    QFETCH(int, index);
    QFETCH(QString, target);
    QFETCH(QString, me);
    QFETCH(int, cardId);
    const RoomPtr room = read(myTurn(3, Seat{.portal = {plain(1), plain(2)}}), me);
    const CharacterPtr card = turn_flow::activationCard(
        *room, index, target.isEmpty() ? std::nullopt : std::optional<QString>(target));
    QCOMPARE(card ? card->id : 0, cardId);
}

void TestTurnDecisions::earnsEffectPopup_data()
{
    QTest::addColumn<QJsonObject>("card");
    QTest::addColumn<bool>("finalRound");
    QTest::addColumn<bool>("setting");
    QTest::addColumn<bool>("earns");
    // Blue effects and a wild pearl alone earn a popup; a red effect beside the blue, the special
    // willOWisp, a pending final round or the setting switched off each withhold it.
    QTest::newRow("blue") << blue(1, "onesAsEights") << false << true << true;
    QTest::newRow("wild pearl alone")
        << card({.wild = QJsonObject{{"type", "any"}}}) << false << true << true;
    QTest::newRow("red and blue") << card({.blue = "onesAsEights", .red = "reclaimPearl"}) << false << true
                                  << false;
    QTest::newRow("neither") << plain(1) << false << true << false;
    QTest::newRow("will-o-wisp") << card({.blue = "onesAsEights", .special = "willOWisp"}) << false << true
                                 << false;
    QTest::newRow("final round pending") << blue(1, "onesAsEights") << true << true << false;
    QTest::newRow("setting off") << blue(1, "onesAsEights") << false << false << false;
}

void TestTurnDecisions::earnsEffectPopup()
{
    QFETCH(QJsonObject, card);
    QFETCH(bool, finalRound);
    QFETCH(bool, setting);
    QFETCH(bool, earns);
    QCOMPARE(turn_flow::earnsEffectPopup(*CharacterCard::fromMap(card), finalRound, setting), earns);
}

void TestTurnDecisions::popupQueueOverAGame()
{
    // Reads the queued card ids in queue order.
    const auto ids = [](const PopupBook& book) {
        QList<int> out;
        for (const CharacterPtr& c : book.queue)
            out << c->id;
        return out;
    };
    const std::optional<QString> playing = QStringLiteral("playing");
    // Rejoining a running game: what is there counts as seen.
    PopupBook book = enqueuePopups({}, read(myTurn(2, Seat{.activated = {blue(1, "onesAsEights")}})).get(),
                                   std::nullopt, true);
    QVERIFY(book.queue.isEmpty());
    QVERIFY(book.seen.contains(1));
    // Two new lasting effects, one red: the two blue ones queue in activation order.
    const RoomPtr later =
        read(myTurn(1, Seat{.activated = {blue(1, "onesAsEights"), blue(3, "redrawAfterTurn"),
                                          card({.id = 4, .blue = "x", .red = "reclaimPearl"}),
                                          blue(2, "onesAsEights")}}));
    book = enqueuePopups(book, later.get(), playing, true);
    // Card 1 was already seen and card 4 carries a red effect, so only 3 and 2 queue, in the order
    // they were activated, not by id.
    QCOMPARE(ids(book), (QList<int>{3, 2}));
    // The same room again queues nothing twice.
    book = enqueuePopups(book, later.get(), playing, true);
    QCOMPARE(ids(book), (QList<int>{3, 2}));
    // A spectator's view leaves the book alone.
    const PopupBook watched = enqueuePopups(book, read(myTurn(1), QStringLiteral("zz")).get(), playing, true);
    QCOMPARE(ids(watched), (QList<int>{3, 2}));
    QCOMPARE(watched.seen, book.seen);
    // The end of the game forgets everything.
    Room finished = myTurn(1);
    finished.phase = QStringLiteral("finished");
    book = enqueuePopups(book, read(finished).get(), playing, true);
    QVERIFY(book.queue.isEmpty() && book.seen.isEmpty());
    // No room at all leaves an empty queue, even from a book that had queued cards.
    QVERIFY(enqueuePopups(watched, nullptr, playing, true).queue.isEmpty());
}

void TestTurnDecisions::popupBlocked_data()
{
    // The result column says whether the result dialog is showing; blocked is whether an effect
    // popup must wait.
    QTest::addColumn<Room>("room");
    QTest::addColumn<QString>("me");
    QTest::addColumn<QStringList>("flags");
    QTest::addColumn<bool>("result");
    QTest::addColumn<bool>("blocked");
    QTest::newRow("free") << myTurn(2) << "p1" << QStringList() << false << false;
    QTest::newRow("spectator") << myTurn(2) << "zz" << QStringList() << false << true;
    Room lobby = myTurn(2);
    lobby.phase = QStringLiteral("lobby");
    QTest::newRow("lobby") << lobby << "p1" << QStringList() << false << true;
    QTest::newRow("swap prompt") << myTurn(2) << "p1" << QStringList{"swap"} << false << true;
    QTest::newRow("hand-limit prompt") << myTurn(2) << "p1" << QStringList{"handLimit"} << false << true;
    QTest::newRow("result") << myTurn(2) << "p1" << QStringList() << true << true;
    // Six pearls with no actions left is an end of turn still to resolve, which blocks the popup;
    // five pearls at the limit does not.
    QTest::newRow("unresolved end of turn")
        << myTurn(0, Seat{.hand = handOf(6)}) << "p1" << QStringList() << false << true;
    QTest::newRow("resolved end of turn")
        << myTurn(0, Seat{.hand = handOf(5)}) << "p1" << QStringList() << false << false;
}

void TestTurnDecisions::popupBlocked()
{
    QFETCH(Room, room);
    QFETCH(QString, me);
    QFETCH(QStringList, flags);
    QFETCH(bool, result);
    QFETCH(bool, blocked);
    QCOMPARE(turn_flow::popupBlocked(read(room, me).get(), flagsFrom(flags), result), blocked);
    // No room always blocks.
    QVERIFY(turn_flow::popupBlocked(nullptr, {}, false));
}

void TestTurnDecisions::finalRoundNotice_data()
{
    // Columns: the game log, whose turn it is, the viewer, and the name and turns left the
    // final-round notice should show (-1 for none).
    QTest::addColumn<QJsonArray>("log");
    QTest::addColumn<int>("currentIndex");
    QTest::addColumn<QString>("me");
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("turnsLeft");
    // logWinner12pts entries give the notice its name from params.name; other log keys are
    // ignored.
    const QJsonObject winner{{"key", "logWinner12pts"}, {"params", QJsonObject{{"name", "Bo"}}}};
    const QJsonObject nameless{{"key", "logWinner12pts"}, {"params", QJsonObject{}}};
    const QJsonObject other{{"key", "logActionTakeDeck"}, {"params", QJsonObject{{"name", "Cy"}}}};
    // Bo is named by the log; p2 is the viewer while p1 holds the turn, and two turns remain.
    QTest::newRow("log names the player, seated after") << QJsonArray{other, winner} << 0 << "p2"
                                                        << "Bo" << 2;
    // A nameless entry comes before one naming Bo, yet the notice names Cy, the seat with the top
    // score of 13.
    QTest::newRow("entry without a name: the scores") << QJsonArray{nameless, winner} << 1 << "p2"
                                                      << "Cy" << 1;
    // No winner entry: the name comes from the scores; the viewer p1 is seated before Cy, whose
    // turn it is, and one turn remains.
    QTest::newRow("no entry: the scores, seated before") << QJsonArray{other} << 2 << "p1"
                                                         << "Cy" << 1;
    // A spectator gets the name but no count of turns left.
    QTest::newRow("spectator") << QJsonArray{winner} << 0 << "zz"
                               << "Bo" << -1;
}

void TestTurnDecisions::finalRoundNotice()
{
    QFETCH(QJsonArray, log);
    QFETCH(int, currentIndex);
    QFETCH(QString, me);
    QFETCH(QString, name);
    QFETCH(int, turnsLeft);
    Room room = myTurn(2);
    // Cy's 13 points are the only score set, so the score fallback in the rows above finds him.
    room.seats << Seat{.id = "p3", .name = "Cy", .score = 13};
    room.log = log;
    room.turn.currentIndex = currentIndex;
    const FinalRoundInfo notice = turn_flow::finalRoundNotice(*read(room, me), me);
    QCOMPARE(notice.name.value_or(QString()), name);
    QCOMPARE(notice.turnsLeft.value_or(-1), turnsLeft);
    Room nobody = myTurn(2);
    // myTurn alone sets no score and no log, so nobody is named.
    QVERIFY(!turn_flow::finalRoundNotice(*read(nobody), QStringLiteral("p1")).name);
}

void TestTurnDecisions::result_data()
{
    QTest::addColumn<QList<Seat>>("seats");
    QTest::addColumn<QString>("me");
    QTest::addColumn<bool>("spectator");
    QTest::addColumn<int>("sound");
    QTest::addColumn<int>("difference");
    QTest::addColumn<QString>("names");
    // Equal score and diamonds: the larger hand wins, counted by handCount, since this
    // client sees no opponent's hand list.
    QTest::newRow("hand count breaks the tie")
        << QList<Seat>{Seat{.id = "p1", .name = "Ana", .hand = handOf(2), .score = 12, .diamonds = 1},
                       Seat{.id = "p2", .name = "Bo", .handCount = 4, .score = 12, .diamonds = 1}}
        << "p1" << false << int(ResultSound::Lost) << 0 << "Bo";
    // Equal scores: two diamonds beat one, and Bo's six pearls never come into it; the difference
    // is 0.
    QTest::newRow("diamonds before hands")
        << QList<Seat>{Seat{.id = "p1", .name = "Ana", .handCount = 0, .score = 12, .diamonds = 2},
                       Seat{.id = "p2", .name = "Bo", .handCount = 6, .score = 12, .diamonds = 1}}
        << "p1" << false << int(ResultSound::Win) << 0 << "Bo";
    QTest::newRow("equal everything: the earlier seat")
        << QList<Seat>{Seat{.id = "p2", .name = "Bo", .handCount = 2, .score = 9},
                       Seat{.id = "p1", .name = "Ana", .handCount = 2, .score = 9}}
        << "p1" << false << int(ResultSound::Lost) << 0 << "Bo";
    QTest::newRow("two bots, trailing")
        << QList<Seat>{Seat{.id = "p1", .name = "Ana", .score = 8},
                       Seat{.id = "b1", .name = "Bot A", .score = 12, .bot = true},
                       Seat{.id = "b2", .name = "Bot B", .score = 5, .bot = true}}
        << "p1" << false << int(ResultSound::Lost) << -1 << "Bot A, Bot B";
    // A spectator gets no sound, no opponents and no score difference.
    QTest::newRow("spectator") << QList<Seat>{Seat{.id = "p1", .score = 3}, Seat{.id = "p2", .score = 9}}
                               << "zz" << true << int(ResultSound::None) << 0 << QString();
    QTest::newRow("alone") << QList<Seat>{Seat{.id = "p1", .score = 3}} << "p1" << false
                           << int(ResultSound::Win) << 0 << QString();
}

void TestTurnDecisions::result()
{
    QFETCH(QList<Seat>, seats);
    QFETCH(QString, me);
    QFETCH(bool, spectator);
    QFETCH(int, sound);
    QFETCH(int, difference);
    QFETCH(QString, names);
    Room room;
    room.phase = QStringLiteral("finished");
    room.seats = seats;
    // Marks the room as watched besides reading it for the unseated viewer zz.
    room.spectator = spectator;
    const ResultPresentation got = resultPresentation(*read(room, me));
    QCOMPARE(int(got.sound), sound);
    QCOMPARE(got.opponentNames, names);
    // A score difference exists exactly when there are opponents to name.
    QCOMPARE(got.scoreDifference.has_value(), !names.isEmpty());
    QCOMPARE(got.scoreDifference.value_or(0), difference);
}

// A GUI-less main: the rules need no widgets or event loop.
QTEST_GUILESS_MAIN(TestTurnDecisions)
#include "tst_turn_decisions.moc"
