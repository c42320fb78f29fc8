/*
 * Prints start-up timestamps to standard output when VENDRAL_STARTUP_TIMING is set. begin reads
 * the variable and starts a shared clock, mark prints the milliseconds elapsed on that clock, and
 * markFirstPaint hangs a one-shot filter on a widget. begin must run first; until it does, every
 * call does nothing.
 */
#include "app/startup_timing.h"

#include <QElapsedTimer>
#include <QEvent>
#include <QObject>
#include <QWidget>

#include <cstdio>

namespace {
QElapsedTimer& startClock()
{
    static QElapsedTimer timer;
    return timer;
}

bool& active()
{
    static bool on = false;
    return on;
}

class FirstPaint : public QObject {
public:
    // The filter is a child of the widget, so a widget destroyed before it ever paints takes the
    // filter with it.
    FirstPaint(QWidget* widget, const char* name) : QObject(widget), m_name(name)
    {
        widget->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint || event->type() == QEvent::UpdateRequest) {
            watched->removeEventFilter(this);
            // After this paint has run: the frame is on its way to the screen.
            const char* name = m_name;
            QMetaObject::invokeMethod(
                watched, [name] { StartupTiming::mark(name); }, Qt::QueuedConnection);
            deleteLater();
        }
        // Never consumes the event, so the widget still paints normally.
        return false;
    }

private:
    const char* m_name;
};
} // namespace

void StartupTiming::begin()
{
    active() = qEnvironmentVariableIsSet("VENDRAL_STARTUP_TIMING");
    if (active())
        startClock().start();
}

bool StartupTiming::enabled()
{
    return active();
}

void StartupTiming::mark(const char* name)
{
    if (!active())
        return;
    std::printf("vendral-startup: %s %lld\n", name, static_cast<long long>(startClock().elapsed()));
    std::fflush(stdout);
}

void StartupTiming::markFirstPaint(QWidget* widget, const char* name)
{
    if (active() && widget)
        new FirstPaint(widget, name);
}
