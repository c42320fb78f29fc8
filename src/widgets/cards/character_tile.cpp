#include "widgets/cards/character_tile.h"

#include "l10n/app_localizations.h"
#include "widgets/cards/card_geometry.h"
#include "widgets/cards/card_painters.h"
#include "widgets/kit/fonts.h"

#include <QFontMetricsF>
#include <QPainter>

#include <cmath>
#include <tuple>

namespace {

const LocalizedText kEmpty{QStringLiteral("비어 있음"), QStringLiteral("Empty"), QStringLiteral("空き"),
                           QStringLiteral("空")};

QFont emptyFont()
{
    return appFont(14);
}

// What the paint reads: a room state that leaves it as it was repaints nothing.
auto paintedLook(const CharacterTile::Props& props, const CharacterPtr& shown)
{
    return std::make_tuple(shown ? shown->imageAsset : QString(), shown ? QString() : tr4(kEmpty),
                           props.width, props.topPadding, props.opacity);
}

} // namespace

bool characterTileKeepsLastCard(double opacity)
{
    return opacity <= 0;
}

CharacterTile::CharacterTile(Props props, QWidget* parent) : TappableCard(parent)
{
    setProps(std::move(props));
}

void CharacterTile::setProps(Props props)
{
    const auto before = paintedLook(m_props, shownCard());
    m_props = std::move(props);
    if (m_props.card) {
        m_lastCard = m_props.card;
    } else if (!characterTileKeepsLastCard(m_props.opacity)) {
        m_lastCard.reset();
    }
    // A card flying in is drawn invisible at its place but keeps its tap and long press;
    // a place that must not react while hidden (a market character slot) passes none.
    std::function<void()> tap;
    if (characterTileTakesTap(bool(m_props.card), bool(m_props.onTap))) {
        tap = m_props.onTap;
    }
    std::function<void()> longPress;
    if (shownCard() && m_props.onLongPress) {
        longPress = [this] { openDetails(); };
    }
    setActions(std::move(tap), std::move(longPress));
    const int w = int(std::ceil(m_props.width - 1e-6));
    if (shownCard()) {
        setFixedSize(
            w, int(std::ceil(m_props.topPadding + cardHeightFor(m_props.width, kCharacterTileRatio) - 1e-6)));
    } else {
        setFixedSize(w, int(std::ceil(m_props.topPadding + QFontMetricsF(emptyFont()).height())));
    }
    if (paintedLook(m_props, shownCard()) != before) {
        // A table shows many cards at once: their pictures are made side by side while the
        // rest of the table is laid out, instead of one after another in its first paint.
        if (shownCard() && m_props.opacity > 0) {
            prepareCharacterFace(pictureRect().size(), devicePixelRatioF(), shownCard()->imageAsset);
        }
        update();
    }
}

void CharacterTile::openDetails()
{
    const CharacterPtr card = shownCard();
    if (!card || !m_props.onLongPress) {
        return;
    }
    // The action may rebuild this tile; keep a copy.
    const CharacterDetailsAction action = m_props.onLongPress;
    action(card);
}

QRectF CharacterTile::pictureRect() const
{
    return QRectF(0, m_props.topPadding, m_props.width, cardHeightFor(m_props.width, kCharacterTileRatio));
}

void CharacterTile::paintEvent(QPaintEvent*)
{
    if (m_props.opacity <= 0) {
        return;
    }
    QPainter painter(this);
    painter.setOpacity(std::min(1.0, m_props.opacity));
    const CharacterPtr card = shownCard();
    if (!card) {
        painter.setFont(emptyFont());
        painter.setPen(palette().color(QPalette::WindowText));
        painter.drawText(QRectF(0, m_props.topPadding, width(), height() - m_props.topPadding),
                         Qt::AlignLeft | Qt::AlignVCenter, tr4(kEmpty));
        return;
    }
    const QRectF picture = pictureRect();
    paintCharacterFace(painter, picture, card->imageAsset, kCardCornerRadius, ImageFit::Fill, this);
    if (isPressed()) {
        paintPressedWash(painter, picture, kCardCornerRadius);
    }
}
