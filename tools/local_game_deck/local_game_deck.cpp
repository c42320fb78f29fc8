/*
 * Builds the deck as a JSON array, with abilityCatalogue rows first and then scoreCatalogue rows,
 * each turned into entry objects by append; localGameDeckFileText serialises it as indented JSON.
 */
#include "local_game_deck.h"

#include "widgets/catalogue/character_catalogue_data.h"
#include "widgets/catalogue/character_catalogue_rules.h"

#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>

using namespace Qt::StringLiterals;

namespace {

// "assets/scans/characters/grim-reaper_01.webp" -> "grim-reaper_01"
QString keyOf(const QString& imageAsset)
{
    return QFileInfo(imageAsset).completeBaseName();
}

QJsonObject entry(const QString& name, const QString& costType, int points, int diamonds,
                  const QString& imageAsset, int copies)
{
    // The key comes from the image path, so rows sharing a picture share a key.
    return QJsonObject{{u"key"_s, keyOf(imageAsset)}, {u"name"_s, name},
                       {u"costType"_s, costType},     {u"points"_s, points},
                       {u"diamonds"_s, diamonds},     {u"imageAsset"_s, imageAsset},
                       {u"copies"_s, copies}};
}

void append(QJsonArray& deck, const AbilityCardData& row)
{
    if (row.abilityId == QLatin1String(kDwarfAbilityId)) {
        for (int n = 1; n <= row.copies; ++n) {
            // For n = 3 both %1 markers take 3, giving "Dwarf (Bonus Pearl 3)" with cost type
            // "seq33", one copy and the dwarfCardAsset(3) picture.
            deck.append(entry(u"Dwarf (Bonus Pearl %1)"_s.arg(n), u"seq%1%1"_s.arg(n), row.points,
                              row.diamonds, dwarfCardAsset(n), 1));
        }
        return;
    }
    deck.append(entry(row.name, row.costType, row.points, row.diamonds, row.imageAsset, row.copies));
}

} // namespace

QJsonArray localGameDeck()
{
    QJsonArray deck;
    // The loop order fixes the entry order in the written file.
    for (const AbilityCardData& row : abilityCatalogue())
        append(deck, row);
    for (const AbilityCardData& row : scoreCatalogue())
        append(deck, row);
    return deck;
}

QByteArray localGameDeckFileText()
{
    return QJsonDocument(localGameDeck()).toJson(QJsonDocument::Indented);
}
