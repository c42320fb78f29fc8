/*
 * Wraps a child widget and overlays a 30 × 30 badge dot at its top-right corner. The dot reads the
 * count and the scale from its owner on every paint. setCount starts a pop through AnimationDriver
 * when the count rises to a positive value: each frame stores chatBadgePopScale(t) and repaints
 * the dot, and the end resets the scale to 1. setCountAtRest stops any pop and shows the new count
 * unscaled.
 */
#include "widgets/social/animated_chat_badge.h"

#include "widgets/kit/fonts.h"
#include "widgets/kit/palette.h"

#include <QEasingCurve>
#include <QPainter>

namespace {

// The badge itself, painted above the button at the current scale.
class BadgeDot : public QWidget {
public:
    explicit BadgeDot(AnimatedChatBadge* owner) : QWidget(owner), m_owner(owner)
    {
        // Clicks on the badge pass through to the button under it.
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        if (!m_owner->badgeShown())
            return;
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // Translating to the centre before scaling grows the dot around its middle. At the 1.35
        // peak the 20 px dot is 27 px wide, which still fits the 30 px widget.
        painter.translate(width() / 2.0, height() / 2.0);
        painter.scale(m_owner->scale(), m_owner->scale());
        const QRectF dot(-10, -10, 20, 20);
        painter.setPen(QPen(Qt::white, 1.5));
        painter.setBrush(QColor::fromRgba(Palette::badgeRed));
        painter.drawEllipse(dot);
        painter.setFont(appFont(11, 800));
        painter.setPen(Qt::white);
        painter.drawText(dot, Qt::AlignCenter, QString::number(m_owner->count()));
    }

private:
    AnimatedChatBadge* m_owner;
};

} // namespace

double chatBadgePopScale(double t)
{
    // For example, an eased value of e = 0.5 falls in the middle band: 1.35 − 0.43 × (0.15 / 0.25)
    // = 1.092.
    const double e = QEasingCurve(QEasingCurve::OutCubic).valueForProgress(qBound(0.0, t, 1.0));
    if (e <= 0.35)
        return 1.0 + (1.35 - 1.0) * (e / 0.35);
    if (e <= 0.60)
        return 1.35 + (0.92 - 1.35) * ((e - 0.35) / 0.25);
    return 0.92 + (1.0 - 0.92) * ((e - 0.60) / 0.40);
}

AnimatedChatBadge::AnimatedChatBadge(QWidget* child, QWidget* parent) : QWidget(parent), m_child(child)
{
    if (m_child)
        m_child->setParent(this);
    m_badge = new BadgeDot(this);
    m_badge->resize(30, 30);
}

bool AnimatedChatBadge::popping() const
{
    // An id of 0 means no pop has been started, or the last one has ended.
    return m_pop != 0 && AnimationDriver::instance().isRunning(m_pop);
}

void AnimatedChatBadge::setCount(int count)
{
    const int old = m_count;
    // The page restates the count on every room state: the same count repaints nothing.
    if (count == old)
        return;
    m_count = count;
    // Only a rise that ends above zero pops. A fall, or a fall to zero, repaints the badge at its
    // current scale.
    if (count > old && count > 0) {
        AnimationDriver& driver = AnimationDriver::instance();
        // A rise during a running pop stops it, so the new pop starts again from t = 0.
        driver.stop(m_pop);
        Animation pop;
        pop.duration = AnimationDuration::plain(kPopMs);
        pop.onFrame = [this](double t) {
            m_scale = chatBadgePopScale(t);
            m_badge->update();
        };
        pop.onEnd = [this] {
            m_pop = 0;
            m_scale = 1.0;
            m_badge->update();
        };
        m_pop = driver.start(this, std::move(pop));
    }
    // Raising the dot keeps it painted above the child.
    m_badge->raise();
    m_badge->update();
}

void AnimatedChatBadge::setCountAtRest(int count)
{
    // Stops any running pop, so even a rise shows at scale 1.0.
    AnimationDriver::instance().stop(m_pop);
    m_pop = 0;
    m_scale = 1.0;
    m_count = count;
    m_badge->raise();
    m_badge->update();
}

QSize AnimatedChatBadge::sizeHint() const
{
    // The extra 8 px in both directions leaves room for the badge to overhang the child; a badge
    // with no child asks for 48 × 48.
    return m_child ? m_child->sizeHint() + QSize(8, 8) : QSize(48, 48);
}

void AnimatedChatBadge::resizeEvent(QResizeEvent*)
{
    // The child loses 8 px at the top and 8 px at the right. The dot sits flush with the top-right
    // corner and so overlaps the child's corner.
    if (m_child)
        m_child->setGeometry(rect().adjusted(0, 8, -8, 0));
    m_badge->move(width() - m_badge->width(), 0);
    m_badge->raise();
}

// Paints nothing itself; only the child and the dot are drawn.
void AnimatedChatBadge::paintEvent(QPaintEvent*) {}
