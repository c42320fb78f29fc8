#pragma once

#include "l10n/app_localizations.h"

#include <QString>

// The home screen's own texts in the four languages.
namespace HomeTexts {
extern const LocalizedText title;
extern const LocalizedText rankingsTooltip;
extern const LocalizedText settingsTooltip;
extern const LocalizedText googleButton;
extern const LocalizedText appleButton;
extern const LocalizedText checking;
extern const LocalizedText signingIn;
extern const LocalizedText logout;
extern const LocalizedText roomCodeWord;
extern const LocalizedText optionalWord;
extern const LocalizedText enterRoom;
extern const LocalizedText emptyCode;
extern const LocalizedText publicSwitch;
extern const LocalizedText seatsLabel;
extern const LocalizedText create;
} // namespace HomeTexts

// Texts with numbers or parts, for a language.
QString homePointsChipText(const AppLocalizations& l10n, int points); // "120 Ven", "120Ven"
QString homeSeatItemText(const AppLocalizations& l10n, int seats);    // "3 players", "3명"
QString homeRoomCodeLabel(const AppLocalizations& l10n);              // "Room Code (Optional)"

// The error line the page sets when Enter Room is pressed with no code.
QString homeEmptyRoomCodeText(const AppLocalizations& l10n = AppLocalizations::of());
