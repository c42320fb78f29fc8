/*
 * Draws the central figure for each card face with QPainter. drawEmblem is the entry point: it
 * centres and scales a 200-unit square, centred on the origin, into the target box, lays a soft
 * shadow, then switches on face.emblem to one drawing function in the anonymous namespace. Those
 * functions build their figures from the shared helpers for pens, gradients and paths. Some of
 * them read face.variant, where any value above 0 means the alternate print, or face.number.
 * Shapes painted later cover earlier ones, so the order of calls sets the layering. Pen and brush
 * set by one call carry into the next, so each stroke needs the right pen set before it.
 */
#include "art.h"

#include <QLinearGradient>
#include <QRadialGradient>
#include <QtMath>

// Each emblem draws in a square of side 200 centred on the origin.
namespace {

// Shared outline colour: the default pen from ink() uses it, several figures fill pupils and dark
// details with it, and it is passed as the outline colour to drawOutlinedText.
const QColor kInk(0x1E, 0x14, 0x10);

// Returns an outline pen of width w in emblem units. Round joins and caps keep sharp polygon
// corners and line ends from spiking. The width scales with the painter transform, so at a scale
// of 1.2 the default 4 becomes 4.8 device pixels.
QPen ink(qreal w = 4)
{
    QPen pen(kInk, w);
    pen.setJoinStyle(Qt::RoundJoin);
    pen.setCapStyle(Qt::RoundCap);
    return pen;
}

// Strokes and fills path in one call. It leaves the ink pen and the fill brush set on the painter,
// so a later drawLine or drawEllipse in the same function uses them unless the caller sets its own
// first. Passing Qt::NoBrush strokes an outline only, as the compass ring and the giant's mouth
// do.
void shape(QPainter& p, const QPainterPath& path, const QBrush& fill, qreal w = 4)
{
    p.setPen(ink(w));
    p.setBrush(fill);
    p.drawPath(path);
}

// Vertical gradient from colour a at y=top to b at y=bottom, in logical coordinates, so it follows
// any translate or rotate in force when the shape is drawn. Callers pass the shape's own top and
// bottom so the full ramp spans it; outside that range the end colours pad.
QLinearGradient vgrad(qreal top, qreal bottom, QColor a, QColor b)
{
    QLinearGradient g(0, top, 0, bottom);
    g.setColorAt(0, a);
    g.setColorAt(1, b);
    return g;
}

// Radial gradient from a at centre c to b at radius r. Callers often move c up and left of the
// shape's centre to place a highlight, for example the sun disc of radius 54 lit from (-14,-16).
QRadialGradient rgrad(QPointF c, qreal r, QColor a, QColor b)
{
    QRadialGradient g(c, r);
    g.setColorAt(0, a);
    g.setColorAt(1, b);
    return g;
}

// Full circle path of radius r around c, usable with shape() and with path operations such as
// subtracted().
QPainterPath circle(QPointF c, qreal r)
{
    QPainterPath path;
    path.addEllipse(c, r, r);
    return path;
}

// Builds a closed polygon: the first point starts the subpath, each further point adds a straight
// edge, and closeSubpath joins the last point back to the first so the outline has no gap.
QPainterPath poly(std::initializer_list<QPointF> pts)
{
    QPainterPath path;
    bool first = true;
    for (const QPointF& pt : pts) {
        if (first)
            path.moveTo(pt);
        else
            path.lineTo(pt);
        first = false;
    }
    path.closeSubpath();
    return path;
}

// Draws a pair of eyes: an outlined white disc of radius r, then an iris of half that radius
// shifted down by 0.15 r, so the gaze points slightly downward. The irises are drawn with no pen,
// which leaves the painter with Qt::NoPen and the iris brush afterwards.
void eyes(QPainter& p, QPointF left, QPointF right, qreal r, QColor iris = QColor(0x20, 0x20, 0x20))
{
    for (QPointF c : {left, right}) {
        shape(p, circle(c, r), Qt::white, 2.5);
        p.setPen(Qt::NoPen);
        p.setBrush(iris);
        p.drawEllipse(c + QPointF(0, r * 0.15), r * 0.5, r * 0.5);
    }
}

// Sixteen rays at 22.5 degree steps fill the full turn, and save/restore around each rotate keeps
// the angles from adding up. Even i puts the tip at -96 and odd i at -80, so long and short rays
// alternate, starting with a long one pointing straight up.
void sun(QPainter& p, const CardFace&)
{
    for (int i = 0; i < 16; ++i) {
        p.save();
        p.rotate(i * 22.5);
        shape(p, poly({{-10, -52}, {0.0, i % 2 ? -80.0 : -96.0}, {10, -52}}),
              vgrad(-96, -52, QColor(0xFF, 0xF3, 0x9A), QColor(0xF5, 0x9E, 0x1B)), 3);
        p.restore();
    }
    // The disc comes after the rays so it covers their inner ends at radius 52.
    shape(p, circle({0, 0}, 54), rgrad({-14, -16}, 70, QColor(0xFF, 0xFB, 0xD0), QColor(0xF0, 0x8C, 0x10)));
    // Sleeping sage's face: closed eyes, beard.
    p.setPen(ink(4));
    p.setBrush(Qt::NoBrush);
    // Qt arc angles are in sixteenths of a degree, counter-clockwise from three o'clock. Starting
    // at 200 and sweeping 140 covers 200 to 340 degrees, the lower part of the ellipse, so each
    // stroke bows downward like a closed lid. The same pair of values draws the smiles elsewhere.
    p.drawArc(QRectF(-30, -16, 20, 14), 200 * 16, 140 * 16);
    p.drawArc(QRectF(10, -16, 20, 14), 200 * 16, 140 * 16);
    // Beard triangle from the chin line at y=14 down to a point at y=62.
    shape(p, poly({{-30, 14}, {30, 14}, {0, 62}}), QColor(0xF8, 0xF8, 0xF0), 3);
    p.setPen(ink(3));
    p.drawLine(QPointF(-10, 4), QPointF(10, 4));
}

void flame(QPainter& p, const CardFace&)
{
    // Outer outline: five cubics run from the tip at (0,-92) down the right side, across the base
    // at y=90 and up the left side, with a notch on the upper left before returning to the tip.
    QPainterPath outer;
    outer.moveTo(0, -92);
    outer.cubicTo(40, -40, 70, -10, 62, 34);
    outer.cubicTo(56, 74, 24, 90, 0, 90);
    outer.cubicTo(-24, 90, -56, 74, -62, 34);
    outer.cubicTo(-68, -6, -40, -24, -30, -60);
    outer.cubicTo(-14, -40, -8, -30, 0, -92);
    shape(p, outer, vgrad(-92, 90, QColor(0xFF, 0xD2, 0x3A), QColor(0xD8, 0x2A, 0x10)));
    QPainterPath inner;
    inner.moveTo(0, -30);
    inner.cubicTo(26, 0, 40, 20, 34, 48);
    inner.cubicTo(28, 74, -28, 74, -34, 48);
    inner.cubicTo(-40, 20, -20, 6, 0, -30);
    // The core goes on top of the outer flame with a thinner stroke and a paler gradient.
    shape(p, inner, vgrad(-30, 74, QColor(0xFF, 0xF6, 0xB0), QColor(0xFF, 0x9A, 0x20)), 2);
    // Goblin's grin and eyes in the flame.
    eyes(p, {-16, 28}, {16, 28}, 9, QColor(0x9A, 0x10, 0x10));
    p.setPen(ink(4));
    p.drawArc(QRectF(-18, 36, 36, 22), 200 * 16, 140 * 16);
    // Ears.
    shape(p, poly({{-50, 10}, {-86, -6}, {-56, 30}}), QColor(0x6C, 0xB0, 0x3A), 3);
    shape(p, poly({{50, 10}, {86, -6}, {56, 30}}), QColor(0x6C, 0xB0, 0x3A), 3);
}

void flask(QPainter& p, const CardFace&)
{
    // Body: a straight neck from y=-70 to -22, then two cubics that bulge out to about x=±70 and
    // meet at the bottom point (0,86).
    QPainterPath body;
    body.moveTo(-16, -70);
    body.lineTo(-16, -22);
    body.cubicTo(-70, 0, -76, 80, 0, 86);
    body.cubicTo(76, 80, 70, 0, 16, -22);
    body.lineTo(16, -70);
    body.closeSubpath();
    // The glass fill has alpha 230, so whatever lies behind shows faintly through it.
    shape(p, body, QColor(235, 245, 255, 230));
    QPainterPath liquid;
    liquid.moveTo(-56, 20);
    liquid.cubicTo(-30, 10, 30, 30, 56, 20);
    liquid.cubicTo(62, 60, 40, 84, 0, 84);
    liquid.cubicTo(-40, 84, -62, 60, -56, 20);
    // The liquid is drawn over the body; its top edge is a gentle wave near y=20.
    shape(p, liquid, vgrad(10, 84, QColor(0x6E, 0xF0, 0x9A), QColor(0x10, 0x80, 0x60)), 2);
    // The stopper path comes from an immediately invoked lambda, because addRoundedRect returns
    // nothing and shape() needs a path value.
    shape(p, QPainterPath([] {
              QPainterPath r;
              r.addRoundedRect(QRectF(-24, -84, 48, 16), 5, 5);
              return r;
          }()),
          QColor(0x9A, 0x6A, 0x3A));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 255, 255, 170));
    // Bubbles and highlights: each tuple is centre x, centre y and radius, drawn with no pen in
    // translucent white after the liquid so they sit on top of it.
    for (auto [x, y, r] : {std::tuple{-18.0, 44.0, 7.0},
                           {10.0, 56.0, 5.0},
                           {22.0, 34.0, 4.0},
                           {-4.0, -40.0, 6.0},
                           {8.0, -58.0, 4.0}})
        p.drawEllipse(QPointF(x, y), r, r);
    // The gem comes last and so covers the upper right of the flask.
    drawGem(p, QPointF(58, -60), 34);
}

void snowflake(QPainter& p, const CardFace&)
{
    // The centre disc is drawn first; each arm starts at radius 30, its rim.
    shape(p, circle({0, 0}, 30), rgrad({0, 0}, 30, Qt::white, QColor(0xA8, 0xD8, 0xF8)), 3);
    // Six arms at 60 degree steps, each a spine with two side branches from (0,-58).
    for (int i = 0; i < 6; ++i) {
        p.save();
        p.rotate(i * 60);
        // Every arm is stroked twice along the same lines: first with this 12-wide dark pen, then
        // with a 6-wide light pen over it, which leaves a dark border 3 units wide on each side.
        // Swapping the two passes would hide the light core.
        QPen thick(QColor(0x2A, 0x5A, 0x8A), 12);
        thick.setCapStyle(Qt::RoundCap);
        p.setPen(thick);
        p.drawLine(QPointF(0, -30), QPointF(0, -92));
        p.drawLine(QPointF(0, -58), QPointF(-22, -76));
        p.drawLine(QPointF(0, -58), QPointF(22, -76));
        QPen thin(QColor(0xE8, 0xF6, 0xFF), 6);
        thin.setCapStyle(Qt::RoundCap);
        p.setPen(thin);
        p.drawLine(QPointF(0, -30), QPointF(0, -92));
        p.drawLine(QPointF(0, -58), QPointF(-22, -76));
        p.drawLine(QPointF(0, -58), QPointF(22, -76));
        p.restore();
    }
    // Tiara.
    shape(p, poly({{-26, -12}, {-18, -34}, {-8, -18}, {0, -40}, {8, -18}, {18, -34}, {26, -12}}),
          vgrad(-40, -12, QColor(0xFF, 0xF0, 0xA0), QColor(0xD8, 0xA0, 0x20)), 3);
    p.setPen(ink(3));
    // Closed eyes and a small smile, using the same lower-arc angles as the sun's face.
    p.drawArc(QRectF(-14, -2, 10, 8), 200 * 16, 140 * 16);
    p.drawArc(QRectF(4, -2, 10, 8), 200 * 16, 140 * 16);
    p.drawArc(QRectF(-8, 8, 16, 10), 200 * 16, 140 * 16);
}

void topHat(QPainter& p, const CardFace&)
{
    QPainterPath crown;
    crown.moveTo(-46, 30);
    crown.lineTo(-54, -80);
    crown.quadTo(0, -96, 54, -80);
    crown.lineTo(46, 30);
    crown.closeSubpath();
    shape(p, crown, vgrad(-90, 30, QColor(0x6A, 0x3A, 0x8A), QColor(0x2A, 0x10, 0x40)));
    shape(p, poly({{-48, 0}, {48, 0}, {47, 20}, {-47, 20}}), QColor(0xD8, 0x3A, 0x5A), 3);
    QPainterPath brim;
    // The brim is drawn after the crown and band so it covers the crown's bottom edge at y=30.
    brim.addEllipse(QPointF(0, 34), 86, 20);
    shape(p, brim, QColor(0x3A, 0x1A, 0x50));
    // A card tucked in the band, and a tea cup below.
    p.save();
    p.translate(34, -12);
    p.rotate(14);
    QPainterPath tag;
    tag.addRoundedRect(QRectF(-12, -30, 26, 36), 3, 3);
    shape(p, tag, QColor(0xFF, 0xF8, 0xE8), 2.5);
    p.setPen(QPen(QColor(0xC0, 0x20, 0x20), 2));
    // The text uses the painter's current font, scaled with the emblem transform, and the red pen
    // set just before.
    p.drawText(QRectF(-12, -30, 26, 36), Qt::AlignCenter, QStringLiteral("10/6"));
    p.restore();
    QPainterPath cup;
    cup.moveTo(-30, 62);
    cup.lineTo(30, 62);
    cup.quadTo(26, 92, 0, 92);
    cup.quadTo(-26, 92, -30, 62);
    shape(p, cup, QColor(0xF0, 0xF4, 0xFF), 3);
    p.setPen(ink(4));
    p.setBrush(Qt::NoBrush);
    // Handle: a start of -90 and a sweep of 180 degrees go from six o'clock counter-clockwise
    // through three o'clock to twelve, the right half of the small ellipse.
    p.drawArc(QRectF(24, 66, 20, 16), -90 * 16, 180 * 16);
}

void compass(QPainter& p, const CardFace&)
{
    shape(p, circle({0, 0}, 80), rgrad({-20, -20}, 110, QColor(0xFF, 0xF4, 0xD8), QColor(0xC8, 0xA0, 0x60)));
    // Inner ring, drawn as an outline only.
    shape(p, circle({0, 0}, 64), Qt::NoBrush, 2.5);
    // Four main points at 90 degree steps; only i==0, the upward one, is red.
    for (int i = 0; i < 4; ++i) {
        p.save();
        p.rotate(i * 90);
        shape(p, poly({{0, -76}, {14, -10}, {0, 0}, {-14, -10}}),
              i == 0 ? QColor(0xC8, 0x2A, 0x2A) : QColor(0x3A, 0x3A, 0x4A), 3);
        p.restore();
    }
    // Four shorter points offset by 45 degrees for the diagonals; the hub drawn after them covers
    // where all eight meet.
    for (int i = 0; i < 4; ++i) {
        p.save();
        p.rotate(45 + i * 90);
        shape(p, poly({{0, -48}, {8, -6}, {0, 0}, {-8, -6}}), QColor(0x8A, 0x7A, 0x5A), 2);
        p.restore();
    }
    shape(p, circle({0, 0}, 9), QColor(0xE6, 0xB0, 0x3A), 3);
    // Bandana knot tails.
    QPainterPath tails;
    // The knot tails are drawn last, over the rim at the upper right.
    tails.moveTo(60, -56);
    tails.quadTo(96, -70, 92, -30);
    tails.quadTo(80, -46, 66, -40);
    tails.closeSubpath();
    shape(p, tails, QColor(0xD8, 0x3A, 0x2A), 3);
}

void scythe(QPainter& p, const CardFace& face)
{
    // Any variant above 0 counts as the alternate print; variant 0 is the first.
    const bool alt = face.variant > 0;
    // A moon behind, full for the first print, crescent for the other.
    if (alt) {
        // The crescent is a circle of radius 40 minus a circle of radius 36 shifted up and right,
        // leaving a thin sliver on the lower left.
        QPainterPath moon = circle({40, -50}, 40).subtracted(circle({58, -62}, 36));
        shape(p, moon, QColor(0xF6, 0xF0, 0xC0), 3);
    } else {
        shape(p, circle({36, -46}, 40),
              rgrad({26, -56}, 50, QColor(0xFF, 0xFF, 0xE8), QColor(0xC8, 0xC0, 0x90)), 3);
    }
    // Hood.
    QPainterPath hood;
    hood.moveTo(-70, 92);
    hood.cubicTo(-80, 20, -60, -50, -10, -58);
    hood.cubicTo(36, -50, 52, 20, 44, 92);
    hood.closeSubpath();
    shape(p, hood, vgrad(-58, 92, QColor(0x4A, 0x4A, 0x5A), QColor(0x14, 0x14, 0x1C)));
    QPainterPath face0;
    face0.addEllipse(QPointF(-14, -8), 26, 32);
    shape(p, face0, QColor(0x08, 0x08, 0x10), 2);
    p.setPen(Qt::NoPen);
    // Eye colour depends on the variant; the eyes are drawn with no pen, so they have no outline.
    p.setBrush(alt ? QColor(0x8A, 0xF0, 0xFF) : QColor(0xFF, 0x50, 0x30));
    p.drawEllipse(QPointF(-24, -12), 6, 6);
    p.drawEllipse(QPointF(-4, -12), 6, 6);
    // Scythe.
    QPen handle(QColor(0x6A, 0x44, 0x22), 9);
    handle.setCapStyle(Qt::RoundCap);
    p.setPen(handle);
    p.drawLine(QPointF(70, 92), QPointF(30, -84));
    QPainterPath blade;
    // The blade starts at the handle's top end (30,-84) and sweeps left; the two cubics form its
    // back and its inner edge.
    blade.moveTo(30, -84);
    blade.cubicTo(-10, -110, -70, -96, -94, -60);
    blade.cubicTo(-60, -80, -10, -84, 34, -66);
    blade.closeSubpath();
    shape(p, blade, vgrad(-110, -60, QColor(0xF0, 0xF4, 0xFF), QColor(0x8A, 0x9A, 0xB0)), 3);
}

void bat(QPainter& p, const CardFace&)
{
    // Only the left wing is built; the three quadTo calls give its lower edge three scallops.
    QPainterPath wing;
    wing.moveTo(-20, -10);
    wing.cubicTo(-50, -60, -90, -50, -98, -20);
    wing.quadTo(-80, -24, -76, -6);
    wing.quadTo(-60, -18, -52, 4);
    wing.quadTo(-36, -8, -24, 20);
    wing.closeSubpath();
    shape(p, wing, vgrad(-60, 20, QColor(0x5A, 0x3A, 0x6A), QColor(0x2A, 0x14, 0x34)));
    // Mirroring x to -x turns the left wing into the right one, so any change to the left wing
    // shows on both.
    QTransform mirror;
    mirror.scale(-1, 1);
    shape(p, mirror.map(wing), vgrad(-60, 20, QColor(0x5A, 0x3A, 0x6A), QColor(0x2A, 0x14, 0x34)));
    // Monkey: round head, face disc, ears.
    shape(p, circle({-42, -26}, 16), QColor(0x9A, 0x6A, 0x40), 3);
    shape(p, circle({42, -26}, 16), QColor(0x9A, 0x6A, 0x40), 3);
    QPainterPath body;
    body.addEllipse(QPointF(0, 50), 34, 40);
    shape(p, body, QColor(0x8A, 0x5A, 0x34));
    shape(p, circle({0, -10}, 42), QColor(0x9A, 0x6A, 0x40));
    QPainterPath muzzle;
    muzzle.addEllipse(QPointF(0, 0), 30, 26);
    shape(p, muzzle, QColor(0xF0, 0xD0, 0xA8), 2.5);
    eyes(p, {-14, -14}, {14, -14}, 9);
    p.setPen(ink(3));
    p.drawArc(QRectF(-12, 4, 24, 12), 200 * 16, 140 * 16);
    // Fangs.
    shape(p, poly({{-6, 12}, {-2, 12}, {-4, 20}}), Qt::white, 1.5);
    shape(p, poly({{2, 12}, {6, 12}, {4, 20}}), Qt::white, 1.5);
}

void wizardHat(QPainter& p, const CardFace&)
{
    QPainterPath hat;
    hat.moveTo(-70, 40);
    hat.quadTo(-10, -20, 10, -96);
    hat.quadTo(30, -40, 70, 40);
    hat.closeSubpath();
    shape(p, hat, vgrad(-96, 40, QColor(0x4A, 0x5A, 0xD8), QColor(0x1A, 0x1A, 0x6A)));
    QPainterPath brim;
    brim.addEllipse(QPointF(0, 44), 94, 18);
    shape(p, brim, QColor(0x2A, 0x2A, 0x8A));
    // Four stars; each tuple gives a position and a size r, and starPath receives r, r*0.42 and 5.
    for (auto [x, y, r] :
         {std::tuple{-14.0, -4.0, 12.0}, {22.0, -36.0, 9.0}, {-32.0, 24.0, 7.0}, {34.0, 14.0, 8.0}})
        shape(p, starPath(QPointF(x, y), r, r * 0.42, 5), QColor(0xFF, 0xE0, 0x60), 2);
    // Two ones orbiting: the double-one wizard.
    QFont f(QStringLiteral("DejaVu Serif"));
    f.setBold(true);
    f.setPixelSize(40);
    // Two "1" glyphs in boxes to the left and right below the brim.
    drawOutlinedText(p, QRectF(-96, 58, 60, 44), QStringLiteral("1"), f, QColor(0xFF, 0xF4, 0xD0), kInk, 3);
    drawOutlinedText(p, QRectF(36, 58, 60, 44), QStringLiteral("1"), f, QColor(0xFF, 0xF4, 0xD0), kInk, 3);
    // An eye of the peek at the tip.
    shape(p, circle({10, -96}, 10), QColor(0xFF, 0xF0, 0xA0), 2.5);
}

void dwarf(QPainter& p, const CardFace& face)
{
    // face.number chooses the pearl colour and the beard colour, and is printed on the orb.
    const QColor hue = pearlColor(face.number);
    // Helmet, beard and a large bonus pearl held up.
    drawPearlOrb(p, QPointF(0, -46), 44, hue);
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setBold(true);
    f.setPixelSize(54);
    // The 88-unit text box is centred on the orb at (0,-46), spanning x -44 to 44 and y -90 to -2.
    drawOutlinedText(p, QRectF(-44, -90, 88, 88), QString::number(face.number), f, Qt::white, kInk, 4);
    QPainterPath helmet;
    helmet.moveTo(-46, 18);
    helmet.cubicTo(-46, -14, 46, -14, 46, 18);
    helmet.closeSubpath();
    shape(p, helmet, vgrad(-14, 18, QColor(0xD0, 0xD4, 0xDC), QColor(0x7A, 0x80, 0x8A)));
    // Horns on both sides of the helmet rim.
    shape(p, poly({{-46, 18}, {-62, 0}, {-50, 26}}), QColor(0xF0, 0xF0, 0xE8), 2.5);
    shape(p, poly({{46, 18}, {62, 0}, {50, 26}}), QColor(0xF0, 0xF0, 0xE8), 2.5);
    QPainterPath head;
    head.addRoundedRect(QRectF(-36, 18, 72, 30), 10, 10);
    shape(p, head, QColor(0xF2, 0xC8, 0xA0), 3);
    eyes(p, {-14, 30}, {14, 30}, 6);
    // Seven beard colours indexed by number minus one, clamped to 0..6: number 1 gives index 0 and
    // 7 gives 6. Zero or less falls to 0 and 8 or more to 6, so any number stays in range.
    const QColor beardHues[7] = {QColor(0xC8, 0x6A, 0x2A), QColor(0x8A, 0x5A, 0x30), QColor(0xD8, 0xB0, 0x50),
                                 QColor(0x6A, 0x4A, 0x3A), QColor(0xE0, 0xE0, 0xE0), QColor(0xA0, 0x3A, 0x1A),
                                 QColor(0x4A, 0x3A, 0x30)};
    QPainterPath beard;
    beard.moveTo(-38, 42);
    beard.quadTo(-40, 96, 0, 98);
    beard.quadTo(40, 96, 38, 42);
    beard.quadTo(0, 56, -38, 42);
    shape(p, beard, beardHues[std::clamp(face.number - 1, 0, 6)]);
    // Hammer.
    QPen handle(QColor(0x6A, 0x44, 0x22), 7);
    handle.setCapStyle(Qt::RoundCap);
    p.setPen(handle);
    p.drawLine(QPointF(60, 96), QPointF(80, 20));
    QPainterPath head2;
    head2.addRoundedRect(QRectF(62, 4, 38, 22), 4, 4);
    shape(p, head2, QColor(0x8A, 0x90, 0x9A), 3);
}

void phoenix(QPainter& p, const CardFace&)
{
    // side flips x, so one set of control points draws both wings: -1 for the left and +1 for the
    // right.
    for (int side : {-1, 1}) {
        QPainterPath wing;
        wing.moveTo(0, 10);
        wing.cubicTo(side * 30, -40, side * 80, -80, side * 100, -60);
        wing.cubicTo(side * 84, -40, side * 92, -30, side * 96, -14);
        wing.cubicTo(side * 74, -14, side * 76, 6, side * 84, 18);
        wing.cubicTo(side * 56, 18, side * 40, 30, 0, 40);
        wing.closeSubpath();
        shape(p, wing, vgrad(-80, 40, QColor(0xFF, 0xE0, 0x40), QColor(0xE0, 0x30, 0x10)));
    }
    QPainterPath tail;
    tail.moveTo(-8, 40);
    tail.cubicTo(-40, 70, -30, 90, -10, 96);
    tail.lineTo(0, 76);
    tail.lineTo(10, 96);
    tail.cubicTo(30, 90, 40, 70, 8, 40);
    tail.closeSubpath();
    shape(p, tail, vgrad(40, 96, QColor(0xFF, 0x9A, 0x20), QColor(0xB0, 0x18, 0x10)));
    QPainterPath body;
    body.addEllipse(QPointF(0, 10), 18, 36);
    shape(p, body, QColor(0xFF, 0x70, 0x20));
    shape(p, circle({0, -34}, 16), QColor(0xFF, 0x9A, 0x30));
    // Beak below the eyes.
    shape(p, poly({{-4, -28}, {4, -28}, {0, -16}}), QColor(0xF8, 0xD0, 0x30), 2);
    p.setPen(Qt::NoPen);
    p.setBrush(kInk);
    p.drawEllipse(QPointF(-6, -38), 3, 3);
    p.drawEllipse(QPointF(6, -38), 3, 3);
    // The bonus eight it carries.
    drawPearlOrb(p, QPointF(0, 66), 22, pearlColor(8));
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setBold(true);
    f.setPixelSize(30);
    drawOutlinedText(p, QRectF(-22, 44, 44, 44), QStringLiteral("8"), f, Qt::white, kInk, 2.5);
}

void dragon(QPainter& p, const CardFace&)
{
    // The coil is an open path used only as a centreline for strokes, so the brush is cleared
    // before drawing it.
    QPainterPath coil;
    coil.moveTo(-90, 70);
    coil.cubicTo(-40, 110, 40, 90, 30, 40);
    coil.cubicTo(20, -10, -60, 10, -50, -30);
    coil.cubicTo(-40, -70, 20, -80, 40, -60);
    // The body is stroked three times over the same path: 34 wide dark, then 26 wide light,
    // leaving a dark edge 4 units wide on each side, then a 6-wide dotted line down the middle.
    // This order is what makes the outline.
    QPen bodyPen(QColor(0x3A, 0x4A, 0x6A), 34);
    bodyPen.setCapStyle(Qt::RoundCap);
    p.setPen(bodyPen);
    p.setBrush(Qt::NoBrush);
    p.drawPath(coil);
    QPen scales(QColor(0xF4, 0xF8, 0xFF), 26);
    scales.setCapStyle(Qt::RoundCap);
    p.setPen(scales);
    p.drawPath(coil);
    QPen belly(QColor(0xC8, 0xD8, 0xF0), 6, Qt::DotLine);
    belly.setCapStyle(Qt::RoundCap);
    p.setPen(belly);
    p.drawPath(coil);
    // Head.
    QPainterPath head;
    head.moveTo(30, -80);
    head.quadTo(80, -90, 96, -60);
    head.quadTo(80, -44, 46, -44);
    head.closeSubpath();
    shape(p, head, QColor(0xF4, 0xF8, 0xFF), 3.5);
    // A single horn rises from the back of the head.
    shape(p, poly({{40, -78}, {30, -104}, {54, -84}}), QColor(0xE0, 0xD0, 0x90), 2.5);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x30, 0x90, 0xE0));
    p.drawEllipse(QPointF(62, -68), 5, 5);
    // Wild pearl: a star pearl.
    shape(p, starPath(QPointF(-52, -74), 22, 10, 8),
          rgrad({-52, -74}, 22, Qt::white, QColor(0xB0, 0xC8, 0xFF)), 2.5);
}

void staff(QPainter& p, const CardFace& face)
{
    const bool alt = face.variant > 0;
    // The orb and glow colour depend on the variant.
    const QColor orb = alt ? QColor(0x40, 0xE0, 0x90) : QColor(0xB0, 0x60, 0xFF);
    // Robe.
    QPainterPath robe;
    robe.moveTo(-60, 96);
    robe.quadTo(-44, 0, -20, -30);
    robe.lineTo(20, -30);
    robe.quadTo(44, 0, 60, 96);
    robe.closeSubpath();
    // The robe's top colour depends on the variant; the dark bottom colour is the same for both
    // prints.
    shape(
        p, robe,
        vgrad(-30, 96, alt ? QColor(0x2A, 0x8A, 0x6A) : QColor(0x8A, 0x2A, 0x3A), QColor(0x1A, 0x10, 0x20)));
    // The face disc goes before the hood, which then covers its top.
    shape(p, circle({0, -44}, 22), QColor(0xF0, 0xD0, 0xB0), 3);
    QPainterPath hood;
    hood.moveTo(-30, -36);
    hood.quadTo(-30, -80, 0, -84);
    hood.quadTo(30, -80, 30, -36);
    hood.quadTo(0, -64, -30, -36);
    shape(p, hood, alt ? QColor(0x1A, 0x6A, 0x4A) : QColor(0x6A, 0x1A, 0x2A), 3);
    shape(p, poly({{-16, -30}, {16, -30}, {0, 10}}), QColor(0xF4, 0xF4, 0xF4), 2.5);
    // Staff and its orb with a glow.
    QPen wood(QColor(0x7A, 0x4A, 0x22), 8);
    wood.setCapStyle(Qt::RoundCap);
    p.setPen(wood);
    p.drawLine(QPointF(70, 96), QPointF(70, -54));
    // The glow gradient and the ellipse share the centre and radius 44, so alpha falls from 200 at
    // the middle to 0 at the ellipse edge and no hard rim shows.
    QRadialGradient glow(QPointF(70, -70), 44);
    glow.setColorAt(0, QColor(orb.red(), orb.green(), orb.blue(), 200));
    glow.setColorAt(1, QColor(orb.red(), orb.green(), orb.blue(), 0));
    p.setPen(Qt::NoPen);
    p.setBrush(glow);
    p.drawEllipse(QPointF(70, -70), 44, 44);
    shape(p, circle({70, -70}, 16), rgrad({64, -76}, 20, Qt::white, orb), 3);
    // The targeted portal card: a small card being flicked away or handed over.
    p.save();
    p.translate(-64, -50);
    p.rotate(alt ? 18 : -22);
    QPainterPath card;
    card.addRoundedRect(QRectF(-16, -24, 32, 48), 4, 4);
    shape(p, card, QColor(0xF6, 0xEE, 0xD8), 2.5);
    p.setPen(ink(3));
    // The comma operator chains the drawLine calls into one statement, so the unbraced if and else
    // each cover all of their lines. The alternate print draws an arrow, a shaft and two strokes
    // meeting at (8,0); the first print draws an X.
    if (alt)
        p.drawLine(QPointF(-6, 0), QPointF(8, 0)), p.drawLine(QPointF(2, -6), QPointF(8, 0)),
            p.drawLine(QPointF(2, 6), QPointF(8, 0));
    else
        p.drawLine(QPointF(-8, -8), QPointF(8, 8)), p.drawLine(QPointF(8, -8), QPointF(-8, 8));
    p.restore();
}

void dagger(QPainter& p, const CardFace&)
{
    // Mask.
    QPainterPath mask;
    mask.moveTo(-84, -20);
    mask.quadTo(-40, -50, 0, -26);
    mask.quadTo(40, -50, 84, -20);
    mask.quadTo(70, 20, 30, 14);
    mask.quadTo(0, 4, -30, 14);
    mask.quadTo(-70, 20, -84, -20);
    shape(p, mask, vgrad(-50, 20, QColor(0x3A, 0x3A, 0x4A), QColor(0x0A, 0x0A, 0x14)));
    // Eye slits in yellow with no pen.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xFF, 0xE0, 0x60));
    p.drawEllipse(QPointF(-36, -12), 11, 7);
    p.drawEllipse(QPointF(36, -12), 11, 7);
    // Crossed daggers below.
    for (int side : {-1, 1}) {
        p.save();
        p.translate(0, 58);
        p.rotate(side * 38);
        QPainterPath blade = poly({{-7, -70}, {0, -92}, {7, -70}, {6, 10}, {-6, 10}});
        shape(p, blade, vgrad(-92, 10, Qt::white, QColor(0x8A, 0x9A, 0xB0)), 3);
        QPainterPath guard;
        guard.addRoundedRect(QRectF(-20, 10, 40, 8), 3, 3);
        shape(p, guard, QColor(0xC8, 0xA0, 0x30), 2.5);
        QPainterPath grip;
        grip.addRoundedRect(QRectF(-5, 18, 10, 26), 3, 3);
        shape(p, grip, QColor(0x5A, 0x2A, 0x1A), 2.5);
        p.restore();
    }
}

void eye(QPainter& p, const CardFace&)
{
    // The lid is two quadratic curves with controls at y=-86 and y=86. A quadratic peaks at half
    // its control's offset, so the almond spans y from -43 to 43 between x=-96 and 96.
    QPainterPath lid;
    lid.moveTo(-96, 0);
    lid.quadTo(0, -86, 96, 0);
    lid.quadTo(0, 86, -96, 0);
    shape(p, lid, QColor(0xFA, 0xF4, 0xFF));
    shape(p, circle({0, 0}, 40), rgrad({-8, -8}, 46, QColor(0xE0, 0x90, 0xFF), QColor(0x5A, 0x10, 0x8A)), 3);
    p.setPen(Qt::NoPen);
    p.setBrush(kInk);
    // Pupil, then a translucent highlight to its upper left.
    p.drawEllipse(QPointF(0, 0), 16, 16);
    p.setBrush(QColor(255, 255, 255, 220));
    p.drawEllipse(QPointF(-10, -12), 7, 7);
    // Lashes and three pearls seen in the eye's reflection.
    p.setPen(ink(4));
    // Seven lashes at x from -72 to 72 in steps of 24. y lies exactly on the upper lid, since that
    // curve is the parabola y = -43(1 - x²/96²): at x=0 a lash starts at -43, and at x=72 at about
    // -18.8. Each lash rises 18 units and spreads outward because its end has x scaled by 1.1.
    for (int i = -3; i <= 3; ++i) {
        const qreal x = i * 24;
        const qreal y = -43 * (1 - (x * x) / (96.0 * 96.0)) * 1.0;
        p.drawLine(QPointF(x, y), QPointF(x * 1.1, y - 18));
    }
    // Three orbs at x -30, 0 and 30, coloured by pearlColor(5), (6) and (7).
    for (int i = 0; i < 3; ++i)
        drawPearlOrb(p, QPointF(-30 + i * 30, 76), 12, pearlColor(5 + i));
}

void golem(QPainter& p, const CardFace& face)
{
    const bool alt = face.variant > 0;
    // The stone colour depends on the variant and feeds every block's gradient.
    const QColor stone = alt ? QColor(0x9A, 0x8A, 0x7A) : QColor(0x8A, 0x90, 0x9A);
    // block draws a rounded rectangle with a vertical gradient across its own height, lighter at
    // the top and darker at the bottom, from the captured stone colour; round defaults to 8.
    auto block = [&](QRectF r, qreal round = 8) {
        QPainterPath path;
        path.addRoundedRect(r, round, round);
        shape(p, path, vgrad(r.top(), r.bottom(), stone.lighter(125), stone.darker(140)), 3.5);
    };
    block(QRectF(-50, -20, 100, 86));    // body
    block(QRectF(-34, -80, 68, 56), 12); // head
    block(QRectF(-94, -14, 40, 70));     // arms
    block(QRectF(54, -14, 40, 70));
    block(QRectF(-46, 66, 36, 30)); // legs
    block(QRectF(10, 66, 36, 30));
    p.setPen(Qt::NoPen);
    // The eye slots and the runes share one glow colour, chosen by the variant.
    p.setBrush(alt ? QColor(0x40, 0xF0, 0xB0) : QColor(0xFF, 0xA0, 0x20));
    p.drawRect(QRectF(-22, -60, 14, 8));
    p.drawRect(QRectF(8, -60, 14, 8));
    // Runes: three marks of the three actions.
    QPen rune(alt ? QColor(0x40, 0xF0, 0xB0) : QColor(0xFF, 0xA0, 0x20), 5);
    rune.setCapStyle(Qt::RoundCap);
    p.setPen(rune);
    // Three vertical runes at x -24, 0 and 24, from y=4 to 40.
    for (int i = 0; i < 3; ++i)
        p.drawLine(QPointF(-24 + i * 24, 4), QPointF(-24 + i * 24, 40));
    // Moss or cracks.
    p.setPen(ink(2.5));
    p.drawLine(QPointF(-40, -4), QPointF(-30, 16));
    p.drawLine(QPointF(30, 50), QPointF(40, 60));
}

void wisp(QPainter& p, const CardFace& face)
{
    const QColor hue = face.variant > 0 ? QColor(0x60, 0xC0, 0xFF) : QColor(0x80, 0xFF, 0xA0);
    // Three halos are drawn from the largest, radius 120, down to the smallest, radius 40, each
    // fading from alpha 110 to 0 at its edge. The smaller ones land on top, so the colour builds
    // up toward the centre.
    for (int i = 3; i >= 1; --i) {
        QRadialGradient g(QPointF(0, 10), 40.0 * i);
        g.setColorAt(0, QColor(hue.red(), hue.green(), hue.blue(), 110));
        g.setColorAt(1, QColor(hue.red(), hue.green(), hue.blue(), 0));
        p.setPen(Qt::NoPen);
        p.setBrush(g);
        p.drawEllipse(QPointF(0, 10), 40.0 * i, 40.0 * i);
    }
    QPainterPath body;
    body.moveTo(0, -70);
    body.cubicTo(30, -40, 52, 0, 42, 34);
    body.cubicTo(34, 62, -34, 62, -42, 34);
    body.cubicTo(-50, 6, -20, -20, 0, -70);
    shape(p, body, rgrad({0, 10}, 60, Qt::white, hue), 3);
    eyes(p, {-14, 16}, {14, 16}, 8);
    p.setPen(ink(3));
    p.drawArc(QRectF(-8, 28, 16, 10), 200 * 16, 140 * 16);
    // A trail of sparks, different on each print.
    Rng rng(hashText(face.path));
    for (int i = 0; i < 9; ++i) {
        const QPointF at(rng.range(-90, 90), rng.range(50, 96));
        shape(p, starPath(at, rng.range(5, 10), 2.5, 4), hue.lighter(130), 1.5);
    }
}

void cat(QPainter& p, const CardFace&)
{
    // The head outline includes both pointed ears and closes with a cubic under the chin.
    QPainterPath headPath;
    headPath.moveTo(-70, -10);
    headPath.lineTo(-66, -84);
    headPath.lineTo(-24, -50);
    headPath.quadTo(0, -58, 24, -50);
    headPath.lineTo(66, -84);
    headPath.lineTo(70, -10);
    headPath.cubicTo(70, 60, -70, 60, -70, -10);
    shape(p, headPath, vgrad(-84, 60, QColor(0xF0, 0x9A, 0x40), QColor(0xA0, 0x50, 0x1A)));
    // Inner ears are drawn over the outer ones.
    shape(p, poly({{-60, -70}, {-34, -50}, {-56, -34}}), QColor(0xF8, 0xC0, 0xC0), 2);
    shape(p, poly({{60, -70}, {34, -50}, {56, -34}}), QColor(0xF8, 0xC0, 0xC0), 2);
    // Sly eyes.
    for (int side : {-1, 1}) {
        QPainterPath e;
        e.moveTo(side * 14, -14);
        e.quadTo(side * 30, -30, side * 46, -14);
        e.quadTo(side * 30, -4, side * 14, -14);
        shape(p, e, QColor(0xC8, 0xF0, 0x40), 2.5);
        p.setPen(Qt::NoPen);
        p.setBrush(kInk);
        p.drawEllipse(QPointF(side * 30, -15), 2.5, 7);
    }
    shape(p, poly({{-7, 4}, {7, 4}, {0, 12}}), QColor(0xD8, 0x50, 0x70), 2);
    p.setPen(ink(3));
    // Two arcs with slightly different start angles form the split upper lip.
    p.drawArc(QRectF(-16, 8, 16, 12), 200 * 16, 150 * 16);
    p.drawArc(QRectF(0, 8, 16, 12), 190 * 16, 150 * 16);
    // Three whiskers per side, fanning from near the muzzle at x=±26 out to ±70.
    for (int side : {-1, 1})
        for (int k = 0; k < 3; ++k)
            p.drawLine(QPointF(side * 26, 10 + k * 6), QPointF(side * 70, 2 + k * 10));
    // The reclaimed pearl in its paw.
    drawPearlOrb(p, QPointF(54, 66), 20, pearlColor(4));
    QPainterPath paw;
    paw.addEllipse(QPointF(36, 84), 22, 14);
    shape(p, paw, QColor(0xF0, 0x9A, 0x40), 3);
}

void tree(QPainter& p, const CardFace& face)
{
    const bool alt = face.variant > 0;
    QPainterPath trunk;
    trunk.moveTo(-30, 96);
    trunk.quadTo(-20, 40, -26, -10);
    trunk.lineTo(26, -10);
    trunk.quadTo(20, 40, 30, 96);
    trunk.closeSubpath();
    shape(p, trunk, vgrad(-10, 96, QColor(0x8A, 0x5A, 0x30), QColor(0x4A, 0x2A, 0x10)));
    // The leaf colour depends on the variant and feeds every canopy circle.
    const QColor leaf = alt ? QColor(0xD8, 0x80, 0x20) : QColor(0x4A, 0xA0, 0x3A);
    // Five canopy circles; each tuple is centre and radius, with the highlight moved up and left
    // by 0.3 r and the gradient reaching 1.3 r.
    for (auto [x, y, r] : {std::tuple{-50.0, -30.0, 38.0},
                           {50.0, -30.0, 38.0},
                           {0.0, -60.0, 46.0},
                           {-28.0, -72.0, 30.0},
                           {30.0, -72.0, 30.0}})
        shape(p, circle({x, y}, r),
              rgrad({x - r * 0.3, y - r * 0.3}, r * 1.3, leaf.lighter(140), leaf.darker(130)), 3.5);
    // Face in the bark.
    eyes(p, {-12, 20}, {12, 20}, 7, QColor(0x20, 0x50, 0x10));
    p.setPen(ink(4));
    // A start of 20 and a sweep of 140 cover 20 to 160 degrees, the top of the ellipse, so this
    // mouth bows upward, unlike the 200/140 smiles.
    p.drawArc(QRectF(-12, 38, 24, 12), 20 * 16, 140 * 16);
    // The number of alike pearls as leaves' fruit.
    const int n = alt ? 5 : 4;
    for (int i = 0; i < n; ++i)
        drawPearlOrb(p, QPointF(-60 + i * 120.0 / (n - 1), -6), 9,
                     alt ? QColor(0xE0, 0x40, 0x30) : QColor(0xE8, 0xC0, 0x20));
}

void goblins(QPainter& p, const CardFace& face)
{
    const bool alt = face.variant > 0;
    for (int side : {-1, 1}) {
        p.save();
        // The left goblin lands at (-44,4) and the right one at (44,16), so the pair is staggered.
        p.translate(side * 44, side * 6 + 10);
        // With the first print, the left goblin gets the second skin tone and the right one the
        // first; in the alternate print the comparison flips for each side and the tones swap.
        const QColor skin = (side < 0) == alt ? QColor(0x6C, 0xB0, 0x3A) : QColor(0x9A, 0xC0, 0x40);
        // The ears are drawn before the head, which covers their roots.
        shape(p, poly({{-30, -10}, {-66, -34}, {-38, 8}}), skin.darker(110), 3);
        shape(p, poly({{30, -10}, {66, -34}, {38, 8}}), skin.darker(110), 3);
        QPainterPath head;
        head.addEllipse(QPointF(0, 0), 38, 42);
        shape(p, head, rgrad({-10, -14}, 56, skin.lighter(130), skin.darker(130)));
        eyes(p, {-13, -8}, {13, -8}, 9, QColor(0xB0, 0x20, 0x10));
        p.setPen(ink(3.5));
        p.drawArc(QRectF(-16, 8, 32, 18), 200 * 16, 140 * 16);
        shape(p, poly({{-8, 18}, {-3, 18}, {-5, 25}}), Qt::white, 1.5);
        // Only the alternate print gets caps, red on the left and blue on the right.
        if (alt) {
            // Night print: caps.
            shape(p, poly({{-30, -26}, {0, -70}, {30, -26}}),
                  side < 0 ? QColor(0xC0, 0x30, 0x30) : QColor(0x30, 0x50, 0xC0), 3);
        }
        p.restore();
    }
    // The pair they share.
    drawPearlOrb(p, QPointF(-18, 80), 16, pearlColor(alt ? 6 : 2));
    drawPearlOrb(p, QPointF(18, 80), 16, pearlColor(alt ? 6 : 2));
}

void triangles(QPainter& p, const CardFace&)
{
    const QColor tones[3] = {QColor(0xE0, 0x60, 0x40), QColor(0xE8, 0xB0, 0x30), QColor(0x60, 0xA0, 0xE0)};
    // Rotating and then translating moves each triangle 42 units out along its own turned axis, at
    // 0, 120 and 240 degrees, so the three point outward from the centre.
    for (int i = 0; i < 3; ++i) {
        p.save();
        p.rotate(i * 120);
        p.translate(0, -42);
        shape(p, poly({{0, -48}, {44, 30}, {-44, 30}}),
              vgrad(-48, 30, tones[i].lighter(140), tones[i].darker(120)));
        // The orb sits at each triangle's local (0,4), so it turns with its triangle.
        drawPearlOrb(p, QPointF(0, 4), 14, QColor(0xE8, 0xE4, 0xF0));
        p.restore();
    }
    // The centre disc covers the point where the inner corners meet.
    shape(p, circle({0, 0}, 14), QColor(0xFF, 0xF0, 0xB0), 3);
}

void numberedShapes(QPainter& p, bool even)
{
    // Values by position: even gives 2, 4 and 8, odd gives 1, 5 and 7; each value sets both the
    // shape's colour and the printed digit.
    const int values[3] = {even ? 2 : 1, even ? 4 : 5, even ? 8 : 7};
    for (int i = 0; i < 3; ++i) {
        // Centres at x -62, 0 and 62; the middle one sits higher at y=-36 and the outer two at
        // y=18.
        const QPointF c(-62 + i * 62, i == 1 ? -36 : 18);
        const QColor hue = pearlColor(values[i]);
        QPainterPath shapePath;
        // Even draws rounded squares 68 units wide; odd draws circles of radius 36 on the same
        // centres.
        if (even)
            shapePath.addRoundedRect(QRectF(c.x() - 34, c.y() - 34, 68, 68), 10, 10);
        else
            shapePath.addEllipse(c, 36, 36);
        shape(p, shapePath, rgrad(c + QPointF(-10, -10), 50, hue.lighter(150), hue.darker(130)));
        QFont f(QStringLiteral("DejaVu Sans"));
        f.setBold(true);
        f.setPixelSize(40);
        // The text box is a 60-unit square centred on c.
        drawOutlinedText(p, QRectF(c.x() - 30, c.y() - 30, 60, 60), QString::number(values[i]), f, Qt::white,
                         kInk, 3);
    }
    drawGem(p, QPointF(0, 72), 40);
}

void evenSquares(QPainter& p, const CardFace&)
{
    numberedShapes(p, true);
}
void oddCircles(QPainter& p, const CardFace&)
{
    numberedShapes(p, false);
}

// Draws one die of side s centred at c and turned by angle degrees. Pips sit d = 0.26 s from the
// centre with radius 0.08 s; for s=72, d is 18.72 and the pip radius is 5.76. Six gives two
// columns of three, two gives a diagonal pair, and any other count, zero included, draws one
// centre pip.
void dieFace(QPainter& p, QPointF c, qreal s, int pips, qreal angle, QColor body)
{
    p.save();
    p.translate(c);
    p.rotate(angle);
    QPainterPath die;
    die.addRoundedRect(QRectF(-s / 2, -s / 2, s, s), s * 0.18, s * 0.18);
    shape(p, die, vgrad(-s / 2, s / 2, body.lighter(115), body.darker(115)), 3.5);
    p.setPen(Qt::NoPen);
    p.setBrush(kInk);
    const qreal d = s * 0.26;
    QVector<QPointF> at;
    if (pips == 6)
        at = {{-d, -d}, {-d, 0}, {-d, d}, {d, -d}, {d, 0}, {d, d}};
    else if (pips == 2)
        at = {{-d, -d}, {d, d}};
    else
        at = {{0, 0}};
    for (const QPointF& pt : at)
        p.drawEllipse(pt, s * 0.08, s * 0.08);
    p.restore();
}

void dice(QPainter& p, const CardFace&)
{
    // Two large sixes below and two smaller twos above, each pair tilted in opposite directions.
    dieFace(p, QPointF(-46, 34), 72, 6, -12, QColor(0xF8, 0xF4, 0xEC));
    dieFace(p, QPointF(46, 34), 72, 6, 10, QColor(0xF8, 0xF4, 0xEC));
    dieFace(p, QPointF(-30, -52), 54, 2, 18, QColor(0xF0, 0xC8, 0x60));
    dieFace(p, QPointF(30, -52), 54, 2, -16, QColor(0xF0, 0xC8, 0x60));
}

void sword(QPainter& p, const CardFace&)
{
    // A barbarian's broadsword over a round shield.
    shape(p, circle({0, 16}, 70), rgrad({-20, -4}, 90, QColor(0xC8, 0x8A, 0x50), QColor(0x6A, 0x3A, 0x1A)));
    // The inner ring is an outline only; the boss covers the centre.
    shape(p, circle({0, 16}, 50), Qt::NoBrush, 3);
    shape(p, circle({0, 16}, 14), QColor(0xC8, 0xC8, 0xD0), 3);
    p.save();
    // The sword is drawn in a frame turned 30 degrees counter-clockwise about the origin; blade,
    // guard, grip and pommel all share that frame.
    p.rotate(-30);
    shape(p, poly({{-10, 40}, {-12, -80}, {0, -100}, {12, -80}, {10, 40}}),
          vgrad(-100, 40, Qt::white, QColor(0x8A, 0x9A, 0xB0)), 3.5);
    QPainterPath guard;
    guard.addRoundedRect(QRectF(-32, 40, 64, 12), 4, 4);
    shape(p, guard, QColor(0xC8, 0xA0, 0x30), 3);
    QPainterPath grip;
    grip.addRoundedRect(QRectF(-7, 52, 14, 36), 3, 3);
    shape(p, grip, QColor(0x5A, 0x2A, 0x1A), 3);
    shape(p, circle({0, 94}, 9), QColor(0xC8, 0xA0, 0x30), 3);
    p.restore();
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setBold(true);
    f.setPixelSize(34);
    // The "20" is drawn after restore, so it stays upright at the lower right.
    drawOutlinedText(p, QRectF(24, 50, 76, 44), QStringLiteral("20"), f, QColor(0xFF, 0xE0, 0x80), kInk, 3);
}

void club(QPainter& p, const CardFace&)
{
    // A lumpy giant's head and a spiked club.
    QPainterPath headPath;
    headPath.addEllipse(QPointF(-20, 0), 60, 66);
    shape(p, headPath, rgrad({-36, -20}, 90, QColor(0xB8, 0xC0, 0x80), QColor(0x5A, 0x6A, 0x30)));
    shape(p, circle({-44, -14}, 12), Qt::white, 3);
    shape(p, circle({-6, -10}, 8), Qt::white, 3);
    p.setPen(Qt::NoPen);
    p.setBrush(kInk);
    p.drawEllipse(QPointF(-42, -12), 5, 5);
    p.drawEllipse(QPointF(-6, -8), 4, 4);
    shape(p, circle({-24, 14}, 12), QColor(0x9A, 0xA0, 0x60), 3);
    // The mouth is an open curve; with Qt::NoBrush, shape() only strokes it.
    QPainterPath mouth;
    mouth.moveTo(-56, 34);
    mouth.quadTo(-20, 56, 14, 30);
    shape(p, mouth, Qt::NoBrush, 4);
    // Two tusks rise from the lower lip.
    shape(p, poly({{-40, 40}, {-34, 40}, {-37, 30}}), Qt::white, 2);
    shape(p, poly({{-4, 40}, {2, 40}, {-1, 30}}), Qt::white, 2);
    p.save();
    // The club gets its own frame at (58,20), turned 24 degrees.
    p.translate(58, 20);
    p.rotate(24);
    QPainterPath clubPath;
    clubPath.moveTo(-8, 76);
    clubPath.lineTo(-22, -50);
    clubPath.quadTo(0, -84, 22, -50);
    clubPath.lineTo(8, 76);
    clubPath.closeSubpath();
    shape(p, clubPath, vgrad(-84, 76, QColor(0xA0, 0x6A, 0x3A), QColor(0x5A, 0x34, 0x14)));
    // Four spikes per side at y -50, -28, -6 and 16, each stepping 2 units inward to follow the
    // shaft as it narrows downward.
    for (int i = 0; i < 4; ++i) {
        const qreal y = -50 + i * 22;
        shape(p, poly({{-20 + i * 2.0, y}, {-32 + i * 2.0, y - 6}, {-18 + i * 2.0, y - 10}}),
              QColor(0xD0, 0xD0, 0xD8), 2);
        shape(p, poly({{20 - i * 2.0, y}, {32 - i * 2.0, y - 6}, {18 - i * 2.0, y - 10}}),
              QColor(0xD0, 0xD0, 0xD8), 2);
    }
    p.restore();
}

void hood(QPainter& p, const CardFace&)
{
    QPainterPath cape;
    cape.moveTo(0, -90);
    cape.cubicTo(60, -90, 76, -10, 80, 96);
    cape.lineTo(-80, 96);
    cape.cubicTo(-76, -10, -60, -90, 0, -90);
    shape(p, cape, vgrad(-90, 96, QColor(0xF0, 0x3A, 0x3A), QColor(0x8A, 0x10, 0x18)));
    QPainterPath faceHole;
    faceHole.addEllipse(QPointF(0, -30), 34, 38);
    shape(p, faceHole, QColor(0xF8, 0xD8, 0xC0), 3);
    // Eyes sit inside the face opening, with pink cheeks added below them.
    eyes(p, {-12, -36}, {12, -36}, 7, QColor(0x30, 0x60, 0xA0));
    p.setPen(ink(3));
    p.drawArc(QRectF(-10, -22, 20, 12), 200 * 16, 140 * 16);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xF0, 0x90, 0x90));
    p.drawEllipse(QPointF(-20, -20), 6, 4);
    p.drawEllipse(QPointF(20, -20), 6, 4);
    // Basket.
    QPainterPath basket;
    basket.moveTo(-40, 40);
    basket.lineTo(40, 40);
    basket.lineTo(30, 84);
    basket.lineTo(-30, 84);
    basket.closeSubpath();
    shape(p, basket, QColor(0xC8, 0x90, 0x50));
    p.setPen(ink(3));
    p.setBrush(Qt::NoBrush);
    // The handle's start of 0 and sweep of 180 degrees give the upper half of the ellipse, an arch
    // over the basket from y=10 whose ends meet the rim at y=40.
    p.drawArc(QRectF(-32, 10, 64, 60), 0, 180 * 16);
    // Five weave lines run from x = i*14 at the rim to i*11 at the base, so they lean in with the
    // basket's tapering sides.
    for (int i = -2; i <= 2; ++i)
        p.drawLine(QPointF(i * 14, 42), QPointF(i * 11, 82));
    // Two pearls on the rim: 7 at x=-14 and 8 at x=14.
    for (int v : {7, 8})
        drawPearlOrb(p, QPointF(v == 7 ? -14 : 14, 36), 11, pearlColor(v));
}

void falcon(QPainter& p, const CardFace&)
{
    for (int side : {-1, 1}) {
        QPainterPath wing;
        wing.moveTo(side * 10, -10);
        wing.cubicTo(side * 50, -80, side * 90, -90, side * 100, -80);
        // Five zig-zag steps make the feather tips along the trailing edge, moving 14 units inward
        // and 16 down per step; the comma joins the two lineTo calls into the loop body.
        for (int k = 0; k < 5; ++k)
            wing.lineTo(side * (92 - k * 14), -56 + k * 16), wing.lineTo(side * (88 - k * 14), -44 + k * 16);
        wing.lineTo(side * 14, 30);
        wing.closeSubpath();
        shape(p, wing, vgrad(-90, 30, QColor(0xC8, 0x9A, 0x60), QColor(0x5A, 0x34, 0x14)));
    }
    QPainterPath body;
    body.addEllipse(QPointF(0, 16), 26, 52);
    shape(p, body, vgrad(-36, 68, QColor(0xF0, 0xE0, 0xC0), QColor(0x9A, 0x6A, 0x3A)));
    // Head and beak are drawn over the top of the body.
    shape(p, circle({0, -46}, 24), QColor(0x7A, 0x4A, 0x20));
    shape(p, poly({{-6, -40}, {14, -40}, {2, -22}}), QColor(0xF0, 0xC0, 0x30), 2.5);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xFF, 0xD0, 0x30));
    p.drawEllipse(QPointF(-8, -50), 5, 5);
    p.drawEllipse(QPointF(10, -50), 5, 5);
    // Crown of the lord.
    shape(p, poly({{-18, -66}, {-18, -84}, {-9, -74}, {0, -90}, {9, -74}, {18, -84}, {18, -66}}),
          QColor(0xF0, 0xC8, 0x40), 2.5);
}

void towers(QPainter& p, const CardFace&)
{
    for (int side : {-1, 1}) {
        p.save();
        p.translate(side * 46, 0);
        QPainterPath tower;
        tower.addRect(QRectF(-28, -56, 56, 150));
        shape(p, tower, vgrad(-56, 94, QColor(0xC8, 0xC4, 0xB8), QColor(0x6A, 0x66, 0x5A)));
        // Three merlons at local x -28, -7 and 14, each 14 wide, so the last one ends flush with
        // the tower's right edge at 28.
        for (int k = 0; k < 3; ++k) {
            QPainterPath merlon;
            merlon.addRect(QRectF(-28 + k * 21, -76, 14, 20));
            shape(p, merlon, QColor(0xB8, 0xB4, 0xA8), 3);
        }
        QPainterPath window;
        window.moveTo(-9, 10);
        window.lineTo(-9, -16);
        window.quadTo(0, -30, 9, -16);
        window.lineTo(9, 10);
        window.closeSubpath();
        shape(p, window, QColor(0xFF, 0xD0, 0x60), 3);
        // An orb coloured by pearlColor(8) at each tower's local (0,50).
        drawPearlOrb(p, QPointF(0, 50), 16, pearlColor(8));
        p.restore();
    }
    // The banner is drawn in the emblem frame after restore; its span from x=-18 to 18 fills the
    // gap between the two towers exactly.
    QPainterPath banner;
    banner.moveTo(-18, -40);
    banner.lineTo(18, -40);
    banner.lineTo(18, 0);
    banner.lineTo(0, -10);
    banner.lineTo(-18, 0);
    banner.closeSubpath();
    shape(p, banner, QColor(0x3A, 0x5A, 0xB0), 3);
}

void lion(QPainter& p, const CardFace&)
{
    // Eighteen mane tufts at 20 degree steps. Each tuft's quadratic has its control at -100, so
    // the tip peaks at y=-70, halfway between -40 and -100. The face disc of radius 52, drawn
    // afterwards, covers their bases.
    for (int i = 0; i < 18; ++i) {
        p.save();
        p.rotate(i * 20);
        QPainterPath tuft;
        tuft.moveTo(-16, -40);
        tuft.quadTo(0, -100, 16, -40);
        tuft.closeSubpath();
        shape(p, tuft, vgrad(-100, -40, QColor(0xD8, 0x7A, 0x20), QColor(0x8A, 0x40, 0x10)), 3);
        p.restore();
    }
    shape(p, circle({0, 0}, 52), rgrad({-14, -14}, 70, QColor(0xFF, 0xD8, 0x80), QColor(0xD0, 0x8A, 0x30)));
    eyes(p, {-18, -10}, {18, -10}, 8, QColor(0x8A, 0x5A, 0x10));
    QPainterPath muzzle;
    muzzle.addEllipse(QPointF(0, 20), 22, 16);
    shape(p, muzzle, QColor(0xFF, 0xF0, 0xD0), 2.5);
    shape(p, poly({{-8, 10}, {8, 10}, {0, 18}}), QColor(0x5A, 0x30, 0x20), 2);
    // Crown.
    shape(p, poly({{-34, -48}, {-34, -82}, {-17, -62}, {0, -92}, {17, -62}, {34, -82}, {34, -48}}),
          vgrad(-92, -48, QColor(0xFF, 0xF0, 0x90), QColor(0xD0, 0x9A, 0x20)), 3);
    // Three jewels at x -17, 0 and 17; only the middle one is red.
    for (int i = -1; i <= 1; ++i) {
        p.setPen(Qt::NoPen);
        p.setBrush(i == 0 ? QColor(0xD0, 0x20, 0x30) : QColor(0x30, 0x60, 0xD0));
        p.drawEllipse(QPointF(i * 17, -56), 4.5, 4.5);
    }
}

void unicorn(QPainter& p, const CardFace&)
{
    QPainterPath headPath;
    headPath.moveTo(-40, 90);
    headPath.cubicTo(-60, 30, -50, -40, 0, -50);
    headPath.cubicTo(40, -54, 70, -20, 80, 20);
    headPath.cubicTo(84, 36, 70, 46, 54, 40);
    headPath.cubicTo(30, 34, 20, 50, 30, 90);
    headPath.closeSubpath();
    shape(p, headPath, vgrad(-54, 90, Qt::white, QColor(0xD8, 0xD8, 0xF0)));
    // Horn.
    QPainterPath horn = poly({{-4, -46}, {14, -104}, {20, -42}});
    shape(p, horn, vgrad(-104, -42, QColor(0xFF, 0xF0, 0xA0), QColor(0xF0, 0xA0, 0xC0)), 3);
    p.setPen(ink(2));
    // Three spiral lines across the horn, each stepping 14 units up at its left end and 12 at its
    // right.
    for (int k = 1; k < 4; ++k)
        p.drawLine(QPointF(2 + k * 3, -46 - k * 14), QPointF(18 - k * 0.5, -46 - k * 12));
    // Rainbow mane.
    const QColor mane[4] = {QColor(0xF0, 0x60, 0x90), QColor(0xA0, 0x70, 0xF0), QColor(0x60, 0xB0, 0xF0),
                            QColor(0x70, 0xD8, 0x90)};
    // Four mane locks, each placed 30 units lower and a little further left than the one before;
    // later locks are drawn over earlier ones.
    for (int k = 0; k < 4; ++k) {
        QPainterPath lock;
        lock.moveTo(-10 - k * 8, -44 + k * 30);
        lock.cubicTo(-60 - k * 6, -30 + k * 30, -70 - k * 4, 0 + k * 30, -54 - k * 4, 20 + k * 30);
        lock.cubicTo(-40, 0 + k * 30, -30 - k * 2, -20 + k * 30, -10 - k * 8, -44 + k * 30);
        shape(p, lock, mane[k], 2.5);
    }
    p.setPen(Qt::NoPen);
    p.setBrush(kInk);
    p.drawEllipse(QPointF(24, -10), 6, 8);
    p.setBrush(QColor(0xF0, 0xA0, 0xB0));
    p.drawEllipse(QPointF(64, 28), 5, 4);
    // Two gems at the lower right, the second smaller and higher.
    drawGem(p, QPointF(60, 74), 30);
    drawGem(p, QPointF(86, 60), 24);
}

void hook(QPainter& p, const CardFace&)
{
    // Tricorn hat with a skull and the hook below.
    QPainterPath hat;
    hat.moveTo(-96, -10);
    hat.quadTo(-60, -90, 0, -84);
    hat.quadTo(60, -90, 96, -10);
    hat.quadTo(0, -40, -96, -10);
    shape(p, hat, vgrad(-90, -10, QColor(0x3A, 0x2A, 0x3A), QColor(0x10, 0x08, 0x10)));
    // The gold trim is an open path stroked with no brush along the hat's lower edge.
    p.setPen(QPen(QColor(0xE6, 0xB0, 0x3A), 4));
    p.setBrush(Qt::NoBrush);
    QPainterPath trim;
    trim.moveTo(-90, -14);
    trim.quadTo(0, -44, 90, -14);
    p.drawPath(trim);
    // The skull badge sits on the hat's front.
    shape(p, circle({0, -56}, 14), Qt::white, 2.5);
    p.setPen(Qt::NoPen);
    p.setBrush(kInk);
    p.drawEllipse(QPointF(-5, -58), 3.5, 3.5);
    p.drawEllipse(QPointF(5, -58), 3.5, 3.5);
    // Hook.
    QPainterPath cuff;
    cuff.addRoundedRect(QRectF(-30, 6, 60, 26), 8, 8);
    shape(p, cuff, QColor(0x8A, 0x1A, 0x2A));
    // As with the dragon, the hook curve is stroked twice, 16 wide dark and then 9 wide light,
    // which leaves a dark edge 3.5 units wide on each side.
    QPen steel(QColor(0x3A, 0x40, 0x4A), 16);
    steel.setCapStyle(Qt::RoundCap);
    QPainterPath curve;
    curve.moveTo(0, 32);
    curve.lineTo(0, 60);
    curve.cubicTo(0, 100, 60, 100, 56, 56);
    p.setPen(steel);
    p.setBrush(Qt::NoBrush);
    p.drawPath(curve);
    QPen shine(QColor(0xE0, 0xE8, 0xF0), 9);
    shine.setCapStyle(Qt::RoundCap);
    p.setPen(shine);
    p.drawPath(curve);
    // Three pearls coloured by pearlColor(2), at x -74, -52 and -30.
    for (int i = 0; i < 3; ++i)
        drawPearlOrb(p, QPointF(-74 + i * 22, 66), 11, pearlColor(2));
}

} // namespace

// Centres the 200-unit figure square on box and scales it uniformly by the shorter side divided by
// 200. A 300 by 240 box gives s = 1.2, so the figure covers the middle 240 by 240 and leaves 30
// units free at each side. The closing restore undoes every painter change made here or by the
// figure functions.
void drawEmblem(QPainter& p, const CardFace& face, const QRectF& box)
{
    // This save pairs with the restore at the end; figure functions that save and restore
    // internally keep their own pairs balanced inside it.
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.translate(box.center());
    const qreal s = std::min(box.width(), box.height()) / 200.0;
    p.scale(s, s);
    // A soft shadow disc grounds the figure.
    QRadialGradient ground(QPointF(0, 96), 110);
    ground.setColorAt(0, QColor(0, 0, 0, 70));
    ground.setColorAt(1, QColor(0, 0, 0, 0));
    p.setPen(Qt::NoPen);
    p.setBrush(ground);
    p.drawEllipse(QPointF(0, 96), 110, 22);
    // Every Emblem value has its own case and there is no default; a value outside the enum would
    // leave only the shadow drawn.
    switch (face.emblem) {
    case Emblem::Sun:
        sun(p, face);
        break;
    case Emblem::Flame:
        flame(p, face);
        break;
    case Emblem::Flask:
        flask(p, face);
        break;
    case Emblem::Snowflake:
        snowflake(p, face);
        break;
    case Emblem::TopHat:
        topHat(p, face);
        break;
    case Emblem::Compass:
        compass(p, face);
        break;
    case Emblem::Scythe:
        scythe(p, face);
        break;
    case Emblem::Bat:
        bat(p, face);
        break;
    case Emblem::WizardHat:
        wizardHat(p, face);
        break;
    case Emblem::Dwarf:
        dwarf(p, face);
        break;
    case Emblem::Phoenix:
        phoenix(p, face);
        break;
    case Emblem::Dragon:
        dragon(p, face);
        break;
    case Emblem::Staff:
        staff(p, face);
        break;
    case Emblem::Dagger:
        dagger(p, face);
        break;
    case Emblem::Eye:
        eye(p, face);
        break;
    case Emblem::Golem:
        golem(p, face);
        break;
    case Emblem::Wisp:
        wisp(p, face);
        break;
    case Emblem::Cat:
        cat(p, face);
        break;
    case Emblem::Tree:
        tree(p, face);
        break;
    case Emblem::Goblins:
        goblins(p, face);
        break;
    case Emblem::Triangles:
        triangles(p, face);
        break;
    case Emblem::EvenSquares:
        evenSquares(p, face);
        break;
    case Emblem::OddCircles:
        oddCircles(p, face);
        break;
    case Emblem::Dice:
        dice(p, face);
        break;
    case Emblem::Sword:
        sword(p, face);
        break;
    case Emblem::Club:
        club(p, face);
        break;
    case Emblem::Hood:
        hood(p, face);
        break;
    case Emblem::Falcon:
        falcon(p, face);
        break;
    case Emblem::Towers:
        towers(p, face);
        break;
    case Emblem::Lion:
        lion(p, face);
        break;
    case Emblem::Unicorn:
        unicorn(p, face);
        break;
    case Emblem::Hook:
        hook(p, face);
        break;
    }
    p.restore();
}
