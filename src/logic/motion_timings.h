#pragma once
// How long the table's motion takes, in one place: the flights of cards and pearls with
// their showcases, the score badge, and the waits with which the session paces room states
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

// ---- Session pacing ---------------------------------------------------------------------
// The wait before the session applies the next room state, before the game speed scales
// it: a settle before every state, then a wait that depends on what changed.

inline constexpr int kPacingSettleMs = 150;
inline constexpr int kPacingOutsidePlayMs = 100;
inline constexpr int kPacingBacklogOutsidePlayMs = 50;
inline constexpr int kPacingQuietMs = 400;
inline constexpr int kPacingBacklogQuietMs = 100;
// A bot's single action from the market.
inline constexpr int kPacingBotSingleStepMs = 1100;
inline constexpr int kPacingBotStepMs = 2200;
inline constexpr int kPacingTurnPassedToHumanMs = 2200;
inline constexpr int kPacingTurnPassedBotMs = 2500;
inline constexpr int kPacingMarketRefreshMs = 1780;
// Pearls taken from the deck: a base and a share per pearl (the gap between one opponent's
// draws on the table).
inline constexpr int kPacingDeckTakeBaseMs = 900;
inline constexpr int kPacingDeckTakePerCardMs = 780;

// The session never applies the next state while the move of the last one still flies.
static_assert(kPacingBotSingleStepMs >=
                  flightWithShowcaseMs(kOpponentPearlTakeMs, kOpponentPearlTakeShowcase) &&
              kPacingBotSingleStepMs >= kCharacterTakeMs);
static_assert(kPacingDeckTakeBaseMs + kPacingDeckTakePerCardMs >=
              flightWithShowcaseMs(kPearlDeckDrawMs, kOpponentPearlDeckDrawShowcase));

} // namespace motion_timings
