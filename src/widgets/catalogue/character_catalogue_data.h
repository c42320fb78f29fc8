#pragma once

#include <QColor>
#include <QList>
#include <QString>

#include <optional>

// The illustrated catalogue of the game's characters that the lobby and the home screen
// show while players wait. It is constant data of the client: nothing of it comes from the
// server, so the rows are written out here once.

// What a catalogue row is, in this order: a lasting (blue) ability, a one-time (red)
// ability, points only, or nothing at all.
enum class AbilityType { Blue, Red, Score, None };

// The colour of a type, for its badge and the ability title.
QColor abilityTypeColor(AbilityType type);

// One catalogue row.
struct AbilityCardData {
    QString name;
    AbilityType type = AbilityType::None;
    // A blue or red ability code, a wild-pearl code ("wildPearl8", "wildPearlAny",
    // "wildPearlDwarf") or "none".
    QString abilityId;
    QString costType; // the cost-pattern code, as on a character card
    int points = 0;
    int diamonds = 0;
    int copies = 0; // such cards in the deck
    QString imageAsset;
    QString textKo; // also for any language other than English, Japanese and Chinese
    QString textEn;
    QString textJa;
    QString textZh;
    // Cost labels that replace the one worked out from costType: the default (Korean and
    // other languages), then English, Japanese and Chinese.
    std::optional<QString> costLabel;
    std::optional<QString> costLabelEn;
    std::optional<QString> costLabelJa;
    std::optional<QString> costLabelZh;
};

// The 23 rows with an ability, in catalogue order; the last one has none and is kept for
// completeness of the deck, not shown.
const QList<AbilityCardData>& abilityCatalogue();

// The 14 score-only rows, in catalogue order.
const QList<AbilityCardData>& scoreCatalogue();

// The ability code of the Dwarf row, whose picture is the gallery of its seven cards.
inline constexpr auto kDwarfAbilityId = "wildPearlDwarf";
