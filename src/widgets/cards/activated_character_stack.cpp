/*
 * Draws a player's activated characters as an overlapping left-to-right row and turns a press on
 * one of them into a details request. setProps reorders the cards with activatedDisplayOrder,
 * sizes the widget from activatedStackLayout and wires the tap and long-press actions of
 * TappableCard. paintEvent, cardRect and cardAt each recompute the same layout, so painting and
 * hit-testing agree. mousePressEvent records the card under the pointer before the base class
 * starts the gesture, and the open action reads that record later. Cards listed in hiddenIds are
 * neither painted nor hit.
 */
#include "widgets/cards/activated_character_stack.h"

#include "widgets/cards/card_geometry.h"
#include "widgets/cards/card_painters.h"
#include "widgets/kit/fonts.h"
#include "widgets/kit/painters.h"
#include "widgets/kit/palette.h"

#include <QMouseEvent>
#include <QPainter>

#include <cmath>

// Painter state is saved and restored, so the caller's pen, brush, font and render hints survive
// the call.
void paintActivatedCharacterCard(QPainter& painter, const QRectF& box, const CharacterCard& card,
                                 QWidget* repaintTarget)
{
    // The card keeps 193 : 300 at the top of its slot.
    const QRectF shape(box.left(), box.top(), box.width(),
                       std::min(box.height(), cardHeightFor(box.width(), kCharacterTileRatio)));
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    paintBoxShadow(painter, shape, kCardCornerRadius,
                   BoxShadow{QColor::fromRgba(Palette::cardShadow), QPointF(0, 4), 8, 0});
    // An absent asset and an empty asset name both fall back to the drawn points.
    const bool hasPicture = card.imageAsset.has_value() && !card.imageAsset->isEmpty();
    if (hasPicture) {
        paintCharacterFace(painter, shape, card.imageAsset, kCardCornerRadius, ImageFit::Fill, repaintTarget);
    } else {
        painter.setPen(Qt::NoPen);
        painter.setBrush(Qt::white);
        painter.drawRoundedRect(shape, kCardCornerRadius, kCardCornerRadius);
        painter.setPen(QColor::fromRgba(Palette::ink));
        // The font is 30% of the card width but never below 8 at weight 900: a 60-wide card gets
        // 18, a 20-wide card 8.
        painter.setFont(appFont(std::max(8.0, shape.width() * 0.3), 900));
        painter.drawText(shape, Qt::AlignCenter, QString::number(card.points));
    }
    painter.restore();
}

ActivatedCharacterStack::ActivatedCharacterStack(Props props, QWidget* parent) : TappableCard(parent)
{
    setProps(std::move(props));
}

void ActivatedCharacterStack::setProps(Props props)
{
    m_props = std::move(props);
    // Every index below refers to m_shown, not m_props.cards; null entries are dropped here, so
    // the two lists can differ in length.
    m_shown = activatedDisplayOrder(m_props.cards);
    const QSizeF size = activatedStackLayout(int(m_shown.size()), m_props.cardWidth).size;
    // The epsilon keeps a size that is whole up to rounding error from gaining a pixel; three
    // 60-wide cards give 139.2 × 93.33, so 140 × 94.
    setFixedSize(int(std::ceil(size.width() - 1e-6)), int(std::ceil(size.height() - 1e-6)));
    // Both gestures open the card under the pointer; the card is chosen at the press.
    const auto open = [this] {
        // The card is read when the gesture completes, from the value mousePressEvent stored.
        const CharacterPtr card = m_pressedCard;
        if (!card || !m_props.onDetails) {
            return;
        }
        // Both the card and the action are local copies, so they stay alive even if the handler
        // calls setProps and replaces m_props.
        const CharacterDetailsAction action = m_props.onDetails;
        action(card);
    };
    // With no cards or no handler both gestures are cleared, so the base class has nothing to run.
    if (m_shown.isEmpty() || !m_props.onDetails) {
        setActions({}, {});
    } else {
        setActions(open, open);
    }
    update();
}

QRectF ActivatedCharacterStack::cardRect(int cardId) const
{
    const StackLayout layout = activatedStackLayout(int(m_shown.size()), m_props.cardWidth);
    // Linear search by id in display order; an id that is not shown yields a null rect.
    for (int i = 0; i < m_shown.size(); ++i) {
        if (m_shown[i]->id == cardId) {
            return layout.cards[i];
        }
    }
    return {};
}

CharacterPtr ActivatedCharacterStack::cardAt(const QPointF& point) const
{
    const StackLayout layout = activatedStackLayout(int(m_shown.size()), m_props.cardWidth);
    // Walks from the last card down because later cards are painted over earlier ones, so the
    // first hit is the topmost; hidden cards are skipped so the press reaches the card beneath.
    for (qsizetype i = m_shown.size() - 1; i >= 0; --i) {
        if (layout.cards[i].contains(point) && !m_props.hiddenIds.contains(m_shown[i]->id)) {
            return m_shown[i];
        }
    }
    return {};
}

void ActivatedCharacterStack::mousePressEvent(QMouseEvent* event)
{
    // A press on no card is ignored and the base gesture never starts, so the event propagates to
    // the parent widget.
    m_pressedCard = cardAt(event->position());
    if (!m_pressedCard) {
        event->ignore();
        return;
    }
    TappableCard::mousePressEvent(event);
}

void ActivatedCharacterStack::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const StackLayout layout = activatedStackLayout(int(m_shown.size()), m_props.cardWidth);
    for (int i = 0; i < m_shown.size(); ++i) {
        // Hidden cards keep their slot in the layout, so the others do not shift while one is in
        // flight.
        if (m_props.hiddenIds.contains(m_shown[i]->id)) {
            continue;
        }
        paintActivatedCharacterCard(painter, layout.cards[i], *m_shown[i], this);
    }
}
