/*
 * Returns Material icon code points for the dialogs. Where a call goes through pick,
 * hasMaterialIcon decides whether the loaded icon font has the first glyph, and the second code
 * point is returned when it does not.
 */
#include "widgets/dialogs/dialog_icons.h"

#include "widgets/kit/icons.h"

namespace {
char16_t pick(char16_t wanted, char16_t fallback)
{
    return hasMaterialIcon(wanted) ? wanted : fallback;
}
} // namespace

namespace DialogIcon {
char16_t star()
{
    return 0xe838;
}
char16_t cardStack()
{
    return 0xe41d; // "style"
}
char16_t diamond()
{
    return pick(0xead5, 0xe3c8); // "diamond", else "details"
}
char16_t sparkle()
{
    return pick(0xe65f, 0xe838); // "auto_awesome"
}
char16_t lightning()
{
    return 0xe3e7; // "flash_on"
}
char16_t trophy()
{
    return pick(0xea23, 0xe838); // "emoji_events"
}
char16_t disappointed()
{
    return 0xe811; // "sentiment_dissatisfied"
}
char16_t person()
{
    return 0xe7fd;
}
} // namespace DialogIcon
