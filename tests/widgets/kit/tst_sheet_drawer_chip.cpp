// The shared bottom sheet, end drawer and chip.

#include "support/widgets_test_support.h"
#include "widgets/kit/bottom_sheet.h"
#include "widgets/kit/choice_chip.h"
#include "widgets/kit/end_drawer.h"

#include <QLabel>
#include <QPointer>
#include <QSignalSpy>
#include <QVBoxLayout>

using namespace widgets_test;

namespace {

QWidget* tallBody(int height)
{
    auto* body = new QWidget;
    body->setMinimumHeight(height);
    body->setFixedHeight(height);
    return body;
}

} // namespace

class TestSheetDrawerChip : public QObject {
    Q_OBJECT
private slots:
    void init() { EndDrawer::setAnimationMs(0); }

    void sheetPlacement_data()
    {
        QTest::addColumn<QSize>("route");
        QTest::addColumn<int>("body");
        QTest::addColumn<QRect>("expected");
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
        auto outcome = start(showBottomSheet<int>(&window, tallBody(150)));
        QTRY_VERIFY(ModalRouteStack::of(&window)->depth() == 1);
        auto* sheet = window.findChild<BottomSheet*>();
        QVERIFY(sheet);
        QTRY_COMPARE(sheet->geometry().bottom(), window.height() - 1);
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
        closeModalRoute(body, 7);
        QTRY_VERIFY(outcome->done);
        QCOMPARE(outcome->value, std::optional<int>(7));
    }

    void sheetSwipeDown_data()
    {
        QTest::addColumn<int>("distance");
        QTest::addColumn<bool>("closes");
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
        const QPoint grip = sheet->mapTo(&window, QPoint(sheet->width() / 2, 8));
        drag(&window, grip, grip + QPoint(0, distance));
        QTest::qWait(20);
        QCOMPARE(outcome->done, closes);
        if (!closes)
            ModalRouteStack::of(&window)->dismissAll();
        QTRY_VERIFY(outcome->done);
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
        QTRY_VERIFY(first.isNull());
        drawer->open();
        QCOMPARE(built, 2);
        QVERIFY(drawer->content() != nullptr);
    }

    void drawerClosesOnScrimTapNotOnPanelTap()
    {
        HostWindow window;
        auto* drawer = new EndDrawer(&window);
        drawer->setContentBuilder([] { return new QLabel(QStringLiteral("panel")); });
        QSignalSpy spy(drawer, &EndDrawer::openChanged);
        drawer->open();
        const QRect panel = drawer->panelRect();
        clickAt(&window, panel.center());
        QVERIFY(drawer->isOpen());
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
        window.resize(300, 500);
        QTRY_COMPARE(drawer->size(), QSize(300, 500));
        // At most 85 % of a narrow window.
        QCOMPARE(drawer->panelRect().width(), 255);
        QCOMPARE(drawer->content()->geometry(), drawer->panelRect());
    }

    void chipSelectionAndTap()
    {
        HostWindow window;
        auto* chip = new ChoiceChip(QStringLiteral("Fast"), &window);
        chip->show();
        QSignalSpy clicked(chip, &QAbstractButton::clicked);
        QVERIFY(!chip->isSelected());
        QTest::mouseClick(chip, Qt::LeftButton);
        QCOMPARE(clicked.count(), 1);
        // The owner decides the selection; a tap alone changes nothing.
        QVERIFY(!chip->isSelected());
        chip->setSelected(true);
        QVERIFY(chip->isSelected());
        chip->setEnabled(false);
        QTest::mouseClick(chip, Qt::LeftButton);
        QCOMPARE(clicked.count(), 1);
        // A label with markup is shown as written.
        chip->setLabel(QStringLiteral("<b>x</b>"));
        QCOMPARE(chip->label(), QStringLiteral("<b>x</b>"));
        QVERIFY(chip->sizeHint().width() > 40);
    }
};

QTEST_MAIN(TestSheetDrawerChip)
#include "tst_sheet_drawer_chip.moc"
