#include "widgets/table/opponent/outlined_text.h"

#include "widgets/kit/fonts.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

void paintOutlinedText(QPainter& painter, const QRectF& box, const QString& text, const QFont& font,
                       const QColor& color, Qt::Alignment align, bool elide, double strokeWidth)
{
    if (text.isEmpty())
        return;
    const QFontMetricsF fm(font);
    const QString shown =
        elide ? fm.elidedText(text, Qt::ElideRight, std::max(0.0, box.width() - strokeWidth)) : text;
    const double width = fm.horizontalAdvance(shown);
    double x = box.left() + strokeWidth / 2;
    if (align & Qt::AlignHCenter)
        x = box.center().x() - width / 2;
    else if (align & Qt::AlignRight)
        x = box.right() - width - strokeWidth / 2;
    const double baseline = box.center().y() + (fm.ascent() - fm.descent()) / 2;
    QPainterPath path;
    path.addText(QPointF(x, baseline), font, shown);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(Qt::black, strokeWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(path);
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    painter.drawPath(path);
    painter.restore();
}

OutlinedText::OutlinedText(QWidget* parent) : QWidget(parent)
{
    m_font = appFont(13, 700);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void OutlinedText::setText(const QString& text)
{
    if (text == m_text)
        return;
    m_text = text;
    updateGeometry();
    update();
}

void OutlinedText::setTextFont(const QFont& font)
{
    m_font = font;
    updateGeometry();
    update();
}

void OutlinedText::setColor(const QColor& color)
{
    m_color = color;
    update();
}

QString OutlinedText::shownText() const
{
    return QFontMetricsF(m_font).elidedText(m_text, Qt::ElideRight, std::max(0.0, width() - 2.0));
}

double OutlinedText::shownTextWidth() const
{
    return QFontMetricsF(m_font).horizontalAdvance(shownText());
}

QSize OutlinedText::sizeHint() const
{
    const QFontMetricsF fm(m_font);
    return QSize(int(std::ceil(fm.horizontalAdvance(m_text) + 3)), int(std::ceil(fm.height() + 2)));
}

QSize OutlinedText::minimumSizeHint() const
{
    return QSize(0, sizeHint().height());
}

void OutlinedText::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    paintOutlinedText(p, QRectF(rect()), m_text, m_font, m_color);
}
