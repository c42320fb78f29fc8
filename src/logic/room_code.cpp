#include "logic/room_code.h"

#include <algorithm>

QString normalizedRoomCode(const QString& typed)
{
    return typed.trimmed().toUpper();
}

bool isRoomCode(const QString& text)
{
    if (text.size() < 4 || text.size() > 12) {
        return false;
    }
    return std::all_of(text.begin(), text.end(), [](QChar c) {
        return (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) ||
               (c >= QLatin1Char('0') && c <= QLatin1Char('9'));
    });
}
