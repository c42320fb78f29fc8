// The settings menu, the about dialog and the yes/no dialog of account deletion.

#include "services/settings/app_settings.h"
#include "services/settings/game_speed.h"
#include "support/picture_checks.h"
#include "support/settings_test_store.h"
#include "support/widgets_test_support.h"
#include "widgets/kit/bottom_sheet.h"
#include "widgets/kit/choice_chip.h"
#include "widgets/kit/toggle_switch.h"
#include "widgets/social/about_dialog.h"
#include "widgets/social/confirm_dialog.h"
#include "widgets/social/settings_action_tile.h"
#include "widgets/social/settings_menu.h"

#include <QPushButton>

using namespace widgets_test;

// Drives the settings bottom sheet, the about dialog and the account-deletion confirm dialog in a
// real host window, and checks what they show, store and return. MenuFixture sets the language and
// builds a SettingsMenu with that language's strings. It opens the menu as a bottom sheet whose
// Outcome records the tapped action, and it dismisses every modal route when it goes away. Each
// test then reads chips, tiles and the switch off the body and clicks them. init gives every test
// a fresh SettingsTestStore and resets AppSettings and GameSpeed, so a speed, forced language or
// popup choice stored by one test does not carry into the next. The pictures and aboutDialog tests
// also save screenshots and run picture checks on the drawn widgets.
Q_DECLARE_METATYPE(QList<SettingsMenuRow>)

namespace {

struct MenuFixture {
    // The language is set before the body is built, so the localizations handed to the menu match
    // the ambient language. start() begins the sheet's task and keeps its shared outcome. The 30
    // ms wait lets pending events run before tests query or click the sheet.
    explicit MenuFixture(SettingsMenu::Props props, const QString& lang = QStringLiteral("en"))
    {
        setLanguage(lang);
        body = new SettingsMenu(std::move(props), lookupAppLocalizations(lang));
        outcome = start(showBottomSheet<SettingsMenuAction>(&window, body));
        QTest::qWait(30);
    }
    // Closing every route here means a test that leaves the sheet open does not leave a modal
    // pending when the window member is destroyed right after.
    ~MenuFixture() { ModalRouteStack::of(&window)->dismissAll(); }
    HostWindow window{QSize(900, 900)};
    SettingsMenu* body = nullptr;
    // Shared with the running sheet task: done becomes true and value holds the action once a tile
    // closes the sheet. Chips and the switch leave it not done.
    std::shared_ptr<Outcome<SettingsMenuAction>> outcome;
};

// Turns a chip group into its selected flags in order, so a whole group compares as one list; e.g.
// {true, false, false} when the first of three speed chips is chosen.
QList<bool> selection(const QList<ChoiceChip*>& chips)
{
    QList<bool> out;
    for (ChoiceChip* chip : chips)
        out << chip->isSelected();
    return out;
}

} // namespace

class TestSettingsMenu : public QObject {
    Q_OBJECT
private slots:
    // Each test starts from a new store and reset settings. Stored values read by the menu
    // (personal speed, forced locale, popup flag) are therefore the defaults at the start of every
    // test.
    void init()
    {
        m_store = std::make_unique<SettingsTestStore>();
        AppSettings::resetForTesting();
        GameSpeed::resetForTesting();
    }
    // Only the store is dropped here; the settings singletons are reset by the next init.
    void cleanup() { m_store.reset(); }

    // Signing in adds EditProfile, InboxFriends and Delete. The rows shared by both lists keep the
    // same relative order.
    void rows_data()
    {
        using R = SettingsMenuRow;
        QTest::addColumn<bool>("signedIn");
        QTest::addColumn<QList<SettingsMenuRow>>("rows");
        QTest::newRow("signed out") << false << QList<R>{R::Header, R::Speed, R::Language,
                                                         R::Popup,  R::About, R::Tutorials};
        QTest::newRow("signed in") << true << QList<R>{R::Header,   R::EditProfile, R::Speed,
                                                       R::Language, R::Popup,       R::InboxFriends,
                                                       R::About,    R::Tutorials,   R::Delete};
    }
    // The pure row list is checked first, then the built menu. Props are {signedIn, unread count,
    // speed-state source, speed sender}, here with no sources. Inbox and Friends tiles both come
    // from the one InboxFriends row, and About, Guide and PracticeGame exist whether or not the
    // user is signed in.
    void rows()
    {
        QFETCH(bool, signedIn);
        QFETCH(QList<SettingsMenuRow>, rows);
        QCOMPARE(settingsMenuRows(signedIn), rows);
        MenuFixture f({signedIn, 0, {}, {}});
        QCOMPARE(f.body->tile(SettingsMenuAction::EditProfile) != nullptr, signedIn);
        QCOMPARE(f.body->tile(SettingsMenuAction::Inbox) != nullptr, signedIn);
        QCOMPARE(f.body->tile(SettingsMenuAction::Friends) != nullptr, signedIn);
        QCOMPARE(f.body->tile(SettingsMenuAction::DeleteAccount) != nullptr, signedIn);
        QVERIFY(f.body->tile(SettingsMenuAction::About));
        QVERIFY(f.body->tile(SettingsMenuAction::Guide));
        QVERIFY(f.body->tile(SettingsMenuAction::PracticeGame));
        // Passes when there is no delete tile, so the same line covers both rows and only demands
        // the destructive flag where the tile exists.
        QVERIFY(f.body->tile(SettingsMenuAction::DeleteAccount) == nullptr ||
                f.body->tile(SettingsMenuAction::DeleteAccount)->props().destructive);
    }

    // Outside a room the personal factor is shown; a host sees the room's factor; a guest sees the
    // personal one with a note. Stored factors snap to a chip value: personal 0.7 is shown as 0.6,
    // and room 0.45 as 0.4.
    void speedSelectionRule_data()
    {
        QTest::addColumn<bool>("inRoom");
        QTest::addColumn<bool>("isHost");
        QTest::addColumn<double>("roomSpeed");
        QTest::addColumn<double>("personal");
        QTest::addColumn<double>("shown");
        QTest::addColumn<bool>("note");
        QTest::newRow("no room: personal") << false << false << 1.0 << 0.4 << 0.4 << false;
        QTest::newRow("host: the room's") << true << true << 1.0 << 0.4 << 1.0 << false;
        QTest::newRow("guest: personal with note") << true << false << 1.0 << 0.4 << 0.4 << true;
        QTest::newRow("stored 0.7 snaps to fast") << false << false << 1.0 << 0.7 << 0.6 << false;
        QTest::newRow("room 0.45 snaps to very fast") << true << true << 0.45 << 1.0 << 0.4 << false;
    }
    // speedSelection takes {inRoom, isHost, roomSpeed} plus the personal factor. QCOMPARE on
    // doubles is a fuzzy comparison, so the shown value only has to match the chip value closely.
    void speedSelectionRule()
    {
        QFETCH(bool, inRoom);
        QFETCH(bool, isHost);
        QFETCH(double, roomSpeed);
        QFETCH(double, personal);
        QFETCH(double, shown);
        QFETCH(bool, note);
        const SpeedSelection got = speedSelection({inRoom, isHost, roomSpeed}, personal);
        QCOMPARE(got.shown, shown);
        QCOMPARE(got.showNote, note);
    }

    // The chips run 1.0, middle, 0.4 in order, so clicking the third picks 0.4. For a host the
    // click both stores the personal factor and sends the factor once through the sender. The
    // section keeps showing the room's factor until the room state itself changes and
    // redrawSections reads it again. The sheet stays open throughout.
    void hostChoiceStoresAndSendsRoomSpeed()
    {
        SpeedSectionState state{true, true, 1.0};
        QList<double> sent;
        // Both lambdas capture state and sent by reference. They are declared before the fixture,
        // so they outlive the menu that calls them. Changing state.roomSpeed later is how the test
        // stands in for a room update.
        MenuFixture f({true, 0, [&] { return state; }, [&](double v) { sent << v; }});
        QCOMPARE(selection(f.body->speedChips()), (QList<bool>{true, false, false}));
        QVERIFY(!f.body->speedNoteVisible());
        QTest::mouseClick(f.body->speedChips().at(2), Qt::LeftButton);
        QCOMPARE(GameSpeed::personal(), 0.4);
        QCOMPARE(sent, QList<double>{0.4});
        // Until the room update comes the section still shows the room's old factor.
        QCOMPARE(selection(f.body->speedChips()), (QList<bool>{true, false, false}));
        state.roomSpeed = 0.4;
        f.body->redrawSections();
        QCOMPARE(selection(f.body->speedChips()), (QList<bool>{false, false, true}));
        QVERIFY(!f.outcome->done);
    }

    // A guest sees the personal factor, and after the reset that factor selects the middle chip;
    // the note is visible. Clicking the first chip stores 1.0 locally and sends nothing. The
    // selection follows at once because a guest's section shows the personal factor.
    void guestChoiceChangesOnlyPersonal()
    {
        QList<double> sent;
        MenuFixture f({true, 0,
                       [] {
                           return SpeedSectionState{true, false, 1.0};
                       },
                       [&](double v) { sent << v; }});
        QVERIFY(f.body->speedNoteVisible());
        QCOMPARE(selection(f.body->speedChips()), (QList<bool>{false, true, false}));
        QTest::mouseClick(f.body->speedChips().at(0), Qt::LeftButton);
        QCOMPARE(GameSpeed::personal(), 1.0);
        QVERIFY(sent.isEmpty());
        QCOMPARE(selection(f.body->speedChips()), (QList<bool>{true, false, false}));
    }

    // The first language chip means no forced language, and the second forces "ko". After
    // setLanguage switches the ambient language, the already open menu relabels its chips and
    // tiles in Korean and keeps the chosen chip. The route depth stays 1, so the menu was retexted
    // rather than reopened. Clicking the first chip clears the forced code back to nullopt.
    void languageChoiceRetextsTheOpenMenu()
    {
        MenuFixture f({false, 0, {}, {}});
        QCOMPARE(selection(f.body->languageChips()), (QList<bool>{true, false, false, false, false}));
        QTest::mouseClick(f.body->languageChips().at(1), Qt::LeftButton);
        QCOMPARE(AppSettings::forcedLocaleLanguageCode(), std::optional<QString>(QStringLiteral("ko")));
        QCOMPARE(selection(f.body->languageChips()), (QList<bool>{false, true, false, false, false}));
        // The root view follows the choice, and so does the open menu, keeping its choices.
        setLanguage(QStringLiteral("ko"));
        QCOMPARE(f.body->languageChips().at(0)->label(), QStringLiteral("시스템"));
        QCOMPARE(f.body->tile(SettingsMenuAction::About)->props().label, QStringLiteral("Orvanta에 대하여"));
        QCOMPARE(selection(f.body->languageChips()), (QList<bool>{false, true, false, false, false}));
        QVERIFY(ModalRouteStack::of(&f.window)->depth() == 1);
        QTest::mouseClick(f.body->languageChips().at(0), Qt::LeftButton);
        QCOMPARE(AppSettings::forcedLocaleLanguageCode(), std::nullopt);
        QCOMPARE(selection(f.body->languageChips()), (QList<bool>{true, false, false, false, false}));
    }

    // After the reset the activation popup setting is on. One click turns off both the stored
    // setting and the switch's checked state.
    void popupSwitch()
    {
        MenuFixture f({false, 0, {}, {}});
        QVERIFY(f.body->popupSwitch()->isChecked());
        QTest::mouseClick(f.body->popupSwitch(), Qt::LeftButton);
        QVERIFY(!AppSettings::showActivationPopup());
        QVERIFY(!f.body->popupSwitch()->isChecked());
    }

    // There is one row per action that closes the sheet, named by its int value. Inbox and Friends
    // are separate actions even though they share a menu row.
    void rowsCloseWithTheirAction_data()
    {
        QTest::addColumn<int>("action");
        for (auto a : {SettingsMenuAction::EditProfile, SettingsMenuAction::Inbox,
                       SettingsMenuAction::Friends, SettingsMenuAction::About, SettingsMenuAction::Guide,
                       SettingsMenuAction::PracticeGame, SettingsMenuAction::DeleteAccount})
            QTest::newRow(qPrintable(QString::number(int(a)))) << int(a);
    }
    // The menu is signed in so every listed action has a tile. QTRY_VERIFY waits because the sheet
    // closes asynchronously after the click, and the outcome must then carry exactly that action.
    void rowsCloseWithTheirAction()
    {
        QFETCH(int, action);
        MenuFixture f({true, 0, {}, {}});
        SettingsActionTile* tile = f.body->tile(SettingsMenuAction(action));
        QVERIFY(tile);
        QTest::mouseClick(tile, Qt::LeftButton);
        QTRY_VERIFY(f.outcome->done);
        QCOMPARE(f.outcome->value, std::optional<SettingsMenuAction>(SettingsMenuAction(action)));
    }

    // Zero unread gives an empty badge, and counts above 99 are capped, so 120 shows "99+".
    void unreadBadge_data()
    {
        QTest::addColumn<int>("unread");
        QTest::addColumn<QString>("badge");
        QTest::newRow("none") << 0 << "";
        QTest::newRow("five") << 5 << "5";
        QTest::newRow("120") << 120 << "99+";
    }
    // Only the inbox tile carries the unread badge, whatever the count; the friends tile never
    // does. The inbox tile also draws no chevron, while a plain tile such as About does.
    void unreadBadge()
    {
        QFETCH(int, unread);
        QFETCH(QString, badge);
        MenuFixture f({true, unread, {}, {}});
        QCOMPARE(f.body->tile(SettingsMenuAction::Inbox)->badgeText(), badge);
        QCOMPARE(f.body->tile(SettingsMenuAction::Friends)->badgeText(), QString());
        QVERIFY(!f.body->tile(SettingsMenuAction::Inbox)->hasChevron());
        QVERIFY(f.body->tile(SettingsMenuAction::About)->hasChevron());
    }

    // The version line is a localized prefix plus the version. An empty version still opens the
    // dialog and leaves the prefix with its trailing space.
    void aboutDialog_data()
    {
        QTest::addColumn<QString>("lang");
        QTest::addColumn<QString>("version");
        QTest::addColumn<QString>("line");
        QTest::newRow("en") << "en"
                            << "1.4.2"
                            << "Version 1.4.2";
        QTest::newRow("ko") << "ko"
                            << "1.4.2"
                            << "버전 1.4.2";
        QTest::newRow("ja") << "ja"
                            << "1.4.2"
                            << "バージョン 1.4.2";
        QTest::newRow("zh") << "zh"
                            << "1.4.2"
                            << "版本 1.4.2";
        QTest::newRow("unreadable version still opens") << "en"
                                                        << ""
                                                        << "Version ";
    }
    // showAboutDialog returns a task; QCoro::connect runs the lambda when it finishes, which is
    // how closing is observed. The dialog appears asynchronously, hence QTRY_VERIFY before it is
    // looked up. The diagnostics text must come through unchanged. No screenshot is saved for the
    // empty-version row.
    void aboutDialog()
    {
        QFETCH(QString, lang);
        QFETCH(QString, version);
        QFETCH(QString, line);
        setLanguage(lang);
        HostWindow window(QSize(800, 800));
        const QString diagnostics =
            QStringLiteral("step=ready init=yes loaded=yes(16/16)\nsession=yes muted=false "
                           "plays=0\nNo Errors");
        bool closed = false;
        QCoro::connect(showAboutDialog(&window, version, diagnostics), &window, [&] { closed = true; });
        QTRY_VERIFY(window.findChild<AboutDialog*>());
        auto* dialog = window.findChild<AboutDialog*>();
        QCOMPARE(dialog->versionLine(), line);
        QCOMPARE(dialog->diagnosticsText(), diagnostics);
        QTest::qWait(30);
        if (version.size())
            savePng(&window, "social", "about_" + lang);
        QTest::mouseClick(dialog->closeButton(), Qt::LeftButton);
        QTRY_VERIFY(closed);
    }

    // how selects the gesture: 0 taps cancel, 1 taps confirm, 2 taps outside the dialog. Only
    // confirming answers true.
    void confirm_data()
    {
        QTest::addColumn<int>("how"); // 0 cancel, 1 confirm, 2 outside
        QTest::addColumn<bool>("answer");
        QTest::newRow("cancel") << 0 << false;
        QTest::newRow("delete") << 1 << true;
        QTest::newRow("tap outside") << 2 << false;
    }
    // The lambda fills got with the task's bool result. The outside tap goes to (5, 5), a corner
    // point of the 800x600 window, and must close the dialog with false like cancel.
    void confirm()
    {
        QFETCH(int, how);
        QFETCH(bool, answer);
        HostWindow window(QSize(800, 600));
        std::optional<bool> got;
        const ConfirmDialog::Props props{QStringLiteral("Delete Account"), QStringLiteral("Sure?"),
                                         QStringLiteral("Cancel"), QStringLiteral("Delete"), true};
        QCoro::connect(showConfirmDialog(&window, props), &window, [&](bool v) { got = v; });
        QTRY_VERIFY(window.findChild<ConfirmDialog*>());
        auto* dialog = window.findChild<ConfirmDialog*>();
        if (how == 0)
            QTest::mouseClick(dialog->cancelButton(), Qt::LeftButton);
        else if (how == 1)
            QTest::mouseClick(dialog->confirmButton(), Qt::LeftButton);
        else
            clickAt(&window, QPoint(5, 5));
        QTRY_VERIFY(got.has_value());
        QCOMPARE(*got, answer);
    }

    void pictures_data()
    {
        QTest::addColumn<QString>("lang");
        QTest::newRow("en") << "en";
        QTest::newRow("ko") << "ko";
    }
    // Every row drawn inside the sheet, the selected chip of each choice in its selected colour
    // and the others in their resting one; the deletion question whole, its action in red.
    void pictures()
    {
        QFETCH(QString, lang);
        {
            // Signed in with 120 unread and as a guest in a room, so the sheet draws every tile,
            // the capped inbox badge and the speed note at once.
            MenuFixture f({true, 120, [] { return SpeedSectionState{true, false, 1.0}; }, {}}, lang);
            savePng(&f.window, "social", "settings_menu_" + lang);
            QList<QWidget*> tiles;
            for (SettingsActionTile* tile : f.body->findChildren<SettingsActionTile*>())
                tiles << tile;
            // Seven tiles: EditProfile, Inbox, Friends, About, Guide, PracticeGame and
            // DeleteAccount, the same set the closing test clicks.
            QCOMPARE(tiles.size(), 7);
            // Each check returns a list of problem texts, and an empty sum means the sheet passed.
            // blankWidgets looks only at the tiles gathered above.
            QStringList problems =
                picture_checks::outsideTheWindow(&f.window) + picture_checks::outsideThePanel(f.body) +
                picture_checks::cutTexts(f.body) + picture_checks::blankWidgets(&f.window, tiles);
            // Each choice group must have exactly one selected chip. Each chip's dominant colour
            // is then compared with the fill its style gives for its own state.
            for (const QList<ChoiceChip*>& group : {f.body->speedChips(), f.body->languageChips()}) {
                QCOMPARE(selection(group).count(true), 1);
                for (ChoiceChip* chip : group) {
                    const ChipStyle& style = chip->chipStyle();
                    problems += picture_checks::mainColourIsNot(
                        &f.window, chip, chip->isSelected() ? style.selectedFill : style.fill);
                }
            }
            // failures folds the problems under the picture's name; an empty string means every
            // check passed.
            const QString failed = picture_checks::failures("settings_menu_" + lang, problems);
            QVERIFY2(failed.isEmpty(), qPrintable(failed));
        }
        {
            setLanguage(lang);
            HostWindow window(QSize(800, 600));
            // The dialog uses the real deletion props built from the current localizations, so the
            // texts checked below are the ones the app would show in that language.
            const ConfirmDialog::Props props = deleteAccountConfirmProps(AppLocalizations::of());
            auto task = showConfirmDialog(&window, props);
            QTest::qWait(30);
            savePng(&window, "social", "delete_confirm_" + lang);
            auto* dialog = window.findChild<ConfirmDialog*>();
            QVERIFY(dialog);
            // Besides placement, all four texts must be drawn, and the confirm button's dominant
            // colour must be the palette's error red.
            const QString failed = picture_checks::failures(
                "delete_confirm_" + lang,
                picture_checks::outsideTheWindow(&window) + picture_checks::outsideThePanel(dialog) +
                    picture_checks::missingTexts(
                        dialog, {props.title, props.message, props.cancelLabel, props.confirmLabel}) +
                    picture_checks::mainColourIsNot(&window, dialog->confirmButton(),
                                                    QColor::fromRgba(Palette::errorRed)));
            QVERIFY2(failed.isEmpty(), qPrintable(failed));
            // The dialog is closed before the window goes out of scope. The short wait lets the
            // dismissal events run first.
            ModalRouteStack::of(&window)->dismissAll();
            QTest::qWait(10);
        }
    }

private:
    // A store created fresh in init and released in cleanup, one per test.
    std::unique_ptr<SettingsTestStore> m_store;
};

// QTEST_MAIN creates a full application object, which these widget tests need.
QTEST_MAIN(TestSettingsMenu)
#include "tst_settings_menu.moc"
