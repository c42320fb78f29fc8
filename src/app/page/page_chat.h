#pragma once

#include "models/game_models.h"

#include <QList>
#include <QObject>
#include <QString>

#include <optional>

// The notice of an incoming chat line, with its chime and message sound, comes at most once
// in this time: the time a notice is given to be read (as the spectator toast's), longer than
// its sounds (the chime, the longer of the two, lasts about a second), so no notice is
// replaced before it could be read and no sound runs into the next. A line that comes sooner
// waits, and the newest of those that waited is announced when the time is up: a stream of
// lines many a second brings one notice and one chime in this time, a conversation one for
// each line.
inline constexpr qint64 kChatNoticeReadMs = 1500;

// How long a line arriving at `nowMs` waits for its notice, with the last notice shown at
// `lastShownAtMs` (none yet: no wait). A clock that went back counts as a long wait over.
qint64 chatNoticeDelayMs(const std::optional<qint64>& lastShownAtMs, qint64 nowMs);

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
