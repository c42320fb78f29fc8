#pragma once

#include "app/turn_flow/room_dialogs.h"
#include "app/turn_flow/turn_flow_rules.h"
#include "models/game_models.h"

#include <QCoroTask>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class VendralClient;

enum class TurnFlowSound { Win, Lost, Warning };

// What the turn flow needs of the page that hosts it.
struct TurnFlowHooks {
    // Plays a sound (the page passes the sound controller's plays); none: silent.
    std::function<void(TurnFlowSound)> playSound = {};
    // Whether the activated-effect popups are on; none: always on.
    std::function<bool()> showActivationPopup = {};
    // Writes a finished game into the signed-in user's history; the page ignores it while
    // nobody is signed in. None: nothing is recorded.
    std::function<void(int scoreDifference, const QString& opponentNames)> recordGame = {};
    // The page's record of the dialogs of its room, which the flow's dialogs join; none:
    // the flow keeps one of its own over its context.
    RoomDialogs* roomDialogs = nullptr;
};

// The page's turn flow over the session: the in-turn prompts, the activation with its
// payment and target, the end-of-turn resolution, the activated-effect popups, the
// final-round notice and the game result. Dialogs open over the window of `context` and
// every answer becomes a request of `client`; the outcome always comes back as a new room.
//
// One busy guard covers it all: while an activation or a resolution waits for its
// dialog, no second one starts and no prompt opens above it; a prompt whose dialog is open
// is not scheduled again; and a prompt whose request went out for a situation (the turn
// and what its condition reads) does not open by itself again until a room state changes
// that situation, or the server refuses that request (a refusal of another request leaves
// it as it is). The table's resolve asks again whenever no
// dialog is open: a request the server ignored, or lost with a connection, would otherwise
// leave the turn with nothing to answer; the server judges a repeated one.
//
// Every dialog belongs to the room it was opened for: when the room changes, the dialogs
// close, their answers send nothing, and the flow starts over for the new room.
class TurnFlow : public QObject {
    Q_OBJECT
public:
    TurnFlow(VendralClient* client, QWidget* context, TurnFlowHooks hooks = {}, QObject* parent = nullptr);
    ~TurnFlow() override;

    // One session change, run by the page's listener: turn key, automatic end of the turn,
    // popups to queue, the final-round rise, the prompts due, and the popup queue.
    void refresh();

    // The table's activate callback: pay for the portal character at `portalIndex` (of the
    // seat `targetPlayerId` when given), choose its target, send one activation.
    void activate(int portalIndex, std::optional<QString> targetPlayerId = std::nullopt);
    // The table's end-of-turn resolve callback (its end-of-turn card and its countdown).
    void resolveEndOfTurn();
    // The game-finished stream (the flow listens itself; the page may also call it).
    void presentGameResult(const RoomPtr& finished);
    // Shows the next queued effect popup unless something of the turn blocks it.
    void flushPopups();

    const turn_flow::PromptFlags& promptFlags() const { return m_flags; }
    // The table hides its end-of-turn card while these prompts are in progress.
    bool hidesEndOfTurnCard() const { return turn_flow::hidesEndOfTurnCard(m_flags); }
    bool resultShown() const { return m_resultShown; }
    // An activation or a resolution waits for a dialog.
    bool busy() const { return m_busy; }
    bool popupShowing() const { return m_popupShowing; }
    int queuedPopupCount() const { return static_cast<int>(m_popups.queue.size()); }
    bool finalRoundNoticeOpen() const { return m_twelveOpen; }

signals:
    // Something the page shows changed (a flag, the busy state, the result).
    void changed();

private:
    void updateTurnKey(const RoomState* room);
    void scheduleAutoEnd(const RoomPtr& room);
    void evaluatePrompts(const RoomPtr& room);
    void showFinalRoundNotice(const turn_flow::FinalRoundInfo& notice);
    void endBusy();
    void forgetRefusedAnswers();
    // The room changed: nothing asked for the old one is waited for any more.
    void forgetRoom();
    // Whether the room a dialog was opened for is still the session's.
    bool stillCurrent(const RoomDialogs::Ticket& ticket) const
    {
        return m_dialogs && m_dialogs->stillCurrent(ticket);
    }

    bool alreadySent(TurnObligation obligation, const RoomState& room) const;
    // Called right before the obligation's request goes: it is the client's next one.
    void remember(TurnObligation obligation, const RoomState& room);

    QCoro::Task<> runPrompt(TurnObligation prompt, RoomPtr room);
    QCoro::Task<> runActivation(int portalIndex, std::optional<QString> targetPlayerId);
    QCoro::Task<> runResolution();
    // Asks what settles `obligation` in `room` and sends the answer; true when a discard
    // of the hand went out. An answer that arrives after the flow went is dropped.
    QCoro::Task<bool> settle(TurnObligation obligation, RoomPtr room);
    QCoro::Task<> runPopup(CharacterPtr card);
    QCoro::Task<> runFinalRoundNotice(turn_flow::FinalRoundInfo notice);
    QCoro::Task<> runResult(RoomPtr finished);

    QPointer<VendralClient> m_client;
    QPointer<QWidget> m_context;
    TurnFlowHooks m_hooks;
    QPointer<RoomDialogs> m_dialogs;
    RoomDialogs::Ticket m_room; // the room the flow's state is about

    turn_flow::PromptFlags m_flags;
    turn_flow::PromptFlags m_promptOpen; // a prompt's dialog is scheduled or open
    std::optional<QString> m_swapDeclinedKey;
    QString m_turnKey;
    QString m_autoEndKey;
    std::optional<QString> m_lastPhase;
    // What an obligation's request answered, and the client's number of that request.
    struct SentAnswer {
        QString situation;
        quint64 request = 0;
    };
    QHash<int, SentAnswer> m_sent; // by obligation
    quint64 m_refusalsSeen = 0;

    bool m_busy = false;
    bool m_promptsHeld = false; // a refresh skipped the prompts while busy

    turn_flow::PopupBook m_popups;
    bool m_popupShowing = false;
    bool m_finalRoundSeen = false;
    bool m_twelveOpen = false;
    bool m_resultShown = false;
};
