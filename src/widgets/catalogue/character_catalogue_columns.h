#pragma once

#include "widgets/catalogue/character_catalogue_data.h"
#include "widgets/kit/section_panel.h"

#include <QList>

class AbilityCardPanel;
class CatalogueColumnHeader;
class DragScrollArea;
class QVBoxLayout;

// One column of the character catalogue: a section panel with a header (type badges and a
// title) over a list of catalogue cards that scrolls by wheel and by drag. The column fills
// the space its host gives it; the cards scale by 1.5 once the window's shorter side reaches
// 900, and the column follows the active language.
class CatalogueColumn : public SectionPanel {
    Q_OBJECT
public:
    static constexpr int kHeaderGap = 12; // between the header and the list
    static constexpr int kPanelGap = 10;  // between two cards

    DragScrollArea* list() const { return m_list; }
    QList<AbilityCardPanel*> panels() const;
    // The scale the cards were built with.
    double cardScale() const { return m_cardScale; }

protected:
    CatalogueColumn(QList<AbilityCardData> rows, QWidget* parent);
    // The header's badges and title in the active language.
    virtual QList<AbilityType> headerBadges() const = 0;
    virtual QString headerTitle() const = 0;

    // Builds the header and the cards anew; the derived constructors call it once.
    void rebuild();

    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void rebuildIfScaleChanged();

    QList<AbilityCardData> m_rows;
    CatalogueColumnHeader* m_header = nullptr;
    DragScrollArea* m_list = nullptr;
    double m_cardScale = 0;
};

// The characters with a blue or red ability, under the "Blue" and "Red" badges.
class CharacterAbilityColumn : public CatalogueColumn {
    Q_OBJECT
public:
    explicit CharacterAbilityColumn(QWidget* parent = nullptr);

protected:
    QList<AbilityType> headerBadges() const override;
    QString headerTitle() const override;
};

// The score-only characters, under the score badge.
class CharacterScoreColumn : public CatalogueColumn {
    Q_OBJECT
public:
    explicit CharacterScoreColumn(QWidget* parent = nullptr);

protected:
    QList<AbilityType> headerBadges() const override;
    QString headerTitle() const override;
};
