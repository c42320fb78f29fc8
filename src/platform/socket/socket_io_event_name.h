#pragma once
// The event name at the head of a Socket.IO event message, for a line about a message that is
// dropped unread: the name tells the reader what never arrived.
//
//   socketIoEventNameAtHead(u"42[\"room:update\",{...") // "room:update"

#include <QString>
#include <QStringView>

#include <optional>

// How much of a message's head is enough to name its event.
inline constexpr qsizetype kSocketIoEventHeadChars = 128;

// The name of the event that `head` (an Engine.IO message packet: "4", then a Socket.IO EVENT
// of any namespace that asks for no acknowledgement) starts, when it is written plainly within
// kSocketIoEventHeadChars: at most 64 letters, digits and ":_-./" characters, so the line
// never carries the server's other characters. Nothing otherwise.
std::optional<QString> socketIoEventNameAtHead(QStringView head);

// " (event \"name\")" for a message whose head names its event, the empty text otherwise.
QString droppedEventNote(QStringView head);
