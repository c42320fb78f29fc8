/*
 * Computes where each part of a character face goes, and turns a face's cost code into the row of
 * tokens drawn in its cost strip. characterFaceLayout places the fixed strips from the constants
 * below, then adds the boxes that depend on the face: one per diamond and one per cost token.
 * costTokens is called both here, to measure the row, and by the face painter, to draw it, so the
 * two lists line up by index.
 */
#include "card_face_layout.h"

#include "art.h"

#include <QFont>
#include <QFontMetricsF>
#include <QRegularExpression>

#include <algorithm>

namespace {

// The face from the top: cost strip, name banner, figure window (the ability ribbon over
// its foot), rewards strip; 20 of frame at the sides.
constexpr qreal kSide = 20;
// Vertical bands on the 560 px card: cost 14..92, name 98..142, window 148..470, ability ribbon
// 382..450 over the window's foot, rewards 478..550.
constexpr qreal kCostTop = 14, kCostHeight = 78;
constexpr qreal kNameTop = 98, kNameHeight = 44;
constexpr qreal kArtTop = 148, kArtHeight = 322;
constexpr qreal kAbilityTop = 382, kAbilityHeight = 68, kAbilityInset = 14;
constexpr qreal kRewardsTop = 478, kRewardsHeight = 72;
constexpr qreal kPointsRadius = 34;
constexpr qreal kDiamondSize = 38, kDiamondGap = 8;
constexpr qreal kChipRadius = 28, kChipMinRadius = 12, kTokenGap = 8;

} // namespace

QList<QVariant> costTokens(const CardFace& face)
{
    const QString code = face.costCode;
    QList<QVariant> t;
    static const QRegularExpression seq(QStringLiteral("^seq(\\d+)$"));
    // A code with only digits after seq gives one chip per digit, so seq45678 becomes 4, 5, 6, 7,
    // 8. seq222Diamond fails this pattern and is handled next.
    if (auto m = seq.match(code); m.hasMatch()) {
        for (const QChar ch : m.captured(1))
            t << ch.digitValue();
        return t;
    }
    if (code == QLatin1String("seq222Diamond"))
        return {2, 2, 2, QStringLiteral("+"), QStringLiteral("<>")};
    if (code.startsWith(QLatin1String("same"))) {
        // The number follows the four-letter prefix, so same2 reads PAIR and same5 reads 5 ALIKE;
        // a non-numeric tail gives 0.
        const int n = code.mid(4).toInt();
        return {n == 2 ? QStringLiteral("PAIR") : QStringLiteral("%1 ALIKE").arg(n)};
    }
    if (code.startsWith(QLatin1String("straight")))
        return {QStringLiteral("RUN OF %1").arg(code.mid(8).toInt())};
    if (code.startsWith(QLatin1String("sumThree")))
        return {QStringLiteral("3 PEARLS"), QStringLiteral("\u03A3 %1").arg(code.mid(8).toInt())};
    // sumCustom:3:9 splits on colons into 3 PEARLS and Σ 9; a missing part gives an empty string.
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
    // An unrecognised code is shown as a single word, the code itself.
    return {code};
}

CardFaceLayout characterFaceLayout(const CardFace& face)
{
    CardFaceLayout l;
    const qreal inner = kCardW - 2 * kSide;
    l.card = QRectF(0, 0, kCardW, kCardH);
    l.cost = QRectF(kSide, kCostTop, inner, kCostHeight);
    l.name = QRectF(kSide, kNameTop, inner, kNameHeight);
    l.art = QRectF(kSide, kArtTop, inner, kArtHeight);
    l.ability = QRectF(kSide + kAbilityInset, kAbilityTop, inner - 2 * kAbilityInset, kAbilityHeight);
    // The emblem is inset 40 px at the sides and ends 26 px above the ribbon, giving 240 × 208
    // starting at (60, 162).
    l.emblem =
        QRectF(l.art.left() + 40, l.art.top() + 14, l.art.width() - 80, l.ability.top() - l.art.top() - 26);
    l.rewards = QRectF(kSide, kRewardsTop, inner, kRewardsHeight);
    const QPointF medal = l.rewards.center();
    l.points =
        QRectF(medal.x() - kPointsRadius, medal.y() - kPointsRadius, 2 * kPointsRadius, 2 * kPointsRadius);
    // The diamonds stand left of the medallion: in an overlapping row of activated cards the
    // right part of a card lies under its neighbour.
    for (int i = 0; i < face.diamonds; ++i) {
        // Diamonds step leftwards from 12 px left of the medallion, 46 px apart. With the
        // medallion spanning x 146..214, the first diamond covers 96..134 and the second 50..88.
        const qreal right = l.points.left() - 12 - i * (kDiamondSize + kDiamondGap);
        l.diamonds << QRectF(right - kDiamondSize, medal.y() - kDiamondSize / 2, kDiamondSize, kDiamondSize);
    }

    // Cost tokens: the largest chips that let the row fit the strip, centred.
    const QList<QVariant> tokens = costTokens(face);
    QFont word(QStringLiteral("DejaVu Sans"));
    word.setBold(true);
    word.setPixelSize(30);
    const QFontMetricsF fm(word);
    // Chips and the gem take 2 r. A word takes its width at 30 px scaled by r/24, matching
    // costWordPixelSize below.
    auto tokenWidth = [&](const QVariant& t, qreal r) {
        if (t.typeId() == QMetaType::Int || t.toString() == QLatin1String("<>"))
            return 2 * r;
        return fm.horizontalAdvance(t.toString()) * r / 24;
    };
    auto rowWidth = [&](qreal r) {
        qreal w = 0;
        for (const QVariant& t : tokens)
            w += tokenWidth(t, r) + kTokenGap;
        return w - kTokenGap;
    };
    qreal r = kChipRadius;
    // The row must fit the strip less 16 px at each side, which is 288 px. r shrinks one pixel at
    // a time but never below 12. Five chips need 10 r + 32, so seq45678 stops at r = 25 (282 px).
    while (rowWidth(r) > l.cost.width() - 32 && r > kChipMinRadius)
        r -= 1;
    qreal x = l.cost.center().x() - rowWidth(r) / 2;
    const qreal cy = l.cost.center().y();
    for (const QVariant& t : tokens) {
        const qreal w = tokenWidth(t, r);
        const bool round = t.typeId() == QMetaType::Int || t.toString() == QLatin1String("<>");
        // Word boxes are 2.4 r tall, but no taller than the strip less 4 px.
        const qreal h = round ? 2 * r : std::min(2.4 * r, l.cost.height() - 4);
        l.costTokens << QRectF(x, cy - h / 2, w, h);
        x += w + kTokenGap;
    }
    l.costWordPixelSize = 30 * r / 24;
    return l;
}
