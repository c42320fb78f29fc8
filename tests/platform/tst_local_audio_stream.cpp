// The audio capture's start on a real pipeline with a test tone: the wait for its first sound
// when the thread is held past that wait's limit.

#include "platform/webrtc/gst_local_audio_stream.h"

#include <QTest>
#include <QThread>

#include <QCoroTask>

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
};

QTEST_GUILESS_MAIN(TestLocalAudioStream)
#include "tst_local_audio_stream.moc"
