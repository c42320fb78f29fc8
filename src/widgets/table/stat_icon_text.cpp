/*
 * Draws a table counter, an icon and its value, and scales both by a pulse when the value changes.
 * setProps compares the new look with the old, lays out again when the scale or text length
 * changes, and starts or cuts the pulse through the shared animation driver, whose frames set
 * m_pulse and repaint. The widget is sized for the pulse's peak; placeContent keeps the resting
 * content at a requested spot, and m_contentOrigin carries that offset into painting.
 */
#include "widgets/table/stat_icon_text.h"

#include "widgets/kit/fonts.h"
#include "widgets/kit/icons.h"
#include "widgets/kit/painters.h"
#include "widgets/kit/text_advance.h"

#include <QPainter>

#include <cmath>

StatIconText::StatIconText(QWidget* parent) : QWidget(parent)
{
    // Taps reach the widgets beneath the counter.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

StatIconText::~StatIconText()
{
    // The running pulse's callbacks capture this widget, so it is stopped before the widget goes.
    if (m_animation)
        AnimationDriver::instance().stop(m_animation);
}

void StatIconText::setProps(const Props& props, bool pulse)
{
    // A counter whose look stayed repaints nothing.
    const bool same = m_hasValue && props.icon == m_props.icon && props.text == m_props.text &&
                      props.color == m_props.color && props.scale == m_props.scale &&
                      props.flipIcon == m_props.flipIcon;
    if (same)
        return;
    // Needs m_hasValue, so the first value never pulses.
    const bool changed = m_hasValue && props.text != m_props.text;
    // Compares the text's length, not its width: "12" to "34" keeps the size hint.
    const bool resized = props.scale != m_props.scale || props.text.size() != m_props.text.size();
    m_props = props;
    m_hasValue = true;
    if (resized)
        updateGeometry();
    if (changed && !pulse && m_animation) {
        AnimationDriver::instance().stop(m_animation);
        m_animation = 0;
        m_pulse = 1;
    }
    if (changed && pulse) {
        ++m_pulses;
        if (m_animation)
            AnimationDriver::instance().stop(m_animation);
        static const TweenSequence pulse{{1, kPulsePeak, 40, Curves::easeOut()},
                                         {kPulsePeak, 1, 60, Curves::easeIn()}};
        Animation a;
        a.duration = AnimationDuration::plain(kPulseMs);
        a.onFrame = [this](double t) {
            m_pulse = pulse.at(t);
            update();
        };
        // Clears the id so a later change does not stop an animation that has already ended.
        a.onEnd = [this] { m_animation = 0; };
        m_animation = AnimationDriver::instance().start(this, a);
    }
    update();
}

QSize StatIconText::contentSize() const
{
    const double s = m_props.scale;
    const QFontMetricsF fm(appFont(14 * s, 700));
    // Icon 16·s, gap 4·s, text advance, one pixel; at s = 1 with a 20-pixel advance, ceil(41) =
    // 41.
    return QSize(int(std::ceil(16 * s + 4 * s + cachedAdvance(appFont(14 * s, 700), m_props.text) + 1)),
                 int(std::ceil(std::max(16 * s, fm.height()) + 2)));
}

QSize StatIconText::sizeHint() const
{
    const QSize content = contentSize();
    // Two pixels more for the glyphs' overhang past their advance.
    return QSize(int(std::ceil(content.width() * kPulsePeak)) + 2,
                 int(std::ceil(content.height() * kPulsePeak)) + 2);
}

void StatIconText::placeContent(QPoint topLeft)
{
    const QSize full = sizeHint();
    // The pulse grows about the content's left centre: the room lies right, above and below.
    const QPoint origin(0, (full.height() - contentSize().height()) / 2);
    const QRect place =
        counterPlaceWithin(parentWidget(), QRect(topLeft - origin, full), QRect(topLeft, contentSize()));
    // If the parent clipped the room above, place's top moves down and this vertical offset
    // shrinks to match.
    m_contentOrigin = topLeft - place.topLeft();
    setGeometry(place);
}

QRect counterPlaceWithin(const QWidget* parent, const QRect& full, const QRect& content)
{
    if (!parent)
        return full;
    // Without a parent the whole room is kept; the union keeps the content whole even where it
    // lies outside the parent.
    return full.intersected(parent->rect()).united(content);
}

QRect StatIconText::contentGeometry() const
{
    return QRect(pos() + m_contentOrigin, contentSize());
}

void StatIconText::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const double s = m_props.scale;
    const QSize content = contentSize();
    p.translate(m_contentOrigin);
    // Scaled by the pulse about its left centre.
    p.translate(0, content.height() / 2.0);
    p.scale(m_pulse, m_pulse);
    p.translate(0, -content.height() / 2.0);
    const QRectF iconBox(0, (content.height() - 16 * s) / 2, 16 * s, 16 * s);
    // Rotated 180° about the icon box's centre, so the flipped icon stays in its box.
    if (m_props.flipIcon) {
        p.save();
        p.translate(iconBox.center());
        p.rotate(180);
        p.translate(-iconBox.center());
        paintMaterialIcon(p, iconBox, m_props.icon, m_props.color, 16 * s);
        p.restore();
    } else {
        paintMaterialIcon(p, iconBox, m_props.icon, m_props.color, 16 * s);
    }
    p.setFont(appFont(14 * s, 700));
    p.setPen(withOpacity(Qt::white, 0.7));
    p.drawText(QRectF(iconBox.right() + 4 * s, 0, content.width(), content.height()),
               Qt::AlignVCenter | Qt::AlignLeft, m_props.text);
}
