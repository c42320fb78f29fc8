/*
 * Builds and lays out the local player's block. PlayerCounters fills the three counters,
 * roomLineText makes the room line, and NarrowMyArea holds the info column, portal, hand and
 * activated row over blurred portal art. setInputs stores the player and the measures, pushes
 * props into each child and attaches table keys, then calls place(). place() stacks the info
 * column upward from its bottom and takes the hand, portal and activated band boxes from
 * narrowMyAreaPlaces. The band's pointer mask and the shown-cards box follow the row's size and
 * scroll position. With no local player, setInputs, place and paintEvent stop at once.
 */
#include "widgets/table/narrow_my_area.h"

#include "services/voice/voice_controller.h"
#include "widgets/cards/activated_character_stack.h"
#include "widgets/cards/activated_row.h"
#include "widgets/cards/back_stacks.h"
#include "widgets/cards/card_geometry.h"
#include "widgets/cards/hand_pearl_layout.h"
#include "widgets/cards/portal_board.h"
#include "widgets/kit/elided_label.h"
#include "widgets/kit/fonts.h"
#include "widgets/kit/painters.h"
#include "widgets/table/name_mark.h"
#include "widgets/table/stat_icon_text.h"
#include "widgets/table/table_art.h"
#include "widgets/table/table_icons.h"

#include <QPainter>
#include <QScrollBar>

#include <algorithm>
#include <cmath>

// The hand counter reads count over limit, for example "5/10"; score and diamonds show their plain
// numbers.
void PlayerCounters::apply(const PlayerState& player, double scale, StatIconText* score,
                           StatIconText* diamonds, StatIconText* hand, bool pulse)
{
    score->setProps({table_icons::trophy(), QString::number(player.score), argb(kScoreColor), scale, false},
                    pulse);
    diamonds->setProps(
        {table_icons::diamond(), QString::number(player.diamonds), argb(kDiamondColor), scale, false}, pulse);
    hand->setProps(
        {table_icons::cardStack(),
         QString::number(player.handCount) + QStringLiteral("/") + QString::number(player.handLimit),
         argb(kHandColor), scale, true},
        pulse);
    // Their places come from placeContent(): a size set here first would move each counter
    // twice, and repaint it twice, on every room state.
}

// The localized word, a blank, then the code; an empty code leaves the word and the trailing
// blank.
QString roomLineText(const QString& roomCode)
{
    return tr4(QStringLiteral("작전실"), QStringLiteral("Lobby"), QStringLiteral("ロビー"),
               QStringLiteral("大厅")) +
           QStringLiteral(" ") + roomCode;
}

NarrowMyArea::NarrowMyArea(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("NarrowMyArea"));
    m_info = new QWidget(this);
    // A child of the info column, like the name and room line; place() moves it in that column's
    // coordinates.
    m_diamonds = new DiamondCardStack({}, m_info);
    m_name = new ElidedLabel(m_info);
    m_name->setMaxLines(1);
    m_name->setWordWrap(false);
    m_name->setColor(Qt::white);
    m_voiceMark = new MyVoiceMark(m_info);
    // The counters belong to the area, not to the info column: a pulse grows them beyond
    // the column's right edge, and they let every tap through to the portal beneath.
    m_score = new StatIconText(this);
    m_diamondCount = new StatIconText(this);
    m_handCount = new StatIconText(this);
    m_roomLine = new ElidedLabel(m_info);
    m_roomLine->setMaxLines(1);
    m_roomLine->setWordWrap(false);
    m_roomLine->setColor(withOpacity(Qt::white, 0.38));
    m_portal = new PortalBoard({}, this);
    m_handArea = new QWidget(this);
    m_handArea->setObjectName(QStringLiteral("HandArea"));
    m_hand = new HandPearlLayout({}, m_handArea);
    m_activatedArea = new QWidget(this);
    m_activatedArea->setObjectName(QStringLiteral("ActivatedArea"));
    // The band takes the pointer; place() then limits it to where the cards lie with a mask.
    m_activatedArea->setAttribute(Qt::WA_TransparentForMouseEvents, false);
    m_activatedRow = new ActivatedRow(m_activatedArea);
    // The box of the cards the row shows, for the coach to point at: the band around them is
    // far wider.
    m_activatedShown = new QWidget(m_activatedArea);
    m_activatedShown->setObjectName(QStringLiteral("ActivatedCardsShown"));
    // A marker box only, so it never takes the pointer from the cards.
    m_activatedShown->setAttribute(Qt::WA_TransparentForMouseEvents);
    // Scrolling the row moves the cards, so the shown box is recomputed on every scroll step.
    connect(m_activatedRow->horizontalScrollBar(), &QScrollBar::valueChanged, this,
            [this] { placeShownCards(); });
}

// The shown box is the stack's rectangle clipped to the viewport, both mapped into the band. For
// example, a viewport at x 0 and 300 wide over a stack scrolled to x -120 and 500 wide gives a box
// from 0 to 300.
void NarrowMyArea::placeShownCards()
{
    const QWidget* viewport = m_activatedRow->viewport();
    const QRect shown(viewport->mapTo(m_activatedArea, QPoint(0, 0)), viewport->size());
    const QWidget* stack = m_activatedRow->stack();
    m_activatedShown->setGeometry(QRect(stack->mapTo(m_activatedArea, QPoint(0, 0)), stack->size()) & shown);
}

ActivatedCharacterStack* NarrowMyArea::activated() const
{
    return m_activatedRow->stack();
}

QWidget* NarrowMyArea::roomLine() const
{
    return m_roomLine;
}

void NarrowMyArea::setInputs(const BoardInputs& in, const NarrowBoardMeasures& m)
{
    m_me = in.me;
    m_m = m;
    // With no local player the children keep their last props; the board hides this area in that
    // case.
    if (!m_me)
        return;
    const PlayerState& me = *m_me;
    const double s = m.scale;
    m_art = me.portalAsset;

    // The stack shows all diamond cards but draws the hidden ones as not yet shown. For example, 3
    // cards with 1 hidden gives (3, 2), floored at 0. Hidden cards alone are enough to show the
    // stack.
    const int hiddenDiamonds = in.marks ? in.marks->hiddenDiamondCount : 0;
    m_hasDiamonds = !me.diamondCards.isEmpty() || hiddenDiamonds > 0;
    m_diamonds->setVisible(m_hasDiamonds);
    m_diamonds->setProps({int(me.diamondCards.size()),
                          std::max(0, int(me.diamondCards.size()) - hiddenDiamonds), m.diamondCardWidth});

    m_name->setTextFont(appFont((m.largeTabletPortrait ? 16 : 14) * s, 700));
    m_name->setText(me.name);
    m_voice = in.voiceController.data();
    // The counters pulse only when the state was not jumped to.
    PlayerCounters::apply(me, (m.largeTabletPortrait ? 1.2 : 1.3) * s, m_score, m_diamondCount, m_handCount,
                          !in.jumpedTo);
    m_roomLine->setTextFont(appFont(9 * s, 400));
    m_roomLine->setText(roomLineText(in.room ? in.room->roomCode : QString()));

    PortalBoard::Props portal;
    portal.cardWidth = m.portalCardWidth;
    // At most the first two portal slots get tiles.
    for (int slot = 0; slot < std::min<qsizetype>(2, me.portal.size()); ++slot)
        portal.cards.append(portalCardTile(in, me, slot, m.portalCardWidth, m.portalTileTopPadding));
    portal.portalArt = me.portalAsset;
    portal.highlighted = in.turn.myTurn && !in.coachActive;
    portal.startingPlayer = in.room && isStartingPlayer(*in.room, me.id);
    portal.extraHeight = m.portalLift;
    m_portal->setProps(portal);

    HandPearlLayout::Props hand;
    hand.hand = in.isSpectator ? QList<PearlPtr>{} : me.hand;
    hand.hiddenIds = in.marks ? in.marks->hiddenHandPearlIds : QSet<int>{};
    // place() updates the width only when it differs, so a steady layout sets these props once.
    hand.width = m_hand->props().width; // place() sets it for the new box
    // A spectator sees no pearls, only as many backs as the hand counts.
    hand.backCount = in.isSpectator ? me.handCount : 0;
    m_hand->setProps(hand);

    ActivatedCharacterStack::Props activated;
    activated.cards = me.activated;
    activated.cardWidth = m.activatedCardWidth;
    activated.hiddenIds = in.marks ? in.marks->hiddenActivatedCardIds : QSet<int>{};
    activated.onDetails = in.actions.showDetails;
    // The gap after the last card lets it scroll out from under the hand at the row's end.
    m_activatedRow->setRow(activated, m.activatedTrailingGap);
    // An empty row hides its stack.
    m_activatedRow->stack()->setVisible(!me.activated.isEmpty());

    if (in.keys) {
        in.keys->attach(TableKey::of(TableKey::Kind::Portal), m_portal);
        if (CharacterTile* first = m_portal->cardTile(0))
            in.keys->attach(TableKey::of(TableKey::Kind::FirstPortalCard), first);
        in.keys->attach(TableKey::of(TableKey::Kind::Hand), m_hand);
        in.keys->attach(TableKey::of(TableKey::Kind::HandArea), m_handArea);
        in.keys->attach(TableKey::of(TableKey::Kind::Activated), m_activatedRow->stack());
        // An empty row is pointed at through the whole band, otherwise through the box of the
        // cards actually shown.
        in.keys->attach(TableKey::of(TableKey::Kind::ActivatedArea),
                        me.activated.isEmpty() ? m_activatedArea : m_activatedShown);
        in.keys->attach(TableKey::of(TableKey::Kind::DiamondStack), m_diamonds);
        in.keys->attach(TableKey::of(TableKey::Kind::MyArea), this);
    }
    place();
    // A repaint is needed because the background art may have changed with the player.
    update();
}

void NarrowMyArea::resizeEvent(QResizeEvent*)
{
    place();
}

void NarrowMyArea::place()
{
    if (!m_me)
        return;
    const NarrowBoardMeasures& m = m_m;
    const double W = width();
    const double H = height();
    const double bottomPad = m.largeTabletPortrait ? 20 : 0;
    const double rowTop = 8;
    const double rowBottom = H - bottomPad;
    const double rowHeight = std::max(0.0, rowBottom - rowTop);
    const double left = 10;

    // Info column, its content pushed to the bottom.
    const double infoWidth = m.infoColumnWidth;
    // The info column is built upward. With H 200 and no bottom pad, the row runs from 8 to 200
    // (192 high), so y starts at 188. A 13-pixel room line puts it at 175, and the gap brings y to
    // 171.
    double y = rowHeight - kRoomLineBottomGap;
    const int roomH = int(std::ceil(QFontMetricsF(m_roomLine->textFont()).height()));
    y -= roomH;
    m_roomLine->setGeometry(0, int(y), int(infoWidth), roomH);
    y -= 4;
    // Placed from the bottom up: hand count lowest, then diamonds, with score on top.
    for (StatIconText* counter : {m_handCount, m_diamondCount, m_score}) {
        y -= counter->contentSize().height();
        // The counters are children of the area, not of the info column, so the column's left and
        // row top are added back here.
        counter->placeContent(QPoint(int(left), int(rowTop) + int(y)));
        counter->raise();
    }
    const int nameH = int(std::ceil(QFontMetricsF(m_name->textFont()).height()));
    y -= nameH;
    m_name->setGeometry(0, int(y), int(infoWidth), nameH);
    y -= 4;
    // The diamond stack only takes room while shown.
    if (m_hasDiamonds) {
        y -= 6 + m_diamonds->height();
        m_diamonds->move(0, int(y));
    }
    m_info->setGeometry(int(left), int(rowTop), int(infoWidth + 24), int(rowHeight));
    // The mark follows the name label; the controller pointer may be null.
    m_voiceMark->show(m_voice, m_name);

    const NarrowMyAreaPlaces places = narrowMyAreaPlaces(QSizeF(W, H), m, pageButtonIn(*this));
    m_handArea->setGeometry(places.hand.toAlignedRect());
    if (m_hand->props().width != places.handPearlWidth) {
        HandPearlLayout::Props hand = m_hand->props();
        hand.width = places.handPearlWidth;
        m_hand->setProps(std::move(hand));
    }
    m_hand->setGeometry(0, 0, m_handArea->width(), m_handArea->height());
    // The top rounded down and the height up: the portal ends on the area's bottom edge.
    m_portal->setGeometry(int(places.portal.left()), int(places.portal.top()), int(places.portal.width()),
                          int(std::ceil(places.portal.height())));

    // The cards stay where the band puts them; a bar, when the row needs one, goes under them
    // and lifts them rather than reach down over the portal.
    m_activatedArea->setGeometry(places.band.toAlignedRect());
    // The cards' box, moved from area coordinates into the band's.
    const QRect cards = places.cards.translated(-m_activatedArea->pos()).toAlignedRect();
    m_activatedRow->placeOver(cards, int(std::floor(places.rowMaxBottom)) - m_activatedArea->y());
    // QRect::bottom() is top plus height less 1, hence the +1 when the band grows to hold a row
    // lifted by its bar.
    if (m_activatedRow->geometry().bottom() >= m_activatedArea->height())
        m_activatedArea->resize(m_activatedArea->width(), m_activatedRow->geometry().bottom() + 1);
    // The band only takes a pointer where its cards lie (the whole row once it scrolls), so
    // the portal under it stays tappable.
    const QRect row = m_activatedRow->geometry();
    // Without a bar only the cards themselves take the pointer (capped at the row's width); a
    // scrolling row takes its full width.
    const int taken = m_activatedRow->barShown() ? row.width() : std::min(activated()->width(), row.width());
    // With no activated cards, a single pixel of the band is all that stays in the mask.
    m_activatedArea->setMask(m_me->activated.isEmpty() ? QRegion(0, 0, 1, 1)
                                                       : QRegion(row.left(), row.top(), taken, row.height()));
    // Row geometry may have changed, so the shown box is refreshed here as well as on scroll.
    placeShownCards();
    // Above the portal and the hand, so the floating cards are drawn and tapped first.
    m_activatedArea->raise();
}

void NarrowMyArea::paintEvent(QPaintEvent*)
{
    if (!m_me)
        return;
    QPainter p(this);
    // The player's portal art, zoomed by 1.05, blurred with 9 and drawn at 0.24 opacity over the
    // whole area.
    paintBlurredPortalArt(p, QRectF(rect()), m_art, 1.05, 9, 0.24);
}
