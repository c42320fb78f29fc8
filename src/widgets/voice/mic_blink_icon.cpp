#include "widgets/voice/mic_blink_icon.h"

#include "widgets/kit/icons.h"
#include "widgets/voice/voice_view_rules.h"

#include <QPainter>
#include <QVariantAnimation>

MicBlinkIcon::MicBlinkIcon(char16_t icon, const QColor& color, bool blinking, double size, QWidget* parent)
    : QWidget(parent), m_icon(icon), m_color(color), m_blinking(blinking), m_size(size),
      m_controller(new QVariantAnimation(this))
{
    loadMaterialIconFont();
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    m_controller->setDuration(voice_views::kBlinkMs);
    m_controller->setStartValue(voice_views::kBlinkLowOpacity);
    m_controller->setEndValue(1.0);
    QEasingCurve easeInOut(QEasingCurve::BezierSpline);
    easeInOut.addCubicBezierSegment(QPointF(0.42, 0.0), QPointF(0.58, 1.0), QPointF(1.0, 1.0));
    m_controller->setEasingCurve(easeInOut);
    connect(m_controller, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        m_opacity = v.toDouble();
        update();
    });
    // Forth and back: each run ends by turning round.
    connect(m_controller, &QVariantAnimation::finished, this, [this] {
        if (!m_blinking)
            return;
        m_controller->setDirection(m_controller->direction() == QAbstractAnimation::Forward
                                       ? QAbstractAnimation::Backward
                                       : QAbstractAnimation::Forward);
        m_controller->start();
    });
    setFixedSize(sizeHint());
    syncAnimation();
}

MicBlinkIcon::~MicBlinkIcon() = default;

void MicBlinkIcon::setIcon(char16_t icon)
{
    if (icon != m_icon) {
        m_icon = icon;
        update();
    }
}

void MicBlinkIcon::setColor(const QColor& color)
{
    if (color != m_color) {
        m_color = color;
        update();
    }
}

void MicBlinkIcon::setBlinking(bool blinking)
{
    if (blinking == m_blinking)
        return;
    m_blinking = blinking;
    syncAnimation();
    update();
}

void MicBlinkIcon::setIconSize(double size)
{
    if (qFuzzyCompare(size, m_size))
        return;
    m_size = size;
    setFixedSize(sizeHint());
    update();
}

double MicBlinkIcon::paintedOpacity() const
{
    return m_blinking ? m_opacity : 1.0;
}

bool MicBlinkIcon::isAnimating() const
{
    return m_controller->state() == QAbstractAnimation::Running;
}

QSize MicBlinkIcon::sizeHint() const
{
    const int side = qCeil(m_size);
    return QSize(side, side);
}

void MicBlinkIcon::syncAnimation()
{
    if (m_blinking) {
        if (m_controller->state() != QAbstractAnimation::Running) {
            m_controller->setDirection(QAbstractAnimation::Forward);
            m_controller->start();
        }
        return;
    }
    m_controller->stop();
    m_opacity = 1.0;
}

void MicBlinkIcon::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(paintedOpacity());
    paintMaterialIcon(painter, QRectF(rect()), m_icon, m_color, m_size);
}
