#include "widgets/kit/circular_spinner.h"

#include <QPainter>
#include <QVariantAnimation>

#include <cmath>

namespace {
constexpr int kTurnMs = 1333;
}

CircularSpinner::CircularSpinner(double diameter, double strokeWidth, QWidget* parent)
    : QWidget(parent), m_diameter(diameter), m_stroke(strokeWidth), m_animation(new QVariantAnimation(this))
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    m_animation->setStartValue(0.0);
    m_animation->setEndValue(1.0);
    m_animation->setDuration(kTurnMs);
    m_animation->setLoopCount(-1);
    connect(m_animation, &QVariantAnimation::valueChanged, this, [this] { update(); });
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void CircularSpinner::setColor(const QColor& color)
{
    m_color = color;
    update();
}

void CircularSpinner::setDiameter(double diameter)
{
    m_diameter = diameter;
    updateGeometry();
    update();
}

bool CircularSpinner::isSpinning() const
{
    return m_animation->state() == QAbstractAnimation::Running;
}

QSize CircularSpinner::sizeHint() const
{
    const int side = int(std::ceil(m_diameter));
    return QSize(side, side);
}

void CircularSpinner::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const double t = m_animation->currentValue().toDouble();
    const double side = std::min<double>(std::min(width(), height()), m_diameter);
    const QRectF box((width() - side) / 2.0 + m_stroke / 2.0, (height() - side) / 2.0 + m_stroke / 2.0,
                     side - m_stroke, side - m_stroke);
    // The arc grows and shrinks while the whole turns, like a Material spinner.
    const double sweep = 40.0 + 230.0 * (0.5 - 0.5 * std::cos(t * 2.0 * M_PI));
    const double start = -t * 360.0 * 1.5 + 90.0;
    QPen pen(m_color, m_stroke);
    pen.setCapStyle(Qt::SquareCap);
    painter.setPen(pen);
    painter.drawArc(box, int(start * 16), int(-sweep * 16));
}

void CircularSpinner::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    m_animation->start();
}

void CircularSpinner::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    m_animation->stop();
}
