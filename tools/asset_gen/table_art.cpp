/*
 * Draws the game's non-character images: numbered pearl cards with a swap variant, the pearl,
 * character and table backs, numbered portal mats, the first-player coin and the app icon. Each
 * draw function makes a fresh image, paints it with its own QPainter, ends the painter and returns
 * the image, so the functions share no state beyond the constant colours. Card-shaped images start
 * from a transparent canvas so their rounded corners stay see-through, while the table cloth is
 * opaque and filled pixel by pixel from value noise. Shared drawing helpers such as drawPearlOrb,
 * drawOutlinedText, starPath and pearlColor supply the repeated pieces.
 */
#include "art.h"

#include <QLinearGradient>
#include <QRadialGradient>
#include <QtMath>

namespace {

const QColor kGold(0xE8, 0xC3, 0x6A);
const QColor kInk(0x1E, 0x14, 0x10);

QImage canvas(int w, int h)
{
    // Premultiplied ARGB filled transparent, so anything left unpainted, such as the area outside
    // rounded corners, stays clear.
    QImage img(w, h, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    return img;
}

// Smooth value noise for the table's cloth.
double valueNoise(double x, double y, std::uint32_t seed)
{
    // Hashes an integer lattice point with the seed into a value between 0 and 1; the same point
    // and seed always give the same value.
    auto lattice = [seed](int ix, int iy) {
        std::uint32_t h = seed ^ (std::uint32_t(ix) * 374761393u) ^ (std::uint32_t(iy) * 668265263u);
        h = (h ^ (h >> 13)) * 1274126177u;
        return ((h ^ (h >> 16)) & 0xFFFF) / 65535.0;
    };
    const int ix = int(std::floor(x));
    const int iy = int(std::floor(y));
    const double fx = x - ix;
    const double fy = y - iy;
    // Smoothstep weights, e.g. fx = 0.25 gives 0.25² × (3 − 0.5) ≈ 0.156, so the surface eases
    // into each lattice point instead of showing creases.
    const double sx = fx * fx * (3 - 2 * fx);
    const double sy = fy * fy * (3 - 2 * fy);
    const double a = lattice(ix, iy) + (lattice(ix + 1, iy) - lattice(ix, iy)) * sx;
    const double b = lattice(ix, iy + 1) + (lattice(ix + 1, iy + 1) - lattice(ix, iy + 1)) * sx;
    // Bilinear blend of the four corners with those weights; the result stays within 0 to 1, and
    // floor keeps negative coordinates in the right cell.
    return a + (b - a) * sy;
}

void swapArrows(QPainter& p, QPointF c, qreal r, QColor colour)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    QPen pen(colour, r * 0.28);
    pen.setCapStyle(Qt::RoundCap);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    const QRectF ring(c.x() - r, c.y() - r, 2 * r, 2 * r);
    // Two opposite 130° arcs, in Qt's 1/16-degree units, leaving two 50° gaps for the heads.
    p.drawArc(ring, 30 * 16, 130 * 16);
    p.drawArc(ring, 210 * 16, 130 * 16);
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    for (int k = 0; k < 2; ++k) {
        // Because y grows downwards, angle −30° here is the on-screen 30° where the first arc
        // starts, and 150° is the on-screen 210° where the second starts.
        const qreal a = qDegreesToRadians(k == 0 ? -30.0 : 150.0);
        const QPointF tip(c.x() + r * qCos(a), c.y() + r * qSin(a));
        const QPointF dir(-qSin(a) * (k == 0 ? 1 : 1), qCos(a));
        QPainterPath head;
        // Each head is a triangle: a point pushed 0.55 r along the ring's tangent and a base 0.84
        // r wide across the ring at the tip.
        head.moveTo(tip + dir * r * 0.55);
        head.lineTo(tip + QPointF(qCos(a), qSin(a)) * r * 0.42);
        head.lineTo(tip - QPointF(qCos(a), qSin(a)) * r * 0.42);
        head.closeSubpath();
        p.drawPath(head);
    }
    p.restore();
}

} // namespace

QImage drawPearl(int value, bool swap)
{
    QImage img = canvas(kPearlW, kPearlH);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor hue = pearlColor(value);
    const QRectF card(0, 0, kPearlW, kPearlH);
    // Body: ivory with the value's hue at the rim; a swap pearl has a violet-gold frame.
    QLinearGradient body(0, 0, 0, kPearlH);
    body.setColorAt(0, QColor(0xFF, 0xFB, 0xF2));
    body.setColorAt(1, QColor(0xEE, 0xE2, 0xCC));
    p.setPen(Qt::NoPen);
    // The outer rounded rect becomes a 9 px frame once the body is drawn inset over it: violet for
    // swap pearls and a darker shade of the value's hue otherwise.
    p.setBrush(swap ? QBrush(QColor(0x4A, 0x2A, 0x6A)) : QBrush(hue.darker(150)));
    p.drawRoundedRect(card, 18, 18);
    const QRectF inner = card.adjusted(9, 9, -9, -9);
    p.setBrush(body);
    p.drawRoundedRect(inner, 12, 12);
    if (swap) {
        // Diagonal gold stripes mark the pearl that refreshes the market.
        p.save();
        QPainterPath clip;
        clip.addRoundedRect(inner, 12, 12);
        p.setClipPath(clip);
        p.setPen(QPen(QColor(0xE8, 0xC3, 0x6A, 90), 10));
        // Lines from (t, 0) to (t − H, H) run at 45°; stepping t from −H to W + H every 30 px
        // covers the whole card, and the clip trims the overhang.
        for (int t = -kPearlH; t < kPearlW + kPearlH; t += 30)
            p.drawLine(QPointF(t, 0), QPointF(t - kPearlH, kPearlH));
        p.restore();
        p.setPen(QPen(kGold, 3));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(inner.adjusted(2, 2, -2, -2), 10, 10);
    }
    // The pearl, with its value.
    const QPointF centre(kPearlW / 2.0, kPearlH / 2.0 - (swap ? 10 : 0));
    // The orb sits 10 px higher on swap pearls, which leaves room for the badge below, and a
    // translucent halo of the hue surrounds it.
    QRadialGradient halo(centre, 80);
    halo.setColorAt(0, QColor(hue.red(), hue.green(), hue.blue(), 90));
    halo.setColorAt(1, QColor(hue.red(), hue.green(), hue.blue(), 0));
    p.setPen(Qt::NoPen);
    p.setBrush(halo);
    p.drawEllipse(centre, 80, 80);
    drawPearlOrb(p, centre, 58, hue);
    QFont big(QStringLiteral("DejaVu Sans"));
    big.setBold(true);
    big.setPixelSize(76);
    drawOutlinedText(p, QRectF(centre.x() - 56, centre.y() - 50, 112, 100), QString::number(value), big,
                     Qt::white, kInk, 4.5);
    // Corner values.
    QFont small(QStringLiteral("DejaVu Sans"));
    small.setBold(true);
    small.setPixelSize(30);
    drawOutlinedText(p, QRectF(14, 12, 36, 36), QString::number(value), small, hue.darker(120), Qt::white, 2);
    p.save();
    // The bottom-right value is drawn upside down by moving the origin to its centre and rotating
    // 180°, so its rectangle is centred on the origin.
    p.translate(kPearlW - 32, kPearlH - 30);
    p.rotate(180);
    drawOutlinedText(p, QRectF(-18, -18, 36, 36), QString::number(value), small, hue.darker(120), Qt::white,
                     2);
    p.restore();
    // Pips: one dot per value under the pearl.
    if (!swap) {
        const qreal pipR = 6;
        // Width of the row of pips with 5 px gaps, used to centre the row, e.g. value 3 gives 3 ×
        // 17 − 5 = 46 px.
        const qreal total = value * (2 * pipR + 5) - 5;
        for (int i = 0; i < value; ++i) {
            p.setPen(QPen(hue.darker(200), 1.5));
            p.setBrush(hue);
            p.drawEllipse(QPointF(kPearlW / 2.0 - total / 2 + pipR + i * (2 * pipR + 5), kPearlH - 66), pipR,
                          pipR);
        }
    } else {
        const QRectF badge(kPearlW / 2.0 - 52, kPearlH - 88, 104, 38);
        p.setPen(QPen(kGold, 2.5));
        p.setBrush(QColor(0x4A, 0x2A, 0x6A));
        p.drawRoundedRect(badge, 20, 20);
        swapArrows(p, QPointF(badge.left() + 22, badge.center().y()), 11, kGold);
        QFont f(QStringLiteral("DejaVu Sans"));
        f.setBold(true);
        f.setPixelSize(19);
        p.setFont(f);
        p.setPen(QColor(0xFF, 0xF0, 0xC8));
        // The text area starts 36 px in, to the right of the arrows drawn at the badge's left end.
        p.drawText(badge.adjusted(36, 0, -6, 0), Qt::AlignCenter, QStringLiteral("SWAP"));
    }
    p.end();
    return img;
}

QImage drawPearlBack()
{
    QImage img = canvas(kPearlBackW, kPearlBackH);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF card(0, 0, kPearlBackW, kPearlBackH);
    QLinearGradient g(0, 0, kPearlBackW, kPearlBackH);
    g.setColorAt(0, QColor(0x1E, 0x5A, 0x6A));
    g.setColorAt(1, QColor(0x0C, 0x24, 0x34));
    p.setPen(Qt::NoPen);
    p.setBrush(g);
    p.drawRoundedRect(card, 18, 18);
    // Scale pattern of small shells.
    p.save();
    QPainterPath clip;
    clip.addRoundedRect(card.adjusted(10, 10, -10, -10), 12, 12);
    p.setClipPath(clip);
    p.setPen(QPen(QColor(0x9A, 0xE0, 0xE0, 60), 2));
    p.setBrush(Qt::NoBrush);
    // Lower half-circles in rows 20 px apart; odd rows shift by half a shell (14 px), columns
    // start at −1 so the left edge is covered, and the clip keeps them inside the frame.
    for (int row = 0; row < 16; ++row)
        for (int col = -1; col < 8; ++col) {
            const QPointF c(col * 28 + (row % 2) * 14, row * 20);
            p.drawArc(QRectF(c.x() - 14, c.y() - 14, 28, 28), 180 * 16, 180 * 16);
        }
    p.restore();
    // The gold frame is drawn after restore, so it is not clipped and covers the edge of the
    // pattern.
    p.setPen(QPen(kGold, 3));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(card.adjusted(10, 10, -10, -10), 12, 12);
    // Central pearl in a ring.
    const QPointF c(kPearlBackW / 2.0, kPearlBackH / 2.0);
    p.setPen(QPen(kGold, 3));
    p.drawEllipse(c, 52, 52);
    drawPearlOrb(p, c, 38, QColor(0xE8, 0xE4, 0xF4));
    // Eight dots at 45° steps around the ring, coloured with the pearl values 1 to 8.
    for (int i = 0; i < 8; ++i) {
        const qreal a = qDegreesToRadians(i * 45.0);
        p.setPen(Qt::NoPen);
        p.setBrush(pearlColor(i + 1));
        p.drawEllipse(c + QPointF(qCos(a), qSin(a)) * 66, 6, 6);
    }
    p.end();
    return img;
}

QImage drawCharacterBack()
{
    QImage img = canvas(kCardW, kCardH);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF card(0, 0, kCardW, kCardH);
    QRadialGradient g(card.center(), kCardH * 0.7);
    g.setColorAt(0, QColor(0x3A, 0x2A, 0x7A));
    g.setColorAt(1, QColor(0x12, 0x0C, 0x2A));
    p.setPen(Qt::NoPen);
    p.setBrush(g);
    p.drawRoundedRect(card, 26, 26);
    Rng rng(0xC0FFEEu);
    for (int i = 0; i < 70; ++i) {
        const QPointF at(rng.range(20, kCardW - 20), rng.range(20, kCardH - 20));
        p.setBrush(QColor(255, 255, 255, int(rng.range(60, 200))));
        p.drawEllipse(at, rng.range(1, 2.6), rng.range(1, 2.6));
    }
    p.setPen(QPen(kGold, 4));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(card.adjusted(12, 12, -12, -12), 18, 18);
    p.setPen(QPen(kGold, 1.5));
    p.drawRoundedRect(card.adjusted(22, 22, -22, -22), 12, 12);
    // The portal arch.
    const QPointF c(kCardW / 2.0, kCardH / 2.0);
    QPainterPath arch;
    // The arch rises from 130 px below the centre; the arc's 180 px rect spans c.y − 130 to c.y +
    // 50, so its left end at c.y − 40 meets the straight side, and the −180° sweep carries it over
    // the top.
    arch.moveTo(c.x() - 90, c.y() + 130);
    arch.lineTo(c.x() - 90, c.y() - 40);
    arch.arcTo(QRectF(c.x() - 90, c.y() - 130, 180, 180), 180, -180);
    arch.lineTo(c.x() + 90, c.y() + 130);
    arch.closeSubpath();
    QRadialGradient glow(c + QPointF(0, -10), 150);
    glow.setColorAt(0, QColor(0xA0, 0xF0, 0xFF));
    glow.setColorAt(0.5, QColor(0x50, 0x80, 0xE0));
    glow.setColorAt(1, QColor(0x2A, 0x1A, 0x6A));
    p.setPen(QPen(kGold, 10));
    p.setBrush(glow);
    p.drawPath(arch);
    for (int i = 0; i < 3; ++i) {
        p.setPen(QPen(QColor(255, 255, 255, 120 - i * 30), 3));
        p.setBrush(Qt::NoBrush);
        // Three rings of radius 30, 52 and 74, whose alpha drops from 120 to 60 going outward.
        p.drawEllipse(c + QPointF(0, -10), 30.0 + i * 22, 30.0 + i * 22);
    }
    p.fillPath(starPath(c + QPointF(0, -10), 26, 9, 4), QColor(0xFF, 0xF8, 0xE0));
    QFont f(QStringLiteral("DejaVu Serif"));
    f.setBold(true);
    f.setPixelSize(40);
    f.setLetterSpacing(QFont::AbsoluteSpacing, 6);
    drawOutlinedText(p, QRectF(20, kCardH - 112, kCardW - 40, 56), QStringLiteral("ORVANTA"), f, kGold,
                     QColor(0x12, 0x0C, 0x2A), 2);
    p.end();
    return img;
}

QImage drawTableBack()
{
    const int w = 1280, h = 800;
    // Opaque RGB32 rather than a canvas: the cloth covers every pixel, so no transparency is
    // needed.
    QImage img(w, h, QImage::Format_RGB32);
    // A deep green cloth with soft mottling and a warm centre.
    for (int y = 0; y < h; ++y) {
        QRgb* line = reinterpret_cast<QRgb*>(img.scanLine(y));
        for (int x = 0; x < w; ++x) {
            // Two octaves of noise, a broad 90 px scale weighted 0.6 and a finer 23 px scale
            // weighted 0.4, so n stays between 0 and 1.
            const double n =
                0.6 * valueNoise(x / 90.0, y / 90.0, 7) + 0.4 * valueNoise(x / 23.0, y / 23.0, 11);
            const double dx = (x - w / 2.0) / (w / 2.0);
            const double dy = (y - h / 2.0) / (h / 2.0);
            // Brightness falls off from the centre: v = 1 there, while at a corner dx = dy = 1
            // gives 1 − 1.1, which is clamped to 0.
            const double v = std::clamp(1.0 - 0.55 * (dx * dx + dy * dy), 0.0, 1.0);
            // At the brightest point, v = 1 and n = 1 give (62, 134, 92); a dark corner with n = 0
            // gives (18, 52, 44).
            const int r = int(18 + 30 * v + 14 * n);
            const int g = int(52 + 60 * v + 22 * n);
            const int b = int(44 + 34 * v + 14 * n);
            line[x] = qRgb(std::min(r, 255), std::min(g, 255), std::min(b, 255));
        }
    }
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0xE8, 0xC3, 0x6A, 50), 6));
    p.setBrush(Qt::NoBrush);
    // A faint gold border inset 60 px and a 220 px circle at the centre, both at low alpha over
    // the cloth.
    p.drawRoundedRect(QRectF(60, 60, w - 120, h - 120), 60, 60);
    p.setPen(QPen(QColor(0xE8, 0xC3, 0x6A, 35), 3));
    p.drawEllipse(QPointF(w / 2.0, h / 2.0), 220, 220);
    p.end();
    return img;
}

QImage drawPortal(int number)
{
    QImage img = canvas(kPortalW, kPortalH);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    static const int hues[] = {185, 275, 38, 350, 120, 215, 305, 60};
    // The hue comes from the table by number and wraps after 8, e.g. portal 9 reuses the first;
    // number must be at least 1, or the index would be negative.
    const int hue = hues[(number - 1) % 8];
    const QColor glow = QColor::fromHsv(hue, 170, 255);
    const QColor deep = QColor::fromHsv(hue, 200, 70);
    const QRectF mat(0, 0, kPortalW, kPortalH);
    // Stone mat.
    QLinearGradient stone(0, 0, 0, kPortalH);
    stone.setColorAt(0, QColor(0x5A, 0x52, 0x4A));
    stone.setColorAt(1, QColor(0x2A, 0x26, 0x22));
    p.setPen(Qt::NoPen);
    p.setBrush(stone);
    p.drawRoundedRect(mat, 40, 40);
    Rng rng(0xB0A7u + number);
    p.setPen(QPen(QColor(0, 0, 0, 60), 2));
    for (int i = 0; i < 24; ++i) {
        const QPointF a(rng.range(0, kPortalW), rng.range(0, kPortalH));
        p.drawLine(a, a + QPointF(rng.range(-40, 40), rng.range(-30, 30)));
    }
    // The swirling gate.
    const QPointF c(kPortalW / 2.0, kPortalH / 2.0 + 10);
    QRadialGradient vortex(c, 300);
    vortex.setColorAt(0, glow.lighter(160));
    vortex.setColorAt(0.45, glow);
    vortex.setColorAt(1, deep);
    QPainterPath gate;
    // The gate fills the mat minus 60 px at the sides and 50 px at top and bottom, with a lighter
    // glow at its centre that fades to the deep shade.
    gate.addRoundedRect(QRectF(60, 50, kPortalW - 120, kPortalH - 100), 200, 200);
    p.setBrush(vortex);
    p.setPen(QPen(QColor(0xE8, 0xC3, 0x6A), 12));
    p.drawPath(gate);
    p.save();
    p.setClipPath(gate);
    for (int k = 0; k < 5; ++k) {
        QPen swirl(QColor(255, 255, 255, 70 - k * 10), 8);
        swirl.setCapStyle(Qt::RoundCap);
        p.setPen(swirl);
        p.setBrush(Qt::NoBrush);
        const qreal r = 60 + k * 55;
        // Five elliptical arcs, growing by 55 px and each 200° long, with start angles offset by k
        // and by the portal number so the swirl differs between portals.
        p.drawArc(QRectF(c.x() - r * 1.4, c.y() - r, r * 2.8, r * 2), (k * 70 + number * 30) * 16, 200 * 16);
    }
    p.restore();
    // Rune marks along the top and bottom edges, and the gate's number in a keystone.
    p.setPen(QPen(QColor(0xE8, 0xC3, 0x6A, 200), 3));
    for (int i = 0; i < 10; ++i) {
        for (const qreal y : {26.0, kPortalH - 26.0}) {
            const QPointF at(55 + i * (kPortalW - 110) / 9.0, y);
            // The shape at each of 10 evenly spaced places depends on its index, the portal number
            // and whether it is in the top or bottom row (y > 100), cycling through circle,
            // diamond, star and two strokes.
            const int kind = (i * 7 + number * 3 + (y > 100 ? 1 : 0)) % 4;
            p.setBrush(Qt::NoBrush);
            if (kind == 0)
                p.drawEllipse(at, 8, 8);
            else if (kind == 1)
                p.drawPath(diamondGemPath(at, 16, 18));
            else if (kind == 2)
                p.fillPath(starPath(at, 10, 4, 4), QColor(0xE8, 0xC3, 0x6A, 200));
            else
                p.drawLine(at + QPointF(-8, 8), at + QPointF(8, -8)),
                    p.drawLine(at + QPointF(-8, -8), at + QPointF(0, 0));
        }
    }
    QPainterPath key;
    // The keystone sits centred at the top, overlapping the gate's frame, and shows the portal
    // number with an outline width of 0.
    key.addRoundedRect(QRectF(c.x() - 36, 22, 72, 56), 12, 12);
    p.setPen(QPen(QColor(0x5A, 0x40, 0x10), 3));
    p.setBrush(QColor(0xE8, 0xC3, 0x6A));
    p.drawPath(key);
    QFont f(QStringLiteral("DejaVu Serif"));
    f.setBold(true);
    f.setPixelSize(40);
    drawOutlinedText(p, QRectF(c.x() - 36, 24, 72, 56), QString::number(number), f, QColor(0x3A, 0x20, 0x08),
                     Qt::white, 0);
    p.end();
    return img;
}

QImage drawFirstPlayerMarker()
{
    QImage img = canvas(128, 128);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    const QPointF c(64, 64);
    // Shifting the gradient centre up and to the left gives the coin a highlight in that corner.
    QRadialGradient gold(c + QPointF(-14, -16), 76);
    gold.setColorAt(0, QColor(0xFF, 0xF4, 0xC0));
    gold.setColorAt(0.6, QColor(0xE6, 0xB0, 0x3A));
    gold.setColorAt(1, QColor(0x8A, 0x5A, 0x10));
    p.setPen(QPen(QColor(0x4A, 0x2A, 0x00), 5));
    p.setBrush(gold);
    p.drawEllipse(c, 58, 58);
    p.setPen(QPen(QColor(0x8A, 0x5A, 0x10), 3));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(c, 47, 47);
    p.setPen(QPen(QColor(0x4A, 0x2A, 0x00), 3));
    p.setBrush(QColor(0xD8, 0x3A, 0x3A));
    // A three-point crown with its points at x 36, 64 and 92, above a "1" drawn with an outline.
    QPainterPath crown;
    crown.moveTo(36, 52);
    crown.lineTo(36, 28);
    crown.lineTo(50, 40);
    crown.lineTo(64, 22);
    crown.lineTo(78, 40);
    crown.lineTo(92, 28);
    crown.lineTo(92, 52);
    crown.closeSubpath();
    p.drawPath(crown);
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setBold(true);
    f.setPixelSize(52);
    drawOutlinedText(p, QRectF(30, 46, 68, 62), QStringLiteral("1"), f, Qt::white, QColor(0x4A, 0x2A, 0x00),
                     4);
    p.end();
    return img;
}

QImage drawAppIcon(int size)
{
    QImage img = canvas(size, size);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    // Drawn in a 512-unit space scaled to the requested size, so every size has the same layout,
    // e.g. 256 scales by 0.5.
    p.scale(size / 512.0, size / 512.0);
    QLinearGradient bg(0, 0, 0, 512);
    bg.setColorAt(0, QColor(0x2A, 0x30, 0x50));
    bg.setColorAt(1, QColor(0x11, 0x14, 0x1D));
    p.setPen(Qt::NoPen);
    p.setBrush(bg);
    p.drawRoundedRect(QRectF(16, 16, 480, 480), 96, 96);
    // The gate.
    QPainterPath arch;
    arch.moveTo(136, 420);
    arch.lineTo(136, 236);
    // The same arch construction as on the character back: the 240 px arc rect, centred at y 236,
    // joins the straight sides and sweeps over the top.
    arch.arcTo(QRectF(136, 116, 240, 240), 180, -180);
    arch.lineTo(376, 420);
    arch.closeSubpath();
    QRadialGradient glow(QPointF(256, 250), 200);
    glow.setColorAt(0, QColor(0xC0, 0xF4, 0xFF));
    glow.setColorAt(0.5, QColor(0x4A, 0x90, 0xE2));
    glow.setColorAt(1, QColor(0x1A, 0x1A, 0x5A));
    p.setPen(QPen(QColor(0xFF, 0xE0, 0xA6), 22));
    p.setBrush(glow);
    p.drawPath(arch);
    drawPearlOrb(p, QPointF(256, 290), 66, QColor(0xF0, 0xEC, 0xFF));
    p.fillPath(starPath(QPointF(256, 160), 26, 9, 4), QColor(0xFF, 0xF4, 0xD8));
    p.setPen(QPen(QColor(0xFF, 0xE0, 0xA6), 14));
    p.drawLine(QPointF(100, 428), QPointF(412, 428));
    p.end();
    return img;
}
