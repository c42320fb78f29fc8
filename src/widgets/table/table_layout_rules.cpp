/*
 * Turns a window size into the table's geometry. Predicates sort the size into layout families
 * (wide, large, tablet portrait, phone portrait, fold, tall), and those families pick the ratios,
 * clamps and gaps used below. narrowBoardMeasures builds a NarrowBoardMeasures that
 * fitMyAreaHeight may shrink and narrowMyAreaPlaces turns into boxes. wideBoardMeasures feeds
 * wideOpponentCells, and the grid functions place cards inside the boxes they get. For the market
 * band, one factor is searched for and applied to both card widths so the two rows fit, in a usual
 * or a compact frame. The functions keep no state: they share only these constants and the ones
 * from the included headers.
 */
#include "widgets/table/table_layout_rules.h"

#include "widgets/cards/card_geometry.h"
#include "widgets/frame/chat_button.h"
#include "widgets/kit/scale.h"
#include "widgets/kit/scroll_bar_style.h"

#include <QtGlobal>

#include <algorithm>
#include <cmath>

namespace {

constexpr double kWideMinWidth = 760;
constexpr double kPearlTall = 69.0 / 43.0;    // pearl face height per width
constexpr double kCharacterTall = 14.0 / 9.0; // deck and activated card height per width
constexpr double kHandPearlStep = 0.33;       // of a pearl's height, between two in my hand
constexpr double kMyInfoWidth = 105;          // my info panel beside my portal (wide board)

// std::clamp needs low <= high, so a high below low is raised to low and the lower bound wins:
// clampTo(5, 10, 8) gives 10.
double clampTo(double value, double low, double high)
{
    return std::clamp(value, low, std::max(low, high));
}

} // namespace

// Both conditions must hold: 800x600 is wide, while 700x500 (too narrow) and 1000x1000 (width not
// above height) are not.
bool isWideTableSize(QSizeF size)
{
    return size.width() > size.height() && size.width() >= kWideMinWidth;
}

bool isLargeTabletLayoutSize(QSizeF size)
{
    return isLargeWindow(size);
}

bool isTabletPortraitLayoutSize(QSizeF size)
{
    // Width 600 to 1024 in portrait: 700x1000 qualifies, and a 1200x1600 portrait window is
    // neither this nor phone portrait.
    return size.width() >= 600 && size.width() <= 1024 && size.width() < size.height();
}

bool isPhonePortraitLayoutSize(QSizeF size)
{
    return size.width() < 600 && size.width() < size.height();
}

bool isFoldLayoutSize(QSizeF size)
{
    // This can overlap the portrait families (650x900 is both tablet portrait and fold). The
    // if-chains in narrowBoardMeasures test fold after wide, tablet and phone, so fold decides
    // only when none of those match, as for a landscape 700x650.
    return size.width() < 720 && size.height() > 600;
}

bool isCompactSpacingSize(QSizeF size)
{
    return isWideTableSize(size) || isFoldLayoutSize(size) || isTabletPortraitLayoutSize(size);
}

bool isTallLayoutSize(QSizeF size)
{
    // Height at least 2.2 times the width, e.g. 400x900 (2.25). The max with 1 keeps a zero width
    // from dividing by zero.
    return size.height() / std::max(size.width(), 1.0) >= 2.2;
}

double portraitRoominess(QSizeF size)
{
    // A ramp from 0 at height 600 to 1 at height 900: height 750 gives 0.5. The phone sizes grow
    // with it.
    const double h = size.height();
    if (h < 600)
        return 0;
    if (h > 900)
        return 1;
    return (h - 600) / 300;
}

double tableSizeFactor(QSizeF size)
{
    return tableScaleFor(size);
}

double playerAreaHeightFor(QSizeF size)
{
    // My area's share of the height. A 400x750 phone portrait window has roominess 0.5, giving 750
    // * 0.35 = 262.5.
    const double h = size.height();
    if (isWideTableSize(size))
        return 0.27 * h;
    if (isTabletPortraitLayoutSize(size))
        return h * (isLargeTabletLayoutSize(size) ? 0.34 : 0.28);
    if (isPhonePortraitLayoutSize(size))
        return h * (0.32 + 0.06 * portraitRoominess(size));
    return 0.33 * h;
}

NarrowBoardMeasures narrowBoardMeasures(QSizeF size, bool hasMe, int handCount)
{
    const double w = size.width();
    const double h = size.height();
    const bool wide = isWideTableSize(size);
    const bool large = isLargeTabletLayoutSize(size);
    const bool tablet = isTabletPortraitLayoutSize(size);
    const bool phone = isPhonePortraitLayoutSize(size);
    const bool fold = isFoldLayoutSize(size);
    const bool compact = isCompactSpacingSize(size);
    const double r = portraitRoominess(size);

    NarrowBoardMeasures m;
    m.scale = tableSizeFactor(size);
    m.largeTabletPortrait = large && tablet;

    // The first matching family sets the strip's share, in this order. A large window that is not
    // tablet portrait still takes 0.30 before the phone and fold cases are tried.
    if (wide)
        m.stripHeight = h * 0.22;
    else if (large)
        m.stripHeight = h * 0.30;
    else if (tablet)
        m.stripHeight = h * 0.24;
    else if (phone)
        m.stripHeight = h * (0.30 + 0.04 * r);
    else if (fold)
        m.stripHeight = h * 0.29;
    else
        m.stripHeight = h * 0.33;

    m.myAreaHeight = playerAreaHeightFor(size);
    const double S = m.stripHeight;
    const double M = m.myAreaHeight;
    m.marketReferenceHeight = std::max(h - S - (hasMe ? M : 0), 180.0);

    // On wide, tablet and phone sizes this follows the strip height; on fold and other sizes it
    // follows my area's height. The phone ceiling rises from 96 to 110 as roominess goes to 1.
    if (wide)
        m.opponentCardWidth = clampTo(S * 0.48, 60, 88);
    else if (tablet)
        m.opponentCardWidth =
            large ? clampTo(S * (0.36 + 0.04 * r), 80, 160) : clampTo(S * (0.36 + 0.04 * r), 54, 112);
    else if (phone)
        m.opponentCardWidth = clampTo(S * (0.36 + 0.04 * r), 62, 96 + 14 * r);
    else if (fold)
        m.opponentCardWidth = clampTo(M * 0.42, 56, 100);
    else
        m.opponentCardWidth = clampTo(M * 0.48, 70, 110);

    if (wide)
        m.portalCardWidth = clampTo(M * 0.44, 60, 90);
    else if (tablet)
        m.portalCardWidth = large ? clampTo(M * 0.40, 84, 155) : clampTo(M * 0.40, 56, 132);
    else if (phone)
        m.portalCardWidth = clampTo(M * (0.36 + 0.07 * r), 68, 88 + 18 * r);
    else if (fold)
        m.portalCardWidth = clampTo(M * 0.42, 58, 98);
    else
        m.portalCardWidth = clampTo(M * 0.48, 70, 100);

    const double A = m.opponentCardWidth;
    const double P = m.portalCardWidth;
    m.activatedTrailingGap = 0.85 * A;
    // Pearls in my hand are 0.7225 of an opponent card on a large tablet portrait window,
    // otherwise 0.5525.
    m.handPearlWidth = m.largeTabletPortrait ? A * 0.85 * 0.85 : A * 0.85 * 0.65;
    const double e = m.handPearlWidth * kPearlTall;
    m.handCount = std::max(0, handCount);
    // One pearl's height plus 0.33 of it for each further pearl, at most my area's height less 16.
    // For example, 4 pearls of height 80 give 159.2. An empty hand still reserves one pearl's
    // height.
    m.handAreaHeight = std::min(M - 16, e * (1 + kHandPearlStep * std::max(0, handCount - 1)));

    m.activatedCardWidth = 0.6 * P * (isTallLayoutSize(size) ? 1.2 : 1.0);
    m.activatedCardHeight = m.activatedCardWidth * kCharacterTall;
    m.diamondCardWidth = tablet ? std::max(0.28 * P, 32.0) : 32.0;
    m.portalLift = m.largeTabletPortrait ? -32 : 0;
    m.activatedAreaHeight = m.activatedCardHeight + 24;
    // Uses the portal's height at this card width, plus the lift and 2. It is capped so that one
    // activated card's height still fits inside my area.
    m.activatedAreaBottom = std::min(P * 320 / 150 + m.portalLift + 2, M - m.activatedCardHeight);

    // On compact sizes, each of the two market rows may take half of what is left of the reference
    // height after 30. Otherwise the window width alone limits the cards.
    m.marketRowHeightLimit = compact ? (m.marketReferenceHeight - 30) / 2 : kUnlimited;
    const double limit = m.marketRowHeightLimit;

    {
        double d, q, cap;
        if (tablet) {
            d = 110;
            q = large ? 4.8 : 5.8;
            cap = large ? 180 : 125;
        } else {
            d = fold ? 80 : 70;
            q = phone ? 4.55 - 0.35 * r : 4.2;
            cap = wide ? 130 : (phone ? 140 : 180);
        }
        // The width share (w - d) / q is limited by the row height turned into a width at 9:14,
        // then 4 is added and the result is clamped to [0, cap]. For example, a 400-wide
        // phone-sized fold at roominess 0.5 has d = 80 and q = 4.375, so it starts from 73.1
        // before the row limit.
        m.characterCardWidth = clampTo(std::min((w - d) / q, limit * 9 / 14) + 4, 0, cap);
    }
    // On a large tablet portrait window, pearls take the character width, so both market rows use
    // the same card width.
    if (m.largeTabletPortrait) {
        m.pearlCardWidth = m.characterCardWidth;
    } else {
        double d, q;
        if (tablet) {
            d = 92;
            q = 6.15;
        } else {
            d = fold ? 60 : 50;
            q = phone ? 5.35 - 0.45 * r : 4.9;
        }
        const double cap = (wide || tablet) ? 110 : (phone ? 130 : 160);
        // Same scheme as the character width, with the row limit turned into a width at 43:69.
        m.pearlCardWidth = clampTo(std::min((w - d) / q, limit * 43 / 69) + 4, 0, cap);
    }

    m.deckGap = compact ? 6 : 12;
    m.marketCardGap = compact ? 5 : 8;
    m.actionsGap = fold ? 8 : 16;
    m.infoColumnWidth = m.largeTabletPortrait ? 95 : 60;

    if (m.largeTabletPortrait)
        m.portalTileTopPadding = 40;
    else if (tablet)
        m.portalTileTopPadding = 8;
    else if (phone)
        m.portalTileTopPadding = 3 * r + 4;
    else
        m.portalTileTopPadding = 4;
    return m;
}

namespace {

// My area's row: 8 below its top, down to 20 above its bottom on a large tablet portrait
// window, else down to the bottom.
constexpr double kMyRowTop = 8;
double myRowBottom(const NarrowBoardMeasures& m)
{
    return m.myAreaHeight - (m.largeTabletPortrait ? 20 : 0);
}

// My portal's bottom: drawn 4 lower than the row, never past the area's bottom edge.
double myPortalBottom(const NarrowBoardMeasures& m)
{
    return std::min(myRowBottom(m) + 4, m.myAreaHeight);
}

double myPortalHeight(const NarrowBoardMeasures& m)
{
    // The portal's drawn height for this card width and lift, as portalSurfaceMetrics measures it.
    return portalSurfaceMetrics(m.portalCardWidth, m.portalLift).height;
}

// The unread badge's room beside the page's round button (AnimatedChatBadge).
constexpr int kPageButtonBadgeRoom = 8;

} // namespace

// Narrows the portal so that my portal and the activated cards over it fit between my area's top
// and the portal's bottom. The activated cards keep their share of the portal width. The input
// comes back unchanged when it already fits or has no portal width.
NarrowBoardMeasures fitMyAreaHeight(const NarrowBoardMeasures& in)
{
    NarrowBoardMeasures m = in;
    if (m.portalCardWidth <= 0)
        return m;
    // Per pixel of portal card width: the portal's height, the activated cards' height.
    const double activatedShare = m.activatedCardWidth / m.portalCardWidth;
    // With an activated share of 0.6, each pixel of portal width costs 320/150 + 0.6 * 14/9, about
    // 3.07 pixels of height.
    const double perWidth = 320.0 / 150.0 + activatedShare * kCharacterTall;
    // Less a pixel: the views round their boxes to whole pixels.
    const double room = myPortalBottom(m) - m.portalLift - kActivatedBandGap - kThinScrollBarWidth - 1;
    // A room of zero or less gives a width of 0.
    const double fitted = std::max(0.0, room / perWidth);
    if (fitted >= m.portalCardWidth)
        return m;
    m.portalCardWidth = fitted;
    m.activatedCardWidth = activatedShare * fitted;
    m.activatedCardHeight = m.activatedCardWidth * kCharacterTall;
    m.activatedAreaHeight = m.activatedCardHeight + 24;
    // The diamond width is derived again only when it stood above the 32 floor, as the tablet
    // sizing sets it; elsewhere it stays 32.
    if (in.diamondCardWidth > 32)
        m.diamondCardWidth = std::max(0.28 * fitted, 32.0);
    // Stored as a distance up from my area's bottom, which is how narrowMyAreaPlaces reads it: the
    // band's foot stands kActivatedBandGap above the narrowed portal's top.
    m.activatedAreaBottom = m.myAreaHeight - (myPortalBottom(m) - myPortalHeight(m) - kActivatedBandGap);
    return m;
}

QRectF pageButtonCorner(QSizeF window)
{
    // The round button's square grown by the badge room, placed wherever chatButtonGeometry puts a
    // box of that size in the window.
    const int side = ChatButton::kSize + kPageButtonBadgeRoom;
    return QRectF(chatButtonGeometry(window.toSize(), QSize(side, side)));
}

NarrowMyAreaPlaces narrowMyAreaPlaces(QSizeF area, const NarrowBoardMeasures& m, const QRectF& button)
{
    const double W = area.width();
    const double H = area.height();
    // Computed from the given area's height rather than m.myAreaHeight, so the boxes follow the
    // area actually laid out.
    const double rowBottom = H - (m.largeTabletPortrait ? 20 : 0);
    const double left = 10;
    const double right = W - 10;
    NarrowMyAreaPlaces p;
    p.info = QRectF(left, kMyRowTop, m.infoColumnWidth, std::max(0.0, rowBottom - kMyRowTop));

    // The hand box beside the portal, or apart at the right on a large tablet.
    double portalRight = right;
    double handLeft = 0;
    double handBottom = 0;
    if (m.largeTabletPortrait) {
        portalRight = right - 95;
        handLeft = W - 64 - m.handPearlWidth;
        handBottom = H - 20;
    } else {
        // Off a large tablet, the hand column sits right of the portal, 4 apart, with the pearl
        // width measured earlier.
        portalRight = right - m.handPearlWidth - 4;
        handLeft = portalRight + 4;
        handBottom = rowBottom;
    }
    // The hand's last pearl shows whole at the foot of its stack: where the page's round
    // button stands in the hand's column, the stack ends above it (and scrolls when the rest
    // is shorter than the stack).
    const bool underButton =
        !button.isEmpty() && handLeft < button.right() && handLeft + m.handPearlWidth > button.left();
    if (underButton && handBottom > button.top() - kPageButtonGap)
        handBottom = button.top() - kPageButtonGap;
    // The stack's measured height, kept between 0 and the room from the row's top down to the
    // hand's bottom.
    const double handHeight = std::clamp(m.handAreaHeight, 0.0, std::max(0.0, handBottom - kMyRowTop));
    // Where the stack is taller than its box, the pearls narrow until it fits: the flights
    // into the hand aim at the pearls' places from its width.
    const double stackPerWidth = kPearlTall * (1 + kHandPearlStep * std::max(0, m.handCount - 1));
    // For 3 pearls the stack needs about 2.66 times the pearl width, so a 100-high box allows
    // pearls about 37.5 wide.
    p.handPearlWidth = std::min(m.handPearlWidth, handHeight / stackPerWidth);
    // A narrowed hand stays centred in its column.
    p.hand = QRectF(handLeft + (m.handPearlWidth - p.handPearlWidth) / 2, handBottom - handHeight,
                    p.handPearlWidth, handHeight);

    // The portal fills the rest of the row, bottom-centred.
    const double portalLeft = left + m.infoColumnWidth;
    const double portalHeight = portalSurfaceMetrics(m.portalCardWidth, m.portalLift).height;
    const double portalBottom = std::min(rowBottom + 4, H);
    p.portal = QRectF(portalLeft, portalBottom - portalHeight, std::max(0.0, portalRight - portalLeft),
                      portalHeight);

    // The activated band stands over the portal's column, its foot above the portal, so it
    // covers neither my portal's cards nor my name, counters and hand beside it (the hand
    // apart at the right of a large tablet reaches into the portal's column).
    const double bandBottom = std::min(H - m.activatedAreaBottom, p.portal.top() - kActivatedBandGap);
    double bandRight = p.portal.right();
    // Where the hand reaches above the band's foot and into its span, the band ends a gap before
    // the hand, but never left of the portal's left edge.
    if (p.hand.top() < bandBottom && p.hand.left() < bandRight)
        bandRight = std::max(portalLeft, p.hand.left() - kPageButtonGap);
    p.band =
        QRectF(portalLeft, bandBottom - m.activatedAreaHeight, bandRight - portalLeft, m.activatedAreaHeight);
    p.cards =
        QRectF(portalLeft, bandBottom - m.activatedCardHeight, bandRight - portalLeft, m.activatedCardHeight);
    // Rows placed over my area must end at the band's foot.
    p.rowMaxBottom = bandBottom;
    return p;
}

double wideHandRowRoom(const QRectF& handArea, double rowLeft, const QRectF& button)
{
    // Unlimited when there is no button or it misses the hand area. Otherwise the room runs from
    // the row's start to a gap before the button, and is 0 when the button starts left of that.
    if (button.isEmpty() || !handArea.intersects(button))
        return kUnlimited;
    return std::max(0.0, button.left() - kPageButtonGap - (handArea.left() + rowLeft));
}

namespace {

bool standsOver(const QRectF& control, const QRectF& column)
{
    // Needs a real overlap: edges that only touch do not count, and an empty control never stands
    // over anything.
    return !control.isEmpty() && control.right() > column.left() && control.left() < column.right() &&
           control.bottom() > column.top() && control.top() < column.bottom();
}

} // namespace

double topClearOf(const QRectF& column, const QRectF& control)
{
    // A column under a floating control starts a gap below it; otherwise it keeps its own top.
    // leftClearOf does the same sideways.
    return standsOver(control, column) ? control.bottom() + kFloatingControlGap : column.top();
}

double leftClearOf(const QRectF& column, const QRectF& control)
{
    return standsOver(control, column) ? control.right() + kFloatingControlGap : column.left();
}

double pageDotsReserve(int pageCount)
{
    // The page dots take room only when there are two or more pages; one page has no dots.
    return pageCount >= 2 ? kPageDotsBottom + kPageDotMargin + kPageDotSize + kPageDotMargin : 0;
}

QSizeF marketBandContentSize(MarketCardWidths cards, const MarketBandFrame& f)
{
    // The pearl row holds a deck with its overhang and gap, then four cards, each followed by a
    // card gap. The character row holds a deck, two cards, the actions gap and the actions column,
    // with one card gap fewer on the wide board.
    const double pw = cards.pearl;
    const double cw = cards.character;
    const double pearlRowWidth = pw + kDeckOverhang + f.deckGap + 4 * (pw + f.cardGap);
    const double characterRowWidth = cw + kDeckOverhang + f.deckGap + 2 * (cw + f.cardGap) + f.actionsGap -
                                     (f.wideBoard ? f.cardGap : 0) + f.actionsWidth;
    // The height adds half of the Refresh and Peek buttons' heights and the gap to the two rows;
    // the character row is at least as tall as the actions column.
    const double pearlRowHeight = pw * kPearlTall + kDeckOverhang;
    const double characterRowHeight = std::max(cw * kCharacterTall + kDeckOverhang, f.actionsHeight);
    return {std::max(pearlRowWidth, characterRowWidth),
            pearlRowHeight + f.refreshHeight / 2 + f.rowGap + f.peekHeight / 2 + characterRowHeight};
}

namespace {

// The largest factor, at most 1, by which both card widths may be multiplied so that the
// band holds the rows; 0 when not even cards of no size fit.
double marketCardFactor(MarketCardWidths cards, const MarketBandFrame& frame, QSizeF band)
{
    // No tolerance above the band: the band lays its rows out on whole pixels, rounded up, and
    // a row a millionth wider than the narrow board's band brings up its scroll bar, which then
    // covers the row's foot.
    const auto fits = [&](double k) {
        const QSizeF need = marketBandContentSize({cards.pearl * k, cards.character * k}, frame);
        return need.width() <= band.width() && need.height() <= band.height();
    };
    // The factor is capped at 1, so cards are never grown past their measured widths.
    if (fits(1))
        return 1;
    // Both sizes grow with the factor: halve the interval until the largest factor that fits
    // is known to a hundredth of a pixel.
    double low = 0;
    double high = 1;
    // Throughout the loop, low stays a factor that fits (or 0) and high one that does not.
    for (int i = 0; i < 40; ++i) {
        const double mid = (low + high) / 2;
        (fits(mid) ? low : high) = mid;
    }
    return low;
}

} // namespace

MarketCardWidths fitMarketCards(MarketCardWidths cards, const MarketBandFrame& frame, QSizeF band)
{
    // Both widths scale by the same factor, so their ratio is kept.
    const double k = marketCardFactor(cards, frame, band);
    if (k >= 1)
        return cards;
    return {cards.pearl * k, cards.character * k};
}

MarketBandFit fitMarketBand(MarketCardWidths cards, const MarketBandFrame& usual,
                            const MarketBandFrame& compact, QSizeF band)
{
    // The usual frame is kept while its cards keep at least kLeastCardShareOfUsualFrame of their
    // size. The compact frame is taken only when it lets the cards grow strictly larger, and the
    // flag reports that choice.
    const double inUsual = marketCardFactor(cards, usual, band);
    if (inUsual >= kLeastCardShareOfUsualFrame)
        return {fitMarketCards(cards, usual, band), false};
    const double inCompact = marketCardFactor(cards, compact, band);
    if (inCompact <= inUsual)
        return {fitMarketCards(cards, usual, band), false};
    return {fitMarketCards(cards, compact, band), true};
}

WideBoardMeasures wideBoardMeasures(QSizeF size)
{
    const double W = size.width();
    const double T = size.height();
    WideBoardMeasures m;
    m.scale = tableSizeFactor(size);
    // Each size derives from the one before. At height 800: strip 240, portal card 100.8, hand
    // pearl 72.6, market row (800 - 480 - 24) / 2 = 148, character 95.1, pearl 92.2.
    m.stripHeight = clampTo(0.3 * T, 180, 260);
    const double Mw = m.stripHeight;
    m.portalCardWidth = clampTo(0.42 * Mw, 72, 110);
    const double Pw = m.portalCardWidth;
    m.handPearlWidth = clampTo(0.72 * Pw, 52, 80);
    m.handPearlHeight = m.handPearlWidth * kPearlTall;
    m.handPearlStep = m.handPearlWidth * 2 / 3;
    m.referenceWidth = 0.92 * Mw;

    m.marketRowHeight = clampTo((T - 2 * Mw - 24) / 2, 50, 200);
    const double r = m.marketRowHeight;
    m.characterCardWidth = std::min(r * 9 / 14, Pw);
    m.pearlCardWidth = std::min(r * 43 / 69, m.characterCardWidth);

    const double large = isLargeTabletLayoutSize(size) ? 0.9 : 1.0;
    m.activatedCardWidth = std::min(r * 9 / 14, Pw) * large;
    const double g = m.activatedCardWidth;
    m.activatedCardHeight = g * kCharacterTall;
    m.activatedCardStep = 2 * g / 3;
    m.portalSectionWidth = std::max(m.referenceWidth, 3.5 * Pw);
    m.myPortalInfoWidth = kMyInfoWidth + m.portalSectionWidth;
    m.sideColumnWidth = std::max((W - m.myPortalInfoWidth) / 2, 0.0);
    const double o = m.sideColumnWidth;
    // The first card takes g and each further one 2g/3, inside the side column less 16. With o =
    // 300 and g = 60, floor(5.6 + 1) = 6; at least 1 per row.
    m.myActivatedPerRow = std::max(1, int(std::floor((o - 16 - g) / (2 * g / 3) + 1)));
    return m;
}

bool usesWideBoard(QSizeF size, bool hasMe, int opponentCount)
{
    return isWideTableSize(size) && hasMe && opponentCount > 0;
}

QList<PlayerPtr> orderedOpponents(const QList<PlayerPtr>& players, const PlayerPtr& me)
{
    if (!me)
        return players;
    qsizetype mine = -1;
    for (qsizetype i = 0; i < players.size(); ++i) {
        if (players[i] && players[i]->id == me->id) {
            mine = i;
            break;
        }
    }
    if (mine < 0)
        return players;
    QList<PlayerPtr> out;
    const qsizetype n = players.size();
    // Starts with the player after me and wraps round, leaving me out: A, B, me, C gives C, A, B.
    for (qsizetype step = 1; step < n; ++step)
        out.append(players[(mine + step) % n]);
    return out;
}

int opponentsPerPage(QSizeF size, int opponentCount)
{
    // A wide board shows every opponent on one page, and at least one slot even when there are
    // none.
    if (isWideTableSize(size))
        return std::max(1, opponentCount);
    if ((isFoldLayoutSize(size) || isTabletPortraitLayoutSize(size)) && opponentCount >= 2)
        return 2;
    return 1;
}

int opponentPageCount(int opponentCount, int perPage)
{
    if (opponentCount <= 0)
        return 0;
    const int per = std::max(1, perPage);
    // Rounds up: 5 opponents at 2 per page make 3 pages.
    return (opponentCount + per - 1) / per;
}

QList<WideOpponentCell> wideOpponentCells(QSizeF size, int opponentCount, WideColumnNeeds needs)
{
    QList<WideOpponentCell> cells;
    if (opponentCount <= 0)
        return cells;
    const WideBoardMeasures m = wideBoardMeasures(size);
    const double W = size.width();
    const double T = size.height();
    const double Mw = m.stripHeight;
    const double g = m.activatedCardWidth;
    // A single opponent spans the window. The portal sits in the middle column, and the activated
    // panel starts 8 right of the later of my portal column's end and the centre plus room for one
    // and a half cards and 120.
    if (opponentCount == 1) {
        WideOpponentCell c;
        c.left = 0;
        c.width = W;
        c.portalLeft = m.sideColumnWidth;
        c.portalWidth = m.portalSectionWidth;
        c.handWidth = m.sideColumnWidth;
        const double a = std::max(m.sideColumnWidth + m.myPortalInfoWidth, W / 2 + 1.5 * g + 120);
        c.activatedLeft = a + 8;
        c.activatedWidth = std::max(0.0, W - (a + 8));
        // 1.5 market rows plus the strip and 8, kept between the strip's height and the height
        // under it.
        c.activatedHeight = clampTo(1.5 * m.marketRowHeight + Mw + 8, Mw, T - Mw);
        c.handScale = 0.5;
        // Half my own: the panel reaches down beside the market band, and at full size its
        // rows would stand over the band's actions column; a long press shows a card whole.
        c.activatedScale = 0.5;
        c.tightStacking = false;
        cells.append(c);
        return cells;
    }
    // Several opponents split the width equally. The hand gets its share or what it needs, the
    // activated panel gets its share or its need from what is left, and the portal gets the rest,
    // possibly nothing. With cw = 600 and v = 390, d is 57.75, so with no needs: hand 57.75,
    // activated 152.25, portal 390.
    const double cw = W / opponentCount;
    const double v = std::min(m.portalSectionWidth, 0.65 * cw);
    const double d = (cw - v) / 2 * 0.55;
    const double hand = std::min(cw, std::max(d, needs.hand));
    const double activated = std::min(cw - hand, std::max(cw - d - v, needs.activated));
    const double portal = std::max(0.0, cw - hand - activated);
    for (int i = 0; i < opponentCount; ++i) {
        WideOpponentCell c;
        c.left = i * cw;
        c.width = cw;
        c.portalLeft = hand;
        c.portalWidth = portal;
        c.handWidth = hand;
        c.activatedLeft = hand + portal;
        c.activatedWidth = std::max(0.0, cw - hand - portal);
        c.activatedHeight = Mw;
        c.handScale = 0.5;
        c.activatedScale = 0.75;
        c.tightStacking = true;
        cells.append(c);
    }
    return cells;
}

CardGrid wideMyHandRow(int count, double pearlWidth, double maxWidth)
{
    CardGrid grid;
    if (count <= 0)
        return grid;
    double step = pearlWidth * kWideHandStep;
    // The pearls first overlap more. They shrink only when even the tightest step overflows, and
    // then the step spreads the row across maxWidth, never closer than the tightest step. A single
    // pearl has step 0.
    if (pearlWidth + (count - 1) * step > maxWidth) {
        // Closer first; where the closest overlap is still too wide, smaller pearls.
        pearlWidth =
            std::min(pearlWidth, std::max(0.0, maxWidth) / (1 + (count - 1) * kWideHandTightestStep));
        step = count > 1 ? std::max(pearlWidth * kWideHandTightestStep, (maxWidth - pearlWidth) / (count - 1))
                         : 0;
    }
    const double height = pearlWidth * kPearlTall;
    for (int i = 0; i < count; ++i)
        grid.cards.append(QRectF(i * step, 0, pearlWidth, height));
    // The row is as wide as its last pearl's right edge.
    grid.size = QSizeF(pearlWidth + (count - 1) * step, height);
    grid.perRow = count;
    grid.rows = 1;
    return grid;
}

CardGrid wideOpponentHandGrid(int count, double pearlWidth, double areaWidth)
{
    CardGrid grid;
    if (count <= 0)
        return grid;
    const double p = pearlWidth;
    const double ph = p * kPearlTall;
    const double w = areaWidth > 0 ? areaWidth : p;
    // Pearls overlap by a third sideways and rows by two thirds downward. A 130-wide area with
    // 30-wide pearls holds floor(100 / 20 + 1) = 6 per row, so 7 pearls take 2 rows. With no area
    // width, each row holds one pearl.
    const int m = std::max(1, int(std::floor((w - p) / (2 * p / 3) + 1)));
    const int rows = (count + m - 1) / m;
    for (int i = 0; i < count; ++i)
        grid.cards.append(QRectF((i % m) * 2 * p / 3, (i / m) * ph / 3, p, ph));
    grid.size = QSizeF(p + (std::min(count, m) - 1) * 2 * p / 3, ph + (rows - 1) * ph / 3);
    grid.perRow = m;
    grid.rows = rows;
    return grid;
}

CardGrid wideActivatedGrid(int count, double cardWidth, double panelWidth, bool tight)
{
    CardGrid grid;
    if (count <= 0)
        return grid;
    const double b = cardWidth;
    const double h = b * kCharacterTall;
    // Tight stacking steps 3/4 of a card sideways and overlaps rows by two thirds of a card's
    // height. Otherwise the step is 2/3 of a card and rows stand whole with 6 between them.
    const double q = tight ? 0.75 * b : 2 * b / 3;
    const double rowStep = tight ? h / 3 : h + 6;
    // Cards per row come from the panel width less 16, the first card whole, at least 1.
    const int m = std::max(1, int(std::floor((panelWidth - 16 - b) / q + 1)));
    const int rows = (count + m - 1) / m;
    for (int i = 0; i < count; ++i)
        grid.cards.append(QRectF((i % m) * q, (i / m) * rowStep, b, h));
    grid.size = QSizeF(b + (std::min(count, m) - 1) * q, h + (rows - 1) * rowStep);
    grid.perRow = m;
    grid.rows = rows;
    return grid;
}
