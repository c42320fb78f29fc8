#pragma once

// The rules by which the main page decides what it shows and what a back request does.
// Plain functions over the session's room, so each is tested by a table.

#include "models/game_models.h"

#include <QString>
#include <QStringList>

#include <optional>

// --- Who is in the room -----------------------------------------------------------------
// A spectator of a running or finished game in which no seat is both human and connected.
bool spectatorRoomAbandoned(const RoomState& room);
// The seats the voice mesh connects to: not bots and connected, in seat order.
QStringList voicePeerIds(const RoomState& room);
// Whether a seat has an activated character that offers a redraw at the end of the turn.
bool hasRedrawAbility(const PlayerState& seat);

// --- Chat ---------------------------------------------------------------------------------
// The chat shows when the end drawer is open and either the lobby drawer (chat only) is
// up or the in-game drawer is on its chat tab (0).
bool chatVisible(bool endDrawerOpen, const QString& phase, int drawerTab);
// The chat button's count: 0 while the chat shows, else the unread lines (never more than
// the chat holds) held to 0..99.
int unreadChatCount(int unreadLines, int chatLength, bool visible);

// --- Layers of the page frame -------------------------------------------------------
// The message of the veil shown while another human player decides, or none.
std::optional<QString> playerChoosingMessage(const RoomState& room, const std::optional<QString>& myPlayerId);
bool showSpectatorBanner(const RoomState& room);
bool showChallengeBanner(const RoomState& room);
// The finished game's result was presented in a game with more than one human: the
// page then holds back every leave question until the room moves on.
bool awaitingMultiplayerResult(const RoomState& room, bool resultShown);

// --- Back requests and leaving ------------------------------------------------------
enum class LeaveQuestion {
    None,            // nothing happens
    CloseDrawer,     // only the end drawer closes
    ExitApp,         // the exit dialog; confirm closes the application
    LeaveLobby,      // leave-lobby dialog; confirm leaves the room
    StopWatching,    // stop-spectating dialog; confirm leaves the room
    EndGameHost,     // end-game title, the host's message; confirm returns all to the lobby
    EndGameFinished, // end-game title, the finished game's message; confirm returns to the lobby
    LeaveRunning,    // leave-game title, a bot takes over; confirm leaves the room
};
// What the confirmation of a question sends.
enum class LeaveAction { Nothing, CloseApp, LeaveRoom, ReturnToLobby };
LeaveAction actionOnConfirm(LeaveQuestion question);

// A back request (Escape, the window's close button) with the room of the last build.
LeaveQuestion backRequestQuestion(bool endDrawerOpen, const RoomState* room,
                                  const std::optional<QString>& myPlayerId, bool resultShown);
// Escape is the keyboard's back request, but it is also pressed in passing (to drop a choice,
// after a dialog has already closed): on its own it never asks the host to end the game for
// everyone, nor a player to leave a running game; the table's back arrow asks those.
bool escapeKeyAsks(LeaveQuestion question);
// The table's leave button, its back arrow and the spectator banner.
LeaveQuestion leaveRoomQuestion(const RoomState* room, const std::optional<QString>& myPlayerId,
                                bool resultShown);

// --- The game table's fields --------------------------------------------------------
// The seat drawn as the local player: the own seat; for a spectator the host's seat, else
// the first seat, else none.
PlayerPtr tableLocalSeat(const RoomState& room);
// No 30-second countdown: at most one human seat, a spectator, or a bot's turn.
bool tableNoTurnTimer(const RoomState& room);

// --- Public rooms poll --------------------------------------------------------------
// Signed in, and either outside any room or in a room's lobby as a player.
bool roomsPollShouldFetch(bool signedIn, const RoomState* room);

// --- Spectator-joined notices -------------------------------------------------------
// The notice the toast shows: the newest spectator's name and how many joined in one run.
struct SpectatorNotice {
    QString name;
    int count = 1;
    qint64 lastAtMs = 0;
};
// A notice that comes sooner than this after the one before it is gathered into it: one
// could not be read before the next replaced it.
inline constexpr qint64 kSpectatorNoticeReadMs = 1500;
// The notice to show after `name` joined at `nowMs`, with the one shown now (none when
// the toast is down).
SpectatorNotice gatherSpectatorNotice(const std::optional<SpectatorNotice>& shown, const QString& name,
                                      qint64 nowMs);
