/*
 * Keeps, per event name, a list of handlers and a list of their ids at the same positions, so one
 * id removes exactly one handler. A name whose last handler goes is erased, so has() turns false
 * and count() gives 0.
 */
#include "platform/socket/event_socket_handlers.h"

EventSocketHandlerId EventSocketHandlerTable::add(const QString& name, EventSocketHandler handler)
{
    // An id is spent even for an empty handler, which is never stored; removing that id later
    // returns false.
    const EventSocketHandlerId id = m_nextId++;
    if (handler) {
        Entries& entries = m_entries[name];
        entries.handlers.append(std::move(handler));
        entries.ids.append(id);
    }
    return id;
}

int EventSocketHandlerTable::remove(const QString& name)
{
    const auto it = m_entries.find(name);
    if (it == m_entries.end())
        return 0;
    const int n = int(it->ids.size());
    m_entries.erase(it);
    return n;
}

bool EventSocketHandlerTable::remove(const QString& name, EventSocketHandlerId id)
{
    const auto it = m_entries.find(name);
    if (it == m_entries.end())
        return false;
    // The ids and handlers stay at the same indices, so the position found here removes the
    // matching handler.
    const qsizetype i = it->ids.indexOf(id);
    if (i < 0)
        return false;
    it->ids.removeAt(i);
    it->handlers.removeAt(i);
    if (it->ids.isEmpty())
        m_entries.erase(it);
    return true;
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
    return it == m_entries.constEnd() ? 0 : int(it->ids.size());
}

QList<EventSocketHandler> EventSocketHandlerTable::handlers(const QString& name) const
{
    const auto it = m_entries.constFind(name);
    return it == m_entries.constEnd() ? QList<EventSocketHandler>() : it->handlers;
}
