/*
 * Brings a typed room code into its one compared form, trimmed and upper-cased, and checks that
 * form for length and an A-Z, 0-9 alphabet.
 */
#include "logic/room_code.h"

#include <algorithm>

QString normalizedRoomCode(const QString& typed)
{
    return typed.trimmed().toUpper();
}

bool isRoomCode(const QString& text)
{
    if (text.size() < kRoomCodeMinLength || text.size() > kRoomCodeMaxLength) {
        return false;
    }
    return std::all_of(text.begin(), text.end(), [](QChar c) {
        return (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) ||
               (c >= QLatin1Char('0') && c <= QLatin1Char('9'));
    });
}
