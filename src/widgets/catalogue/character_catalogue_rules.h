#pragma once

#include "widgets/catalogue/character_catalogue_data.h"

#include <QList>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>

#include <array>

class AppLocalizations;

// What the catalogue columns show of their rows, worked out apart from the painting.

// The rows of the ability column: the blue and red rows of the ability list, in order.
QList<AbilityCardData> abilityColumnRows();
// The rows of the score column: the whole score list.
QList<AbilityCardData> scoreColumnRows();

// The cost label of a row in the active language: the row's own override for the language
// (Japanese and Chinese fall back on the English one, then the default), else the label of
// its cost-pattern code.
QString localizedCost(const AbilityCardData& row, const AppLocalizations& l10n);

// The badge text of a type: "Blue" and "Red" in every language, the score and no-ability
// texts localized.
QString typeBadgeLabel(AbilityType type, const AppLocalizations& l10n);

// The row's description for a locale name ("en", "ja_JP", "zh-Hant", ...): English,
// Japanese and Chinese have their own texts, every other language reads the Korean one.
QString catalogueDescription(const AbilityCardData& row, const QString& localeName);

// The texts of a catalogue card's chips and its copies line.
QString costChipText(const AbilityCardData& row, const AppLocalizations& l10n);
QString pointsChipText(int points, const AppLocalizations& l10n);
QString diamondChipText(int diamonds, const AppLocalizations& l10n);
bool showsDiamondChip(const AbilityCardData& row);
QString copiesLine(int copies, const AppLocalizations& l10n);

// The column titles as written.
QString abilityColumnTitle(const AppLocalizations& l10n);
QString scoreColumnTitle(const AppLocalizations& l10n);
// The same titles as a header's label takes them, to wrap between words only.
QString abilityColumnHeaderText(const AppLocalizations& l10n);
QString scoreColumnHeaderText(const AppLocalizations& l10n);

// The toolkit breaks a line between any two letters of Han, kana and Hangul, so a narrow
// header would cut "キャラクター" in two. A word joiner between the letters of each word keeps
// it whole on a line, and a zero-width space where two words meet ('|' in `marked`, which a
// script written without blanks needs) allows the break there; blanks break as ever. A word
// wider than the line still breaks inside, where it must. Both marks show nothing.
inline constexpr QChar kKeepTogether = u'\u2060';
inline constexpr QChar kLineBreakHere = u'\u200B';
QString keepWordsWhole(const QString& marked);
// `text` without those marks (and without '|'): the text as written.
QString withoutBreakMarks(QString text);

// Where a column header's badges and title go in a header of a width. Where everything fits,
// one row: the badges 6 apart, then 8 further the title on at most two lines. In a narrower
// header the title moves under the badges, as wide as the header, on as many lines as it
// needs; in one too narrow for the badges side by side, they wrap onto further lines too.
// Nothing is squeezed below its own size, so no text is cut.
inline constexpr double kCatalogueHeaderBadgeGap = 6;
inline constexpr double kCatalogueHeaderTitleGap = 8;
inline constexpr double kCatalogueHeaderLineGap = 6; // between the lines of a wrapped header
struct CatalogueHeaderLayout {
    QList<QPointF> badges;   // the top left of each badge
    double badgesHeight = 0; // the badges' lines, gaps included
    bool titleBeside = true; // beside the badges (centred on their line), else under them
    QPointF titleTopLeft;    // under the badges: their height and a line gap down
    double titleWidth = 0;
};
// `titleTwoLineWidth`: the least width at which the title shows whole on two lines.
CatalogueHeaderLayout catalogueHeaderLayout(double width, const QList<QSizeF>& badges,
                                            double titleTwoLineWidth);

// Where a catalogue card's picture goes in a card of a width: beside the text, 180 wide
// wherever the text keeps at least 150, narrower (down to 100) in a narrow column; in a
// column too narrow even for that (the lobby of a small window), above the text, as wide as
// the card allows up to 180. The text then always wraps inside the card, and `textWidth` is
// the width its chips and lines get.
inline constexpr double kCataloguePictureWidth = 180;
inline constexpr double kCatalogueMinPictureWidth = 100;
inline constexpr double kCatalogueMinTextWidth = 150;
struct CataloguePictureLayout {
    bool stacked = false; // above the text instead of beside it
    double width = kCataloguePictureWidth;
    double textWidth = 0;
};
CataloguePictureLayout cataloguePictureLayout(double cardWidth);

// The seven Dwarf cards laid out in one picture box of a width: dwarf 1 large on the left,
// dwarfs 2 to 5 in two rows beside it, dwarfs 6 and 7 along the bottom.
inline constexpr double kDwarfGalleryRatio = 9.0 / 14.0; // width : height of a card
inline constexpr double kDwarfGalleryGap = 3;
inline constexpr double kDwarfGalleryCorner = 8;
inline constexpr double kDwarfLargeCardCorner = 6;
inline constexpr double kDwarfSmallCardCorner = 4;

struct DwarfGalleryLayout {
    QSizeF size;                 // the whole box
    std::array<QRectF, 7> cells; // the cell of dwarf n at index n - 1
    std::array<QRectF, 7> cards; // the card drawn in that cell
};
DwarfGalleryLayout dwarfGalleryLayout(double width);

// The picture of dwarf n (1 to 7).
QString dwarfCardAsset(int number);
