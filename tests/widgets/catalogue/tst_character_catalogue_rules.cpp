// The catalogue's rows and the rules that decide what a catalogue card shows: which rows
// each column lists, cost labels with their overrides, badges, descriptions by locale,
// chips, the copies line, and the Dwarf gallery's layout.

#include "l10n/app_localizations.h"
#include "logic/abilities.h"
#include "platform/asset_files.h"
#include "support/assets_fixture.h"
#include "widgets/catalogue/character_catalogue_rules.h"

#include <QSet>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

// Keeps one localization object per language code for the whole run, looked up only the first
// time, so the returned reference stays valid after the call.
const AppLocalizations& l10nFor(const QString& code)
{
    static QHash<QString, AppLocalizationsPtr> cache;
    if (!cache.contains(code))
        cache.insert(code, lookupAppLocalizations(code));
    return *cache.value(code);
}

// Ability rows come first, then score rows: 23 + 14 = 37, as the first test checks.
QList<AbilityCardData> allRows()
{
    return abilityCatalogue() + scoreCatalogue();
}

// Returns the first row with this name. An empty costType matches any row; a given one picks among
// rows that share a name, as the Archmage row in costChips does.
AbilityCardData rowNamed(const QList<AbilityCardData>& rows, const QString& name,
                         const QString& costType = {})
{
    for (const AbilityCardData& row : rows) {
        if (row.name == name && (costType.isEmpty() || row.costType == costType))
            return row;
    }
    // qFatal ends the process, so a misspelt name in a data row stops the run with that name in
    // the message.
    qFatal("no catalogue row %s", qPrintable(name));
}

// A tolerance of 1e-6 for layout sums that may not be exact in binary floating point.
bool near(double a, double b)
{
    return std::abs(a - b) < 1e-6;
}

} // namespace

class TestCharacterCatalogueRules : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();

    void columnsListTheirRowsInOrder();
    void everyRowIsComplete();
    void costChips_data();
    void costChips();
    void costOverrideFallbacks_data();
    void costOverrideFallbacks();
    void badges_data();
    void badges();
    void descriptionsFollowTheLocale_data();
    void descriptionsFollowTheLocale();
    void pointsDiamondsAndCopies_data();
    void pointsDiamondsAndCopies();
    void pictureWidth_data();
    void pictureWidth();
    void headerLayout_data();
    void headerLayout();
    void columnTitles_data();
    void columnTitles();
    void keepWordsWhole_data();
    void keepWordsWhole();
    void dwarfGalleryLayout_data();
    void dwarfGalleryLayout();
};

void TestCharacterCatalogueRules::initTestCase()
{
    AssetFiles::setRootFolder(sourceAssetRoot());
}

void TestCharacterCatalogueRules::columnsListTheirRowsInOrder()
{
    // Adding a card to either list changes these counts.
    QCOMPARE(abilityCatalogue().size(), 23);
    QCOMPARE(scoreCatalogue().size(), 14);

    // The ability column leaves out the one row without an ability (the five-of-a-kind
    // Tree Giant) and keeps the order of the list.
    const QList<AbilityCardData> ability = abilityColumnRows();
    // 22 is the 23 rows less the last one.
    QCOMPARE(ability.size(), 22);
    // Each index is compared against the source list, so the filter drops rows without reordering
    // the rest.
    for (int i = 0; i < ability.size(); ++i) {
        QCOMPARE(ability[i].name, abilityCatalogue()[i].name);
        QCOMPARE(ability[i].costType, abilityCatalogue()[i].costType);
        QVERIFY(ability[i].type == AbilityType::Blue || ability[i].type == AbilityType::Red);
    }
    // The dropped row is the last one in the list, with cost code same5.
    QCOMPARE(abilityCatalogue().last().type, AbilityType::None);
    QCOMPARE(abilityCatalogue().last().costType, u"same5"_s);
    QCOMPARE(ability.first().name, u"Sage of Dawn"_s);
    QCOMPARE(ability.last().name, u"Cat Trickster"_s);

    const QList<AbilityCardData> score = scoreColumnRows();
    QCOMPARE(score.size(), 14);
    QCOMPARE(score.first().name, u"Goblin Pair"_s);
    QCOMPARE(score.last().name, u"Hook Captain"_s);
    for (const AbilityCardData& row : score)
        QCOMPARE(row.type, AbilityType::Score);
}

// A misspelt code would show the raw code as a cost or an ability title, and a wrong path a
// dark box; each language must have its own text.
void TestCharacterCatalogueRules::everyRowIsComplete()
{
    const AppLocalizations& en = l10nFor(u"en"_s);
    for (const AbilityCardData& row : allRows()) {
        const QString where = row.name + u" / "_s + row.costType;
        QVERIFY2(!AssetFiles::filePath(row.imageAsset).isEmpty(), qPrintable(where));
        // An unknown code comes back unchanged, so equality means there is no label; the Dwarf row
        // passes through its English override instead.
        QVERIFY2(costLabelForCode(row.costType, en) != row.costType || row.costLabelEn, qPrintable(where));
        QVERIFY2(abilityTitle(row.abilityId, en) != row.abilityId, qPrintable(where));
        for (const QString& text : {row.textKo, row.textEn, row.textJa, row.textZh})
            QVERIFY2(!text.trimmed().isEmpty(), qPrintable(where));
        // A set of the four texts has size 4 only if no two languages share a text, which catches
        // a text copied into another language's field.
        QVERIFY2(QSet<QString>({row.textKo, row.textEn, row.textJa, row.textZh}).size() == 4,
                 qPrintable(where));
        QVERIFY2(row.copies >= 1, qPrintable(where));
        // Only the Dwarf row replaces its cost label.
        const bool dwarf = row.abilityId == QLatin1String(kDwarfAbilityId);
        QCOMPARE(bool(row.costLabel), dwarf);
        QCOMPARE(bool(row.costLabelEn), dwarf);
        QCOMPARE(bool(row.costLabelJa), dwarf);
        QCOMPARE(bool(row.costLabelZh), dwarf);
    }
    // All seven Dwarf card pictures must resolve to a file.
    for (int n = 1; n <= 7; ++n)
        QVERIFY(!AssetFiles::filePath(dwarfCardAsset(n)).isEmpty());
}

void TestCharacterCatalogueRules::costChips_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("costType");
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("chip");

    // The chip is the localized word for cost, a newline, and then the cost label.
    const QString dwarf = u"Dwarf (Bonus Pearl 1–7)"_s;
    // The Dwarf row reads its label from the overrides, each language from its own field.
    QTest::newRow("dwarf en") << dwarf << QString() << u"en"_s << u"Cost\n1–7 pairs"_s;
    QTest::newRow("dwarf ja") << dwarf << QString() << u"ja"_s << u"コスト\n1~7ペア"_s;
    QTest::newRow("dwarf zh") << dwarf << QString() << u"zh"_s << u"费用\n1~7对子"_s;
    QTest::newRow("dwarf ko") << dwarf << QString() << u"ko"_s << u"비용\n1~7 쌍"_s;
    QTest::newRow("cat trickster") << u"Cat Trickster"_s << QString() << u"en"_s << u"Cost\n3,4,5"_s;
    QTest::newRow("worded ko") << u"Goblin Pair"_s << QString() << u"ko"_s << u"비용\n같은 숫자 2장"_s;
    // The costType column picks one Archmage row, and its custom sum of 9 over 3 cards is worded
    // from that code.
    QTest::newRow("custom sum") << u"Archmage"_s << u"sumCustom:3:9"_s << u"en"_s
                                << u"Cost\nSum 9 (3 cards)"_s;
    QTest::newRow("hook captain zh") << u"Hook Captain"_s << QString() << u"zh"_s << u"费用\n2,2,2 + 钻石"_s;
}

void TestCharacterCatalogueRules::costChips()
{
    QFETCH(QString, name);
    QFETCH(QString, costType);
    QFETCH(QString, language);
    QFETCH(QString, chip);
    QCOMPARE(costChipText(rowNamed(allRows(), name, costType), l10nFor(language)), chip);
}

void TestCharacterCatalogueRules::costOverrideFallbacks_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<bool>("withDefault");
    QTest::addColumn<bool>("withEn");
    QTest::addColumn<bool>("withJa");
    QTest::addColumn<QString>("label");

    // Japanese and Chinese fall back on English before the default; English and Korean
    // never read another language's override.
    QTest::newRow("ja own") << u"ja"_s << true << true << true << u"JA"_s;
    QTest::newRow("ja falls to en") << u"ja"_s << true << true << false << u"EN"_s;
    QTest::newRow("ja falls to default") << u"ja"_s << true << false << false << u"DEF"_s;
    // Chinese reads the English override even when a Japanese one is present; only Japanese reads
    // JA.
    QTest::newRow("zh falls to en") << u"zh"_s << true << true << true << u"EN"_s;
    // English skips the Japanese override and takes the default.
    QTest::newRow("en falls to default") << u"en"_s << true << false << true << u"DEF"_s;
    // Korean with no default ignores the English override and shows the label built from seq345,
    // which is 3,4,5.
    QTest::newRow("ko ignores en") << u"ko"_s << false << true << true << u"3,4,5"_s;
    QTest::newRow("none at all") << u"en"_s << false << false << false << u"3,4,5"_s;
}

void TestCharacterCatalogueRules::costOverrideFallbacks()
{
    QFETCH(QString, language);
    QFETCH(bool, withDefault);
    QFETCH(bool, withEn);
    QFETCH(bool, withJa);
    QFETCH(QString, label);

    // A bare row with only a cost code; each override is added according to the row's flags.
    AbilityCardData row;
    row.costType = u"seq345"_s;
    if (withDefault)
        row.costLabel = u"DEF"_s;
    if (withEn)
        row.costLabelEn = u"EN"_s;
    if (withJa)
        row.costLabelJa = u"JA"_s;
    QCOMPARE(localizedCost(row, l10nFor(language)), label);
}

void TestCharacterCatalogueRules::badges_data()
{
    // The type travels as an int and is cast back, so the data column needs no metatype for
    // AbilityType.
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("label");
    QTest::addColumn<quint32>("colour");

    const int blue = int(AbilityType::Blue), red = int(AbilityType::Red), score = int(AbilityType::Score),
              none = int(AbilityType::None);
    for (const QString& language : {u"ko"_s, u"en"_s, u"ja"_s, u"zh"_s}) {
        // Blue and Red keep their English words in all four languages; only Score and None are
        // translated.
        QTest::addRow("blue %s", qPrintable(language)) << blue << language << u"Blue"_s << 0xFF2E67B1u;
        QTest::addRow("red %s", qPrintable(language)) << red << language << u"Red"_s << 0xFFB13B2Eu;
    }
    // The colours are ARGB words compared with rgba().
    QTest::newRow("score ko") << score << u"ko"_s << u"점수"_s << 0xFF6B5A2Eu;
    QTest::newRow("score en") << score << u"en"_s << u"Score"_s << 0xFF6B5A2Eu;
    QTest::newRow("score ja") << score << u"ja"_s << u"得点"_s << 0xFF6B5A2Eu;
    QTest::newRow("score zh") << score << u"zh"_s << u"分数"_s << 0xFF6B5A2Eu;
    QTest::newRow("none ko") << none << u"ko"_s << u"능력 없음"_s << 0xFF7A7A7Au;
    QTest::newRow("none en") << none << u"en"_s << u"No Ability"_s << 0xFF7A7A7Au;
    QTest::newRow("none ja") << none << u"ja"_s << u"能力なし"_s << 0xFF7A7A7Au;
    QTest::newRow("none zh") << none << u"zh"_s << u"无能力"_s << 0xFF7A7A7Au;
}

void TestCharacterCatalogueRules::badges()
{
    QFETCH(int, type);
    QFETCH(QString, language);
    QFETCH(QString, label);
    QFETCH(quint32, colour);
    QCOMPARE(typeBadgeLabel(AbilityType(type), l10nFor(language)), label);
    QCOMPARE(abilityTypeColor(AbilityType(type)).rgba(), colour);
}

void TestCharacterCatalogueRules::descriptionsFollowTheLocale_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("expected");

    // Region and script suffixes are dropped, and the base code picks the text.
    QTest::newRow("en") << u"en"_s << u"en"_s;
    QTest::newRow("en_US") << u"en_US"_s << u"en"_s;
    QTest::newRow("ja_JP") << u"ja_JP"_s << u"ja"_s;
    QTest::newRow("zh-Hant") << u"zh-Hant"_s << u"zh"_s;
    QTest::newRow("ko") << u"ko"_s << u"ko"_s;
    // Any other language, and an empty locale, falls back on Korean.
    QTest::newRow("French reads Korean") << u"fr"_s << u"ko"_s;
    QTest::newRow("German region reads Korean") << u"de_DE"_s << u"ko"_s;
    QTest::newRow("empty reads Korean") << QString() << u"ko"_s;
}

void TestCharacterCatalogueRules::descriptionsFollowTheLocale()
{
    QFETCH(QString, locale);
    QFETCH(QString, expected);
    // The first catalogue row, Sage of Dawn, serves as the sample.
    const AbilityCardData& sage = abilityCatalogue().first();
    const QString text = catalogueDescription(sage, locale);
    if (expected == u"en"_s)
        QCOMPARE(text, sage.textEn);
    else if (expected == u"ja"_s)
        QCOMPARE(text, sage.textJa);
    else if (expected == u"zh"_s)
        QCOMPARE(text, sage.textZh);
    else
        QCOMPARE(text, sage.textKo);
    // The opening words also confirm that each field holds its own language.
    QVERIFY(text.startsWith(expected == u"en"_s   ? u"After activation"_s
                            : expected == u"ja"_s ? u"発動後"_s
                            : expected == u"zh"_s ? u"激活后"_s
                                                  : u"활성화한"_s));
}

void TestCharacterCatalogueRules::pointsDiamondsAndCopies_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("points");
    QTest::addColumn<QString>("diamonds"); // empty: no diamond chip
    QTest::addColumn<QString>("copies");

    // One copy reads with the singular "card", seven with "cards".
    QTest::newRow("one copy, no diamond")
        << u"Sage of Dawn"_s << u"en"_s << u"Points 1"_s << QString() << u"The deck has 1 card"_s;
    QTest::newRow("seven copies") << u"Dwarf (Bonus Pearl 1–7)"_s << u"en"_s << u"Points 1"_s << QString()
                                  << u"The deck has 7 cards"_s;
    QTest::newRow("diamond chip en") << u"Alchemist"_s << u"en"_s << u"Points 1"_s << u"Dia 1"_s
                                     << u"The deck has 1 card"_s;
    QTest::newRow("ko") << u"Unicorn"_s << u"ko"_s << u"점수 1"_s << u"다이아 2"_s << u"덱에 1장 있음"_s;
    QTest::newRow("ja") << u"Pair and Sixes"_s << u"ja"_s << u"得点 2"_s << u"ダイヤ 1"_s
                        << u"デッキに2枚あり"_s;
    QTest::newRow("zh") << u"Ugly Giant"_s << u"zh"_s << u"分数 3"_s << QString() << u"牌组中有3张"_s;
    // A card worth zero points still shows a points chip.
    QTest::newRow("zero points") << u"Snow Princess"_s << u"en"_s << u"Points 0"_s << u"Dia 1"_s
                                 << u"The deck has 1 card"_s;
}

void TestCharacterCatalogueRules::pointsDiamondsAndCopies()
{
    QFETCH(QString, name);
    QFETCH(QString, language);
    QFETCH(QString, points);
    QFETCH(QString, diamonds);
    QFETCH(QString, copies);
    const AbilityCardData row = rowNamed(allRows(), name);
    const AppLocalizations& l10n = l10nFor(language);
    QCOMPARE(pointsChipText(row.points, l10n), points);
    // The diamond chip appears exactly when a diamond text is expected, which the empty column
    // marks.
    QCOMPARE(showsDiamondChip(row), !diamonds.isEmpty());
    if (!diamonds.isEmpty())
        QCOMPARE(diamondChipText(row.diamonds, l10n), diamonds);
    QCOMPARE(copiesLine(row.copies, l10n), copies);
}

void TestCharacterCatalogueRules::pictureWidth_data()
{
    QTest::addColumn<double>("cardWidth");
    QTest::addColumn<bool>("stacked");
    QTest::addColumn<double>("picture");
    QTest::addColumn<double>("text");
    // The side-by-side rows satisfy width = picture + text + 36: a width of 700 gives 180 and 484,
    // with the picture capped at 180.
    QTest::newRow("wide list") << 700.0 << false << 180.0 << 484.0;
    QTest::newRow("just wide enough") << 366.0 << false << 180.0 << 150.0;
    // Below 366, the text keeps its 150 and the picture shrinks: 300 - 150 - 36 = 114.
    QTest::newRow("narrower") << 300.0 << false << 114.0 << 150.0;
    // At 286 the picture reaches its floor of 100; one pixel less and the layout stacks.
    QTest::newRow("narrowest beside the text") << 286.0 << false << 100.0 << 150.0;
    // When stacked, the text takes the width less 24, here 261, and the picture takes the same up
    // to 180.
    QTest::newRow("too narrow: above the text") << 285.0 << true << 180.0 << 261.0;
    QTest::newRow("lobby of a small window") << 135.0 << true << 111.0 << 111.0;
    QTest::newRow("home of a phone-sized window") << 120.0 << true << 96.0 << 96.0;
    // A zero width gives zero widths, never negative ones.
    QTest::newRow("zero") << 0.0 << true << 0.0 << 0.0;
}

void TestCharacterCatalogueRules::pictureWidth()
{
    QFETCH(double, cardWidth);
    QFETCH(bool, stacked);
    QFETCH(double, picture);
    QFETCH(double, text);
    const CataloguePictureLayout layout = cataloguePictureLayout(cardWidth);
    QCOMPARE(layout.stacked, stacked);
    QCOMPARE(layout.width, picture);
    QCOMPARE(layout.textWidth, text);
}

void TestCharacterCatalogueRules::headerLayout_data()
{
    QTest::addColumn<double>("width");
    QTest::addColumn<QList<QSizeF>>("badges");
    QTest::addColumn<double>("titleTwoLineWidth");
    QTest::addColumn<bool>("titleBeside");
    QTest::addColumn<QList<QPointF>>("badgeAt");
    QTest::addColumn<double>("badgesHeight");
    QTest::addColumn<QPointF>("titleAt");
    QTest::addColumn<double>("titleWidth");

    // Two badges, 58 and 50 pixels wide, each 30 high.
    const QList<QSizeF> two{QSizeF(58, 30), QSizeF(50, 30)};
    // The second badge starts at 58 + 6.
    const QList<QPointF> oneRow{QPointF(0, 0), QPointF(64, 0)};
    // 58 + 6 + 50 + 8 = 122 before the title.
    QTest::newRow("wide: one row") << 400.0 << two << 100.0 << true << oneRow << 30.0 << QPointF(122, 0)
                                   << 278.0;
    // 222 - 122 = 100 equals the title's two-line width, so the title just fits beside the badges.
    QTest::newRow("the title just fits beside")
        << 222.0 << two << 100.0 << true << oneRow << 30.0 << QPointF(122, 0) << 100.0;
    // Below the badges, the title starts 36 down, one 30-pixel row plus 6, and takes the full
    // width.
    QTest::newRow("a pixel less: the title under the badges")
        << 221.0 << two << 100.0 << false << oneRow << 30.0 << QPointF(0, 36) << 221.0;
    QTest::newRow("the badges just fit side by side")
        << 114.0 << two << 100.0 << false << oneRow << 30.0 << QPointF(0, 36) << 114.0;
    // 58 + 6 + 50 = 114 is more than 113, so each badge gets its own line: rows at 0 and 36, a
    // height of 66, and the title at 72.
    QTest::newRow("too narrow for both badges: one a line")
        << 113.0 << two << 100.0 << false << QList<QPointF>{QPointF(0, 0), QPointF(0, 36)} << 66.0
        << QPointF(0, 72) << 113.0;
    QTest::newRow("a badge wider than the header keeps its own line")
        << 40.0 << QList<QSizeF>{QSizeF(58, 30)} << 60.0 << false << QList<QPointF>{QPointF(0, 0)} << 30.0
        << QPointF(0, 36) << 40.0;
    // The 20-high badge sits at (30 - 20) / 2 = 5 on the 30-high row.
    QTest::newRow("badges of two heights are centred on their line")
        << 400.0 << QList<QSizeF>{QSizeF(58, 30), QSizeF(50, 20)} << 100.0 << true
        << QList<QPointF>{QPointF(0, 0), QPointF(64, 5)} << 30.0 << QPointF(122, 0) << 278.0;
    // With one badge, 60 + 8 = 68 comes before the title, which leaves 232.
    QTest::newRow("score column: one badge, then 8")
        << 300.0 << QList<QSizeF>{QSizeF(60, 30)} << 120.0 << true << QList<QPointF>{QPointF(0, 0)} << 30.0
        << QPointF(68, 0) << 232.0;
    // With no badges, the title starts at the top and does not count as beside.
    QTest::newRow("no badges: the title alone")
        << 100.0 << QList<QSizeF>{} << 120.0 << false << QList<QPointF>{} << 0.0 << QPointF(0, 0) << 100.0;
    // A zero width puts the badges on separate lines, as in the narrow case, with a title width of
    // 0.
    QTest::newRow("no width") << 0.0 << two << 100.0 << false << QList<QPointF>{QPointF(0, 0), QPointF(0, 36)}
                              << 66.0 << QPointF(0, 72) << 0.0;
}

void TestCharacterCatalogueRules::headerLayout()
{
    QFETCH(double, width);
    QFETCH(QList<QSizeF>, badges);
    QFETCH(double, titleTwoLineWidth);
    QFETCH(bool, titleBeside);
    QFETCH(QList<QPointF>, badgeAt);
    QFETCH(double, badgesHeight);
    QFETCH(QPointF, titleAt);
    QFETCH(double, titleWidth);
    const CatalogueHeaderLayout layout = catalogueHeaderLayout(width, badges, titleTwoLineWidth);
    QCOMPARE(layout.titleBeside, titleBeside);
    QCOMPARE(layout.badges, badgeAt);
    QCOMPARE(layout.badgesHeight, badgesHeight);
    QCOMPARE(layout.titleTopLeft, titleAt);
    QCOMPARE(layout.titleWidth, titleWidth);
}

void TestCharacterCatalogueRules::columnTitles_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("ability");
    QTest::addColumn<QString>("score");
    QTest::newRow("ko") << u"ko"_s << u"Blue / Red 캐릭터 카드"_s << u"점수 전용 캐릭터 카드"_s;
    QTest::newRow("en") << u"en"_s << u"Blue / Red Chr. Cards"_s << u"Score-only Character Cards"_s;
    QTest::newRow("ja") << u"ja"_s << u"青 / 赤キャラクターカード"_s << u"得点専用キャラクターカード"_s;
    QTest::newRow("zh") << u"zh"_s << u"蓝 / 红角色卡"_s << u"纯分数角色卡"_s;
}

// The titles read as written, and the headers show the same letters.
void TestCharacterCatalogueRules::columnTitles()
{
    QFETCH(QString, language);
    QFETCH(QString, ability);
    QFETCH(QString, score);
    const AppLocalizations& l10n = l10nFor(language);
    QCOMPARE(abilityColumnTitle(l10n), ability);
    QCOMPARE(scoreColumnTitle(l10n), score);
    // The header text carries break marks; once stripped, it must read as the plain title.
    QCOMPARE(withoutBreakMarks(abilityColumnHeaderText(l10n)), ability);
    QCOMPARE(withoutBreakMarks(scoreColumnHeaderText(l10n)), score);
}

void TestCharacterCatalogueRules::keepWordsWhole_data()
{
    QTest::addColumn<QString>("marked");
    QTest::addColumn<QString>("shown");
    // j keeps two letters together and b marks a place to break; their values are the named
    // constants.
    const QString j = QString(kKeepTogether);
    const QString b = QString(kLineBreakHere);
    QTest::newRow("latin untouched") << u"Blue / Red Chr. Cards"_s << u"Blue / Red Chr. Cards"_s;
    // Inside a marked word, every pair of CJK letters gets j, and each '|' becomes b.
    QTest::newRow("kana words joined, parted at the seams")
        << u"得点|専用|キャラクター"_s
        << (u"得"_s + j + u"点"_s + b + u"専"_s + j + u"用"_s + b + u"キ"_s + j + u"ャ"_s + j + u"ラ"_s + j +
            u"ク"_s + j + u"タ"_s + j + u"ー"_s);
    // Hangul letters inside a word are joined too; the blank between words is left as it is.
    QTest::newRow("blanks break as ever") << u"전용 카드"_s << (u"전"_s + j + u"용 카"_s + j + u"드"_s);
    // Latin text and the blank before the Han letters are untouched.
    QTest::newRow("latin beside han") << u"Red 角色"_s << (u"Red 角"_s + j + u"色"_s);
    QTest::newRow("a seam after a blank")
        << u"青 / 赤|カード"_s << (u"青 / 赤"_s + b + u"カ"_s + j + u"ー"_s + j + u"ド"_s);
    QTest::newRow("empty") << QString() << QString();
}

void TestCharacterCatalogueRules::keepWordsWhole()
{
    QFETCH(QString, marked);
    QFETCH(QString, shown);
    QCOMPARE(::keepWordsWhole(marked), shown);
    // Removing the marks from the output must give back the input without its '|' seams, so the
    // function adds nothing else.
    QCOMPARE(withoutBreakMarks(shown), QString(marked).remove(u'|'));
}

void TestCharacterCatalogueRules::dwarfGalleryLayout_data()
{
    QTest::addColumn<double>("width");
    QTest::newRow("catalogue width") << 180.0;
    QTest::newRow("wide") << 400.0;
    QTest::newRow("narrow") << 40.0;
}

void TestCharacterCatalogueRules::dwarfGalleryLayout()
{
    QFETCH(double, width);
    // r is the card's width over its height, which is how the ratio checks below use it.
    const double r = kDwarfGalleryRatio;
    const double g = kDwarfGalleryGap;
    const DwarfGalleryLayout layout = ::dwarfGalleryLayout(width);
    const QRectF box(QPointF(0, 0), layout.size);

    // The gallery takes the full width and a height of width / r, the shape of one card.
    QVERIFY(near(layout.size.width(), width));
    QVERIFY(near(layout.size.height(), width / r));

    // Bottom row: two cells of half the width less a gap, reaching the bottom edge.
    const double d = ((width - g) / 2) / r;
    QVERIFY(near(layout.cells[5].width(), (width - g) / 2));
    QVERIFY(near(layout.cells[5].height(), d));
    QVERIFY(near(layout.cells[5].bottom(), layout.size.height()));
    QVERIFY(near(layout.cells[6].left() - layout.cells[5].right(), g));
    QVERIFY(near(layout.cells[6].right(), width));

    // Top block: the large dwarf 1 of the block's height, the column beside it.
    const double e = layout.size.height() - d - g;
    QVERIFY(near(layout.cells[0].height(), e));
    QVERIFY(near(layout.cells[0].width(), r * e));
    QVERIFY(near(layout.cells[5].top() - layout.cells[0].bottom(), g));
    QVERIFY(near(layout.cells[1].left() - layout.cells[0].right(), g));
    QVERIFY(near(layout.cells[2].left() - layout.cells[1].right(), g));
    // Cells 1 and 2 sit in a row beside the large cell, cell 3 lies under cell 1, and cell 4 ends
    // level with the bottom of cell 0.
    QVERIFY(near(layout.cells[3].top() - layout.cells[1].bottom(), g));
    QVERIFY(near(layout.cells[4].bottom(), layout.cells[0].bottom()));
    QVERIFY(near(layout.cells[2].right(), width));

    for (int i = 0; i < 7; ++i) {
        const QRectF& card = layout.cards[i];
        // Every card keeps the card ratio, fits its cell, and is centred in it.
        QVERIFY2(near(card.width() / card.height(), r), qPrintable(QString::number(i + 1)));
        // The 1e-6 margin lets a card whose double sums land a hair outside its cell still count
        // as contained.
        QVERIFY(layout.cells[i].adjusted(-1e-6, -1e-6, 1e-6, 1e-6).contains(card));
        QVERIFY(near(card.center().x(), layout.cells[i].center().x()));
        QVERIFY(near(card.center().y(), layout.cells[i].center().y()));
        QVERIFY(box.adjusted(-1e-6, -1e-6, 1e-6, 1e-6).contains(layout.cells[i]));
        for (int j = i + 1; j < 7; ++j)
            QVERIFY(!layout.cells[i].intersects(layout.cells[j]));
    }
    // A small card fills its cell's width or its height.
    for (int i = 1; i < 7; ++i) {
        QVERIFY(near(layout.cards[i].width(), layout.cells[i].width()) ||
                near(layout.cards[i].height(), layout.cells[i].height()));
    }
}

// QTEST_GUILESS_MAIN runs without a GUI application; these rules are plain functions and build no
// widgets.
QTEST_GUILESS_MAIN(TestCharacterCatalogueRules)
#include "tst_character_catalogue_rules.moc"
