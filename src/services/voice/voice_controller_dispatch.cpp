// Received voice messages: each payload is handled as a task of its own.

#include "services/voice/voice_controller.h"

QCoro::Task<> VoiceController::_handleSignaling(QJsonObject payload)
{
    if (m_disposed)
        co_return;
    const std::optional<voice::Envelope> envelope = voice::readEnvelope(payload, _localId());
    if (!envelope)
        co_return;
    co_await _dispatch(envelope->senderId, envelope->data);
}

QCoro::Task<> VoiceController::_dispatch(QString senderId, QJsonObject data)
{
    if (m_disposed)
        co_return;
    const QJsonValue typeValue = data.value(QStringLiteral("type"));
    if (!typeValue.isString())
        co_return;
    const QString type = typeValue.toString();

    // Consent travels only between players of this room.
    if (type == voice::kVoiceRequest) {
        if (_isRoomPeer(senderId))
            co_await _handleVoiceRequest(senderId, data);
        co_return;
    }
    if (type == voice::kVoiceResponse) {
        if (_isRoomPeer(senderId))
            _handleVoiceResponse(senderId, data);
        co_return;
    }

    if (!m_sessionPeers.contains(senderId)) {
        _queueEarlySignaling(senderId, data);
        co_return;
    }

    if (type == voice::kVoiceSession) {
        co_await _handleVoiceSession(senderId, data);
    } else if (type == voice::kReady) {
        if (_shouldCreateOffer(senderId))
            _createOffer(senderId);
        _sendMute(senderId);
    } else if (type == voice::kOffer) {
        const QJsonValue sdp = data.value(QStringLiteral("sdp"));
        if (sdp.isString())
            _handleOffer(senderId, sdp.toString());
    } else if (type == voice::kAnswer) {
        const QJsonValue sdp = data.value(QStringLiteral("sdp"));
        if (sdp.isString())
            _handleAnswer(senderId, sdp.toString());
    } else if (type == voice::kCandidate) {
        _handleCandidate(senderId, data.value(QStringLiteral("candidate")));
    } else if (type == voice::kMute) {
        _handleMuteMessage(senderId, data);
    }
}
