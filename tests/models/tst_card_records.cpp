// Reading pearls and characters from the server's maps.

#include "models/card_models.h"
#include "models/format_error.h"
#include "support/models_reading_table.h"

#include <QJsonArray>
#include <QTest>

using namespace models_test;

namespace {

// Each describe overload turns a read card back into a map under the server's own keys, so a row's
// expected map can be compared key by key with what was kept.
QJsonObject describe(const PearlCard& p)
{
    QJsonObject o{{"id", p.id}, {"value", p.value}, {"swap", p.swap}};
    put(o, "imageAsset", p.imageAsset);
    return o;
}

QJsonObject describe(const CharacterCard& c)
{
    QJsonObject o{
        {"id", c.id},
        {"key", c.key},
        {"name", c.name},
        {"costType", c.costType},
        {"points", c.points},
        {"diamonds", c.diamonds},
        {"upsideDown", c.upsideDown},
    };
    put(o, "redAbility", c.redAbility);
    put(o, "blueAbility", c.blueAbility);
    put(o, "special", c.special);
    put(o, "imageAsset", c.imageAsset);
    // wildPearl is inserted only when the card holds one, so a missing key in the result means the
    // card has none.
    if (c.wildPearl)
        o.insert("wildPearl", *c.wildPearl);
    return o;
}

} // namespace

class TestCardRecords : public QObject {
    Q_OBJECT

private slots:
    void pearlReading_data()
    {
        // Each entry gives a server key, the Rule it is read under and, where one is given, the
        // value the card falls back to. emptyMapsGiveDefaultCards checks the same fallbacks
        // directly.
        addTableColumns();
        addRows({
            {"id", Rule::Whole, 0},
            {"value", Rule::Whole, 0},
            {"swap", Rule::Flag, false},
            {"imageAsset", Rule::OptionalText},
        });
    }

    void pearlReading()
    {
        // The lambda reads one map into a card and describes it. checkRow is given only this
        // map-to-map step.
        checkRow([](const QJsonObject& map) { return describe(*PearlCard::fromMap(map)); });
    }

    void characterReading_data()
    {
        addTableColumns();
        addRows({
            {"id", Rule::Whole, 0},
            {"key", Rule::Text, QString()},
            {"name", Rule::Name, QStringLiteral("Character")},
            {"costType", Rule::Text, QString()},
            {"points", Rule::Whole, 0},
            {"diamonds", Rule::Whole, 0},
            {"redAbility", Rule::OptionalText},
            {"blueAbility", Rule::OptionalText},
            {"special", Rule::OptionalText},
            {"wildPearl", Rule::OptionalMap},
            {"upsideDown", Rule::Flag, false},
            {"imageAsset", Rule::OptionalText},
        });
        // The three forms of the wild pearl are kept exactly as sent, unread.
        const QJsonObject choice{{"type", "choice"}, {"values", QJsonArray{1, "x", 7.5}}};
        // The arguments are the row name, the key, the value sent and the value expected back. The
        // choice map with mixed number, text and fraction values comes back unchanged.
        ok("choice kept as sent", "wildPearl", choice, choice);
        const QJsonObject odd{{"type", 3}, {"values", "1,2"}};
        // A number as the type and a text as the values still read, so nothing in reading inspects
        // the wild pearl's contents.
        ok("odd contents are not checked", "wildPearl", odd, odd);
    }

    void characterReading()
    {
        checkRow([](const QJsonObject& map) { return describe(*CharacterCard::fromMap(map)); });
    }

    void emptyMapsGiveDefaultCards()
    {
        // An empty map gives every field its fallback: 0, empty texts, the name "Character", no
        // optionals and false.
        const CharacterPtr c = CharacterCard::fromMap({});
        QCOMPARE(c->id, 0);
        QCOMPARE(c->name, QStringLiteral("Character"));
        QCOMPARE(c->key, QString());
        QCOMPARE(c->costType, QString());
        QVERIFY(!c->redAbility && !c->blueAbility && !c->special && !c->wildPearl && !c->imageAsset);
        QVERIFY(!c->upsideDown);

        const PearlPtr p = PearlCard::fromMap({});
        QCOMPARE(p->id, 0);
        QCOMPARE(p->value, 0);
        QVERIFY(!p->swap);
        QVERIFY(!p->imageAsset);
    }

    void wildPearlIsACopy()
    {
        QJsonObject wild{{"type", "fixed"}, {"value", 3}};
        QJsonObject map{{"id", 4}, {"wildPearl", wild}};
        const CharacterPtr card = CharacterCard::fromMap(map);
        // Both the inner object and the outer map are changed after reading, so these checks prove
        // that the card kept its own value and not a view into either map.
        wild.insert("value", 8);
        map.insert("wildPearl", QJsonObject{{"type", "any"}});
        QCOMPARE(card->wildPearl->value("type").toString(), QStringLiteral("fixed"));
        QCOMPARE(card->wildPearl->value("value").toInt(), 3);
    }

    void cardsBuildDirectly()
    {
        // A face-down placeholder, as the table makes for hidden hands.
        const auto back = std::make_shared<const PearlCard>(PearlCard{.id = -1});
        // A designated initialiser that sets only id leaves value at its default of 0. Direct
        // construction uses the same defaults as reading.
        QCOMPARE(back->value, 0);
        // The catalogue builds a card with only its cost pattern to reach the label.
        const CharacterCard costOnly{.costType = QStringLiteral("seq345")};
        // The "Character" name default applies to a card built in code, not only to one read from
        // a map.
        QCOMPARE(costOnly.name, QStringLiteral("Character"));
        QCOMPARE(costOnly.costType, QStringLiteral("seq345"));
        // The positional arguments follow the field order id, key, name, costType, points,
        // diamonds, redAbility, blueAbility, special, wildPearl, upsideDown, imageAsset.
        // Reordering the fields would shift them, as the blueAbility check below would show.
        const auto full = std::make_shared<const CharacterCard>(
            7, QStringLiteral("hatter"), QStringLiteral("Mad Hatter"), QStringLiteral("sumThree10"), 3, 1,
            std::nullopt, QStringLiteral("swapBeforeFirstAction"), std::nullopt, QJsonObject{{"type", "any"}},
            false, QStringLiteral("assets/scans/characters/hatter.webp"));
        QCOMPARE(full->blueAbility, std::optional<QString>(QStringLiteral("swapBeforeFirstAction")));
        QCOMPARE(full->wildPearl->value("type").toString(), QStringLiteral("any"));
    }
};

QTEST_GUILESS_MAIN(TestCardRecords)
#include "tst_card_records.moc"
