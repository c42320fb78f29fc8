#pragma once

#include "widgets/kit/palette.h"
// What the voice views show, as plain rules over the controller's state: the
// microphone button's state and look, the received-audio button, the microphone marks
// beside player names, and the dialogs' sizes.

#include <QColor>
#include <QSizeF>
#include <QString>

namespace voice_views {

// Icons of the voice views (Material Icons code points).
inline constexpr char16_t kMicIcon = 0xe029;       // mic
inline constexpr char16_t kMicOffIcon = 0xe02b;    // mic_off
inline constexpr char16_t kVolumeUpIcon = 0xe050;  // volume_up
inline constexpr char16_t kVolumeOffIcon = 0xe04f; // volume_off

// Colours named as the design names them.
inline const QColor kLiveGreen = QColor::fromRgba(Palette::liveGreen);
inline const QColor kAmber = QColor::fromRgba(Palette::amber);
inline const QColor kOrangeAccent = QColor::fromRgba(Palette::voiceOrange);
inline const QColor kRedAccent = QColor::fromRgba(Palette::voiceRed);
inline const QColor kOutputOn = QColor::fromRgba(Palette::caramel);
inline const QColor kGreenAccent = QColor::fromRgba(Palette::greenAccent);
inline const QColor kGrey = QColor::fromRgba(Palette::grey);
inline const QColor kDimWhite = QColor::fromRgba(Palette::highlight(0x61));  // white at 38 %
inline const QColor kSoftWhite = QColor::fromRgba(Palette::highlight(0x8A)); // white at 54 %

// Measures of the two buttons (logical pixels).
inline constexpr double kButtonMinSize = 42;
inline constexpr double kButtonRadius = 12;
inline constexpr double kButtonBorderWidth = 1.5;
inline constexpr double kButtonIconSize = 22;
inline constexpr double kButtonFillOpacity = 0.15;
inline constexpr double kButtonBorderOpacity = 0.40;

// The blink of a talking microphone.
inline constexpr int kBlinkMs = 900;
inline constexpr double kBlinkLowOpacity = 0.45;

enum class MicButtonState { Spectating, NotStarted, Requesting, Muted, Live };

// The first state that holds, in this order.
MicButtonState micButtonState(bool isSpectator, bool initialized, bool requestPending, bool muted);

struct ButtonLook {
    char16_t icon;
    QColor color;
    QString hint;
    bool enabled;
};

ButtonLook micButtonLook(MicButtonState state);
ButtonLook outputToggleLook(bool outputMuted, bool initialized);

// One microphone mark beside a player's name.
struct MicMark {
    bool shown;
    bool active;
    bool blinking;
    double size;
    QColor activeColor;
    QColor inactiveColor;
};

// A lobby seat: shown for an online partner, or for the local seat once voice started.
MicMark lobbySeatMark(bool isLocalSeat, bool initialized, bool muted, bool requestPending, bool seatOnline,
                      bool seatTalking);
// The local player's name in the player area.
MicMark localPlayerMark(bool initialized, bool muted, bool requestPending);
// An opponent's name.
MicMark opponentMark(bool online, bool talking);

// Point sizes of the dialogs, by the window's shorter side.
struct DialogTextSizes {
    double title;
    double body;
    double button;
    double bodyLineHeight;
};
DialogTextSizes dialogTextSizes(QSizeF window);

} // namespace voice_views
