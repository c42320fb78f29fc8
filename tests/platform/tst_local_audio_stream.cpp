// The audio capture's start on a real pipeline with a test tone: the wait for its first sound
// when the thread is held past that wait's limit, and what a released capture leaves behind.

#include "platform/webrtc/gst_local_audio_stream.h"
#include "platform/webrtc/gst_runtime.h"

#include <QTest>
#include <QThread>

#include <QCoroTask>

#include <atomic>
#include <optional>

namespace {

GstVoiceOptions toneOptions(int startLimitMs)
{
    GstVoiceOptions o;
    o.captureSource = QStringLiteral("audiotestsrc is-live=true wave=sine freq=440 samplesperbuffer=480");
    o.playbackSink = QStringLiteral("fakesink sync=false");
    o.localAddresses = {QStringLiteral("127.0.0.1")};
    o.captureStartTimeoutMs = startLimitMs;
    return o;
}

QCoro::Task<> openInto(GstVoiceOptions options, std::optional<CaptureResult>* out)
{
    *out = co_await GstLocalAudioStream::open(std::move(options));
}

// A test tone whose instances are counted: "countedtestsrc" is audiotestsrc, told apart only
// by the count of those alive.
std::atomic<int> g_liveSources{0};
GObjectFinalizeFunc g_parentFinalize = nullptr;

void countedFinalize(GObject* object)
{
    --g_liveSources;
    g_parentFinalize(object);
}

bool registerCountedSource()
{
    GstElementFactory* factory = gst_element_factory_find("audiotestsrc");
    if (!factory)
        return false;
    auto* loaded = GST_ELEMENT_FACTORY(gst_plugin_feature_load(GST_PLUGIN_FEATURE(factory)));
    gst_object_unref(factory);
    if (!loaded)
        return false;
    const GType parent = gst_element_factory_get_element_type(loaded);
    gst_object_unref(loaded);
    GTypeQuery query;
    g_type_query(parent, &query);
    const GType counted = g_type_register_static_simple(
        parent, "VendralCountedTestSrc", guint(query.class_size),
        [](gpointer klass, gpointer) {
            g_parentFinalize = G_OBJECT_CLASS(g_type_class_peek_parent(klass))->finalize;
            G_OBJECT_CLASS(klass)->finalize = countedFinalize;
        },
        guint(query.instance_size), [](GTypeInstance*, gpointer) { ++g_liveSources; }, GTypeFlags(0));
    return gst_element_register(nullptr, "countedtestsrc", GST_RANK_NONE, counted);
}

} // namespace

class TestLocalAudioStream : public QObject {
    Q_OBJECT
private slots:
    void threadHeldWhileTheInputStarts()
    {
        // A laptop suspended, or the window's thread held, right as the microphone opens: when
        // the thread goes on, the first sound's notice and the start limit are both due.
        std::optional<CaptureResult> result;
        openInto(toneOptions(2000), &result);
        QVERIFY(!result);
        QThread::sleep(12);
        QTRY_VERIFY_WITH_TIMEOUT(result.has_value(), 5000);
        // The tone played during the hold: the input did start.
        QVERIFY2(result->stream, qPrintable(result->error));
        QCOMPARE(result->stream->tracks().size(), 1);
        result->stream->release();
        result.reset();
        // Nothing left to run on the gone wait.
        QTest::qWait(200);
    }

    // A capture that was released and let go leaves none of its elements alive, after its
    // input ran and its level was measured: each message its pipeline posted must be gone too.
    void releasedCaptureLetsItsElementsGo()
    {
        QVERIFY(gst_voice::ensureInitialized());
        QVERIFY(registerCountedSource());
        GstVoiceOptions options = toneOptions(5000);
        options.captureSource = QStringLiteral("countedtestsrc is-live=true wave=sine samplesperbuffer=480");
        options.levelIntervalMs = 20;
        std::optional<CaptureResult> result;
        openInto(options, &result);
        QTRY_VERIFY_WITH_TIMEOUT(result.has_value(), 5000);
        QVERIFY2(result->stream, qPrintable(result->error));
        QCOMPARE(g_liveSources.load(), 1);
        AudioTrack* track = result->stream->tracks().first();
        QTRY_VERIFY_WITH_TIMEOUT(track->levelDb().has_value(), 5000);
        result->stream->release();
        result.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QTRY_COMPARE_WITH_TIMEOUT(g_liveSources.load(), 0, 5000);
    }
};

QTEST_GUILESS_MAIN(TestLocalAudioStream)
#include "tst_local_audio_stream.moc"
