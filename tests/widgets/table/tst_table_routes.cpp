// Every route to a room state shows the same table. Whole games recorded from the scripted game
// server (2, 3 and 5 seats, two of them people, with chat lines) are given to the real game
// table by different routes: every state in order, states skipped at random, jumps that play
// no difference, the room left and entered again, the window resized across its size classes,
// the language changed midway. At each stop, once every animation has ended and the clock has
// run past every flight, the table must show and be about to do what a fresh table given that
// state alone shows and does: the same views in the same places with the same counters, cards,
// stacks, names, marks and buttons, nothing hidden or in flight, and the same requests of the
// lobby's automation; and the same picture, at every stop of the route through every state and,
// on the other routes, at the stops where the route turns off that one (a jump, the room
// entered again, a resize, a change of language) and the two after each, and at every fourth.
//
// The backdrop under the table is the plain felt, without the table's art: a table made for a
// state lays its own layers on it and makes it again, and blurring the art for each of the
// thousand tables made here would be most of the check's time. Which picture a backdrop shows
// (its size, a stand-in while one is made, the layers on it) is what a route can change, and
// the felt shows it as the art does.
//
// What depends on the route by design, and is checked against its own rule instead:
// - the flights, their sounds, score badges and activation replays: a jump plays none, and a
//   fresh table has none to play;
// - the turn countdown: it runs from the change of turn or actions that the table saw (a fresh
//   table shows none until the next one), so it is checked against that rule on every route,
//   with what it sends when it runs out;
// - the turn banner and the dice that show a change (the game's start, the turn passing, my
//   start roll): a fresh table saw no change; a table that jumps must show what a table that
//   took the same two states as a plain step shows;
// - a jump into another round in which the same player is on turn again: the states between
//   are unknown, and whole turns of the others passed in them, so the table takes it as his
//   turn coming back to him (his banner, a countdown from 30 s), never as his old turn running
//   on with a countdown that is stale by whole turns. Its banners are checked against a table
//   that took the turn's coming back as a plain step (from the last state between in which
//   another player was on turn), and its countdown against that rule;
// - the page of the opponents strip on a narrow board, which follows the turn banner.

#include "app/page_rules.h"
#include "logic/room_log_difference.h"
#include "platform/asset_files.h"
#include "services/settings/game_speed.h"
#include "support/animation_test_support.h"
#include "support/assets_fixture.h"
#include "support/route_games.h"
#include "support/route_plans.h"
#include "support/route_snapshot.h"
#include "support/widgets_test_support.h"
#include "widgets/kit/table_background.h"
#include "widgets/table/game_panel.h"
#include "widgets/table/motion/room_difference_planner.h"
#include "widgets/table/narrow_board.h"
#include "widgets/table/opponents_strip.h"
#include "widgets/table/table_lifecycle_rules.h"

#include <QElapsedTimer>
#include <QtTest>

#include <memory>

using namespace route_plans;
using route_games::RecordedGame;

Q_DECLARE_METATYPE(route_plans::Route)

namespace {

// Longer than the longest difference of one step of the recorded games with its banner and
// dice after it, and than the rolling dice's guard: every stop is looked at after this much
// time (a reference that plays a longer difference runs that much longer).
constexpr qint64 kSettleMs = 10000;

const QSize kWide(1024, 640);
const QList<QSize> kSizes = {kWide, QSize(700, 1000), QSize(360, 740), QSize(1600, 900)};
const QStringList kLanguages = {QStringLiteral("en"), QStringLiteral("ko"), QStringLiteral("ja")};
constexpr int kPictureEvery = 4; // off the route through every state

// The stops whose picture is compared (see above).
QList<bool> pictureStops(const route_plans::Route& route)
{
    const bool everyState = route.name == QLatin1String("every state");
    QList<bool> chosen;
    int sinceTurn = 1000;
    for (int k = 0; k < route.stops.size(); ++k) {
        const route_plans::Stop& stop = route.stops.at(k);
        const bool turnsOff = stop.jumped || stop.rejoin || stop.resize || stop.language;
        sinceTurn = turnsOff ? 0 : sinceTurn + 1;
        chosen << (everyState || k == 0 || k == route.stops.size() - 1 || sinceTurn <= 2 ||
                   k % kPictureEvery == 0);
    }
    return chosen;
}

// What a table showed of a change while it settled, and what it asked its host for.
struct Seen {
    QStringList banners;  // each banner's name, once per showing
    QStringList dice;     // "roll N" for my start roll, "join" for another player's join number
    QStringList requests; // the lobby automation's and the countdown's callbacks, in order

    void look(const GamePanel& panel, const PlayerPtr& me)
    {
        const QString banner = panel.banner() ? panel.banner()->name : QString();
        if (!banner.isEmpty() && banner != m_lastBanner)
            banners << banner;
        m_lastBanner = banner;
        const int dice = panel.diceValue().value_or(0);
        if (dice > 0 && dice != m_lastDice)
            dice_(dice, me);
        m_lastDice = dice;
    }
    void dice_(int value, const PlayerPtr& me)
    {
        dice << (me && me->diceRoll == value ? QStringLiteral("roll %1").arg(value) : QStringLiteral("join"));
    }
    QStringList lobbyRequests() const
    {
        QStringList out;
        for (const QString& r : requests)
            if (r == QLatin1String("roll") || r == QLatin1String("ready"))
                out << r;
        return out;
    }
    QStringList countdownRequests() const
    {
        QStringList out;
        for (const QString& r : requests)
            if (r != QLatin1String("roll") && r != QLatin1String("ready"))
                out << r;
        return out;
    }

private:
    QString m_lastBanner;
    int m_lastDice = 0;
};

// One table in a window of its own, configured as the main page configures it for a player.
class TableRig {
public:
    TableRig(QSize size, BroadcastStream<QJsonObject>& payments)
        : m_window(std::make_unique<widgets_test::HostWindow>(size)), m_payments(payments)
    {
    }

    // The table is given `room` after `before` (none: the table is made with it).
    void give(const RoomPtr& room, const RoomPtr& before, bool jumped)
    {
        GamePanelConfig config = configFor(room, before, jumped);
        if (!panel) {
            panel = new GamePanel(std::move(config), m_window.get());
            panel->setGeometry(m_window->rect());
            panel->show();
        } else {
            panel->setConfig(std::move(config));
        }
        QCoreApplication::processEvents();
    }
    void resize(QSize size)
    {
        m_window->resize(size);
        if (panel)
            panel->setGeometry(m_window->rect());
        QCoreApplication::processEvents();
    }
    QSize size() const { return m_window->size(); }
    QWidget& window() { return *m_window; }

    GamePanel* panel = nullptr;
    Seen seen;

private:
    GamePanelConfig configFor(const RoomPtr& room, const RoomPtr& before, bool jumped)
    {
        GamePanelConfig c;
        c.room = room;
        c.logDifference = roomLogDifference(before, room);
        c.jumpedTo = jumped;
        c.me = tableLocalSeat(*room);
        c.isSpectator = room->isSpectator;
        c.noTurnTimer = tableNoTurnTimer(*room);
        c.activationPearlsStream = &m_payments;
        c.onRollDice = [this] { seen.requests << QStringLiteral("roll"); };
        c.onToggleReady = [this](bool) { seen.requests << QStringLiteral("ready"); };
        c.onPassAction = [this] { seen.requests << QStringLiteral("pass"); };
        c.onEndTurn = [this] { seen.requests << QStringLiteral("end turn"); };
        c.onResolveEndOfTurnPrompt = [this] { seen.requests << QStringLiteral("resolve"); };
        c.onLeaveRoom = [] {};
        c.playSound = [](SoundEffect) {};
        return c;
    }

    std::unique_ptr<widgets_test::HostWindow> m_window;
    BroadcastStream<QJsonObject>& m_payments;
};

// What a settled table shows, for the comparison. The picture is kept as its hash (the
// references of a whole game would otherwise hold hundreds of megabytes); a stop whose picture
// differs makes its reference again to save both.
struct Settled {
    QStringList lines;
    QImage picture;
    std::optional<size_t> pictureHash; // none when the picture was not taken
    Seen seen;
};

size_t hashOf(const QImage& picture)
{
    return qHashBits(picture.constBits(), size_t(picture.sizeInBytes()));
}

QString countdownText(bool running, int seconds, const QString& expiry)
{
    return running ? QStringLiteral("running, %1 s, then %2").arg(seconds).arg(expiry)
                   : QStringLiteral("idle, %1 s").arg(seconds);
}

QString expiryText(CountdownExpiry e)
{
    switch (e) {
    case CountdownExpiry::PassAction:
        return QStringLiteral("pass");
    case CountdownExpiry::EndTurn:
        return QStringLiteral("end turn");
    case CountdownExpiry::Resolve:
        return QStringLiteral("resolve");
    case CountdownExpiry::Nothing:
        break;
    }
    return QStringLiteral("nothing");
}

} // namespace

class TableRoutesTest : public QObject {
    Q_OBJECT

    std::unique_ptr<widgets_test::ManualAnimationTime> m_time;
    QHash<QString, RecordedGame> m_games;
    QHash<QString, Settled> m_fresh; // by game, state, size and language
    QObject m_streamOwner;
    BroadcastStream<QJsonObject> m_payments{&m_streamOwner};

    const RecordedGame& game(const QString& file)
    {
        if (!m_games.contains(file))
            m_games.insert(file, route_games::loadRecordedGame(file));
        return m_games[file];
    }

    void deliver(const RecordedGame& g, int after, int upTo)
    {
        for (int s = after + 1; s <= upTo; ++s)
            for (const route_games::RecordedEvent& e : g.eventsBefore.at(s))
                if (e.name == QLatin1String("activation:pearls-used"))
                    m_payments.add(e.payload);
        QCoreApplication::processEvents();
    }

    // Runs the clock for one stop (`forMs`), from one due callback to the next, looking at the
    // table as the state arrives and after every callback: nothing the table shows changes
    // between two of them.
    void settle(TableRig& rig, const PlayerPtr& me, CountdownModel* model = nullptr,
                QStringList* expected = nullptr, const RoomPtr& room = {}, qint64 forMs = kSettleMs)
    {
        ManualClock& clock = m_time->clock;
        const qint64 end = clock.nowMs() + forMs;
        if (rig.panel)
            rig.seen.look(*rig.panel, me);
        while (clock.nowMs() < end) {
            const qint64 next = clock.msUntilNext();
            clock.advance(next < 0 ? end - clock.nowMs() : std::clamp<qint64>(next, 1, end - clock.nowMs()));
            QCoreApplication::processEvents();
            if (rig.panel)
                rig.seen.look(*rig.panel, me);
            if (model) {
                model->advanceTo(clock.nowMs());
                if (model->expired) {
                    model->expired = false;
                    *expected << expiryText(countdownExpiry(*room, tableLocalSeat(*room), true));
                }
            }
        }
    }

    // How long the table takes to play the difference from `before` to `room` as a step.
    static qint64 playedFor(const RoomPtr& before, const RoomPtr& room)
    {
        RoomDifference difference;
        difference.oldRoom = before;
        difference.newRoom = room;
        if (const PlayerPtr me = tableLocalSeat(*room))
            difference.myId = me->id;
        difference.spectating = room->isSpectator;
        qint64 last = 0;
        for (const TimedMotionStep& step : planRoomDifference(difference).steps)
            last = std::max(last, step.atMs);
        return last;
    }

    Settled settledOf(TableRig& rig, bool withPicture)
    {
        route_check::waitForPictures(rig.window());
        // The strip of a narrow board is paged to the player whose turn it became; it is looked
        // at from its first page, as a fresh table shows it.
        if (NarrowBoard* narrow = rig.panel->narrowBoardShown() ? rig.panel->narrowBoard() : nullptr;
            narrow && narrow->strip() && narrow->strip()->page() != 0) {
            narrow->strip()->animateToPage(0, 0, QEasingCurve::Linear);
            QCoreApplication::processEvents();
        }
        Settled s;
        s.lines = route_check::describeTable(*rig.panel);
        if (withPicture) {
            s.picture = route_check::pictureOf(rig.window());
            s.pictureHash = hashOf(s.picture);
        }
        s.seen = rig.seen;
        return s;
    }

    // A fresh table given state `index` alone, settled; kept with the hash of its picture
    // (`hashed`) or without it, and with the picture itself only when it is asked for (`picture`).
    Settled fresh(const RecordedGame& g, int index, QSize size, const QString& language, bool hashed,
                  bool picture = false)
    {
        const QString key = QStringLiteral("%1/%2/%3x%4/%5")
                                .arg(g.file)
                                .arg(index)
                                .arg(size.width())
                                .arg(size.height())
                                .arg(language);
        const auto kept = m_fresh.constFind(key);
        if (kept == m_fresh.constEnd() || picture || (hashed && !kept->pictureHash)) {
            widgets_test::setLanguage(language);
            TableRig rig(size, m_payments);
            const RoomPtr room = g.room(index, QStringLiteral("me"));
            rig.give(room, {}, false);
            settle(rig, tableLocalSeat(*room));
            Settled made = settledOf(rig, hashed || picture);
            if (picture)
                return made;
            made.picture = QImage();
            m_fresh.insert(key, made);
        }
        return m_fresh.value(key);
    }

    // A fresh table given `before`, settled, then `index` as a plain step, settled: what it
    // showed of the change (banners, dice) is what a jump from `before` must show. A jump that brings the
    // same player's turn back in another round is the turn coming back to him: the reference takes that as a
    // step, from the last state between in which another player was on turn.
    Seen oneStep(const RecordedGame& g, int before, int index, QSize size, const QString& language)
    {
        widgets_test::setLanguage(language);
        TableRig rig(size, m_payments);
        RoomPtr shown = g.room(before, QStringLiteral("me"));
        rig.give(shown, {}, false);
        settle(rig, tableLocalSeat(*shown));
        const RoomPtr room = g.room(index, QStringLiteral("me"));
        int from = before;
        int between = index - 1;
        while (between > before &&
               g.room(between, QStringLiteral("me"))->turn->playerId == room->turn->playerId)
            --between;
        if (jumpBringsTheTurnBack(shown, room) && between > before) {
            deliver(g, from, between);
            const RoomPtr other = g.room(between, QStringLiteral("me"));
            rig.give(other, shown, false);
            settle(rig, tableLocalSeat(*other), nullptr, nullptr, {}, playedFor(shown, other) + kSettleMs);
            shown = other;
            from = between;
        }
        rig.seen = {};
        deliver(g, from, index);
        rig.give(room, shown, false);
        settle(rig, tableLocalSeat(*room), nullptr, nullptr, {}, playedFor(shown, room) + kSettleMs);
        return rig.seen;
    }

private slots:
    void initTestCase()
    {
        AssetFiles::setRootFolder(sourceAssetRoot());
        TableBackground::setImageSource([] { return QImage(); });
        QVERIFY(!route_games::recordedGameFiles().isEmpty());
    }
    void init()
    {
        m_time = std::make_unique<widgets_test::ManualAnimationTime>();
        AnimationDriver::instance().setInstant(true);
        GameSpeed::resetForTesting();
        GameSpeed::setRoomSpeedActive(true);
        GameSpeed::setRoom(0.4);
        widgets_test::setLanguage(kLanguages.first());
    }
    void cleanup()
    {
        m_time.reset();
        widgets_test::setLanguage(QStringLiteral("en"));
    }
    void cleanupTestCase() { TableBackground::setImageSource({}); }

    void everyRouteShowsWhatAFreshTableShows_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<Route>("route");
        for (const QString& file : route_games::recordedGameFiles()) {
            const RecordedGame& g = game(file);
            const GameShape shape = shapeOf(g);
            const int n = g.stateCount();
            QList<Route> routes = {everyState(QStringLiteral("every state"), n),
                                   randomGaps(QStringLiteral("states skipped, seed 7"), n, 7, false),
                                   randomGaps(QStringLiteral("states skipped, seed 31"), n, 31, false),
                                   randomGaps(QStringLiteral("jumps, seed 11"), n, 11, true),
                                   randomGaps(QStringLiteral("jumps, seed 53"), n, 53, true),
                                   phaseJumps(shape),
                                   leaveAndRejoin(shape),
                                   resizes(n, kSizes),
                                   languages(n, kLanguages)};
            for (const Route& route : routes)
                QTest::addRow("%s: %s", qPrintable(file), qPrintable(route.name)) << file << route;
        }
    }

    void everyRouteShowsWhatAFreshTableShows()
    {
        QFETCH(QString, file);
        QFETCH(Route, route);
        const RecordedGame& g = game(file);
        QVERIFY(g.stateCount() > 0);

        QStringList faults;
        QHash<QString, int> faultCounts;
        QSet<int> faultyStops;
        const auto fault = [&](const Stop& stop, int from, const QString& field, const QString& what) {
            faultCounts[field]++;
            faultyStops.insert(stop.state);
            if (faultCounts[field] <= 3)
                faults << QStringLiteral("state %1 (%2 %3): %4\n%5")
                              .arg(stop.state)
                              .arg(from < 0      ? QStringLiteral("made with it")
                                   : stop.jumped ? QStringLiteral("jumped from")
                                                 : QStringLiteral("stepped from"))
                              .arg(from < 0 ? QString() : QString::number(from))
                              .arg(field, what);
        };

        // What every stop is compared with is made first, while no table of the route runs on
        // the clock.
        QList<QSize> sizes;
        QStringList languages;
        QList<Settled> expectations; // copies: the cache moves its entries as it grows
        QList<std::optional<Seen>> steps;
        const QList<bool> pictured = pictureStops(route);
        {
            QSize size = kWide;
            QString language = kLanguages.first();
            int previous = -1;
            for (int k = 0; k < route.stops.size(); ++k) {
                const Stop& stop = route.stops.at(k);
                size = stop.resize.value_or(size);
                language = stop.language.value_or(language);
                sizes << size;
                languages << language;
                expectations << fresh(g, stop.state, size, language, pictured.at(k));
                if (stop.rejoin)
                    previous = -1;
                steps << (stop.jumped && previous >= 0
                              ? std::optional<Seen>(oneStep(g, previous, stop.state, size, language))
                              : std::nullopt);
                previous = stop.state;
            }
        }

        struct HeldPicture {
            Stop stop;
            int from;
            QSize size;
            QString language;
            QImage got;
        };
        QList<HeldPicture> pictures;
        std::unique_ptr<TableRig> rig;
        CountdownModel model;
        RoomPtr shown;
        int shownIndex = -1;
        for (int k = 0; k < route.stops.size(); ++k) {
            const Stop& stop = route.stops.at(k);
            const QSize size = sizes.at(k);
            const Settled& expected = expectations.at(k);
            const std::optional<Seen>& stepped = steps.at(k);
            widgets_test::setLanguage(languages.at(k));

            if (!rig || stop.rejoin) {
                rig.reset(); // the room is gone with its table
                rig = std::make_unique<TableRig>(size, m_payments);
                model = CountdownModel{};
                shown.reset();
                shownIndex = -1;
            }
            if (rig->size() != size)
                rig->resize(size);
            rig->seen = {};
            deliver(g, shownIndex, stop.state);
            const RoomPtr room = g.room(stop.state, QStringLiteral("me"));
            const PlayerPtr me = tableLocalSeat(*room);
            rig->give(room, shown, stop.jumped);
            model.shown(shown, room, !tableNoTurnTimer(*room), m_time->clock.nowMs(), stop.jumped);

            const auto checkCountdown = [&](const char* when) {
                const QString want =
                    countdownText(model.running, model.seconds, expiryText(countdownExpiry(*room, me, true)));
                const QString got =
                    countdownText(rig->panel->turnTimerRunning(), rig->panel->turnSecondsLeft(),
                                  expiryText(countdownExpiry(*room, me, true)));
                if (want != got)
                    fault(stop, shownIndex, QStringLiteral("countdown ") + when,
                          QStringLiteral("  expected %1\n  got      %2").arg(want, got));
            };
            checkCountdown("as the state arrives");
            QStringList expectedExpiries;
            settle(*rig, me, &model, &expectedExpiries, room);
            checkCountdown("once settled");

            const Settled got = settledOf(*rig, pictured.at(k));
            const QString views = route_check::lineDifference(expected.lines, got.lines);
            if (!views.isEmpty())
                fault(stop, shownIndex, QStringLiteral("views"), views);
            if (views.isEmpty() && pictured.at(k) && got.pictureHash != expected.pictureHash) {
                // The same views in the same places, perhaps drawn otherwise: looked at once the
                // route is done, against a fresh table made again then (a table's very first
                // paints in a process may still wait for art another table has warmed), without
                // running the clock under the route's table.
                pictures.append({stop, shownIndex, size, languages.at(k), got.picture});
            }
            if (got.seen.lobbyRequests() != expected.seen.lobbyRequests())
                fault(stop, shownIndex, QStringLiteral("lobby requests"),
                      QStringLiteral("  expected [%1]\n  got      [%2]")
                          .arg(expected.seen.lobbyRequests().join(QStringLiteral(", ")),
                               got.seen.lobbyRequests().join(QStringLiteral(", "))));
            if (got.seen.countdownRequests() != expectedExpiries)
                fault(stop, shownIndex, QStringLiteral("countdown requests"),
                      QStringLiteral("  expected [%1]\n  got      [%2]")
                          .arg(expectedExpiries.join(QStringLiteral(", ")),
                               got.seen.countdownRequests().join(QStringLiteral(", "))));
            if (stepped) {
                if (got.seen.banners != stepped->banners)
                    fault(stop, shownIndex, QStringLiteral("banners of the change"),
                          QStringLiteral("  as a step [%1]\n  got       [%2]")
                              .arg(stepped->banners.join(QStringLiteral(", ")),
                                   got.seen.banners.join(QStringLiteral(", "))));
                if (got.seen.dice != stepped->dice)
                    fault(stop, shownIndex, QStringLiteral("dice of the change"),
                          QStringLiteral("  as a step [%1]\n  got       [%2]")
                              .arg(stepped->dice.join(QStringLiteral(", ")),
                                   got.seen.dice.join(QStringLiteral(", "))));
            }
            shown = room;
            shownIndex = stop.state;
        }
        rig.reset();
        int saved = 0;
        for (const HeldPicture& held : pictures) {
            const QImage expectedPicture =
                fresh(g, held.stop.state, held.size, held.language, true, true).picture;
            const int pixels = route_check::differingPixels(expectedPicture, held.got);
            if (pixels == 0)
                continue;
            const QString stem = QStringLiteral("%1/%2-%3")
                                     .arg(widgets_test::outputDir(QStringLiteral("table_routes")), file)
                                     .arg(held.stop.state);
            if (saved++ < 3) {
                expectedPicture.save(stem + QStringLiteral("-fresh.png"));
                held.got.save(stem + QStringLiteral("-route.png"));
                route_check::differencePicture(expectedPicture, held.got)
                    .save(stem + QStringLiteral("-difference.png"));
            }
            const QRect box = route_check::differenceBox(expectedPicture, held.got);
            fault(held.stop, held.from, QStringLiteral("picture"),
                  QStringLiteral("  the same views drawn otherwise: %1 pixels within %2,%3 %4x%5 (%6-*.png)")
                      .arg(pixels)
                      .arg(box.x())
                      .arg(box.y())
                      .arg(box.width())
                      .arg(box.height())
                      .arg(stem));
        }
        if (!faults.isEmpty()) {
            QStringList counts;
            for (auto it = faultCounts.begin(); it != faultCounts.end(); ++it)
                counts << QStringLiteral("%1 x%2").arg(it.key()).arg(it.value());
            counts.sort();
            const QString message =
                (QStringLiteral("%1 of %2 stops differ (%3); the first of each:\n%4")
                     .arg(faultyStops.size())
                     .arg(route.stops.size())
                     .arg(counts.join(QStringLiteral(", ")), faults.join(QLatin1Char('\n'))));
            // Whole: a failure's message is cut short.
            qInfo().noquote() << message;
            QFAIL("the route differs from fresh tables (above)");
        }
    }
};

QTEST_MAIN(TableRoutesTest)
#include "tst_table_routes.moc"
