#include "widgets/kit/route_wait_relay.h"

#include <QCoreApplication>
#include <QList>
#include <QPointer>

#include <utility>

namespace {

// Relays released and not yet fired, oldest first.
QList<RouteWaitRelay*>& releasedRelays()
{
    static QList<RouteWaitRelay*> relays;
    return relays;
}

// The application whose end fires what is still released.
QPointer<QCoreApplication>& relayApplication()
{
    static QPointer<QCoreApplication> app;
    return app;
}

} // namespace

void RouteWaitRelay::fireAllReleased()
{
    // A waiter that resumes here may open and end another route; that one goes too.
    while (!releasedRelays().isEmpty())
        releasedRelays().first()->fire();
}

RouteWaitRelay::~RouteWaitRelay()
{
    releasedRelays().removeOne(this);
}

void RouteWaitRelay::release()
{
    if (m_released)
        return;
    m_released = true;
    QCoreApplication* app = QCoreApplication::instance();
    if (app && relayApplication() != app) {
        relayApplication() = app;
        qAddPostRoutine(&RouteWaitRelay::fireAllReleased);
    }
    releasedRelays().append(this);
    // Dropped unrun if the relay goes first (fired as the application ended).
    QMetaObject::invokeMethod(this, &RouteWaitRelay::fire, Qt::QueuedConnection);
}

void RouteWaitRelay::fire()
{
    if (m_fired)
        return;
    m_fired = true;
    releasedRelays().removeOne(this);
    // The waiter usually ends its frame, and this relay with it, before this returns.
    if (const std::coroutine_handle<> waiter = std::exchange(m_waiter, {}))
        waiter.resume();
}
