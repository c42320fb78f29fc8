/*
 * Assembles the guide page and keeps its measures in step with the window width. Inside a veil
 * over the table backdrop, the constructor stacks a drag-scrolled content area above a fixed
 * footer. The content centres a column holding the header, card guide and rule grid in
 * tutorialSectionOrder, each followed by a spacer. relayout() runs once from the constructor and
 * then on each resize. It derives TutorialMetrics from the width and passes margins, column width,
 * compact mode, card layout, grid width and spacer heights to the children. setProps only forwards
 * the callbacks and the label to the footer.
 */
#include "widgets/guide/tutorial_screen.h"

#include "widgets/catalogue/drag_scroll_area.h"
#include "widgets/guide/tutorial_card_guide.h"
#include "widgets/guide/tutorial_footer.h"
#include "widgets/guide/tutorial_header.h"
#include "widgets/guide/tutorial_layout.h"
#include "widgets/guide/tutorial_panels.h"
#include "widgets/guide/tutorial_rule_grid.h"
#include "widgets/kit/palette.h"
#include "widgets/kit/table_background.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QResizeEvent>
#include <QVBoxLayout>

#include <cmath>

namespace {

// The veil over the backdrop that holds the page's parts.
class TutorialVeil : public QWidget {
public:
    explicit TutorialVeil(QWidget* parent = nullptr) : QWidget(parent)
    {
        setAttribute(Qt::WA_NoSystemBackground);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        // The veil is a child of the backdrop, so this fill tints the backdrop behind every part
        // of the page.
        painter.fillRect(rect(), QColor::fromRgba(Palette::guideVeil));
    }
};

// The content column; it draws the panels' soft shadows behind them, where the panels
// themselves cannot paint.
class TutorialColumn : public QWidget {
public:
    explicit TutorialColumn(QWidget* parent = nullptr) : QWidget(parent)
    {
        setAttribute(Qt::WA_NoSystemBackground);
    }
    void addShadowed(QWidget* panel, double radius, QList<BoxShadow> shadows)
    {
        // Panels are kept rather than their positions, so each paint reads the panel's current
        // geometry.
        m_panels.append({panel, radius, std::move(shadows)});
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        for (const Shadowed& item : std::as_const(m_panels)) {
            // The panels are children of this column, so their geometry is already in its
            // coordinates; the shadows are painted before the children cover them.
            paintBoxShadows(painter, QRectF(item.panel->geometry()), item.radius, item.shadows);
        }
    }

private:
    struct Shadowed {
        QWidget* panel;
        double radius;
        QList<BoxShadow> shadows;
    };
    QList<Shadowed> m_panels;
};

// Rounds half away from zero, so 0.5 gives 1 where a plain cast would give 0.
int px(double value)
{
    return int(std::lround(value));
}

} // namespace

TutorialScreen::TutorialScreen(TutorialScreenProps props, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("TutorialScreen"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* veil = new TutorialVeil;
    m_background = new TableBackground(veil);
    outer->addWidget(m_background);

    auto* page = new QVBoxLayout(veil);
    page->setContentsMargins(0, 0, 0, 0);
    page->setSpacing(0);

    // The layout follows the window width, so no scroll bar takes width from it: the
    // wheel, the keyboard and a mouse drag scroll the page.
    m_scroll = new DragScrollArea;
    m_scroll->setObjectName(QStringLiteral("TutorialContentScroll"));
    m_scroll->setStyleSheet(QString());
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);

    m_content = new QWidget;
    m_content->setAttribute(Qt::WA_NoSystemBackground);
    auto* centring = new QHBoxLayout(m_content);
    centring->setSpacing(0);
    // The equal stretches on both sides centre the column, whose width relayout fixes.
    auto* column = new TutorialColumn;
    centring->addStretch(1);
    centring->addWidget(column);
    centring->addStretch(1);
    m_contentLayout = new QVBoxLayout(column);
    m_contentLayout->setContentsMargins(0, 0, 0, 0);
    m_contentLayout->setSpacing(0);
    m_header = new TutorialHeader;
    m_cardGuide = new TutorialCardGuide;
    m_ruleGrid = new TutorialRuleGrid;
    for (TutorialSection section : tutorialSectionOrder()) {
        switch (section) {
        case TutorialSection::Header:
            m_contentLayout->addWidget(m_header);
            column->addShadowed(m_header, TutorialHeader::kRadius, TutorialHeader::shadows());
            break;
        case TutorialSection::CardGuide:
            m_contentLayout->addWidget(m_cardGuide);
            column->addShadowed(m_cardGuide, TutorialCardGuide::kRadius, TutorialCardGuide::shadows());
            break;
        case TutorialSection::RuleGrid:
            m_contentLayout->addWidget(m_ruleGrid);
            break;
        }
        // A zero-height spacer after each section; relayout finds these in order and gives them
        // their heights.
        m_contentLayout->addSpacing(0);
    }
    m_contentLayout->addStretch(1);
    // The scroll area takes ownership of the content widget here.
    m_scroll->setWidget(m_content);
    // The scroll area paints its widget's background by default; the backdrop shows through.
    m_content->setAutoFillBackground(false);
    page->addWidget(m_scroll, 1);

    m_footer = new TutorialFooter;
    page->addWidget(m_footer);

    setProps(std::move(props));
    relayout();
}

void TutorialScreen::setProps(TutorialScreenProps props)
{
    m_props = std::move(props);
    m_footer->setActions(m_props.onStart, m_props.startLabel, m_props.onSkip);
}

QRect TutorialScreen::contentRect() const
{
    // The header's parent is the column, because the column's layout adopted it.
    QWidget* column = m_header->parentWidget();
    return QRect(column->mapTo(this, QPoint(0, 0)), column->size());
}

void TutorialScreen::relayout()
{
    const double windowWidth = width();
    // Resizes that keep the width, such as height-only changes, skip the work; the starting -1
    // never matches a real width, so the first call always runs.
    if (windowWidth == m_laidOutWidth) {
        return;
    }
    m_laidOutWidth = windowWidth;
    const TutorialMetrics m = tutorialMetricsFor(windowWidth);
    m_content->layout()->setContentsMargins(px(m.marginH), px(m.marginTop), px(m.marginH),
                                            px(m.marginBottom));
    // A fixed column width, 760 at most, is what lets the centring stretches place the column in
    // the middle.
    m_header->parentWidget()->setFixedWidth(px(m.contentWidth));
    m_header->setCompact(m.compact);
    m_cardGuide->setLayoutFor(m.spotlightCardWidth, m.cardBesideLegend);
    m_ruleGrid->setAvailableWidth(m.contentWidth);
    // The spacers after the header and after the card guide.
    const QList<double> gaps{m.gapAfterHeader, m.gapAfterCardGuide, 0};
    int gapIndex = 0;
    for (int i = 0; i < m_contentLayout->count(); ++i) {
        QSpacerItem* spacer = m_contentLayout->itemAt(i)->spacerItem();
        if (spacer != nullptr && gapIndex < gaps.size()) {
            spacer->changeSize(0, px(gaps[gapIndex++]), QSizePolicy::Minimum, QSizePolicy::Fixed);
        }
    }
    // changeSize alone does not notify the layout, so the layout is invalidated to pick up the new
    // heights.
    m_contentLayout->invalidate();
}

void TutorialScreen::resizeEvent(QResizeEvent* event)
{
    // The base handler runs first; relayout then reads the new width from width().
    QWidget::resizeEvent(event);
    relayout();
}
