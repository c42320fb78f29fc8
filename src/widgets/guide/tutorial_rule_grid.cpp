/*
 * Builds the rule cards and arranges them in a grid whose column count follows the available
 * width. Each card gets its icon and its two texts through ruleSpec from the rule it was given,
 * and refills the texts in retranslate(). The grid makes one card per entry of tutorialRuleOrder
 * and rebuilds its QGridLayout only when the column count flips. It retranslates every card when
 * LocalizationScope signals a change.
 */
#include "widgets/guide/tutorial_rule_grid.h"

#include "widgets/guide/tutorial_panels.h"
#include "widgets/guide/tutorial_texts.h"
#include "widgets/kit/elided_label.h"
#include "widgets/kit/fonts.h"
#include "widgets/kit/palette.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

#include <cmath>

namespace {
struct RuleSpec {
    QString icon;
    const LocalizedText* title;
    const LocalizedText* text;
};

// Maps each rule to its icon name and to the addresses of its title and body texts; the fallback
// holds null text pointers, so each TutorialRule value needs its own case here before a card is
// built for it.
RuleSpec ruleSpec(TutorialRule rule)
{
    switch (rule) {
    case TutorialRule::Actions:
        return {QStringLiteral("bolt"), &TutorialTexts::ruleActionsTitle, &TutorialTexts::ruleActionsText};
    case TutorialRule::Portal:
        return {QStringLiteral("door_front"), &TutorialTexts::rulePortalTitle,
                &TutorialTexts::rulePortalText};
    case TutorialRule::Win:
        return {QStringLiteral("emoji_events"), &TutorialTexts::ruleWinTitle, &TutorialTexts::ruleWinText};
    }
    return {};
}

// Every rule label wraps with maxLines 0 and uses a height-for-width policy, so the layout can ask
// for its height at a given width.
ElidedLabel* wrappingLabel(const QString& objectName)
{
    auto* label = new ElidedLabel;
    label->setObjectName(objectName);
    label->setMaxLines(0);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    label->setSizePolicy(policy);
    return label;
}
} // namespace

TutorialRuleCard::TutorialRuleCard(TutorialRule rule, QWidget* parent) : QWidget(parent), m_rule(rule)
{
    setObjectName(QStringLiteral("TutorialRuleCard"));
    setAttribute(Qt::WA_NoSystemBackground);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(14, 14, 14, 14);
    row->setSpacing(12);
    m_tile = new TutorialIconTile;
    m_tile->set(ruleSpec(rule).icon, 40, 22, QColor::fromRgba(Palette::guideIconGold),
                QColor::fromRgba(Palette::guideGreen), 8);
    // Top alignment keeps the 40-pixel tile beside the title when the text wraps onto several
    // lines.
    row->addWidget(m_tile, 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(4);
    m_title = wrappingLabel(QStringLiteral("TutorialRuleTitle"));
    m_title->setColor(QColor::fromRgba(Palette::ink));
    m_text = wrappingLabel(QStringLiteral("TutorialRuleText"));
    m_text->setLineHeight(1.35);
    m_text->setColor(QColor::fromRgba(Palette::midBrown));
    texts->addWidget(m_title);
    texts->addWidget(m_text);
    // The stretch takes any spare height below the text, so a card made taller by its row
    // neighbour keeps its text at the top.
    texts->addStretch(1);
    row->addLayout(texts, 1);
    retranslate();
}

void TutorialRuleCard::retranslate()
{
    const RuleSpec spec = ruleSpec(m_rule);
    m_title->setTextFont(appFont(16, 900));
    m_text->setTextFont(appFont(13, 600));
    m_title->setText(tr4(*spec.title));
    m_text->setText(tr4(*spec.text));
}

void TutorialRuleCard::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    TutorialBoxStyle style;
    style.fillTop = withOpacity(QColor::fromRgba(Palette::guideCreamLight), 0.94);
    // The border uses the score marker's colour at a third of its opacity; with no fillBottom, the
    // fill is plain.
    style.border = withOpacity(QColor::fromRgba(Palette::markerScore), 1.0 / 3.0);
    style.borderWidth = 1;
    style.radius = 12;
    paintTutorialBox(painter, QRectF(rect()), style);
}

TutorialRuleGrid::TutorialRuleGrid(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("TutorialRuleGrid"));
    m_layout = new QGridLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    for (TutorialRule rule : tutorialRuleOrder()) {
        m_cards.append(new TutorialRuleCard(rule, this));
    }
    // tutorialRuleGridFor(0) gives one column, so starting from true makes the first call see a
    // change, and the empty layout forces the placement anyway.
    m_grid.twoColumns = true; // so the first call lays the cards out
    setAvailableWidth(0);
    connect(&LocalizationScope::instance(), &LocalizationScope::changed, this, [this] {
        for (TutorialRuleCard* card : std::as_const(m_cards)) {
            card->retranslate();
        }
    });
}

void TutorialRuleGrid::setAvailableWidth(double width)
{
    const TutorialRuleGridLayout grid = tutorialRuleGridFor(width);
    // An empty layout forces a build even when the column count matches. Otherwise only a flip
    // between one and two columns places the cards again; a new card width alone needs nothing,
    // because the column stretches share the width.
    const bool changed = grid.twoColumns != m_grid.twoColumns || m_layout->count() == 0;
    m_grid = grid;
    if (!changed) {
        return;
    }
    for (TutorialRuleCard* card : std::as_const(m_cards)) {
        // Cards are taken out and added again so that none keeps its old cell; they stay children
        // of the grid meanwhile.
        m_layout->removeWidget(card);
    }
    m_layout->setHorizontalSpacing(int(grid.columnGap));
    m_layout->setVerticalSpacing(int(grid.rowGap));
    const int columns = grid.twoColumns ? 2 : 1;
    for (int i = 0; i < m_cards.size(); ++i) {
        // Row and column follow from the index: with two columns the three cards land at (0,0),
        // (0,1) and (1,0), and with one column in rows 0, 1 and 2.
        m_layout->addWidget(m_cards[i], i / columns, i % columns);
    }
    m_layout->setColumnStretch(0, 1);
    // When the cards are stacked, column 1 gets no stretch, so the single column takes the whole
    // width.
    m_layout->setColumnStretch(1, grid.twoColumns ? 1 : 0);
    updateGeometry();
}
