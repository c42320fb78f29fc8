/*
 * Puts widgets in a horizontal layout inside a frameless, transparent scroll area with both bars
 * hidden, and lays an EdgeFades overlay over the viewport. At each paint the overlay asks the row
 * whether content lies past either edge, judged from the hidden horizontal bar's value against its
 * range. The bar's value and range signals repaint the overlay, so the fades follow scrolling and
 * resizing.
 */
#include "widgets/kit/sideways_row.h"

#include "widgets/kit/icons.h"

#include <QHBoxLayout>
#include <QLinearGradient>
#include <QPainter>
#include <QScrollBar>

// Painted over the viewport, so it stays put while the row moves under it.
class EdgeFades : public QWidget {
public:
    EdgeFades(SidewaysRow* row, QColor background, QColor hint)
        : QWidget(row), m_row(row), m_background(background), m_hint(hint)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        // Each fade takes at most a third of the width, so a 90-pixel view gets 30-pixel fades
        // rather than 40.
        const int fade = std::min(SidewaysRow::kFadeWidth, width() / 3);
        QColor clear = m_background;
        clear.setAlpha(0);
        if (m_row->fadesStart()) {
            QLinearGradient gradient(0, 0, fade, 0);
            gradient.setColorAt(0, m_background);
            gradient.setColorAt(1, clear);
            painter.fillRect(QRect(0, 0, fade, height()), gradient);
            paintMaterialIcon(painter, QRectF(0, 0, SidewaysRow::kChevronSize, height()),
                              MaterialIcon::chevronLeft, m_hint, SidewaysRow::kChevronSize);
        }
        if (m_row->fadesEnd()) {
            QLinearGradient gradient(width() - fade, 0, width(), 0);
            gradient.setColorAt(0, clear);
            gradient.setColorAt(1, m_background);
            painter.fillRect(QRect(width() - fade, 0, fade, height()), gradient);
            paintMaterialIcon(
                painter, QRectF(width() - SidewaysRow::kChevronSize, 0, SidewaysRow::kChevronSize, height()),
                MaterialIcon::chevronRight, m_hint, SidewaysRow::kChevronSize);
        }
    }

private:
    SidewaysRow* m_row;
    QColor m_background;
    QColor m_hint;
};

SidewaysRow::SidewaysRow(const QList<QWidget*>& items, Style style, QWidget* parent) : QScrollArea(parent)
{
    auto* inner = new QWidget;
    auto* row = new QHBoxLayout(inner);
    row->setContentsMargins(style.margins);
    row->setSpacing(style.spacing);
    for (QWidget* item : items)
        row->addWidget(item);
    // The stretch after the items keeps them packed at the start when they are narrower than the
    // row.
    row->addStretch(1);
    setFrameShape(QFrame::NoFrame);
    setWidget(inner);
    // The inner widget follows the viewport but not below its layout's minimum width, so a scroll
    // range exists only when the chips are wider than the view.
    setWidgetResizable(true);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFixedHeight(style.height);
    setStyleSheet(QStringLiteral("background: transparent;"));
    inner->setAutoFillBackground(false);
    m_fades = new EdgeFades(this, style.background, style.hint);
    QScrollBar* bar = horizontalScrollBar();
    // Repainted on scrolling and on range changes, as when items or the width change, since the
    // overlay reads both at paint time.
    connect(bar, &QScrollBar::valueChanged, m_fades, qOverload<>(&QWidget::update));
    connect(bar, &QScrollBar::rangeChanged, m_fades, qOverload<>(&QWidget::update));
}

bool SidewaysRow::fadesStart() const
{
    const QScrollBar* bar = horizontalScrollBar();
    return bar->value() > bar->minimum();
}

bool SidewaysRow::fadesEnd() const
{
    const QScrollBar* bar = horizontalScrollBar();
    return bar->value() < bar->maximum();
}

void SidewaysRow::resizeEvent(QResizeEvent* event)
{
    QScrollArea::resizeEvent(event);
    // The base class lays out the viewport first. The overlay then copies its geometry and is
    // raised, so it stays above the viewport, which is also a child of the area.
    m_fades->setGeometry(viewport()->geometry());
    m_fades->raise();
}
