/*
 * Turns the controller's flags into what the voice views show: one state for the microphone
 * button, a look per state, and the marks beside names. It also gives the dialogs' point sizes.
 * The functions keep no state and read only their arguments, so the views can call them again on
 * every refresh.
 */
#include "widgets/voice/voice_view_rules.h"

#include "widgets/kit/scale.h"
#include "widgets/voice/voice_texts.h"

namespace voice_views {

MicButtonState micButtonState(bool isSpectator, bool initialized, bool requestPending, bool muted)
{
    // The order sets priority: a spectator with voice live still gets Spectating.
    if (isSpectator)
        return MicButtonState::Spectating;
    if (!initialized)
        return MicButtonState::NotStarted;
    if (requestPending)
        return MicButtonState::Requesting;
    if (muted)
        return MicButtonState::Muted;
    return MicButtonState::Live;
}

ButtonLook micButtonLook(MicButtonState state)
{
    switch (state) {
    case MicButtonState::Spectating:
        return {kMicOffIcon, kDimWhite, tr4(voice_texts::spectatorNotice), true};
    case MicButtonState::NotStarted:
        return {kMicOffIcon, kDimWhite, tr4(voice_texts::micOn), true};
    case MicButtonState::Requesting:
        // The only disabled look here, matching press(), which ignores this state.
        return {kMicIcon, kAmber, tr4(voice_texts::requesting), false};
    case MicButtonState::Muted:
        return {kMicOffIcon, kOrangeAccent, tr4(voice_texts::micOn), true};
    case MicButtonState::Live:
        return {kMicIcon, kLiveGreen, tr4(voice_texts::micOff), true};
    }
    // Reached only for a value outside the enum.
    return {kMicOffIcon, kDimWhite, QString(), false};
}

ButtonLook outputToggleLook(bool outputMuted, bool initialized)
{
    if (outputMuted)
        return {kVolumeOffIcon, kRedAccent, tr4(voice_texts::outputOn), initialized};
    return {kVolumeUpIcon, kOutputOn, tr4(voice_texts::outputOff), initialized};
}

MicMark lobbySeatMark(bool isLocalSeat, bool initialized, bool muted, bool requestPending, bool seatOnline,
                      bool seatTalking)
{
    // The local seat shows once voice has started, even if the seat is not online.
    const bool shown = seatOnline || (isLocalSeat && initialized);
    // The local seat is active only while it really sends (started, unmuted, no request pending).
    // Other seats are active while they talk, and only they blink.
    const bool active = isLocalSeat ? (initialized && !muted && !requestPending) : seatTalking;
    return {shown, active, !isLocalSeat, 14, kLiveGreen, kGrey};
}

MicMark localPlayerMark(bool initialized, bool muted, bool requestPending)
{
    return {initialized, initialized && !muted && !requestPending, false, 12, kGreenAccent, kSoftWhite};
}

MicMark opponentMark(bool online, bool talking)
{
    return {online, talking, true, 12, kGreenAccent, kSoftWhite};
}

DialogTextSizes dialogTextSizes(QSizeF window)
{
    const double s = dialogScaleFor(window);
    // Title, body and button scale with s; the line height is a factor and stays 1.4. For example,
    // s = 1.5 gives 27, 21 and 21.
    return {18 * s, 14 * s, 14 * s, 1.4};
}

} // namespace voice_views
