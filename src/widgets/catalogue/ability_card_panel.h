#pragma once

#include "widgets/catalogue/character_catalogue_data.h"

#include <QWidget>

class ElidedLabel;
class QBoxLayout;

// One catalogue card: name, picture (the Dwarf's seven-card gallery for the Dwarf row),
// type badge, cost, points and diamond chips, the description in the active language, the
// number of copies in the deck, and the ability's title in the type colour.
class AbilityCardPanel : public QWidget {
    Q_OBJECT
public:
    static constexpr double kPictureWidth = 180; // not scaled, in a list wide enough
    static constexpr double kRadius = 18;
    static constexpr double kPadding = 12;

    AbilityCardPanel(AbilityCardData data, double scale, QWidget* parent = nullptr);

    // The width the list gives the card; the picture narrows in a narrow list and the chips
    // wrap their lines to the text's width. A provisional width (a list not laid out yet)
    // leaves the chips at their own size, so a wide list lays them out once.
    void setCardWidth(double width, bool provisional = false);

    const AbilityCardData& data() const { return m_data; }
    // The picture: a DwarfBonusPearlGallery for the Dwarf row, else the card's image.
    QWidget* picture() const { return m_picture; }
    // True while the picture stands above the text (a very narrow list).
    bool pictureStacked() const { return m_stacked; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    AbilityCardData m_data;
    QWidget* m_picture = nullptr;
    QBoxLayout* m_row = nullptr;
    bool m_stacked = false;
};
