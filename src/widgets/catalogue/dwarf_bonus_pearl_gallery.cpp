/*
 * Paints the seven Dwarf cards in one box whose size and card rectangles all come from
 * dwarfGalleryLayout for the stored width. setGalleryWidth fixes the widget to that box size, and
 * each paint recomputes the same layout, so the painted cards and the widget's size always agree.
 */
#include "widgets/catalogue/dwarf_bonus_pearl_gallery.h"

#include "widgets/cards/card_painters.h"
#include "widgets/catalogue/character_catalogue_rules.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>

DwarfBonusPearlGallery::DwarfBonusPearlGallery(double width, QWidget* parent)
    : QWidget(parent), m_width(width)
{
    setObjectName(QStringLiteral("DwarfBonusPearlGallery"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setGalleryWidth(width);
}

void DwarfBonusPearlGallery::setGalleryWidth(double width)
{
    m_width = width;
    const QSizeF size = dwarfGalleryLayout(width).size;
    // Rounded up so the fixed integer size never cuts off a fractional edge of the box, e.g. a
    // 210.4 wide box gets 211.
    setFixedSize(int(std::ceil(size.width())), int(std::ceil(size.height())));
    update();
}

void DwarfBonusPearlGallery::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const DwarfGalleryLayout layout = dwarfGalleryLayout(m_width);
    QPainterPath clip;
    clip.addRoundedRect(QRectF(QPointF(0, 0), layout.size), kDwarfGalleryCorner, kDwarfGalleryCorner);
    painter.setClipPath(clip);
    for (int i = 0; i < 7; ++i) {
        // Index 0 is dwarf 1, the large card, so it alone gets the larger corner.
        const double radius = i == 0 ? kDwarfLargeCardCorner : kDwarfSmallCardCorner;
        paintRoundedAsset(painter, layout.cards[i], dwarfCardAsset(i + 1), ImageFit::Contain, radius);
    }
}
