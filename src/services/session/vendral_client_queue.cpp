// The room-update queue (applied one state at a time, paced so the table can
// animate each difference), the room closing, and the reconnection grace.

#include "logic/game_log.h"
#include "logic/motion_timings.h"
#include "platform/clock.h"
#include "platform/release_on_worker.h"
#include "platform/socket/event_socket.h"
#include "platform/socket/json_peek.h"
#include "services/session/vendral_client.h"
#include "services/settings/game_speed.h"

#include <QDebug>

namespace {

constexpr qsizetype kQueueCap = 24;
constexpr qsizetype kBacklog = 16;
constexpr qint64 kSettleWaitMs = motion_timings::kPacingSettleMs;
constexpr qint64 kWaitStepMs = 50;

// Pacing delays, before the game speed: the table's motion has to fit in them.
constexpr int kBacklogOutsidePlayMs = motion_timings::kPacingBacklogOutsidePlayMs;
constexpr int kOutsidePlayMs = motion_timings::kPacingOutsidePlayMs;
constexpr int kBacklogQuietMs = motion_timings::kPacingBacklogQuietMs;
constexpr int kQuietMs = motion_timings::kPacingQuietMs;
constexpr int kBotSingleStepMs = motion_timings::kPacingBotSingleStepMs;
constexpr int kTurnPassedToHumanMs = motion_timings::kPacingTurnPassedToHumanMs;
constexpr int kBotStepMs = motion_timings::kPacingBotStepMs;
constexpr int kTurnPassedBotMs = motion_timings::kPacingTurnPassedBotMs;
constexpr int kPearlMarketRefreshMs = motion_timings::kPacingMarketRefreshMs;
constexpr int kDeckTakeBaseMs = motion_timings::kPacingDeckTakeBaseMs;
constexpr int kDeckTakePerCardMs = motion_timings::kPacingDeckTakePerCardMs;

constexpr qint64 kGraceMs = 60000;
constexpr qint64 kGraceTickMs = 1000;
constexpr int kGraceSeconds = 60;

int botCount(const RoomState& room)
{
    int n = 0;
    for (const auto& p : room.players)
        if (p && p->isBot)
            ++n;
    return n;
}

std::optional<QString> idOf(const PlayerPtr& p)
{
    if (!p)
        return std::nullopt;
    return p->id;
}

} // namespace

std::optional<QString> VendralClient::roomReaderPlayerId() const
{
    if (m_socket && !m_socket->id().isEmpty())
        return m_socket->id();
    return m_myPlayerId;
}

void VendralClient::handleRoomUpdate(const QJsonObject& payload)
{
    m_myPlayerId = roomReaderPlayerId();
    // A map that cannot be read throws here: nothing is queued, the room stays.
    queueRoomState(RoomState::fromMap(payload, m_myPlayerId));
}

void VendralClient::queueRoomState(RoomPtr next)
{
    m_roomQueue.append(std::move(next));
    if (m_roomQueue.size() > kQueueCap)
        skipToNewestState();
    // Behind, and the server goes on: the states waiting now can never all be shown in time.
    else if (m_behind)
        m_newerWhileBehind = true;
    processQueue();
}

void VendralClient::skipToNewestState()
{
    if (m_roomQueue.size() < 2)
        return;
    // A skipped state is never drawn, but the end of a game it reached is still told.
    RoomPtr last = m_roomQueue.first() == m_skippedFor ? m_skippedBefore : m_room;
    for (qsizetype i = 0; i + 1 < m_roomQueue.size(); ++i) {
        const RoomPtr& skipped = m_roomQueue.at(i);
        if (m_gameEnds.observe(last.get(), *skipped))
            m_gameFinished.add(skipped);
        last = skipped;
    }
    const RoomPtr newest = m_roomQueue.last();
    // The skipped states go off the UI thread (a full room is thousands of texts to free).
    for (qsizetype i = 0; i + 1 < m_roomQueue.size(); ++i)
        releaseOnWorker(std::exchange(m_roomQueue[i], nullptr));
    m_roomQueue = {newest};
    m_skippedBefore = last;
    m_skippedFor = newest;
}

int VendralClient::roomUpdatePhaseFact(QStringView list)
{
    const auto phase = jsonPeekString(list, 1, QLatin1StringView("phase"));
    if (!phase || *phase == QLatin1StringView("finished"))
        return 0;
    if (*phase == QLatin1StringView("lobby"))
        return kPlainPhaseNotFinished;
    return kPlainPhaseNotFinished | kPlainPhaseInPlay;
}

bool VendralClient::roomUpdateSuperseded(int earlierPhase, int laterPhase) const
{
    // Behind, every state that comes is queued behind the newest-but-one and the next turn of
    // the queue skips to the newest: of two that come back to back the earlier is never drawn.
    // The skip tells the end of a game a skipped state reached, judged against the state
    // before it and the game it belongs to: with the earlier in play and the later not
    // finished, leaving the earlier out changes no end told. A lobby state is always read: it
    // is what makes the room's next deal a new game.
    return roomUpdateMayWait(earlierPhase) && (laterPhase & kPlainPhaseNotFinished) != 0;
}

bool VendralClient::roomUpdateMayWait(int phase) const
{
    // Behind, a state is only looked at on the queue's next turn (which asks for it), and one
    // that comes before then makes it a skipped one: no need to read it before. A game's end
    // and a lobby are read at once, as the skip must see them.
    return !m_disposed && m_processingQueue && m_behind && (phase & kPlainPhaseInPlay) != 0;
}

bool VendralClient::roomUpdateSuperseded(QStringView earlier, QStringView later) const
{
    return roomUpdateSuperseded(roomUpdatePhaseFact(earlier), roomUpdatePhaseFact(later));
}

bool VendralClient::roomUpdateMayWait(QStringView list) const
{
    return roomUpdateMayWait(roomUpdatePhaseFact(list));
}

bool VendralClient::roomStateHeld() const
{
    return m_socket && m_socket->holding();
}

void VendralClient::readHeldRoomState()
{
    if (m_socket)
        m_socket->releaseHeld();
}

int VendralClient::queuedRoomCount() const
{
    // A state read on the socket's worker stands where it would stand had it been read here.
    const bool onWorker = m_socket && m_socket->readingOnWorker();
    return static_cast<int>(m_roomQueue.size()) + (roomStateHeld() ? 1 : 0) + (onWorker ? 1 : 0);
}

QCoro::Task<> VendralClient::processQueue()
{
    if (m_processingQueue)
        co_return;
    m_processingQueue = true;
    QPointer<VendralClient> self(this);
    // The next state is on its way from the socket's worker: the queue is still behind (or
    // not) when it comes, and it starts the queue again.
    bool nextOnWorker = false;
    for (;;) {
        readHeldRoomState();
        if (!self)
            co_return;
        if (m_roomQueue.isEmpty()) {
            nextOnWorker = m_socket && m_socket->readingOnWorker();
            break;
        }
        const bool jumped = std::exchange(m_newerWhileBehind, false);
        if (jumped)
            skipToNewestState();
        const RoomPtr next = m_roomQueue.takeFirst();
        const RoomPtr prev = m_room;
        m_roomJumpedTo = jumped || next == m_skippedFor;
        // The state the game's end is told against: the last one skipped before this one.
        const RoomPtr edgeFrom = next == m_skippedFor ? m_skippedBefore : prev;
        m_skippedFor.reset();
        m_skippedBefore.reset();
        m_room = next;
        m_logDifference = roomLogDifference(prev, next);
        const RoomLogDifferencePtr difference = m_logDifference;
        m_errorMessage.reset();
        // A peek asked for in another room is never answered in this one.
        if (!prev || prev->roomCode != next->roomCode)
            m_peekPending = false;

        if (m_gameEnds.observe(edgeFrom.get(), *next))
            m_gameFinished.add(next);

        GameSpeed::setRoomSpeedActive(true);
        GameSpeed::setRoom(GameSpeed::snap(next->speedFactor));

        if (infoIs(QStringLiteral("addingBot")) && m_expectedBotCount &&
            botCount(*next) >= *m_expectedBotCount) {
            m_infoMessage.reset();
            m_expectedBotCount.reset();
        }
        if (infoIs(QStringLiteral("lobbyGuidance")) && next->players.size() >= 2)
            m_infoMessage.reset();

        notify();
        if (!self)
            co_return;

        co_await waitForAnimationOrBacklog(kSettleWaitMs);
        if (!self)
            co_return;
        const bool backlog = queuedRoomCount() >= kBacklog;
        // Once the backlog is reached the queue is behind until it has run dry: the states
        // waiting then are still shown one by one, but one that comes while it is behind
        // makes it go to the newest (see waitForAnimationOrBacklog).
        m_behind = m_behind || backlog;
        co_await waitForAnimationOrBacklog(pacingDelayMs(prev, next, difference->entries, backlog),
                                           /*endForNewer=*/true);
        if (!self)
            co_return;
    }
    if (!nextOnWorker) {
        m_behind = false;
        m_newerWhileBehind = false;
    }
    m_processingQueue = false;
}

QCoro::Task<> VendralClient::waitForAnimationOrBacklog(qint64 durationMs, bool endForNewer)
{
    QPointer<VendralClient> self(this);
    Clock* clock = m_clock;
    qint64 remaining = GameSpeed::scaledMs(durationMs);
    // A state the socket holds back came while behind as much as one read.
    while (remaining > 0 && queuedRoomCount() < kBacklog &&
           !(endForNewer && (m_newerWhileBehind || roomStateHeld()))) {
        const qint64 step = remaining < kWaitStepMs ? remaining : kWaitStepMs;
        co_await clock->sleep(step, this);
        if (!self)
            co_return;
        remaining -= step;
    }
}

int VendralClient::pacingDelayMs(const RoomPtr& prev, const RoomPtr& next, bool backlog)
{
    return pacingDelayMs(prev, next, newLogEntries(prev, next, nullptr), backlog);
}

int VendralClient::pacingDelayMs(const RoomPtr& prev, const RoomPtr& next, const GameLog& fresh, bool backlog)
{
    const QString playing = QStringLiteral("playing");
    if (!prev || prev->phase != playing || next->phase != playing)
        return backlog ? kBacklogOutsidePlayMs : kOutsidePlayMs;

    const PlayerPtr a = prev->activeTurnPlayer();
    const PlayerPtr b = next->activeTurnPlayer();
    const bool turnChanged = idOf(a) != idOf(b);
    const int prevActions = prev->turn ? prev->turn->actionsLeft : 0;
    const int nextActions = next->turn ? next->turn->actionsLeft : 0;
    const bool consumed = !turnChanged && a && b &&
                          (nextActions < prevActions || b->handCount > a->handCount ||
                           b->portal.size() > a->portal.size() || b->activated.size() > a->activated.size());
    const bool singleBotStep = consumed && a->isBot && a->id == b->id && prevActions - nextActions == 1;

    int deckTakes = 0;
    bool refreshed = false;
    for (const auto& entry : fresh) {
        if (!entry)
            continue;
        if (entry->key == QLatin1String("logActionTakeDeck"))
            ++deckTakes;
        if (entry->key == QLatin1String("logActionRefreshPearls"))
            refreshed = true;
    }
    const bool tookDeck = deckTakes > 0;

    if (backlog && !consumed && !turnChanged && !tookDeck && !refreshed)
        return kBacklogQuietMs;

    if (a && a->isBot) {
        if (turnChanged)
            return kTurnPassedBotMs;
        if (refreshed)
            return kPearlMarketRefreshMs;
        if (consumed || tookDeck) {
            if (tookDeck)
                return kDeckTakeBaseMs + kDeckTakePerCardMs * std::max(1, deckTakes);
            if (singleBotStep)
                return kBotSingleStepMs;
            return kBotStepMs;
        }
        return kQuietMs;
    }
    if (b && b->isBot && turnChanged)
        return kTurnPassedBotMs;
    if (refreshed)
        return kPearlMarketRefreshMs;
    if (turnChanged)
        return kTurnPassedToHumanMs;
    return kQuietMs;
}

void VendralClient::dropRoom()
{
    // A state read before the room went goes with it, as it would had it not waited unread
    // (or been read on the socket's worker).
    if (m_socket)
        m_socket->releaseHeld(/*here=*/true);
    m_isReconnecting = false;
    stopReconnectCountdown();
    m_roomQueue.clear();
    m_room.reset();
    m_peekPending = false;
    GameSpeed::setRoomSpeedActive(false);
}

void VendralClient::handleRoomClosed()
{
    dropRoom();
    m_infoMessage = text(QStringLiteral("roomClosed"));
    m_errorMessage.reset();
    notify();
}

void VendralClient::startReconnectCountdown()
{
    if (!m_reconnectDeadline)
        m_reconnectDeadline = m_clock->nowMs() + kGraceMs;
    updateReconnectSeconds();
    // Giving up inside that update leaves nothing to count down.
    if (!m_reconnectDeadline || m_reconnectTimer)
        return;
    m_reconnectTimer = new ClockTimer(*m_clock, this);
    m_reconnectTimer->setSingleShot(false);
    m_reconnectTimer->setInterval(kGraceTickMs);
    QObject::connect(m_reconnectTimer, &ClockTimer::timeout, this, [this] {
        if (updateReconnectSeconds())
            notify();
    });
    m_reconnectTimer->start();
}

bool VendralClient::updateReconnectSeconds()
{
    if (!m_reconnectDeadline) {
        m_reconnectSecondsLeft = kGraceSeconds;
        return true;
    }
    // Whole seconds left, the fraction dropped toward zero, plus one. The time is
    // read as at the end of the current millisecond, as a tick is always seen
    // just after its instant: 60 at the drop, 59 a second later, 1 on the 59th
    // and the 60th tick, 0 (given up) on the 61st.
    const qint64 left = *m_reconnectDeadline - m_clock->nowMs() - 1;
    const int seconds = std::clamp<qint64>(left / 1000 + 1, 0, kGraceSeconds);
    if (seconds == 0) {
        expireReconnectGrace();
        return true;
    }
    if (seconds == m_reconnectSecondsLeft)
        return false;
    m_reconnectSecondsLeft = seconds;
    return true;
}

void VendralClient::stopReconnectCountdown()
{
    if (m_reconnectTimer) {
        m_reconnectTimer->stop();
        // It may be its own tick that stops it.
        m_reconnectTimer->deleteLater();
        m_reconnectTimer = nullptr;
    }
    m_reconnectDeadline.reset();
    m_reconnectSecondsLeft = kGraceSeconds;
}

void VendralClient::expireReconnectGrace()
{
    m_isConnecting = false;
    dropRoom();
    m_myPlayerId.reset();
    if (m_socket)
        m_socket->disconnect();
    m_infoMessage = text(QStringLiteral("reconnectTimedOut"));
    m_errorMessage = text(QStringLiteral("leftDueToTimeout"));
    notify();
}
