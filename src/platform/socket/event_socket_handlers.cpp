#include "platform/socket/event_socket_handlers.h"

EventSocketHandlerId EventSocketHandlerTable::add(const QString& name, EventSocketHandler handler)
{
    const EventSocketHandlerId id = m_nextId++;
    if (handler)
        m_entries[name].append(Entry{id, std::move(handler)});
    return id;
}

int EventSocketHandlerTable::remove(const QString& name)
{
    const auto it = m_entries.find(name);
    if (it == m_entries.end())
        return 0;
    const int n = int(it->size());
    m_entries.erase(it);
    return n;
}

bool EventSocketHandlerTable::remove(const QString& name, EventSocketHandlerId id)
{
    const auto it = m_entries.find(name);
    if (it == m_entries.end())
        return false;
    for (qsizetype i = 0; i < it->size(); ++i) {
        if (it->at(i).id == id) {
            it->removeAt(i);
            if (it->isEmpty())
                m_entries.erase(it);
            return true;
        }
    }
    return false;
}

void EventSocketHandlerTable::clear()
{
    m_entries.clear();
}

bool EventSocketHandlerTable::has(const QString& name) const
{
    return m_entries.contains(name);
}

int EventSocketHandlerTable::count(const QString& name) const
{
    const auto it = m_entries.constFind(name);
    return it == m_entries.constEnd() ? 0 : int(it->size());
}

QList<EventSocketHandler> EventSocketHandlerTable::handlers(const QString& name) const
{
    QList<EventSocketHandler> out;
    const auto it = m_entries.constFind(name);
    if (it == m_entries.constEnd())
        return out;
    out.reserve(it->size());
    for (const Entry& e : *it)
        out.append(e.handler);
    return out;
}
