// From a tap on a market pearl to its request on the wire: a synthetic press and release,
// given to the real page's native window at the pearl's centre (so the window routes it as
// it routes the pointer), until the scripted server reads the bytes of "turn:take-pearl"
// from its socket. My turn in a three-player game at 1600x900; after each take the server's
// next state puts the pearl in my hand, and the next tap waits until the table has settled
// and has been on the screen for a moment, as a player taps only what he sees: the paint of
// the state that settled is that state's, not the tap's.
// Prints figures, the events that held up the slowest taps, and asserts nothing; the last
// line is the p99 in milliseconds.
#include "page_latency_rig.h"

using namespace page_latency;

namespace {

// A take waits for the flight of the one before (about 0.6 s at the fastest game speed):
// 100 taps keep the run near a minute.
constexpr int kSamples = 100;
// How long the settled table is shown before the tap: well under a player's quickest
// reaction to what he sees, and enough for the paint of what settled to end.
constexpr int kLookMs = 100;
// The slowest taps whose events are listed, and the shortest event listed.
constexpr int kExplained = 3;
constexpr qint64 kListedEventNs = 100'000;

// Times every event the application delivers while recording, outermost ones and the
// paints inside them, so a slow tap can say what it waited for.
class EventTimesApplication : public QApplication {
public:
    using QApplication::QApplication;

    struct Entry {
        qint64 startNs = 0;
        qint64 ns = 0;
        int depth = 0;
        QString what;
    };

    bool recording = false;
    std::vector<Entry> entries;

    bool notify(QObject* receiver, QEvent* event) override
    {
        if (!recording || (m_depth > 0 && event->type() != QEvent::Paint))
            return QApplication::notify(receiver, event);
        // Named before delivery: a deferred delete ends the receiver.
        Entry e{monotonicNs(), 0, m_depth, describe(receiver, event)};
        ++m_depth;
        const bool handled = QApplication::notify(receiver, event);
        --m_depth;
        e.ns = monotonicNs() - e.startNs;
        entries.push_back(std::move(e));
        return handled;
    }

private:
    static QString describe(QObject* receiver, QEvent* event)
    {
        QString what = QStringLiteral("%1 %2").arg(QLatin1String(receiver->metaObject()->className()),
                                                   QLatin1String(eventName(event->type())));
        if (!receiver->objectName().isEmpty())
            what += QStringLiteral(" (%1)").arg(receiver->objectName());
        if (event->type() == QEvent::Paint) {
            const QRect r = static_cast<QPaintEvent*>(event)->rect();
            what += QStringLiteral(" %1x%2").arg(r.width()).arg(r.height());
        }
        return what;
    }

    static const char* eventName(QEvent::Type type)
    {
        switch (type) {
        case QEvent::MouseButtonPress:
            return "press";
        case QEvent::MouseButtonRelease:
            return "release";
        case QEvent::Paint:
            return "paint";
        case QEvent::UpdateRequest:
            return "update request";
        case QEvent::Timer:
            return "timer";
        case QEvent::MetaCall:
            return "queued call";
        case QEvent::SockAct:
            return "socket notifier";
        default:
            return "event";
        }
    }

    int m_depth = 0;
};

struct Sample {
    double wireMs = 0;    // press to the server's read
    double pressMs = 0;   // the press's handling alone
    double handledMs = 0; // press to the end of the release's handling
    std::vector<EventTimesApplication::Entry> events = {};
    qint64 pressedNs = 0;
};

// The window point at the centre of market pearl `slot`, when nothing covers it there.
std::optional<QPoint> pearlPoint(Rig& rig, int slot)
{
    GamePanel* panel = rig.table();
    QWidget* tile = panel ? panel->viewFor(TableKey::marketPearlSlot(slot)) : nullptr;
    if (!tile || !tile->isVisible())
        return std::nullopt;
    const QPoint at = tile->mapTo(rig.page.get(), tile->rect().center());
    QWidget* under = rig.page->childAt(at);
    if (under != tile && !tile->isAncestorOf(under))
        return std::nullopt;
    return at;
}

bool readyFor(Rig& rig, int slot)
{
    return rig.settled() && pearlPoint(rig, slot).has_value();
}

std::optional<Sample> tapOnce(EventTimesApplication& app, Rig& rig, Game& game, int slot)
{
    if (!QTest::qWaitFor([&] { return readyFor(rig, slot); }, 5000)) {
        std::printf("the table did not settle for a tap on slot %d\n", slot);
        return std::nullopt;
    }
    QTest::qWait(kLookMs);
    if (!readyFor(rig, slot)) {
        std::printf("the settled table changed before a tap on slot %d\n", slot);
        return std::nullopt;
    }
    const QPoint at = *pearlPoint(rig, slot);
    QWindow* window = rig.page->windowHandle();
    app.entries.clear();
    app.recording = true;
    const qint64 pressed = monotonicNs();
    QTest::mousePress(window, Qt::LeftButton, Qt::NoModifier, at);
    const qint64 pressHandled = monotonicNs();
    QTest::mouseRelease(window, Qt::LeftButton, Qt::NoModifier, at);
    const qint64 handled = monotonicNs();
    app.recording = false;
    const auto sent = rig.report(QStringLiteral("turn:take-pearl"));
    if (!sent) {
        std::printf("no take reached the server after a tap on slot %d\n", slot);
        return std::nullopt;
    }
    const qint64 read = sent->value("wireNs").toString().toLongLong();
    const int index = sent->value("args").toArray().at(0).toObject().value("index").toInt(-1);
    if (read == 0 || index != slot) {
        std::printf("the server read a take of slot %d without its time (tapped %d)\n", index, slot);
        return std::nullopt;
    }
    game.takePearl(slot);
    rig.push(game);
    return Sample{double(read - pressed) / 1e6, double(pressHandled - pressed) / 1e6,
                  double(handled - pressed) / 1e6, std::move(app.entries), pressed};
}

// The slowest taps, each with the events of its handling that took longest, in order.
void explainSlowest(std::vector<Sample> samples)
{
    std::sort(samples.begin(), samples.end(),
              [](const Sample& a, const Sample& b) { return a.wireMs > b.wireMs; });
    for (size_t i = 0; i < samples.size() && i < size_t(kExplained); ++i) {
        const Sample& s = samples[i];
        std::printf("slow tap: %.3f ms to the wire, press handled at %.3f ms, release at %.3f ms\n", s.wireMs,
                    s.pressMs, s.handledMs);
        std::vector<EventTimesApplication::Entry> events = s.events;
        std::sort(events.begin(), events.end(),
                  [](const auto& a, const auto& b) { return a.startNs < b.startNs; });
        for (const auto& e : events) {
            if (e.ns >= kListedEventNs)
                std::printf("  at %7.3f ms %7.3f ms %*s%s\n", double(e.startNs - s.pressedNs) / 1e6,
                            double(e.ns) / 1e6, 2 * e.depth, "", qPrintable(e.what));
        }
    }
}

} // namespace

int main(int argc, char** argv)
{
    prepareEnvironment();
    EventTimesApplication app(argc, argv);
    Rig rig;
    if (!rig.start(QSize(1600, 900)))
        return 1;
    Game game = Game::start(0);
    rig.push(game);
    if (!QTest::qWaitFor([&] { return rig.settled(); }, 10000)) {
        std::printf("the table never showed the game\n");
        return 1;
    }

    std::vector<Sample> samples;
    std::vector<double> wire, press, handled;
    for (int i = 0; i < kSamples; ++i) {
        std::optional<Sample> s = tapOnce(app, rig, game, i % 4);
        if (!s)
            break;
        wire.push_back(s->wireMs);
        press.push_back(s->pressMs);
        handled.push_back(s->handledMs);
        samples.push_back(std::move(*s));
    }
    explainSlowest(samples);
    printFigures("the press's handling", press);
    printFigures("press to the end of the release's handling", handled);
    printFigures("press to the request read by the server", wire);
    if (!wire.empty())
        std::printf("first tap: %.3f ms to the wire\n", wire.front());
    std::printf("tap_to_wire (goal: p99 at most 2 ms, no tap over 16.7 ms)\n");
    std::printf("max_ms: %.3f\n", percentile(wire, 1.0));
    std::printf("p99_ms: %.3f\n", percentile(wire, 0.99));
    return wire.size() == size_t(kSamples) ? 0 : 1;
}
