#include "widgets/table/opponent/opponent_rules.h"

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
    m.activatedDrop = std::clamp(0.22 * c - 8, 0.0, 6.0);
    return m;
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
