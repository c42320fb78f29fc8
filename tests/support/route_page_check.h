#pragma once
// The page's route check: a whole recorded game (three seats, two people, chat lines) is sent by
// the scripted server to the real main page, which takes it as the program does: through its
// session client, the room-update queue and the page's listener. At each stop, once the queue is
// idle and the table settled, the page must show what a fresh page shows that enters the room
// with that state: the same table (see tests/widgets/table/tst_table_routes.cpp for what its
// lines hold), the same unread count on the chat button, the same chat rows and end when the
// drawer is open, the same voice state and the same dialogs. The routes are in
// tests/app/route/tst_route_equivalence.cpp and tst_route_changes.cpp.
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

#include "support/animation_test_support.h"
#include "support/page_rig.h"
#include "support/route_games.h"

#include <QString>
#include <QStringList>

#include <memory>

namespace route_page {

constexpr qint64 kSettleMs = 10000;
constexpr qint64 kLeastSettleMs = 2500;
constexpr qint64 kStepMs = 250; // shorter than the unread badge's pop
// A state on the way to a stop is only played out: nothing of it is looked at.
constexpr qint64 kPassingStepMs = 1000;
inline const QString kGame = QStringLiteral("game_3_seats");

// What a page showed for one stop.
struct PageLook {
    QStringList lines;
    bool badgePopped = false; // the unread badge popped while the stop settled
    QString status;           // the session's status line, which the lobby shows in green
};

// One clock for the whole run, made before anything reads it: the process-wide services the
// page starts on first use (the sound controller's keep-alive) keep their timers on it until
// the process ends.
widgets_test::ManualAnimationTime& time();

// The route's page at 1280x800 with its session in a room of the recorded game, and the fresh
// pages it is compared with.
class PageRouteCheck {
public:
    // False when the server, the page or the recording did not come up.
    bool start();
    void stop();

    // The server sends `name` with `payload` to the session with `id` (a fresh page's or the
    // route page's).
    void send(const QString& id, const QString& name, const QJsonValue& payload);
    // The events the recording has between the state the page shows and `state`, then that
    // state; true once the page's session has it.
    bool deliver(VendralClient& client, const QString& id, const route_games::RecordedGame& game, int after,
                 int state);
    // Runs the clock in steps of `stepMs` until the queue is idle and the table at rest (at most
    // kSettleMs, at least `leastMs`), looking at the badge on the way.
    void settle(VendralPage& page, PageLook& look, qint64 leastMs = kLeastSettleMs, qint64 stepMs = kStepMs);
    PageLook lookAt(VendralPage& page, PageLook look);
    // A page of its own that enters the room with state `index` alone (and opens its chat
    // drawer when the route's page has it open).
    PageLook freshPage(int index, QSize size, bool drawerOpen);
    // The route page at `state` against a fresh page given that state.
    void compare(int state, const QString& how, const PageLook& got, QStringList& faults, bool entering);
    // The route page is given `state` after `after` and settles; a stop that is not looked at
    // only until it is at rest, in longer steps of the clock.
    PageLook step(int after, int state, bool lookedAt = true);
    // Whether the route showed no fault; the faults are written out whole (a failure's message
    // is cut short), with the pops of the fresh pages gathered into one line.
    bool passed(QStringList faults) const;

    std::unique_ptr<page_test::PageRig> rig;
    route_games::RecordedGame game; // with the route page's id

private:
    route_games::RecordedGame m_recorded; // as recorded, for the fresh pages (each has an id of its own)
    QStringList m_freshPops;              // the states a fresh page entered with a pop of its badge
};

} // namespace route_page
