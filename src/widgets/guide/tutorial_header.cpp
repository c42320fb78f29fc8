/*
 * Builds and paints the guide's title block: an icon tile and a column of two wrapping labels,
 * title above summary, in one horizontal row. apply() is the only place that sets padding, tile
 * size, fonts and texts from the compact flag. It runs at construction, on each change through
 * setCompact and whenever LocalizationScope signals a language change. The panel is painted here,
 * while its shadow is only described by shadows() for a parent to draw.
 */
#include "widgets/guide/tutorial_header.h"

#include "widgets/guide/tutorial_panels.h"
#include "widgets/guide/tutorial_texts.h"
#include "widgets/kit/elided_label.h"
#include "widgets/kit/fonts.h"
#include "widgets/kit/palette.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace {
// paintTutorialBox insets the stroke by half of this width, 0.7, so the gold line stays inside the
// rounded panel.
constexpr double kBorder = 1.4;
constexpr double kBookIcon = 34;
constexpr int kTileGap = 16;
constexpr int kSummaryGap = 6;
} // namespace

TutorialHeader::TutorialHeader(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("TutorialHeader"));
    setAttribute(Qt::WA_NoSystemBackground);
    m_row = new QHBoxLayout(this);
    m_row->setSpacing(kTileGap);
    m_tile = new TutorialIconTile;
    m_row->addWidget(m_tile, 0, Qt::AlignVCenter);
    m_texts = new QVBoxLayout;
    m_texts->setSpacing(kSummaryGap);
    m_title = new ElidedLabel;
    m_title->setObjectName(QStringLiteral("TutorialTitle"));
    m_title->setMaxLines(0);
    m_title->setColor(QColor::fromRgba(Palette::ink));
    m_summary = new ElidedLabel;
    m_summary->setObjectName(QStringLiteral("TutorialSummary"));
    m_summary->setMaxLines(0);
    m_summary->setLineHeight(1.25);
    m_summary->setColor(QColor::fromRgba(Palette::midBrown));
    // A height-for-width policy lets the vertical box ask each label for its height at the width
    // it gets, so wrapped lines add height.
    for (ElidedLabel* label : {m_title, m_summary}) {
        QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        policy.setHeightForWidth(true);
        label->setSizePolicy(policy);
        m_texts->addWidget(label);
    }
    m_row->addLayout(m_texts, 1);
    // With this header as the context object, the connection ends when the header is destroyed; a
    // language change only reruns apply().
    connect(&LocalizationScope::instance(), &LocalizationScope::changed, this, [this] { apply(); });
    apply();
}

void TutorialHeader::setCompact(bool compact)
{
    // Returns early because apply() resets every font and text and asks for a new geometry.
    if (compact == m_compact) {
        return;
    }
    m_compact = compact;
    apply();
}

void TutorialHeader::apply()
{
    // Compact mode turns padding 24 into 18, the tile 68 into 56 and the fonts 34 and 16 into 25
    // and 14, the same values tutorialMetricsFor gives below 640 wide.
    const int margin = m_compact ? 18 : 24;
    m_row->setContentsMargins(margin, margin, margin, margin);
    m_tile->set(QStringLiteral("menu_book"), m_compact ? 56 : 68, kBookIcon,
                QColor::fromRgba(Palette::guideIconGold), QColor::fromRgba(Palette::guideGreen), 14);
    m_title->setTextFont(appFont(m_compact ? 25 : 34, 900));
    m_summary->setTextFont(appFont(m_compact ? 14 : 16, 600));
    m_title->setText(tr4(TutorialTexts::title));
    m_summary->setText(tr4(TutorialTexts::summary));
    // New fonts and wrapped texts change the preferred height, so the surrounding layout is told
    // before the repaint.
    updateGeometry();
    update();
}

QList<BoxShadow> TutorialHeader::shadows()
{
    return {BoxShadow{withOpacity(Qt::black, 0.30), QPointF(0, 6), 18, 0}};
}

void TutorialHeader::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    TutorialBoxStyle style;
    style.fillTop = QColor::fromRgba(Palette::guideCreamLight);
    style.fillBottom = QColor::fromRgba(Palette::guideCreamDeep);
    style.diagonal = true;
    style.border = QColor::fromRgba(Palette::guideGold);
    style.borderWidth = kBorder;
    // The screen shapes this panel's shadow with the same kRadius, which keeps the box and its
    // shadow aligned.
    style.radius = kRadius;
    paintTutorialBox(painter, QRectF(rect()), style);
}
