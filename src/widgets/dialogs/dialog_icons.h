#pragma once

// Material icons of the in-game dialogs, with a stand-in where an older icon font lacks
// the glyph.
namespace DialogIcon {
char16_t star();
char16_t cardStack();
char16_t diamond();
char16_t sparkle();
char16_t lightning();
char16_t trophy();
char16_t disappointed();
char16_t person();
} // namespace DialogIcon
