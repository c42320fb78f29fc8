#pragma once

#include "models/game_models.h"
#include "widgets/practice/tutorial_script.h"

#include <QList>

// The whole state of the practice game, kept on the client: the market, both seats, the log,
// the turn counters and the script step. Every accepted action changes it in one go and moves
// the script one step on; the table is then handed a fresh room built from it, so it draws
// the change as it would a server's.
//
// Each operation accepts exactly what the current step asks for and ignores everything else
// (returning false), so no tap on another card, no other slot and no wrong payment moves the
// lesson on.
class PracticeGame {
public:
    static constexpr auto kRoomCode = "TUTOR";
    static constexpr auto kMyId = "tutorial_me";
    static constexpr auto kOpponentId = "tutorial_bot";
    static constexpr int kPearlDeckCount = 52;
    static constexpr int kActionsPerTurn = 3;

    PracticeGame();

    int step() const { return m_step; }
    TutorialAction action() const { return tutorialActionAt(m_step); }

    // A tap on market pearl `slot`; my log entries carry my seat name in `l10n`.
    bool takeDisplayPearl(int slot, const AppLocalizations& l10n);
    // A tap on market character `slot`.
    bool takeDisplayCharacter(int slot, const AppLocalizations& l10n);
    // The payment of the activation dialog for my portal card at `portalIndex`.
    bool activateCharacter(int portalIndex, const QList<int>& cardIds, const AppLocalizations& l10n);

    // The coach button (also the table's end-turn and pass): moves an explaining step on, ends
    // a turn, runs the opponent's turn, or, on the last step, asks to close the screen.
    enum class ButtonOutcome { Ignored, Advanced, Close };
    ButtonOutcome buttonAdvance(const AppLocalizations& l10n);

    // A new room of the current state (every list copied), with seat names in `l10n`.
    RoomPtr room(const AppLocalizations& l10n) const;

    // Cards of the practice game, by id.
    static CharacterPtr character(int id);
    static PearlPtr pearl(int id, int value);

private:
    PlayerPtr player(bool me, const AppLocalizations& l10n) const;
    void spendAction();
    void log(const QString& key, const QString& name, const QJsonValue& value);

    QList<PearlPtr> m_marketPearls;
    QList<CharacterPtr> m_marketCharacters;
    QList<PearlPtr> m_myHand;
    QList<CharacterPtr> m_myPortal;
    QList<CharacterPtr> m_myActivated;
    QList<CharacterPtr> m_myDiamondCards;
    QList<PearlPtr> m_botHand;
    QList<CharacterPtr> m_botPortal;
    QList<CharacterPtr> m_botActivated;
    QList<CharacterPtr> m_botDiamondCards;
    GameLog m_log;
    int m_step = 0;
    int m_actionsLeft = kActionsPerTurn;
    int m_round = 1;
    int m_characterDeckCount = 50;
    int m_pearlDiscardCount = 0;
};
