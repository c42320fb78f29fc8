#pragma once
// What one difference between two room states looks like on the table: the marks to make at
// once, and the moves to play, each at an offset from the moment the new room arrived.

#include "models/game_models.h"
#include "services/sound/sound_controller_effects.h"
#include "widgets/kit/animation_driver.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <optional>
#include <variant>

// A sound's name as the debug console writes it ("my turn").
QString soundEffectName(SoundEffect sound);

// The turn banner: a player's name and photo, shown for a while. `announcesMe` is true only
// when the banner announces the local player to a player (never to a spectator), and picks
// both the "My Turn" text and the sound.
struct TurnBannerStep {
    QString playerId = {};
    QString name = {};
    std::optional<QString> photoUrl = {};
    bool announcesMe = false;
    AnimationDuration shownFor = {};
    bool pagesStrip = false; // page the opponents strip to the player when he is not me
};

// A market pearl flies from its slot to the hand of the player who took it.
struct PearlTakeStep {
    int slot = 0;
    PearlPtr pearl = {}; // as it lay in the market
    PlayerPtr taker = {};
    bool takerIsMe = false;
    bool revealSlot = false; // the landing releases the slot (it is not refilled)
};
// A new pearl flies from the pearl deck into a market slot.
struct PearlRefillStep {
    int slot = 0;
    PearlPtr pearl = {};
};
// A market character flies from its slot into the taker's portal.
struct CharacterTakeStep {
    int slot = 0;
    CharacterPtr card = {};
    PlayerPtr taker = {}; // new seat
    bool takerIsMe = false;
    bool revealSlot = false;
};
// A new character flies from the character deck into a market slot.
struct CharacterRefillStep {
    int slot = 0;
    CharacterPtr card = {};
};
// A portal character goes back to the market slot whose card the taker took.
struct PortalMarketSwapStep {
    int slot = 0;
    CharacterPtr card = {}; // the new market card
    PlayerPtr takerOld = {};
    bool takerIsMe = false;
};
// A pearl flies from the pearl deck into a player's hand.
struct PearlDeckDrawStep {
    PearlPtr pearl; // real, or made up (negative id) where this client cannot see it
    PlayerPtr newSeat = {};
    PlayerPtr oldSeat = {};
    bool isMe = false;
};
// A back flies from another player's hand to the discard pile.
struct HandToDiscardStep {
    PlayerPtr seat = {}; // new seat
    // The flight answers one pearl counted incoming to him when it was planned (a redraw at
    // turn end); an end-of-turn discard counted nothing and releases nothing.
    bool releasesIncoming = false;
};
// A character flies from the character deck into a player's portal.
struct CharacterDeckDrawStep {
    CharacterPtr card = {};
    PlayerPtr newSeat = {};
    PlayerPtr oldSeat = {};
    bool isMe = false;
};
// Shows a portal card hidden for a flight, if it still is (2.5 s after it was hidden).
struct PortalUnhideSafetyStep {
    int cardId = 0;
};
struct SoundStep {
    SoundEffect sound = SoundEffect::Flip;
};
// A character goes from a portal to its player's activated row, or is replayed in the middle
// of the table with what was paid for it.
struct ActivationStep {
    CharacterPtr card = {};
    PlayerPtr newSeat = {};
    PlayerPtr oldSeat = {};
    bool isMe = false;
    // Where the card lay when it was not in this player's own portal.
    std::optional<QString> ownerId = {};
    std::optional<int> ownerSlot = {};
    bool ownerIsMe = false;
    int diamonds = 0;
    QList<PearlPtr> pearls = {}; // what another player paid; empty when unknown or mine
};
// A character leaves a portal for the character deck.
struct PortalDiscardStep {
    CharacterPtr card = {};
    PlayerPtr oldSeat = {};
    bool isMe = false;
};
// One diamond card flies from the character deck to its owner.
struct DiamondCardStep {
    int index = 0; // its place in my stack
    int count = 0; // my stack's new size
    PlayerPtr seat = {};
    bool isMe = false;
};
// "+points" rises over a player's activated cards.
struct ScoreGainStep {
    int points = 0;
    PlayerPtr seat = {};
    bool isMe = false;
};
// One of my pearls goes to the discard pile in a redraw.
struct PearlToDiscardStep {
    PearlPtr pearl = {};
    int oldHandIndex = -1;
};
// A pearl of mine flies to the thief.
struct PearlStolenFromMeStep {
    PearlPtr pearl = {};
    int oldHandIndex = -1; // -1 when it was not found in my old hand
    PlayerPtr thief = {};
};
// The pearl I stole flies from the victim into my hand.
struct PearlStolenToMeStep {
    PearlPtr pearl = {};
    PlayerPtr victimOld = {};
    int myHandSize = 0; // of my new seat; 0 without a local player
    bool hasMe = false;
};
// A back flies from one other player to another.
struct PearlStolenObserverStep {
    PlayerPtr victimOld = {};
    PlayerPtr thief = {};
};

using MotionStep =
    std::variant<PearlTakeStep, PearlRefillStep, CharacterTakeStep, CharacterRefillStep, PortalMarketSwapStep,
                 PearlDeckDrawStep, HandToDiscardStep, CharacterDeckDrawStep, PortalUnhideSafetyStep,
                 SoundStep, ActivationStep, PortalDiscardStep, DiamondCardStep, ScoreGainStep,
                 PearlToDiscardStep, PearlStolenFromMeStep, PearlStolenToMeStep, PearlStolenObserverStep,
                 TurnBannerStep>;

struct TimedMotionStep {
    qint64 atMs = 0; // from the arrival of the new room
    MotionStep step = {};
};

// What changes at once, before the board is drawn with the new room.
struct ImmediateMotion {
    QStringList viewKeyPlayerIds = {};         // every seat of the new room gets its view keys
    bool stopTurnTimer = false;                // the game left "playing": no countdown, back to 30
    bool joinDice = false;                     // another player joined the lobby: show a random 1..100
    bool endLobbyDice = false;                 // the room left its lobby: its dice goes with it
    std::optional<TurnBannerStep> banner = {}; // the game starts
    bool startTurnTimer = false;
    QList<SoundEffect> sounds = {};
    QList<int> heldMarketPearlSlots = {}; // one hold each
    QList<int> heldMarketCharacterSlots = {};
    QList<int> hiddenHandPearlIds = {};
    QList<int> hiddenPortalCardIds = {};
    int hiddenDiamondCards = 0;
    QList<QPair<QString, int>> incomingHandCounts = {}; // player id, pearls now on their way
    QList<int> usedPaymentIds = {};                     // taken out of the payment store
    std::optional<int> myDiceRoll = {};                 // cancels the rolling die's guard and shows it
};

struct MotionPlan {
    ImmediateMotion now = {};
    QList<TimedMotionStep> steps = {}; // in play order: by offset, equal offsets as planned

    bool isEmpty() const;
};

// One line per step ("1100 pearlTake slot=2 pearl=14 taker=p2 reveal"), for tests and the
// debug console.
QString describeStep(const MotionStep& step);
QStringList describeSteps(const MotionPlan& plan);
