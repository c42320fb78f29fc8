// The floating chat button's place and the room the lists under it keep at their end, so
// that nothing it covers is needed: the rule, and a scrolling list scrolled to its end.

#include "platform/asset_files.h"
#include "support/assets_fixture.h"
#include "support/widgets_test_support.h"
#include "widgets/catalogue/ability_card_panel.h"
#include "widgets/catalogue/character_catalogue_columns.h"
#include "widgets/catalogue/drag_scroll_area.h"
#include "widgets/frame/chat_button.h"

#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>

// Qt Test runs each private slot as a test, and runs a slot that has a _data twin once for each
// row added there, reading that row's columns through QFETCH.
class TestChatButton : public QObject {
    Q_OBJECT
private slots:
    void place_data()
    {
        QTest::addColumn<QSize>("page");
        QTest::addColumn<QRect>("geometry");
        // In both rows the 40-pixel button sits 16 pixels from the right and bottom edges: 1280 -
        // 40 - 16 = 1224 and 720 - 40 - 16 = 664, and likewise 968 and 544 for 1024x600.
        QTest::newRow("1280x720") << QSize(1280, 720) << QRect(1224, 664, 40, 40);
        QTest::newRow("1024x600") << QSize(1024, 600) << QRect(968, 544, 40, 40);
    }
    void place()
    {
        QFETCH(QSize, page);
        QFETCH(QRect, geometry);
        QCOMPARE(chatButtonGeometry(page, QSize(40, 40)), geometry);
    }

    void endReserve_data()
    {
        QTest::addColumn<QRect>("viewport");
        QTest::addColumn<QRect>("button");
        QTest::addColumn<int>("reserve");
        const QRect button(1224, 664, 40, 40);
        // This viewport covers rows 80 to 689, so it ends at 690, and columns 850 to 1249, which
        // cross the button's 1224 to 1263. Its last 690 - 664 = 26 rows lie behind the button, and
        // the reserve is those rows plus the gap.
        QTest::newRow("list under the button down to the page's foot")
            << QRect(850, 80, 400, 610) << button << 690 - 664 + kChatButtonListGap;
        // 80 + 584 = 664 is exactly the button's top, so no row is covered and nothing is
        // reserved. One row more (585) already asks for the whole gap on top of that row.
        QTest::newRow("list ending just above the button") << QRect(850, 80, 400, 584) << button << 0;
        QTest::newRow("list ending one pixel into the button")
            << QRect(850, 80, 400, 585) << button << 1 + kChatButtonListGap;
        // Columns 400 to 799 never reach the button's 1224, so a list as tall as the first row's
        // gets no reserve.
        QTest::newRow("list beside the button") << QRect(400, 80, 400, 610) << button << 0;
        // An empty rectangle stands for no button and gives 0 even over a list that reaches the
        // page's foot.
        QTest::newRow("no button") << QRect(850, 80, 400, 610) << QRect() << 0;
    }
    void endReserve()
    {
        QFETCH(QRect, viewport);
        QFETCH(QRect, button);
        QFETCH(int, reserve);
        QCOMPARE(chatButtonEndReserve(viewport, button), reserve);
    }

    // The lobby's score column in the page's bottom right corner: its last card scrolls
    // out from under the button.
    void scoreColumnsLastCardClearsTheButton()
    {
        AssetFiles::setRootFolder(sourceAssetRoot());
        widgets_test::HostWindow body(QSize(1024, 600));
        // The column spans 668 to 1011 across and 12 to 587 down, so it overlaps the button at
        // (968, 544) that place_data gives for a 1024x600 page.
        auto* column = new CharacterScoreColumn(&body);
        column->setGeometry(668, 12, 344, 576);
        column->show();
        // qWait(0) runs the pending events, so layouts and geometries settle before they are read.
        // Each later step waits the same way before its result is checked.
        QTest::qWait(0);
        const QRect button = chatButtonGeometry(body.size(), QSize(40, 40));
        keepListsClearOfChatButton(&body, button);
        QTest::qWait(0);
        QScrollBar* bar = column->list()->verticalScrollBar();
        // At the scroll bar's maximum the list's end is in view, and the reserve must hold it
        // above the button there.
        bar->setValue(bar->maximum());
        QTest::qWait(0);
        const QList<AbilityCardPanel*> cards = column->panels();
        QVERIFY(!cards.isEmpty());
        QWidget* last = cards.constLast();
        // mapTo turns the card's top-left into body coordinates, the same frame the button's
        // rectangle is in.
        const QRect lastInBody(last->mapTo(&body, QPoint(0, 0)), last->size());
        // QRect::bottom is inclusive, so being strictly less than the button's top means no pixel
        // row is shared.
        QVERIFY2(lastInBody.bottom() < button.top(), qPrintable(QString::number(lastInBody.bottom())));
    }

    // A list under the button, scrolled to its end, shows its last line above the button;
    // without the button the room goes again.
    void lastLineScrollsClearOfTheButton()
    {
        widgets_test::HostWindow body(QSize(400, 300));
        auto* area = new QScrollArea(&body);
        area->setGeometry(0, 0, 400, 300);
        area->setWidgetResizable(true);
        area->setFrameShape(QFrame::NoFrame);
        auto* content = new QWidget;
        auto* lines = new QVBoxLayout(content);
        lines->setContentsMargins(0, 0, 0, 0);
        QLabel* last = nullptr;
        for (int i = 0; i < 30; ++i) {
            last = new QLabel(QStringLiteral("line %1").arg(i));
            lines->addWidget(last);
        }
        area->setWidget(content);
        area->show();
        QTest::qWait(0);
        const QRect button = chatButtonGeometry(body.size(), QSize(40, 40));
        // The height is taken before any reserve, so the last check can prove that removing the
        // reserve restores it.
        const int heightBefore = content->height();

        keepListsClearOfChatButton(&body, button);
        QTest::qWait(0);
        area->verticalScrollBar()->setValue(area->verticalScrollBar()->maximum());
        QTest::qWait(0);
        // The label's place in the body is read after scrolling, so it reflects the scroll offset
        // plus the bottom margin the reserve added.
        const QRect lastInBody(last->mapTo(&body, QPoint(0, 0)), last->size());
        QVERIFY2(lastInBody.bottom() < button.top(), qPrintable(QString::number(lastInBody.bottom())));
        // A bottom below zero would mean the line had scrolled out over the top, so this proves
        // the line is actually in view.
        QVERIFY(lastInBody.bottom() > 0);
        // Placing it again adds nothing more.
        keepListsClearOfChatButton(&body, button);
        QTest::qWait(0);
        // The reserve sits in the content widget's bottom margin. After two calls the margin still
        // equals one reserve for the whole area, so the calls replace the margin rather than add
        // to it.
        QCOMPARE(content->contentsMargins().bottom(), chatButtonEndReserve(QRect(0, 0, 400, 300), button));

        // An empty button rectangle takes the reserve away again.
        keepListsClearOfChatButton(&body, QRect());
        QTest::qWait(0);
        QCOMPARE(content->contentsMargins().bottom(), 0);
        QCOMPARE(content->height(), heightBefore);
    }
};

QTEST_MAIN(TestChatButton)
#include "tst_chat_button.moc"
