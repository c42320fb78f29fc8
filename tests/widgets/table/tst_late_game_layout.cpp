// Both running boards late in a game (seven activated cards each, full hands, up to five
// seats) in real windows, tall and short: the parts of each panel keep apart (portal cards,
// activated rows, names and counters, hands), the rows stay inside their panel above the
// strip's page dots, and the page's floating buttons cover no card of mine nor an opponent's
// hand.

#include "platform/asset_files.h"
#include "shown_table.h"
#include "support/animation_test_support.h"
#include "support/assets_fixture.h"
#include "support/widgets_test_support.h"
#include "table_gallery_rooms.h"
#include "widgets/cards/activated_row.h"
#include "widgets/cards/back_stacks.h"
#include "widgets/cards/character_tile.h"
#include "widgets/cards/hand_pearl_layout.h"
#include "widgets/cards/portal_board.h"
#include "widgets/kit/elided_label.h"
#include "widgets/table/game_panel.h"
#include "widgets/table/narrow_board.h"
#include "widgets/table/narrow_my_area.h"
#include "widgets/table/opponent/opponent_stat_text.h"
#include "widgets/table/opponent/opponent_view.h"
#include "widgets/table/opponent/outlined_text.h"
#include "widgets/table/opponents_strip.h"
#include "widgets/table/stat_icon_text.h"
#include "widgets/table/table_layout_rules.h"
#include "widgets/table/wide_board.h"

#include <QAbstractButton>
#include <QScrollArea>
#include <QtTest>

#include <memory>

using namespace table_test;

namespace {

// The part of a portal tile that shows (its mask keeps it inside the mat), in `ancestor`.
QRect shownIn(const QWidget* tile, const QWidget* ancestor)
{
    const QRegion mask = tile->mask();
    // An empty mask means the tile has none, so its whole rect counts; otherwise the mask's
    // bounding box is used, still in the tile's own coordinates.
    const QRect local = mask.isEmpty() ? tile->rect() : mask.boundingRect();
    // Shifts the box by the tile's origin in `ancestor`: a tile at (10,20) there with a mask box
    // (0,0 30x40) gives (10,20 30x40).
    return local.translated(tile->mapTo(ancestor, QPoint(0, 0)));
}

// Formats a rect for failure messages; QRect(3,4,50,60) reads "(3,4 50x60)".
QString box(const QRect& r)
{
    return QStringLiteral("(%1,%2 %3x%4)").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

// `seats` players, seven activated cards each, every hand full; my hand holds `myHand`.
Room lateGame(int seats, int myHand)
{
    // My seat's hand is cleared first, so it ends up holding exactly `myHand` pearls.
    Room room = busyGame(seats, 7);
    room.seats[0].hand.clear();
    // The first argument counts up from 40 and the second cycles through 1 to 8, so seven pearls
    // run from (40,1) to (46,7).
    for (int i = 0; i < myHand; ++i)
        room.seats[0].hand.append(pearl(40 + i, 1 + i % 8));
    // Seat 0 is left out here because its hand is the pearl list above; every other seat only
    // carries a count.
    for (int i = 1; i < seats; ++i)
        room.seats[i].handCount = 5;
    return room;
}

} // namespace

class LateGameLayoutTest : public QObject {
    Q_OBJECT

    std::unique_ptr<widgets_test::ManualAnimationTime> m_time;

    // Builds the data table: each size is crossed with 2, 3 and 5 seats and hands of 5 and 7,
    // which makes six rows per size. The narrow list of seven sizes gives 42 rows and the wide
    // list of six gives 36, named like "600x1000, 3 seats, 7 pearls".
    static void addSizes(const QList<QSize>& sizes)
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<int>("seats");
        QTest::addColumn<int>("hand");
        for (const QSize& size : sizes)
            for (const int seats : {2, 3, 5})
                for (const int hand : {5, 7})
                    QTest::addRow("%dx%d, %d seats, %d pearls", size.width(), size.height(), seats, hand)
                        << size << seats << hand;
    }

private slots:
    // The asset root must be set before any table is shown. Instant manual animation time lets
    // each layout settle without waiting, and English fixes the text widths the checks depend on.
    void initTestCase()
    {
        AssetFiles::setRootFolder(sourceAssetRoot());
        m_time = std::make_unique<widgets_test::ManualAnimationTime>();
        m_time->driver().setInstant(true);
        widgets_test::setLanguage(QStringLiteral("en"));
    }
    // Drops the animation time only after every row of both tests has run.
    void cleanupTestCase() { m_time.reset(); }

    void narrowBoardPartsKeepApart_data()
    {
        addSizes({QSize(600, 1000), QSize(360, 640), QSize(360, 480), QSize(740, 650), QSize(500, 580),
                  QSize(720, 1280), QSize(1000, 1400)});
    }
    void narrowBoardPartsKeepApart()
    {
        QFETCH(QSize, size);
        QFETCH(int, seats);
        QFETCH(int, hand);
        const ShownTable b = showTable(size, lateGame(seats, hand).build());
        NarrowBoard* board = b.panel->narrowBoard();
        // Fails the row if this size does not show the narrow board.
        QVERIFY(board && b.panel->narrowBoardShown());
        const QWidget* window = b.window.get();

        OpponentsStrip* strip = board->strip();
        // Rows must end above the space kept for the page dots. For example, a strip 300 high with
        // a reserve of 20 gives a foot of 280, so a row's bottom may be at most 279; `int`
        // truncates a fractional reserve.
        const int foot = strip->height() - int(pageDotsReserve(strip->pageCount()));
        for (OpponentView* view : strip->views()) {
            // Views on other pages are hidden and are not checked.
            if (!view->isVisible())
                continue;
            const QString who = view->props().player->name;
            // The geometry is in the row's parent coordinates and is compared against 0 and `foot`
            // as it stands.
            const QRect row = view->activatedRow()->geometry();
            QVERIFY2(
                row.top() >= 0 && row.bottom() < foot,
                qPrintable(
                    QStringLiteral("%1's row %2 leaves the panel above %3").arg(who, box(row)).arg(foot)));
            if (b.panel->backButton()->isVisible()) {
                const QRect back = rectIn(b.panel->backButton(), window);
                QVERIFY2(!rectIn(view->nameLabel(), window).intersects(back),
                         qPrintable(QStringLiteral("%1's name under the back button").arg(who)));
                // Each counter's content box is shifted by its parent's offset in the window. Only
                // the drawn content has to clear the back button, not the whole widget box.
                for (const OpponentStatText* stat :
                     {view->scoreStat(), view->diamondStat(), view->handStat()})
                    QVERIFY2(!stat->contentGeometry()
                                  .translated(stat->parentWidget()->mapTo(window, QPoint(0, 0)))
                                  .intersects(back),
                             qPrintable(QStringLiteral("%1's counters under the back button").arg(who)));
            }
            // The backs and the row are compared in their parents' coordinates without mapping.
            const QRect backs = view->backStack()->geometry();
            QVERIFY2(
                !backs.intersects(row),
                qPrintable(
                    QStringLiteral("%1's row %2 runs under his backs %3").arg(who, box(row), box(backs))));
            // Both portal slots are mapped into the view, and only their masked, visible part is
            // compared.
            for (int slot = 0; slot < 2; ++slot) {
                const QRect card = shownIn(view->portalBoard()->cardTile(slot), view);
                QVERIFY2(!card.intersects(row),
                         qPrintable(QStringLiteral("%1's row %2 covers his portal card %3")
                                        .arg(who, box(row), box(card))));
            }
        }

        NarrowMyArea* mine = board->myArea();
        // My row must lie wholly inside my area, so it is mapped into that area's coordinates.
        const QRect row = rectIn(mine->activatedRow(), mine);
        QVERIFY2(mine->rect().contains(row), qPrintable(QStringLiteral("my row %1").arg(box(row))));
        for (int slot = 0; slot < 2; ++slot) {
            const QRect card = shownIn(mine->portal()->cardTile(slot), mine);
            QVERIFY2(
                !card.intersects(row),
                qPrintable(QStringLiteral("my row %1 covers my portal card %2").arg(box(row), box(card))));
        }
        for (const QWidget* counter : mine->counters()) {
            // Each counter is read as a StatIconText for its content box, which is moved into my
            // area's coordinates like the opponents' counters above.
            const QRect content = static_cast<const StatIconText*>(counter)->contentGeometry().translated(
                counter->parentWidget()->mapTo(mine, QPoint(0, 0)));
            QVERIFY2(!content.intersects(row),
                     qPrintable(QStringLiteral("my row %1 covers a counter %2").arg(box(row), box(content))));
        }
        QVERIFY(!rectIn(mine->nameLabel(), mine).intersects(row));

        const QRect handArea = rectIn(mine->handArea(), window);
        // The page's button corner is derived from the window size alone, so it is compared with
        // the hand in window coordinates.
        const QRect button = pageButtonCorner(QSizeF(size)).toAlignedRect();
        QVERIFY2(!handArea.intersects(button),
                 qPrintable(QStringLiteral("my hand %1 under the page's button").arg(box(handArea))));
        QVERIFY2(QRect(QPoint(0, 0), size).contains(handArea), qPrintable(box(handArea)));
        // The 0.5 allows for rounding between the stack's fractional height and the box's
        // whole-pixel height.
        QVERIFY2(mine->hand()->stackSize().height() <= mine->handArea()->height() + 0.5,
                 qPrintable(QStringLiteral("a stack %1 high in a box %2 high")
                                .arg(mine->hand()->stackSize().height())
                                .arg(mine->handArea()->height())));
        QVERIFY(!handArea.intersects(rectIn(mine->activatedRow(), window)));
    }

    void wideBoardPartsKeepApart_data()
    {
        addSizes({QSize(1024, 600), QSize(1366, 768), QSize(1280, 720), QSize(800, 600), QSize(1920, 1080),
                  QSize(2560, 1440)});
    }
    void wideBoardPartsKeepApart()
    {
        QFETCH(QSize, size);
        QFETCH(int, seats);
        QFETCH(int, hand);
        const ShownTable b = showTable(size, lateGame(seats, hand).build());
        WideBoard* board = b.panel->wideBoard();
        // Fails the row if this size does not show the wide board.
        QVERIFY(board && b.panel->wideBoardShown());
        const QWidget* window = b.window.get();
        // The back button is measured in the window here, and the following line requires it to be
        // visible on every wide size.
        const QRect back = rectIn(b.panel->backButton(), window);
        QVERIFY(b.panel->backButton()->isVisible());

        const RoomPtr room = b.panel->config().room;
        const double strip = board->measures().stripHeight;
        for (const PlayerPtr& player : room->players) {
            // The first player in the room's list is skipped; every other player must have
            // opponent parts.
            if (player->id == room->players.first()->id)
                continue;
            WidePlayerParts* parts = board->opponent(player->id);
            QVERIFY(parts);
            // His hand column, label and backs, below the back button.
            const QRect area = rectIn(parts->handArea(), window);
            QVERIFY2(!area.intersects(back),
                     qPrintable(
                         QStringLiteral("%1's hand %2 under the back button").arg(player->name, box(area))));
            // His activated cards scroll inside the top strip, or reach beside the band alone.
            if (seats > 2) {
                // Measured in board coordinates, because the strip height comes from the board's
                // measures. A strip of 180.4 gives a limit of 181, so a bottom at 180 passes.
                const QRect cards = rectIn(parts->activatedScroll(), board);
                QVERIFY2(cards.bottom() < std::ceil(strip),
                         qPrintable(QStringLiteral("%1's activated cards %2 drop below the strip at %3")
                                        .arg(player->name, box(cards))
                                        .arg(strip)));
            }
        }

        const QRect myHand = rectIn(board->mine()->hand(), window);
        const QRect button = pageButtonCorner(QSizeF(size)).toAlignedRect();
        QVERIFY2(!myHand.intersects(button),
                 qPrintable(QStringLiteral("my hand %1 under the page's button").arg(box(myHand))));
    }
};

// Creates the application and runs every private slot, each data-driven one once per row. The moc
// include is needed because the Q_OBJECT class lives in this .cpp.
QTEST_MAIN(LateGameLayoutTest)
#include "tst_late_game_layout.moc"
