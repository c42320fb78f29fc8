/*
 * Names the code points of the Material Icons glyphs the social screens draw, so widgets such as
 * SocialGlyph can refer to an icon by name rather than by number. Each is a char16_t, which is
 * enough because every listed code point lies inside the Basic Multilingual Plane. Being inline
 * constexpr, they can be included from many files without duplicate definitions.
 */
#pragma once

// Glyphs of the Material Icons font used by the social screens.
namespace SocialIcon {
inline constexpr char16_t settings = 0xe8b8;
inline constexpr char16_t person = 0xe7fd;
inline constexpr char16_t speed = 0xe9e4;
inline constexpr char16_t language = 0xe894;
inline constexpr char16_t notifications = 0xe7f4;
inline constexpr char16_t mail = 0xe158;
inline constexpr char16_t mailOutline = 0xe0e1;
inline constexpr char16_t people = 0xe7fb;
inline constexpr char16_t info = 0xe88e;
inline constexpr char16_t menuBook = 0xea19;
inline constexpr char16_t sportsEsports = 0xea28;
// Suffixed because delete is a C++ keyword and cannot be used as a name.
inline constexpr char16_t deleteIcon = 0xe872;
inline constexpr char16_t deleteOutline = 0xe92e;
inline constexpr char16_t chevronRight = 0xe5cc;
inline constexpr char16_t image = 0xe3f4;
inline constexpr char16_t send = 0xe163;
inline constexpr char16_t history = 0xe889;
inline constexpr char16_t doneAll = 0xe877;
inline constexpr char16_t edit = 0xe3c9;
inline constexpr char16_t schedule = 0xe8b5;
inline constexpr char16_t check = 0xe5ca;
inline constexpr char16_t close = 0xe5cd;
inline constexpr char16_t personRemove = 0xef66;
inline constexpr char16_t localOffer = 0xe54e;
inline constexpr char16_t refresh = 0xe5d5;
inline constexpr char16_t chatBubble = 0xe0ca;
inline constexpr char16_t checkCircle = 0xe86c;
inline constexpr char16_t wifiOff = 0xe648;
inline constexpr char16_t login = 0xea77;
inline constexpr char16_t visibility = 0xe8f4;
inline constexpr char16_t arrowBack = 0xe5c4;
} // namespace SocialIcon
