// The narrow board laid out in real windows of every narrow size class: the opponents' hand
// backs clear the window's top edge, every portal card shows only inside its mat and never
// over the first-player marker, my room line clears the bottom edge, and the activated rows
// scroll by the wheel with the trailing gap after their last card; the microphone marks follow
// the voice chat itself, between room states.

#include "platform/asset_files.h"
#include "shown_table.h"
#include "support/animation_test_support.h"
#include "support/assets_fixture.h"
#include "support/hostile_names.h"
#include "support/voice_test_support.h"
#include "support/widgets_test_support.h"
#include "table_gallery_rooms.h"
#include "widgets/cards/activated_character_stack.h"
#include "widgets/cards/activated_row.h"
#include "widgets/cards/back_stacks.h"
#include "widgets/cards/portal_board.h"
#include "widgets/kit/elided_label.h"
#include "widgets/table/game_panel.h"
#include "widgets/table/narrow_board.h"
#include "widgets/table/narrow_my_area.h"
#include "widgets/table/opponent/opponent_rules.h"
#include "widgets/table/opponent/opponent_view.h"
#include "widgets/table/opponent/outlined_text.h"
#include "widgets/table/opponents_strip.h"
#include "widgets/table/stat_icon_text.h"
#include "widgets/voice/voice_mic_indicator.h"

#include <QScrollBar>
#include <QtTest>

#include <memory>

using namespace table_test;

namespace {

QRect inWindow(const QWidget* widget, const QWidget* window)
{
    return QRect(widget->mapTo(window, QPoint(0, 0)), widget->size());
}

// The part of a tile that shows: its mask when it has one.
QRect shownPart(const QWidget* tile)
{
    const QRegion mask = tile->mask();
    return mask.isEmpty() ? tile->geometry() : mask.boundingRect().translated(tile->pos());
}

void checkPortal(const PortalBoard* board, const QString& where)
{
    const QRectF mat = board->matRect();
    for (int slot = 0; slot < 2; ++slot) {
        const CharacterTile* tile = board->cardTile(slot);
        if (!tile)
            continue;
        const QRect shown = shownPart(tile);
        QVERIFY2(
            mat.adjusted(-0.5, -0.5, 0.5, 0.5).contains(QRectF(shown)),
            qPrintable(QStringLiteral("%1: the card of slot %2 spills over its mat").arg(where).arg(slot)));
    }
    if (board->props().startingPlayer) {
        const QWidget* marker = board->markerView();
        QVERIFY2(marker->isVisible(), qPrintable(where));
        QVERIFY(mat.adjusted(-0.5, -0.5, 0.5, 0.5).contains(QRectF(marker->geometry())));
        // A card reaching under the marker's corner lies below it, never over it.
        const QObjectList order = board->children();
        for (int slot = 0; slot < 2; ++slot) {
            if (const CharacterTile* tile = board->cardTile(slot))
                QVERIFY2(order.indexOf(tile) < order.indexOf(marker),
                         qPrintable(QStringLiteral("%1: a card covers the marker").arg(where)));
        }
    }
}

} // namespace

class TestNarrowBoardFit : public QObject {
    Q_OBJECT

    std::unique_ptr<widgets_test::ManualAnimationTime> m_time;

private slots:
    void initTestCase()
    {
        AssetFiles::setRootFolder(sourceAssetRoot());
        m_time = std::make_unique<widgets_test::ManualAnimationTime>();
        m_time->driver().setInstant(true);
        widgets_test::setLanguage(QStringLiteral("en"));
    }
    void cleanupTestCase() { m_time.reset(); }

    void everythingInsideTheWindow_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<int>("players");
        QTest::newRow("600x1000, one opponent") << QSize(600, 1000) << 2;
        QTest::newRow("600x1000, two per page") << QSize(600, 1000) << 3;
        QTest::newRow("700x1000, two per page") << QSize(700, 1000) << 3;
        QTest::newRow("500x900, one opponent") << QSize(500, 900) << 2;
        QTest::newRow("500x580, phone only") << QSize(500, 580) << 4;
        QTest::newRow("1000x1400, large") << QSize(1000, 1400) << 2;
    }
    void everythingInsideTheWindow()
    {
        QFETCH(QSize, size);
        QFETCH(int, players);
        const ShownTable b = showTable(size, busyGame(players).build());
        NarrowBoard* board = b.panel->narrowBoard();
        QVERIFY(board && board->isVisible());
        const QRect window = b.window->rect();

        for (OpponentView* view : board->strip()->views()) {
            if (!view->isVisible())
                continue;
            const QString who = view->props().player->name;
            const QRect backs = inWindow(view->backStack(), b.window.get());
            QVERIFY2(
                backs.top() >= opponent_rules::kHandTopGap,
                qPrintable(
                    QStringLiteral("%1's hand backs touch the top edge (y %2)").arg(who).arg(backs.top())));
            QVERIFY(window.contains(backs));
            checkPortal(view->portalBoard(), who);
        }
        NarrowMyArea* mine = board->myArea();
        checkPortal(mine->portal(), QStringLiteral("my portal"));
        const QRect roomLine = inWindow(mine->roomLine(), b.window.get());
        QVERIFY2(roomLine.bottom() < window.bottom() - kRoomLineBottomGap + 1,
                 qPrintable(QStringLiteral("the room line ends at %1 of %2")
                                .arg(roomLine.bottom())
                                .arg(window.bottom())));
        QVERIFY(window.contains(roomLine));
        for (const QWidget* counter : mine->counters())
            QVERIFY(window.contains(inWindow(counter, b.window.get())));
    }

    // Whatever my name is made of, its ink stays on its line in my area: the counters above
    // it, the diamond cards and the portal look as they do with a plain name.
    void myNameStaysInItsBox_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<double>("ratio");
        for (const hostile_names::Name& n : hostile_names::names())
            for (const double ratio : {1.0, 2.0})
                QTest::newRow(qPrintable(QStringLiteral("%1, ratio %2").arg(QLatin1String(n.tag)).arg(ratio)))
                    << n.text << ratio;
    }
    void myNameStaysInItsBox()
    {
        QFETCH(QString, name);
        QFETCH(double, ratio);
        const auto picture = [&](const QString& shown) {
            Room room = busyGame(2);
            room.seats[0].name = shown;
            const ShownTable b = showTable(QSize(500, 900), room.build());
            NarrowMyArea* mine = b.panel->narrowBoard()->myArea();
            return hostile_names::namePicture(mine, mine->nameLabel(), ratio);
        };
        const QStringList problems =
            hostile_names::nameInkOutside(picture(QStringLiteral("Ana")), picture(name),
                                          QStringLiteral("table-narrow-my-area"), QTest::currentDataTag());
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QLatin1Char('\n'))));
    }

    // The starting player's marker on the opponent's portal stays in sight at the narrow
    // sizes where the first card reaches under its corner.
    void markerOverTheOpponentsCard_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<int>("players");
        QTest::newRow("600x1000") << QSize(600, 1000) << 2;
        QTest::newRow("500x900") << QSize(500, 900) << 2;
        QTest::newRow("700x1000, second opponent") << QSize(700, 1000) << 3;
    }
    void markerOverTheOpponentsCard()
    {
        QFETCH(QSize, size);
        QFETCH(int, players);
        const ShownTable b = showTable(size, busyGame(players).build());
        const RoomPtr room = b.panel->config().room;
        const PlayerPtr starter = room->players.at(room->turn->startingPlayerIndex);
        OpponentView* view = b.panel->narrowBoard()->strip()->viewFor(starter->id);
        QVERIFY(view);
        PortalBoard* portal = view->portalBoard();
        QVERIFY(portal->props().startingPlayer);
        const QRectF marker = portal->markerRect();
        QVERIFY(!marker.isEmpty());
        // The card does reach under the marker at these sizes, so the order is what keeps
        // the marker whole: its picture shows the marker, not the card.
        QVERIFY(QRectF(portal->cardTile(0)->geometry()).intersects(marker));
        checkPortal(portal, starter->name);
    }

    void myActivatedRowScrollsByTheWheel_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::newRow("600x1000") << QSize(600, 1000);
        QTest::newRow("500x900") << QSize(500, 900);
    }
    void myActivatedRowScrollsByTheWheel()
    {
        QFETCH(QSize, size);
        const ShownTable b = showTable(size, busyGame(2, 14).build());
        NarrowBoard* board = b.panel->narrowBoard();
        ActivatedRow* row = board->myArea()->activatedRow();
        const ActivatedCharacterStack* stack = row->stack();
        // The row ends with a gap of 0.85 of the strip's own card width after its last card.
        const double gap = 0.85 * narrowBoardMeasures(QSizeF(size), true, 4).opponentCardWidth;
        QCOMPARE(board->measures().activatedTrailingGap, gap);
        QCOMPARE(row->contentSize().width(), int(std::ceil(stack->width() + gap - 1e-6)));
        QVERIFY(row->barShown());
        QVERIFY(b.window->rect().contains(inWindow(row, b.window.get())));
        QScrollBar* bar = row->horizontalScrollBar();
        QCOMPARE(bar->value(), 0);
        // Where a wheel over a card arrives once the card has let it go (a made-up event is
        // not passed on from child to parent as a real one is).
        const QPoint at(stack->width() / 4, stack->height() / 2);
        QWheelEvent wheel(at, row->viewport()->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(row->viewport(), &wheel);
        QVERIFY2(bar->value() > 0, "a plain wheel does not move my activated row");
    }

    // A press of the microphone button and a partner who starts talking change no room state:
    // my mark and the opponent's follow the controller all the same. Two real voice peers on
    // loopback; the table is given its inputs once.
    void voiceMarksFollowTheControllerBetweenRoomStates()
    {
        GstPeerConnectionFactory factory{voicefx::loopbackOptions()};
        voicefx::Room voiceRoom(&factory);
        QVERIFY(voiceRoom.start());
        voicefx::Player* mia = voiceRoom.addPlayer(QStringLiteral("Mia"));
        voicefx::Player* hana = voiceRoom.addPlayer(QStringLiteral("Hana"));
        QVERIFY(mia && hana);
        QVERIFY(voiceRoom.seat({mia, hana}));

        Room game = busyGame(2);
        game.seats[0].id = mia->id();
        game.seats[0].name = QStringLiteral("Mia");
        game.seats[1].id = hana->id();
        game.myId = mia->id();
        game.turnPlayer = mia->id();
        const ShownTable b = showTable(QSize(600, 1000), game.build(), mia->voice.get());
        NarrowMyArea* mine = b.panel->narrowBoard()->myArea();
        OpponentView* opponent = b.panel->narrowBoard()->strip()->viewFor(hana->id());
        QVERIFY(opponent);
        VoiceMicIndicator* myMark = mine->micIndicator();
        VoiceMicIndicator* herMark = opponent->micIndicator();
        const auto markShown = [&](VoiceMicIndicator* mark, bool active) {
            return mark->isVisible() && mark->mark().active == active;
        };
        QVERIFY(markShown(myMark, false));
        QVERIFY(!herMark->isVisible());
        widgets_test::savePng(b.window.get(), QStringLiteral("table"), QStringLiteral("narrow_voice_muted"));

        // Hana asks, Mia's player accepts: once linked, Hana's mark shows her talking.
        QCoro::waitFor(hana->voice->toggleMute());
        QVERIFY(QTest::qWaitFor([&] { return markShown(herMark, true); }, 8000));
        QVERIFY(markShown(myMark, false));
        // Both marks by the one rule: 12 beyond the name's end, 4 above its top where there is
        // room; her name stands at the window's top, so hers stays inside the window.
        const QRect window = b.window->rect();
        const QRect herName = inWindow(opponent->nameLabel(), b.window.get());
        const QRect herMarkRect = inWindow(herMark, b.window.get());
        QVERIFY2(window.contains(herMarkRect),
                 qPrintable(QStringLiteral("her mark at y %1").arg(herMarkRect.top())));
        QCOMPARE(herMarkRect.top(), std::max(herName.top() - 4, 0));
        QCOMPARE(herMarkRect.right() + 1,
                 herName.left() + int(std::ceil(opponent->nameLabel()->shownTextWidth() + 2)) + 12);
        const QRect myName = inWindow(mine->nameLabel(), b.window.get());
        const QRect myMarkRect = inWindow(myMark, b.window.get());
        QCOMPARE(myMarkRect.top(), myName.top() - 4);
        QCOMPARE(myMarkRect.right() + 1,
                 myName.left() +
                     int(std::ceil(QFontMetricsF(mine->nameLabel()->textFont())
                                       .horizontalAdvance(mine->nameLabel()->visibleLines().value(0)))) +
                     12);

        // Mia presses: live at once (Hana is her partner already), and muted again.
        QCoro::waitFor(mia->voice->toggleMute());
        QVERIFY(!mia->voice->muted());
        QVERIFY(markShown(myMark, true));
        widgets_test::savePng(b.window.get(), QStringLiteral("table"), QStringLiteral("narrow_voice_live"));
        QCoro::waitFor(mia->voice->toggleMute());
        QVERIFY(markShown(myMark, false));
        // Hana mutes: her mark stays (the link is up) but turns grey.
        QCoro::waitFor(hana->voice->toggleMute());
        QVERIFY(QTest::qWaitFor([&] { return markShown(herMark, false); }, 8000));
    }

    // A sideways drag that starts on an opponent's activated row that scrolls is the row's:
    // the strip does not page away under it. Elsewhere on the panel it pages.
    void dragOnAScrollingRowIsNoSwipe_data()
    {
        QTest::addColumn<bool>("onTheRow");
        QTest::addColumn<int>("page");
        QTest::newRow("on the activated row") << true << 0;
        QTest::newRow("on the portal") << false << 1;
    }
    void dragOnAScrollingRowIsNoSwipe()
    {
        QFETCH(bool, onTheRow);
        QFETCH(int, page);
        // One opponent per page; each with a row longer than his panel.
        const ShownTable b = showTable(QSize(500, 580), busyGame(4, 48).build());
        OpponentsStrip* strip = b.panel->narrowBoard()->strip();
        QCOMPARE(strip->pageCount(), 3);
        OpponentView* first = strip->views().first();
        ActivatedRow* row = first->activatedRow();
        QVERIFY(row->barShown());
        QWidget* target = onTheRow ? static_cast<QWidget*>(row->viewport()) : first->portalBoard();
        const QPoint from = onTheRow ? QPoint(row->viewport()->width() / 2, row->viewport()->height() / 2)
                                     : QPoint(target->width() / 2, 10);
        QTest::mousePress(target, Qt::LeftButton, Qt::NoModifier, from);
        for (int dx = 20; dx <= 200; dx += 20)
            QTest::mouseMove(target, from - QPoint(dx, 0));
        QTest::mouseRelease(target, Qt::LeftButton, Qt::NoModifier, from - QPoint(200, 0));
        for (int i = 0; i < 40; ++i)
            m_time->advance(16);
        QCOMPARE(strip->page(), page);
    }
};

QTEST_MAIN(TestNarrowBoardFit)
#include "tst_narrow_board_fit.moc"
