/*
 * Reports each game's end once per room code: observe answers true only on the first edge into the
 * finished phase since the game began, and gameOf keeps only the kRoomsKept most recently seen
 * rooms.
 */
#include "services/session/game_end_watch.h"

#include <algorithm>

GameEndWatch::Game& GameEndWatch::gameOf(const QString& roomCode)
{
    auto it = m_rooms.find(roomCode);
    if (it == m_rooms.end()) {
        if (m_rooms.size() >= kRoomsKept) {
            const auto oldest =
                std::min_element(m_rooms.begin(), m_rooms.end(),
                                 [](const Game& a, const Game& b) { return a.lastSeen < b.lastSeen; });
            m_rooms.erase(oldest);
        }
        it = m_rooms.insert(roomCode, Game{});
    }
    it->lastSeen = ++m_seen;
    return *it;
}

bool GameEndWatch::observe(const RoomState* before, const RoomState& state)
{
    Game& game = gameOf(state.roomCode);
    if (state.inLobby()) {
        game.lobbySeen = true;
        return false;
    }
    if (!state.isFinished()) {
        if (game.lobbySeen)
            game = Game{.lastSeen = game.lastSeen};
        return false;
    }
    const bool entersFinished = !before || !before->isFinished();
    if (!entersFinished || game.endTold)
        return false;
    game.endTold = true;
    return true;
}
