/*
 * Gives text names to the connection and signalling states, and emits an audio track's level and
 * sounding signals from each new measure. The name functions return an empty string for a value
 * outside their enumeration.
 */
#include "platform/webrtc/peer_connection.h"

QString peerConnectionStateName(PeerConnectionState state)
{
    switch (state) {
    case PeerConnectionState::New:
        return QStringLiteral("new");
    case PeerConnectionState::Connecting:
        return QStringLiteral("connecting");
    case PeerConnectionState::Connected:
        return QStringLiteral("connected");
    case PeerConnectionState::Disconnected:
        return QStringLiteral("disconnected");
    case PeerConnectionState::Failed:
        return QStringLiteral("failed");
    case PeerConnectionState::Closed:
        return QStringLiteral("closed");
    }
    return QString();
}

QString signalingStateName(SignalingState state)
{
    switch (state) {
    case SignalingState::Stable:
        return QStringLiteral("stable");
    case SignalingState::HaveLocalOffer:
        return QStringLiteral("have-local-offer");
    case SignalingState::HaveRemoteOffer:
        return QStringLiteral("have-remote-offer");
    case SignalingState::HaveLocalPranswer:
        return QStringLiteral("have-local-pranswer");
    case SignalingState::HaveRemotePranswer:
        return QStringLiteral("have-remote-pranswer");
    case SignalingState::Closed:
        return QStringLiteral("closed");
    }
    return QString();
}

void AudioTrack::reportLevel(double db)
{
    // Sounding is read before and after the level is stored, so soundingChanged fires only when
    // the level crosses the -50 dB threshold. For example, -60 then -40 emits true, while -40 then
    // -30 emits nothing. levelChanged fires on every measure.
    const bool wasSounding = isSounding();
    m_levelDb = db;
    emit levelChanged(db);
    if (wasSounding != isSounding())
        emit soundingChanged(isSounding());
}

PeerConnectionFactory::~PeerConnectionFactory() = default;
