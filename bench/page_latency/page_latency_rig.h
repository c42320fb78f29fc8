#pragma once
// The real main page over the scripted game server (tests/peer/game_peer.js with its wire
// times on), as the tests' page rig starts it: the page is the window, its session connects
// as a guest's, the bench pushes the room states of a three-player game and reads what the
// server received.
// The server stamps its reads and writes with CLOCK_MONOTONIC (process.hrtime), the clock
// read here, so a time taken in one process can be subtracted from one taken in the other.

#include "app/vendral_page.h"
#include "models/game_models.h"
#include "platform/asset_files.h"
#include "platform/deep_link_source.h"
#include "services/session/vendral_client.h"
#include "support/assets_fixture.h"
#include "support/client_session_fixture.h"
#include "support/page_rig.h"
#include "support/room_maps.h"
#include "support/widgets_test_support.h"
#include "widgets/kit/modal_route_stack.h"
#include "widgets/table/game_panel.h"

#include <QApplication>
#include <QJsonArray>
#include <QJsonObject>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <time.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

namespace page_latency {

using room_maps::Room;
using room_maps::Seat;

inline qint64 monotonicNs()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return qint64(ts.tv_sec) * 1'000'000'000 + ts.tv_nsec;
}

// Turns the event loop as the program's own does, blocked in the system's wait until something
// arrives, until `done` holds or `timeoutMs` have passed. QTest::qWaitFor sleeps up to 10 ms
// between its passes without reading anything: a frame that lands in such a sleep waits for
// its end, and that wait would be counted as the page's.
inline bool waitUntil(const std::function<bool()>& done, int timeoutMs)
{
    if (done())
        return true;
    // Its expiry is an event too: the wait below ends for it at the latest.
    QTimer deadline;
    deadline.setSingleShot(true);
    deadline.setTimerType(Qt::PreciseTimer);
    deadline.start(timeoutMs);
    while (deadline.isActive()) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        if (done())
            return true;
    }
    return done();
}

inline double percentile(std::vector<double> values, double p)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const size_t index = std::min(values.size() - 1, size_t(p * double(values.size() - 1) + 0.5));
    return values[index];
}

inline void printFigures(const char* what, const std::vector<double>& ms)
{
    std::printf("%s: %zu samples, p50 %.3f ms, p90 %.3f ms, p99 %.3f ms, max %.3f ms\n", what, ms.size(),
                percentile(ms, 0.5), percentile(ms, 0.9), percentile(ms, 0.99), percentile(ms, 1.0));
}

// Calls `before` and `after` around every paint of `window` (its update request, to the
// widget or to its native window, outermost only).
class PaintWatchApplication : public QApplication {
public:
    using QApplication::QApplication;

    QWidget* window = nullptr;
    std::function<void()> before;
    std::function<void()> after;

    bool notify(QObject* receiver, QEvent* event) override
    {
        if (event->type() != QEvent::UpdateRequest || window == nullptr || m_depth > 0 ||
            (receiver != window && receiver != window->windowHandle()))
            return QApplication::notify(receiver, event);
        ++m_depth;
        if (before)
            before();
        const bool handled = QApplication::notify(receiver, event);
        if (after)
            after();
        --m_depth;
        return handled;
    }

private:
    int m_depth = 0;
};

// A three-player game as the server holds it: me ("p1", seat 0) and two others, the four
// market pearls, and fresh ids for everything dealt.
struct Game {
    Room room;
    QList<QPair<int, int>> market; // (id, value) of the four market pearls
    int nextId = 1000;

    static Game start(int currentSeat)
    {
        Game g;
        using room_maps::plain;
        const QJsonArray portalA{plain(31, "unicorn_01"), plain(32, "archmage_01")};
        const QJsonArray portalB{plain(41, "alchemist_01")};
        g.room.seats = {Seat{.id = "p1",
                             .name = "Ana",
                             .hand = {{10, 2}, {11, 5}, {12, 7}},
                             .portal = {plain(21, "bat-monkey_01")},
                             .activated = {plain(22, "bandana-scout_01")},
                             .score = 3},
                        Seat{.id = "p2", .name = "Bo", .handCount = 3, .portal = portalA, .score = 2},
                        Seat{.id = "p3", .name = "Cy", .handCount = 4, .portal = portalB, .score = 5}};
        g.room.market = QJsonArray{plain(51, "sage-of-dawn_01"), plain(52, "archmage_01")};
        g.market = {{100, 1}, {101, 4}, {102, 6}, {103, 8}};
        g.setTurn(currentSeat);
        return g;
    }

    void setTurn(int seat)
    {
        for (int i = 0; i < room.seats.size(); ++i)
            room.seats[i].current = i == seat;
        room.turn.currentIndex = seat;
        room.turn.playerId = room.seats[seat].id;
        room.turn.actionsLeft = 3;
    }

    int current() const { return room.turn.currentIndex; }

    void log(const char* key, const QString& name, const QString& value = {})
    {
        QJsonObject params{{"name", name}};
        if (!value.isEmpty())
            params.insert("val", value);
        room.log.prepend(QJsonObject{{"key", QLatin1String(key)}, {"params", params}});
    }

    // The current seat takes the market pearl in `slot`; the deck refills the slot. My own
    // hand keeps its four newest pearls (the others went to pay), another's at most five.
    void takePearl(int slot)
    {
        Seat& s = room.seats[current()];
        const QPair<int, int> taken = market[slot];
        market[slot] = {nextId++, (taken.second + 2) % 8 + 1};
        if (s.id == QLatin1String("p1")) {
            s.hand.append(taken);
            while (s.hand.size() > 4)
                s.hand.removeFirst();
        } else {
            s.handCount = s.handCount >= 5 ? 3 : s.handCount + 1;
        }
        log("logActionTakeDisplay", s.name, QString::number(taken.second));
    }

    // The current seat takes the first market character into its portal; a full portal
    // first activates its oldest card.
    void takeCharacter()
    {
        Seat& s = room.seats[current()];
        if (s.portal.size() >= 3) {
            s.activated.append(s.portal.first());
            s.portal.removeFirst();
            s.score += 3;
            log("logActionActivate", s.name, QStringLiteral("Sage of Dawn"));
        }
        static const char* const arts[] = {"unicorn_01", "archmage_01", "alchemist_01", "bat-monkey_01",
                                           "sage-of-dawn_01"};
        s.portal.append(room.market.first());
        const int id = nextId++;
        room.market[0] = room_maps::plain(id, arts[id % 5]);
        log("logActionTakeChar", s.name, QStringLiteral("Sage of Dawn"));
    }

    void spendAction() { --room.turn.actionsLeft; }

    QJsonObject mapFor(const QString& me, int mark) const
    {
        QJsonObject map = room_maps::mapAs(room, me);
        QJsonArray pearls;
        for (const auto& [id, value] : market)
            pearls.append(room_maps::pearl(id, value));
        map.insert("marketPearls", pearls);
        map.insert("pearlDeckCount", mark);
        map.insert("characterDeckCount", 20);
        // The fastest game speed: the client's pacing between states is shortest.
        map.insert("speedFactor", 0.4);
        return map;
    }
};

class Rig : public page_test::PageRig {
public:
    bool start(QSize size)
    {
        AssetFiles::setRootFolder(sourceAssetRoot());
        DeepLinkSource::instance().resetForTesting();
        widgets_test::setLanguage(QStringLiteral("en"));
        installAppFonts();
        if (!PageRig::start({.signedIn = false,
                             .connect = true,
                             .size = size,
                             .peer = QJsonObject{{"wireTimes", true}},
                             .connectTimeoutMs = 10000})) {
            std::printf("the game server or the session did not come up\n");
            return false;
        }
        return true;
    }

    // Sends the game's state as the server's next room state; the server's time of its
    // write (0 when it did not say).
    qint64 push(const Game& game)
    {
        ++mark;
        const QJsonObject map = game.mapFor(me, mark);
        peer.send(QJsonObject{{"cmd", "emit"}, {"name", "room:update"}, {"args", QJsonArray{map}}});
        if (!waitUntil([&] { return peer.has(QStringLiteral("sent")); }, 2000))
            return 0;
        const auto sent = peer.waitFor(QStringLiteral("sent"), 0);
        return sent ? sent->value("sentNs").toString().toLongLong() : 0;
    }

    bool sessionHas(int m) const
    {
        const RoomPtr& room = page->client().room();
        return room && room->pearlDeckCount == m;
    }

    GamePanel* table() const { return page->findChild<GamePanel*>(); }

    bool tableHas(int m) const
    {
        GamePanel* panel = table();
        return panel && panel->config().room && panel->config().room->pearlDeckCount == m;
    }

    // The table shows the last state pushed, and nothing on it moves, waits or covers it.
    bool settled() const
    {
        GamePanel* panel = table();
        if (!panel || !tableHas(mark) || ModalRouteStack::of(page.get())->depth() != 0)
            return false;
        const TableMarks& marks = panel->tableMarks();
        return !panel->banner() && !panel->displayBusy() && !panel->deckBusy() &&
               marks.hiddenMarketPearlSlots.isEmpty() && marks.hiddenMarketCharacterSlots.isEmpty() &&
               marks.hiddenHandPearlIds.isEmpty() && marks.hiddenPortalCardIds.isEmpty() &&
               marks.hiddenActivatedCardIds.isEmpty() && marks.incomingHandCounts.isEmpty();
    }

    int mark = 0;
};

// The environment of the program as the benches run it: offscreen, no sound device.
inline void prepareEnvironment()
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("SDL_AUDIODRIVER", "dummy");
    qputenv("QT_LOGGING_RULES", "qt.qpa.*=false");
}

} // namespace page_latency
