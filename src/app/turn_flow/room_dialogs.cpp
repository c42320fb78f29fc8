#include "app/turn_flow/room_dialogs.h"

#include "models/game_models.h"
#include "widgets/kit/modal_route_stack.h"
#include "widgets/kit/peek_dialog.h"

namespace {

// Set on every route once it has been looked at, so that it is judged as it opens only.
const char* const kSeenProperty = "vendralRoomDialogSeen";
// The room code a route belongs to.
const char* const kRoomProperty = "vendralRoomDialogRoom";

QString roomOf(const ModalRoute* route)
{
    return route->property(kRoomProperty).toString();
}

} // namespace

RoomDialogs::RoomDialogs(QWidget* context, QObject* parent) : QObject(parent), m_context(context)
{
    watch();
}

void RoomDialogs::follow(const RoomState* room)
{
    watch();
    const QString code = room != nullptr ? room->roomCode : QString();
    if (code == m_roomCode) {
        return;
    }
    const QString left = std::exchange(m_roomCode, code);
    ++m_generation;
    if (left.isEmpty()) {
        return;
    }
    // Top first, each one closing without an answer; a closing route may close others.
    QList<QPointer<ModalRoute>> closing;
    for (ModalRoute* route : routesOf(left)) {
        closing.prepend(route);
    }
    for (const QPointer<ModalRoute>& route : closing) {
        if (route && !route->isClosing()) {
            route->dismiss();
        }
    }
}

QList<ModalRoute*> RoomDialogs::routesOf(const QString& roomCode) const
{
    QList<ModalRoute*> out;
    if (!m_stack || roomCode.isEmpty()) {
        return out;
    }
    for (ModalRoute* route : m_stack->routes()) {
        if (roomOf(route) == roomCode) {
            out << route;
        }
    }
    return out;
}

void RoomDialogs::watch()
{
    ModalRouteStack* stack = ModalRouteStack::of(m_context);
    if (stack == m_stack) {
        return;
    }
    QObject::disconnect(m_stackConnection);
    m_stack = stack;
    if (stack == nullptr) {
        return;
    }
    // Routes already open were not opened for a room this object followed.
    for (ModalRoute* route : stack->routes()) {
        route->setProperty(kSeenProperty, true);
    }
    m_stackConnection = connect(stack, &ModalRouteStack::depthChanged, this, &RoomDialogs::markNewRoutes);
}

// A route is pushed and announced before anything else can run, so the routes not seen
// yet are the ones that have just opened.
void RoomDialogs::markNewRoutes()
{
    if (!m_stack) {
        return;
    }
    QList<ModalRoute*> below;
    for (ModalRoute* route : m_stack->routes()) {
        if (!route->property(kSeenProperty).toBool()) {
            route->setProperty(kSeenProperty, true);
            if (belongsToRoom(route, below)) {
                route->setProperty(kRoomProperty, m_roomCode);
            }
        }
        below << route;
    }
}

bool RoomDialogs::belongsToRoom(const ModalRoute* route, const QList<ModalRoute*>& below) const
{
    if (m_roomCode.isEmpty()) {
        return false;
    }
    if (m_opening > 0) {
        return true;
    }
    if (qobject_cast<DraggablePeekDialog*>(route->content()) == nullptr) {
        return false;
    }
    for (const ModalRoute* under : below) {
        if (roomOf(under) != m_roomCode) {
            return false;
        }
    }
    return true;
}
