// The warm-up of the GStreamer voice stack: it ends, a call after it connects, letting it go
// while it runs is clean, and a missing element ends it quietly while voice reports its own
// errors as before. The cold cases run in fresh children of this program, where GStreamer has
// loaded nothing yet.

#include "support/child_process.h"
#include "support/voice_test_support.h"

#include "platform/webrtc/gst_peer_connection_factory.h"
#include "platform/webrtc/gst_runtime.h"
#include "platform/webrtc/gst_warm_up.h"

#include <QDir>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>

namespace {

constexpr const char* kChildVariable = "VENDRAL_WARM_UP_CHILD";
constexpr int kWarmUpMs = 60000;
constexpr int kConnectMs = 8000;

bool waitForProcessWarmUp()
{
    return QTest::qWaitFor([] { return GstWarmUp::processState() != GstWarmUp::State::Running; }, kWarmUpMs);
}

// The child's part: `let-go:<ms>` starts the warm-up and lets it go after that many
// milliseconds; `no-plugins` warms up over a plugin folder with nothing in it, then tries a
// capture and a connection.
int runChild(const QString& part)
{
    if (part.startsWith(QLatin1String("let-go:"))) {
        auto factory = std::make_unique<GstPeerConnectionFactory>(voicefx::loopbackOptions());
        factory->prepare();
        QTest::qWait(part.section(QLatin1Char(':'), 1).toInt());
        factory.reset();
        std::printf("child: let go while %s\n",
                    GstWarmUp::processState() == GstWarmUp::State::NotStarted ? "running" : "ended");
        return 0;
    }
    if (part == QLatin1String("no-plugins")) {
        QTemporaryDir home;
        const QByteArray plugins = QDir(home.path()).filePath(QStringLiteral("plugins")).toUtf8();
        QDir().mkpath(QString::fromUtf8(plugins));
        qputenv("GST_PLUGIN_SYSTEM_PATH_1_0", plugins);
        qputenv("GST_PLUGIN_PATH_1_0", plugins);
        qputenv("GST_REGISTRY_1_0", QDir(home.path()).filePath(QStringLiteral("registry.bin")).toUtf8());
        GstPeerConnectionFactory factory(voicefx::loopbackOptions());
        factory.prepare();
        if (!waitForProcessWarmUp())
            return 2;
        const CaptureResult capture = QCoro::waitFor(factory.captureAudio());
        const PeerConnectionPtr connection = factory.createConnection({});
        QTest::qWait(50);
        std::printf("child: warm-up %s, capture error \"%s\", connection %s\n",
                    GstWarmUp::processState() == GstWarmUp::State::Failed ? "failed" : "did not fail",
                    qPrintable(capture.error),
                    qPrintable(peerConnectionStateName(connection->connectionState())));
        return 0;
    }
    return 3;
}

} // namespace

class TestGstWarmUp : public QObject {
    Q_OBJECT
private slots:
    // The steps below build elements; the process's own warm-up is left for the last test.
    void initTestCase() { QVERIFY(gst_voice::ensureInitialized()); }

    // Quitting at once, or while the key or the plugins are still being made, ends the
    // thread before the process ends: no crash, and nothing left behind (the sanitized run
    // reports leaks in the child's output and exit code).
    void lettingGoInAFreshProcess_data()
    {
        QTest::addColumn<int>("afterMs");
        QTest::newRow("at once") << 0;
        QTest::newRow("mid-way") << 60;
        QTest::newRow("late") << 250;
    }
    void lettingGoInAFreshProcess()
    {
        QFETCH(int, afterMs);
        const SelfChildRun run = runSelfAsChild(kChildVariable, QStringLiteral("let-go:%1").arg(afterMs));
        QVERIFY2(run.ended && run.exitStatus == QProcess::NormalExit, run.output.constData());
        QCOMPARE(run.exitCode, 0);
        QVERIFY2(run.output.contains("child: let go"), run.output.constData());
        QVERIFY2(!run.output.contains("Sanitizer"), run.output.constData());
    }

    // Without plugins the warm-up says so in one debug line; the capture and the connection
    // report their own errors as they did without a warm-up.
    void withoutPluginsItFailsQuietly()
    {
        const SelfChildRun run = runSelfAsChild(kChildVariable, QStringLiteral("no-plugins"));
        QVERIFY2(run.ended && run.exitStatus == QProcess::NormalExit, run.output.constData());
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(run.output.count("Voice: the warm-up stopped:"), 1);
        QVERIFY2(run.output.contains("child: warm-up failed"), run.output.constData());
        QVERIFY2(run.output.contains("capture error \"no element \"audiotestsrc\""), run.output.constData());
        QVERIFY2(run.output.contains("webrtcbin is not installed"), run.output.constData());
        QVERIFY2(run.output.contains("connection closed"), run.output.constData());
    }

    // Let go during a step, the thread finishes that step, runs no other and reports nothing.
    void lettingGoDuringAStep()
    {
        std::atomic<bool> entered{false};
        std::atomic<bool> released{false};
        std::atomic<bool> laterRan{false};
        QList<GstWarmUp::Step> steps{[&] {
                                         entered = true;
                                         while (!released)
                                             std::this_thread::sleep_for(std::chrono::milliseconds(1));
                                         return QString();
                                     },
                                     [&] {
                                         laterRan = true;
                                         return QString();
                                     }};
        auto warmUp = std::make_unique<GstWarmUp>(steps);
        QSignalSpy finished(warmUp.get(), &GstWarmUp::finished);
        warmUp->start();
        QTRY_VERIFY(entered);
        warmUp->stop();
        released = true;
        warmUp.reset();
        QVERIFY(!laterRan);
        QCoreApplication::processEvents();
        QCOMPARE(finished.count(), 0);
    }

    // A step that cannot build its elements ends the warm-up with one debug line; the steps
    // after it do not run.
    void aFailingStepEndsIt_data()
    {
        QTest::addColumn<QByteArray>("description");
        QTest::addColumn<QString>("reported");
        QTest::newRow("missing element")
            << QByteArray("vendral_missing_element") << "vendral_missing_element";
        QTest::newRow("elements that do not link") << QByteArray("audiotestsrc ! opusdec") << "link";
    }
    void aFailingStepEndsIt()
    {
        QFETCH(QByteArray, description);
        QFETCH(QString, reported);
        bool laterRan = false;
        GstWarmUp warmUp({GstWarmUp::loadStep(description), [&] {
                              laterRan = true;
                              return QString();
                          }});
        QSignalSpy finished(&warmUp, &GstWarmUp::finished);
        QTest::ignoreMessage(QtDebugMsg,
                             QRegularExpression(QStringLiteral("^Voice: the warm-up stopped: .*") +
                                                QRegularExpression::escape(reported)));
        warmUp.start();
        QVERIFY(finished.wait(kWarmUpMs));
        QCOMPARE(finished.first().first().toBool(), false);
        QCOMPARE(warmUp.state(), GstWarmUp::State::Failed);
        QVERIFY(!laterRan);
    }

    // Entering a room starts the process's warm-up, which ends; a press after it connects
    // and is heard, and a later room starts no second warm-up.
    void aRoomWarmsUpAndThenConnects()
    {
        GstPeerConnectionFactory factory(voicefx::loopbackOptions());
        voicefx::Room room(&factory);
        QVERIFY(room.start());
        voicefx::Player* a = room.addPlayer(QStringLiteral("Ana"));
        voicefx::Player* b = room.addPlayer(QStringLiteral("Bo"));
        QVERIFY(a && b);
        QCOMPARE(GstWarmUp::processState(), GstWarmUp::State::NotStarted);
        QVERIFY(room.seat({a, b}));
        QVERIFY(GstWarmUp::processState() != GstWarmUp::State::NotStarted);
        QVERIFY(waitForProcessWarmUp());
        QCOMPARE(GstWarmUp::processState(), GstWarmUp::State::Succeeded);
        QVERIFY(!GstWarmUp::forProcess(factory.options()));

        QCoro::waitFor(a->voice->toggleMute());
        QVERIFY(QTest::qWaitFor([&] { return !a->voice->requestPending(); }, kConnectMs));
        QVERIFY(QTest::qWaitFor([&] { return a->voice->isOnline(b->id()) && b->voice->isOnline(a->id()); },
                                kConnectMs));
        QVERIFY(QTest::qWaitFor(
            [&] {
                const auto tracks = VoiceControllerTestAccess::remoteTracks(*b->voice, a->id());
                return !tracks.isEmpty() && tracks.first()->isSounding();
            },
            kConnectMs));
    }
};

int main(int argc, char** argv)
{
    const QString part = qEnvironmentVariable(kChildVariable);
    if (!part.isEmpty()) {
        QCoreApplication app(argc, argv);
        QStandardPaths::setTestModeEnabled(true);
        return runChild(part);
    }
    QCoreApplication app(argc, argv);
    TestGstWarmUp test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_gst_warm_up.moc"
