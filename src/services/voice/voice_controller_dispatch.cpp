// Received voice messages: each payload is handled as a task of its own.

#include "services/voice/voice_controller.h"

#include "platform/clock.h"

#include <QDebug>

QCoro::Task<> VoiceController::handleSignaling(QJsonObject payload)
{
    if (m_disposed)
        co_return;
    // Refused before anything reads it: neither queued nor handed to the stack.
    if (!voice::fitsInChars(payload, voice::kMaxMessageChars)) {
        qWarning().noquote() << QStringLiteral("VoiceController: a voice message larger than %1 characters "
                                               "was refused")
                                    .arg(voice::kMaxMessageChars);
        co_return;
    }
    const std::optional<voice::Envelope> envelope = voice::readEnvelope(payload, localId());
    if (!envelope)
        co_return;
    co_await dispatch(envelope->senderId, envelope->data);
}

QCoro::Task<> VoiceController::dispatch(QString senderId, QJsonObject data)
{
    if (m_disposed)
        co_return;
    const QJsonValue typeValue = data.value(QStringLiteral("type"));
    if (!typeValue.isString())
        co_return;
    const QString type = typeValue.toString();

    // Consent travels only between players of this room.
    if (type == voice::kVoiceRequest) {
        const QJsonValue requestId = data.value(QStringLiteral("requestId"));
        if (!requestId.isString())
            co_return;
        // A player who just joined may ask before the room state that seats him is applied:
        // his request waits for it, and is asked about only once he is a room peer.
        if (isRoomPeer(senderId))
            co_await handleVoiceRequest(senderId, requestId.toString(), m_clock->nowMs());
        else
            holdVoiceRequest(senderId, requestId.toString());
        co_return;
    }
    if (type == voice::kVoiceResponse) {
        if (isRoomPeer(senderId))
            handleVoiceResponse(senderId, data);
        co_return;
    }

    if (!m_sessionPeers.contains(senderId)) {
        queueEarlySignaling(senderId, data);
        co_return;
    }

    if (type == voice::kVoiceSession) {
        co_await handleVoiceSession(senderId, data);
    } else if (type == voice::kReady) {
        if (shouldCreateOffer(senderId))
            createOffer(senderId);
        sendMute(senderId);
    } else if (type == voice::kOffer) {
        const QJsonValue sdp = data.value(QStringLiteral("sdp"));
        if (sdp.isString())
            handleOffer(senderId, sdp.toString());
    } else if (type == voice::kAnswer) {
        const QJsonValue sdp = data.value(QStringLiteral("sdp"));
        if (sdp.isString())
            handleAnswer(senderId, sdp.toString());
    } else if (type == voice::kCandidate) {
        handleCandidate(senderId, data.value(QStringLiteral("candidate")));
    } else if (type == voice::kMute) {
        handleMuteMessage(senderId, data);
    }
}
