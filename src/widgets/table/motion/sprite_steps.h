#pragma once
// A see-through picture that moves, grows and shrinks over the table (a flying card, a score
// badge), drawn from one large drawing of it. Resampling that drawing into each frame's size
// through the smooth filter cost about four times a plain copy; here each frame draws it at a
// size of a fine ladder (1 % apart, whole device pixels) with its top left on the device's
// pixel grid, and a size asked for on `kAsksBeforePreparing` paints in a row is prepared once
// and then only copied. A size that changes on every frame is resampled as before.
//
// The prepared sizes live as long as their owner (one flight) and at most `kKept` at once.

#include <QPixmap>
#include <QRectF>

#include <array>

class QPainter;

class SpriteSteps {
public:
    static constexpr int kKept = 3;
    static constexpr int kAsksBeforePreparing = 3;

    SpriteSteps() = default;
    ~SpriteSteps();
    SpriteSteps(const SpriteSteps&) = delete;
    SpriteSteps& operator=(const SpriteSteps&) = delete;

    // Where a sprite of `aspect` (width / height) meant to fill `target` is drawn on a device
    // of `dpr` when the painter maps `target` by `deviceOrigin` + logical * dpr: its width on
    // the ladder, its centre kept, its top left on a whole device pixel. In logical coordinates.
    static QRectF snapped(const QRectF& target, double aspect, double dpr, QPointF deviceOrigin = {});

    // What drawing a sprite into `target` may touch: the sprite on the ladder lies half a step
    // and a device pixel away at most.
    static QRectF covered(const QRectF& target);

    // Draws `master` filling `target` (painter coordinates). A painter that scales, shears or
    // turns resamples `master` into `target` itself.
    void draw(QPainter& painter, const QRectF& target, const QPixmap& master);

    // Lets the prepared sizes go (the master changed: another face, another ratio).
    void clear();
    int preparedCount() const;
    // Bytes held by the prepared sizes of every sprite alive, for tests of their lifetime.
    static qsizetype liveBytes();

private:
    struct Step {
        QSize pixels;
        double ratio = 0;
        qint64 master = 0;
        QPixmap pixmap;
    };
    const QPixmap* prepared(QSize pixels, double dpr, qint64 master);
    const QPixmap& prepare(QSize pixels, double dpr, const QPixmap& master);

    std::array<Step, kKept> m_steps{};
    int m_next = 0; // the slot the next prepared size takes
    QSize m_lastAsked;
    int m_asksInARow = 0;
    double m_lastRatio = 0;
    qint64 m_lastMaster = 0;
};
