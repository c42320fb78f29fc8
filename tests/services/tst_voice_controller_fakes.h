/*
 * Stands in for the platform peer-connection layer so controller tests run without a network.
 * FakeFactory counts preparations and captures, opens one FakeStream per successful capture a turn
 * later, and hands out FakeConnections that it keeps until the factory itself is destroyed. Each
 * FakeConnection appends a text entry to `log` for every call, then waits in `step` before
 * finishing, so no negotiation step completes inside the call that started it. Tests steer the
 * outcome through the public flags (`holdOffers`, `failRemote`, `failCapture`) and drive remote
 * events with `raise`, `receive` and `releaseHeld`. A flag must be set before the call it should
 * affect.
 */
#pragma once
// A scripted peer-connection stack: connections that log what the controller asks of
// them, keep a signalling state the way the standard moves it, answer each step on
// the next turn of the event loop (or when released), and raise states and tracks on
// demand.

#include "platform/webrtc/peer_connection.h"

#include <QPointer>
#include <QTimer>

#include <QCoroSignal>
#include <QCoroTask>

#include <memory>

// Id, kind and muted are fixed at construction; `enabled` starts true and is the only state the
// controller can change.
class FakeTrack : public AudioTrack {
    Q_OBJECT
public:
    FakeTrack(QString id, QString kind = QStringLiteral("audio"), bool muted = false)
        : m_id(std::move(id)), m_kind(std::move(kind)), m_muted(muted)
    {
    }
    QString id() const override { return m_id; }
    QString kind() const override { return m_kind; }
    bool enabled() const override { return m_enabled; }
    void setEnabled(bool enabled) override { m_enabled = enabled; }
    bool muted() const override { return m_muted; }

private:
    QString m_id;
    QString m_kind;
    bool m_enabled = true;
    bool m_muted;
};

// Always exposes the single track "mic-1" under the id "stream-1"; `release` only sets a flag, so
// a test can check that the controller gave the capture back.
class FakeStream : public LocalAudioStream {
    Q_OBJECT
public:
    FakeStream() : m_track(QStringLiteral("mic-1")) {}
    QString id() const override { return QStringLiteral("stream-1"); }
    // The const_cast is needed because `tracks()` is const but returns non-const pointers; the
    // pointer is valid only while this stream lives.
    QList<AudioTrack*> tracks() const override { return {const_cast<FakeTrack*>(&m_track)}; }
    void release() override { released = true; }
    FakeTrack& track() { return m_track; }
    bool released = false;

private:
    FakeTrack m_track;
};

class FakeConnection : public PeerConnection {
    Q_OBJECT
public:
    QStringList senderTrackIds() const override { return m_senders; }
    // Always succeeds and ignores the stream; the track id is what `senderTrackIds` later reports.
    RtcResult addTrack(AudioTrack* track, const std::shared_ptr<LocalAudioStream>&) override
    {
        log.append(QStringLiteral("addTrack"));
        m_senders.append(track->id());
        return {};
    }
    // `state` is a public field, so a test may also set it directly, including to nullopt.
    std::optional<SignalingState> signalingState() const override { return state; }
    bool hasRemoteDescription() const override { return m_remote; }
    PeerConnectionState connectionState() const override { return m_connection; }

    QCoro::Task<DescriptionResult> createOffer() override
    {
        log.append(QStringLiteral("createOffer"));
        // Copied before suspending, so changing `holdOffers` afterwards does not affect an offer
        // that is already waiting.
        const bool hold = holdOffers;
        // The connection may be destroyed through deleteLater while suspended; the QPointer lets
        // the code after resuming detect this before it touches any member.
        QPointer<FakeConnection> self(this);
        co_await step(hold);
        if (!self || closed)
            co_return DescriptionResult{std::nullopt, QStringLiteral("closed")};
        co_return DescriptionResult{SessionDescription{QStringLiteral("offer"), QStringLiteral("sdp-offer")},
                                    {}};
    }
    QCoro::Task<DescriptionResult> createAnswer() override
    {
        log.append(QStringLiteral("createAnswer"));
        QPointer<FakeConnection> self(this);
        co_await step(false);
        if (!self || closed)
            co_return DescriptionResult{std::nullopt, QStringLiteral("closed")};
        co_return DescriptionResult{
            SessionDescription{QStringLiteral("answer"), QStringLiteral("sdp-answer")}, {}};
    }
    QCoro::Task<RtcResult> setLocalDescription(SessionDescription d) override
    {
        log.append(QStringLiteral("setLocal ") + d.type);
        QPointer<FakeConnection> self(this);
        co_await step(false);
        if (!self || closed)
            co_return RtcResult{QStringLiteral("closed")};
        // Only a local "offer" moves to HaveLocalOffer; any other type, for example an answer
        // given while in HaveRemoteOffer, returns to Stable.
        state = d.type == QLatin1String("offer") ? SignalingState::HaveLocalOffer : SignalingState::Stable;
        co_return RtcResult{};
    }
    QCoro::Task<RtcResult> setRemoteDescription(SessionDescription d) override
    {
        log.append(QStringLiteral("setRemote ") + d.type + QLatin1Char(' ') + d.sdp);
        QPointer<FakeConnection> self(this);
        co_await step(false);
        if (!self || closed)
            co_return RtcResult{QStringLiteral("closed")};
        // Checked before `m_remote` and `state` change, so a failed remote description leaves both
        // as they were.
        if (failRemote)
            co_return RtcResult{QStringLiteral("bad description")};
        m_remote = true;
        state = d.type == QLatin1String("offer") ? SignalingState::HaveRemoteOffer : SignalingState::Stable;
        co_return RtcResult{};
    }
    // Finishes without a step, so candidates are logged in the order they arrive.
    QCoro::Task<RtcResult> addIceCandidate(IceCandidate c) override
    {
        log.append(QStringLiteral("addIce ") + c.candidate);
        co_return RtcResult{};
    }
    void close() override
    {
        // A second close adds no log entry and emits no second signal.
        if (closed)
            return;
        closed = true;
        log.append(QStringLiteral("close"));
        m_connection = PeerConnectionState::Closed;
        // Posted to the next event-loop turn with this object as context, so no signal is emitted
        // if the connection is deleted before then.
        QTimer::singleShot(0, this, [this] { emit connectionStateChanged(PeerConnectionState::Closed); });
    }

    // Raises a state as the stack would.
    void raise(PeerConnectionState s)
    {
        // Unlike `close`, the signal is emitted synchronously, inside the call.
        m_connection = s;
        emit connectionStateChanged(s);
    }
    void receive(const QString& kind, const QString& id, bool muted = false)
    {
        // Also kept in `received`, so a test can reach the track after handing it to the
        // controller.
        auto track = std::make_shared<FakeTrack>(id, kind, muted);
        received.append(track);
        emit trackReceived(track);
    }
    // Ends every held step.
    void releaseHeld() { emit released(); }
    // Returns the matching log entries in call order; for example, the prefix "setRemote" matches
    // "setRemote offer sdp-offer".
    QStringList entries(const QString& prefix) const
    {
        QStringList out;
        for (const QString& e : log)
            if (e.startsWith(prefix))
                out.append(e);
        return out;
    }

    QStringList log;
    std::optional<SignalingState> state = SignalingState::Stable;
    bool holdOffers = false;
    bool failRemote = false;
    bool closed = false;
    QList<std::shared_ptr<FakeTrack>> received;

signals:
    void released();

private:
    // With `hold`, resumes only on `released`, so every held step ends on the same `releaseHeld`.
    // Otherwise it resumes on a zero-delay single-shot timer owned by the coroutine frame, which
    // is destroyed together with the frame.
    QCoro::Task<> step(bool hold)
    {
        if (hold) {
            co_await qCoro(this, &FakeConnection::released);
            co_return;
        }
        QTimer relay;
        relay.setSingleShot(true);
        relay.start(0);
        co_await qCoro(&relay, &QTimer::timeout);
    }

    QStringList m_senders;
    bool m_remote = false;
    PeerConnectionState m_connection = PeerConnectionState::New;
};

class FakeFactory : public PeerConnectionFactory {
public:
    // Clears the shared flag that captures still in progress hold a copy of, so they can tell the
    // factory is gone.
    ~FakeFactory() override { *m_alive = false; }

    void prepare() override { ++preparations; }

    QCoro::Task<CaptureResult> captureAudio() override
    {
        ++captures;
        // A capture still opening when the test ends resumes after the factory went.
        const std::shared_ptr<bool> alive = m_alive;
        QTimer relay;
        relay.setSingleShot(true);
        relay.start(0);
        co_await qCoro(&relay, &QTimer::timeout);
        // Checked before reading `failCapture` or `stream`, because those members no longer exist
        // once the factory is destroyed.
        if (!*alive)
            co_return CaptureResult{nullptr, QStringLiteral("gone")};
        if (failCapture)
            co_return CaptureResult{nullptr, QStringLiteral("no device")};
        // Each successful capture replaces `stream` with a new object.
        stream = std::make_shared<FakeStream>();
        co_return CaptureResult{stream, {}};
    }
    PeerConnectionPtr createConnection(const PeerConnectionConfig& config) override
    {
        lastConfig = config;
        // Copied at creation, so set the factory's `holdOffers` before the connection is made.
        auto* c = new FakeConnection;
        c->holdOffers = holdOffers;
        created.append(c);
        // Deletion is deferred to the event loop; because `kept` holds a copy, the object outlives
        // the controller's copy until the factory is destroyed.
        PeerConnectionPtr ptr(c, [](PeerConnection* p) { p->deleteLater(); });
        // Kept until the factory goes, so a test can still make a replaced one speak.
        kept.append(ptr);
        return ptr;
    }
    QList<PeerConnectionPtr> kept;
    // The newest connection made (the list keeps every one, closed ones too).
    QList<QPointer<FakeConnection>> created;
    std::shared_ptr<FakeStream> stream;
    // Overwritten by each `createConnection`, so it holds the configuration of the newest
    // connection.
    PeerConnectionConfig lastConfig;
    // Counted when the call starts, so failed and abandoned captures are included.
    int captures = 0;
    int preparations = 0;
    bool failCapture = false;
    bool holdOffers = false;

private:
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};
