/*
 * Implements the page's display and back-request rules as plain functions over a RoomState, with
 * two helpers that test a seat for a connected human and count the human seats. The leave
 * questions are settled in a fixed order: an open drawer, no room, the lobby and watching come
 * first, and gameQuestion then decides between ending and leaving a running or finished game. Each
 * loop over room.players checks a seat for null before reading it.
 */
#include "app/page_rules.h"

#include "l10n/app_localizations.h"
#include "logic/turn_obligations.h"
#include "models/server_text.h"

#include <algorithm>
#include <limits>

namespace {
bool isHumanConnected(const PlayerPtr& seat)
{
    // A seat counts only when it exists, is not a bot and is connected; a human who dropped does
    // not count.
    return seat && !seat->isBot && seat->connected;
}

int humanSeats(const RoomState& room)
{
    // Counts humans whether connected or not, so a player who dropped still makes the game
    // multiplayer.
    return int(std::count_if(room.players.begin(), room.players.end(),
                             [](const PlayerPtr& seat) { return seat && !seat->isBot; }));
}
} // namespace

bool spectatorRoomAbandoned(const RoomState& room)
{
    // A player's own view, and any lobby, never count as abandoned.
    if (!room.isSpectator || room.inLobby())
        return false;
    // With no seats at all none_of is true, so an empty running room reads as abandoned.
    return std::none_of(room.players.begin(), room.players.end(), isHumanConnected);
}

QStringList voicePeerIds(const RoomState& room)
{
    QStringList ids;
    for (const PlayerPtr& seat : room.players)
        if (isHumanConnected(seat))
            ids << seat->id;
    return ids;
}

bool hasRedrawAbility(const PlayerState& seat)
{
    return hasActivatedBlue(seat, QStringLiteral("redrawAfterTurn")) ||
           hasActivatedBlue(seat, QStringLiteral("redrawAllAtTurnEnd"));
}

bool chatVisible(bool endDrawerOpen, const QString& phase, int drawerTab)
{
    // Example: open drawer in phase "game" on tab 1 gives false; the same in phase "lobby" gives
    // true whatever the tab.
    return endDrawerOpen && (phase == QLatin1String("lobby") || drawerTab == 0);
}

int unreadChatCount(int unreadLines, int chatLength, bool visible)
{
    if (visible)
        return 0;
    // Example: 150 unread lines in a chat of 40 give 40; 150 unread in a chat of 200 give 150,
    // held to 99; a negative count becomes 0.
    return std::clamp(std::min(unreadLines, chatLength), 0, 99);
}

std::optional<QString> playerChoosingMessage(const RoomState& room, const std::optional<QString>& myPlayerId)
{
    if (room.isFinished() || room.inLobby())
        return std::nullopt;
    const PlayerPtr turnPlayer = room.activeTurnPlayer();
    // No veil without a turn player, on a bot's turn or on the local player's own turn.
    if (!turnPlayer || turnPlayer->isBot || (myPlayerId && turnPlayer->id == *myPlayerId))
        return std::nullopt;
    const TurnState& turn = *room.turn;
    // An isolated run, as every name in a sentence: one written right to left cannot carry
    // the words after it along.
    const QString n = isolatedRun(turnPlayer->name);
    // Tested before the redraw case, so a player both over the limit and holding a redraw is shown
    // discarding. Example: 0 actions left, 9 cards, limit 8 gives the discard message.
    const bool overLimit = turn.actionsLeft == 0 && turnPlayer->handCount > turnPlayer->handLimit;
    if (overLimit)
        return tr4(n + QStringLiteral(" 님이 버릴 패를 고르는 중입니다."),
                   n + QStringLiteral(" is choosing cards to discard."),
                   n + QStringLiteral("が捨てるカードを選んでいます。"),
                   n + QStringLiteral("正在选择要弃掉的手牌。"));
    // Only with no actions left, at least one card, no redraw used this turn and an activated
    // redraw character.
    const bool redraw = turn.actionsLeft == 0 && turnPlayer->handCount >= 1 &&
                        !turnPlayer->usedRedrawThisTurn && hasRedrawAbility(*turnPlayer);
    if (redraw)
        return tr4(n + QStringLiteral(" 님이 교체할 패를 고르는 중입니다."),
                   n + QStringLiteral(" is choosing cards to replace."),
                   n + QStringLiteral("が入れ替えるカードを選んでいます。"),
                   n + QStringLiteral("正在选择要替换的手牌。"));
    // Any other pending portal choice or card gives the generic choosing message; otherwise there
    // is no veil.
    if (turn.pendingPortalChoice || turn.pendingPortalCard)
        return tr4(n + QStringLiteral(" 님이 선택 중..."), n + QStringLiteral(" is choosing..."),
                   n + QStringLiteral("が選択中..."), n + QStringLiteral("正在选择..."));
    return std::nullopt;
}

bool showSpectatorBanner(const RoomState& room)
{
    return room.isSpectator && !room.inLobby();
}

bool showChallengeBanner(const RoomState& room)
{
    // Only the host, playing rather than watching, in a running game.
    if (room.isSpectator || !room.inGame() || !room.myPlayerId || *room.myPlayerId != room.hostId)
        return false;
    // And only with at least one spectator and at least one bot seat.
    if (room.spectatorCount <= 0)
        return false;
    return std::any_of(room.players.begin(), room.players.end(),
                       [](const PlayerPtr& seat) { return seat && seat->isBot; });
}

bool awaitingMultiplayerResult(const RoomState& room, bool resultShown)
{
    // Example: a finished game with two human seats whose result was shown gives true; one human
    // with bots gives false.
    return !room.isSpectator && room.isFinished() && resultShown && humanSeats(room) > 1;
}

LeaveAction actionOnConfirm(LeaveQuestion question)
{
    switch (question) {
    case LeaveQuestion::ExitApp:
        return LeaveAction::CloseApp;
    case LeaveQuestion::LeaveLobby:
    case LeaveQuestion::StopWatching:
    case LeaveQuestion::LeaveRunning:
        return LeaveAction::LeaveRoom;
    case LeaveQuestion::EndGameHost:
    case LeaveQuestion::EndGameFinished:
        return LeaveAction::ReturnToLobby;
    // These send nothing: the drawer closes without a confirmation.
    case LeaveQuestion::None:
    case LeaveQuestion::CloseDrawer:
        break;
    }
    return LeaveAction::Nothing;
}

namespace {
LeaveQuestion gameQuestion(const RoomState& room, const std::optional<QString>& myPlayerId, bool resultShown)
{
    // Tested first, so while a multiplayer result is up even the host is asked nothing.
    if (awaitingMultiplayerResult(room, resultShown))
        return LeaveQuestion::None;
    // A missing own id never counts as the host.
    const bool host = myPlayerId && room.hostId == *myPlayerId;
    if (host)
        return LeaveQuestion::EndGameHost;
    if (room.isFinished())
        return LeaveQuestion::EndGameFinished;
    return LeaveQuestion::LeaveRunning;
}
} // namespace

LeaveQuestion backRequestQuestion(bool endDrawerOpen, const RoomState* room,
                                  const std::optional<QString>& myPlayerId, bool resultShown)
{
    // The open drawer wins over everything. Example: a spectator in the lobby gets LeaveLobby
    // here, while leaveRoomQuestion, which tests watching first, gives StopWatching.
    if (endDrawerOpen)
        return LeaveQuestion::CloseDrawer;
    if (!room)
        return LeaveQuestion::ExitApp;
    if (room->inLobby())
        return LeaveQuestion::LeaveLobby;
    if (room->isSpectator)
        return LeaveQuestion::StopWatching;
    return gameQuestion(*room, myPlayerId, resultShown);
}

bool escapeKeyAsks(LeaveQuestion question)
{
    return question != LeaveQuestion::EndGameHost && question != LeaveQuestion::LeaveRunning;
}

LeaveQuestion leaveRoomQuestion(const RoomState* room, const std::optional<QString>& myPlayerId,
                                bool resultShown)
{
    // Without a room the leave button asks nothing, where a back request asks to exit the
    // application.
    if (!room)
        return LeaveQuestion::None;
    if (room->isSpectator)
        return LeaveQuestion::StopWatching;
    if (room->inLobby())
        return LeaveQuestion::LeaveLobby;
    return gameQuestion(*room, myPlayerId, resultShown);
}

PlayerPtr tableLocalSeat(const RoomState& room)
{
    // For a player, currentPlayer gives the own seat, which may be null.
    if (!room.isSpectator)
        return room.currentPlayer();
    for (const PlayerPtr& seat : room.players)
        if (seat && seat->id == room.hostId)
            return seat;
    return room.players.isEmpty() ? nullptr : room.players.first();
}

bool tableNoTurnTimer(const RoomState& room)
{
    // Example: two humans with a human on turn give false and the timer shows; two humans with a
    // bot on turn give true; no turn player gives false.
    if (humanSeats(room) <= 1 || room.isSpectator)
        return true;
    const PlayerPtr turnPlayer = room.activeTurnPlayer();
    return turnPlayer && turnPlayer->isBot;
}

bool roomsPollShouldFetch(bool signedIn, const RoomState* room)
{
    if (!signedIn)
        return false;
    if (!room)
        return true;
    // Inside a game, or watching any room, the public rooms are not fetched.
    return room->inLobby() && !room->isSpectator;
}

SpectatorNotice gatherSpectatorNotice(const std::optional<SpectatorNotice>& shown, const QString& name,
                                      qint64 nowMs)
{
    // A new run with count 1 starts when nothing is shown, the last notice is at least 1500 ms
    // old, or the clock went backwards. Example: shown at 1000 with count 2, another at 2000 gives
    // count 3 at 2000, and one at 2600 gathers again because each notice restarts the window.
    if (!shown || nowMs - shown->lastAtMs >= kSpectatorNoticeReadMs || nowMs < shown->lastAtMs)
        return SpectatorNotice{name, 1, nowMs};
    return SpectatorNotice{
        name, shown->count < std::numeric_limits<int>::max() ? shown->count + 1 : shown->count, nowMs};
}
