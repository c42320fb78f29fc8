#include "app/start_up.h"

#include "app/picture_tour.h"
#include "app/startup_timing.h"
#include "app/stdin_commands.h"
#include "app/vendral_app.h"
#include "l10n/app_localizations.h"
#include "l10n/toolkit_translations.h"
#include "platform/deep_link_source.h"
#include "platform/process_threads.h"
#include "platform/single_instance.h"
#include "platform/termination_signals.h"
#include "services/session/endpoints.h"
#include "services/settings/app_settings.h"
#include "services/settings/game_speed.h"
#include "services/sound/sound_controller.h"
#include "widgets/kit/drag_scroll.h"
#include "widgets/kit/fonts.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDebug>
#include <QProcessEnvironment>

#include <cstdio>
#include <memory>

#include <malloc.h>

bool displayAvailable(const QProcessEnvironment& environment)
{
    return !environment.value(QStringLiteral("QT_QPA_PLATFORM")).isEmpty() ||
           !environment.value(QStringLiteral("DISPLAY")).isEmpty() ||
           !environment.value(QStringLiteral("WAYLAND_DISPLAY")).isEmpty();
}

void forwardHandedLinks(SingleInstance& instance, DeepLinkSource& links)
{
    if (!instance.isListening()) {
        links.reportFailure(QStringLiteral("links from later starts will not arrive: ") +
                            instance.errorString());
        return;
    }
    QObject::connect(&instance, &SingleInstance::messageReceived, &links, [&links](const QString& text) {
        if (const std::optional<QUrl> link = DeepLinkSource::linkFromText(text))
            links.deliver(*link);
        else
            links.reportFailure(QStringLiteral("a later start handed over something that is no link"));
    });
}

// Blocks from this size on are mapped apart (see runVendral).
constexpr int kOwnPagesFromBytes = 256 * 1024;

namespace {

// The program from the toolkit's start to its end; returns when the application object is
// gone, and with it every thread of ours that ends with it.
int runApplication(int argc, char** argv)
{
    // The sound library would otherwise take over SIGINT and SIGTERM and leave the
    // application running when it is asked to stop.
    qputenv("SDL_NO_SIGNAL_HANDLERS", "1");

    // 1. Bind the toolkit.
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("vendral"));
    QApplication::setDesktopFileName(QStringLiteral("vendral"));
    // Every scrolling area of the program scrolls by a mouse drag.
    DragScroller::install();
    // SIGTERM and Ctrl+C end the program the way the exit question does; one that comes
    // before the window exists is kept until the event loop runs.
    TerminationSignals termination;
    if (!termination.isActive())
        qWarning().noquote() << "Main: SIGTERM and SIGINT will end the program at once:"
                             << termination.errorString();

    QCommandLineParser parser;
    QCommandLineOption server(QStringLiteral("server"),
                              QStringLiteral("The maker's web service and game socket."),
                              QStringLiteral("URL"));
    QCommandLineOption website(QStringLiteral("website"), QStringLiteral("The game's web site."),
                               QStringLiteral("URL"));
    parser.addOptions({server, website});
    parser.addPositionalArgument(QStringLiteral("link"),
                                 QStringLiteral("An invitation link (vendral://...)."));
    parser.addHelpOption();
    parser.process(app);
    if (parser.isSet(server) && !Endpoints::setServiceUrlOverride(parser.value(server)))
        qWarning() << "Main: --server takes an http(s) address; ignored";
    if (parser.isSet(website) && !Endpoints::setWebsiteUrlOverride(parser.value(website)))
        qWarning() << "Main: --website takes an http(s) address; ignored";

    // One instance per user: a later start hands its link over and ends here.
    const std::optional<QUrl> startLink = DeepLinkSource::linkFromArguments(parser.positionalArguments());
    SingleInstance instance(SingleInstance::defaultServerName());
    QStringList handOver;
    if (startLink)
        handOver << startLink->toString(QUrl::FullyEncoded);
    if (instance.handOver(handOver)) {
        std::puts("vendral: handed over to the running window");
        return 0;
    }
    instance.listen();
    DeepLinkSource::instance().setInitialLink(startLink);
    forwardHandedLinks(instance, DeepLinkSource::instance());

    // 2-3. The personal game speed and the application settings.
    GameSpeed::loadPersonal();
    AppSettings::load();
    LocalizationScope::instance().follow(AppSettings::forcedLocaleLanguageCode());
    followLanguageForToolkitTexts();
    installAppFonts();
    followLanguageForApplicationFont();

    // 4. The sound engine starts beside the window; it reports its own failures.
    VendralSoundController::instance().initialize();

    // 7. The root view.
    VendralApp window;
    QObject::connect(&termination, &TerminationSignals::received, &window, [&window](int signalNumber) {
        qDebug() << "Main: signal" << signalNumber << "received; ending";
        window.endProgram();
    });
    std::unique_ptr<StdinCommands> commands;
    if (StdinCommands::wanted())
        commands = std::make_unique<StdinCommands>(window);
    window.showFirstWindow();
    // A second start raises the window it handed its link to.
    QObject::connect(&DeepLinkSource::instance(), &DeepLinkSource::linkReceived, &window, [&window] {
        window.showNormal();
        window.raise();
        window.activateWindow();
    });
    if (const QString tour = pictureTourFolder(); !tour.isEmpty())
        startPictureTour(window, tour);
    const int code = app.exec();
    // The sound engine is process-wide: it is shut here, while the toolkit still runs,
    // and not by the static's destructor after it.
    VendralSoundController::instance().suspend();
    return code;
}

// The line a test driving the program reads once it ended: the threads still there.
void reportThreadsLeft()
{
    const QByteArray line = "threads-left " + processThreadNames().join(QLatin1Char(',')).toUtf8() + '\n';
    std::fputs(line.constData(), stdout);
    std::fflush(stdout);
}

} // namespace

int runVendral(int argc, char** argv)
{
    StartupTiming::begin();
    // Pictures (a backdrop, prepared art, a blur's buffers) are large blocks: each gets pages
    // of its own that go back to the system when it is freed. Left to itself, glibc raises
    // this threshold to the largest block freed so far and serves later pictures from the
    // heaps, where the freed ones stay resident and a long session only grows.
    mallopt(M_MMAP_THRESHOLD, kOwnPagesFromBytes);
    if (!displayAvailable(QProcessEnvironment::systemEnvironment())) {
        std::fputs(
            "vendral: no display (neither DISPLAY nor WAYLAND_DISPLAY is set); start it from a desktop "
            "session, or set QT_QPA_PLATFORM=offscreen\n",
            stderr);
        return 2;
    }

    const int code = runApplication(argc, argv);
    if (StdinCommands::wanted())
        reportThreadsLeft();
    return code;
}
