#pragma once

#include "widgets/guide/tutorial_layout.h"

#include <QList>
#include <QWidget>

class ElidedLabel;
class QGridLayout;
class TutorialIconTile;

// One rule: a dark-green tile with a gold icon beside the rule's title and text.
class TutorialRuleCard : public QWidget {
    Q_OBJECT
public:
    explicit TutorialRuleCard(TutorialRule rule, QWidget* parent = nullptr);

    TutorialRule rule() const { return m_rule; }
    ElidedLabel* titleLabel() const { return m_title; }
    ElidedLabel* textLabel() const { return m_text; }
    TutorialIconTile* tile() const { return m_tile; }
    void retranslate();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    TutorialRule m_rule;
    TutorialIconTile* m_tile;
    ElidedLabel* m_title;
    ElidedLabel* m_text;
};

// The three rule cards, two to a row on wide content, else one under the other.
class TutorialRuleGrid : public QWidget {
    Q_OBJECT
public:
    explicit TutorialRuleGrid(QWidget* parent = nullptr);

    void setAvailableWidth(double width);
    bool twoColumns() const { return m_grid.twoColumns; }
    const QList<TutorialRuleCard*>& cards() const { return m_cards; }

private:
    QGridLayout* m_layout;
    QList<TutorialRuleCard*> m_cards;
    TutorialRuleGridLayout m_grid;
};
