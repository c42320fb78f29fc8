#pragma once

#include "models/game_models.h"
#include "platform/clock.h"

#include <QObject>
#include <QWidget>

#include <functional>
#include <optional>

class EndDrawer;
class PageChat;
class VendralClient;

// What the drawer controller needs of the page that hosts it.
struct PageDrawerHooks {
    // Whether a chat line can reach the server now.
    std::function<bool()> connected = {};
    // The game drawer's tab was chosen (0 chat, 1 game log).
    std::function<void(int)> tabChanged = {};
    // Shows the page again (the drawer's content follows the chosen tab).
    std::function<void()> rebuild = {};
    // Opens the end drawer.
    std::function<void()> openDrawer = {};
    // Whether the chat of `room`, the room a waiting notice is for, is still the page's and
    // still hidden when the notice's time comes; none: always.
    std::function<bool(const RoomPtr&)> chatStillHidden = {};
    // Plays the notice's sounds; none: the chime, then the message sound.
    std::function<void()> playSounds = {};
};

// The end drawer's content: the lobby's chat, or chat and game log in a game, kept in step
// with the room and the tab the user chose (kept by `chat`); and the notice of an incoming
// chat line, whose button opens the drawer at the chat. Notices show over `context`, the
// controller's parent.
class PageDrawer : public QObject {
    Q_OBJECT
public:
    PageDrawer(VendralClient* client, PageChat* chat, EndDrawer* drawer, PageDrawerHooks hooks,
               QWidget* context);

    // Shows no more notices after this (the page is going away).
    void release() { m_released = true; }

    // The drawer's content builder: a new content for `room`.
    QWidget* buildContent(const RoomPtr& room);
    // One session change while the drawer is shown: the content takes the new room, or is
    // built again when the phase changed its kind.
    void updateContent(const RoomPtr& room);
    // A line arrived while the chat is hidden: chimes and shows its notice, at once or, within
    // kChatNoticeReadMs of the last notice, when that time is up (for the newest line then).
    // `jumped`: the room is a state the session skipped to; its notice shows without fades.
    void notifyIncomingChat(const RoomPtr& room, bool jumped = false);

private:
    std::function<bool()> connectedCheck();
    void showNotice(const RoomPtr& room, bool jumped);
    void showWaitingNotice();

    QWidget* m_context;
    VendralClient* m_client;
    PageChat* m_chat;
    EndDrawer* m_drawer;
    PageDrawerHooks m_hooks;
    bool m_released = false;
    Clock& m_clock;
    std::optional<qint64> m_noticeShownAt;
    // The newest room whose line waits for its notice, and the call that shows it.
    RoomPtr m_waitingRoom;
    bool m_waitingJumped = false;
    Clock::CallbackId m_waitingCall = 0;
};
