// The shared bottom sheet, end drawer, chip and the drag scrolling of lists.

#include "support/animation_test_support.h"
#include "support/widgets_test_support.h"
#include "widgets/kit/bottom_sheet.h"
#include "widgets/kit/choice_chip.h"
#include "widgets/kit/end_drawer.h"

#include <QLabel>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QVBoxLayout>

#include <cmath>
#include <memory>

using namespace widgets_test;

namespace {

// Builds a bare widget whose height is pinned both ways, so a sheet's body has a known size. It
// has no parent: the caller hands it to the sheet that takes it.
QWidget* tallBody(int height)
{
    auto* body = new QWidget;
    body->setMinimumHeight(height);
    body->setFixedHeight(height);
    return body;
}

// A column of labels with one button in the middle of it.
QWidget* labelColumn(int rows, QPushButton** button)
{
    // The button goes in before the label of row rows / 8, so 80 rows put it before "row 10" and
    // 120 rows before "row 15". With fewer than 8 rows it comes first, and with 0 rows *button is
    // never written.
    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    for (int i = 0; i < rows; ++i) {
        if (i == rows / 8) {
            *button = new QPushButton(QStringLiteral("press me"));
            column->addWidget(*button);
        }
        column->addWidget(new QLabel(QStringLiteral("row %1").arg(i)));
    }
    return body;
}

} // namespace

// Each test builds its own host window; the sheet tests wait on the modal route stack, and the
// drawer tests step the shared animation time.
class TestSheetDrawerChip : public QObject {
    Q_OBJECT
    // The drawer's slides run on this time; instant unless a test says not.
    std::unique_ptr<ManualAnimationTime> m_time;
    // Runs the frames due now: an instant slide reaches its end.
    void settle() { m_time->advance(0); }

private slots:
    // One time source serves the whole run. init turns instant slides back on before every test,
    // so the setting drawerSlides switches off does not reach the tests after it.
    void initTestCase() { m_time = std::make_unique<ManualAnimationTime>(); }
    void cleanupTestCase() { m_time.reset(); }
    void init() { m_time->driver().setInstant(true); }

    void sheetPlacement_data()
    {
        QTest::addColumn<QSize>("route");
        QTest::addColumn<int>("body");
        QTest::addColumn<QRect>("expected");
        // Rows as read from the data: a 1000 px route gets a 720 px sheet centred at x 140, since
        // (1000 - 720) / 2 = 140. A 200 px body makes a 222 px sheet on the bottom edge. A 2000 px
        // body is capped at 630, which is 90 % of 700, so the sheet's top is at 70. A 400 px route
        // is covered edge to edge.
        QTest::newRow("short body at the bottom")
            << QSize(1000, 700) << 200 << QRect(140, 700 - 222, 720, 222);
        QTest::newRow("tall body capped at 90 %") << QSize(1000, 700) << 2000 << QRect(140, 70, 720, 630);
        QTest::newRow("narrow window full width") << QSize(400, 800) << 100 << QRect(0, 800 - 122, 400, 122);
    }
    void sheetPlacement()
    {
        QFETCH(QSize, route);
        QFETCH(int, body);
        QFETCH(QRect, expected);
        QCOMPARE(BottomSheet::placement(route, body), expected);
    }

    void sheetClosesOnVeilTapWithoutResult()
    {
        HostWindow window;
        // The outcome is only read through done and value. The sheet counts as up once the route
        // stack holds one route.
        auto outcome = start(showBottomSheet<int>(&window, tallBody(150)));
        QTRY_VERIFY(ModalRouteStack::of(&window)->depth() == 1);
        auto* sheet = window.findChild<BottomSheet*>();
        QVERIFY(sheet);
        // QRect::bottom() is top + height - 1, so a bottom of height - 1 means the sheet has come
        // to rest flush with the window's lower edge.
        QTRY_COMPARE(sheet->geometry().bottom(), window.height() - 1);
        // The point (500, 50) is far above a 150 px body at the bottom of the window, so it hits
        // the veil. The sheet closes with no value.
        clickAt(&window, QPoint(500, 50));
        QTRY_VERIFY(outcome->done);
        QVERIFY(!outcome->value.has_value());
    }

    void sheetClosesWithTheBodysResult()
    {
        HostWindow window;
        QWidget* body = tallBody(150);
        auto outcome = start(showBottomSheet<int>(&window, body));
        QTRY_VERIFY(ModalRouteStack::of(&window)->depth() == 1);
        // Closing from inside the body with 7 is what gives the outcome its value.
        closeModalRoute(body, 7);
        QTRY_VERIFY(outcome->done);
        QCOMPARE(outcome->value, std::optional<int>(7));
    }

    void sheetSwipeDown_data()
    {
        QTest::addColumn<int>("distance");
        QTest::addColumn<bool>("closes");
        // A 30 px pull on the grip leaves the sheet open; a 120 px pull closes it.
        QTest::newRow("short drag stays") << 30 << false;
        QTest::newRow("long drag closes") << 120 << true;
    }
    void sheetSwipeDown()
    {
        QFETCH(int, distance);
        QFETCH(bool, closes);
        HostWindow window;
        auto outcome = start(showBottomSheet<int>(&window, tallBody(300)));
        QTRY_VERIFY(ModalRouteStack::of(&window)->depth() == 1);
        auto* sheet = window.findChild<BottomSheet*>();
        QTRY_VERIFY(sheet->isVisible() && sheet->height() > 100);
        // The grip point is 8 px below the sheet's top at its centre. It is mapped into window
        // coordinates because drag takes window points.
        const QPoint grip = sheet->mapTo(&window, QPoint(sheet->width() / 2, 8));
        drag(&window, grip, grip + QPoint(0, distance));
        // The short wait lets a close that the release started take effect before done is read.
        QTest::qWait(20);
        QCOMPARE(outcome->done, closes);
        if (!closes)
            ModalRouteStack::of(&window)->dismissAll();
        QTRY_VERIFY(outcome->done);
    }

    void dragScrollsAList_data()
    {
        QTest::addColumn<bool>("itemView");
        QTest::addColumn<bool>("onButton");
        QTest::addColumn<int>("dy");
        QTest::addColumn<int>("scrolled");
        QTest::addColumn<bool>("clicked");
        // In rows that scroll, scrolled equals -dy. A downward drag at the top has nothing to
        // scroll back to, so it stays at 0. Moves of 3 or 2 px count as a click and not as a
        // scroll.
        QTest::newRow("scroll area, drag up") << false << false << -120 << 120 << false;
        QTest::newRow("scroll area, drag from a button") << false << true << -120 << 120 << false;
        QTest::newRow("scroll area, unsteady click on a button") << false << true << -3 << 0 << true;
        QTest::newRow("scroll area, drag down at the top") << false << false << 80 << 0 << false;
        QTest::newRow("list, drag up") << true << false << -150 << 150 << false;
        QTest::newRow("list, unsteady click on a row") << true << false << -2 << 0 << true;
    }
    void dragScrollsAList()
    {
        QFETCH(bool, itemView);
        QFETCH(bool, onButton);
        QFETCH(int, dy);
        QFETCH(int, scrolled);
        QFETCH(bool, clicked);
        HostWindow window(QSize(400, 500));
        QAbstractScrollArea* area = nullptr;
        QPushButton* button = nullptr;
        int clicks = 0;
        if (itemView) {
            auto* list = new QListWidget(&window);
            for (int i = 0; i < 100; ++i)
                list->addItem(QStringLiteral("row %1").arg(i));
            // Row clicks and button clicks both add to the same counter, so one check covers both
            // kinds of area.
            connect(list, &QListWidget::itemClicked, list, [&] { ++clicks; });
            area = list;
        } else {
            auto* scroll = new QScrollArea(&window);
            scroll->setWidgetResizable(true);
            // 80 rows put the button before "row 10", well inside the first screen of the area.
            scroll->setWidget(labelColumn(80, &button));
            connect(button, &QPushButton::clicked, scroll, [&] { ++clicks; });
            area = scroll;
        }
        area->setGeometry(0, 0, 400, 500);
        area->show();
        // Nothing is wired to the area: the program's scroller serves every one.
        QTest::qWait(20);
        // A maximum above 200 leaves room for the 120 and 150 px drags, so the value can equal the
        // full drag distance.
        QVERIFY(area->verticalScrollBar()->maximum() > 200);
        QPoint from(200, 250);
        // onButton is only set in scroll-area rows, the only ones where button is not null.
        if (onButton)
            from = button->mapTo(&window, button->rect().center());
        drag(&window, from, from + QPoint(0, dy));
        QCOMPARE(area->verticalScrollBar()->value(), scrolled);
        if (!clicked) {
            QCOMPARE(clicks, 0);
        } else {
            QCOMPARE(clicks, 1);
        }
        // Whether the press became a click or a scroll, the button must not be left looking
        // pressed.
        if (button)
            QVERIFY(!button->isDown());
    }

    void sheetBodyScrollsByDragging()
    {
        HostWindow window;
        QPushButton* button = nullptr;
        auto outcome = start(showBottomSheet<int>(&window, labelColumn(120, &button)));
        QTRY_VERIFY(ModalRouteStack::of(&window)->depth() == 1);
        auto* sheet = window.findChild<BottomSheet*>();
        QTRY_VERIFY(sheet->isVisible() && sheet->height() > 300);
        QScrollBar* bar = sheet->scrollArea()->verticalScrollBar();
        QVERIFY(bar->maximum() > 100);
        const QPoint middle = sheet->mapTo(&window, sheet->rect().center());
        drag(&window, middle, middle - QPoint(0, 90));
        // A 90 px upward drag moves the sheet's scroll bar by exactly 90.
        QCOMPARE(bar->value(), 90);
        // Back down past the top: the list stops at its start and the sheet stays.
        drag(&window, middle, middle + QPoint(0, 200));
        QCOMPARE(bar->value(), 0);
        // After the wait the sheet is still open: pulling the list down past its start does not
        // become a swipe that closes the sheet.
        QTest::qWait(20);
        QVERIFY(!outcome->done);
        ModalRouteStack::of(&window)->dismissAll();
        QTRY_VERIFY(outcome->done);
    }

    void drawerRebuildsItsContentInPlace()
    {
        HostWindow window;
        auto* drawer = new EndDrawer(&window);
        QString kind = QStringLiteral("lobby");
        // kind is captured by reference, so a later rebuild sees the text it was changed to.
        drawer->setContentBuilder([&kind] { return new QLabel(kind); });
        drawer->rebuildContent(); // nothing shown: nothing built
        QVERIFY(!drawer->isShown());
        drawer->open();
        settle();
        // A QPointer turns null once the old content is destroyed; the QTRY at the end waits for
        // that.
        QPointer<QWidget> first = drawer->content();
        kind = QStringLiteral("game");
        drawer->rebuildContent();
        QVERIFY(drawer->isOpen());
        auto* second = qobject_cast<QLabel*>(drawer->content());
        QVERIFY(second && second != first);
        QCOMPARE(second->text(), QStringLiteral("game"));
        // The rebuilt content takes the panel's full rectangle and is shown without the drawer
        // closing.
        QCOMPARE(second->geometry(), drawer->panelRect());
        QVERIFY(second->isVisible());
        QTRY_VERIFY(first.isNull());
    }

    void drawerBuildsContentPerOpening()
    {
        HostWindow window;
        auto* drawer = new EndDrawer(&window);
        int built = 0;
        drawer->setContentBuilder([&] {
            ++built;
            return new QLabel(QStringLiteral("panel"));
        });
        QVERIFY(!drawer->isShown());
        drawer->open();
        settle();
        QVERIFY(drawer->isOpen());
        QCOMPARE(built, 1);
        QPointer<QWidget> first = drawer->content();
        QVERIFY(first);
        QCOMPARE(first->geometry(), drawer->panelRect());
        QCOMPARE(drawer->panelRect().right(), window.width() - 1);
        drawer->open(); // already open: nothing new
        QCOMPARE(built, 1);
        drawer->close();
        QVERIFY(!drawer->isOpen());
        // Settling runs the close slide to its end, after which the content built for this opening
        // is destroyed.
        settle();
        QTRY_VERIFY(first.isNull());
        drawer->open();
        // Each opening after a close calls the builder again, so the count goes from 1 to 2.
        QCOMPARE(built, 2);
        QVERIFY(drawer->content() != nullptr);
    }

    void drawerClosesOnScrimTapNotOnPanelTap()
    {
        HostWindow window;
        auto* drawer = new EndDrawer(&window);
        drawer->setContentBuilder([] { return new QLabel(QStringLiteral("panel")); });
        // The spy sees one change when the drawer opens and one when it closes. Two emissions, the
        // second carrying false, prove the tap on the panel emitted nothing.
        QSignalSpy spy(drawer, &EndDrawer::openChanged);
        drawer->open();
        settle();
        const QRect panel = drawer->panelRect();
        clickAt(&window, panel.center());
        QVERIFY(drawer->isOpen());
        // The panel sits against the right edge, so (20, 20) lands on the scrim.
        clickAt(&window, QPoint(20, 20));
        QVERIFY(!drawer->isOpen());
        QCOMPARE(spy.count(), 2);
        QCOMPARE(spy.at(1).at(0).toBool(), false);
    }

    void drawerFollowsHostSize()
    {
        HostWindow window;
        auto* drawer = new EndDrawer(&window);
        drawer->setContentBuilder([] { return new QLabel(QStringLiteral("panel")); });
        drawer->open();
        settle();
        window.resize(300, 500);
        // The drawer covers its host and follows its size.
        QTRY_COMPARE(drawer->size(), QSize(300, 500));
        // At most 85 % of a narrow window.
        QCOMPARE(drawer->panelRect().width(), 255);
        QCOMPARE(drawer->content()->geometry(), drawer->panelRect());
    }

    // The panel slides in over 250 ms on an ease-out cubic while the scrim darkens; one that
    // turns round part-way takes its share of the time.
    void drawerSlides()
    {
        m_time->driver().setInstant(false);
        HostWindow window(QSize(800, 600));
        auto* drawer = new EndDrawer(&window);
        drawer->setContentBuilder([] {
            auto* panel = new QLabel(QStringLiteral("panel"));
            panel->setAutoFillBackground(true);
            return panel;
        });
        drawer->open();
        QPointer<QWidget> content = drawer->content();
        const QRect full = drawer->panelRect();
        // Before any time has passed, the content waits one full panel width to the right of its
        // resting x, so it is entirely off to the right.
        QCOMPARE(content->x(), full.x() + full.width());
        m_time->advance(125);
        // With ease-out cubic, p(t) = 1 - (1 - t)^3. At t = 0.5 that is 1 - 0.125 = 0.875.
        const double half = 1.0 - std::pow(0.5, 3); // ease-out cubic at half time
        QVERIFY2(qAbs(drawer->progress() - half) < 0.05, qPrintable(QString::number(drawer->progress())));
        // The content's x follows the progress: it is full.x() + width * (1 - progress), within a
        // pixel.
        QVERIFY(qAbs(content->x() - (full.x() + full.width() * (1 - drawer->progress()))) <= 1);
        savePng(&window, QStringLiteral("kit"), QStringLiteral("end_drawer_sliding_in"));
        // 125 + 140 = 265 ms is past the 250 ms slide, so it has ended exactly at 1.0.
        m_time->advance(140);
        QCOMPARE(drawer->progress(), 1.0);
        QCOMPARE(content->geometry(), full);

        drawer->close();
        // 300 ms is more than a whole slide out, so the content is gone afterwards.
        m_time->advance(300);
        QCOMPARE(drawer->progress(), 0.0);
        QTRY_VERIFY(content.isNull());
        // Closed a quarter of the time into a new opening: the way back takes the share of
        // 250 ms that the part opened is of the whole.
        drawer->open();
        // 62 ms is about a quarter of 250. The eased progress is then about 1 - 0.752^3 ≈ 0.57,
        // which is inside the 0.3 to 0.7 window.
        m_time->advance(62);
        const double opened = drawer->progress();
        QVERIFY(opened > 0.3 && opened < 0.7);
        drawer->close();
        QVERIFY(drawer->isShown());
        // The way back lasts about 250 * opened ms, near 143 here. Twenty ms short of that the
        // panel is still shown; another 40 ms passes the end.
        m_time->advance(int(250 * opened) - 20);
        QVERIFY(drawer->progress() > 0.0);
        QVERIFY(drawer->isShown());
        m_time->advance(40);
        QCOMPARE(drawer->progress(), 0.0);
        QVERIFY(!drawer->isVisible());
    }

    void chipSelectionAndTap()
    {
        HostWindow window;
        auto* chip = new ChoiceChip(QStringLiteral("Fast"), &window);
        chip->show();
        QSignalSpy clicked(chip, &QAbstractButton::clicked);
        QVERIFY(!chip->isSelected());
        // A tap emits clicked once.
        QTest::mouseClick(chip, Qt::LeftButton);
        QCOMPARE(clicked.count(), 1);
        // The owner decides the selection; a tap alone changes nothing.
        QVERIFY(!chip->isSelected());
        chip->setSelected(true);
        QVERIFY(chip->isSelected());
        chip->setEnabled(false);
        // A disabled chip ignores the tap, so the count stays at 1.
        QTest::mouseClick(chip, Qt::LeftButton);
        QCOMPARE(clicked.count(), 1);
        // A label with markup is shown as written.
        chip->setLabel(QStringLiteral("<b>x</b>"));
        QCOMPARE(chip->label(), QStringLiteral("<b>x</b>"));
        // A chip with a label is wider than 40 px.
        QVERIFY(chip->sizeHint().width() > 40);
    }
};

QTEST_MAIN(TestSheetDrawerChip)
#include "tst_sheet_drawer_chip.moc"
