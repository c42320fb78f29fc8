// The draggable peek-through dialog frame: sizing, first-frame placement, clamping,
// the drag rule and the two dismiss rules.

#include "support/widgets_test_support.h"
#include "widgets/kit/elided_label.h"
#include "widgets/kit/peek_dialog.h"

#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

#include <memory>

namespace {

using widgets_test::Outcome;
using widgets_test::start;

// A body of a given height with a picture in its top-left corner.
struct Body {
    // The pointers do not own anything. The widget becomes the dialog's body in open, and the
    // picture and text are its children, reached later for hit tests and drags.
    QWidget* widget = nullptr;
    QLabel* picture = nullptr;
    QLabel* text = nullptr;
};

// Only a minimum height is set, so a test can grow the body later through setMinimumHeight. The
// 60×90 picture goes first so it lands top-left, the text is plain, and the closing stretch
// absorbs any spare height.
Body makeBody(int height)
{
    Body body;
    body.widget = new QWidget;
    body.widget->setMinimumHeight(height);
    auto* layout = new QVBoxLayout(body.widget);
    layout->setContentsMargins(0, 0, 0, 0);
    body.picture = new QLabel;
    QPixmap pixmap(60, 90);
    pixmap.fill(QColor(0x8a, 0x4b, 0x2d));
    body.picture->setPixmap(pixmap);
    body.picture->setFixedSize(60, 90);
    layout->addWidget(body.picture);
    body.text = new QLabel(QStringLiteral("Pick one pearl to pay for the activation."));
    body.text->setTextFormat(Qt::PlainText);
    layout->addWidget(body.text);
    layout->addStretch(1);
    return body;
}

// The dialog pointer is written from inside the builder. outcome is the shared pointer that start
// returns, and its done and value fields are read once the dialog ends.
struct Opened {
    DraggablePeekDialog* dialog = nullptr;
    Body body;
    QPushButton* button = nullptr;
    std::shared_ptr<Outcome<int>> outcome;
};

// bodyHeight sets the body's minimum height. withActions adds Cancel and Activate. An empty width
// lets the dialog pick its own. dismissible decides whether a tap on the barrier ends the dialog.
Opened open(QWidget* window, int bodyHeight = 200, bool withActions = true, std::optional<double> width = {},
            bool dismissible = false)
{
    Opened opened;
    opened.body = makeBody(bodyHeight);
    QList<QWidget*> actions;
    if (withActions) {
        opened.button = new QPushButton(QStringLiteral("Activate"));
        // Activate closes its route with 1, the value the choice test expects.
        QObject::connect(opened.button, &QPushButton::clicked, opened.button,
                         [b = opened.button] { closeModalRoute(b, 1); });
        actions << new QPushButton(QStringLiteral("Cancel")) << opened.button;
    }
    // The builder captures a pointer to this local, so this relies on the builder running before
    // showPeekThroughDialog returns. The copy returned below then already carries the dialog
    // pointer, as firstFrameInvisibleThenCentred asserts.
    Opened* out = &opened;
    opened.outcome = start(showPeekThroughDialog<int>(
        window,
        [out, actions, width] {
            out->dialog = new DraggablePeekDialog(
                DraggablePeekDialog::makeTitle(QStringLiteral("Activate Mad Hatter"), 15), out->body.widget,
                actions, width);
            return out->dialog;
        },
        dismissible));
    return opened;
}

// Placement follows the first measured frame, so it is polled rather than asserted at once.
void waitPlaced(DraggablePeekDialog* dialog)
{
    QTRY_VERIFY(dialog->isPlaced());
}

} // namespace

class TestPeekDialog : public QObject {
    Q_OBJECT
private slots:
    void init() { widgets_test::setLanguage(QStringLiteral("en")); }

    // Right after opening, the dialog is laid out at (0, 0) behind an opacity effect of 0. Once
    // placed, the effect is removed and the panel is centred: a 560-wide panel in a 1000-wide
    // window sits at x = (1000 - 560) / 2 = 220.
    void firstFrameInvisibleThenCentred()
    {
        widgets_test::HostWindow window(QSize(1000, 700));
        Opened o = open(&window);
        QVERIFY(o.dialog != nullptr);
        // Laid out and measured, but not seen, at the top-left.
        QVERIFY(!o.dialog->isPlaced());
        QCOMPARE(o.dialog->pos(), QPoint(0, 0));
        auto* effect = qobject_cast<QGraphicsOpacityEffect*>(o.dialog->graphicsEffect());
        QVERIFY(effect != nullptr);
        QCOMPARE(effect->opacity(), 0.0);

        waitPlaced(o.dialog);
        QCOMPARE(o.dialog->graphicsEffect(), nullptr);
        const QSize size = o.dialog->size();
        QCOMPARE(o.dialog->measuredSize(), size);
        QCOMPARE(o.dialog->pos(), QPoint((1000 - size.width()) / 2, (700 - size.height()) / 2));
        widgets_test::savePng(&window, QStringLiteral("peek_dialog"), QStringLiteral("centred_1000x700"));
        dismissModalRoute(o.dialog);
    }

    // Default is 560. A 500-wide window caps it at 500 - 16 = 484. A window 1000 high scales 560
    // by 1.5 to 840, which still fits 900 - 16 = 884. A preferred 640 in a 600-wide window is
    // capped to 600 - 16 = 584.
    void widthRule_data()
    {
        QTest::addColumn<QSize>("window");
        QTest::addColumn<double>("preferred"); // 0: none
        QTest::addColumn<int>("expected");
        QTest::newRow("default width") << QSize(1000, 700) << 0.0 << 560;
        QTest::newRow("narrow window") << QSize(500, 700) << 0.0 << 484;
        QTest::newRow("large window scales") << QSize(1600, 1000) << 0.0 << 840;
        QTest::newRow("large, just wide enough") << QSize(900, 1000) << 0.0 << 840;
        QTest::newRow("own width") << QSize(1000, 700) << 420.0 << 420;
        QTest::newRow("own width capped") << QSize(600, 700) << 640.0 << 584;
    }

    void widthRule()
    {
        QFETCH(QSize, window);
        QFETCH(double, preferred);
        QFETCH(int, expected);
        widgets_test::HostWindow host(window);
        // A preferred value of 0 becomes an empty optional, so the dialog's own default is tested.
        Opened o = open(&host, 100, true, preferred > 0 ? std::optional<double>(preferred) : std::nullopt);
        waitPlaced(o.dialog);
        QCOMPARE(o.dialog->width(), expected);
        dismissModalRoute(o.dialog);
    }

    // A 2000-high body is capped to the window height less 16: 500 - 16 = 484.
    void neverTallerThanTheWindow()
    {
        widgets_test::HostWindow window(QSize(800, 500));
        Opened o = open(&window, 2000);
        waitPlaced(o.dialog);
        QCOMPARE(o.dialog->height(), 500 - 16);
        dismissModalRoute(o.dialog);
    }

    // The same window hosts both dialogs one after the other. The first is dismissed before the
    // second opens, so the stack is empty again.
    void emptyActionsLeaveNoRowAndNoGap()
    {
        widgets_test::HostWindow window(QSize(1000, 700));
        Opened with = open(&window, 120, true);
        waitPlaced(with.dialog);
        const int withHeight = with.dialog->height();
        const int buttonHeight = with.button->height();
        dismissModalRoute(with.dialog);

        Opened without = open(&window, 120, false);
        waitPlaced(without.dialog);
        QCOMPARE(without.dialog->actionViews().size(), 0);
        // The difference is the button height plus 12, so dropping the actions removes both the
        // row and 12 px of spacing.
        QCOMPARE(withHeight - without.dialog->height(), buttonHeight + 12);
        dismissModalRoute(without.dialog);
    }

    // Growth that still fits leaves the centred panel in place. After a drag pins the bottom at
    // 699 (window height 700, inclusive bottom, no insets), growing to 320 moves the top up and
    // keeps the bottom at 699.
    void growthStaysThenReclamps()
    {
        widgets_test::HostWindow window(QSize(1000, 700));
        Opened o = open(&window, 150);
        waitPlaced(o.dialog);
        const QPoint centred = o.dialog->pos();

        // Growth with room to spare: the panel stays where it is.
        o.body.widget->setMinimumHeight(200);
        // Polled, because the new minimum height is measured and applied after the event loop
        // runs.
        QTRY_COMPARE(o.dialog->measuredSize().height(), o.dialog->height());
        QTRY_VERIFY(o.dialog->height() > 0);
        QCOMPARE(o.dialog->pos(), centred);

        // Dragged to the bottom edge, then grown: pushed back inside.
        widgets_test::drag(&window, o.dialog->geometry().topLeft() + QPoint(100, 14),
                           o.dialog->geometry().topLeft() + QPoint(100, 2000));
        QCOMPARE(o.dialog->geometry().bottom(), 699);
        o.body.widget->setMinimumHeight(320);
        QTRY_VERIFY(o.dialog->height() >= 320);
        QTRY_COMPARE(o.dialog->geometry().bottom(), 699);
        dismissModalRoute(o.dialog);
    }

    void windowResizeAloneDoesNotMoveAnInsidePanel()
    {
        widgets_test::HostWindow window(QSize(1000, 700));
        Opened o = open(&window, 150);
        waitPlaced(o.dialog);
        const QPoint before = o.dialog->pos();
        // Growing from 1000×700 to 1100×760 leaves the panel inside, so it must not move.
        // qWait(20) gives any pending reposition time to run, so an unchanged position means
        // something.
        window.resize(1100, 760);
        QTest::qWait(20);
        QCOMPARE(o.dialog->pos(), before);
        // A shrink that would leave it outside brings it back in.
        window.resize(700, 400);
        QTRY_VERIFY(QRect(QPoint(0, 0), window.size()).contains(o.dialog->geometry()));
        dismissModalRoute(o.dialog);
    }

    // The insets are set after placement. Dragging 3000 up-left stops at (left, top) = (10, 20).
    // Dragging down-right stops with right = 1000 - 30 - 1 = 969 and bottom = 700 - 40 - 1 = 659,
    // because QRect's right and bottom are inclusive.
    void dragsStopAtTheEdges()
    {
        widgets_test::HostWindow window(QSize(1000, 700));
        Opened o = open(&window, 150);
        waitPlaced(o.dialog);
        ModalRouteStack::of(&window)->setSafeAreaInsets(QMargins(10, 20, 30, 40));
        const QPoint grip = o.dialog->geometry().topLeft() + QPoint(120, 14); // the header
        widgets_test::drag(&window, grip, grip - QPoint(3000, 3000));
        QCOMPARE(o.dialog->pos(), QPoint(10, 20));
        const QPoint grip2 = o.dialog->geometry().topLeft() + QPoint(120, 14);
        widgets_test::drag(&window, grip2, grip2 + QPoint(3000, 3000));
        QCOMPARE(o.dialog->geometry().right(), 1000 - 30 - 1);
        QCOMPARE(o.dialog->geometry().bottom(), 700 - 40 - 1);
        dismissModalRoute(o.dialog);
    }

    // The bottom-right row gives x = 800 - 30 - 300 = 470 and y = 600 - 40 - 200 = 360. For the
    // 700-high panel the top stays between 600 - 40 - 700 = -140 and 20, so -500 rises to -140 and
    // 300 drops to 20. A zero measured size returns the offset unchanged.
    void clampRule_data()
    {
        QTest::addColumn<QSizeF>("measured");
        QTest::addColumn<QPointF>("offset");
        QTest::addColumn<QPointF>("expected");
        // Window 800 × 600, insets left 10, top 20, right 30, bottom 40.
        QTest::newRow("inside stays") << QSizeF(300, 200) << QPointF(100, 100) << QPointF(100, 100);
        QTest::newRow("past top-left") << QSizeF(300, 200) << QPointF(-50, -50) << QPointF(10, 20);
        QTest::newRow("past bottom-right") << QSizeF(300, 200) << QPointF(900, 900) << QPointF(470, 360);
        // Taller than the free area: the top stays between the two bounds.
        QTest::newRow("taller, above") << QSizeF(300, 700) << QPointF(100, -500) << QPointF(100, -140);
        QTest::newRow("taller, below") << QSizeF(300, 700) << QPointF(100, 300) << QPointF(100, 20);
        QTest::newRow("nothing measured") << QSizeF(0, 0) << QPointF(-50, 900) << QPointF(-50, 900);
    }

    void clampRule()
    {
        QFETCH(QSizeF, measured);
        QFETCH(QPointF, offset);
        QFETCH(QPointF, expected);
        // clampedOffset is static and takes every input as an argument, so the rule is checked
        // without opening a dialog.
        QCOMPARE(
            DraggablePeekDialog::clampedOffset(QSizeF(800, 600), QMargins(10, 20, 30, 40), measured, offset),
            expected);
    }

    // hitAllowsDialogDrag takes global points, hence mapToGlobal. Presses on the picture, a button
    // or a tappable-marked widget leave the panel where it is. The title drag moves it by (50,
    // 30), and the margin drag adds (-20, 10) to reach start + (30, 40).
    void pressesOnButtonsAndPicturesDoNotDrag()
    {
        widgets_test::HostWindow window(QSize(1000, 700));
        Opened o = open(&window, 200);
        waitPlaced(o.dialog);
        const QPoint start = o.dialog->pos();

        // On the picture.
        const QPoint picture = o.body.picture->mapTo(&window, o.body.picture->rect().center());
        QVERIFY(!o.dialog->hitAllowsDialogDrag(window.mapToGlobal(picture)));
        widgets_test::drag(&window, picture, picture + QPoint(150, 80));
        QCOMPARE(o.dialog->pos(), start);

        // On a button.
        const QPoint button = o.button->mapTo(&window, o.button->rect().center());
        QVERIFY(!o.dialog->hitAllowsDialogDrag(window.mapToGlobal(button)));
        widgets_test::drag(&window, button, button + QPoint(-150, -80));
        QCOMPARE(o.dialog->pos(), start);

        // On a widget marked as tappable.
        DraggablePeekDialog::markTappable(o.body.text);
        const QPoint tappable = o.body.text->mapTo(&window, o.body.text->rect().center());
        widgets_test::drag(&window, tappable, tappable + QPoint(40, 40));
        QCOMPARE(o.dialog->pos(), start);
        // Resets vendralPeekNoDrag to false, undoing the mark so the text no longer blocks later
        // drags.
        o.body.text->setProperty("vendralPeekNoDrag", false);

        // On the title text: moves.
        QWidget* title = o.dialog->titleView();
        const QPoint onTitle = title->mapTo(&window, title->rect().center());
        QVERIFY(o.dialog->hitAllowsDialogDrag(window.mapToGlobal(onTitle)));
        widgets_test::drag(&window, onTitle, onTitle + QPoint(50, 30));
        QCOMPARE(o.dialog->pos(), start + QPoint(50, 30));

        // On the panel's margin: moves.
        const QPoint margin = o.dialog->mapTo(&window, QPoint(5, o.dialog->height() / 2));
        widgets_test::drag(&window, margin, margin + QPoint(-20, 10));
        QCOMPARE(o.dialog->pos(), start + QPoint(30, 40));
        dismissModalRoute(o.dialog);
    }

    // detail has no actions and is dismissible: a tap on the panel's centre keeps it, and a tap at
    // (5, 5) on the barrier ends it with no value. choice is not dismissible: neither the barrier
    // tap nor Escape ends it, and only Activate does, with 1.
    void dismissibleClosesOnATapOutside()
    {
        widgets_test::HostWindow window(QSize(1000, 700));
        Opened detail = open(&window, 100, false, {}, true);
        waitPlaced(detail.dialog);
        // A tap on the panel does nothing.
        widgets_test::clickAt(&window, detail.dialog->geometry().center());
        QTest::qWait(10);
        QVERIFY(!detail.outcome->done);
        widgets_test::clickAt(&window, QPoint(5, 5));
        QTRY_VERIFY(detail.outcome->done);
        QVERIFY(!detail.outcome->value.has_value());

        Opened choice = open(&window, 100, true, {}, false);
        waitPlaced(choice.dialog);
        widgets_test::clickAt(&window, QPoint(5, 5));
        // Escape goes to whatever holds focus after the barrier tap, the same target a user's key
        // press would reach.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QTest::qWait(10);
        QVERIFY(!choice.outcome->done);
        QTest::mouseClick(choice.button, Qt::LeftButton);
        QTRY_VERIFY(choice.outcome->done);
        QCOMPARE(choice.outcome->value, std::optional<int>(1));
    }

    void barrierIsFaint()
    {
        widgets_test::HostWindow window(QSize(800, 600));
        Opened o = open(&window);
        ModalRoute* route = ModalRoute::of(o.dialog);
        // The barrier alpha is qRound(0.14 × 255) = qRound(35.7) = 36.
        QCOMPARE(route->options().barrierColor.alpha(), qRound(0.14 * 255));
        dismissModalRoute(o.dialog);
    }

    void dragNoteInFourLanguages_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("note");
        QTest::newRow("en") << "en"
                            << "Drag to move";
        QTest::newRow("ko") << "ko"
                            << "드래그로 움직일 수 있습니다";
        QTest::newRow("ja") << "ja"
                            << "ドラッグで移動できます";
        QTest::newRow("zh") << "zh"
                            << "可拖动移动";
    }

    void dragNoteInFourLanguages()
    {
        QFETCH(QString, language);
        QFETCH(QString, note);
        widgets_test::setLanguage(language);
        // Each language is checked at two sizes. Only the 960-high window reaches the 900
        // threshold, so only it gives scale 1.5.
        for (const QSize size : {QSize(800, 600), QSize(1400, 960)}) {
            widgets_test::HostWindow window(size);
            Opened o = open(&window, 160);
            waitPlaced(o.dialog);
            QCOMPARE(o.dialog->dragNoteText(), note);
            QCOMPARE(o.dialog->scale(), size.height() >= 900 ? 1.5 : 1.0);
            widgets_test::savePng(
                &window, QStringLiteral("peek_dialog"),
                QStringLiteral("dialog_%1_%2x%3").arg(language).arg(size.width()).arg(size.height()));
            dismissModalRoute(o.dialog);
        }
    }

    // The builder makes the title at the scale of the window the dialog opens over; the
    // frame keeps it so, and follows the window from there: a title made for a large window
    // stays 22.5 px there, turns 15 when the window shrinks below the threshold and 22.5 again
    // back above. The dialog hears the window once as it is shown and on every resize.
    void aPanelOpenedLargeKeepsTheSizesItWasBuiltAt()
    {
        widgets_test::HostWindow window(QSize(1600, 1000));
        auto body = makeBody(80);
        DraggablePeekDialog* dialog = nullptr;
        QList<QSize> heard;
        // dialog, body and heard are captured by reference. The builder runs while this test's
        // frame is alive, and the connection writes into heard on every resize.
        auto outcome = start(showPeekThroughDialog<int>(&window, [&dialog, &body, &heard] {
            dialog = new DraggablePeekDialog(
                DraggablePeekDialog::makeTitle(QStringLiteral("Activate Mad Hatter"), 15 * 1.5), body.widget,
                {});
            QObject::connect(dialog, &DraggablePeekDialog::windowResized,
                             [&heard](const QSize& size) { heard << size; });
            return dialog;
        }));
        waitPlaced(dialog);
        auto* title = qobject_cast<ElidedLabel*>(dialog->titleView());
        // The text font may be sized in pixels or in points. Points convert to pixels through
        // logicalDpiY / 72.
        const auto titlePixels = [title] {
            const QFont font = title->textFont();
            return font.pixelSize() > 0 ? double(font.pixelSize())
                                        : font.pointSizeF() * title->logicalDpiY() / 72.0;
        };
        QCOMPARE(dialog->scale(), 1.5);
        QVERIFY2(qAbs(titlePixels() - 22.5) < 0.1, qPrintable(QString::number(titlePixels())));
        // Exactly one size is heard when the dialog is shown, and it is the window's size.
        QCOMPARE(heard, QList<QSize>{QSize(1600, 1000)});

        window.resize(1000, 700);
        QTRY_COMPARE(dialog->scale(), 1.0);
        QVERIFY2(qAbs(titlePixels() - 15) < 0.1, qPrintable(QString::number(titlePixels())));
        // 1000×640 is below the threshold like 1000×700, so the scale stays 1.0. The resize is
        // still heard, as the last comparison expects.
        window.resize(1000, 640);
        window.resize(1600, 1000);
        QTRY_COMPARE(dialog->scale(), 1.5);
        QVERIFY2(qAbs(titlePixels() - 22.5) < 0.1, qPrintable(QString::number(titlePixels())));
        QCOMPARE(heard,
                 (QList<QSize>{QSize(1600, 1000), QSize(1000, 700), QSize(1000, 640), QSize(1600, 1000)}));
        dismissModalRoute(dialog);
    }

    // The width a dialog's body gets: the panel's width less 20 × s on each side, where the
    // panel is the preferred width capped by the window less its side insets and 16.
    void contentWidth_data()
    {
        // 520 fits and gives 520 - 2 × 20 = 480. A 400-wide window gives 400 - 16 = 384 and 344.
        // Insets of 30 + 20 give 400 - 50 - 16 = 334 and 294. A 1000-high window makes s = 1.5, so
        // 780 - 2 × 30 = 720. 380.5 floors to 380, giving 340.
        QTest::addColumn<double>("preferred");
        QTest::addColumn<QSize>("window");
        QTest::addColumn<QMargins>("safe");
        QTest::addColumn<int>("panel");
        QTest::addColumn<int>("content");
        QTest::newRow("room to spare") << 520.0 << QSize(1000, 700) << QMargins() << 520 << 480;
        QTest::newRow("capped by the window") << 520.0 << QSize(400, 700) << QMargins() << 384 << 344;
        QTest::newRow("capped by the insets")
            << 520.0 << QSize(400, 700) << QMargins(30, 0, 20, 0) << 334 << 294;
        QTest::newRow("large") << 780.0 << QSize(1500, 1000) << QMargins() << 780 << 720;
        QTest::newRow("fraction floored") << 380.5 << QSize(1000, 700) << QMargins() << 380 << 340;
    }

    void contentWidth()
    {
        QFETCH(double, preferred);
        QFETCH(QSize, window);
        QFETCH(QMargins, safe);
        QFETCH(int, panel);
        QFETCH(int, content);
        QCOMPARE(DraggablePeekDialog::panelWidthFor(preferred, window, safe), panel);
        QCOMPARE(DraggablePeekDialog::contentWidthFor(preferred, window, safe), content);
    }

    void noteWrapsUnderALongTitle()
    {
        // At 420 wide, the long title leaves no room beside it for the note. The note, found by
        // its object name, must start below the title's top.
        widgets_test::HostWindow window(QSize(420, 600));
        auto body = makeBody(80);
        DraggablePeekDialog* dialog = nullptr;
        auto outcome = start(showPeekThroughDialog<int>(&window, [&dialog, &body] {
            dialog =
                new DraggablePeekDialog(DraggablePeekDialog::makeTitle(
                                            QStringLiteral("Give a character to an opponent's portal"), 15),
                                        body.widget, {});
            return dialog;
        }));
        waitPlaced(dialog);
        auto* note = dialog->findChild<ElidedLabel*>(QStringLiteral("PeekDialogDragNote"));
        QVERIFY(note != nullptr);
        QVERIFY(note->geometry().top() > dialog->titleView()->geometry().top());
        widgets_test::savePng(&window, QStringLiteral("peek_dialog"), QStringLiteral("wrapped_note_420"));
        dismissModalRoute(dialog);
    }
};

QTEST_MAIN(TestPeekDialog)
#include "tst_peek_dialog.moc"
