/*
 * Computes and paints another player's activation replay from a single progress value t.
 * activationReplayFrame turns a setup and a t between 0 and 1 into the veil, card and payment
 * rectangles, each with its opacity. OpponentActivationReplay draws that frame on its motion
 * layer. start() drives m_t through one game-speed animation and compares each frame with the one
 * kept in m_lastFrame, so only what changed is repainted. It also holds the table as one picture
 * while the veil fades. The card's picture at stage size is cached once, so the growing card is
 * drawn by scaling that picture.
 */
#include "widgets/table/motion/opponent_activation_replay.h"

#include "services/assets/asset_service.h"
#include "widgets/kit/animation_driver.h"
#include "widgets/kit/art_cache.h"
#include "widgets/kit/character_image.h"
#include "widgets/kit/icons.h"
#include "widgets/kit/painters.h"
#include "widgets/kit/palette.h"
#include "widgets/kit/scale.h"
#include "widgets/kit/secure_asset_image.h"

#include <QPainter>

#include <algorithm>

namespace {

// Phase lengths in milliseconds of the 1700 ms run; at another speed all scale together.
constexpr double kArrive = 350;
// The payment fades in for 200 ms after the card arrives, then everything stands for 700 ms;
// below, `hold` means both together, 900 ms.
constexpr double kShowPayment = 200;
constexpr double kHold = 700;
// The leave starts at 350 + 900 = 1250 ms and ends at 1700 ms, which matches kActivationReplayMs.
constexpr double kLeave = 450;

// These sizes are at scale 1 and are multiplied by activationReplayScale. A card's height is
// always its width × 14/9 (202.2 for 130); a pearl's height is its width × 69/43.
constexpr double kCardWidth = 130;
constexpr double kPearlWidth = 72;
constexpr double kDiamondSize = 36;

// Pearl and diamond rectangles are placed from the card's centre and top, and their count is fixed
// by the setup, so they change only when the card rect changes.
bool sameFrame(const ActivationReplayFrame& a, const ActivationReplayFrame& b)
{
    return a.veilOpacity == b.veilOpacity && a.card == b.card && a.cardOpacity == b.cardOpacity &&
           a.paymentOpacity == b.paymentOpacity;
}

// Grows `into` to cover every rectangle in the list; with an empty list it comes back unchanged.
QRectF unite(const QList<QRectF>& rects, QRectF into)
{
    for (const QRectF& r : rects)
        into = into.united(r);
    return into;
}

QSizeF stageCardSize(const ActivationReplaySetup& setup)
{
    // As the frames work it out, so that a card on the stage has exactly this size.
    const double w = kCardWidth * activationReplayScale(setup.window);
    return QSizeF(w, w * 14 / 9);
}

} // namespace

double activationReplayScale(QSizeF window)
{
    return isLargeWindow(window) ? kDialogLargeScale : 1.0;
}

// At scale 1 the pearl height is 72 × 69/43 ≈ 115.5, so the card stops about 57.8 + 4 = 61.8 below
// the stage's middle, which leaves room for the payment row above it.
QPointF activationReplayStagePoint(const ActivationReplaySetup& setup)
{
    const double s = activationReplayScale(setup.window);
    const double ph = kPearlWidth * s * 69 / 43;
    return QPointF(setup.stage.width() / 2, setup.stage.height() / 2 + ph / 2 + 4);
}

ActivationReplayFrame activationReplayFrame(const ActivationReplaySetup& setup, double t)
{
    const double s = activationReplayScale(setup.window);
    const double p = kPearlWidth * s;
    const double ph = p * 69 / 43;
    const double d = kDiamondSize * s;
    const QPointF stage = activationReplayStagePoint(setup);
    const QPointF from = setup.from.center();
    const QPointF to = setup.to.center();
    const double hold = kShowPayment + kHold;

    // Every tween's segments add up to the same 1700 ms, so one t falls in the same phase in all
    // of them. The centre eases out from the portal card to the stage point, stays there 900 ms,
    // then eases in to the activated-row slot.
    const TweenSequence cx{{from.x(), stage.x(), kArrive, Curves::easeOutCubic()},
                           {stage.x(), stage.x(), hold},
                           {stage.x(), to.x(), kLeave, Curves::easeInCubic()}};
    const TweenSequence cy{{from.y(), stage.y(), kArrive, Curves::easeOutCubic()},
                           {stage.y(), stage.y(), hold},
                           {stage.y(), to.y(), kLeave, Curves::easeInCubic()}};
    // The width grows from the portal card's width to the stage width during the arrival and keeps
    // the stage width to the end; while leaving, only the opacity falls.
    const TweenSequence width{{setup.from.width(), kCardWidth * s, kArrive, Curves::easeOutCubic()},
                              {kCardWidth * s, kCardWidth * s, hold + kLeave}};
    const TweenSequence cardOpacity{{1, 1, kArrive + hold}, {1, 0, kLeave, Curves::easeIn()}};
    const TweenSequence paymentOpacity{{0, 0, kArrive},
                                       {0, 1, kShowPayment, Curves::easeOut()},
                                       {1, 1, kHold},
                                       {1, 0, kLeave, Curves::easeIn()}};
    // The veil rises to 0.35 black during the arrival and falls back during the leave; these two
    // windows are exactly what veilFades reports below.
    const TweenSequence veil{
        {0, 0.35, kArrive, Curves::easeOut()}, {0.35, 0.35, hold}, {0.35, 0, kLeave, Curves::easeIn()}};

    ActivationReplayFrame f;
    f.veilOpacity = std::clamp(veil.at(t), 0.0, 1.0);
    // t is clamped only to find the phase: below 350 ms or above 1250 ms the veil is moving.
    const double ms = std::clamp(t, 0.0, 1.0) * (kArrive + hold + kLeave);
    f.veilFades = ms < kArrive || ms > kArrive + hold;
    f.cardOpacity = std::clamp(cardOpacity.at(t), 0.0, 1.0);
    f.paymentOpacity = std::clamp(paymentOpacity.at(t), 0.0, 1.0);
    const double w = width.at(t);
    const double h = w * 14 / 9;
    const QPointF c(cx.at(t), cy.at(t));
    f.card = QRectF(c.x() - w / 2, c.y() - h / 2, w, h);

    const qsizetype n = setup.pearls.size();
    // With neither pearls nor diamonds the payment lists stay empty, and paint() skips the
    // payment.
    if (n == 0 && setup.diamondsSpent <= 0)
        return f;
    // The payment row sits 8 above the card's top and follows the card.
    const double rowTop = f.card.top() - 8 - ph;
    // The pearls overlap, each 2/3 of a pearl to the right of the previous one: at scale 1, three
    // pearls span 72 + 2 × 48 = 168.
    const double pearlsWidth = n == 0 ? 0 : p + double(n - 1) * 2 * p / 3;
    // Each diamond adds its size plus 4, and the diamonds add 2 once. Three pearls and two
    // diamonds at scale 1 total 168 + 2 × 40 + 2 = 250, so the row starts 125 left of the card's
    // centre.
    const double total = pearlsWidth + (setup.diamondsSpent > 0 ? setup.diamondsSpent * (d + 4) + 2 : 0);
    const double start = c.x() - total / 2;
    for (qsizetype i = 0; i < n; ++i)
        f.pearls.append(QRectF(start + double(i) * 2 * p / 3, rowTop, p, ph));
    // The diamonds start 6 to the right of the pearls and are centred vertically on the pearl row.
    for (int i = 0; i < setup.diamondsSpent; ++i)
        f.diamonds.append(QRectF(start + pearlsWidth + 6 + i * (d + 4), rowTop + (ph - d) / 2, d, d));
    return f;
}

OpponentActivationReplay::OpponentActivationReplay(ActivationReplaySetup setup) : m_setup(std::move(setup)) {}

// The picture is cached in the shared ArtCache under the asset, the device-pixel size, the ratio
// and a replay tag. The drawing lambda runs only on a cache miss and paints the picture,
// contained, into a transparent image of exactly the stage size.
QPixmap OpponentActivationReplay::stageCard(qreal dpr) const
{
    const QSizeF size = stageCardSize(m_setup);
    const std::optional<QString>& asset = m_setup.card->imageAsset;
    const ArtKey key{asset.value_or(QString()), devicePixelsOf(size, dpr), dpr,
                     QStringLiteral("replay-card")};
    return ArtCache::shared().get(key, [&] {
        QImage image(key.pixels, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        image.setDevicePixelRatio(dpr);
        QPainter p(&image);
        p.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
        paintCharacterImage(p, QRectF(QPointF(0, 0), size), asset, ImageFit::Contain);
        return image;
    });
}

bool OpponentActivationReplay::growsFromItsOwnPicture() const
{
    return m_setup.card && !AssetService::isRemoteAsset(m_setup.card->imageAsset);
}

void OpponentActivationReplay::start()
{
    // Made before the first frame, which has the whole table to draw under the veil.
    if (growsFromItsOwnPicture() && layer() != nullptr)
        stageCard(layer()->devicePixelRatioF());
    // Seeds the comparison with the frame at t = 0, so the first animation frame repaints only
    // what moved since the start.
    m_lastFrame = frame();
    Animation run;
    run.duration = AnimationDuration::gameSpeed(kActivationReplayMs);
    run.onFrame = [this](double t) {
        m_t = t;
        const ActivationReplayFrame now = frame();
        // The veil covers the whole table on every frame it fades: under a see-through layer
        // each of those frames would paint the whole table again, so the table is held as one
        // picture while it fades. While the veil stands still the table is live again, so what
        // lands, counts or ticks under it shows as it happens.
        if (now.veilFades)
            holdTable();
        else
            releaseTable();
        // Only what moved is drawn again; during the hold nothing is.
        if (!sameFrame(now, m_lastFrame)) {
            // A changed veil covers the whole layer, so changed() repaints everything. Otherwise
            // only the union of the old and new card and payment rectangles, padded by 2 pixels,
            // is updated.
            if (now.veilOpacity != m_lastFrame.veilOpacity)
                changed();
            else if (layer() != nullptr)
                layer()->update(
                    unite(now.pearls, unite(now.diamonds, now.card))
                        .united(unite(m_lastFrame.pearls, unite(m_lastFrame.diamonds, m_lastFrame.card)))
                        .toAlignedRect()
                        .adjusted(-2, -2, 2, 2));
        }
        m_lastFrame = now;
    };
    // finish() runs once the game-speed duration has run out.
    run.onEnd = [this] { finish(); };
    AnimationDriver::instance().start(layer(), std::move(run));
}

QRectF OpponentActivationReplay::bounds() const
{
    // Without a layer the bounds are a rectangle of the stage's size at the origin.
    return layer() != nullptr ? QRectF(layer()->rect()) : QRectF(QPointF(0, 0), m_setup.stage);
}

void OpponentActivationReplay::paint(QPainter& painter)
{
    // The frame is recomputed from m_t alone, so what is painted matches the regions start() asked
    // to repaint.
    const ActivationReplayFrame f = frame();
    const double base = painter.opacity();
    if (f.veilOpacity > 0)
        painter.fillRect(bounds(), withOpacity(Qt::black, f.veilOpacity));
    // Pearls and diamonds share one opacity, multiplied by the painter's own.
    if (f.paymentOpacity > 0 && (!f.pearls.isEmpty() || !f.diamonds.isEmpty())) {
        painter.setOpacity(base * f.paymentOpacity);
        for (qsizetype i = 0; i < f.pearls.size(); ++i) {
            // f.pearls holds one rectangle per setup pearl, so this index is in range. A null
            // pearl is drawn with value 0 and no swap.
            const PearlPtr& pearl = m_setup.pearls.at(i);
            paintSecureAssetImage(painter, f.pearls.at(i),
                                  AssetService::getPearlAsset(pearl ? pearl->value : 0, pearl && pearl->swap),
                                  ImageFit::Contain, FilterQuality::Medium);
        }
        for (const QRectF& r : f.diamonds) {
            painter.setPen(QPen(argb(Palette::replayDiamondLight), 1.5));
            painter.setBrush(withOpacity(argb(Palette::replayDiamondDisc), 0.75));
            painter.drawEllipse(r.adjusted(0.75, 0.75, -0.75, -0.75));
            paintMaterialIcon(painter, r, materialIconCodepoint(QStringLiteral("diamond")),
                              argb(Palette::replayDiamondLight), 20);
        }
    }
    if (f.cardOpacity > 0 && m_setup.card) {
        painter.setOpacity(base * f.cardOpacity);
        // Only while the card's size differs from the stage size (during the arrival) is the
        // cached stage picture scaled into the rect. A remote picture, or the card at full size,
        // is painted directly.
        if (f.card.size() != stageCardSize(m_setup) && growsFromItsOwnPicture()) {
            const QPixmap card = stageCard(paintDevicePixelRatio(painter));
            painter.drawPixmap(f.card, card, QRectF(card.rect()));
        } else {
            paintCharacterImage(painter, f.card, m_setup.card->imageAsset, ImageFit::Contain, layer());
        }
    }
}
