/*
 * Paints a character card tile at a fixed size derived from the scale, with an optional selection
 * frame, and wires a tap and a long press through the TappableCard base. setProps is the one entry
 * for new state: it stores the props, resizes the tile, rebuilds the long-press handler from the
 * current card and schedules a repaint. paintEvent then reads only m_props. Without a card, the
 * tile draws a grey rounded placeholder with the "Empty" text instead of a picture.
 */
#include "widgets/dialogs/selectable_character_tile.h"

#include "widgets/cards/card_geometry.h"
#include "widgets/cards/card_painters.h"
#include "widgets/dialogs/character_details.h"
#include "widgets/dialogs/dialog_texts.h"
#include "widgets/kit/fonts.h"
#include "widgets/kit/painters.h"
#include "widgets/kit/palette.h"

#include <QPainter>

#include <cmath>

SelectableCharacterTile::SelectableCharacterTile(Props props, QWidget* parent) : TappableCard(parent)
{
    setProps(std::move(props));
}

void SelectableCharacterTile::setProps(Props props)
{
    m_props = std::move(props);
    const double s = m_props.scale;
    // The picture keeps 9 : 14 inside the frame's space, so the tile's height follows.
    setFixedSize(int(std::ceil(70 * s)), int(std::ceil(70 * s / kCharacterDeckRatio)));
    // An empty slot leaves longPress empty, so no details handler is passed for it. The lambda
    // holds its own copy of the card pointer, and each setProps call replaces it.
    std::function<void()> longPress;
    if (m_props.card) {
        const CharacterPtr card = m_props.card;
        longPress = [this, card] { showCharacterDetails(this, card); };
    }
    setActions(m_props.onTap, longPress);
    update();
}

void SelectableCharacterTile::paintEvent(QPaintEvent*)
{
    const double s = m_props.scale;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box(rect());
    QRectF picture = box;
    if (m_props.selected) {
        PanelStyle style;
        style.fill = QColor::fromRgba(Palette::selectedFill);
        style.border = QColor::fromRgba(Palette::brown);
        style.borderWidth = 3 * s;
        style.radius = 10 * s;
        style.shadows = elevationShadows(4);
        paintPanel(painter, box, style);
        // The frame insets the picture by 7·s on every side, so a 70-wide tile at s = 1 leaves a
        // 56-wide picture.
        picture = box.adjusted(7 * s, 7 * s, -7 * s, -7 * s);
        // Keep 9 : 14 inside the frame.
        const double h = cardHeightFor(picture.width(), kCharacterDeckRatio);
        // Only a picture taller than the ratio allows is trimmed. The spare height is split
        // equally above and below, so the picture stays vertically centred in the frame.
        if (h < picture.height()) {
            picture.setTop(picture.top() + (picture.height() - h) / 2);
            picture.setHeight(h);
        }
    }
    // A card with no image asset, or with an empty one, gets the same placeholder as an empty
    // slot.
    const bool hasPicture = m_props.card && m_props.card->imageAsset && !m_props.card->imageAsset->isEmpty();
    if (hasPicture) {
        paintCharacterFace(painter, picture, m_props.card->imageAsset, 9 * s, ImageFit::Fill, this);
    } else {
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor::fromRgba(Palette::shade(46)));
        painter.drawRoundedRect(picture, 9 * s, 9 * s);
        painter.setPen(QColor::fromRgba(Palette::shade(160)));
        painter.setFont(appFont(12 * s, 600));
        painter.drawText(picture, Qt::AlignCenter | Qt::TextWordWrap, dialogText(DialogText::Empty));
    }
    // The pressed wash covers only the picture, with the same 9·s radius, so the selection frame
    // never darkens.
    if (isPressed()) {
        paintPressedWash(painter, picture, 9 * s);
    }
}
