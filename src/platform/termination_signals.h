#pragma once

#include <QObject>
#include <QString>

class QSocketNotifier;

// Turns SIGTERM and SIGINT into a Qt signal delivered on the thread that made the watcher,
// so the program can end in order instead of dying inside whatever it was doing. The
// handler only writes the signal's number to a socket pair; the event loop reads it.
//
// One watcher per process. After the first signal the default action is back in place, so
// a second SIGTERM or Ctrl+C ends a program whose orderly end got stuck.
class TerminationSignals : public QObject {
    Q_OBJECT
public:
    explicit TerminationSignals(QObject* parent = nullptr);
    // Puts the previous handlers back.
    ~TerminationSignals() override;

    // The handlers are in place; otherwise errorString() says why not.
    bool isActive() const { return m_active; }
    QString errorString() const { return m_error; }

signals:
    // SIGTERM or SIGINT arrived.
    void received(int signalNumber);

private:
    void readPending();
    void restoreHandlers();

    QSocketNotifier* m_notifier = nullptr;
    bool m_active = false;
    bool m_handlersInstalled = false;
    QString m_error;
};
