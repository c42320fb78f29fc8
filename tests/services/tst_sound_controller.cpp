/*
 * Exercises VendralSoundController end to end. Each test builds a fresh controller over a
 * RecordingAudioEngine, which wraps the real mixer-backed engine (reachable as `real`), counts
 * starts, shutdowns, loads and plays, and can be scripted to fail. Time moves only through a
 * ManualClock. Controller calls either return QCoro tasks or fire plays that finish later, so
 * tests drive the event loop through settle() or finish() before checking anything. Results are
 * read from the three-line diagnostics text, the engine counters and the list of audible plays.
 * Some tests set the SDL_AUDIODRIVER environment variable to force the fallback driver and must
 * set it back to dummy.
 */
#include "platform/asset_files.h"
#include "platform/clock.h"
#include "services/sound/sound_controller.h"
#include "support/assets_fixture.h"
#include "tst_sound_controller_engine.h"

#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QtTest>

#include <cmath>
#include <memory>

namespace {

// The diagnostics text has three lines: the step reached with init and loaded flags and a
// loaded/expected count, then session, mute and play count, then the last error or "No Errors".
// Before any start, 0 of 12 are loaded.
const QString kBeforeStart = QStringLiteral("step=none init=false loaded=false(0/12)\n"
                                            "session=false muted=false plays=0\n"
                                            "No Errors");
// Expected text after a full successful start. The count says 12/12 although 16 files load: a bad
// chime or warning file still leaves 12/12 (see badSoundFile).
const QString kReady = QStringLiteral("step=loading_sounds init=true loaded=true(12/12)\n"
                                      "session=true muted=false plays=0\n"
                                      "No Errors");

// Pairs a play member function with the asset path the recording engine must report for it; `name`
// also names the data row.
struct PlayOperation {
    const char* name;
    void (VendralSoundController::*play)();
    const char* asset;
};

// Every play operation with the asset it must play.
const PlayOperation kPlayOperations[] = {
    {"flip", &VendralSoundController::playFlip, "assets/sounds/card_flip.mp3"},
    {"activate", &VendralSoundController::playActivate, "assets/sounds/activate.mp3"},
    {"start", &VendralSoundController::playStart, "assets/sounds/start.mp3"},
    {"win", &VendralSoundController::playWin, "assets/sounds/win.mp3"},
    {"lost", &VendralSoundController::playLost, "assets/sounds/lose.mp3"},
    {"dice", &VendralSoundController::playDice, "assets/sounds/dice.mp3"},
    {"turn", &VendralSoundController::playTurn, "assets/sounds/turn.mp3"},
    {"my turn", &VendralSoundController::playMyTurn, "assets/sounds/my_turn.mp3"},
    {"swap", &VendralSoundController::playSwap, "assets/sounds/swap.mp3"},
    {"popup", &VendralSoundController::playPopup, "assets/sounds/popup.mp3"},
    {"sad", &VendralSoundController::playSad, "assets/sounds/sad.mp3"},
    {"tick", &VendralSoundController::playTick, "assets/sounds/ticktick.mp3"},
    {"message", &VendralSoundController::playMessage, "assets/sounds/message.mp3"},
    {"online", &VendralSoundController::playOnline, "assets/sounds/online.mp3"},
    {"warning", &VendralSoundController::playWarning, "assets/sounds/warning_sound.mp3"},
    {"chime", &VendralSoundController::playChime, "assets/sounds/chime.mp3"},
};

// Picks one diagnostics line by zero-based index. An index past the last line yields an empty
// string through QList::value, so a missing line fails the comparison instead of crashing.
QString diagnosticsLine(const VendralSoundController& controller, int line)
{
    return controller.diagnostics().split(QLatin1Char('\n')).value(line);
}

} // namespace

// The sound controller over the real SDL2_mixer (dummy driver under CTest), with a recording
// engine around it that can script failures, and a manual clock.
class TestSoundController : public QObject {
    Q_OBJECT

private slots:
    // Qt Test calls init before and cleanup after every test function and every data row, so no
    // controller, engine or clock state carries over.
    void init();
    void cleanup();

    void diagnosticsBeforeAnyStart();
    void startLoadsEveryEffect();
    void unforcedStartLeavesAReadyEngine();
    void forcedStartReloadsEverything();
    void playOperationPlaysItsEffect_data();
    void playOperationPlaysItsEffect();
    void playBeforeAnyStartStartsTheEngine();
    void playWaitsForAStartUnderWay();
    void engineFoundStoppedIsStartedAgain();
    void concurrentForcedStartsRunOneAfterAnother();

    void volumeNeedsReset_data();
    void volumeNeedsReset();
    void driftedVolumeIsSetBackBeforeAPlay_data();
    void driftedVolumeIsSetBackBeforeAPlay();
    void volumeIsRestoredAfterARestart();
    void volumeReadFailureIsPrintedAndThePlayGoesOn();

    void suspendAndStartAgainCycles();
    void suspendInTheMiddleOfAStart();
    void sdlEngineDecodesInTheBackground();

    void keepAliveWarmsUpEveryThreeSeconds();
    void keepAliveWaitsForAReadyEngine();

    void failedPlayRecoversAtMostOnceEveryTwoSeconds();
    void concurrentFailedPlaysShareOneRecovery();
    void failureAfterRecoveryIsPrinted();

    void failedEngineStartIsReported();
    void unreadyControllerThrottlesStartsFromPlays();
    void failedSessionSetUpShowsSessionFalse();
    void deviceThatTurnsUpLaterIsUsed_data();
    void deviceThatTurnsUpLaterIsUsed();
    void missingDeviceIsTriedRarely();
    void deviceRetryDelay_data();
    void deviceRetryDelay();
    void badSoundFile_data();
    void badSoundFile();

    void instanceIsOneController();

private:
    // Runs the event loop until `done`; with `moveClock`, also moves the clock on to each wait.
    bool settle(const bool* done = nullptr, bool moveClock = false);
    // Runs a controller task until it completes, bounded by settle's turn limit.
    bool finish(QCoro::Task<> task, bool moveClock = false);

    // Owned here and passed by reference to the controller, so it has to outlive the controller.
    std::unique_ptr<ManualClock> m_clock;
    // Not owning: the controller owns the engine after init(). The pointer only lets tests read
    // counters and script failures.
    RecordingAudioEngine* m_engine = nullptr;
    std::unique_ptr<VendralSoundController> m_controller;
};

void TestSoundController::init()
{
    // Points asset lookup at the source tree, so the real sound files are loaded.
    AssetFiles::setRootFolder(sourceAssetRoot());
    // The clock starts at 1,000,000 ms; the tests measure time as offsets from nowMs(), not from
    // zero.
    m_clock = std::make_unique<ManualClock>(1'000'000);
    auto engine = std::make_unique<RecordingAudioEngine>();
    m_engine = engine.get();
    m_controller = std::make_unique<VendralSoundController>(std::move(engine), *m_clock);
}

void TestSoundController::cleanup()
{
    // The controller is destroyed first because it holds the engine and a reference to the clock;
    // freeing the clock first would leave that reference dangling.
    m_controller.reset();
    // This pointer pointed into the engine the controller owned, so it is cleared along with it.
    m_engine = nullptr;
    m_clock.reset();
    AssetFiles::setRootFolder(QString());
}

// Stops after 400 event-loop turns. With `done`, true means the flag was set in time. Without it,
// all 400 turns run and true is returned, so the call only flushes pending work.
bool TestSoundController::settle(const bool* done, bool moveClock)
{
    for (int turn = 0; turn < 400; ++turn) {
        QCoreApplication::processEvents();
        if (done && *done)
            return true;
        // Only short waits (the load retries): the keep-alive would never let this end.
        if (moveClock && m_clock->msUntilNext() >= 0 && m_clock->msUntilNext() <= 200)
            m_clock->advanceToNext();
    }
    // If the task hangs, its flag stays false, 400 turns pass and false comes back, which fails
    // the caller's QVERIFY.
    return !done;
}

bool TestSoundController::finish(QCoro::Task<> task, bool moveClock)
{
    bool done = false;
    // Both the flag and the context object live on this stack frame, which settle keeps alive
    // until the task ends or the turn limit runs out.
    QObject context;
    QCoro::connect(std::move(task), &context, [&done] { done = true; });
    return settle(&done, moveClock);
}

void TestSoundController::diagnosticsBeforeAnyStart()
{
    QCOMPARE(m_controller->diagnostics(), kBeforeStart);
    QVERIFY(!m_controller->isReady());
}

void TestSoundController::startLoadsEveryEffect()
{
    // One start brings the engine up once, loads all 16 effect files and runs on SDL's dummy
    // driver.
    QVERIFY(finish(m_controller->initialize()));
    QCOMPARE(m_controller->diagnostics(), kReady);
    QVERIFY(m_controller->isReady());
    QCOMPARE(m_engine->starts, 1);
    QCOMPARE(m_engine->loads, 16);
    QCOMPARE(m_engine->real.loadedSoundCount(), 16);
    QCOMPARE(m_engine->real.driverName(), QStringLiteral("dummy"));
}

void TestSoundController::unforcedStartLeavesAReadyEngine()
{
    // The second unforced initialize finds the engine ready and does nothing, so starts, shutdowns
    // and loads keep their one-start values.
    QVERIFY(finish(m_controller->initialize()));
    QVERIFY(finish(m_controller->initialize()));
    QCOMPARE(m_engine->starts, 1);
    QCOMPARE(m_engine->shutdowns, 0);
    QCOMPARE(m_engine->loads, 16);
}

void TestSoundController::forcedStartReloadsEverything()
{
    QVERIFY(finish(m_controller->initialize()));
    // A forced start shuts down, starts and reloads. Loads double to 32 while the engine still
    // holds 16, so the old sounds are replaced rather than kept alongside the new ones.
    QVERIFY(finish(m_controller->initialize(true)));
    QCOMPARE(m_engine->shutdowns, 1);
    QCOMPARE(m_engine->starts, 2);
    QCOMPARE(m_engine->loads, 32);
    QCOMPARE(m_engine->real.loadedSoundCount(), 16);
    QCOMPARE(m_controller->diagnostics(), kReady);
}

void TestSoundController::playOperationPlaysItsEffect_data()
{
    QTest::addColumn<int>("index");
    // Adds one data row per kPlayOperations entry, so every play member is checked on its own.
    for (int i = 0; i < int(std::size(kPlayOperations)); ++i)
        QTest::newRow(kPlayOperations[i].name) << i;
}

void TestSoundController::playOperationPlaysItsEffect()
{
    QFETCH(int, index);
    const PlayOperation& op = kPlayOperations[index];
    QVERIFY(finish(m_controller->initialize()));
    (m_controller.get()->*op.play)();
    (m_controller.get()->*op.play)();
    QCOMPARE(m_engine->audiblePlays(), QStringList(2, QString::fromUtf8(op.asset)));
    // Every play goes out at full volume.
    for (const RecordingAudioEngine::Play& p : m_engine->plays)
        QCOMPARE(p.volume, 1.0);
    QCOMPARE(diagnosticsLine(*m_controller, 1), QStringLiteral("session=true muted=false plays=2"));
}

void TestSoundController::playBeforeAnyStartStartsTheEngine()
{
    // With no engine started, the play issues nothing right away. It triggers a start and plays
    // once the event loop runs.
    m_controller->playStart();
    QVERIFY(m_engine->plays.isEmpty());
    settle();
    QCOMPARE(m_engine->starts, 1);
    QCOMPARE(m_engine->audiblePlays(), QStringList{QStringLiteral("assets/sounds/start.mp3")});
}

void TestSoundController::playWaitsForAStartUnderWay()
{
    // Plays issued while the first initialize is still running wait for it rather than starting a
    // second one, and they come out in call order.
    QCoro::Task<> start = m_controller->initialize();
    m_controller->playWin();
    m_controller->playLost();
    QVERIFY(m_engine->plays.isEmpty());
    QVERIFY(finish(std::move(start)));
    // This extra pass lets the queued plays run after the start task has ended.
    settle();
    QCOMPARE(m_engine->starts, 1);
    QCOMPARE(m_engine->loads, 16);
    QCOMPARE(m_engine->audiblePlays(), (QStringList{QStringLiteral("assets/sounds/win.mp3"),
                                                    QStringLiteral("assets/sounds/lose.mp3")}));
}

void TestSoundController::engineFoundStoppedIsStartedAgain()
{
    QVERIFY(finish(m_controller->initialize()));
    // Shutting the real engine down directly makes the diagnostics show init=false while loaded
    // stays true. The next play notices this, starts the engine a second time and then plays.
    QVERIFY(m_engine->real.shutDown()); // stopped behind the controller's back
    QCOMPARE(diagnosticsLine(*m_controller, 0),
             QStringLiteral("step=loading_sounds init=false loaded=true(12/12)"));
    m_controller->playDice();
    settle();
    QCOMPARE(m_engine->starts, 2);
    QCOMPARE(m_engine->audiblePlays(), QStringList{QStringLiteral("assets/sounds/dice.mp3")});
    // The first line matches kReady, but the play count is now 1.
    QCOMPARE(m_controller->diagnostics(),
             kReady.left(kReady.indexOf(QLatin1Char('\n'))) +
                 QStringLiteral("\nsession=true muted=false plays=1\nNo Errors"));
}

void TestSoundController::concurrentForcedStartsRunOneAfterAnother()
{
    // All three initialize calls come before any event turn. The first forced one starts the
    // engine at once (starts=1), the second forced one runs after it, and the unforced one adds no
    // start because it finds the engine ready. Finishing them out of call order still lets all
    // three end.
    QCoro::Task<> first = m_controller->initialize(true);
    QCoro::Task<> second = m_controller->initialize(true);
    QCoro::Task<> unforced = m_controller->initialize();
    QCOMPARE(m_engine->starts, 1);
    QVERIFY(finish(std::move(second)));
    QVERIFY(finish(std::move(first)));
    QVERIFY(finish(std::move(unforced)));
    // Each forced start shut the engine down first, so no sound of the first is left over.
    QCOMPARE(m_engine->starts, 2);
    QCOMPARE(m_engine->shutdowns, 2);
    QCOMPARE(m_engine->loads, 32);
    QCOMPARE(m_engine->real.loadedSoundCount(), 16);
    QCOMPARE(m_controller->diagnostics(), kReady);
}

void TestSoundController::volumeNeedsReset_data()
{
    QTest::addColumn<double>("volume");
    QTest::addColumn<bool>("reset");
    // Volumes from 0.95 to 1.05 inclusive need no reset. Anything outside that band, and NaN,
    // does.
    QTest::newRow("silent") << 0.0 << true;
    QTest::newRow("0.9") << 0.9 << true;
    QTest::newRow("just below 0.95") << 0.9499 << true;
    QTest::newRow("0.95") << 0.95 << false;
    QTest::newRow("normal") << 1.0 << false;
    QTest::newRow("1.05") << 1.05 << false;
    QTest::newRow("just above 1.05") << 1.0501 << true;
    QTest::newRow("1.1") << 1.1 << true;
    QTest::newRow("not a number") << std::nan("") << true;
}

void TestSoundController::volumeNeedsReset()
{
    QFETCH(double, volume);
    QFETCH(bool, reset);
    QCOMPARE(soundVolumeNeedsReset(volume), reset);
}

void TestSoundController::driftedVolumeIsSetBackBeforeAPlay_data()
{
    // The mixer keeps volumes in steps of 1/128.
    QTest::addColumn<double>("drifted");
    QTest::addColumn<double>("expected");
    QTest::newRow("half") << 0.5 << 1.0;
    QTest::newRow("0.9") << 0.9 << 1.0;
    // 0.95 lies inside the band, so it is left as the mixer stored it: lround(0.95 × 128) =
    // lround(121.6) = 122, and 122/128 = 0.953125.
    QTest::newRow("0.95 is left") << 0.95 << std::lround(0.95 * 128) / 128.0;
    QTest::newRow("normal") << 1.0 << 1.0;
}

void TestSoundController::driftedVolumeIsSetBackBeforeAPlay()
{
    QFETCH(double, drifted);
    QFETCH(double, expected);
    QVERIFY(finish(m_controller->initialize()));
    QVERIFY(m_engine->real.setGlobalVolume(drifted));
    m_controller->playSwap();
    // Checked right after playSwap with no event turn in between, so the volume is corrected
    // synchronously inside the play call.
    QCOMPARE(m_engine->real.globalVolume().value(), expected);
    QCOMPARE(m_engine->audiblePlays().size(), 1);
    // The mixer's global volume outlives the engine, so it is set back to 1.0 to keep it from
    // reaching later tests.
    QVERIFY(m_engine->real.setGlobalVolume(1.0));
}

void TestSoundController::volumeIsRestoredAfterARestart()
{
    // The mixer keeps its global volume over a shut-down; a start sets it back.
    QVERIFY(finish(m_controller->initialize()));
    // 0.25 is far outside the band. Suspend leaves it untouched, and only the forced start puts it
    // back to 1.0.
    QVERIFY(m_engine->real.setGlobalVolume(0.25));
    m_controller->suspend();
    QCOMPARE(m_engine->real.globalVolume().value(), 0.25);
    QVERIFY(finish(m_controller->initialize(true)));
    QCOMPARE(m_engine->real.globalVolume().value(), 1.0);
}

void TestSoundController::volumeReadFailureIsPrintedAndThePlayGoesOn()
{
    QVERIFY(finish(m_controller->initialize()));
    // The scripted volume-read failure is logged as a warning, and the popup is still heard.
    m_engine->failVolumeRead = true;
    QTest::ignoreMessage(QtWarningMsg, "Restoring the global volume failed: scripted volume failure");
    m_controller->playPopup();
    QCOMPARE(m_engine->audiblePlays(), QStringList{QStringLiteral("assets/sounds/popup.mp3")});
}

void TestSoundController::suspendAndStartAgainCycles()
{
    // Three rounds of forced start and suspend. Each round adds one audible play and 16 loads,
    // which gives 48 loads at the end.
    for (int round = 1; round <= 3; ++round) {
        QVERIFY(finish(m_controller->initialize(true)));
        QCOMPARE(diagnosticsLine(*m_controller, 0),
                 QStringLiteral("step=loading_sounds init=true loaded=true(12/12)"));
        m_controller->playTurn();
        QCOMPARE(m_engine->audiblePlays().size(), round);

        // Suspend shuts the engine down, frees every loaded sound and marks the session false. The
        // play count keeps growing across rounds.
        m_controller->suspend();
        QVERIFY(!m_controller->isReady());
        QVERIFY(!m_engine->real.isInitialized());
        QCOMPARE(m_engine->real.loadedSoundCount(), 0);
        // The count is what the last start loaded.
        QCOMPARE(diagnosticsLine(*m_controller, 0),
                 QStringLiteral("step=loading_sounds init=false loaded=false(12/12)"));
        QCOMPARE(diagnosticsLine(*m_controller, 1),
                 QStringLiteral("session=false muted=false plays=%1").arg(round));
    }
    QCOMPARE(m_engine->loads, 48);
}

void TestSoundController::suspendInTheMiddleOfAStart()
{
    QCoro::Task<> start = m_controller->initialize(true);
    // Turns the event loop only until at least 4 of the 16 loads are done, so the suspend lands in
    // the middle of loading.
    for (int turn = 0; turn < 100 && m_engine->loads < 4; ++turn)
        QCoreApplication::processEvents();
    QVERIFY(m_engine->loads >= 4 && m_engine->loads < 16);

    m_controller->suspend();
    const int loadsAtSuspend = m_engine->loads;
    // The application resumes before the stopped start has noticed.
    QCoro::Task<> resume = m_controller->initialize(true);
    // Finishing the old start shows that it made no further load after the suspend and did not
    // make the controller ready.
    QVERIFY(finish(std::move(start)));
    QCOMPARE(m_engine->loads, loadsAtSuspend); // the old start stopped at its next step
    QVERIFY(!m_controller->isReady());

    // The new start then performs a full 16 loads of its own.
    QVERIFY(finish(std::move(resume)));
    QCOMPARE(m_engine->loads, loadsAtSuspend + 16);
    QCOMPARE(m_engine->real.loadedSoundCount(), 16);
    QCOMPARE(m_controller->diagnostics(), kReady);
}

// The program's engine decodes on a worker thread: a suspend while it decodes leaves no
// effect behind, and the next start ends ready with every effect playable.
void TestSoundController::sdlEngineDecodesInTheBackground()
{
    auto engine = std::make_unique<SdlAudioEngine>();
    SdlAudioEngine* sdl = engine.get();
    VendralSoundController controller(std::move(engine), *m_clock);
    // Works like finish() but waits in real time, up to 10 s, because this engine decodes on a
    // worker thread that the manual clock cannot drive.
    const auto ends = [](QCoro::Task<> task) {
        bool done = false;
        QObject context;
        QCoro::connect(std::move(task), &context, [&done] { done = true; });
        return QTest::qWaitFor([&done] { return done; }, 10000);
    };

    QCoro::Task<> start = controller.initialize(true);
    // Waits until at least 3 sounds are decoded and checks that fewer than 16 are, so the suspend
    // cuts into the decoding.
    QVERIFY(QTest::qWaitFor([sdl] { return sdl->loadedSoundCount() >= 3; }, 10000));
    QVERIFY(sdl->loadedSoundCount() < 16);
    controller.suspend();
    // Suspend drops the count to 0 at once, and the old start adds nothing back when it ends.
    QCOMPARE(sdl->loadedSoundCount(), 0);
    QVERIFY(ends(std::move(start)));
    QCOMPARE(sdl->loadedSoundCount(), 0);
    QVERIFY(!controller.isReady());

    QVERIFY(ends(controller.initialize(true)));
    QCOMPARE(controller.diagnostics(), kReady);
    QCOMPARE(sdl->loadedSoundCount(), 16);
    controller.playTurn();
    QCOMPARE(diagnosticsLine(controller, 1), QStringLiteral("session=true muted=false plays=1"));
    controller.suspend();
}

void TestSoundController::keepAliveWarmsUpEveryThreeSeconds()
{
    QVERIFY(finish(m_controller->initialize()));
    // Calling stopKeepAlive with no timer running is allowed.
    m_controller->stopKeepAlive(); // harmless when off
    // Starting the keep-alive warms up the tick sound at once, and that warm-up is not an audible
    // play.
    m_controller->startKeepAlive();
    QVERIFY(m_controller->isKeepAliveRunning());
    QCOMPARE(m_engine->warmUps(), QStringList{QStringLiteral("assets/sounds/ticktick.mp3")});

    // Warm-ups follow the 3000 ms interval: none at 2999 ms, the second one at 3000 ms.
    m_clock->advance(2999);
    QCOMPARE(m_engine->warmUps().size(), 1);
    m_clock->advance(1);
    QCOMPARE(m_engine->warmUps().size(), 2);

    // Called on every session change: still one timer, no extra warm-up.
    m_controller->startKeepAlive();
    m_controller->startKeepAlive();
    QCOMPARE(m_engine->warmUps().size(), 2);
    m_clock->advance(3000);
    QCOMPARE(m_engine->warmUps().size(), 3);

    m_controller->stopKeepAlive();
    QVERIFY(!m_controller->isKeepAliveRunning());
    // After the stop, 9000 ms (three intervals) adds no warm-up. Warm-ups are never counted as
    // plays.
    m_clock->advance(9000);
    QCOMPARE(m_engine->warmUps().size(), 3);
    QVERIFY(m_engine->audiblePlays().isEmpty());
    QCOMPARE(diagnosticsLine(*m_controller, 1), QStringLiteral("session=true muted=false plays=0"));
}

void TestSoundController::keepAliveWaitsForAReadyEngine()
{
    m_controller->startKeepAlive();
    // The keep-alive runs before any engine exists. Its tick at 3000 ms plays nothing and starts
    // nothing.
    m_clock->advance(3000);
    QVERIFY(m_engine->plays.isEmpty());
    QCOMPARE(m_engine->starts, 0); // a warm-up never starts the engine

    QVERIFY(finish(m_controller->initialize()));
    // Once the engine is ready, the next interval warms up. Initialize itself added none, so the
    // count is 1.
    m_clock->advance(3000);
    QCOMPARE(m_engine->warmUps().size(), 1);

    m_controller->suspend(); // stops the keep-alive too
    QVERIFY(!m_controller->isKeepAliveRunning());
}

void TestSoundController::failedPlayRecoversAtMostOnceEveryTwoSeconds()
{
    QVERIFY(finish(m_controller->initialize()));

    // failNextPlays makes the next N plays fail. On the first failure the controller logs it,
    // recovers with a forced start (one shutdown, a second start) and replays the flip.
    m_engine->failNextPlays = 1;
    QTest::ignoreMessage(QtWarningMsg, "Failed to play flip sound: scripted play failure");
    m_controller->playFlip();
    settle();
    QCOMPARE(m_engine->shutdowns, 1); // recovered by a forced start
    QCOMPARE(m_engine->starts, 2);
    QCOMPARE(m_engine->audiblePlays(), QStringList{QStringLiteral("assets/sounds/card_flip.mp3")});
    // The retry is not counted as a play.
    QCOMPARE(m_controller->diagnostics(), QStringLiteral("step=loading_sounds init=true loaded=true(12/12)\n"
                                                         "session=true muted=false plays=0\n"
                                                         "err: play flip: scripted play failure"));

    // 1500 ms after the recovery is inside the two-second window, so the failed swap is only
    // retried, without a restart.
    m_clock->advance(1500);
    m_engine->failNextPlays = 1;
    QTest::ignoreMessage(QtWarningMsg, "Failed to play swap sound: scripted play failure");
    m_controller->playSwap();
    settle();
    QCOMPARE(m_engine->starts, 2); // too soon: only the play is tried again
    QCOMPARE(m_engine->audiblePlays().last(), QStringLiteral("assets/sounds/swap.mp3"));

    // 500 ms more makes exactly 2000 ms since the last recovery, which is enough for a third
    // start.
    m_clock->advance(500);
    m_engine->failNextPlays = 1;
    QTest::ignoreMessage(QtWarningMsg, "Failed to play my turn sound: scripted play failure");
    m_controller->playMyTurn();
    settle();
    QCOMPARE(m_engine->starts, 3);
    QCOMPARE(m_engine->audiblePlays().last(), QStringLiteral("assets/sounds/my_turn.mp3"));
}

void TestSoundController::concurrentFailedPlaysShareOneRecovery()
{
    QVERIFY(finish(m_controller->initialize()));
    // Two plays fail back to back. The second meets the first's recovery and waits on it, so one
    // restart serves both. The heard list is sorted because the order of the two retries is not
    // fixed.
    m_engine->failNextPlays = 2;
    QTest::ignoreMessage(QtWarningMsg, "Failed to play flip sound: scripted play failure");
    QTest::ignoreMessage(QtWarningMsg, "Failed to play turn sound: scripted play failure");
    m_controller->playFlip();
    m_controller->playTurn(); // meets the recovery under way
    settle();
    QCOMPARE(m_engine->starts, 2);
    QCOMPARE(m_engine->shutdowns, 1);
    QStringList heard = m_engine->audiblePlays();
    heard.sort();
    QCOMPARE(heard, (QStringList{QStringLiteral("assets/sounds/card_flip.mp3"),
                                 QStringLiteral("assets/sounds/turn.mp3")}));
}

void TestSoundController::failureAfterRecoveryIsPrinted()
{
    QVERIFY(finish(m_controller->initialize()));
    // Both the play and its retry after recovery fail. Two plays reach the engine, none is
    // audible, and the error line keeps the first failure's text without "after recovery".
    m_engine->failNextPlays = 2;
    QTest::ignoreMessage(QtWarningMsg, "Failed to play online sound: scripted play failure");
    QTest::ignoreMessage(QtWarningMsg, "Failed to play online sound after recovery: scripted play failure");
    m_controller->playOnline();
    settle();
    QCOMPARE(m_engine->plays.size(), 2);
    QVERIFY(m_engine->audiblePlays().isEmpty());
    QCOMPARE(diagnosticsLine(*m_controller, 2), QStringLiteral("err: play online: scripted play failure"));
}

void TestSoundController::failedEngineStartIsReported()
{
    // A failing engine start still lets initialize finish. The diagnostics stop at the
    // sdl_mixer_init step with nothing loaded, and the error carries the init_catch tag.
    m_engine->failStart = true;
    QTest::ignoreMessage(QtWarningMsg, "Audio engine start failed: scripted start failure");
    QVERIFY(finish(m_controller->initialize()));
    QCOMPARE(m_controller->diagnostics(), QStringLiteral("step=sdl_mixer_init init=false loaded=false(0/12)\n"
                                                         "session=true muted=false plays=0\n"
                                                         "err: init_catch: scripted start failure"));
    QVERIFY(!m_controller->isReady());
}

void TestSoundController::unreadyControllerThrottlesStartsFromPlays()
{
    m_engine->failStart = true;
    QTest::ignoreMessage(QtWarningMsg, "Audio engine start failed: scripted start failure");
    // The failed start from initialize does not open the throttle window: the first play at the
    // same instant tries another start. That play-triggered failure then blocks starts until 2000
    // ms have passed: none at 1999 ms, one at 2000 ms, which now succeeds and plays the flip.
    QVERIFY(finish(m_controller->initialize()));
    QCOMPARE(m_engine->starts, 1);

    // A burst of plays (a busy table) tries one start, not one each.
    QTest::ignoreMessage(QtWarningMsg, "Audio engine start failed: scripted start failure");
    // Five plays at the same instant give one warning and one start.
    for (int i = 0; i < 5; ++i)
        m_controller->playFlip();
    settle();
    QCOMPARE(m_engine->starts, 2);

    m_clock->advance(1999);
    m_controller->playFlip();
    settle();
    QCOMPARE(m_engine->starts, 2);

    m_engine->failStart = false;
    m_clock->advance(1);
    m_controller->playFlip();
    settle();
    QCOMPARE(m_engine->starts, 3);
    QVERIFY(m_controller->isReady());
    QCOMPARE(m_engine->audiblePlays(), QStringList{QStringLiteral("assets/sounds/card_flip.mp3")});
}

void TestSoundController::failedSessionSetUpShowsSessionFalse()
{
    // A failed session set-up does not block the engine: the controller is ready with
    // session=false. The note is expected twice during this single start.
    m_engine->failSession = true;
    QTest::ignoreMessage(QtWarningMsg, "Audio session config note: scripted session failure");
    QTest::ignoreMessage(QtWarningMsg, "Audio session config note: scripted session failure");
    QVERIFY(finish(m_controller->initialize()));
    QVERIFY(m_controller->isReady());
    QCOMPARE(diagnosticsLine(*m_controller, 1), QStringLiteral("session=false muted=false plays=0"));

    // Plays go on; the set-up is tried again by the next start, not by every play.
    m_controller->playChime();
    QCOMPARE(m_engine->audiblePlays().size(), 1);
    QCOMPARE(diagnosticsLine(*m_controller, 1), QStringLiteral("session=false muted=false plays=1"));

    m_engine->failSession = false;
    // A forced start with the failure cleared sets the session up, and the play count survives the
    // restart.
    QVERIFY(finish(m_controller->initialize(true)));
    QCOMPARE(diagnosticsLine(*m_controller, 1), QStringLiteral("session=true muted=false plays=1"));
}

void TestSoundController::deviceThatTurnsUpLaterIsUsed_data()
{
    // Selects whether the new device is found through a play or through the keep-alive's warm-up.
    QTest::addColumn<bool>("byPlay");
    QTest::newRow("found by a warm-up") << false;
    QTest::newRow("found by a play") << true;
}

// No output device at the first start: the effects play into the stand-in, the diagnostics
// say so, and once the device is there the next warm-up or play a keep-alive period later
// starts the engine on it. Then nothing is tried any more.
void TestSoundController::deviceThatTurnsUpLaterIsUsed()
{
    QFETCH(bool, byPlay);
    const QString flip = QStringLiteral("assets/sounds/card_flip.mp3");
    // SDL cannot open this driver name, which forces the engine onto its fallback driver. The
    // scope guard restores dummy even when a check fails early.
    qputenv("SDL_AUDIODRIVER", "no-such-driver");
    const auto restore = qScopeGuard([] { qputenv("SDL_AUDIODRIVER", "dummy"); });
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral(
                                           "^SdlAudioEngine: no audio output device could be opened")));
    QVERIFY(finish(m_controller->initialize()));
    QVERIFY(m_controller->isReady());
    QVERIFY(m_engine->real.isOnFallbackDriver());
    QVERIFY2(diagnosticsLine(*m_controller, 2)
                 .startsWith(QStringLiteral("err: no output device: no-such-driver: ")),
             qPrintable(m_controller->diagnostics()));
    if (!byPlay)
        m_controller->startKeepAlive();

    // 2999 ms is 1 ms short of the first retry delay of 3000 ms, so this flip goes to the fallback
    // driver and tries no start.
    m_clock->advance(2999);
    m_controller->playFlip();
    settle();
    QCOMPARE(m_engine->starts, 1);

    qputenv("SDL_AUDIODRIVER", "dummy"); // the device turns up
    // At 3000 ms the retry comes from the timer's warm-up in one row and from a play in the other.
    // Either way, one new start lands on dummy and reloads all 16 effects.
    m_clock->advance(1);
    if (byPlay)
        m_controller->playFlip();
    settle();
    QCOMPARE(m_engine->starts, 2);
    QVERIFY(!m_engine->real.isOnFallbackDriver());
    QCOMPARE(m_engine->real.driverName(), QStringLiteral("dummy"));
    QVERIFY(m_controller->isReady());
    QCOMPARE(m_engine->real.loadedSoundCount(), 16);
    const QStringList heard = byPlay ? QStringList{flip, flip} : QStringList{flip};
    QCOMPARE(m_engine->audiblePlays(), heard);
    // What went wrong stays the last error.
    QVERIFY(diagnosticsLine(*m_controller, 2).startsWith(QStringLiteral("err: no output device: ")));

    // Twenty more intervals with a play each: once off the fallback driver, nothing tries the
    // device again, so starts stays at 2.
    for (int i = 0; i < 20; ++i) {
        m_clock->advance(VendralSoundController::kKeepAliveIntervalMs);
        m_controller->playFlip();
        settle();
    }
    QCOMPARE(m_engine->starts, 2);
}

// A machine without a device keeps playing into the stand-in, and looks for a device less and
// less often: over ten minutes of keep-alive and plays, a start at 0 s and tries at 3, 9, 21,
// 45 and 93 s, then once a minute. The same failure is written once.
void TestSoundController::missingDeviceIsTriedRarely()
{
    qputenv("SDL_AUDIODRIVER", "no-such-driver");
    const auto restore = qScopeGuard([] { qputenv("SDL_AUDIODRIVER", "dummy"); });
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral(
                                           "^SdlAudioEngine: no audio output device could be opened")));
    QVERIFY(finish(m_controller->initialize()));
    // From here on, any repeat of the no-device warning fails the test, which proves the same
    // failure is logged only once.
    QTest::failOnWarning(QRegularExpression(QStringLiteral("^SdlAudioEngine: no audio output device")));
    m_controller->startKeepAlive();
    QList<qint64> tries;
    const qint64 start = m_clock->nowMs();
    int starts = m_engine->starts;
    // 200 steps of 3000 ms cover 600 s. Each step advances the clock, plays a tick and records the
    // second at which a new start appeared.
    for (qint64 t = 0; t < 600000; t += VendralSoundController::kKeepAliveIntervalMs) {
        m_clock->advance(VendralSoundController::kKeepAliveIntervalMs);
        m_controller->playTick();
        settle();
        if (m_engine->starts != starts) {
            starts = m_engine->starts;
            tries.append((m_clock->nowMs() - start) / 1000);
        }
    }
    // The gaps are 3, 6, 12, 24 and 48 s, then capped at 60 s. The try after 573 s would fall at
    // 633 s, past the end of the loop.
    QCOMPARE(tries, (QList<qint64>{3, 9, 21, 45, 93, 153, 213, 273, 333, 393, 453, 513, 573}));
    QVERIFY(m_controller->isReady());
    QVERIFY(m_engine->real.isOnFallbackDriver());
    // Every play between went out, into the stand-in.
    QCOMPARE(m_engine->audiblePlays().size(), 200);
}

void TestSoundController::deviceRetryDelay_data()
{
    // The delay starts at 3000 ms, doubles with each fallback start and is capped at 60000 ms. The
    // fifth gives 3000 × 2^4 = 48000, and the sixth's 96000 is cut to 60000. Zero fallback starts
    // is treated like the first.
    QTest::addColumn<int>("standInStarts");
    QTest::addColumn<qint64>("delayMs");
    QTest::newRow("first") << 1 << qint64(3000);
    QTest::newRow("second") << 2 << qint64(6000);
    QTest::newRow("fifth") << 5 << qint64(48000);
    QTest::newRow("sixth, at the cap") << 6 << qint64(60000);
    QTest::newRow("far on") << 1000 << qint64(60000);
    QTest::newRow("none yet") << 0 << qint64(3000);
}

void TestSoundController::deviceRetryDelay()
{
    QFETCH(int, standInStarts);
    QFETCH(qint64, delayMs);
    QCOMPARE(soundDeviceRetryDelayMs(standInStarts), delayMs);
}

void TestSoundController::badSoundFile_data()
{
    // One effect is either missing or replaced by 3000 filler bytes. A bad ticktick or card_flip
    // leaves the controller unready at 11/12. A bad chime or warning file keeps it ready at 12/12
    // and only records a load error.
    QTest::addColumn<QString>("asset");
    QTest::addColumn<bool>("corrupt");
    QTest::addColumn<bool>("ready");
    QTest::addColumn<QString>("error");
    QTest::newRow("required missing") << QStringLiteral("assets/sounds/ticktick.mp3") << false << false
                                      << QStringLiteral("Some sounds null: 11/12");
    QTest::newRow("required corrupt") << QStringLiteral("assets/sounds/card_flip.mp3") << true << false
                                      << QStringLiteral("Some sounds null: 11/12");
    QTest::newRow("optional missing") << QStringLiteral("assets/sounds/chime.mp3") << false << true
                                      << QStringLiteral("load assets/sounds/chime.mp3: no such asset file");
    QTest::newRow("optional corrupt") << QStringLiteral("assets/sounds/warning_sound.mp3") << true << true
                                      << QStringLiteral("load assets/sounds/warning_sound.mp3: ");
}

void TestSoundController::badSoundFile()
{
    QFETCH(QString, asset);
    QFETCH(bool, corrupt);
    QFETCH(bool, ready);
    QFETCH(QString, error);

    AssetsFixture assets;
    // Copies every effect from the source tree through the fixture except the one under test,
    // which is either left out or written as filler.
    for (const PlayOperation& op : kPlayOperations) {
        const QString path = QString::fromUtf8(op.asset);
        QFile source(QDir(sourceAssetRoot()).filePath(path));
        QVERIFY(source.open(QIODevice::ReadOnly));
        if (path != asset)
            assets.write(path, source.readAll());
        else if (corrupt)
            assets.write(path, QByteArray(3000, '\x33'));
    }

    const QString failureLine =
        QStringLiteral("^Failed to load sound %1: .+$").arg(QRegularExpression::escape(asset));
    // The reason after the colon differs between cases, so the warning is matched by pattern.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(failureLine));
    if (!ready)
        QTest::ignoreMessage(QtWarningMsg, "Some sounds null: 11/12");
    // moveClock is needed because the load retries wait on the manual clock.
    QVERIFY(finish(m_controller->initialize(), true));

    QCOMPARE(m_controller->isReady(), ready);
    // A missing file adds no load to the count, while a file that exists but fails to load is
    // tried three times.
    QCOMPARE(m_engine->loads, corrupt ? 15 + 3 : 15); // three tries of a file that is there
    QCOMPARE(diagnosticsLine(*m_controller, 0),
             QStringLiteral("step=loading_sounds init=true loaded=%1(%2/12)")
                 .arg(ready ? QStringLiteral("true") : QStringLiteral("false"))
                 .arg(ready ? 12 : 11));
    QVERIFY2(diagnosticsLine(*m_controller, 2).startsWith(QStringLiteral("err: ") + error),
             qPrintable(m_controller->diagnostics()));

    if (ready) {
        // The others play; the broken one stays silent.
        for (const PlayOperation& op : kPlayOperations)
            (m_controller.get()->*op.play)();
        // All 16 play members are called and 15 are heard.
        QCOMPARE(m_engine->audiblePlays().size(), 15);
        QVERIFY(!m_engine->audiblePlays().contains(asset));
        // A start again fails it the same way, and says nothing new.
        QTest::failOnWarning(QRegularExpression(failureLine));
        // The forced start fails the bad file again, and the failOnWarning above shows that this
        // adds no new load warning.
        QVERIFY(finish(m_controller->initialize(true), true));
        QCOMPARE(m_controller->isReady(), true);
    } else {
        // Every play stays silent; the first one tries a start again (and fails the same way,
        // which was written once already).
        QTest::failOnWarning(QRegularExpression(failureLine));
        QTest::ignoreMessage(QtWarningMsg, "Some sounds null: 11/12");
        // Only the unready branch expects the "Some sounds null" warning again, because its plays
        // trigger a fresh load of the effects.
        m_controller->playSad();
        m_controller->playDice();
        // Moving the clock lets the reload's retry waits pass.
        settle(nullptr, true);
        QVERIFY(m_engine->plays.isEmpty());
        QCOMPARE(m_engine->starts, 1); // the engine kept running; only the effects were loaded again
        QCOMPARE(m_engine->real.loadedSoundCount(), 15); // in place of the first start's, not beside them
    }
}

void TestSoundController::instanceIsOneController()
{
    // instance() returns the same object on every call, and that object has not been started in
    // this run.
    VendralSoundController& controller = VendralSoundController::instance();
    QCOMPARE(&controller, &VendralSoundController::instance());
    QCOMPARE(controller.diagnostics(), kBeforeStart);
}

// The moc include is required because the Q_OBJECT test class is declared in this .cpp file.
QTEST_GUILESS_MAIN(TestSoundController)
#include "tst_sound_controller.moc"
