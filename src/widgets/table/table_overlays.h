#pragma once
// The animated views over the table: the lobby's start-dice roll, the last five seconds of
// the turn countdown, and the turn banner with the catcher that clears it. Each owns its
// animations (through the animation driver) and releases them when it goes.

#include "widgets/kit/animation_driver.h"
#include "widgets/kit/shaped_line.h"

#include <QImage>
#include <QRandomGenerator>
#include <QWidget>

#include <functional>
#include <optional>

// The start dice: a spinning die over a dark veil that shows random numbers until the
// result is known, then reveals it and shrinks away. The veil takes every tap.
class DiceAnimationOverlay : public QWidget {
    Q_OBJECT
public:
    static constexpr int kDurationMs = 2000; // follows the game speed
    static constexpr double kRevealAt = 0.8;

    explicit DiceAnimationOverlay(QWidget* parent = nullptr);
    ~DiceAnimationOverlay() override;

    // Starts a roll (0: the result has not come yet). `onFinished` runs once the result has
    // been shown and the die has shrunk away.
    void start(int value, std::function<void()> onFinished, std::function<void()> playDice);
    // The result arrived (or changed from 0).
    void setValue(int value);
    // Stops without calling anything (the 5-second guard removed the die).
    void stop();

    int value() const { return m_value; }
    int shownValue() const { return m_shownValue; }
    double progress() const { return m_progress; }
    bool running() const { return m_animation != 0; }
    bool looping() const { return m_looping; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    void run(double from, double to, bool loop);
    void frame(double t);
    void ended();

    int m_value = 0;
    int m_shownValue = 1;
    double m_progress = 0;
    bool m_looping = false;
    AnimationDriver::Id m_animation = 0;
    std::function<void()> m_onFinished;
    QRandomGenerator m_random{QRandomGenerator::securelySeeded()};
    TweenSequence m_scale;
};

// Where a child of `child` size placed in `area` at an alignment (x and y from -1, the top
// or left edge, through 0, the middle, to 1, the bottom or right edge) has its centre: the
// free room is shared out by the alignment, so the child's own size counts.
QPointF alignedCentre(const QSizeF& area, const QSizeF& child, const QPointF& alignment);
// The countdown number's centre in the table: at alignment (0, -0.3), a little above the
// middle, for a number whose laid-out box (before its pulse scales it) is `number`.
QPointF countdownNumberCentre(const QSizeF& table, const QSizeF& number);

// The last seconds of the countdown: the number alone, big and red, a little above the
// middle, pulsing in once per new number. Takes no pointer event.
class CountdownOverlay : public QWidget {
    Q_OBJECT
public:
    static constexpr int kPulseMs = 600; // not scaled by the game speed

    explicit CountdownOverlay(QWidget* parent = nullptr);
    ~CountdownOverlay() override;
    // Shows `seconds` (1..5); the same number does not restart the pulse.
    void setSeconds(int seconds);
    int seconds() const { return m_seconds; }
    int pulsesStarted() const { return m_pulses; }
    // Where the number paints at its largest: all a new frame repaints.
    QRect numberRect() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int m_seconds = 0;
    int m_pulses = 0;
    double m_t = 1;
    bool m_leaving = false;
    AnimationDriver::Id m_animation = 0;
};

// The turn banner's switch: it grows in and leaves over this time, in plain time.
inline constexpr int kTurnBannerSwitchMs = 600;

// How the turn banner looks at one moment of its switch: its scale about the middle of its
// box and its opacity. Nothing of it paints when either is 0.
struct TurnBannerLook {
    double scale = 0;
    double opacity = 0;
    bool visible() const { return scale > 0 && opacity > 0; }
};

// The entry, `elapsedMs` after it began: the fade follows the switch, the scale grows on the
// elastic curve.
TurnBannerLook turnBannerEntryLook(double elapsedMs);
// The exit, `elapsedMs` after it began from the switch value `from` (1: the banner stood;
// less: it was cleared while still growing). The switch runs back to 0 at its own pace, so a
// banner that stood takes the whole switch and one cut short takes its share of it. The fade
// follows the switch; the scale of a standing banner shrinks on ease-in, while one turned
// back during its entry stays on the elastic curve it was on, so it never jumps to a small
// copy. Scale and opacity both reach 0 when the exit ends, and stay there.
TurnBannerLook turnBannerExitLook(double elapsedMs, double from);
// How long that exit lasts.
int turnBannerExitMs(double from);

// The turn banner in the middle of the table (a dark rounded box with the player's round
// avatar and the banner's words) over a transparent catcher of the whole table: the first
// tap anywhere clears the banner and goes no further. It scales in on an elastic curve and
// fades; a new name restarts it.
class TurnBannerOverlay : public QWidget {
    Q_OBJECT
public:
    static constexpr int kSwitchMs = kTurnBannerSwitchMs;

    explicit TurnBannerOverlay(QWidget* parent = nullptr);
    ~TurnBannerOverlay() override;

    // `text` is the banner's words, `initial` the avatar's letter without a photo.
    void showBanner(const QString& name, const QString& text, const std::optional<QString>& photoUrl,
                    const QString& initial);
    // The banner leaves: the same switch played backwards (`turnBannerExitLook`), and the
    // view hides the moment nothing of it is left to see. Taps pass through while it leaves.
    void dismissBanner();
    bool leaving() const { return m_leaving; }
    const QString& name() const { return m_name; }
    const QString& text() const { return m_text; }
    // What the banner paints now.
    TurnBannerLook look() const { return m_look; }
    // The banner box in this view's coordinates.
    QRectF bannerRect() const;
    // The player's photo once it has come (null without a photo address or before).
    const QImage& photo() const { return m_photo; }
    // Banner pictures prepared since the program started (tests count them).
    static int preparedCount();
    void setOnCleared(std::function<void()> onCleared) { m_onCleared = std::move(onCleared); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QString m_name;
    QString m_text;
    QString m_photoUrl;
    QString m_initial;
    double m_t = 1; // the switch: 0 gone, 1 standing
    TurnBannerLook m_look{1, 1};
    bool m_leaving = false;
    AnimationDriver::Id m_animation = 0;
    std::function<void()> m_onCleared;
    void exitFrame(double elapsedMs, double from);
    // The photo is asked for once per address; its arrival makes the banner's picture again.
    void requestPhoto();
    QImage m_photo;
    // The words are measured and shaped once per text and width: the banner repaints on
    // every frame of its switch, and shaping people's text (emoji) again each time is slow.
    double textWidth() const;
    const QList<ShapedLine>& shapedLines(double width) const;
    mutable std::optional<double> m_textWidth;
    mutable QList<ShapedLine> m_shaped;
    mutable double m_shapedWidth = -1;
    // The banner standing, photo and all, painted once per look, size and photo: each frame
    // of the switch scales and fades this picture. Drawn afresh at each new scale, its words'
    // glyphs (emoji are pictures the font decodes) would be made again every frame.
    void paintStanding(QPainter& p, const QRectF& box) const;
    QPixmap m_prepared;
    QString m_preparedKey;
};
