/*
 * Builds one catalogue card as a column of widgets: the name, then a row holding the picture and
 * an info column (type badge, flowing chips, description, copies line), then the ability title.
 * Each call to setCardWidth takes the row's direction and the picture's width from
 * cataloguePictureLayout for the list's width. The panel paints its own rounded, bordered
 * background behind these children.
 */
#include "widgets/catalogue/ability_card_panel.h"

#include "l10n/app_localizations.h"
#include "logic/abilities.h"
#include "widgets/cards/card_painters.h"
#include "widgets/catalogue/catalogue_badges.h"
#include "widgets/catalogue/character_catalogue_rules.h"
#include "widgets/catalogue/dwarf_bonus_pearl_gallery.h"
#include "widgets/dialogs/flow_layout.h"
#include "widgets/kit/elided_label.h"
#include "widgets/kit/fonts.h"
#include "widgets/kit/painters.h"
#include "widgets/kit/palette.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

#include <cmath>

namespace {

const QColor kInk = QColor::fromRgba(Palette::ink);
// This is width over height, so a 180-wide picture is 280 tall.
constexpr double kPictureRatio = 9.0 / 14.0;
constexpr double kPictureCorner = 8;

// The card's own picture, filling a 9 : 14 box of a fixed width.
class CataloguePicture : public QWidget {
public:
    CataloguePicture(QString asset, double width, QWidget* parent)
        : QWidget(parent), m_asset(std::move(asset))
    {
        setObjectName(QStringLiteral("CataloguePicture"));
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setPictureWidth(width);
    }
    void setPictureWidth(double width)
    {
        // The height follows the width at 9 : 14, so the picture keeps its shape as setCardWidth
        // narrows it; both sides are rounded to whole pixels.
        setFixedSize(int(std::lround(width)), int(std::lround(width / kPictureRatio)));
    }
    const QString& asset() const { return m_asset; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        paintCharacterFace(painter, QRectF(rect()), m_asset, kPictureCorner, ImageFit::Cover, this);
    }

private:
    QString m_asset;
};

// Builds a card text that ignores the mouse; every caller here passes 0 for maxLines, which the
// constructor relies on so that each text wraps without limit.
ElidedLabel* label(const QString& text, const QFont& font, const QColor& colour, int maxLines,
                   QWidget* parent)
{
    auto* item = new ElidedLabel(text, parent);
    item->setTextFont(font);
    item->setColor(colour);
    item->setMaxLines(maxLines);
    item->setAttribute(Qt::WA_TransparentForMouseEvents);
    return item;
}

} // namespace

AbilityCardPanel::AbilityCardPanel(AbilityCardData data, double scale, QWidget* parent)
    : QWidget(parent), m_data(std::move(data))
{
    setObjectName(QStringLiteral("AbilityCardPanel"));
    const double s = scale;
    const AppLocalizations& l10n = AppLocalizations::of();
    const QColor typeColour = abilityTypeColor(m_data.type);

    auto* column = new QVBoxLayout(this);
    const int pad = int(kPadding);
    column->setContentsMargins(pad, pad, pad, pad);
    column->setSpacing(0);

    // Every text of the card wraps onto as many lines as it needs and the card grows with
    // it: in the narrow columns of a small window a one-line name or title, or a five-line
    // description, would lose its end.
    auto* name = label(m_data.name, appFont(16 * s, 900), kInk, 0, this);
    name->setObjectName(QStringLiteral("CatalogueCardName"));
    column->addWidget(name);
    column->addSpacing(8);

    // The row is kept in m_row so that setCardWidth can turn it top-to-bottom when the picture
    // must stand above the text.
    auto* row = new QBoxLayout(QBoxLayout::LeftToRight);
    m_row = row;
    row->setSpacing(12);
    row->setAlignment(Qt::AlignTop);
    // Only the Dwarf's row gets the gallery; setCardWidth tells the two picture kinds apart again
    // with qobject_cast.
    if (m_data.abilityId == QLatin1String(kDwarfAbilityId))
        m_picture = new DwarfBonusPearlGallery(kPictureWidth, this);
    else
        m_picture = new CataloguePicture(m_data.imageAsset, kPictureWidth, this);
    row->addWidget(m_picture, 0, Qt::AlignTop | Qt::AlignLeft);

    auto* info = new QVBoxLayout;
    info->setSpacing(0);
    info->setAlignment(Qt::AlignTop);
    info->addWidget(new TypeBadge(typeBadgeLabel(m_data.type, l10n), typeColour, s, this), 0, Qt::AlignLeft);
    info->addSpacing(6);
    // The chips flow onto further lines with 6-pixel gaps when the text column is too narrow to
    // hold them side by side.
    auto* chips = new FlowLayout(nullptr, 6, 6);
    chips->addWidget(new InfoChip(costChipText(m_data, l10n), s, this));
    chips->addWidget(new InfoChip(pointsChipText(m_data.points, l10n), s, this));
    if (showsDiamondChip(m_data))
        chips->addWidget(new InfoChip(diamondChipText(m_data.diamonds, l10n), s, this));
    info->addLayout(chips);
    info->addSpacing(4);
    auto* description =
        label(catalogueDescription(m_data, l10n.localeName()), appFont(12 * s, 600), kInk, 0, this);
    description->setObjectName(QStringLiteral("CatalogueDescription"));
    description->setLineHeight(1.25);
    info->addWidget(description);
    info->addSpacing(4);
    auto* copies = label(copiesLine(m_data.copies, l10n), appFont(11 * s, 700),
                         abilityTypeColor(AbilityType::Score), 0, this);
    copies->setObjectName(QStringLiteral("CatalogueCopies"));
    copies->setLineHeight(1.25);
    info->addWidget(copies);
    // The stretch keeps the info items at the top when the picture is taller than they are.
    info->addStretch(1);
    row->addLayout(info, 1);
    column->addLayout(row);

    column->addSpacing(6);
    auto* title = label(abilityTitle(m_data.abilityId, l10n), appFont(13 * s, 900), typeColour, 0, this);
    title->setObjectName(QStringLiteral("CatalogueAbilityTitle"));
    column->addWidget(title);
}

void AbilityCardPanel::setCardWidth(double width, bool provisional)
{
    const CataloguePictureLayout layout = cataloguePictureLayout(width);
    m_row->setDirection(layout.stacked ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight);
    m_stacked = layout.stacked;
    // A chip wider than the text beside it (the two-line cost of a narrow card) would widen
    // the card past its list and leave its texts less height than they need there.
    if (provisional)
        return;
    // Each CatalogueTextBox child (the badge and the chips) gets the text width and wraps to it;
    // the ElidedLabels are not text boxes and are not limited here.
    for (auto* box : findChildren<CatalogueTextBox*>())
        box->setWidthLimit(layout.textWidth);
    // The gallery and the plain picture resize through different calls; anything that is not a
    // gallery is treated as a CataloguePicture, since the constructor makes only those two.
    if (auto* gallery = qobject_cast<DwarfBonusPearlGallery*>(m_picture))
        gallery->setGalleryWidth(layout.width);
    else
        static_cast<CataloguePicture*>(m_picture)->setPictureWidth(layout.width);
}

void AbilityCardPanel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    PanelStyle style;
    style.fill = QColor::fromRgba(Palette::abilityPanelFill);
    style.border = withOpacity(kInk, 0.14);
    style.borderWidth = 1;
    style.radius = kRadius;
    // The half-pixel inset keeps the one-pixel border whole, instead of half cut off at the
    // widget's edge.
    paintPanel(painter, QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), style);
}
