/*
 * Builds and lays out one opponent's panel from the props the table hands it. setProps stores them
 * and calls apply, which pushes the player's state into each child view and then calls place;
 * place positions the children from the opponent_rules measures, and a resize calls place alone.
 * Any change signalled by the voice controller reruns apply. While the player is disconnected an
 * OpponentVeil covers the panel with a blurred picture of what lies beneath, taken on a deferred
 * timer, and turns every tap into opening the player's details.
 */
#include "widgets/table/opponent/opponent_view.h"

#include "l10n/app_localizations.h"
#include "services/voice/voice_controller.h"
#include "widgets/cards/activated_character_stack.h"
#include "widgets/cards/activated_row.h"
#include "widgets/cards/back_stacks.h"
#include "widgets/cards/card_geometry.h"
#include "widgets/cards/portal_board.h"
#include "widgets/dialogs/character_details.h"
#include "widgets/dialogs/player_details.h"
#include "widgets/kit/fonts.h"
#include "widgets/kit/painters.h"
#include "widgets/kit/palette.h"
#include "widgets/table/name_mark.h"
#include "widgets/table/opponent/opponent_backdrop.h"
#include "widgets/table/opponent/opponent_rules.h"
#include "widgets/table/opponent/opponent_stat_text.h"
#include "widgets/table/opponent/opponent_texts.h"
#include "widgets/table/opponent/outlined_text.h"
#include "widgets/voice/voice_mic_indicator.h"

#include <QBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>

#include <cmath>

namespace {

constexpr char16_t kTrophyIcon = 0xea23;  // emoji_events
constexpr char16_t kDiamondIcon = 0xead5; // diamond
constexpr char16_t kCardsIcon = 0xe41d;   // style: a stack of cards
const QColor kScoreColor = argb(Palette::caramel);
const QColor kDiamondColor = argb(Palette::diamondBlue);
const QColor kHandColor = argb(Palette::brown);

} // namespace

// The veil over a player who lost the connection: the panel under it blurred and darkened,
// "📵" and "Busy" in the middle. It takes every tap meant for the cards under it and opens
// the player's details instead.
class OpponentVeil : public QWidget {
public:
    // The veil is a child of the panel and keeps a pointer to it, so it can render the panel and
    // open its details.
    explicit OpponentVeil(OpponentView* panel) : QWidget(panel), m_panel(panel) {}
    void setScale(double scale)
    {
        m_scale = scale;
        update();
    }
    // Takes a new picture of the panel under the veil, after the panel has settled (a
    // picture cannot be taken while the panel paints).
    void scheduleSnapshot()
    {
        // Several requests in one turn of the event loop (a resize plus a show, say) collapse into
        // one snapshot; a hidden veil takes none.
        if (m_snapshotPending || isHidden())
            return;
        m_snapshotPending = true;
        // A zero timer runs the snapshot once the current event and paint have finished.
        QTimer::singleShot(0, this, [this] {
            m_snapshotPending = false;
            snapshot();
        });
    }
    void snapshot()
    {
        // An empty veil would make an empty image, so nothing is taken and the last blurred
        // picture stays.
        if (isHidden() || size().isEmpty())
            return;
        const qreal dpr = devicePixelRatioF();
        // The image is made in device pixels so that the blur stays sharp on high-density screens.
        QImage under(size() * dpr, QImage::Format_ARGB32_Premultiplied);
        under.setDevicePixelRatio(dpr);
        under.fill(Qt::transparent);
        // Rendering the panel with its children includes the veil itself; with this flag the
        // veil's paintEvent draws nothing, so its own shade is not in the picture.
        m_rendering = true;
        // Only the veil's area of the panel is rendered, with that area's top-left corner at the
        // image's origin.
        m_panel->render(&under, QPoint(), QRegion(geometry()), QWidget::DrawChildren);
        m_rendering = false;
        // The blur radius is scaled by the pixel ratio, so it covers the same on-screen distance
        // on every screen.
        m_blurred = gaussianBlurred(under, 4.0 * dpr);
        m_blurred.setDevicePixelRatio(dpr);
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        if (m_rendering)
            return;
        QPainter p(this);
        if (!m_blurred.isNull())
            p.drawImage(QRectF(rect()), m_blurred);
        // A semi-transparent shade over the blur darkens the panel under the veil.
        p.fillRect(rect(), QColor::fromRgba(Palette::shade(int(0.45 * 255))));
        const QFont symbolFont = appFont(22, 400);
        // Only the text follows the table's scale; the symbol keeps one size.
        QFont textFont = appFont(13 * m_scale, 700);
        textFont.setLetterSpacing(QFont::AbsoluteSpacing, 0.5);
        const QFontMetricsF sm(symbolFont);
        const QFontMetricsF tm(textFont);
        // The symbol, a 6 px gap and the text are centred as one block: with heights 30 and 17 in
        // a 200 px veil, total is 53 and the block starts at 73.5.
        const double total = sm.height() + 6 + tm.height();
        const double top = (height() - total) / 2;
        p.setFont(symbolFont);
        p.setPen(Qt::white);
        p.drawText(QRectF(0, top, width(), sm.height()), Qt::AlignCenter, opponent_texts::kAwaySymbol);
        p.setFont(textFont);
        p.drawText(QRectF(0, top + sm.height() + 6, width(), tm.height()), Qt::AlignCenter,
                   tr4(opponent_texts::kBusy));
    }
    // A new size or a new showing needs a new picture of what lies under the veil.
    void resizeEvent(QResizeEvent*) override { scheduleSnapshot(); }
    void showEvent(QShowEvent*) override { scheduleSnapshot(); }
    // Accepting the press keeps it from the cards under the veil and makes the release come here.
    void mousePressEvent(QMouseEvent* event) override { event->accept(); }
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        event->accept();
        // A release dragged off the veil opens nothing.
        if (rect().contains(event->position().toPoint()))
            m_panel->showDetails();
    }

private:
    OpponentView* m_panel;
    QImage m_blurred;
    double m_scale = 1.0;
    // True only during render() in snapshot(), when paintEvent must draw nothing.
    bool m_rendering = false;
    // Set while a deferred snapshot is queued, so further requests add none.
    bool m_snapshotPending = false;
};

OpponentView::OpponentView(OpponentViewProps props, QWidget* parent) : QWidget(parent)
{
    // The hand backs and the diamond fan only show; taps fall through them to the panel.
    m_backs = new PearlBackStack({}, this);
    m_backs->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_portal = new PortalBoard({}, this);
    m_diamonds = new DiamondCardStack({}, this);
    m_diamonds->setAttribute(Qt::WA_TransparentForMouseEvents);

    // The name and counters share one layer that covers the whole panel, so a pulsing counter can
    // grow past its resting box.
    m_stats = new QWidget(this);
    m_stats->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_name = new OutlinedText(m_stats);
    m_score = new OpponentStatText(m_stats);
    m_diamondCount = new OpponentStatText(m_stats);
    m_hand = new OpponentStatText(m_stats);
    m_mic = new VoiceMicIndicator(voice_views::opponentMark(false, false), this);
    m_mic->setAttribute(Qt::WA_TransparentForMouseEvents);

    m_activatedRow = new ActivatedRow(this);

    // Created last, so it is the topmost child; it is hidden until a player shows as disconnected.
    m_veil = new OpponentVeil(this);
    m_veil->hide();
    // The "Busy" text follows the language.
    connect(&LocalizationScope::instance(), &LocalizationScope::changed, this, [this] { m_veil->update(); });
    // Props are applied only once every child exists, since apply reaches each of them.
    setProps(std::move(props));
}

void OpponentView::setProps(OpponentViewProps props)
{
    // The controller is rewired only when it changes: every connection from the old one to this
    // view is cut, so its signals stop rerunning apply.
    if (props.voiceController != m_voice) {
        if (m_voice)
            disconnect(m_voice, nullptr, this, nullptr);
        m_voice = props.voiceController;
        if (m_voice)
            connect(m_voice, &VoiceController::changed, this, [this] { apply(); });
    }
    // Props are stored before apply, which reads them all from m_props.
    m_props = std::move(props);
    apply();
}

PortalBoard* OpponentView::portalTarget() const
{
    // No target without a player, nor when the rules say this player's portal takes no key (the
    // local player's own panel).
    if (!m_props.player || !opponent_rules::portalKeyed(*m_props.player, m_props.me))
        return nullptr;
    return m_portal;
}

PearlBackStack* OpponentView::handTarget() const
{
    // An empty hand is no landing place, so the table gets no target to fly pearls onto.
    return m_backs->isLandingPlace() ? m_backs : nullptr;
}

QWidget* OpponentView::activatedTarget() const
{
    return m_activatedRow;
}

ActivatedCharacterStack* OpponentView::activatedStack() const
{
    return m_activatedRow->stack();
}

QWidget* OpponentView::veil() const
{
    return m_veil;
}

void OpponentView::showDetails()
{
    if (!m_props.player)
        return;
    // The callback is copied before it runs, so it stays alive even if the call replaces this
    // view's props.
    if (m_props.onShowDetails) {
        const auto show = m_props.onShowDetails;
        show(m_props.player);
    } else {
        showPlayerDetails(this, m_props.player);
    }
}

void OpponentView::apply()
{
    const PlayerPtr& player = m_props.player;
    // Without a player the children keep their last props; only a repaint runs, and paintEvent
    // draws nothing then.
    if (!player) {
        update();
        return;
    }
    const double s = m_props.scale;
    // place() computes the same measures from the same props, so apply and place agree on every
    // size.
    const opponent_rules::Measures m = opponent_rules::measures({.cardWidth = m_props.cardWidth,
                                                                 .large = s > 1,
                                                                 .soloOpponent = m_props.isSoloOpponent,
                                                                 .manyPlayers = m_props.manyPlayers,
                                                                 .compactStats = m_props.compactStats,
                                                                 .topInset = m_props.topInset});

    // Backs still flying in are counted in drawnCount, so the stack can tell them apart from the
    // backs already in the hand.
    m_backs->setProps({.count = player->handCount,
                       .drawnCount = opponent_rules::drawnBacks(player->handCount, m_props.incomingHandCount),
                       .cardWidth = m.backWidth,
                       .horizontal = m.horizontalBacks});

    PortalBoard::Props portal;
    portal.cardWidth = m.portalCardWidth;
    portal.portalArt = player->portalAsset;
    portal.highlighted = player->isCurrentTurn;
    portal.startingPlayer = m_props.isStartingPlayer;
    portal.extraHeight = 0;
    for (int slot = 0; slot < player->portal.size(); ++slot) {
        const CharacterPtr& card = player->portal[slot];
        CharacterTile::Props tile;
        tile.card = card;
        tile.width = m.portalCardWidth;
        tile.topPadding = m.portalTileTopPadding;
        // A card still flying in keeps its slot but is drawn invisible until its flight lands.
        tile.opacity = card && m_props.hiddenPortalIds.contains(card->id) ? 0.0 : 1.0;
        tile.onLongPress = characterDetailsOpener(this);
        // A tap starts an activation only when a callback is set and the rules allow this card on
        // this turn against this player's connection state.
        if (card && m_props.onActivateTarget &&
            opponent_rules::portalCardStartsActivation(*card, m_props.isMyTurn, player->connected)) {
            const auto activate = m_props.onActivateTarget;
            // The slot and player id are copied into the callback, so a later props change does
            // not alter what this tile's tap sends.
            tile.onTap = [activate, slot, id = player->id] { activate(slot, id); };
        }
        portal.cards.append(tile);
    }
    m_portal->setProps(std::move(portal));

    // With compact stats the diamond fan uses half-width cards, matching the fan that place() lays
    // out.
    m_diamonds->setProps({.count = int(player->diamondCards.size()),
                          .visibleCount = std::nullopt,
                          .cardWidth = m_props.compactStats ? m.backWidth / 2 : m.backWidth});
    // The fan hides when the player holds no diamond card.
    m_diamonds->setVisible(!player->diamondCards.isEmpty());

    m_name->setTextFont(appFont(opponent_rules::nameFontSize(s), 700));
    m_name->setText(player->name);
    const double statScale = opponent_rules::statScale(s);
    // The score pulses up to three times its size on a change, the other counters to 1.25.
    m_score->setProps({.icon = kTrophyIcon,
                       .text = QString::number(player->score),
                       .color = kScoreColor,
                       .scale = statScale,
                       .flipIcon = false,
                       .pulsePeak = 3});
    m_diamondCount->setProps({.icon = kDiamondIcon,
                              .text = QString::number(player->diamonds),
                              .color = kDiamondColor,
                              .scale = statScale,
                              .flipIcon = false,
                              .pulsePeak = 1.25});
    m_hand->setProps(
        {.icon = kCardsIcon,
         .text = QString::number(player->handCount) + QLatin1Char('/') + QString::number(player->handLimit),
         .color = kHandColor,
         .scale = statScale,
         .flipIcon = true,
         .pulsePeak = 1.25});

    const bool online = m_voice && m_voice->isOnline(player->id);
    const bool talking = m_voice && m_voice->isTalking(player->id);
    m_mic->setMark(voice_views::opponentMark(online, talking));
    // The microphone mark shows only while the player is online on voice.
    m_mic->setVisible(online);

    m_activatedRow->setRow({.cards = player->activated,
                            .cardWidth = m.activatedCardWidth,
                            .hiddenIds = m_props.hiddenActivatedIds,
                            .onDetails = characterDetailsOpener(this)},
                           opponent_rules::kActivatedTrailingGap);

    m_veil->setScale(s);
    // The veil shows for a disconnected player; it is placed before the snapshot is scheduled, so
    // the picture covers its final box.
    m_veil->setVisible(!player->connected);
    place();
    m_veil->scheduleSnapshot();
    update();
}

void OpponentView::place()
{
    if (!m_props.player)
        return;
    const PlayerState& player = *m_props.player;
    const double s = m_props.scale;
    const double w = width();
    const opponent_rules::Measures m = opponent_rules::measures({.cardWidth = m_props.cardWidth,
                                                                 .large = s > 1,
                                                                 .soloOpponent = m_props.isSoloOpponent,
                                                                 .manyPlayers = m_props.manyPlayers,
                                                                 .compactStats = m_props.compactStats,
                                                                 .topInset = m_props.topInset});

    // The hand backs at the top right, in their box.
    const QRectF handBox(w - m.handBoxRight - m.handBoxWidth, m.handTop, m.handBoxWidth, 0);
    const StackLayout backs = pearlBackStackLayout(
        player.handCount, opponent_rules::drawnBacks(player.handCount, m_props.incomingHandCount),
        m.backWidth, m.horizontalBacks);
    // The stack's box starts at the hand box's top-left; the hand box has zero height, so the
    // stack's layout sets the height.
    m_backs->setGeometry(QRectF(handBox.topLeft(), backs.size).toAlignedRect());

    // The portal fills the panel above the activated row, which ends before the backs where
    // they reach down beside it: all of them, those still flying in too, so that the row
    // keeps its width while they land.
    const QSizeF allBacks =
        pearlBackStackLayout(player.handCount, player.handCount, m.backWidth, m.horizontalBacks).size;
    // The activated row is measured against every back the hand will hold, including the incoming
    // ones, so it does not widen and shrink as flights land.
    const opponent_rules::PanelPlaces places =
        opponent_rules::panelPlaces(m, size(), m_props.bottomReserve, QRectF(handBox.topLeft(), allBacks));
    m_portal->setGeometry(places.portal.toAlignedRect());

    // The stats. Their layer covers the panel, so a pulsing value may grow past its box.
    m_stats->setGeometry(rect());
    const QFontMetricsF nameMetrics(m_name->textFont());
    // Two pixels are added for the outline drawn round the name.
    const int nameHeight = int(std::ceil(nameMetrics.height() + 2));
    const QSize score = m_score->contentSize();
    const QSize diamonds = m_diamondCount->contentSize();
    const QSize hand = m_hand->contentSize();
    QPoint origin;
    if (m_props.compactStats) {
        const StackLayout fan =
            diamondStackLayout(int(player.diamondCards.size()), std::nullopt, m.backWidth / 2);
        m_diamonds->setGeometry(
            QRectF(handBox.right() - fan.size.width(), handBox.top(), fan.size.width(), fan.size.height())
                .toAlignedRect());
        // Diamonds and hand share one row with an 8 px gap, under the score.
        const double rowWidth = diamonds.width() + 8 + hand.width();
        // The column is at least half the panel wide, however short its texts.
        const double columnWidth = std::max({double(score.width()), rowWidth, w * 0.5});
        // The column's top may not leave the panel (its name would be cut off).
        origin = QPointF(m_props.statsLeft, std::max(m.top - 24, 0.0)).toPoint();
        m_name->setGeometry(
            QRect(origin,
                  QSize(int(std::max(0.0, std::min(columnWidth, w - 10 - m_props.statsLeft))), nameHeight)));
        m_score->placeContent(origin + QPoint(0, nameHeight));
        m_diamondCount->placeContent(origin + QPoint(0, nameHeight + score.height()));
        m_hand->placeContent(origin + QPoint(diamonds.width() + 8, nameHeight + score.height()));
    } else {
        const double columnWidth = m.statsWidth;
        // In the full layout the fan uses full-width backs and sits 4 px under the counter column.
        const StackLayout fan =
            diamondStackLayout(int(player.diamondCards.size()), std::nullopt, m.backWidth);
        origin = QPointF(m_props.statsLeft, m.top).toPoint();
        // The name, score, diamond and hand counters stack down from the origin, each from its own
        // resting height.
        int y = origin.y() + nameHeight;
        m_name->setGeometry(QRect(origin, QSize(int(columnWidth), nameHeight)));
        m_score->placeContent(QPoint(origin.x(), y));
        y += score.height();
        m_diamondCount->placeContent(QPoint(origin.x(), y));
        y += diamonds.height();
        m_hand->placeContent(QPoint(origin.x(), y));
        y += hand.height();
        m_diamonds->setGeometry(
            QRectF(origin.x(), y + 4, fan.size.width(), fan.size.height()).toAlignedRect());
    }
    // Raises follow a fixed order: stats over the cards, the microphone over the stats, and the
    // veil over everything.
    m_stats->raise();
    // The microphone mark is placed after the name's shown width, so it follows an elided name and
    // not its full width.
    m_mic->setGeometry(nameMarkRect(QPointF(origin), m_name->shownTextWidth() + 2, QSizeF(m_mic->sizeHint()))
                           .toAlignedRect());

    // The activated row along the foot; a bar, when the row scrolls, lifts the cards rather
    // than leave the panel.
    m_activatedRow->placeOver(places.activatedCards.toAlignedRect(), int(std::floor(places.rowMaxBottom)));

    m_mic->raise();
    // The veil always covers the whole panel, so a disconnected player's cards take no tap.
    m_veil->setGeometry(rect());
    m_veil->raise();
}

void OpponentView::resizeEvent(QResizeEvent*)
{
    // A resize needs only new positions; the children's props stay as they are.
    place();
}

void OpponentView::paintEvent(QPaintEvent*)
{
    if (!m_props.player)
        return;
    QPainter p(this);
    // The backdrop follows the portal art of the player shown.
    paintOpponentBackdrop(p, QRectF(rect()), m_props.player->portalAsset);
}

void OpponentView::mousePressEvent(QMouseEvent* event)
{
    // Accepting the press makes the release come to this panel.
    event->accept();
}

void OpponentView::mouseReleaseEvent(QMouseEvent* event)
{
    event->accept();
    // A release dragged off the panel opens nothing.
    if (rect().contains(event->position().toPoint()))
        showDetails();
}
