/*
 * Runs the page route check: a route page in a page rig is given recorded states one by one, and
 * each stop is compared with a new page that enters the room with that state alone. start creates
 * the shared clock first, then loads the recording twice, as recorded for fresh pages and with the
 * rig's id for the route page. step delivers and settles the route page; compare builds a fresh
 * page through freshPage, diffs the lines from describePage, and collects faults that passed
 * prints.
 */
#include "support/route_page_check.h"

#include "platform/asset_files.h"
#include "support/assets_fixture.h"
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

using route_games::RecordedGame;

namespace route_page {

namespace {

// `lines` with the lobby's status line showing `to` where it shows `from`.
QStringList withStatus(QStringList lines, const QString& from, const QString& to)
{
    // Example: a LobbyPanel line ending ": Successfully connected!", with that text as from, keeps
    // its prefix and ": " and ends with to instead.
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
        // The strip is moved back to page 0 with zero duration, and events are processed so the
        // move applies before the table is described; this keeps the strip's page out of the
        // comparison.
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
    // A missing or hidden badge shows as -1, so it differs from a visible badge with a count of 0.
    lines << QStringLiteral("unread badge: %1").arg(badge && badge->isVisibleTo(&page) ? badge->count() : -1);
    lines << QStringLiteral("drawer: %1")
                 .arg(page.isEndDrawerOpen() ? QStringLiteral("open") : QStringLiteral("closed"));
    if (page.isEndDrawerOpen()) {
        if (ChatPanel* chat = page.endDrawer()->findChild<ChatPanel*>()) {
            QScrollBar* bar = chat->list()->verticalScrollBar();
            // The scroll position reads "at its end" at the bottom, otherwise "at value of
            // maximum", so the route page and the fresh page must stop at the same place.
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
    // Clearing top drops these two dialogs from the name, and the line below also drops them from
    // the depth.
    if (topName == QLatin1String("GameResultDialog") || topName == QLatin1String("FinalRoundNotice"))
        top = nullptr;
    // Depth is reduced by one only when a result or final-round dialog was on top: depth 2 with
    // GameResultDialog on top gives "dialogs: 1". When no dialog is shown, topName is empty and
    // nothing is subtracted.
    lines << QStringLiteral("dialogs: %1%2")
                 .arg(page_test::dialogDepth(&page) - (top || topName.isEmpty() ? 0 : 1))
                 .arg(top ? QStringLiteral(" ") + QString::fromLatin1(top->metaObject()->className())
                          : QString());
    return lines;
}

} // namespace

widgets_test::ManualAnimationTime& time()
{
    // The static is created on the first call and lives until the process ends.
    static widgets_test::ManualAnimationTime t;
    return t;
}

bool PageRouteCheck::start()
{
    // Called first so the clock exists before the page or its services read it.
    time();
    AssetFiles::setRootFolder(sourceAssetRoot());
    if (!route_games::recordedGameFiles().contains(kGame))
        return false;
    // Loaded with the default viewer "me"; each fresh page renames only the state it enters with.
    m_recorded = route_games::loadRecordedGame(kGame);
    widgets_test::setLanguage(QStringLiteral("en"));
    rig = std::make_unique<page_test::PageRig>(page_test::PageStart{.size = QSize(1280, 800)});
    if (!rig->ok)
        return false;
    // Loaded a second time only after the rig is up, because the rig's id is needed to rename
    // "me".
    game = route_games::loadRecordedGame(kGame, rig->me);
    // A recording with 20 states or fewer fails start.
    return game.stateCount() > 20;
}

void PageRouteCheck::stop()
{
    m_freshPops.clear();
    rig.reset();
    widgets_test::setLanguage(QStringLiteral("en"));
}

bool PageRouteCheck::passed(QStringList faults) const
{
    if (faults.isEmpty() && m_freshPops.isEmpty())
        return true;
    // All fresh-page pops are reported as a single fault line that lists their states.
    if (!m_freshPops.isEmpty())
        faults << QStringLiteral("a fresh page entering the room pops its unread badge, at states %1")
                      .arg(m_freshPops.join(QStringLiteral(", ")));
    // Faults are printed in full through qInfo because a failure message is cut short.
    qInfo().noquote() << faults.join(QLatin1Char('\n'));
    return false;
}

void PageRouteCheck::send(const QString& id, const QString& name, const QJsonValue& payload)
{
    // Tells the peer to emit the event to the session with this id, with payload as its only
    // argument.
    rig->peer.send(QJsonObject{{"cmd", "emit"}, {"name", name}, {"args", QJsonArray{payload}}, {"id", id}});
}

bool PageRouteCheck::deliver(VendralClient& client, const QString& id, const RecordedGame& from, int after,
                             int state)
{
    // Each skipped state's side events are still sent, but not its room map: with after 3 and
    // state 6, eventsBefore[4], [5] and [6] go out, then only state 6.
    for (int s = after + 1; s <= state; ++s)
        for (const route_games::RecordedEvent& e : from.eventsBefore.at(s))
            send(id, e.name, e.payload);
    // The room pointer is kept so a change can be detected; the wait also ends when an update is
    // queued, and it returns false after kSlowMachineMs.
    const RoomPtr before = client.room();
    send(id, QStringLiteral("room:update"), from.states.at(state));
    return QTest::qWaitFor([&] { return client.room() != before || client.queuedRoomCount() > 0; },
                           page_test::kSlowMachineMs);
}

void PageRouteCheck::settle(VendralPage& page, PageLook& look, qint64 leastMs, qint64 stepMs)
{
    ManualClock& clock = time().clock;
    const qint64 start = clock.nowMs();
    // Quiet means the queue is idle, the badge is not popping, no animation is running, and the
    // table's marks are settled, with no flights, banner or dice left.
    const auto quiet = [&] {
        if (page.client().processingQueue() || (page.chatBadge() && page.chatBadge()->popping()))
            return false;
        const GamePanel* table = page.findChild<GamePanel*>();
        const auto* layer = table ? table->findChild<MotionLayer*>() : nullptr;
        return AnimationDriver::instance().runningCount() == 0 &&
               (!table || (table->tableMarks().settled() && (!layer || layer->itemCount() == 0) &&
                           !table->banner() && !table->diceValue()));
    };
    // The limit is counted on the manual clock, not in real time.
    while (clock.nowMs() - start < kSettleMs) {
        clock.advance(stepMs);
        QCoreApplication::processEvents();
        // The badge is checked after every step, so a step longer than the pop could miss it.
        if (page.chatBadge() && page.chatBadge()->popping())
            look.badgePopped = true;
        // The final-round notice closes by itself after 1.5 s: a stop is looked at after it.
        if (clock.nowMs() - start >= leastMs && quiet())
            break;
    }
    route_check::waitForPictures(page);
}

PageLook PageRouteCheck::lookAt(VendralPage& page, PageLook look)
{
    look.lines = describePage(page);
    // An empty status means the session has no info message.
    look.status = page.client().infoMessage().value_or(QString());
    return look;
}

PageLook PageRouteCheck::freshPage(int index, QSize size, bool drawerOpen)
{
    auto page = std::make_unique<VendralPage>();
    page->resize(size);
    page->show();
    PageLook look;
    // Every early return gives a look with no lines, which compare reports as a fresh page that
    // did not come up.
    if (!QTest::qWaitFor([&] { return !page->session().checkingSavedLogin(); }, page_test::kSlowMachineMs))
        return look;
    page->session().setUser(std::make_shared<SignedInUser>(
        QStringLiteral("Google"), QStringLiteral("u-1"), QStringLiteral("Ana"), std::nullopt, std::nullopt));
    auto task = page->client().connect(QStringLiteral("en"), QStringLiteral("Ana"), QStringLiteral("u-1"));
    Q_UNUSED(task);
    if (!QTest::qWaitFor([&] { return page->client().myPlayerId().has_value(); }, page_test::kSlowMachineMs))
        return look;
    const QString id = *page->client().myPlayerId();
    RecordedGame forPage = m_recorded;
    // m_recorded is copied, so renaming this state for the fresh page's id leaves the recording as
    // it was.
    forPage.states[index] = route_games::forViewer(forPage.states.at(index), id);
    // With after one below index, only this state's own events and the state itself are sent.
    if (!deliver(page->client(), id, forPage, index - 1, index))
        return look;
    settle(*page, look);
    if (drawerOpen) {
        page->openEndDrawer();
        // Opening the drawer settles into a separate look, so a pop during the opening is not
        // recorded as a pop on entering.
        PageLook opened;
        settle(*page, opened);
    }
    look = lookAt(*page, look);
    // Dialogs are dismissed before the page is destroyed, and pending events are processed before
    // the next page starts.
    ModalRouteStack::of(page.get())->dismissAll();
    page.reset();
    QCoreApplication::processEvents();
    return look;
}

void PageRouteCheck::compare(int state, const QString& how, const PageLook& got, QStringList& faults,
                             bool entering)
{
    // The fresh page takes the route page's size and drawer state, so the same parts are
    // described.
    const PageLook expected = freshPage(state, rig->page->size(), rig->page->isEndDrawerOpen());
    if (expected.lines.isEmpty()) {
        faults << QStringLiteral("state %1: the fresh page did not come up").arg(state);
        return;
    }
    // The session's word after its room was closed (see above).
    const VendralClient& client = rig->page->client();
    // The status is replaced only when the route page shows the room-closed text and the fresh
    // page shows the connected text.
    const QStringList expectedLines = got.status == client.text(QStringLiteral("roomClosed")) &&
                                              expected.status == client.text(QStringLiteral("connected"))
                                          ? withStatus(expected.lines, expected.status, got.status)
                                          : expected.lines;
    const QString difference = route_check::lineDifference(expectedLines, got.lines);
    if (!difference.isEmpty())
        faults << QStringLiteral("state %1 (%2): the page differs from a fresh one\n%3")
                      .arg(state)
                      .arg(how, difference);
    // A fresh page's pop is not a fault for this state; passed reports all such pops together.
    if (expected.badgePopped)
        m_freshPops << QString::number(state);
    // On the route page, a pop counts as a fault only when the room was entered again.
    if (entering && got.badgePopped)
        faults << QStringLiteral("state %1 (%2): the room entered again pops the unread badge")
                      .arg(state)
                      .arg(how);
}

PageLook PageRouteCheck::step(int after, int state, bool lookedAt)
{
    PageLook look;
    // A state that does not arrive only produces a warning; the stop is still settled and looked
    // at, so compare reports the difference.
    if (!deliver(rig->page->client(), rig->me, game, after, state))
        qWarning("route check: state %d did not reach the page", state);
    // Stops that are looked at settle for at least kLeastSettleMs in kStepMs steps; passing stops
    // have no minimum and use 1000 ms steps.
    if (lookedAt)
        settle(*rig->page, look);
    else
        settle(*rig->page, look, 0, kPassingStepMs);
    return lookAt(*rig->page, look);
}

} // namespace route_page
