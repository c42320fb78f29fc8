#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <utility>

class ModalRoute;
class ModalRouteStack;
struct RoomState;

// The dialogs that belong to the room the session is in. A dialog opened for a room asks
// and answers for that room only: when the room changes (a link into another room,
// leaving, a kick, the room closing, the reconnection given up) every dialog of the room
// that was left closes, and whatever answer its opener still receives sends nothing.
//
// A dialog belongs to the room when it opens inside `open` while the session is in a room,
// or when it is an in-game dialog (the draggable peek-through panel) opened over the room
// itself or over other dialogs of the room (the table's detail popups, a detail opened
// from a payment dialog). Sheets and pages that are not about the room (settings, notes,
// a note being written) are left open.
class RoomDialogs : public QObject {
public:
    // Dialogs open over the window of `context`.
    explicit RoomDialogs(QWidget* context, QObject* parent = nullptr);

    // Follows the session's room, run first at every session change: a room other than the
    // one followed so far closes every dialog of that one.
    void follow(const RoomState* room);
    // The room followed; empty outside rooms.
    const QString& roomCode() const { return m_roomCode; }

    // What an opener keeps while its dialog is open, to learn afterwards whether the room
    // it asked for is still the session's.
    struct Ticket {
        quint64 room = 0;
    };
    Ticket ticket() const { return Ticket{m_generation}; }
    bool stillCurrent(const Ticket& ticket) const { return ticket.room == m_generation; }

    // Runs `opener` (which opens a dialog and returns its task) so that what it opens
    // belongs to the current room, and returns what it returned.
    template <class F> auto open(F&& opener)
    {
        watch();
        ++m_opening;
        struct Done {
            int& count;
            ~Done() { --count; }
        } done{m_opening};
        return std::forward<F>(opener)();
    }

    // The routes of the room `roomCode` open now, bottom to top (for tests).
    QList<ModalRoute*> routesOf(const QString& roomCode) const;

private:
    void watch();
    void markNewRoutes();
    bool belongsToRoom(const ModalRoute* route, const QList<ModalRoute*>& below) const;

    QPointer<QWidget> m_context;
    QPointer<ModalRouteStack> m_stack;
    QMetaObject::Connection m_stackConnection;
    QString m_roomCode;
    quint64 m_generation = 0;
    int m_opening = 0;
};
