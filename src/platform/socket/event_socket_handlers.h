#pragma once
// Named-event handlers shared by the event socket and its manager: any number
// of handlers per name, called in the order they were added.

#include <QHash>
#include <QJsonArray>
#include <QList>
#include <QString>

#include <functional>

// A handler gets the event's arguments (for named events the JSON arguments
// the server sent after the name).
using EventSocketHandler = std::function<void(const QJsonArray& args)>;
// Identifies one added handler, for removing it alone.
using EventSocketHandlerId = quint64;

class EventSocketHandlerTable {
public:
    EventSocketHandlerId add(const QString& name, EventSocketHandler handler);
    // Removes every handler of `name`; returns how many went.
    int remove(const QString& name);
    // Removes one handler; returns whether it was there.
    bool remove(const QString& name, EventSocketHandlerId id);
    void clear();
    bool has(const QString& name) const;
    int count(const QString& name) const;

    // The handlers of `name` as they are now. Callers iterate this copy, so a
    // handler may add or remove handlers (or close the socket) while it runs.
    // The copy is shared until the table changes: raising an event copies nothing.
    QList<EventSocketHandler> handlers(const QString& name) const;

private:
    // The handlers of one name and, at the same places, their ids.
    struct Entries {
        QList<EventSocketHandler> handlers;
        QList<EventSocketHandlerId> ids;
    };
    QHash<QString, Entries> m_entries;
    EventSocketHandlerId m_nextId = 1;
};
