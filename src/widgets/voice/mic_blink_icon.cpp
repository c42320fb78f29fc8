/*
 * Draws one icon glyph in a fixed square and can pulse its opacity through the shared
 * AnimationDriver. The constructor and setBlinking call syncAnimation, which either starts a
 * ping-pong animation or stops it and resets to full opacity. The animation's frame callback
 * writes m_opacity and asks for a repaint. paintEvent draws at paintedOpacity, which reads
 * m_opacity only while blinking. The other setters repaint only when their value actually changes.
 */
#include "widgets/voice/mic_blink_icon.h"

#include "widgets/kit/icons.h"
#include "widgets/voice/voice_view_rules.h"

#include <QPainter>

MicBlinkIcon::MicBlinkIcon(char16_t icon, const QColor& color, bool blinking, double size, QWidget* parent)
    : QWidget(parent), m_icon(icon), m_color(color), m_blinking(blinking), m_size(size)
{
    loadMaterialIconFont();
    setAttribute(Qt::WA_TranslucentBackground);
    // Clicks and hovers fall through to whatever lies under the icon.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // The side is the size rounded up: a size of 20.3 gives a fixed 21×21 widget.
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
    // A fuzzy compare keeps tiny floating-point differences from resizing and repainting the
    // widget.
    if (qFuzzyCompare(size, m_size))
        return;
    m_size = size;
    setFixedSize(sizeHint());
    update();
}

double MicBlinkIcon::paintedOpacity() const
{
    // When steady, the icon is drawn at full opacity, whatever value was last left in m_opacity.
    return m_blinking ? m_opacity : 1.0;
}

bool MicBlinkIcon::isAnimating() const
{
    // An id of 0 means no animation is held; the driver is asked as well, in case the animation
    // has already ended.
    return m_controller != 0 && AnimationDriver::instance().isRunning(m_controller);
}

QSize MicBlinkIcon::sizeHint() const
{
    const int side = qCeil(m_size);
    return QSize(side, side);
}

void MicBlinkIcon::syncAnimation()
{
    AnimationDriver& driver = AnimationDriver::instance();
    if (m_blinking) {
        // Without this check, a second animation would start on top of one that is still running.
        if (!isAnimating()) {
            // Forth and back, each way on the curve.
            Animation blink;
            blink.duration = AnimationDuration::plain(voice_views::kBlinkMs);
            blink.easing = Curves::easeInOut();
            blink.repeat = AnimationRepeat::PingPong;
            blink.onFrame = [this](double v) {
                // Maps v from 0..1 onto opacity kBlinkLowOpacity..1.0, so v=0 is the dim end and
                // v=1 is fully opaque.
                m_opacity = voice_views::kBlinkLowOpacity + (1.0 - voice_views::kBlinkLowOpacity) * v;
                update();
            };
            m_controller = driver.start(this, std::move(blink));
        }
        return;
    }
    driver.stop(m_controller);
    // Clearing the id makes isAnimating report false, so the next blink starts a new animation.
    m_controller = 0;
    m_opacity = 1.0;
}

void MicBlinkIcon::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(paintedOpacity());
    paintMaterialIcon(painter, QRectF(rect()), m_icon, m_color, m_size);
}
