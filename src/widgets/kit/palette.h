#pragma once

#include <QRgb>

// The program's colours, as 32-bit ARGB values. Paint code turns them into colours with
// QColor::fromRgba (or argb() from painters.h) and style sheets with QColor::name(). The
// views take every colour from here, even one they use once, so that a change of look is
// made in one file; black and white tints come from shade() and highlight().
namespace Palette {

// Text and lines
inline constexpr QRgb ink = 0xFF2B2118;        // the text brown: titles, body text, icons on light panels
inline constexpr QRgb midBrown = 0xFF5B4737;   // secondary text and icons on light panels
inline constexpr QRgb mutedText = 0xFF8A7B6A;  // captions, counters, inactive icons
inline constexpr QRgb subtitle = 0xFF6B5D4F;   // subtitles and diagnostics under a title
inline constexpr QRgb mutedBrown = 0xFF8A6D52; // quiet text buttons, sheet handles
inline constexpr QRgb chatMuted = 0xFFE8DCC6;  // quiet text on the dark chat
inline constexpr QRgb navy = 0xFF181E2B;       // the ink of fields, switches and the dark buttons
inline constexpr QRgb strongText = 0xDE000000; // black at 87 %: body text on white cards
inline constexpr QRgb softText = 0x8A000000;   // black at 54 %: secondary text on white cards
inline constexpr QRgb faintText = 0x73000000;  // black at 45 %: totals and empty lines

// Surfaces
inline constexpr QRgb cream = 0xFFFFF7E8;          // dialogs, sheets and snack bars
inline constexpr QRgb paper = 0xFFFFFBF5;          // cards and result panels
inline constexpr QRgb frost = 0xFFF8EFE8;          // the see-through panel of peeks and waits
inline constexpr QRgb tan = 0xFFD6BE97;            // borders on cream, avatar discs
inline constexpr QRgb sand = 0xFFF0E2C6;           // badges and frames on cream
inline constexpr QRgb lobbySand = 0xFFEBD9B8;      // the lobby's seat discs and panels
inline constexpr QRgb paleBorder = 0xFFD7CCC8;     // borders of unselected choices
inline constexpr QRgb selectedFill = 0xFFFFE3B0;   // the fill of a selected choice
inline constexpr QRgb slate = 0xFF263340;          // dark notices over the table
inline constexpr QRgb pageBackground = 0xFF11141D; // behind every page and the splash

// Accents
inline constexpr QRgb brown = 0xFF8A4B2D;       // the accent: primary text buttons, selection, hand counts
inline constexpr QRgb green = 0xFF35594A;       // the table green: primary buttons, toggles, online marks
inline constexpr QRgb gold = 0xFFFFE0A6;        // text and icons on the dark table
inline constexpr QRgb caramel = 0xFFC19A6B;     // scores, the speaker on
inline constexpr QRgb diamondBlue = 0xFF4A90E2; // diamonds
inline constexpr QRgb iceBlue = 0xFFEAF5FF;     // pearls and text on green
inline constexpr QRgb skyBlue = 0xFF6FA8C7;     // watching, the end-of-turn card
inline constexpr QRgb watchBlue = 0xFF4A5A6B;   // watching a room
inline constexpr QRgb amber = 0xFFFFC107;       // speaking, stars
inline constexpr QRgb deepAmber = 0xFFFFA000;   // trophies
inline constexpr QRgb amberAccent = 0xFFFFD740; // the activation effect's icon, brighter than the stars
inline constexpr QRgb grey = 0xFF9E9E9E;        // switched off

// States
inline constexpr QRgb errorRed = 0xFFC62828;     // error lines, destructive buttons, final round
inline constexpr QRgb alertRed = 0xFFB3261E;     // unread dots and counts
inline constexpr QRgb badgeRed = 0xFFD64545;     // notification badges
inline constexpr QRgb successGreen = 0xFF2E7D32; // success lines, gains
inline constexpr QRgb onlineGreen = 0xFF2E7D58;  // online and read marks
inline constexpr QRgb liveGreen = 0xFF4CAF50;    // live lamps: ready, voice on
inline constexpr QRgb greenAccent = 0xFF69F0AE;  // bright green on dark

// The guide's markers on a card: its cost, its effect and its score
inline constexpr QRgb markerCost = 0xFF7B2E35;
inline constexpr QRgb markerEffect = 0xFF2E5E8C;
inline constexpr QRgb markerScore = 0xFF2F6A57;

// On dark and light backgrounds
inline constexpr QRgb scrollThumbOnDark = 0x46FFFFFF;  // white at 27 %
inline constexpr QRgb scrollThumbOnLight = 0x3C000000; // black at 24 %
inline constexpr QRgb chipBorderOnDark = 0x3CFFFFFF;   // white at 24 %
inline constexpr QRgb chipTextOnDark = 0xC8FFFFFF;     // white at 78 %
inline constexpr QRgb textShadow = 0xCC000000;         // behind numbers that fly over the table
inline constexpr QRgb bannerShadow = 0x55000000;       // under the banners over the table
inline constexpr QRgb cardShadow = 0x42000000;         // under cards lying on the table
inline constexpr QRgb liftedCardShadow = 0x88000000;   // under a card picked up
inline constexpr QRgb flyingCardShadow = 0x66000000;   // under a card in flight

// `colour` with its alpha replaced by `alpha` (0..255), exactly: no rounding through a fraction.
constexpr QRgb withAlpha(QRgb colour, int alpha)
{
    return (colour & 0x00FFFFFFu) | (QRgb(alpha & 0xFF) << 24);
}

// Black and white at `alpha` (0..255): shadows, veils, dividers and glints laid over any colour.
constexpr QRgb shade(int alpha)
{
    return withAlpha(0xFF000000u, alpha);
}
constexpr QRgb highlight(int alpha)
{
    return withAlpha(0xFFFFFFFFu, alpha);
}

// The colours of one area each, named by what they paint.

// The window, the page frame and the kit
inline constexpr QRgb scaffold = 0xFF1A1A1A;          // behind the page frame, before a page covers it
inline constexpr QRgb fieldBase = 0xFFFFF9F1;         // the base of text fields and lists
inline constexpr QRgb missingArt = 0xFF1C2230;        // where a character's or the table's art failed to load
inline constexpr QRgb imagePlaceholder = 0xFFE8DED1;  // under a remote image still loading
inline constexpr QRgb switchTrackOff = 0xFFCDBFA8;    // the track of a switched-off switch
inline constexpr QRgb tableFeltLight = 0xFF3B6B4F;    // the felt shown while the table art is missing:
inline constexpr QRgb tableFeltDark = 0xFF162C21;     // its lit middle and its edges
inline constexpr QRgb tableVeil = 0x66101814;         // darkens the blurred table art behind the table
inline constexpr QRgb roomOverlayTitle = 0xFF1C1B1F;  // the title of the card on a room's veil
inline constexpr QRgb roomOverlayDetail = 0xFF49454F; // their detail line
inline constexpr QRgb watchingMark = 0xFF9FD0E6;      // the spectator banner's icons while watching
inline constexpr QRgb abandonedMark = 0xFFE8A85C;     // its icon and border once the room is abandoned

// Home
inline constexpr QRgb choiceTrackOff = 0xFFE9E1D6;   // the track of a choice row's switch when off
inline constexpr QRgb choiceOutlineOff = 0xFF7D7468; // its outline and knob
inline constexpr QRgb tonalFill = 0xFFD3E8DC;        // the tonal icon buttons: rankings, settings
inline constexpr QRgb tonalContent = 0xFF0E2018;     // its text
// The sign-in button in the provider's own colours
inline constexpr QRgb signInContent = 0xFF1F1F1F;
inline constexpr QRgb signInBorder = 0xFF747775;
inline constexpr QRgb signInLogoBlue = 0xFF4285F4;

// Social: chat, notes, friends, ranking, about
inline constexpr QRgb chatOwnBubble = 0xFF4C6A59;    // the player's own messages
inline constexpr QRgb chatErrorText = 0xFFFF8A80;    // a light red that reads on the dark panel
inline constexpr QRgb chatDrawer = 0xFF24382D;       // the chat's side drawers
inline constexpr QRgb chatDrawerHeader = 0xFF18261E; // their headers
inline constexpr QRgb chatLogText = 0xFFF3EAD9;      // the game log's lines
inline constexpr QRgb chatChipSelected = 0xFF6F9A82; // the border of a selected filter chip
inline constexpr QRgb chatMeChip = 0xFFE3F0E8;       // the player's own chip among the participants
inline constexpr QRgb personRowFill = 0xFFFFFCF5;    // a friend's or a player's row
inline constexpr QRgb noteUnreadFill = 0xFFFBEFD3;   // a note not read yet
inline constexpr QRgb noteUnreadBorder = 0xFFCB8A14;
inline constexpr QRgb noteReadFill = 0xFFDDEEE4;      // a pale green: a note already read
inline constexpr QRgb rankingBackground = 0xFF1B2A22; // behind the ranking
inline constexpr QRgb medalGold = 0xFFFFD700;         // the first three places
inline constexpr QRgb medalSilver = 0xFFC0C0C0;
inline constexpr QRgb medalBronze = 0xFFCD7F32;
inline constexpr QRgb aboutDividerMiddle = 0xFFAA8C64; // the middle of the about box's fading divider

// Cards
inline constexpr QRgb pearlBonusText = 0xFF17465C; // the bonus on a pearl tile
inline constexpr QRgb bubbleText = 0xFF4A3B2F;     // a character's speech bubble
inline constexpr QRgb noFaceFill = 0xFFE0E0E0;     // a character card without a face

// Dialogs
inline constexpr QRgb filledButtonText = 0xFFFFF8EF; // the filled dialog button
inline constexpr QRgb filledButtonHover = 0xFF9C5A39;
inline constexpr QRgb filledButtonPressed = 0xFF6F3A22;
inline constexpr QRgb opponentCardFill = 0xFFF5F0EA;     // an opponent's card to choose
inline constexpr QRgb opponentCardSelected = 0xFFFFF3E0; // the chosen one
inline constexpr QRgb opponentCardEmpty = 0xFFE0D3C0;    // the border of an empty place
inline constexpr QRgb activationNotOk = 0xFF9A2E2E;      // what keeps an activation from going ahead
inline constexpr QRgb activationBadgeFill = 0xFF4A2A18;  // the cost badges
inline constexpr QRgb activationBadgeRing = 0xFFE8C36A;
inline constexpr QRgb activationBadgeText = 0xFFFFE9A8;
inline constexpr QRgb discardCounterShort = 0xFF8B2E2E; // the hand-limit counter while too few are chosen
inline constexpr QRgb lostResultIcon = 0xFF607D8B;      // the result's face for a player who lost
inline constexpr QRgb characterBoxBorder = 0xFFE5D8C6;  // a character's details box

// The guide
inline constexpr QRgb guideGreen = 0xFF234A3C;      // icon tiles
inline constexpr QRgb guideGold = 0xFFD9A441;       // the borders of its panels
inline constexpr QRgb guideIconGold = 0xFFFFD27A;   // icons on the green tiles
inline constexpr QRgb guideBronze = 0xFFA8743F;     // the border of the card guide
inline constexpr QRgb guideCreamLight = 0xFFFFF8EA; // its panels, a gradient from light
inline constexpr QRgb guideCreamDeep = 0xFFF1DFBE;  // to deep
inline constexpr QRgb guideVeil = 0xA6140D08;       // over the page behind the guide
inline constexpr QRgb guideExamine = 0xFF76542F;    // the legend's "examine" mark
inline constexpr QRgb guideArtError = 0xFF3B2F25;   // a card whose art failed to load
inline constexpr QRgb guideFooterBar = 0xFF1C3A2E;  // the footer and its buttons
inline constexpr QRgb guideFooterButton = 0xFFE2B454;
inline constexpr QRgb guideFooterButtonText = 0xFF2B1A0E;
inline constexpr QRgb guideFooterSkipText = 0xFFE9DCC3;

// The character catalogue: the colour of each kind of ability, and its panel
inline constexpr QRgb abilityBlue = 0xFF2E67B1;
inline constexpr QRgb abilityRed = 0xFFB13B2E;
inline constexpr QRgb abilityScore = 0xFF6B5A2E;
inline constexpr QRgb abilityNone = 0xFF7A7A7A;
inline constexpr QRgb abilityPanelFill = 0xFFFFFDF8;

// The table and the lobby
inline constexpr QRgb lobbyBotBorder = 0xFFC9AE84;  // the border of the bot buttons
inline constexpr QRgb lobbyNotReady = 0xFFFF9800;   // a seat not ready yet
inline constexpr QRgb lobbySeatBorder = 0xFFD8C3A0; // a seat's card
inline constexpr QRgb lobbyRoleText = 0xFF6F5B49;   // the role line under a seat's name
inline constexpr QRgb lobbyKickText = 0xFFE53935;
inline constexpr QRgb lampUnlit = 0xFF2E4032; // an action lamp once its action is used
inline constexpr QRgb endOfTurnButtonText = 0xFF10202C;
inline constexpr QRgb countdownRed = 0xFFFF6B6B; // the last seconds of a countdown
inline constexpr QRgb waitingFill = 0xFF1A1410;  // the panel of a wait over the table
inline constexpr QRgb coachGold = 0xFFFFD986;    // the coach's ring and glow
inline constexpr QRgb coachTitle = 0xFF3B2314;
inline constexpr QRgb coachBody = 0xFF6B4A33;
inline constexpr QRgb coachZoomGreen = 0xFF1F3A2E; // behind a zoomed card
inline constexpr QRgb coachBronze = 0xFFB08D57;
inline constexpr QRgb replayDiamondLight = 0xFF90CAF9; // an opponent's replayed diamond
inline constexpr QRgb replayDiamondDisc = 0xFF1A237E;

// Voice
inline constexpr QRgb voiceOrange = 0xFFFFAB40;
inline constexpr QRgb voiceRed = 0xFFFF5252;

} // namespace Palette
