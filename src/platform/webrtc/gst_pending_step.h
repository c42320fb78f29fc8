#pragma once

#include <QObject>
#include <QString>

#include <functional>

// One step that webrtcbin answers through a promise; the awaiting coroutine owns it.
class GstPendingStep : public QObject {
    Q_OBJECT
public:
    bool isDone() const { return m_done; }
    const QString& error() const { return m_error; }
    const QString& sdp() const { return m_sdp; }
    // Runs on the UI thread when the step ends, before the waiter resumes.
    std::function<void(const QString& error)> onDone;

    void finish(const QString& error, const QString& sdp)
    {
        if (m_done)
            return;
        m_done = true;
        m_error = error;
        m_sdp = sdp;
        if (onDone)
            onDone(error);
        emit done();
    }

signals:
    void done();

private:
    bool m_done = false;
    QString m_error;
    QString m_sdp;
};
