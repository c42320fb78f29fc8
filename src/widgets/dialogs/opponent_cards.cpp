/*
 * Two panels used by the opponent target dialogs. CompactOpponentCharacters shows one opponent's
 * line and portal characters, and it can be tapped as a whole or per portal slot.
 * OpponentHandPearlPicker lays the opponent's hand pearls out in a centred flow and reports the
 * pearl picked. Neither has a setter for its Props: a dialog shows a change by building new ones.
 * Both paint a rounded panel behind their children.
 */
#include "widgets/dialogs/opponent_cards.h"

#include "widgets/cards/character_tile.h"
#include "widgets/cards/pearl_tiles.h"
#include "widgets/dialogs/character_details.h"
#include "widgets/dialogs/dialog_texts.h"
#include "widgets/dialogs/flow_layout.h"
#include "widgets/dialogs/opponent_target_rules.h"
#include "widgets/kit/elided_label.h"
#include "widgets/kit/fonts.h"
#include "widgets/kit/painters.h"
#include "widgets/kit/palette.h"
#include "widgets/kit/peek_dialog.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

#include <cmath>

namespace {

int px(double v)
{
    return int(std::lround(v));
}
} // namespace

CompactOpponentCharacters::CompactOpponentCharacters(Props props, double width, QWidget* parent)
    : QWidget(parent), m_props(std::move(props))
{
    setObjectName(QStringLiteral("CompactOpponentCharacters"));
    const double s = m_props.scale;
    // Only a card with onTap is marked tappable and gets the pointing cursor.
    if (m_props.onTap) {
        DraggablePeekDialog::markTappable(this);
        setCursor(Qt::PointingHandCursor);
    }
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(px(6 * s), px(5 * s), px(6 * s), px(6 * s));
    column->setSpacing(px(4 * s));
    auto* line = new ElidedLabel(opponentCardLine(*m_props.player), this);
    line->setTextFont(appFont(11 * s, 700));
    line->setColor(QColor::fromRgba(Palette::ink));
    line->setMaxLines(1);
    // The label lets mouse events through, so a press on the text reaches the card's own press
    // handling.
    line->setAttribute(Qt::WA_TransparentForMouseEvents);
    column->addWidget(line);
    if (m_props.player->portal.isEmpty()) {
        auto* empty = new ElidedLabel(dialogText(DialogText::Empty), this);
        empty->setTextFont(appFont(11 * s));
        empty->setColor(QColor::fromRgba(Palette::shade(110)));
        empty->setAttribute(Qt::WA_TransparentForMouseEvents);
        column->addWidget(empty);
    } else {
        auto* row = new QHBoxLayout;
        row->setSpacing(px(4 * s));
        row->addStretch(1);
        // A portal tile calls onPortalTap with its slot when that is set; otherwise it calls the
        // card's onTap. With neither set, its tap is empty. A long press opens the character's
        // details.
        for (int slot = 0; slot < m_props.player->portal.size(); ++slot) {
            std::function<void()> tap;
            if (m_props.onPortalTap) {
                const auto onPortalTap = m_props.onPortalTap;
                tap = [onPortalTap, slot] { onPortalTap(slot); };
            } else {
                tap = m_props.onTap;
            }
            auto* tile = new CharacterTile({.card = m_props.player->portal[slot],
                                            .width = m_props.characterTileWidth,
                                            .onTap = tap,
                                            .onLongPress = characterDetailsOpener(this)},
                                           this);
            tile->setObjectName(QStringLiteral("OpponentPortalTile"));
            row->addWidget(tile);
        }
        row->addStretch(1);
        column->addLayout(row);
    }
    // The width is fixed to the floored value and is at least 1; the height is left to the layout.
    setFixedWidth(std::max(1, int(std::floor(width))));
}

void CompactOpponentCharacters::paintEvent(QPaintEvent*)
{
    const double s = m_props.scale;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    PanelStyle style;
    style.fill =
        QColor::fromRgba(m_props.selected ? Palette::opponentCardSelected : Palette::opponentCardFill);
    style.border = QColor::fromRgba(m_props.selected ? Palette::brown : Palette::paleBorder);
    style.borderWidth = m_props.selected ? 1.6 : 1.0;
    style.radius = 8 * s;
    paintPanel(painter, QRectF(rect()), style);
}

void CompactOpponentCharacters::mousePressEvent(QMouseEvent* event)
{
    // Ignored presses (no onTap, or not the left button) go on to the parent widget.
    if (!m_props.onTap || event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    m_pressed = true;
    event->accept();
}

void CompactOpponentCharacters::mouseReleaseEvent(QMouseEvent* event)
{
    if (!m_pressed) {
        event->ignore();
        return;
    }
    m_pressed = false;
    event->accept();
    // A tap counts only when the press started here and the release lands inside the card, so
    // dragging off cancels it. onTap is copied before the call, so the running function does not
    // depend on the member it came from, which the tap's handler could replace.
    if (m_props.onTap && rect().contains(event->position().toPoint())) {
        const auto tap = m_props.onTap;
        tap();
    }
}

OpponentHandPearlPicker::OpponentHandPearlPicker(Props props, QWidget* parent)
    : QWidget(parent), m_props(std::move(props))
{
    setObjectName(QStringLiteral("OpponentHandPearlPicker"));
    const double s = m_props.scale;
    auto* flow = new FlowLayout(this, 2, 2, Qt::AlignHCenter);
    flow->setContentsMargins(px(4 * s), px(4 * s), px(4 * s), px(4 * s));
    // Null pearls get no tile. The tile whose id equals chosenPearl is drawn selected. onPick is
    // captured by value and checked at tap time, so a picker without it shows tiles that do
    // nothing.
    for (const PearlPtr& pearl : m_props.player->hand) {
        if (!pearl) {
            continue;
        }
        const int id = pearl->id;
        const auto onPick = m_props.onPick;
        auto* tile = new HandPearlTile({.card = pearl,
                                        .selected = m_props.chosenPearl == id,
                                        .onTap =
                                            [onPick, id] {
                                                if (onPick) {
                                                    onPick(id);
                                                }
                                            },
                                        .width = m_props.pearlTileWidth},
                                       this);
        tile->setObjectName(QStringLiteral("StealPearlTile"));
        flow->addWidget(tile);
    }
}

void OpponentHandPearlPicker::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    PanelStyle style;
    style.fill = QColor::fromRgba(Palette::opponentCardFill);
    style.border = QColor::fromRgba(Palette::opponentCardEmpty);
    style.borderWidth = 1;
    style.radius = 10 * m_props.scale;
    paintPanel(painter, QRectF(rect()), style);
}
