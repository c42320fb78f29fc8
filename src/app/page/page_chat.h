#pragma once

#include "models/game_models.h"

#include <QList>
#include <QObject>
#include <QString>

#include <optional>

// The room chat's reading state: the game drawer's chosen tab, how many of the chat's
// newest lines the user has not seen, and the room and lines of the last session change
// (a message is new only against the same room). The server keeps only the newest lines,
// so a full chat keeps its length while messages arrive: new lines are found by the
// lines themselves, never by the length.
class PageChat : public QObject {
    Q_OBJECT
public:
    explicit PageChat(QObject* parent = nullptr) : QObject(parent) {}

    // The game drawer's tab: 0 chat, 1 game log.
    int drawerTab() const { return m_drawerTab; }
    void setDrawerTab(int tab) { m_drawerTab = tab; }
    // The user looks at the chat: every line is read.
    void markSeen() { m_unread = 0; }
    // Lines of `room` the user has not seen, as the chat button counts them, when the
    // chat is `visible` or not.
    int unread(const RoomState& room, bool visible) const;

    // One session change, before rememberRoom: counts what is seen; true when the same
    // room has a new message while its chat is hidden (the page then announces it). A
    // room just entered brings no new message, its lines all count as not seen.
    bool follow(const RoomPtr& room, bool visible);
    // One session change, last: the room and lines the next change is measured by.
    void rememberRoom(const RoomPtr& room);
    const std::optional<QString>& lastRoomCode() const { return m_lastRoomCode; }

private:
    int m_drawerTab = 0;
    int m_unread = 0;
    QList<ChatMessagePtr> m_lastLines;
    std::optional<QString> m_lastRoomCode;
};
