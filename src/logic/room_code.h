#pragma once

#include <QString>

// Room codes as every entry point reads them: the home screen's field, an invitation link,
// the lobby's share button. A code is compared and sent in one form only.

// The shortest and the longest room code.
inline constexpr int kRoomCodeMinLength = 4;
inline constexpr int kRoomCodeMaxLength = 12;

// Blanks around the text removed, in upper case (blanks inside are kept, and fail the shape).
QString normalizedRoomCode(const QString& typed);

// Whether a (normalized) text has the shape of a room code: 4 to 12 of A-Z and 0-9. Nothing
// else goes into an invitation link or a join that a link started.
bool isRoomCode(const QString& text);
