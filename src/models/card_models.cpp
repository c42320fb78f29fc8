/*
 * Reads pearl and character records from server maps, each through a RecordReader given the
 * record's known keys. Every field is filled in declaration order inside the lambda handed to
 * sharedRecord.
 */
#include "models/card_models.h"

#include "models/record_reader.h"
#include "models/server_text.h"
#include "models/shared_record.h"

PearlPtr PearlCard::fromMap(const QJsonObject& map)
{
    const ReadingCuts cuts("PearlCard");
    // Static, so the key list is built once and shared by every later call.
    static const RecordKeys keys{"id", "value", "swap", "imageAsset"};
    const RecordReader r(map, keys);
    // The reader lives in this frame and is captured by reference, so the lambda must not be kept
    // past this call.
    return sharedRecord<PearlCard>([&] {
        return PearlCard{
            .id = r.wholeNumber("id"),
            .value = r.wholeNumber("value"),
            .swap = r.flag("swap"),
            .imageAsset = r.optionalBoundedText("imageAsset", kServerAddressMaxChars),
        };
    });
}

CharacterPtr CharacterCard::fromMap(const QJsonObject& map)
{
    const ReadingCuts cuts("CharacterCard");
    static const RecordKeys keys{"id",      "key",       "name",       "costType",
                                 "points",  "diamonds",  "redAbility", "blueAbility",
                                 "special", "wildPearl", "upsideDown", "imageAsset"};
    const RecordReader r(map, keys);
    return sharedRecord<CharacterCard>([&] {
        return CharacterCard{
            .id = r.wholeNumber("id"),
            .key = r.boundedText("key", kServerIdMaxChars),
            .name = r.name("name", QStringLiteral("Character")),
            .costType = r.boundedText("costType", kServerIdMaxChars),
            .points = r.wholeNumber("points"),
            .diamonds = r.wholeNumber("diamonds"),
            .redAbility = r.optionalBoundedText("redAbility", kServerIdMaxChars),
            .blueAbility = r.optionalBoundedText("blueAbility", kServerIdMaxChars),
            .special = r.optionalBoundedText("special", kServerIdMaxChars),
            .wildPearl = r.optionalMap("wildPearl"),
            .upsideDown = r.flag("upsideDown"),
            .imageAsset = r.optionalBoundedText("imageAsset", kServerAddressMaxChars),
        };
    });
}
