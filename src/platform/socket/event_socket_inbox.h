#pragma once
// The messages an event socket has read and not yet handled. The connection hands over
// everything it read in one go at once; the socket holds it here and handles it on the event
// loop's next turns (one state a turn), so that before reading a message it can see what came
// after it.
//
// An event may be registered as superseding: each of its messages is a whole new state of
// the same thing, and a later one stands for an earlier. Of two messages of that event with
// nothing between them, the earlier is dropped unread when the rules allow it; the last one
// read may be held back, unread, while the rules say its reader would not look at it before
// a newer one could come (the reader then asks for it, or a later message hands it on first).
// Messages of events the rules name as overtaking (they read nothing of that state) count as
// nothing between: they are handled while the state before them waits, and a newer state past
// them still stands for it. The rules are given the JSON text of each message's list:
// [name, ...args]. Every other message, and the order of all that are kept, stay as they came.

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringView>

#include <deque>
#include <functional>
#include <optional>

struct SupersedeRules {
    // Whether the earlier of two messages read back to back may go unread.
    std::function<bool(QStringView earlierList, QStringView laterList)> dropEarlier;
    // Whether the last message read may wait for a newer one (none: never).
    std::function<bool(QStringView list)> mayWait;
    // Events whose messages may be handled before a state read ahead of them, which then
    // waits or goes unread as if they were not there.
    QSet<QString> overtakenBy;

    // When the two rules turn on one fact of a message that costs a scan of its whole text
    // (a member peeked out of a large state), `fact` reads it once per message, the first time
    // the rules are asked about that message, and these two are asked with it in place of
    // the two above (a message is asked about up to three times on its way through).
    std::function<int(QStringView list)> fact;
    std::function<bool(int earlierFact, int laterFact)> dropEarlierByFact;
    std::function<bool(int fact)> mayWaitByFact;
};

class EventSocketInbox {
public:
    void setSupersedes(const QString& event, SupersedeRules rules);
    void append(const QString& message) { m_messages.push_back(Message{message, std::nullopt}); }
    bool isEmpty() const { return m_messages.empty(); }
    void clear()
    {
        m_messages.clear();
        m_holding = false;
    }
    // The oldest message to handle, past any a later one superseded; `nsp` is the socket's
    // namespace (a message for another one is never dropped here). With `holdLast`, nothing
    // when the one left is held back instead (see holding()).
    std::optional<QString> takeNext(const QString& nsp, bool holdLast);
    // The last message read is held back unread.
    bool holding() const { return m_holding && !m_messages.empty(); }
    // Whether `message` is one of an event registered as superseding (a state).
    bool isState(const QString& message, const QString& nsp) const
    {
        return rulesOf(message, nsp) != nullptr;
    }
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
    struct Message {
        QString text;
        // What the rules' `fact` read of it, once asked.
        mutable std::optional<int> fact;
    };
    // The rules of the event `message` is a plain message of, if it supersedes.
    const SupersedeRules* rulesOf(const QString& message, const QString& nsp) const;
    // The first message past the front that is not one overtaking the front's event.
    size_t nextNotOvertaking(const SupersedeRules& rules, const QString& nsp) const;
    bool superseded(const Message& earlier, const Message& later, const QString& nsp) const;
    bool mayWait(const Message& message, const QString& nsp) const;
    static int factOf(const SupersedeRules& rules, const Message& message, QStringView list);

    std::deque<Message> m_messages;
    QHash<QString, SupersedeRules> m_rules;
    bool m_holding = false;
    quint64 m_superseded = 0;
};
