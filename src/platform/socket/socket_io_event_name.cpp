/*
 * Finds the event name in the first kSocketIoEventHeadChars characters of a message: the packet
 * after the leading Engine.IO "4" goes to EventSocketInbox::plainEvent with the namespace it
 * names, and the name is kept only if it passes the length and character checks. droppedEventNote
 * wraps it for a log line.
 */
#include "platform/socket/socket_io_event_name.h"

#include "platform/socket/event_socket_inbox.h"

#include <algorithm>

namespace {

constexpr qsizetype kMaxNameChars = 64;

bool isNameCharacter(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9') || u == u':' ||
           u == u'_' || u == u'-' || u == u'.' || u == u'/';
}

} // namespace

std::optional<QString> socketIoEventNameAtHead(QStringView head)
{
    head = head.left(kSocketIoEventHeadChars);
    // An Engine.IO message; what follows is the Socket.IO packet.
    if (!head.startsWith(u'4'))
        return std::nullopt;
    const QStringView packet = head.sliced(1);
    // Whichever namespace the packet names: the line is about what was lost, not whose.
    QStringView nsp = u"/";
    // A namespace follows the packet type at index 1 and runs to the first comma: for
    // "2/chat,[..." nsp is "/chat". A head cut off before that comma names nothing.
    if (packet.size() > 1 && packet.at(1) == u'/') {
        const qsizetype comma = packet.indexOf(u',', 1);
        if (comma < 0)
            return std::nullopt;
        nsp = packet.sliced(1, comma - 1);
    }
    const std::optional<EventSocketInbox::PlainEvent> event = EventSocketInbox::plainEvent(packet, nsp);
    if (!event || event->name.isEmpty() || event->name.size() > kMaxNameChars ||
        !std::all_of(event->name.begin(), event->name.end(), isNameCharacter))
        return std::nullopt;
    return event->name.toString();
}

QString droppedEventNote(QStringView head)
{
    const std::optional<QString> name = socketIoEventNameAtHead(head);
    return name ? QStringLiteral(" (event \"%1\")").arg(*name) : QString();
}
