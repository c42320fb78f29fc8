#pragma once
// The messages an event socket has read and not yet handled. The connection hands over
// everything it read in one go at once; the socket holds it here and handles it on the event
// loop's next turn, so that before reading a message it can see what came after it.
//
// An event may be registered as superseding: each of its messages is a whole new state of
// the same thing, and a later one stands for an earlier. Of two messages of that event with
// nothing between them, the earlier is dropped unread when the event's rule allows it (given
// the JSON text of each message's list: [name, ...args]). Every other message, and the order
// of all that are kept, stay as they came.

#include <QHash>
#include <QString>
#include <QStringView>

#include <deque>
#include <functional>
#include <optional>

class EventSocketInbox {
public:
    using SupersedeRule = std::function<bool(QStringView earlierList, QStringView laterList)>;

    void setSupersedes(const QString& event, SupersedeRule rule);
    void append(const QString& message) { m_messages.push_back(message); }
    bool isEmpty() const { return m_messages.empty(); }
    void clear() { m_messages.clear(); }
    // The oldest message to handle, past any a later one superseded; `nsp` is the socket's
    // namespace (a message for another one is never dropped here).
    std::optional<QString> takeNext(const QString& nsp);
    // Messages dropped as superseded, since the socket was made.
    quint64 supersededCount() const { return m_superseded; }

    struct PlainEvent {
        QStringView name;
        // The packet's JSON list, name first.
        QStringView list;
    };
    // The name and list of an EVENT packet of namespace `nsp` that asks for no
    // acknowledgement, read from its head only; nothing for any other packet (or a name
    // written with escapes).
    static std::optional<PlainEvent> plainEvent(QStringView packet, QStringView nsp);

private:
    bool superseded(const QString& message) const;

    std::deque<QString> m_messages;
    QHash<QString, SupersedeRule> m_rules;
    QString m_nsp;
    quint64 m_superseded = 0;
};
