// What the board lets the local player do, the banner and actions texts, and the
// starting-player marks.

#include "table_fixtures.h"
#include "widgets/table/turn_rules.h"

#include <QtTest>

using namespace table_test;

namespace {

// Ability keys set on fixture character cards. The lamp rows show that kExtra adds a lamp for the
// turn player's seat, and the peek rows show that kPeek is what the peek rule looks for.
const QString kExtra = QStringLiteral("extraActionEveryTurn");
const QString kPeek = QStringLiteral("peekCharacterDeck");

// The returned localization is dereferenced by every caller without a check, so each code passed
// here (en, ko, ja, zh) has to resolve.
AppLocalizationsPtr lang(const char* code)
{
    return lookupAppLocalizations(QString::fromLatin1(code));
}

} // namespace

class TurnRulesTest : public QObject {
    Q_OBJECT

private slots:
    // Each row pairs a board state and the local flags with the expected myTurn and canAct. In
    // these rows, canAct is true only when myTurn holds, an action is left, no deck take is in
    // flight and no peek is pending. A finished phase clears myTurn even though p1 is still named
    // as turn player.
    void turnValues_data()
    {
        QTest::addColumn<QString>("phase");
        QTest::addColumn<QString>("turnPlayer");
        QTest::addColumn<int>("actionsLeft");
        QTest::addColumn<bool>("spectator");
        QTest::addColumn<bool>("deckBusy");
        QTest::addColumn<bool>("peekPending");
        QTest::addColumn<bool>("myTurn");
        QTest::addColumn<bool>("canAct");
        // Worked case: phase playing, turn player p1, 3 actions and no flags give myTurn and
        // canAct both true. The next row keeps everything but drops actions to 0, which leaves
        // myTurn true and canAct false.
        QTest::newRow("my turn") << "playing"
                                 << "p1" << 3 << false << false << false << true << true;
        QTest::newRow("no action left") << "playing"
                                        << "p1" << 0 << false << false << false << true << false;
        QTest::newRow("deck take just sent") << "playing"
                                             << "p1" << 2 << false << true << false << true << false;
        QTest::newRow("peek pending") << "playing"
                                      << "p1" << 2 << false << false << true << true << false;
        QTest::newRow("another player's turn") << "playing"
                                               << "p2" << 3 << false << false << false << false << false;
        // A spectator is handed the host's seat: even on the host's turn it is not his.
        QTest::newRow("spectator on the host's turn")
            << "playing"
            << "p1" << 3 << true << false << false << false << false;
        QTest::newRow("finished game") << "finished"
                                       << "p1" << 3 << false << false << false << false << false;
    }
    void turnValues()
    {
        QFETCH(QString, phase);
        QFETCH(QString, turnPlayer);
        QFETCH(int, actionsLeft);
        QFETCH(bool, spectator);
        QFETCH(bool, deckBusy);
        QFETCH(bool, peekPending);
        QFETCH(bool, myTurn);
        QFETCH(bool, canAct);
        // runningGame(2) seats p1 and p2. The row's phase, turn player and action count must be
        // written to the fixture before build(), because the checks read only the built room.
        Room fixture = runningGame(2);
        fixture.phase = phase;
        fixture.turnPlayer = turnPlayer;
        fixture.actionsLeft = actionsLeft;
        const RoomPtr room = fixture.build();
        // The flag struct takes spectator, peekPending, deckBusy in that order, which is not the
        // column order above.
        const TurnValues v = ::turnValues(*room, seatOf(room, "p1"), {spectator, peekPending, deckBusy});
        QCOMPARE(v.myTurn, myTurn);
        QCOMPARE(v.canAct, canAct);
        // actionsRemain depends only on actionsLeft > 0, so it stays true for the spectator, deck
        // and peek rows where canAct is false.
        QCOMPARE(v.actionsRemain, actionsLeft > 0);
        // An absent turn player compares as an empty QString.
        QCOMPARE(v.turnPlayer ? v.turnPlayer->id : QString(), turnPlayer);
    }

    // The expected lamp count starts at 3 and rises to actionsLeft when that is larger. Only the
    // turn player's own extra-action card adds one: 1 action plus the card gives 4, and 5 actions
    // give 5. A missing turn player still shows 3.
    void lamps_data()
    {
        QTest::addColumn<int>("actionsLeft");
        QTest::addColumn<bool>("turnPlayerHasExtra");
        QTest::addColumn<bool>("otherHasExtra");
        QTest::addColumn<bool>("noTurnPlayer");
        QTest::addColumn<int>("lamps");
        QTest::newRow("plain") << 2 << false << false << false << 3;
        QTest::newRow("none left") << 0 << false << false << false << 3;
        QTest::newRow("extra action card") << 1 << true << false << false << 4;
        QTest::newRow("another seat's card does not count") << 1 << false << true << false << 3;
        QTest::newRow("more actions than lamps") << 5 << false << false << false << 5;
        QTest::newRow("no turn player") << 0 << false << false << true << 3;
    }
    void lamps()
    {
        QFETCH(int, actionsLeft);
        QFETCH(bool, turnPlayerHasExtra);
        QFETCH(bool, otherHasExtra);
        QFETCH(bool, noTurnPlayer);
        QFETCH(int, lamps);
        Room fixture = runningGame(2);
        fixture.actionsLeft = actionsLeft;
        // This row relies on runningGame making p1 the turn player, since the test never sets
        // turnPlayer.
        if (turnPlayerHasExtra)
            fixture.seat("p1").activated = {character(7, kExtra)};
        if (otherHasExtra)
            fixture.seat("p2").activated = {character(8, kExtra)};
        // turnPlayer is optional, and resetting it leaves the room with nobody's turn.
        if (noTurnPlayer)
            fixture.turnPlayer.reset();
        QCOMPARE(lampCount(*fixture.build()), lamps);
    }

    // mayPeek needs the peek card, a turn that did not start with an action, no peek used yet, and
    // at least one action left. Unlike canAct, a pending peek does not turn it off.
    void peekRule_data()
    {
        QTest::addColumn<bool>("hasCard");
        QTest::addColumn<bool>("startedWithAction");
        QTest::addColumn<bool>("usedPeek");
        QTest::addColumn<int>("actionsLeft");
        QTest::addColumn<bool>("peekPending");
        QTest::addColumn<bool>("mayPeek");
        QTest::newRow("may peek") << true << false << false << 3 << false << true;
        QTest::newRow("no peek card") << false << false << false << 3 << false << false;
        QTest::newRow("turn started with an action") << true << true << false << 3 << false << false;
        QTest::newRow("already peeked") << true << false << true << 3 << false << false;
        QTest::newRow("no action left") << true << false << false << 0 << false << false;
        // The peek button stays while a peek is pending; only the other takes stop.
        QTest::newRow("peek pending") << true << false << false << 3 << true << true;
    }
    void peekRule()
    {
        QFETCH(bool, hasCard);
        QFETCH(bool, startedWithAction);
        QFETCH(bool, usedPeek);
        QFETCH(int, actionsLeft);
        QFETCH(bool, peekPending);
        QFETCH(bool, mayPeek);
        Room fixture = runningGame(2);
        fixture.actionsLeft = actionsLeft;
        Seat& me = fixture.seat("p1");
        if (hasCard)
            me.activated = {character(9, kPeek)};
        me.startedWithAction = startedWithAction;
        me.usedPeek = usedPeek;
        const RoomPtr room = fixture.build();
        // Spectator and deckBusy are false here, so only the card, seat history, action count and
        // pending peek vary.
        QCOMPARE(::turnValues(*room, seatOf(room, "p1"), {false, peekPending, false}).mayPeek, mayPeek);
    }

    // The market predicates take only a TurnValues, so these rows build one by hand rather than a
    // room.
    void marketTaps_data()
    {
        QTest::addColumn<bool>("canAct");
        QTest::addColumn<bool>("filled");
        QTest::addColumn<bool>("hidden");
        QTest::addColumn<bool>("pearlTakes");
        QTest::addColumn<bool>("characterTakes");
        QTest::newRow("filled slot") << true << true << false << true << true;
        QTest::newRow("empty slot") << true << false << false << false << false;
        // A pearl slot hidden by a flight still takes a tap; a character slot does not.
        QTest::newRow("slot hidden by a flight") << true << true << true << true << false;
        QTest::newRow("hidden and empty") << true << false << true << false << false;
        QTest::newRow("cannot act") << false << true << false << false << false;
    }
    void marketTaps()
    {
        QFETCH(bool, canAct);
        QFETCH(bool, filled);
        QFETCH(bool, hidden);
        QFETCH(bool, pearlTakes);
        QFETCH(bool, characterTakes);
        // canAct feeds both actionsRemain and canAct, so the "cannot act" row also means no
        // actions remain.
        TurnValues v;
        v.myTurn = true;
        v.actionsRemain = canAct;
        v.canAct = canAct;
        // pearlSlot takes no hidden argument, which is why a hidden, filled pearl slot still
        // accepts a tap while the character slot refuses it.
        QCOMPARE(MarketTaps::pearlSlot(v, filled), pearlTakes);
        QCOMPARE(MarketTaps::characterSlot(v, filled, hidden), characterTakes);
        // Refresh follows canAct alone; filled and hidden play no part.
        QCOMPARE(MarketTaps::refresh(v), canAct);
    }

    // On my own turn with zero actions, both decks stay tappable while refresh does not. Passing
    // true as the character deck's second argument turns that deck off.
    void decksOnMyTurnWithoutActions()
    {
        Room fixture = runningGame(2);
        fixture.actionsLeft = 0;
        const RoomPtr room = fixture.build();
        // Empty braces leave spectator, peekPending and deckBusy all false.
        const TurnValues v = ::turnValues(*room, seatOf(room, "p1"), {});
        QVERIFY(!v.canAct);
        QVERIFY(MarketTaps::pearlDeck(v));
        QVERIFY(MarketTaps::characterDeck(v, false));
        QVERIFY(!MarketTaps::characterDeck(v, true));
        QVERIFY(!MarketTaps::refresh(v));
    }

    // TakeGuards keeps two busy marks. A market take is refused while either mark is set, and a
    // deck take is refused only while the deck mark is set. Each successful try sets its own mark
    // until the matching clear call.
    void takeGuards()
    {
        TakeGuards guards;
        QVERIFY(guards.tryTakeFromMarket());
        QVERIFY(!guards.tryTakeFromMarket()); // until my take lands
        // Clearing the market mark first means the later market refusal can come only from the
        // deck mark.
        guards.clearDisplayBusy();
        QVERIFY(guards.tryTakeFromDeck());
        QVERIFY(!guards.tryTakeFromDeck());   // two deck taps within 300 ms send one
        QVERIFY(!guards.tryTakeFromMarket()); // the market waits for the deck too
        guards.clearDeckBusy();
        QVERIFY(guards.tryTakeFromMarket());
        QVERIFY(guards.tryTakeFromDeck()); // the deck does not wait for a market take
    }

    // startingIndex indexes the seats in order. Any index outside 0 to seat count minus 1 yields
    // no starting player, and then no seat is marked.
    void startingPlayer_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("expected");
        QTest::newRow("first seat") << 0 << "p1";
        QTest::newRow("third seat") << 2 << "p3";
        QTest::newRow("outside the seats") << 3 << QString();
        QTest::newRow("negative") << -1 << QString();
    }
    void startingPlayer()
    {
        QFETCH(int, index);
        QFETCH(QString, expected);
        Room fixture = runningGame(3);
        fixture.startingIndex = index;
        const RoomPtr room = fixture.build();
        const PlayerPtr first = ::startingPlayer(*room);
        QCOMPARE(first ? first->id : QString(), expected);
        // Every seat is checked, so exactly the starting seat is marked, or none when the index is
        // out of range.
        for (const auto& p : room->players)
            QCOMPARE(isStartingPlayer(*room, p->id), p->id == expected);
    }

    // The chip is shown only when the starting player is an opponent whose strip page differs from
    // the current page. The target is that opponent's position in the list divided by perPage.
    // Index 3 is p4, opponent position 2, so with one per page the target is page 2. Index 4 is
    // p5, position 3, so with two per page the target is page 1.
    void startingChip_data()
    {
        QTest::addColumn<int>("startingIndex");
        QTest::addColumn<bool>("hasMe");
        QTest::addColumn<int>("page");
        QTest::addColumn<int>("perPage");
        QTest::addColumn<bool>("shown");
        QTest::addColumn<int>("target");
        // Five seats, me p1: opponents p2 p3 p4 p5.
        QTest::newRow("me") << 0 << true << 0 << 1 << false << -1;
        QTest::newRow("on the page shown") << 1 << true << 0 << 1 << false << -1;
        QTest::newRow("on another page") << 3 << true << 0 << 1 << true << 2;
        QTest::newRow("two per page, same page") << 2 << true << 0 << 2 << false << -1;
        QTest::newRow("two per page, next page") << 4 << true << 0 << 2 << true << 1;
        QTest::newRow("paged to him") << 4 << true << 1 << 2 << false << -1;
        QTest::newRow("outside the seats") << 7 << true << 0 << 1 << false << -1;
        QTest::newRow("spectator view: every seat is on the strip") << 0 << false << 1 << 2 << true << 0;
    }
    void startingChip()
    {
        QFETCH(int, startingIndex);
        QFETCH(bool, hasMe);
        QFETCH(int, page);
        QFETCH(int, perPage);
        QFETCH(bool, shown);
        QFETCH(int, target);
        Room fixture = runningGame(5);
        fixture.startingIndex = startingIndex;
        const RoomPtr room = fixture.build();
        // With no local seat the view is a spectator's, and every seat including p1 lands in the
        // opponent strip. p1 is then at position 0, page 0, while page 1 is shown.
        const PlayerPtr me = hasMe ? seatOf(room, "p1") : PlayerPtr{};
        QList<PlayerPtr> opponents;
        for (const auto& p : room->players) {
            if (!me || p->id != me->id)
                opponents.append(p);
        }
        const StartingChip chip = startingPlayerChip(*room, me, opponents, page, perPage);
        QCOMPARE(chip.shown, shown);
        // targetPage is optional. It is compared as -1 when absent, and the expected target
        // applies only to rows where the chip is shown.
        QCOMPARE(chip.targetPage.value_or(-1), shown ? target : -1);
    }

    // Banners about another player split the name and the turn phrase with a line break in every
    // language. The spectator flag overrides announcesMe, so the other-player text is shown
    // instead.
    void bannerText_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<bool>("announcesMe");
        QTest::addColumn<bool>("spectator");
        QTest::addColumn<QString>("expected");
        QTest::newRow("en mine") << "en" << true << false << "My Turn";
        QTest::newRow("ko mine") << "ko" << true << false << "내 차례";
        QTest::newRow("ja mine") << "ja" << true << false << "自分の番";
        QTest::newRow("zh mine") << "zh" << true << false << "我的回合";
        QTest::newRow("en other") << "en" << false << false << "Bo's\nTurn";
        QTest::newRow("ko other") << "ko" << false << false << "Bo 님\n차례 입니다";
        QTest::newRow("ja other") << "ja" << false << false << "Bo さん\nの番です";
        QTest::newRow("zh other") << "zh" << false << false << "Bo\n的回合";
        QTest::newRow("spectator never sees My Turn") << "en" << true << true << "Bo's\nTurn";
    }
    void bannerText()
    {
        QFETCH(QString, language);
        QFETCH(bool, announcesMe);
        QFETCH(bool, spectator);
        QFETCH(QString, expected);
        // qPrintable feeds the two-letter code through lang(), which widens it back from Latin-1.
        QCOMPARE(turnBannerText(QStringLiteral("Bo"), announcesMe, spectator, *lang(qPrintable(language))),
                 expected);
    }

    // "My Turn" is decided by the seat id: a namesake's turn is not mine.
    void bannerAnnouncesMeById_data()
    {
        QTest::addColumn<QString>("bannerId");
        QTest::addColumn<bool>("spectator");
        QTest::addColumn<bool>("mine");
        QTest::newRow("my seat") << "p1" << false << true;
        QTest::newRow("a namesake's seat") << "p2" << false << false;
        QTest::newRow("no id") << QString() << false << false;
        QTest::newRow("spectating the host's turn") << "p1" << true << false;
    }
    void bannerAnnouncesMeById()
    {
        QFETCH(QString, bannerId);
        QFETCH(bool, spectator);
        QFETCH(bool, mine);
        // The local seat is built directly from a Seat with id p1. Only the id takes part in the
        // check, not the name.
        const PlayerPtr me = Seat{.id = "p1", .name = "Ana"}.build(true);
        // An empty bannerId row stands for a banner with no id at all, passed as nullopt.
        const std::optional<QString> id =
            bannerId.isEmpty() ? std::nullopt : std::optional<QString>(bannerId);
        QCOMPARE(bannerAnnouncesMe(id, me, spectator), mine);
        // Whatever the id, a null local player never makes the banner announce me.
        QVERIFY(!bannerAnnouncesMe(id, PlayerPtr{}, false));
    }

    // The initial is the name's first character with its case kept ("bo" gives "b"), and an empty
    // name gives "?". A character outside the basic plane takes two UTF-16 units in QString, and
    // both are kept together rather than split.
    void bannerInitial_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("initial");
        QTest::newRow("latin") << "bo"
                               << "b";
        QTest::newRow("hangul") << "민수"
                                << "민";
        QTest::newRow("empty") << QString() << "?";
        QTest::newRow("outside the basic plane") << QString::fromUtf8("\xF0\x9F\x90\xB1"
                                                                      "cat")
                                                 << QString::fromUtf8("\xF0\x9F\x90\xB1");
    }
    void bannerInitial()
    {
        QFETCH(QString, name);
        QFETCH(QString, initial);
        QCOMPARE(::bannerInitial(name), initial);
    }

    // A named player's name is used whatever the flag. With no player, the label falls back to the
    // localized actions text when the flag is false and to an empty string when it is true.
    void actionsLabel()
    {
        const PlayerPtr bo = Seat{.id = "p2", .name = "Bo"}.build(true);
        QCOMPARE(actionsColumnLabel(bo, false, *lang("en")), QStringLiteral("Bo"));
        QCOMPARE(actionsColumnLabel(bo, true, *lang("en")), QStringLiteral("Bo"));
        QCOMPARE(actionsColumnLabel({}, false, *lang("en")), QStringLiteral("Actions Left"));
        QCOMPARE(actionsColumnLabel({}, false, *lang("ja")), QStringLiteral("残り行動"));
        QCOMPARE(actionsColumnLabel({}, true, *lang("en")), QString());
    }
};

// The tests need no GUI, and the moc include is required because the Q_OBJECT class is declared
// inside this .cpp.
QTEST_GUILESS_MAIN(TurnRulesTest)
#include "tst_turn_rules.moc"
