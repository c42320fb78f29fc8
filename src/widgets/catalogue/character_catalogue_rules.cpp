#include "widgets/catalogue/character_catalogue_rules.h"

#include "l10n/app_localizations.h"
#include "logic/abilities.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// The language part of a locale name, whichever separator it uses.
QString languageCode(const QString& localeName)
{
    QString code = localeName.section(u'_', 0, 0).section(u'-', 0, 0).toLower();
    // Older codes some systems still report, mapped to their current ones; none of them
    // names one of the catalogue's languages, but the mapping keeps that true.
    if (code == u"iw"_s)
        code = u"he"_s;
    else if (code == u"in"_s)
        code = u"id"_s;
    else if (code == u"ji"_s)
        code = u"yi"_s;
    return code;
}

const LocalizedText kScoreBadge{u"점수"_s, u"Score"_s, u"得点"_s, u"分数"_s};
const LocalizedText kNoAbilityBadge{u"능력 없음"_s, u"No Ability"_s, u"能力なし"_s, u"无能力"_s};
const LocalizedText kCostChip{u"비용\n"_s, u"Cost\n"_s, u"コスト\n"_s, u"费用\n"_s};
const LocalizedText kPointsChip{u"점수 "_s, u"Points "_s, u"得点 "_s, u"分数 "_s};
const LocalizedText kDiamondChip{u"다이아 "_s, u"Dia "_s, u"ダイヤ "_s, u"钻石 "_s};
// The column titles, each '|' where two words of a script written without blanks meet (see
// keepWordsWhole); the mark is never shown.
const LocalizedText kAbilityColumnTitle{u"Blue / Red 캐릭터 카드"_s, u"Blue / Red Chr. Cards"_s,
                                        u"青 / 赤|キャラクター|カード"_s, u"蓝 / 红|角色卡"_s};
const LocalizedText kScoreColumnTitle{u"점수 전용 캐릭터 카드"_s, u"Score-only Character Cards"_s,
                                      u"得点|専用|キャラクター|カード"_s, u"纯分数|角色卡"_s};

constexpr QChar kSeam = u'|';

// Letters the toolkit's line breaking may part one from the next: Han, kana and Hangul.
bool breaksBetweenLetters(QChar c)
{
    switch (c.script()) {
    case QChar::Script_Han:
    case QChar::Script_Hiragana:
    case QChar::Script_Katakana:
    case QChar::Script_Hangul:
        return true;
    default:
        // The long-vowel mark and the middle dot of katakana words count as kana.
        return c == u'\u30FC' || c == u'\u30FB';
    }
}

} // namespace

QList<AbilityCardData> abilityColumnRows()
{
    QList<AbilityCardData> rows;
    for (const AbilityCardData& row : abilityCatalogue()) {
        if (row.type == AbilityType::Blue || row.type == AbilityType::Red)
            rows.append(row);
    }
    return rows;
}

QList<AbilityCardData> scoreColumnRows()
{
    return scoreCatalogue();
}

QString localizedCost(const AbilityCardData& row, const AppLocalizations& l10n)
{
    const QString code = l10n.localeName().section(u'_', 0, 0);
    std::optional<QString> label;
    if (code == u"en"_s)
        label = row.costLabelEn ? row.costLabelEn : row.costLabel;
    else if (code == u"ja"_s)
        label = row.costLabelJa ? row.costLabelJa : row.costLabelEn ? row.costLabelEn : row.costLabel;
    else if (code == u"zh"_s)
        label = row.costLabelZh ? row.costLabelZh : row.costLabelEn ? row.costLabelEn : row.costLabel;
    else
        label = row.costLabel;
    if (label)
        return *label;
    return costLabelForCode(row.costType, l10n);
}

QString typeBadgeLabel(AbilityType type, const AppLocalizations& l10n)
{
    switch (type) {
    case AbilityType::Blue:
        return u"Blue"_s;
    case AbilityType::Red:
        return u"Red"_s;
    case AbilityType::Score:
        return pickText(l10n, kScoreBadge);
    case AbilityType::None:
        break;
    }
    return pickText(l10n, kNoAbilityBadge);
}

QString catalogueDescription(const AbilityCardData& row, const QString& localeName)
{
    const QString code = languageCode(localeName);
    if (code == u"en"_s)
        return row.textEn;
    if (code == u"ja"_s)
        return row.textJa;
    if (code == u"zh"_s)
        return row.textZh;
    return row.textKo;
}

QString costChipText(const AbilityCardData& row, const AppLocalizations& l10n)
{
    return pickText(l10n, kCostChip) + localizedCost(row, l10n);
}

QString pointsChipText(int points, const AppLocalizations& l10n)
{
    return pickText(l10n, kPointsChip) + QString::number(points);
}

QString diamondChipText(int diamonds, const AppLocalizations& l10n)
{
    return pickText(l10n, kDiamondChip) + QString::number(diamonds);
}

bool showsDiamondChip(const AbilityCardData& row)
{
    return row.diamonds > 0;
}

QString copiesLine(int copies, const AppLocalizations& l10n)
{
    const QString n = QString::number(copies);
    return pickText(l10n, u"덱에 "_s + n + u"장 있음"_s,
                    copies == 1 ? u"The deck has 1 card"_s : u"The deck has "_s + n + u" cards"_s,
                    u"デッキに"_s + n + u"枚あり"_s, u"牌组中有"_s + n + u"张"_s);
}

QString keepWordsWhole(const QString& marked)
{
    QString out;
    out.reserve(2 * marked.size());
    for (qsizetype i = 0; i < marked.size(); ++i) {
        const QChar c = marked[i];
        if (c == kSeam) {
            out += kLineBreakHere;
            continue;
        }
        out += c;
        const bool nextIsLetter = i + 1 < marked.size() && marked[i + 1] != kSeam;
        if (nextIsLetter && breaksBetweenLetters(c) && breaksBetweenLetters(marked[i + 1]))
            out += kKeepTogether;
    }
    return out;
}

QString withoutBreakMarks(QString text)
{
    text.remove(kSeam);
    text.remove(kKeepTogether);
    text.remove(kLineBreakHere);
    return text;
}

QString abilityColumnTitle(const AppLocalizations& l10n)
{
    return withoutBreakMarks(pickText(l10n, kAbilityColumnTitle));
}

QString scoreColumnTitle(const AppLocalizations& l10n)
{
    return withoutBreakMarks(pickText(l10n, kScoreColumnTitle));
}

QString abilityColumnHeaderText(const AppLocalizations& l10n)
{
    return keepWordsWhole(pickText(l10n, kAbilityColumnTitle));
}

QString scoreColumnHeaderText(const AppLocalizations& l10n)
{
    return keepWordsWhole(pickText(l10n, kScoreColumnTitle));
}

CataloguePictureLayout cataloguePictureLayout(double cardWidth)
{
    // The card's inner space of 12 on each side and the gap of 12 beside the picture.
    const double inner = cardWidth - 2 * 12;
    const double room = inner - 12 - kCatalogueMinTextWidth;
    if (room >= kCatalogueMinPictureWidth) {
        const double picture = std::min(room, kCataloguePictureWidth);
        return {false, picture, inner - 12 - picture};
    }
    const double text = std::max(inner, 0.0);
    return {true, std::min(text, kCataloguePictureWidth), text};
}

CatalogueHeaderLayout catalogueHeaderLayout(double width, const QList<QSizeF>& badges,
                                            double titleTwoLineWidth)
{
    CatalogueHeaderLayout layout;
    double rowWidth = 0;
    double rowHeight = 0;
    for (const QSizeF& badge : badges) {
        rowWidth += (rowWidth > 0 ? kCatalogueHeaderBadgeGap : 0) + badge.width();
        rowHeight = std::max(rowHeight, badge.height());
    }
    const double besideLeft = rowWidth + (rowWidth > 0 ? kCatalogueHeaderTitleGap : 0);
    if (besideLeft + titleTwoLineWidth <= width) {
        double x = 0;
        for (const QSizeF& badge : badges) {
            layout.badges.append(QPointF(x, (rowHeight - badge.height()) / 2));
            x += badge.width() + kCatalogueHeaderBadgeGap;
        }
        layout.badgesHeight = rowHeight;
        layout.titleTopLeft = QPointF(besideLeft, 0);
        layout.titleWidth = width - besideLeft;
        return layout;
    }

    // Under the badges, which flow onto as many lines as the width needs (a badge wider
    // than the header keeps a line of its own).
    layout.titleBeside = false;
    double x = 0;
    double lineTop = 0;
    double lineHeight = 0;
    for (const QSizeF& badge : badges) {
        if (x > 0 && x + kCatalogueHeaderBadgeGap + badge.width() > width) {
            lineTop += lineHeight + kCatalogueHeaderLineGap;
            x = 0;
            lineHeight = 0;
        }
        if (x > 0)
            x += kCatalogueHeaderBadgeGap;
        layout.badges.append(QPointF(x, lineTop));
        x += badge.width();
        lineHeight = std::max(lineHeight, badge.height());
    }
    layout.badgesHeight = lineTop + lineHeight;
    layout.titleTopLeft =
        QPointF(0, layout.badges.isEmpty() ? 0 : layout.badgesHeight + kCatalogueHeaderLineGap);
    layout.titleWidth = std::max(0.0, width);
    return layout;
}

DwarfGalleryLayout dwarfGalleryLayout(double width)
{
    const double w = std::max(0.0, width);
    const double r = kDwarfGalleryRatio;
    const double g = kDwarfGalleryGap;
    const double height = w / r;

    DwarfGalleryLayout layout;
    layout.size = QSizeF(w, height);

    // A small cell holds the largest card of the card ratio that fits, centred.
    const auto fitCard = [r](const QRectF& cell) {
        const double cardWidth = std::max(0.0, std::min(cell.width(), cell.height() * r));
        const double cardHeight = cardWidth / r;
        return QRectF(cell.center().x() - cardWidth / 2, cell.center().y() - cardHeight / 2, cardWidth,
                      cardHeight);
    };

    // Bottom row: dwarfs 6 and 7, each half the width less the gap, as tall as their ratio.
    const double bottomCellWidth = std::max(0.0, (w - g) / 2);
    const double bottomHeight = bottomCellWidth / r;
    const double bottomTop = height - bottomHeight;
    layout.cells[5] = QRectF(0, bottomTop, bottomCellWidth, bottomHeight);
    layout.cells[6] = QRectF(bottomCellWidth + g, bottomTop, bottomCellWidth, bottomHeight);

    // Top block: dwarf 1 large on the left, a column of two rows of two on the right.
    const double topHeight = std::max(0.0, height - bottomHeight - g);
    const double largeWidth = r * topHeight;
    layout.cells[0] = QRectF(0, 0, largeWidth, topHeight);
    const double columnLeft = largeWidth + g;
    const double smallWidth = std::max(0.0, (w - largeWidth - 2 * g) / 2);
    const double smallHeight = std::max(0.0, (topHeight - g) / 2);
    for (int i = 0; i < 4; ++i) {
        const int column = i % 2;
        const int line = i / 2;
        layout.cells[1 + i] =
            QRectF(columnLeft + column * (smallWidth + g), line * (smallHeight + g), smallWidth, smallHeight);
    }

    // The large card fills its cell exactly (its width follows from its height).
    layout.cards[0] = layout.cells[0];
    for (int i = 1; i < 7; ++i)
        layout.cards[i] = fitCard(layout.cells[i]);
    return layout;
}

QString dwarfCardAsset(int number)
{
    return u"assets/scans/characters/bonus-pearl-dwarf-%1_01.webp"_s.arg(number);
}
