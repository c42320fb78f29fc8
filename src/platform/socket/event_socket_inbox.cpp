/*
 * Holds the socket's unhandled messages in arrival order and hands them out one at a time through
 * takeNext(), which asks the per-event SupersedeRules whether to drop an earlier state that a
 * later one replaces or to hold back the last state. plainEvent() reads an event's name and list
 * from the packet's head only; a message it cannot read that way has no rules and passes through
 * untouched. A message's fact is cached on the message itself, so the rules' costly scan runs at
 * most once per message.
 */
#include "platform/socket/event_socket_inbox.h"

void EventSocketInbox::setSupersedes(const QString& event, SupersedeRules rules)
{
    // Rules with no function set and no overtaking events could never apply, so they end the
    // registration instead.
    if (rules.dropEarlier || rules.mayWait || rules.dropEarlierByFact || rules.mayWaitByFact ||
        !rules.overtakenBy.isEmpty())
        m_rules.insert(event, std::move(rules));
    else
        m_rules.remove(event);
}

std::optional<QString> EventSocketInbox::takeNext(const QString& nsp, bool holdLast)
{
    while (!m_messages.empty()) {
        const SupersedeRules* rules = rulesOf(m_messages.front().text, nsp);
        // Example: front state S, then two overtaking messages O1 and O2, then state S2: next is
        // 3, so S is compared with S2 and may be dropped while O1 and O2 stay.
        const size_t next = rules ? nextNotOvertaking(*rules, nsp) : 1;
        if (next < m_messages.size() && superseded(m_messages.front(), m_messages.at(next), nsp)) {
            m_messages.pop_front();
            ++m_superseded;
            continue;
        }
        // Holding applies only when nothing is left past the overtaking run; if overtaking
        // messages sit behind the held state, the first of them is handed out and the state stays
        // in front.
        if (holdLast && next == m_messages.size() && mayWait(m_messages.front(), nsp)) {
            m_holding = true;
            // next == 1 means the state is alone: nothing is returned, and m_holding tells
            // holding() why.
            if (next == 1)
                return std::nullopt;
            // What overtakes the held state goes on; the state waits in front of what comes.
            QString message = std::move(m_messages.at(1).text);
            m_messages.erase(m_messages.begin() + 1);
            return message;
        }
        m_holding = false;
        QString message = std::move(m_messages.front().text);
        m_messages.pop_front();
        return message;
    }
    m_holding = false;
    return std::nullopt;
}

const SupersedeRules* EventSocketInbox::rulesOf(const QString& message, const QString& nsp) const
{
    if (m_rules.isEmpty())
        return nullptr;
    const auto event = plainEvent(message, nsp);
    if (!event)
        return nullptr;
    const auto rules = m_rules.constFind(event->name.toString());
    return rules == m_rules.cend() ? nullptr : &*rules;
}

size_t EventSocketInbox::nextNotOvertaking(const SupersedeRules& rules, const QString& nsp) const
{
    size_t next = 1;
    if (rules.overtakenBy.isEmpty())
        return next;
    while (next < m_messages.size()) {
        const auto event = plainEvent(m_messages.at(next).text, nsp);
        if (!event || !rules.overtakenBy.contains(event->name.toString()))
            break;
        ++next;
    }
    return next;
}

bool EventSocketInbox::superseded(const Message& earlier, const Message& later, const QString& nsp) const
{
    if (m_rules.isEmpty())
        return false;
    const auto a = plainEvent(earlier.text, nsp);
    if (!a)
        return false;
    const auto rules = m_rules.constFind(a->name.toString());
    if (rules == m_rules.cend())
        return false;
    const auto b = plainEvent(later.text, nsp);
    if (!b || b->name != a->name)
        return false;
    if (rules->fact && rules->dropEarlierByFact)
        return rules->dropEarlierByFact(factOf(*rules, earlier, a->list), factOf(*rules, later, b->list));
    return rules->dropEarlier && rules->dropEarlier(a->list, b->list);
}

bool EventSocketInbox::mayWait(const Message& message, const QString& nsp) const
{
    if (m_rules.isEmpty())
        return false;
    const auto event = plainEvent(message.text, nsp);
    if (!event)
        return false;
    const auto rules = m_rules.constFind(event->name.toString());
    if (rules == m_rules.cend())
        return false;
    if (rules->fact && rules->mayWaitByFact)
        return rules->mayWaitByFact(factOf(*rules, message, event->list));
    return rules->mayWait && rules->mayWait(event->list);
}

// The cache sits in the mutable Message, so a const check may fill it.
int EventSocketInbox::factOf(const SupersedeRules& rules, const Message& message, QStringView list)
{
    if (!message.fact)
        message.fact = rules.fact(list);
    return *message.fact;
}

std::optional<EventSocketInbox::PlainEvent> EventSocketInbox::plainEvent(QStringView packet, QStringView nsp)
{
    // Only an EVENT packet (type '2') qualifies. Example: 2/chat,["msg",1] gives namespace "/chat"
    // and list ["msg",1]; a bare 2["msg"] counts as "/".
    if (packet.isEmpty() || packet.front() != u'2')
        return std::nullopt;
    qsizetype i = 1;
    QStringView packetNsp = u"/";
    if (i < packet.size() && packet.at(i) == u'/') {
        const qsizetype comma = packet.indexOf(u',', i);
        if (comma < 0)
            return std::nullopt;
        packetNsp = packet.sliced(i, comma - i);
        i = comma + 1;
    }
    if (packetNsp != nsp)
        return std::nullopt;
    const QStringView list = packet.sliced(i);
    // An acknowledgement id would come first; a list of JSON.stringify starts `["`.
    if (!list.startsWith(u"[\""))
        return std::nullopt;
    // The name ends at the next quote; a name holding a backslash may contain an escaped quote, so
    // it is refused rather than misread.
    const qsizetype close = list.indexOf(u'"', 2);
    if (close < 0 || close + 1 >= list.size())
        return std::nullopt;
    const QStringView name = list.sliced(2, close - 2);
    if (name.contains(u'\\'))
        return std::nullopt;
    // Requiring a comma or the closing bracket after the quote makes sure the first element is
    // just that string.
    const QChar after = list.at(close + 1);
    if (after != u',' && after != u']')
        return std::nullopt;
    return PlainEvent{name, list};
}
