#include "art.h"

#include <QFontMetricsF>
#include <QLinearGradient>
#include <QRadialGradient>
#include <QRegularExpression>
#include <QVariant>
#include <QtMath>

namespace {

// A cost as a row of tokens: a number is a pearl chip, a text is a word, "<>" a diamond.
QVector<QVariant> costTokens(const CardFace& face)
{
    const QString code = face.costCode;
    QVector<QVariant> t;
    static const QRegularExpression seq(QStringLiteral("^seq(\\d+)$"));
    if (auto m = seq.match(code); m.hasMatch()) {
        for (const QChar ch : m.captured(1))
            t << ch.digitValue();
        return t;
    }
    if (code == QLatin1String("seq222Diamond"))
        return {2, 2, 2, QStringLiteral("+"), QStringLiteral("<>")};
    if (code.startsWith(QLatin1String("same"))) {
        const int n = code.mid(4).toInt();
        return {n == 2 ? QStringLiteral("PAIR") : QStringLiteral("%1 ALIKE").arg(n)};
    }
    if (code.startsWith(QLatin1String("straight")))
        return {QStringLiteral("RUN OF %1").arg(code.mid(8).toInt())};
    if (code.startsWith(QLatin1String("sumThree")))
        return {QStringLiteral("3 PEARLS"), QStringLiteral("\u03A3 %1").arg(code.mid(8).toInt())};
    if (code.startsWith(QLatin1String("sumCustom:"))) {
        const QStringList parts = code.split(QLatin1Char(':'));
        return {QStringLiteral("%1 PEARLS").arg(parts.value(1)),
                QStringLiteral("\u03A3 %1").arg(parts.value(2))};
    }
    if (code.startsWith(QLatin1String("sumCards")))
        return {QStringLiteral("ANY"), QStringLiteral("\u03A3 %1").arg(code.mid(8).toInt())};
    if (code == QLatin1String("twoPairs"))
        return {QStringLiteral("TWO PAIRS")};
    if (code == QLatin1String("threeEven"))
        return {QStringLiteral("3 EVEN")};
    if (code == QLatin1String("threeOdd"))
        return {QStringLiteral("3 ODD")};
    if (code == QLatin1String("pairAndPair6"))
        return {QStringLiteral("PAIR +"), 6, 6};
    static const QRegularExpression triple(QStringLiteral("^triple(\\d)or(\\d)$"));
    if (auto m = triple.match(code); m.hasMatch()) {
        const int a = m.captured(1).toInt();
        const int b = m.captured(2).toInt();
        return {QStringLiteral("3\u00D7"), a, QStringLiteral("or"), QStringLiteral("3\u00D7"), b};
    }
    return {code};
}

void drawChip(QPainter& p, QPointF c, qreal r, int value)
{
    drawPearlOrb(p, c, r, pearlColor(value));
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setBold(true);
    f.setPixelSize(int(r * 1.25));
    drawOutlinedText(p, QRectF(c.x() - r, c.y() - r, 2 * r, 2 * r), QString::number(value), f, Qt::white,
                     QColor(0, 0, 0, 200), r * 0.1);
}

void drawCost(QPainter& p, const QRectF& box, const CardFace& face)
{
    const QVector<QVariant> tokens = costTokens(face);
    QFont word(QStringLiteral("DejaVu Sans"));
    word.setBold(true);
    word.setPixelSize(30);
    const QFontMetricsF fm(word);
    qreal r = 24;
    const qreal gap = 8;
    auto widthOf = [&](qreal radius) {
        qreal w = 0;
        for (const QVariant& t : tokens) {
            if (t.typeId() == QMetaType::Int)
                w += 2 * radius;
            else if (t.toString() == QLatin1String("<>"))
                w += 2 * radius;
            else
                w += fm.horizontalAdvance(t.toString()) * radius / 24;
            w += gap;
        }
        return w - gap;
    };
    while (widthOf(r) > box.width() - 16 && r > 12)
        r -= 1;
    word.setPixelSize(int(30 * r / 24));
    const QFontMetricsF wfm(word);
    qreal x = box.center().x() - widthOf(r) / 2;
    const qreal cy = box.center().y();
    for (const QVariant& t : tokens) {
        if (t.typeId() == QMetaType::Int) {
            drawChip(p, QPointF(x + r, cy), r, t.toInt());
            x += 2 * r + gap;
        } else if (t.toString() == QLatin1String("<>")) {
            drawGem(p, QPointF(x + r, cy), 2 * r * 0.95);
            x += 2 * r + gap;
        } else {
            const QString s = t.toString();
            const qreal w = wfm.horizontalAdvance(s);
            p.save();
            p.setFont(word);
            p.setPen(QColor(0x3A, 0x2A, 0x18));
            p.drawText(QRectF(x, cy - r * 1.2, w + 2, r * 2.4), Qt::AlignVCenter | Qt::AlignLeft, s);
            p.restore();
            x += w + gap;
        }
    }
}

// A faint pattern behind the emblem, different for each card.
void drawBackdropPattern(QPainter& p, const QRectF& box, const CardFace& face, QColor base)
{
    Rng rng(hashText(face.path));
    const int kind = int(rng.next() % 5);
    p.save();
    p.setClipRect(box);
    p.setRenderHint(QPainter::Antialiasing);
    QColor line = base.lighter(170);
    line.setAlpha(55);
    const QPointF c = box.center() + QPointF(0, -10);
    switch (kind) {
    case 0: { // rays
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

} // namespace

QImage drawCharacterFace(const CardFace& face)
{
    QImage img(kCardW, kCardH, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);

    const QColor kc = kindColor(face.kind);
    const QColor frameDark = kc.darker(260);
    const QRectF card(0, 0, kCardW, kCardH);

    // Frame: the kind's colour, dark, with a gold rule inside.
    QLinearGradient frame(0, 0, 0, kCardH);
    frame.setColorAt(0, kc.darker(170));
    frame.setColorAt(1, frameDark);
    p.setPen(Qt::NoPen);
    p.setBrush(frame);
    p.drawRoundedRect(card, 26, 26);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(0xE8, 0xC3, 0x6A), 4));
    p.drawRoundedRect(card.adjusted(8, 8, -8, -8), 20, 20);

    // Art window.
    const QRectF art(20, 72, kCardW - 40, 322);
    QPainterPath artClip;
    artClip.addRoundedRect(art, 14, 14);
    p.save();
    p.setClipPath(artClip);
    Rng tint(hashText(face.name) ^ (face.variant * 0x2545F491u));
    const QColor light =
        QColor::fromHsv(kc.hsvHue() < 0 ? 40 : (kc.hsvHue() + int(tint.next() % 30) - 15 + 360) % 360,
                        face.kind == CardKind::none ? 20 : 90 + int(tint.next() % 60), 235);
    // A dwarf's window takes the colour of its bonus pearl, so the seven stand apart.
    // A second print of a figure turns its window's hue, so the two never look alike.
    QColor windowBase = face.number > 0 && face.emblem == Emblem::dwarf ? pearlColor(face.number) : kc;
    if (face.emblem != Emblem::dwarf && face.variant > 0 && face.kind != CardKind::none)
        windowBase = QColor::fromHsv((kc.hsvHue() + 332) % 360, std::max(90, kc.hsvSaturation()), kc.value());
    QRadialGradient bg(art.center() + QPointF(0, -40), art.height() * 0.85);
    bg.setColorAt(0, face.emblem == Emblem::dwarf ? windowBase.lighter(170) : light);
    bg.setColorAt(0.55, windowBase.lighter(115));
    bg.setColorAt(1, windowBase.darker(170));
    p.fillRect(art, bg);
    drawBackdropPattern(p, art, face, windowBase);
    drawEmblem(p, face, art.adjusted(40, 46, -40, -30));
    p.restore();
    p.setPen(QPen(QColor(0xE8, 0xC3, 0x6A), 3));
    p.setBrush(Qt::NoBrush);
    p.drawPath(artClip);

    // Name banner.
    const QRectF banner(20, 18, kCardW - 40, 48);
    QLinearGradient parchment(0, banner.top(), 0, banner.bottom());
    parchment.setColorAt(0, QColor(0xFB, 0xF1, 0xDC));
    parchment.setColorAt(1, QColor(0xE9, 0xD6, 0xB0));
    p.setPen(QPen(QColor(0x5A, 0x40, 0x20), 2));
    p.setBrush(parchment);
    p.drawRoundedRect(banner, 12, 12);
    QFont nameFont(QStringLiteral("DejaVu Serif"));
    nameFont.setBold(true);
    nameFont.setPixelSize(34);
    const QRectF nameRect = banner.adjusted(70, 2, -12, -2);
    nameFont = fittedFont(nameFont, face.name, nameRect, Qt::AlignCenter, 17);
    p.setFont(nameFont);
    p.setPen(QColor(0x2A, 0x1A, 0x0C));
    p.drawText(nameRect, Qt::AlignCenter, face.name);

    // Points: a gold medallion overlapping the banner and the art.
    const QPointF medal(52, 52);
    p.setPen(QPen(QColor(0x5A, 0x3A, 0x0A), 3));
    QRadialGradient gold(medal + QPointF(-8, -10), 44);
    gold.setColorAt(0, QColor(0xFF, 0xF0, 0xB0));
    gold.setColorAt(0.6, QColor(0xE6, 0xB0, 0x3A));
    gold.setColorAt(1, QColor(0x9A, 0x6A, 0x14));
    p.setBrush(gold);
    p.drawPath(starPath(medal, 42, 34, 12));
    QFont big(QStringLiteral("DejaVu Sans"));
    big.setBold(true);
    big.setPixelSize(44);
    drawOutlinedText(p, QRectF(medal.x() - 30, medal.y() - 28, 60, 56), QString::number(face.points), big,
                     Qt::white, QColor(0x4A, 0x28, 0x00), 3.5);

    // Diamonds, top right of the art.
    for (int i = 0; i < face.diamonds; ++i)
        drawGem(p, QPointF(art.right() - 30 - i * 46, art.top() + 32), 42);

    // Kind ribbon with the ability line, at the foot of the art.
    const QString kindLabel = face.kind == CardKind::blue    ? QStringLiteral("BLUE")
                              : face.kind == CardKind::red   ? QStringLiteral("RED")
                              : face.kind == CardKind::score ? QStringLiteral("SCORE")
                                                             : QStringLiteral("NO ABILITY");
    const QString ribbonText =
        face.hint.isEmpty() ? kindLabel : kindLabel + QStringLiteral(" \u00B7 ") + face.hint;
    QFont ribbonFont(QStringLiteral("DejaVu Sans"));
    ribbonFont.setBold(true);
    ribbonFont.setPixelSize(24);
    const QRectF ribbonRect(art.left() + 14, art.bottom() - 42, art.width() - 28, 34);
    ribbonFont = fittedFont(ribbonFont, ribbonText, ribbonRect.adjusted(14, 0, -14, 0), Qt::AlignCenter, 14);
    p.setPen(QPen(kc.darker(250), 2));
    p.setBrush(kc.darker(130));
    p.drawRoundedRect(ribbonRect, 17, 17);
    p.setFont(ribbonFont);
    p.setPen(Qt::white);
    p.drawText(ribbonRect, Qt::AlignCenter, ribbonText);

    // Cost strip.
    const QRectF cost(20, 406, kCardW - 40, 134);
    QLinearGradient costBg(0, cost.top(), 0, cost.bottom());
    costBg.setColorAt(0, QColor(0xF6, 0xEA, 0xD0));
    costBg.setColorAt(1, QColor(0xE2, 0xCC, 0xA0));
    p.setPen(QPen(QColor(0x5A, 0x40, 0x20), 2));
    p.setBrush(costBg);
    p.drawRoundedRect(cost, 14, 14);
    QFont label(QStringLiteral("DejaVu Sans"));
    label.setBold(true);
    label.setPixelSize(18);
    label.setLetterSpacing(QFont::AbsoluteSpacing, 3);
    p.setFont(label);
    p.setPen(QColor(0x7A, 0x5A, 0x30));
    p.drawText(QRectF(cost.left(), cost.top() + 6, cost.width(), 24), Qt::AlignCenter,
               QStringLiteral("COST"));
    drawCost(p, cost.adjusted(8, 34, -8, -8), face);

    p.end();
    return img;
}
