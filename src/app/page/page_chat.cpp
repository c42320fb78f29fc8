/*
 * Keeps the chat's unread count across session changes and spaces out chat notices: follow
 * measures the new room's lines against those rememberRoom kept at the change before, so the two
 * must run in that order on each change.
 */
#include "app/page/page_chat.h"

#include "app/page_rules.h"
#include "logic/chat_lines.h"

#include <algorithm>

qint64 chatNoticeDelayMs(const std::optional<qint64>& lastShownAtMs, qint64 nowMs)
{
    if (!lastShownAtMs || nowMs < *lastShownAtMs)
        return 0;
    // Last notice at 1000 ms and a line at 2000 ms: 1000 + 1500 - 2000 = 500 ms to wait; at 3000
    // ms the max gives 0.
    return std::max<qint64>(0, *lastShownAtMs + kChatNoticeReadMs - nowMs);
}

int PageChat::unread(const RoomState& room, bool visible) const
{
    return unreadChatCount(m_unread, int(room.chat.size()), visible);
}

bool PageChat::follow(const RoomPtr& room, bool visible)
{
    if (!room) {
        m_unread = 0;
        m_drawerTab = 0;
        return false;
    }
    const int chatLength = int(room->chat.size());
    const bool sameRoom = m_lastRoomCode == room->roomCode;
    const int added = sameRoom ? chatLinesChange(m_lastLines, room->chat).added : 0;
    const bool announce = sameRoom && !visible && added > 0;
    if (visible)
        m_unread = 0;
    else if (!sameRoom)
        m_unread = chatLength;
    else
        // Unread lines dropped from the chat's start can no longer be read.
        m_unread = std::min(m_unread + added, chatLength);
    return announce;
}

void PageChat::rememberRoom(const RoomPtr& room)
{
    m_lastLines = room ? room->chat : QList<ChatMessagePtr>{};
    m_lastRoomCode = room ? std::optional<QString>(room->roomCode) : std::nullopt;
}
