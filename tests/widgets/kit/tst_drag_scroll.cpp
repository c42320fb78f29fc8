// The program's one drag scrolling: every scroll area scrolls by a mouse drag with nothing
// wired to it, the innermost area that can move the way the pointer went takes the drag,
// a still press stays a tap or a long press, a vertical wheel turns a sideways row, text
// fields and marked widgets keep their own drags, and a pager turns on a sideways swipe.

#include "support/animation_test_support.h"
#include "support/widgets_test_support.h"
#include "widgets/cards/tappable_card.h"
#include "widgets/dialogs/fitted_scroll_area.h"
#include "widgets/kit/drag_scroll.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <memory>

using namespace widgets_test;

namespace {

// A card that counts its taps and long presses.
class CountingCard : public TappableCard {
public:
    explicit CountingCard(QWidget* parent = nullptr) : TappableCard(parent)
    {
        setFixedSize(90, 120);
        setActions([this] { ++taps; }, [this] { ++longPresses; });
    }
    int taps = 0;
    int longPresses = 0;
};

// A sideways row of `count` fixed-size boxes, `width` wide, inside a scroll area that
// scrolls only sideways (as the chat's rows do).
QScrollArea* sidewaysRow(int count, int width, QWidget* parent = nullptr)
{
    auto* inner = new QWidget;
    auto* row = new QHBoxLayout(inner);
    row->setContentsMargins(0, 0, 0, 0);
    for (int i = 0; i < count; ++i) {
        auto* box = new QLabel(QStringLiteral("item %1").arg(i));
        box->setFixedSize(80, 40);
        row->addWidget(box);
    }
    auto* area = new QScrollArea(parent);
    area->setWidget(inner);
    area->setWidgetResizable(true);
    area->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area->setFixedSize(width, 44);
    return area;
}

// A vertical list of `rows` labels with `extra` widgets put at its top.
QScrollArea* verticalList(int rows, const QList<QWidget*>& extra, QWidget* parent)
{
    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    for (QWidget* w : extra)
        column->addWidget(w);
    for (int i = 0; i < rows; ++i)
        column->addWidget(new QLabel(QStringLiteral("row %1").arg(i)));
    auto* area = new QScrollArea(parent);
    area->setWidget(body);
    area->setWidgetResizable(true);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    return area;
}

QPoint centreIn(QWidget* window, QWidget* widget)
{
    return widget->mapTo(window, widget->rect().center());
}

void sendWheel(QWidget* target, QPoint local, QPoint angle)
{
    QWheelEvent wheel(QPointF(local), target->mapToGlobal(QPointF(local)), QPoint(), angle, Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(target, &wheel);
}

} // namespace

class TestDragScroll : public QObject {
    Q_OBJECT
    std::unique_ptr<ManualAnimationTime> m_time;

private slots:
    void init() { m_time = std::make_unique<ManualAnimationTime>(); }
    void cleanup() { m_time.reset(); }

    void scrollerServesTheWholeProgram()
    {
        // Installed when the application started; the old entry point hands back the same.
        DragScroller* scroller = DragScroller::install();
        QVERIFY(scroller);
        QCOMPARE(scroller->parent(), QCoreApplication::instance());
        QScrollArea area;
        QCOMPARE(enableDragScroll(&area), scroller);
        QCOMPARE(QCoreApplication::instance()->findChildren<DragScroller*>().size(), 1);
    }

    // Nested areas: the drag goes to the innermost one that can move the way the pointer
    // first went.
    void innermostAreaThatCanMoveTakesTheDrag_data()
    {
        QTest::addColumn<QPoint>("move");
        QTest::addColumn<int>("rowScrolled");
        QTest::addColumn<int>("listScrolled");
        QTest::newRow("sideways scrolls the row") << QPoint(-100, 0) << 100 << 0;
        QTest::newRow("mostly sideways scrolls the row") << QPoint(-60, 20) << 60 << 0;
        QTest::newRow("up scrolls the list") << QPoint(0, -100) << 0 << 100;
        QTest::newRow("mostly up scrolls the list") << QPoint(20, -60) << 0 << 60;
        QTest::newRow("within the slop nothing") << QPoint(-3, -2) << 0 << 0;
    }
    void innermostAreaThatCanMoveTakesTheDrag()
    {
        QFETCH(QPoint, move);
        QFETCH(int, rowScrolled);
        QFETCH(int, listScrolled);
        HostWindow window(QSize(400, 500));
        QScrollArea* row = sidewaysRow(12, 300);
        QScrollArea* list = verticalList(80, {row}, &window);
        list->setGeometry(0, 0, 400, 500);
        list->show();
        QTest::qWait(20);
        QVERIFY(row->horizontalScrollBar()->maximum() > 200);
        QVERIFY(list->verticalScrollBar()->maximum() > 200);
        const QPoint from = centreIn(&window, row);
        drag(&window, from, from + move);
        QCOMPARE(row->horizontalScrollBar()->value(), rowScrolled);
        QCOMPARE(list->verticalScrollBar()->value(), listScrolled);
        QVERIFY(!DragScroller::install()->isDragging());
    }

    // A dialog's body that the window is too short for (the activation dialog's) scrolls
    // by a drag like every other area.
    void fittedDialogBodyScrolls()
    {
        HostWindow window(QSize(400, 300));
        auto* body = new QWidget;
        auto* column = new QVBoxLayout(body);
        for (int i = 0; i < 40; ++i)
            column->addWidget(new QLabel(QStringLiteral("line %1").arg(i)));
        auto* area = new FittedScrollArea(body, &window);
        area->setGeometry(0, 0, 400, 300);
        area->show();
        QTest::qWait(20);
        QVERIFY(area->verticalScrollBar()->maximum() > 150);
        drag(&window, QPoint(200, 200), QPoint(200, 80));
        QCOMPARE(area->verticalScrollBar()->value(), 120);
    }

    // A card in a scrolling row: a still press is a tap, a press held is a long press, and
    // a drag scrolls without either.
    void aStillPressStaysATapOrALongPress_data()
    {
        QTest::addColumn<int>("dx");
        QTest::addColumn<int>("holdMs");
        QTest::addColumn<int>("taps");
        QTest::addColumn<int>("longPresses");
        QTest::addColumn<int>("scrolled");
        QTest::newRow("tap") << 0 << 0 << 1 << 0 << 0;
        QTest::newRow("unsteady tap") << -3 << 0 << 1 << 0 << 0;
        QTest::newRow("long press") << 0 << TappableCard::kLongPressMs + 10 << 0 << 1 << 0;
        QTest::newRow("drag") << -120 << 0 << 0 << 0 << 120;
    }
    void aStillPressStaysATapOrALongPress()
    {
        QFETCH(int, dx);
        QFETCH(int, holdMs);
        QFETCH(int, taps);
        QFETCH(int, longPresses);
        QFETCH(int, scrolled);
        HostWindow window(QSize(400, 300));
        auto* inner = new QWidget;
        auto* rowLayout = new QHBoxLayout(inner);
        QList<CountingCard*> cards;
        for (int i = 0; i < 8; ++i) {
            cards << new CountingCard;
            rowLayout->addWidget(cards.last());
        }
        auto* area = new QScrollArea(&window);
        area->setWidget(inner);
        area->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        area->setGeometry(0, 0, 400, 160);
        area->show();
        QTest::qWait(20);
        CountingCard* card = cards[1];
        const QPoint from = centreIn(&window, card);
        QTest::mousePress(card, Qt::LeftButton, Qt::NoModifier, card->rect().center());
        m_time->advance(holdMs);
        for (int i = 1; i <= 4; ++i) {
            const QPoint p = card->mapFrom(&window, from + QPoint(dx * i / 4, 0));
            QMouseEvent move(QEvent::MouseMove, QPointF(p), card->mapToGlobal(QPointF(p)), Qt::NoButton,
                             Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(card, &move);
        }
        QTest::mouseRelease(card, Qt::LeftButton, Qt::NoModifier,
                            card->mapFrom(&window, from + QPoint(dx, 0)));
        m_time->advance(TappableCard::kLongPressMs + 10);
        QCOMPARE(card->taps, taps);
        QCOMPARE(card->longPresses, longPresses);
        QCOMPARE(area->horizontalScrollBar()->value(), scrolled);
        QVERIFY(!card->isPressed());
    }

    // A button in a list that scrolls: a hand that moves a few pixels while it clicks (a
    // mouse pushed on press, a touchpad's tap) still clicks, both ways at once too; past the
    // platform's drag distance the press scrolls the list and clicks nothing.
    void aShakyClickStaysAClick_data()
    {
        const int distance = DragScroller::dragDistance();
        QTest::addColumn<QPoint>("move");
        QTest::addColumn<bool>("clicked");
        QTest::addColumn<int>("scrolled");
        QTest::newRow("still") << QPoint(0, 0) << true << 0;
        QTest::newRow("3 px down") << QPoint(0, 3) << true << 0;
        QTest::newRow("3 px both ways") << QPoint(3, 3) << true << 0;
        QTest::newRow("4 px both ways") << QPoint(-4, -4) << true << 0;
        QTest::newRow("just short of the distance") << QPoint(0, -(distance - 1)) << true << 0;
        QTest::newRow("past the distance") << QPoint(0, -(distance + 5)) << false << distance + 5;
        QTest::newRow("a long drag") << QPoint(2, -80) << false << 80;
    }
    void aShakyClickStaysAClick()
    {
        QFETCH(QPoint, move);
        QFETCH(bool, clicked);
        QFETCH(int, scrolled);
        HostWindow window(QSize(300, 300));
        auto* button = new QPushButton(QStringLiteral("vs Computer"));
        button->setFixedHeight(60);
        QScrollArea* list = verticalList(60, {button}, &window);
        list->setGeometry(0, 0, 300, 300);
        list->show();
        QTest::qWait(20);
        QVERIFY(list->verticalScrollBar()->maximum() > 100);
        int clicks = 0;
        connect(button, &QPushButton::clicked, this, [&clicks] { ++clicks; });
        // The pointer moves over the screen; the button moves under it once the list scrolls.
        const QPoint from = button->mapToGlobal(button->rect().center());
        QTest::mousePress(button, Qt::LeftButton, Qt::NoModifier, button->mapFromGlobal(from));
        for (int i = 1; i <= 3; ++i) {
            const QPoint global = from + move * i / 3;
            const QPoint p = button->mapFromGlobal(global);
            QMouseEvent step(QEvent::MouseMove, QPointF(p), QPointF(global), Qt::NoButton, Qt::LeftButton,
                             Qt::NoModifier);
            QApplication::sendEvent(button, &step);
        }
        QTest::mouseRelease(button, Qt::LeftButton, Qt::NoModifier, button->mapFromGlobal(from + move));
        QCOMPARE(clicks, clicked ? 1 : 0);
        QCOMPARE(list->verticalScrollBar()->value(), scrolled);
        QVERIFY(!button->isDown());
        QVERIFY(!DragScroller::install()->isDragging());
    }

    // Text fields select by dragging, and a widget marked to keep its drag keeps it.
    void ownDragsAreKept_data()
    {
        QTest::addColumn<bool>("marked");
        QTest::newRow("text field") << false;
        QTest::newRow("marked handle") << true;
    }
    void ownDragsAreKept()
    {
        QFETCH(bool, marked);
        HostWindow window(QSize(400, 500));
        QWidget* inner = nullptr;
        if (marked) {
            auto* handle = new QPushButton(QStringLiteral("handle"));
            DragScroller::keepOwnDrag(handle);
            inner = handle;
        } else {
            inner = new QLineEdit(QStringLiteral("some text to select by dragging"));
        }
        inner->setFixedHeight(40);
        QScrollArea* list = verticalList(80, {inner}, &window);
        list->setGeometry(0, 0, 400, 500);
        list->show();
        QTest::qWait(20);
        const QPoint from = centreIn(&window, inner);
        drag(&window, from, from + QPoint(0, -100));
        QCOMPARE(list->verticalScrollBar()->value(), 0);
        // Beside it the list scrolls.
        const QPoint beside = from + QPoint(0, 150);
        drag(&window, beside, beside + QPoint(0, -100));
        QCOMPARE(list->verticalScrollBar()->value(), 100);
    }

    // A plain wheel turns a row that scrolls only sideways; at its end, and over an area
    // that scrolls up and down, the wheel is left to the area.
    void wheelTurnsASidewaysRow()
    {
        HostWindow window(QSize(400, 500));
        QScrollArea* row = sidewaysRow(12, 300);
        QScrollArea* list = verticalList(80, {row}, &window);
        list->setGeometry(0, 0, 400, 500);
        list->show();
        QTest::qWait(20);
        QScrollBar* rowBar = row->horizontalScrollBar();
        QScrollBar* listBar = list->verticalScrollBar();
        const int notch = rowBar->singleStep() * QApplication::wheelScrollLines();
        // What the items of the row leave reaches its viewport (a wheel the test sends does
        // not travel up from a child the way the window's own does).
        sendWheel(row->viewport(), QPoint(10, 10), QPoint(0, -120)); // down: towards the row's end
        QCOMPARE(rowBar->value(), notch);
        QCOMPARE(listBar->value(), 0);
        sendWheel(row->viewport(), QPoint(10, 10), QPoint(0, 120));
        QCOMPARE(rowBar->value(), 0);
        // At the start an upward wheel has nowhere to go in the row: the list gets it (and
        // is at its top too); a downward one over the list's own rows scrolls the list.
        sendWheel(row->viewport(), QPoint(10, 10), QPoint(0, 120));
        QCOMPARE(rowBar->value(), 0);
        sendWheel(list->viewport(), QPoint(10, 300), QPoint(0, -120));
        QVERIFY(listBar->value() > 0);
        QCOMPARE(rowBar->value(), 0);
    }

    void swipeTurnsAPager_data()
    {
        QTest::addColumn<bool>("onRow");
        QTest::addColumn<QPoint>("move");
        QTest::addColumn<int>("step");
        QTest::newRow("to the left: next") << false << QPoint(-120, 10) << 1;
        QTest::newRow("to the right: previous") << false << QPoint(120, -10) << -1;
        QTest::newRow("too short") << false << QPoint(-DragScroller::kSwipeDistance + 8, 0) << 0;
        QTest::newRow("up and down is no swipe") << false << QPoint(-30, 120) << 0;
        QTest::newRow("a sideways row keeps it") << true << QPoint(-120, 0) << 0;
    }
    void swipeTurnsAPager()
    {
        QFETCH(bool, onRow);
        QFETCH(QPoint, move);
        QFETCH(int, step);
        HostWindow window(QSize(400, 500));
        auto* pager = new QWidget(&window);
        pager->setGeometry(0, 0, 400, 500);
        QScrollArea* row = sidewaysRow(12, 300);
        QScrollArea* list = verticalList(10, {row}, pager);
        list->setGeometry(0, 0, 400, 500);
        QList<int> steps;
        DragScroller::setSwipeHandler(pager, [&steps](int s) { steps << s; });
        pager->show();
        QTest::qWait(20);
        const QPoint from = onRow ? centreIn(&window, row) : QPoint(200, 400);
        drag(&window, from, from + move);
        QCOMPARE(steps, step == 0 ? QList<int>{} : QList<int>{step});
        QCOMPARE(row->horizontalScrollBar()->value() > 0, onRow);
    }
};

QTEST_MAIN(TestDragScroll)
#include "tst_drag_scroll.moc"
