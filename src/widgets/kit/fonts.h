#pragma once

#include "l10n/app_localizations.h"

#include <QFont>
#include <QStringList>

// Fonts of the application. Korean, Japanese and Chinese share code points whose
// glyph forms differ by language, so the CJK family is chosen by the active language;
// Latin text uses the same family (the Noto CJK fonts carry Latin glyphs), so mixed
// names such as "민수 Lee" keep one look.
//
// Emoji come from the colour emoji family in every text: it stands in every family list
// right after the CJK families, before the general text family, which carries some emoji
// (a heart, a few faces) as outlines. The CJK families come first, so letters, digits and
// the signs they carry keep their look; an emoji they carry themselves (a sun, card suits,
// a football, squared letters) keeps theirs too, with a variation selector or without:
// Qt picks a font for each character by itself.

// Loads the icon font and checks the CJK families; safe to call more than once.
void installAppFonts();

// Font families to try for a language, best first.
QStringList appFontFamilies(AppLanguage language);

// The colour emoji family.
QString colourEmojiFamily();

// The colour emoji font alone, at a size in logical pixels: for a text that is nothing but
// emoji and measures them without the text families (the chat's quick strip).
QFont colourEmojiFont(double pixelSize);

// A font of the active language at a size in logical pixels (fractional sizes are
// kept) and a CSS-like weight (400 regular, 500 medium, 600 semi-bold, 700 bold,
// 800 extra bold).
QFont appFont(double pixelSize, int weight = 400);
QFont appFont(AppLanguage language, double pixelSize, int weight = 400);

// Sets the application's default font to the active language's family and keeps it
// following the language when the localisation scope changes.
void followLanguageForApplicationFont();

// Sets a fractional pixel size on a font (QFont::setPixelSize only takes whole pixels).
void setLogicalPixelSize(QFont& font, double pixelSize);
