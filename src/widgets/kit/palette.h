#pragma once

#include <QRgb>

// The program's colours, as 32-bit ARGB values. Paint code turns them into colours with
// QColor::fromRgba (or argb() from painters.h) and style sheets with QColor::name(). A
// colour one view uses once for one effect stays in that view as a named constant.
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

// `colour` with its alpha replaced by `alpha` (0..255), exactly: no rounding through a fraction.
constexpr QRgb withAlpha(QRgb colour, int alpha)
{
    return (colour & 0x00FFFFFFu) | (QRgb(alpha & 0xFF) << 24);
}

} // namespace Palette
