/*
 * Drives the player's side of a turn. refresh reads the client's room, follows it through
 * RoomDialogs, and decides from it which obligation prompts, effect popups, final-round notice and
 * game result to open. Each dialog runs as a detached coroutine, mostly started from a zero-delay
 * timer and opened through RoomDialogs::open so that it closes with its room. When it resumes, it
 * checks a Ticket, so an answer for a room already left sends nothing. m_busy marks an activation
 * or end-of-turn resolution in progress; prompts are held and popups wait until endBusy. m_sent
 * records each answer sent with its situation and predicted request number, so a prompt is not
 * reopened, and a refusal of that request forgets it.
 */
#include "app/turn_flow/turn_flow.h"

#include "logic/activation_payment.h"
#include "services/session/vendral_client.h"
#include "widgets/dialogs/activation_dialog.h"
#include "widgets/dialogs/activation_success_dialog.h"
#include "widgets/dialogs/final_round_notice.h"
#include "widgets/dialogs/game_result_dialog.h"
#include "widgets/dialogs/hand_dialogs.h"
#include "widgets/dialogs/opponent_target_dialogs.h"
#include "widgets/dialogs/portal_swap_dialogs.h"

#include <QDebug>
#include <QTimer>

using namespace turn_flow;

namespace {

// Lets a started task run on by itself; its own steps check what still exists.
template <class T> void runDetached(QCoro::Task<T> task, QObject* context)
{
    // The empty continuation only keeps the task running, tied to context; its result is
    // discarded.
    QCoro::connect(std::move(task), context, [] {});
}

} // namespace

// A RoomDialogs given in the hooks is shared as is. Otherwise the flow makes its own, as a child
// of the flow.
TurnFlow::TurnFlow(VendralClient* client, QWidget* context, TurnFlowHooks hooks, QObject* parent)
    : QObject(parent), m_client(client), m_context(context), m_hooks(std::move(hooks)),
      m_dialogs(m_hooks.roomDialogs ? m_hooks.roomDialogs : new RoomDialogs(context, this))
{
    // Every later answer is checked against this generation until forgetRoom takes a new one.
    m_room = m_dialogs->ticket();
    if (m_client) {
        // Refusals before the flow existed answered nothing it sent.
        m_refusalsSeen = m_client->refusalCount();
        m_client->gameFinishedStream().listen(this, [this](const RoomPtr& room) { presentGameResult(room); });
    }
}

TurnFlow::~TurnFlow() = default;

// ---- the refresh ----

void TurnFlow::refresh()
{
    if (!m_client) {
        return;
    }
    const RoomPtr room = m_client->room();
    const std::optional<QString> phase = room ? std::optional<QString>(room->phase) : std::nullopt;

    // The page follows first when it shares its record; alone, the flow closes its own.
    if (m_dialogs) {
        // Following a different room raises the generation, which makes m_room stale and runs
        // forgetRoom just below. Refreshing in the same room changes neither.
        m_dialogs->follow(room.get());
    }
    if (!stillCurrent(m_room)) {
        forgetRoom();
    }

    // Phase edges: a new game may show a new result and a new final-round notice.
    if (room && m_lastPhase == QStringLiteral("lobby") && room->inGame()) {
        m_resultShown = false;
        m_finalRoundSeen = false;
    }
    // Returning from finished to the lobby allows the next game's result to show.
    if (room && room->inLobby() && m_lastPhase == QStringLiteral("finished")) {
        m_resultShown = false;
    }

    // The order matters. The turn key goes first, so flags of a finished turn are cleared before
    // prompts are picked. Refusals are forgotten before evaluatePrompts consults alreadySent.
    updateTurnKey(room.get());
    forgetRefusedAnswers();
    scheduleAutoEnd(room);

    // Without a hook, the activation popups are on.
    const bool popupSetting = m_hooks.showActivationPopup ? m_hooks.showActivationPopup() : true;
    m_popups = enqueuePopups(std::move(m_popups), room.get(), m_lastPhase, popupSetting);

    const bool pendingFinal = room && room->turn->pendingFinalRound;
    // The notice opens on the refresh where pendingFinalRound turns true. m_finalRoundSeen then
    // copies the flag, so it turning false re-arms the notice.
    if (room && room->inGame() && pendingFinal && !m_finalRoundSeen) {
        showFinalRoundNotice(finalRoundNotice(*room, m_client->myPlayerId()));
    }
    m_finalRoundSeen = pendingFinal;

    evaluatePrompts(room);

    // Stored only after every step above has compared against the previous phase.
    m_lastPhase = phase;
    // Popups go last, so prompts flagged in this refresh can hold them back.
    flushPopups();
}

void TurnFlow::updateTurnKey(const RoomState* room)
{
    // The first key after forgetRoom, when m_turnKey is empty, clears nothing.
    const QString key = turnKey(room);
    if (!m_turnKey.isEmpty() && key != m_turnKey) {
        // The turn moved on: these prompts no longer block anything, even with a dialog
        // still open (that dialog is still answered, and its prompt not scheduled twice).
        m_flags.redraw = false;
        // The hand-limit flag is left set. Only a room showing the hand within its limit, or a
        // refused discard, releases it.
        m_flags.redrawAll = false;
        m_flags.portalPlacement = false;
        m_autoEndKey.clear();
    }
    m_turnKey = key;
}

void TurnFlow::scheduleAutoEnd(const RoomPtr& room)
{
    if (!room || !room->inGame()) {
        m_autoEndKey.clear();
        return;
    }
    const PlayerPtr me = room->currentPlayer();
    // Only the current player, with zero actions left and nothing to resolve, ends the turn
    // automatically.
    if (!me || !me->isCurrentTurn || room->turn->actionsLeft != 0 || needsEndOfTurnResolution(*me, *room)) {
        return;
    }
    const QString key = autoEndKey(*room);
    // Refreshes of the same situation schedule no second end.
    if (m_autoEndKey == key) {
        return;
    }
    m_autoEndKey = key;
    // Deferred past the current event and then checked again against the live room, since the room
    // may have changed in between.
    QTimer::singleShot(0, this, [this] {
        const RoomPtr now = m_client ? m_client->room() : RoomPtr();
        const PlayerPtr me = now ? now->currentPlayer() : PlayerPtr();
        if (!me || !me->isCurrentTurn || now->turn->actionsLeft >= 1 || needsEndOfTurnResolution(*me, *now)) {
            return;
        }
        // Recorded before sending, so that alreadySent and a refusal can match this end.
        remember(TurnObligation::EndTurn, *now);
        m_client->endTurn();
    });
}

void TurnFlow::evaluatePrompts(const RoomPtr& room)
{
    // Runs even without a room or while busy, so a released hand limit is cleared at once.
    if (m_flags.handLimit && room && releasesHandLimitFlag(*room)) {
        m_flags.handLimit = false;
        emit changed();
    }
    if (!room) {
        return;
    }
    if (m_busy) {
        // Nothing opens above an activation or a resolution; the prompts are tested again
        // when it ends.
        m_promptsHeld = true;
        return;
    }
    bool scheduled = false;
    for (TurnObligation prompt : duePrompts(*room, m_flags, m_swapDeclinedKey)) {
        // Skips prompts already open and prompts whose answer for this same situation was sent, so
        // a refresh during a dialog schedules no second one.
        if (m_promptOpen[prompt] || alreadySent(prompt, *room)) {
            continue;
        }
        // The flag and the open mark are set before the timer fires. A second refresh in the same
        // frame then skips this prompt, and popups see it as blocking.
        m_flags[prompt] = true;
        m_promptOpen[prompt] = true;
        scheduled = true;
        const RoomDialogs::Ticket ticket = m_room;
        // The room of this refresh is captured as the situation the prompt answers.
        QTimer::singleShot(0, this, [this, prompt, room, ticket] {
            // A room left before the frame ended asks nothing any more.
            if (stillCurrent(ticket)) {
                runDetached(runPrompt(prompt, room), this);
            }
        });
    }
    if (scheduled) {
        emit changed();
    }
}

// ---- what was sent ----

// A refusal of an obligation's request is the server's reply to it: without it the same
// room would leave the turn with nothing to open. A refusal of anything else (a take from
// the market, a chat line) says nothing about an answer still on its way, which must not
// be asked for again. The automatic end keeps its own once-per-turn key, so a refused end
// is not sent again by itself.
void TurnFlow::forgetRefusedAnswers()
{
    const quint64 refusals = m_client->refusalCount();
    // Nothing refused since the last look leaves m_sent as it is.
    if (refusals == m_refusalsSeen) {
        return;
    }
    m_refusalsSeen = refusals;
    const quint64 refused = m_client->refusedRequest();
    bool discardRefused = false;
    for (auto it = m_sent.begin(); it != m_sent.end();) {
        // Matches the request number remember predicted, which is the client's count plus one at
        // sending.
        if (it->request != refused) {
            ++it;
            continue;
        }
        // A refused discard releases the hand-limit flag, but only while no discard dialog is
        // open; a later refresh may then ask again.
        discardRefused = discardRefused || it.key() == int(TurnObligation::HandLimit);
        it = m_sent.erase(it);
    }
    if (discardRefused && m_flags.handLimit && !m_promptOpen[TurnObligation::HandLimit]) {
        m_flags.handLimit = false;
        emit changed();
    }
}

void TurnFlow::forgetRoom()
{
    // Resets all state kept per room. The new ticket makes every task still waiting on the old
    // room return without touching the flow.
    m_room = m_dialogs ? m_dialogs->ticket() : RoomDialogs::Ticket{};
    m_flags = {};
    m_promptOpen = {};
    m_swapDeclinedKey.reset();
    m_turnKey.clear();
    m_autoEndKey.clear();
    m_lastPhase.reset();
    m_sent.clear();
    m_busy = false;
    m_promptsHeld = false;
    m_popups = {};
    m_popupShowing = false;
    m_finalRoundSeen = false;
    m_twelveOpen = false;
    m_resultShown = false;
    emit changed();
}

bool TurnFlow::alreadySent(TurnObligation obligation, const RoomState& room) const
{
    const auto it = m_sent.constFind(int(obligation));
    // A sent answer blocks only the same situation signature. An answer given in an earlier,
    // different situation does not keep the prompt closed.
    return it != m_sent.constEnd() && it->situation == obligationSignature(obligation, room);
}

void TurnFlow::remember(TurnObligation obligation, const RoomState& room)
{
    // The request number is guessed as the next one the client will use, so this must run right
    // before the client sends. Without a client it is 0.
    m_sent.insert(int(obligation), SentAnswer{obligationSignature(obligation, room),
                                              m_client ? m_client->requestCount() + 1 : 0});
}

// ---- the prompts ----

QCoro::Task<> TurnFlow::runPrompt(TurnObligation prompt, RoomPtr room)
{
    QPointer<TurnFlow> self(this);
    const RoomDialogs::Ticket ticket = m_room;
    auto task = settle(prompt, room);
    // A discard keeps the hand-limit flag until a room shows the hand within its limit.
    const bool keepFlag = co_await task;
    // A room left meanwhile took the flags with it.
    if (!self || !stillCurrent(ticket)) {
        co_return;
    }
    // Cleared only in the current room; for a room that was left, forgetRoom already reset both.
    m_promptOpen[prompt] = false;
    // Only a sent discard returns true. Its flag then stays until a room shows the hand within its
    // limit.
    if (!keepFlag) {
        m_flags[prompt] = false;
    }
    emit changed();
    // Popups queued behind the prompt may show now.
    flushPopups();
}

// The one answer to each obligation, whether its prompt opened by itself or the table's
// end-of-turn card asked for it.
QCoro::Task<bool> TurnFlow::settle(TurnObligation obligation, RoomPtr room)
{
    QPointer<TurnFlow> self(this);
    const RoomDialogs::Ticket ticket = m_room;
    // An answer counts only while the flow and the room it was asked for are still there.
    const auto answered = [self, ticket] { return self && self->stillCurrent(ticket); };
    // Ending the turn needs no dialog, so it is sent at once.
    if (obligation == TurnObligation::EndTurn) {
        remember(TurnObligation::EndTurn, *room);
        m_client->endTurn();
        co_return false;
    }
    const PlayerPtr me = room->currentPlayer();
    // Without a window to open over, or without a current player, nothing is sent.
    if (!m_context || !me) {
        co_return false;
    }
    switch (obligation) {
    case TurnObligation::HandLimit: {
        auto task = m_dialogs->open([&] { return showHandLimitDiscardDialog(m_context, me); });
        const std::optional<QList<int>> ids = co_await task;
        // A cancelled or empty selection sends nothing. runPrompt then clears the flag, so a later
        // refresh can ask again.
        if (!answered() || !ids || ids->isEmpty()) {
            co_return false;
        }
        remember(TurnObligation::HandLimit, *room);
        m_client->discardHand(*ids);
        co_return true;
    }
    case TurnObligation::RedrawAll: {
        auto task = m_dialogs->open([&] { return showRedrawAllConfirmDialog(m_context); });
        const std::optional<bool> answer = co_await task;
        if (!answered()) {
            co_return false;
        }
        remember(TurnObligation::RedrawAll, *room);
        // A dialog closed without an answer is sent as false.
        m_client->confirmRedrawAll(answer.value_or(false));
        co_return false;
    }
    case TurnObligation::Redraw: {
        auto task = m_dialogs->open([&] { return showGrimReaperRedrawDialog(m_context, me); });
        const std::optional<QList<int>> ids = co_await task;
        if (!answered()) {
            co_return false;
        }
        remember(TurnObligation::Redraw, *room);
        // Choosing no cards ends the turn instead, recorded under both obligations.
        if (ids && !ids->isEmpty()) {
            m_client->redrawHand(*ids);
        } else {
            remember(TurnObligation::EndTurn, *room);
            m_client->endTurn();
        }
        co_return false;
    }
    case TurnObligation::PortalPlacement: {
        const QList<PlayerPtr> candidates = placementCandidates(*room);
        // With nobody to place the portal card with, the placement is recorded as done and the
        // turn ends.
        if (candidates.isEmpty()) {
            remember(TurnObligation::PortalPlacement, *room);
            remember(TurnObligation::EndTurn, *room);
            m_client->endTurn();
            co_return false;
        }
        auto task = m_dialogs->open([&] {
            return showGivePortalPlacementDialog(m_context, candidates, room->marketCharacters,
                                                 room->turn->pendingPortalCard);
        });
        const std::optional<PortalPlacementChoice> choice = co_await task;
        if (!answered()) {
            co_return false;
        }
        // A choice without a player sends nothing, and the prompt may open again later.
        if (choice && !choice->playerId.isEmpty()) {
            remember(TurnObligation::PortalPlacement, *room);
            m_client->selectPortalOpponent(choice->playerId, choice->index, choice->source);
        }
        co_return false;
    }
    case TurnObligation::Swap: {
        auto task =
            m_dialogs->open([&] { return showMadHatterSwapDialog(m_context, me, room->marketCharacters); });
        const std::optional<PortalSwapChoice> choice = co_await task;
        if (!answered()) {
            co_return false;
        }
        if (choice) {
            remember(TurnObligation::Swap, *room);
            m_client->swapPortal(choice->portalIndex, choice->displayIndex);
        } else {
            // Declining keeps the swap's key, which duePrompts receives, so the same swap is not
            // offered again.
            m_swapDeclinedKey = swapKey(*room);
        }
        co_return false;
    }
    case TurnObligation::EndTurn:
        break;
    }
    co_return false;
}

// ---- activation ----

void TurnFlow::activate(int portalIndex, std::optional<QString> targetPlayerId)
{
    // Only one dialog of the turn at a time: an activation never opens over a prompt or another
    // activation.
    if (m_busy || m_promptOpen.any()) {
        qDebug() << "TurnFlow: activation ignored while another dialog of the turn is open";
        return;
    }
    runDetached(runActivation(portalIndex, std::move(targetPlayerId)), this);
}

QCoro::Task<> TurnFlow::runActivation(int portalIndex, std::optional<QString> targetPlayerId)
{
    QPointer<TurnFlow> self(this);
    QPointer<VendralClient> client = m_client;
    const RoomPtr room = client ? client->room() : RoomPtr();
    const PlayerPtr me = room ? room->currentPlayer() : PlayerPtr();
    const CharacterPtr card = me ? activationCard(*room, portalIndex, targetPlayerId) : CharacterPtr();
    if (!card || !m_context) {
        co_return;
    }
    const RoomDialogs::Ticket ticket = m_room;
    // The payment is sent even when the flow went meanwhile, but never into another room.
    const auto inRoom = [self, ticket, client, room] {
        if (self) {
            return self->stillCurrent(ticket);
        }
        // Once the flow is gone, the check falls back to comparing the client's room code with the
        // activation's.
        return client && client->room() && client->room()->roomCode == room->roomCode;
    };
    // A room left meanwhile took the busy state with it.
    const auto endIfCurrent = [self, ticket] {
        if (self && self->stillCurrent(ticket)) {
            self->endBusy();
        }
    };
    // Holds prompts and popups until endBusy.
    m_busy = true;
    emit changed();

    auto paymentTask = m_dialogs->open([&] { return showActivationDialog(m_context, card, me, room); });
    const std::optional<ActivationPaymentPtr> payment = co_await paymentTask;
    // A cancelled or null payment, or a room already left, ends the activation here.
    if (!payment || !*payment || !inRoom()) {
        endIfCurrent();
        co_return;
    }
    // The payment's own target; a target dialog below replaces it with its choice.
    std::optional<QJsonObject> target = (*payment)->redTarget;
    const TargetDialog dialog = targetDialogFor(*card, *room);
    if (dialog != TargetDialog::None && (!self || !m_context || !m_dialogs)) {
        co_return;
    }
    switch (dialog) {
    case TargetDialog::None:
        break;
    case TargetDialog::Discard: {
        auto task = m_dialogs->open(
            [&] { return showDiscardPortalCharacterDialog(m_context, discardCandidates(*room)); });
        const std::optional<PortalDiscardChoice> choice = co_await task;
        if (!self) {
            co_return;
        }
        if (!choice || !inRoom()) {
            endIfCurrent();
            co_return;
        }
        target = discardTarget(*choice);
        break;
    }
    case TargetDialog::GiveToPortal: {
        auto task = m_dialogs->open([&] {
            return showGivePortalPlacementDialog(m_context, placementCandidates(*room),
                                                 room->marketCharacters);
        });
        const std::optional<PortalPlacementChoice> choice = co_await task;
        if (!self) {
            co_return;
        }
        if (!choice || !inRoom()) {
            endIfCurrent();
            co_return;
        }
        target = giveToPortalTarget(*choice);
        break;
    }
    case TargetDialog::Steal: {
        // The server reveals the chosen opponent's hand to this client only while the
        // dialog tells it whom it shows; the dialog follows the live room meanwhile.
        // Nothing goes to a room that was left, its closing included.
        const QString roomCode = room->roomCode;
        // The peek target is set or cleared only while the client is still in the activation's
        // room.
        const auto sameRoom = [client, roomCode] {
            return client && client->room() && client->room()->roomCode == roomCode;
        };
        std::function<void(const std::optional<QString>&)> onSelect =
            [client, sameRoom](const std::optional<QString>& id) {
                if (sameRoom()) {
                    client->setMindWitchPeekTarget(id);
                }
            };
        std::function<void()> onClose = [client, sameRoom] {
            if (sameRoom()) {
                client->clearMindWitchPeekTarget();
            }
        };
        StealDialogHandle onOpened = [client, room](StealOpponentPearlDialog* dialog) {
            if (!client) {
                return;
            }
            // Each client change refeeds the dialog from the live room, or from the captured room
            // while there is none. The connection ends with the dialog.
            QObject::connect(client.data(), &VendralClient::changed, dialog, [client, room, dialog] {
                const RoomPtr live = client && client->room() ? client->room() : room;
                dialog->setProps({.room = live, .opponents = stealCandidates(*live)});
            });
        };
        const QList<PlayerPtr> opponents = stealCandidates(*room);
        auto task = m_dialogs->open([&] {
            return showStealOpponentPearlDialog(m_context, room, opponents, onSelect, onClose, onOpened);
        });
        const std::optional<PearlStealChoice> choice = co_await task;
        if (!self) {
            co_return;
        }
        if (!choice || !inRoom()) {
            endIfCurrent();
            co_return;
        }
        target = stealTarget(*choice);
        break;
    }
    }
    // Sent even when the page went meanwhile: the payment was made.
    if (client && inRoom()) {
        client->activateCharacter(portalIndex, (*payment)->adjustments, (*payment)->cardIds, target,
                                  targetPlayerId);
    }
    // Frees the prompts and popups held while busy.
    endIfCurrent();
}

void TurnFlow::endBusy()
{
    m_busy = false;
    emit changed();
    if (m_promptsHeld) {
        m_promptsHeld = false;
        // Prompts skipped while busy are evaluated now, against the live room.
        evaluatePrompts(m_client ? m_client->room() : RoomPtr());
    }
    flushPopups();
}

// ---- end-of-turn resolution ----

void TurnFlow::resolveEndOfTurn()
{
    // Only an open dialog holds it back; a flag left by an answer that went out does not.
    if (m_busy || m_promptOpen.any()) {
        qDebug() << "TurnFlow: end of turn left to the dialog already open";
        return;
    }
    runDetached(runResolution(), this);
}

QCoro::Task<> TurnFlow::runResolution()
{
    QPointer<TurnFlow> self(this);
    const RoomPtr room = m_client ? m_client->room() : RoomPtr();
    if (!room) {
        co_return;
    }
    // Only the first due step is settled in each call.
    const std::optional<TurnObligation> step = endOfTurnStep(*room);
    if (!step) {
        co_return;
    }
    // The end itself opens no dialog, so nothing waits behind it.
    const bool opensDialog = *step != TurnObligation::EndTurn;
    if (opensDialog) {
        if (!m_context) {
            co_return;
        }
        // Held busy only when a dialog opens, so a plain end of the turn blocks nothing.
        m_busy = true;
        emit changed();
    }
    const RoomDialogs::Ticket ticket = m_room;
    auto task = settle(*step, room);
    co_await task;
    // A room left meanwhile already reset m_busy through forgetRoom.
    if (self && opensDialog && stillCurrent(ticket)) {
        endBusy();
    }
}

// ---- effect popups ----

void TurnFlow::flushPopups()
{
    // One popup at a time. A missing window or client leaves the queue as it is.
    if (m_popupShowing || m_popups.queue.isEmpty() || !m_context || !m_client) {
        return;
    }
    // Waits while busy or while popupBlocked holds it back. A later refresh, endBusy, or the end
    // of a prompt or result tries again.
    if (m_busy || popupBlocked(m_client->room().get(), m_flags, m_resultShown)) {
        return;
    }
    const CharacterPtr card = m_popups.queue.takeFirst();
    // Set before the timer fires, so a second flush in the same frame takes no other card.
    m_popupShowing = true;
    const RoomDialogs::Ticket ticket = m_room;
    QTimer::singleShot(0, this, [this, card, ticket] {
        if (stillCurrent(ticket)) {
            runDetached(runPopup(card), this);
        }
    });
}

QCoro::Task<> TurnFlow::runPopup(CharacterPtr card)
{
    QPointer<TurnFlow> self(this);
    if (!m_context) {
        // No dialog will clear the mark, so it is cleared here.
        m_popupShowing = false;
        co_return;
    }
    const RoomDialogs::Ticket ticket = m_room;
    auto task = m_dialogs->open([&] { return showActivationSuccessDialog(m_context, card); });
    co_await task;
    if (!self || !stillCurrent(ticket)) {
        co_return;
    }
    m_popupShowing = false;
    // Then the next queued card, if nothing blocks it.
    flushPopups();
}

// ---- the final-round notice ----

void TurnFlow::showFinalRoundNotice(const FinalRoundInfo& notice)
{
    // At most one notice at a time; the mark clears when its dialog closes.
    if (m_twelveOpen) {
        return;
    }
    m_twelveOpen = true;
    const RoomDialogs::Ticket ticket = m_room;
    QTimer::singleShot(0, this, [this, notice, ticket] {
        if (stillCurrent(ticket)) {
            runDetached(runFinalRoundNotice(notice), this);
        }
    });
}

QCoro::Task<> TurnFlow::runFinalRoundNotice(FinalRoundInfo notice)
{
    QPointer<TurnFlow> self(this);
    if (!m_context) {
        m_twelveOpen = false;
        co_return;
    }
    if (m_hooks.playSound) {
        // The warning sound plays before the notice opens.
        m_hooks.playSound(TurnFlowSound::Warning);
    }
    const RoomDialogs::Ticket ticket = m_room;
    auto task =
        m_dialogs->open([&] { return ::showFinalRoundNotice(m_context, notice.name, notice.turnsLeft); });
    co_await task;
    if (self && stillCurrent(ticket)) {
        m_twelveOpen = false;
    }
}

// ---- the game result ----

void TurnFlow::presentGameResult(const RoomPtr& finished)
{
    // Shown once per game. m_resultShown stays set until the dialog closes or a phase edge in
    // refresh clears it.
    if (!m_context || m_resultShown || !finished || !finished->isFinished()) {
        return;
    }
    // The stream speaks later than the room: a room left by then shows no result.
    const RoomPtr now = m_client ? m_client->room() : RoomPtr();
    if (!now || now->roomCode != finished->roomCode) {
        return;
    }
    // Set before the deferred dialog, so popups wait and a repeated finish event shows nothing.
    m_resultShown = true;
    emit changed();
    const ResultPresentation presentation = resultPresentation(*finished);
    if (m_hooks.playSound && presentation.sound != ResultSound::None) {
        m_hooks.playSound(presentation.sound == ResultSound::Win ? TurnFlowSound::Win : TurnFlowSound::Lost);
    }
    // Recorded only when the presentation yields a score difference.
    if (m_hooks.recordGame && presentation.scoreDifference) {
        m_hooks.recordGame(*presentation.scoreDifference, presentation.opponentNames);
    }
    const RoomDialogs::Ticket ticket = m_room;
    QTimer::singleShot(0, this, [this, finished, ticket] {
        if (stillCurrent(ticket)) {
            runDetached(runResult(finished), this);
        }
    });
}

QCoro::Task<> TurnFlow::runResult(RoomPtr finished)
{
    QPointer<TurnFlow> self(this);
    QPointer<VendralClient> client = m_client;
    if (!m_context) {
        m_resultShown = false;
        co_return;
    }
    // True once the client has no room, or its room is no longer finished. The dialog receives it.
    std::function<bool()> movedOn = [client] {
        return !client || !client->room() || !client->room()->isFinished();
    };
    const RoomDialogs::Ticket ticket = m_room;
    auto task = m_dialogs->open([&] { return showGameResultDialog(m_context, finished, client, movedOn); });
    const std::optional<bool> toLobby = co_await task;
    if (!self || !stillCurrent(ticket)) {
        co_return;
    }
    // Spectators never return to the lobby, and a dialog closed without an answer counts as no.
    if (toLobby.value_or(false) && !finished->isSpectator && client) {
        client->returnToLobby();
    }
    // Clearing the mark lets the next game's result show and unblocks queued popups.
    m_resultShown = false;
    emit changed();
    flushPopups();
}
