#pragma once

#include "logic/activation_payment.h"
#include "models/game_models.h"

#include <QJsonObject>
#include <QList>
#include <QSet>
#include <QSize>
#include <QString>

#include <optional>

// What the activation dialog shows and lets the user do, worked out from the card, the
// paying seat and the user's choices over the payment rules of the logic layer. The
// dialog only draws these values.
//
// Twos counted as diamonds follow one rule everywhere here, the payment check's: with
// "twosAsDiamonds" at most one chosen pearl whose value after its step is 2 adds one
// diamond. The diamond count, the drop budget and the status line all use it, so they
// never disagree with whether Activate is enabled.

// The user's choices: chosen pearls in the order chosen, diamonds dropped onto pearls
// (one entry per pearl, a second drop replaces it) and the pearl to reclaim.
struct ActivationChoices {
    QList<int> selection = {};
    DiamondAdjustments manual = {};
    std::optional<int> reclaimPearl = {};
};

enum class ActivationStatus {
    ReclaimMissing,
    NothingSelected,
    ValueOutOfRange,
    DiamondsShort,
    NoMatch,
    Ready
};

struct ActivationView {
    QList<PearlPtr> selectedPearls = {}; // in hand order
    DiamondAdjustments effectiveAdjustments = {};
    bool minusOneAllowed = false;
    bool extraDiamond = false;
    int usedDiamonds = 0;
    bool canPay = false;
    bool targetReady = true;
    std::optional<QJsonObject> redTarget = {};
    bool onesAsEights = false;
    bool threesAsAny = false;
    bool twosAsDiamonds = false;
    QList<QJsonObject> wildPearls = {};
    ActivationStatus status = ActivationStatus::NothingSelected;
    int diamondCount = 0;           // shown as "Diamonds owned N" and drawn as the draggable stack
    bool showsDiamondStack = false; // the stack's place in the card row
    bool showsReclaimPicker = false;
    bool canActivate = false;

    // Badges of a hand pearl: the diamond step on it (0: none), an "8" and a "?" mark.
    int stepOn(int pearlId) const { return effectiveAdjustments.value(pearlId, 0); }
    bool readsAsEight(const PearlCard& pearl) const;
    bool readsAsAny(const PearlCard& pearl) const;
};

// The one rule for a 2 taken as a diamond: 1 when "twosAsDiamonds" holds and one of the
// chosen pearls has the value 2 after its step, else 0.
int diamondFromTwos(bool twosAsDiamonds, const QList<PearlPtr>& chosen, const DiamondAdjustments& steps);

ActivationView deriveActivationView(const CharacterCard& card, const PlayerState& player,
                                    const ActivationChoices& choices);

// The step a diamond dropped on `pearl` gives (+1 first, then -1 where allowed), or none
// when the drop changes nothing.
std::optional<int> dropAdjustment(const CharacterCard& card, const PlayerState& player,
                                  const ActivationChoices& choices, const PearlCard& pearl);

// The choices after a tap on a hand pearl (selected or not; its dropped step is kept).
ActivationChoices toggledPearl(ActivationChoices choices, int pearlId);
// The choices after a diamond drop on a pearl: selected, with the drop's step; unchanged
// when the drop gives none.
ActivationChoices droppedDiamond(const CharacterCard& card, const PlayerState& player,
                                 ActivationChoices choices, const PearlCard& pearl);

// What Activate hands on.
ActivationPayment activationPaymentOf(const ActivationView& view, const ActivationChoices& choices);

// The sizes of the dialog for a window: narrow below 520 wide.
struct ActivationDialogMetrics {
    double scale = {};
    bool narrow = {};
    double dialogWidth = {};
    double pearlWidth = {};
    double pictureWidth = {};
    bool operator==(const ActivationDialogMetrics&) const = default;
};
ActivationDialogMetrics activationDialogMetrics(const QSize& window);

// The status line in the active language.
QString activationStatusText(ActivationStatus status, const QString& costLabel);
