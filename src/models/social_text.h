#pragma once

#include <QString>

#include <optional>

// Limits of the texts that friends, notes, invitations and ranking rows carry. A server may
// send anything; what a record keeps is cut here when it is read, so no view ever lays out,
// and no request ever sends back, more than these.

// The longest note body kept, in characters as people see them (grapheme clusters): what
// the compose dialog lets anyone write.
inline constexpr int kNoteBodyMaxChars = 1000;
// The most code units a kept body holds, whatever its characters: four per character on
// average, which a typed note of emoji and flags stays within, while one character made
// of endless combining marks cannot grow past it.
inline constexpr int kNoteBodyMaxUnits = 4 * kNoteBodyMaxChars;
// The longest account id or room code kept, in code units. They are never shown whole;
// a longer one is no id the server gave out, and it is cut rather than dropped so the
// entry that carries it keeps its place.
inline constexpr int kServerIdMaxUnits = 128;
// The longest picture address kept, in code units; a longer one is not kept at all (a cut
// address would name another picture).
inline constexpr int kPhotoAddressMaxUnits = 2048;

// A note body as kept: line breaks and everything else as sent, at most kNoteBodyMaxChars
// characters and kNoteBodyMaxUnits code units, the last kept character an ellipsis when
// something was cut. Only the head of the text is looked at.
QString noteBody(const QString& text);

// An id or code as kept: at most kServerIdMaxUnits code units, never half a surrogate pair.
QString serverId(const QString& text);

// A picture address as kept: none when longer than kPhotoAddressMaxUnits.
std::optional<QString> photoAddress(const std::optional<QString>& address);
