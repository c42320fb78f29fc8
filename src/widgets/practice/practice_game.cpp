/*
 * Runs the scripted practice game: a fixed market and characters, and the player's taps, each
 * accepted only when it is the one the current tutorial step asks for. An accepted take or
 * activation moves cards between the market, hand, portal and activated lists, spends an action,
 * prepends a log entry and advances m_step. Steps that only need the button advance in
 * buttonAdvance, which also plays the opponent's one move. room() and player() turn the lists into
 * immutable shared states for the table, always with the player to move.
 */
#include "widgets/practice/practice_game.h"

#include "models/log_entry.h"

#include <QJsonObject>

#include <algorithm>
#include <memory>
#include <optional>

using namespace Qt::StringLiterals;

namespace {

constexpr int kAlchemist = 201;
constexpr int kSnowPrincess = 202;
constexpr int kBatMonkey = 203;
constexpr int kUnicorn = 204;
constexpr int kGoblinPair = 205;
constexpr int kDiamond = 900;

// Each call builds a new immutable card; the red ability, special and wild pearl are always absent
// and the card is upright.
CharacterPtr makeCharacter(int id, const QString& name, const QString& key, const QString& costType,
                           int points, int diamonds, std::optional<QString> blueAbility,
                           const QString& imageAsset)
{
    return std::make_shared<const CharacterCard>(CharacterCard{
        .id = id,
        .key = key,
        .name = name,
        .costType = costType,
        .points = points,
        .diamonds = diamonds,
        .redAbility = std::nullopt,
        .blueAbility = std::move(blueAbility),
        .special = std::nullopt,
        .wildPearl = std::nullopt,
        .upsideDown = false,
        .imageAsset = imageAsset,
    });
}

// The pearl that refills the slot a take empties, per step.
std::optional<std::pair<int, int>> pearlRefill(TutorialAction action)
{
    // Pairs are card id then value. Traced from the opening market 3, 5, 7, 2: taking the 3 leaves
    // a 4 (id 105) in slot 0, the 5 a 6, the 7 a 1, then the 4 an 8 and the 6 a 2.
    switch (action) {
    case TutorialAction::TakePearl3:
        return std::pair{105, 4};
    case TutorialAction::TakePearl5:
        return std::pair{106, 6};
    case TutorialAction::TakePearl7:
        return std::pair{107, 1};
    case TutorialAction::TakePearl4:
        return std::pair{108, 8};
    case TutorialAction::TakePearl6:
        return std::pair{109, 2};
    default:
        return std::nullopt;
    }
}

// The one market pearl slot each pearl step asks for.
std::optional<int> pearlSlotOf(TutorialAction action)
{
    // The slots match the refills above: the 4 and the 6 are taken from the slots the 3 and the 5
    // left them in.
    switch (action) {
    case TutorialAction::TakePearl3:
    case TutorialAction::TakePearl4:
        return 0;
    case TutorialAction::TakePearl5:
    case TutorialAction::TakePearl6:
        return 1;
    case TutorialAction::TakePearl7:
        return 2;
    default:
        return std::nullopt;
    }
}

// Null entries are skipped; -1 when no pearl has the value.
int firstIndexOfValue(const QList<PearlPtr>& hand, int value)
{
    for (int i = 0; i < hand.size(); ++i) {
        if (hand[i] && hand[i]->value == value)
            return i;
    }
    return -1;
}

// In this game only the Bat Monkey carries this ability; player() then gives a hand limit of 6
// instead of 5.
bool hasHandLimitPlusOne(const QList<CharacterPtr>& activated)
{
    return std::any_of(activated.begin(), activated.end(), [](const CharacterPtr& card) {
        return card && card->blueAbility == u"handLimitPlusOne"_s;
    });
}

int scoreOf(const QList<CharacterPtr>& activated)
{
    int score = 0;
    for (const CharacterPtr& card : activated)
        score += card ? card->points : 0;
    return score;
}

} // namespace

// A fresh card per call, nullptr for any other id. The Diamond is the card the Alchemist's
// activation hands out.
CharacterPtr PracticeGame::character(int id)
{
    switch (id) {
    case kAlchemist:
        return makeCharacter(id, u"Alchemist"_s, u"alchemist"_s, u"seq357"_s, 1, 1, u"diamondMinusOne"_s,
                             u"assets/scans/characters/alchemist_01.webp"_s);
    case kSnowPrincess:
        return makeCharacter(id, u"Snow Princess"_s, u"snow-princess"_s, u"seq2"_s, 0, 1, u"twosAsDiamonds"_s,
                             u"assets/scans/characters/snow-princess_01.webp"_s);
    case kBatMonkey:
        return makeCharacter(id, u"Bat Monkey"_s, u"bat-monkey"_s, u"sumCards10"_s, 1, 0,
                             u"handLimitPlusOne"_s, u"assets/scans/characters/bat-monkey_01.webp"_s);
    case kUnicorn:
        return makeCharacter(id, u"Unicorn"_s, u"unicorn"_s, u"seq1234"_s, 1, 2, std::nullopt,
                             u"assets/scans/characters/unicorn_01.webp"_s);
    case kGoblinPair:
        return makeCharacter(id, u"Goblin Pair"_s, u"same-pair"_s, u"same2"_s, 1, 0, std::nullopt,
                             u"assets/scans/characters/goblin-pair_01.webp"_s);
    case kDiamond:
        return makeCharacter(id, u"Diamond"_s, u"diamond-seed"_s, u"same2"_s, 0, 0, std::nullopt,
                             u"assets/scans/characters/goblin-pair_02.webp"_s);
    default:
        return nullptr;
    }
}

PearlPtr PracticeGame::pearl(int id, int value)
{
    return std::make_shared<const PearlCard>(
        PearlCard{.id = id, .value = value, .swap = false, .imageAsset = {}});
}

// The market opens with pearls 3, 5, 7, 2 in slots 0 to 3 and the Alchemist and Snow Princess, and
// the log with its start entry.
PracticeGame::PracticeGame()
    : m_marketPearls{pearl(101, 3), pearl(102, 5), pearl(103, 7), pearl(104, 2)},
      m_marketCharacters{character(kAlchemist), character(kSnowPrincess)},
      m_log{std::make_shared<const LogEntry>(LogEntry{.key = u"logGameStarted"_s, .params = {}, .text = {}})}
{
}

void PracticeGame::spendAction()
{
    // Clamped, so spending with none left stays at 0 and the count never passes kActionsPerTurn.
    m_actionsLeft = std::clamp(m_actionsLeft - 1, 0, kActionsPerTurn);
}

void PracticeGame::log(const QString& key, const QString& name, const QJsonValue& value)
{
    QJsonObject params{{u"name"_s, name}, {u"val"_s, value}};
    // Prepended, so the newest entry comes first and the start entry stays last.
    m_log.prepend(std::make_shared<const LogEntry>(LogEntry{.key = key, .params = params, .text = {}}));
}

bool PracticeGame::takeDisplayPearl(int slot, const AppLocalizations& l10n)
{
    const TutorialAction current = action();
    const std::optional<int> wanted = pearlSlotOf(current);
    // Only the one slot the step names is accepted; the bounds test guards the list index.
    if (!wanted || *wanted != slot || slot < 0 || slot >= m_marketPearls.size())
        return false;
    const PearlPtr taken = m_marketPearls[slot];
    if (!taken)
        return false;
    // Every step that has a slot also has a refill, so refill holds a value past the check above;
    // the taken pearl's place gets a new card.
    const auto refill = pearlRefill(current);
    m_myHand.append(taken);
    m_marketPearls[slot] = pearl(refill->first, refill->second);
    spendAction();
    log(u"logActionTakeDisplay"_s, practiceSeatName(l10n), taken->value);
    ++m_step;
    return true;
}

bool PracticeGame::takeDisplayCharacter(int slot, const AppLocalizations& l10n)
{
    const TutorialAction current = action();
    // Only slot 0 is ever offered; the Alchemist's place is refilled with the Bat Monkey, and the
    // Bat Monkey's with the Goblin Pair.
    if (slot != 0 || (current != TutorialAction::TakeAlchemist && current != TutorialAction::TakeBatMonkey))
        return false;
    if (m_marketCharacters.isEmpty())
        return false;
    const CharacterPtr taken = m_marketCharacters[0];
    if (!taken)
        return false;
    m_myPortal.append(taken);
    m_marketCharacters[0] = character(current == TutorialAction::TakeAlchemist ? kBatMonkey : kGoblinPair);
    spendAction();
    log(u"logActionTakeChar"_s, practiceSeatName(l10n), taken->name);
    ++m_step;
    return true;
}

bool PracticeGame::activateCharacter(int portalIndex, const QList<int>& cardIds, const AppLocalizations& l10n)
{
    if (portalIndex < 0 || portalIndex >= m_myPortal.size())
        return false;
    const CharacterPtr card = m_myPortal[portalIndex];
    const TutorialAction current = action();
    QList<int> required;
    // Each branch also checks that the card at portalIndex is the one the step names, so card is
    // non-null below.
    if (current == TutorialAction::ActivateAlchemist && card && card->key == u"alchemist"_s)
        required = {3, 5, 7};
    else if (current == TutorialAction::ActivateBatMonkey && card && card->key == u"bat-monkey"_s)
        required = {4, 6};
    else
        return false;

    // The first pearl of each required value must be among the paid ones.
    for (int value : required) {
        const int index = firstIndexOfValue(m_myHand, value);
        if (index < 0 || !cardIds.contains(m_myHand[index]->id))
            return false;
    }
    // Each removal shifts the hand, so the index is looked up again per value instead of reusing
    // the one checked.
    for (int value : required)
        m_myHand.removeAt(firstIndexOfValue(m_myHand, value));
    // Paying the Alchemist discards three pearls, the Bat Monkey two.
    m_pearlDiscardCount += int(required.size());
    m_myPortal.removeAt(portalIndex);
    m_myActivated.append(card);
    // Activating the Alchemist hands over a Diamond card and takes one from the character deck
    // count.
    if (card->key == u"alchemist"_s) {
        m_myDiamondCards.append(character(kDiamond));
        m_characterDeckCount -= 1;
    }
    spendAction();
    log(u"logActionActivate"_s, practiceSeatName(l10n), card->name);
    ++m_step;
    return true;
}

PracticeGame::ButtonOutcome PracticeGame::buttonAdvance(const AppLocalizations& l10n)
{
    switch (action()) {
    // Steps that only explain advance on the button with no change to the game.
    case TutorialAction::Intro:
    case TutorialAction::ExplainCost:
    case TutorialAction::ExplainActivation:
    case TutorialAction::ExplainScore:
    case TutorialAction::ExplainAbility:
        ++m_step;
        return ButtonOutcome::Advanced;
    case TutorialAction::EndFirstTurn:
        // Ending the first turn empties the actions, so the opponent's turn shows none left.
        m_actionsLeft = 0;
        ++m_step;
        return ButtonOutcome::Advanced;
    case TutorialAction::OpponentTurn:
        // The opponent takes the market's second character, the Snow Princess in this script, and
        // the Unicorn fills its place; the round and actions then reset for the player.
        if (m_marketCharacters.size() > 1 && m_marketCharacters[1]) {
            const CharacterPtr taken = m_marketCharacters[1];
            m_botPortal.append(taken);
            m_marketCharacters[1] = character(kUnicorn);
            log(u"logActionTakeChar"_s, practiceOpponentName(l10n), taken->name);
        }
        m_round = 2;
        m_actionsLeft = kActionsPerTurn;
        ++m_step;
        return ButtonOutcome::Advanced;
    case TutorialAction::EndSecondTurn:
        // The second turn ends straight into round 3 with a full set of actions, with no opponent
        // move between.
        m_round = 3;
        m_actionsLeft = kActionsPerTurn;
        ++m_step;
        return ButtonOutcome::Advanced;
    case TutorialAction::Finish:
        // Close tells the caller to leave; the step is not advanced.
        return ButtonOutcome::Close;
    default:
        // A step that waits for a tap has no button; a stray end-turn or pass does nothing.
        return ButtonOutcome::Ignored;
    }
}

// Both seats are built from the lists chosen by `me`; only the player is host and to move, the
// opponent a bot.
PlayerPtr PracticeGame::player(bool me, const AppLocalizations& l10n) const
{
    const QList<PearlPtr>& hand = me ? m_myHand : m_botHand;
    const QList<CharacterPtr>& activated = me ? m_myActivated : m_botActivated;
    const QList<CharacterPtr>& diamondCards = me ? m_myDiamondCards : m_botDiamondCards;
    // Diamonds count the diamond cards, turnStartedWithAction turns true once one action is spent,
    // and the dice rolls are fixed at 12 and 6.
    return std::make_shared<const PlayerState>(PlayerState{
        .id = QLatin1String(me ? kMyId : kOpponentId),
        .userId = std::nullopt,
        .photoUrl = std::nullopt,
        .name = me ? practiceSeatName(l10n) : practiceOpponentName(l10n),
        .isHost = me,
        .isBot = !me,
        .connected = true,
        .isReady = true,
        .handCount = int(hand.size()),
        .handLimit = hasHandLimitPlusOne(activated) ? 6 : 5,
        .hand = hand,
        .portal = me ? m_myPortal : m_botPortal,
        .activated = activated,
        .diamondCards = diamondCards,
        .portalAsset = me ? u"assets/scans/portals/portal_1.webp"_s : u"assets/scans/portals/portal_2.webp"_s,
        .diamonds = int(diamondCards.size()),
        .usedRedrawThisTurn = false,
        .usedPeekCharacterThisTurn = false,
        .usedSwapPortalThisTurn = false,
        .turnStartedWithAction = m_actionsLeft < kActionsPerTurn,
        .score = scoreOf(activated),
        .isCurrentTurn = me,
        .diceRoll = me ? 12 : 6,
        .points = std::nullopt,
    });
}

RoomPtr PracticeGame::room(const AppLocalizations& l10n) const
{
    // The turn is always the player's, index 0 in the players list built below.
    auto turn = std::make_shared<const TurnState>(TurnState{
        .currentIndex = 0,
        .playerId = QLatin1String(kMyId),
        .actionsLeft = m_actionsLeft,
        .round = m_round,
        .pendingFinalRound = false,
        .startingPlayerIndex = 0,
        .pendingPortalCard = nullptr,
        .pendingPortalChoice = false,
    });
    // The lists are copied into the room (Qt's lists share until written, and the state only
    // ever writes its own copies), so a room the table holds never changes afterwards.
    return std::make_shared<const RoomState>(RoomState{
        .roomCode = QLatin1String(kRoomCode),
        .maxPlayers = 5,
        .speedFactor = 1.0,
        .phase = u"playing"_s,
        .hostId = QLatin1String(kMyId),
        .marketPearls = m_marketPearls,
        .marketCharacters = m_marketCharacters,
        .players = {player(true, l10n), player(false, l10n)},
        .turn = turn,
        .log = m_log,
        .chat = {},
        .pearlDeckCount = kPearlDeckCount,
        .characterDeckCount = m_characterDeckCount,
        .pearlDiscardCount = m_pearlDiscardCount,
        .myPlayerId = QLatin1String(kMyId),
        .isSpectator = false,
        .spectatorCount = 0,
        .spectators = {},
    });
}
