/*
 * Animates an arc that turns and changes length through the shared AnimationDriver. showEvent
 * starts a looping animation whose frames store the cycle position in m_t and repaint; hideEvent
 * stops it, so a hidden spinner runs no frames. paintEvent turns m_t into the arc's start angle
 * and length.
 */
#include "widgets/kit/circular_spinner.h"

#include <QPainter>

#include <cmath>

namespace {
// Length of one cycle in milliseconds; in each cycle the arc turns one and a half times.
constexpr int kTurnMs = 1333;
}

CircularSpinner::CircularSpinner(double diameter, double strokeWidth, QWidget* parent)
    : QWidget(parent), m_diameter(diameter), m_stroke(strokeWidth)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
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
    // Id 0 means no animation was started or it has been stopped.
    return m_animation != 0 && AnimationDriver::instance().isRunning(m_animation);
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
    const double t = m_t;
    // The arc fits the smaller side of the widget but never exceeds the diameter; the box is inset
    // by half the stroke so the pen stays inside.
    const double side = std::min<double>(std::min(width(), height()), m_diameter);
    const QRectF box((width() - side) / 2.0 + m_stroke / 2.0, (height() - side) / 2.0 + m_stroke / 2.0,
                     side - m_stroke, side - m_stroke);
    // The arc grows and shrinks while the whole turns, like a Material spinner.
    const double sweep = 40.0 + 230.0 * (0.5 - 0.5 * std::cos(t * 2.0 * M_PI));
    // The sweep is 40° at t = 0, 270° at t = 0.5 and back to 40° at t = 1, while the start moves
    // 540° clockwise per cycle from the top (90° in Qt's angles).
    const double start = -t * 360.0 * 1.5 + 90.0;
    QPen pen(m_color, m_stroke);
    pen.setCapStyle(Qt::SquareCap);
    painter.setPen(pen);
    // Qt arc angles are in sixteenths of a degree; the negative span draws clockwise from the
    // start.
    painter.drawArc(box, int(start * 16), int(-sweep * 16));
}

void CircularSpinner::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    AnimationDriver& driver = AnimationDriver::instance();
    // Any loop left from an earlier show is stopped first, so repeated shows do not stack loops.
    driver.stop(m_animation);
    Animation turn;
    turn.duration = AnimationDuration::plain(kTurnMs);
    turn.repeat = AnimationRepeat::Loop;
    turn.onFrame = [this](double t) {
        // A cycle ends where the next begins (the rest the global switch parks it at too).
        m_t = std::fmod(t, 1.0);
        update();
    };
    m_animation = driver.start(this, std::move(turn));
}

void CircularSpinner::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    AnimationDriver::instance().stop(m_animation);
    // Cleared so isSpinning reports false without asking the driver.
    m_animation = 0;
}
