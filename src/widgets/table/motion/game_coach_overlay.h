#pragma once
// The practice game's coach over the table: a pulsing gold halo around the element a step
// names, a bubble with the step's words beside it, and the rule of which taps reach the
// table (with a button only the button works; without one only the element can be
// touched). When the element cannot be found, a centred bubble over a dimmed table.
//
// The overlay paints and never takes a pointer event itself; the areas that swallow taps
// and the button live on an input layer that it keeps just above itself, beside it in the
// same parent.

#include "platform/clock.h"
#include "widgets/kit/animation_driver.h"
#include "widgets/table/motion/coach_layout.h"
#include "widgets/table/motion/game_coach_step.h"

#include <QAbstractButton>
#include <QImage>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class CoachInputLayer;

class GameCoachOverlay : public QWidget {
    Q_OBJECT
public:
    // The element's rectangle in window coordinates while it is laid out with a size.
    using TargetLookup = std::function<std::optional<QRectF>()>;

    explicit GameCoachOverlay(QWidget* parent);
    ~GameCoachOverlay() override;

    // The table was built with a step. A new element or a new title starts the step afresh
    // (its missing-element count and its measured bubble); the same ones keep them.
    void setStep(const GameCoachStep& step, const TableKey& targetKey, TargetLookup lookup);
    const GameCoachStep& step() const { return m_step; }
    void setSafeInsets(double top, double bottom);

    // Looks the element up again and places everything (each build of the table calls it).
    void refresh();

    bool targetFound() const { return m_target.has_value(); }
    bool showsFallback() const { return m_fallback; }
    int missingTargetBuilds() const { return m_missingBuilds; }
    // In this overlay's coordinates; empty when nothing is shown.
    QRectF bubbleRect() const { return m_bubble; }
    const QList<QRectF>& tapBlockers() const { return m_blockers; }
    QAbstractButton* button() const;
    QWidget* inputLayer() const;
    // The bytes of the pictures it holds for painting (the halo's layer, the zoomed picture);
    // none while hidden.
    qsizetype heldPictureBytes() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void place(double bubbleWidth, double zoomWidth, const QRectF& bubble);
    double measureBubbleHeight(double width, double zoomWidth) const;
    void syncInputLayer();
    void setGlowing(bool glowing);
    void lookAgainAfter(qint64 ms, bool counts);
    void paintHalo(QPainter& painter);
    void paintBubble(QPainter& painter);

    GameCoachStep m_step;
    TableKey m_key;
    TargetLookup m_lookup;
    double m_topInset = 0;
    double m_bottomInset = 0;

    std::optional<QRectF> m_target; // in this overlay's coordinates
    bool m_fallback = false;
    int m_missingBuilds = 0;
    std::optional<double> m_bubbleHeight;
    QRectF m_bubble;
    CoachBubbleLayout m_layout;
    QList<QRectF> m_blockers;
    double m_glow = 0;
    AnimationDriver::Id m_glowAnimation = 0;
    Clock::CallbackId m_lookAgain = 0;
    QImage m_haloBuffer;
    QImage m_zoomImage;
    QString m_zoomPath;

    QPointer<CoachInputLayer> m_input;
};
