#include "widgets/table/wide_board.h"

#include "widgets/cards/back_stacks.h"
#include "widgets/cards/card_geometry.h"
#include "widgets/cards/card_painters.h"
#include "widgets/cards/character_tile.h"
#include "widgets/cards/portal_board.h"
#include "widgets/kit/art_cache.h"
#include "widgets/kit/elided_label.h"
#include "widgets/kit/fonts.h"
#include "widgets/kit/painters.h"
#include "widgets/kit/palette.h"
#include "widgets/kit/scroll_bar_style.h"
#include "widgets/kit/stacking.h"
#include "widgets/kit/table_background.h"
#include "widgets/table/market_band.h"
#include "widgets/table/name_mark.h"
#include "widgets/table/narrow_my_area.h"
#include "widgets/table/stat_icon_text.h"
#include "widgets/table/table_art.h"

#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QScrollBar>
#include <QTextBoundaryFinder>

#include <algorithm>
#include <cmath>
#include <tuple>

namespace {

constexpr double kMyInfoWidth = 105;
const QString kPearlBack = QStringLiteral("assets/scans/backs/pearl_back.webp");

ElidedLabel* makeLabel(QWidget* parent, const QColor& color)
{
    auto* label = new ElidedLabel(parent);
    label->setColor(color);
    label->setMaxLines(1);
    label->setWordWrap(false);
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    return label;
}

int textHeight(const ElidedLabel* label)
{
    return int(std::ceil(QFontMetricsF(label->textFont()).height()));
}

// The width of the widest piece of `text` that a wrapped line cannot break.
double widestUnbreakable(const QString& text, const QFont& font)
{
    const QFontMetricsF fm(font);
    QTextBoundaryFinder lines(QTextBoundaryFinder::Line, text);
    double widest = 0;
    qsizetype start = 0;
    for (qsizetype at = lines.toNextBoundary(); at != -1; at = lines.toNextBoundary()) {
        widest = std::max(widest, fm.horizontalAdvance(text.mid(start, at - start).trimmed()));
        start = at;
    }
    return widest;
}

// An opponent's hand and activated columns when several share the strip: each at least as
// wide as its label needs, whole ("Hand" on one line, the other label on two at most).
WideColumnNeeds crowdedColumnNeeds()
{
    // Two pixels over the advance for the glyphs' overhang, and the column's padding.
    constexpr double kPadding = 12 + 2;
    return {std::ceil(QFontMetricsF(appFont(10, 400)).horizontalAdvance(wideHandLabel())) + kPadding,
            std::ceil(widestUnbreakable(wideActivatedLabel(), appFont(9, 400))) + kPadding};
}

// A clear area that scrolls `content` up and down with the kit's thin bar; the content
// keeps its own size.
QScrollArea* makeVerticalScroll(QWidget* parent, QWidget* content)
{
    auto* scroll = new QScrollArea(parent);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    scroll->setAttribute(Qt::WA_TranslucentBackground);
    scroll->viewport()->setAutoFillBackground(false);
    applyThinScrollBar(scroll->verticalScrollBar(), QColor::fromRgba(Palette::highlight(60)));
    scroll->setWidgetResizable(false);
    scroll->setWidget(content);
    // setWidget() turns the filled background on: it would paint the page's colour over the
    // felt.
    content->setAutoFillBackground(false);
    return scroll;
}

// The scroll area over `content` where at most `room` of its height shows: as tall as the
// content when it fits, and one thin bar wider when it does not.
QRect scrollPlace(QPoint topLeft, QSize content, int room, int widthLimit)
{
    const bool scrolls = content.height() > room;
    const int width = content.width() + (scrolls ? kThinScrollBarWidth : 0);
    return QRect(topLeft, QSize(std::max(0, std::min(width, widthLimit)),
                                std::max(0, std::min(content.height(), room))));
}

constexpr double kStripArtZoom = 1.0;
constexpr double kStripArtBlur = 6;
constexpr double kStripArtOpacity = 0.35;

// The name bar over an opponent's portal: black at 50 %, only the bottom corners rounded.
class NameBar : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF r = QRectF(rect());
        // One picture per size: its antialiased edges would be handed to the raster engine's
        // threads on every paint of a dense screen.
        const ArtKey key{
            QStringLiteral("wide-name-bar"), {}, 1.0, QStringLiteral("%1x%2").arg(width()).arg(height())};
        paintComposedArt(p, r, key, [&](QPainter& q) {
            QPainterPath path;
            path.moveTo(r.topLeft());
            path.lineTo(r.topRight());
            path.lineTo(r.right(), r.bottom() - 6);
            path.quadTo(r.bottomRight(), QPointF(r.right() - 6, r.bottom()));
            path.lineTo(r.left() + 6, r.bottom());
            path.quadTo(r.bottomLeft(), QPointF(r.left(), r.bottom() - 6));
            path.closeSubpath();
            q.fillPath(path, withOpacity(Qt::black, 0.5));
        });
    }
};

} // namespace

QString wideHandLabel()
{
    return tr4(QStringLiteral("손패"), QStringLiteral("Hand"), QStringLiteral("手札"),
               QStringLiteral("手牌"));
}

QString wideActivatedLabel()
{
    return tr4(QStringLiteral("활성화된 캐릭터"), QStringLiteral("Activated Characters"),
               QStringLiteral("発動済みキャラクター"), QStringLiteral("已激活角色"));
}

// ---- WideHandView ------------------------------------------------------------------------

WideHandView::WideHandView(QWidget* parent) : QWidget(parent)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void WideHandView::setHand(const QList<PearlPtr>& pearls, const QSet<int>& hiddenIds, int backs,
                           double pearlWidth, double areaWidth, double rowMaxWidth)
{
    // What the paint reads: a room state that leaves the hand as it was repaints nothing.
    const auto faces = [](const QList<PearlPtr>& list, const QSet<int>& hidden) {
        QList<std::tuple<int, bool, bool>> out;
        for (const PearlPtr& p : list)
            out.append(p ? std::make_tuple(p->value, p->swap, hidden.contains(p->id))
                         : std::make_tuple(0, false, true));
        return out;
    };
    const bool same = m_painted && backs == m_backs && faces(pearls, hiddenIds) == faces(m_pearls, m_hidden);
    m_pearls = pearls;
    m_hidden = hiddenIds;
    m_backs = backs;
    if (areaWidth > 0)
        m_grid = wideOpponentHandGrid(backs, pearlWidth, areaWidth);
    else
        m_grid = wideMyHandRow(backs > 0 ? backs : int(pearls.size()), pearlWidth, rowMaxWidth);
    const QSize size(int(std::ceil(m_grid.size.width())), int(std::ceil(m_grid.size.height())));
    const bool moved = size != this->size() || m_grid.cards != m_paintedCards;
    resize(size);
    if (same && !moved)
        return;
    m_painted = true;
    m_paintedCards = m_grid.cards;
    update();
}

std::optional<QRectF> WideHandView::placedCard(int index) const
{
    if (index < 0 || index >= m_grid.cards.size())
        return std::nullopt;
    return m_grid.cards[index];
}

void WideHandView::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    if (m_backs > 0) {
        // Rows from the last to the first, so the first row lies on top.
        for (int row = m_grid.rows - 1; row >= 0; --row) {
            for (int i = row * m_grid.perRow;
                 i < std::min<qsizetype>((row + 1) * m_grid.perRow, m_grid.cards.size()); ++i)
                paintRoundedAsset(p, m_grid.cards[i], kPearlBack, ImageFit::Cover, kCardCornerRadius * 0.6);
        }
        return;
    }
    for (int i = 0; i < m_pearls.size() && i < m_grid.cards.size(); ++i) {
        const PearlPtr& pearl = m_pearls[i];
        if (!pearl || m_hidden.contains(pearl->id))
            continue;
        paintPearlFace(p, m_grid.cards[i], pearl->value, pearl->swap);
    }
}

// ---- WidePlayerParts ---------------------------------------------------------------------

WidePlayerParts::WidePlayerParts(bool mine, QWidget* host) : QObject(host), m_mine(mine)
{
    m_section = new QWidget(host);
    m_portal = new PortalBoard({}, m_section);
    m_nameBar = mine ? new QWidget(m_section) : new NameBar(m_section);
    m_name = makeLabel(m_nameBar, Qt::white);
    if (mine) {
        m_name->setMaxLines(2);
        m_name->setWordWrap(true);
        m_voiceMark = new MyVoiceMark(m_section);
    }
    m_score = new StatIconText(m_section);
    m_diamondCount = new StatIconText(m_section);
    m_handCount = new StatIconText(m_section);
    m_handArea = new QWidget(host);
    m_handArea->setObjectName(QStringLiteral("WideHandArea"));
    m_diamonds = new DiamondCardStack({}, m_handArea);
    m_handLabel = makeLabel(m_handArea, withOpacity(Qt::white, 0.54));
    if (mine) {
        m_hand = new WideHandView(m_handArea);
    } else {
        m_hand = new WideHandView;
        m_handScroll = makeVerticalScroll(m_handArea, m_hand);
        m_handScroll->setObjectName(QStringLiteral("WideHandScroll"));
    }
    m_activatedPanel = new QWidget(host);
    m_activatedPanel->setObjectName(QStringLiteral("WideActivatedPanel"));
    m_activatedCards = new QWidget;
    m_activatedScroll = makeVerticalScroll(m_activatedPanel, m_activatedCards);
    m_activatedScroll->setObjectName(QStringLiteral("WideActivatedScroll"));
    // The label lies beside the panel, not in it: the panel's mask keeps only its cards (it
    // reaches over the market band), and the label lets taps through to the band.
    m_activatedLabel = makeLabel(host, withOpacity(Qt::white, 0.54));
    m_activatedLabel->setObjectName(QStringLiteral("WideActivatedLabel"));
    if (!mine) {
        m_activatedLabel->setMaxLines(2);
        m_activatedLabel->setWordWrap(true);
    }
    m_activatedLabel->setAttribute(Qt::WA_TransparentForMouseEvents);
    for (QWidget* w : {m_section, m_handArea, m_activatedPanel, static_cast<QWidget*>(m_activatedLabel)})
        w->show();
}

WidePlayerParts::~WidePlayerParts()
{
    delete m_section;
    delete m_handArea;
    delete m_activatedPanel;
    delete m_activatedLabel;
}

void WidePlayerParts::apply(const BoardInputs& in, const PlayerState& player, const WideBoardMeasures& m,
                            const Geometry& g)
{
    const double Pw = m.portalCardWidth;

    // Portal section.
    m_section->setGeometry(g.portalSection.toAlignedRect());
    PortalBoard::Props portal;
    portal.cardWidth = Pw;
    for (int slot = 0; slot < std::min<qsizetype>(2, player.portal.size()); ++slot)
        portal.cards.append(portalCardTile(in, player, slot, Pw, std::round(Pw * 0.3)));
    portal.portalArt = player.portalAsset;
    portal.highlighted = m_mine ? (in.turn.myTurn && !in.coachActive) : player.isCurrentTurn;
    portal.startingPlayer = in.room && isStartingPlayer(*in.room, player.id);
    portal.extraHeight = 0;
    m_portal->setProps(portal);
    const double sectionW = g.portalSection.width();
    const double sectionH = g.portalSection.height();
    const double portalH = m_portal->sizeHint().height();
    if (m_mine) {
        const double portalW = std::max(0.0, sectionW - kMyInfoWidth);
        m_portal->setGeometry(0, int((sectionH - portalH) / 2), int(portalW), int(std::ceil(portalH)));
        m_name->setTextFont(appFont(15, 700));
        m_name->setText(player.name);
        PlayerCounters::apply(player, 1.2, m_score, m_diamondCount, m_handCount, !in.jumpedTo);
        const double innerW = kMyInfoWidth - 16;
        const int nameH = m_name->heightForWidth(int(innerW));
        const double columnH = nameH + 10 + m_score->contentSize().height() + 5 +
                               m_diamondCount->contentSize().height() + 5 +
                               m_handCount->contentSize().height();
        const double barTop = std::max(12.0, (sectionH - columnH) / 2);
        m_nameBar->setGeometry(int(portalW), int(barTop), int(kMyInfoWidth), int(std::ceil(columnH + 8)));
        double y = 0;
        m_name->setGeometry(8, 0, int(innerW), nameH);
        y = nameH + 10;
        const QPoint bar = m_nameBar->pos();
        for (StatIconText* counter : {m_score, m_diamondCount, m_handCount}) {
            counter->placeContent(bar + QPoint(8, int(y)));
            y += counter->contentSize().height() + 5;
        }
    } else {
        m_portal->setGeometry(0, int((sectionH - portalH) / 2), int(sectionW), int(std::ceil(portalH)));
        m_name->setTextFont(appFont(11, 700));
        m_name->setText(player.name);
        PlayerCounters::apply(player, 0.9, m_score, m_diamondCount, m_handCount, !in.jumpedTo);
        const double nameW = std::min(90.0, m_name->naturalWidth() + 2);
        const int rowH = std::max({textHeight(m_name), m_score->contentSize().height()});
        double x = 8;
        m_name->setGeometry(int(x), 4 + (rowH - textHeight(m_name)) / 2, int(std::ceil(nameW)),
                            textHeight(m_name));
        x += nameW + 5;
        QList<QPoint> places;
        for (StatIconText* counter : {m_score, m_diamondCount, m_handCount}) {
            places << QPoint(int(x), 4 + (rowH - counter->contentSize().height()) / 2);
            x += counter->contentSize().width() + 4;
        }
        const double barW = x - 4 + 8;
        m_nameBar->setGeometry(int((sectionW - barW) / 2), 0, int(std::ceil(barW)), rowH + 8);
        const QPoint bar = m_nameBar->pos();
        m_score->placeContent(bar + places[0]);
        m_diamondCount->placeContent(bar + places[1]);
        m_handCount->placeContent(bar + places[2]);
    }
    // The counters over the bar, in the section: a pulse grows them beyond the bar's edges.
    raiseInOrder({m_nameBar, m_score, m_diamondCount, m_handCount});
    if (m_voiceMark)
        m_voiceMark->show(in.voiceController.data(), m_name);

    // Hand area: my diamonds, the label, the hand; an opponent's diamonds under his hand.
    m_handArea->setGeometry(g.handArea.toAlignedRect());
    // An opponent's backs keep within their column, however narrow a crowded strip leaves it.
    const double p = m_mine
                         ? m.handPearlWidth * g.handScale
                         : std::max(1.0, std::min(m.handPearlWidth * g.handScale, g.handArea.width() - 12));
    const int hiddenDiamonds = (m_mine && in.marks) ? in.marks->hiddenDiamondCount : 0;
    const bool diamonds =
        m_mine ? (!player.diamondCards.isEmpty() || hiddenDiamonds != 0) : player.diamonds >= 1;
    m_diamonds->setVisible(diamonds);
    if (m_mine) {
        const int count = int(player.diamondCards.size());
        m_diamonds->setProps({count, std::max(0, count - hiddenDiamonds), 40});
    } else {
        m_diamonds->setProps({player.diamonds, std::nullopt, 30});
    }
    m_handLabel->setTextFont(appFont(10, 400));
    m_handLabel->setText(wideHandLabel());
    const bool spectatorView = in.isSpectator;
    const int count = (m_mine && !spectatorView) ? int(player.hand.size()) : player.handCount;
    // My row starts 6 inside the area and keeps clear of the page's button.
    const double rowRoom = wideHandRowRoom(g.handArea, 6, g.handAreaButton);
    if (m_mine && !spectatorView)
        m_hand->setHand(player.hand, in.marks ? in.marks->hiddenHandPearlIds : QSet<int>{}, 0, p, 0, rowRoom);
    else if (m_mine)
        m_hand->setHand({}, {}, count, p, 0, rowRoom);
    else
        m_hand->setHand({}, {}, count, p, std::max(p, g.handArea.width() - 12));
    m_hand->setVisible(count > 0);
    if (m_handScroll)
        m_handScroll->setVisible(count > 0);
    {
        // A column with 6 of padding above and at the sides and 4 below; an opponent's grid
        // takes what the rest leaves and scrolls when it is taller.
        const int areaW = int(g.handArea.width());
        const int areaH = int(g.handArea.height());
        const int labelH = textHeight(m_handLabel);
        const int above = (m_mine && diamonds) ? m_diamonds->height() + 6 : 0;
        const int below = (!m_mine && diamonds) ? 4 + m_diamonds->height() : 0;
        const int handRoom = std::max(0, areaH - 6 - 4 - above - labelH - 3 - below);
        int handH = 0;
        if (count > 0)
            handH = m_handScroll ? std::min(m_hand->height(), handRoom) : m_hand->height();
        const int columnH = above + labelH + 3 + handH + below;
        // Centred below 6 of padding; on a low strip the paddings give way before the column
        // leaves the area.
        int y = std::max(0, std::min(std::max(6, (areaH - columnH) / 2), areaH - 4 - columnH));
        if (m_mine && diamonds) {
            m_diamonds->move(6, y);
            y += m_diamonds->height() + 6;
        }
        m_handLabel->setGeometry(6, y, std::max(0, areaW - 12), labelH);
        y += labelH + 3;
        if (m_handScroll)
            m_handScroll->setGeometry(scrollPlace(QPoint(6, y), m_hand->size(), handRoom, areaW - 6));
        else
            m_hand->move(6, y);
        y += handH;
        if (!m_mine && diamonds)
            m_diamonds->move(6, y + 4);
    }

    // Activated panel.
    m_activatedPanel->setGeometry(g.activatedPanel.toAlignedRect());
    const double s = g.activatedScale;
    // An opponent's cards keep within their column with room for its scroll bar.
    const double b = m_mine ? m.activatedCardWidth * s
                            : std::max(1.0, std::min(m.activatedCardWidth * s,
                                                     g.activatedPanel.width() - 12 - kThinScrollBarWidth));
    m_activatedLabel->setTextFont(appFont(s >= 1 ? 11 : 9, 400));
    m_activatedLabel->setText(wideActivatedLabel());
    const int labelW = int(std::max(0.0, g.activatedPanel.width() - 12));
    // A narrow opponent's column takes the label on two lines rather than cut it.
    const int labelH = m_mine ? textHeight(m_activatedLabel) : m_activatedLabel->heightForWidth(labelW);
    const QPoint panelOrigin = m_activatedPanel->pos();
    // The board raises every label over the panels once all are placed.
    m_activatedLabel->setGeometry(panelOrigin.x() + 6, panelOrigin.y() + 6, labelW, labelH);
    const CardGrid grid =
        wideActivatedGrid(int(player.activated.size()), b, g.activatedPanel.width(), g.tight);
    while (m_tiles.size() < player.activated.size()) {
        auto* tile = new CharacterTile({}, m_activatedCards);
        tile->show();
        m_tiles.append(tile);
    }
    while (m_tiles.size() > player.activated.size())
        delete m_tiles.takeLast();
    const QSet<int> hidden = (m_mine && in.marks) ? in.marks->hiddenActivatedCardIds : QSet<int>{};
    for (int i = 0; i < player.activated.size(); ++i) {
        CharacterTile::Props tile;
        tile.card = player.activated[i];
        tile.width = b;
        tile.onLongPress = in.actions.showDetails;
        tile.opacity = hidden.contains(player.activated[i]->id) ? 0.0 : 1.0;
        m_tiles[i]->setProps(tile);
        m_tiles[i]->move(grid.cards[i].topLeft().toPoint());
    }
    // Rows are painted from the last to the first, so the first row lies on top.
    QList<QWidget*> rows;
    for (int row = grid.rows - 1; row >= 0; --row) {
        for (int i = row * grid.perRow; i < std::min<qsizetype>((row + 1) * grid.perRow, m_tiles.size()); ++i)
            rows.append(m_tiles[i]);
    }
    raiseInOrder(rows);
    // The cards scroll in the rest of the panel below the label.
    const int cardsTop = 6 + labelH + (s < 1 ? 2 : 4);
    const int available = std::max(0, int(g.activatedPanel.height()) - cardsTop - 4);
    m_activatedCards->resize(int(std::ceil(grid.size.width())), int(std::ceil(grid.size.height())));
    m_activatedScroll->setGeometry(scrollPlace(QPoint(6, cardsTop), m_activatedCards->size(), available,
                                               int(g.activatedPanel.width()) - 6));
    m_activatedScroll->setVisible(!player.activated.isEmpty());
    // The panel reaches over the market band: it takes a pointer only where its cards lie.
    m_activatedPanel->setMask(player.activated.isEmpty() ? QRegion(0, 0, 1, 1)
                                                         : QRegion(m_activatedScroll->geometry()));

    if (in.keys) {
        if (m_mine) {
            in.keys->attach(TableKey::of(TableKey::Kind::Portal), m_portal);
            // The practice game's coach points at this card and waits for its tap on a
            // desktop window too: without the key its veil would take every tap.
            if (CharacterTile* first = m_portal->cardTile(0))
                in.keys->attach(TableKey::of(TableKey::Kind::FirstPortalCard), first);
            in.keys->attach(TableKey::of(TableKey::Kind::Hand), m_hand);
            in.keys->attach(TableKey::of(TableKey::Kind::HandArea), m_handArea);
            in.keys->attach(TableKey::of(TableKey::Kind::Activated), m_activatedCards);
            // The coach points at the cards the panel shows, not at the whole panel, which
            // runs from beside the market to the window's bottom.
            in.keys->attach(TableKey::of(TableKey::Kind::ActivatedArea),
                            player.activated.isEmpty() ? m_activatedPanel : m_activatedScroll);
            in.keys->attach(TableKey::of(TableKey::Kind::DiamondStack), m_diamonds);
        } else {
            in.keys->attach(TableKey::portalOf(player.id), m_portal);
            if (count > 0)
                in.keys->attach(TableKey::handOf(player.id), m_hand);
            in.keys->attach(TableKey::activatedOf(player.id), m_activatedCards);
        }
    }
}

// ---- WideBoard ----------------------------------------------------------------------------

WideBoard::WideBoard(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("WideBoard"));
    m_market = new MarketBand(this);
    m_mine = new WidePlayerParts(true, this);
}

void WideBoard::setInputs(const BoardInputs& in)
{
    m_in = in;
    const QSizeF size(width(), height());
    m_m = wideBoardMeasures(size);
    const double W = size.width();
    const double T = size.height();
    const double Mw = m_m.stripHeight;

    MarketSizes sizes;
    sizes.pearlWidth = m_m.pearlCardWidth;
    sizes.characterWidth = m_m.characterCardWidth;
    sizes.deckGap = 8;
    sizes.cardGap = 6;
    sizes.rowGap = 8;
    sizes.actionsGap = 12;
    sizes.buttonScale = 1;
    sizes.labelSize = 12;
    sizes.wideBoard = true;
    // The band first takes the sizes it was fitted to last: its frame does not depend on the
    // cards' widths, and a state that leaves the fit as it was resizes no card on the way.
    const MarketSizes applied = m_bandSizes.value_or(sizes);
    m_market->setProps(marketBandProps(in, applied));
    // A low window leaves the band less than the rows' least height: the cards shrink and the
    // frame turns compact so that no control slides under the strips.
    const QSizeF band(W, std::max(0.0, T - 2 * Mw));
    const MarketBandFit fit = fitMarketBand({sizes.pearlWidth, sizes.characterWidth}, m_market->frame(false),
                                            m_market->frame(true), band);
    if (fit.compact || fit.cards.pearl < sizes.pearlWidth || fit.cards.character < sizes.characterWidth) {
        sizes.pearlWidth = m_m.pearlCardWidth = fit.cards.pearl;
        sizes.characterWidth = m_m.characterCardWidth = fit.cards.character;
        sizes.compact = fit.compact;
    }
    if (sizes != applied)
        m_market->setProps(marketBandProps(in, sizes));
    m_bandSizes = sizes;
    m_market->setGeometry(0, int(Mw), int(W), int(band.height()));
    if (in.keys)
        attachMarketKeys(*m_market, *in.keys);

    // The opponents of the top strip.
    const QList<WideOpponentCell> cells =
        wideOpponentCells(size, int(in.opponents.size()), crowdedColumnNeeds());
    const QRectF back = backButtonIn(*this, in.isSpectator);
    QSet<QString> seen;
    for (int i = 0; i < in.opponents.size(); ++i) {
        const PlayerPtr& player = in.opponents[i];
        seen.insert(player->id);
        WidePlayerParts*& parts = m_opponents[player->id];
        if (!parts)
            parts = new WidePlayerParts(false, this);
        const WideOpponentCell& c = cells[i];
        WidePlayerParts::Geometry g;
        g.portalSection = QRectF(c.left + c.portalLeft, 0, c.portalWidth, Mw);
        g.handArea = QRectF(c.left, 0, c.handWidth, Mw);
        // The page's back button stands over the first hand column: its label and backs
        // start below it.
        g.handArea.setTop(topClearOf(g.handArea, back));
        g.activatedPanel = QRectF(c.left + c.activatedLeft, 0, c.activatedWidth, c.activatedHeight);
        g.handScale = c.handScale;
        g.activatedScale = c.activatedScale;
        g.tight = c.tightStacking;
        parts->apply(in, *player, m_m, g);
    }
    for (auto it = m_opponents.begin(); it != m_opponents.end();) {
        if (!seen.contains(it.key())) {
            delete it.value();
            it = m_opponents.erase(it);
        } else {
            ++it;
        }
    }

    // My bottom strip.
    QList<QWidget*> labels;
    for (const PlayerPtr& player : in.opponents)
        labels.append(m_opponents.value(player->id)->activatedLabel());
    if (in.me) {
        const double o = m_m.sideColumnWidth;
        const double l = m_m.myPortalInfoWidth;
        WidePlayerParts::Geometry g;
        g.portalSection = QRectF(o, T - Mw, l, Mw);
        g.handArea = QRectF(o + l, T - Mw, std::max(0.0, W - o - l), Mw);
        g.handAreaButton = pageButtonIn(*this);
        const double top = Mw + m_m.marketRowHeight / 2 - 32;
        g.activatedPanel = QRectF(0, top, o, std::max(0.0, T - top));
        m_mine->apply(in, *in.me, m_m, g);
        if (in.keys)
            in.keys->attach(TableKey::of(TableKey::Kind::MyArea), m_mine->portal()->parentWidget());
        labels.append(m_mine->activatedLabel());
    }
    // Each panel's label over every panel and the band, mine topmost.
    raiseInOrder(labels);
    layStrips();
    // The whole board's repaint takes every card on it along: only a new backdrop asks for it.
    if (Backdrop now = backdrop(); now != m_painted) {
        m_painted = std::move(now);
        update();
    }
}

WideBoard::Backdrop WideBoard::backdrop() const
{
    Backdrop b;
    b.stripHeight = m_m.stripHeight;
    for (const PlayerPtr& player : m_in.opponents)
        b.portalArts.append(player->portalAsset);
    b.portalArts.append(m_in.me ? m_in.me->portalAsset : QString());
    return b;
}

void WideBoard::resizeEvent(QResizeEvent*)
{
    if (m_in.room)
        setInputs(m_in);
    else
        layStrips();
}

void WideBoard::moveEvent(QMoveEvent*)
{
    layStrips();
}

QList<WideBoard::Strip> WideBoard::strips() const
{
    const double W = width();
    const double T = height();
    const double Mw = m_m.stripHeight;
    const int n = int(m_in.opponents.size());
    QList<Strip> out;
    for (int i = 0; i < n; ++i)
        out.append({QRectF(i * W / n, 0, W / n, Mw), m_in.opponents[i]->portalAsset});
    if (m_in.me)
        out.append({QRectF(0, T - Mw, W, Mw), m_in.me->portalAsset});
    return out;
}

void WideBoard::layStrips()
{
    TableBackground* background = TableBackground::under(this);
    if (background == nullptr)
        return;
    const QPointF origin = mapTo(background, QPoint(0, 0));
    QList<TableBackground::Layer> layers;
    for (const Strip& strip : strips()) {
        const QString asset = strip.portalAsset;
        // Made for the picture and not kept: the background keeps the picture.
        layers.append({strip.box.translated(origin), QStringLiteral("portal-strip|") + asset,
                       [asset](QPainter& p, const QRectF& box) {
                           paintBlurredPortalArtOnce(p, box, asset, kStripArtZoom, kStripArtBlur,
                                                     kStripArtOpacity);
                       },
                       [asset](const QRectF& box, double dpr) {
                           prepareBlurredPortalArt(box, asset, kStripArtZoom, kStripArtBlur, dpr);
                       }});
    }
    background->setLayers(this, std::move(layers));
}

void WideBoard::paintEvent(QPaintEvent*)
{
    // Over a table background the strips are part of its picture.
    if (TableBackground::under(this) != nullptr)
        return;
    QPainter p(this);
    for (const Strip& strip : strips())
        paintBlurredPortalArt(p, strip.box, strip.portalAsset, kStripArtZoom, kStripArtBlur,
                              kStripArtOpacity);
}
