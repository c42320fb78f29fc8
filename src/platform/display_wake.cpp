/*
 * Tracks the wanted keep-awake state and the screen saver cookie, sending Inhibit and UnInhibit
 * asynchronously over D-Bus only when that state changes. At most one Inhibit is in flight; its
 * answer either stores the cookie or, if keeping awake was turned off meanwhile, releases it at
 * once. Each call sent raises a counter, and a missing bus or a failed answer writes one debug
 * line.
 */
#include "platform/display_wake.h"

#include <QCoreApplication>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDebug>

DisplayWake::DisplayWake(QObject* parent) : DisplayWake(QDBusConnection::sessionBus(), parent) {}

DisplayWake::DisplayWake(const QDBusConnection& bus, QObject* parent) : QObject(parent), m_bus(bus) {}

DisplayWake::~DisplayWake()
{
    // A display held awake must not outlive the application.
    if (m_cookie && QCoreApplication::instance())
        sendUnInhibit(*m_cookie);
}

bool DisplayWake::busUsable()
{
    if (m_bus.isConnected())
        return true;
    // One flag serves both the missing bus and a failed answer, so at most one such line is
    // written over the object's life.
    if (!m_warned) {
        m_warned = true;
        qDebug() << "DisplayWake: no session bus; the display may sleep during a game";
    }
    return false;
}

void DisplayWake::setKeepAwake(bool on)
{
    // Repeating the current state sends nothing.
    if (on == m_on)
        return;
    // The wish is recorded before the bus check, so keepAwake() reflects it even without a bus.
    m_on = on;
    if (!busUsable())
        return;
    if (on) {
        // No second Inhibit goes out while one is pending or a cookie is held.
        if (!m_cookie && !m_inhibitPending)
            sendInhibit();
        return;
    }
    if (m_cookie) {
        const uint cookie = *m_cookie;
        // The cookie is cleared before sending, so cookie() reads empty at once.
        m_cookie.reset();
        sendUnInhibit(cookie);
    }
    // An Inhibit still under way is undone when its answer arrives.
}

void DisplayWake::sendInhibit()
{
    QDBusMessage call =
        QDBusMessage::createMethodCall(QString::fromLatin1(kService), QString::fromLatin1(kPath),
                                       QString::fromLatin1(kInterface), QStringLiteral("Inhibit"));
    call << QStringLiteral("Vendral") << QStringLiteral("A game is running");
    ++m_calls;
    m_inhibitPending = true;
    // The call times out after 5000 ms; the watcher is parented to this object, so it is freed
    // with it even if no answer comes.
    auto* watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(call, 5000), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* w) {
        w->deleteLater();
        m_inhibitPending = false;
        const QDBusPendingReply<uint> reply = *w;
        if (reply.isError()) {
            if (!m_warned) {
                m_warned = true;
                qDebug().noquote() << "DisplayWake: the screen saver service did not answer:"
                                   << reply.error().name();
            }
        } else if (m_on) {
            m_cookie = reply.value();
        } else {
            // Keeping awake was turned off while the answer was pending, so the new cookie is
            // released at once.
            sendUnInhibit(reply.value());
        }
        // Emitted after every answer, errors included.
        emit inhibitAnswered();
    });
}

void DisplayWake::sendUnInhibit(uint cookie)
{
    QDBusMessage call =
        QDBusMessage::createMethodCall(QString::fromLatin1(kService), QString::fromLatin1(kPath),
                                       QString::fromLatin1(kInterface), QStringLiteral("UnInhibit"));
    call << cookie;
    ++m_calls;
    // The UnInhibit answer is not watched.
    m_bus.asyncCall(call);
}
