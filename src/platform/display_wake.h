#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QString>

#include <optional>

// Keeps the display from sleeping through the desktop's org.freedesktop.ScreenSaver
// service (Inhibit / UnInhibit). Calls go out only when the wanted state changes, and
// never block the UI thread: the cookie of an Inhibit is taken when its answer arrives,
// and an UnInhibit wanted before then is sent at that moment. Without a session bus (or
// without the service) it writes one debug line and does nothing else.
class DisplayWake : public QObject {
    Q_OBJECT
public:
    static constexpr const char* kService = "org.freedesktop.ScreenSaver";
    static constexpr const char* kPath = "/org/freedesktop/ScreenSaver";
    static constexpr const char* kInterface = "org.freedesktop.ScreenSaver";

    // Over the session bus.
    explicit DisplayWake(QObject* parent = nullptr);
    // Over a given bus (tests).
    explicit DisplayWake(const QDBusConnection& bus, QObject* parent = nullptr);
    ~DisplayWake() override;

    void setKeepAwake(bool on);
    bool keepAwake() const { return m_on; }
    // The cookie of the inhibition held, none when none.
    std::optional<uint> cookie() const { return m_cookie; }
    bool inhibitPending() const { return m_inhibitPending; }
    // Inhibit and UnInhibit calls sent so far.
    int callCount() const { return m_calls; }

signals:
    // An Inhibit answer arrived (with or without a cookie).
    void inhibitAnswered();

private:
    bool busUsable();
    void sendInhibit();
    void sendUnInhibit(uint cookie);

    QDBusConnection m_bus;
    bool m_on = false;
    bool m_inhibitPending = false;
    std::optional<uint> m_cookie;
    int m_calls = 0;
    bool m_warned = false;
};
