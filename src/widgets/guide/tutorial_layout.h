#pragma once

#include "l10n/app_localizations.h"

#include <QColor>
#include <QList>
#include <QSizeF>

// The measures of the rules guide, decided from the window width alone.

inline constexpr double kTutorialCompactBelow = 640;
inline constexpr double kTutorialContentMaxWidth = 760;
inline constexpr double kTutorialCardBesideFrom = 440;
inline constexpr double kTutorialRuleTwoColumnsFrom = 620;
inline constexpr double kTutorialRuleGap = 12;
inline constexpr double kTutorialRuleStackGap = 10;
inline constexpr double kTutorialCardAspect = 1200.0 / 772.0; // height over width
inline constexpr double kTutorialFooterMaxWidth = 520;

struct TutorialMetrics {
    bool compact = false;
    double marginH = 36;
    double marginTop = 28;
    double marginBottom = 22;
    double contentWidth = kTutorialContentMaxWidth;
    double headerPadding = 24;
    double headerTile = 68;
    double titleSize = 34;
    double summarySize = 16;
    double gapAfterHeader = 24;
    double spotlightCardWidth = 156;
    double gapAfterCardGuide = 22;
    bool cardBesideLegend = true;
};

TutorialMetrics tutorialMetricsFor(double windowWidth);

// The example card's view for a card width: (92 + a + 14) by (28 + card height).
QSizeF tutorialSpotlightSize(double cardWidth);
double tutorialCardHeight(double cardWidth);

// The three markers at the card's left, top to bottom: their place on the card's height
// and their look.
enum class TutorialMarker { Cost, Effect, Score };
struct TutorialMarkerSpec {
    TutorialMarker marker;
    double fraction; // of the card's height below its top edge
    QRgb colour;
};
const QList<TutorialMarkerSpec>& tutorialMarkers();
// The top of a marker about 32 high centred on `fraction` of a card of `cardHeight`
// whose top edge is 14 below the view's top.
double tutorialMarkerTop(double fraction, double cardHeight);

// The rule cards: in rows of two when the content is at least 620 wide, else stacked.
struct TutorialRuleGridLayout {
    bool twoColumns = false;
    double cardWidth = 0;
    double columnGap = kTutorialRuleGap;
    double rowGap = kTutorialRuleStackGap;
};
TutorialRuleGridLayout tutorialRuleGridFor(double availableWidth);

// The order of the page's parts from the top, and of the items inside them.
enum class TutorialSection { Header, CardGuide, RuleGrid };
const QList<TutorialSection>& tutorialSectionOrder();
enum class TutorialLegendItem { TopNumbers, CenterEffect, BottomRewards, ExamineCard };
const QList<TutorialLegendItem>& tutorialLegendOrder();
enum class TutorialRule { Actions, Portal, Win };
const QList<TutorialRule>& tutorialRuleOrder();
