#pragma once
// Reading a large message of one event away from the socket's thread. The JSON of a whole
// room with its log and chat, and the records made from it, cost the window tens of
// milliseconds a state; on a worker they cost it nothing but the handing over.
//
// The socket keeps the order of everything it read: while a message is read on the worker,
// the messages after it wait, and what was read is handed on in the message's place.

#include <QJsonArray>

#include <any>
#include <functional>

struct WorkerRead {
    // The reading to run on the worker with the message's arguments (decoded there too).
    using Reading = std::function<std::any(const QJsonArray& args)>;

    // Called on the socket's thread as the message's turn comes: the reading for it, holding
    // only values (its caller may be gone by the time it runs). It may throw nothing.
    std::function<Reading()> start;
    // Called on the socket's thread in the message's place, in place of the event's handlers,
    // with the message's arguments and what the reading returned (empty when it threw).
    std::function<void(const QJsonArray& args, const std::any& read)> done;
};
