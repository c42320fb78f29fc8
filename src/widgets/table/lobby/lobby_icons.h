#pragma once
// Material Icons code points of the lobby (as the installed font numbers them).

namespace lobby_icons {
inline constexpr char16_t kTrophy = 0xea23;          // emoji_events
inline constexpr char16_t kSettings = 0xe8b8;        // settings
inline constexpr char16_t kShare = 0xe80d;           // share
inline constexpr char16_t kFace = 0xe87c;            // face
inline constexpr char16_t kBrain = 0xea4a;           // psychology
inline constexpr char16_t kExit = 0xe879;            // exit_to_app
inline constexpr char16_t kCancel = 0xe5c9;          // cancel
inline constexpr char16_t kDice = 0xeb40;            // casino
inline constexpr char16_t kPlay = 0xe037;            // play_arrow
inline constexpr char16_t kRobot = 0xf06c;           // smart_toy
inline constexpr char16_t kPerson = 0xe7fd;          // person
inline constexpr char16_t kReady = 0xe86c;           // check_circle
inline constexpr char16_t kNotReady = 0xe88b;        // hourglass_empty
inline constexpr char16_t kHourglassTop = 0xea5b;    // hourglass_top
inline constexpr char16_t kEditNote = 0xe745;        // edit_note
inline constexpr char16_t kAddPerson = 0xea4d;       // person_add_alt (the outlined look)
inline constexpr char16_t kAddPersonFilled = 0xe7fe; // person_add
inline constexpr char16_t kPeople = 0xe7fb;          // people
} // namespace lobby_icons
