#pragma once

#include <QObject>

// One capture start that several steps wait for: the first caller starts it, the
// others await `finished` on this shared object (which lives as long as any waiter).
class VoiceCaptureStart : public QObject {
    Q_OBJECT
public:
    bool isDone() const { return m_done; }
    bool result() const { return m_result; }
    void finish(bool ok)
    {
        if (m_done)
            return;
        m_done = true;
        m_result = ok;
        emit finished(ok);
    }

signals:
    void finished(bool ok);

private:
    bool m_done = false;
    bool m_result = false;
};
