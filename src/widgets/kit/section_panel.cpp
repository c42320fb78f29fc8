/*
 * Lays one child out inside a fixed padding and paints a rounded, bordered panel behind it. The
 * corner radius and border width come from the scale at each paint, so setScale only needs a
 * repaint. The text colour roles are set on the panel's palette in the constructor, so the child
 * inherits them.
 */
#include "widgets/kit/section_panel.h"

#include "widgets/kit/painters.h"
#include "widgets/kit/palette.h"

#include <QPainter>
#include <QVBoxLayout>

#include <cmath>

namespace {
const QColor kFill = QColor::fromRgba(Palette::withAlpha(Palette::paper, 0xEE));
const QColor kBorder = QColor::fromRgba(Palette::navy);
const QColor kText = QColor::fromRgba(Palette::ink);
} // namespace

SectionPanel::SectionPanel(QWidget* child, double padding, double scale, QWidget* parent)
    : QWidget(parent), m_padding(padding), m_scale(scale)
{
    setObjectName(QStringLiteral("SectionPanel"));
    // Nothing is filled before paintEvent, so the area outside the rounded corners shows the
    // parent.
    setAttribute(Qt::WA_NoSystemBackground);
    // The default text colour of the content; children with their own keep theirs.
    QPalette p = palette();
    for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}) {
        p.setColor(role, kText);
    }
    setPalette(p);
    auto* layout = new QVBoxLayout(this);
    const int pad = int(std::lround(m_padding));
    layout->setContentsMargins(pad, pad, pad, pad);
    layout->setSpacing(0);
    setChild(child);
}

void SectionPanel::setChild(QWidget* child)
{
    // Passing the current child again returns here, so it is neither removed nor deleted.
    if (m_child == child) {
        return;
    }
    if (m_child != nullptr) {
        layout()->removeWidget(m_child);
        m_child->deleteLater();
    }
    m_child = child;
    if (m_child != nullptr) {
        layout()->addWidget(m_child);
    }
}

void SectionPanel::setScale(double scale)
{
    m_scale = scale;
    update();
}

void SectionPanel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    PanelStyle style;
    style.fill = kFill;
    style.border = kBorder;
    // At scale 1.5 the border is 2.25 and the corners 42, while the layout padding stays as given.
    style.borderWidth = borderWidth();
    style.radius = cornerRadius();
    paintPanel(painter, QRectF(rect()), style);
}
