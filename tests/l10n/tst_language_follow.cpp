// A change of language reaches every view of the real page at once, without a toolkit
// catalogue installed (there is none here): the home, an open settings sheet whose chip
// chose the language, and the game table, which redoes its texts on the toolkit's
// LanguageChange event.

#include "app/page/page_social.h"
#include "services/settings/app_settings.h"
#include "support/page_rig.h"
#include "support/room_maps.h"
#include "support/widgets_test_support.h"
#include "widgets/kit/choice_chip.h"
#include "widgets/kit/elided_label.h"
#include "widgets/social/settings_action_tile.h"
#include "widgets/social/settings_menu.h"

#include <QAbstractButton>
#include <QtTest>

using namespace room_maps;

namespace {

// The texts of the labels of `root` that are shown.
QStringList shownLabels(QWidget* root)
{
    QStringList out;
    for (ElidedLabel* label : root->findChildren<ElidedLabel*>())
        if (label->isVisibleTo(root))
            out << label->text();
    return out;
}

QString createButtonText(VendralPage& page)
{
    auto* button = page.findChild<QAbstractButton*>(QStringLiteral("CreateRoomButton"));
    return button ? button->text() : QString();
}

// My turn in a game beside Bo.
Room playing()
{
    Room room;
    room.seats = {Seat{.id = "p1", .name = "Ana", .current = true, .hand = handOf(3)},
                  Seat{.id = "p2", .name = "Bo", .handCount = 3}};
    room.turn.actionsLeft = 2;
    return room;
}

} // namespace

class TestLanguageFollow : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        AppSettings::resetForTesting();
        widgets_test::setLanguage(QStringLiteral("en"));
    }
    void cleanup() { widgets_test::setLanguage(QStringLiteral("en")); }

    void everyViewFollowsTheChosenLanguage()
    {
        page_test::PageRig rig;
        QVERIFY(rig.start({.signedIn = true, .connect = true}));
        VendralPage& page = *rig.page;
        // The root view follows the stored choice this way; the page is tested without it.
        QObject::connect(&AppSettings::localeNotifier(), &LocaleNotifier::changed, &page, [] {
            LocalizationScope::instance().follow(AppSettings::forcedLocaleLanguageCode());
        });
        QCOMPARE(createButtonText(page), QStringLiteral("Create & Join Room"));

        page.social().showSettings();
        auto* menu = page_test::topDialog<SettingsMenu>(&page);
        QVERIFY(menu);
        QCOMPARE(menu->tile(SettingsMenuAction::About)->props().label, QStringLiteral("About Orvanta"));
        ChoiceChip* japanese = menu->languageChips().value(3);
        QVERIFY(japanese && japanese->label() == QStringLiteral("日本語"));
        QTest::mouseClick(japanese, Qt::LeftButton);
        QCOMPARE(AppLocalizations::of().localeName(), QStringLiteral("ja"));

        // The sheet stays open and speaks the new language, its choice shown.
        QCOMPARE(page_test::dialogDepth(&page), 1);
        menu = page_test::topDialog<SettingsMenu>(&page);
        QVERIFY(menu);
        QCOMPARE(menu->tile(SettingsMenuAction::About)->props().label, QStringLiteral("Orvantaについて"));
        QCOMPARE(menu->languageChips().value(0)->label(), QStringLiteral("システム"));
        QVERIFY(menu->languageChips().value(3)->isSelected());
        QVERIFY(shownLabels(menu).contains(QStringLiteral("設定")));
        QVERIFY(!shownLabels(menu).contains(QStringLiteral("Settings")));
        QCOMPARE(createButtonText(page), QStringLiteral("作成して参加"));
        QTest::qWait(400); // the sheet's rows settle in their new widths
        widgets_test::savePng(&page, QStringLiteral("l10n"),
                              QStringLiteral("settings_sheet_after_japanese_chosen"));
        ModalRouteStack::of(&page)->dismissAll();
        PAGE_TRY_COMPARE(page_test::dialogDepth(&page), 0);

        // The table redoes its texts too, whichever way the language changes.
        rig.emitEvent(QStringLiteral("room:update"), mapAs(playing(), rig.me));
        PAGE_TRY_VERIFY(shownLabels(&page).contains(QStringLiteral("手札")));
        widgets_test::setLanguage(QStringLiteral("en"));
        PAGE_TRY_VERIFY(shownLabels(&page).contains(QStringLiteral("Hand")));
        QVERIFY(!shownLabels(&page).contains(QStringLiteral("手札")));
        widgets_test::savePng(&page, QStringLiteral("l10n"), QStringLiteral("table_after_english_chosen"));
    }
};

QTEST_MAIN(TestLanguageFollow)
#include "tst_language_follow.moc"
