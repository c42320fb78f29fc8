// Every route to a room state shows the same page. A whole recorded game (three seats, two
// people, chat lines) is sent by the scripted server to the real main page, which takes it as
// the program does: through its session client, the room-update queue and the page's listener.
// The routes: every state in turn, the queue falling behind and jumping to the newest state,
// the room closed and entered again, the window resized and the language changed midway, the
// chat drawer opened midway. At each stop, once the queue is idle and the table settled, the
// page must show what a fresh page shows that enters the room with that state: the same table
// (see tests/widgets/table/tst_table_routes.cpp for what its lines hold), the same unread
// count on the chat button, the same chat rows and end when the drawer is open, the same voice
// state and the same dialogs.
//
// What depends on the route by design is named where it is left out:
// - the notice of an incoming chat line and the pop of the unread badge tell a new line: a page
//   that enters a room has none to tell, so on entering (a fresh page, a room entered again)
//   the badge must not pop, and on the way it may;
// - the table's flights, banners, dice and countdown, which the table's own check covers;
// - the page of the opponents strip on a narrow board, which follows the turn banner;
// - the game's result and the final round's notice, which tell an edge the page saw (the
//   result stays until the player answers it);
// - the public rooms beside the lobby, which come from the web service at its own time;
// - the lobby's green status line after the room was closed and entered again: it is the
//   session's last word, and the session keeps "The room was closed. Returning to the lobby."
//   until another event sets a status (entering a room sets none), where a fresh page, which
//   made its own connection, shows "Successfully connected!". That line must show the session's
//   word: the route's page the closing text where the fresh page shows the connected one.

#include "platform/asset_files.h"
#include "support/animation_test_support.h"
#include "support/assets_fixture.h"
#include "support/page_rig.h"
#include "support/route_games.h"
#include "support/route_snapshot.h"
#include "support/widgets_test_support.h"
#include "widgets/social/animated_chat_badge.h"
#include "widgets/social/chat_messages_model.h"
#include "widgets/social/chat_panel.h"
#include "widgets/table/game_panel.h"
#include "widgets/table/motion/motion_layer.h"
#include "widgets/table/narrow_board.h"
#include "widgets/table/opponents_strip.h"

#include <QListView>
#include <QScrollBar>
#include <QtTest>

#include <memory>

using route_games::RecordedGame;

namespace {

constexpr qint64 kSettleMs = 10000;
constexpr qint64 kLeastSettleMs = 2500;
constexpr qint64 kStepMs = 250; // shorter than the unread badge's pop
// A state on the way to a stop is only played out: nothing of it is looked at.
constexpr qint64 kPassingStepMs = 1000;
const QString kGame = QStringLiteral("game_3_seats");

// What a page showed for one stop.
struct PageLook {
    QStringList lines;
    bool badgePopped = false; // the unread badge popped while the stop settled
    QString status;           // the session's status line, which the lobby shows in green
};

// `lines` with the lobby's status line showing `to` where it shows `from`.
QStringList withStatus(QStringList lines, const QString& from, const QString& to)
{
    const QString shown = QStringLiteral(": ") + from;
    for (QString& line : lines)
        if (line.endsWith(shown) && line.contains(QLatin1String("/LobbyPanel/")))
            line = line.left(line.size() - from.size()) + to;
    return lines;
}

QStringList describePage(VendralPage& page)
{
    QStringList lines;
    GamePanel* table = page.findChild<GamePanel*>();
    if (table) {
        if (NarrowBoard* narrow = table->narrowBoardShown() ? table->narrowBoard() : nullptr;
            narrow && narrow->strip() && narrow->strip()->page() != 0) {
            narrow->strip()->animateToPage(0, 0, QEasingCurve::Linear);
            QCoreApplication::processEvents();
        }
        // The public rooms beside the lobby come from the web service at its own time.
        lines << route_check::describeTable(*table, {QStringLiteral("lobbyPublicRooms")});
    } else {
        lines << QStringLiteral("no table");
    }
    AnimatedChatBadge* badge = page.chatBadge();
    lines << QStringLiteral("unread badge: %1").arg(badge && badge->isVisibleTo(&page) ? badge->count() : -1);
    lines << QStringLiteral("drawer: %1")
                 .arg(page.isEndDrawerOpen() ? QStringLiteral("open") : QStringLiteral("closed"));
    if (page.isEndDrawerOpen()) {
        if (ChatPanel* chat = page.endDrawer()->findChild<ChatPanel*>()) {
            QScrollBar* bar = chat->list()->verticalScrollBar();
            lines << QStringLiteral("chat: %1 rows, %2")
                         .arg(chat->model()->rowCount())
                         .arg(bar->value() == bar->maximum()
                                  ? QStringLiteral("at its end")
                                  : QStringLiteral("at %1 of %2").arg(bar->value()).arg(bar->maximum()));
        }
    }
    VoiceController& voice = page.voice();
    lines << QStringLiteral("voice: initialized %1, muted %2, asking %3, someone talking %4")
                 .arg(voice.initialized())
                 .arg(voice.muted())
                 .arg(voice.requestPending())
                 .arg(voice.anyRemoteTalking());
    QWidget* top = page_test::topDialogContent(&page);
    // The game's result and the final round's notice tell an edge the page saw; the result
    // waits for the player's answer, which a page that entered later never had to give.
    const QString topName = top ? QString::fromLatin1(top->metaObject()->className()) : QString();
    if (topName == QLatin1String("GameResultDialog") || topName == QLatin1String("FinalRoundNotice"))
        top = nullptr;
    lines << QStringLiteral("dialogs: %1%2")
                 .arg(page_test::dialogDepth(&page) - (top || topName.isEmpty() ? 0 : 1))
                 .arg(top ? QStringLiteral(" ") + QString::fromLatin1(top->metaObject()->className())
                          : QString());
    return lines;
}

} // namespace

class RouteEquivalenceTest : public QObject {
    Q_OBJECT

    // One clock for the whole run, made before anything reads it: the process-wide services the
    // page starts on first use (the sound controller's keep-alive) keep their timers on it until
    // the process ends.
    static widgets_test::ManualAnimationTime& time()
    {
        static widgets_test::ManualAnimationTime t;
        return t;
    }
    std::unique_ptr<page_test::PageRig> m_rig;
    RecordedGame m_game;     // with the route page's id
    RecordedGame m_recorded; // as recorded, for the fresh pages (each has an id of its own)
    QStringList m_freshPops; // the states a fresh page entered with a pop of its badge

    // The faults of a route, with the pops of the fresh pages gathered into one line.
    QString report(QStringList faults) const
    {
        if (!m_freshPops.isEmpty())
            faults << QStringLiteral("a fresh page entering the room pops its unread badge, at states %1")
                          .arg(m_freshPops.join(QStringLiteral(", ")));
        return faults.join(QLatin1Char('\n'));
    }

    // The other page (a fresh one) or the route's, by its session's id.
    void send(const QString& id, const QString& name, const QJsonValue& payload)
    {
        m_rig->peer.send(
            QJsonObject{{"cmd", "emit"}, {"name", name}, {"args", QJsonArray{payload}}, {"id", id}});
    }

    // The events the recording has between the state the page shows and `state`, then that
    // state; true once the page's session has it.
    bool deliver(VendralClient& client, const QString& id, const RecordedGame& game, int after, int state)
    {
        for (int s = after + 1; s <= state; ++s)
            for (const route_games::RecordedEvent& e : game.eventsBefore.at(s))
                send(id, e.name, e.payload);
        const RoomPtr before = client.room();
        send(id, QStringLiteral("room:update"), game.states.at(state));
        return QTest::qWaitFor([&] { return client.room() != before || client.queuedRoomCount() > 0; },
                               page_test::kSlowMachineMs);
    }

    // Runs the clock in steps of `stepMs` until the queue is idle and the table at rest (at most
    // kSettleMs, at least `leastMs`), looking at the badge on the way.
    void settle(VendralPage& page, PageLook& look, qint64 leastMs = kLeastSettleMs, qint64 stepMs = kStepMs)
    {
        ManualClock& clock = time().clock;
        const qint64 start = clock.nowMs();
        const auto quiet = [&] {
            if (page.client().processingQueue() || (page.chatBadge() && page.chatBadge()->popping()))
                return false;
            const GamePanel* table = page.findChild<GamePanel*>();
            const auto* layer = table ? table->findChild<MotionLayer*>() : nullptr;
            return AnimationDriver::instance().runningCount() == 0 &&
                   (!table || (table->tableMarks().settled() && (!layer || layer->itemCount() == 0) &&
                               !table->banner() && !table->diceValue()));
        };
        while (clock.nowMs() - start < kSettleMs) {
            clock.advance(stepMs);
            QCoreApplication::processEvents();
            if (page.chatBadge() && page.chatBadge()->popping())
                look.badgePopped = true;
            // The final-round notice closes by itself after 1.5 s: a stop is looked at after it.
            if (clock.nowMs() - start >= leastMs && quiet())
                break;
        }
        route_check::waitForPictures(page);
    }

    PageLook lookAt(VendralPage& page, PageLook look)
    {
        look.lines = describePage(page);
        look.status = page.client().infoMessage().value_or(QString());
        return look;
    }

    // A page of its own that enters the room with state `index` alone (and opens its chat drawer
    // when the route's page has it open).
    PageLook freshPage(int index, QSize size, bool drawerOpen)
    {
        auto page = std::make_unique<VendralPage>();
        page->resize(size);
        page->show();
        PageLook look;
        if (!QTest::qWaitFor([&] { return !page->session().checkingSavedLogin(); },
                             page_test::kSlowMachineMs))
            return look;
        page->session().setUser(std::make_shared<SignedInUser>(QStringLiteral("Google"),
                                                               QStringLiteral("u-1"), QStringLiteral("Ana"),
                                                               std::nullopt, std::nullopt));
        auto task =
            page->client().connect(QStringLiteral("en"), QStringLiteral("Ana"), QStringLiteral("u-1"));
        Q_UNUSED(task);
        if (!QTest::qWaitFor([&] { return page->client().myPlayerId().has_value(); },
                             page_test::kSlowMachineMs))
            return look;
        const QString id = *page->client().myPlayerId();
        RecordedGame game = m_recorded;
        game.states[index] = route_games::forViewer(game.states.at(index), id);
        if (!deliver(page->client(), id, game, index - 1, index))
            return look;
        settle(*page, look);
        if (drawerOpen) {
            page->openEndDrawer();
            PageLook opened;
            settle(*page, opened);
        }
        look = lookAt(*page, look);
        ModalRouteStack::of(page.get())->dismissAll();
        page.reset();
        QCoreApplication::processEvents();
        return look;
    }

    // The route page at `state` against a fresh page given that state.
    void compare(int state, const QString& how, const PageLook& got, QStringList& faults, bool entering)
    {
        const PageLook expected = freshPage(state, m_rig->page->size(), m_rig->page->isEndDrawerOpen());
        if (expected.lines.isEmpty()) {
            faults << QStringLiteral("state %1: the fresh page did not come up").arg(state);
            return;
        }
        // The session's word after its room was closed (see above).
        const VendralClient& client = m_rig->page->client();
        const QStringList expectedLines = got.status == client.text(QStringLiteral("roomClosed")) &&
                                                  expected.status == client.text(QStringLiteral("connected"))
                                              ? withStatus(expected.lines, expected.status, got.status)
                                              : expected.lines;
        const QString difference = route_check::lineDifference(expectedLines, got.lines);
        if (!difference.isEmpty())
            faults << QStringLiteral("state %1 (%2): the page differs from a fresh one\n%3")
                          .arg(state)
                          .arg(how, difference);
        if (expected.badgePopped)
            m_freshPops << QString::number(state);
        if (entering && got.badgePopped)
            faults << QStringLiteral("state %1 (%2): the room entered again pops the unread badge")
                          .arg(state)
                          .arg(how);
    }

    // The route page is given `state` after `after` and settles; a stop that is not looked at
    // only until it is at rest, in longer steps of the clock.
    PageLook step(int after, int state, bool lookedAt = true)
    {
        PageLook look;
        if (!deliver(m_rig->page->client(), m_rig->me, m_game, after, state))
            qWarning("route check: state %d did not reach the page", state);
        if (lookedAt)
            settle(*m_rig->page, look);
        else
            settle(*m_rig->page, look, 0, kPassingStepMs);
        return lookAt(*m_rig->page, look);
    }

private slots:
    void initTestCase()
    {
        time();
        AssetFiles::setRootFolder(sourceAssetRoot());
        QVERIFY(route_games::recordedGameFiles().contains(kGame));
        m_recorded = route_games::loadRecordedGame(kGame);
    }
    void init()
    {
        widgets_test::setLanguage(QStringLiteral("en"));
        m_rig = std::make_unique<page_test::PageRig>(page_test::PageStart{.size = QSize(1280, 800)});
        QVERIFY(m_rig->ok);
        m_game = route_games::loadRecordedGame(kGame, m_rig->me);
        QVERIFY(m_game.stateCount() > 20);
    }
    void cleanup()
    {
        m_freshPops.clear();
        m_rig.reset();
        widgets_test::setLanguage(QStringLiteral("en"));
    }

    // Every state in turn, looked at every few states and at the phases' edges; the drawer is
    // opened midway.
    void everyStateInTurn()
    {
        QStringList faults;
        const int n = m_game.stateCount();
        const int openAt = n / 2;
        for (int i = 0; i < n; ++i) {
            if (i == openAt) {
                m_rig->page->openEndDrawer();
                QCoreApplication::processEvents();
            }
            const bool finished = RoomState::fromMap(m_game.states.at(i), m_rig->me)->isFinished();
            const bool lookedAt = i == 0 || i == n - 1 || i == openAt || finished || i % 12 == 0;
            const PageLook got = step(i - 1, i, lookedAt);
            if (lookedAt)
                compare(i, QStringLiteral("stepped"), got, faults, i == 0);
        }
        if (!faults.isEmpty() || !m_freshPops.isEmpty())
            qInfo().noquote() << report(faults); // whole: a failure's message is cut short
        QVERIFY2(faults.isEmpty() && m_freshPops.isEmpty(), "the routes differ (above)");
    }

    // The queue falls behind (sixteen states waiting) and a state that comes then makes it go
    // to the newest: the page must show that state as a fresh page does.
    void theQueueJumpsToTheNewest()
    {
        QStringList faults;
        VendralClient& client = m_rig->page->client();
        int shown = -1;
        const int n = m_game.stateCount();
        for (int start : {0, n / 3, (2 * n) / 3}) {
            for (int i = shown + 1; i <= start; ++i) {
                step(shown, i, false);
                shown = i;
            }
            if (start + 19 >= n)
                break;
            // Seventeen at once: one is applied, sixteen wait, and the queue is behind.
            for (int i = start + 1; i <= start + 17; ++i) {
                for (const route_games::RecordedEvent& e : m_game.eventsBefore.at(i))
                    send(m_rig->me, e.name, e.payload);
                send(m_rig->me, QStringLiteral("room:update"), m_game.states.at(i));
            }
            QVERIFY(
                QTest::qWaitFor([&] { return client.queuedRoomCount() >= 16; }, page_test::kSlowMachineMs));
            time().clock.advance(200);
            QCoreApplication::processEvents();
            // Two more while it is behind.
            for (int i = start + 18; i <= start + 19; ++i) {
                for (const route_games::RecordedEvent& e : m_game.eventsBefore.at(i))
                    send(m_rig->me, e.name, e.payload);
                send(m_rig->me, QStringLiteral("room:update"), m_game.states.at(i));
            }
            const int newest = start + 19;
            PageLook look;
            QVERIFY(QTest::qWaitFor(
                [&] {
                    time().clock.advance(kStepMs);
                    QCoreApplication::processEvents();
                    return client.room() && client.queuedRoomCount() == 0 &&
                           client.room()->log.size() ==
                               RoomState::fromMap(m_game.states.at(newest), m_rig->me)->log.size();
                },
                page_test::kSlowMachineMs));
            const bool jumped = client.roomJumpedTo();
            settle(*m_rig->page, look);
            look = lookAt(*m_rig->page, look);
            QVERIFY2(jumped, "the queue showed every state instead of jumping to the newest");
            compare(newest, QStringLiteral("the queue jumped to it"), look, faults, false);
            shown = newest;
        }
        if (!faults.isEmpty() || !m_freshPops.isEmpty())
            qInfo().noquote() << report(faults); // whole: a failure's message is cut short
        QVERIFY2(faults.isEmpty() && m_freshPops.isEmpty(), "the routes differ (above)");
    }

    // The room closes and the page enters it again with a later state; once in the lobby, once
    // in the game, once at its end.
    void leftAndEnteredAgain()
    {
        QStringList faults;
        const int n = m_game.stateCount();
        int shown = -1;
        for (int leaveAt : {4, n / 2, n - 4}) {
            for (int i = shown + 1; i <= leaveAt; ++i) {
                step(shown, i, false);
                shown = i;
            }
            send(m_rig->me, QStringLiteral("room:update"), QJsonValue::Null);
            QVERIFY(
                QTest::qWaitFor([&] { return !m_rig->page->client().room(); }, page_test::kSlowMachineMs));
            PageLook home;
            settle(*m_rig->page, home);
            const int back = leaveAt + 2;
            const PageLook got = step(back - 1, back);
            compare(back, QStringLiteral("the room entered again"), got, faults, true);
            shown = back;
            const PageLook later = step(shown, shown + 1);
            shown++;
            compare(shown, QStringLiteral("stepped after entering again"), later, faults, false);
        }
        if (!faults.isEmpty() || !m_freshPops.isEmpty())
            qInfo().noquote() << report(faults); // whole: a failure's message is cut short
        QVERIFY2(faults.isEmpty() && m_freshPops.isEmpty(), "the routes differ (above)");
    }

    // The window changes its size class and the language changes while the game goes on.
    void resizedAndLanguageChangedMidway()
    {
        QStringList faults;
        const int n = m_game.stateCount();
        const QList<std::pair<int, QSize>> sizes = {{n / 4, QSize(700, 1000)}, {n / 2, QSize(1920, 1080)}};
        const QList<std::pair<int, QString>> codes = {{n / 3, QStringLiteral("ko")},
                                                      {(2 * n) / 3, QStringLiteral("ja")}};
        for (int i = 0; i < n; ++i) {
            bool changed = false;
            for (const auto& [at, size] : sizes)
                if (at == i) {
                    m_rig->page->resize(size);
                    changed = true;
                }
            for (const auto& [at, code] : codes)
                if (at == i) {
                    widgets_test::setLanguage(code);
                    changed = true;
                }
            QCoreApplication::processEvents();
            const PageLook got = step(i - 1, i, changed || i == n - 1);
            if (changed || i == n - 1)
                compare(i, QStringLiteral("stepped, after a change of size or language"), got, faults, false);
        }
        if (!faults.isEmpty() || !m_freshPops.isEmpty())
            qInfo().noquote() << report(faults); // whole: a failure's message is cut short
        QVERIFY2(faults.isEmpty() && m_freshPops.isEmpty(), "the routes differ (above)");
    }
};

QTEST_MAIN(RouteEquivalenceTest)
#include "tst_route_equivalence.moc"
