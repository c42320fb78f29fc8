/*
 * Builds the market's tiles, two deck stacks, Refresh and Peek buttons and the actions column
 * once, then keeps updating them. setProps pushes each new Props into those children and attaches
 * most tap handlers only where MarketTaps allows them for the turn. It then calls syncVoice, which
 * rebuilds the voice buttons only when the controller changes, and place, which lays out both rows
 * and centres them in the band. actionsColumnPlaces is shared by place and frame, so the size the
 * board plans with is the size that gets placed. marketBandProps maps board inputs into Props, and
 * attachMarketKeys registers the band's children with the table's keys.
 */
#include "widgets/table/market_band.h"

#include "widgets/cards/card_geometry.h"
#include "widgets/cards/character_tile.h"
#include "widgets/cards/deck_stacks.h"
#include "widgets/cards/pearl_tiles.h"
#include "widgets/kit/elided_label.h"
#include "widgets/kit/fonts.h"
#include "widgets/kit/stacking.h"
#include "widgets/table/table_controls.h"
#include "widgets/voice/voice_controls.h"

#include <algorithm>
#include <cmath>

namespace {

// The number of pearl tiles built and placed; setProps reads slots with value(i), so a shorter
// pearls list leaves the trailing slots with a default (empty) pointer.
constexpr int kPearlSlots = 4;
constexpr int kCharacterSlots = 2;
// The narrowest the usual actions column gets, even when the lamps and voice buttons are narrower.
constexpr double kActionsMinWidth = 110;
// The compact column's name and lamps beside the voice buttons: room for a short name.
constexpr double kCompactNameMinWidth = 80;
// Space between the compact name block and the microphone button.
constexpr double kCompactVoiceGap = 8;

} // namespace

// Every child is built here with empty props and only filled by setProps. The voice buttons are
// not built here: m_mic and m_output stay null until the first syncVoice, and actionsColumnPlaces
// and place allow for that.
MarketBand::MarketBand(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("MarketBand"));
    m_pearlDeck = new PearlDeckStack({}, this);
    m_characterDeck = new CardDeckStack({}, this);
    for (int i = 0; i < kPearlSlots; ++i)
        m_pearls.append(new MarketPearlTile({}, this));
    for (int i = 0; i < kCharacterSlots; ++i) {
        auto* tile = new CharacterTile({}, this);
        // An empty slot's "Empty" stands on the felt: the light tint of an empty pearl
        // slot's "-", not the page's dark text.
        QPalette light = tile->palette();
        light.setColor(QPalette::WindowText, QColor::fromRgba(Palette::highlight(160)));
        tile->setPalette(light);
        m_characters.append(tile);
    }
    m_refresh = new TableFilledButton(this);
    m_peek = new TableFilledButton(this);
    m_actions = new QWidget(this);
    m_actions->setObjectName(QStringLiteral("ActionsColumn"));
    // The label and lamps are children of m_actions, so their rectangles are relative to the
    // column, and moving the column moves them all.
    m_label = new ElidedLabel(m_actions);
    m_label->setMaxLines(1);
    m_label->setWordWrap(false);
    m_label->setColor(Qt::white);
    m_label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_lamps = new TurnLedIndicator(m_actions);
}

QString MarketBand::actionsLabelText() const
{
    return m_label->text();
}

// Reuses the voice buttons while the controller is unchanged and only passes on the spectator
// flag. m_voiceMade makes the first call build them even for a null controller, because m_voiceFor
// also starts null and would otherwise compare equal.
void MarketBand::syncVoice()
{
    if (m_voiceMade && m_voiceFor == m_props.voiceController) {
        m_mic->setSpectator(m_props.isSpectator);
        return;
    }
    // The old buttons go before the new ones are made, so the column never holds two sets.
    delete m_mic;
    delete m_output;
    m_voiceFor = m_props.voiceController;
    m_mic = new VoiceControls(m_props.voiceController, m_props.isSpectator, m_actions);
    m_output = new VoiceOutputToggle(m_props.voiceController, m_actions);
    // Children added to a widget that is already shown stay hidden until shown explicitly.
    m_mic->show();
    m_output->show();
    m_voiceMade = true;
}

void MarketBand::setProps(const Props& props)
{
    m_props = props;
    const TurnValues& turn = m_props.turn;
    const double pw = m_props.pearlWidth;
    const double cw = m_props.characterWidth;

    // A hidden slot keeps its place in the row at opacity 0, because place still moves every tile.
    // The tap lambda captures a copy of the handler and the slot index, so later props do not
    // change it.
    for (int i = 0; i < kPearlSlots; ++i) {
        const PearlPtr pearl = m_props.pearls.value(i);
        const bool hidden = m_props.hiddenPearlSlots.contains(i);
        MarketPearlTile::Props tile;
        tile.card = pearl;
        tile.width = pw;
        tile.opacity = hidden ? 0.0 : 1.0;
        // A slot is tappable only when MarketTaps allows it for this turn and card presence, and
        // the table supplied a handler.
        if (MarketTaps::pearlSlot(turn, pearl != nullptr) && m_props.onTakePearl) {
            auto take = m_props.onTakePearl;
            tile.onTap = [take, i] { take(i); };
        }
        m_pearls[i]->setProps(tile);
    }
    for (int i = 0; i < kCharacterSlots; ++i) {
        const CharacterPtr card = m_props.characters.value(i);
        const bool hidden = m_props.hiddenCharacterSlots.contains(i);
        CharacterTile::Props tile;
        tile.card = card;
        tile.width = cw;
        tile.topPadding = 0;
        tile.opacity = hidden ? 0.0 : 1.0;
        // A hidden character slot takes no pointer at all, not even a long press.
        if (!hidden)
            tile.onLongPress = m_props.onDetails;
        // Unlike pearls, the character check also gets the hidden flag, so a hidden slot never
        // receives a tap.
        if (MarketTaps::characterSlot(turn, card != nullptr, hidden) && m_props.onTakeCharacter) {
            auto take = m_props.onTakeCharacter;
            tile.onTap = [take, i] { take(i); };
        }
        m_characters[i]->setProps(tile);
    }

    DeckStack::Props pearlDeck;
    pearlDeck.width = pw;
    pearlDeck.empty = m_props.pearlDeckEmpty;
    if (MarketTaps::pearlDeck(turn))
        pearlDeck.onTap = m_props.onPearlDeck;
    m_pearlDeck->setProps(pearlDeck);
    DeckStack::Props characterDeck;
    characterDeck.width = cw;
    characterDeck.empty = m_props.characterDeckEmpty;
    // Tapping the character deck also depends on whether a peek is pending.
    if (MarketTaps::characterDeck(turn, m_props.peekPending))
        characterDeck.onTap = m_props.onCharacterDeck;
    m_characterDeck->setProps(characterDeck);

    m_refresh->setLook(refreshButtonLook(pw, buttonScale(m_props.compact)));
    m_refresh->setText(refreshButtonText());
    // When Refresh is not allowed, an empty function is set, so a handler from earlier props does
    // not linger.
    m_refresh->setAction(MarketTaps::refresh(turn) ? m_props.onRefresh : std::function<void()>{});
    m_peek->setLook(peekButtonLook(buttonScale(m_props.compact)));
    m_peek->setText(peekButtonText());
    // Peek always gets the handler; whether it can be pressed rests on visibility, which follows
    // turn.mayPeek.
    m_peek->setAction(m_props.onPeek);
    // Visibility is set before place runs, because place reserves the half-height overhang only
    // for a visible Peek button.
    m_peek->setVisible(turn.mayPeek);

    m_label->setTextFont(appFont(m_props.labelSize, 700));
    m_label->setText(m_props.actionsLabel);
    m_lamps->setLamps(m_props.actionsLeft, turn.lampCount);
    // syncVoice must run before place, since place sizes the actions column from the voice
    // buttons' size hints.
    syncVoice();
    place();
}

// The compact frame shrinks the props' scale by kCompactButtonShare; the usual frame uses it
// unchanged.
double MarketBand::buttonScale(bool compact) const
{
    return m_props.buttonScale * (compact ? kCompactButtonShare : 1.0);
}

// The compact frame narrows the gap between rows by kCompactRowGapShare.
double MarketBand::rowGap(bool compact) const
{
    return m_props.rowGap * (compact ? kCompactRowGapShare : 1.0);
}

// The rectangles are relative to the actions column. The label is one font line tall plus 2
// pixels.
MarketBand::ActionsColumnPlaces MarketBand::actionsColumnPlaces(bool compact) const
{
    const QSize lamps = m_lamps->sizeHint();
    const QSize mic = m_mic ? m_mic->sizeHint() : QSize();
    const QSize out = m_output ? m_output->sizeHint() : QSize();
    const double labelHeight = QFontMetricsF(m_label->textFont()).height() + 2;
    ActionsColumnPlaces a;
    // Compact example: lamps 60×12, label height 18, mic and output 32×32. The name width is
    // max(80,60)=80, the block height is 30, and the height is max(30,32)=32, so blockTop=1. The
    // label sits at (0,1,80,18) and the lamps at y=19. voiceLeft=88, the output is at
    // x=88+32+6=126, and the size is 158×32.
    if (compact) {
        // The name over the lamps, the voice buttons to their right, centred on both.
        const double nameWidth = std::max(kCompactNameMinWidth, double(lamps.width()));
        const double blockHeight = labelHeight + lamps.height();
        const double height = std::max(blockHeight, double(std::max(mic.height(), out.height())));
        const int blockTop = int((height - blockHeight) / 2);
        a.label = QRect(0, blockTop, int(nameWidth), int(std::ceil(labelHeight)));
        a.lamps = QRect(0, blockTop + int(labelHeight), lamps.width(), lamps.height());
        const int voiceLeft = int(std::ceil(nameWidth + kCompactVoiceGap));
        a.mic = QRect(voiceLeft, int((height - mic.height()) / 2), mic.width(), mic.height());
        a.output =
            QRect(voiceLeft + mic.width() + 6, int((height - out.height()) / 2), out.width(), out.height());
        a.size = QSize(a.output.right() + 1, int(std::ceil(height)));
        return a;
    }
    // Usual layout: the column is the widest of 110, the lamps, or mic+6+output. With 32-pixel
    // buttons that sum is 70, so the width is 110. The voice buttons sit below the lamps after a
    // 6-pixel gap on the wide board and an 8-pixel gap otherwise.
    const double voiceGap = m_props.wideBoard ? 6 : 8;
    const double columnWidth =
        std::max({kActionsMinWidth, double(lamps.width()), double(mic.width() + 6 + out.width())});
    a.label = QRect(0, 0, int(columnWidth), int(std::ceil(labelHeight)));
    a.lamps = QRect(0, int(labelHeight), lamps.width(), lamps.height());
    const int voiceTop = int(labelHeight + lamps.height() + voiceGap);
    a.mic = QRect(0, voiceTop, mic.width(), mic.height());
    a.output = QRect(mic.width() + 6, voiceTop, out.width(), out.height());
    a.size = QSize(int(std::ceil(columnWidth)), voiceTop + std::max(mic.height(), out.height()));
    return a;
}

// Takes compact as a parameter rather than reading props.compact, so the board can measure both
// frames for the same props before choosing one.
MarketBandFrame MarketBand::frame(bool compact) const
{
    const QSize actions = actionsColumnPlaces(compact).size;
    MarketBandFrame f;
    f.deckGap = m_props.deckGap;
    f.cardGap = m_props.cardGap;
    f.rowGap = rowGap(compact);
    f.actionsGap = m_props.actionsGap;
    f.actionsWidth = actions.width();
    f.actionsHeight = actions.height();
    // The buttons' heights do not depend on their widths or texts.
    f.refreshHeight = std::ceil(refreshButtonLook(m_props.pearlWidth, buttonScale(compact)).height);
    f.peekHeight = std::ceil(peekButtonLook(buttonScale(compact)).height);
    f.wideBoard = m_props.wideBoard;
    return f;
}

// A new size changes the centring and how much extra room the Refresh button gets, so everything
// is placed again.
void MarketBand::resizeEvent(QResizeEvent*)
{
    place();
}

void MarketBand::place()
{
    const Props& p = m_props;
    const double pw = p.pearlWidth;
    const double cw = p.characterWidth;

    // Actions column: the name, the lamps, then the voice buttons.
    const ActionsColumnPlaces a = actionsColumnPlaces(p.compact);
    const double gap = rowGap(p.compact);
    m_label->setGeometry(a.label);
    m_lamps->setGeometry(a.lamps);
    if (m_mic)
        m_mic->setGeometry(a.mic);
    if (m_output)
        m_output->setGeometry(a.output);
    const QSize actions = a.size;
    m_actions->resize(actions);

    // Deck, overhang and deckGap, then four cards each followed by cardGap. With pw=60, deckGap 12
    // and cardGap 8, that is 60+overhang+12+4·68 = 344+overhang.
    const double pearlRowWidth = pw + kDeckOverhang + p.deckGap + kPearlSlots * (pw + p.cardGap);
    const double pearlRowHeight = std::max(double(m_pearlDeck->height()), cardHeightFor(pw, kPearlFaceRatio));
    // With cw=80, this is 80+overhang+12+2·88 = 268+overhang, plus actionsGap (16, or 8 on the
    // wide board) plus the actions column's width.
    const double characterRowWidth = cw + kDeckOverhang + p.deckGap + kCharacterSlots * (cw + p.cardGap) +
                                     p.actionsGap - (p.wideBoard ? p.cardGap : 0) + actions.width();
    const double tileHeight = cardHeightFor(cw, kCharacterTileRatio);
    // Peek straddles the character deck's top edge, so half its height sits above the row and is
    // added to the row's height.
    const double peekOverhang = m_peek->isVisible() ? m_peek->height() / 2.0 : 0;
    const double characterRowHeight =
        std::max({double(m_characterDeck->height()), tileHeight, double(actions.height())}) + peekOverhang;

    const double contentWidth = std::max(pearlRowWidth, characterRowWidth);
    // The Refresh button straddles the deck's bottom edge; where the band has room, the
    // character row moves down so the button does not cover the character deck.
    const double baseHeight = pearlRowHeight + gap + characterRowHeight;
    // The content size, and so sizeHint, leaves out refreshRoom. updateGeometry tells the parent
    // layout that the hint may have changed.
    m_content = QSize(int(std::ceil(contentWidth)), int(std::ceil(baseHeight)));
    updateGeometry();
    // Spare height beyond the base goes to the Refresh button, up to half its height. With a
    // height of 300, a base of 280 and a hint of 36, clamp(20,0,18) gives 18. A band shorter than
    // the base gets 0.
    const double refreshRoom = std::clamp(height() - baseHeight, 0.0, m_refresh->sizeHint().height() / 2.0);
    const double contentHeight = baseHeight + refreshRoom;

    // Centres the content; when the band is narrower or shorter, the content starts at the edge
    // and overflows right or down.
    const double left = std::max(0.0, (width() - contentWidth) / 2);
    const double top = std::max(0.0, (height() - contentHeight) / 2);

    // Pearl row, starting with the deck.
    double x = left + (contentWidth - pearlRowWidth) / 2;
    double y = top;
    m_pearlDeck->move(int(x), int(y));
    // The deck's shape rectangle is moved into band coordinates. Refresh is centred on the shape
    // horizontally and on its bottom edge vertically.
    const QRectF deckShape = m_pearlDeck->shapeRect().translated(m_pearlDeck->pos());
    m_refresh->resize(m_refresh->sizeHint());
    m_refresh->move(int(deckShape.center().x() - m_refresh->width() / 2.0),
                    int(deckShape.bottom() - m_refresh->height() / 2.0));
    x += pw + kDeckOverhang + p.deckGap;
    for (MarketPearlTile* tile : m_pearls) {
        tile->move(int(x), int(y));
        x += pw + p.cardGap;
    }

    // Character row: deck, the two characters, the actions column.
    x = left + (contentWidth - characterRowWidth) / 2;
    // The character row starts below the pearl row, Refresh's extra room, the row gap and Peek's
    // overhang, so the half of Peek above the deck does not reach the pearl row.
    y = top + pearlRowHeight + refreshRoom + gap + peekOverhang;
    m_characterDeck->move(int(x), int(y));
    const QRectF characterShape = m_characterDeck->shapeRect().translated(m_characterDeck->pos());
    m_peek->resize(m_peek->sizeHint());
    // Peek is centred on the character deck's top edge, reaching into the overhang reserved above.
    m_peek->move(int(characterShape.center().x() - m_peek->width() / 2.0),
                 int(characterShape.top() - m_peek->height() / 2.0));
    x += cw + kDeckOverhang + p.deckGap;
    for (CharacterTile* tile : m_characters) {
        tile->move(int(x), int(y));
        x += cw + p.cardGap;
    }
    // The wide board's last character stands the actions gap alone before the column.
    x += p.actionsGap - (p.wideBoard ? p.cardGap : 0);
    const double rowHeight = std::max(double(m_characterDeck->height()), tileHeight);
    // The column is centred against the deck and tiles only, not the Peek overhang, and never
    // starts above the row's top.
    m_actions->move(int(x), int(y + std::max(0.0, (rowHeight - actions.height()) / 2)));
    // The buttons stand on the decks, each over its own shadow.
    QList<QWidget*> buttons;
    // Each button's shadow is listed right before its button, so the button is raised after its
    // own shadow.
    for (TableFilledButton* button : {m_refresh, m_peek}) {
        if (QWidget* shadow = button->shadow())
            buttons.append(shadow);
        buttons.append(button);
    }
    raiseInOrder(buttons);
}

// The market and actionsLeft come from the room only when there is one; otherwise the lists stay
// empty and actionsLeft stays 0.
MarketBand::Props marketBandProps(const BoardInputs& in, const MarketSizes& sizes)
{
    MarketBand::Props p;
    if (in.room) {
        p.pearls = in.room->marketPearls;
        p.characters = in.room->marketCharacters;
        p.actionsLeft = in.room->turn->actionsLeft;
    }
    if (in.marks) {
        p.hiddenPearlSlots = in.marks->hiddenMarketPearlSlots;
        p.hiddenCharacterSlots = in.marks->hiddenMarketCharacterSlots;
    }
    // Without a room, neither deck is marked empty.
    p.pearlDeckEmpty = in.room && in.room->pearlDeckCount <= 0;
    p.characterDeckEmpty = in.room && in.room->characterDeckCount <= 0;
    p.turn = in.turn;
    p.peekPending = in.peekPending;
    p.wideBoard = sizes.wideBoard;
    p.pearlWidth = sizes.pearlWidth;
    p.characterWidth = sizes.characterWidth;
    p.deckGap = sizes.deckGap;
    p.cardGap = sizes.cardGap;
    p.rowGap = sizes.rowGap;
    p.actionsGap = sizes.actionsGap;
    p.buttonScale = sizes.buttonScale;
    p.labelSize = sizes.labelSize;
    p.compact = sizes.compact;
    // The label text depends on the turn player and on the wide board.
    p.actionsLabel = actionsColumnLabel(in.turn.turnPlayer, sizes.wideBoard, AppLocalizations::of());
    // Handlers are copied as given; setProps decides where each one is attached.
    p.onTakePearl = in.actions.takeMarketPearl;
    p.onTakeCharacter = in.actions.takeMarketCharacter;
    p.onPearlDeck = in.actions.takePearlDeck;
    p.onRefresh = in.actions.refreshPearls;
    p.onCharacterDeck = in.actions.takeCharacterDeck;
    p.onPeek = in.actions.peekCharacter;
    p.onDetails = in.actions.showDetails;
    p.voiceController = in.voiceController;
    p.isSpectator = in.isSpectator;
    return p;
}

// Uses the same slot counts as the constructor, so each index passed to pearlTile and
// characterTile names a built tile.
void attachMarketKeys(const MarketBand& band, TableKeyViews& keys)
{
    for (int i = 0; i < kPearlSlots; ++i)
        keys.attach(TableKey::marketPearlSlot(i), band.pearlTile(i));
    for (int i = 0; i < kCharacterSlots; ++i)
        keys.attach(TableKey::marketCharacterSlot(i), band.characterTile(i));
    keys.attach(TableKey::of(TableKey::Kind::PearlDeck), band.pearlDeck());
    keys.attach(TableKey::of(TableKey::Kind::CharacterDeck), band.characterDeck());
    keys.attach(TableKey::of(TableKey::Kind::Actions), band.actionsColumn());
}
