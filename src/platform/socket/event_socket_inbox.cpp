#include "platform/socket/event_socket_inbox.h"

void EventSocketInbox::setSupersedes(const QString& event, SupersedeRules rules)
{
    if (rules.dropEarlier || rules.mayWait)
        m_rules.insert(event, std::move(rules));
    else
        m_rules.remove(event);
}

std::optional<QString> EventSocketInbox::takeNext(const QString& nsp, bool holdLast)
{
    while (!m_messages.empty()) {
        if (m_messages.size() >= 2 && superseded(m_messages.at(0), m_messages.at(1), nsp)) {
            m_messages.pop_front();
            ++m_superseded;
            continue;
        }
        if (holdLast && m_messages.size() == 1 && mayWait(m_messages.front(), nsp)) {
            m_holding = true;
            return std::nullopt;
        }
        m_holding = false;
        QString message = std::move(m_messages.front());
        m_messages.pop_front();
        return message;
    }
    m_holding = false;
    return std::nullopt;
}

bool EventSocketInbox::superseded(const QString& earlier, const QString& later, const QString& nsp) const
{
    if (m_rules.isEmpty())
        return false;
    const auto a = plainEvent(earlier, nsp);
    if (!a)
        return false;
    const auto rules = m_rules.constFind(a->name.toString());
    if (rules == m_rules.cend() || !rules->dropEarlier)
        return false;
    const auto b = plainEvent(later, nsp);
    return b && b->name == a->name && rules->dropEarlier(a->list, b->list);
}

bool EventSocketInbox::mayWait(const QString& message, const QString& nsp) const
{
    if (m_rules.isEmpty())
        return false;
    const auto event = plainEvent(message, nsp);
    if (!event)
        return false;
    const auto rules = m_rules.constFind(event->name.toString());
    return rules != m_rules.cend() && rules->mayWait && rules->mayWait(event->list);
}

std::optional<EventSocketInbox::PlainEvent> EventSocketInbox::plainEvent(QStringView packet, QStringView nsp)
{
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
    const qsizetype close = list.indexOf(u'"', 2);
    if (close < 0 || close + 1 >= list.size())
        return std::nullopt;
    const QStringView name = list.sliced(2, close - 2);
    if (name.contains(u'\\'))
        return std::nullopt;
    const QChar after = list.at(close + 1);
    if (after != u',' && after != u']')
        return std::nullopt;
    return PlainEvent{name, list};
}
