#pragma once

#include "models/game_models.h"

#include <QObject>
#include <QWidget>

#include <functional>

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
    // A line arrived while the chat is hidden: chimes and shows its notice.
    // `jumped`: the room is a state the session skipped to; its notice shows without fades.
    void notifyIncomingChat(const RoomPtr& room, bool jumped = false);

private:
    std::function<bool()> connectedCheck();

    QWidget* m_context;
    VendralClient* m_client;
    PageChat* m_chat;
    EndDrawer* m_drawer;
    PageDrawerHooks m_hooks;
    bool m_released = false;
};
