#include "widgets/table/motion/flying_card.h"

#include "services/assets/asset_service.h"
#include "widgets/kit/animation_driver.h"
#include "widgets/kit/art_cache.h"
#include "widgets/kit/character_image.h"
#include "widgets/kit/painters.h"
#include "widgets/kit/palette.h"
#include "widgets/kit/secure_asset_image.h"

#include <QHash>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <functional>
#include <numbers>

namespace {

QRectF lerp(const QRectF& a, const QRectF& b, double t)
{
    return QRectF(a.x() + (b.x() - a.x()) * t, a.y() + (b.y() - a.y()) * t,
                  a.width() + (b.width() - a.width()) * t, a.height() + (b.height() - a.height()) * t);
}

QRectF scaledAbout(const QRectF& r, double s)
{
    const QPointF c = r.center();
    return QRectF(c.x() - r.width() * s / 2, c.y() - r.height() * s / 2, r.width() * s, r.height() * s);
}

// The shadow of each look, for a card of width `width` when it is drawn at `drawnWidth`.
BoxShadow shadowFor(bool showcase, double width, double drawnWidth)
{
    const double k = drawnWidth > 0 ? width / drawnWidth : 1.0;
    if (showcase)
        return BoxShadow{argb(Palette::liftedCardShadow), QPointF(0, 12 * k), 24 * k, 0};
    return BoxShadow{argb(Palette::flyingCardShadow), QPointF(0, 10 * k), 18 * k, 0};
}

double shadowPad(const BoxShadow& s)
{
    return std::ceil(s.blurRadius * 1.5 + std::abs(s.offset.y()) + 2);
}

// The sprites of the flights in the air: flights of one card at one size share a drawing,
// and a drawing no flight holds any more is let go when a flight ends. Kept in the painters'
// shared cache instead, every card that ever flew stayed there at flight size until the cache
// was full, the largest part of a game's memory.
QHash<ArtKey, QPixmap>& liveSprites()
{
    static QHash<ArtKey, QPixmap> sprites;
    return sprites;
}

void dropUnheldSprites()
{
    QHash<ArtKey, QPixmap>& sprites = liveSprites();
    for (auto it = sprites.begin(); it != sprites.end();)
        it = it.value().isDetached() ? sprites.erase(it) : std::next(it);
}

QPixmap liveSprite(const ArtKey& key, const std::function<QPixmap()>& make)
{
    dropUnheldSprites();
    QHash<ArtKey, QPixmap>& sprites = liveSprites();
    if (const auto it = sprites.constFind(key); it != sprites.cend())
        return it.value();
    QPixmap made = make();
    sprites.insert(key, made);
    return made;
}

} // namespace

QRectF fitAspect(const QRectF& box, double aspect)
{
    if (box.isEmpty() || aspect <= 0)
        return box;
    double w = box.width();
    double h = w / aspect;
    if (h > box.height()) {
        h = box.height();
        w = h * aspect;
    }
    return QRectF(box.center().x() - w / 2, box.center().y() - h / 2, w, h);
}

QRectF FlyingCardPose::cardRect(double aspect) const
{
    return fitAspect(scaledAbout(box, scale), aspect);
}

FlyingCardPose showcasePose(const FlyingCardSetup& setup, double k)
{
    const double s = 1 + (setup.showcaseScale - 1) * k;
    const QRectF& from = setup.from;
    const double w = from.width() * s;
    const double h = from.height() * s;
    FlyingCardPose pose;
    pose.box = QRectF(from.center().x() - w / 2, from.center().y() - h / 2 - setup.showcaseLift * k, w, h);
    pose.showcase = true;
    return pose;
}

QRectF showcaseEndRect(const FlyingCardSetup& setup)
{
    const QRectF& from = setup.from;
    const double w = from.width() * setup.showcaseScale;
    const double h = from.height() * setup.showcaseScale;
    return QRectF(from.center().x() - w / 2, from.center().y() - setup.showcaseLift - h / 2, w, h);
}

FlyingCardPose flightPose(const FlyingCardSetup& setup, const QRectF& source, double t)
{
    const double arc = std::sin(std::numbers::pi * t);
    FlyingCardPose pose;
    pose.box = lerp(source, setup.to, t).translated(0, -kFlightArcHeight * arc);
    pose.scale = 1 + kFlightPulse * arc;
    pose.opacity = std::clamp(1 - kFlightFade * t, 0.0, 1.0);
    pose.angle = setup.flipFromBack ? (1 - t) * std::numbers::pi : 0.0;
    pose.face = !setup.flipFromBack || t > 0.5;
    return pose;
}

QTransform flipTransform(QPointF centre, double angle)
{
    if (angle == 0.0)
        return QTransform();
    // A turn about the vertical axis seen in perspective: x shrinks with the cosine, and the
    // side that comes forward grows (w = 1 - p * sin(angle) * x).
    const QTransform turn(std::cos(angle), 0, -kFlipPerspective * std::sin(angle), 0, 1, 0, 0, 0, 1);
    return QTransform::fromTranslate(-centre.x(), -centre.y()) * turn *
           QTransform::fromTranslate(centre.x(), centre.y());
}

// ---------------------------------------------------------------------------

FlyingCard::FlyingCard(FlyingCardSetup setup)
    : m_setup(std::move(setup)), m_flySource(m_setup.from),
      m_remoteFront(AssetService::isRemoteAsset(m_setup.frontAsset))
{
    const auto widthOf = [this](const QRectF& box) { return fitAspect(box, m_setup.aspect).width(); };
    double widest = std::max(widthOf(m_setup.from), widthOf(m_setup.to));
    if (m_setup.showcaseMs > 0)
        widest = std::max(widest, widthOf(showcaseEndRect(m_setup)) * 1.15);
    m_spriteWidth = std::max(4.0, widest * (1 + kFlightPulse));
}

FlyingCard::~FlyingCard()
{
    for (auto& looks : m_sprites) {
        for (QPixmap& sprite : looks)
            sprite = QPixmap();
    }
    dropUnheldSprites();
}

int FlyingCard::liveSpriteDrawings()
{
    dropUnheldSprites();
    return int(liveSprites().size());
}

void FlyingCard::start()
{
    if (m_setup.showcaseMs <= 0) {
        startFlight();
        return;
    }
    m_phase = Phase::Showcase;
    Animation grow;
    grow.duration = AnimationDuration::plain(m_setup.showcaseMs);
    grow.easing = Curves::easeOutBack();
    grow.onFrame = [this](double k) {
        m_value = k;
        changed();
    };
    grow.onEnd = [this] {
        m_flySource = showcaseEndRect(m_setup);
        if (m_setup.showcaseHoldMs <= 0) {
            startFlight();
            return;
        }
        m_phase = Phase::Holding;
        m_value = 1;
        changed();
        Animation hold;
        hold.duration = AnimationDuration::plain(m_setup.showcaseHoldMs);
        hold.onEnd = [this] { startFlight(); };
        AnimationDriver::instance().start(layer(), std::move(hold));
    };
    AnimationDriver::instance().start(layer(), std::move(grow));
}

void FlyingCard::startFlight()
{
    m_phase = Phase::Flying;
    Animation fly;
    fly.duration = AnimationDuration::plain(m_setup.durationMs);
    fly.easing = Curves::easeInOutCubic();
    fly.onFrame = [this](double t) {
        m_value = t;
        changed();
    };
    fly.onEnd = [this] {
        m_phase = Phase::Finished;
        finish();
    };
    AnimationDriver::instance().start(layer(), std::move(fly));
}

FlyingCardPose FlyingCard::pose() const
{
    switch (m_phase) {
    case Phase::Showcase:
        return showcasePose(m_setup, m_value);
    case Phase::Holding:
        return showcasePose(m_setup, 1.0);
    case Phase::Flying:
    case Phase::Finished:
        break;
    }
    return flightPose(m_setup, m_flySource, m_value);
}

QRectF FlyingCard::spriteRect(const FlyingCardPose& pose) const
{
    const QRectF card = pose.cardRect(m_setup.aspect);
    const double ratio = card.width() / m_spriteWidth;
    const double pad = spritePad(pose.showcase) * ratio;
    return card.adjusted(-pad, -pad, pad, pad);
}

double FlyingCard::spritePad(bool showcase) const
{
    const double drawnWidth = showcase ? fitAspect(m_setup.from, m_setup.aspect).width()
                                       : fitAspect(m_setup.to, m_setup.aspect).width();
    return shadowPad(shadowFor(showcase, m_spriteWidth, drawnWidth));
}

QRectF FlyingCard::bounds() const
{
    const FlyingCardPose p = pose();
    const QRectF card = p.cardRect(m_setup.aspect);
    // The whole sprite, shadow room included, and what a frame may put beside it when it draws
    // the sprite at a size of the ladder on the device's pixel grid.
    const QRectF area = SpriteSteps::covered(spriteRect(p));
    const double angle = p.face ? p.angle : p.angle - std::numbers::pi;
    return flipTransform(card.center(), angle).mapRect(area);
}

QPixmap FlyingCard::renderSprite(bool face, bool showcase, double dpr) const
{
    const double w = m_spriteWidth;
    const double h = w / m_setup.aspect;
    const double drawnWidth = showcase ? fitAspect(m_setup.from, m_setup.aspect).width()
                                       : fitAspect(m_setup.to, m_setup.aspect).width();
    const BoxShadow shadow = shadowFor(showcase, w, drawnWidth);
    const double pad = spritePad(showcase);
    QPixmap pixmap(QSizeF((w + 2 * pad) * dpr, (h + 2 * pad) * dpr).toSize());
    pixmap.setDevicePixelRatio(dpr);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF card(pad, pad, w, h);
    const double radius = kFlightCornerRadius * w / std::max(1.0, drawnWidth);
    paintBoxShadow(painter, card, radius, shadow);
    const bool remote = face && m_remoteFront;
    if (!remote) {
        QPainterPath clip;
        clip.addRoundedRect(card, radius, radius);
        painter.setClipPath(clip);
        if (face)
            paintCharacterImage(painter, card, m_setup.frontAsset, ImageFit::Contain);
        else
            paintSecureAssetImage(painter, card, m_setup.backAsset, ImageFit::Contain, FilterQuality::High);
    }
    return pixmap;
}

const QPixmap& FlyingCard::sprite(bool face, bool showcase, double dpr)
{
    QPixmap& slot = m_sprites[face ? 1 : 0][showcase ? 1 : 0];
    if (slot.isNull() || slot.devicePixelRatio() != dpr) {
        // Shared by every flight of the same card at the same size: one clipped drawing each.
        const double drawnWidth = showcase ? fitAspect(m_setup.from, m_setup.aspect).width()
                                           : fitAspect(m_setup.to, m_setup.aspect).width();
        const QString asset = face ? m_setup.frontAsset.value_or(QString()) : m_setup.backAsset;
        if (face && m_remoteFront) {
            slot = renderSprite(face, showcase, dpr);
        } else {
            const ArtKey key{asset, QSize(), dpr,
                             QStringLiteral("flight/%1/%2/%3/%4/%5")
                                 .arg(int(face))
                                 .arg(int(showcase))
                                 .arg(m_setup.aspect, 0, 'f', 4)
                                 .arg(m_spriteWidth, 0, 'f', 3)
                                 .arg(drawnWidth, 0, 'f', 3)};
            slot = liveSprite(key, [&] { return renderSprite(face, showcase, dpr); });
        }
    }
    return slot;
}

void FlyingCard::paint(QPainter& painter)
{
    const FlyingCardPose p = pose();
    const QRectF card = p.cardRect(m_setup.aspect);
    if (card.isEmpty())
        return;
    // The back is the other side of the card: seen turned by half a turn less, never mirrored.
    const double angle = p.face ? p.angle : p.angle - std::numbers::pi;
    painter.setTransform(flipTransform(card.center(), angle), true);
    painter.setOpacity(painter.opacity() * p.opacity);
    const QPixmap& pixmap = sprite(p.face, p.showcase, paintDevicePixelRatio(painter));
    // The sprite's rim is clear (the shadow fades out inside it), so its edges need no
    // antialiasing, turned or not: without it the engine samples the sprite as a plain
    // rectangle (or quad) instead of filling an antialiased path with it.
    painter.setRenderHint(QPainter::Antialiasing, false);
    const double ratio = card.width() / m_spriteWidth;
    const QSizeF logical = pixmap.deviceIndependentSize();
    const double pad = (logical.width() - m_spriteWidth) / 2;
    const QRectF target(card.x() - pad * ratio, card.y() - pad * ratio, logical.width() * ratio,
                        logical.height() * ratio);
    if (angle == 0.0)
        m_steps.draw(painter, target, pixmap);
    else
        painter.drawPixmap(target, pixmap, QRectF(QPointF(0, 0), pixmap.size()));
    if (p.face && m_remoteFront) {
        // The remote picture is cut out of the card itself: it keeps the old way's edges.
        painter.setRenderHint(QPainter::Antialiasing, angle != 0.0);
        const double radius = kFlightCornerRadius;
        QPainterPath clip;
        clip.addRoundedRect(card, radius, radius);
        painter.setClipPath(clip, Qt::IntersectClip);
        paintCharacterImage(painter, card, m_setup.frontAsset, ImageFit::Contain, layer());
    }
}
