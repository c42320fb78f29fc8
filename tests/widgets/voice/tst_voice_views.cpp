// The voice buttons, microphone marks and dialogs: their rules as tables, their
// behaviour over a real controller (a session client that never connects, as in the
// practice game, and the GStreamer stack with a test tone), and pictures of each.

#include "support/animation_test_support.h"
#include "support/picture_checks.h"
#include "support/voice_test_support.h"
#include "support/widgets_test_support.h"

#include "platform/webrtc/gst_runtime.h"
#include "widgets/kit/animation_driver.h"
#include "widgets/kit/app_snackbar.h"
#include "widgets/kit/modal_route_stack.h"
#include "widgets/voice/mic_blink_icon.h"
#include "widgets/voice/voice_chat_dialogs.h"
#include "widgets/voice/voice_controls.h"
#include "widgets/voice/voice_mic_indicator.h"
#include "widgets/voice/voice_texts.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

using namespace voice_views;
using widgets_test::HostWindow;

namespace {

// Folder name that savePng receives for every picture in this test. All of the voice pictures
// therefore land in one place.
const QString kArea = QStringLiteral("voice");

// `colour` drawn over `under`, as the picture holds it.
QColor over(const QColor& colour, const QColor& under)
{
    // Blends `colour` over an opaque `under` by its alpha and returns an opaque colour. For
    // example, alpha 0.5 with red 200 over red 100 gives lround(0.5*200 + 0.5*100) = 150. The
    // picture checks below use this to predict which pixel a translucent icon or mark colour
    // leaves on screen.
    const double a = colour.alphaF();
    const auto mix = [a](int top, int bottom) { return int(std::lround(a * top + (1 - a) * bottom)); };
    return QColor(mix(colour.red(), under.red()), mix(colour.green(), under.green()),
                  mix(colour.blue(), under.blue()));
}

// The pixels of `region` of `picture` within `tolerance` of `colour` in every channel.
int pixelsNear(const QImage& picture, const QRect& region, const QColor& colour, int tolerance = 10)
{
    // Counts pixels in `region` whose red, green and blue each lie within `tolerance` of `colour`,
    // ignoring alpha. QRect's bottom() and right() are inclusive, so every row and column of the
    // rectangle is visited. With tolerance 10 and target (100,100,100), the pixel (108,95,110)
    // counts but (111,100,100) does not.
    int n = 0;
    for (int y = region.top(); y <= region.bottom(); ++y)
        for (int x = region.left(); x <= region.right(); ++x) {
            const QColor c = picture.pixelColor(x, y);
            if (std::abs(c.red() - colour.red()) <= tolerance &&
                std::abs(c.green() - colour.green()) <= tolerance &&
                std::abs(c.blue() - colour.blue()) <= tolerance)
                ++n;
        }
    return n;
}

} // namespace

// Each private slot is a QtTest function and each `_data` slot feeds rows to the slot of the same
// name. The class also carries the shared GStreamer factory and the Offline helper that several
// behaviour tests build their controllers from.
class TestVoiceViews : public QObject {
    Q_OBJECT
private:
    // Shared by every test that is content with the loopback options. Tests that need a different
    // capture source build their own factory instead of changing this one.
    GstPeerConnectionFactory factory{voicefx::loopbackOptions()};

    // A controller over a session that never connects.
    struct Offline {
        // Builds a controller with no STUN servers over a client that never connects. `client` is
        // declared before `voice`, so it already exists when the constructor body hands it over,
        // and it is destroyed after the controller.
        explicit Offline(PeerConnectionFactory* f)
        {
            VoiceController::Options o;
            o.factory = f;
            o.stunServers = QStringList{};
            voice = std::make_unique<VoiceController>(client, o);
        }
        VendralClient client;
        std::unique_ptr<VoiceController> voice;
    };

private slots:
    // Runs once before all tests. Instant animations let states and pictures settle without
    // waiting, except where a test installs its own manual clock.
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        installAppFonts();
        AnimationDriver::instance().setInstant(true);
    }
    // Runs before every test function. Several rows switch the language, and this puts each
    // following test back on English.
    void init() { widgets_test::setLanguage(QStringLiteral("en")); }

    // The first four columns are the inputs to micButtonState and the rest are the expected look.
    // The "spectating wins" row sets initialized and pending as well, yet still expects Spectating
    // and an enabled button.
    void micButtonStates_data()
    {
        QTest::addColumn<bool>("spectator");
        QTest::addColumn<bool>("initialized");
        QTest::addColumn<bool>("pending");
        QTest::addColumn<bool>("muted");
        QTest::addColumn<int>("state");
        QTest::addColumn<int>("icon");
        QTest::addColumn<QColor>("color");
        QTest::addColumn<QString>("hint");
        QTest::addColumn<bool>("enabled");
        const QString spectator = "Voice chat is not available while spectating.";
        QTest::newRow("spectating wins") << true << true << true << false << int(MicButtonState::Spectating)
                                         << int(kMicOffIcon) << kDimWhite << spectator << true;
        QTest::newRow("not started") << false << false << false << true << int(MicButtonState::NotStarted)
                                     << int(kMicOffIcon) << kDimWhite << "Voice Chat ON" << true;
        QTest::newRow("requesting") << false << true << true << true << int(MicButtonState::Requesting)
                                    << int(kMicIcon) << kAmber << "Requesting voice chat…" << false;
        QTest::newRow("muted") << false << true << false << true << int(MicButtonState::Muted)
                               << int(kMicOffIcon) << kOrangeAccent << "Voice Chat ON" << true;
        QTest::newRow("live") << false << true << false << false << int(MicButtonState::Live) << int(kMicIcon)
                              << QColor::fromRgba(0xFF4CAF50) << "Voice Chat OFF" << true;
    }
    void micButtonStates()
    {
        QFETCH(bool, spectator);
        QFETCH(bool, initialized);
        QFETCH(bool, pending);
        QFETCH(bool, muted);
        QFETCH(int, state);
        QFETCH(int, icon);
        QFETCH(QColor, color);
        QFETCH(QString, hint);
        QFETCH(bool, enabled);
        // Decides the state from the four flags, then the look from the state alone. In the
        // "requesting" row, initialized and pending are true and muted is also true, yet the state
        // is Requesting and the button is disabled.
        const MicButtonState s = micButtonState(spectator, initialized, pending, muted);
        QCOMPARE(int(s), state);
        const ButtonLook look = micButtonLook(s);
        QCOMPARE(int(look.icon), icon);
        QCOMPARE(look.color, color);
        QCOMPARE(look.hint, hint);
        QCOMPARE(look.enabled, enabled);
    }

    // There is no enabled column: the test expects the output button to be enabled exactly when
    // voice is initialized, whatever outputMuted is.
    void outputToggle_data()
    {
        QTest::addColumn<bool>("outputMuted");
        QTest::addColumn<bool>("initialized");
        QTest::addColumn<int>("icon");
        QTest::addColumn<QColor>("color");
        QTest::addColumn<QString>("hint");
        QTest::newRow("muted") << true << true << int(kVolumeOffIcon) << kRedAccent << "Voice Output ON";
        QTest::newRow("playing") << false << true << int(kVolumeUpIcon) << QColor::fromRgba(0xFFC19A6B)
                                 << "Voice Output OFF";
        QTest::newRow("not started") << false << false << int(kVolumeUpIcon) << QColor::fromRgba(0xFFC19A6B)
                                     << "Voice Output OFF";
    }
    void outputToggle()
    {
        QFETCH(bool, outputMuted);
        QFETCH(bool, initialized);
        QFETCH(int, icon);
        QFETCH(QColor, color);
        QFETCH(QString, hint);
        // In the "not started" row, outputMuted is false and initialized is false, so the look
        // matches "playing" except that it is disabled.
        const ButtonLook look = outputToggleLook(outputMuted, initialized);
        QCOMPARE(int(look.icon), icon);
        QCOMPARE(look.color, color);
        QCOMPARE(look.hint, hint);
        QCOMPARE(look.enabled, initialized);
    }

    // `place` chooses which mark function a row runs. localPlayerMark reads only initialized,
    // muted and pending, and opponentMark reads only online and talking, so the other columns in
    // those rows go unused.
    void micMarks_data()
    {
        QTest::addColumn<int>("place"); // 0 lobby seat, 1 local name, 2 opponent
        QTest::addColumn<bool>("local");
        QTest::addColumn<bool>("initialized");
        QTest::addColumn<bool>("muted");
        QTest::addColumn<bool>("pending");
        QTest::addColumn<bool>("online");
        QTest::addColumn<bool>("talking");
        QTest::addColumn<bool>("shown");
        QTest::addColumn<bool>("active");
        QTest::addColumn<bool>("blinks");
        QTest::addColumn<double>("size");
        QTest::newRow("seat: local live")
            << 0 << true << true << false << false << false << false << true << true << false << 14.0;
        QTest::newRow("seat: local requesting")
            << 0 << true << true << true << true << false << false << true << false << false << 14.0;
        QTest::newRow("seat: local not started")
            << 0 << true << false << true << false << false << false << false << false << false << 14.0;
        QTest::newRow("seat: other talking")
            << 0 << false << true << true << false << true << true << true << true << true << 14.0;
        QTest::newRow("seat: other offline")
            << 0 << false << true << false << false << false << true << false << true << true << 14.0;
        QTest::newRow("own name live")
            << 1 << true << true << false << false << false << false << true << true << false << 12.0;
        QTest::newRow("own name muted")
            << 1 << true << true << true << false << false << false << true << false << false << 12.0;
        QTest::newRow("own name not started")
            << 1 << true << false << true << false << false << false << false << false << false << 12.0;
        QTest::newRow("opponent online, silent")
            << 2 << false << true << true << false << true << false << true << false << false << 12.0;
        QTest::newRow("opponent talking")
            << 2 << false << true << true << false << true << true << true << true << true << 12.0;
        QTest::newRow("opponent not online")
            << 2 << false << true << true << false << false << true << false << true << true << 12.0;
    }
    void micMarks()
    {
        QFETCH(int, place);
        QFETCH(bool, local);
        QFETCH(bool, initialized);
        QFETCH(bool, muted);
        QFETCH(bool, pending);
        QFETCH(bool, online);
        QFETCH(bool, talking);
        QFETCH(bool, shown);
        QFETCH(bool, active);
        QFETCH(bool, blinks);
        QFETCH(double, size);
        // Nested conditional: 0 goes to the lobby seat form with all six flags, 1 to the player's
        // own name, and anything else to the opponent.
        const MicMark m = place == 0   ? lobbySeatMark(local, initialized, muted, pending, online, talking)
                          : place == 1 ? localPlayerMark(initialized, muted, pending)
                                       : opponentMark(online, talking);
        QCOMPARE(m.shown, shown);
        QCOMPARE(m.active, active);
        // A mark that blinks is only counted as blinking while it is active. In the "seat: other
        // offline" row, talking makes it active and blinking even though online is false.
        QCOMPARE(m.active && m.blinking, blinks);
        QCOMPARE(m.size, size);
        // The indicator built from the mark must pass the same blinking and the colour chosen by
        // `active` on to its icon.
        VoiceMicIndicator view(m);
        QCOMPARE(view.icon()->blinking(), blinks);
        QCOMPARE(view.icon()->color(), active ? m.activeColor : m.inactiveColor);
    }

    void dialogSizes()
    {
        // The two sizes differ in both width and height, so these rows pin the small and large
        // ends rather than which dimension decides.
        const DialogTextSizes small = dialogTextSizes(QSizeF(1200, 899));
        QCOMPARE(small.title, 18.0);
        QCOMPARE(small.body, 14.0);
        QCOMPARE(small.bodyLineHeight, 1.4);
        const DialogTextSizes large = dialogTextSizes(QSizeF(1600, 900));
        // The title 27 is 18 times 1.5, the same factor largeWindowDialog reads back as the
        // dialog's scale.
        QCOMPARE(large.title, 27.0);
        QCOMPARE(large.button, 21.0);
    }

    // Blinking runs forth and back between 0.45 and 1, 900 ms each way; stopping jumps to
    // full opacity, and the global switch parks it at full opacity.
    void blinkingIcon()
    {
        // While this clock exists, animation time moves only through advance(). This lets the loop
        // below sample the blink at exact moments.
        widgets_test::ManualAnimationTime time;
        MicBlinkIcon icon(kMicIcon, kLiveGreen, true, 22);
        QVERIFY(icon.isAnimating());
        // A blinking icon begins at the low end of its range, before any time has passed.
        QCOMPARE(icon.paintedOpacity(), kBlinkLowOpacity);
        double lowest = 1.0;
        double highest = 0.0;
        double atTurn = 0.0;
        // Ninety steps of 20 ms make 1800 ms, one full low-to-high-to-low cycle. The sample taken
        // when ms + 20 reaches 900 is the opacity after exactly 900 ms, the turning point.
        for (int ms = 0; ms < 1800; ms += 20) {
            time.advance(20);
            lowest = qMin(lowest, icon.paintedOpacity());
            highest = qMax(highest, icon.paintedOpacity());
            if (ms + 20 == 900)
                atTurn = icon.paintedOpacity();
        }
        // The small allowance absorbs floating-point error at the low bound. The bound `lowest <
        // 0.5` proves the low end was actually reached.
        QVERIFY(lowest >= kBlinkLowOpacity - 1e-6);
        QVERIFY(lowest < 0.5);
        QVERIFY(highest > 0.99);
        QVERIFY2(atTurn > 0.98, qPrintable(QString::number(atTurn)));
        // Back at the low end after both ways.
        QVERIFY2(icon.paintedOpacity() < 0.5, qPrintable(QString::number(icon.paintedOpacity())));
        QVERIFY(icon.isAnimating());
        // Stopping ends the animation and draws at full opacity. Restarting brings the animation
        // back.
        icon.setBlinking(false);
        QVERIFY(!icon.isAnimating());
        QCOMPARE(icon.paintedOpacity(), 1.0);
        icon.setBlinking(true);
        QVERIFY(icon.isAnimating());
        // Switching the driver to instant while blinking is on must leave the icon at full
        // opacity.
        time.driver().setInstant(true);
        QCOMPARE(icon.paintedOpacity(), 1.0);
    }

    // The practice game: nobody to ask, so a press captures and goes live at once.
    void pressWithoutRoomPeers()
    {
        // The controls are created with the host as parent, so the host's destruction at the end
        // of the test deletes them.
        HostWindow host(QSize(400, 200));
        Offline offline(&factory);
        auto* controls = new VoiceControls(offline.voice.get(), false, &host);
        auto* output = new VoiceOutputToggle(offline.voice.get(), &host);
        // Before any press, voice is not initialized, so the output toggle is disabled.
        QCOMPARE(controls->state(), MicButtonState::NotStarted);
        QVERIFY(!output->isEnabled());
        // waitFor blocks until the press coroutine finishes. With no peers in the room there is
        // nobody to ask, so capture starts and the microphone is unmuted at once.
        QCoro::waitFor(controls->press());
        QVERIFY(offline.voice->initialized());
        QVERIFY(!offline.voice->muted());
        QCOMPARE(controls->state(), MicButtonState::Live);
        QCOMPARE(controls->toolTip(), QStringLiteral("Voice Chat OFF"));
        QVERIFY(output->isEnabled());
        // A plain click on the output toggle mutes playback, and the toggle's look moves to the
        // volume-off icon.
        QTest::mouseClick(output, Qt::LeftButton);
        QVERIFY(offline.voice->outputMuted());
        QCOMPARE(output->look().icon, kVolumeOffIcon);
        // A second press on a live microphone mutes it. A muted button's icon must not blink.
        QCoro::waitFor(controls->press());
        QCOMPARE(controls->state(), MicButtonState::Muted);
        QVERIFY(!controls->iconView()->blinking());
    }

    // No microphone can be opened (this machine has none, or its sound server is gone): a press
    // starts voice (the output button wakes) but the microphone button stays muted and the
    // player's own mark stays off, and the window tells why in the player's language; a second
    // press tries again, changes nothing either, and tells again.
    void pressWithoutAMicrophone_data()
    {
        // Each row pairs a capture source with the warning text the controller logs and the notice
        // expected in that language.
        QTest::addColumn<QString>("source"); // empty: the machine's own input device
        QTest::addColumn<QString>("failure");
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("notice");
        const QString none = QStringLiteral("no microphone was found");
        QTest::newRow("no input device, en")
            << QString() << none << "en"
            << "No microphone could be opened, so voice chat cannot be turned on.";
        QTest::newRow("no input device, ko") << QString() << none << "ko"
                                             << "마이크를 열 수 없어 음성 채팅을 켤 수 없습니다.";
        QTest::newRow("no input device, ja") << QString() << none << "ja"
                                             << "マイクを開けないため、ボイスチャットをONにできません。";
        QTest::newRow("no input device, zh") << QString() << none << "zh"
                                             << "无法打开麦克风，因此无法开启语音聊天。";
        QTest::newRow("sound server gone, en")
            << QStringLiteral("pulsesrc server=unix:/nonexistent/pulse")
            << QStringLiteral("the audio input could not be opened") << "en"
            << "No microphone could be opened, so voice chat cannot be turned on.";
    }
    void pressWithoutAMicrophone()
    {
        QFETCH(QString, source);
        QFETCH(QString, failure);
        QFETCH(QString, language);
        QFETCH(QString, notice);
        // An empty source means the machine's own input device. If one exists, capture would
        // succeed and the row could not show the failure, so it is skipped.
        if (source.isEmpty() && gst_voice::hasDevice("Audio/Source"))
            QSKIP("this machine has an audio input");
        widgets_test::setLanguage(language);
        GstVoiceOptions options = voicefx::loopbackOptions();
        options.captureSource = source;
        // A factory of its own, so the shared loopback factory keeps its capture source for the
        // other tests.
        GstPeerConnectionFactory machine(options);
        HostWindow host(QSize(400, 200));
        Offline offline(&machine);
        auto* controls = new VoiceControls(offline.voice.get(), false, &host);
        auto* output = new VoiceOutputToggle(offline.voice.get(), &host);
        // The snack bar host found from the controls is where the notice is expected to appear.
        SnackBarHost* snack = SnackBarHost::of(controls);
        // Two presses show that a retry also fails and tells again. The bar is cleared first so
        // each check sees only that press's notice. ignoreMessage is registered again each time
        // because each press is expected to log the warning once.
        for (int press = 0; press < 2; ++press) {
            snack->clear();
            QTest::ignoreMessage(
                QtWarningMsg, qPrintable(QStringLiteral("VoiceController: getUserMedia failed: ") + failure));
            QCoro::waitFor(controls->press());
            QCOMPARE(controls->state(), MicButtonState::Muted);
            QCOMPARE(controls->look().color, kOrangeAccent);
            QVERIFY(controls->isEnabled());
            QVERIFY(output->isEnabled());
            // The player's own name mark is computed from the controller's flags after the failed
            // press: shown because voice is initialized, not active because the microphone is
            // muted.
            const MicMark mine = localPlayerMark(offline.voice->initialized(), offline.voice->muted(),
                                                 offline.voice->requestPending());
            QVERIFY(mine.shown);
            QVERIFY(!mine.active);
            QVERIFY(snack->current());
            QCOMPARE(snack->current()->message(), notice);
        }
        // Only the rows that use the machine's own device save a picture, one per language, after
        // a 400 ms real-time wait.
        if (source.isEmpty()) {
            QTest::qWait(400);
            widgets_test::savePng(&host, kArea, QStringLiteral("no_microphone_") + language);
        }
    }

    // A yes to another player's request that finds no microphone is answered no, and the
    // player who said yes is told why, as a press is; over the real voice server.
    void acceptWithoutAMicrophone_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("notice");
        QTest::newRow("en") << "en"
                            << "No microphone could be opened, so voice chat cannot be turned on.";
        QTest::newRow("ko") << "ko"
                            << "마이크를 열 수 없어 음성 채팅을 켤 수 없습니다.";
        QTest::newRow("ja") << "ja"
                            << "マイクを開けないため、ボイスチャットをONにできません。";
        QTest::newRow("zh") << "zh"
                            << "无法打开麦克风，因此无法开启语音聊天。";
    }
    void acceptWithoutAMicrophone()
    {
        QFETCH(QString, language);
        QFETCH(QString, notice);
        // Same reason as in pressWithoutAMicrophone: with a real input device, the acceptance
        // would capture successfully.
        if (gst_voice::hasDevice("Audio/Source"))
            QSKIP("this machine has an audio input");
        widgets_test::setLanguage(language);
        GstVoiceOptions options = voicefx::loopbackOptions();
        options.captureSource = QString(); // the machine's own input device: none
        GstPeerConnectionFactory machine(options);
        // A room over the factory with no microphone. The seated list adds the asking player
        // beside `me` so a request can come from them.
        voicefx::Room room(&machine);
        QVERIFY(room.start());
        voicefx::Player* me = room.addPlayer(QStringLiteral("Mia"));
        QVERIFY(me);
        const QString asker = QStringLiteral("p-hana");
        QVERIFY(room.seat({me}, QJsonArray{QJsonObject{{"id", asker}, {"name", "Hana"}}}));
        HostWindow host(QSize(400, 200));
        auto* controls = new VoiceControls(me->voice.get(), false, &host);
        controls->show();
        SnackBarHost* snack = SnackBarHost::of(controls);
        // The bar is cleared so the check below sees only the notice caused by the acceptance.
        snack->clear();

        // Registered before the request arrives, because the acceptance is what triggers the
        // failing capture.
        QTest::ignoreMessage(QtWarningMsg, "VoiceController: getUserMedia failed: no microphone was found");
        // Delivers a voice request from the asker to `me` as if it came over the server.
        QVERIFY(room.inject(me, asker, voice::voiceRequest(QStringLiteral("r1"), QStringLiteral("Hana"))));
        // A lambda, so each QTRY_COMPARE poll re-reads the response signals sent from `me` to the
        // asker.
        const auto answers = [&] { return room.signals_(voice::kVoiceResponse, me->id(), asker); };
        QTRY_COMPARE(answers().size(), 1);
        // `me` was asked exactly once, and exactly one response went back.
        QCOMPARE(me->asked.size(), 1);
        // The reply carries accepted: false in its data object, even though the request was said
        // yes to.
        QCOMPARE(answers().first().value("data").toObject().value("accepted"), QJsonValue(false));
        QCOMPARE(controls->state(), MicButtonState::Muted);
        QVERIFY2(snack->current(), "the player who said yes was told nothing");
        QCOMPARE(snack->current()->message(), notice);
        QTest::qWait(400);
        widgets_test::savePng(&host, kArea, QStringLiteral("accepted_without_microphone_") + language);
    }

    void spectatorPressOnlyTells()
    {
        HostWindow host(QSize(600, 400));
        Offline offline(&factory);
        // The second argument marks the player as a spectator. A press then only shows the notice
        // and never initializes voice.
        auto* controls = new VoiceControls(offline.voice.get(), true, &host);
        controls->move(20, 20);
        QCoro::waitFor(controls->press());
        QVERIFY(!offline.voice->initialized());
        SnackBarHost* snack = SnackBarHost::of(controls);
        QVERIFY(snack->current());
        QCOMPARE(snack->current()->message(),
                 QStringLiteral("Voice chat is not available while spectating."));
    }

    // A request pending: the microphone button cannot be pressed, the output one can.
    void pressWhileRequesting()
    {
        HostWindow host(QSize(400, 200));
        Offline offline(&factory);
        auto* controls = new VoiceControls(offline.voice.get(), false, &host);
        auto* output = new VoiceOutputToggle(offline.voice.get(), &host);
        // One peer in the room, so a press sends a request instead of going live.
        offline.voice->syncPeers({QStringLiteral("p2")});
        QCoro::waitFor(controls->press());
        QVERIFY(offline.voice->requestPending());
        QCOMPARE(controls->state(), MicButtonState::Requesting);
        QVERIFY(!controls->isEnabled());
        QVERIFY(output->isEnabled());
        // The room empties: the request ends quietly, muted.
        offline.voice->syncPeers({});
        QVERIFY(!offline.voice->requestPending());
    }

    void requestDialogAnswers_data()
    {
        // How the dialog is answered. Rows 2 and 3 both expect false: Escape closes the dialog as
        // a decline, and a tap outside leaves it open until it is dismissed.
        QTest::addColumn<int>("how"); // 0 accept, 1 decline, 2 Escape, 3 tap outside
        QTest::addColumn<bool>("answer");
        QTest::newRow("accept") << 0 << true;
        QTest::newRow("decline") << 1 << false;
        QTest::newRow("escape") << 2 << false;
        QTest::newRow("tap outside stays open") << 3 << false;
    }
    void requestDialogAnswers()
    {
        QFETCH(int, how);
        QFETCH(bool, answer);
        HostWindow host;
        bool done = false;
        // Starts as the opposite of the expected answer, so a callback that never fires cannot
        // pass the final comparison.
        bool result = !answer;
        QCoro::connect(showVoiceChatRequestDialog(&host, QStringLiteral("Hana")), &host, [&](bool a) {
            done = true;
            result = a;
        });
        ModalRouteStack* stack = ModalRouteStack::of(&host);
        // The dialog route appears asynchronously, so the test waits up to a second for the
        // stack's top.
        QVERIFY(QTest::qWaitFor([&] { return stack->top() != nullptr; }, 1000));
        auto* dialog = qobject_cast<VoiceChatRequestDialog*>(stack->top()->content());
        QVERIFY(dialog);
        QCOMPARE(dialog->bodyText(), QStringLiteral("Hana wants to use voice chat. Allow?"));
        if (how == 0)
            dialog->acceptButton()->click();
        else if (how == 1)
            dialog->declineButton()->click();
        else if (how == 2)
            QTest::keyClick(stack->top(), Qt::Key_Escape);
        else {
            // A tap at (5,5) on the route lands outside the dialog. After 50 ms the future must
            // still be pending. dismissAll then closes the dialog, and the row expects it to
            // resolve as false.
            QTest::mouseClick(stack->top(), Qt::LeftButton, {}, QPoint(5, 5));
            QTest::qWait(50);
            QVERIFY(!done);
            stack->dismissAll();
        }
        QVERIFY(QTest::qWaitFor([&] { return done; }, 1000));
        QCOMPARE(result, answer);
    }

    void rejectedDialog()
    {
        HostWindow host;
        bool done = false;
        // With no names the dialog resolves at once without ever pushing a route, so the stack
        // stays empty.
        QCoro::connect(showVoiceChatRejectedDialog(&host, {}), &host, [&] { done = true; });
        QVERIFY(QTest::qWaitFor([&] { return done; }, 500));
        QCOMPARE(ModalRouteStack::of(&host)->depth(), 0);

        done = false;
        QCoro::connect(
            showVoiceChatRejectedDialog(&host, {QStringLiteral("Lee"), QStringLiteral("<b>Bo</b>")}), &host,
            [&] { done = true; });
        ModalRouteStack* stack = ModalRouteStack::of(&host);
        QVERIFY(QTest::qWaitFor([&] { return stack->top() != nullptr; }, 1000));
        auto* dialog = qobject_cast<VoiceChatRejectedDialog*>(stack->top()->content());
        QVERIFY(dialog);
        // The names are joined with a comma and a space, in the order given.
        QCOMPARE(dialog->bodyText(), QStringLiteral("Voice chat was declined by: Lee, <b>Bo</b>"));
        // A name is shown as it is, never read as markup.
        QVERIFY(dialog->bodyLabel()->text().contains(QStringLiteral("&lt;b&gt;Bo")));
        // A tap outside closes it.
        QTest::mouseClick(stack->top(), Qt::LeftButton, {}, QPoint(5, 5));
        QVERIFY(QTest::qWaitFor([&] { return done; }, 1000));
    }

    void dialogTextsInEveryLanguage_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("body");
        QTest::addColumn<QString>("accept");
        QTest::newRow("ko") << "ko"
                            << "민수님이 음성 채팅을 요청했습니다. 수락하시겠습니까?"
                            << "수락";
        QTest::newRow("en") << "en"
                            << "민수 wants to use voice chat. Allow?"
                            << "Accept";
        QTest::newRow("ja") << "ja"
                            << "民秀さんがボイスチャットをリクエストしました。許可しますか？"
                            << "許可";
        QTest::newRow("zh") << "zh"
                            << "民秀 请求使用语音聊天。是否允许？"
                            << "允许";
    }
    // Each row expects the same name placed where its language puts it, with that language's
    // accept label.
    void dialogTextsInEveryLanguage()
    {
        QFETCH(QString, language);
        QFETCH(QString, body);
        QFETCH(QString, accept);
        widgets_test::setLanguage(language);
        // The name is the first two characters of each body. For example, the ko body starting
        // with "민수님이" gives "민수", and the ja and zh bodies give "民秀".
        const QString name = body.left(2);
        HostWindow host(QSize(800, 600));
        QCoro::connect(showVoiceChatRequestDialog(&host, name), &host, [](bool) {});
        ModalRouteStack* stack = ModalRouteStack::of(&host);
        QVERIFY(QTest::qWaitFor([&] { return stack->top() != nullptr; }, 1000));
        auto* dialog = qobject_cast<VoiceChatRequestDialog*>(stack->top()->content());
        QCOMPARE(dialog->bodyText(), body);
        QCOMPARE(dialog->acceptButton()->text(), accept);
        // A short real-time wait before the shot.
        QTest::qWait(30);
        widgets_test::savePng(&host, kArea, QStringLiteral("request_dialog_") + language);
        stack->dismissAll();

        // The same name is shown again, now in the rejected dialog together with a second name.
        QCoro::connect(showVoiceChatRejectedDialog(&host, {name, QStringLiteral("Lee")}), &host, [] {});
        QVERIFY(QTest::qWaitFor([&] { return stack->top() != nullptr; }, 1000));
        QTest::qWait(30);
        widgets_test::savePng(&host, kArea, QStringLiteral("rejected_dialog_") + language);
        stack->dismissAll();
    }

    void largeWindowDialog()
    {
        // This window size gives a scale of 1.5, so the title grows from 18 to 27 pixels.
        HostWindow host(QSize(1400, 1000));
        QCoro::connect(showVoiceChatRequestDialog(&host, QStringLiteral("Hana")), &host, [](bool) {});
        ModalRouteStack* stack = ModalRouteStack::of(&host);
        QVERIFY(QTest::qWaitFor([&] { return stack->top() != nullptr; }, 1000));
        auto* dialog = qobject_cast<VoiceChatRequestDialog*>(stack->top()->content());
        QTest::qWait(30);
        QCOMPARE(dialog->scale(), 1.5);
        QCOMPARE(dialog->titleLabel()->font().pixelSize(), 27);
        widgets_test::savePng(&host, kArea, QStringLiteral("request_dialog_large"));
        stack->dismissAll();
    }

    // Every look of the buttons and marks side by side, on the table's green.
    void renderButtonsAndMarks()
    {
        // Buttons go on the top row and marks on the bottom row, each pushed left by a trailing
        // stretch.
        HostWindow host(QSize(560, 150));
        auto* column = new QVBoxLayout(&host);
        auto* buttons = new QHBoxLayout;
        auto* marks = new QHBoxLayout;
        column->addLayout(buttons);
        column->addLayout(marks);
        // Five microphone looks plus two output looks give the seven buttons counted below.
        for (MicButtonState s : {MicButtonState::Spectating, MicButtonState::NotStarted,
                                 MicButtonState::Requesting, MicButtonState::Muted, MicButtonState::Live}) {
            auto* b = new VoiceIconButton(&host);
            b->applyLook(micButtonLook(s));
            buttons->addWidget(b);
        }
        for (bool muted : {true, false}) {
            auto* b = new VoiceIconButton(&host);
            b->applyLook(outputToggleLook(muted, true));
            buttons->addWidget(b);
        }
        buttons->addStretch(1);
        // Five marks in a fixed order. The check below pairs each found indicator with the mark at
        // the same index.
        const QList<MicMark> list{lobbySeatMark(true, true, false, false, false, false),
                                  lobbySeatMark(false, true, true, false, true, false),
                                  localPlayerMark(true, false, false), localPlayerMark(true, true, false),
                                  opponentMark(true, false)};
        for (const MicMark& m : list) {
            auto* name = new QLabel(QStringLiteral("Hana"), &host);
            name->setStyleSheet(QStringLiteral("color: white;"));
            marks->addWidget(name);
            marks->addWidget(new VoiceMicIndicator(m, &host));
            marks->addSpacing(12);
        }
        marks->addStretch(1);
        QTest::qWait(30);
        const QString path = widgets_test::savePng(&host, kArea, QStringLiteral("buttons_and_marks"));
        // The picture file must exist on disk after saving.
        QVERIFY(QFile::exists(path));

        // Everything in sight and uncut; each button's icon in its state colour, each mark's
        // microphone in its active colour when active and in its inactive one otherwise.
        const QString failed = picture_checks::failures(QStringLiteral("buttons_and_marks"),
                                                        picture_checks::outsideTheWindow(&host) +
                                                            picture_checks::cutTexts(&host));
        // Any text cut off or widget outside the window makes the test fail with the listed
        // failures.
        QVERIFY2(failed.isEmpty(), qPrintable(failed));
        const QImage picture = host.grab().toImage();
        // The grab is taken in device pixels. The helper maps each widget's window position and
        // size into the picture, so (10,20) with size 30x30 at ratio 2 becomes (20,40) with size
        // 60x60.
        const qreal dpr = picture.devicePixelRatio();
        const auto inPicture = [dpr](const QWidget* w) {
            return QRect((QPointF(w->mapTo(w->window(), QPoint(0, 0))) * dpr).toPoint(), w->size() * dpr);
        };
        const QList<VoiceIconButton*> shownButtons = host.findChildren<VoiceIconButton*>();
        QCOMPARE(shownButtons.size(), 7);
        for (const VoiceIconButton* b : shownButtons) {
            const QRect r = inPicture(b);
            // The icon over the button's own fill, read beside the icon.
            const QColor fill = picture.pixelColor(r.left() + r.width() / 6, r.center().y());
            // At least six pixels must match the look's colour as blended over that fill, or the
            // message names the button's hint and colour.
            QVERIFY2(pixelsNear(picture, r, over(b->look().color, fill)) >= 6,
                     qPrintable(QStringLiteral("%1 shows no icon in %2")
                                    .arg(b->look().hint, b->look().color.name(QColor::HexArgb))));
        }
        // Pairs the i-th indicator that findChildren returns with the i-th mark in `list`. This
        // depends on findChildren returning them in the order they were added.
        const QList<VoiceMicIndicator*> shownMarks = host.findChildren<VoiceMicIndicator*>();
        QCOMPARE(shownMarks.size(), list.size());
        const QColor page = picture_checks::pageColour();
        for (int i = 0; i < shownMarks.size(); ++i) {
            const MicMark& m = list.at(i);
            const QRect r = inPicture(shownMarks.at(i));
            // Both colours are blended over the page colour. The colour the mark should show must
            // appear in at least four pixels with the default tolerance of 10. The other colour
            // must appear in no pixel at all, checked with the tighter tolerance of 4.
            const QColor shown = over(m.active ? m.activeColor : m.inactiveColor, page);
            const QColor other = over(m.active ? m.inactiveColor : m.activeColor, page);
            QVERIFY2(pixelsNear(picture, r, shown) >= 4,
                     qPrintable(QStringLiteral("mark %1 not drawn").arg(i)));
            QVERIFY2(pixelsNear(picture, r, other, 4) == 0,
                     qPrintable(QStringLiteral("mark %1 in the wrong colour").arg(i)));
        }
    }
};

// QTEST_MAIN creates the application and runs every test slot. The moc include is needed because
// Q_OBJECT is declared in this source file.
QTEST_MAIN(TestVoiceViews)
#include "tst_voice_views.moc"
