/*
 * A counter that draws a material icon and an outlined value, and pulses both when the value
 * changes. setProps stores the props and, on a changed text, starts an AnimationDriver run that
 * feeds m_pulse frame by frame. sizeHint reserves room for the pulse's peak, and placeContent
 * positions the widget so its unscaled content starts at a given point. paintEvent applies m_pulse
 * about the content's left centre. The widget lets every mouse event through.
 */
#include "widgets/table/opponent/opponent_stat_text.h"

#include "widgets/kit/animation_driver.h"
#include "widgets/kit/fonts.h"
#include "widgets/kit/icons.h"
#include "widgets/table/opponent/outlined_text.h"
#include "widgets/table/stat_icon_text.h"

#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

double statPulseScale(double t, double peak)
{
    // The same pulse as the table's own counters, only to another height.
    const TweenSequence pulse{{1, peak, 40, Curves::easeOut()}, {peak, 1, 60, Curves::easeIn()}};
    // t is clamped to 0..1; the pulse rises from 1 to the peak and falls back to 1.
    return pulse.at(std::clamp(t, 0.0, 1.0));
}

OpponentStatText::OpponentStatText(QWidget* parent) : QWidget(parent)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void OpponentStatText::setProps(Props props)
{
    // The first props never pulse: only a value that replaces a shown one does.
    const bool changed = m_shown && props.text != m_props.text;
    m_props = std::move(props);
    m_shown = true;
    if (changed) {
        // A new value restarts the pulse from the beginning.
        AnimationDriver& driver = AnimationDriver::instance();
        if (m_animation != 0)
            driver.stop(m_animation);
        m_animation = driver.start(this, {.duration = AnimationDuration::plain(kPulseMs),
                                          .onFrame =
                                              [this](double t) {
                                                  m_pulse = statPulseScale(t, m_props.pulsePeak);
                                                  update();
                                              },
                                          .onEnd =
                                              [this] {
                                                  // Clearing the id keeps a later setProps from
                                                  // stopping a finished run.
                                                  m_animation = 0;
                                                  m_pulse = 1.0;
                                                  update();
                                              }});
    }
    updateGeometry();
    update();
}

QSize OpponentStatText::sizeHint() const
{
    const QSize content = contentSize();
    // Room for the peak on both axes. For example, 40×20 content with a peak of 1.25 asks for
    // 52×27.
    const double grow = std::max(0.0, m_props.pulsePeak - 1);
    // Two pixels more for the glyphs' overhang past their advance.
    return QSize(int(std::ceil(content.width() * (1 + grow))) + 2,
                 int(std::ceil(content.height() * (1 + grow))) + 2);
}

void OpponentStatText::placeContent(QPoint topLeft)
{
    const QSize content = contentSize();
    const QSize full = sizeHint();
    // The value grows about its left centre: room to the right, above and below.
    const QPoint origin(0, (full.height() - content.height()) / 2);
    const QRect place =
        counterPlaceWithin(parentWidget(), QRect(topLeft - origin, full), QRect(topLeft, content));
    // counterPlaceWithin may move the box, so the content's offset inside it is kept for painting
    // and contentGeometry().
    m_contentOrigin = topLeft - place.topLeft();
    setGeometry(place);
}

QRect OpponentStatText::contentGeometry() const
{
    return QRect(pos() + m_contentOrigin, contentSize());
}

QSize OpponentStatText::contentSize() const
{
    const double s = m_props.scale;
    const QFontMetricsF fm(appFont(14 * s, 700));
    // Icon, a gap and the value's advance plus 3. At scale 1, a value 16 wide gives 16 + 4 + 16 +
    // 3 = 39.
    const double w = 16 * s + 4 * s + fm.horizontalAdvance(m_props.text) + 3;
    const double h = std::max(16 * s, fm.height()) + 2;
    return QSize(int(std::ceil(w)), int(std::ceil(h)));
}

void OpponentStatText::paintEvent(QPaintEvent*)
{
    const double s = m_props.scale;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.translate(m_contentOrigin);
    const QSize content = contentSize();
    // The pulse scales the icon and the value together about their left centre.
    p.translate(0, content.height() / 2.0);
    p.scale(m_pulse, m_pulse);
    p.translate(0, -content.height() / 2.0);
    const double icon = 16 * s;
    const QRectF iconBox(0, (content.height() - icon) / 2, icon, icon);
    if (m_props.flipIcon) {
        p.save();
        p.translate(iconBox.center());
        p.rotate(180);
        paintMaterialIcon(p, QRectF(-icon / 2, -icon / 2, icon, icon), m_props.icon, m_props.color, icon);
        p.restore();
    } else {
        paintMaterialIcon(p, iconBox, m_props.icon, m_props.color, icon);
    }
    const double x = icon + 4 * s;
    // The text box runs past the content's width.
    const QRectF textBox(x, 0, content.width() - x + 40, content.height());
    paintOutlinedText(p, textBox, m_props.text, appFont(14 * s, 700), Qt::white,
                      Qt::AlignLeft | Qt::AlignVCenter, false);
}
