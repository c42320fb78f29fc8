#pragma once

#include "l10n/app_localizations.h"

#include <array>
#include <chrono>

// The factor by which animation and pacing durations are multiplied: the user's own
// choice ("game_speed" in the settings) and, while the user is in a room, the room's.
// Process-wide; everything runs on the UI thread.
class GameSpeed {
public:
    // The only factors ever used, in the order that breaks ties: Normal, Fast, Very Fast.
    static constexpr std::array<double, 3> kFactors{1.0, 0.6, 0.4};
    static constexpr double kDefaultFactor = 0.6;

    // `room()` while the room's speed applies, otherwise `personal()`.
    static double factor();
    static double personal();
    static double room();
    static bool roomSpeedActive();

    // Written only by the session client: each applied room state sets the snapped room
    // factor and turns the room speed on; dropping the room turns it off (the factor
    // itself is kept).
    static void setRoom(double value);
    static void setRoomSpeedActive(bool active);

    // The nearest of the three factors; an exact tie goes to the earlier one in
    // kFactors, and a value that is not a number gives 1.0.
    static double snap(double value);

    // `d` in whole milliseconds (sub-millisecond parts dropped toward zero), times
    // `factor()`, rounded to whole milliseconds with halves away from zero.
    static std::chrono::milliseconds scaled(std::chrono::microseconds d);
    // The same for a count of milliseconds, for timers and animations that take an int.
    static int scaledMs(qint64 milliseconds);

    // Reads "game_speed" (0.6 when absent) and keeps the snapped value; writes nothing.
    static void loadPersonal();
    // Keeps the snapped value at once, then stores it under "game_speed". Notifies nobody.
    static void setPersonal(double value);

    // The name of a factor in the four languages: at least 0.9 is Normal, at least 0.55
    // Fast, anything else Very Fast.
    static LocalizedText nameOf(double factor);

    // Back to the start-up state (0.6, 0.6, room speed off), for tests.
    static void resetForTesting();

    GameSpeed() = delete;
};
