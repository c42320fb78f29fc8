#pragma once
// One card drawn moving over the table: an optional showcase (the card grows above its start,
// may hold still, then leaves from there), then the flight proper along a low arc with a
// small pulse and fade, turning over from its back when asked.

#include "widgets/cards/card_geometry.h"
#include "widgets/table/motion/motion_layer.h"
#include "widgets/table/motion/sprite_steps.h"

#include <QPixmap>
#include <QRectF>
#include <QString>
#include <QTransform>

#include <optional>

struct FlyingCardSetup {
    std::optional<QString> frontAsset = {}; // a web address or an asset path; none draws an empty face
    QString backAsset = {};
    double aspect = kPearlFaceRatio; // width / height
    QRectF from = {};                // in the layer's coordinates
    QRectF to = {};
    bool flipFromBack = false;
    int durationMs = 0;
    int showcaseMs = 0; // grow-in; 0 or less: no showcase
    int showcaseHoldMs = 0;
    double showcaseScale = 1.0;
    double showcaseLift = 0.0;
};

// How the card lies in one frame.
struct FlyingCardPose {
    QRectF box;         // the box the card is fitted in (contain)
    double scale = 1.0; // about the box's centre
    double opacity = 1.0;
    double angle = 0.0; // turn about the vertical centre line, radians; 0 lies flat face up
    bool face = true;   // which side shows
    bool showcase = false;

    // The card itself inside the box, kept at `aspect`.
    QRectF cardRect(double aspect) const;
};

inline constexpr double kFlightArcHeight = 34.0;
inline constexpr double kFlightPulse = 0.08;
inline constexpr double kFlightFade = 0.08;
inline constexpr double kFlipPerspective = 0.0014;
inline constexpr double kFlightCornerRadius = 14.0;

// The showcase at eased progress k (the curve overshoots 1 a little; 1 while holding).
FlyingCardPose showcasePose(const FlyingCardSetup& setup, double k);
// Where the flight starts after a showcase: the start enlarged and raised.
QRectF showcaseEndRect(const FlyingCardSetup& setup);
// The flight at eased progress t from `source`.
FlyingCardPose flightPose(const FlyingCardSetup& setup, const QRectF& source, double t);
// `rect` with a w/h aspect fitted inside `box`, centred.
QRectF fitAspect(const QRectF& box, double aspect);
// The perspective turn about the vertical line through `centre` (0 is no turn).
QTransform flipTransform(QPointF centre, double angle);

class FlyingCard final : public MotionItem {
public:
    enum class Phase { Showcase, Holding, Flying, Finished };

    explicit FlyingCard(FlyingCardSetup setup);
    ~FlyingCard() override;

    const FlyingCardSetup& setup() const { return m_setup; }
    Phase phase() const { return m_phase; }
    FlyingCardPose pose() const;
    QRectF bounds() const override;
    void paint(QPainter& painter) override;
    // The sizes of the sprite prepared for this flight so far (at most SpriteSteps::kKept).
    int preparedSizes() const { return m_steps.preparedCount(); }
    // The large drawings held by the flights alive (the sizes are prepared from them).
    static int liveSpriteDrawings();

protected:
    void start() override;

private:
    void startFlight();
    // The whole sprite (the card and its shadow room) at a pose, in the layer's coordinates.
    QRectF spriteRect(const FlyingCardPose& pose) const;
    double spritePad(bool showcase) const;
    const QPixmap& sprite(bool face, bool showcase, double dpr);
    QPixmap renderSprite(bool face, bool showcase, double dpr) const;

    FlyingCardSetup m_setup;
    Phase m_phase = Phase::Flying;
    QRectF m_flySource;
    bool m_remoteFront; // the face is a web address: drawn over the sprite on every frame
    double m_value = 0; // the showcase's k or the flight's t
    QPixmap m_sprites[2][2];
    double m_spriteWidth = 0; // card width the sprites were drawn for
    SpriteSteps m_steps;
};
