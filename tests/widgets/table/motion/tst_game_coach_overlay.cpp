/*
 * Tests the coach overlay, which points at one table element with a bubble. First come the pure
 * layout helpers: the target name to table key, bubble placement, the tap-blocking strips, the
 * zoom strip, the height estimate and the halo. Then come live overlays over a 900 x 600 window.
 * CoachFixture stacks a backdrop, a press-counting board, one coloured element and, created last
 * so it lies on top, the overlay. Its show() passes a step and a lambda giving the element's
 * window rect, or nothing while elementLaidOut is false. ManualAnimationTime supplies the frames,
 * and the tests check which widget receives each click, when the centred fallback appears, and
 * what hiding releases.
 */
#include "platform/asset_files.h"
#include "support/animation_test_support.h"
#include "support/assets_fixture.h"
#include "support/widgets_test_support.h"
#include "widgets/kit/table_background.h"
#include "widgets/table/motion/coach_layout.h"
#include "widgets/table/motion/game_coach_overlay.h"

#include <QMouseEvent>
#include <QPainter>
#include <QtTest>

using widgets_test::ManualAnimationTime;
using Kind = TableKey::Kind;

namespace {

// A view of the table that counts the presses it receives.
class Counting : public QWidget {
public:
    // The default transparent colour makes the widget paint nothing, so the board lets the
    // backdrop show while the element paints as a solid block.
    explicit Counting(QWidget* parent, QColor color = Qt::transparent) : QWidget(parent), m_color(color) {}
    int presses = 0;

protected:
    void mousePressEvent(QMouseEvent* e) override
    {
        // Counts only presses delivered to this widget, so a test can tell whether a click reached
        // the element, the board or neither.
        ++presses;
        // Accepting stops the press from propagating to the parent, so a click on the element is
        // never also counted by the board.
        e->accept();
    }
    void paintEvent(QPaintEvent*) override
    {
        // A transparent widget skips painting entirely rather than filling with alpha 0.
        if (m_color.alpha() == 0)
            return;
        QPainter p(this);
        p.fillRect(rect(), m_color);
    }

private:
    QColor m_color;
};

// A table of 900 x 600 with one element, and the coach over it.
struct CoachFixture {
    CoachFixture() : window(QSize(900, 600))
    {
        // Set before the backdrop is built so it can load its assets from the source tree.
        AssetFiles::setRootFolder(sourceAssetRoot());
        auto* backdrop = new TableBackground(nullptr, &window);
        backdrop->setGeometry(window.rect());
        board = new Counting(&window);
        board->setGeometry(window.rect());
        element = new Counting(board, QColor(0x8a, 0x4b, 0x2d));
        element->setGeometry(300, 380, 120, 160);
        // Created after the board and backdrop, so it is the topmost sibling and sees clicks
        // first.
        overlay = new GameCoachOverlay(&window);
        overlay->setGeometry(window.rect());
        backdrop->show();
        board->show();
        element->show();
        overlay->show();
    }
    void show(const GameCoachStep& step)
    {
        // The rect provider ignores the target key: whatever name the step uses, the overlay is
        // anchored on this one element.
        overlay->setStep(step, coachTargetKey(step.target), [this]() -> std::optional<QRectF> {
            // While false, the provider reports no rect, which is how the tests simulate an
            // element that has not been laid out yet.
            if (!elementLaidOut)
                return std::nullopt;
            // Maps the element's origin through the board into window coordinates: (300, 380)
            // here, since the board fills the window.
            return QRectF(element->mapTo(&window, QPoint(0, 0)), QSizeF(element->size()));
        });
    }

    // Declared first, so it is constructed before and destroyed after the window and every widget
    // in it.
    ManualAnimationTime time;
    widgets_test::HostWindow window;
    Counting* board = nullptr;
    Counting* element = nullptr;
    GameCoachOverlay* overlay = nullptr;
    // Tests flip this between show() or frame advances to make the element vanish or reappear.
    bool elementLaidOut = true;
};

// Builds a hand-targeted step; withButton gives it an action label and a no-op callback, and
// withZoom adds a zoomed strip taken from the bottom fifth of a card scan.
GameCoachStep step(bool withButton, bool withZoom = false)
{
    GameCoachStep s;
    s.target = QStringLiteral("hand");
    s.title = QStringLiteral("Take a pearl");
    s.body =
        QStringLiteral("Tap a pearl of the market to take it into your hand.\n\nEach take costs one action.");
    if (withButton) {
        s.actionLabel = QStringLiteral("Next");
        // A no-op callback is enough for the button to appear; tests that count actions replace
        // it.
        s.onAction = [] {};
    }
    if (withZoom) {
        s.zoomAsset = QStringLiteral("assets/scans/characters/alchemist_01.webp");
        s.zoomAlignment = QPointF(0, 1);
        s.zoomVisibleFraction = 0.2;
    }
    return s;
}

} // namespace

class TestGameCoachOverlay : public QObject {
    Q_OBJECT

private slots:
    void targetKeys_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("slot");
        QTest::newRow("pearl deck") << "pearlDeck" << int(Kind::PearlDeck) << -1;
        QTest::newRow("character deck") << "characterDeck" << int(Kind::CharacterDeck) << -1;
        QTest::newRow("market pearl 3") << "marketPearl3" << int(Kind::MarketPearl) << 3;
        QTest::newRow("market character 1") << "marketCharacter1" << int(Kind::MarketCharacter) << 1;
        QTest::newRow("portal") << "portal" << int(Kind::Portal) << -1;
        QTest::newRow("first portal card") << "portalCard" << int(Kind::FirstPortalCard) << -1;
        QTest::newRow("actions") << "actions" << int(Kind::Actions) << -1;
        QTest::newRow("activated band") << "activated" << int(Kind::ActivatedArea) << -1;
        QTest::newRow("hand area") << "hand" << int(Kind::HandArea) << -1;
        // A slot past those the key knows, like a name that matches nothing, falls back to the
        // whole table with slot -1.
        QTest::newRow("no such slot") << "marketPearl4" << int(Kind::Table) << -1;
        QTest::newRow("any other name") << "somewhere" << int(Kind::Table) << -1;
    }
    void targetKeys()
    {
        QFETCH(QString, name);
        QFETCH(int, kind);
        QFETCH(int, slot);
        const TableKey key = coachTargetKey(name);
        QCOMPARE(int(key.kind), kind);
        QCOMPARE(key.slot, slot);
    }

    void placement_data()
    {
        QTest::addColumn<QRectF>("target");
        QTest::addColumn<QSizeF>("area");
        QTest::addColumn<double>("top");
        QTest::addColumn<double>("bottom");
        QTest::addColumn<double>("height");
        QTest::addColumn<QRectF>("bubble");
        QTest::addColumn<bool>("above");
        const QSizeF area(900, 600);
        // Worked row: the bubble is 340 wide, centred on x 360, so x = 360 - 170 = 190; placed
        // above with a 14 gap, y = 380 - 14 - 200 = 166.
        QTest::newRow("room above: 14 over the element") << QRectF(300, 380, 120, 160) << area << 0.0 << 0.0
                                                         << 200.0 << QRectF(190, 166, 340, 200) << true;
        // With no room above the element at y 20, the bubble goes below: y = 120 + 14 = 134.
        QTest::newRow("at the top: below it, 14 under its bottom")
            << QRectF(300, 20, 120, 100) << area << 0.0 << 0.0 << 200.0 << QRectF(190, 134, 340, 200)
            << false;
        // The above position would start at 150 - 14 - 200 = -64, so it is clamped to the top
        // inset 20 plus 10, giving y 30.
        QTest::newRow("at the bottom: above, never higher than the safe top + 10")
            << QRectF(300, 150, 120, 440) << area << 20.0 << 0.0 << 200.0 << QRectF(190, 30, 340, 200)
            << true;
        QTest::newRow("room on neither side, equal: above, clamped into the window")
            << QRectF(300, 200, 120, 200) << area << 0.0 << 0.0 << 300.0 << QRectF(190, 10, 340, 300) << true;
        QTest::newRow("more room below") << QRectF(300, 150, 120, 200) << area << 0.0 << 0.0 << 300.0
                                         << QRectF(190, 290, 340, 300) << false;
        // In a 300-wide window, 14 is kept on each side, so the width shrinks to 300 - 28 = 272.
        QTest::newRow("a window 300 wide: 272 wide at 14")
            << QRectF(100, 380, 50, 50) << QSizeF(300, 600) << 0.0 << 0.0 << 200.0
            << QRectF(14, 166, 272, 200) << true;
        QTest::newRow("near the left edge")
            << QRectF(0, 380, 40, 50) << area << 0.0 << 0.0 << 200.0 << QRectF(14, 166, 340, 200) << true;
        // Centring would overflow the right edge, so x is pushed in to 900 - 14 - 340 = 546.
        QTest::newRow("near the right edge") << QRectF(860, 380, 40, 50) << area << 0.0 << 0.0 << 200.0
                                             << QRectF(900 - 14 - 340, 166, 340, 200) << true;
        QTest::newRow("the whole table, top inset not larger: at the safe top + 10")
            << QRectF(0, 0, 900, 600) << area << 8.0 << 8.0 << 200.0 << QRectF(280, 18, 340, 200) << true;
        // When the target fills the table, a top inset (30) larger than the bottom one (8) sends
        // the bubble below: y = 600 - 8 - 10 - 200 = 382.
        QTest::newRow("the whole table, larger top inset: bottom at the safe bottom - 10")
            << QRectF(0, 0, 900, 600) << area << 30.0 << 8.0 << 200.0 << QRectF(280, 382, 340, 200) << false;
    }
    void placement()
    {
        QFETCH(QRectF, target);
        QFETCH(QSizeF, area);
        QFETCH(double, top);
        QFETCH(double, bottom);
        QFETCH(double, height);
        QFETCH(QRectF, bubble);
        QFETCH(bool, above);
        const CoachBubblePlacement p = placeCoachBubble(target, area, top, bottom, height);
        QCOMPARE(p.bubble, bubble);
        QCOMPARE(p.above, above);
    }

    void tapBlockers_data()
    {
        QTest::addColumn<QRectF>("hole");
        QTest::addColumn<bool>("action");
        QTest::addColumn<QList<QRectF>>("expected");
        QTest::newRow("a button: everything blocked")
            << QRectF(100, 100, 50, 50) << true << QList<QRectF>{QRectF(0, 0, 900, 600)};
        // Without a button, four strips surround the hole: above and below span the full width,
        // and left and right fill the hole's own rows, from 100 to 150.
        QTest::newRow("no button: all but the hole")
            << QRectF(100, 100, 50, 50) << false
            << QList<QRectF>{QRectF(0, 0, 900, 100), QRectF(0, 150, 900, 450), QRectF(0, 100, 100, 50),
                             QRectF(150, 100, 750, 50)};
        // The hole is first clamped to (0, 0, 94, 600), leaving the top, bottom and left strips
        // with zero size.
        QTest::newRow("a hole over the edge is clamped")
            << QRectF(-6, -6, 100, 700) << false
            << QList<QRectF>{QRectF(0, 0, 900, 0), QRectF(0, 600, 900, 0), QRectF(0, 0, 0, 600),
                             QRectF(94, 0, 806, 600)};
    }
    void tapBlockers()
    {
        QFETCH(QRectF, hole);
        QFETCH(bool, action);
        QFETCH(QList<QRectF>, expected);
        QCOMPARE(coachTapBlockers(hole, QSizeF(900, 600), action), expected);
    }

    void zoomAndEstimate()
    {
        const QSizeF card(193, 300);
        // The strip is 0.2 of the 300 height, i.e. 60 tall, and its top is (a + 1) / 2 × (300 -
        // 60): -1 gives 0, 1 gives 240, 0.5 gives 180.
        QCOMPARE(coachZoomSourceRect(card, QPointF(0, -1), 0.2), QRectF(0, 0, 193, 60));
        QCOMPARE(coachZoomSourceRect(card, QPointF(0, 1), 0.2), QRectF(0, 240, 193, 60));
        QCOMPARE(coachZoomSourceRect(card, QPointF(0, 0.5), 0.2), QRectF(0, 180, 193, 60));
        QCOMPARE(coachZoomHeight(193, 0.2), 60.0);
        // Against the plain 150, a button adds 60 and the zoomed strip with its alignment adds
        // 330.
        QCOMPARE(coachBubbleHeightEstimate(step(false, true)), 480.0);
        QCOMPARE(coachBubbleHeightEstimate(step(true)), 210.0);
        QCOMPARE(coachBubbleHeightEstimate(step(false)), 150.0);
        const CoachHaloShape calm = coachHaloShape(QRectF(10, 10, 20, 20), 0);
        // At phase 0 the outer halo is the target grown by 13 on each side and the inner one by 3:
        // 10 - 13 = -3 and 20 + 26 = 46.
        QCOMPARE(calm.outer, QRectF(-3, -3, 46, 46));
        QCOMPARE(calm.inner, QRectF(7, 7, 26, 26));
        const CoachHaloShape bright = coachHaloShape(QRectF(10, 10, 20, 20), 1);
        // Compared with a tolerance because the bright-phase values come from floating-point
        // arithmetic.
        QVERIFY(qAbs(bright.glowOpacity - 0.62) < 1e-9 && qAbs(bright.strokeWidth - 3.6) < 1e-9);
    }

    // With a button only the button works: the element under the coach cannot be touched.
    void buttonStepTakesEveryTap()
    {
        CoachFixture f;
        int actions = 0;
        GameCoachStep s = step(true);
        s.onAction = [&actions] { ++actions; };
        f.show(s);
        QVERIFY(f.overlay->targetFound());
        // The first click lands inside the element (300–420 by 380–540) and the second on bare
        // board; the overlay must swallow both.
        widgets_test::clickAt(&f.window, QPoint(360, 460));
        widgets_test::clickAt(&f.window, QPoint(50, 50));
        QCOMPARE(f.element->presses, 0);
        QCOMPARE(f.board->presses, 0);
        QAbstractButton* button = f.overlay->button();
        QVERIFY(button->isVisible());
        const QPoint centre = button->mapTo(&f.window, button->rect().center());
        // The button must lie inside the bubble's rect, so clicking its centre reaches it rather
        // than a blocker.
        QVERIFY(f.overlay->bubbleRect().contains(QPointF(centre)));
        widgets_test::clickAt(&f.window, centre);
        // The action may run from a queued signal, so events are processed before counting it.
        QCoreApplication::processEvents();
        QCOMPARE(actions, 1);
    }

    // Without a button only the element (and 6 around it) reaches the table; the bubble and
    // everything else swallow taps.
    void stepWithoutButtonLetsTheElementBeTouched()
    {
        CoachFixture f;
        f.show(step(false));
        widgets_test::clickAt(&f.window, QPoint(360, 460));
        QCOMPARE(f.element->presses, 1);
        // x 296 is 4 left of the element, outside it but inside the 6 margin, so the press falls
        // through to the board.
        widgets_test::clickAt(&f.window, QPoint(296, 460)); // within 6 of its edge
        QCOMPARE(f.board->presses, 1);
        widgets_test::clickAt(&f.window, QPoint(50, 50));
        // A click on bare board and one on the bubble must both be swallowed, leaving both counts
        // unchanged.
        widgets_test::clickAt(&f.window, f.overlay->bubbleRect().center().toPoint());
        QCOMPARE(f.board->presses, 1);
        QCOMPARE(f.element->presses, 1);
        QVERIFY(!f.overlay->button()->isVisible());
    }

    // A missing element: nothing for two frames, the centred bubble from the third build, no
    // more counting after that, and the anchored bubble once the element is laid out.
    void missingElementFallsBackAndRecovers()
    {
        CoachFixture f;
        f.elementLaidOut = false;
        f.show(step(true));
        QVERIFY(!f.overlay->showsFallback());
        // Before any frame the overlay shows nothing rather than guessing a place.
        QVERIFY(f.overlay->bubbleRect().isEmpty());
        f.time.advance(16);
        QVERIFY(!f.overlay->showsFallback());
        f.time.advance(16);
        QVERIFY(f.overlay->showsFallback());
        // The fallback bubble is centred on the window: 900 / 2 and 600 / 2.
        QCOMPARE(f.overlay->bubbleRect().center(), QPointF(450, 300));
        f.time.advance(5000);
        // Counting stops once the fallback shows; 5000 more ms leave the count at 2.
        QCOMPARE(f.overlay->missingTargetBuilds(), 2);
        widgets_test::savePng(&f.window, QStringLiteral("motion"), QStringLiteral("coach_fallback"));

        f.elementLaidOut = true;
        f.time.advance(250);
        QVERIFY(f.overlay->targetFound());
        QVERIFY(!f.overlay->showsFallback());
        // Gone again within the same step: the fallback comes back at once.
        f.elementLaidOut = false;
        // refresh() re-queries the rect at once, so the fallback returns without waiting two
        // frames again.
        f.overlay->refresh();
        QVERIFY(f.overlay->showsFallback());
    }

    // The fallback of a step without a button would take every tap and leave the player no
    // way on; it dims the table but lets the taps through.
    void fallbackWithoutButtonDoesNotLockThePlayer_data()
    {
        QTest::addColumn<bool>("withButton");
        QTest::addColumn<int>("boardPresses");
        QTest::newRow("with a button: the veil takes the taps") << true << 0;
        QTest::newRow("without a button: the table still answers") << false << 1;
    }
    void fallbackWithoutButtonDoesNotLockThePlayer()
    {
        QFETCH(bool, withButton);
        QFETCH(int, boardPresses);
        CoachFixture f;
        f.elementLaidOut = false;
        f.show(step(withButton));
        // 40 ms covers more than the two 16 ms frames needed before the fallback shows.
        f.time.advance(40);
        QVERIFY(f.overlay->showsFallback());
        // (60, 60) is far from the element; only the button-less fallback lets it reach the board.
        widgets_test::clickAt(&f.window, QPoint(60, 60));
        QCOMPARE(f.board->presses, boardPresses);
        QCOMPARE(f.overlay->button()->isVisible(), withButton);
    }

    // A new title on the same element starts the step again; the same title keeps its count.
    void newStepsStartAfresh()
    {
        CoachFixture f;
        f.elementLaidOut = false;
        f.show(step(true));
        f.time.advance(40);
        QCOMPARE(f.overlay->missingTargetBuilds(), 2);
        // Showing a step with the same title keeps the missing count, so the fallback stays up.
        f.show(step(true));
        QVERIFY(f.overlay->showsFallback());
        GameCoachStep next = step(true);
        next.title = QStringLiteral("Now a character");
        f.show(next);
        // A different title resets the count to 0, and the fallback waits for two more frames.
        QCOMPARE(f.overlay->missingTargetBuilds(), 0);
        QVERIFY(!f.overlay->showsFallback());
    }

    // The halo pulses on the driver; only its area is drawn again.
    void haloPulses()
    {
        CoachFixture f;
        f.show(step(false));
        // A step without a button still starts the halo's pulse on the shared driver.
        QVERIFY(f.time.driver().isTicking());
        // Instant mode settles every animation, so the saved picture does not depend on timing.
        f.time.driver().setInstant(true); // a settled picture: the glow at its brightest
        QVERIFY(!f.time.driver().isTicking());
        widgets_test::savePng(&f.window, QStringLiteral("motion"), QStringLiteral("coach_without_button"));
        f.time.driver().setInstant(false);
        f.overlay->hide();
        // Hiding the overlay must stop its pulse, leaving no animation running on the driver.
        QCOMPARE(f.time.driver().runningCount(), 0);
    }

    void pictures()
    {
        CoachFixture f;
        f.time.driver().setInstant(true);
        GameCoachStep s = step(true, true);
        // Any target name works here, since the fixture's rect provider always returns the
        // element.
        s.target = QStringLiteral("portalCard");
        f.show(s);
        widgets_test::savePng(&f.window, QStringLiteral("motion"),
                              QStringLiteral("coach_with_zoom_and_button"));
        // With the zoom the bubble still fits above the element: its bottom stays at or above the
        // top 380 minus the 14 gap, within float rounding.
        QVERIFY(f.overlay->bubbleRect().bottom() <= 380 - 14 + 1e-6);
    }

    // Hidden, the coach lets its pictures go; shown again it paints the same picture.
    void hiddenCoachHoldsNoPictures()
    {
        CoachFixture f;
        f.time.driver().setInstant(true);
        GameCoachStep s = step(true, true);
        s.target = QStringLiteral("portalCard");
        f.show(s);
        // Grabbed in instant mode, so the second grab can be compared pixel for pixel.
        const QImage before = f.window.grab().toImage();
        QVERIFY(f.overlay->heldPictureBytes() > 0);
        f.overlay->hide();
        // Hidden, the overlay holds no picture bytes at all.
        QCOMPARE(f.overlay->heldPictureBytes(), qsizetype(0));
        f.overlay->show();
        const QImage after = f.window.grab().toImage();
        QVERIFY(f.overlay->heldPictureBytes() > 0);
        // The pictures rebuilt after showing again must give an identical window image.
        QCOMPARE(after, before);
        widgets_test::savePng(&f.window, QStringLiteral("motion"), QStringLiteral("coach_shown_again"));
    }
};

QTEST_MAIN(TestGameCoachOverlay)
#include "tst_game_coach_overlay.moc"
