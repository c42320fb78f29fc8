/*
 * Shared drawing helpers for the asset generator: a string hash that seeds the per-card random
 * generators, fixed palettes for pearl values and card kinds, star and gem outline paths, font
 * fitting with outlined text, and two small painted pieces, a faceted gem and a shaded pearl orb.
 * Each painting helper saves the painter's state on entry and restores it on exit, so callers keep
 * their own pen, brush and clip. drawGem builds on diamondGemPath, and drawOutlinedText builds on
 * fittedFont.
 */
#include "art.h"

#include <QFontMetricsF>
#include <QRadialGradient>
#include <QtMath>

// Folds the UTF-8 bytes one at a time, xor then multiply, so equal strings always give equal seeds
// and the art stays the same between runs.
std::uint32_t hashText(const QString& text)
{
    std::uint32_t h = 2166136261u;
    for (const char c : text.toUtf8()) {
        // The byte is widened through uint8_t so characters above 0x7F add 128..255 rather than a
        // sign-extended value.
        h ^= static_cast<std::uint8_t>(c);
        h *= 16777619u;
    }
    return h;
}

QColor pearlColor(int value)
{
    static const QColor hues[8] = {
        QColor(0xD9, 0x3A, 0x3A), // 1 red
        QColor(0xEE, 0x86, 0x22), // 2 orange
        QColor(0xE8, 0xC1, 0x1C), // 3 yellow
        QColor(0x4C, 0xAF, 0x3C), // 4 green
        QColor(0x1F, 0xA8, 0xA0), // 5 teal
        QColor(0x2F, 0x6F, 0xD8), // 6 blue
        QColor(0x7E, 0x4C, 0xD0), // 7 violet
        QColor(0xD8, 0x4C, 0xA6), // 8 rose
    };
    // Values outside 1..8, such as 0 or 9, fall back to a neutral grey instead of indexing past
    // the table.
    if (value < 1 || value > 8)
        return QColor(0x8A, 0x8A, 0x8A);
    return hues[value - 1];
}

QColor kindColor(CardKind kind)
{
    switch (kind) {
    case CardKind::Blue:
        return QColor(0x2E, 0x67, 0xB1);
    case CardKind::Red:
        return QColor(0xB1, 0x3B, 0x2E);
    case CardKind::Score:
        return QColor(0x6B, 0x5A, 0x2E);
    case CardKind::None:
        return QColor(0x7A, 0x7A, 0x7A);
    }
    // Reached only for a value outside the four named kinds.
    return Qt::gray;
}

QPainterPath starPath(QPointF c, qreal outer, qreal inner, int points, qreal rotationDeg)
{
    QPainterPath path;
    // 2 × points vertices alternate between outer tip and inner notch, each 180/points degrees
    // apart. With points = 4 the eight vertices lie 45° apart, and the default rotation of −90
    // puts the first tip straight above the centre, since y grows downwards.
    for (int i = 0; i < points * 2; ++i) {
        const qreal r = (i % 2 == 0) ? outer : inner;
        const qreal a = qDegreesToRadians(rotationDeg + i * 180.0 / points);
        const QPointF pt(c.x() + r * qCos(a), c.y() + r * qSin(a));
        if (i == 0)
            path.moveTo(pt);
        else
            path.lineTo(pt);
    }
    path.closeSubpath();
    return path;
}

QPainterPath diamondGemPath(QPointF c, qreal w, qreal h)
{
    QPainterPath path;
    // A five-sided gem: the girdle corners sit 18% of the height above the centre, the flat top
    // spans 0.56 of the width, and the point is at the bottom centre.
    path.moveTo(c.x() - w / 2, c.y() - h * 0.18);
    path.lineTo(c.x() - w * 0.28, c.y() - h / 2);
    path.lineTo(c.x() + w * 0.28, c.y() - h / 2);
    path.lineTo(c.x() + w / 2, c.y() - h * 0.18);
    path.lineTo(c.x(), c.y() + h / 2);
    path.closeSubpath();
    return path;
}

QFont fittedFont(QFont font, const QString& text, const QRectF& rect, int flags, qreal minPixelSize)
{
    // A font set by point size reports pixelSize() as −1, so the search then starts from 20 px.
    qreal size = font.pixelSize() > 0 ? font.pixelSize() : 20;
    // Shrinks one pixel at a time. If nothing above minPixelSize fits, the loop ends at
    // minPixelSize and that size is used even though the text overflows: for 32 px with a minimum
    // of 17, sizes 32 down to 18 are measured and 17 is taken unmeasured.
    while (size > minPixelSize) {
        font.setPixelSize(int(size));
        const QRectF need = QFontMetricsF(font).boundingRect(rect, flags, text);
        if (need.width() <= rect.width() && need.height() <= rect.height())
            break;
        size -= 1;
    }
    font.setPixelSize(int(size));
    return font;
}

void drawOutlinedText(QPainter& p, const QRectF& rect, const QString& text, QFont font, QColor fill,
                      QColor outline, qreal outlineWidth, int flags)
{
    // The size is chosen with word wrapping allowed, to match the multi-line layout built below; 8
    // px is the smallest size accepted.
    font = fittedFont(font, text, rect, flags | Qt::TextWordWrap, 8);
    p.save();
    p.setFont(font);
    // A path keeps the outline even around every glyph; lay the lines out with the metrics.
    const QFontMetricsF fm(font);
    QStringList lines;
    {
        // Splits only on spaces, so a single word wider than the rect stays on its own line; the
        // first word of a line never triggers a break.
        const QStringList words = text.split(QLatin1Char(' '));
        QString line;
        for (const QString& w : words) {
            const QString trial = line.isEmpty() ? w : line + QLatin1Char(' ') + w;
            if (!line.isEmpty() && fm.horizontalAdvance(trial) > rect.width()) {
                lines << line;
                line = w;
            } else {
                line = trial;
            }
        }
        lines << line;
    }
    // Lines sit at 95% of the font height, and the block is centred vertically on the rect, with y
    // starting at the first baseline.
    const qreal lineH = fm.height() * 0.95;
    const qreal total = lineH * lines.size();
    qreal y = rect.center().y() - total / 2 + fm.ascent();
    QPainterPath path;
    for (const QString& line : lines) {
        const qreal w = fm.horizontalAdvance(line);
        qreal x = rect.center().x() - w / 2;
        if (flags & Qt::AlignLeft)
            x = rect.left();
        else if (flags & Qt::AlignRight)
            x = rect.right() - w;
        path.addText(QPointF(x, y), font, line);
        y += lineH;
    }
    p.setRenderHint(QPainter::Antialiasing);
    if (outlineWidth > 0) {
        // The stroke is centred on the glyph edge and the fill drawn afterwards covers its inner
        // half, so doubling the width leaves an outline of outlineWidth outside each glyph.
        QPen pen(outline, outlineWidth * 2);
        pen.setJoinStyle(Qt::RoundJoin);
        p.strokePath(path, pen);
    }
    p.fillPath(path, fill);
    p.restore();
}

void drawGem(QPainter& p, QPointF c, qreal size)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    const QPainterPath gem = diamondGemPath(c, size, size * 0.9);
    QLinearGradient g(c.x() - size / 2, c.y() - size / 2, c.x() + size / 2, c.y() + size / 2);
    g.setColorAt(0, QColor(0xB8, 0xEC, 0xFF));
    g.setColorAt(0.5, QColor(0x4A, 0x90, 0xE2));
    g.setColorAt(1, QColor(0x1B, 0x3F, 0x8F));
    p.fillPath(gem, g);
    p.setPen(QPen(QColor(0x0E, 0x22, 0x4A), std::max<qreal>(1.5, size * 0.06)));
    p.setBrush(Qt::NoBrush);
    p.drawPath(gem);
    // Facets.
    p.setPen(QPen(QColor(255, 255, 255, 150), std::max<qreal>(1, size * 0.03)));
    // These facet lines reuse the path's geometry. The gem's height is size × 0.9, so the girdle
    // lies 0.9 × 0.18 of size above the centre and the lower point 0.45 × size below it.
    p.drawLine(QPointF(c.x() - size / 2, c.y() - size * 0.9 * 0.18),
               QPointF(c.x() + size / 2, c.y() - size * 0.9 * 0.18));
    p.drawLine(QPointF(c.x() - size * 0.14, c.y() - size * 0.9 * 0.18), QPointF(c.x(), c.y() + size * 0.45));
    p.drawLine(QPointF(c.x() + size * 0.14, c.y() - size * 0.9 * 0.18), QPointF(c.x(), c.y() + size * 0.45));
    p.restore();
}

void drawPearlOrb(QPainter& p, QPointF c, qreal r, QColor hue)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    // The gradient's focus is offset up and to the left, so the lit side is at the top left; its
    // radius of 1.35 r lets the darkest stop fall beyond the rim.
    QRadialGradient g(c + QPointF(-r * 0.35, -r * 0.4), r * 1.35);
    g.setColorAt(0, hue.lighter(190));
    g.setColorAt(0.35, hue.lighter(120));
    g.setColorAt(0.8, hue.darker(140));
    g.setColorAt(1, hue.darker(220));
    p.setPen(QPen(hue.darker(260), std::max<qreal>(1.2, r * 0.06)));
    p.setBrush(g);
    p.drawEllipse(c, r, r);
    // Sheen.
    QRadialGradient s(c + QPointF(-r * 0.38, -r * 0.42), r * 0.45);
    s.setColorAt(0, QColor(255, 255, 255, 210));
    s.setColorAt(1, QColor(255, 255, 255, 0));
    p.setPen(Qt::NoPen);
    p.setBrush(s);
    p.drawEllipse(c + QPointF(-r * 0.38, -r * 0.42), r * 0.45, r * 0.45);
    p.restore();
}
