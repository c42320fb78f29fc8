#include "models/card_models.h"

#include "models/record_reader.h"

PearlPtr PearlCard::fromMap(const QJsonObject& map)
{
    const RecordReader r(map);
    return std::make_shared<const PearlCard>(PearlCard{
        .id = r.wholeNumber("id"),
        .value = r.wholeNumber("value"),
        .swap = r.flag("swap"),
        .imageAsset = r.optionalText("imageAsset"),
    });
}

CharacterPtr CharacterCard::fromMap(const QJsonObject& map)
{
    const RecordReader r(map);
    return std::make_shared<const CharacterCard>(CharacterCard{
        .id = r.wholeNumber("id"),
        .key = r.text("key"),
        .name = r.text("name", QStringLiteral("Character")),
        .costType = r.text("costType"),
        .points = r.wholeNumber("points"),
        .diamonds = r.wholeNumber("diamonds"),
        .redAbility = r.optionalText("redAbility"),
        .blueAbility = r.optionalText("blueAbility"),
        .special = r.optionalText("special"),
        .wildPearl = r.optionalMap("wildPearl"),
        .upsideDown = r.flag("upsideDown"),
        .imageAsset = r.optionalText("imageAsset"),
    });
}
