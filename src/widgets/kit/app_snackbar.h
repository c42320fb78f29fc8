#pragma once

#include "widgets/kit/animation_driver.h"

#include <QColor>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class ModalRoute;
class SnackBarNotice;

// What a notice shows besides its message, and how long it stays.
struct AppSnackBarOptions {
    int durationMs = 5000;
    std::optional<QString> title = std::nullopt;    // heading above the message (one line)
    QWidget* leading = nullptr;                     // left of the text; wins over `icon`
    std::optional<char16_t> icon = std::nullopt;    // Material Icons code point, shown in a badge
    std::optional<QColor> iconColor = std::nullopt; // badge tint; green when absent
    QWidget* footer = nullptr;                      // under the text, across the card
    // Shows at once, without the fades: it takes the place of the notice on screen (and of a
    // waiting one) in the same turn. For notices of states the window skipped to, whose fades
    // would keep repainting the window while it catches up.
    bool instant = false;
};

// The notice host of a page frame: shows at most one notice at a time at the bottom of
// its frame. A new notice dismisses the one on screen and appears once that one has
// gone; while one is leaving, only the newest waiting notice is kept.
class SnackBarHost : public QObject {
    Q_OBJECT
public:
    // The host of the nearest frame above `context` that has one, else of its window
    // (made on first use).
    static SnackBarHost* of(QWidget* context);
    // Makes `frame` a notice host: notices of views inside it show at its bottom.
    static SnackBarHost* install(QWidget* frame);

    QWidget* frame() const { return m_frame; }

    // `context` is where the notice was raised: one raised from inside a modal route (a
    // sheet, a dialog) shows above that route; one raised from the page shows under every
    // route, which stay above it.
    void show(const QString& message, AppSnackBarOptions options, QWidget* context = nullptr);
    // Dismisses the notice on screen (it leaves with its closing animation).
    void hideCurrent();
    // Removes the notice on screen and any waiting one at once.
    void clear();
    // Removes the notice on screen at once, without its closing fade.
    void dropCurrent();

    // The notice on screen (also while it leaves), or nullptr.
    SnackBarNotice* current() const { return m_current; }
    bool hasPending() const { return m_pending != nullptr; }

    // Length of the entry and closing fades and of the slide after a swipe.
    static constexpr int kTransitionMs = 250;

signals:
    void noticeShown(SnackBarNotice* notice);
    void noticeGone();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit SnackBarHost(QWidget* frame);
    void present(SnackBarNotice* notice);
    void onNoticeGone(SnackBarNotice* notice);
    void place(SnackBarNotice* notice);

    QWidget* m_frame;
    QPointer<SnackBarNotice> m_current;
    QPointer<SnackBarNotice> m_pending;
};

// The one way the application shows a transient notice: a floating card at the bottom
// of the window with an optional heading, the message (at most three lines), an
// optional avatar or icon and optional buttons. It closes after its duration, also
// when it holds buttons, and can be swiped away sideways. Buttons inside a notice
// should dismiss it first (hideCurrent) and then act.
class AppSnackBar {
public:
    AppSnackBar() = delete;

    static void show(QWidget* context, const QString& message, AppSnackBarOptions options = {});
    static void hideCurrent(QWidget* context);

    // The primary button: filled green, white bold label. With `expanded` it takes an
    // equal share of its row (the whole width when it is the footer alone); else its
    // natural width (set it in alignedEnd).
    static QWidget* filledAction(const QString& label, std::function<void()> action, bool expanded = true);
    // The secondary button: tan outline, brown bold label; always an equal share.
    static QWidget* outlinedAction(const QString& label, std::function<void()> action);
    // A person's round avatar for the leading place; `online` adds the green dot.
    static QWidget* avatarLeading(const QString& name, const std::optional<QString>& photoUrl,
                                  bool online = false);

    // A footer row of buttons side by side.
    static QWidget* actionRow(const QList<QWidget*>& actions);
    // A footer holding `action` at the end (right) of the card.
    static QWidget* alignedEnd(QWidget* action);
};

// One notice on screen: its card, the swipe, the fades and the duration.
class SnackBarNotice : public QWidget {
    Q_OBJECT
public:
    enum class Phase { Entering, Shown, Leaving, Gone };

    SnackBarNotice(const QString& message, AppSnackBarOptions options, QWidget* frame);
    ~SnackBarNotice() override;

    Phase phase() const { return m_phase; }
    QWidget* card() const { return m_card; }
    int durationMs() const { return m_options.durationMs; }
    bool instant() const { return m_options.instant; }
    // The leading view shown (the caller's, the icon badge, or nullptr).
    QWidget* leadingView() const { return m_leading; }
    QString message() const;
    std::optional<QString> title() const { return m_options.title; }
    QStringList visibleMessageLines() const;
    // The route it shows above (nullptr: under every route).
    ModalRoute* aboveRoute() const;
    void setAboveRoute(ModalRoute* route);

    // Space around the card where its shadow falls.
    static constexpr int kShadowMargin = 10;

    // Fades in, or with `instant` shows at once (its duration starts now).
    void enter();
    // Leaves with the closing fade (or slides off after a swipe).
    void leave();
    // Goes at once: no fade, no timer, hidden (its host deletes it).
    void drop();

    QSize sizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

signals:
    void gone(SnackBarNotice* notice);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void setOpacityLevel(double opacity);
    void finish();
    void startDurationTimer();
    void animateSwipe(double to, bool dismiss);
    // Runs `animation` as the notice's one transition, in place of the one running.
    void startTransition(Animation animation);

    AppSnackBarOptions m_options;
    QWidget* m_card = nullptr;
    QWidget* m_leading = nullptr;
    class ElidedLabel* m_message = nullptr;
    Phase m_phase = Phase::Entering;
    double m_opacity = 0;
    double m_swipe = 0; // horizontal displacement of the card
    bool m_swiping = false;
    bool m_swipeDismissed = false;
    QPointF m_pressPoint;
    qint64 m_pressTime = 0;
    quint64 m_timerId = 0;
    AnimationDriver::Id m_transition = 0;
    QPointer<QObject> m_aboveRoute;
};
