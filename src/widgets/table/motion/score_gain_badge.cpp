#include "widgets/table/motion/score_gain_badge.h"

#include "widgets/kit/animation_driver.h"
#include "widgets/kit/art_cache.h"
#include "widgets/kit/fonts.h"
#include "widgets/kit/painters.h"
#include "widgets/kit/palette.h"

#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>

namespace {

QFont badgeFont()
{
    return appFont(28, 900);
}

double textHeight()
{
    return QFontMetricsF(badgeFont()).height();
}

// Room around the text for its softest shadow.
constexpr double kShadowPad = 14;

// What the badge covers at one pose: the text's box with its shadow room, scaled about its
// centre.
QRectF poseBounds(QPointF centre, const ScoreBadgePose& p)
{
    const QRectF box = scoreBadgeBox(centre, p.rise, textHeight());
    const QPointF c = box.center();
    const double w = (box.width() + 2 * kShadowPad) * p.scale;
    const double h = (box.height() + 2 * kShadowPad) * p.scale;
    return QRectF(c.x() - w / 2, c.y() - h / 2, w, h);
}

// What the whole run covers around a centre at (0, 0), as the badge's bounds say.
QRectF runBounds()
{
    constexpr int kSteps = 200; // lands on the pop's peak (a quarter of the run) and on its end
    QRectF all;
    for (int i = 0; i <= kSteps; ++i)
        all = all.united(SpriteSteps::covered(poseBounds(QPointF(0, 0), scoreBadgePose(double(i) / kSteps))));
    return all;
}

// The shift that brings [low, high] inside [areaLow, areaHigh]; the low side wins when it
// cannot fit.
double shiftInto(double low, double high, double areaLow, double areaHigh)
{
    if (high > areaHigh)
        return std::max(areaHigh - high, areaLow - low);
    if (low < areaLow)
        return areaLow - low;
    return 0;
}

} // namespace

ScoreBadgePose scoreBadgePose(double t)
{
    static const TweenSequence scale{
        {0.3, 1.5, 25, Curves::easeOutBack()}, {1.5, 1.0, 20, Curves::easeOut()}, {1.0, 0.8, 55}};
    static const TweenSequence opacity{{0, 1, 15}, {1, 1, 50}, {1, 0, 35, Curves::easeIn()}};
    static const TweenSequence rise{{0, -80, 1, Curves::easeOut()}};
    return ScoreBadgePose{scale.at(t), std::clamp(opacity.at(t), 0.0, 1.0), rise.at(t)};
}

QRectF scoreBadgeBox(QPointF centre, double rise, double height)
{
    return QRectF(centre.x() - kScoreBadgeWidth / 2, centre.y() - 22 + rise, kScoreBadgeWidth, height);
}

QPointF scoreBadgeCentreInside(QPointF centre, const QRectF& area)
{
    const QRectF run = runBounds().translated(centre);
    return centre + QPointF(shiftInto(run.left(), run.right(), area.left(), area.right()),
                            shiftInto(run.top(), run.bottom(), area.top(), area.bottom()));
}

ScoreGainBadge::ScoreGainBadge(int points, QPointF centre) : m_points(points), m_centre(centre) {}

void ScoreGainBadge::start()
{
    if (layer() != nullptr && !layer()->rect().isEmpty())
        m_centre = scoreBadgeCentreInside(m_centre, QRectF(layer()->rect()));
    Animation run;
    run.duration = AnimationDuration::gameSpeed(kScoreBadgeMs);
    run.onFrame = [this](double t) {
        m_t = t;
        changed();
    };
    run.onEnd = [this] { finish(); };
    AnimationDriver::instance().start(layer(), std::move(run));
}

QRectF ScoreGainBadge::bounds() const
{
    return SpriteSteps::covered(poseBounds(m_centre, pose()));
}

const QPixmap& ScoreGainBadge::sprite(double dpr)
{
    if (!m_sprite.isNull() && m_sprite.devicePixelRatio() == dpr)
        return m_sprite;
    const QString text = QStringLiteral("+%1").arg(m_points);
    const QSizeF size(kScoreBadgeWidth + 2 * kShadowPad, textHeight() + 2 * kShadowPad);
    const QRectF textBox(kShadowPad, kShadowPad, kScoreBadgeWidth, textHeight());
    // One sprite per number, font and pixel ratio, shared by every badge that shows it.
    const ArtKey key{QStringLiteral("score-gain:") + text, (size * dpr).toSize(), dpr,
                     badgeFont().families().join(QLatin1Char(',')) + QLatin1Char('|') + badgeFont().key()};
    m_sprite = ArtCache::shared().get(key, [&] {
        // The text in black as a mask, blurred twice for the two soft shadows.
        QImage mask((size * dpr).toSize(), QImage::Format_ARGB32_Premultiplied);
        mask.setDevicePixelRatio(dpr);
        mask.fill(Qt::transparent);
        {
            QPainter p(&mask);
            p.setFont(badgeFont());
            p.setPen(argb(Palette::textShadow));
            p.drawText(textBox, Qt::AlignCenter, text);
        }
        QImage out((size * dpr).toSize(), QImage::Format_ARGB32_Premultiplied);
        out.setDevicePixelRatio(dpr);
        out.fill(Qt::transparent);
        {
            QPainter p(&out);
            for (const double blur : {6.0, 12.0}) {
                QImage shadow = gaussianBlurred(mask, blur / 2 * dpr);
                shadow.setDevicePixelRatio(dpr);
                p.drawImage(QPointF(0, 0), shadow);
            }
            p.setFont(badgeFont());
            p.setPen(argb(Palette::gold));
            p.drawText(textBox, Qt::AlignCenter, text);
        }
        return out;
    });
    return m_sprite;
}

void ScoreGainBadge::paint(QPainter& painter)
{
    const ScoreBadgePose p = pose();
    if (p.opacity <= 0)
        return;
    painter.setOpacity(painter.opacity() * p.opacity);
    m_steps.draw(painter, poseBounds(m_centre, p), sprite(paintDevicePixelRatio(painter)));
}
