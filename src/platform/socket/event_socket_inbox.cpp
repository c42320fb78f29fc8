#include "platform/socket/event_socket_inbox.h"

void EventSocketInbox::setSupersedes(const QString& event, SupersedeRule rule)
{
    if (rule)
        m_rules.insert(event, std::move(rule));
    else
        m_rules.remove(event);
}

std::optional<QString> EventSocketInbox::takeNext(const QString& nsp)
{
    m_nsp = nsp;
    while (!m_messages.empty()) {
        QString message = std::move(m_messages.front());
        m_messages.pop_front();
        if (superseded(message)) {
            ++m_superseded;
            continue;
        }
        return message;
    }
    return std::nullopt;
}

bool EventSocketInbox::superseded(const QString& message) const
{
    if (m_rules.isEmpty() || m_messages.empty())
        return false;
    const auto earlier = plainEvent(message, m_nsp);
    if (!earlier)
        return false;
    const auto rule = m_rules.constFind(earlier->name.toString());
    if (rule == m_rules.cend())
        return false;
    const auto later = plainEvent(m_messages.front(), m_nsp);
    return later && later->name == earlier->name && (*rule)(earlier->list, later->list);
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
