/*
 * Paints one character card face into a kCardW × kCardH image, placing every part inside the boxes
 * that characterFaceLayout computes for that face. drawCharacterFace works back to front in a
 * fixed order: frame, cost strip and tokens, the clipped figure window with its backdrop pattern
 * and emblem, the window border, the name banner, the ability ribbon over the window's foot, and
 * the rewards strip with the points medallion and diamonds. drawCost reads the same costTokens
 * list the layout measured and matches it index by index to the layout's token boxes. Colours and
 * patterns are seeded from the face's path, name and variant, so a card comes out identical on
 * every run.
 */
#include "art.h"
#include "card_face_layout.h"

#include <QFontMetricsF>
#include <QLinearGradient>
#include <QRadialGradient>
#include <QVariant>
#include <QtMath>

namespace {

// A pearl-coloured orb with its value in white. The font is set to 1.25 × the radius so the digit
// fills the orb, and drawOutlinedText may shrink it further.
void drawChip(QPainter& p, QPointF c, qreal r, int value)
{
    drawPearlOrb(p, c, r, pearlColor(value));
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setBold(true);
    f.setPixelSize(int(r * 1.25));
    drawOutlinedText(p, QRectF(c.x() - r, c.y() - r, 2 * r, 2 * r), QString::number(value), f, Qt::white,
                     QColor(0, 0, 0, 200), r * 0.1);
}

QFont costWordFont(qreal pixelSize)
{
    QFont word(QStringLiteral("DejaVu Sans"));
    word.setBold(true);
    word.setPixelSize(int(pixelSize));
    return word;
}

void drawCost(QPainter& p, const CardFaceLayout& layout, const CardFace& face)
{
    // The tokens are recomputed here and paired by index with the boxes characterFaceLayout
    // measured from the same list; the loop stops at the shorter of the two.
    const QList<QVariant> tokens = costTokens(face);
    for (qsizetype i = 0; i < tokens.size() && i < layout.costTokens.size(); ++i) {
        const QVariant& t = tokens[i];
        const QRectF box = layout.costTokens[i];
        // An int token becomes a chip whose radius is half its box's height; the layout makes chip
        // boxes 2 r square.
        if (t.typeId() == QMetaType::Int) {
            drawChip(p, box.center(), box.height() / 2, t.toInt());
        } else if (t.toString() == QLatin1String("<>")) {
            drawGem(p, box.center(), box.width() * 0.95);
        } else {
            p.save();
            p.setFont(costWordFont(layout.costWordPixelSize));
            p.setPen(QColor(0x3A, 0x2A, 0x18));
            // Words are left-aligned in their measured box, which gains two extra pixels at the
            // right. The pixel size comes from the layout, so the word matches the width it was
            // given.
            p.drawText(box.adjusted(0, 0, 2, 0), Qt::AlignVCenter | Qt::AlignLeft, t.toString());
            p.restore();
        }
    }
}

// A faint pattern behind the emblem, different for each card.
void drawBackdropPattern(QPainter& p, const QRectF& box, const CardFace& face, QColor base)
{
    // Seeding from the path gives each scanned card its own pattern, and the same one on every
    // run. The first draw picks one of five styles, with 4 landing in the default case.
    Rng rng(hashText(face.path));
    const int kind = int(rng.next() % 5);
    p.save();
    p.setClipRect(box);
    p.setRenderHint(QPainter::Antialiasing);
    QColor line = base.lighter(170);
    line.setAlpha(55);
    // The pattern's centre sits 10 px above the box centre.
    const QPointF c = box.center() + QPointF(0, -10);
    switch (kind) {
    case 0: { // rays
        // n is between 14 and 23, and only every other wedge is filled, which leaves gaps between
        // the rays: with n = 15 the wedges start at i = 0, 2, …, 14, giving eight. The 600 px
        // reach runs past the box edges, and the clip trims it.
        const int n = 14 + int(rng.next() % 10);
        const qreal turn = rng.range(0, 360);
        for (int i = 0; i < n; i += 2) {
            QPainterPath ray;
            ray.moveTo(c);
            const qreal a0 = qDegreesToRadians(turn + i * 360.0 / n);
            const qreal a1 = qDegreesToRadians(turn + (i + 1) * 360.0 / n);
            ray.lineTo(c + QPointF(qCos(a0), qSin(a0)) * 600);
            ray.lineTo(c + QPointF(qCos(a1), qSin(a1)) * 600);
            ray.closeSubpath();
            p.fillPath(ray, line);
        }
        break;
    }
    case 1: { // rings
        p.setPen(QPen(line, 6));
        p.setBrush(Qt::NoBrush);
        // Ring radii start between 30 and 50 and grow by 34 until they reach 420.
        for (qreal r = 30 + rng.range(0, 20); r < 420; r += 34)
            p.drawEllipse(c, r, r);
        break;
    }
    case 2: { // dots
        p.setPen(Qt::NoPen);
        p.setBrush(line);
        for (int i = 0; i < 70; ++i)
            p.drawEllipse(QPointF(rng.range(box.left(), box.right()), rng.range(box.top(), box.bottom())),
                          rng.range(3, 10), rng.range(3, 10) * 0 + 0 + 6);
        break;
    }
    case 3: { // diagonal bands
        p.setPen(QPen(line, 14));
        const qreal step = 46;
        const bool flip = rng.next() & 1;
        // Each band runs from the top edge to the bottom edge, shifted sideways by the box height,
        // so it slants at 45°. t starts a full height left of the box and runs a height past its
        // right, so the bands cover the whole box in either direction.
        for (qreal t = -box.height(); t < box.width() + box.height(); t += step) {
            if (flip)
                p.drawLine(QPointF(box.left() + t, box.top()),
                           QPointF(box.left() + t - box.height(), box.bottom()));
            else
                p.drawLine(QPointF(box.left() + t - box.height(), box.top()),
                           QPointF(box.left() + t, box.bottom()));
        }
        break;
    }
    default: { // small stars
        // Twenty-six scattered stars, each with 4 or 5 points, with radii and rotation drawn from
        // the generator.
        for (int i = 0; i < 26; ++i) {
            const QPointF at(rng.range(box.left(), box.right()), rng.range(box.top(), box.bottom()));
            p.fillPath(
                starPath(at, rng.range(6, 13), rng.range(2.5, 5), 4 + int(rng.next() % 2), rng.range(0, 90)),
                line);
        }
        break;
    }
    }
    p.restore();
}

QPainterPath boltPath(const QRectF& box)
{
    QPainterPath bolt;
    const qreal w = box.width(), h = box.height();
    const QPointF o = box.topLeft();
    // The bolt's six corners are fractions of the box, so it scales with whatever box drawKindSign
    // passes.
    bolt.moveTo(o + QPointF(0.62 * w, 0));
    bolt.lineTo(o + QPointF(0.12 * w, 0.58 * h));
    bolt.lineTo(o + QPointF(0.46 * w, 0.58 * h));
    bolt.lineTo(o + QPointF(0.34 * w, h));
    bolt.lineTo(o + QPointF(0.88 * w, 0.4 * h));
    bolt.lineTo(o + QPointF(0.54 * w, 0.4 * h));
    bolt.closeSubpath();
    return bolt;
}

// The kind's sign at the ribbon's left: a sparkle for a lasting ability, a bolt for a
// one-time one, a star for a card that only scores.
void drawKindSign(QPainter& p, const QRectF& box, CardKind kind)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 0, 70));
    p.drawEllipse(box);
    const QPointF c = box.center();
    const qreal r = box.width() / 2;
    QPainterPath sign;
    // Blue gets a slim four-point sparkle, Red the bolt, and any other kind, Score or None, a
    // five-point star.
    if (kind == CardKind::Blue)
        sign = starPath(c, r * 0.78, r * 0.22, 4, -90);
    else if (kind == CardKind::Red)
        sign = boltPath(QRectF(c.x() - r * 0.5, c.y() - r * 0.72, r, r * 1.44));
    else
        sign = starPath(c, r * 0.72, r * 0.3, 5, -90);
    p.setPen(QPen(QColor(0x3A, 0x22, 0x08), 2));
    p.setBrush(QColor(0xFF, 0xD8, 0x6A));
    p.drawPath(sign);
    p.restore();
}

void drawParchmentStrip(QPainter& p, const QRectF& box)
{
    QLinearGradient bg(0, box.top(), 0, box.bottom());
    bg.setColorAt(0, QColor(0xF6, 0xEA, 0xD0));
    bg.setColorAt(1, QColor(0xE2, 0xCC, 0xA0));
    p.save();
    p.setPen(QPen(QColor(0x5A, 0x40, 0x20), 2));
    p.setBrush(bg);
    p.drawRoundedRect(box, 14, 14);
    p.restore();
}

} // namespace

QImage drawCharacterFace(const CardFace& face)
{
    QImage img(kCardW, kCardH, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);

    // Every box below comes from the layout, so each part is drawn where the layout reports it.
    const CardFaceLayout layout = characterFaceLayout(face);
    const QColor kc = kindColor(face.kind);
    const QColor frameDark = kc.darker(260);
    const QRectF card = layout.card;

    // Frame: the kind's colour, dark, with a gold rule inside.
    QLinearGradient frame(0, 0, 0, kCardH);
    frame.setColorAt(0, kc.darker(170));
    frame.setColorAt(1, frameDark);
    p.setPen(Qt::NoPen);
    p.setBrush(frame);
    p.drawRoundedRect(card, 26, 26);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(0xE8, 0xC3, 0x6A), 4));
    // The gold rule runs 8 px inside the outer edge, with a slightly smaller corner radius to
    // follow the outer curve.
    p.drawRoundedRect(card.adjusted(8, 8, -8, -8), 20, 20);

    // Cost strip at the top: what a player looks for first when choosing a card.
    drawParchmentStrip(p, layout.cost);
    drawCost(p, layout, face);

    // Art window.
    const QRectF art = layout.art;
    QPainterPath artClip;
    artClip.addRoundedRect(art, 14, 14);
    // The save keeps the rounded clip on the window only until the restore below, so the border
    // drawn afterwards is not clipped.
    p.save();
    p.setClipPath(artClip);
    // Seeded by name and variant, so two prints of one figure get different tints.
    Rng tint(hashText(face.name) ^ (face.variant * 0x2545F491u));
    // A grey kind colour has no hue and reports −1, in which case the hue 40 is used. Otherwise
    // the hue is jittered by −15..+14 degrees and wrapped with +360. Saturation is 20 for None and
    // 90..149 otherwise, always at value 235.
    const QColor light =
        QColor::fromHsv(kc.hsvHue() < 0 ? 40 : (kc.hsvHue() + int(tint.next() % 30) - 15 + 360) % 360,
                        face.kind == CardKind::None ? 20 : 90 + int(tint.next() % 60), 235);
    // A dwarf's window takes the colour of its bonus pearl, so the seven stand apart.
    // A second print of a figure turns its window's hue, so the two never look alike.
    QColor windowBase = face.number > 0 && face.emblem == Emblem::Dwarf ? pearlColor(face.number) : kc;
    if (face.emblem != Emblem::Dwarf && face.variant > 0 && face.kind != CardKind::None)
        windowBase = QColor::fromHsv((kc.hsvHue() + 332) % 360, std::max(90, kc.hsvSaturation()), kc.value());
    QRadialGradient bg(layout.emblem.center(), art.height() * 0.85);
    // A dwarf's centre is a lighter shade of its pearl colour rather than the jittered tint.
    bg.setColorAt(0, face.emblem == Emblem::Dwarf ? windowBase.lighter(170) : light);
    bg.setColorAt(0.55, windowBase.lighter(115));
    bg.setColorAt(1, windowBase.darker(170));
    p.fillRect(art, bg);
    // Both are drawn after the gradient fill and before the restore, so they sit over the
    // background, and the emblem stays within the rounded window.
    drawBackdropPattern(p, art, face, windowBase);
    drawEmblem(p, face, layout.emblem);
    p.restore();
    p.setPen(QPen(QColor(0xE8, 0xC3, 0x6A), 3));
    p.setBrush(Qt::NoBrush);
    p.drawPath(artClip);

    // Name banner between the cost and the figure.
    const QRectF banner = layout.name;
    QLinearGradient parchment(0, banner.top(), 0, banner.bottom());
    parchment.setColorAt(0, QColor(0xFB, 0xF1, 0xDC));
    parchment.setColorAt(1, QColor(0xE9, 0xD6, 0xB0));
    p.setPen(QPen(QColor(0x5A, 0x40, 0x20), 2));
    p.setBrush(parchment);
    p.drawRoundedRect(banner, 12, 12);
    QFont nameFont(QStringLiteral("DejaVu Serif"));
    nameFont.setBold(true);
    nameFont.setPixelSize(32);
    const QRectF nameRect = banner.adjusted(14, 2, -14, -2);
    // The name starts at 32 px and shrinks to no less than 17 px; at that size a long name may
    // still overflow the banner.
    nameFont = fittedFont(nameFont, face.name, nameRect, Qt::AlignCenter, 17);
    p.setFont(nameFont);
    p.setPen(QColor(0x2A, 0x1A, 0x0C));
    p.drawText(nameRect, Qt::AlignCenter, face.name);

    // Ability ribbon in the lower middle: the kind's sign, the kind, and the ability line.
    const QString kindLabel = face.kind == CardKind::Blue    ? QStringLiteral("BLUE")
                              : face.kind == CardKind::Red   ? QStringLiteral("RED")
                              : face.kind == CardKind::Score ? QStringLiteral("SCORE")
                                                             : QStringLiteral("NO ABILITY");
    // The ribbon is drawn after the window, so it lies over the window's foot.
    const QRectF ribbon = layout.ability;
    p.setPen(QPen(kc.darker(250), 2));
    p.setBrush(kc.darker(135));
    p.drawRoundedRect(ribbon, 18, 18);
    const QRectF sign(ribbon.left() + 8, ribbon.center().y() - 24, 48, 48);
    drawKindSign(p, sign, face.kind);
    const QRectF textBox = ribbon.adjusted(sign.width() + 14, 4, -14, -4);
    QFont kindFont(QStringLiteral("DejaVu Sans"));
    kindFont.setBold(true);
    // Without a hint, the kind word alone fills the ribbon at up to 26 px. With a hint, the kind
    // word shrinks to a 17 px heading at lower opacity above it.
    kindFont.setPixelSize(face.hint.isEmpty() ? 26 : 17);
    kindFont.setLetterSpacing(QFont::AbsoluteSpacing, 2);
    p.setPen(QColor(255, 255, 255, face.hint.isEmpty() ? 255 : 200));
    if (face.hint.isEmpty()) {
        p.setFont(fittedFont(kindFont, kindLabel, textBox, Qt::AlignCenter, 12));
        p.drawText(textBox, Qt::AlignCenter, kindLabel);
    } else {
        const QRectF kindRect(textBox.left(), textBox.top(), textBox.width(), 20);
        p.setFont(kindFont);
        p.drawText(kindRect, Qt::AlignCenter, kindLabel);
        QFont hintFont(QStringLiteral("DejaVu Sans"));
        hintFont.setBold(true);
        hintFont.setPixelSize(28);
        // The hint takes the rest of the text box below the 20 px heading row, starting at 28 px
        // and shrinking to 13 px.
        const QRectF hintRect(textBox.left(), kindRect.bottom(), textBox.width(),
                              textBox.bottom() - kindRect.bottom());
        p.setFont(fittedFont(hintFont, face.hint, hintRect, Qt::AlignCenter, 13));
        p.setPen(Qt::white);
        p.drawText(hintRect, Qt::AlignCenter, face.hint);
    }

    // Rewards at the foot: the points medallion in the middle, the diamonds beside it.
    drawParchmentStrip(p, layout.rewards);
    const QPointF medal = layout.points.center();
    const qreal r = layout.points.width() / 2;
    p.setPen(QPen(QColor(0x5A, 0x3A, 0x0A), 3));
    QRadialGradient gold(medal + QPointF(-r * 0.2, -r * 0.25), r * 1.05);
    gold.setColorAt(0, QColor(0xFF, 0xF0, 0xB0));
    gold.setColorAt(0.6, QColor(0xE6, 0xB0, 0x3A));
    gold.setColorAt(1, QColor(0x9A, 0x6A, 0x14));
    p.setBrush(gold);
    // Twelve points with an inner radius of 0.82 r give a scalloped medallion rather than a sharp
    // star.
    p.drawPath(starPath(medal, r, r * 0.82, 12));
    QFont big(QStringLiteral("DejaVu Sans"));
    big.setBold(true);
    big.setPixelSize(int(r * 1.1));
    // The number is fitted into the medallion, inset by a quarter of its radius on each side.
    drawOutlinedText(p, layout.points.adjusted(r * 0.25, r * 0.25, -r * 0.25, -r * 0.25),
                     QString::number(face.points), big, Qt::white, QColor(0x4A, 0x28, 0x00), 3);
    for (const QRectF& gem : layout.diamonds)
        drawGem(p, gem.center(), gem.width());

    // Painting is ended before the image is returned, so every stroke is in it.
    p.end();
    return img;
}
