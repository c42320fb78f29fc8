// The rules guide: its measures by window width, the parts in order, the buttons and
// what they call, texts in four languages following a change, the content scrolling
// under a fixed footer, and pictures at several widths.

#include "platform/asset_files.h"
#include "services/assets/secure_asset_bundle.h"
#include "support/assets_fixture.h"
#include "support/picture_checks.h"
#include "support/widgets_test_support.h"
#include "widgets/guide/tutorial_card_guide.h"
#include "widgets/guide/tutorial_footer.h"
#include "widgets/guide/tutorial_header.h"
#include "widgets/guide/tutorial_layout.h"
#include "widgets/guide/tutorial_panels.h"
#include "widgets/guide/tutorial_rule_grid.h"
#include "widgets/guide/tutorial_screen.h"
#include "widgets/guide/tutorial_texts.h"
#include "widgets/home/home_button.h"
#include "widgets/kit/elided_label.h"

#include "widgets/catalogue/drag_scroll_area.h"

#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

namespace {
// Absolute comparison for the double results. The default allows half a pixel, and callers pass a
// tighter tolerance where the value is exact.
bool near(double a, double b, double tolerance = 0.5)
{
    return qAbs(a - b) <= tolerance;
}
} // namespace

// The metric tests call the layout functions directly. The screen tests build a TutorialScreen,
// show it, and let events run before they read child geometry.
class TestTutorialScreen : public QObject {
    Q_OBJECT
private slots:
    // Assets and fonts are set up once for every test; the font families are read back in texts().
    void initTestCase()
    {
        AssetFiles::setRootFolder(sourceAssetRoot());
        installAppFonts();
    }
    // Runs before each test, because texts() and pictures() switch the language and later tests
    // expect English labels.
    void init() { widgets_test::setLanguage(QStringLiteral("en")); }

    void metrics_data()
    {
        QTest::addColumn<double>("window");
        QTest::addColumn<bool>("compact");
        QTest::addColumn<double>("marginH");
        QTest::addColumn<double>("marginTop");
        QTest::addColumn<double>("content");
        QTest::addColumn<double>("cardWidth");
        QTest::addColumn<bool>("beside");
        QTest::addColumn<double>("titleSize");
        QTest::addColumn<double>("tile");
        // The content width is the window less 2 x marginH, capped at 760: 1200 - 72 = 1128 is
        // capped to 760, while 700 - 72 = 628 stays as it is.
        QTest::newRow("1200") << 1200.0 << false << 36.0 << 28.0 << 760.0 << 156.0 << true << 34.0 << 68.0;
        QTest::newRow("700") << 700.0 << false << 36.0 << 28.0 << 628.0 << 156.0 << true << 34.0 << 68.0;
        QTest::newRow("680") << 680.0 << false << 36.0 << 28.0 << 608.0 << 156.0 << true << 34.0 << 68.0;
        // 640 is the last width that is not compact; one pixel less switches every measure at
        // once.
        QTest::newRow("640 not yet compact")
            << 640.0 << false << 36.0 << 28.0 << 568.0 << 156.0 << true << 34.0 << 68.0;
        // Compact margins are 18, so 639 - 36 = 603. The card, title and header tile shrink to
        // 126, 25 and 56.
        QTest::newRow("639 compact") << 639.0 << true << 18.0 << 18.0 << 603.0 << 126.0 << true << 25.0
                                     << 56.0;
        QTest::newRow("600") << 600.0 << true << 18.0 << 18.0 << 564.0 << 126.0 << true << 25.0 << 56.0;
        QTest::newRow("440 still beside")
            << 440.0 << true << 18.0 << 18.0 << 404.0 << 126.0 << true << 25.0 << 56.0;
        // The card moves above the legend once the content is 384 wide; at 404 (window 440) it
        // still fits beside.
        QTest::newRow("420 above") << 420.0 << true << 18.0 << 18.0 << 384.0 << 126.0 << false << 25.0
                                   << 56.0;
        // 20 - 36 would be -16, and the content width is held at 0 instead.
        QTest::newRow("20 nothing negative")
            << 20.0 << true << 18.0 << 18.0 << 0.0 << 126.0 << false << 25.0 << 56.0;
    }
    void metrics()
    {
        QFETCH(double, window);
        QFETCH(bool, compact);
        QFETCH(double, marginH);
        QFETCH(double, marginTop);
        QFETCH(double, content);
        QFETCH(double, cardWidth);
        QFETCH(bool, beside);
        QFETCH(double, titleSize);
        QFETCH(double, tile);
        const TutorialMetrics m = tutorialMetricsFor(window);
        QCOMPARE(m.compact, compact);
        QCOMPARE(m.marginH, marginH);
        QCOMPARE(m.marginTop, marginTop);
        // The bottom margin is 22 in every row, so it is checked here rather than given a column
        // of its own.
        QCOMPARE(m.marginBottom, 22.0);
        QCOMPARE(m.contentWidth, content);
        QCOMPARE(m.spotlightCardWidth, cardWidth);
        QCOMPARE(m.cardBesideLegend, beside);
        QCOMPARE(m.titleSize, titleSize);
        QCOMPARE(m.headerTile, tile);
    }

    void spotlight_data()
    {
        QTest::addColumn<double>("cardWidth");
        QTest::addColumn<double>("width");
        QTest::addColumn<double>("height");
        // In both rows the spotlight is the card width plus 106 wide. Only the height needs the
        // tolerance, because it is fractional.
        QTest::newRow("wide card") << 156.0 << 262.0 << 270.49;
        QTest::newRow("compact card") << 126.0 << 232.0 << 223.855;
    }
    void spotlight()
    {
        QFETCH(double, cardWidth);
        QFETCH(double, width);
        QFETCH(double, height);
        const QSizeF size = tutorialSpotlightSize(cardWidth);
        QCOMPARE(size.width(), width);
        QVERIFY2(near(size.height(), height, 0.01), qPrintable(QString::number(size.height())));
    }

    void markers_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<double>("fraction");
        QTest::addColumn<uint>("colour");
        // Each marker pairs a height fraction with a colour; the colours are compared as raw ARGB
        // integers.
        QTest::newRow("cost at the top") << 0 << 0.05 << 0xFF7B2E35u;
        QTest::newRow("effect in the lower middle") << 1 << 0.74 << 0xFF2E5E8Cu;
        QTest::newRow("score at the bottom") << 2 << 0.93 << 0xFF2F6A57u;
    }
    void markers()
    {
        QFETCH(int, index);
        QFETCH(double, fraction);
        QFETCH(uint, colour);
        const TutorialMarkerSpec spec = tutorialMarkers().at(index);
        QCOMPARE(spec.fraction, fraction);
        QCOMPARE(uint(spec.colour), colour);
        // A chip about 32 high is centred on the card's height f x d below its top edge (14).
        const double d = tutorialCardHeight(156);
        QVERIFY(near(tutorialMarkerTop(fraction, d), fraction * d - 2, 1e-9));
        QVERIFY(near(tutorialMarkerTop(fraction, d) + 16, 14 + fraction * d, 1e-9));
    }

    void ruleGrid_data()
    {
        QTest::addColumn<double>("available");
        QTest::addColumn<bool>("two");
        QTest::addColumn<double>("cardWidth");
        QTest::addColumn<double>("rowGap");
        // Two columns hold two cards of (available - 12) / 2 with a gap of 12: 760 gives 374, 628
        // gives 308, and 620 gives 304, the narrowest that still splits.
        QTest::newRow("760") << 760.0 << true << 374.0 << 12.0;
        QTest::newRow("628") << 628.0 << true << 308.0 << 12.0;
        QTest::newRow("620 edge") << 620.0 << true << 304.0 << 12.0;
        // Below 620 one card fills the whole width, and the rows are 10 apart instead of 12.
        QTest::newRow("619") << 619.0 << false << 619.0 << 10.0;
        QTest::newRow("608") << 608.0 << false << 608.0 << 10.0;
    }
    void ruleGrid()
    {
        QFETCH(double, available);
        QFETCH(bool, two);
        QFETCH(double, cardWidth);
        QFETCH(double, rowGap);
        const TutorialRuleGridLayout grid = tutorialRuleGridFor(available);
        QCOMPARE(grid.twoColumns, two);
        QCOMPARE(grid.cardWidth, cardWidth);
        QCOMPARE(grid.rowGap, rowGap);
    }

    void partsInOrder()
    {
        // The order is checked twice, once in the declared section list and once in the shown
        // geometry, each part ending above the next part's top.
        QCOMPARE(tutorialSectionOrder(),
                 QList<TutorialSection>(
                     {TutorialSection::Header, TutorialSection::CardGuide, TutorialSection::RuleGrid}));
        TutorialScreen screen;
        screen.resize(1200, 900);
        screen.show();
        QTest::qWait(0);
        QVERIFY(screen.header()->geometry().bottom() < screen.cardGuide()->geometry().top());
        QVERIFY(screen.cardGuide()->geometry().bottom() < screen.ruleGrid()->geometry().top());
        QStringList legend;
        for (TutorialLegendEntry* entry : screen.cardGuide()->legendEntries()) {
            legend << entry->titleLabel()->text();
        }
        // These are the English labels, since init() set the language before the screen was built.
        QCOMPARE(legend, QStringList({"Top Numbers", "Center Effect", "Bottom Rewards", "Examine Card"}));
        QStringList rules;
        for (TutorialRuleCard* card : screen.ruleGrid()->cards()) {
            rules << card->titleLabel()->text();
        }
        QCOMPARE(rules, QStringList({"3 Actions Per Turn", "Portal Preparation", "Win Condition"}));
    }

    void laidOutByWidth_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("contentLeft");
        QTest::addColumn<int>("contentWidth");
        QTest::addColumn<bool>("beside");
        QTest::addColumn<int>("ruleCardWidth");
        QTest::addColumn<bool>("thirdBelowFirst");
        // At 1200 the 760 content is centred: (1200 - 760) / 2 = 220. The narrower rows start at
        // marginH, which is 36, or 18 when compact.
        QTest::newRow("1200") << 1200 << 220 << 760 << true << 374 << true;
        QTest::newRow("700") << 700 << 36 << 628 << true << 308 << true;
        // 680 leaves 608 of content, under the rule grid's 620 two-column limit, so each rule card
        // takes the full 608.
        QTest::newRow("680") << 680 << 36 << 608 << true << 608 << true;
        QTest::newRow("600") << 600 << 18 << 564 << true << 564 << true;
        // At 420 the legend goes under the card, and the else branch below checks a 16-pixel gap
        // instead of 24.
        QTest::newRow("420") << 420 << 18 << 384 << false << 384 << true;
    }
    void laidOutByWidth()
    {
        QFETCH(int, width);
        QFETCH(int, contentLeft);
        QFETCH(int, contentWidth);
        QFETCH(bool, beside);
        QFETCH(int, ruleCardWidth);
        QFETCH(bool, thirdBelowFirst);
        TutorialScreen screen;
        screen.resize(width, 900);
        screen.show();
        QTest::qWait(0);
        const QRect content = screen.contentRect();
        QCOMPARE(content.left(), contentLeft);
        QCOMPARE(content.width(), contentWidth);
        QCOMPARE(screen.cardGuide()->cardBesideLegend(), beside);
        const QRect spot = screen.cardGuide()->spotlight()->geometry();
        const QRect legend = screen.cardGuide()->legend()->geometry();
        if (beside) {
            // QRect::right is inclusive, so subtracting it and 1 gives the empty pixels between
            // the spotlight and the legend.
            QCOMPARE(legend.left() - spot.right() - 1, 24);
        } else {
            QCOMPARE(legend.top() - spot.bottom() - 1, 16);
        }
        const QList<TutorialRuleCard*> cards = screen.ruleGrid()->cards();
        for (TutorialRuleCard* card : cards) {
            QCOMPARE(card->width(), ruleCardWidth);
        }
        QCOMPARE(cards[2]->x(), cards[0]->x());
        QCOMPARE(cards[2]->y() > cards[0]->y(), thirdBelowFirst);
        // Two columns: the second card shares the first one's row, 12 to its right.
        if (ruleCardWidth * 2 + 12 == contentWidth) {
            QCOMPARE(cards[1]->y(), cards[0]->y());
            QCOMPARE(cards[1]->x(), cards[0]->x() + ruleCardWidth + 12);
        } else {
            QCOMPARE(cards[1]->x(), cards[0]->x());
            // One column puts the second card one row-gap of 10 below the first card's inclusive
            // bottom.
            QCOMPARE(cards[1]->y(), cards[0]->geometry().bottom() + 1 + 10);
        }
        // Title and tile sizes follow the same 640 compact threshold as tutorialMetricsFor.
        QCOMPARE(screen.header()->titleLabel()->textFont().pixelSize(), width < 640 ? 25 : 34);
        QCOMPARE(screen.header()->tile()->width(), width < 640 ? 56 : 68);
    }

    void footerButtons_data()
    {
        QTest::addColumn<bool>("withSkip");
        QTest::addColumn<bool>("withLabel");
        // Each row chooses independently whether a skip handler and a custom start label are
        // given.
        QTest::newRow("first run") << true << true;
        QTest::newRow("from the settings") << false << false;
        QTest::newRow("label without Skip") << false << true;
    }
    void footerButtons()
    {
        QFETCH(bool, withSkip);
        QFETCH(bool, withLabel);
        QStringList calls;
        TutorialScreenProps props;
        props.onStart = [&calls] { calls << QStringLiteral("start"); };
        if (withLabel) {
            // Without this the start button keeps its default "Start Game".
            props.startLabel = tutorialLearnByPlayingLabel();
        }
        if (withSkip) {
            props.onSkip = [&calls] { calls << QStringLiteral("skip"); };
        }
        TutorialScreen screen(props);
        screen.resize(1000, 800);
        screen.show();
        QTest::qWait(0);
        TutorialFooter* footer = screen.footer();
        QCOMPARE(footer->startButton()->text(),
                 withLabel ? QStringLiteral("Learn by playing") : QStringLiteral("Start Game"));
        // The skip button shows only when an onSkip handler is given.
        QCOMPARE(footer->skipButton()->isVisible(), withSkip);
        // Without Skip there is no gap under the main button either.
        const int below = footer->height() - footer->startButton()->geometry().bottom() - 1;
        if (!withSkip) {
            QCOMPARE(below, TutorialFooter::kMarginBottom);
        } else {
            // With Skip shown, the skip button sits under the start button, so the space is well
            // over the bare margin.
            QVERIFY(below > TutorialFooter::kMarginBottom + 6);
        }
        QTest::mouseClick(footer->startButton(), Qt::LeftButton);
        if (withSkip) {
            QTest::mouseClick(footer->skipButton(), Qt::LeftButton);
        }
        // Clicks reach the handlers in the order they are made, each exactly once.
        QCOMPARE(calls, withSkip ? QStringList({"start", "skip"}) : QStringList({"start"}));
        // The guide never closes itself.
        QVERIFY(screen.isVisible());
    }

    // The bar spans the page at every width (no box narrower than the page behind the
    // button); the main button stands centred in it, at most 520 wide.
    void footerWidth_data()
    {
        QTest::addColumn<int>("window");
        QTest::addColumn<int>("buttonWidth");
        QTest::newRow("wide window") << 1200 << 520;
        QTest::newRow("just wider than the column") << 560 << 520;
        // Below 560 the button is the window less both side margins, not 520.
        QTest::newRow("narrow window") << 420 << 420 - 2 * TutorialFooter::kMarginH;
    }
    void footerWidth()
    {
        QFETCH(int, window);
        QFETCH(int, buttonWidth);
        TutorialScreen screen;
        screen.resize(window, 800);
        screen.show();
        QTest::qWait(0);
        TutorialFooter* footer = screen.footer();
        QCOMPARE(footer->x(), 0);
        QCOMPARE(footer->width(), window);
        QCOMPARE(footer->geometry().bottom(), screen.height() - 1);
        const QRect button = footer->startButton()->geometry();
        QCOMPARE(button.width(), buttonWidth);
        // Centring uses integer division: at 1200 the 520 button starts at 340.
        QCOMPARE(button.x(), (window - buttonWidth) / 2);
    }

    void contentScrollsUnderTheFooter()
    {
        TutorialScreen screen;
        // At 420 x 600 the content is taller than its view, which the next check relies on.
        screen.resize(420, 600);
        screen.show();
        QTest::qWait(0);
        QScrollBar* bar = screen.contentScroll()->verticalScrollBar();
        QVERIFY(bar->maximum() > 0);
        const QRect footerBefore = screen.footer()->geometry();
        // A mouse drag on the content scrolls it; the footer stays where it was.
        ElidedLabel* summary = screen.header()->summaryLabel();
        // The drag starts on the header's summary label, inside the scrolling content, so the
        // drag-scroll area takes it rather than the footer.
        const QPoint from = summary->mapTo(&screen, summary->rect().center());
        widgets_test::drag(&screen, from, from - QPoint(0, 150));
        // Dragging up by 150 scrolls by 150, or only to the maximum when less content is left.
        QCOMPARE(bar->value(), std::min(150, bar->maximum()));
        bar->setValue(bar->maximum());
        // Even at the end of the content the footer keeps its place, and the scroll area stops
        // above it.
        QCOMPARE(screen.footer()->geometry(), footerBefore);
        QVERIFY(screen.contentScroll()->geometry().bottom() < footerBefore.top());
    }

    void texts_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("portalRule");
        QTest::addColumn<QString>("cost");
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("skip");
        QTest::addColumn<QString>("learn");
        QTest::newRow("en") << "en"
                            << "Orvanta Guide"
                            << "Portal Preparation"
                            << "Cost"
                            << "Start Game"
                            << "Skip"
                            << "Learn by playing";
        QTest::newRow("ko") << "ko" << QStringLiteral("Orvanta 가이드") << QStringLiteral("포탈 준비")
                            << QStringLiteral("비용") << QStringLiteral("게임 시작")
                            << QStringLiteral("건너뛰기") << QStringLiteral("직접 해보며 배우기");
        QTest::newRow("ja") << "ja" << QStringLiteral("Vendralの門ガイド") << QStringLiteral("ポータル準備")
                            << QStringLiteral("コスト") << QStringLiteral("ゲーム開始")
                            << QStringLiteral("スキップ") << QStringLiteral("実際にプレイして学ぶ");
        QTest::newRow("zh") << "zh" << QStringLiteral("Vendral之门指南") << QStringLiteral("准备传送门")
                            << QStringLiteral("费用") << QStringLiteral("开始游戏") << QStringLiteral("跳过")
                            << QStringLiteral("边玩边学");
    }
    void texts()
    {
        QFETCH(QString, language);
        QFETCH(QString, title);
        QFETCH(QString, portalRule);
        QFETCH(QString, cost);
        QFETCH(QString, start);
        QFETCH(QString, skip);
        QFETCH(QString, learn);
        TutorialScreenProps props;
        props.onSkip = [] {};
        // The screen is built in English here, because init() reset the language.
        TutorialScreen screen(props);
        // Built in English, then the language changes under it.
        widgets_test::setLanguage(language);
        QCOMPARE(screen.header()->titleLabel()->text(), title);
        QCOMPARE(screen.ruleGrid()->cards()[1]->titleLabel()->text(), portalRule);
        QCOMPARE(screen.cardGuide()->spotlight()->markerLabel(TutorialMarker::Cost), cost);
        QCOMPARE(screen.footer()->startButton()->text(), start);
        QCOMPARE(screen.footer()->skipButton()->text(), skip);
        QCOMPARE(tutorialLearnByPlayingLabel(), learn);
        // The expected family is the first one the app lists for the current language. The header,
        // the footer buttons and a rule card must all switch to it.
        const QString family = appFontFamilies(AppLocalizations::of().language()).constFirst();
        QCOMPARE(screen.header()->titleLabel()->textFont().families().constFirst(), family);
        QCOMPARE(screen.footer()->startButton()->look().font.families().constFirst(), family);
        QCOMPARE(screen.footer()->skipButton()->look().font.families().constFirst(), family);
        QCOMPARE(screen.ruleGrid()->cards()[0]->textLabel()->textFont().families().constFirst(), family);
        // A label the caller gave stays as given.
        props.startLabel = QStringLiteral("Weiter");
        // Setting the props again after the language change keeps the caller's label instead of
        // the localized default.
        screen.setProps(props);
        QCOMPARE(screen.footer()->startButton()->text(), QStringLiteral("Weiter"));
    }

    void exampleCardIsDrawn()
    {
        TutorialCardSpotlight spotlight;
        spotlight.setCardWidth(156);
        // spotlight_data's 270.49 height comes out as 270 whole pixels for the widget.
        QCOMPARE(spotlight.size(), QSize(262, 270));
        // grab() forces a paint, so cardPainted() reports whether the art was drawn during this
        // paint.
        spotlight.grab();
        QVERIFY(spotlight.cardPainted());
        const QRectF card = spotlight.cardRect();
        // The card is inset 14 from the right and top edges of the spotlight.
        QCOMPARE(card.right(), 262.0 - 14);
        QCOMPARE(card.top(), 14.0);
        // Markers stand at the left edge and end before the card.
        for (TutorialMarker marker : {TutorialMarker::Cost, TutorialMarker::Effect, TutorialMarker::Score}) {
            const QRectF chip = spotlight.markerRect(marker);
            QCOMPARE(chip.left(), 0.0);
            // QRectF::right is x + width, so every chip ends at least 17 before the card's left
            // edge.
            QVERIFY(chip.right() + 18 <= card.left() + 1);
        }
    }

    void missingCardArtStillDraws()
    {
        // The fixture's root holds no card art.
        AssetsFixture empty;
        AssetFiles::setRootFolder(empty.root());
        // The image cache is cleared so art loaded by earlier tests cannot be drawn in this one.
        secureImageBundle().clearCache();
        TutorialCardSpotlight spotlight;
        spotlight.grab();
        QVERIFY(!spotlight.cardPainted());
        // The real asset root and an empty cache are restored for the tests that follow.
        AssetFiles::setRootFolder(sourceAssetRoot());
        secureImageBundle().clearCache();
    }

    void pictures_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QString>("language");
        // Every size is paired with every language, so each picture gets a tag such as
        // 1200x900_en.
        for (const QSize size : {QSize(1200, 900), QSize(700, 800), QSize(600, 800), QSize(420, 800)}) {
            for (const QString& language : widgets_test::languages()) {
                QTest::newRow(
                    qPrintable(QStringLiteral("%1x%2_%3").arg(size.width()).arg(size.height()).arg(language)))
                    << size << language;
            }
        }
    }
    // At every width the guide covers its window, its header, the part of the content in view
    // and its footer are drawn, the content fits across its view (nothing cut at the right
    // edge), and the footer's buttons show their labels whole.
    void pictures()
    {
        QFETCH(QSize, size);
        QFETCH(QString, language);
        widgets_test::setLanguage(language);
        TutorialScreenProps props;
        // The label is set so the footer check below can dereference it.
        props.startLabel = tutorialLearnByPlayingLabel();
        props.onSkip = [] {};
        // The screen is a child of a host window of the same size, so the page checks can tell
        // whether it covers its window.
        widgets_test::HostWindow host(size);
        TutorialScreen screen(props, &host);
        screen.resize(size);
        screen.show();
        QTest::qWait(0);
        const QString tag = QString::fromLatin1(QTest::currentDataTag());
        // The picture is saved under the row's tag before the checks run, so a failing row can be
        // inspected.
        widgets_test::savePng(&screen, QStringLiteral("guide"), tag);

        QScrollArea* scroll = screen.contentScroll();
        QWidget* view = scroll->viewport();
        // Each check returns a list of problem strings; an empty list means that check passed.
        QStringList problems =
            picture_checks::pageShowsThrough(&host) + picture_checks::outsideTheWindow(&host) +
            picture_checks::cutTexts(&screen) +
            picture_checks::blankWidgets(&host, {screen.header(), screen.footer()}) +
            picture_checks::blankArea(&host, QStringLiteral("the content in view"),
                                      QRect(view->mapTo(&host, QPoint(0, 0)), view->size())) +
            picture_checks::missingTexts(screen.footer(),
                                         {*props.startLabel, screen.footer()->skipButton()->text()});
        // A content widget wider than the viewport would be cut at the right edge even when no
        // scroll bar is shown.
        if (scroll->widget()->width() > view->width())
            problems << QStringLiteral("the content is %1 wide in a %2 wide view")
                            .arg(scroll->widget()->width())
                            .arg(view->width());
        if (scroll->horizontalScrollBar()->maximum() > 0)
            problems << QStringLiteral("the content scrolls sideways");
        // failures() joins the problems under the tag, and an empty result passes the row.
        const QString failed = picture_checks::failures(tag, problems);
        QVERIFY2(failed.isEmpty(), qPrintable(failed));
    }
};

QTEST_MAIN(TestTutorialScreen)
#include "tst_tutorial_screen.moc"
