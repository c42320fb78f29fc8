#pragma once

#include "models/game_models.h"

#include <QObject>
#include <QString>

#include <optional>

// The room chat's reading state: the game drawer's chosen tab, how much of the chat the
// user has seen, and the room and chat length of the last session change (a message is
// new only against the same room).
class PageChat : public QObject {
    Q_OBJECT
public:
    explicit PageChat(QObject* parent = nullptr) : QObject(parent) {}

    // The game drawer's tab: 0 chat, 1 game log.
    int drawerTab() const { return m_drawerTab; }
    void setDrawerTab(int tab) { m_drawerTab = tab; }
    int seen() const { return m_seen; }
    void markSeen(int chatLength) { m_seen = chatLength; }
    // Messages of `room` the user has not seen, when the chat is `visible` or not.
    int unread(const RoomState& room, bool visible) const;

    // One session change, before rememberRoom: counts what is seen; true when the same
    // room has a new message while its chat is hidden (the page then announces it).
    bool follow(const RoomPtr& room, bool visible);
    // One session change, last: the room and chat length the next change is measured by.
    void rememberRoom(const RoomPtr& room);
    const std::optional<QString>& lastRoomCode() const { return m_lastRoomCode; }

private:
    int m_drawerTab = 0;
    int m_seen = 0;
    int m_lastChatLength = 0;
    std::optional<QString> m_lastRoomCode;
};
