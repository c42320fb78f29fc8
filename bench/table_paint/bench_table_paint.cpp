// How long the busiest game table takes to paint a frame, and how long one new room state
// takes to reach the screen (the panel's update plus a repaint), on a screen of device pixel
// ratio 1 and on one of ratio 2 (a high-density laptop's), each in a process of its own
// (`--dpr N` runs one). Prints figures; asserts nothing about time. The last line is the
// headline: the paint p99 at ratio 2 in milliseconds.
//
// The frame measured is the window's own repaint into its backing store (`repaint()`), as an
// opaque window paints: into the screen's opaque format, with no clear before it. The figure
// of a render into an image cleared to black before each frame (the measure of earlier runs,
// which pays a fill of every device pixel a real window never makes) is printed beside it.

#include "pixel_pass_counter.h"
#include "platform/asset_files.h"
#include "ratio_passes.h"
#include "support/assets_fixture.h"
#include "widgets/kit/animation_driver.h"
#include "widgets/kit/fonts.h"
#include "widgets/kit/table_background.h"
#include "widgets/table/game_panel.h"
#include "widgets/table/market_band.h"
#include "widgets/table/table_gallery_rooms.h"
#include "widgets/table/wide_board.h"

#include <QApplication>
#include <QBackingStore>
#include <QElapsedTimer>
#include <QImage>
#include <QMap>
#include <QPainter>
#include <QWindow>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <functional>
#include <vector>

using namespace table_test;

namespace {

constexpr int kFrames = 500;
constexpr int kStates = 200;

// The busiest table: five players with full hands and portals and 8 activated cards each.
Room busiestRoom()
{
    Room room = busyGame(5, 8);
    room.seat("p1").hand = {pearl(1, 2), pearl(2, 5), pearl(3, 7), pearl(4, 3), pearl(5, 8)};
    for (Seat& s : room.seats) {
        if (s.id != QStringLiteral("p1"))
            s.handCount = 5;
    }
    return room;
}

GamePanelConfig configFor(const RoomPtr& room)
{
    GamePanelConfig c;
    c.room = room;
    c.me = seatOf(room, QStringLiteral("p1"));
    c.noTurnTimer = true;
    c.playSound = [](SoundEffect) {};
    c.onTakePearl = [](int) {};
    c.onActivateCharacter = [](int, const ActivationRequest&) {};
    return c;
}

double percentile(std::vector<double> values, double p)
{
    std::sort(values.begin(), values.end());
    const size_t index = std::min(values.size() - 1, size_t(p * double(values.size() - 1) + 0.5));
    return values[index];
}

// Renders the whole panel into `image`, an image of the window's device size at its own
// ratio, cleared first.
double renderOnce(GamePanel& panel, QImage& image)
{
    QElapsedTimer timer;
    timer.start();
    image.fill(Qt::black);
    QPainter painter(&image);
    panel.render(&painter);
    painter.end();
    return double(timer.nsecsElapsed()) / 1e6;
}

// How many times one repaint of the whole window writes its device pixels, with the widgets
// whose own paint writes the most (each without its children or its background fill).
double printPixelPasses(GamePanel& panel, double ratio)
{
    pixel_passes::CountingDevice device(panel.size(), ratio);
    pixel_passes::CountingEngine& engine = device.engine();
    {
        QPainter painter(&device);
        panel.render(&painter);
    }
    const double pixels = engine.devicePixels();
    const double passes = (engine.fills() + engine.pictures()) / pixels;
    std::printf(
        "dpr %g full repaint: %.2f passes over the window's device pixels (fills %.2f, pictures %.2f, of "
        "which resampled %.2f)\n",
        ratio, passes, engine.fills() / pixels, engine.pictures() / pixels, engine.scaled() / pixels);
    // Summed by kind of widget: five portals write as much as one large widget.
    struct Share {
        QString kind;
        int count = 0;
        double passes = 0;
    };
    std::vector<Share> shares;
    QList<QWidget*> widgets = panel.findChildren<QWidget*>();
    widgets.prepend(&panel);
    for (QWidget* w : widgets) {
        if (!w->isVisibleTo(&panel))
            continue;
        engine.reset();
        {
            QPainter painter(&device);
            w->render(&painter, w->mapTo(&panel, QPoint()), QRegion(), QWidget::RenderFlags());
        }
        const double own = (engine.fills() + engine.pictures()) / pixels;
        if (own <= 0)
            continue;
        const QString kind = QString::fromLatin1(w->metaObject()->className());
        auto it = std::find_if(shares.begin(), shares.end(), [&](const Share& s) { return s.kind == kind; });
        if (it == shares.end())
            it = shares.insert(shares.end(), Share{kind});
        ++it->count;
        it->passes += own;
    }
    std::sort(shares.begin(), shares.end(),
              [](const Share& a, const Share& b) { return a.passes > b.passes; });
    for (size_t i = 0; i < std::min<size_t>(8, shares.size()); ++i)
        std::printf("  %.3f passes: %d x %s\n", shares[i].passes, shares[i].count,
                    qPrintable(shares[i].kind));
    return passes;
}

// The backing store's picture of `widget`: its device size, at its ratio.
QImage deviceImage(const QWidget& widget)
{
    const double dpr = widget.devicePixelRatioF();
    QImage image(widget.size() * dpr, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(dpr);
    return image;
}

// The window's repaint of all of itself into its backing store, flushed: every widget marked
// for an update (as a room state that changed everything), then the update request it would
// wait for sent at once. (`repaint()` of the window would paint only what its opaque children
// leave of it.)
double repaintOnce(GamePanel& panel)
{
    QList<QWidget*> widgets = panel.findChildren<QWidget*>();
    widgets.prepend(&panel);
    QElapsedTimer timer;
    timer.start();
    for (QWidget* w : std::as_const(widgets))
        w->update();
    QEvent request(QEvent::UpdateRequest);
    QCoreApplication::sendEvent(&panel, &request);
    return double(timer.nsecsElapsed()) / 1e6;
}

// What the window paints into: the backing store's image.
QString backingStoreFormat(GamePanel& panel)
{
    QBackingStore* store = panel.backingStore();
    const auto* image = store ? dynamic_cast<const QImage*>(store->paintDevice()) : nullptr;
    if (!image)
        return QStringLiteral("not an image");
    return QStringLiteral("%1x%2 %3, %4")
        .arg(image->width())
        .arg(image->height())
        .arg(image->hasAlphaChannel() ? QStringLiteral("with alpha (cleared before a paint)")
                                      : QStringLiteral("opaque (never cleared)"))
        .arg(int(image->format()));
}

double cpuMs(clockid_t clock)
{
    timespec t{};
    clock_gettime(clock, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

struct Figures {
    double p50 = 0;
    double p99 = 0;
    // The processor time of a frame, which a loaded machine stretches far less than the
    // wall clock: the UI thread's, and the whole process's (the raster engine hands tall
    // blends to the pool's threads and waits for them).
    double threadCpuP50 = 0;
    double processCpuP50 = 0;
};

Figures framesOf(const std::function<double()>& paint)
{
    for (int i = 0; i < 20; ++i) // fill the picture caches first
        paint();
    std::vector<double> frames;
    std::vector<double> threadCpu;
    std::vector<double> processCpu;
    frames.reserve(kFrames);
    for (int i = 0; i < kFrames; ++i) {
        const double thread = cpuMs(CLOCK_THREAD_CPUTIME_ID);
        const double process = cpuMs(CLOCK_PROCESS_CPUTIME_ID);
        frames.push_back(paint());
        threadCpu.push_back(cpuMs(CLOCK_THREAD_CPUTIME_ID) - thread);
        processCpu.push_back(cpuMs(CLOCK_PROCESS_CPUTIME_ID) - process);
    }
    return {percentile(frames, 0.5), percentile(frames, 0.99), percentile(threadCpu, 0.5),
            percentile(processCpu, 0.5)};
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // BREAKDOWN=1: the cost of each part of the board (the processor time of one render into
    // an opaque image, in ms) instead of the figures below, on a screen of ratio BREAKDOWN_DPR
    // (1 by default).
    const bool breakdown = qEnvironmentVariableIsSet("BREAKDOWN");
    double ratio = ratio_passes::requestedRatio(argc, argv);
    if (breakdown)
        ratio = qEnvironmentVariableIsSet("BREAKDOWN_DPR") ? qgetenv("BREAKDOWN_DPR").toDouble() : 1.0;
    if (ratio <= 0) {
        QCoreApplication parent(argc, argv);
        ratio_passes::runPass(1.0);
        const double p99 = ratio_passes::runPass(2.0);
        std::printf("p99_ms: %.3f\n", p99);
        return std::isnan(p99) ? 1 : 0;
    }
    ratio_passes::useRatio(ratio);
    QApplication app(argc, argv);
    AssetFiles::setRootFolder(sourceAssetRoot());
    installAppFonts();
    AnimationDriver::instance().setInstant(true);

    Room fixture = busiestRoom();
    GamePanel panel(configFor(fixture.build()));
    panel.resize(1920, 1080);
    panel.show();
    // The window repaints into its backing store only once it is exposed.
    QElapsedTimer exposing;
    exposing.start();
    while (!(panel.windowHandle() && panel.windowHandle()->isExposed()) && exposing.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    QCoreApplication::processEvents();

    std::printf("dpr %g: the window's ratio %g, 1920x1080 logical\n", ratio, panel.devicePixelRatioF());
    if (breakdown) {
        // The opaque format of the window's backing store.
        QImage image = deviceImage(panel).convertToFormat(QImage::Format_RGB32);
        auto timeOf = [&](QWidget* w, QWidget::RenderFlags flags) {
            for (int i = 0; i < 5; ++i) {
                QPainter p(&image);
                w->render(&p, QPoint(), QRegion(), flags);
            }
            // The processor time, less stretched by a loaded machine than the wall clock.
            const double start = cpuMs(CLOCK_PROCESS_CPUTIME_ID);
            for (int i = 0; i < 50; ++i) {
                QPainter p(&image);
                w->render(&p, QPoint(), QRegion(), flags);
            }
            return (cpuMs(CLOCK_PROCESS_CPUTIME_ID) - start) / 50;
        };
        {
            // Each widget shown costs a painter and a clip of its own on every full repaint.
            QMap<QString, int> shown;
            for (QWidget* w : panel.findChildren<QWidget*>()) {
                if (w->isVisibleTo(&panel))
                    ++shown[QString::fromLatin1(w->metaObject()->className())];
            }
            int total = 0;
            QString list;
            for (auto it = shown.cbegin(); it != shown.cend(); ++it) {
                total += it.value();
                list += QStringLiteral(" %1 %2,").arg(it.value()).arg(it.key());
            }
            std::printf("widgets shown %d:%s\n", total, qPrintable(list));
        }
        std::printf("whole %.2f\n", timeOf(&panel, QWidget::DrawWindowBackground | QWidget::DrawChildren));
        std::printf("background only %.2f\n",
                    timeOf(panel.findChild<TableBackground*>(), QWidget::DrawWindowBackground));
        for (QWidget* w : panel.wideBoard()->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
            std::printf("  %s %s %.2f\n", w->metaObject()->className(), qPrintable(w->objectName()),
                        timeOf(w, QWidget::DrawWindowBackground | QWidget::DrawChildren));
        std::printf("wideboard self %.2f\n", timeOf(panel.wideBoard(), QWidget::DrawWindowBackground));
        for (QWidget* w :
             panel.wideBoard()->market()->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
            std::printf("  market %s %s %.2f\n", w->metaObject()->className(), qPrintable(w->objectName()),
                        timeOf(w, QWidget::DrawWindowBackground | QWidget::DrawChildren));
        std::printf("market self %.2f\n", timeOf(panel.wideBoard()->market(), QWidget::DrawWindowBackground));
        if (auto* actions =
                panel.wideBoard()->market()->findChild<QWidget*>(QStringLiteral("ActionsColumn"))) {
            for (QWidget* w : actions->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
                std::printf("  actions %s %s %.2f\n", w->metaObject()->className(),
                            qPrintable(w->objectName()),
                            timeOf(w, QWidget::DrawWindowBackground | QWidget::DrawChildren));
            std::printf("actions self %.2f\n", timeOf(actions, QWidget::DrawWindowBackground));
        }
        return 0;
    }
    const double passes = printPixelPasses(panel, ratio);
    std::printf("dpr %g backing store: %s\n", ratio, qPrintable(backingStoreFormat(panel)));
    {
        QImage image = deviceImage(panel);
        const Figures cleared = framesOf([&] { return renderOnce(panel, image); });
        std::printf("render into an image cleared each frame dpr %g: %d frames, p50 %.3f ms, p99 %.3f ms "
                    "(processor p50: UI thread %.3f ms, process %.3f ms)\n",
                    ratio, kFrames, cleared.p50, cleared.p99, cleared.threadCpuP50, cleared.processCpuP50);
    }
    const Figures window = framesOf([&] { return repaintOnce(panel); });
    const double p99 = window.p99;
    std::printf("processor time of the window's repaint dpr %g: p50 UI thread %.3f ms, process %.3f ms\n",
                ratio, window.threadCpuP50, window.processCpuP50);
    std::printf("paint dpr %g (the window's repaint): %d frames, p50 %.3f ms, p99 %.3f ms, %.2f passes\n",
                ratio, kFrames, window.p50, window.p99, passes);

    // One new room state: the update of the panel with a changed room, then a repaint.
    {
        std::vector<double> updates;
        std::vector<double> withPaint;
        for (int i = 0; i < kStates; ++i) {
            fixture.actionsLeft = 1 + i % 3;
            fixture.seat("p2").score = i;
            const GamePanelConfig next = configFor(fixture.build());
            QElapsedTimer timer;
            timer.start();
            panel.setConfig(next);
            const double update = double(timer.nsecsElapsed()) / 1e6;
            const double paint = repaintOnce(panel);
            updates.push_back(update);
            withPaint.push_back(update + paint);
        }
        std::printf("dpr %g setConfig with a changed room: %d states, p50 %.3f ms, p99 %.3f ms\n", ratio,
                    kStates, percentile(updates, 0.5), percentile(updates, 0.99));
        std::printf("dpr %g setConfig plus repaint: p50 %.3f ms, p99 %.3f ms\n", ratio,
                    percentile(withPaint, 0.5), percentile(withPaint, 0.99));
    }
    std::printf("p99_ms: %.3f\n", p99);
    return 0;
}
