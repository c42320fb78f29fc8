#pragma once

#include <QJsonObject>
#include <QString>

#include <memory>
#include <optional>

// The two kinds of card as the server describes them. Records are immutable: every field
// is set once when the record is made, either by fromMap or directly with every field in
// declaration order (`PearlCard{.id = 7, .value = 3}` or make_shared with all fields).
// Records have no value equality; compare the pointers.
//
// Optional values: a missing record is a null pointer (an empty market slot, no pending
// portal card); a missing text, number or map is an empty std::optional.

struct PearlCard;
struct CharacterCard;
using PearlPtr = std::shared_ptr<const PearlCard>;
using CharacterPtr = std::shared_ptr<const CharacterCard>;
using PearlCardPtr = PearlPtr;
using CharacterCardPtr = CharacterPtr;

// A pearl with a value from 1 to 8. A value below 1 stands for a pearl whose face this
// client may not see; it is drawn as a pearl back.
struct PearlCard {
    const int id = 0; // identity within a game; payments name pearls by it
    const int value = 0;
    const bool swap = false; // its appearance in the market refreshes the characters
    // Carried and copied, never drawn: the picture follows from value and swap.
    const std::optional<QString> imageAsset = {};

    // Throws FormatError for a value of the wrong type.
    static PearlPtr fromMap(const QJsonObject& map);
};

// A character with a cost pattern, points, diamonds and abilities. Its labels and the
// ability titles are worked out by the rules layer (costLabel, abilityLabel, abilityTitle).
struct CharacterCard {
    const int id = 0;       // identity within a game
    const QString key = {}; // the character's kind
    const QString name = QStringLiteral("Character");
    const QString costType = {}; // cost-pattern code, e.g. "seq345"
    const int points = 0;
    const int diamonds = 0;
    const std::optional<QString> redAbility = {};  // one-time ability code
    const std::optional<QString> blueAbility = {}; // lasting ability code
    const std::optional<QString> special = {};     // e.g. "willOWisp"
    // The wild-pearl description, kept as the server sent it (a copy):
    // {"type": "fixed", "value": n}, {"type": "any"} or {"type": "choice", "values": [...]}.
    const std::optional<QJsonObject> wildPearl = {};
    const bool upsideDown = false; // lies face down
    // An asset path of the application or a web address.
    const std::optional<QString> imageAsset = {};

    // Throws FormatError for a value of the wrong type.
    static CharacterPtr fromMap(const QJsonObject& map);
};
