#include "app/page/page_chat.h"

#include "app/page_rules.h"

int PageChat::unread(const RoomState& room, bool visible) const
{
    return unreadChatCount(int(room.chat.size()), m_seen, visible);
}

bool PageChat::follow(const RoomPtr& room, bool visible)
{
    if (!room) {
        m_seen = 0;
        m_drawerTab = 0;
        return false;
    }
    const int chatLength = int(room->chat.size());
    const bool announce = m_lastRoomCode == room->roomCode && !visible && m_lastChatLength < chatLength;
    if (visible)
        m_seen = chatLength;
    else if (chatLength < m_seen)
        m_seen = chatLength;
    return announce;
}

void PageChat::rememberRoom(const RoomPtr& room)
{
    m_lastChatLength = room ? int(room->chat.size()) : 0;
    m_lastRoomCode = room ? std::optional<QString>(room->roomCode) : std::nullopt;
}
