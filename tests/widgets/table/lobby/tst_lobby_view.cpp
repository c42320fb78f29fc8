// The lobby: who may start and add bots, the first-player mark, what each seat card
// carries for a viewer, the invitation and its room-code check, the message line, the
// buttons' callbacks, the host's views placed in its columns, and pictures of lobbies.

#include "tst_lobby_view_fixtures.h"

#include "platform/asset_files.h"
#include "services/session/vendral_client.h"
#include "services/voice/voice_controller.h"
#include "support/assets_fixture.h"
#include "support/hostile_names.h"
#include "support/picture_checks.h"
#include "support/widgets_test_support.h"
#include "widgets/catalogue/character_catalogue_columns.h"
#include "widgets/kit/animation_driver.h"
#include "widgets/kit/app_snackbar.h"
#include "widgets/kit/avatar_view.h"
#include "widgets/kit/elided_label.h"
#include "widgets/social/public_rooms_section.h"
#include "widgets/table/lobby/lobby_button.h"
#include "widgets/table/lobby/lobby_controls.h"
#include "widgets/table/lobby/lobby_panel.h"
#include "widgets/table/lobby/lobby_rules.h"
#include "widgets/table/lobby/lobby_seat_card.h"
#include "widgets/table/lobby/lobby_view.h"
#include "widgets/voice/voice_controls.h"
#include "widgets/voice/voice_mic_indicator.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QtTest>

using namespace lobby_fixtures;
using lobby_rules::SeatCard;
using lobby_rules::SeatRole;

// Registered so these optional types can serve as QTest data columns and be read back with QFETCH,
// as the invite-link and message-line rows do.
Q_DECLARE_METATYPE(std::optional<int>)
Q_DECLARE_METATYPE(std::optional<QString>)

namespace {

// The website every invite link here is built on; lobbyProps hands it to each view, and the link
// tests expect the code appended under /invite/.
const QUrl kSite(QStringLiteral("https://orvanta.example"));

// Builds props for a view of room r as seen from seat meIndex, with the callbacks that gate
// buttons set to no-ops so those buttons are present. onShowSettings is not set here; tests that
// need the settings button set it themselves. An index outside the player list, such as -1, gives
// a null me, which is how the tests model a viewer without a seat.
LobbyViewProps lobbyProps(RoomPtr r, int meIndex = 0)
{
    LobbyViewProps props;
    props.room = r;
    props.me = meIndex >= 0 && meIndex < r->players.size() ? r->players[meIndex] : nullptr;
    props.websiteUrl = kSite;
    props.onShowRankings = [] {};
    props.onLeaveRoom = [] {};
    props.onStartGame = [] {};
    props.onAddBot = [](const QString&) {};
    props.onKickPlayer = [](const QString&) {};
    props.onNotice = [](const QString&) {};
    return props;
}

} // namespace

class TestLobbyView : public QObject {
    Q_OBJECT

private slots:
    // Standard paths run in test mode so they stay out of the user's own folders. Assets are read
    // from the source tree, and the app's fonts are installed before any view is built. Instant
    // animations let geometry and visibility be checked right after show, without waiting.
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        AssetFiles::setRootFolder(sourceAssetRoot());
        installAppFonts();
        AnimationDriver::instance().setInstant(true);
    }
    // Several tests switch the language, so every test starts again from English.
    void init() { widgets_test::setLanguage(QStringLiteral("en")); }

    void hostButtons_data();
    void hostButtons();
    void spectatorGetsNoHostButtons_data();
    void spectatorGetsNoHostButtons();
    void firstPlayerMark_data();
    void firstPlayerMark();
    void seatCardsForAViewer_data();
    void seatCardsForAViewer();
    void roomCodeCheck_data();
    void roomCodeCheck();
    void inviteLink_data();
    void inviteLink();
    void inviteTextPerLanguage_data();
    void inviteTextPerLanguage();
    void messageLine_data();
    void messageLine();
    void sideColumnWidth_data();
    void sideColumnWidth();
    void fittedSideColumn_data();
    void fittedSideColumn();
    void columnsByWindow_data();
    void columnsByWindow();
    void sideColumnClearsAControlAtItsCorner_data();
    void sideColumnClearsAControlAtItsCorner();

    void buttonsCallTheirCallbacks();
    void startButtonOnlyWorksWhenEnabled();
    void kickAndFriendAndNote();
    void shareCopiesTheInvitationAndTellsSo();
    void noShareForACodeThatCannotGoIntoALink();
    void settingsButtonOnlyWithItsCallback();
    void errorLineWinsOverStatusLine();
    void namesAndCodesArePlainText();
    void seatNamesStayInTheirBox_data();
    void seatNamesStayInTheirBox();
    void avatarFetchesOnlyWebPhotos_data();
    void avatarFetchesOnlyWebPhotos();
    void hostViewsArePlacedAndHandedBack();
    void publicRoomsGoBackToTheirOwner_data();
    void publicRoomsGoBackToTheirOwner();
    void stateSurvivesNewProps();
    void pointsChipKeepsItsNumber_data();
    void pointsChipKeepsItsNumber();
    void followsTheLanguage();
    void voiceMarksFollowTheController();
    void sideColumnScrollsByDrag();
    void publicRoomsAreWholeAtTheColumnsEnd_data();
    void publicRoomsAreWholeAtTheColumnsEnd();
    void gallery_data();
    void gallery();
};

// The rows pin two host rules. Start needs me to be the host, a second seat, and every seat ready.
// The bot buttons need me to be the host, a free seat, and fewer than four bots. A guest or a
// seatless spectator gets neither, whatever the room.
void TestLobbyView::hostButtons_data()
{
    QTest::addColumn<int>("seats");
    QTest::addColumn<int>("maxPlayers");
    QTest::addColumn<bool>("allReady");
    QTest::addColumn<int>("meIndex"); // -1: no seat
    QTest::addColumn<int>("bots");    // seats after the first made bots (ready)
    QTest::addColumn<bool>("start");
    QTest::addColumn<bool>("botButtons");
    QTest::newRow("host alone: bots yes, start no") << 1 << 5 << true << 0 << 0 << false << true;
    QTest::newRow("host and a ready bot") << 2 << 5 << true << 0 << 1 << true << true;
    QTest::newRow("one seat not ready") << 2 << 5 << false << 0 << 0 << false << true;
    QTest::newRow("guest never starts nor adds") << 3 << 5 << true << 1 << 0 << false << false;
    QTest::newRow("spectator without a seat") << 3 << 5 << true << -1 << 0 << false << false;
    QTest::newRow("full room: no bot buttons") << 3 << 3 << true << 0 << 0 << true << false;
    QTest::newRow("four bots: no bot buttons") << 5 << 6 << true << 0 << 4 << true << false;
    QTest::newRow("three bots: bot buttons") << 4 << 6 << true << 0 << 3 << true << true;
}

// Seat 0 is always the host and always ready. The seats right after it become bots, which also
// count as ready, so allReady false leaves only the non-bot guests unready. With 5 seats and 4
// bots, seats 1 to 4 are bots: the host may start but may not add another bot.
void TestLobbyView::hostButtons()
{
    QFETCH(int, seats);
    QFETCH(int, maxPlayers);
    QFETCH(bool, allReady);
    QFETCH(int, meIndex);
    QFETCH(int, bots);
    QFETCH(bool, start);
    QFETCH(bool, botButtons);
    QList<PlayerPtr> list;
    for (int i = 0; i < seats; ++i) {
        const bool bot = i > 0 && i <= bots;
        list.append(seat({.id = QStringLiteral("p%1").arg(i + 1),
                          .name = QStringLiteral("S%1").arg(i),
                          .host = i == 0,
                          .bot = bot,
                          .ready = allReady || bot || i == 0}));
    }
    // The rule functions and the view below must give the same two answers for the same room and
    // viewer.
    const RoomPtr r = room(list, QStringLiteral("ROOM1"), maxPlayers);
    const PlayerPtr me = meIndex >= 0 ? r->players[meIndex] : nullptr;
    QCOMPARE(lobby_rules::startEnabled(me, *r), start);
    QCOMPARE(lobby_rules::botButtonsShown(me, *r), botButtons);

    // The view shows the same.
    widgets_test::HostWindow window(QSize(1000, 700));
    LobbyView view(lobbyProps(r, meIndex), &window);
    view.resize(window.size());
    view.show();
    QCOMPARE(view.panel()->startButton()->isActive(), start);
    // The start button is visible to every viewer and only its active state follows the rule,
    // while the bot buttons are hidden outright when the rule says no.
    QVERIFY(view.panel()->startButton()->isVisible()); // every seat sees it
    QCOMPARE(view.panel()->botNormalButton()->isVisibleTo(&view), botButtons);
}

void TestLobbyView::spectatorGetsNoHostButtons_data()
{
    QTest::addColumn<bool>("spectator");
    QTest::addColumn<bool>("hostButtons");
    QTest::newRow("the host himself") << false << true;
    QTest::newRow("a spectator given the host's seat") << true << false;
}

// myPoints is set to 999 so the last check can tell whether a spectator's points would land on the
// host's card. The start click is counted to show that an inactive button ignores presses even
// when every seat is ready.
void TestLobbyView::spectatorGetsNoHostButtons()
{
    QFETCH(bool, spectator);
    QFETCH(bool, hostButtons);
    // The live host hands a spectator the host's seat as "me".
    const RoomPtr r = room(seats(3, true), QStringLiteral("ABCD"), 5, spectator);
    // viewerSeat given the host's seat and the spectator flag returns null, so the rules see a
    // spectator as having no seat even though me is the host's player.
    QCOMPARE(lobby_rules::viewerSeat(r->players[0], spectator) != nullptr, !spectator);
    widgets_test::HostWindow window(QSize(1000, 700));
    int starts = 0;
    QStringList kicks;
    LobbyViewProps props = lobbyProps(r, 0);
    props.isSpectator = spectator;
    props.myPoints = 999;
    props.onStartGame = [&] { ++starts; };
    props.onKickPlayer = [&](const QString& id) { kicks << id; };
    LobbyView view(props, &window);
    view.resize(window.size());
    view.show();
    QTest::qWait(0);
    LobbyPanel* panel = view.panel();
    QCOMPARE(panel->botNormalButton()->isVisible(), hostButtons);
    QCOMPARE(panel->seatCards()[1]->kickButton()->isVisible(), hostButtons);
    QCOMPARE(panel->startButton()->isActive(), hostButtons);
    QTest::mouseClick(panel->startButton(), Qt::LeftButton, Qt::NoModifier,
                      panel->startButton()->rect().center());
    QCOMPARE(starts, hostButtons ? 1 : 0);
    // Nor are the host's points shown as his own.
    QCOMPARE(panel->seatCards()[0]->pointsText().isEmpty(), spectator);
}

// The rows fix the first-player rule: the highest roll wins, an equal roll leaves the mark on the
// earlier seat, a single roll wins alone, and no roll marks nobody.
void TestLobbyView::firstPlayerMark_data()
{
    QTest::addColumn<QList<int>>("rolls"); // 0: no roll
    QTest::addColumn<int>("first");        // -1: nobody
    QTest::newRow("nobody rolled") << QList<int>{0, 0, 0} << -1;
    QTest::newRow("highest wins") << QList<int>{3, 6, 2} << 1;
    QTest::newRow("a tie goes to the earlier seat") << QList<int>{4, 6, 6} << 1;
    QTest::newRow("only one rolled") << QList<int>{0, 0, 1} << 2;
}

void TestLobbyView::firstPlayerMark()
{
    QFETCH(QList<int>, rolls);
    QFETCH(int, first);
    QList<PlayerPtr> list;
    // A roll of 0 in the row becomes an empty dice value, meaning the seat has not rolled.
    for (int i = 0; i < rolls.size(); ++i)
        list.append(seat({.id = QStringLiteral("p%1").arg(i),
                          .dice = rolls[i] > 0 ? std::optional<int>(rolls[i]) : std::nullopt}));
    const std::optional<int> seatIndex = lobby_rules::firstPlayerSeat(list);
    QCOMPARE(seatIndex.value_or(-1), first);
    // The cards, built with a default viewer, must carry the mark on exactly the seat
    // firstPlayerSeat chose, and on no seat when it chose none.
    const QList<SeatCard> cards = lobby_rules::seatCards(*room(list), {});
    for (int i = 0; i < cards.size(); ++i)
        QCOMPARE(cards[i].firstPlayer, i == first);
}

void TestLobbyView::seatCardsForAViewer_data()
{
    QTest::addColumn<bool>("signedIn");
    QTest::addColumn<int>("relation"); // FriendRelation for every other account
    QTest::addColumn<bool>("friendCallback");
    QTest::addColumn<bool>("noteCallback");
    QTest::addColumn<bool>("amHost");
    // Seat by seat: p1 me (host), p2 another account, p3 a guest without account, p4 a bot,
    // p5 a second client of my own account.
    QTest::addColumn<QList<bool>>("friendButtons");
    QTest::addColumn<QList<bool>>("notes");
    QTest::addColumn<QList<bool>>("kicks");
    const int none = int(FriendRelation::None);
    const int friendOf = int(FriendRelation::Friend);
    QTest::newRow("signed out: no friend buttons, no notes")
        << false << none << false << false << true << QList<bool>{false, false, false, false, false}
        << QList<bool>{false, false, false, false, false} << QList<bool>{false, true, true, true, true};
    QTest::newRow("signed in, a stranger")
        << true << none << true << true << true << QList<bool>{false, true, false, false, false}
        << QList<bool>{false, false, false, false, false} << QList<bool>{false, true, true, true, true};
    QTest::newRow("signed in, a friend: the note too")
        << true << friendOf << true << true << false << QList<bool>{false, true, false, false, false}
        << QList<bool>{false, true, false, false, false} << QList<bool>{false, false, false, false, false};
    QTest::newRow("a friend but no note action")
        << true << friendOf << true << false << false << QList<bool>{false, true, false, false, false}
        << QList<bool>{false, false, false, false, false} << QList<bool>{false, false, false, false, false};
    QTest::newRow("no friend action: no button")
        << true << friendOf << false << true << false << QList<bool>{false, false, false, false, false}
        << QList<bool>{false, true, false, false, false} << QList<bool>{false, false, false, false, false};
}

void TestLobbyView::seatCardsForAViewer()
{
    QFETCH(bool, signedIn);
    QFETCH(int, relation);
    QFETCH(bool, friendCallback);
    QFETCH(bool, noteCallback);
    QFETCH(bool, amHost);
    QFETCH(QList<bool>, friendButtons);
    QFETCH(QList<bool>, notes);
    QFETCH(QList<bool>, kicks);
    // p1 is mine and carries no points; p2 carries 120; p3 has no account; p4 is a bot whose 50
    // must never show; p5 has my user id and no points.
    const RoomPtr r =
        room({seat({.id = "p1", .userId = QStringLiteral("me"), .host = amHost, .points = {}}),
              seat({.id = "p2", .userId = QStringLiteral("u2"), .points = 120}),
              seat({.id = "p3", .userId = std::nullopt}),
              seat({.id = "p4", .userId = QStringLiteral("bot-account"), .bot = true, .points = 50}),
              seat({.id = "p5", .userId = QStringLiteral("me")})});
    lobby_rules::SeatViewer viewer;
    viewer.me = r->players[0];
    // Signed out means no user id, no relation callback and no points of mine. The first row
    // expects that to suppress every friend button and note, whatever the callback flags say.
    viewer.myUserId = signedIn ? std::optional<QString>(QStringLiteral("me")) : std::nullopt;
    if (signedIn)
        viewer.friendRelationFor = [relation](const QString&) { return FriendRelation(relation); };
    viewer.hasFriendAction = friendCallback;
    viewer.hasComposeNote = noteCallback;
    viewer.myPoints = signedIn ? std::optional<int>(300) : std::nullopt;
    const QList<SeatCard> cards = lobby_rules::seatCards(*r, viewer);
    QCOMPARE(cards.size(), 5);
    for (int i = 0; i < 5; ++i) {
        QCOMPARE(cards[i].friendButton.has_value(), friendButtons[i]);
        QCOMPARE(cards[i].noteAction, notes[i]);
        QCOMPARE(cards[i].kick, kicks[i]);
    }
    QCOMPARE(cards[0].isMe, true);
    QCOMPARE(cards[0].role, amHost ? SeatRole::Host : SeatRole::Participant);
    QCOMPARE(cards[3].role, SeatRole::Bot);
    // My own seat shows my points when it carries none; a bot never shows points.
    QCOMPARE(cards[0].points, signedIn ? std::optional<int>(300) : std::nullopt);
    QCOMPARE(cards[1].points, std::optional<int>(120));
    QCOMPARE(cards[3].points, std::nullopt);
    QCOMPARE(cards[4].points, std::nullopt); // not my seat, though my account
}

// The rows bound the codes that may go into a link. 4 and 12 characters pass; 3 and 13 fail. Lower
// case, slashes, dot paths, query marks, spaces, full-width characters and the empty code all
// fail, and a failing code gives no invite link at all.
void TestLobbyView::roomCodeCheck_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<bool>("shareable");
    QTest::newRow("four") << "AB12" << true;
    QTest::newRow("twelve") << "ABCDEFGH1234" << true;
    QTest::newRow("three") << "AB1" << false;
    QTest::newRow("thirteen") << "ABCDEFGH12345" << false;
    QTest::newRow("lower case") << "abcd" << false;
    QTest::newRow("a slash") << "AB/CD" << false;
    QTest::newRow("a dot path") << "../AB" << false;
    QTest::newRow("query") << "ABCD?x=1" << false;
    QTest::newRow("space") << "AB CD" << false;
    QTest::newRow("full-width digits") << QString::fromUtf8("ＡＢ１２") << false;
    QTest::newRow("empty") << "" << false;
}

void TestLobbyView::roomCodeCheck()
{
    QFETCH(QString, code);
    QFETCH(bool, shareable);
    QCOMPARE(lobby_rules::inviteLink(kSite, code).has_value(), shareable);
}

// The link is the site's scheme, host and path, one slash, invite and the code. A trailing slash
// is not doubled, a path under the host is kept, and the query and fragment are dropped. A site
// that is not http or https, an empty site, or a bad code gives no link.
void TestLobbyView::inviteLink_data()
{
    QTest::addColumn<QString>("site");
    QTest::addColumn<QString>("code");
    QTest::addColumn<std::optional<QString>>("link");
    QTest::newRow("plain site") << "https://orvanta.example"
                                << "ABCD" << std::optional<QString>("https://orvanta.example/invite/ABCD");
    QTest::newRow("trailing slash") << "https://orvanta.example/"
                                    << "ABCD"
                                    << std::optional<QString>("https://orvanta.example/invite/ABCD");
    QTest::newRow("site under a path")
        << "http://host.example/game"
        << "Q1W2E3" << std::optional<QString>("http://host.example/game/invite/Q1W2E3");
    QTest::newRow("query and fragment dropped")
        << "https://orvanta.example/?a=1#top"
        << "ABCD" << std::optional<QString>("https://orvanta.example/invite/ABCD");
    QTest::newRow("not a web address") << "file:///etc"
                                       << "ABCD" << std::optional<QString>();
    QTest::newRow("no address") << ""
                                << "ABCD" << std::optional<QString>();
    QTest::newRow("bad code") << "https://orvanta.example"
                              << "AB<script>" << std::optional<QString>();
}

void TestLobbyView::inviteLink()
{
    QFETCH(QString, site);
    QFETCH(QString, code);
    QFETCH(std::optional<QString>, link);
    QCOMPARE(lobby_rules::inviteLink(QUrl(site), code), link);
}

void TestLobbyView::inviteTextPerLanguage_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("firstLine");
    QTest::newRow("ko") << "ko" << QString::fromUtf8("Orvanta 작전실로 초대합니다!");
    QTest::newRow("en") << "en"
                        << "Join me in Orvanta!";
    QTest::newRow("ja") << "ja" << QString::fromUtf8("Vendralの門で一緒に遊びましょう！");
    QTest::newRow("zh") << "zh" << QString::fromUtf8("来一起玩Vendral之门吧！");
}

// The invitation is exactly two lines: the greeting in the current language, then the link built
// from the example site and the code ZX81, which is the same in every language.
void TestLobbyView::inviteTextPerLanguage()
{
    QFETCH(QString, language);
    QFETCH(QString, firstLine);
    widgets_test::setLanguage(language);
    widgets_test::HostWindow window;
    LobbyView view(lobbyProps(room(seats(2), QStringLiteral("ZX81"))), &window);
    const std::optional<QString> text = view.invitationText();
    QVERIFY(text);
    const QStringList lines = text->split(QLatin1Char('\n'));
    QCOMPARE(lines.size(), 2);
    QCOMPARE(lines[0], firstLine);
    QCOMPARE(lines[1], QStringLiteral("https://orvanta.example/invite/ZX81"));
}

// The rows fix the message rule. A non-empty error wins and is flagged as an error. An empty error
// counts as none and gives way to the status. When neither has text there is no line.
void TestLobbyView::messageLine_data()
{
    QTest::addColumn<std::optional<QString>>("error");
    QTest::addColumn<std::optional<QString>>("info");
    QTest::addColumn<QString>("text"); // "" : no line
    QTest::addColumn<bool>("isError");
    QTest::newRow("nothing") << std::optional<QString>() << std::optional<QString>() << "" << false;
    QTest::newRow("status only") << std::optional<QString>() << std::optional<QString>("Adding bot…")
                                 << "Adding bot…" << false;
    QTest::newRow("error wins") << std::optional<QString>("Room is full")
                                << std::optional<QString>("Adding bot…") << "Room is full" << true;
    QTest::newRow("empty error gives way")
        << std::optional<QString>("") << std::optional<QString>("Ready") << "Ready" << false;
    QTest::newRow("both empty") << std::optional<QString>("") << std::optional<QString>("") << "" << false;
}

void TestLobbyView::messageLine()
{
    QFETCH(std::optional<QString>, error);
    QFETCH(std::optional<QString>, info);
    QFETCH(QString, text);
    QFETCH(bool, isError);
    const auto line = lobby_rules::messageLine(error, info);
    QCOMPARE(line.has_value(), !text.isEmpty());
    if (line) {
        QCOMPARE(line->text, text);
        QCOMPARE(line->isError, isError);
    }
}

// The side column takes 0.28 of the window's width, clamped between 280 and 380. So 1200 gives
// 336, 500 would give 140 and is raised to 280, and 1920 would give 537.6 and is cut to 380.
void TestLobbyView::sideColumnWidth_data()
{
    QTest::addColumn<double>("width");
    QTest::addColumn<double>("column");
    QTest::newRow("narrow window: at least 280") << 500.0 << 280.0;
    QTest::newRow("between") << 1200.0 << 336.0;
    QTest::newRow("wide window: at most 380") << 1920.0 << 380.0;
}

void TestLobbyView::sideColumnWidth()
{
    QFETCH(double, width);
    QFETCH(double, column);
    QCOMPARE(lobby_rules::sideColumnWidth(width), column);
}

// widest is the width the side column's content needs. The plain width from sideColumnWidth is
// raised to hold it and rounded up to whole pixels: 1024 gives 286.72, and widest 352.3 gives 353.
// It may pass 380 on a wide window, but not the width left beside two catalogue columns of 200 and
// four gaps of 12: 960 − 400 − 48 = 512. A window narrow enough to stack keeps the plain width.
void TestLobbyView::fittedSideColumn_data()
{
    QTest::addColumn<double>("width");
    QTest::addColumn<double>("widest");
    QTest::addColumn<double>("column");
    QTest::newRow("fits the plain width") << 1920.0 << 300.0 << 380.0;
    QTest::newRow("1024 at the large scale") << 1024.0 << 352.3 << 353.0;
    QTest::newRow("past 380 on a wide window") << 3840.0 << 420.0 << 420.0;
    // 960 spares 512 beside two catalogue columns of 200 and the gaps.
    QTest::newRow("no wider than the catalogue spares") << 960.0 << 700.0 << 512.0;
    QTest::newRow("stacked: the plain width") << 600.0 << 400.0 << 280.0;
}

void TestLobbyView::fittedSideColumn()
{
    QFETCH(double, width);
    QFETCH(double, widest);
    QFETCH(double, column);
    QCOMPARE(lobby_rules::fittedSideColumnWidth(width, widest), column);
    // The width is then used for a window 900 high with 500 of content. Whenever the columns sit
    // side by side, the side column must get exactly that width and neither catalogue column may
    // drop below its least width.
    const lobby_rules::LobbyColumns c = lobby_rules::lobbyColumns(QSizeF(width, 900), 500, 0, column);
    if (!c.stacked) {
        QCOMPARE(c.side.width(), column);
        QVERIFY(c.ability.width() >= lobby_rules::kMinCatalogueColumnWidth);
        QVERIFY(c.score.width() >= lobby_rules::kMinCatalogueColumnWidth);
    }
}

// All rects use a margin and gaps of 12. Side by side, every column is as tall as the area inside
// the margins. Stacked, the side column sits on top at its content's height, capped so the
// catalogue keeps room below, and the two catalogue columns split the width beneath it.
void TestLobbyView::columnsByWindow_data()
{
    QTest::addColumn<QSizeF>("area");
    QTest::addColumn<double>("content"); // the side column's natural height
    QTest::addColumn<bool>("stacked");
    QTest::addColumn<QRectF>("side");
    QTest::addColumn<QRectF>("ability");
    QTest::addColumn<QRectF>("score");
    // 1000 wide: side 280, the rest 672 shared.
    QTest::newRow("landscape: side by side")
        << QSizeF(1000, 700) << 500.0 << false << QRectF(12, 12, 280, 676) << QRectF(304, 12, 336, 676)
        << QRectF(652, 12, 336, 676);
    // Full HD: side 380, then (1920 − 24 − 380 − 24) / 2 = 746 for each catalogue column, starting
    // at 12 + 380 + 12 = 404 and 404 + 746 + 12 = 1162.
    QTest::newRow("full hd") << QSizeF(1920, 1080) << 900.0 << false << QRectF(12, 12, 380, 1056)
                             << QRectF(404, 12, 746, 1056) << QRectF(1162, 12, 746, 1056);
    // 700 wide: 186 per column would be slivers, so the panel goes on top.
    QTest::newRow("tablet portrait: panel on top")
        << QSizeF(700, 1000) << 500.0 << true << QRectF(12, 12, 676, 500) << QRectF(12, 524, 332, 464)
        << QRectF(356, 524, 332, 464);
    // 876 inside: the catalogue keeps 320 below a panel that would take more.
    QTest::newRow("phone portrait: a tall panel leaves the catalogue 320")
        << QSizeF(500, 900) << 800.0 << true << QRectF(12, 12, 476, 544) << QRectF(12, 568, 232, 320)
        << QRectF(256, 568, 232, 320);
    // The lobby panel and the public rooms together: shown whole, nothing cut.
    QTest::newRow("600x1000: panel and public rooms whole")
        << QSizeF(600, 1000) << 600.0 << true << QRectF(12, 12, 576, 600) << QRectF(12, 624, 282, 364)
        << QRectF(306, 624, 282, 364);
    // 500 high leaves 476 inside. The side column takes 261 of it, and the catalogue gets 476 −
    // 261 − 12 = 203, less than the 320 the phone row keeps.
    QTest::newRow("a low window: 55 %") << QSizeF(600, 500) << 800.0 << true << QRectF(12, 12, 576, 261)
                                        << QRectF(12, 285, 282, 203) << QRectF(306, 285, 282, 203);
}

void TestLobbyView::columnsByWindow()
{
    QFETCH(QSizeF, area);
    QFETCH(double, content);
    const lobby_rules::LobbyColumns c = lobby_rules::lobbyColumns(area, content);
    QTEST(c.stacked, "stacked");
    QTEST(c.side, "side");
    QTEST(c.ability, "ability");
    QTEST(c.score, "score");
}

// clearTop is how far a control over the side column's top corner reaches. The side column starts
// 12 below it (40 gives 52) and loses that much height: 720 − 52 − 12 = 656. The catalogue columns
// keep their top at 12. When stacked, the catalogue moves down with the column to 52 + 600 + 12 =
// 664 and still keeps 324 of height.
void TestLobbyView::sideColumnClearsAControlAtItsCorner_data()
{
    QTest::addColumn<QSizeF>("area");
    QTest::addColumn<double>("clearTop");
    QTest::addColumn<QRectF>("side");
    QTest::addColumn<QRectF>("ability");
    // The back button of 1280x720 reaches 40 down, that of 1920x1080 44.
    QTest::newRow("1280x720") << QSizeF(1280, 720) << 40.0 << QRectF(12, 52, 358.4, 656)
                              << QRectF(382.4, 12, 436, 696);
    QTest::newRow("1920x1080") << QSizeF(1920, 1080) << 44.0 << QRectF(12, 56, 380, 1012)
                               << QRectF(404, 12, 746, 1056);
    // Stacked: the catalogue follows the column down and keeps its least height.
    QTest::newRow("stacked, spectating")
        << QSizeF(600, 1000) << 40.0 << QRectF(12, 52, 576, 600) << QRectF(12, 664, 282, 324);
    QTest::newRow("no control over the corner")
        << QSizeF(1000, 700) << 0.0 << QRectF(12, 12, 280, 676) << QRectF(304, 12, 336, 676);
}

// The column's content is fixed at 600 here. The last check holds for every row, including a
// clearTop of 0, where the column starts at 12.
void TestLobbyView::sideColumnClearsAControlAtItsCorner()
{
    QFETCH(QSizeF, area);
    QFETCH(double, clearTop);
    const lobby_rules::LobbyColumns c = lobby_rules::lobbyColumns(area, 600, clearTop);
    QTEST(c.side, "side");
    QTEST(c.ability, "ability");
    QVERIFY(c.side.top() > clearTop);
}

// Each button is clicked once in a fixed order, so the list shows both that every callback fired
// and that each came from its own button. The two bot buttons pass normal and advanced to
// onAddBot.
void TestLobbyView::buttonsCallTheirCallbacks()
{
    widgets_test::HostWindow window(QSize(1000, 700));
    QStringList calls;
    LobbyViewProps props = lobbyProps(room(seats(2)));
    props.onShowRankings = [&] { calls << "rankings"; };
    props.onShowSettings = [&] { calls << "settings"; };
    props.onAddBot = [&](const QString& d) { calls << "bot:" + d; };
    props.onLeaveRoom = [&] { calls << "leave"; };
    LobbyView view(props, &window);
    view.resize(window.size());
    view.show();
    QTest::qWait(0);
    LobbyPanel* panel = view.panel();
    for (LobbyButton* b : {panel->rankingsButton(), panel->settingsButton(), panel->botNormalButton(),
                           panel->botAdvancedButton(), panel->leaveButton()}) {
        QVERIFY(b->isVisible());
        QTest::mouseClick(b, Qt::LeftButton, Qt::NoModifier, b->rect().center());
    }
    QCOMPARE(calls, QStringList({"rankings", "settings", "bot:normal", "bot:advanced", "leave"}));
}

// The first room is not ready, so the click on the inactive button is ignored. New props with
// everyone ready keep the same start button, still held in start across setProps, and its click
// now reaches onStartGame.
void TestLobbyView::startButtonOnlyWorksWhenEnabled()
{
    widgets_test::HostWindow window(QSize(1000, 700));
    int starts = 0;
    LobbyViewProps props = lobbyProps(room(seats(2, false)));
    props.onStartGame = [&] { ++starts; };
    LobbyView view(props, &window);
    view.resize(window.size());
    view.show();
    StartGameButton* start = view.panel()->startButton();
    QTest::mouseClick(start, Qt::LeftButton, Qt::NoModifier, start->rect().center());
    QCOMPARE(starts, 0);
    props.room = room(seats(2, true));
    props.me = props.room->players[0];
    view.setProps(props);
    QTest::mouseClick(start, Qt::LeftButton, Qt::NoModifier, start->rect().center());
    QCOMPARE(starts, 1);
    QCOMPARE(start->label(), QStringLiteral("Start Game"));
}

// relation is captured by reference, so the test can change what friendRelationFor reports without
// new props. The kick callback receives the seat id p3, while the friend and note callbacks
// receive the user id u2. The expected list has exactly three entries: the press on a Friend's
// disabled button and the avatar press before the friendship must add nothing.
void TestLobbyView::kickAndFriendAndNote()
{
    widgets_test::HostWindow window(QSize(1000, 700));
    QStringList calls;
    FriendRelation relation = FriendRelation::None;
    const RoomPtr r = room({seat({.id = "p1", .userId = QStringLiteral("me"), .host = true}),
                            seat({.id = "p2",
                                  .name = "Bo",
                                  .userId = QStringLiteral("u2"),
                                  .photo = QStringLiteral("https://img.example/bo.png")}),
                            seat({.id = "p3", .name = "Robo", .bot = true})});
    LobbyViewProps props = lobbyProps(r);
    props.myUserId = QStringLiteral("me");
    props.friendRelationFor = [&](const QString&) { return relation; };
    props.onFriendAction = [&](const QString& id, FriendRelation rel) {
        calls << QStringLiteral("friend:%1:%2").arg(id).arg(int(rel));
    };
    props.onComposeNote = [&](const QString& id, const QString& name, const std::optional<QString>& photo) {
        calls << QStringLiteral("note:%1:%2:%3").arg(id, name, photo.value_or("-"));
    };
    props.onKickPlayer = [&](const QString& id) { calls << "kick:" + id; };
    LobbyView view(props, &window);
    view.resize(window.size());
    view.show();
    QTest::qWait(0);
    const QList<LobbySeatCard*>& cards = view.panel()->seatCards();
    QCOMPARE(cards.size(), 3);
    QVERIFY(!cards[0]->kickButton()->isVisible()); // not my own seat
    QVERIFY(cards[2]->kickButton()->isVisible());  // bots can be removed too
    QTest::mouseClick(cards[2]->kickButton(), Qt::LeftButton, Qt::NoModifier,
                      cards[2]->kickButton()->rect().center());
    QVERIFY(!cards[2]->friendButton()->isVisible());

    // The relation changed after the build (my request was accepted meanwhile): the press
    // sends the relation of the moment of the press.
    LobbyFriendButton* friendButton = cards[1]->friendButton();
    QVERIFY(friendButton->isVisible());
    QCOMPARE(friendButton->relation(), FriendRelation::None);
    // The icon is the whole button: 24 square, without room around it.
    QCOMPARE(friendButton->size(), QSize(24, 24));
    // The button's size follows its scale: 24 at 1.0, and 24 × 1.35 = 32.4, rounded up to 33, at
    // the large scale.
    QCOMPARE(LobbyFriendButton(1.35, FriendRelation::None, {}).sizeHint(), QSize(33, 33));
    relation = FriendRelation::Incoming;
    // relation became Incoming after the cards were built, so the recorded friend entry carries
    // int(FriendRelation::Incoming), not the None the button still shows.
    QTest::mouseClick(friendButton, Qt::LeftButton, Qt::NoModifier, friendButton->rect().center());

    // No note while he is not a friend; once he is, the avatar opens one.
    QTest::mouseClick(cards[1]->avatar(), Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
    relation = FriendRelation::Friend;
    // setProps re-reads friendRelationFor, so the button now reflects a Friend, and the avatar
    // press opens a note with the seat's user id, name and photo.
    view.setProps(props);
    QVERIFY(!friendButton->isActive()); // a friend's button is shown disabled
    QTest::mouseClick(friendButton, Qt::LeftButton, Qt::NoModifier, friendButton->rect().center());
    QTest::mouseClick(cards[1]->avatar(), Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
    QCOMPARE(calls, QStringList({"kick:p3", "friend:u2:3", "note:u2:Bo:https://img.example/bo.png"}));
}

// The clipboard is cleared first so its text can only come from the share press. The copied text
// is the Korean greeting and the link on two lines, and the notice callback must be called exactly
// once with a non-empty message.
void TestLobbyView::shareCopiesTheInvitationAndTellsSo()
{
    widgets_test::setLanguage(QStringLiteral("ko"));
    widgets_test::HostWindow window(QSize(1000, 700));
    QStringList notices;
    LobbyViewProps props = lobbyProps(room(seats(2), QStringLiteral("KR2024")));
    props.onNotice = [&](const QString& message) { notices << message; };
    LobbyView view(props, &window);
    view.resize(window.size());
    view.show();
    QGuiApplication::clipboard()->clear();
    LobbyButton* share = view.panel()->shareButton();
    QVERIFY(share->isVisible());
    QTest::mouseClick(share, Qt::LeftButton, Qt::NoModifier, share->rect().center());
    QCOMPARE(QGuiApplication::clipboard()->text(),
             QString::fromUtf8("Orvanta 작전실로 초대합니다!\nhttps://orvanta.example/invite/KR2024"));
    QCOMPARE(notices.size(), 1);
    QVERIFY(!notices[0].isEmpty());

    // Without a notice callback the window's snackbar says it.
    props.onNotice = {};
    view.setProps(props);
    QTest::mouseClick(share, Qt::LeftButton, Qt::NoModifier, share->rect().center());
    // QTRY waits for the snackbar to show a message; it must be the same text the notice callback
    // received before.
    QTRY_VERIFY(SnackBarHost::of(&view)->current() != nullptr);
    QCOMPARE(SnackBarHost::of(&view)->current()->message(), notices[0]);
    SnackBarHost::of(&view)->clear();
}

// A code with a slash and dots fails the code check, so there is no link. The share button is
// hidden, invitationText is empty, and shareInvite returns a false value. The clipboard keeps the
// text placed there beforehand, and no notice is sent.
void TestLobbyView::noShareForACodeThatCannotGoIntoALink()
{
    widgets_test::HostWindow window(QSize(1000, 700));
    int notices = 0;
    LobbyViewProps props = lobbyProps(room(seats(2), QStringLiteral("ab/../x")));
    props.onNotice = [&](const QString&) { ++notices; };
    LobbyView view(props, &window);
    view.resize(window.size());
    view.show();
    QGuiApplication::clipboard()->setText(QStringLiteral("untouched"));
    QVERIFY(!view.panel()->shareButton()->isVisible());
    QVERIFY(!view.invitationText());
    QVERIFY(!view.shareInvite());
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("untouched"));
    QCOMPARE(notices, 0);
}

// The settings button follows whether onShowSettings is set, and setProps adds it later; the
// rankings button is shown regardless.
void TestLobbyView::settingsButtonOnlyWithItsCallback()
{
    widgets_test::HostWindow window(QSize(1000, 700));
    LobbyViewProps props = lobbyProps(room(seats(1)));
    props.onShowSettings = {};
    LobbyView view(props, &window);
    view.resize(window.size());
    view.show();
    QVERIFY(!view.panel()->settingsButton()->isVisible());
    QVERIFY(view.panel()->rankingsButton()->isVisible());
    props.onShowSettings = [] {};
    view.setProps(props);
    QVERIFY(view.panel()->settingsButton()->isVisible());
}

// The label follows the order the messageLine rows fix: error first, then status, and hidden once
// both are reset.
void TestLobbyView::errorLineWinsOverStatusLine()
{
    widgets_test::HostWindow window(QSize(1000, 700));
    LobbyViewProps props = lobbyProps(room(seats(1)));
    props.errorMessage = QStringLiteral("Only the host can start");
    props.infoMessage = QStringLiteral("Adding a bot");
    LobbyView view(props, &window);
    view.resize(window.size());
    view.show();
    QCOMPARE(view.panel()->messageLabel()->text(), QStringLiteral("Only the host can start"));
    QVERIFY(view.panel()->messageIsError());
    props.errorMessage.reset();
    view.setProps(props);
    QCOMPARE(view.panel()->messageLabel()->text(), QStringLiteral("Adding a bot"));
    QVERIFY(!view.panel()->messageIsError());
    props.infoMessage.reset();
    view.setProps(props);
    QVERIFY(!view.panel()->messageLabel()->isVisible());
}

// A name and an error message made of markup must come back verbatim, and every QLabel in the view
// must use plain text, so the markup shows as characters instead of being interpreted.
void TestLobbyView::namesAndCodesArePlainText()
{
    widgets_test::HostWindow window(QSize(1000, 700));
    const QString markup = QStringLiteral("<b>Eve</b><img src=x>");
    LobbyViewProps props = lobbyProps(room({seat({.id = "p1", .name = markup, .host = true})}));
    props.errorMessage = QStringLiteral("<a href='x'>click</a>");
    LobbyView view(props, &window);
    view.resize(window.size());
    view.show();
    // Every text of people or the server is drawn by plain-text labels: no rich-text label
    // anywhere in the lobby.
    for (QLabel* label : view.findChildren<QLabel*>())
        QVERIFY(label->textFormat() == Qt::PlainText);
    QCOMPARE(view.panel()->seatCards()[0]->nameText(), markup);
    QCOMPARE(view.panel()->messageLabel()->text(), QStringLiteral("<a href='x'>click</a>"));
}

// Each hostile name gives four rows, two ratios times two scales, tagged with the name's tag, the
// ratio and the scale.
void TestLobbyView::seatNamesStayInTheirBox_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<double>("ratio");
    QTest::addColumn<double>("scale");
    for (const hostile_names::Name& n : hostile_names::names())
        for (const double ratio : {1.0, 2.0})
            for (const double scale : {1.0, 1.35})
                QTest::newRow(qPrintable(
                    QStringLiteral("%1, ratio %2, scale %3").arg(QLatin1String(n.tag)).arg(ratio).arg(scale)))
                    << n.text << ratio << scale;
}

// Whatever a seat's name is made of, its ink stays on its line: the card's edge, the role and
// the points chip under it look as they do with a plain name.
void TestLobbyView::seatNamesStayInTheirBox()
{
    QFETCH(QString, name);
    QFETCH(double, ratio);
    QFETCH(double, scale);
    widgets_test::HostWindow window(QSize(420, 200));
    // Builds a fresh card for one name, 320 wide times the scale and as tall as it asks, with
    // points and a roll so the role line and chip are present, and returns its namePicture. The
    // short plain name gives the reference that the hostile one is compared against.
    const auto picture = [&](const QString& shown) {
        LobbySeatCard card(&window);
        SeatCard c;
        c.points = 120;
        c.roll = 5;
        card.setProps(
            {.player = seat({.id = "p2", .name = shown, .points = 120}), .card = c, .scale = scale});
        card.resize(int(320 * scale), card.sizeHint().height());
        card.show();
        QTest::qWait(0);
        return hostile_names::namePicture(&card, card.findChild<ElidedLabel*>(), ratio);
    };
    // An empty list passes; otherwise its lines become the failure message.
    const QStringList problems = hostile_names::nameInkOutside(
        picture(QStringLiteral("Bo")), picture(name), QStringLiteral("lobby-seat"), QTest::currentDataTag());
    QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QLatin1Char('\n'))));
}

// Only a web photo of a person is fetched. A file URL, a bare path, an empty photo and any photo
// on a bot seat must leave the provider unasked and the fallback icon in place.
void TestLobbyView::avatarFetchesOnlyWebPhotos_data()
{
    QTest::addColumn<QString>("photo");
    QTest::addColumn<bool>("bot");
    QTest::addColumn<bool>("photoShown");
    QTest::newRow("a web photo") << "https://img.example/a.png" << false << true;
    QTest::newRow("a local file from the server") << "file:///etc/passwd" << false << false;
    QTest::newRow("a bare path") << "/home/user/.ssh/id_rsa" << false << false;
    QTest::newRow("none") << "" << false << false;
    QTest::newRow("a bot's photo") << "https://img.example/bot.png" << true << false;
}

void TestLobbyView::avatarFetchesOnlyWebPhotos()
{
    QFETCH(QString, photo);
    QFETCH(bool, bot);
    QFETCH(bool, photoShown);
    QStringList asked;
    // The provider is replaced by one that records each requested address and returns an empty
    // image; grab forces a paint before the requests are counted.
    AvatarView::setPhotoProvider([&](const QString& url, QObject*, std::function<void()>) {
        asked << url;
        return QImage();
    });
    widgets_test::HostWindow window(QSize(200, 200));
    LobbyPlayerAvatar avatar({.player = seat({.id = "p1", .bot = bot, .photo = photo}), .scale = 1.0},
                             &window);
    avatar.show();
    QTest::qWait(0);
    avatar.grab();
    QCOMPARE(avatar.fallbackIcon() == 0, photoShown);
    QCOMPARE(!asked.isEmpty(), photoShown);
    // Reset because the installed lambda holds a reference to asked, a local of this test.
    AvatarView::setPhotoProvider({});
}

// A QPointer turns null when its widget is deleted, which is how the end of the test tells deleted
// views from kept ones. The view lives only in the inner block so that its destruction can be
// observed.
void TestLobbyView::hostViewsArePlacedAndHandedBack()
{
    widgets_test::HostWindow window(QSize(1200, 800));
    QPointer<QWidget> rooms = new QWidget;
    QPointer<QWidget> ability = new QWidget;
    QPointer<QWidget> score = new QWidget;
    {
        LobbyViewProps props = lobbyProps(room(seats(2)));
        props.publicRoomsSection = rooms;
        props.abilityColumn = ability;
        props.scoreColumn = score;
        LobbyView view(props, &window);
        view.resize(window.size());
        view.show();
        QTest::qWait(0);
        QVERIFY(view.isAncestorOf(rooms));
        QVERIFY(rooms->isVisible());
        // The rooms list sits below the lobby panel in the side column.
        QVERIFY(rooms->mapTo(&view, QPoint(0, 0)).y() > view.panel()->mapTo(&view, QPoint(0, 0)).y());
        // The two columns share what the side column leaves.
        const int side = int(lobby_rules::sideColumnWidth(1200));
        // At 1200 wide the side column is 336, so the ability column must start at 12 + 336 + 12 =
        // 360.
        QCOMPARE(ability->mapTo(&view, QPoint(0, 0)).x(), 12 + side + 12);
        QVERIFY(qAbs(ability->width() - score->width()) <= 1);

        // Taken away: handed back, not deleted.
        props.publicRoomsSection = nullptr;
        view.setProps(props);
        QVERIFY(rooms);
        // Given without a parent, it goes back with none.
        QVERIFY(rooms->parent() == nullptr);
        // Given again after being handed back, it is placed in the view once more; the last
        // setProps hands it back before the view goes.
        props.publicRoomsSection = rooms;
        view.setProps(props);
        QVERIFY(view.isAncestorOf(rooms));
        props.publicRoomsSection = nullptr;
        view.setProps(props);
    }
    // The lobby went: the views it still showed went with it; the one handed back earlier
    // stays the host's.
    QVERIFY(!ability && !score);
    QVERIFY(rooms);
    // The test owns the section after the hand-back, so it deletes it itself.
    delete rooms;
}

// Four ways the section can leave the lobby, each taken by one branch below; the fall-through path
// covers taken away.
void TestLobbyView::publicRoomsGoBackToTheirOwner_data()
{
    QTest::addColumn<QString>("when");
    QTest::newRow("taken away: back to its owner, and deleted with it") << "taken away";
    QTest::newRow("still shown: deleted with the lobby") << "lobby goes";
    QTest::newRow("its owner went meanwhile: deleted once taken away") << "owner goes";
    QTest::newRow("placed elsewhere meanwhile: left there") << "moved";
}

// The page makes one section for the lobby under itself and looks for it there: one handed back
// without a parent would be neither found again nor deleted, a new one made for every lobby.
void TestLobbyView::publicRoomsGoBackToTheirOwner()
{
    QFETCH(QString, when);
    widgets_test::HostWindow window(QSize(1200, 800));
    // The owner is a child of the window and names the section lobbyPublicRooms so that findChild
    // can locate it; the section starts hidden.
    auto* owner = new QWidget(&window);
    QPointer<QWidget> rooms = new PublicRoomsSection({}, owner);
    rooms->setObjectName(QStringLiteral("lobbyPublicRooms"));
    rooms->hide();
    LobbyViewProps props = lobbyProps(room(seats(2)));
    props.publicRoomsSection = rooms;
    auto* view = new LobbyView(props, &window);
    view->resize(window.size());
    view->show();
    QTest::qWait(0);
    QVERIFY(view->isAncestorOf(rooms));
    QVERIFY(rooms->isVisible());
    // While the lobby shows the section it is not the owner's child, so the owner's search finds
    // nothing.
    QCOMPARE(owner->findChild<PublicRoomsSection*>(QStringLiteral("lobbyPublicRooms")), nullptr);

    if (when == QLatin1String("lobby goes")) {
        // Deleting the lobby while it still shows the section deletes the section with it.
        delete view;
        QVERIFY(!rooms);
        return;
    }
    if (when == QLatin1String("moved")) {
        // The host shows it in another lobby (or anywhere else) before this one lets go.
        auto* elsewhere = new QWidget(&window);
        auto* column = new QVBoxLayout(elsewhere);
        // Adding the section to another layout reparents it before the lobby lets go. The setProps
        // after it must leave it in that layout at index 0.
        column->addWidget(rooms);
        props.publicRoomsSection = nullptr;
        view->setProps(props);
        QCOMPARE(rooms->parentWidget(), elsewhere);
        QCOMPARE(column->indexOf(rooms.data()), 0);
        return;
    }
    if (when == QLatin1String("owner goes")) {
        // The section is no longer the owner's child, so deleting the owner leaves it alive in the
        // lobby. Handed back with no owner left, it is hidden at once and deleted only afterwards,
        // hence the QTRY.
        delete owner;
        QVERIFY(rooms); // the lobby holds it
        props.publicRoomsSection = nullptr;
        view->setProps(props);
        QVERIFY(!rooms->isVisible());
        // Later: the view may be handed back from inside one of its own signals.
        QTRY_VERIFY(!rooms);
        return;
    }
    props.publicRoomsSection = nullptr;
    view->setProps(props);
    QVERIFY(rooms);
    // Taken away normally, it returns to the owner, hidden, where findChild finds it again under
    // its name.
    QCOMPARE(rooms->parentWidget(), owner);
    QVERIFY(!rooms->isVisible());
    QCOMPARE(owner->findChild<PublicRoomsSection*>(QStringLiteral("lobbyPublicRooms")), rooms.data());
    // Given again, as the page does for the next lobby: the same one, shown again.
    props.publicRoomsSection = rooms;
    view->setProps(props);
    QVERIFY(view->isAncestorOf(rooms));
    props.publicRoomsSection = nullptr;
    view->setProps(props);
    // After the last hand-back, deleting the view leaves the section with its owner, and deleting
    // the owner then deletes it.
    delete view;
    QCOMPARE(rooms->parentWidget(), owner);
    delete owner;
    QVERIFY(!rooms);
}

// The chip sits under the role in the narrow side column of a 1000 wide window, and beside it in
// the 1920 one. In both cases the chip is at least as wide as its hint, so the number is not cut.
void TestLobbyView::pointsChipKeepsItsNumber_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<bool>("below");
    QTest::newRow("narrow column: under the role") << 1000 << true;
    QTest::newRow("wide column: beside the role") << 1920 << false;
}

void TestLobbyView::pointsChipKeepsItsNumber()
{
    QFETCH(int, width);
    QFETCH(bool, below);
    widgets_test::HostWindow window(QSize(width, 700));
    LobbyViewProps props = lobbyProps(
        room({seat({.id = "p1", .host = true}),
              seat({.id = "p2", .name = "Bo", .userId = QStringLiteral("u2"), .dice = 6, .points = 12500})}));
    props.myUserId = QStringLiteral("me");
    props.friendRelationFor = [](const QString&) { return FriendRelation::None; };
    props.onFriendAction = [](const QString&, FriendRelation) {};
    LobbyView view(props, &window);
    view.resize(window.size());
    view.show();
    QTest::qWait(0);
    LobbySeatCard* card = view.panel()->seatCards()[1];
    // The points text is the number followed by a space and the unit suffix.
    QCOMPARE(card->pointsText(), QStringLiteral("12500 Ven"));
    QCOMPARE(card->pointsBelowRole(), below);
    auto* chip = card->findChild<LobbyChip*>();
    QVERIFY(chip && chip->width() >= chip->sizeHint().width());
}

// Changing props keeps the panel's widgets. The share button and the first seat card are the same
// objects after the room grows from two seats to four, and the first card survives when the room
// shrinks to one.
void TestLobbyView::stateSurvivesNewProps()
{
    widgets_test::HostWindow window(QSize(1000, 700));
    LobbyView view(lobbyProps(room(seats(2))), &window);
    view.resize(window.size());
    view.show();
    LobbyButton* share = view.panel()->shareButton();
    QPointer<LobbySeatCard> first = view.panel()->seatCards()[0];
    view.setProps(lobbyProps(room(seats(4))));
    QCOMPARE(view.panel()->seatCards().size(), 4);
    QCOMPARE(view.panel()->shareButton(), share);
    QVERIFY(first && view.panel()->seatCards()[0] == first); // kept, not rebuilt
    view.setProps(lobbyProps(room(seats(1))));
    QCOMPARE(view.panel()->seatCards().size(), 1);
    QVERIFY(first);
}

// Switching the language retranslates the start label and the role and trailing texts of a card
// already built, without new props and without replacing the card; the invitation's greeting
// follows too.
void TestLobbyView::followsTheLanguage()
{
    widgets_test::HostWindow window(QSize(1000, 700));
    LobbyView view(lobbyProps(room(seats(2))), &window);
    view.resize(window.size());
    view.show();
    QCOMPARE(view.panel()->startButton()->label(), QStringLiteral("Start Game"));
    QPointer<LobbySeatCard> card = view.panel()->seatCards()[1];
    widgets_test::setLanguage(QStringLiteral("ko"));
    QCOMPARE(view.panel()->startButton()->label(), QString::fromUtf8("게임 시작"));
    QCOMPARE(view.panel()->seatCards()[1]->roleText(), QString::fromUtf8("참가자"));
    QCOMPARE(view.panel()->seatCards()[1]->trailingText(), QString::fromUtf8("대기 중"));
    QVERIFY(card && view.panel()->seatCards()[1] == card);
    QVERIFY(view.invitationText()->startsWith(QString::fromUtf8("Orvanta 작전실로")));
}

// The VoiceControls widget is in the panel only while the props carry a controller. A seat's mic
// indicator changes with the controller's state without any setProps, so QTRY waits for it after
// initialize.
void TestLobbyView::voiceMarksFollowTheController()
{
    widgets_test::HostWindow window(QSize(1000, 700));
    VendralClient client; // never connects, as in the practice game
    VoiceController voice(client);
    LobbyViewProps props = lobbyProps(room(seats(2)));
    props.voiceController = &voice;
    LobbyView view(props, &window);
    view.resize(window.size());
    view.show();
    QTest::qWait(0);
    // The voice buttons sit in the header; no seat carries a mark before voice starts.
    QVERIFY(view.panel()->findChild<VoiceControls*>());
    QVERIFY(!view.panel()->seatCards()[0]->micIndicator()->isVisible());
    QVERIFY(!view.panel()->seatCards()[1]->micIndicator()->isVisible());
    // Voice started (muted): my seat shows a grey microphone at once; the other seat, with no
    // voice link, still none.
    voice.initialize();
    QTRY_VERIFY(view.panel()->seatCards()[0]->micIndicator()->isVisible());
    QVERIFY(!view.panel()->seatCards()[0]->micIndicator()->mark().active);
    QVERIFY(!view.panel()->seatCards()[1]->micIndicator()->isVisible());
    // A spectator's header button is told so.
    props.isSpectator = true;
    view.setProps(props);
    QVERIFY(view.panel()->findChild<VoiceControls*>()->isSpectator());
    // Without a controller the buttons go.
    props.voiceController = nullptr;
    view.setProps(props);
    QVERIFY(!view.panel()->findChild<VoiceControls*>());
}

// A window 420 high with five seats makes the side column taller than its view, so the scroll
// bar's range passes 100.
void TestLobbyView::sideColumnScrollsByDrag()
{
    widgets_test::HostWindow window(QSize(1000, 420));
    int leaves = 0;
    LobbyViewProps props = lobbyProps(room(seats(5)));
    props.onLeaveRoom = [&] { ++leaves; };
    LobbyView view(props, &window);
    view.resize(window.size());
    view.show();
    QTest::qWait(0);
    QScrollBar* bar = view.sideColumn()->verticalScrollBar();
    QVERIFY(bar->maximum() > 100);
    QCOMPARE(bar->value(), 0);
    // A drag that starts on a seat card moves the column up with the pointer.
    LobbySeatCard* card = view.panel()->seatCards()[2];
    const QPoint start = card->mapToGlobal(card->rect().center());
    // The card moves with the column: each point is where the pointer is on the screen.
    QTest::mousePress(card, Qt::LeftButton, Qt::NoModifier, card->mapFromGlobal(start));
    QTest::mouseMove(card, card->mapFromGlobal(start - QPoint(0, 10)));
    QTest::mouseMove(card, card->mapFromGlobal(start - QPoint(0, 80)));
    QTest::mouseRelease(card, Qt::LeftButton, Qt::NoModifier, card->mapFromGlobal(start - QPoint(0, 80)));
    // The column scrolled by the full 80 pixels the pointer moved.
    QCOMPARE(bar->value(), 80);
    // A tap on a button is still a tap.
    LobbyButton* leave = view.panel()->leaveButton();
    // A click without movement on the leave button calls onLeaveRoom once and leaves the scroll
    // position at 80.
    QTest::mouseClick(leave, Qt::LeftButton, Qt::NoModifier, leave->rect().center());
    QCOMPARE(leaves, 1);
    QCOMPARE(bar->value(), 80);
}

// Six window sizes, two languages and zero, one or three rooms give 36 rows of two seats. Four
// more rows add seats and rooms, or show the window at one size before resizing it.
void TestLobbyView::publicRoomsAreWholeAtTheColumnsEnd_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QString>("language");
    QTest::addColumn<int>("roomCount");
    QTest::addColumn<int>("seatCount");
    QTest::addColumn<QSize>("shownAt"); // the window's size before it takes `size`; empty: none
    for (const QSize size : {QSize(1024, 600), QSize(1280, 720), QSize(1000, 700), QSize(500, 900),
                             QSize(600, 1000), QSize(1366, 768)}) {
        for (const QString& language : {QStringLiteral("en"), QStringLiteral("ja")}) {
            for (const int rooms : {0, 1, 3}) {
                const QString name = QStringLiteral("%1x%2 %3 %4 rooms")
                                         .arg(size.width())
                                         .arg(size.height())
                                         .arg(language)
                                         .arg(rooms);
                QTest::newRow(qPrintable(name)) << size << language << rooms << 2 << QSize();
            }
        }
    }
    QTest::newRow("1024x600 en 5 seats 6 rooms") << QSize(1024, 600) << "en" << 6 << 5 << QSize();
    QTest::newRow("1920x1080 made 1024x600, 3 rooms")
        << QSize(1024, 600) << "en" << 3 << 2 << QSize(1920, 1080);
    QTest::newRow("1024x600 made 1280x720, 3 rooms")
        << QSize(1280, 720) << "ja" << 3 << 3 << QSize(1024, 600);
    QTest::newRow("600x1000 en 4 seats 2 rooms") << QSize(600, 1000) << "en" << 2 << 4 << QSize();
}

// Each row builds a lobby with a status line and a public rooms section that receives its rooms
// only after the first show. It checks that the side column scrolls instead of squeezing, and
// that, scrolled to its end, the section lies whole inside the column's visible part.
void TestLobbyView::publicRoomsAreWholeAtTheColumnsEnd()
{
    QFETCH(QSize, size);
    QFETCH(QString, language);
    QFETCH(int, roomCount);
    QFETCH(int, seatCount);
    QFETCH(QSize, shownAt);
    widgets_test::setLanguage(language);
    widgets_test::HostWindow window(shownAt.isEmpty() ? size : shownAt);
    PublicRoomsSection::Props rooms;
    for (int i = 0; i < roomCount; ++i) {
        rooms.rooms << QJsonObject{{"roomCode", QStringLiteral("ROOM%1").arg(i)},
                                   {"hostName", QStringLiteral("Host number %1").arg(i)},
                                   {"playerCount", 2},
                                   {"maxPlayers", 5},
                                   {"canJoin", i % 2 == 0},
                                   {"canSpectate", true},
                                   {"spectatorCount", 3}};
    }
    // The rooms arrive once the lobby shows, as they do from the page's poll.
    auto* section = new PublicRoomsSection({});
    LobbyViewProps props = lobbyProps(room(seats(seatCount)));
    props.publicRoomsSection = section;
    // The session's status line, as a fresh room shows it.
    props.infoMessage = QStringLiteral("Room created. Share the code with your friends to play together.");
    // The table's back button over the side column's corner, as the table places it on a
    // landscape window.
    props.topClearance = size.width() > size.height() ? 54 : 0;
    LobbyView view(props, &window);
    view.resize(window.size());
    view.show();
    QTest::qWait(20);
    // The rooms arrive 20 ms after the first show, so the column has to grow after its first
    // layout.
    section->setProps(rooms);
    QTest::qWait(20);
    // A non-empty shownAt first shows the window at that size, then resizes window and view
    // together, so the layout is also checked after a resize.
    if (!shownAt.isEmpty()) {
        window.resize(size);
        view.resize(size);
        QTest::qWait(20);
    }
    QScrollArea* side = view.sideColumn();
    // The column scrolls over its content rather than squeezing it.
    QVERIFY2(side->widget()->height() >= side->widget()->sizeHint().height(),
             qPrintable(QStringLiteral("the column's content is squeezed to %1 of %2")
                            .arg(side->widget()->height())
                            .arg(side->widget()->sizeHint().height())));
    // The column follows its content once the rooms arrived: as tall as the rule gives for
    // what it holds now (a stacked column grows to show the rooms' rows).
    const auto expected = [&] {
        return lobby_rules::lobbyColumns(QSizeF(view.size()), side->widget()->sizeHint().height(),
                                         props.topClearance, side->width())
            .side.toAlignedRect();
    };
    QTRY_COMPARE(side->geometry(), expected());
    // Scrolled to its end, so the section, which lies below the lobby panel in the column, is in
    // the viewport for the picture and the checks below.
    side->verticalScrollBar()->setValue(side->verticalScrollBar()->maximum());
    QTest::qWait(0);
    widgets_test::savePng(&window, QStringLiteral("table-lobby-rooms"),
                          QString::fromLatin1(QTest::currentDataTag()));
    // At the column's end the section lies whole inside the column's visible part, at the
    // height it asks for (its header, its rows or its empty line, and its foot).
    QVERIFY(section->isVisible());
    QVERIFY2(
        section->height() >= section->sizeHint().height(),
        qPrintable(
            QStringLiteral("squeezed to %1 of %2").arg(section->height()).arg(section->sizeHint().height())));
    // The rows' list is as tall as its rows; the empty line as tall as its text.
    QWidget* line = roomCount > 0 ? static_cast<QWidget*>(section->listView()) : nullptr;
    int lineHeight = roomCount > 0 ? section->listView()->minimumHeight() : 0;
    if (!line) {
        for (ElidedLabel* label : section->findChildren<ElidedLabel*>()) {
            if (label != section->titleLabel()) {
                line = label;
                lineHeight = label->sizeHint().height();
            }
        }
    }
    QVERIFY(line && line->isVisible() && lineHeight > 0);
    QVERIFY2(line->height() >= lineHeight,
             qPrintable(QStringLiteral("its line is %1 of %2 high").arg(line->height()).arg(lineHeight)));
    // The section's rect in viewport coordinates must lie inside the viewport, so no part of it is
    // cut off by the scroll area.
    const QRect shown(section->mapTo(side->viewport(), QPoint(0, 0)), section->size());
    QVERIFY2(side->viewport()->rect().contains(shown),
             qPrintable(QStringLiteral("the section at %1,%2 %3x%4 in a %5x%6 column")
                            .arg(shown.x())
                            .arg(shown.y())
                            .arg(shown.width())
                            .arg(shown.height())
                            .arg(side->viewport()->width())
                            .arg(side->viewport()->height())));
    // And the column itself lies inside the window.
    const QRect column(side->mapTo(&window, QPoint(0, 0)), side->size());
    QVERIFY(window.rect().contains(column));
}

// The rows cover languages, sizes from phone portrait to 3840×2160, hosts, guests and a spectator,
// with and without rolls. The scale is 1.35 whenever the shorter side is at least 900, so 1024×900
// and 960×900 use it while 1000×700 does not.
void TestLobbyView::gallery_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<int>("seatCount");
    QTest::addColumn<int>("meIndex"); // -1: spectator without a seat
    QTest::addColumn<bool>("rolled");
    QTest::newRow("en-1000x700-host-alone") << "en" << QSize(1000, 700) << 1 << 0 << false;
    QTest::newRow("en-1000x700-host-2") << "en" << QSize(1000, 700) << 2 << 0 << true;
    QTest::newRow("ko-1000x700-guest-2") << "ko" << QSize(1000, 700) << 2 << 1 << true;
    QTest::newRow("en-1920x1080-host-5") << "en" << QSize(1920, 1080) << 5 << 0 << true;
    QTest::newRow("ja-1920x1080-guest-5") << "ja" << QSize(1920, 1080) << 5 << 2 << true;
    QTest::newRow("zh-700x1000-spectator-3") << "zh" << QSize(700, 1000) << 3 << -1 << true;
    QTest::newRow("ko-500x900-host-5") << "ko" << QSize(500, 900) << 5 << 0 << false;
    // The large scale on windows whose 0.28 is narrow for the scaled texts.
    QTest::newRow("en-1024x900-host-2") << "en" << QSize(1024, 900) << 2 << 0 << true;
    QTest::newRow("ja-1024x900-host-2") << "ja" << QSize(1024, 900) << 2 << 0 << true;
    QTest::newRow("en-960x900-host-3") << "en" << QSize(960, 900) << 3 << 0 << false;
    QTest::newRow("ja-1024x1024-host-3") << "ja" << QSize(1024, 1024) << 3 << 0 << true;
    QTest::newRow("zh-3840x2160-host-2") << "zh" << QSize(3840, 2160) << 2 << 0 << true;
}

void TestLobbyView::gallery()
{
    QFETCH(QString, language);
    QFETCH(QSize, size);
    QFETCH(int, seatCount);
    QFETCH(int, meIndex);
    QFETCH(bool, rolled);
    widgets_test::setLanguage(language);
    QList<PlayerPtr> list;
    // Five names, so seatCount must stay at 5 or less; the second is long on purpose and is the
    // one text the checks below may cut.
    static const char* names[] = {"Ana", "Bo Very-Long-Name Lindqvist", "민수", "Robo", "Bolt"};
    for (int i = 0; i < seatCount; ++i) {
        // Seats 0 to 2 have accounts u1 to u3, and seats 3 and 4 are bots, always ready. Rolls
        // follow 1 + (5i mod 6), giving 1, 6, 5, 4, 3 for seats 0 to 4. Only seat 1 carries
        // points, 1250.
        list.append(
            seat({.id = QStringLiteral("p%1").arg(i + 1),
                  .name = QString::fromUtf8(names[i]),
                  .userId = i < 3 ? std::optional<QString>(QStringLiteral("u%1").arg(i + 1)) : std::nullopt,
                  .host = i == 0,
                  .bot = i >= 3,
                  .ready = rolled || i >= 3,
                  .dice = rolled ? std::optional<int>(1 + (i * 5) % 6) : std::nullopt,
                  .points = i == 1 ? std::optional<int>(1250) : std::nullopt}));
    }
    // A meIndex below 0 passes the spectator flag to room and gives lobbyProps a null me.
    const RoomPtr r = room(list, QStringLiteral("ORV42"), 5, meIndex < 0);
    widgets_test::HostWindow window(size);
    VendralClient client;
    VoiceController voice(client);
    voice.initialize(); // my seat carries its (muted) microphone
    LobbyViewProps props = lobbyProps(r, meIndex);
    props.voiceController = &voice;
    props.isSpectator = meIndex < 0;
    props.scale = qMin(size.width(), size.height()) >= 900 ? 1.35 : 1.0;
    props.myUserId =
        meIndex >= 0 ? std::optional<QString>(QStringLiteral("u%1").arg(meIndex + 1)) : std::nullopt;
    // Only u2 counts as a friend; every other account is a stranger.
    props.friendRelationFor = [](const QString& id) {
        return id == QLatin1String("u2") ? FriendRelation::Friend : FriendRelation::None;
    };
    props.onFriendAction = [](const QString&, FriendRelation) {};
    props.onComposeNote = [](const QString&, const QString&, const std::optional<QString>&) {};
    props.onShowSettings = [] {};
    props.myPoints = 480;
    props.infoMessage = QStringLiteral("Adding a bot…");
    // The rooms view here is a plain label with a least height of 120 and its own background, so
    // its place is visible in the picture.
    auto* rooms = new QLabel(QStringLiteral("public rooms"));
    rooms->setMinimumHeight(120);
    rooms->setStyleSheet(QStringLiteral("background: #cfe3d6; border-radius: 12px;"));
    auto* ability = new CharacterAbilityColumn;
    auto* score = new CharacterScoreColumn;
    props.publicRoomsSection = rooms;
    props.abilityColumn = ability;
    props.scoreColumn = score;
    auto* view = new LobbyView(props, &window);
    view->resize(size);
    view->show();
    QTest::qWait(20);
    const QString path = widgets_test::savePng(&window, QStringLiteral("table-lobby"),
                                               QString::fromLatin1(QTest::currentDataTag()));
    QVERIFY(QFile::exists(path));
    // The lobby lies over the table's backdrop, which shows between its panels; every control
    // lies inside the window, and no text is cut but the name made too long on purpose.
    const auto exempt = [](const QWidget* w) {
        return picture_checks::textOf(w) == QString::fromUtf8(names[1]);
    };
    const QString failed = picture_checks::failures(QString::fromLatin1(QTest::currentDataTag()),
                                                    picture_checks::outsideTheWindow(&window, exempt) +
                                                        picture_checks::cutTexts(&window, exempt));
    QVERIFY2(failed.isEmpty(), qPrintable(failed));
    // The lobby's painted buttons keep their labels whole too.
    for (LobbyButton* button : view->findChildren<LobbyButton*>()) {
        // Painted buttons are compared with their own size hint, allowing one pixel of slack.
        if (button->isVisible() && !button->label().isEmpty())
            QVERIFY2(button->width() + 1 >= button->sizeHint().width(),
                     qPrintable(QStringLiteral("'%1' is %2 wide, its label needs %3")
                                    .arg(button->label())
                                    .arg(button->width())
                                    .arg(button->sizeHint().width())));
    }
    // Deleting the view also deletes the rooms label and the two catalogue columns it holds, which
    // were created without parents.
    delete view; // the views it shows go with it
}

QTEST_MAIN(TestLobbyView)
#include "tst_lobby_view.moc"
