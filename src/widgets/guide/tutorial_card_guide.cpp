/*
 * Builds the tutorial's card anatomy panel. TutorialCardSpotlight paints the example card
 * right-aligned in its fixed-size area, clipped to rounded corners. To the card's left it paints a
 * coloured marker chip for each entry of tutorialMarkers, each chip ending in an arrow toward the
 * card. TutorialLegendEntry shows one legend item as an icon tile and two wrapping labels in the
 * item's colour. TutorialCardGuide places the spotlight and the legend side by side or stacked, as
 * setLayoutFor chooses. It also retranslates every entry on a language change and paints the cream
 * panel with the card's glow and shadow.
 */
#include "widgets/guide/tutorial_card_guide.h"

#include "widgets/guide/tutorial_panels.h"
#include "widgets/guide/tutorial_texts.h"
#include "widgets/kit/elided_label.h"
#include "widgets/kit/fonts.h"
#include "widgets/kit/icons.h"
#include "widgets/kit/palette.h"
#include "widgets/kit/secure_asset_image.h"

#include <QBoxLayout>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace {

// Card and marker chip geometry. markerRect derives the chip's width and height from these
// paddings and the marker font.
constexpr double kCardRadius = 10;
constexpr double kCardInset = 14;
constexpr double kMarkerRadius = 8;
constexpr double kMarkerBorder = 1.2;
constexpr double kMarkerPadH = 9;
constexpr double kMarkerPadV = 6;
constexpr double kMarkerIcon = 15;
constexpr double kMarkerIconGap = 4;
constexpr double kMarkerText = 12;
constexpr double kMarkerArrow = 18;
constexpr double kPadding = 18;
// Gaps between the spotlight and the legend, side by side or stacked, and between legend entries.
constexpr int kBesideGap = 24;
constexpr int kAboveGap = 16;
constexpr int kLegendGap = 10;

QFont markerFont()
{
    return appFont(kMarkerText, 900);
}

// materialIconCodepoint turns these icon names into glyphs when the marker is painted.
QString markerIcon(TutorialMarker marker)
{
    switch (marker) {
    case TutorialMarker::Cost:
        return QStringLiteral("payments");
    case TutorialMarker::Effect:
        return QStringLiteral("auto_awesome");
    case TutorialMarker::Score:
        return QStringLiteral("workspace_premium");
    }
    return {};
}

// What a legend item shows: an icon name, a colour, and pointers to its title and text.
// retranslate dereferences the pointers each time, so the active language is read at that moment.
struct LegendSpec {
    QString icon;
    QRgb colour;
    const LocalizedText* title;
    const LocalizedText* text;
};

LegendSpec legendSpec(TutorialLegendItem item)
{
    switch (item) {
    case TutorialLegendItem::TopNumbers:
        return {QStringLiteral("looks_one"), Palette::markerCost, &TutorialTexts::legendTopTitle,
                &TutorialTexts::legendTopText};
    case TutorialLegendItem::CenterEffect:
        return {QStringLiteral("auto_awesome"), Palette::markerEffect, &TutorialTexts::legendCenterTitle,
                &TutorialTexts::legendCenterText};
    case TutorialLegendItem::BottomRewards:
        return {QStringLiteral("diamond"), Palette::markerScore, &TutorialTexts::legendBottomTitle,
                &TutorialTexts::legendBottomText};
    case TutorialLegendItem::ExamineCard:
        return {QStringLiteral("touch_app"), Palette::guideExamine, &TutorialTexts::legendExamineTitle,
                &TutorialTexts::legendExamineText};
    }
    return {};
}

// Labels that wrap; height for width lets the legend's layout size each entry to its wrapped text.
ElidedLabel* wrappingLabel(const QString& objectName)
{
    auto* label = new ElidedLabel;
    label->setObjectName(objectName);
    label->setMaxLines(0);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    label->setSizePolicy(policy);
    return label;
}

} // namespace

// ---- TutorialCardSpotlight ----

TutorialCardSpotlight::TutorialCardSpotlight(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("TutorialCardSpotlight"));
    setAttribute(Qt::WA_NoSystemBackground);
    // Applies the default width of 156, so the fixed size is set from the start.
    setCardWidth(m_cardWidth);
    connect(&LocalizationScope::instance(), &LocalizationScope::changed, this, [this] { update(); });
}

void TutorialCardSpotlight::setCardWidth(double cardWidth)
{
    m_cardWidth = cardWidth;
    const QSizeF size = tutorialSpotlightSize(cardWidth);
    // The fixed size is rounded from tutorialSpotlightSize, so the layout keeps the area the
    // markers are placed in at exactly that size.
    setFixedSize(int(std::lround(size.width())), int(std::lround(size.height())));
    update();
}

QRectF TutorialCardSpotlight::cardRect() const
{
    const QSizeF size = tutorialSpotlightSize(m_cardWidth);
    // The card sits kCardInset (14) from the top and right edges; the space to its left holds the
    // marker chips, which start at x 0.
    return QRectF(size.width() - kCardInset - m_cardWidth, kCardInset, m_cardWidth,
                  tutorialCardHeight(m_cardWidth));
}

QString TutorialCardSpotlight::markerLabel(TutorialMarker marker) const
{
    switch (marker) {
    case TutorialMarker::Cost:
        return tr4(TutorialTexts::markerCost);
    case TutorialMarker::Effect:
        return tr4(TutorialTexts::markerEffect);
    case TutorialMarker::Score:
        return tr4(TutorialTexts::markerScore);
    }
    return {};
}

QRectF TutorialCardSpotlight::markerRect(TutorialMarker marker) const
{
    double fraction = 0;
    // Finds the marker's fraction along the card's height; a marker missing from the list stays at
    // 0, the top.
    for (const TutorialMarkerSpec& spec : tutorialMarkers()) {
        if (spec.marker == marker) {
            fraction = spec.fraction;
        }
    }
    const QFontMetricsF metrics(markerFont());
    // For example, a label advance of 40 gives 9 * 2 + 15 + 4 + 40 = 77 wide; the height is 12
    // plus the larger of 15 and the font height.
    const double width =
        kMarkerPadH * 2 + kMarkerIcon + kMarkerIconGap + metrics.horizontalAdvance(markerLabel(marker));
    const double height = kMarkerPadV * 2 + std::max(kMarkerIcon, metrics.height());
    // The vertical place comes from tutorialMarkerTop, given the fraction and the card's height at
    // the current width.
    return QRectF(0, tutorialMarkerTop(fraction, tutorialCardHeight(m_cardWidth)), width, height);
}

void TutorialCardSpotlight::paintMarker(QPainter& painter, const TutorialMarkerSpec& spec) const
{
    const QColor colour = QColor::fromRgba(spec.colour);
    const QRectF chip = markerRect(spec.marker);
    TutorialBoxStyle style;
    style.fillTop = colour;
    style.border = QColor::fromRgba(Palette::guideGold);
    style.borderWidth = kMarkerBorder;
    style.radius = kMarkerRadius;
    style.shadows = {BoxShadow{withOpacity(Qt::black, 0.45), QPointF(0, 2), 6, 0}};
    paintTutorialBox(painter, chip, style);
    const QRectF icon(chip.left() + kMarkerPadH, chip.center().y() - kMarkerIcon / 2, kMarkerIcon,
                      kMarkerIcon);
    paintMaterialIcon(painter, icon, materialIconCodepoint(markerIcon(spec.marker)), Qt::white, kMarkerIcon);
    painter.setFont(markerFont());
    painter.setPen(Qt::white);
    painter.drawText(
        QRectF(icon.right() + kMarkerIconGap, chip.top(), chip.right() - icon.right(), chip.height()),
        Qt::AlignLeft | Qt::AlignVCenter, markerLabel(spec.marker));
    // The arrow starts at the chip's right edge and is drawn in the marker's colour, pointing
    // toward the card.
    const QRectF arrow(chip.right(), chip.center().y() - kMarkerArrow / 2, kMarkerArrow, kMarkerArrow);
    paintMaterialIcon(painter, arrow, materialIconCodepoint(QStringLiteral("play_arrow")), colour,
                      kMarkerArrow);
}

void TutorialCardSpotlight::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    const QRectF card = cardRect();
    // Glow and shadow are drawn before the clip is set, so they spread outside the card's rounded
    // edge.
    paintBoxShadows(painter, card, kCardRadius,
                    {BoxShadow{withOpacity(QColor::fromRgba(Palette::guideGold), 0.28), QPointF(0, 0), 18, 1},
                     BoxShadow{withOpacity(Qt::black, 0.45), QPointF(0, 8), 14, 0}});
    // The painter state is saved and restored so the markers painted afterwards are not cut to the
    // card's outline.
    painter.save();
    QPainterPath clip;
    clip.addRoundedRect(card, kCardRadius, kCardRadius);
    painter.setClipPath(clip);
    // The result is kept for cardPainted; false means the fallback from solidErrorPainter was
    // drawn instead.
    m_cardPainted = paintSecureAssetImage(painter, card, QString::fromLatin1(kCardAsset), ImageFit::Cover,
                                          FilterQuality::High,
                                          solidErrorPainter(QColor::fromRgba(Palette::guideArtError)));
    painter.restore();
    for (const TutorialMarkerSpec& spec : tutorialMarkers()) {
        paintMarker(painter, spec);
    }
}

// ---- TutorialLegendEntry ----

TutorialLegendEntry::TutorialLegendEntry(TutorialLegendItem item, QWidget* parent)
    : QWidget(parent), m_item(item)
{
    setObjectName(QStringLiteral("TutorialLegendEntry"));
    setAttribute(Qt::WA_NoSystemBackground);
    // The item fixes the colour at construction; only the texts and fonts are rebuilt later.
    const LegendSpec spec = legendSpec(item);
    m_colour = QColor::fromRgba(spec.colour);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(12, 12, 12, 12);
    row->setSpacing(10);
    m_icon = new TutorialIconTile;
    // The icon tile is set only once, because the icon does not depend on the language.
    m_icon->set(spec.icon, 24, 24, m_colour);
    row->addWidget(m_icon, 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(3);
    m_title = wrappingLabel(QStringLiteral("TutorialLegendTitle"));
    m_title->setTextFont(appFont(15, 900));
    m_title->setColor(m_colour);
    m_text = wrappingLabel(QStringLiteral("TutorialLegendText"));
    m_text->setTextFont(appFont(13, 600));
    m_text->setLineHeight(1.32);
    m_text->setColor(QColor::fromRgba(Palette::midBrown));
    texts->addWidget(m_title);
    texts->addWidget(m_text);
    row->addLayout(texts, 1);
    // Fills the texts the first time. Later calls come from TutorialCardGuide on language changes,
    // not from the entry itself.
    retranslate();
}

void TutorialLegendEntry::retranslate()
{
    const LegendSpec spec = legendSpec(m_item);
    m_title->setText(tr4(*spec.title));
    m_text->setText(tr4(*spec.text));
    // The fonts are set again so a language change reaches them too.
    m_title->setTextFont(appFont(15, 900));
    m_text->setTextFont(appFont(13, 600));
}

void TutorialLegendEntry::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    TutorialBoxStyle style;
    style.fillTop = withOpacity(Qt::white, 0.55);
    // The border takes the item's colour at 28 %, so each entry is framed in its own hue.
    style.border = withOpacity(m_colour, 0.28);
    style.borderWidth = 1.2;
    style.radius = 12;
    paintTutorialBox(painter, QRectF(rect()), style);
}

// ---- TutorialCardGuide ----

TutorialCardGuide::TutorialCardGuide(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("TutorialCardGuide"));
    setAttribute(Qt::WA_NoSystemBackground);
    m_layout = new QBoxLayout(QBoxLayout::LeftToRight, this);
    // The layout starts side by side; setLayoutFor later changes the direction, the gap and the
    // alignment.
    m_layout->setContentsMargins(int(kPadding), int(kPadding), int(kPadding), int(kPadding));
    m_layout->setSpacing(kBesideGap);
    m_spotlight = new TutorialCardSpotlight;
    m_layout->addWidget(m_spotlight, 0, Qt::AlignTop);
    m_legend = new QWidget;
    m_legend->setObjectName(QStringLiteral("TutorialCardLegend"));
    auto* legendLayout = new QVBoxLayout(m_legend);
    legendLayout->setContentsMargins(0, 0, 0, 0);
    legendLayout->setSpacing(kLegendGap);
    // Adds one entry per item of tutorialLegendOrder and keeps it in m_entries in that order, for
    // retranslation and legendEntries.
    for (TutorialLegendItem item : tutorialLegendOrder()) {
        auto* entry = new TutorialLegendEntry(item);
        m_entries.append(entry);
        legendLayout->addWidget(entry);
    }
    m_layout->addWidget(m_legend, 1);
    connect(&LocalizationScope::instance(), &LocalizationScope::changed, this, [this] {
        // The entries do not listen for the language themselves, so the guide forwards each change
        // to every entry.
        for (TutorialLegendEntry* entry : std::as_const(m_entries)) {
            entry->retranslate();
        }
    });
}

void TutorialCardGuide::setLayoutFor(double cardWidth, bool cardBesideLegend)
{
    // The spotlight's fixed size follows the new card width before the layout is reworked.
    m_spotlight->setCardWidth(cardWidth);
    m_beside = cardBesideLegend;
    m_layout->setDirection(m_beside ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
    m_layout->setSpacing(m_beside ? kBesideGap : kAboveGap);
    // Side by side, the card keeps to the top and the legend takes the spare width with stretch 1.
    // Stacked, the card is centred above a legend with no stretch, 16 below it.
    m_layout->setAlignment(m_spotlight, m_beside ? Qt::AlignTop : Qt::AlignHCenter);
    m_layout->setStretchFactor(m_legend, m_beside ? 1 : 0);
    // The size hint changes with the direction, so the parent layout is told.
    updateGeometry();
}

// The panel's outer shadow, given to whatever hosts the panel; paintEvent here does not draw it.
QList<BoxShadow> TutorialCardGuide::shadows()
{
    return {BoxShadow{withOpacity(Qt::black, 0.30), QPointF(0, 6), 18, 0}};
}

void TutorialCardGuide::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    TutorialBoxStyle style;
    style.fillTop = QColor::fromRgba(Palette::guideCreamLight);
    style.fillBottom = QColor::fromRgba(Palette::guideCreamDeep);
    style.border = QColor::fromRgba(Palette::guideBronze);
    style.borderWidth = 1.2;
    // kRadius here is the class constant, 16.
    style.radius = kRadius;
    paintTutorialBox(painter, QRectF(rect()), style);
    // The card's glow and shadow reach beyond the example's own area, so the panel draws them.
    const QRectF card = m_spotlight->cardRect().translated(m_spotlight->pos());
    paintBoxShadows(painter, card, kCardRadius,
                    {BoxShadow{withOpacity(QColor::fromRgba(Palette::guideGold), 0.28), QPointF(0, 0), 18, 1},
                     BoxShadow{withOpacity(Qt::black, 0.45), QPointF(0, 8), 14, 0}});
}
