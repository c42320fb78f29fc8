// How long each frame of the table's busiest motion takes: from the animation driver's tick
// to the end of the window's paint, on the system clock, with the real driver and the real
// game table at 1920x1080 on the raster (offscreen) platform. The difference: a five-player
// turn of another player with a refresh of the market pearls, two market characters taken,
// an activation replayed from its payment with three diamond cards, and a steal between two
// others. On a screen of device pixel ratio 1 and on one of ratio 2 (a high-density laptop's),
// each in a process of its own (`--dpr N` runs one). Prints figures and asserts nothing; the
// last line is the worse of the two ratios' frame p99 in milliseconds.

#include "motion_fixtures.h"
#include "platform/asset_files.h"
#include "ratio_passes.h"
#include "widgets/kit/animation_driver.h"
#include "widgets/kit/fonts.h"
#include "widgets/table/game_panel.h"
#include "widgets/table/motion/motion_layer.h"
#include "widgets/table/motion/table_motion.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QJsonArray>
#include <QJsonObject>
#include <QTimer>
#include <QWindow>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <utility>
#include <vector>

using namespace motion_test;

namespace {

constexpr int kRepetitions = 12;

// The UI thread's own processor time: on a busy machine a frame's wall time also holds the
// time the thread waited for a core, which this does not.
qint64 threadCpuNs()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return qint64(now.tv_sec) * 1000000000 + now.tv_nsec;
}
constexpr double kFrameBudgetMs = 16.7;

// Times the frames of the driver: a frame opens at frameStarting and closes when the window's
// next update request has been handled (its paint), or, when nothing asked for a paint, at the
// end of the driver's callbacks.
class FrameTimingApplication : public QApplication {
public:
    using QApplication::QApplication;

    void watch(QWidget* window)
    {
        m_window = window;
        QObject::connect(&AnimationDriver::instance(), &AnimationDriver::frameStarting, this, [this](qint64) {
            closeUnpainted();
            m_open = true;
            m_start = m_timer.nsecsElapsed();
            m_cpuStart = threadCpuNs();
        });
        QObject::connect(&AnimationDriver::instance(), &AnimationDriver::frameFinished, this,
                         [this](qint64) { m_finished = m_timer.nsecsElapsed(); });
        m_timer.start();
    }
    // Closes a frame that did not paint; the frames so far.
    std::vector<double> takeFrames()
    {
        closeUnpainted();
        return std::exchange(m_frames, {});
    }
    int paintedFrames() const { return m_painted; }
    // Of the painted frames: the driver's callbacks alone, and the paint alone (the rest of
    // a frame is the wait for the paint's turn in the event loop).
    const std::vector<double>& ticks() const { return m_ticks; }
    const std::vector<double>& paints() const { return m_paints; }
    // The UI thread's processor time of each painted frame.
    const std::vector<double>& cpu() const { return m_cpu; }

    bool notify(QObject* receiver, QEvent* event) override
    {
        if (!m_open || event->type() != QEvent::UpdateRequest || !m_window ||
            (receiver != m_window && receiver != m_window->windowHandle()))
            return QApplication::notify(receiver, event);
        const qint64 paintStart = m_timer.nsecsElapsed();
        const bool handled = QApplication::notify(receiver, event);
        const qint64 now = m_timer.nsecsElapsed();
        m_frames.push_back(double(now - m_start) / 1e6);
        m_paints.push_back(double(now - paintStart) / 1e6);
        m_cpu.push_back(double(threadCpuNs() - m_cpuStart) / 1e6);
        m_ticks.push_back(double(m_finished - m_start) / 1e6);
        m_open = false;
        ++m_painted;
        return handled;
    }

private:
    void closeUnpainted()
    {
        if (m_open && m_finished >= m_start)
            m_frames.push_back(double(m_finished - m_start) / 1e6);
        m_open = false;
    }

    QWidget* m_window = nullptr;
    QElapsedTimer m_timer;
    bool m_open = false;
    qint64 m_start = 0;
    qint64 m_finished = 0;
    qint64 m_cpuStart = 0;
    std::vector<double> m_frames;
    std::vector<double> m_cpu;
    std::vector<double> m_ticks;
    std::vector<double> m_paints;
    int m_painted = 0;
};

const QString p1 = QStringLiteral("p1");
const QString p2 = QStringLiteral("p2");
const QString p3 = QStringLiteral("p3");

// Five seats, Bo ("p2") on turn, with a card in his portal that he is about to activate.
RoomFixture before()
{
    RoomFixture room = threeSeats();
    room.seats.append(SeatFixture{.id = QStringLiteral("p4"), .name = QStringLiteral("Dee"), .handCount = 3});
    room.seats.append(SeatFixture{.id = QStringLiteral("p5"), .name = QStringLiteral("Eli"), .handCount = 4});
    room.turnPlayer = p2;
    room.seat(p2).handCount = 4;
    room.seat(p2).portal = {character(201)};
    room.seat(p2).activated = {character(301), character(302)};
    room.seat(p3).handCount = 3;
    int next = 310;
    for (const QString& id : {p1, p3, QStringLiteral("p4"), QStringLiteral("p5")}) {
        room.seat(id).activated = {character(next), character(next + 1)};
        next += 2;
    }
    return room;
}

// Everything at once: the refresh, the two takes, the activation with three diamonds, the steal.
RoomFixture after(const RoomFixture& start)
{
    RoomFixture room = start;
    room.pearls = {pearl(21, 5), pearl(22, 6), pearl(23, 7), pearl(24, 8)};
    room.discard += 4;
    room.seat(p2).portal = {room.characters.at(0), room.characters.at(1)};
    room.characters = {character(103), character(104)};
    room.seat(p2).activated.append(character(201));
    room.seat(p2).score += 3;
    room.seat(p2).diamondCards = {character(901), character(902), character(903)};
    room.seat(p2).handCount = 4 - 2 + 1; // two paid, one stolen
    room.seat(p3).handCount -= 1;
    room.discard += 2;
    room.actionsLeft = 0;
    room.logged(entry(QStringLiteral("logActionStealPearl"),
                      QJsonObject{{"name", "Bo"}, {"target", "Bot 3"}, {"val", "4"}}));
    return room;
}

GamePanelConfig configFor(const RoomPtr& room)
{
    GamePanelConfig c;
    c.room = room;
    c.me = seatOf(room, p1);
    c.noTurnTimer = true;
    c.playSound = [](SoundEffect) {};
    return c;
}

QJsonObject payment()
{
    return QJsonObject{{"characterCardId", 201},
                       {"usedPearls", QJsonArray{QJsonObject{{"id", 41}, {"value", 3}},
                                                 QJsonObject{{"id", 42}, {"value", 5}}}},
                       {"diamondsSpent", 1}};
}

double percentile(std::vector<double> values, double p)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const size_t index = std::min(values.size() - 1, size_t(p * double(values.size() - 1) + 0.5));
    return values[index];
}

// Lets the event loop run for `ms` of real time.
void runFor(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    const double ratio = ratio_passes::requestedRatio(argc, argv);
    if (ratio <= 0) {
        QCoreApplication parent(argc, argv);
        const double one = ratio_passes::runPass(1.0);
        const double two = ratio_passes::runPass(2.0);
        std::printf("p99_ms: %.3f\n", std::max(one, two));
        return std::isnan(one) || std::isnan(two) ? 1 : 0;
    }
    ratio_passes::useRatio(ratio);
    FrameTimingApplication app(argc, argv);
    AssetFiles::setRootFolder(QStringLiteral(VENDRAL_SOURCE_DIR));
    installAppFonts();
    AnimationDriver& driver = AnimationDriver::instance();

    const RoomFixture start = before();
    const RoomFixture end = after(start);
    std::vector<double> frames;
    std::vector<double> setConfigMs;
    int mostInFlight = 0;
    int tablePictures = 0;
    int painted = 0;
    double windowRatio = 0;
    for (int rep = 0; rep < kRepetitions; ++rep) {
        QWidget window;
        window.resize(1920, 1080);
        auto* panel = new GamePanel(configFor(start.build()), &window);
        panel->setGeometry(window.rect());
        window.show();
        windowRatio = window.devicePixelRatioF();
        // The first room's banner and entries are not part of the figure.
        driver.setInstant(true);
        runFor(50);
        driver.setInstant(false);
        runFor(50);
        app.watch(&window);
        app.takeFrames();

        panel->motion()->activationPearlsUsed(payment());
        const RoomPtr next = end.build();
        QElapsedTimer timer;
        timer.start();
        panel->setConfig(configFor(next));
        setConfigMs.push_back(double(timer.nsecsElapsed()) / 1e6);

        // Until the driver has nothing left to move (at most 10 s).
        timer.restart();
        while (timer.elapsed() < 10000) {
            runFor(20);
            if (MotionLayer* layer = panel->motionLayer())
                mostInFlight = std::max(mostInFlight, layer->itemCount());
            if (!driver.isTicking() && panel->tableMarks().settled())
                break;
        }
        const std::vector<double> these = app.takeFrames();
        frames.insert(frames.end(), these.begin(), these.end());
        QObject::disconnect(&driver, nullptr, &app, nullptr);
        if (MotionLayer* layer = panel->motionLayer())
            tablePictures += layer->tablePicturesTaken();
        if (!panel->tableMarks().settled())
            std::printf("repetition %d: the table did not settle\n", rep);
    }
    painted = app.paintedFrames();
    std::printf("dpr %g: the window's ratio %g, 1920x1080 logical\n", ratio, windowRatio);

    const double worst = frames.empty() ? 0 : *std::max_element(frames.begin(), frames.end());
    const auto over =
        std::count_if(frames.begin(), frames.end(), [](double f) { return f > kFrameBudgetMs; });
    std::printf("repetitions: %d, frames: %zu (%d painted), most items on the motion layer: %d\n",
                kRepetitions, frames.size(), painted, mostInFlight);
    std::printf("pictures of the table held under a veil: %d\n", tablePictures);
    std::printf("setConfig of the difference: p50 %.3f ms, worst %.3f ms\n", percentile(setConfigMs, 0.5),
                *std::max_element(setConfigMs.begin(), setConfigMs.end()));
    std::printf("dpr %g frame (tick to end of paint): p50 %.3f ms, p99 %.3f ms, worst %.3f ms\n", ratio,
                percentile(frames, 0.5), percentile(frames, 0.99), worst);
    std::printf("of a painted frame: the driver's callbacks p50 %.3f ms, p99 %.3f ms; the paint p50 %.3f ms, "
                "p99 %.3f ms\n",
                percentile(app.ticks(), 0.5), percentile(app.ticks(), 0.99), percentile(app.paints(), 0.5),
                percentile(app.paints(), 0.99));
    const auto cpuOver =
        std::count_if(app.cpu().begin(), app.cpu().end(), [](double f) { return f > kFrameBudgetMs; });
    std::printf(
        "dpr %g painted frame, the UI thread's processor time: p50 %.3f ms, p99 %.3f ms, over %.1f ms: "
        "%lld\n",
        ratio, percentile(app.cpu(), 0.5), percentile(app.cpu(), 0.99), kFrameBudgetMs,
        static_cast<long long>(cpuOver));
    std::printf("dpr %g frames over %.1f ms: %lld\n", ratio, kFrameBudgetMs, static_cast<long long>(over));
    std::printf("p99_ms: %.3f\n", percentile(frames, 0.99));
    return 0;
}
