#pragma once
// Reaches the session client's private steps where a test needs one (declared a friend by
// VendralClient), and gives a test's connects the room a slowed machine needs.

#include "platform/socket/event_socket_options.h"
#include "services/session/vendral_client.h"

#include <functional>

// Reaches the client's private steps (declared a friend by VendralClient).
class VendralClientTestAccess {
public:
    static int pacingDelayMs(const RoomPtr& prev, const RoomPtr& next, bool backlog)
    {
        return VendralClient::pacingDelayMs(prev, next, backlog);
    }
    // Adjusts the socket options of the next connects (nullptr: as built).
    static void setOptionsHook(std::function<void(EventSocketOptions&)> hook)
    {
        VendralClient::s_optionsHookForTesting = std::move(hook);
    }
};

// While it lives, each connection attempt of the page under test may take four times the
// program's own limit. The sanitized program stalls its window's thread for seconds at its
// first paints, and on a loaded machine its first attempt then ran out before the server's
// answer was read; the limit itself is the session tests' to check.
class SlowMachineConnects {
public:
    SlowMachineConnects()
    {
        VendralClientTestAccess::setOptionsHook([](EventSocketOptions& o) { o.timeoutMs *= 4; });
    }
    ~SlowMachineConnects() { VendralClientTestAccess::setOptionsHook(nullptr); }
    SlowMachineConnects(const SlowMachineConnects&) = delete;
    SlowMachineConnects& operator=(const SlowMachineConnects&) = delete;
};
