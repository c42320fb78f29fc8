#include "fake_table_host.h"
#include "logic/motion_timings.h"
#include "motion_fixtures.h"
#include "services/settings/game_speed.h"
#include "support/animation_test_support.h"
#include "widgets/table/motion/flying_card.h"
#include "widgets/table/motion/opponent_activation_replay.h"
#include "widgets/table/motion/score_gain_badge.h"
#include "widgets/table/motion/table_motion.h"

#include <QtTest>

using namespace motion_test;
using widgets_test::ManualAnimationTime;
using Kind = TableKey::Kind;

Q_DECLARE_METATYPE(RoomFixture)

namespace {

const QString p1 = QStringLiteral("p1");
const QString p2 = QStringLiteral("p2");
const QString p3 = QStringLiteral("p3");

// A narrow board laid out in window coordinates (the table area starts at (40, 30)).
void layOut(FakeTableHost& host)
{
    host.set(TableKey::of(Kind::Table), QRectF(40, 30, 960, 670));
    host.set(TableKey::of(Kind::OpponentsStrip), QRectF(40, 30, 960, 200));
    host.set(TableKey::handOf(p2), QRectF(700, 40, 60, 90));
    host.set(TableKey::portalOf(p2), QRectF(300, 40, 300, 180));
    host.set(TableKey::activatedOf(p2), QRectF(300, 190, 300, 40));
    host.set(TableKey::of(Kind::PearlDeck), QRectF(100, 260, 80, 128));
    for (int i = 0; i < 4; ++i)
        host.set(TableKey::marketPearlSlot(i), QRectF(200 + 90 * i, 260, 80, 128));
    host.set(TableKey::of(Kind::CharacterDeck), QRectF(100, 400, 90, 140));
    for (int i = 0; i < 2; ++i)
        host.set(TableKey::marketCharacterSlot(i), QRectF(200 + 100 * i, 400, 90, 140));
    host.set(TableKey::of(Kind::MyArea), QRectF(40, 470, 960, 230));
    host.set(TableKey::of(Kind::Portal), QRectF(300, 500, 300, 200));
    host.set(TableKey::of(Kind::Hand), QRectF(650, 520, 60, 96));
    host.set(TableKey::of(Kind::Activated), QRectF(60, 480, 400, 60));
    host.set(TableKey::of(Kind::DiamondStack), QRectF(60, 600, 40, 62));
    host.tableMeasures.opponentCardWidth = 100;
    host.tableMeasures.portalCardWidth = 90;
    host.tableMeasures.opponentOrder = {p2, p3};
    host.tableMeasures.roomPlayerCount = 3;
}

// Everything a test needs: time, a laid-out fake table and the motion over it.
struct Fixture {
    Fixture()
    {
        layOut(host);
        GameSpeed::resetForTesting();
    }
    ~Fixture() { GameSpeed::resetForTesting(); }

    void arrive(const RoomFixture& before, const RoomFixture& after, bool spectating = false)
    {
        motion.roomChanged({before.build(), after.build(), after.myId, spectating});
    }
    QList<FlyingCard*> flights() const
    {
        QList<FlyingCard*> out;
        for (int i = 0; i < host.layer->itemCount(); ++i) {
            if (auto* card = dynamic_cast<FlyingCard*>(host.layer->itemAt(i)))
                out.append(card);
        }
        return out;
    }
    QRectF local(const QRectF& windowRect) const { return windowRect.translated(-host.origin()); }

    ManualAnimationTime time;
    FakeTableHost host;
    TableMotion motion{host};
};

} // namespace

class TestTableMotion : public QObject {
    Q_OBJECT

private slots:
    // My take of a pearl whose slot also refills: my hand hides the pearl until it lands, the
    // market reacts again on landing, and the slot stays hidden until the refill lands.
    void myTakeAndRefill()
    {
        Fixture f;
        const RoomFixture before = threeSeats();
        RoomFixture after = before;
        after.pearls[1] = pearl(15, 7);
        after.seat(p1).hand.append(pearl(12, 2));
        f.arrive(before, after);
        QVERIFY(f.host.tableMarks.hiddenMarketPearlSlots.contains(1));
        QVERIFY(f.host.tableMarks.hiddenHandPearlIds.contains(12));

        f.time.advance(1);
        const QList<FlyingCard*> cards = f.flights();
        QCOMPARE(cards.size(), 2);
        const FlyingCardSetup& refill = cards.at(0)->setup();
        const FlyingCardSetup& take = cards.at(1)->setup();
        QVERIFY(refill.flipFromBack);
        QCOMPARE(refill.from, f.local(QRectF(100, 260, 80, 128)));
        QCOMPARE(take.from, f.local(QRectF(290, 260, 80, 128)));
        // My hand slot of the pearl's place (the third pearl), narrow board: a third apart.
        const double h = 60 * 69.0 / 43.0;
        QCOMPARE(take.to, f.local(QRectF(650, 520 + 2 * 0.33 * h, 60, h)));
        QCOMPARE(take.durationMs, motion_timings::kMyPearlTakeMs);
        QCOMPARE(f.host.sounds, (QStringList{"flip", "flip"}));

        f.time.advance(500);
        QVERIFY(f.host.tableMarks.hiddenHandPearlIds.isEmpty());
        QVERIFY(f.host.calls.contains("market free"));
        QVERIFY(f.host.tableMarks.hiddenMarketPearlSlots.contains(1));
        f.time.advance(100);
        QVERIFY(f.host.tableMarks.settled());
        QCOMPARE(f.host.layer->itemCount(), 0);
    }

    // A place that cannot be measured: no flight, and the marks go at once.
    void unmeasurablePlacesUndoTheirMarksAtOnce()
    {
        Fixture f;
        f.host.unset(TableKey::of(Kind::Hand));
        f.host.unset(TableKey::marketPearlSlot(1));
        const RoomFixture before = threeSeats();
        RoomFixture after = before;
        after.pearls[1] = pearl(15, 7);
        after.seat(p1).hand.append(pearl(12, 2));
        f.arrive(before, after);
        f.time.advance(1);
        QCOMPARE(f.host.layer->itemCount(), 0);
        QVERIFY(f.host.tableMarks.settled());
        QVERIFY(f.host.calls.contains("market free"));
        QVERIFY(f.host.sounds.isEmpty());
    }

    // A slot taken in one difference and refilled in the next, before the take has landed,
    // shows again only when the later of the two flights lands.
    void overlappingFlightsHoldTheSlotUntilTheLastLands()
    {
        Fixture f;
        RoomFixture first = threeSeats();
        first.turnPlayer = p2;
        RoomFixture second = first;
        second.pearls[0] = nullptr;
        second.seat(p2).handCount = 3;
        f.arrive(first, second);
        f.time.advance(200);
        RoomFixture third = second;
        third.pearls[0] = pearl(16, 8);
        f.arrive(second, third);
        QCOMPARE(f.host.tableMarks.marketPearlSlotHolds.value(0), 2);
        f.time.advance(700); // the refill (580 ms from 200) has landed, the take (680 + 380) not
        QCOMPARE(f.flights().size(), 1);
        QVERIFY(f.host.tableMarks.hiddenMarketPearlSlots.contains(0));
        QCOMPARE(f.host.tableMarks.incomingFor(p2), 1);
        f.time.advance(200);
        QVERIFY(f.host.tableMarks.settled());
    }

    // Every rect handed to the layer is in the layer's coordinates, so the motion lands in
    // place although the table does not start at the window's corner.
    void overlayRectsAreInTheLayersCoordinates()
    {
        Fixture f;
        QCOMPARE(f.host.origin(), QPointF(40, 30));
        RoomFixture before = threeSeats();
        before.turnPlayer = p2;
        before.seat(p2).portal = {character(201)};
        RoomFixture after = before;
        after.seat(p2).portal = {};
        after.seat(p2).activated = {character(201)};
        after.seat(p1).score = 3;
        f.motion.activationPearlsUsed(QJsonDocument::fromJson(R"({"characterCardId": 201, "diamondsSpent": 1,
            "usedPearls": [{"id": 41, "value": 3}, {"id": 42, "value": 5}]})")
                                          .object());
        f.arrive(before, after);
        f.time.advance(300);
        OpponentActivationReplay* replay = nullptr;
        ScoreGainBadge* badge = nullptr;
        for (int i = 0; i < f.host.layer->itemCount(); ++i) {
            if (auto* r = dynamic_cast<OpponentActivationReplay*>(f.host.layer->itemAt(i)))
                replay = r;
            if (auto* b = dynamic_cast<ScoreGainBadge*>(f.host.layer->itemAt(i)))
                badge = b;
        }
        QVERIFY(replay != nullptr);
        QVERIFY(badge != nullptr);
        const OpponentPortalSlot shape = opponentPortalSlot(100, false, false, false);
        QCOMPARE(replay->setup().from, f.local(*portalSlotRect(QRectF(300, 40, 300, 180), 0, shape.cardWidth,
                                                               shape.tileTopPadding)));
        QCOMPARE(replay->setup().to, f.local(QRectF(300, 190, 300, 40)));
        QCOMPARE(replay->setup().stage, QSizeF(f.host.layer->size()));
        QCOMPARE(badge->centre(), f.local(QRectF(60, 480, 400, 60)).center());
        QCOMPARE(f.motion.payments().size(), 0);
    }

    // An opponent's portal flight lands on the slot the opponent view draws: its card width and
    // the tiles' padding come from the same rule (large window, single opponent: 0.88 of the
    // strip's width, 30 above the picture).
    void opponentPortalFlightsLandOnTheDrawnSlot_data()
    {
        QTest::addColumn<bool>("large");
        QTest::addColumn<int>("players");
        QTest::addColumn<double>("wideHand");
        QTest::addColumn<double>("share");
        QTest::addColumn<double>("padding");
        QTest::newRow("large, one opponent") << true << 2 << 0.0 << 0.88 << 30.0;
        QTest::newRow("large, several") << true << 3 << 0.0 << 0.7 << 20.0;
        QTest::newRow("small, one opponent") << false << 2 << 0.0 << 0.7 << 30.0;
        QTest::newRow("small, several") << false << 3 << 0.0 << 0.6 << 14.0;
        QTest::newRow("wide board: the wide portal width") << true << 3 << 60.0 << 1.0 << 30.0;
    }
    void opponentPortalFlightsLandOnTheDrawnSlot()
    {
        QFETCH(bool, large);
        QFETCH(int, players);
        QFETCH(double, wideHand);
        QFETCH(double, share);
        QFETCH(double, padding);
        Fixture f;
        f.host.tableMeasures.largeTable = large;
        f.host.tableMeasures.roomPlayerCount = players;
        f.host.tableMeasures.wideHandCardWidth = wideHand;
        RoomFixture before = threeSeats();
        before.turnPlayer = p2;
        if (players == 2)
            before.seats.removeLast();
        RoomFixture after = before;
        after.seat(p2).portal = {character(102)};
        after.characters[1] = nullptr;
        f.arrive(before, after);
        f.time.advance(1);
        QCOMPARE(f.flights().size(), 1);
        QCOMPARE(f.flights().first()->setup().to,
                 f.local(*portalSlotRect(QRectF(300, 40, 300, 180), 0, 100 * share, padding)));
    }

    // A spectator is given the host's seat as "me"; the host's turns are announced as his,
    // never as "My Turn" and never with the my-turn sound.
    void spectatorHearsNoMyTurn_data()
    {
        QTest::addColumn<bool>("spectating");
        QTest::addColumn<QString>("banner");
        QTest::addColumn<QString>("sound");
        QTest::newRow("player") << false << "banner Ana (me)"
                                << "my turn";
        QTest::newRow("spectator") << true << "banner Ana"
                                   << "turn";
    }
    void spectatorHearsNoMyTurn()
    {
        QFETCH(bool, spectating);
        QFETCH(QString, banner);
        QFETCH(QString, sound);
        Fixture f;
        RoomFixture before = threeSeats();
        before.turnPlayer = p2;
        f.arrive(before, threeSeats(), spectating);
        f.time.advance(0);
        QCOMPARE(f.host.calls, (QStringList{"timer start", banner}));
        QCOMPARE(f.host.sounds, QStringList{sound});
        // The game's first turn too.
        Fixture g;
        RoomFixture lobby = threeSeats();
        lobby.phase = QStringLiteral("lobby");
        g.arrive(lobby, threeSeats(), spectating);
        QCOMPARE(g.host.calls, (QStringList{"dice cleared", banner, "timer start"}));
        QCOMPARE(g.host.sounds, QStringList{sound});
    }

    // A banner's time clears that banner only: a later one keeps its own full time.
    void bannersClearOnlyThemselves()
    {
        Fixture f;
        RoomFixture a = threeSeats();
        RoomFixture b = a;
        b.turnPlayer = p2;
        RoomFixture c = b;
        c.turnPlayer = p3;
        f.arrive(a, b);
        f.time.advance(1000);
        f.arrive(b, c);
        f.time.advance(300); // the first banner's 1200 ms (2 s at 0.6) are over
        QVERIFY(f.host.banner.has_value());
        QCOMPARE(f.host.banner->name, QStringLiteral("Bot 3"));
        f.time.advance(1000);
        QVERIFY(!f.host.banner.has_value());
    }

    // The score badge rises over my activated cards, else over my area, else the table.
    void scoreBadgeFallsBackToKeysThatExist_data()
    {
        QTest::addColumn<QList<int>>("missing");
        QTest::addColumn<QRectF>("over");
        QTest::newRow("activated") << QList<int>{} << QRectF(60, 480, 400, 60);
        QTest::newRow("my area") << QList<int>{int(Kind::Activated)} << QRectF(40, 470, 960, 230);
        QTest::newRow("the table") << QList<int>{int(Kind::Activated), int(Kind::MyArea)}
                                   << QRectF(40, 30, 960, 670);
    }
    void scoreBadgeFallsBackToKeysThatExist()
    {
        QFETCH(QList<int>, missing);
        QFETCH(QRectF, over);
        Fixture f;
        for (int kind : missing)
            f.host.unset(TableKey::of(Kind(kind)));
        RoomFixture after = threeSeats();
        after.seat(p1).score = 2;
        f.arrive(threeSeats(), after);
        f.time.advance(201);
        QCOMPARE(f.host.layer->itemCount(), 1);
        auto* badge = dynamic_cast<ScoreGainBadge*>(f.host.layer->itemAt(0));
        QVERIFY(badge != nullptr);
        QCOMPARE(badge->centre(), f.local(over).center());
        QCOMPARE(badge->points(), 2);
        f.time.advance(900); // 1400 ms at 0.6
        QCOMPARE(f.host.layer->itemCount(), 0);
    }

    // In a steal between two others the thief's stack never shows the pearl before it lands:
    // it is counted incoming from the moment the new room arrives.
    void stealBetweenOthersDoesNotFlicker()
    {
        Fixture f;
        RoomFixture before = threeSeats();
        before.turnPlayer = p2;
        RoomFixture after = before;
        after.seat(p2).handCount = 3;
        after.seat(p3).handCount = 1;
        after.logged(entry(QStringLiteral("logActionStealPearl"),
                           QJsonObject{{"name", "Bo"}, {"target", "Bot 3"}, {"val", "4"}}));
        f.arrive(before, after);
        QCOMPARE(f.host.tableMarks.incomingFor(p2), 1);
        for (int t = 0; t < 1000; t += 50) {
            f.time.advance(50);
            if (!f.flights().isEmpty())
                QCOMPARE(f.host.tableMarks.incomingFor(p2), 1);
        }
        QCOMPARE(f.flights().size(), 0);
        QVERIFY(f.host.tableMarks.settled());
        QCOMPARE(f.host.sounds, QStringList{"flip"});
    }

    // A portal card whose flight never starts shows 2.5 s after it was hidden.
    void portalCardsShowAfterTheSafetyTime()
    {
        Fixture f;
        MotionPlan plan;
        plan.now.hiddenPortalCardIds = {5};
        plan.steps = {TimedMotionStep{2500, PortalUnhideSafetyStep{5}}};
        f.motion.play(plan);
        f.time.advance(2499);
        QVERIFY(f.host.tableMarks.hiddenPortalCardIds.contains(5));
        f.time.advance(1);
        QVERIFY(f.host.tableMarks.settled());
    }

    // A pearl deck draw whose places are never laid out flies after its fifth try between the
    // rough places of the deck and a hand.
    void deckDrawFliesAfterItsRetries()
    {
        Fixture f;
        f.host.rects.clear();
        RoomFixture after = threeSeats();
        after.seat(p1).hand.append(pearl(61, 8));
        f.arrive(threeSeats(), after);
        // Tries after the next frame and the four after it.
        f.time.advance(16 * 5 - 1);
        QCOMPARE(f.flights().size(), 0);
        f.time.advance(1);
        QCOMPARE(f.flights().size(), 1);
        const FlyingCardSetup& setup = f.flights().first()->setup();
        QCOMPARE(setup.from, f.local(QRectF(120 - 42, 364 - 28, 84, 56)));
        QCOMPARE(setup.to, f.local(QRectF(780 - 42, 336 - 28, 84, 56)));
        QVERIFY(setup.flipFromBack);
        f.time.advance(700);
        QVERIFY(f.host.tableMarks.settled());
    }

    // A pearl drawn by another player on another page of the strip: the strip pages to him in
    // 280 ms, and the back flies a frame later.
    void deckDrawPagesTheStripFirst()
    {
        Fixture f;
        f.host.pagerAttached = true;
        f.host.set(TableKey::handOf(p3), QRectF(700, 40, 60, 90));
        RoomFixture before = threeSeats();
        before.turnPlayer = p3;
        RoomFixture after = before;
        after.seat(p3).handCount = 3;
        f.arrive(before, after);
        f.time.advance(1);
        QCOMPARE(f.host.calls, QStringList{"page 1 in 280"});
        f.time.advance(280);
        QCOMPARE(f.flights().size(), 0);
        f.time.advance(32);
        QCOMPARE(f.flights().size(), 1);
        QVERIFY(!f.flights().first()->setup().flipFromBack);
        QCOMPARE(f.flights().first()->setup().showcaseMs, motion_timings::kOpponentPearlDeckDrawShowcase.ms);
    }

    // With its payment known the card stays hidden in the activated row for the whole replay;
    // without it, only while it flies.
    void activationHidesTheCardWhileItMoves()
    {
        Fixture f;
        RoomFixture before = threeSeats();
        before.turnPlayer = p2;
        before.seat(p2).portal = {character(201), character(202)};
        RoomFixture after = before;
        after.pearls[0] = nullptr;
        after.seat(p2).handCount = 3;
        after.seat(p2).portal = {};
        after.seat(p2).activated = {character(201), character(202)};
        f.motion.activationPearlsUsed(
            QJsonDocument::fromJson(R"({"characterCardId": 201, "usedPearls": [{"id": 41, "value": 3}]})")
                .object());
        f.arrive(before, after);
        // The take first (0 to 1100), then the replay of 201 (1100), then 202 (2600).
        const auto at = [&f](qint64 ms) { f.time.advance(ms - f.time.clock.nowMs()); };
        at(1099);
        QVERIFY(f.host.tableMarks.hiddenActivatedCardIds.isEmpty());
        at(1100);
        QCOMPARE(f.host.tableMarks.hiddenActivatedCardIds, QSet<int>{201});
        at(1100 + 1019); // the replay lasts 1700 ms at 0.6
        QCOMPARE(f.host.tableMarks.hiddenActivatedCardIds, QSet<int>{201});
        at(1100 + 1050); // the first frame after its end
        QVERIFY(f.host.tableMarks.hiddenActivatedCardIds.isEmpty());
        at(2599);
        QVERIFY(f.host.tableMarks.hiddenActivatedCardIds.isEmpty());
        at(2600);
        QCOMPARE(f.host.tableMarks.hiddenActivatedCardIds, QSet<int>{202});
        at(3200);
        QVERIFY(f.host.tableMarks.settled());
        QCOMPARE(f.host.sounds.count("activate"), 2);
    }

    // The table can go while flights and steps are pending.
    void tableGoneMidFlight()
    {
        ManualAnimationTime time;
        auto host = std::make_unique<FakeTableHost>();
        layOut(*host);
        auto motion = std::make_unique<TableMotion>(*host);
        RoomFixture before = threeSeats();
        before.turnPlayer = p2;
        RoomFixture after = before;
        after.pearls = {pearl(21, 5), pearl(22, 6), pearl(23, 7), pearl(24, 8)};
        after.discard = 4;
        motion->roomChanged({before.build(), after.build(), after.myId});
        time.advance(400);
        motion.reset();
        host.reset();
        time.runOut();
        QCOMPARE(time.driver().runningCount(), 0);
    }

    // Whole sequences of room states, arriving faster than their flights: when everything has
    // run out nothing stays hidden, held or counted, as on a table built afresh.
    void sequencesSettle_data()
    {
        QTest::addColumn<QList<RoomFixture>>("rooms");
        QTest::addColumn<int>("spacingMs");
        const RoomFixture base = threeSeats();
        {
            // My turn: a market pearl with a refill, a market character with a refill, an
            // activation with points and diamonds, then the turn passes.
            RoomFixture a = base;
            RoomFixture b = a;
            b.actionsLeft = 2;
            b.pearls[1] = pearl(15, 7);
            b.seat(p1).hand.append(pearl(12, 2));
            RoomFixture c = b;
            c.actionsLeft = 1;
            c.characters[0] = character(103);
            c.seat(p1).portal = {character(101)};
            RoomFixture d = c;
            d.actionsLeft = 0;
            d.seat(p1).portal = {};
            d.seat(p1).activated = {character(101)};
            d.seat(p1).hand = {pearl(1, 5)};
            d.seat(p1).score = 2;
            d.seat(p1).diamondCards = {character(601), character(602)};
            RoomFixture e = d;
            e.turnPlayer = p2;
            e.actionsLeft = 3;
            QTest::newRow("a turn of mine") << QList<RoomFixture>{a, b, c, d, e} << 150;
        }
        {
            // Another player's turn: a logged deck draw, a character from the deck, an
            // activation with a known payment, his redraw, and the bot's turn with discards.
            RoomFixture a = base;
            a.turnPlayer = p2;
            a.seat(p2).activated = {character(702, QStringLiteral("redrawAllAtTurnEnd"))};
            RoomFixture b = a;
            b.seat(p2).handCount = 3;
            b.logged(entry(QStringLiteral("logActionTakeDeck"), QJsonObject{{"name", "Bo"}}));
            RoomFixture c = b;
            c.seat(p2).portal = {character(401)};
            RoomFixture d = c;
            d.seat(p2).portal = {};
            d.seat(p2).activated.append(character(401));
            d.seat(p2).score = 3;
            RoomFixture e = d;
            e.discard = 3;
            RoomFixture g = e;
            g.turnPlayer = p3;
            g.seat(p3).handCount = 6;
            RoomFixture h = g;
            h.actionsLeft = 0;
            h.seat(p3).handCount = 5;
            h.logged(entry(QStringLiteral("logActionDiscardHand"), QJsonObject{{"name", "Bot 3"}}));
            QTest::newRow("another player's turn") << QList<RoomFixture>{a, b, c, d, e, g, h} << 200;
        }
        {
            RoomFixture a = base;
            a.turnPlayer = p2;
            RoomFixture b = a;
            b.pearls = {pearl(21, 5), pearl(22, 6), pearl(23, 7), pearl(24, 8)};
            b.discard = 4;
            QTest::newRow("a refresh of four") << QList<RoomFixture>{a, b} << 100;
        }
        {
            RoomFixture a = base;
            a.turnPlayer = p2;
            RoomFixture b = a;
            b.pearls[0] = nullptr;
            b.pearls[2] = nullptr;
            b.seat(p2).handCount = 4;
            RoomFixture c = b;
            c.pearls[0] = pearl(31, 1);
            c.pearls[2] = pearl(33, 3);
            QTest::newRow("two takes, then their refills before they land")
                << QList<RoomFixture>{a, b, c} << 100;
        }
        {
            RoomFixture a = base;
            a.turnPlayer = p2;
            RoomFixture b = a;
            b.seat(p1).hand = {pearl(1, 5)};
            b.seat(p2).handCount = 3;
            b.logged(entry(QStringLiteral("logActionStealPearl"),
                           QJsonObject{{"name", "Bo"}, {"target", "Ana"}, {"val", "6"}}));
            RoomFixture c = b;
            c.seat(p3).handCount = 1;
            c.seat(p2).handCount = 4;
            c.logged(entry(QStringLiteral("logActionStealPearl"),
                           QJsonObject{{"name", "Bo"}, {"target", "Bot 3"}, {"val", "2"}}));
            RoomFixture d = c;
            d.turnPlayer = p1;
            d.seat(p1).hand.append(pearl(35, 4));
            d.seat(p2).handCount = 3;
            d.logged(entry(QStringLiteral("logActionStealPearl"),
                           QJsonObject{{"name", "Ana"}, {"target", "Bo"}, {"val", "4"}}));
            QTest::newRow("steals from me, between others and by me")
                << QList<RoomFixture>{a, b, c, d} << 120;
        }
    }
    void sequencesSettle()
    {
        QFETCH(QList<RoomFixture>, rooms);
        QFETCH(int, spacingMs);
        Fixture f;
        int flightsSeen = 0;
        for (qsizetype i = 1; i < rooms.size(); ++i) {
            f.arrive(rooms.at(i - 1), rooms.at(i));
            for (int t = 0; t < spacingMs; t += 10) {
                f.time.advance(10);
                flightsSeen = std::max(flightsSeen, f.host.layer->itemCount());
            }
        }
        f.time.runOut();
        QVERIFY(flightsSeen > 0);
        QCOMPARE(f.host.layer->itemCount(), 0);
        QVERIFY2(f.host.tableMarks.settled(), "something stayed hidden");
        QCOMPARE(f.time.driver().runningCount(), 0);
        QVERIFY(!f.time.driver().isTicking());
    }

    // The switch of the driver settles a table at once: every flight that has started lands.
    void instantSwitchLandsEveryFlight()
    {
        Fixture f;
        f.time.driver().setInstant(true);
        RoomFixture before = threeSeats();
        before.turnPlayer = p2;
        RoomFixture after = before;
        after.pearls = {pearl(21, 5), pearl(22, 6), pearl(23, 7), pearl(24, 8)};
        after.discard = 4;
        f.arrive(before, after);
        f.time.advance(900); // every refill's offset has come
        QCOMPARE(f.host.layer->itemCount(), 0);
        QVERIFY(f.host.tableMarks.settled());
    }
};

QTEST_MAIN(TestTableMotion)
#include "tst_table_motion.moc"
