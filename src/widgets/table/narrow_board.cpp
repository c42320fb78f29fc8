/*
 * Lays out a narrow window's board as three stacked parts: the opponents strip at the top, a
 * horizontally scrolling market band in the middle, and the local player's area at the bottom.
 * setInputs derives the measures from the current size and narrows the market cards when the
 * band's share of the height is too small. It then hands the measures to each child and ends with
 * place(), which sets the geometries. resizeEvent reruns setInputs with the stored inputs, and the
 * visibility set in setInputs decides which rows take height in place().
 */
#include "widgets/table/narrow_board.h"

#include "widgets/kit/palette.h"
#include "widgets/kit/scroll_bar_style.h"
#include "widgets/table/market_band.h"
#include "widgets/table/narrow_my_area.h"
#include "widgets/table/opponents_strip.h"

#include <QScrollArea>
#include <QScrollBar>

#include <algorithm>
#include <cmath>

NarrowBoard::NarrowBoard(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("NarrowBoard"));
    m_strip = new OpponentsStrip(this);
    m_marketScroll = new QScrollArea(this);
    m_marketScroll->setFrameShape(QFrame::NoFrame);
    m_marketScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_marketScroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_marketScroll->setAttribute(Qt::WA_TranslucentBackground);
    applyThinScrollBar(m_marketScroll->horizontalScrollBar(), QColor::fromRgba(Palette::highlight(60)));
    m_marketScroll->viewport()->setAutoFillBackground(false);
    // Made without a parent: setWidget() on the next line reparents the band into the scroll area.
    m_market = new MarketBand;
    m_marketScroll->setWidget(m_market);
    // setWidget() turns the filled background on: it would paint the page's colour over the
    // felt.
    m_market->setAutoFillBackground(false);
    // The band keeps the size place() gives it, so content wider than the window scrolls instead
    // of being squeezed.
    m_marketScroll->setWidgetResizable(false);
    m_myArea = new NarrowMyArea(this);
}

void NarrowBoard::setInputs(const BoardInputs& in)
{
    m_in = in;
    const QSizeF size(width(), height());
    // A spectator only knows the hand's count, so the count is used in place of the pearl list;
    // with no local seat the hand counts as 0.
    const int hand = in.me ? int(in.isSpectator ? in.me->handCount : in.me->hand.size()) : 0;
    m_m = narrowBoardMeasures(size, bool(in.me), hand);
    if (in.me)
        m_m = fitMyAreaHeight(m_m);
    if (!in.opponents.isEmpty())
        m_m.opponentCardWidth = fittedOpponentCardWidth(in, m_m);

    m_strip->setVisible(!in.opponents.isEmpty());
    if (!in.opponents.isEmpty())
        m_strip->setInputs(in, m_m);

    MarketSizes sizes;
    sizes.pearlWidth = m_m.pearlCardWidth;
    sizes.characterWidth = m_m.characterCardWidth;
    sizes.deckGap = m_m.deckGap;
    sizes.cardGap = m_m.marketCardGap;
    sizes.rowGap = m_m.deckGap;
    sizes.actionsGap = m_m.actionsGap;
    sizes.buttonScale = m_m.scale;
    // The label size follows the scale: at scale 1.2 it is 15.6.
    sizes.labelSize = 13 * m_m.scale;
    sizes.wideBoard = false;
    m_market->setProps(marketBandProps(in, sizes));
    // Where the strip and my area leave the band too little room, the cards shrink and the
    // frame turns compact rather than slide under my area or out of the window.
    const double band = height() - (in.opponents.isEmpty() ? 0 : std::round(m_m.stripHeight)) -
                        (in.me ? std::round(m_m.myAreaHeight) : 0);
    // The band's room is what the rounded strip and my-area heights leave, floored at 0. For
    // example, 800 high less a 180.4 strip (180) less a 260 my area leaves 360.
    const MarketBandFit fit = fitMarketBand({sizes.pearlWidth, sizes.characterWidth}, m_market->frame(false),
                                            m_market->frame(true), QSizeF(width(), std::max(0.0, band)));
    // Props are rebuilt only when the fit changed something. The narrowed widths also go into m_m,
    // so my area (set below) and measures() see them.
    if (fit.compact || fit.cards.pearl < sizes.pearlWidth || fit.cards.character < sizes.characterWidth) {
        sizes.pearlWidth = m_m.pearlCardWidth = fit.cards.pearl;
        sizes.characterWidth = m_m.characterCardWidth = fit.cards.character;
        sizes.compact = fit.compact;
        m_market->setProps(marketBandProps(in, sizes));
    }
    if (in.keys)
        attachMarketKeys(*m_market, *in.keys);

    m_myArea->setVisible(bool(in.me));
    if (in.me)
        m_myArea->setInputs(in, m_m);
    place();
}

// Until a room is known there is nothing to rebuild.
void NarrowBoard::resizeEvent(QResizeEvent*)
{
    // The measures follow the area: a new size is a new build.
    if (m_in.room)
        setInputs(m_in);
}

void NarrowBoard::place()
{
    const int W = width();
    const int H = height();
    int top = 0;
    if (m_strip->isVisible()) {
        // Rounded the same way as in setInputs, so the band gets the height the fit was computed
        // for.
        const int S = int(std::round(m_m.stripHeight));
        m_strip->setGeometry(0, 0, W, S);
        top = S;
    }
    int bottom = H;
    if (m_myArea->isVisible()) {
        const int M = int(std::round(m_m.myAreaHeight));
        m_myArea->setGeometry(0, H - M, W, M);
        bottom = H - M;
    }
    const int band = std::max(0, bottom - top);
    m_marketScroll->setGeometry(0, top, W, band);
    const QSize content = m_market->contentSize();
    // At least the viewport's size; only wider content brings up the horizontal bar.
    m_market->resize(std::max(W, content.width()), std::max(band, content.height()));
    // Stacked above the strip and the scroll area, so where they overlap, my area is drawn and
    // takes the pointer.
    m_myArea->raise();
}
