// The home screen as a view: what it shows signed out and signed in, which controls are
// enabled, what each control asks of the page, texts following a language change, the
// size factor, the places the page fills, which picture addresses are loaded, and
// pictures at three window sizes.

#include "platform/asset_files.h"
#include "services/assets/remote_image_cache.h"
#include "support/assets_fixture.h"
#include "support/picture_checks.h"
#include "support/widgets_test_support.h"
#include "widgets/catalogue/character_catalogue_columns.h"
#include "widgets/catalogue/drag_scroll_area.h"
#include "widgets/home/home_button.h"
#include "widgets/home/home_choice_rows.h"
#include "widgets/home/home_controls_panel.h"
#include "widgets/home/home_screen.h"
#include "widgets/home/home_screen_rules.h"
#include "widgets/home/home_texts.h"
#include "widgets/home/home_web_image.h"
#include "widgets/home/profile_avatar.h"
#include "widgets/home/profile_card.h"
#include "widgets/kit/elided_label.h"
#include "widgets/kit/fonts.h"
#include "widgets/kit/palette.h"
#include "widgets/kit/section_panel.h"
#include "widgets/kit/styled_text_field.h"
#include "widgets/kit/table_background.h"
#include "widgets/kit/toggle_switch.h"
#include "widgets/social/public_rooms_section.h"

#include <QBuffer>
#include <QFontMetricsF>
#include <QHttpServer>
#include <QHttpServerResponse>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>

namespace {

// Builds the signed-in user that most tests hand to the screen, as a shared const object. Tests
// override only the shown name, the photo address or the points. With the defaults there is no
// photo, so the avatar draws an initial, and 120 points show as "120 Ven" in English and "120Ven"
// in Japanese.
SignedInUserPtr sampleUser(const QString& name = QStringLiteral("Mina Park"),
                           std::optional<QString> photo = std::nullopt, int points = 120)
{
    // The first argument is what the profile card's provider label shows:
    // signedInShowsProfileAndPublicRooms reads it back, and textsStayWhole looks the label up by
    // that text.
    return std::make_shared<const SignedInUser>(QStringLiteral("Google"), QStringLiteral("g-1"), name,
                                                QStringLiteral("mina@example.com"), photo, points);
}

// Everything a test wants to know about what the screen asked for.
struct Calls {
    // Every action callback in the order the screen fired it, so one list shows both which actions
    // ran and their sequence.
    QStringList names;
    // One entry per "enter" in names, holding the code the screen passed. An entry is empty when
    // the field held only blanks.
    QStringList codes;
    // Values asked for by the public switch. They are kept apart from names, so a switch click
    // never shows up among the actions.
    QList<bool> publicChoices;
    // Seat counts asked for by the drop-down, already turned from a row index into a number of
    // players (row 1 gives 3).
    QList<int> seatChoices;
};

// Fills every callback with a lambda that captures calls by reference. Each test therefore
// declares its Calls before the HomeScreen, so the record outlives the screen that writes into it.
HomeScreenCallbacks recordingCallbacks(Calls& calls)
{
    // Callbacks left unset here are what HomeScreen({}) gets in the tests that don't record
    // anything.
    HomeScreenCallbacks callbacks;
    callbacks.onShowRankings = [&calls] { calls.names << QStringLiteral("rankings"); };
    callbacks.onShowSettings = [&calls] { calls.names << QStringLiteral("settings"); };
    callbacks.onGoogleSignIn = [&calls] { calls.names << QStringLiteral("google"); };
    callbacks.onAppleSignIn = [&calls] { calls.names << QStringLiteral("apple"); };
    callbacks.onSignOut = [&calls] { calls.names << QStringLiteral("logout"); };
    callbacks.onShowNotesInbox = [&calls] { calls.names << QStringLiteral("inbox"); };
    // Appends to both lists so that codes[i] belongs to the i-th "enter" entry in names.
    callbacks.onEnterRoom = [&calls](const QString& code) {
        calls.names << QStringLiteral("enter");
        calls.codes << code;
    };
    callbacks.onCreateRoom = [&calls] { calls.names << QStringLiteral("create"); };
    callbacks.onMakePublicChanged = [&calls](bool value) { calls.publicChoices << value; };
    callbacks.onMaxPlayersChanged = [&calls](int value) { calls.seatChoices << value; };
    return callbacks;
}

// A stand-in for a column the page fills in.
QWidget* placeholderColumn(const QString& title)
{
    // A centred label gives the picture tests something readable in the place a real section would
    // fill.
    auto* inner = new QLabel(title);
    inner->setAlignment(Qt::AlignCenter);
    // The panel is returned without a parent; it gets one only when a HomeScreen slot takes it
    // (see slotsHandBackWhatTheyHeld).
    return new SectionPanel(inner);
}

// A 64 by 64 solid image. The fake loader returns it in a blue-dominant colour, so blue above red
// at the avatar's centre tells a loaded picture from the fallback disc.
QImage coloured(QColor colour)
{
    // Premultiplied ARGB, the format the image is painted from. fill() covers every pixel, so the
    // centre pixel is always the given colour.
    QImage image(64, 64, QImage::Format_ARGB32_Premultiplied);
    image.fill(colour);
    return image;
}

// The colour at the centre of the avatar's disc.
QColor avatarCentre(ProfileAvatar* avatar)
{
    // grab() renders the avatar on demand, so this works on a screen that was never shown.
    const QImage picture = avatar->grab().toImage();
    // avatarSquare() is in the avatar's own coordinates, which are the grabbed image's coordinates
    // too. The centre is truncated to whole pixels.
    const QPointF centre = avatar->avatarSquare().center();
    return picture.pixelColor(int(centre.x()), int(centre.y()));
}

} // namespace

// Each private slot is one test. QTest runs init before every test function and once per data row,
// and cleanup after each.
class TestHomeScreen : public QObject {
    Q_OBJECT
private slots:
    // Runs once before all tests. Assets come from the source tree, and the app's fonts are
    // installed so text metrics match the running program.
    void initTestCase()
    {
        // Set before any HomeScreen is built, so anything that reads asset files finds them.
        AssetFiles::setRootFolder(sourceAssetRoot());
        installAppFonts();
    }
    // Puts every test back in the same state: English texts, no recorded addresses, and a fake
    // picture loader.
    void init()
    {
        widgets_test::setLanguage(QStringLiteral("en"));
        m_loaded.clear();
        // The fake loader records each address and answers at once with a blue picture. It ignores
        // the repaint callback, since the picture arrives synchronously and no network is used.
        setHomeWebImageLoader([this](const QString& address, QObject*, std::function<void()>) {
            m_loaded << address;
            return coloured(QColor(0x20, 0x60, 0xd0));
        });
    }
    // An empty loader puts back the real one; networkPhotoArrivesLater relies on this to reach its
    // local server.
    void cleanup() { setHomeWebImageLoader({}); }

    // Signed out, the sign-in buttons are shown, the profile card is not, and the public rooms
    // section stays hidden even though it was filled.
    void signedOutShowsSignInButtons()
    {
        // A real window to hold the screen, so isVisible() reflects the whole parent chain once
        // shown.
        widgets_test::HostWindow host(QSize(1000, 700));
        HomeScreen screen({}, &host);
        screen.resize(host.size());
        // Filled before any props; without a user it must stay hidden.
        screen.setPublicRoomsSection(placeholderColumn(QStringLiteral("public rooms")));
        HomeScreenProps props;
        // Left true, the sign-in button would read "Checking login..." and be disabled (see
        // enabledStates).
        props.checkingSavedLogin = false;
        screen.setProps(props);
        screen.show();
        HomeControlsPanel* controls = screen.controls();
        QVERIFY(controls->googleButton()->isVisible());
        QVERIFY(controls->appleButton()->isVisible());
        QVERIFY(!controls->profileCard()->isVisible());
        QCOMPARE(controls->googleButton()->text(), QStringLiteral("Google Login"));
        QCOMPARE(controls->appleButton()->text(), QStringLiteral("Sign in with Apple"));
        QVERIFY(!screen.publicRoomsSection()->isVisible());
    }

    // Signed in, the profile card replaces the sign-in buttons, and the public rooms section shows
    // even when it is filled after the props.
    void signedInShowsProfileAndPublicRooms()
    {
        widgets_test::HostWindow host(QSize(1000, 700));
        HomeScreen screen({}, &host);
        screen.resize(host.size());
        screen.show();
        HomeScreenProps props;
        props.user = sampleUser();
        props.checkingSavedLogin = false;
        screen.setProps(props);
        // Filled after the user signed in: still shown.
        screen.setPublicRoomsSection(placeholderColumn(QStringLiteral("public rooms")));
        HomeControlsPanel* controls = screen.controls();
        QVERIFY(!controls->googleButton()->isVisible());
        QVERIFY(controls->profileCard()->isVisible());
        QCOMPARE(controls->profileCard()->nameLabel()->text(), QStringLiteral("Mina Park"));
        QCOMPARE(controls->profileCard()->providerLabel()->text(), QStringLiteral("Google"));
        // The points text adds the currency unit to the number; its spacing depends on the
        // language (compare textsFollowLanguageChange).
        QCOMPARE(controls->profileCard()->pointsText(), QStringLiteral("120 Ven"));
        QVERIFY(screen.publicRoomsSection()->isVisible());

        // Clearing the user hides the section again and brings the sign-in buttons back, so
        // visibility follows each setProps and not just the first.
        props.user = nullptr;
        screen.setProps(props);
        QVERIFY(!screen.publicRoomsSection()->isVisible());
        QVERIFY(controls->googleButton()->isVisible());
    }

    // The user card shows the saved name as every person's name is shown: one that would
    // show nothing (Hangul fillers, as a server may send) is an unnamed player's, in the name
    // line and the avatar; an empty one stays empty.
    void userCardName_data()
    {
        // The three columns: the name stored on the user, the text the name line must show, and
        // the letter the avatar must show.
        QTest::addColumn<QString>("saved");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("initial");
        QTest::newRow("a name") << "Mina Park"
                                << "Mina Park"
                                << "M";
        // The fillers have no visible glyph, so the card falls back to the unnamed player's name,
        // and the avatar takes that name's first letter.
        QTest::newRow("Hangul fillers") << QStringLiteral("\u3164\u115F\u1160\uFFA0") << "Player"
                                        << "P";
        QTest::newRow("blanks and zero-width spaces") << QStringLiteral(" \u200B ") << "Player"
                                                      << "P";
        QTest::newRow("empty") << ""
                               << ""
                               << "";
    }
    // Besides the checks, a picture of the card is saved for each row.
    void userCardName()
    {
        QFETCH(QString, saved);
        QFETCH(QString, name);
        QFETCH(QString, initial);
        widgets_test::HostWindow host(QSize(1000, 700));
        HomeScreen screen({}, &host);
        screen.resize(host.size());
        screen.show();
        HomeScreenProps props;
        props.user = sampleUser(saved);
        props.checkingSavedLogin = false;
        screen.setProps(props);
        ProfileCard* card = screen.controls()->profileCard();
        QCOMPARE(card->nameLabel()->text(), name);
        QCOMPARE(card->avatar()->shownText(), initial);
        // Lets pending layout and paint events run before the card is grabbed for its picture.
        QTest::qWait(20);
        // The picture's file name is the row tag with spaces turned into underscores, for example
        // user_card_a_name.
        widgets_test::savePng(card, "home",
                              QStringLiteral("user_card_%1").arg(QTest::currentDataTag()).replace(' ', '_'));
    }

    // The rows trace the rules. Room controls are disabled only while connecting. The sign-in
    // buttons are disabled while signing in or while checking the saved login. The sign-in label
    // shows the check in progress over the plain label, and connecting alone changes neither.
    void enabledStates_data()
    {
        // The first three columns are the session flags in the props; the last three are what the
        // controls must show.
        QTest::addColumn<bool>("connecting");
        QTest::addColumn<bool>("signingIn");
        QTest::addColumn<bool>("checking");
        QTest::addColumn<bool>("roomControls");
        QTest::addColumn<bool>("signIn");
        QTest::addColumn<QString>("signInLabel");
        QTest::newRow("idle") << false << false << false << true << true << "Google Login";
        QTest::newRow("connecting") << true << false << false << false << true << "Google Login";
        QTest::newRow("signing in") << false << true << false << true << false << "Logging in...";
        QTest::newRow("checking saved login")
            << false << false << true << true << false << "Checking login...";
        QTest::newRow("connecting while checking")
            << true << false << true << false << false << "Checking login...";
    }
    // Enabled state doesn't need the screen shown, so these screens have no window.
    void enabledStates()
    {
        QFETCH(bool, connecting);
        QFETCH(bool, signingIn);
        QFETCH(bool, checking);
        QFETCH(bool, roomControls);
        QFETCH(bool, signIn);
        QFETCH(QString, signInLabel);
        // One set of props drives both screens; the second only adds a user.
        HomeScreen signedOut;
        HomeScreenProps props;
        props.isConnecting = connecting;
        props.signingIn = signingIn;
        props.checkingSavedLogin = checking;
        signedOut.setProps(props);
        HomeControlsPanel* c = signedOut.controls();
        QCOMPARE(c->enterRoomButton()->isEnabled(), roomControls);
        QCOMPARE(c->publicSwitch()->isEnabled(), roomControls);
        QCOMPARE(c->seatsDropDown()->isEnabled(), roomControls);
        QCOMPARE(c->createButton()->isEnabled(), roomControls);
        QCOMPARE(c->googleButton()->isEnabled(), signIn);
        QCOMPARE(c->appleButton()->isEnabled(), signIn);
        QCOMPARE(c->googleButton()->text(), signInLabel);
        // Rankings and settings stay enabled in every row, whatever the session is doing.
        QVERIFY(c->rankingsButton()->isEnabled());
        QVERIFY(c->settingsButton()->isEnabled());
        // The room code field stays editable.
        QVERIFY(c->roomCodeField()->lineEdit()->isEnabled());

        // The logout button exists only on the profile card, so a signed-in screen is needed. It
        // follows the room controls' rule: disabled only while connecting.
        HomeScreen signedIn;
        props.user = sampleUser();
        signedIn.setProps(props);
        QCOMPARE(signedIn.controls()->profileCard()->logoutButton()->isEnabled(), roomControls);
    }

    // Real mouse clicks on a shown screen check that each control reaches its callback in order,
    // and that the switch and drop-down only ask the page to change.
    void controlsCallThePage()
    {
        widgets_test::HostWindow host(QSize(1000, 700));
        Calls calls;
        // calls is declared before the screen, so the lambdas never outlive it.
        HomeScreen screen(recordingCallbacks(calls), &host);
        screen.resize(host.size());
        screen.show();
        HomeScreenProps props;
        props.checkingSavedLogin = false;
        screen.setProps(props);
        HomeControlsPanel* c = screen.controls();
        // Processes pending events so the column is laid out before clicks are aimed at the
        // controls.
        QTest::qWait(0);

        // Real clicks through the scrolling column.
        QTest::mouseClick(c->rankingsButton(), Qt::LeftButton);
        QTest::mouseClick(c->settingsButton(), Qt::LeftButton);
        QTest::mouseClick(c->googleButton(), Qt::LeftButton);
        QTest::mouseClick(c->appleButton(), Qt::LeftButton);
        // The code reaches onEnterRoom trimmed and in upper case: "  ab12 " becomes "AB12".
        screen.setRoomCodeText(QStringLiteral("  ab12 "));
        QTest::mouseClick(c->enterRoomButton(), Qt::LeftButton);
        // Only blanks still fire "enter", with an empty code; judging that is left to the page.
        screen.setRoomCodeText(QStringLiteral("   "));
        QTest::mouseClick(c->enterRoomButton(), Qt::LeftButton);
        QTest::mouseClick(c->createButton(), Qt::LeftButton);
        QCOMPARE(calls.names,
                 QStringList({"rankings", "settings", "google", "apple", "enter", "enter", "create"}));
        // Two codes for the two "enter" entries, in the same order.
        QCOMPARE(calls.codes, QStringList({"AB12", ""}));
        // The field keeps what was typed; the page decides what to do with it.
        QCOMPARE(screen.roomCodeText(), QStringLiteral("   "));

        // The switch asks for the new value and shows the page's value until told.
        QVERIFY(c->publicSwitch()->isChecked());
        // The switch starts checked, so the click asks for false. It stays checked because its
        // shown value comes only from props.
        QTest::mouseClick(c->publicSwitch(), Qt::LeftButton);
        QCOMPARE(calls.publicChoices, QList<bool>({false}));
        QVERIFY(c->publicSwitch()->isChecked());
        // Only new props move the switch.
        props.makePublic = false;
        screen.setProps(props);
        QVERIFY(!c->publicSwitch()->isChecked());

        // The drop-down offers 2 to 5 seats and asks for the chosen one.
        SeatsDropDown* seats = c->seatsDropDown();
        // Four rows for 2 to 5 seats, with 5 selected by default.
        QCOMPARE(seats->count(), 4);
        QCOMPARE(seats->selectedSeats(), 5);
        QCOMPARE(seats->itemText(0), QStringLiteral("2 players"));
        // Emitting activated directly stands in for a user's pick. Row 1 is 3 seats, and the
        // selection again waits for props.maxPlayers.
        emit seats->activated(1);
        QCOMPARE(calls.seatChoices, QList<int>({3}));
        QCOMPARE(seats->selectedSeats(), 5);
        props.maxPlayers = 3;
        screen.setProps(props);
        QCOMPARE(seats->selectedSeats(), 3);
    }

    // With isConnecting and signingIn both set, clicks on the room controls and the sign-in button
    // must record nothing.
    void disabledControlsCallNothing()
    {
        Calls calls;
        // No host window: the screen is a top-level window of its own here.
        HomeScreen screen(recordingCallbacks(calls));
        screen.resize(1000, 700);
        HomeScreenProps props;
        // Connecting disables the room controls and the switch; signing in disables the sign-in
        // button. Together they cover all four buttons clicked below.
        props.isConnecting = true;
        props.signingIn = true;
        props.checkingSavedLogin = false;
        screen.setProps(props);
        screen.show();
        QTest::qWait(0);
        HomeControlsPanel* c = screen.controls();
        // The order of this list fixes the order of the expected names below.
        const QList<QAbstractButton*> buttons{c->enterRoomButton(), c->createButton(), c->googleButton(),
                                              c->publicSwitch()};
        for (QAbstractButton* button : buttons) {
            QTest::mouseClick(button, Qt::LeftButton);
        }
        // Clicking a disabled button emits nothing, so no callback ran.
        QVERIFY(calls.names.isEmpty());
        QVERIFY(calls.publicChoices.isEmpty());
        // The same clicks reach the page once the session is idle again.
        props.isConnecting = false;
        props.signingIn = false;
        screen.setProps(props);
        for (QAbstractButton* button : buttons) {
            QTest::mouseClick(button, Qt::LeftButton);
        }
        QCOMPARE(calls.names, QStringList({"enter", "create", "google"}));
        QCOMPARE(calls.publicChoices, QList<bool>({false}));
    }

    // The avatar opens the inbox when there are any notes, read or not; unread count plays no
    // part.
    void avatarOpensInboxOnlyWithNotes_data()
    {
        QTest::addColumn<int>("notes");
        QTest::addColumn<int>("unread");
        QTest::addColumn<bool>("opens");
        QTest::newRow("no notes") << 0 << 0 << false;
        QTest::newRow("read notes") << 3 << 0 << true;
        QTest::newRow("unread notes") << 3 << 2 << true;
    }
    void avatarOpensInboxOnlyWithNotes()
    {
        QFETCH(int, notes);
        QFETCH(int, unread);
        QFETCH(bool, opens);
        Calls calls;
        // No window is needed for this click, because the screen is shown on its own.
        HomeScreen screen(recordingCallbacks(calls));
        HomeScreenProps props;
        props.user = sampleUser();
        props.notesCount = notes;
        props.unreadCount = unread;
        screen.setProps(props);
        screen.show();
        ProfileAvatar* avatar = screen.controls()->profileCard()->avatar();
        // The click is aimed at the disc's centre, where the avatar takes presses.
        QTest::mouseClick(avatar, Qt::LeftButton, {}, avatar->avatarSquare().center().toPoint());
        QCOMPARE(calls.names, opens ? QStringList({"inbox"}) : QStringList());
    }

    // The error line is shown while the props carry a message, shows it as plain text, and hides
    // again once the message is empty.
    void errorLineFollowsTheSession()
    {
        HomeScreen screen;
        screen.show();
        HomeScreenProps props;
        props.errorMessage = QStringLiteral("Please login first.");
        screen.setProps(props);
        QLabel* error = screen.controls()->errorLabel();
        QVERIFY(error->isVisible());
        QCOMPARE(error->text(), QStringLiteral("Please login first."));
        // Server text is never read as markup.
        props.errorMessage = QStringLiteral("<b>Room</b> full");
        screen.setProps(props);
        // Plain text keeps the tags as visible characters instead of bold text.
        QCOMPARE(error->textFormat(), Qt::PlainText);
        props.errorMessage.clear();
        screen.setProps(props);
        QVERIFY(!error->isVisible());
    }

    // A language change updates an existing screen in place, with no new setProps: texts,
    // tooltips, drop-down entries and fonts. Typed text survives each change.
    void textsFollowLanguageChange()
    {
        HomeScreen screen;
        HomeScreenProps props;
        props.user = sampleUser();
        props.checkingSavedLogin = false;
        screen.setProps(props);
        HomeControlsPanel* c = screen.controls();
        QCOMPARE(c->enterRoomButton()->text(), QStringLiteral("Enter Room"));
        // Checked at the end, after three language changes.
        screen.setRoomCodeText(QStringLiteral("kept"));

        // After this call every label below must already be in the new language.
        widgets_test::setLanguage(QStringLiteral("ko"));
        QCOMPARE(c->titleLabel()->text(), QStringLiteral("Orvanta"));
        QCOMPARE(c->enterRoomButton()->text(), QStringLiteral("방 입장"));
        QCOMPARE(c->createButton()->text(), QStringLiteral("새 방 만들고 입장"));
        QCOMPARE(c->publicSwitch()->text(), QStringLiteral("공개방으로 만들기"));
        QCOMPARE(c->seatsLabel()->text(), QStringLiteral("최대 인원"));
        QCOMPARE(c->seatsDropDown()->currentText(), QStringLiteral("5명"));
        QCOMPARE(c->roomCodeField()->label(), QStringLiteral("방 코드 (선택)"));
        QCOMPARE(c->profileCard()->logoutButton()->text(), QStringLiteral("로그아웃"));
        QCOMPARE(c->rankingsButton()->toolTip(), QStringLiteral("전체 랭킹"));

        widgets_test::setLanguage(QStringLiteral("ja"));
        QCOMPARE(c->titleLabel()->text(), QStringLiteral("Vendralの門"));
        // Han characters take the Japanese forms: the fonts follow the language as well.
        const QString japanese = appFontFamilies(AppLanguage::Japanese).constFirst();
        QCOMPARE(c->titleLabel()->font().families().constFirst(), japanese);
        QCOMPARE(c->createButton()->look().font.families().constFirst(), japanese);
        QCOMPARE(c->seatsDropDown()->font().families().constFirst(), japanese);
        // The Japanese points text has no space before the unit, unlike "120 Ven" in English.
        QCOMPARE(c->profileCard()->pointsText(), QStringLiteral("120Ven"));
        QCOMPARE(c->settingsButton()->toolTip(), QStringLiteral("設定"));

        widgets_test::setLanguage(QStringLiteral("zh"));
        QCOMPARE(c->titleLabel()->text(), QStringLiteral("Vendral之门"));
        QCOMPARE(c->profileCard()->logoutButton()->text(), QStringLiteral("退出登录"));

        // Signed out the sign-in labels change too, and nothing typed is lost.
        props.user = nullptr;
        screen.setProps(props);
        QCOMPARE(c->googleButton()->text(), QStringLiteral("Google 登录"));
        // Switching back updates the sign-in buttons too.
        widgets_test::setLanguage(QStringLiteral("en"));
        QCOMPARE(c->appleButton()->text(), QStringLiteral("Sign in with Apple"));
        QCOMPARE(screen.roomCodeText(), QStringLiteral("kept"));
    }

    // The screen size picks the scale and the control column's width. A large body scales up to
    // 1.35; the others keep 1.0 and a fixed width per size.
    void scaleFollowsTheArea_data()
    {
        QTest::addColumn<QSize>("area");
        QTest::addColumn<double>("scale");
        QTest::addColumn<int>("columnWidth"); // at least this wide where the texts need more
        // Only this row scales, so its width is a lower bound (see the check below).
        QTest::newRow("1000x950") << QSize(1000, 950) << 1.35 << 280;
        QTest::newRow("1600x899") << QSize(1600, 899) << 1.0 << 380;
        QTest::newRow("1200x700") << QSize(1200, 700) << 1.0 << 336;
        // Too narrow for three columns: the control column spans the body above the catalogue.
        QTest::newRow("500x900 stacked") << QSize(500, 900) << 1.0 << 476;
    }
    void scaleFollowsTheArea()
    {
        QFETCH(QSize, area);
        QFETCH(double, scale);
        QFETCH(int, columnWidth);
        // A host of the same size, so the screen's area is exactly the tested one.
        widgets_test::HostWindow host(area);
        HomeScreen screen({}, &host);
        screen.resize(area);
        screen.show();
        // Lets the first layout run before scale and widths are read.
        QTest::qWait(0);
        QCOMPARE(screen.scale(), scale);
        // The plain width, or wider where the scaled texts need it (the catalogue keeps room).
        if (scale > 1) {
            // Scaled texts may widen the column past its plain width. It must still leave room for
            // two catalogue columns at their least width, plus padding and gaps on both sides.
            QVERIFY(screen.controlColumnWidth() >= columnWidth);
            QVERIFY(screen.controlColumnWidth() <=
                    area.width() - 2 * kHomePadding - 2 * kHomeGap - 2 * kHomeMinCatalogueColumnWidth);
        } else {
            QCOMPARE(screen.controlColumnWidth(), columnWidth);
        }
        // The controls sit directly inside a SectionPanel, and that panel takes the same scale as
        // the screen.
        auto* panel = qobject_cast<SectionPanel*>(screen.controls()->parentWidget());
        QVERIFY(panel != nullptr);
        QCOMPARE(panel->scale(), scale);
        QCOMPARE(screen.controls()->roomCodeField()->scale(), scale);
        // Beside the field 140 s wide; under it (where the field beside would cut its
        // label) as wide as the panel.
        const int enterWidth = screen.controls()->enterRoomButton()->width();
        QCOMPARE(enterWidth,
                 screen.controls()->roomCodeStacked() ? screen.controls()->width() : qRound(140 * scale));
    }

    // 728 by 700 is the narrowest of these sizes that keeps three columns; one pixel less stacks
    // them. A stacked layout shows the whole controls panel only when the body is tall enough.
    void stacksWhereTheColumnsNoLongerFit_data()
    {
        QTest::addColumn<QSize>("area");
        QTest::addColumn<bool>("stacked");
        // A tall body shows the whole controls panel above the catalogue; a low one scrolls it.
        QTest::addColumn<bool>("wholePanel");
        QTest::newRow("600x1000") << QSize(600, 1000) << true << true;
        // Stacked but only 700 high, so the control column scrolls and doesn't hold the whole
        // panel.
        QTest::newRow("727x700") << QSize(727, 700) << true << false;
        QTest::newRow("728x700") << QSize(728, 700) << false << true;
        QTest::newRow("1280x720") << QSize(1280, 720) << false << true;
    }
    void stacksWhereTheColumnsNoLongerFit()
    {
        QFETCH(QSize, area);
        QFETCH(bool, stacked);
        QFETCH(bool, wholePanel);
        widgets_test::HostWindow host(area);
        HomeScreen screen({}, &host);
        screen.resize(area);
        // Real catalogue columns, so the widths checked below are the ones the page gets.
        screen.setAbilityColumn(new CharacterAbilityColumn);
        screen.setScoreColumn(new CharacterScoreColumn);
        HomeScreenProps props;
        props.user = sampleUser();
        props.checkingSavedLogin = false;
        screen.setProps(props);
        screen.show();
        QTest::qWait(0);
        QCOMPARE(screen.stacked(), stacked);
        // A widget's rectangle in the screen's coordinates, so boxes from different parents can be
        // compared.
        const auto box = [&screen](const QWidget* w) {
            return QRect(w->mapTo(&screen, QPoint(0, 0)), w->size());
        };
        const QRect column = box(screen.controlColumn());
        // The catalogue columns are measured by the box that holds them, not by the columns
        // themselves.
        const QRect ability = box(screen.abilityColumn()->parentWidget());
        const QRect score = box(screen.scoreColumn()->parentWidget());
        // No column overlaps another, every one stays inside the screen, and a catalogue
        // column keeps room for its cards' texts.
        QVERIFY(screen.rect().contains(column) && screen.rect().contains(ability) &&
                screen.rect().contains(score));
        QVERIFY(!column.intersects(ability) && !column.intersects(score) && !ability.intersects(score));
        // The message shows the ability column's width when the check fails.
        QVERIFY2(ability.width() >= 200 && score.width() >= 200,
                 qPrintable(QString::number(ability.width())));
        if (stacked) {
            // Stacked, the control column spans the width less 24 and ends above the catalogue.
            QCOMPARE(column.width(), area.width() - 24);
            QVERIFY(column.bottom() < ability.top());
        }
        if (wholePanel) {
            QWidget* panel = screen.controls()->parentWidget();
            // On failure the message shows the column's height, which decides whether the panel
            // fits.
            QVERIFY2(column.contains(box(panel)), qPrintable(QString::number(column.height())));
        }
        // Saved as columns_WIDTHxHEIGHT in the home picture folder.
        widgets_test::savePng(&screen, QStringLiteral("home"),
                              QStringLiteral("columns_%1x%2").arg(area.width()).arg(area.height()));
    }

    // One row per language the test support knows.
    void panelFitsTheNarrowestColumn_data()
    {
        QTest::addColumn<QString>("language");
        for (const QString& language : widgets_test::languages()) {
            QTest::newRow(qPrintable(language)) << language;
        }
    }
    // A 900 wide window gives the narrowest column, 280. Long texts in every language must keep
    // each visible child inside the panel.
    void panelFitsTheNarrowestColumn()
    {
        // 280 wide is the narrowest column; the longest texts must stay inside its panel.
        QFETCH(QString, language);
        // Set before the screen is built, so the first layout already uses this language's texts.
        widgets_test::setLanguage(language);
        widgets_test::HostWindow host(QSize(900, 700));
        HomeScreen screen({}, &host);
        screen.resize(host.size());
        HomeScreenProps props;
        // A long name, six-digit points, 150 unread notes and a long error line are the widest
        // contents the panel can meet.
        props.user =
            sampleUser(QStringLiteral("A very long player name that never fits"), std::nullopt, 123456);
        props.notesCount = 2;
        props.unreadCount = 150;
        props.errorMessage =
            QStringLiteral("A long error line from the server that needs several lines to show");
        screen.setProps(props);
        screen.show();
        QTest::qWait(0);
        QCOMPARE(screen.controlColumnWidth(), 280);
        QWidget* panel = screen.controls()->parentWidget();
        QCOMPARE(panel->width(), 280);
        const QRect inside = panel->rect();
        // findChildren also finds grandchildren, so nested widgets are checked in panel
        // coordinates too. On failure the object name identifies the child.
        for (QWidget* child : panel->findChildren<QWidget*>()) {
            if (child->isVisible()) {
                const QRect box(child->mapTo(panel, QPoint(0, 0)), child->size());
                QVERIFY2(inside.contains(box), qPrintable(child->objectName()));
            }
        }
    }

    // A mouse drag on a part of the column that takes no press scrolls it, while a click on a
    // control only triggers the control.
    void mouseDragScrollsTheColumn()
    {
        // A window only 420 high, so the column can't show everything at once.
        widgets_test::HostWindow host(QSize(1000, 420));
        Calls calls;
        HomeScreen screen(recordingCallbacks(calls), &host);
        screen.resize(host.size());
        HomeScreenProps props;
        props.user = sampleUser();
        screen.setProps(props);
        auto* rooms = placeholderColumn(QStringLiteral("public rooms"));
        // A 500 px tall public rooms section makes the column taller than the window, so the
        // scroll bar has a range (checked next).
        rooms->setMinimumHeight(500);
        screen.setPublicRoomsSection(rooms);
        screen.show();
        QTest::qWait(0);
        QScrollBar* bar = screen.controlColumn()->verticalScrollBar();
        QVERIFY(bar->maximum() > 0);
        // Drag upwards on the title, which takes no press itself.
        QLabel* title = screen.controls()->titleLabel();
        const QPoint from = title->mapTo(&host, title->rect().center());
        // Dragging 120 px upwards scrolls down by 120, or to the end when the range is shorter:
        // with a maximum of 80 the value becomes 80.
        widgets_test::drag(&host, from, from - QPoint(0, 120));
        QCOMPARE(bar->value(), std::min(120, bar->maximum()));
        // The drag must not count as a click on anything.
        QVERIFY(calls.names.isEmpty());
        // A press on a control stays the control's: no scrolling, and the click arrives.
        const int before = bar->value();
        HomeButton* create = screen.controls()->createButton();
        QTest::mouseClick(create, Qt::LeftButton);
        QCOMPARE(calls.names, QStringList({"create"}));
        QCOMPARE(bar->value(), before);
    }

    // A column slot returns the widget it held and gives up its parent, so the caller owns it
    // again. A held widget deleted elsewhere leaves the slot empty.
    void slotsHandBackWhatTheyHeld()
    {
        HomeScreen screen;
        // QPointer turns null when the widget is deleted, which is how the deletion below is
        // observed.
        QPointer<QWidget> first = placeholderColumn(QStringLiteral("a"));
        QWidget* second = placeholderColumn(QStringLiteral("b"));
        // The first call has nothing to hand back, and the slot reparents the widget.
        QCOMPARE(screen.setAbilityColumn(first), nullptr);
        QCOMPARE(first->parentWidget() != nullptr, true);
        // Replacing returns the earlier widget, now without a parent.
        QWidget* back = screen.setAbilityColumn(second);
        QCOMPARE(back, first.data());
        QCOMPARE(first->parentWidget(), nullptr);
        QCOMPARE(screen.abilityColumn(), second);
        // Deleting what came back must destroy the first column.
        delete back;
        QVERIFY(first.isNull());
        // A column deleted by its owner leaves the place empty, not dangling.
        delete second;
        QCOMPARE(screen.abilityColumn(), nullptr);
        // Emptying an already empty slot hands back nothing.
        QCOMPARE(screen.setAbilityColumn(nullptr), nullptr);
    }

    // Only the https address reaches the loader. Every other address, and no photo at all, makes
    // the avatar draw the initial of the name (M here).
    void onlyWebPhotosAreLoaded_data()
    {
        QTest::addColumn<QString>("photo");
        QTest::addColumn<bool>("loaded");
        QTest::addColumn<QString>("text");
        // A loaded photo replaces the initial, so the expected text is empty.
        QTest::newRow("https photo") << "https://lh3.example.com/photo.png" << true << "";
        QTest::newRow("local file") << "file:///etc/passwd" << false << "M";
        QTest::newRow("data address") << "data:image/png;base64,AAAA" << false << "M";
        QTest::newRow("bare path") << "/home/mina/p.png" << false << "M";
        QTest::newRow("no photo") << "" << false << "M";
    }
    void onlyWebPhotosAreLoaded()
    {
        QFETCH(QString, photo);
        QFETCH(bool, loaded);
        QFETCH(QString, text);
        HomeScreen screen;
        screen.resize(1000, 700);
        HomeScreenProps props;
        // An empty data string means the user has no photo at all, not an empty address.
        props.user =
            sampleUser(QStringLiteral("Mina"), photo.isEmpty() ? std::nullopt : std::optional(photo));
        screen.setProps(props);
        ProfileAvatar* avatar = screen.controls()->profileCard()->avatar();
        QCOMPARE(avatar->shownText(), text);
        const QColor centre = avatarCentre(avatar);
        // When nothing may load, the loader must not have been asked for anything else either.
        QCOMPARE(m_loaded.contains(photo), loaded);
        if (!loaded) {
            QVERIFY(m_loaded.isEmpty());
        }
        // The loaded picture covers the disc; the fallback disc is tan.
        QCOMPARE(centre.blue() > centre.red(), loaded);
    }

    // The real loader fetches over HTTP from a server on the local machine; exactly one request is
    // made.
    void networkPhotoArrivesLater()
    {
        // The real loader over a local web server: the avatar shows its initial-less disc
        // while loading and repaints with the picture once it arrives.
        setHomeWebImageLoader({});
        // Starts from an empty cache, so the picture can't come from an earlier test and the
        // request count starts at zero.
        RemoteImageCache::resetForTesting();
        QByteArray png;
        {
            // The test picture is encoded as PNG into memory; the scope closes the buffer before
            // the server uses the bytes.
            QBuffer buffer(&png);
            buffer.open(QIODevice::WriteOnly);
            coloured(QColor(0x20, 0x60, 0xd0)).save(&buffer, "PNG");
        }
        QHttpServer server;
        int requests = 0;
        // The handler counts each request so the test can check that repaints don't fetch the
        // picture again.
        server.route("/photo.png", [&] {
            ++requests;
            return QHttpServerResponse("image/png", png);
        });
        // Port 0 lets the system pick a free port; listen returns 0 when it fails.
        const quint16 port = server.listen(QHostAddress::LocalHost, 0);
        QVERIFY(port != 0);
        const QString address = QStringLiteral("http://127.0.0.1:%1/photo.png").arg(port);

        HomeScreen screen;
        HomeScreenProps props;
        props.user = sampleUser(QStringLiteral("Mina"), address);
        screen.setProps(props);
        ProfileAvatar* avatar = screen.controls()->profileCard()->avatar();
        QCOMPARE(avatar->shownText(), QString());
        // Right after setProps the picture has not arrived yet, so the disc isn't blue.
        QVERIFY(avatarCentre(avatar).blue() < avatarCentre(avatar).red());
        // Polls until the picture arrives and repaints, for up to 5000 ms.
        QTRY_VERIFY_WITH_TIMEOUT(avatarCentre(avatar).blue() > avatarCentre(avatar).red(), 5000);
        QCOMPARE(requests, 1);
        // Emptied again so that later tests don't meet this picture in the cache.
        RemoteImageCache::resetForTesting();
    }

    // Only a configured https logo address is loaded and shown; anything else leaves the letter on
    // the button.
    void googleLogoFallsBackToTheLetter_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("logo");
        QTest::newRow("configured https") << "https://static.example.com/g-logo.png" << true;
        QTest::newRow("not configured") << "" << false;
        QTest::newRow("local file") << "file:///tmp/g.png" << false;
        QTest::newRow("other scheme") << "smb://host/share/g.png" << false;
    }
    void googleLogoFallsBackToTheLetter()
    {
        QFETCH(QString, address);
        QFETCH(bool, logo);
        HomeScreen screen;
        HomeScreenProps props;
        props.googleLogoUrl = address;
        props.checkingSavedLogin = false;
        screen.setProps(props);
        QCOMPARE(screen.controls()->googleLogoShown(), logo);
        // An address that isn't loaded never reaches the loader, so m_loaded can't hold it (and
        // for the empty address it stays empty).
        QCOMPARE(m_loaded.contains(address), logo);
    }

    // The loader returns a null image, as for a failed load. The button then shows no logo and
    // still works.
    void failedLogoKeepsTheButtonWorking()
    {
        setHomeWebImageLoader([](const QString&, QObject*, std::function<void()>) { return QImage(); });
        Calls calls;
        HomeScreen screen(recordingCallbacks(calls));
        HomeScreenProps props;
        props.googleLogoUrl = QStringLiteral("https://static.example.com/missing.png");
        props.checkingSavedLogin = false;
        screen.resize(1000, 700);
        screen.setProps(props);
        screen.show();
        QTest::qWait(0);
        QVERIFY(!screen.controls()->googleLogoShown());
        // Forces a paint with the failed logo before the click.
        screen.controls()->googleButton()->grab();
        QTest::mouseClick(screen.controls()->googleButton(), Qt::LeftButton);
        QCOMPARE(calls.names, QStringList({"google"}));
    }

    // The window sizes people open the program at, in every language: the room code's
    // label (font metrics against the field's label box) and the profile card's provider
    // stay whole.
    void textsStayWhole_data()
    {
        // Five common window sizes, crossed with every language.
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QString>("language");
        for (const QSize size :
             {QSize(1024, 600), QSize(1280, 720), QSize(1366, 768), QSize(1920, 1080), QSize(2560, 1440)}) {
            for (const QString& language : widgets_test::languages()) {
                QTest::newRow(
                    qPrintable(QStringLiteral("%1x%2_%3").arg(size.width()).arg(size.height()).arg(language)))
                    << size << language;
            }
        }
    }
    // The room code label must fit its box, Enter Room must keep its size hint inside the
    // controls, and the provider label must not be elided.
    void textsStayWhole()
    {
        QFETCH(QSize, size);
        QFETCH(QString, language);
        widgets_test::setLanguage(language);
        widgets_test::HostWindow host(size);
        HomeScreen screen({}, &host);
        screen.resize(size);
        HomeScreenProps props;
        props.checkingSavedLogin = false;
        props.user = sampleUser(QStringLiteral("Mina"));
        screen.setProps(props);
        screen.show();
        QTest::qWait(0);

        StyledTextField* field = screen.controls()->roomCodeField();
        const double s = screen.scale();
        // The label's font at the screen's scale: 13 s at weight 400.
        const QFontMetricsF labelMetrics(appFont(13 * s, 400));
        // The label box is the field less 12 s on each side; at scale 1.35 that takes 32.4 px off
        // the field.
        const double labelBox = field->width() - 2 * 12 * s;
        QVERIFY2(labelMetrics.horizontalAdvance(field->label()) <= labelBox,
                 qPrintable(QStringLiteral("%1 in %2").arg(field->label()).arg(labelBox)));
        // Enter Room stays whole too, and inside the panel.
        HomeButton* enter = screen.controls()->enterRoomButton();
        // At least its size hint, so its text isn't cut.
        QVERIFY(enter->width() >= enter->sizeHint().width());
        QVERIFY(screen.controls()->rect().contains(
            QRect(enter->mapTo(screen.controls(), QPoint()), enter->size())));

        ElidedLabel* provider = nullptr;
        // The provider label is found by its text among the card's elided labels; if several
        // match, the last one wins.
        for (ElidedLabel* label : screen.controls()->profileCard()->findChildren<ElidedLabel*>()) {
            if (label->text() == QStringLiteral("Google"))
                provider = label;
        }
        QVERIFY(provider);
        // On failure the lines actually shown are joined with "|".
        QVERIFY2(!provider->isElided(), qPrintable(provider->visibleLines().join(u'|')));
    }

    // From the smallest window to the largest, in every language, signed in and out: no
    // text of the control column is cut (Logout, the switch, the create button, the public
    // rooms' title among them), the seats label keeps clear of its drop-down, and the column
    // stays inside the body beside a catalogue that keeps its least width.
    void everyTextStaysWhole_data()
    {
        // Eight sizes from phone to 4K, every language, signed in and out.
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QString>("language");
        QTest::addColumn<bool>("signedIn");
        // Each row is named WIDTHxHEIGHT_LANGUAGE_in or _out.
        for (const QSize size : {QSize(360, 640), QSize(1024, 600), QSize(960, 900), QSize(1024, 900),
                                 QSize(1024, 1024), QSize(1280, 960), QSize(1920, 1080), QSize(3840, 2160)}) {
            for (const QString& language : widgets_test::languages()) {
                for (const bool signedIn : {false, true}) {
                    QTest::newRow(qPrintable(QStringLiteral("%1x%2_%3_%4")
                                                 .arg(size.width())
                                                 .arg(size.height())
                                                 .arg(language, signedIn ? "in" : "out")))
                        << size << language << signedIn;
                }
            }
        }
    }
    void everyTextStaysWhole()
    {
        QFETCH(QSize, size);
        QFETCH(QString, language);
        QFETCH(bool, signedIn);
        widgets_test::setLanguage(language);
        widgets_test::HostWindow host(size);
        HomeScreen screen({}, &host);
        screen.resize(size);
        HomeScreenProps props;
        props.checkingSavedLogin = false;
        if (signedIn) {
            props.user = sampleUser(QStringLiteral("Mina"));
            // Notes and unread notes add the avatar's badge to what must stay whole.
            props.notesCount = 2;
            props.unreadCount = 1;
        }
        screen.setProps(props);
        PublicRoomsSection::Props rooms;
        // The section takes the same scale the screen computes for this size, so its title is
        // measured as the page would show it.
        rooms.scale = homeScaleFor(QSizeF(size));
        // One room that can be joined, so the section shows a real entry.
        rooms.rooms << QJsonObject{{"roomCode", "AB12"}, {"hostName", "Bo"}, {"canJoin", true}};
        screen.setPublicRoomsSection(new PublicRoomsSection(rooms));
        screen.show();
        // Gives layout and painting time to settle before texts are measured.
        QTest::qWait(20);

        // Every text in the control column that is shown cut; the list is empty when all are
        // whole.
        const QStringList cut = picture_checks::cutTexts(screen.controlColumn());
        QVERIFY2(cut.isEmpty(), qPrintable(cut.join(u'\n')));
        HomeControlsPanel* controls = screen.controls();
        QLabel* seats = controls->seatsLabel();
        // Strictly less: the label must end before the drop-down starts, not touch it.
        QVERIFY2(seats->geometry().right() < controls->seatsDropDown()->geometry().left(),
                 qPrintable(QStringLiteral("the seats label ends at %1, the drop-down starts at %2")
                                .arg(seats->geometry().right())
                                .arg(controls->seatsDropDown()->geometry().left())));
        const QRect column = screen.controlColumn()->geometry();
        QVERIFY(QRect(QPoint(), size).contains(column));
        // Only side by side must the column leave two catalogue columns their least width; stacked
        // it takes the width on its own.
        if (!screen.stacked()) {
            QVERIFY(column.width() <=
                    size.width() - 2 * kHomePadding - 2 * kHomeGap - 2 * kHomeMinCatalogueColumnWidth);
        }
    }

    // The rule: beside Enter Room while the field keeps its label, else under it.
    void roomCodeRow_data()
    {
        QTest::addColumn<double>("rowWidth");
        QTest::addColumn<double>("scale");
        QTest::addColumn<double>("labelRoom");
        QTest::addColumn<bool>("stacked");
        QTest::addColumn<double>("fieldWidth");
        QTest::addColumn<double>("buttonWidth");
        // 340 − 140 − 8 = 192, which leaves room for a 150 label: beside.
        QTest::newRow("room beside") << 340.0 << 1.0 << 150.0 << false << 192.0 << 140.0;
        // 298 − 148 = 150, exactly the label's room: still beside.
        QTest::newRow("exactly enough") << 298.0 << 1.0 << 150.0 << false << 150.0 << 140.0;
        // 297 − 148 = 149 < 150, so both go under each other at 297.
        QTest::newRow("one short: under") << 297.0 << 1.0 << 150.0 << true << 297.0 << 297.0;
        // At 1.35 the button is 189 and the gap 10.8, leaving 140.2 < 150: stacked.
        QTest::newRow("scaled button") << 340.0 << 1.35 << 150.0 << true << 340.0 << 340.0;
        // The same 140.2 is enough for a 120 label, so the field keeps it and the button is 189.
        QTest::newRow("scaled, short label") << 340.0 << 1.35 << 120.0 << false << 140.2 << 189.0;
    }
    void roomCodeRow()
    {
        QFETCH(double, rowWidth);
        QFETCH(double, scale);
        QFETCH(double, labelRoom);
        QFETCH(bool, stacked);
        QFETCH(double, fieldWidth);
        QFETCH(double, buttonWidth);
        // QCOMPARE on doubles is fuzzy, so a computed 140.2 matches the data.
        const HomeRoomCodeRow row = homeRoomCodeRow(rowWidth, scale, labelRoom);
        QCOMPARE(row.stacked, stacked);
        QCOMPARE(row.fieldWidth, fieldWidth);
        QCOMPARE(row.buttonWidth, buttonWidth);
    }

    // The public switch, on, has the settings sheet's green track; off, the same pale one.
    void publicSwitchHasTheSettingsLook()
    {
        widgets_test::HostWindow host(QSize(400, 200));
        PublicSwitchRow row(&host);
        row.setText(QStringLiteral("Make Public Room"));
        row.resize(340, 48);
        ToggleSwitch settings(&host);
        settings.resize(settings.sizeHint());
        for (const bool on : {true, false}) {
            row.setChecked(on);
            settings.setChecked(on);
            const QRectF track = row.trackRect();
            // A point of the track away from the knob.
            const QPointF onTrack(on ? track.left() + 6 : track.right() - 6, track.center().y());
            const QColor rowTrack = row.grab().toImage().pixelColor(onTrack.toPoint());
            const QImage settingsPicture = settings.grab().toImage();
            // The plain switch is sampled the same way in its own picture; width − 7 is 6 px in
            // from the right edge.
            const QColor settingsTrack = settingsPicture.pixelColor(on ? 6 : settingsPicture.width() - 7,
                                                                    settingsPicture.height() / 2);
            const QColor expected = QColor::fromRgba(on ? Palette::green : Palette::switchTrackOff);
            // name() drops alpha, so only the colour is compared.
            QCOMPARE(rowTrack.name(), expected.name());
            QCOMPARE(settingsTrack.name(), expected.name());
        }
    }

    // 8 sizes × 3 languages × signed in and out gives 48 pictures.
    void pictures_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QString>("language");
        QTest::addColumn<bool>("signedIn");
        for (const QSize size : {QSize(1920, 1080), QSize(1000, 700), QSize(500, 900), QSize(1024, 900),
                                 QSize(960, 900), QSize(1024, 1024), QSize(360, 640), QSize(3840, 2160)}) {
            for (const QString& language :
                 {QStringLiteral("en"), QStringLiteral("ko"), QStringLiteral("ja")}) {
                for (const bool signedIn : {false, true}) {
                    const QString name = QStringLiteral("%1x%2_%3_%4")
                                             .arg(size.width())
                                             .arg(size.height())
                                             .arg(language, signedIn ? "in" : "out");
                    QTest::newRow(qPrintable(name)) << size << language << signedIn;
                }
            }
        }
    }
    void pictures()
    {
        QFETCH(QSize, size);
        QFETCH(QString, language);
        // Each row saves a picture of the whole screen and runs the picture checks on the window.
        QFETCH(bool, signedIn);
        widgets_test::setLanguage(language);
        widgets_test::HostWindow host(size);
        HomeScreen screen({}, &host);
        screen.resize(size);
        // The real catalogue columns, so the picture shows the screen as the page builds it.
        screen.setAbilityColumn(new CharacterAbilityColumn);
        screen.setScoreColumn(new CharacterScoreColumn);
        screen.setPublicRoomsSection(placeholderColumn(QStringLiteral("public rooms")));
        HomeScreenProps props;
        props.checkingSavedLogin = false;
        if (signedIn) {
            // A name mixing Hangul and Latin letters, with many unread notes, an error line and 4
            // seats, shows the busiest signed-in state.
            props.user = sampleUser(QStringLiteral("민수 Lee"));
            props.notesCount = 3;
            props.unreadCount = 150;
            // The error line takes the text the screen uses for an empty room code.
            props.errorMessage = homeEmptyRoomCodeText();
            props.maxPlayers = 4;
        } else {
            props.googleLogoUrl = QStringLiteral("https://static.example.com/g-logo.png");
            // Signed out, the logo address is set but every load fails, so the picture shows the
            // letter fallback on the button.
            setHomeWebImageLoader([](const QString&, QObject*, std::function<void()>) { return QImage(); });
        }
        screen.setProps(props);
        screen.show();
        QTest::qWait(0);
        // Named after the row tag; the test then checks that the file was written.
        const QString path = widgets_test::savePng(&screen, QStringLiteral("home"),
                                                   QString::fromLatin1(QTest::currentDataTag()));
        QVERIFY(QFile::exists(path));
        // The screen covers its window with its backdrop, keeps every control inside it and cuts
        // none of its texts.
        const QString failed = picture_checks::failures(QString::fromLatin1(QTest::currentDataTag()),
                                                        picture_checks::all(&host));
        QVERIFY2(failed.isEmpty(), qPrintable(failed));
    }

private:
    // Addresses passed to the fake loader since init; emptied before each test.
    QStringList m_loaded;
};

// QTEST_MAIN creates the application and runs every private slot. The moc include is needed
// because the Q_OBJECT class is declared in this .cpp.
QTEST_MAIN(TestHomeScreen)
#include "tst_home_screen.moc"
