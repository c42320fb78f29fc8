// From a tap on a market pearl to its request on the wire: a synthetic press and release,
// given to the real page's native window at the pearl's centre (so the window routes it as
// it routes the pointer), until the scripted server reads the bytes of "turn:take-pearl"
// from its socket. My turn in a three-player game at 1600x900; after each take the server's
// next state puts the pearl in my hand, and the next tap waits until the table has settled.
// Prints figures and asserts nothing; the last line is the p99 in milliseconds.

#include "page_latency_rig.h"

using namespace page_latency;

namespace {

// A take waits for the flight of the one before (about 0.6 s at the fastest game speed):
// 100 taps keep the run near a minute.
constexpr int kSamples = 100;

struct Sample {
    double wireMs = 0;    // press to the server's read
    double pressMs = 0;   // the press's handling alone
    double handledMs = 0; // press to the end of the release's handling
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

std::optional<Sample> tapOnce(Rig& rig, Game& game, int slot)
{
    if (!QTest::qWaitFor([&] { return rig.settled() && pearlPoint(rig, slot).has_value(); }, 5000)) {
        std::printf("the table did not settle for a tap on slot %d\n", slot);
        return std::nullopt;
    }
    const QPoint at = *pearlPoint(rig, slot);
    QWindow* window = rig.page->windowHandle();
    const qint64 pressed = monotonicNs();
    QTest::mousePress(window, Qt::LeftButton, Qt::NoModifier, at);
    const qint64 pressHandled = monotonicNs();
    QTest::mouseRelease(window, Qt::LeftButton, Qt::NoModifier, at);
    const qint64 handled = monotonicNs();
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
                  double(handled - pressed) / 1e6};
}

} // namespace

int main(int argc, char** argv)
{
    prepareEnvironment();
    QApplication app(argc, argv);
    Rig rig;
    if (!rig.start(QSize(1600, 900)))
        return 1;
    Game game = Game::start(0);
    rig.push(game);
    if (!QTest::qWaitFor([&] { return rig.settled(); }, 10000)) {
        std::printf("the table never showed the game\n");
        return 1;
    }

    std::vector<double> wire, press, handled;
    for (int i = 0; i < kSamples; ++i) {
        const std::optional<Sample> s = tapOnce(rig, game, i % 4);
        if (!s)
            break;
        wire.push_back(s->wireMs);
        press.push_back(s->pressMs);
        handled.push_back(s->handledMs);
    }
    printFigures("the press's handling", press);
    printFigures("press to the end of the release's handling", handled);
    printFigures("press to the request read by the server", wire);
    std::printf("tap_to_wire (goal: p99 at most 2 ms)\n");
    std::printf("p99_ms: %.3f\n", percentile(wire, 0.99));
    return wire.size() == size_t(kSamples) ? 0 : 1;
}
