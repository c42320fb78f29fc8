// Differences between room states played through the real game table on the real animation
// driver: while the moves run, the cards in flight are held back; once the driver has run out,
// nothing is left hidden or on the motion layer and the table looks exactly like a table built
// fresh from the last room.

#include "motion_fixtures.h"
#include "platform/asset_files.h"
#include "services/assets/asset_service.h"
#include "support/animation_test_support.h"
#include "support/assets_fixture.h"
#include "support/route_snapshot.h"
#include "support/widgets_test_support.h"
#include "widgets/cards/hand_pearl_layout.h"
#include "widgets/cards/portal_board.h"
#include "widgets/table/game_panel.h"
#include "widgets/table/motion/flying_card.h"
#include "widgets/table/motion/game_coach_overlay.h"
#include "widgets/table/motion/motion_layer.h"
#include "widgets/table/motion/table_rects.h"
#include "widgets/table/wide_board.h"

#include <QRegularExpression>
#include <QtTest>

#include <memory>

using namespace motion_test;

// Plays room changes through a real GamePanel on a manually stepped animation clock and checks
// where the table ends up. Each test builds rooms from fixtures and hosts a panel in a test
// window. It then advances the clock 3000 ms so the opening banners and entries finish, and only
// after that changes the config or measures the layout. The data-driven settle test compares the
// played table pixel by pixel with a second panel built straight from the last room, once the
// driver has been made instant. The other tests compare flight targets with the rectangles the
// table draws, and check coach targeting, score-badge keys and turn announcements for spectators.
// Registering RoomFixture as a metatype lets it be a QTest data column.
Q_DECLARE_METATYPE(RoomFixture)

namespace {

// Seat ids shared by every fixture below; the tests treat p1 as my own seat, since my takes and
// activations are written into seat(p1).
const QString p1 = QStringLiteral("p1");
const QString p2 = QStringLiteral("p2");
const QString p3 = QStringLiteral("p3");

// Builds the parameter object of a log entry: "name" is always set, while "target" and "val" are
// added only when non-empty. For example, named("Bo", "Bot 3", "4") has three keys and named("Bo")
// has one.
QJsonObject named(const QString& name, const QString& target = {}, const QString& val = {})
{
    QJsonObject params{{QStringLiteral("name"), name}};
    if (!target.isEmpty())
        params.insert(QStringLiteral("target"), target);
    if (!val.isEmpty())
        params.insert(QStringLiteral("val"), val);
    return params;
}

// Collects every sound the panel asks to play. It is captured by reference, so each test declares
// it before the HostWindow: the window, and with it the panel it owns, is destroyed first.
struct Heard {
    QList<SoundEffect> sounds;
};

// A spectator is given the host's seat as "me". A player is given their own seat, or a null
// PlayerPtr when the room has no myPlayerId.
GamePanelConfig configFor(const RoomPtr& room, Heard& heard, bool spectator = false)
{
    GamePanelConfig c;
    c.room = room;
    c.isSpectator = spectator;
    // A live host hands a spectator the host's seat.
    c.me = spectator ? seatOf(room, room->hostId)
                     : (room->myPlayerId ? seatOf(room, *room->myPlayerId) : PlayerPtr{});
    c.noTurnTimer = true; // the countdown would keep the clock busy for 30 s
    // Records sounds instead of playing them, so tests can check which effects a change triggered.
    c.playSound = [&heard](SoundEffect s) { heard.sounds.append(s); };
    return c;
}

} // namespace

// Qt Test runs the private slots in declaration order. It calls init and cleanup around each test
// function and around each of its data rows.
class TableMotionSequenceTest : public QObject {
    Q_OBJECT

    std::unique_ptr<widgets_test::ManualAnimationTime> m_time;

private slots:
    void initTestCase()
    {
        // The asset root must be set before the first panel loads pictures. A fixed language keeps
        // banner texts, and so the pixels compared, the same on every run.
        AssetFiles::setRootFolder(sourceAssetRoot());
        widgets_test::setLanguage(QStringLiteral("en"));
    }
    // A fresh manual clock per row: each row starts at time zero and no animation carries over
    // from the previous row.
    void init() { m_time = std::make_unique<widgets_test::ManualAnimationTime>(); }
    void cleanup() { m_time.reset(); }

    // Six room differences for each of the two windows, plus one offset-table row: thirteen rows
    // in all.
    void settlesLikeAFreshTable_data()
    {
        QTest::addColumn<RoomFixture>("before");
        QTest::addColumn<RoomFixture>("after");
        QTest::addColumn<QSize>("window");
        QTest::addColumn<QPoint>("tableOrigin");
        QTest::addColumn<bool>("moves"); // something must be in motion right after the change

        const RoomFixture base = threeSeats();
        // The width-to-height ratio picks the board: 1920x1080 is wider than tall and 700x1000 is
        // not (handFlightsLandOnTheDrawnPearls checks this rule).
        const QList<std::pair<const char*, QSize>> windows = {{"wide", QSize(1920, 1080)},
                                                              {"narrow", QSize(700, 1000)}};
        for (const auto& [board, size] : windows) {
            // Prefixes the board name so tags stay unique across windows, e.g. "wide: the turn
            // passes to the next player".
            const auto row = [&](const char* what) -> QTestData& {
                return QTest::addRow("%s: %s", board, what);
            };
            {
                RoomFixture after = base;
                // The market pearl at index 1 moves into my hand before its slot is overwritten
                // with the new pearl(15, 7), so the order of these two lines matters.
                after.seat(p1).hand.append(after.pearls.at(1));
                after.pearls[1] = pearl(15, 7);
                after.actionsLeft = 2;
                row("I take a market pearl and the slot is refilled")
                    << base << after << size << QPoint() << true;
            }
            {
                RoomFixture before = base;
                // The turn is already p2's in the before room, so the only change is the
                // opponent's take.
                before.turnPlayer = p2;
                RoomFixture after = before;
                after.seat(p2).portal = {after.characters.at(0)};
                after.characters[0] = character(103);
                after.actionsLeft = 2;
                row("an opponent takes a market character") << before << after << size << QPoint() << true;
            }
            {
                RoomFixture before = base;
                before.turnPlayer = p2;
                RoomFixture after = before;
                after.actionsLeft = 1;
                after.seat(p2).handCount = 4;
                // One log entry for each draw; the handCount change alone carries no faces, so the
                // entries tell the table what kind of take happened.
                after.logged(entry(QStringLiteral("logActionTakeDeck"), named("Bo")))
                    .logged(entry(QStringLiteral("logActionTakeDeck"), named("Bo")));
                row("an opponent draws two pearls from the deck")
                    << before << after << size << QPoint() << true;
            }
            {
                RoomFixture before = base;
                before.turnPlayer = p2;
                RoomFixture after = before;
                after.actionsLeft = 2;
                after.seat(p2).handCount = 3;
                after.seat(p3).handCount = 1;
                // The steal changes two other seats' counts together; the log entry carries the
                // thief, target and value fields used for this move.
                after.logged(entry(QStringLiteral("logActionStealPearl"), named("Bo", "Bot 3", "4")));
                row("a steal between two others") << before << after << size << QPoint() << true;
            }
            {
                // My portal card 201 ends up activated, my hand and portal empty, with score,
                // diamond card and discard count changing all at once.
                RoomFixture before = base;
                before.seat(p1).portal = {character(201)};
                RoomFixture after = before;
                after.seat(p1).portal = {};
                after.seat(p1).hand = {};
                after.seat(p1).activated = {character(201)};
                after.seat(p1).score = 2;
                after.seat(p1).diamondCards = {character(901)};
                after.discard = 2;
                after.actionsLeft = 2;
                row("my activation with points and a diamond card")
                    << before << after << size << QPoint() << true;
            }
            {
                RoomFixture after = base;
                after.turnPlayer = p2;
                // Only the turn owner changes, so nothing has to be in flight, but the table must
                // still settle identical to a fresh one.
                row("the turn passes to the next player") << base << after << size << QPoint() << false;
            }
        }
        {
            // A table that does not start at the window's origin: every flight is measured in the
            // motion layer's own coordinates.
            RoomFixture after = base;
            // Uses market index 2 and a different replacement than the wide and narrow rows, on a
            // window of its own.
            after.seat(p1).hand.append(after.pearls.at(2));
            after.pearls[2] = pearl(16, 2);
            after.actionsLeft = 2;
            QTest::addRow("offset table: I take a market pearl")
                << base << after << QSize(1400, 900) << QPoint(160, 90) << true;
        }
    }

    void settlesLikeAFreshTable()
    {
        QFETCH(RoomFixture, before);
        QFETCH(RoomFixture, after);
        QFETCH(QSize, window);
        QFETCH(QPoint, tableOrigin);
        QFETCH(bool, moves);

        // Equal margins on every side: for a 1400x900 window with origin (160, 90), the rect is
        // 1080x720 at (160, 90). With QPoint() it fills the window.
        const QRect tableRect(tableOrigin, window - QSize(tableOrigin.x(), tableOrigin.y()) * 2);
        Heard heard;

        // The table a fresh start would show for the last room.
        const RoomPtr last = after.build();
        // The fresh panel gets its own Heard, so its sounds never mix with the played panel's.
        Heard freshHeard;
        widgets_test::HostWindow fresh(window);
        // Parented to the host window, which owns and deletes the panel. Both panels are built
        // from the same `last` room pointer.
        auto* freshPanel = new GamePanel(configFor(last, freshHeard), &fresh);
        freshPanel->setGeometry(tableRect);
        freshPanel->show();

        widgets_test::HostWindow played(window);
        auto* panel = new GamePanel(configFor(before.build(), heard), &played);
        panel->setGeometry(tableRect);
        panel->show();
        // Lets both panels finish their opening animations before the change, so any later
        // difference comes from the change alone.
        m_time->advance(3000); // the first rooms' banners and entries are over
        QTest::qWait(0);

        // Runs of non-word characters become one underscore, e.g. "wide: the turn passes" turns
        // into "wide_the_turn_passes", giving usable file names.
        const QString tag = QString::fromLatin1(QTest::currentDataTag())
                                .replace(QRegularExpression(QStringLiteral("\\W+")), QStringLiteral("_"));
        const QString folder = widgets_test::outputDir(QStringLiteral("table_motion"));

        // One millisecond and one event pass let the change start its moves before the motion
        // check looks at them.
        panel->setConfig(configFor(last, heard));
        m_time->advance(1);
        QTest::qWait(0);
        if (moves) {
            MotionLayer* layer = panel->motionLayer();
            // Counts as motion when the table still holds something back, or when the motion layer
            // exists and carries items.
            const bool inMotion =
                !panel->tableMarks().settled() || (layer != nullptr && layer->itemCount() > 0);
            QVERIFY2(inMotion, "nothing moved for a difference that has moves");
        }

        // Frame by frame to the end, the way the driver runs on screen; key frames on the way.
        bool differedInMotion = false;
        // 375 steps of 16 ms each. The key frames 160, 480 and 800 are multiples of 16, so they
        // are hit exactly; events are processed only when elapsed is a multiple of 400.
        for (int elapsed = 0; elapsed < 6000; elapsed += 16) {
            m_time->advance(16);
            if (elapsed % 400 == 0)
                QTest::qWait(0);
            // The clock advances before each capture: at elapsed 160 it stands 177 ms after the
            // change (1 + 160 + 16).
            if (elapsed == 160 || elapsed == 480 || elapsed == 800) {
                const QImage frame = route_check::pictureOf(played);
                widgets_test::savePicture(frame,
                                          QStringLiteral("%1/%2_%3ms.png").arg(folder, tag).arg(elapsed));
                // A single differing key frame is enough: it shows the moves were visible and the
                // table did not jump straight to the end.
                differedInMotion = differedInMotion ||
                                   route_check::differingPixels(frame, route_check::pictureOf(fresh)) != 0;
            }
        }
        if (moves)
            QVERIFY2(differedInMotion, "the pictures in motion never differed from the settled table");
        // Anything repeating (a pulse of the turn) comes to rest on both tables alike.
        m_time->driver().setInstant(true);
        // Processes events once more so the instant driver can finish any looping animation, such
        // as the turn pulse, on both panels before they are compared.
        QTest::qWait(0);

        // Every held-back slot, card or counter must have been released by now.
        QVERIFY2(panel->tableMarks().settled(), "a slot, card or counter is still held back");
        // A panel without a motion layer has nothing in flight, so the item count is checked only
        // when one exists.
        if (MotionLayer* layer = panel->motionLayer())
            QCOMPARE(layer->itemCount(), 0);

        const QImage playedPicture = route_check::pictureOf(played);
        const QImage freshPicture = route_check::pictureOf(fresh);
        const int differing = route_check::differingPixels(playedPicture, freshPicture);
        // Both pictures are saved only on a mismatch, for looking at the failed row.
        if (differing != 0) {
            widgets_test::savePicture(playedPicture, QStringLiteral("%1/%2_played.png").arg(folder, tag));
            widgets_test::savePicture(freshPicture, QStringLiteral("%1/%2_fresh.png").arg(folder, tag));
        }
        QCOMPARE(differing, 0);
    }

    // Where a flight into a portal lands is the picture the real table draws in that slot, for
    // my portal and the others', on both boards and in the small and large strips.
    void portalFlightsLandOnTheDrawnPictures_data()
    {
        // Wide and narrow boards, with the narrow board also in a large size, each with two and
        // three seats.
        QTest::addColumn<QSize>("window");
        QTest::addColumn<int>("seats");
        QTest::newRow("wide board, three seats") << QSize(1920, 1080) << 3;
        QTest::newRow("wide board, two seats") << QSize(1920, 1080) << 2;
        QTest::newRow("narrow board, three seats") << QSize(700, 1000) << 3;
        QTest::newRow("narrow board, one opponent") << QSize(700, 1000) << 2;
        QTest::newRow("large narrow board, one opponent") << QSize(1100, 1400) << 2;
        QTest::newRow("large narrow board, three seats") << QSize(1100, 1400) << 3;
    }
    void portalFlightsLandOnTheDrawnPictures()
    {
        QFETCH(QSize, window);
        QFETCH(int, seats);
        RoomFixture room = threeSeats();
        // Drops the last seat; the checks below use only p1 and p2.
        if (seats == 2)
            room.seats.removeLast();
        room.seat(p1).portal = {character(201), character(202)};
        room.seat(p2).portal = {character(203), character(204)};
        Heard heard;
        widgets_test::HostWindow host(window);
        auto* panel = new GamePanel(configFor(room.build(), heard), &host);
        panel->setGeometry(host.rect());
        panel->show();
        m_time->advance(3000);
        QTest::qWait(0);

        // Each drawn picture, in window coordinates, by card id.
        QHash<int, QRectF> drawn;
        // Only boards visible in the host window count. Each slot's picture is keyed by card id,
        // so ids 201 to 204 must stay distinct.
        for (PortalBoard* board : panel->findChildren<PortalBoard*>()) {
            if (!board->isVisibleTo(&host))
                continue;
            for (int slot = 0; slot < 2; ++slot) {
                // A slot may have no tile or show no card. The picture rect is in tile coordinates
                // and is moved by the tile's origin in the host window.
                if (CharacterTile* tile = board->cardTile(slot); tile && tile->shownCard())
                    drawn.insert(tile->shownCard()->id,
                                 tile->pictureRect().translated(QPointF(tile->mapTo(&host, QPoint(0, 0)))));
            }
        }
        // Built after the opening 3000 ms, so it measures the final layout rather than one still
        // in motion.
        TableRects rects(*panel);
        // The card must be drawn and a target rect must exist. The target may differ from the
        // drawn picture by under 1 px in position and under 0.5 px in size.
        const auto check = [&](const std::optional<QRectF>& flight, int cardId) {
            QVERIFY2(drawn.contains(cardId), qPrintable(QStringLiteral("card %1 not drawn").arg(cardId)));
            const QRectF picture = drawn.value(cardId);
            QVERIFY(flight);
            QVERIFY2(qAbs(flight->left() - picture.left()) < 1 && qAbs(flight->top() - picture.top()) < 1 &&
                         qAbs(flight->width() - picture.width()) < 0.5 &&
                         qAbs(flight->height() - picture.height()) < 0.5,
                     qPrintable(QStringLiteral("card %1: flight %2,%3 %4x%5, drawn %6,%7 %8x%9")
                                    .arg(cardId)
                                    .arg(flight->left())
                                    .arg(flight->top())
                                    .arg(flight->width())
                                    .arg(flight->height())
                                    .arg(picture.left())
                                    .arg(picture.top())
                                    .arg(picture.width())
                                    .arg(picture.height())));
        };
        // My slots 0 and 1 hold 201 and 202; p2's slots hold 203 and 204, matching the portals set
        // above.
        check(rects.portalTargetRect(0), 201);
        check(rects.portalTargetRect(1), 202);
        check(rects.opponentPortalSlotRect(p2, 0), 203);
        check(rects.opponentPortalSlotRect(p2, 1), 204);
    }

    // A pearl flying into my hand lands where my hand then draws it, also where the wide board's
    // row overlaps closer or shrinks to end before the page's button (a narrow window, a long
    // hand), and in the narrow board's stack.
    void handFlightsLandOnTheDrawnPearls_data()
    {
        // The rows vary the window, the hand size before the take and the hand limit. Some hands
        // end above their limit (9 under a limit of 5) to reach the overlapping or shortened rows.
        QTest::addColumn<QSize>("window");
        QTest::addColumn<int>("handBefore");
        QTest::addColumn<int>("handLimit");
        QTest::addColumn<bool>("fromDeck"); // else from the market
        QTest::newRow("wide 1920x1080, market take to 5") << QSize(1920, 1080) << 4 << 5 << false;
        QTest::newRow("wide 800x600, market take to 5") << QSize(800, 600) << 4 << 5 << false;
        QTest::newRow("wide 800x600, deck draw to 5") << QSize(800, 600) << 4 << 5 << true;
        QTest::newRow("wide 1024x600, market take to 7") << QSize(1024, 600) << 6 << 5 << false;
        QTest::newRow("wide 1024x768, market take to 9") << QSize(1024, 768) << 8 << 5 << false;
        QTest::newRow("wide 1024x600, deck draw to 7 under a limit of 8")
            << QSize(1024, 600) << 6 << 8 << true;
        QTest::newRow("narrow 700x1000, market take to 5") << QSize(700, 1000) << 4 << 5 << false;
        QTest::newRow("narrow 700x1000, market take to 7") << QSize(700, 1000) << 6 << 5 << false;
        QTest::newRow("narrow 360x740, deck draw to 7 under a limit of 8")
            << QSize(360, 740) << 6 << 8 << true;
    }
    void handFlightsLandOnTheDrawnPearls()
    {
        QFETCH(QSize, window);
        QFETCH(int, handBefore);
        QFETCH(int, handLimit);
        QFETCH(bool, fromDeck);
        RoomFixture before = threeSeats();
        before.seat(p1).hand.clear();
        // Ids 1 up to handBefore, with values cycling 1 to 6: i = 6 gives pearl(7, 1). No hand
        // pearl can have the arriving value 8.
        for (int i = 0; i < handBefore; ++i)
            before.seat(p1).hand.append(pearl(1 + i, 1 + i % 6));
        before.seat(p1).handLimit = handLimit;
        // Value 8 is on no other pearl of the table: its face tells the flight apart.
        const PearlPtr arriving = pearl(40, 8);
        // A market take needs the arriving pearl in slot 1 beforehand; a deck draw has it come
        // from the deck only.
        if (!fromDeck)
            before.pearls[1] = arriving;
        RoomFixture after = before;
        after.seat(p1).hand.append(arriving);
        // A deck draw lowers the deck count by one; a market take refills slot 1 with pearl(41, 7)
        // instead.
        if (fromDeck)
            after.pearlDeck -= 1;
        else
            after.pearls[1] = pearl(41, 7);
        after.actionsLeft = 2;

        Heard heard;
        widgets_test::HostWindow host(window);
        auto* panel = new GamePanel(configFor(before.build(), heard), &host);
        panel->setGeometry(host.rect());
        panel->show();
        m_time->advance(3000);
        QTest::qWait(0);
        // 800x600 and 1024x768 must give the wide board, and 360x740 the narrow one.
        QCOMPARE(panel->wideBoardShown(), window.width() > window.height());

        panel->setConfig(configFor(after.build(), heard));
        // The asset for value 8 picks out the arriving pearl's flight among everything else on the
        // motion layer.
        const QString face = AssetService::getPearlAsset(8, false);
        std::optional<QRectF> landing;
        int flightMs = 0;
        // Polls one frame at a time, for up to 3000 ms, until a flight with that face appears. It
        // records the flight's destination in host coordinates and its duration.
        for (int elapsed = 0; elapsed < 3000 && !landing; elapsed += 16) {
            m_time->advance(16);
            QTest::qWait(0); // the deck draw measures after the next frame
            MotionLayer* layer = panel->motionLayer();
            for (int i = 0; layer != nullptr && i < layer->itemCount(); ++i) {
                const auto* card = dynamic_cast<const FlyingCard*>(layer->itemAt(i));
                if (card != nullptr && card->setup().frontAsset == face) {
                    landing = card->setup().to.translated(QPointF(layer->mapTo(&host, QPoint(0, 0))));
                    flightMs = card->setup().durationMs;
                }
            }
        }
        QVERIFY2(landing, "the pearl never flew into my hand");
        // The last frames of the flight, kept for looking at.
        m_time->advance(flightMs - 48);
        const QString tag = QString::fromLatin1(QTest::currentDataTag())
                                .replace(QRegularExpression(QStringLiteral("\\W+")), QStringLiteral("_"));
        // The picture is taken once the clock has moved flightMs − 48 ms past the frame where the
        // flight was found, near the end of the flight.
        widgets_test::savePicture(route_check::pictureOf(host),
                                  QStringLiteral("%1/hand_landing_%2.png")
                                      .arg(widgets_test::outputDir(QStringLiteral("table_motion")), tag));
        // Instant mode plus runOut finish every pending animation, so the hand is measured in its
        // resting layout.
        m_time->driver().setInstant(true);
        m_time->runOut();
        QTest::qWait(0);
        QVERIFY(panel->tableMarks().settled());

        // Where my hand draws the pearl now, in window coordinates.
        QWidget* hand = panel->viewFor(TableKey::of(TableKey::Kind::Hand));
        // Both boards register my hand under the Hand key; a missing view fails here instead of
        // crashing below.
        QVERIFY(hand != nullptr);
        QRectF drawn;
        // The wide row's last grid cell is the newest pearl, and its card count must be one more
        // than before. The narrow stack is asked by pearl id instead. Any other view leaves the
        // rect null.
        if (const auto* row = qobject_cast<const WideHandView*>(hand)) {
            QCOMPARE(row->grid().cards.size(), handBefore + 1);
            drawn = row->grid().cards.last();
        } else if (const auto* stack = qobject_cast<const HandPearlLayout*>(hand)) {
            drawn = stack->pearlRect(arriving->id);
        }
        QVERIFY2(!drawn.isNull(), "my hand draws no pearl where the new one should be");
        // Moves the drawn rect into host coordinates, the same space the landing rect was moved
        // into.
        drawn.translate(QPointF(hand->mapTo(&host, QPoint(0, 0))));
        const auto text = [](const QRectF& r) {
            return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
        };
        QVERIFY2(qAbs(landing->left() - drawn.left()) < 0.5 && qAbs(landing->top() - drawn.top()) < 0.5 &&
                     qAbs(landing->width() - drawn.width()) < 0.5 &&
                     qAbs(landing->height() - drawn.height()) < 0.5,
                 qPrintable(QStringLiteral("landed at %1, drawn at %2").arg(text(*landing), text(drawn))));
    }

    // The coach over the real table: its halo finds the element the table draws for the step's
    // target on either board, and the picture is kept for looking at.
    void coachOverARealTable_data()
    {
        // Each row names a coach target the table draws, with two targets on each board.
        QTest::addColumn<QSize>("window");
        QTest::addColumn<QString>("target");
        QTest::newRow("wide board, market pearl") << QSize(1920, 1080) << QStringLiteral("marketPearl1");
        QTest::newRow("wide board, hand") << QSize(1920, 1080) << QStringLiteral("hand");
        QTest::newRow("narrow board, portal card") << QSize(700, 1000) << QStringLiteral("portalCard");
        QTest::newRow("narrow board, actions") << QSize(700, 1000) << QStringLiteral("actions");
    }
    void coachOverARealTable()
    {
        QFETCH(QSize, window);
        QFETCH(QString, target);
        RoomFixture room = threeSeats();
        room.seat(p1).portal = {character(201)};
        Heard heard;
        GamePanelConfig config = configFor(room.build(), heard);
        GameCoachStep step;
        step.target = target;
        step.title = QStringLiteral("Your move");
        step.body = QStringLiteral("Tap what the light shows.\n\nEach take costs one action.");
        step.actionLabel = QStringLiteral("Next");
        // An empty action, so the overlay has a button whose press does nothing here.
        step.onAction = [] {};
        config.coachStep = step;
        widgets_test::HostWindow host(window);
        auto* panel = new GamePanel(config, &host);
        panel->setGeometry(host.rect());
        panel->show();
        m_time->advance(3000);
        QTest::qWait(0);
        // Instant mode finishes the coach's own entrance before its state is read.
        m_time->driver().setInstant(true);
        QTest::qWait(0);
        GameCoachOverlay* coach = panel->coachOverlay();
        QVERIFY(coach != nullptr);
        QVERIFY(coach->isVisible());
        QVERIFY2(coach->targetFound(), "the coach did not find its element on the real table");
        // The halo must sit on the real element; the fallback display would mean the target was
        // not used.
        QVERIFY(!coach->showsFallback());
        const QString tag = QString::fromLatin1(QTest::currentDataTag())
                                .replace(QRegularExpression(QStringLiteral("\\W+")), QStringLiteral("_"));
        widgets_test::savePicture(route_check::pictureOf(host),
                                  QStringLiteral("%1/coach_%2.png")
                                      .arg(widgets_test::outputDir(QStringLiteral("table_motion")), tag));
    }

    // The score badge rises over my activated cards, else over my area: both boards lay out my
    // area under its key, so the badge never falls back to a key no board draws.
    void scoreBadgeKeysExistOnBothBoards_data()
    {
        // One row per board, both checking the same two keys.
        QTest::addColumn<QSize>("window");
        QTest::newRow("wide board") << QSize(1920, 1080);
        QTest::newRow("narrow board") << QSize(700, 1000);
    }
    void scoreBadgeKeysExistOnBothBoards()
    {
        QFETCH(QSize, window);
        RoomFixture room = threeSeats();
        room.seat(p1).activated = {character(201)};
        Heard heard;
        widgets_test::HostWindow host(window);
        auto* panel = new GamePanel(configFor(room.build(), heard), &host);
        panel->setGeometry(host.rect());
        panel->show();
        m_time->advance(3000);
        QTest::qWait(0);
        // The key must be laid out with a rect larger than 1x1 px: an empty or zero-sized rect
        // counts as missing.
        for (const TableKey::Kind kind : {TableKey::Kind::Activated, TableKey::Kind::MyArea}) {
            const std::optional<QRectF> r = panel->elementRect(TableKey::of(kind));
            QVERIFY2(r && r->width() > 1 && r->height() > 1,
                     qPrintable(QStringLiteral("key %1 not laid out").arg(int(kind))));
        }
    }

    // A spectator is handed the host's seat: the host's turn is announced by name, and the
    // "my turn" sound is never played for it.
    void spectatorIsNotAnnouncedTheHostsTurn()
    {
        // A spectator room with no own id, where the turn passes from p2 to p1.
        RoomFixture before = threeSeats();
        before.turnPlayer = p2;
        before.myId = std::nullopt;
        before.spectator = true;
        RoomFixture after = before;
        after.turnPlayer = p1;

        Heard heard;
        widgets_test::HostWindow window(QSize(1920, 1080));
        auto* panel = new GamePanel(configFor(before.build(), heard, true), &window);
        panel->setGeometry(window.rect());
        panel->show();
        m_time->advance(3000);
        // Clears the opening sounds, so only the turn change's sounds are checked.
        heard.sounds.clear();

        panel->setConfig(configFor(after.build(), heard, true));
        m_time->advance(50);
        QTest::qWait(0);
        QVERIFY(panel->banner().has_value());
        QVERIFY(!panel->banner()->announcesMe);
        // The banner names the seat whose turn it is, instead of announcing the spectator's own
        // turn.
        QCOMPARE(panel->banner()->name, QStringLiteral("Ana"));
        QVERIFY(!heard.sounds.contains(SoundEffect::MyTurn));

        // The seated host himself hears it and sees "My Turn".
        RoomFixture seatedBefore = before;
        // The same rooms seen from the seated p1, who must get the own-turn banner and the sound.
        seatedBefore.spectator = false;
        seatedBefore.myId = p1;
        RoomFixture seatedAfter = seatedBefore;
        seatedAfter.turnPlayer = p1;
        Heard seatedHeard;
        widgets_test::HostWindow seatedWindow(QSize(1920, 1080));
        auto* seated = new GamePanel(configFor(seatedBefore.build(), seatedHeard), &seatedWindow);
        seated->setGeometry(seatedWindow.rect());
        seated->show();
        m_time->advance(3000);
        seatedHeard.sounds.clear();
        seated->setConfig(configFor(seatedAfter.build(), seatedHeard));
        m_time->advance(50);
        QTest::qWait(0);
        QVERIFY(seated->banner().has_value());
        QVERIFY(seated->banner()->announcesMe);
        QVERIFY(seatedHeard.sounds.contains(SoundEffect::MyTurn));
    }
};

// Creates the application object the widgets need and runs every private slot of the test class.
QTEST_MAIN(TableMotionSequenceTest)
#include "tst_settling_sequences.moc"
