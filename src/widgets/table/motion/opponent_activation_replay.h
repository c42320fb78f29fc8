#pragma once
// Another player's activation replayed in the middle of the table: the table dims, the card
// comes to the centre and grows, the pearls and diamonds that paid for it appear above it,
// everything holds, then the card goes on to his activated row and fades while the payment
// fades away. 1.7 s at the normal game speed.

#include "models/card_models.h"
#include "widgets/table/motion/motion_layer.h"

#include <QList>
#include <QRectF>
#include <QSizeF>

inline constexpr int kActivationReplayMs = 1700; // follows the game speed

struct ActivationReplaySetup {
    CharacterPtr card = {};
    QList<PearlPtr> pearls = {}; // lowest value first
    int diamondsSpent = 0;
    QRectF from = {};  // the card's place in his portal, in the layer's coordinates
    QRectF to = {};    // its place in his activated row
    QSizeF window;     // picks the scale (1.5 on a window whose shorter side is 900 or more)
    QSizeF stage = {}; // the layer's size: the card stops a little below its middle
};

struct ActivationReplayFrame {
    double veilOpacity = 0;
    // Whether the veil is fading in or out at this point of the run (not standing still).
    bool veilFades = false;
    QRectF card = {};
    double cardOpacity = 1;
    double paymentOpacity = 0;
    QList<QRectF> pearls = {};
    QList<QRectF> diamonds = {};
};

double activationReplayScale(QSizeF window);
// Where the card stops: the stage's centre, lowered by half a pearl and 4.
QPointF activationReplayStagePoint(const ActivationReplaySetup& setup);
// The replay at progress t (0..1 of the whole run).
ActivationReplayFrame activationReplayFrame(const ActivationReplaySetup& setup, double t);

class OpponentActivationReplay final : public MotionItem {
public:
    explicit OpponentActivationReplay(ActivationReplaySetup setup);

    const ActivationReplaySetup& setup() const { return m_setup; }
    ActivationReplayFrame frame() const { return activationReplayFrame(m_setup, m_t); }
    QRectF bounds() const override;
    void paint(QPainter& painter) override;

protected:
    void start() override;

private:
    // The card's picture at its size on the stage, made once: while the card grows toward
    // the stage it is this picture scaled, so that no frame prepares art for its own size.
    QPixmap stageCard(qreal devicePixelRatio) const;
    // False for a remote picture, which arrives late and is drawn as it is.
    bool growsFromItsOwnPicture() const;

    ActivationReplaySetup m_setup;
    double m_t = 0;
    ActivationReplayFrame m_lastFrame;
};
