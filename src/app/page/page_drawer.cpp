/*
 * Controls the end drawer's content and the notices of incoming chat lines. buildContent makes
 * either a lobby chat or a chat-and-log content, and updateContent feeds each new room to it or
 * has the drawer rebuild when the phase changed its kind. notifyIncomingChat shows a notice at
 * once or parks the newest room behind a single timer, showWaitingNotice takes it when the timer
 * fires, and showNotice records the time the next wait is measured from. Each page hook is checked
 * before it is called, so an absent one is skipped or replaced by a default.
 */
#include "app/page/page_drawer.h"

#include "app/page/page_chat.h"
#include "l10n/app_localizations.h"
#include "services/session/vendral_client.h"
#include "services/sound/sound_controller.h"
#include "widgets/kit/app_snackbar.h"
#include "widgets/kit/end_drawer.h"
#include "widgets/kit/icons.h"
#include "widgets/social/chat_drawers.h"
#include "widgets/social/social_formats.h"

#include <QPointer>

namespace {

std::function<void(const QString&)> chatSender(VendralClient* client)
{
    // The sender holds a guarded pointer, so a send after the client is destroyed does nothing.
    QPointer<VendralClient> guarded(client);
    return [guarded](const QString& text) {
        if (guarded)
            guarded->sendChat(text);
    };
}

} // namespace

PageDrawer::PageDrawer(VendralClient* client, PageChat* chat, EndDrawer* drawer, PageDrawerHooks hooks,
                       QWidget* context)
    : QObject(context), m_context(context), m_client(client), m_chat(chat), m_drawer(drawer),
      m_hooks(std::move(hooks)), m_clock(Clock::instance())
{
}

std::function<bool()> PageDrawer::connectedCheck()
{
    QPointer<PageDrawer> self(this);
    // Answers false once this controller is gone or when the page gave no connected hook.
    return [self] { return self && self->m_hooks.connected && self->m_hooks.connected(); };
}

QWidget* PageDrawer::buildContent(const RoomPtr& room)
{
    if (room->inLobby())
        return new ChatDrawerContent(room, m_client->myPlayerId(), chatSender(m_client), nullptr,
                                     connectedCheck());
    // Only the game content is given the tab PageChat keeps, and reports a chosen tab back through
    // the tabChanged hook.
    QPointer<PageDrawer> self(this);
    GameLogChatDrawerContent::Props props{room,
                                          m_client->myPlayerId(),
                                          chatSender(m_client),
                                          m_chat->drawerTab(),
                                          [self](int index) {
                                              if (self && self->m_hooks.tabChanged)
                                                  self->m_hooks.tabChanged(index);
                                          },
                                          connectedCheck()};
    return new GameLogChatDrawerContent(props);
}

void PageDrawer::updateContent(const RoomPtr& room)
{
    QWidget* content = m_drawer ? m_drawer->content() : nullptr;
    if (!content || !room)
        return;
    // The drawer follows the phase: the lobby's chat, or chat and game log in a game.
    const bool lobbyDrawer = qobject_cast<ChatDrawerContent*>(content) != nullptr;
    // A content of the wrong kind for the room's phase is not fed the room; the drawer is asked to
    // build its content again instead.
    if (lobbyDrawer != room->inLobby()) {
        m_drawer->rebuildContent();
        return;
    }
    if (auto* lobby = qobject_cast<ChatDrawerContent*>(content)) {
        lobby->setRoom(room, m_client->myPlayerId());
    } else if (auto* game = qobject_cast<GameLogChatDrawerContent*>(content)) {
        QPointer<PageDrawer> self(this);
        game->setProps({room, m_client->myPlayerId(), chatSender(m_client), m_chat->drawerTab(),
                        [self](int index) {
                            if (self && self->m_hooks.tabChanged)
                                self->m_hooks.tabChanged(index);
                        },
                        connectedCheck()});
    }
}

void PageDrawer::notifyIncomingChat(const RoomPtr& room, bool jumped)
{
    if (!room || room->chat.isEmpty())
        return;
    const qint64 wait = chatNoticeDelayMs(m_noticeShownAt, m_clock.nowMs());
    // A zero wait is not enough alone: with a call still pending this line joins it, so the
    // timer's notice stays the only one and shows the newest line.
    if (wait == 0 && !m_waitingCall) {
        showNotice(room, jumped);
        return;
    }
    // Gathered into the notice that comes when the last one has had its time.
    m_waitingRoom = room;
    m_waitingJumped = jumped;
    // Only the first waiting line starts a timer; later ones just replace the room and `jumped`.
    // Notice at 0 ms, lines at 200 and 900 ms: the timer is set for 1300 ms, fires at 1500 ms and
    // shows the room from 900 ms.
    if (!m_waitingCall)
        m_waitingCall = m_clock.callAfter(wait, this, [this] {
            // Cleared first, so a line arriving after this is measured against the notice about to
            // be shown.
            m_waitingCall = 0;
            showWaitingNotice();
        });
}

void PageDrawer::showWaitingNotice()
{
    const RoomPtr room = std::exchange(m_waitingRoom, nullptr);
    // The chat may have come into view, or the room gone, while the line waited.
    if (!room || (m_hooks.chatStillHidden && !m_hooks.chatStillHidden(room)))
        return;
    showNotice(room, m_waitingJumped);
}

void PageDrawer::showNotice(const RoomPtr& room, bool jumped)
{
    // Set before the sounds and also after release, so the spacing of sounds keeps counting while
    // notices are off.
    m_noticeShownAt = m_clock.nowMs();
    // The chat is not empty here: notifyIncomingChat returns on an empty chat before either path.
    const ChatMessagePtr last = room->chat.last();
    if (m_hooks.playSounds) {
        m_hooks.playSounds();
    } else {
        VendralSoundController::instance().playChime();
        VendralSoundController::instance().playMessage();
    }
    if (m_released)
        return;
    const bool inLobby = room->inLobby();
    QPointer<PageDrawer> self(this);
    QPointer<QWidget> where(m_context);
    const QString label = tr4(QStringLiteral("채팅"), QStringLiteral("Chat"), QStringLiteral("チャット"),
                              QStringLiteral("聊天"));
    AppSnackBarOptions options;
    options.durationMs = 3000;
    options.title = last->name;
    options.icon = MaterialIcon::chatBubble;
    options.instant = jumped;
    // The button captures guarded pointers and the phase at notice time; in a game it first
    // switches to the chat tab and rebuilds the page, so the drawer opens on the chat rather than
    // the log.
    options.footer = AppSnackBar::filledAction(label, [self, where, inLobby] {
        if (!self)
            return;
        AppSnackBar::hideCurrent(where);
        if (!inLobby) {
            self->m_chat->setDrawerTab(0);
            if (self->m_hooks.rebuild)
                self->m_hooks.rebuild();
        }
        if (self->m_drawer && self->m_hooks.openDrawer)
            self->m_hooks.openDrawer();
    });
    AppSnackBar::show(m_context, chatNoticeText(last->text), options);
}
