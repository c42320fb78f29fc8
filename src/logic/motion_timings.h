#pragma once
// How long the table's motion takes, in one place: the flights of cards and pearls with
// their showcases, the score badge, the gaps the motion planner leaves between the steps of
// one room difference, and the waits with which the session paces room states
// so that the table can play one difference before the next state arrives. The session
// reads these without the views, so they live here with the game rules. Milliseconds at
// the normal game speed.

namespace motion_timings {

// A flight's showcase before it leaves: the card grows to `scale` and rises by `lift` over
// `ms`, is held there for `holdMs`, then flies.
struct Showcase {
    int ms = 0;
    int holdMs = 0;
    double scale = 1;
    double lift = 0;
};

// A flight with a showcase, from its first frame to its landing.
constexpr int flightWithShowcaseMs(int flightMs, Showcase showcase)
{
    return showcase.ms + showcase.holdMs + flightMs;
}

// ---- Flights ----------------------------------------------------------------------------

inline constexpr int kMyPearlTakeMs = 480;
inline constexpr int kOpponentPearlTakeMs = 380;
inline constexpr Showcase kOpponentPearlTakeShowcase{180, 500, 2.2, 70};
inline constexpr int kPearlRefillMs = 580;
inline constexpr int kCharacterTakeMs = 520;
inline constexpr int kCharacterRefillMs = 620;
inline constexpr int kPortalMarketSwapMs = 620;
inline constexpr int kPearlDeckDrawMs = 640;
inline constexpr Showcase kOpponentPearlDeckDrawShowcase{140, 320, 1.9, 58};
inline constexpr int kHandToDiscardMs = 380;
inline constexpr int kCharacterDeckDrawMs = 520;
inline constexpr int kActivationMs = 520;
inline constexpr int kPortalDiscardMs = 580;
inline constexpr Showcase kPortalDiscardShowcase{300, 700, 2.2, 90};
inline constexpr int kDiamondCardMs = 500;
inline constexpr int kPearlToDiscardMs = 400;
inline constexpr Showcase kPearlToDiscardShowcase{100, 200, 1.4, 40};
inline constexpr int kPearlStolenFromMeMs = 480;
inline constexpr Showcase kPearlStolenFromMeShowcase{180, 500, 2.2, 70};
inline constexpr int kPearlStolenToMeMs = 480;
inline constexpr Showcase kPearlStolenToMeShowcase{160, 400, 2.0, 60};
inline constexpr int kPearlStolenObserverMs = 450;
inline constexpr Showcase kPearlStolenObserverShowcase{120, 280, 1.6, 40};

// "+points" rising over a player's cards; follows the game speed.
inline constexpr int kScoreBadgeMs = 1400;

// ---- Gaps between the steps of one room difference ------------------------------------
// The motion planner lays the steps of one difference out one after the other; each gap is
// how long a step holds the stage before the next one starts.

// Each take lands before the next take from the market leaves.
inline constexpr int kMyPearlTakeGapMs = 550;
inline constexpr int kOpponentPearlTakeGapMs = 1100;
inline constexpr int kCharacterTakeGapMs = 550;
// Refilled market slots follow each other, counted from the take that emptied the slot.
inline constexpr int kRefillStaggerMs = 300;
// Logged pearl draws from the deck overlap: the next leaves while the last still flies. An
// opponent's are spaced wider, for the showcase each of them gets.
inline constexpr int kMyLoggedDeckDrawGapMs = 450;
inline constexpr int kOpponentDeckDrawGapMs = 780;
// Pearls that grew my hand without a log line.
inline constexpr int kMyDeckDrawGapMs = 400;
inline constexpr int kCharacterDeckDrawGapMs = 550;
// A portal card hidden for its incoming flight shows again by then, counted from the room's
// arrival, even if the flight never landed: no card stays hidden for good.
inline constexpr int kPortalUnhideSafetyMs = 2500;
// A bot's hand emptied at the end of its turn: a lead, then one card after another.
inline constexpr int kEndOfTurnDiscardLeadMs = 420;
inline constexpr int kEndOfTurnDiscardGapMs = 340;
// The score badge rises a moment after the steps planned before it have started.
inline constexpr int kScoreBadgeDelayMs = 200;
// An opponent's activation replayed with the pearls it paid takes longer than a plain one.
inline constexpr int kActivationGapMs = 650;
inline constexpr int kReplayedActivationGapMs = 1500;
inline constexpr int kPortalDiscardGapMs = 900;
// New diamond cards follow each other from the moment the room arrives.
inline constexpr int kDiamondCardStaggerMs = 120;
// A redraw at the end of a turn: the old pearls leave, after this lead the new ones arrive,
// one per gap.
inline constexpr int kRedrawLeadMs = 350;
inline constexpr int kRedrawDrawGapMs = 300;
inline constexpr int kStealGapMs = 900;
// The banner that names the player on turn.
inline constexpr int kTurnBannerMs = 2000;

static_assert(kMyPearlTakeGapMs >= kMyPearlTakeMs);
static_assert(kOpponentPearlTakeGapMs >=
              flightWithShowcaseMs(kOpponentPearlTakeMs, kOpponentPearlTakeShowcase));
static_assert(kCharacterTakeGapMs >= kCharacterTakeMs);
static_assert(kCharacterDeckDrawGapMs >= kCharacterDeckDrawMs);

// ---- Session pacing ---------------------------------------------------------------------
// The wait before the session applies the next room state, before the game speed scales
// it: a settle before every state, then a wait that depends on what changed.

inline constexpr int kPacingSettleMs = 150;
inline constexpr int kPacingOutsidePlayMs = 100;
inline constexpr int kPacingBacklogOutsidePlayMs = 50;
inline constexpr int kPacingQuietMs = 400;
inline constexpr int kPacingBacklogQuietMs = 100;
// A bot's single action from the market: as long as one opponent's take holds the table.
inline constexpr int kPacingBotSingleStepMs = kOpponentPearlTakeGapMs;
inline constexpr int kPacingBotStepMs = 2200;
inline constexpr int kPacingTurnPassedToHumanMs = 2200;
inline constexpr int kPacingTurnPassedBotMs = 2500;
inline constexpr int kPacingMarketRefreshMs = 1780;
// Pearls taken from the deck: a base and a share per pearl, which is the gap between one
// opponent's draws on the table.
inline constexpr int kPacingDeckTakeBaseMs = 900;
inline constexpr int kPacingDeckTakePerCardMs = kOpponentDeckDrawGapMs;

// The session never applies the next state while the move of the last one still flies.
static_assert(kPacingBotSingleStepMs >=
                  flightWithShowcaseMs(kOpponentPearlTakeMs, kOpponentPearlTakeShowcase) &&
              kPacingBotSingleStepMs >= kCharacterTakeMs);
// The last of n draws leaves (n - 1) gaps in and the share per pearl is that gap, so one
// draw landing in time means every count does.
static_assert(kPacingDeckTakeBaseMs + kPacingDeckTakePerCardMs >=
              flightWithShowcaseMs(kPearlDeckDrawMs, kOpponentPearlDeckDrawShowcase));

} // namespace motion_timings
