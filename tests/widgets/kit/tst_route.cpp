// The modal route stack: typed results, stacking, dismiss rules and window resizes.

#include "support/child_process.h"
#include "support/widgets_test_support.h"
#include "widgets/kit/modal_route_stack.h"

#include <QCoroTask>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include <cstdio>
#include <memory>

namespace {

using widgets_test::Outcome;
using widgets_test::start;

// A small panel with a fixed size.
QWidget* panel(QSize size = QSize(300, 200))
{
    // A fixed size lets the centring checks compare exact rectangles.
    auto* w = new QWidget;
    w->setFixedSize(size);
    w->setAutoFillBackground(true);
    return w;
}

// escapeRule: -1 follows the barrier rule, 0 keeps the route, 1 closes it.
ModalRouteOptions options(bool dismissible, int escapeRule = -1)
{
    // escapeDismisses is only written for rules 0 and 1. With -1 it keeps the ModalRouteOptions
    // default, which the dismissRules rows expect to follow barrierDismissible.
    ModalRouteOptions o;
    o.barrierDismissible = dismissible;
    if (escapeRule >= 0) {
        o.escapeDismisses = escapeRule == 1;
    }
    return o;
}

// Set in the second process of routeEndedInTheLastFrameResumesItsOpener: how its route ends.
constexpr char kLastFrameChildVariable[] = "VENDRAL_ROUTE_LAST_FRAME_CHILD";

} // namespace

class TestRoute : public QObject {
    Q_OBJECT
private slots:
    void init() { widgets_test::setLanguage(QStringLiteral("en")); }

    void typedResult()
    {
        widgets_test::HostWindow window;
        QWidget* content = panel();
        // start returns while the route is still open, so done is false until the content closes
        // it.
        auto outcome = start(showModalRoute<QString>(&window, content, options(false)));
        QVERIFY(!outcome->done);
        closeModalRoute(content, QStringLiteral("chosen"));
        QTRY_VERIFY(outcome->done);
        QCOMPARE(outcome->value, std::optional<QString>(QStringLiteral("chosen")));
        QCOMPARE(ModalRouteStack::of(&window)->depth(), 0);
    }

    // A dismiss ends the wait with no value. A close with a QString on an int route logs a warning
    // matching "unexpected type" and also ends the wait with no value.
    void closingWithoutResultAndWithWrongType()
    {
        widgets_test::HostWindow window;
        QWidget* a = panel();
        auto none = start(showModalRoute<int>(&window, a, options(false)));
        dismissModalRoute(a);
        QTRY_VERIFY(none->done);
        QVERIFY(!none->value.has_value());

        QWidget* b = panel();
        auto wrong = start(showModalRoute<int>(&window, b, options(false)));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("unexpected type")));
        closeModalRoute(b, QStringLiteral("not a number"));
        QTRY_VERIFY(wrong->done);
        QVERIFY(!wrong->value.has_value());
    }

    // Only the first close decides the result: the second closeWith and the dismiss leave the
    // value at 1.
    void onlyTheFirstCloseCounts()
    {
        widgets_test::HostWindow window;
        QWidget* content = panel();
        auto outcome = start(showModalRoute<int>(&window, content, options(false)));
        ModalRoute* route = ModalRoute::of(content);
        route->closeWith(1);
        route->closeWith(2);
        route->dismiss();
        QTRY_VERIFY(outcome->done);
        QCOMPARE(outcome->value, std::optional<int>(1));
    }

    void stackingAndClosingInOrder()
    {
        widgets_test::HostWindow window;
        ModalRouteStack* stack = ModalRouteStack::of(&window);
        QWidget* first = panel();
        QWidget* second = panel(QSize(200, 100));
        auto a = start(showModalRoute<int>(&window, first, options(true)));
        // Opened from inside the first route: the same window's stack.
        auto b = start(showModalRoute<int>(first, second, options(true)));
        QCOMPARE(stack->depth(), 2);
        QCOMPARE(stack->top(), ModalRoute::of(second));
        QVERIFY(!ModalRoute::of(first)->isTop());

        // Escape reaches only the top route.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QTRY_VERIFY(b->done);
        QVERIFY(!a->done);
        QCOMPARE(stack->depth(), 1);
        QCOMPARE(stack->top(), ModalRoute::of(first));

        closeModalRoute(first, 7);
        QTRY_VERIFY(a->done);
        QCOMPARE(a->value, std::optional<int>(7));
        QCOMPARE(stack->depth(), 0);
    }

    // Closing the lower route ends only its own wait. The upper route stays open and remains top.
    void closingTheLowerRouteFirstKeepsTheUpper()
    {
        widgets_test::HostWindow window;
        ModalRouteStack* stack = ModalRouteStack::of(&window);
        QWidget* first = panel();
        QWidget* second = panel();
        auto a = start(showModalRoute<int>(&window, first, options(false)));
        auto b = start(showModalRoute<int>(&window, second, options(false)));
        closeModalRoute(first, 1);
        QTRY_VERIFY(a->done);
        QVERIFY(!b->done);
        QCOMPARE(stack->top(), ModalRoute::of(second));
        closeModalRoute(second, 2);
        QTRY_VERIFY(b->done);
        QCOMPARE(b->value, std::optional<int>(2));
    }

    void dismissRules_data()
    {
        QTest::addColumn<bool>("barrierDismissible");
        QTest::addColumn<int>("escapeRule"); // -1 unset, 0 no, 1 yes
        QTest::addColumn<bool>("barrierCloses");
        QTest::addColumn<bool>("escapeCloses");
        QTest::newRow("dismissible") << true << -1 << true << true;
        QTest::newRow("not dismissible") << false << -1 << false << false;
        // An optional update: the barrier keeps it, Escape closes it.
        QTest::newRow("escape only") << false << 1 << false << true;
        QTest::newRow("barrier only") << true << 0 << true << false;
    }

    // Each case opens one route for the tap check and a fresh one for Escape. (400, 300) is the
    // centre of the 800×600 window and lies on the centred 300×200 panel, while (20, 20) lies on
    // the barrier. A route still open is dismissed, so the next block starts from an empty stack.
    void dismissRules()
    {
        QFETCH(bool, barrierDismissible);
        QFETCH(int, escapeRule);
        QFETCH(bool, barrierCloses);
        QFETCH(bool, escapeCloses);

        widgets_test::HostWindow window(QSize(800, 600));
        {
            QWidget* content = panel();
            auto outcome =
                start(showModalRoute<int>(&window, content, options(barrierDismissible, escapeRule)));
            // A tap on the panel itself never dismisses.
            widgets_test::clickAt(&window, QPoint(400, 300));
            QTest::qWait(10);
            QVERIFY(!outcome->done);
            widgets_test::clickAt(&window, QPoint(20, 20));
            QTest::qWait(10);
            QCOMPARE(outcome->done, barrierCloses);
            if (outcome->done) {
                QVERIFY(!outcome->value.has_value());
            } else {
                dismissModalRoute(content);
                QTRY_VERIFY(outcome->done);
            }
        }
        {
            QWidget* content = panel();
            auto outcome =
                start(showModalRoute<int>(&window, content, options(barrierDismissible, escapeRule)));
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
            QTest::qWait(10);
            QCOMPARE(outcome->done, escapeCloses);
            if (!outcome->done) {
                dismissModalRoute(content);
                QTRY_VERIFY(outcome->done);
            }
        }
    }

    // The button spans (10, 10) to (109, 49), so (50, 30) hits it. While the route is open the
    // click lands on the barrier, and after the dismissal it reaches the button.
    void barrierBlocksWhatIsUnder()
    {
        widgets_test::HostWindow window(QSize(800, 600));
        auto* under = new QPushButton(QStringLiteral("under"), &window);
        under->setGeometry(10, 10, 100, 40);
        under->show();
        QSignalSpy clicked(under, &QPushButton::clicked);
        QWidget* content = panel();
        auto outcome = start(showModalRoute<int>(&window, content, options(false)));
        widgets_test::clickAt(&window, QPoint(50, 30));
        QCOMPARE(clicked.count(), 0);
        dismissModalRoute(content);
        QTRY_VERIFY(outcome->done);
        widgets_test::clickAt(&window, QPoint(50, 30));
        QCOMPARE(clicked.count(), 1);
    }

    // The route keeps covering the whole window and keeps the content centred through growth and
    // shrinking. The checks poll because the route follows the resize through the event loop.
    void followsWindowResizes()
    {
        widgets_test::HostWindow window(QSize(800, 600));
        QWidget* content = panel(QSize(300, 200));
        auto outcome = start(showModalRoute<int>(&window, content, options(false)));
        ModalRoute* route = ModalRoute::of(content);
        QCOMPARE(route->geometry(), window.rect());
        QCOMPARE(content->geometry().center(), window.rect().center());
        window.resize(1200, 900);
        QTRY_COMPARE(route->geometry(), window.rect());
        QCOMPARE(content->geometry().center(), window.rect().center());
        window.resize(500, 400);
        QTRY_COMPARE(route->geometry(), window.rect());
        QCOMPARE(content->geometry().center(), window.rect().center());
        dismissModalRoute(content);
        QTRY_VERIFY(outcome->done);
    }

    // A full page covers the window at every size, though it has no layout of its own.
    void fullPageCoversTheWindow()
    {
        // The content starts at 120×80, so covering the window proves the route stretches it.
        widgets_test::HostWindow window(QSize(800, 600));
        auto* content = new QWidget;
        content->resize(120, 80);
        auto outcome = start(showModalRoute<int>(&window, content, ModalRouteOptions::fullPage()));
        QTRY_COMPARE(content->geometry(), window.rect());
        window.resize(1200, 900);
        QTRY_COMPARE(content->geometry(), window.rect());
        window.resize(500, 400);
        QTRY_COMPARE(content->geometry(), window.rect());
        dismissModalRoute(content);
        QTRY_VERIFY(outcome->done);
    }

    // Focus moves into the route's first focusable child, typed keys stay there, and dismissing
    // the route returns focus to the field that held it before.
    void focusGoesIntoTheRouteAndBack()
    {
        widgets_test::HostWindow window(QSize(800, 600));
        auto* field = new QLineEdit(&window);
        field->show();
        field->setFocus();
        QTRY_COMPARE(QApplication::focusWidget(), field);
        auto* content = new QWidget;
        auto* inner = new QLineEdit(content);
        content->setFixedSize(200, 100);
        auto outcome = start(showModalRoute<int>(&window, content, options(false)));
        QTRY_COMPARE(QApplication::focusWidget(), inner);
        // Typing does not reach the page under the route.
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("ab"));
        QCOMPARE(field->text(), QString());
        dismissModalRoute(content);
        QTRY_VERIFY(outcome->done);
        QTRY_COMPARE(QApplication::focusWidget(), field);
    }

    // result is the text the child prints after "opener resumed with ": the value 7, or none when
    // the route ended without one.
    void routeEndedInTheLastFrameResumesItsOpener_data()
    {
        QTest::addColumn<QString>("ending");
        QTest::addColumn<QByteArray>("result");
        QTest::newRow("closed with a result") << "closed" << QByteArray("7");
        QTest::newRow("window gone") << "window gone" << QByteArray("none");
    }

    // A route that ends after the event loop's last turn still resumes its opener, as the
    // application ends: otherwise the opener's frame and the route's result are never freed.
    // Shown in a second process, which can end its application.
    void routeEndedInTheLastFrameResumesItsOpener()
    {
        QFETCH(QString, ending);
        QFETCH(QByteArray, result);
        // runSelfAsChild runs this executable again with the variable set to the ending. main then
        // runs lastFrameChild instead of the tests.
        const SelfChildRun child = runSelfAsChild(kLastFrameChildVariable, ending);
        QVERIFY2(child.ended, child.output.constData());
        QCOMPARE(child.exitStatus, QProcess::NormalExit);
        QVERIFY2(child.exitCode == 0 && child.output.contains("opener resumed with " + result),
                 child.output.constData());
    }

    // Deleting the window ends the wait with no value.
    void windowGoingAwayEndsTheWait()
    {
        auto* window = new widgets_test::HostWindow;
        auto outcome = start(showModalRoute<int>(window, panel(), options(false)));
        delete window;
        QTRY_VERIFY(outcome->done);
        QVERIFY(!outcome->value.has_value());
    }

    void builderForm()
    {
        widgets_test::HostWindow window;
        QPointer<QPushButton> button;
        // Wrapping the lambda in std::function selects the builder form. The builder runs before
        // start returns, so button is set by the time it is checked.
        auto outcome = start(showModalRoute<int>(&window, std::function<QWidget*()>([&button] {
            auto* b = new QPushButton(QStringLiteral("OK"));
            QObject::connect(b, &QPushButton::clicked, b, [b] { closeModalRoute(b, 42); });
            button = b;
            return b;
        }),
                                                 options(false)));
        QVERIFY(button != nullptr);
        QTest::mouseClick(button, Qt::LeftButton);
        QTRY_VERIFY(outcome->done);
        QCOMPARE(outcome->value, std::optional<int>(42));
    }
};

namespace {

// The second process of routeEndedInTheLastFrameResumesItsOpener: a route ends with no turn
// of the event loop after it, then the application ends.
int lastFrameChild(int argc, char** argv, const QString& ending)
{
    // outcome is declared outside the application's scope so it can still be read after
    // QApplication is destroyed.
    std::shared_ptr<Outcome<int>> outcome;
    {
        QApplication app(argc, argv);
        auto* window = new widgets_test::HostWindow;
        QWidget* content = panel();
        outcome = start(showModalRoute<int>(window, content, options(false)));
        // For any other ending nothing closes the route, and deleting the window ends it.
        if (ending == QStringLiteral("closed"))
            closeModalRoute(content, 7);
        delete window;
        // No event-loop turn has run yet, so the opener must not have resumed. Exit code 2 reports
        // that it did.
        if (outcome->done) {
            std::puts("the opener resumed before the application ended");
            return 2;
        }
    }
    // Once the application is gone the opener must have resumed. Exit code 1 reports that it is
    // still waiting, and 0 with the printed result means success.
    if (!outcome->done) {
        std::puts("the opener was left waiting");
        return 1;
    }
    const QByteArray result = outcome->value ? QByteArray::number(*outcome->value) : QByteArray("none");
    std::printf("opener resumed with %s\n", result.constData());
    return 0;
}

} // namespace

// A non-empty variable marks the second process. Otherwise the tests run with AA_Use96Dpi set, so
// sizes derived from DPI do not depend on the screen.
int main(int argc, char** argv)
{
    const QString ending = qEnvironmentVariable(kLastFrameChildVariable);
    if (!ending.isEmpty())
        return lastFrameChild(argc, argv, ending);
    QApplication app(argc, argv);
    app.setAttribute(Qt::AA_Use96Dpi, true);
    TestRoute test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_route.moc"
