#include "app/stdin_commands.h"

#include "app/vendral_app.h"
#include "models/game_models.h"
#include "services/session/vendral_client.h"
#include "services/voice/voice_controller.h"
#include "widgets/kit/modal_route_stack.h"
#include "widgets/social/confirm_dialog.h"

#include <QPushButton>
#include <QSocketNotifier>
#include <QWindow>

#include <cerrno>
#include <cstdio>

#include <unistd.h>

namespace {

ConfirmDialog* topQuestion(QWidget* window)
{
    ModalRouteStack* stack = ModalRouteStack::of(window);
    return stack && stack->top() ? qobject_cast<ConfirmDialog*>(stack->top()->content()) : nullptr;
}

} // namespace

bool StdinCommands::wanted()
{
    return qEnvironmentVariable("VENDRAL_STDIN_COMMANDS") == QLatin1String("1");
}

StdinCommands::StdinCommands(VendralApp& window, QObject* parent) : QObject(parent), m_window(&window)
{
    m_notifier = new QSocketNotifier(STDIN_FILENO, QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &StdinCommands::readAvailable);
}

void StdinCommands::readAvailable()
{
    char buffer[4096];
    const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR)
        return;
    if (n <= 0) {
        m_notifier->setEnabled(false);
        return;
    }
    m_pending.append(buffer, n);
    qsizetype end = -1;
    while ((end = m_pending.indexOf('\n')) >= 0) {
        const QByteArray line = m_pending.left(end).trimmed();
        m_pending.remove(0, end + 1);
        if (!line.isEmpty())
            run(line);
    }
}

void StdinCommands::run(const QByteArray& command)
{
    VendralApp* window = m_window;
    if (!window)
        return;
    VendralPage* page = window->page();
    if (command == "report") {
        std::fputs(stateLine(*window).constData(), stdout);
        std::fputc('\n', stdout);
        std::fflush(stdout);
    } else if (command == "open-drawer") {
        if (page)
            page->openEndDrawer();
    } else if (command == "press-mic") {
        if (page)
            page->voice().toggleMute();
    } else if (command == "close-window") {
        if (QWindow* handle = window->windowHandle())
            handle->close();
    } else if (command == "confirm") {
        if (ConfirmDialog* question = topQuestion(window))
            question->confirmButton()->click();
    } else {
        std::fprintf(stderr, "vendral: unknown command on standard input: %s\n", command.constData());
    }
}

QByteArray StdinCommands::stateLine(VendralApp& window)
{
    QByteArray line = "state";
    VendralPage* page = window.page();
    line += page ? " page=shown" : " page=none";
    if (page) {
        const RoomPtr room = page->client().room();
        line += " room=" + (room ? room->phase.toUtf8() : QByteArray("none"));
        line += page->isEndDrawerOpen() ? " drawer=open" : " drawer=closed";
        line += room && page->isChatVisible(*room) ? " chat=visible" : " chat=hidden";
        VoiceController& voice = page->voice();
        line += voice.muted() ? " mic=off" : " mic=on";
        int online = 0;
        for (const PlayerPtr& player : room ? room->players : QList<PlayerPtr>{})
            if (player && voice.isOnline(player->id))
                ++online;
        line += " voice-online=" + QByteArray::number(online);
    }
    ConfirmDialog* question = topQuestion(&window);
    line += " question=" + (question ? question->confirmButton()->text().toUtf8() : QByteArray("none"));
    return line;
}
