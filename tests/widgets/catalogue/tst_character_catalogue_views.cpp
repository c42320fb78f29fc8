// The catalogue columns as the lobby and the home screen show them: their cards in order,
// the Dwarf gallery, the chips, the language and the window's scale, scrolling by wheel and
// by drag, pictures of both columns side by side, and every card text whole in the home
// screen and the lobby at small windows.

#include "l10n/app_localizations.h"
#include "platform/asset_files.h"
#include "support/assets_fixture.h"
#include "support/picture_checks.h"
#include "support/room_fixtures.h"
#include "support/widgets_test_support.h"
#include "widgets/catalogue/ability_card_panel.h"
#include "widgets/catalogue/catalogue_badges.h"
#include "widgets/catalogue/character_catalogue_columns.h"
#include "widgets/catalogue/character_catalogue_rules.h"
#include "widgets/catalogue/drag_scroll_area.h"
#include "widgets/catalogue/dwarf_bonus_pearl_gallery.h"
#include "widgets/home/home_screen.h"
#include "widgets/kit/elided_label.h"
#include "widgets/table/lobby/lobby_view.h"

#include <QHBoxLayout>
#include <QScrollBar>
#include <QSet>
#include <QWheelEvent>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

// A window laid out like the home screen: a side column, then the two catalogue columns
// sharing the rest.
struct CatalogueHost {
    // Lays out a side column of clamp(0.28 × width, 280, 380) pixels and gives the two catalogue
    // columns equal stretch over what remains, so each test reads geometry the way the home screen
    // would produce it. The constructor ends in settle(), so panels, lists and labels already have
    // their final sizes when the caller reads them.
    explicit CatalogueHost(QSize size) : window(size)
    {
        auto* row = new QHBoxLayout(&window);
        row->setContentsMargins(12, 12, 12, 12);
        row->setSpacing(12);
        auto* side = new QWidget(&window);
        // Worked widths: 1280 gives 358, 1920 gives 537 clamped to 380, and 1000 or 700 give 280
        // and 196, both raised to 280.
        side->setFixedWidth(std::clamp(int(0.28 * size.width()), 280, 380));
        row->addWidget(side);
        ability = new CharacterAbilityColumn(&window);
        score = new CharacterScoreColumn(&window);
        // Equal stretch factors make the two columns split the leftover width evenly;
        // scalesWithTheWindow accepts at most one pixel of difference from an odd remainder.
        row->addWidget(ability, 1);
        row->addWidget(score, 1);
        window.show();
        // Without this settle, the first reads of panel geometry or viewport width could see sizes
        // from before the layout ran.
        settle();
    }
    // Three rounds of processEvents plus qWait(0) let queued layout requests that post further
    // requests, such as a list resizing its content after its viewport, run to completion. The
    // count is fixed, not a wait on a condition.
    void settle()
    {
        for (int i = 0; i < 3; ++i) {
            QCoreApplication::processEvents();
            QTest::qWait(0);
        }
    }
    // The window owns the layout and every widget added here, so the raw column pointers live
    // exactly as long as the host.
    widgets_test::HostWindow window;
    CharacterAbilityColumn* ability = nullptr;
    CharacterScoreColumn* score = nullptr;
};

// Searches the panel recursively for an ElidedLabel with that object name. A missing label yields
// an empty string, so a lookup that finds nothing fails the caller's QCOMPARE instead of
// dereferencing null.
QString childText(QWidget* panel, const QString& objectName)
{
    auto* label = panel->findChild<ElidedLabel*>(objectName);
    return label ? label->text() : QString();
}

// Collects chip texts in the order findChildren returns them; the expected chip lists in
// aCardShowsItsRow depend on that order.
QStringList chipTexts(QWidget* panel)
{
    QStringList texts;
    for (auto* chip : panel->findChildren<InfoChip*>())
        texts << chip->text();
    return texts;
}

// Builds a vertical wheel event at the target's centre, with a local position and a global
// position mapped from it, and no pixel delta. It is delivered synchronously with sendEvent. 120
// is one notch; a negative delta scrolls the content down.
void wheel(QWidget* target, int angleDelta)
{
    const QPointF at(target->width() / 2.0, target->height() / 2.0);
    QWheelEvent event(at, target->mapToGlobal(at), QPoint(), QPoint(0, angleDelta), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(target, &event);
}

} // namespace

// Qt Test runs each private slot as a test: initTestCase once, init before every test function and
// every data row, and a _data slot supplies the rows of the slot with the same name.
class TestCharacterCatalogueViews : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void columnsShowTheirCardsInOrder();
    void aCardShowsItsRow_data();
    void aCardShowsItsRow();
    void followsTheLanguage();
    void scalesWithTheWindow_data();
    void scalesWithTheWindow();
    void scrollsByWheelAndDrag();
    void pictures_data();
    void pictures();
    void cardTextsAreWholeInTheirHosts_data();
    void cardTextsAreWholeInTheirHosts();
    void headersStayWholeInNarrowColumns_data();
    void headersStayWholeInNarrowColumns();
};

void TestCharacterCatalogueViews::initTestCase()
{
    // Pictures are loaded from the source tree's assets, set once for the whole run.
    AssetFiles::setRootFolder(sourceAssetRoot());
}

void TestCharacterCatalogueViews::init()
{
    // Every row starts in English, because followsTheLanguage and the per-language rows switch the
    // language, and the switch would otherwise leak into later tests.
    widgets_test::setLanguage(u"en"_s);
}

void TestCharacterCatalogueViews::columnsShowTheirCardsInOrder()
{
    CatalogueHost host(QSize(1280, 800));
    const QList<AbilityCardPanel*> ability = host.ability->panels();
    // 22 ability cards, compared index by index with abilityColumnRows(), so both count and order
    // must match the rules' list.
    QCOMPARE(ability.size(), 22);
    const QList<AbilityCardData> rows = abilityColumnRows();
    for (int i = 0; i < ability.size(); ++i) {
        QCOMPARE(ability[i]->data().name, rows[i].name);
        QCOMPARE(ability[i]->data().costType, rows[i].costType);
    }
    // The five-of-a-kind Tree Giant has no ability and stays out of the ability column.
    for (auto* panel : ability)
        QVERIFY(panel->data().costType != u"same5"_s);

    const QList<AbilityCardPanel*> score = host.score->panels();
    // The score column holds 14 cards, from Goblin Pair first to Hook Captain last.
    QCOMPARE(score.size(), 14);
    QCOMPARE(score.first()->data().name, u"Goblin Pair"_s);
    QCOMPARE(score.last()->data().name, u"Hook Captain"_s);

    // Cards are laid out top to bottom, 10 apart.
    for (int i = 1; i < score.size(); ++i)
        QCOMPARE(score[i]->geometry().top() - score[i - 1]->geometry().bottom() - 1,
                 CatalogueColumn::kPanelGap);

    // Each column's header: two badges for the ability column, one for the score column.
    QCOMPARE(host.ability->findChildren<ColumnTypeBadge*>().size(), 2);
    // Badge order follows findChildren, so Blue must be created before Red.
    QCOMPARE(host.ability->findChildren<ColumnTypeBadge*>()[0]->text(), u"Blue"_s);
    QCOMPARE(host.ability->findChildren<ColumnTypeBadge*>()[1]->text(), u"Red"_s);
    QCOMPARE(host.score->findChildren<ColumnTypeBadge*>().size(), 1);
    QCOMPARE(host.score->findChildren<ColumnTypeBadge*>()[0]->text(), u"Score"_s);
    // These titles are checked in English, which init set.
    QCOMPARE(host.ability->findChild<ElidedLabel*>(u"CatalogueColumnTitle"_s)->text(),
             u"Blue / Red Chr. Cards"_s);
    QCOMPARE(host.score->findChild<ElidedLabel*>(u"CatalogueColumnTitle"_s)->text(),
             u"Score-only Character Cards"_s);
}

void TestCharacterCatalogueViews::aCardShowsItsRow_data()
{
    // One row per card kind: the card's name, whether its picture is the Dwarf gallery, its chips
    // in order with the cost split by a newline, its copies line and its ability title.
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("gallery");
    QTest::addColumn<QStringList>("chips");
    QTest::addColumn<QString>("copies");
    QTest::addColumn<QString>("title");

    QTest::newRow("dwarf") << u"Dwarf (Bonus Pearl 1–7)"_s << true
                           << QStringList{u"Cost\n1–7 pairs"_s, u"Points 1"_s} << u"The deck has 7 cards"_s
                           << u"Bonus Pearl (1–7)"_s;
    QTest::newRow("alchemist with a diamond")
        << u"Alchemist"_s << false << QStringList{u"Cost\n3,5,7"_s, u"Points 1"_s, u"Dia 1"_s}
        << u"The deck has 1 card"_s << u"Diamond can be used as -1"_s;
    QTest::newRow("cat trickster") << u"Cat Trickster"_s << false
                                   << QStringList{u"Cost\n3,4,5"_s, u"Points 1"_s} << u"The deck has 1 card"_s
                                   << u"Reclaim 1 used Pearl"_s;
    QTest::newRow("score row") << u"Goblin Pair"_s << false
                               << QStringList{u"Cost\n2 of a kind"_s, u"Points 1"_s}
                               << u"The deck has 3 cards"_s << u"No Ability"_s;
}

void TestCharacterCatalogueViews::aCardShowsItsRow()
{
    QFETCH(QString, name);
    QFETCH(bool, gallery);
    QFETCH(QStringList, chips);
    QFETCH(QString, copies);
    QFETCH(QString, title);

    // The card is looked up by name across both columns; if two panels shared a name, the last one
    // would be used.
    CatalogueHost host(QSize(1280, 800));
    AbilityCardPanel* found = nullptr;
    for (auto* panel : host.ability->panels() + host.score->panels()) {
        if (panel->data().name == name)
            found = panel;
    }
    QVERIFY(found);
    // qobject_cast gives non-null only when the picture widget really is a DwarfBonusPearlGallery,
    // so the flag must match exactly.
    QCOMPARE(qobject_cast<DwarfBonusPearlGallery*>(found->picture()) != nullptr, gallery);
    // At 1280 × 800 the list is wide enough that the picture keeps its full kPictureWidth.
    QCOMPARE(found->picture()->width(), int(AbilityCardPanel::kPictureWidth));
    QCOMPARE(found->picture()->height(), 280); // 9 : 14
    QCOMPARE(chipTexts(found), chips);
    QCOMPARE(childText(found, u"CatalogueCopies"_s), copies);
    QCOMPARE(childText(found, u"CatalogueAbilityTitle"_s), title);
    QCOMPARE(childText(found, u"CatalogueCardName"_s), name);
    // The description shown must be the card data's English text, word for word.
    QCOMPARE(childText(found, u"CatalogueDescription"_s), found->data().textEn);
    // Only the Dwarf row draws a gallery.
    int galleries = 0;
    for (auto* panel : host.ability->panels() + host.score->panels())
        galleries += qobject_cast<DwarfBonusPearlGallery*>(panel->picture()) ? 1 : 0;
    // All 36 panels are scanned, so a second gallery anywhere fails here.
    QCOMPARE(galleries, 1);
}

// The language changes after the columns are built, so this checks that live panels retranslate,
// not only newly made ones. settle() lets the change propagate before the texts are read.
void TestCharacterCatalogueViews::followsTheLanguage()
{
    CatalogueHost host(QSize(1280, 800));
    widgets_test::setLanguage(u"ko"_s);
    host.settle();
    // The first ability panel is compared with abilityCatalogue().first(), so panel order and
    // catalogue order must agree.
    AbilityCardPanel* sage = host.ability->panels().first();
    QCOMPARE(childText(sage, u"CatalogueDescription"_s), abilityCatalogue().first().textKo);
    QCOMPARE(childText(sage, u"CatalogueCopies"_s), u"덱에 1장 있음"_s);
    QCOMPARE(host.score->findChildren<ColumnTypeBadge*>()[0]->text(), u"점수"_s);
    // withoutBreakMarks strips the line-break marks before comparing, so only the visible
    // characters are checked.
    QCOMPARE(withoutBreakMarks(host.ability->findChild<ElidedLabel*>(u"CatalogueColumnTitle"_s)->text()),
             u"Blue / Red 캐릭터 카드"_s);

    widgets_test::setLanguage(u"ja"_s);
    host.settle();
    QCOMPARE(childText(host.ability->panels().first(), u"CatalogueDescription"_s),
             abilityCatalogue().first().textJa);
    // Switching language must not rebuild the column into a different number of cards.
    QCOMPARE(host.ability->panels().size(), 22);
    QCOMPARE(withoutBreakMarks(host.score->findChild<ElidedLabel*>(u"CatalogueColumnTitle"_s)->text()),
             u"得点専用キャラクターカード"_s);
    widgets_test::setLanguage(u"zh"_s);
    host.settle();
    // The score column is checked through its own catalogue, scoreCatalogue().
    QCOMPARE(childText(host.score->panels().first(), u"CatalogueDescription"_s),
             scoreCatalogue().first().textZh);
}

void TestCharacterCatalogueViews::scalesWithTheWindow_data()
{
    // Each row pairs a window size with the card scale both columns must report: 1.5 at 1920 ×
    // 1080, and 1.0 at 1400 × 899 and 1000 × 700.
    QTest::addColumn<QSize>("window");
    QTest::addColumn<double>("scale");
    QTest::newRow("desktop 1920x1080") << QSize(1920, 1080) << 1.5;
    QTest::newRow("short side 899") << QSize(1400, 899) << 1.0;
    QTest::newRow("small") << QSize(1000, 700) << 1.0;
}

void TestCharacterCatalogueViews::scalesWithTheWindow()
{
    QFETCH(QSize, window);
    QFETCH(double, scale);
    CatalogueHost host(window);
    QCOMPARE(host.ability->cardScale(), scale);
    QCOMPARE(host.score->cardScale(), scale);
    auto* name = host.ability->panels().first()->findChild<ElidedLabel*>(u"CatalogueCardName"_s);
    // The card name's font follows the scale: 16 px at 1.0, qRound(24.0) = 24 px at 1.5.
    QCOMPARE(name->textFont().pixelSize(), qRound(16 * scale));
    // The picture is not scaled; it narrows only where the list is too narrow for it.
    const int viewportWidth = host.ability->list()->viewport()->width();
    QCOMPARE(host.ability->panels().first()->picture()->width(),
             qRound(cataloguePictureLayout(viewportWidth).width));
    if (window.width() >= 1280)
        QCOMPARE(host.ability->panels().first()->picture()->width(), int(AbilityCardPanel::kPictureWidth));

    // The columns share the width beside the side column.
    QVERIFY(std::abs(host.ability->width() - host.score->width()) <= 1);
}

void TestCharacterCatalogueViews::scrollsByWheelAndDrag()
{
    CatalogueHost host(QSize(1280, 800));
    DragScrollArea* list = host.ability->list();
    QScrollBar* bar = list->verticalScrollBar();
    // A range above 400 leaves room for the 300-pixel drag below to land without being clamped.
    QVERIFY(bar->maximum() > 400);
    QCOMPARE(bar->value(), 0);

    // The wheel scrolls down and back.
    wheel(list->viewport(), -120);
    QTRY_VERIFY(bar->value() > 0);
    // Ten notches up is far more than one notch down, so the list has to come back exactly to the
    // top.
    wheel(list->viewport(), 120 * 10);
    QTRY_COMPARE(bar->value(), 0);

    // A drag upwards over a card (its picture, name or text) moves the list with the pointer.
    QWidget* window = &host.window;
    // The drag starts 500 pixels down the viewport, over a card, and is converted to window
    // coordinates because drag() is given the window.
    const QPoint start = list->viewport()->mapTo(window, QPoint(list->viewport()->width() / 2, 500));
    widgets_test::drag(window, start, start - QPoint(0, 300), 6);
    // A 300-pixel pointer move in six steps must yield exactly 300: the list follows the pointer
    // pixel for pixel, and dragging must end on release.
    QCOMPARE(bar->value(), 300);
    QVERIFY(!list->isDragging());
    // A drag downwards past the top stops at the top.
    widgets_test::drag(window, start - QPoint(0, 200), start + QPoint(0, 200), 6);
    QCOMPARE(bar->value(), 0);
    // A press that moves less than the slop scrolls nothing.
    widgets_test::drag(window, start, start - QPoint(0, DragScrollArea::dragDistance() - 1), 2);
    QCOMPARE(bar->value(), 0);
    // A drag far past the end stops at the end.
    widgets_test::drag(window, start, start - QPoint(0, 100000), 3);
    QCOMPARE(bar->value(), bar->maximum());
}

void TestCharacterCatalogueViews::pictures_data()
{
    // Every language at 1920 × 1080, plus chosen sizes and scroll offsets. Scroll bar values clamp
    // to their range, so 100000 means the end of the list.
    QTest::addColumn<QString>("language");
    QTest::addColumn<QSize>("window");
    QTest::addColumn<int>("scroll");
    for (const QString& language : widgets_test::languages())
        QTest::addRow("%s 1920x1080", qPrintable(language)) << language << QSize(1920, 1080) << 0;
    QTest::newRow("en 1280x800") << u"en"_s << QSize(1280, 800) << 0;
    QTest::newRow("en 1280x800 at the dwarf") << u"en"_s << QSize(1280, 800) << 3300;
    QTest::newRow("ko 1000x700 at the end") << u"ko"_s << QSize(1000, 700) << 100000;
    QTest::newRow("en 1000x700 at the dwarf") << u"en"_s << QSize(1000, 700) << 3000;
    QTest::newRow("en 700x900 (the lobby's narrowest columns)") << u"en"_s << QSize(700, 900) << 0;
}

void TestCharacterCatalogueViews::pictures()
{
    QFETCH(QString, language);
    QFETCH(QSize, window);
    QFETCH(int, scroll);
    widgets_test::setLanguage(language);
    CatalogueHost host(window);
    // Both columns get the same offset; each clamps it to its own maximum.
    host.ability->list()->verticalScrollBar()->setValue(scroll);
    host.score->list()->verticalScrollBar()->setValue(scroll);
    host.settle();
    // The file name encodes the row, for example catalogue_en_1280x800_3300.
    const QString name =
        u"catalogue_%1_%2x%3_%4"_s.arg(language).arg(window.width()).arg(window.height()).arg(scroll);
    // The row fails unless savePng returns a non-empty result.
    QVERIFY(!widgets_test::savePng(&host.window, u"catalogue"_s, name).isEmpty());
    // Every card fits its list, and its texts fit the card: nothing is cut at an edge.
    for (CatalogueColumn* column :
         {static_cast<CatalogueColumn*>(host.ability), static_cast<CatalogueColumn*>(host.score)}) {
        // Cards must fit inside the viewport width, and the picture and every label must lie
        // inside the card. Failures name the card.
        const int viewportWidth = column->list()->viewport()->width();
        for (auto* panel : column->panels()) {
            QVERIFY2(panel->width() <= viewportWidth, qPrintable(panel->data().name));
            QVERIFY2(panel->rect().contains(panel->picture()->geometry()), qPrintable(panel->data().name));
            for (auto* label : panel->findChildren<ElidedLabel*>()) {
                QVERIFY2(panel->rect().contains(label->geometry()), qPrintable(panel->data().name));
                // No text is drawn over the picture.
                QVERIFY2(!label->geometry().intersects(panel->picture()->geometry()),
                         qPrintable(panel->data().name));
            }
        }
    }
}

void TestCharacterCatalogueViews::cardTextsAreWholeInTheirHosts_data()
{
    // The rows are every combination of host (home or lobby), five small or portrait window sizes
    // and every language.
    QTest::addColumn<QString>("host");
    QTest::addColumn<QString>("language");
    QTest::addColumn<QSize>("window");
    for (const QString& host : {u"home"_s, u"lobby"_s}) {
        for (const QSize window :
             {QSize(1000, 700), QSize(700, 1000), QSize(500, 900), QSize(1024, 600), QSize(360, 640)}) {
            for (const QString& language : widgets_test::languages())
                QTest::addRow("%s %s %dx%d", qPrintable(host), qPrintable(language), window.width(),
                              window.height())
                    << host << language << window;
        }
    }
}

void TestCharacterCatalogueViews::cardTextsAreWholeInTheirHosts()
{
    QFETCH(QString, host);
    QFETCH(QString, language);
    QFETCH(QSize, window);
    widgets_test::setLanguage(language);
    // The columns are created without a parent and handed to the host view. view is declared after
    // frame, so it is destroyed first, and the QObject destructor then removes it from frame's
    // children before frame is torn down.
    widgets_test::HostWindow frame(window);
    auto* ability = new CharacterAbilityColumn;
    auto* score = new CharacterScoreColumn;
    std::unique_ptr<QWidget> view;
    if (host == u"home"_s) {
        auto* home = new HomeScreen({}, &frame);
        // The home screen receives the columns through setters, then its props with
        // checkingSavedLogin cleared.
        home->setAbilityColumn(ability);
        home->setScoreColumn(score);
        HomeScreenProps props;
        props.checkingSavedLogin = false;
        home->setProps(props);
        view.reset(home);
    } else {
        // A lobby room with a single seated host player, who is also the viewing player; the
        // columns travel in the props.
        LobbyViewProps props;
        props.room = room_fixtures::Room{.phase = u"lobby"_s}.build(
            {room_fixtures::seat({.id = u"p1"_s, .name = u"Ana"_s, .host = true})});
        props.me = props.room->players.first();
        props.abilityColumn = ability;
        props.scoreColumn = score;
        view = std::make_unique<LobbyView>(props, &frame);
    }
    // The host view is sized to the whole window directly rather than through a layout in frame.
    view->resize(window);
    view->show();
    for (int i = 0; i < 3; ++i)
        QTest::qWait(0);
    // The columns must be shown in both hosts at every size, or the label checks below would
    // measure hidden widgets.
    QVERIFY(ability->isVisible() && score->isVisible());
    // Each name, description and ability title is laid out whole (no ellipsis) and has the
    // height its lines need at its width, inside its card.
    int checked = 0;
    for (CatalogueColumn* column :
         {static_cast<CatalogueColumn*>(ability), static_cast<CatalogueColumn*>(score)}) {
        for (AbilityCardPanel* panel : column->panels()) {
            for (ElidedLabel* label : panel->findChildren<ElidedLabel*>()) {
                // Only labels named Catalogue… that carry text are checked; other labels and empty
                // ones are skipped.
                if (!label->objectName().startsWith(u"Catalogue"_s) || label->text().isEmpty())
                    continue;
                // The failure message reports the label's size and the lines it actually drew,
                // joined with " | ".
                const QString what = u"%1 of %2: '%3' in %4x%5, lines %6"_s
                                         .arg(label->objectName(), panel->data().name, label->text())
                                         .arg(label->width())
                                         .arg(label->height())
                                         .arg(label->visibleLines().join(u" | "_s));
                QVERIFY2(!label->isElided(), qPrintable(what));
                // A height below heightForWidth at the current width would clip the bottom lines
                // even without an ellipsis.
                QVERIFY2(label->height() >= label->heightForWidth(label->width()), qPrintable(what));
                QVERIFY2(panel->rect().contains(label->geometry()), qPrintable(what));
                ++checked;
            }
        }
    }
    // 36 is 22 ability plus 14 score cards, so this demands on average at least four checked
    // labels per card; a run that skipped labels would fail.
    QVERIFY(checked >= 36 * 4);
    // The first card of each column whole, chips and all, for a look at the narrowest cards.
    const QString tag = QString::fromLatin1(QTest::currentDataTag());
    QVERIFY(!widgets_test::savePng(ability->panels().first(), u"catalogue-hosts"_s,
                                   tag + u" first ability card"_s)
                 .isEmpty());
    QVERIFY(!widgets_test::savePng(score->panels().last(), u"catalogue-hosts"_s, tag + u" last score card"_s)
                 .isEmpty());
    // And so are the headers' titles over the cards.
    const QStringList cutTitles = picture_checks::cutTexts(ability) + picture_checks::cutTexts(score);
    for (const QString& cut : cutTitles)
        QVERIFY2(!cut.contains(u"CatalogueColumnTitle"_s), qPrintable(cut));
    // A picture at the Dwarf, the longest name, and the score column's riding hood.
    for (CatalogueColumn* column :
         {static_cast<CatalogueColumn*>(ability), static_cast<CatalogueColumn*>(score)}) {
        for (AbilityCardPanel* panel : column->panels()) {
            // Each column scrolls to the panel whose cost type is seq11 or seq7788. If one column
            // held both, the later panel in order would set the final position.
            if (panel->data().costType == u"seq11"_s || panel->data().costType == u"seq7788"_s)
                column->list()->verticalScrollBar()->setValue(panel->y());
        }
    }
    QTest::qWait(0);
    // One more event turn lets the scroll land before the whole frame is saved.
    QVERIFY(!widgets_test::savePng(&frame, u"catalogue-hosts"_s, QString::fromLatin1(QTest::currentDataTag()))
                 .isEmpty());
}

void TestCharacterCatalogueViews::headersStayWholeInNarrowColumns_data()
{
    // Every language at ten fixed column widths, from 140 to 400 pixels.
    QTest::addColumn<QString>("language");
    QTest::addColumn<int>("columnWidth");
    for (const QString& language : widgets_test::languages()) {
        for (const int width : {140, 150, 160, 180, 200, 230, 260, 300, 350, 400})
            QTest::addRow("%s %d", qPrintable(language), width) << language << width;
    }
}

// From the narrowest column a small window leaves to a wide one, each header shows its badges
// at their own size and its title whole, inside the header and clear of each other.
void TestCharacterCatalogueViews::headersStayWholeInNarrowColumns()
{
    QFETCH(QString, language);
    QFETCH(int, columnWidth);
    widgets_test::setLanguage(language);
    // The window fits both columns exactly: 12 left margin + 12 spacing + 12 right margin = 36, so
    // 160 gives a window 356 pixels wide.
    widgets_test::HostWindow window(QSize(2 * columnWidth + 36, 640));
    auto* row = new QHBoxLayout(&window);
    row->setContentsMargins(12, 12, 12, 12);
    row->setSpacing(12);
    auto* ability = new CharacterAbilityColumn(&window);
    auto* score = new CharacterScoreColumn(&window);
    for (CatalogueColumn* column :
         {static_cast<CatalogueColumn*>(ability), static_cast<CatalogueColumn*>(score)}) {
        // Fixed widths force each column to exactly columnWidth whatever the language, which the
        // first check confirms.
        column->setFixedWidth(columnWidth);
        row->addWidget(column);
    }
    window.show();
    for (int i = 0; i < 3; ++i)
        QTest::qWait(0);

    for (CatalogueColumn* column :
         {static_cast<CatalogueColumn*>(ability), static_cast<CatalogueColumn*>(score)}) {
        QCOMPARE(column->width(), columnWidth);
        auto* header = column->findChild<QWidget*>(u"CatalogueColumnHeader"_s);
        QVERIFY(header);
        const QString what = u"%1 at %2: header %3x%4"_s.arg(column->objectName())
                                 .arg(columnWidth)
                                 .arg(header->width())
                                 .arg(header->height());
        QVERIFY2(header->height() >= header->heightForWidth(header->width()), qPrintable(what));
        // The header's rectangle, mapped into column coordinates, must lie entirely inside the
        // column.
        QVERIFY2(column->rect().contains(QRect(header->mapTo(column, QPoint()), header->size())),
                 qPrintable(what));
        const QStringList cut = picture_checks::cutTexts(header);
        QVERIFY2(cut.isEmpty(), qPrintable(what + u"\n"_s + cut.join(u'\n')));
        auto* title = header->findChild<ElidedLabel*>(u"CatalogueColumnTitle"_s);
        QVERIFY(title);
        QVERIFY2(title->height() >= title->heightForWidth(title->width()), qPrintable(what));
        // Its lines part between words, never inside one (each word here fits a line): at a
        // blank, or where two words of a script without blanks meet.
        const QString marked = column == ability ? abilityColumnHeaderText(AppLocalizations::of())
                                                 : scoreColumnHeaderText(AppLocalizations::of());
        QSet<qsizetype> seams;
        qsizetype letters = 0;
        for (const QChar c : marked) {
            if (c == kLineBreakHere)
                seams.insert(letters);
            else if (c != kKeepTogether)
                ++letters;
        }
        const QString plain = withoutBreakMarks(title->text());
        const QStringList lines = title->visibleLines();
        // Each visible line except the last is found in the plain title, searching onward from the
        // previous match. Its end must fall at a space on either side, at the end of the text, or
        // on a seam. For "Blue / Red", a first line "Blue /" ends at 6, where plain[6] is a space.
        qsizetype at = 0;
        for (int i = 0; i + 1 < lines.size(); ++i) {
            const QString line = withoutBreakMarks(lines[i]);
            at = plain.indexOf(line, at);
            QVERIFY2(at >= 0, qPrintable(what + u" line "_s + line));
            at += line.size();
            const bool betweenWords =
                at >= plain.size() || plain[at] == u' ' || plain[at - 1] == u' ' || seams.contains(at);
            QVERIFY2(betweenWords, qPrintable(what + u": \""_s + line + u"\" ends inside a word"_s));
        }
        // The title and each badge are placed boxes: every badge must have exactly its sizeHint,
        // overlap none of the boxes placed before it, and all boxes must lie inside the header.
        QList<QRect> placed{title->geometry()};
        for (auto* badge : header->findChildren<ColumnTypeBadge*>()) {
            QVERIFY2(badge->size() == badge->sizeHint(), qPrintable(what + u" badge "_s + badge->text()));
            for (const QRect& other : placed)
                QVERIFY2(!badge->geometry().intersects(other),
                         qPrintable(what + u" badge "_s + badge->text()));
            placed.append(badge->geometry());
        }
        for (const QRect& box : placed)
            QVERIFY2(header->rect().contains(box), qPrintable(what));
    }
    // Only widths 160 and 400 save a picture, with spaces in the data tag replaced by underscores
    // for the file name.
    if (columnWidth == 160 || columnWidth == 400) {
        QVERIFY(!widgets_test::savePng(&window, u"catalogue-headers"_s,
                                       QString::fromLatin1(QTest::currentDataTag()).replace(u' ', u'_'))
                     .isEmpty());
    }
}

// QTEST_MAIN supplies main(), and the moc include is needed because Q_OBJECT is declared in this
// source file.
QTEST_MAIN(TestCharacterCatalogueViews)
#include "tst_character_catalogue_views.moc"
