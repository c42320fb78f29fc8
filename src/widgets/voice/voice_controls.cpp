/*
 * Drives the microphone button and the received-audio button from a VoiceController. Neither
 * button stores voice state: refresh recomputes the look from the controller's flags through the
 * voice_views rules. It reruns on every controller change and language change. A click on the
 * microphone button goes through press. press reads the current state, may start voice, and awaits
 * the controller's mute toggle. It shows a snackbar when the user spectates or no microphone could
 * be opened.
 */
#include "widgets/voice/voice_controls.h"

#include "services/voice/voice_controller.h"
#include "widgets/kit/app_snackbar.h"
#include "widgets/voice/mic_blink_icon.h"
#include "widgets/voice/voice_texts.h"

#include <QDebug>

#include <exception>

using namespace voice_views;

VoiceControls::VoiceControls(VoiceController* controller, bool isSpectator, QWidget* parent)
    : VoiceIconButton(parent), m_controller(controller), m_isSpectator(isSpectator)
{
    // With a null controller no controller signals are connected; state() then reads it as not
    // started and muted.
    if (controller) {
        connect(controller, &VoiceController::changed, this, &VoiceControls::refresh);
        // A yes to another player's request that found no microphone is told like a press
        // that found none; only the button on screen tells it (a hidden board keeps one too).
        connect(controller, &VoiceController::acceptedWithoutMicrophone, this, [this] {
            if (isVisible())
                showNotice(tr4(voice_texts::noMicrophone));
        });
    }
    connect(&LocalizationScope::instance(), &LocalizationScope::changed, this, &VoiceControls::refresh);
    // Each click starts a new press coroutine; its Task is not kept.
    connect(this, &QAbstractButton::clicked, this, [this] { press(); });
    // Sets the first look before any change signal arrives.
    refresh();
}

void VoiceControls::setSpectator(bool isSpectator)
{
    // Refreshes only on a real change of the flag.
    if (isSpectator != m_isSpectator) {
        m_isSpectator = isSpectator;
        refresh();
    }
}

MicButtonState VoiceControls::state() const
{
    const VoiceController* c = m_controller;
    // A missing controller counts as not initialized and muted, so a non-spectator sees
    // NotStarted.
    return micButtonState(m_isSpectator, c && c->initialized(), c && c->requestPending(), !c || c->muted());
}

void VoiceControls::refresh()
{
    applyLook(micButtonLook(state()));
    // The icon blinks while any remote player talks, whatever the button's own state.
    iconView()->setBlinking(m_controller && m_controller->anyRemoteTalking());
}

QCoro::Task<> VoiceControls::press()
{
    const MicButtonState now = state();
    // A spectator gets only the notice; the controller is never called.
    if (now == MicButtonState::Spectating) {
        showNotice(tr4(voice_texts::spectatorNotice));
        co_return;
    }
    // A guarded copy is taken because the controller may be deleted before the coroutine resumes.
    QPointer<VoiceController> controller = m_controller;
    // While a request is pending the press does nothing; the look for that state also disables the
    // button.
    if (!controller || now == MicButtonState::Requesting)
        co_return;
    // Guards the widget across the await: it may be destroyed while toggleMute is suspended, and
    // showNotice needs it alive.
    QPointer<VoiceControls> self(this);
    // Done by default, so an exception leaves the result without a notice.
    VoiceController::PressResult result = VoiceController::PressResult::Done;
    try {
        // The first press starts voice, then the same toggle runs.
        if (now == MicButtonState::NotStarted)
            controller->initialize();
        result = co_await controller->toggleMute();
    } catch (const std::exception& e) {
        // The error is logged and not rethrown, so the press ends quietly.
        qWarning().noquote() << QStringLiteral("VoiceControls error: ") + QString::fromUtf8(e.what()) +
                                    QStringLiteral("\n(no stack trace)");
    }
    // Without a microphone the button cannot change: the player is told why.
    if (self && result == VoiceController::PressResult::NoMicrophone)
        showNotice(tr4(voice_texts::noMicrophone));
}

void VoiceControls::showNotice(const QString& text)
{
    AppSnackBarOptions options;
    // Both notices carry the crossed-out microphone.
    options.icon = kMicOffIcon;
    AppSnackBar::show(this, text, options);
}

VoiceOutputToggle::VoiceOutputToggle(VoiceController* controller, QWidget* parent)
    : VoiceIconButton(parent), m_controller(controller)
{
    if (controller)
        connect(controller, &VoiceController::changed, this, &VoiceOutputToggle::refresh);
    connect(&LocalizationScope::instance(), &LocalizationScope::changed, this, &VoiceOutputToggle::refresh);
    // Clicks before voice has started are ignored; the look disables the button then too.
    connect(this, &QAbstractButton::clicked, this, [this] {
        if (m_controller && m_controller->initialized())
            m_controller->toggleOutputMute();
    });
    refresh();
}

void VoiceOutputToggle::refresh()
{
    // With no controller this gives the not-muted, disabled look (volume-up icon).
    applyLook(outputToggleLook(m_controller && m_controller->outputMuted(),
                               m_controller && m_controller->initialized()));
}
