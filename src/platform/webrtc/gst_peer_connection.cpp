/*
 * Wraps GStreamer's webrtcbin as a PeerConnection: start builds the pipeline, starts a STUN probe,
 * sets the ICE addresses and wires webrtcbin's signals and the bus to callbacks that run on
 * GStreamer threads and post plain values to the UI thread through the shared bridge. Each
 * asynchronous webrtcbin action (create offer or answer, set a description) is a numbered step: a
 * GstPromise whose callback reports by id to finishStep, which ends the GstPendingStep a coroutine
 * is awaiting. Incoming streams get one receive bin per source pad, keyed on the UI thread by the
 * address of its level element. close marks the connection closed, interrupts pending promises,
 * unhooks the senders, stops the pipeline and ends outstanding steps through the event loop.
 */
#define GST_USE_UNSTABLE_API
#include "platform/webrtc/gst_peer_connection.h"

#include "platform/webrtc/gst_pending_step.h"
#include "platform/webrtc/gst_runtime.h"
#include "platform/webrtc/stun_probe.h"

#include <QCoroSignal>
#include <QDebug>
#include <QHostAddress>
#include <QNetworkInterface>
#include <QPointer>
#include <QRegularExpression>

#include <gst/app/gstappsrc.h>
#include <gst/sdp/sdp.h>
#include <gst/webrtc/webrtc.h>

#include <functional>

namespace {

// What a finished step yields: an empty error means success, and sdp is filled only by steps that
// produce a description.
struct StepOutcome {
    QString error;
    QString sdp;
};

// Holds the step for the whole wait so it outlives the promise callback; isDone is checked first
// because waiting on a done signal that has already fired would never resume.
QCoro::Task<StepOutcome> awaitStep(std::unique_ptr<GstPendingStep> step)
{
    if (!step->isDone())
        co_await qCoro(step.get(), &GstPendingStep::done);
    co_return StepOutcome{step->error(), step->sdp()};
}

// A non-empty error gives no description; otherwise the text is wrapped with the requested type,
// "offer" or "answer".
QCoro::Task<DescriptionResult> toDescription(QCoro::Task<StepOutcome> waiting, QString type)
{
    const StepOutcome outcome = co_await std::move(waiting);
    if (!outcome.error.isEmpty())
        co_return DescriptionResult{std::nullopt, outcome.error};
    co_return DescriptionResult{SessionDescription{type, outcome.sdp}, QString()};
}

QCoro::Task<RtcResult> toResult(QCoro::Task<StepOutcome> waiting)
{
    const StepOutcome outcome = co_await std::move(waiting);
    co_return RtcResult{outcome.error};
}

// Already-resolved tasks, so early failures return the same type as the asynchronous path without
// touching webrtcbin.
QCoro::Task<RtcResult> readyResult(RtcResult result)
{
    co_return result;
}

QCoro::Task<DescriptionResult> readyDescription(DescriptionResult result)
{
    co_return result;
}

const QString kClosed = QStringLiteral("the connection is closed");

// What a promise callback needs to report back.
struct PromiseContext {
    GstUiBridgePtr bridge;
    GstPeerConnection* target;
    // Key into m_steps and m_promises; finishStep ignores an id that is no longer there.
    quint64 step;
    QByteArray field; // "offer", "answer", or empty for a reply without a description
};

// What the streaming-thread callbacks need; fixed when the connection starts.
struct StreamContext {
    GstUiBridgePtr bridge;
    GstPeerConnection* target;
    GstElement* pipeline; // not owned: the callbacks stop before the pipeline goes
    // Bin description parsed afresh for each incoming audio pad.
    QByteArray receiveDescription;
};

// Any value not listed falls back to New, as does iceStateFrom below.
PeerConnectionState connectionStateFrom(GstWebRTCPeerConnectionState s)
{
    switch (s) {
    case GST_WEBRTC_PEER_CONNECTION_STATE_NEW:
        return PeerConnectionState::New;
    case GST_WEBRTC_PEER_CONNECTION_STATE_CONNECTING:
        return PeerConnectionState::Connecting;
    case GST_WEBRTC_PEER_CONNECTION_STATE_CONNECTED:
        return PeerConnectionState::Connected;
    case GST_WEBRTC_PEER_CONNECTION_STATE_DISCONNECTED:
        return PeerConnectionState::Disconnected;
    case GST_WEBRTC_PEER_CONNECTION_STATE_FAILED:
        return PeerConnectionState::Failed;
    case GST_WEBRTC_PEER_CONNECTION_STATE_CLOSED:
        return PeerConnectionState::Closed;
    }
    return PeerConnectionState::New;
}

IceConnectionState iceStateFrom(GstWebRTCICEConnectionState s)
{
    switch (s) {
    case GST_WEBRTC_ICE_CONNECTION_STATE_NEW:
        return IceConnectionState::New;
    case GST_WEBRTC_ICE_CONNECTION_STATE_CHECKING:
        return IceConnectionState::Checking;
    case GST_WEBRTC_ICE_CONNECTION_STATE_CONNECTED:
        return IceConnectionState::Connected;
    case GST_WEBRTC_ICE_CONNECTION_STATE_COMPLETED:
        return IceConnectionState::Completed;
    case GST_WEBRTC_ICE_CONNECTION_STATE_FAILED:
        return IceConnectionState::Failed;
    case GST_WEBRTC_ICE_CONNECTION_STATE_DISCONNECTED:
        return IceConnectionState::Disconnected;
    case GST_WEBRTC_ICE_CONNECTION_STATE_CLOSED:
        return IceConnectionState::Closed;
    }
    return IceConnectionState::New;
}

// Runs as the promise's change function, on the thread that replied or interrupted it, so the wait
// returns at once. An interrupted or expired promise, an "error" field, or a missing description
// where one is expected each become an error; with ctx->field set, the description is read under
// that field name and turned into SDP text. A reply with no description expected and no error is a
// success with empty sdp.
void onPromise(GstPromise* promise, gpointer data)
{
    auto* ctx = static_cast<PromiseContext*>(data);
    QString error;
    QString sdp;
    if (gst_promise_wait(promise) != GST_PROMISE_RESULT_REPLIED) {
        error = QStringLiteral("the step was interrupted");
    } else if (const GstStructure* reply = gst_promise_get_reply(promise)) {
        if (gst_structure_has_field(reply, "error")) {
            GError* err = nullptr;
            gst_structure_get(reply, "error", G_TYPE_ERROR, &err, nullptr);
            error = err ? QString::fromUtf8(err->message) : QStringLiteral("failed");
            if (err)
                g_error_free(err);
        } else if (!ctx->field.isEmpty()) {
            GstWebRTCSessionDescription* description = nullptr;
            gst_structure_get(reply, ctx->field.constData(), GST_TYPE_WEBRTC_SESSION_DESCRIPTION,
                              &description, nullptr);
            if (description) {
                gchar* text = gst_sdp_message_as_text(description->sdp);
                sdp = QString::fromUtf8(text);
                g_free(text);
                gst_webrtc_session_description_free(description);
            } else {
                error = QStringLiteral("no session description was made");
            }
        }
    } else if (!ctx->field.isEmpty()) {
        error = QStringLiteral("no session description was made");
    }
    GstPeerConnection* target = ctx->target;
    const quint64 step = ctx->step;
    // Only the id and copied strings cross threads; the step is looked up by id on the UI thread,
    // so a reply for a step already ended finds nothing.
    ctx->bridge->post([target, step, error, sdp] { target->finishStep(step, error, sdp); });
}

// The addresses ICE gathers on when none are configured: every interface, except that
// a machine with nothing but loopback gets 127.0.0.1, which the ICE library skips.
QStringList defaultLocalAddresses()
{
    for (const QNetworkInterface& iface : QNetworkInterface::allInterfaces()) {
        const auto flags = iface.flags();
        if (!(flags & QNetworkInterface::IsUp) || !(flags & QNetworkInterface::IsRunning) ||
            (flags & QNetworkInterface::IsLoopBack))
            continue;
        if (!iface.addressEntries().isEmpty())
            return {};
    }
    return {QStringLiteral("127.0.0.1")};
}

// One entry per m= line, in order, set from that section's a=mid: line; a section without one
// stays empty and lines before the first m= are ignored. trimmed also drops a trailing "\r".
// Example: "m=audio …\na=mid:0\nm=video …" gives {"0", ""}.
QStringList midsOf(const QString& sdp)
{
    QStringList mids;
    int mline = -1;
    for (const QString& line : sdp.split(QLatin1Char('\n'))) {
        const QString l = line.trimmed();
        if (l.startsWith(QLatin1String("m="))) {
            ++mline;
            mids.append(QString());
        } else if (mline >= 0 && l.startsWith(QLatin1String("a=mid:"))) {
            // mid(6) strips the six characters of "a=mid:".
            mids[mline] = l.mid(6);
        }
    }
    return mids;
}

} // namespace

GstPeerConnection::GstPeerConnection(PeerConnectionConfig config, GstVoiceOptions options, QObject* parent)
    : PeerConnection(parent), m_config(std::move(config)), m_options(std::move(options))
{
    // Every callback context keeps its own reference to this bridge, so it lives as long as any
    // handler can still post.
    m_bridge = std::make_shared<GstUiBridge>(this);
}

GstPeerConnection::~GstPeerConnection()
{
    // close first, so the pipeline is already in NULL state before its handlers are removed.
    close();
    if (m_pipeline) {
        GstBus* bus = gst_element_get_bus(m_pipeline);
        // Clearing the sync handler runs its destroy notify, freeing its StreamContext, and stops
        // bus messages from reaching this object.
        gst_bus_set_sync_handler(bus, nullptr, nullptr, nullptr);
        gst_object_unref(bus);
        if (m_webrtc)
            g_signal_handlers_disconnect_matched(m_webrtc, G_SIGNAL_MATCH_FUNC, 0, 0, nullptr, nullptr,
                                                 nullptr);
        // The pipeline owns webrtcbin and every added bin, so this single release frees them;
        // m_webrtc is not released separately.
        gst_object_unref(m_pipeline);
    }
}

// Order matters: ICE addresses and signal handlers are in place before PLAYING so no candidate or
// pad is missed. error must not be null. On any failure m_pipeline may already exist and is
// released by the destructor.
bool GstPeerConnection::start(QString* error)
{
    if (!gst_voice::ensureInitialized(error))
        return false;
    m_pipeline = gst_pipeline_new(nullptr);
    m_webrtc = gst_element_factory_make("webrtcbin", nullptr);
    if (!m_webrtc) {
        *error = QStringLiteral("webrtcbin is not installed");
        return false;
    }
    // Max-bundle puts all media on one transport; latency is webrtcbin's jitter buffer latency in
    // milliseconds.
    g_object_set(m_webrtc, "bundle-policy", GST_WEBRTC_BUNDLE_POLICY_MAX_BUNDLE, "latency", 50, nullptr);
    gst_bin_add(GST_BIN(m_pipeline), m_webrtc);
    // webrtcbin reads its one STUN server when gathering starts, at the local
    // description: until then the probe may find which of the configured ones answers.
    m_stunProbe = std::shared_ptr<StunProbe>(
        new StunProbe(usableStunServers(m_config.stunServers), m_options.stunProbeTimeoutMs),
        [](StunProbe* probe) { probe->deleteLater(); });
    // The server is set as soon as the probe finishes; the deleter uses deleteLater so dropping
    // the last reference, even from inside the probe's own signal, does not delete it
    // mid-emission.
    connect(m_stunProbe.get(), &StunProbe::finished, this, &GstPeerConnection::applyStunServer);
    m_stunProbe->start();
    configureIce();
    connectSignals();
    if (gst_element_set_state(m_pipeline, GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE) {
        *error = QStringLiteral("the connection's pipeline did not start");
        return false;
    }
    return true;
}

// Called both from the probe's finished signal and from setLocalDescription; m_stunApplied makes
// the second call a no-op, and nothing happens until the probe is done. An empty choice leaves
// webrtcbin's stun-server as it was.
void GstPeerConnection::applyStunServer()
{
    if (m_stunApplied || m_closed || !m_webrtc || !m_stunProbe || !m_stunProbe->isDone())
        return;
    m_stunApplied = true;
    const QString url = m_stunProbe->chosen();
    if (!url.isEmpty())
        g_object_set(m_webrtc, "stun-server", url.toUtf8().constData(), nullptr);
}

QString GstPeerConnection::stunServer() const
{
    if (!m_webrtc)
        return QString();
    gchar* url = nullptr;
    // g_object_get hands back a copy of the string, freed after conversion.
    g_object_get(m_webrtc, "stun-server", &url, nullptr);
    const QString text = QString::fromUtf8(url);
    g_free(url);
    return text;
}

// g_object_get returns a reference to the ICE agent, released at the end. Configured addresses
// replace the defaults; each is offered to the agent and a rejected one is only logged.
void GstPeerConnection::configureIce()
{
    GstWebRTCICE* ice = nullptr;
    g_object_get(m_webrtc, "ice-agent", &ice, nullptr);
    if (!ice)
        return;
    const QStringList addresses =
        m_options.localAddresses.isEmpty() ? defaultLocalAddresses() : m_options.localAddresses;
    for (const QString& address : addresses) {
        gboolean ok = FALSE;
        g_signal_emit_by_name(ice, "add-local-ip-address", address.toUtf8().constData(), &ok);
        if (!ok)
            qWarning().noquote() << QStringLiteral("Voice: ICE cannot use the address ") + address;
    }
    // No port mapping requests on the local network.
    if (g_object_class_find_property(G_OBJECT_GET_CLASS(ice), "agent")) {
        GObject* agent = nullptr;
        g_object_get(ice, "agent", &agent, nullptr);
        if (agent) {
            if (g_object_class_find_property(G_OBJECT_GET_CLASS(agent), "upnp"))
                g_object_set(agent, "upnp", FALSE, nullptr);
            g_object_unref(agent);
        }
    }
    gst_object_unref(ice);
}

// Every handler gets its own StreamContext, freed by its closure's notify when the handler goes.
// The unary plus turns each captureless lambda into the plain function pointer G_CALLBACK needs;
// the handlers run on GStreamer threads and post only mapped values.
void GstPeerConnection::connectSignals()
{
    auto candidateHandler = +[](GstElement* webrtc, guint mline, gchar* candidate, gpointer data) {
        Q_UNUSED(webrtc);
        const QString text = QString::fromUtf8(candidate);
        const int index = static_cast<int>(mline);
        auto* ctx = static_cast<StreamContext*>(data);
        GstPeerConnection* target = ctx->target;
        // webrtcbin gives no mid here; onIceCandidate fills it in from m_localMids.
        ctx->bridge->post([target, index, text] { target->onIceCandidate(index, text, std::nullopt); });
    };
    auto stateHandler = +[](GstElement* webrtc, GParamSpec*, gpointer data) {
        GstWebRTCPeerConnectionState state = GST_WEBRTC_PEER_CONNECTION_STATE_NEW;
        // Reads the current value rather than relying on the notification itself carrying it.
        g_object_get(webrtc, "connection-state", &state, nullptr);
        auto* ctx = static_cast<StreamContext*>(data);
        GstPeerConnection* target = ctx->target;
        const PeerConnectionState mapped = connectionStateFrom(state);
        ctx->bridge->post([target, mapped] { target->onConnectionState(mapped); });
    };
    auto iceHandler = +[](GstElement* webrtc, GParamSpec*, gpointer data) {
        GstWebRTCICEConnectionState state = GST_WEBRTC_ICE_CONNECTION_STATE_NEW;
        g_object_get(webrtc, "ice-connection-state", &state, nullptr);
        auto* ctx = static_cast<StreamContext*>(data);
        GstPeerConnection* target = ctx->target;
        const IceConnectionState mapped = iceStateFrom(state);
        ctx->bridge->post([target, mapped] { target->onIceState(mapped); });
    };

    const QString sink =
        m_options.playbackSink.isEmpty() ? QStringLiteral("autoaudiosink") : m_options.playbackSink;
    const QByteArray receive = gst_voice::receiveBranchDescription(m_options, sink);
    // Captures receive by reference, so it is only called within this function.
    auto newContext = [&] { return new StreamContext{m_bridge, this, m_pipeline, receive}; };
    auto freeContext = [](gpointer data, GClosure*) { delete static_cast<StreamContext*>(data); };
    g_signal_connect_data(m_webrtc, "on-ice-candidate", G_CALLBACK(candidateHandler), newContext(),
                          freeContext, GConnectFlags(0));
    g_signal_connect_data(m_webrtc, "notify::connection-state", G_CALLBACK(stateHandler), newContext(),
                          freeContext, GConnectFlags(0));
    g_signal_connect_data(m_webrtc, "notify::ice-connection-state", G_CALLBACK(iceHandler), newContext(),
                          freeContext, GConnectFlags(0));
    g_signal_connect_data(m_webrtc, "pad-added", G_CALLBACK(&GstPeerConnection::padAdded), newContext(),
                          freeContext, GConnectFlags(0));

    GstBus* bus = gst_element_get_bus(m_pipeline);
    // The sync handler runs on whichever thread posts the message; since every message is dropped
    // here, none reaches the bus queue and no bus watch is needed. Level messages and errors go to
    // the UI thread; everything else is discarded.
    gst_bus_set_sync_handler(
        bus,
        [](GstBus*, GstMessage* message, gpointer data) -> GstBusSyncReply {
            auto* ctx = static_cast<StreamContext*>(data);
            GstPeerConnection* target = ctx->target;
            if (GST_MESSAGE_TYPE(message) == GST_MESSAGE_ELEMENT) {
                if (const std::optional<double> db = gst_voice::levelRmsDb(message)) {
                    GstElement* level = GST_ELEMENT(GST_MESSAGE_SRC(message));
                    // The level element travels as a bare address, without a reference, to be
                    // matched against Receiver::level.
                    ctx->bridge->post([target, level, db = *db] { target->onLevel(level, db); });
                }
            } else if (GST_MESSAGE_TYPE(message) == GST_MESSAGE_ERROR) {
                const QString text = gst_voice::errorText(message);
                ctx->bridge->post(
                    [text] { qWarning().noquote() << QStringLiteral("Voice connection: ") + text; });
            }
            // A handler that drops a message owns it: one left alive holds its element,
            // and with it the whole pipeline, for good.
            gst_message_unref(message);
            return GST_BUS_DROP;
        },
        newContext(), [](gpointer data) { delete static_cast<StreamContext*>(data); });
    gst_object_unref(bus);
}

// Only source pads carry incoming media. The kind comes from the first caps structure's "media"
// field, current caps first and queried caps otherwise, defaulting to "audio". Non-audio streams
// go to a fakesink that just consumes them.
void GstPeerConnection::padAdded(GstElement* webrtc, GstPad* pad, gpointer data)
{
    Q_UNUSED(webrtc);
    if (GST_PAD_DIRECTION(pad) != GST_PAD_SRC)
        return;
    auto* ctx = static_cast<StreamContext*>(data);
    GstPeerConnection* target = ctx->target;

    QString kind = QStringLiteral("audio");
    GstCaps* caps = gst_pad_get_current_caps(pad);
    if (!caps)
        caps = gst_pad_query_caps(pad, nullptr);
    if (caps) {
        if (gst_caps_get_size(caps) > 0) {
            const gchar* media = gst_structure_get_string(gst_caps_get_structure(caps, 0), "media");
            if (media)
                kind = QString::fromUtf8(media);
        }
        gst_caps_unref(caps);
    }

    GError* err = nullptr;
    const bool audio = kind == QLatin1String("audio");
    GstElement* bin = gst_parse_bin_from_description(
        audio ? ctx->receiveDescription.constData() : "fakesink sync=false", TRUE, &err);
    if (!bin) {
        const QString text = err ? QString::fromUtf8(err->message) : QStringLiteral("no receiver");
        if (err)
            g_error_free(err);
        ctx->bridge->post([text] { qWarning().noquote() << QStringLiteral("Voice connection: ") + text; });
        return;
    }
    gst_bin_add(GST_BIN(ctx->pipeline), bin);
    // The bin joins a pipeline that is already playing, so its state must be raised to match.
    gst_element_sync_state_with_parent(bin);
    GstPad* sinkPad = gst_element_get_static_pad(bin, "sink");
    gst_pad_link(pad, sinkPad);
    gst_object_unref(sinkPad);

    // The level element is the receiver's key on the UI thread, compared by address only.
    GstElement* level = audio ? gst_bin_get_by_name(GST_BIN(bin), "rlevel") : nullptr;
    // Holds a reference to the volume element until the posted lambda and the track that receives
    // it are done; the deleter tolerates the null of a non-audio bin.
    std::shared_ptr<GstElement> volume(audio ? gst_bin_get_by_name(GST_BIN(bin), "rvol") : nullptr,
                                       [](GstElement* e) {
                                           if (e)
                                               gst_object_unref(e);
                                       });
    // Only the address is kept; it stays valid while the bin sits in the pipeline.
    if (level)
        gst_object_unref(level);
    // A one-shot buffer probe on the decoder's output reports the first decoded audio.
    if (GstElement* decoder = audio ? gst_bin_get_by_name(GST_BIN(bin), "dec") : nullptr) {
        GstPad* decoded = gst_element_get_static_pad(decoder, "src");
        // The pipeline field carries the level element here, as the key onFirstAudio matches on.
        auto* probeContext = new StreamContext{ctx->bridge, target, level, {}};
        gst_pad_add_probe(
            decoded, GST_PAD_PROBE_TYPE_BUFFER,
            [](GstPad*, GstPadProbeInfo*, gpointer d) -> GstPadProbeReturn {
                auto* pc = static_cast<StreamContext*>(d);
                GstPeerConnection* owner = pc->target;
                GstElement* key = GST_ELEMENT(pc->pipeline);
                pc->bridge->post([owner, key] { owner->onFirstAudio(key); });
                // Removing the probe after the first buffer makes it fire only once; its context
                // is deleted with it.
                return GST_PAD_PROBE_REMOVE;
            },
            probeContext, [](gpointer d) { delete static_cast<StreamContext*>(d); });
        gst_object_unref(decoded);
        gst_object_unref(decoder);
    }
    // Non-audio streams are reported too, with a null level and volume.
    ctx->bridge->post([target, level, volume, kind] { target->onReceiver(level, volume.get(), kind); });
}

QStringList GstPeerConnection::senderTrackIds() const
{
    QStringList ids;
    for (const Sender& s : m_senders)
        ids.append(s.trackId);
    return ids;
}

// A track whose id is already sent is a successful no-op. The appsrc reference from
// gst_bin_get_by_name is kept in Sender and released in close; on a failed link everything added
// is undone.
RtcResult GstPeerConnection::addTrack(AudioTrack* track, const std::shared_ptr<LocalAudioStream>& stream)
{
    if (m_closed)
        return {kClosed};
    auto capture = std::dynamic_pointer_cast<GstLocalAudioStream>(stream);
    if (!track || !capture)
        return {QStringLiteral("the track does not come from this stack's capture")};
    for (const Sender& s : m_senders)
        if (s.trackId == track->id())
            return {};

    GError* err = nullptr;
    GstElement* bin =
        gst_parse_bin_from_description(gst_voice::sendBranchDescription().constData(), TRUE, &err);
    if (!bin) {
        const QString text = err ? QString::fromUtf8(err->message) : QStringLiteral("no encoder");
        if (err)
            g_error_free(err);
        return {text};
    }
    GstElement* appsrc = gst_bin_get_by_name(GST_BIN(bin), "src");
    GstCaps* rawCaps = gst_caps_from_string(gst_voice::kCaptureCaps);
    g_object_set(appsrc, "caps", rawCaps, nullptr);
    gst_caps_unref(rawCaps);
    GstElement* rtpCaps = gst_bin_get_by_name(GST_BIN(bin), "rtpcaps");
    GstCaps* opusCaps = gst_caps_from_string(gst_voice::kOpusRtpCaps);
    g_object_set(rtpCaps, "caps", opusCaps, nullptr);
    gst_caps_unref(opusCaps);
    gst_object_unref(rtpCaps);

    gst_bin_add(GST_BIN(m_pipeline), bin);
    GstPad* source = gst_element_get_static_pad(bin, "src");
    GstPad* sink = gst_element_request_pad_simple(m_webrtc, "sink_%u");
    // False when no sink pad could be requested or the link fails.
    const bool linked = sink && gst_pad_link(source, sink) == GST_PAD_LINK_OK;
    gst_object_unref(source);
    if (!linked) {
        if (sink)
            gst_object_unref(sink);
        gst_object_unref(appsrc);
        // Removing the bin from the pipeline releases it.
        gst_bin_remove(GST_BIN(m_pipeline), bin);
        return {QStringLiteral("the track cannot be sent")};
    }
    GstWebRTCRTPTransceiver* transceiver = nullptr;
    g_object_get(sink, "transceiver", &transceiver, nullptr);
    if (transceiver) {
        // Sendrecv so the same media line also receives the partner's audio.
        g_object_set(transceiver, "direction", GST_WEBRTC_RTP_TRANSCEIVER_DIRECTION_SENDRECV, nullptr);
        gst_object_unref(transceiver);
    }
    gst_object_unref(sink);
    gst_element_sync_state_with_parent(bin);
    // The capture feeds this appsrc from now on until close removes it.
    capture->addSink(appsrc);
    m_senders.append(Sender{track->id(), appsrc, capture});
    return {};
}

// nullopt before start, or for a state value not listed.
std::optional<SignalingState> GstPeerConnection::signalingState() const
{
    if (!m_webrtc)
        return std::nullopt;
    GstWebRTCSignalingState state = GST_WEBRTC_SIGNALING_STATE_STABLE;
    g_object_get(m_webrtc, "signaling-state", &state, nullptr);
    switch (state) {
    case GST_WEBRTC_SIGNALING_STATE_STABLE:
        return SignalingState::Stable;
    case GST_WEBRTC_SIGNALING_STATE_CLOSED:
        return SignalingState::Closed;
    case GST_WEBRTC_SIGNALING_STATE_HAVE_LOCAL_OFFER:
        return SignalingState::HaveLocalOffer;
    case GST_WEBRTC_SIGNALING_STATE_HAVE_REMOTE_OFFER:
        return SignalingState::HaveRemoteOffer;
    case GST_WEBRTC_SIGNALING_STATE_HAVE_LOCAL_PRANSWER:
        return SignalingState::HaveLocalPranswer;
    case GST_WEBRTC_SIGNALING_STATE_HAVE_REMOTE_PRANSWER:
        return SignalingState::HaveRemotePranswer;
    }
    return std::nullopt;
}

// Ids start at 1 and only increase; the id rides on the step as a property for the caller to read
// back. m_steps is only a lookup: the caller takes ownership of the step.
GstPendingStep* GstPeerConnection::newStep()
{
    auto* step = new GstPendingStep;
    m_steps.insert(m_nextStep, step);
    step->setProperty("stepId", m_nextStep);
    ++m_nextStep;
    return step;
}

void GstPeerConnection::finishStep(quint64 id, const QString& error, const QString& sdp)
{
    // take removes the entries, so a repeated or late call for the same id does nothing; the
    // reference kept for close is released here.
    if (GstPromise* promise = m_promises.take(id))
        gst_promise_unref(promise);
    if (GstPendingStep* step = m_steps.take(id))
        step->finish(m_closed && error.isEmpty() ? kClosed : error, sdp);
}

// The context's field is the type's bytes, which double as the reply's field name ("offer" or
// "answer"). The promise's destroy notify frees the context, and m_promises keeps a reference so
// close can interrupt it.
QCoro::Task<DescriptionResult> GstPeerConnection::describe(const char* signal, const QString& type)
{
    if (m_closed || !m_webrtc)
        return readyDescription({std::nullopt, kClosed});
    std::unique_ptr<GstPendingStep> step(newStep());
    const quint64 id = step->property("stepId").toULongLong();
    auto* ctx = new PromiseContext{m_bridge, this, id, type.toUtf8()};
    GstPromise* promise = gst_promise_new_with_change_func(
        onPromise, ctx, [](gpointer d) { delete static_cast<PromiseContext*>(d); });
    m_promises.insert(id, promise);
    g_signal_emit_by_name(m_webrtc, signal, nullptr, promise);
    return toDescription(awaitStep(std::move(step)), type);
}

QCoro::Task<DescriptionResult> GstPeerConnection::createOffer()
{
    // Done at most once, only when no track is being sent and the config asks to receive audio.
    if (!m_closed && m_webrtc && m_senders.isEmpty() && !m_offeredReceiveOnly &&
        m_config.offerToReceiveAudio) {
        // Nothing to send yet: still ask the partner for audio.
        m_offeredReceiveOnly = true;
        GstCaps* caps = gst_caps_from_string(gst_voice::kOpusRtpCaps);
        GstWebRTCRTPTransceiver* transceiver = nullptr;
        // add-transceiver returns a reference, released right away.
        g_signal_emit_by_name(m_webrtc, "add-transceiver", GST_WEBRTC_RTP_TRANSCEIVER_DIRECTION_RECVONLY,
                              caps, &transceiver);
        gst_caps_unref(caps);
        if (transceiver)
            gst_object_unref(transceiver);
    }
    return describe("create-offer", QStringLiteral("offer"));
}

QCoro::Task<DescriptionResult> GstPeerConnection::createAnswer()
{
    return describe("create-answer", QStringLiteral("answer"));
}

// Checks run in order: closed, type (only "offer" and "answer"; "pranswer" is refused), empty
// text, then a parse that must yield at least one media section.
QCoro::Task<RtcResult> GstPeerConnection::applyDescription(const char* signal,
                                                           const SessionDescription& description, bool remote)
{
    if (m_closed || !m_webrtc)
        return readyResult({kClosed});
    GstWebRTCSDPType type;
    if (description.type == QLatin1String("offer"))
        type = GST_WEBRTC_SDP_TYPE_OFFER;
    else if (description.type == QLatin1String("answer"))
        type = GST_WEBRTC_SDP_TYPE_ANSWER;
    else
        return readyResult({QStringLiteral("unknown description type ") + description.type});
    GstSDPMessage* sdp = nullptr;
    if (description.sdp.trimmed().isEmpty())
        return readyResult({QStringLiteral("the session description is empty")});
    gst_sdp_message_new_from_text(description.sdp.toUtf8().constData(), &sdp);
    if (!sdp || gst_sdp_message_medias_len(sdp) == 0) {
        if (sdp)
            gst_sdp_message_free(sdp);
        return readyResult({QStringLiteral("the session description cannot be read")});
    }
    // The WebRTC description takes ownership of sdp and is freed after the signal is emitted.
    GstWebRTCSessionDescription* webrtcDescription = gst_webrtc_session_description_new(type, sdp);

    std::unique_ptr<GstPendingStep> step(newStep());
    const quint64 id = step->property("stepId").toULongLong();
    const QString text = description.sdp;
    // On success, and only while still open, a remote description marks hasRemoteDescription and a
    // local one records its mids for matching candidates to media lines.
    step->onDone = [this, remote, text](const QString& error) {
        if (!error.isEmpty() || m_closed)
            return;
        if (remote)
            m_hasRemoteDescription = true;
        else
            m_localMids = midsOf(text);
    };
    // An empty field means no description is expected, so an empty reply counts as success.
    auto* ctx = new PromiseContext{m_bridge, this, id, QByteArray()};
    GstPromise* promise = gst_promise_new_with_change_func(
        onPromise, ctx, [](gpointer d) { delete static_cast<PromiseContext*>(d); });
    m_promises.insert(id, promise);
    g_signal_emit_by_name(m_webrtc, signal, webrtcDescription, promise);
    gst_webrtc_session_description_free(webrtcDescription);
    return toResult(awaitStep(std::move(step)));
}

// Waits for the probe so webrtcbin has its chosen STUN server before gathering starts with the
// local description. QPointer detects the connection being destroyed during the wait. Unlike its
// siblings this is itself a coroutine, hence co_return co_await.
QCoro::Task<RtcResult> GstPeerConnection::setLocalDescription(SessionDescription description)
{
    if (m_stunProbe && !m_stunProbe->isDone()) {
        // Kept by this frame: the connection may go while the probe runs.
        const std::shared_ptr<StunProbe> probe = m_stunProbe;
        QPointer<GstPeerConnection> self(this);
        co_await qCoro(probe.get(), &StunProbe::finished);
        if (!self)
            co_return RtcResult{kClosed};
    }
    // A no-op if the finished signal already applied the server.
    applyStunServer();
    co_return co_await applyDescription("set-local-description", description, false);
}

QCoro::Task<RtcResult> GstPeerConnection::setRemoteDescription(SessionDescription description)
{
    return applyDescription("set-remote-description", description, true);
}

// The media line comes from the explicit index, else the mid's position in m_localMids, else 0.
// Example: mid "1" with local mids {"0","1"} gives 1; an unknown mid gives -1 from indexOf and so
// 0. Success is returned at once; webrtcbin's own outcome is not reported.
QCoro::Task<RtcResult> GstPeerConnection::addIceCandidate(IceCandidate candidate)
{
    if (m_closed || !m_webrtc)
        return readyResult({kClosed});
    if (candidate.candidate.trimmed().isEmpty())
        return readyResult({QStringLiteral("empty candidate")});
    int mline = candidate.sdpMLineIndex.value_or(-1);
    if (mline < 0 && candidate.sdpMid)
        mline = static_cast<int>(m_localMids.indexOf(*candidate.sdpMid));
    if (mline < 0)
        mline = 0;
    g_signal_emit_by_name(m_webrtc, "add-ice-candidate", guint(mline),
                          candidate.candidate.toUtf8().constData());
    return readyResult({});
}

void GstPeerConnection::close()
{
    // Repeated calls return here, so the destructor's call after an explicit close does nothing.
    if (m_closed)
        return;
    // Set first so that later calls and the UI-thread handlers see the connection as closed.
    m_closed = true;
    m_bridge->detach();
    // Steps webrtcbin would drop unanswered on shutdown are ended here.
    for (GstPromise* promise : std::exchange(m_promises, {})) {
        // An interrupted promise makes onPromise report "the step was interrupted".
        gst_promise_interrupt(promise);
        gst_promise_unref(promise);
    }
    for (const Sender& s : m_senders) {
        // Senders leave the capture before the pipeline stops, so it no longer pushes into their
        // sources.
        s.stream->removeSink(s.appsrc);
        gst_object_unref(s.appsrc);
    }
    m_senders.clear();
    if (m_pipeline)
        gst_element_set_state(m_pipeline, GST_STATE_NULL);
    m_receivers.clear();
    // The waiters own their steps; they resume through the event loop, not inside close.
    const auto steps = std::exchange(m_steps, {});
    for (GstPendingStep* step : steps)
        QMetaObject::invokeMethod(
            step, [step] { step->finish(kClosed, QString()); }, Qt::QueuedConnection);
    // If webrtcbin already reported Closed, no second signal is emitted.
    const bool wasClosed = m_state == PeerConnectionState::Closed;
    m_state = PeerConnectionState::Closed;
    if (!wasClosed)
        QMetaObject::invokeMethod(
            this, [this] { emit connectionStateChanged(PeerConnectionState::Closed); }, Qt::QueuedConnection);
}

void GstPeerConnection::onIceCandidate(int mline, const QString& candidate, const std::optional<QString>& mid)
{
    if (m_closed)
        return;
    std::optional<QString> sdpMid = mid;
    if (!sdpMid && mline >= 0 && mline < m_localMids.size() && !m_localMids.at(mline).isEmpty())
        sdpMid = m_localMids.at(mline);
    emit iceCandidate(IceCandidate{candidate, sdpMid, mline});
}

void GstPeerConnection::onConnectionState(PeerConnectionState state)
{
    // Repeats of the current state are dropped, so each change is emitted once.
    if (m_closed || state == m_state)
        return;
    m_state = state;
    emit connectionStateChanged(state);
}

void GstPeerConnection::onIceState(IceConnectionState state)
{
    if (!m_closed)
        emit iceConnectionStateChanged(state);
}

void GstPeerConnection::onReceiver(GstElement* level, GstElement* volume, const QString& kind)
{
    if (m_closed)
        return;
    // The counter is shared by every connection in the process, giving "remote-1", "remote-2" and
    // so on.
    static quint64 counter = 0;
    const QString id = QStringLiteral("remote-%1").arg(++counter);
    std::shared_ptr<GstAudioTrack> track;
    if (kind == QLatin1String("audio")) {
        track = std::make_shared<GstAudioTrack>(id, volume, false);
        m_receivers.append(Receiver{level, track});
    } else {
        // Non-audio tracks get no volume and are not kept in m_receivers, so they never receive
        // levels or first-audio notices.
        track = std::make_shared<GstAudioTrack>(id, nullptr, false, kind);
    }
    emit trackReceived(track);
}

void GstPeerConnection::onLevel(GstElement* level, double db)
{
    // Matched by element address; a level from a receiver no longer listed is ignored.
    for (const Receiver& r : m_receivers)
        if (r.level == level)
            r.track->onLevel(db);
}

void GstPeerConnection::onFirstAudio(GstElement* level)
{
    // Same address match as onLevel, for the decoder's first buffer.
    for (const Receiver& r : m_receivers)
        if (r.level == level)
            r.track->onFirstAudio();
}
