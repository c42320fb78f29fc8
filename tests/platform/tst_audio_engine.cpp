/*
 * Drives SdlAudioEngine over the real SDL2_mixer through starting and stopping, decoding from
 * memory directly and as a QCoro task, playing at set volumes, losing handles on restart, coping
 * with a burst of plays and falling back to the dummy driver. wavTone builds WAV input in memory,
 * while measurePeak, hooked in as the mixer's post-mix callback, keeps the loudest output sample
 * in g_peak for peakOfPlay to read back. finished spins the Qt event loop until a background load
 * delivers its result. initTestCase sets the asset root that the mp3 rows read from and checks
 * that the dummy driver is selected.
 */
#include "platform/asset_files.h"
#include "platform/audio/sdl_audio_engine.h"
#include "support/assets_fixture.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <QDir>
#include <QScopeGuard>

#include <QCoroTask>
#include <QtEndian>
#include <QtTest>

#include <atomic>
#include <cmath>
#include <memory>

namespace {

// A mono 16-bit WAV file: a sine of `peak` for `seconds`.
QByteArray wavTone(int peak = 16000, double seconds = 0.15, int rate = 22050)
{
    // At the defaults 22050 * 0.15 gives 3307 frames, so 6614 bytes of samples follow a 44-byte
    // header.
    const int frames = int(rate * seconds);
    QByteArray data(frames * 2, Qt::Uninitialized);
    for (int i = 0; i < frames; ++i)
        qToLittleEndian<qint16>(qint16(std::lround(peak * std::sin(2 * M_PI * 440.0 * i / rate))),
                                data.data() + 2 * i);
    QByteArray wav;
    const auto u32 = [&wav](quint32 v) { wav.append(reinterpret_cast<const char*>(&v), 4); };
    const auto u16 = [&wav](quint16 v) { wav.append(reinterpret_cast<const char*>(&v), 2); };
    wav.append("RIFF");
    // The RIFF size counts everything after these eight bytes: the 36 remaining header bytes plus
    // the samples.
    u32(quint32(36 + data.size()));
    wav.append("WAVEfmt ");
    u32(16);
    // Format tag 1 (PCM), then one channel; byte rate is rate * 2 and block align 2, as each frame
    // is one 16-bit sample.
    u16(1);
    u16(1);
    u32(quint32(rate));
    u32(quint32(rate * 2));
    u16(2);
    u16(16);
    wav.append("data");
    u32(quint32(data.size()));
    return wav + data;
}

// The loudest sample the mixer has produced since the last reset, read from its output.
std::atomic<int> g_peak{0};

// Runs as SDL_mixer's post-mix callback on the audio thread, hence the atomic g_peak; it reads the
// buffer as signed 16-bit samples, length / 2 of them, and only ever raises the stored peak.
void SDLCALL measurePeak(void*, Uint8* stream, int length)
{
    const auto* samples = reinterpret_cast<const Sint16*>(stream);
    int peak = g_peak.load();
    for (int i = 0; i < length / 2; ++i)
        peak = std::max(peak, std::abs(int(samples[i])));
    g_peak.store(peak);
}

// Plays and waits until the mixer has played everything; the peak heard meanwhile.
int peakOfPlay(SdlAudioEngine& engine, SoundHandle sound, double volume)
{
    QTest::qWait(30); // let the output settle to silence
    // Reset after the settle wait, so leftovers of an earlier play do not count.
    g_peak.store(0);
    const AudioStatus played = engine.play(sound, volume);
    if (!played)
        return -1;
    // Mix_Playing(-1) counts busy channels across the mixer; -1 also results when the sound has
    // not finished within 5 s.
    if (!QTest::qWaitFor([] { return Mix_Playing(-1) == 0; }, 5000))
        return -1;
    QTest::qWait(40); // the last buffer reaches the post-mix hook
    return g_peak.load();
}

// Runs a background load to its end: its result, or a failure when it never ended.
AudioResult<SoundHandle> finished(QCoro::Task<AudioResult<SoundHandle>> task)
{
    std::optional<AudioResult<SoundHandle>> result;
    QObject context;
    // QCoro starts the task and hands its result to the lambda; context lives on this stack frame,
    // so the connection ends with this call.
    QCoro::connect(std::move(task), &context,
                   [&result](AudioResult<SoundHandle> r) { result = std::move(r); });
    // qWaitFor spins the event loop, letting the task's continuations run on this thread; 5 s
    // without a result counts as a failed load.
    if (!QTest::qWaitFor([&result] { return result.has_value(); }, 5000))
        return AudioResult<SoundHandle>::failure(QStringLiteral("the load never ended"));
    return *result;
}

} // namespace

// The engine over the real SDL2_mixer; CTest runs it with SDL_AUDIODRIVER=dummy.
class TestAudioEngine : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void startsAndStops();
    void loadsFromMemory_data();
    void loadsFromMemory();
    void loadsInBackground_data() { loadsFromMemory_data(); }
    void loadsInBackground();
    void backgroundLoadAcrossARestartIsRefused();
    void engineGoneDuringABackgroundLoad();
    void playsAtVolume_data();
    void playsAtVolume();
    void globalVolumeOutlivesRestart();
    void handlesDieWithTheEngine();
    void burstOfPlaysNeverRunsOutOfChannels();
    void fallsBackToDummyDriver_data();
    void fallsBackToDummyDriver();
};

void TestAudioEngine::initTestCase()
{
    // Data functions below read card_flip.mp3 through AssetFiles, so the root must be set before
    // any of them runs.
    AssetFiles::setRootFolder(sourceAssetRoot());
    QCOMPARE(qgetenv("SDL_AUDIODRIVER"), QByteArray("dummy"));
}

void TestAudioEngine::startsAndStops()
{
    SdlAudioEngine engine;
    QCOMPARE(engine.name(), QStringLiteral("sdl_mixer"));
    QVERIFY(!engine.isInitialized());
    QVERIFY(engine.configureSession());
    // Three rounds show that a shut-down engine starts again fully, and that start or shutDown on
    // an engine already in that state succeeds.
    for (int round = 0; round < 3; ++round) {
        const AudioStatus started = engine.start();
        QVERIFY2(started, qPrintable(started.error()));
        QVERIFY(engine.isInitialized());
        QCOMPARE(engine.driverName(), QStringLiteral("dummy"));
        QVERIFY(!engine.isOnFallbackDriver());
        QVERIFY(engine.start()); // a started engine is left as it is
        QVERIFY(engine.shutDown());
        QVERIFY(!engine.isInitialized());
        QVERIFY(engine.driverName().isEmpty());
        QVERIFY(engine.shutDown()); // and so is a stopped one
    }
}

void TestAudioEngine::loadsFromMemory_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("loads");
    // An unreadable asset gives an empty array here, which the "mp3 asset" row then fails to load.
    const QByteArray mp3 =
        AssetFiles::read(QStringLiteral("assets/sounds/card_flip.mp3")).value_or(QByteArray());
    QTest::newRow("wav") << wavTone() << true;
    QTest::newRow("mp3 asset") << mp3 << true;
    QTest::newRow("empty") << QByteArray() << false;
    QTest::newRow("garbage") << QByteArray(4000, '\x5a') << false;
    // The first 44 bytes are a complete header whose data chunk promises samples that are absent;
    // 20 bytes stop inside the fmt chunk.
    QTest::newRow("wav header only") << wavTone().left(44) << false;
    QTest::newRow("truncated wav header") << wavTone().left(20) << false;
}

void TestAudioEngine::loadsFromMemory()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, loads);
    SdlAudioEngine engine;
    const AudioResult<SoundHandle> beforeStart = engine.load(QStringLiteral("x"), wavTone());
    QVERIFY(!beforeStart);
    QVERIFY(!beforeStart.error().isEmpty());

    QVERIFY(engine.start());
    const AudioResult<SoundHandle> loaded = engine.load(QStringLiteral("x"), bytes);
    QCOMPARE(loaded.ok(), loads);
    if (loads) {
        QVERIFY(!loaded.value().isNull());
        QCOMPARE(engine.loadedSoundCount(), 1);
        QVERIFY(engine.play(loaded.value(), 1.0));
    } else {
        QVERIFY(!loaded.error().isEmpty());
        QCOMPARE(engine.loadedSoundCount(), 0);
    }
}

void TestAudioEngine::loadsInBackground()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, loads);
    SdlAudioEngine engine;
    // A background load before start finishes with a failure as well.
    QVERIFY(!finished(engine.loadInBackground(QStringLiteral("x"), wavTone())));

    QVERIFY(engine.start());
    const AudioResult<SoundHandle> loaded = finished(engine.loadInBackground(QStringLiteral("x"), bytes));
    QCOMPARE(loaded.ok(), loads);
    if (loads) {
        QCOMPARE(engine.loadedSoundCount(), 1);
        QVERIFY(engine.play(loaded.value(), 1.0));
    } else {
        QVERIFY(!loaded.error().isEmpty());
        QCOMPARE(engine.loadedSoundCount(), 0);
    }
}

// A sound decoded for a device that closed meanwhile is of no use to the next one.
void TestAudioEngine::backgroundLoadAcrossARestartIsRefused()
{
    SdlAudioEngine engine;
    QVERIFY(engine.start());
    const QByteArray mp3 =
        AssetFiles::read(QStringLiteral("assets/sounds/card_flip.mp3")).value_or(QByteArray());
    QVERIFY(!mp3.isEmpty());
    // The decode is still pending when the engine shuts down and starts again, so its result
    // belongs to the closed device.
    QCoro::Task<AudioResult<SoundHandle>> loading = engine.loadInBackground(QStringLiteral("flip"), mp3);
    QVERIFY(engine.shutDown());
    QVERIFY(engine.start());
    const AudioResult<SoundHandle> loaded = finished(std::move(loading));
    QVERIFY(!loaded);
    // The refusal names the stop, is not counted, and leaves the engine able to load the same
    // bytes afresh.
    QVERIFY2(loaded.error().contains(QStringLiteral("stopped")), qPrintable(loaded.error()));
    QCOMPARE(engine.loadedSoundCount(), 0);
    QVERIFY(finished(engine.loadInBackground(QStringLiteral("flip"), mp3)));
}

void TestAudioEngine::engineGoneDuringABackgroundLoad()
{
    auto engine = std::make_unique<SdlAudioEngine>();
    QVERIFY(engine->start());
    QCoro::Task<AudioResult<SoundHandle>> loading =
        engine->loadInBackground(QStringLiteral("tone"), wavTone());
    // Destroying the engine mid-load must still let the task end, with a failure that mentions the
    // stop.
    engine.reset();
    const AudioResult<SoundHandle> loaded = finished(std::move(loading));
    QVERIFY(!loaded);
    QVERIFY2(loaded.error().contains(QStringLiteral("stopped")), qPrintable(loaded.error()));
}

void TestAudioEngine::playsAtVolume_data()
{
    QTest::addColumn<double>("volume");
    QTest::addColumn<double>("globalVolume");
    QTest::addColumn<double>("expectedShare");
    QTest::newRow("full") << 1.0 << 1.0 << 1.0;
    QTest::newRow("half") << 0.5 << 1.0 << 0.5;
    QTest::newRow("silent warm-up") << 0.0 << 1.0 << 0.0;
    QTest::newRow("half global") << 1.0 << 0.5 << 0.5;
    // Volumes above 1 count as full, and a NaN volume as silence.
    QTest::newRow("above one is full") << 3.0 << 1.0 << 1.0;
    QTest::newRow("not a number is silent") << std::nan("") << 1.0 << 0.0;
}

void TestAudioEngine::playsAtVolume()
{
    QFETCH(double, volume);
    QFETCH(double, globalVolume);
    QFETCH(double, expectedShare);
    SdlAudioEngine engine;
    QVERIFY(engine.start());
    QVERIFY(engine.setGlobalVolume(1.0));
    // From here the mixer's output passes through measurePeak until the hook is removed below.
    Mix_SetPostMix(measurePeak, nullptr);
    const AudioResult<SoundHandle> tone = engine.load(QStringLiteral("tone"), wavTone(16000));
    QVERIFY(tone);
    const int full = peakOfPlay(engine, tone.value(), 1.0);
    // A 16000 tone at full volume must measure above 14000, so the reference is a real play, not
    // silence.
    QVERIFY2(full > 14000, qPrintable(QString::number(full)));

    QVERIFY(engine.setGlobalVolume(globalVolume));
    QCOMPARE(engine.globalVolume().value(), globalVolume);
    const int peak = peakOfPlay(engine, tone.value(), volume);
    Mix_SetPostMix(nullptr, nullptr);
    // The mixer keeps its global volume beyond this engine, so it is put back to 1.0 before the
    // comparison can end the test.
    QVERIFY(engine.setGlobalVolume(1.0));
    // Tolerance is 3% of the reference: with full at 15000 the half row passes for peaks between
    // 7050 and 7950.
    QVERIFY2(std::abs(peak - expectedShare * full) <= 0.03 * full,
             qPrintable(QStringLiteral("%1 of %2").arg(peak).arg(full)));
}

void TestAudioEngine::globalVolumeOutlivesRestart()
{
    // The mixer keeps its global volume across a shut-down, so whoever restarts the engine
    // must set it back.
    SdlAudioEngine engine;
    QVERIFY(engine.start());
    QVERIFY(engine.setGlobalVolume(0.25));
    QVERIFY(engine.shutDown());
    QVERIFY(engine.start());
    QCOMPARE(engine.globalVolume().value(), 0.25);
    QVERIFY(engine.setGlobalVolume(1.0));
    QCOMPARE(engine.globalVolume().value(), 1.0);
    QVERIFY(!engine.setGlobalVolume(std::nan("")));
    QCOMPARE(engine.globalVolume().value(), 1.0);
}

void TestAudioEngine::handlesDieWithTheEngine()
{
    SdlAudioEngine engine;
    QVERIFY(engine.start());
    const AudioResult<SoundHandle> tone = engine.load(QStringLiteral("tone"), wavTone());
    QVERIFY(tone);
    QVERIFY(engine.shutDown());
    QCOMPARE(engine.loadedSoundCount(), 0);
    QVERIFY(!engine.play(tone.value(), 1.0)); // stopped
    QVERIFY(engine.start());
    QVERIFY(!engine.play(tone.value(), 1.0)); // forgotten
    QVERIFY(!engine.play(SoundHandle(), 1.0));
    const AudioResult<SoundHandle> again = engine.load(QStringLiteral("tone"), wavTone());
    QVERIFY(again);
    // A new load gets a handle different from the one the restart invalidated.
    QVERIFY(again.value() != tone.value());
    QVERIFY(engine.play(again.value(), 1.0));

    engine.unload(again.value());
    QCOMPARE(engine.loadedSoundCount(), 0);
    QVERIFY(!engine.play(again.value(), 1.0));
    engine.unload(again.value()); // twice, or unknown: ignored
}

void TestAudioEngine::burstOfPlaysNeverRunsOutOfChannels()
{
    SdlAudioEngine engine;
    QVERIFY(engine.start());
    // A one-second tone keeps every channel busy for the whole burst.
    const AudioResult<SoundHandle> tone = engine.load(QStringLiteral("tone"), wavTone(4000, 1.0));
    QVERIFY(tone);
    // Three times as many plays as channels all succeed, and exactly kChannels are playing
    // afterwards, so plays beyond the channel count do not fail.
    for (int i = 0; i < 3 * SdlAudioEngine::kChannels; ++i)
        QVERIFY2(engine.play(tone.value(), 0.2), qPrintable(QString::number(i)));
    QCOMPARE(Mix_Playing(-1), SdlAudioEngine::kChannels);
}

// The alsa row is added only where /dev/snd lists no pcm device; QDir::System is what lets device
// files be listed.
void TestAudioEngine::fallsBackToDummyDriver_data()
{
    QTest::addColumn<QByteArray>("driver");
    QTest::newRow("unknown driver") << QByteArray("no-such-driver");
    // ALSA starts but finds no device to open on a machine without a sound card.
    if (QDir(QStringLiteral("/dev/snd")).entryList({QStringLiteral("pcm*")}, QDir::System).isEmpty())
        QTest::newRow("alsa without a device") << QByteArray("alsa");
}

void TestAudioEngine::fallsBackToDummyDriver()
{
    QFETCH(QByteArray, driver);
    qputenv("SDL_AUDIODRIVER", driver);
    // Restores the dummy driver when the test ends, including when a check ends it early.
    const auto restore = qScopeGuard([] { qputenv("SDL_AUDIODRIVER", "dummy"); });
    {
        SdlAudioEngine engine;
        // The first start on the failing driver must log this line once, with the reason in
        // parentheses.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral(
                                               "^SdlAudioEngine: no audio output device could be "
                                               "opened \\(.+: .+\\); going on silently with the "
                                               "dummy driver$")));
        const AudioStatus started = engine.start();
        QVERIFY2(started, qPrintable(started.error()));
        QVERIFY(engine.isOnFallbackDriver());
        QCOMPARE(engine.driverName(), QStringLiteral("dummy"));
        const AudioResult<SoundHandle> tone = engine.load(QStringLiteral("tone"), wavTone());
        QVERIFY(tone);
        QVERIFY(engine.play(tone.value(), 1.0));

        // standInReason records which driver failed, as "driver: " followed by the error.
        QVERIFY(engine.standInReason().startsWith(QString::fromUtf8(driver) + QStringLiteral(": ")));

        // A restart tries the configured driver again; failing the same way, it writes no
        // second line.
        QTest::failOnWarning(QRegularExpression(QStringLiteral("^SdlAudioEngine: no audio output device")));
        QVERIFY(engine.shutDown());
        // shutDown clears the reason, and the restart below falls back again without a second
        // warning.
        QVERIFY(engine.standInReason().isEmpty());
        QVERIFY(engine.start());
        QVERIFY(engine.isOnFallbackDriver());
        QCOMPARE(engine.driverName(), QStringLiteral("dummy"));

        // The configured driver works now (a device turned up): the restart uses it.
        qputenv("SDL_AUDIODRIVER", "dummy");
        QVERIFY(engine.shutDown());
        QVERIFY(engine.start());
        // Once the configured driver works, the next start uses it and no reason is kept.
        QVERIFY(!engine.isOnFallbackDriver());
        QVERIFY(engine.standInReason().isEmpty());
        const AudioResult<SoundHandle> again = engine.load(QStringLiteral("tone"), wavTone());
        QVERIFY(again);
        QVERIFY(engine.play(again.value(), 1.0));
    }
    // The next engine tries the configured driver too.
    SdlAudioEngine next;
    // A fresh engine also starts on the configured driver, so fallback is not carried from one
    // engine to the next.
    QVERIFY(next.start());
    QVERIFY(!next.isOnFallbackDriver());
}

QTEST_GUILESS_MAIN(TestAudioEngine)
#include "tst_audio_engine.moc"
