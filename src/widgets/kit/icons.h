#pragma once

#include <QColor>
#include <QFont>
#include <QPixmap>
#include <QRectF>
#include <QString>

class QPainter;

// Glyphs of the Material Icons font (Debian's fonts-material-design-icons-iconfont),
// by their names in that font. Views name icons through these constants so the
// whole program shares one look.
namespace MaterialIcon {
inline constexpr char16_t infoOutline = 0xe88f;
inline constexpr char16_t visibility = 0xe8f4;        // eye
inline constexpr char16_t visibilityOutline = 0xe8f4; // the font has one eye style
inline constexpr char16_t removeRedEye = 0xe417;
inline constexpr char16_t logout = 0xe9ba;
inline constexpr char16_t exitToApp = 0xe879;
inline constexpr char16_t sportsKabaddi = 0xea34; // wrestling figures
inline constexpr char16_t dragIndicator = 0xe945;
inline constexpr char16_t dragHandle = 0xe25d;
inline constexpr char16_t openWith = 0xe89f;
inline constexpr char16_t chevronLeft = 0xe5cb;
inline constexpr char16_t chevronRight = 0xe5cc;
inline constexpr char16_t chatBubble = 0xe0ca;
inline constexpr char16_t chatBubbleOutline = 0xe0cb;
inline constexpr char16_t checkCircle = 0xe86c;
inline constexpr char16_t checkCircleOutline = 0xe92d;
inline constexpr char16_t micOff = 0xe02b;
inline constexpr char16_t mailOutline = 0xe0e1;
inline constexpr char16_t mail = 0xe158;
inline constexpr char16_t close = 0xe5cd;
inline constexpr char16_t person = 0xe7fd;
inline constexpr char16_t refresh = 0xe5d5;
inline constexpr char16_t errorOutline = 0xe001;
inline constexpr char16_t wifiOff = 0xe648;
inline constexpr char16_t link = 0xe157;
} // namespace MaterialIcon

// Family name of the icon font once loaded ("Material Icons").
QString materialIconFamily();

// Loads the icon font into the application's font database; true when available.
// Safe to call more than once.
bool loadMaterialIconFont();

// The code point of an icon by its name in the font's code-point table ("logout",
// "info_outline"), read from the package's table when installed and from the names
// above otherwise; 0 when unknown.
char16_t materialIconCodepoint(const QString& name);

// The icon font at a size in logical pixels.
QFont materialIconFont(double pixelSize);

// True when the icon font has a glyph for `codepoint`.
bool hasMaterialIcon(char16_t codepoint);

// Draws one icon centred in `rect` at `pixelSize`.
void paintMaterialIcon(QPainter& painter, const QRectF& rect, char16_t codepoint, const QColor& color,
                       double pixelSize);

// The icon as a square pixmap of `pixelSize` logical pixels at `devicePixelRatio`.
QPixmap materialIconPixmap(char16_t codepoint, const QColor& color, double pixelSize,
                           double devicePixelRatio = 1.0);
