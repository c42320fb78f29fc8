/*
 * Keeps the personal and room speed factors in one process-wide struct; the personal one is read
 * from and written to WebStorage, the room one lives only in memory. factor() picks one of them by
 * the room flag, and scaled and scaledMs multiply durations by it at call time. Every factor that
 * enters the state goes through snap, so the state only ever holds values of kFactors.
 */
#include "services/settings/game_speed.h"

#include "services/settings/web_storage_impl.h"

#include <cmath>

namespace {

const QString kGameSpeedKey = QStringLiteral("game_speed");

struct SpeedState {
    double personal = GameSpeed::kDefaultFactor;
    double room = GameSpeed::kDefaultFactor;
    bool roomSpeedActive = false;
};

SpeedState& state()
{
    static SpeedState instance;
    return instance;
}

} // namespace

double GameSpeed::factor()
{
    return state().roomSpeedActive ? state().room : state().personal;
}

double GameSpeed::personal()
{
    return state().personal;
}

double GameSpeed::room()
{
    return state().room;
}

bool GameSpeed::roomSpeedActive()
{
    return state().roomSpeedActive;
}

void GameSpeed::setRoom(double value)
{
    state().room = snap(value);
}

void GameSpeed::setRoomSpeedActive(bool active)
{
    state().roomSpeedActive = active;
}

double GameSpeed::snap(double value)
{
    // Strictly smaller distances only: 0.5 is as far from 0.6 as from 0.4 in double
    // arithmetic and stays with 0.6; NaN compares false everywhere and stays with 1.0.
    double best = kFactors[0];
    for (const double candidate : kFactors) {
        // Example: 0.75 is 0.25 from 1.0, 0.15 from 0.6 and 0.35 from 0.4, so it snaps to 0.6.
        if (std::abs(candidate - value) < std::abs(best - value))
            best = candidate;
    }
    return best;
}

std::chrono::milliseconds GameSpeed::scaled(std::chrono::microseconds d)
{
    const qint64 wholeMs = d.count() / 1000; // C++ integer division truncates toward zero
    // Example: 16700 µs becomes 16 ms; at factor 0.6 that is 9.6, rounded to 10 ms.
    return std::chrono::milliseconds(std::llround(static_cast<double>(wholeMs) * factor()));
}

int GameSpeed::scaledMs(qint64 milliseconds)
{
    // Example: 250 ms at factor 0.4 gives 100, at 0.6 gives 150.
    return static_cast<int>(std::llround(static_cast<double>(milliseconds) * factor()));
}

void GameSpeed::loadPersonal()
{
    // A stored value that is not a JSON number reads as absent and gives 0.6; a stored 0.45 snaps
    // to 0.4.
    state().personal = snap(WebStorage::getDouble(kGameSpeedKey).value_or(kDefaultFactor));
}

void GameSpeed::setPersonal(double value)
{
    const double snapped = snap(value);
    state().personal = snapped;
    WebStorage::setDouble(kGameSpeedKey, snapped);
}

LocalizedText GameSpeed::nameOf(double factor)
{
    // The thresholds lie between the factors, highest checked first: 1.0 gives Normal, 0.6 Fast,
    // 0.4 Very Fast.
    if (factor >= 0.9)
        return {QStringLiteral("보통"), QStringLiteral("Normal"), QStringLiteral("普通"),
                QStringLiteral("普通")};
    if (factor >= 0.55)
        return {QStringLiteral("빠름"), QStringLiteral("Fast"), QStringLiteral("速い"),
                QStringLiteral("快速")};
    return {QStringLiteral("매우 빠름"), QStringLiteral("Very Fast"), QStringLiteral("非常に速い"),
            QStringLiteral("极快")};
}

void GameSpeed::resetForTesting()
{
    state() = SpeedState{};
}
