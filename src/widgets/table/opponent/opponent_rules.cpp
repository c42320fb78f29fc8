#include "widgets/table/opponent/opponent_rules.h"

#include "widgets/cards/card_geometry.h"
#include "widgets/kit/scroll_bar_style.h"
#include "widgets/table/motion/table_rects.h"

#include <algorithm>

namespace opponent_rules {

Measures measures(const Shape& s)
{
    const double c = s.cardWidth;
    Measures m;
    m.top = s.large ? std::max(s.topInset + 28, 52.0) : std::max(s.topInset - 8, 0.0);
    // The panel starts at the window's top edge on a narrow board: backs at its very top
    // would be cut by it.
    m.handTop = std::max(m.top, kHandTopGap);
    // One answer with the flights that land in this portal.
    const OpponentPortalSlot portal = opponentPortalSlot(c, false, s.large, s.soloOpponent);
    m.portalCardWidth = portal.cardWidth;
    m.portalTileTopPadding = portal.tileTopPadding;
    m.backWidth = std::max(38.0, c * (s.large ? 0.45 : 0.34));
    m.portalTopPadding = s.soloOpponent ? 24 : s.large ? 8 : 64;
    m.activatedCardWidth = c * (s.large ? 0.55 : 0.6);
    m.handBoxWidth = s.large ? 70 : s.manyPlayers ? 95 : 50;
    m.handBoxRight = (s.large && s.soloOpponent) ? 160 : 10;
    m.horizontalBacks = !s.large && s.manyPlayers;
    m.statsWidth = s.large ? 100 : 65;
    return m;
}

namespace {

// A height that grows with the card width: `perWidth` per pixel of it, plus `fixed`.
struct Linear {
    double perWidth = 0;
    double fixed = 0;
};

// The least portal box that shows both cards of `cardWidth` whole: their tiles from the
// mat's card top down, and a mat wide enough for the two side by side.
QList<Linear> portalNeeds(const Measures& m, double cardWidth)
{
    const double share = cardWidth > 0 ? m.portalCardWidth / cardWidth : 0;
    const PortalSurfaceMetrics unit = portalSurfaceMetrics(1, 0);
    const PortalSurfaceMetrics none = portalSurfaceMetrics(0, 0);
    const Linear tiles{share * (unit.cardTop - none.cardTop + 1 / kCharacterTileRatio),
                       none.cardTop + m.portalTileTopPadding};
    const Linear side{share * 2 / kPortalMatRatio, 16 / kPortalMatRatio};
    return {tiles, side};
}

double portalBoxHeight(const Measures& m, double cardWidth)
{
    double need = 0;
    for (const Linear& l : portalNeeds(m, cardWidth))
        need = std::max(need, l.perWidth * cardWidth + l.fixed);
    return need;
}

} // namespace

PanelPlaces panelPlaces(const Measures& m, QSizeF panel, double bottomReserve, const QRectF& backs)
{
    const double w = panel.width();
    const double foot = std::max(0.0, panel.height() - bottomReserve);
    const double cardHeight = cardHeightFor(m.activatedCardWidth, kCharacterTileRatio);
    const double rowTop = foot - cardHeight - kThinScrollBarWidth;
    double right = w - 4;
    if (!backs.isEmpty() && backs.bottom() > rowTop)
        right = std::min(right, backs.left() - kPortalRowGap);
    PanelPlaces p;
    p.activatedCards = QRectF(4, foot - cardHeight, std::max(0.0, right - 4), cardHeight);
    p.rowMaxBottom = foot;
    const double portalBottom = rowTop - kPortalRowGap;
    p.portal = QRectF(16, m.portalTopPadding, std::max(0.0, w - 32),
                      std::max(0.0, portalBottom - m.portalTopPadding));
    return p;
}

double fittedCardWidth(const Shape& shape, double panelHeight, double bottomReserve)
{
    const double c = shape.cardWidth;
    const Measures m = measures(shape);
    if (c <= 0 ||
        portalBoxHeight(m, c) <= panelPlaces(m, QSizeF(0, panelHeight), bottomReserve).portal.height())
        return c;
    // Every measure the fit reads is a share of c or fixed: each need gives the widest c it
    // allows directly.
    const double rowPerWidth = m.activatedCardWidth / c / kCharacterTileRatio;
    const double room =
        panelHeight - bottomReserve - m.portalTopPadding - kThinScrollBarWidth - kPortalRowGap;
    double fitted = c;
    for (const Linear& l : portalNeeds(m, c))
        fitted = std::min(fitted, (room - l.fixed) / (l.perWidth + rowPerWidth));
    return std::max(0.0, fitted);
}

int drawnBacks(int handCount, int incomingHandCount)
{
    return std::max(handCount - incomingHandCount, 0);
}

bool portalCardStartsActivation(const CharacterCard& card, bool isMyTurn, bool connected)
{
    // A disconnected player's veil takes the taps meant for his cards.
    return connected && isMyTurn && card.special == QStringLiteral("willOWisp") && card.upsideDown;
}

bool portalKeyed(const PlayerState& player, const PlayerPtr& me)
{
    return !me || me->id != player.id;
}

double nameFontSize(double scale)
{
    return scale > 1 ? 15 * scale : 13 * scale;
}

double statScale(double scale)
{
    return scale > 1 ? 1.2 * scale : scale;
}

} // namespace opponent_rules
