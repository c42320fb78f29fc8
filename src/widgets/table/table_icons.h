#pragma once
// The Material icons of the table, each with an older glyph to fall back on when the
// installed icon font lacks the newer one.

#include "widgets/kit/icons.h"

namespace table_icons {

inline char16_t pick(char16_t wanted, char16_t fallback)
{
    return hasMaterialIcon(wanted) ? wanted : fallback;
}

inline char16_t arrowBack()
{
    return 0xe5c4;
}
inline char16_t playArrow()
{
    return 0xe037;
}
inline char16_t robot()
{
    return pick(0xf06c, 0xe859);
} // smart_toy, else android
inline char16_t person()
{
    return 0xe7fd;
}
inline char16_t checkCircle()
{
    return 0xe86c;
}
inline char16_t hourglassEmpty()
{
    return 0xe88b;
}
inline char16_t hourglassTop()
{
    return pick(0xea5b, 0xe88c);
}
inline char16_t editNote()
{
    return pick(0xe745, 0xe3c9);
}
inline char16_t personAddOutlined()
{
    return pick(0xea4d, 0xe7fe);
} // person_add_alt
inline char16_t personAdd()
{
    return 0xe7fe;
}
inline char16_t people()
{
    return 0xe7fb;
}
inline char16_t trophy()
{
    return pick(0xea65, 0xe885);
} // emoji_events, else grade
inline char16_t diamond()
{
    return pick(0xead5, 0xe86b);
} // diamond, else change_history
inline char16_t cardStack()
{
    return 0xe41d;
} // style
inline char16_t casino()
{
    return pick(0xeb40, 0xe3d0);
} // casino, else filter_5

} // namespace table_icons
