// Signals from a room peer who has not joined the session yet wait for its joining.

#include "services/voice/voice_controller.h"

void VoiceController::queueEarlySignaling(const QString& id, const QJsonObject& data)
{
    if (m_sessionPeers.isEmpty() || !isRoomPeer(id))
        return;
    if (!voice::isEarlyQueueType(data.value(QStringLiteral("type")).toString()))
        return;
    m_earlySignals.append(id, data);
}

QCoro::Task<> VoiceController::flushEarlySignaling(QString id)
{
    const QList<QJsonObject> messages = m_earlySignals.take(id);
    QPointer<VoiceController> self(this);
    for (const QJsonObject& data : messages) {
        co_await dispatch(id, data);
        if (!self || m_disposed)
            co_return;
    }
}
