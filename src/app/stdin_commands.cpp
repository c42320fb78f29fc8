/*
 * Reads test commands from standard input inside the event loop. A socket notifier on descriptor 0
 * calls readAvailable, which gathers bytes into lines and hands each nonempty line to run, which
 * acts on the window the object was given. report and memory answer with one line on standard
 * output, built from the page, the modal route stack, the practice game and the picture caches.
 * The window is held through a guarded pointer, so commands that arrive after it is gone do
 * nothing.
 */
#include "app/stdin_commands.h"

#include "app/page/page_social.h"
#include "app/practice_walk.h"
#include "app/vendral_app.h"
#include "app/vendral_page.h"
#include "models/game_models.h"
#include "services/assets/decoded_picture_store.h"
#include "services/assets/secure_asset_bundle.h"
#include "services/session/vendral_client.h"
#include "services/voice/voice_controller.h"
#include "widgets/kit/art_cache.h"
#include "widgets/kit/modal_route.h"
#include "widgets/kit/modal_route_stack.h"
#include "widgets/kit/table_background.h"
#include "widgets/practice/tutorial_play_screen.h"
#include "widgets/social/confirm_dialog.h"

#include <QApplication>
#include <QGuiApplication>
#include <QPushButton>
#include <QScreen>
#include <QSocketNotifier>
#include <QWindow>

#include <cerrno>
#include <cstdio>

#include <unistd.h>

namespace {

// Returns the confirm dialog shown by the route on top. It returns null when there is no stack, no
// route, or the top route holds something else.
ConfirmDialog* topQuestion(QWidget* window)
{
    ModalRouteStack* stack = ModalRouteStack::of(window);
    return stack && stack->top() ? qobject_cast<ConfirmDialog*>(stack->top()->content()) : nullptr;
}

// Each line is flushed at once, so a test reading the pipe sees it without waiting for the buffer
// to fill.
void writeLine(const QByteArray& line)
{
    std::fputs(line.constData(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

// "place S W H": the window on screen S at its top left, W x H logical pixels.
void place(QWidget& window, const QList<QByteArray>& words)
{
    const QList<QScreen*> screens = QGuiApplication::screens();
    // Missing or non-numeric words read as 0: "place 1" alone asks for a 0 x 0 size and is refused
    // below.
    const int index = words.value(1).toInt();
    const QSize size(words.value(2).toInt(), words.value(3).toInt());
    if (index < 0 || index >= screens.size() || size.isEmpty()) {
        std::fprintf(stderr, "vendral: no such screen or size: %s\n", words.join(' ').constData());
        return;
    }
    // Another X screen is another desktop: the window is made again there.
    if (window.screen() != screens[index])
        window.setScreen(screens[index]);
    // The position is the screen's top left corner in virtual-desktop coordinates. For example,
    // "place 1 800 600" on a second screen whose geometry starts at 1920,0 gives the rectangle
    // 1920,0 800x600.
    window.setGeometry(QRect(screens[index]->geometry().topLeft(), size));
}

} // namespace

bool StdinCommands::wanted()
{
    // Only the exact value 1 turns the commands on; any other value, or none, leaves standard
    // input unread.
    return qEnvironmentVariable("VENDRAL_STDIN_COMMANDS") == QLatin1String("1");
}

StdinCommands::StdinCommands(VendralApp& window, QObject* parent) : QObject(parent), m_window(&window)
{
    // The notifier is owned by this object and fires when descriptor 0 has data or reaches its
    // end.
    m_notifier = new QSocketNotifier(STDIN_FILENO, QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &StdinCommands::readAvailable);
}

void StdinCommands::readAvailable()
{
    char buffer[4096];
    const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
    // An interrupted read is left for the next notification instead of being taken as the end of
    // input.
    if (n < 0 && errno == EINTR)
        return;
    // End of input or a read error stops the reading for good. The bytes of a last line that has
    // no newline stay in m_pending and are never run.
    if (n <= 0) {
        m_notifier->setEnabled(false);
        return;
    }
    // A read may end mid-line, and the tail waits here for a later newline. For example, reading
    // "repo" and then "rt\nback\n" runs report and back on the second call.
    m_pending.append(buffer, n);
    qsizetype end = -1;
    while ((end = m_pending.indexOf('\n')) >= 0) {
        // Trimming drops surrounding whitespace, a carriage return included; blank lines are
        // skipped.
        const QByteArray line = m_pending.left(end).trimmed();
        m_pending.remove(0, end + 1);
        if (!line.isEmpty())
            run(line);
    }
}

void StdinCommands::run(const QByteArray& command)
{
    // Taken from the guarded pointer, so a window destroyed earlier gives null here.
    VendralApp* window = m_window;
    if (!window)
        return;
    VendralPage* page = window->page();
    // Runs of whitespace are collapsed before splitting, so "place  0 800  600" gives four words.
    // Every other command must match the whole line exactly.
    const QList<QByteArray> words = command.simplified().split(' ');
    if (command == "report") {
        writeLine(stateLine(*window));
    } else if (command == "memory") {
        writeLine(memoryLine());
    } else if (words.first() == "place") {
        place(*window, words);
    } else if (command == "guide") {
        if (page)
            QCoro::connect(page->social().openGuideAgain(), this, [] {});
    } else if (command == "practice") {
        if (page)
            page->onboarding().playPracticeGame();
    } else if (command == "practice-step") {
        playPracticeStep(window);
    } else if (command == "back") {
        ModalRouteStack* stack = ModalRouteStack::of(window);
        // With no route open, back does nothing.
        if (stack && stack->top())
            dismissModalRoute(stack->top()->content());
    } else if (command == "open-drawer") {
        if (page)
            page->openEndDrawer();
    } else if (command == "press-mic") {
        if (page)
            page->voice().toggleMute();
    } else if (command == "close-window") {
        // Only a window that already has a native handle is closed this way; otherwise the command
        // does nothing.
        if (QWindow* handle = window->windowHandle())
            handle->close();
    } else if (command == "confirm") {
        if (ConfirmDialog* question = topQuestion(window))
            question->confirmButton()->click();
    } else {
        std::fprintf(stderr, "vendral: unknown command on standard input: %s\n", command.constData());
    }
}

// Builds space-separated key=value pairs in a fixed order. The room, drawer, chat, mic and
// voice-online keys appear only while a page is shown. For example, with no page and no routes the
// line starts "state page=none question=none routes=0 practice=none".
QByteArray StdinCommands::stateLine(VendralApp& window)
{
    QByteArray line = "state";
    VendralPage* page = window.page();
    line += page ? " page=shown" : " page=none";
    if (page) {
        const RoomPtr room = page->client().room();
        // The room's phase text, or "none" outside a room.
        line += " room=" + (room ? room->phase.toUtf8() : QByteArray("none"));
        line += page->isEndDrawerOpen() ? " drawer=open" : " drawer=closed";
        line += room && page->isChatVisible(*room) ? " chat=visible" : " chat=hidden";
        VoiceController& voice = page->voice();
        line += voice.muted() ? " mic=off" : " mic=on";
        int online = 0;
        // Counts the room's players whose ids the voice controller reports online. Null players
        // are skipped, and no room gives 0.
        for (const PlayerPtr& player : room ? room->players : QList<PlayerPtr>{})
            if (player && voice.isOnline(player->id))
                ++online;
        line += " voice-online=" + QByteArray::number(online);
    }
    ConfirmDialog* question = topQuestion(&window);
    // The question on top is named by its confirm button's text.
    line += " question=" + (question ? question->confirmButton()->text().toUtf8() : QByteArray("none"));
    ModalRouteStack* stack = ModalRouteStack::of(&window);
    line += " routes=" + QByteArray::number(stack ? stack->depth() : 0);
    // All practice screens among the window's children, including one that closed and waits to be
    // deleted. So practice-screens can exceed the single shown game that practice reports.
    const QList<TutorialPlayScreen*> practices = window.findChildren<TutorialPlayScreen*>();
    const TutorialPlayScreen* practice = shownPracticeGame(&window);
    line += " practice=" + (practice ? QByteArray::number(practice->game().step()) : QByteArray("none"));
    line += " practice-screens=" + QByteArray::number(practices.size());
    // Every widget alive, in the window or not: a count that grows from one walk of the same
    // screens to the next is a leak.
    line += " widgets=" + QByteArray::number(QApplication::allWidgets().size());
    // Counts every QObject below the window, at any depth, widget or not.
    line += " window-objects=" + QByteArray::number(window.findChildren<QObject*>().size());
    // The size is logical, followed by the device pixel ratio, as in size=1280x800@2.
    line += " size=" + QByteArray::number(window.width()) + 'x' + QByteArray::number(window.height()) + '@' +
            QByteArray::number(window.devicePixelRatioF());
    return line;
}

QByteArray StdinCommands::memoryLine()
{
    // Byte counts are cut down to whole kilobytes, so 1535 bytes prints as 1.
    const auto kb = [](qsizetype bytes) { return QByteArray::number(qint64(bytes / 1024)); };
    const ArtCache& art = ArtCache::shared();
    // The views' own composed pictures lie outside every cache's count.
    qsizetype composed = 0, held = 0;
    int views = 0;
    // Sums over every living backdrop view, whether it is shown or not.
    for (QWidget* widget : QApplication::allWidgets()) {
        if (const auto* view = qobject_cast<TableBackground*>(widget)) {
            composed += view->composedBytes();
            held += view->heldBytes();
            ++views;
        }
    }
    const DecodedPictureStore& photos = DecodedPictureStore::shared();
    return "memory art=" + kb(art.bytes()) + " art-entries=" + QByteArray::number(art.count()) +
           " art-hits=" + QByteArray::number(art.hits()) + " art-misses=" + QByteArray::number(art.misses()) +
           " art-budget=" + kb(art.budget()) + " backdrops=" + kb(TableBackground::backdropBytes()) +
           " backdrop-budget=" + kb(TableBackground::backdropBudget()) +
           " backdrop-views=" + QByteArray::number(views) + " composed=" + kb(composed) +
           " backdrop-held=" + kb(held) + " assets=" + kb(secureImageBundle().cachedBytes()) +
           " photos=" + kb(photos.bytes()) + " photo-budget=" + kb(photos.budget());
}
