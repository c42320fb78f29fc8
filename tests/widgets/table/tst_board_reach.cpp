// Every control of the running board can be reached at every window size: over a grid of
// sizes that crosses each size class of the table, each market control (decks, market
// cards, Refresh, Peek, the lamps and the voice buttons) lies inside the window, inside the
// band the board gives the market, and outside my area and the opponents' strip.

#include "platform/asset_files.h"
#include "shown_table.h"
#include "support/animation_test_support.h"
#include "support/assets_fixture.h"
#include "support/widgets_test_support.h"
#include "table_fixtures.h"
#include "widgets/cards/character_tile.h"
#include "widgets/cards/deck_stacks.h"
#include "widgets/cards/pearl_tiles.h"
#include "widgets/table/game_panel.h"
#include "widgets/table/market_band.h"
#include "widgets/table/narrow_board.h"
#include "widgets/table/narrow_my_area.h"
#include "widgets/table/opponents_strip.h"
#include "widgets/table/table_controls.h"
#include "widgets/table/table_layout_rules.h"
#include "widgets/table/wide_board.h"

#include <QAbstractButton>
#include <QScrollArea>
#include <QtTest>

#include <memory>

using namespace table_test;

namespace {

// My turn with actions left and the peek card among my activated ones, so that the Peek
// button shows too.
RoomPtr gameWithPeek(int seats)
{
    Room room = runningGame(seats);
    room.seats[0].activated = {character(120, QStringLiteral("peekCharacterDeck"))};
    return room.build();
}

} // namespace

class BoardReachTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        AssetFiles::setRootFolder(sourceAssetRoot());
        widgets_test::setLanguage(QStringLiteral("en"));
    }

    // A deck whose count is 0 shows only its place, and an empty market slot's "Empty"
    // stands light on the felt; a deck with cards left shows its backs.
    void dryMarketShowsEmptyPlaces_data()
    {
        QTest::addColumn<int>("pearls");
        QTest::addColumn<int>("characters");
        QTest::newRow("both dry") << 0 << 0;
        QTest::newRow("pearls dry") << 0 << 3;
        QTest::newRow("characters dry") << 5 << 0;
        QTest::newRow("one card each") << 1 << 1;
    }
    void dryMarketShowsEmptyPlaces()
    {
        QFETCH(int, pearls);
        QFETCH(int, characters);
        widgets_test::ManualAnimationTime time;
        time.driver().setInstant(true);
        Room fixture = runningGame(3);
        fixture.pearlDeck = pearls;
        fixture.characterDeck = characters;
        fixture.characters = {nullptr, character(102)};
        const RoomPtr room = fixture.build();
        const ShownTable table = showTable(QSize(1024, 600), room);
        GamePanel* panel = table.panel;

        MarketBand* band = panel->marketBand();
        QCOMPARE(band->pearlDeck()->props().empty, pearls == 0);
        QCOMPARE(band->characterDeck()->props().empty, characters == 0);
        // Both still take the tap on my turn: the server answers for a dry deck.
        QVERIFY(band->pearlDeck()->props().onTap);
        QVERIFY(band->characterDeck()->props().onTap);

        CharacterTile* slot = band->characterTile(0);
        QVERIFY(!slot->props().card);
        const QImage picture = slot->grab().toImage();
        int lightest = 0;
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x)
                lightest = std::max(lightest, qGray(picture.pixel(x, y)));
        QVERIFY2(lightest > 150, qPrintable(QStringLiteral("\"Empty\" at most %1 light").arg(lightest)));
    }

    // "Refresh 4" straddles the pearl deck's bottom edge; its label stands in the half
    // below the deck, whole, over neither the character deck nor the Peek button.
    void refreshLabelStandsOffThePearlDeck_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QString>("language");
        for (const QSize size :
             {QSize(1024, 600), QSize(1366, 768), QSize(1920, 1080), QSize(2560, 1440), QSize(600, 1000),
              QSize(360, 640), QSize(740, 650), kLeastWindowSize, QSize(1024, 520)})
            for (const char* language : {"en", "ja"})
                QTest::addRow("%dx%d %s", size.width(), size.height(), language)
                    << size << QString::fromLatin1(language);
    }
    void refreshLabelStandsOffThePearlDeck()
    {
        QFETCH(QSize, size);
        QFETCH(QString, language);
        widgets_test::setLanguage(language);
        widgets_test::ManualAnimationTime time;
        time.driver().setInstant(true);
        const RoomPtr room = gameWithPeek(3);
        const ShownTable table = showTable(size, room);
        GamePanel* panel = table.panel;

        MarketBand* band = panel->marketBand();
        TableFilledButton* refresh = band->refreshButton();
        const TableButtonLabel label =
            tableButtonLabel(refresh->look(), refresh->text(), QSizeF(refresh->size()));
        const QRectF text = label.textRect.translated(refresh->pos());
        // The deck with the lower copies that stick out under it.
        const QRectF deck = QRectF(band->pearlDeck()->geometry());
        const QString where = QStringLiteral("label %1,%2 %3x%4, deck bottom %5")
                                  .arg(text.x())
                                  .arg(text.y())
                                  .arg(text.width())
                                  .arg(text.height())
                                  .arg(deck.bottom());
        QVERIFY2(text.top() >= deck.bottom(), qPrintable(where));
        QVERIFY2(QRectF(refresh->geometry()).contains(text), qPrintable(where));
        QVERIFY2(!text.intersects(QRectF(band->characterDeck()->geometry())), qPrintable(where));
        QVERIFY2(!text.intersects(QRectF(band->peekButton()->geometry())), qPrintable(where));
        widgets_test::setLanguage(QStringLiteral("en"));
    }

    void everyMarketControlIsReachable_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<int>("seats");
        // Widths and heights across the class limits: phone and tablet portrait, fold, the
        // landscape windows narrower than the wide board, low windows, portrait windows
        // wider than a tablet, and the wide board's low end down to the window's least
        // height, where the band takes its compact frame.
        const QList<int> widths{
            kLeastWindowSize.width(), 500, 599, 600, 700, 740, 759, 760, 1024, 1100, 1280, 1920};
        const QList<int> heights{
            kLeastWindowSize.height(), 520, 560, 580, 600, 650, 720, 800, 900, 1000, 1080, 1300};
        for (int w : widths) {
            for (int h : heights)
                QTest::addRow("%dx%d", w, h) << QSize(w, h) << 3;
        }
        QTest::newRow("alone 740x650") << QSize(740, 650) << 1;
        QTest::newRow("alone 1280x720") << QSize(1280, 720) << 1;
    }
    void everyMarketControlIsReachable()
    {
        QFETCH(QSize, size);
        QFETCH(int, seats);
        widgets_test::ManualAnimationTime time;
        time.driver().setInstant(true);
        const RoomPtr room = gameWithPeek(seats);
        const ShownTable table = showTable(size, room);
        GamePanel* panel = table.panel;

        MarketBand* band = panel->marketBand();
        QVERIFY(band);
        QVERIFY2(band->peekButton()->isVisible(), "the Peek button is part of the check");
        const QRect whole = panel->rect();
        // The band's visible part, and what lies over the band's edges.
        QRect shown;
        QList<QPair<QString, QRect>> covers;
        if (NarrowBoard* narrow = panel->narrowBoardShown() ? panel->narrowBoard() : nullptr) {
            auto* scroll = qobject_cast<QScrollArea*>(band->parentWidget()->parentWidget());
            QVERIFY(scroll);
            shown = rectIn(scroll->viewport(), panel);
            covers.append({QStringLiteral("my area"), rectIn(narrow->myArea(), panel)});
            if (narrow->strip()->isVisible())
                covers.append({QStringLiteral("the opponents"), rectIn(narrow->strip(), panel)});
        } else {
            QVERIFY(panel->wideBoardShown());
            const WideBoardMeasures& m = panel->wideBoard()->measures();
            const int strip = int(m.stripHeight);
            shown = rectIn(band, panel);
            covers.append({QStringLiteral("my area"), QRect(0, size.height() - strip, size.width(), strip)});
            covers.append({QStringLiteral("the opponents"), QRect(0, 0, size.width(), strip)});
        }

        QList<QPair<QString, QWidget*>> controls{
            {QStringLiteral("pearl deck"), band->pearlDeck()},
            {QStringLiteral("Refresh"), band->refreshButton()},
            {QStringLiteral("character deck"), band->characterDeck()},
            {QStringLiteral("Peek"), band->peekButton()},
            {QStringLiteral("lamps"), band->lamps()},
        };
        for (int i = 0; i < 4; ++i)
            controls.append({QStringLiteral("pearl %1").arg(i), band->pearlTile(i)});
        for (int i = 0; i < 2; ++i)
            controls.append({QStringLiteral("character %1").arg(i), band->characterTile(i)});
        const QList<QAbstractButton*> voice = band->actionsColumn()->findChildren<QAbstractButton*>();
        QVERIFY(!voice.isEmpty());
        for (QAbstractButton* button : voice)
            controls.append({QStringLiteral("voice button"), button});

        for (const auto& [name, widget] : controls) {
            QVERIFY2(widget && widget->isVisible(), qPrintable(name));
            const QRect r = rectIn(widget, panel);
            QVERIFY2(whole.contains(r), qPrintable(QStringLiteral("%1 at %2,%3 %4x%5 leaves the window")
                                                       .arg(name)
                                                       .arg(r.x())
                                                       .arg(r.y())
                                                       .arg(r.width())
                                                       .arg(r.height())));
            QVERIFY2(shown.contains(r),
                     qPrintable(QStringLiteral("%1 at %2,%3 %4x%5 is cut by the band %6,%7 %8x%9")
                                    .arg(name)
                                    .arg(r.x())
                                    .arg(r.y())
                                    .arg(r.width())
                                    .arg(r.height())
                                    .arg(shown.x())
                                    .arg(shown.y())
                                    .arg(shown.width())
                                    .arg(shown.height())));
            for (const auto& [coverName, cover] : covers)
                QVERIFY2(!cover.intersects(r),
                         qPrintable(QStringLiteral("%1 lies under %2").arg(name, coverName)));
        }
    }
};

QTEST_MAIN(BoardReachTest)
#include "tst_board_reach.moc"
