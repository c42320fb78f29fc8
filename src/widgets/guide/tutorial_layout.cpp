/*
 * Turns a window width into the guide's measures and holds the fixed orders of its sections,
 * legend items, rule cards and card markers. tutorialMetricsFor starts from the wide defaults and
 * overwrites them when the width is under 640. The card, marker and rule-grid helpers are pure
 * functions of the widths it yields.
 */
#include "widgets/guide/tutorial_layout.h"

#include "widgets/kit/palette.h"

#include <algorithm>

TutorialMetrics tutorialMetricsFor(double windowWidth)
{
    TutorialMetrics m;
    m.compact = windowWidth < kTutorialCompactBelow;
    if (m.compact) {
        m.marginH = 18;
        m.marginTop = 18;
        m.headerPadding = 18;
        m.headerTile = 56;
        m.titleSize = 25;
        m.summarySize = 14;
        m.gapAfterHeader = 18;
        m.spotlightCardWidth = 126;
        m.gapAfterCardGuide = 16;
    }
    // Bottom margin is the same 22 in both modes.
    m.marginBottom = 22;
    // The side margins come off both sides, and the result is kept between 0 and 760; e.g. a
    // compact 500 window gives 500 − 36 = 464, while 1000 gives 1000 − 72 = 928, clamped to 760.
    m.contentWidth = std::clamp(windowWidth - 2 * m.marginH, 0.0, kTutorialContentMaxWidth);
    m.cardBesideLegend = windowWidth >= kTutorialCardBesideFrom;
    return m;
}

double tutorialCardHeight(double cardWidth)
{
    return cardWidth * kTutorialCardAspect;
}

QSizeF tutorialSpotlightSize(double cardWidth)
{
    // With the default 156 card width: 92 + 156 + 14 = 262 wide and 28 + 156 × 1200/772 ≈ 270.5
    // high.
    return QSizeF(92 + cardWidth + 14, 28 + tutorialCardHeight(cardWidth));
}

const QList<TutorialMarkerSpec>& tutorialMarkers()
{
    static const QList<TutorialMarkerSpec> markers{
        {TutorialMarker::Cost, 0.05, Palette::markerCost},
        {TutorialMarker::Effect, 0.74, Palette::markerEffect},
        {TutorialMarker::Score, 0.93, Palette::markerScore},
    };
    return markers;
}

double tutorialMarkerTop(double fraction, double cardHeight)
{
    // The card's top is 14 down and 16 is half the marker's height; e.g. the cost marker at 0.05
    // on a 242.5-high card sits at 14 + 12.1 − 16 ≈ 10.1.
    return 14 + fraction * cardHeight - 16;
}

TutorialRuleGridLayout tutorialRuleGridFor(double availableWidth)
{
    TutorialRuleGridLayout grid;
    grid.twoColumns = availableWidth >= kTutorialRuleTwoColumnsFrom;
    if (grid.twoColumns) {
        // Two columns share the width less one gap of 12; 760 wide gives two cards of 374.
        grid.cardWidth = (availableWidth - kTutorialRuleGap) / 2;
        grid.rowGap = kTutorialRuleGap;
    } else {
        grid.cardWidth = availableWidth;
        grid.rowGap = kTutorialRuleStackGap;
    }
    return grid;
}

const QList<TutorialSection>& tutorialSectionOrder()
{
    static const QList<TutorialSection> order{TutorialSection::Header, TutorialSection::CardGuide,
                                              TutorialSection::RuleGrid};
    return order;
}

const QList<TutorialLegendItem>& tutorialLegendOrder()
{
    static const QList<TutorialLegendItem> order{
        TutorialLegendItem::TopNumbers, TutorialLegendItem::CenterEffect, TutorialLegendItem::BottomRewards,
        TutorialLegendItem::ExamineCard};
    return order;
}

const QList<TutorialRule>& tutorialRuleOrder()
{
    static const QList<TutorialRule> order{TutorialRule::Actions, TutorialRule::Portal, TutorialRule::Win};
    return order;
}
