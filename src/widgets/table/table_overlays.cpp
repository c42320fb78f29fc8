/*
 * Draws the table's three full-area overlays: the rolling-dice veil, the pulsing countdown number
 * and the turn banner. Each widget drives its look through AnimationDriver, keeps the handle of
 * its one running animation, and stops that handle before starting another and when it is
 * destroyed. The dice overlay spins random numbers until its result arrives, then runs on to the
 * reveal and calls its finish callback. The countdown pulses its number on each change of seconds
 * and repaints only the number's box. The banner is painted once into a cached pixmap, grows in on
 * an elastic curve and shrinks out from where its entry stood.
 */
#include "widgets/table/table_overlays.h"

#include "widgets/kit/art_cache.h"
#include "widgets/kit/avatar_view.h"
#include "widgets/kit/fonts.h"
#include "widgets/kit/icons.h"
#include "widgets/kit/painters.h"
#include "widgets/kit/palette.h"
#include "widgets/table/table_icons.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPointer>

#include <cmath>

namespace {

constexpr QRgb kBrown = Palette::brown;
constexpr double kPi = 3.14159265358979323846;

} // namespace

// ---- DiceAnimationOverlay ---------------------------------------------------------------

DiceAnimationOverlay::DiceAnimationOverlay(QWidget* parent)
    : QWidget(parent), m_scale{{0, 1.2, 20, Curves::easeOut()},
                               {1.2, 1.0, 60, Curves::easeInOut()},
                               {1.0, 0, 20, Curves::easeIn()}}
{
    setObjectName(QStringLiteral("dice_anim"));
    hide();
}

DiceAnimationOverlay::~DiceAnimationOverlay()
{
    stop();
}

void DiceAnimationOverlay::start(int value, std::function<void()> onFinished, std::function<void()> playDice)
{
    // Stopping first drops any earlier callback and animation, so a restart never fires the
    // previous roll's onFinished.
    stop();
    m_value = value;
    m_onFinished = std::move(onFinished);
    m_shownValue = 1;
    show();
    raise();
    // The first pass runs the whole 0..1 progress. If the value is still 0 when it ends, ended()
    // falls into the loop.
    run(0, 1, false);
    if (playDice)
        playDice();
}

void DiceAnimationOverlay::setValue(int value)
{
    if (value == m_value)
        return;
    // Only the step from no result (0) to a result restarts the run. A change between two results
    // just swaps the number the reveal will show.
    const bool arrived = m_value == 0 && value != 0;
    m_value = value;
    if (!arrived || !isVisible())
        return;
    // Run on from where the die is (the first pass or the loop) to the reveal and the end.
    const double from = m_animation ? m_progress : kRevealAt;
    // Example: a result that arrives during the loop at progress 0.6 runs 0.6..1 once, over 0.4 of
    // the full duration.
    run(std::min(from, 1.0), 1, false);
}

void DiceAnimationOverlay::stop()
{
    if (m_animation) {
        AnimationDriver::instance().stop(m_animation);
        m_animation = 0;
    }
    m_looping = false;
    // Clearing the callback before hiding keeps a stopped run from reporting a finish.
    m_onFinished = nullptr;
    hide();
}

void DiceAnimationOverlay::run(double from, double to, bool loop)
{
    if (m_animation)
        AnimationDriver::instance().stop(m_animation);
    m_looping = loop;
    // The whole run lasts the scaled 2 s; a part of it keeps the pace of the whole.
    const double share = loop ? 1.0 : std::max(0.0, to - from);
    Animation a;
    // Example: from 0.6 to 1 is a share of 0.4, so the run takes kDurationMs × 0.4, rounded, then
    // scaled for game speed. A loop always takes the full duration.
    a.duration = AnimationDuration::gameSpeed(loop ? kDurationMs : qint64(std::llround(kDurationMs * share)));
    a.from = from;
    a.to = to;
    a.repeat = loop ? AnimationRepeat::Loop : AnimationRepeat::Once;
    a.onFrame = [this](double t) { frame(t); };
    a.onEnd = [this] {
        m_animation = 0;
        ended();
    };
    // A single run of no length (from already at or past to) draws its last frame and ends at
    // once, without a driver animation.
    if (!loop && share <= 0) {
        frame(to);
        ended();
        return;
    }
    m_animation = AnimationDriver::instance().start(this, a);
}

void DiceAnimationOverlay::frame(double t)
{
    m_progress = t;
    // Before the reveal point, or while there is no result, each frame shows a fresh random number
    // from 1 to 100, since the upper bound is exclusive.
    if (t >= kRevealAt && m_value != 0) {
        m_shownValue = m_value;
    } else {
        m_shownValue = int(m_random.bounded(1, 101));
    }
    update();
}

void DiceAnimationOverlay::ended()
{
    // A result is known. The callback is taken out before it is called, so a callback that starts
    // a new roll keeps the new callback it sets.
    if (m_value != 0) {
        auto done = std::move(m_onFinished);
        m_onFinished = nullptr;
        hide();
        if (done)
            done();
        return;
    }
    // No result yet: keep turning and pulsing between 0.5 and 0.8.
    run(0.5, kRevealAt, true);
}

void DiceAnimationOverlay::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillRect(rect(), withOpacity(Qt::black, 0.45));
    // The die's size follows m_scale over the progress: it grows past full size, settles, then
    // shrinks away at the end.
    const double scale = m_scale.at(m_progress);
    const double turn =
        m_progress >= kRevealAt ? 1.0 : Curves::easeOut().valueForProgress(m_progress / kRevealAt);
    // The turn eases out over 0..kRevealAt and then stands still. 10π radians is five full turns,
    // converted to degrees for rotate.
    const double angle = turn * 10 * kPi;
    p.translate(QRectF(rect()).center());
    p.rotate(angle * 180 / kPi);
    p.scale(scale, scale);
    // A 150 × 150 die centred on the translated origin, so both the rotation and the scale pivot
    // on the widget's centre.
    const QRectF die(-75, -75, 150, 150);
    paintPanel(
        p, die,
        PanelStyle{Qt::white, argb(kBrown), 4, 24, {BoxShadow{withOpacity(Qt::black, 0.3), {}, 20, 5}}});
    paintMaterialIcon(p, QRectF(-20, -52, 40, 40), table_icons::casino(), argb(kBrown), 40);
    p.setFont(appFont(48, 700));
    p.setPen(argb(kBrown));
    p.drawText(QRectF(-75, -12, 150, 60), Qt::AlignCenter, QString::number(m_shownValue));
}

void DiceAnimationOverlay::mousePressEvent(QMouseEvent* event)
{
    event->accept(); // the veil takes every tap while it shows
}

QPointF alignedCentre(const QSizeF& area, const QSizeF& child, const QPointF& alignment)
{
    // The alignment runs from -1 to 1 on each axis: -1 puts the child at the start edge, 0 centres
    // it, 1 puts it at the far edge. Example: an area 800 high, a child 100 high and y -0.3 give
    // top 350 × 0.7 = 245, so the centre is at 295.
    const double left = (area.width() - child.width()) / 2.0 * (1 + alignment.x());
    const double top = (area.height() - child.height()) / 2.0 * (1 + alignment.y());
    return QPointF(left + child.width() / 2.0, top + child.height() / 2.0);
}

QPointF countdownNumberCentre(const QSizeF& table, const QSizeF& number)
{
    return alignedCentre(table, number, QPointF(0, -0.3));
}

// ---- CountdownOverlay --------------------------------------------------------------------

CountdownOverlay::CountdownOverlay(QWidget* parent) : QWidget(parent)
{
    // The countdown never takes a click; every tap reaches the table beneath it.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    hide();
}

CountdownOverlay::~CountdownOverlay()
{
    if (m_animation)
        AnimationDriver::instance().stop(m_animation);
}

void CountdownOverlay::setSeconds(int seconds)
{
    if (seconds == m_seconds)
        return;
    // The old number's box is kept so the repaint also clears its pixels when the new number is
    // narrower or gone.
    const QRect before = m_seconds >= 1 ? numberRect() : QRect();
    m_seconds = seconds;
    ++m_pulses;
    if (m_animation)
        AnimationDriver::instance().stop(m_animation);
    Animation a;
    a.duration = AnimationDuration::plain(kPulseMs);
    // m_t is the pulse's progress from 0 to 1, read by paintEvent for the scale and opacity.
    a.onFrame = [this](double t) {
        m_t = t;
        update(numberRect());
    };
    a.onEnd = [this] { m_animation = 0; };
    m_animation = AnimationDriver::instance().start(this, a);
    update(before.united(m_seconds >= 1 ? numberRect() : QRect()));
}

namespace {

QFont countdownFont()
{
    return appFont(96, 900);
}

// The number's box (with room for its shadows) about the origin, unscaled.
QRectF countdownBox(const QString& text)
{
    const QFontMetricsF fm(countdownFont());
    // The box widens by 30 on each side so the blurred shadows around the glyphs fit in it.
    return QRectF(-fm.horizontalAdvance(text) / 2 - 30, -fm.height() / 2 - 30,
                  fm.horizontalAdvance(text) + 60, fm.height() + 60);
}

QPointF countdownCentre(const QSize& size)
{
    const QFontMetricsF fm(countdownFont());
    // Only the number's height is given, so the centre stays in the same place for one-digit and
    // two-digit numbers.
    return countdownNumberCentre(QSizeF(size), QSizeF(0, fm.height()));
}

constexpr double kLargestScale = 1.8;

} // namespace

QRect CountdownOverlay::numberRect() const
{
    const QRectF box = countdownBox(QString::number(std::max(m_seconds, 0)));
    const QPointF c = countdownCentre(size());
    // Scaled by 1.8, the pulse's largest scale, so the repainted box covers the number at its
    // biggest. Adjusted by 2 for the antialiased edges.
    const QRectF scaled(c.x() + box.left() * kLargestScale, c.y() + box.top() * kLargestScale,
                        box.width() * kLargestScale, box.height() * kLargestScale);
    return scaled.toAlignedRect().adjusted(-2, -2, 2, 2);
}

void CountdownOverlay::paintEvent(QPaintEvent*)
{
    // The number lands from 1.8 times its size with an overshoot, then shrinks to 0.85. Over the
    // same pulse it fades in, holds and fades out.
    static const TweenSequence scale{{1.8, 1.0, 60, Curves::easeOutBack()},
                                     {1.0, 0.85, 40, Curves::easeIn()}};
    static const TweenSequence opacity{{0, 1, 20}, {1, 1, 50}, {1, 0, 30}};
    if (m_seconds < 1)
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setOpacity(opacity.at(m_t));
    p.translate(countdownCentre(size()));
    const double s = scale.at(m_t);
    p.scale(s, s);
    const QFont font = countdownFont();
    const QString text = QString::number(m_seconds);
    const QRectF box = countdownBox(text);
    // Two soft black shadows of blur 8 and 20 under the red number, blurred once per number
    // and font (each language has its own).
    for (double blur : {20.0, 8.0}) {
        const QSize pixels = box.size().toSize();
        // The key holds the text, the pixel size, the blur and the font, so each number, blur and
        // font is blurred once and then reused from the cache.
        const ArtKey key{QStringLiteral("countdown:") + text, pixels, 1.0,
                         QStringLiteral("shadow %1 %2 %3")
                             .arg(blur)
                             .arg(font.families().join(QLatin1Char(',')), font.key())};
        const QPixmap shadow = ArtCache::shared().get(key, [&] {
            QImage mask(pixels, QImage::Format_ARGB32_Premultiplied);
            mask.fill(Qt::transparent);
            QPainter sp(&mask);
            sp.setFont(font);
            sp.setPen(argb(Palette::textShadow));
            sp.drawText(QRectF(QPointF(0, 0), box.size()), Qt::AlignCenter, text);
            sp.end();
            return gaussianBlurred(mask, blur / 2);
        });
        // Drawn at the box's top left, so the shadow's mask lines up with the text drawn later in
        // the same box.
        p.drawPixmap(box.topLeft(), shadow);
    }
    p.setFont(font);
    p.setPen(argb(Palette::countdownRed));
    p.drawText(box, Qt::AlignCenter, text);
}

// ---- TurnBannerOverlay -------------------------------------------------------------------

TurnBannerLook turnBannerEntryLook(double elapsedMs)
{
    // The elapsed share of the switch time, clamped to 0..1, gives both the elastic scale and the
    // opacity. Example: half the switch time gives opacity 0.5.
    const double t = std::clamp(elapsedMs / kTurnBannerSwitchMs, 0.0, 1.0);
    return {Curves::elasticOut().valueForProgress(t), t};
}

TurnBannerLook turnBannerExitLook(double elapsedMs, double from)
{
    from = std::clamp(from, 0.0, 1.0);
    // Runs back from `from` at the entry's pace. Example: from 0.5, after a quarter of the switch
    // time, t is 0.25.
    const double t = std::clamp(from - std::max(0.0, elapsedMs) / kTurnBannerSwitchMs, 0.0, 1.0);
    if (t <= 0)
        return {0, 0};
    // A switch turned round before it stood keeps its curve: changing curves mid-way would
    // snap a full-sized banner down to a speck.
    const QEasingCurve curve = from >= 1 ? Curves::easeIn() : Curves::elasticOut();
    return {curve.valueForProgress(t), t};
}

int turnBannerExitMs(double from)
{
    // The exit lasts as long as the entry had run: from 0.4, it leaves in 0.4 of the switch time.
    return int(std::lround(std::clamp(from, 0.0, 1.0) * kTurnBannerSwitchMs));
}

TurnBannerOverlay::TurnBannerOverlay(QWidget* parent) : QWidget(parent)
{
    hide();
}

TurnBannerOverlay::~TurnBannerOverlay()
{
    if (m_animation)
        AnimationDriver::instance().stop(m_animation);
}

void TurnBannerOverlay::showBanner(const QString& name, const QString& text,
                                   const std::optional<QString>& photoUrl, const QString& initial)
{
    // The entry restarts only for a hidden banner, another player's name, or a banner that was
    // leaving. The same player's banner with new text updates in place.
    const bool fresh = isHidden() || name != m_name || m_leaving;
    m_leaving = false;
    setAttribute(Qt::WA_TransparentForMouseEvents, false);
    m_name = name;
    // New text drops the measured width and the elided lines, so textWidth and shapedLines rebuild
    // them on the next paint.
    if (text != m_text) {
        m_textWidth.reset();
        m_shaped.clear();
        m_shapedWidth = -1;
    }
    m_text = text;
    // A missing address counts as empty, and only a change of address fetches the photo again.
    if (photoUrl.value_or(QString()) != m_photoUrl) {
        m_photoUrl = photoUrl.value_or(QString());
        requestPhoto();
    }
    m_initial = initial;
    show();
    raise();
    if (fresh) {
        if (m_animation)
            AnimationDriver::instance().stop(m_animation);
        m_t = 0;
        m_look = turnBannerEntryLook(0);
        Animation a;
        a.duration = AnimationDuration::plain(kSwitchMs);
        a.onFrame = [this](double t) {
            m_t = t;
            // t runs from 0 to 1 over kSwitchMs and is turned back into milliseconds for the look.
            m_look = turnBannerEntryLook(t * kSwitchMs);
            update();
        };
        a.onEnd = [this] { m_animation = 0; };
        m_animation = AnimationDriver::instance().start(this, a);
    }
    update();
}

void TurnBannerOverlay::dismissBanner()
{
    // Whether it was ever put up, not whether the window shows now: a banner cleared while its
    // window is hidden must not stand there when the window comes back.
    if (isHidden() || m_leaving)
        return;
    m_leaving = true;
    // While leaving, the banner lets taps through to the table.
    setAttribute(Qt::WA_TransparentForMouseEvents, true);
    if (m_animation) {
        AnimationDriver::instance().stop(m_animation);
        m_animation = 0;
    }
    // Leaves from where the entry stands, so a banner cleared while it grows does not jump.
    const double from = m_t;
    const int ms = turnBannerExitMs(from);
    // A banner dismissed before its entry moved (m_t 0) goes straight to the exit's final frame,
    // without an animation.
    if (ms <= 0) {
        exitFrame(0, 0);
        return;
    }
    Animation a;
    a.duration = AnimationDuration::plain(ms);
    a.onFrame = [this, from, ms](double t) { exitFrame(t * ms, from); };
    a.onEnd = [this] { m_animation = 0; };
    m_animation = AnimationDriver::instance().start(this, a);
}

void TurnBannerOverlay::exitFrame(double elapsedMs, double from)
{
    m_look = turnBannerExitLook(elapsedMs, from);
    m_t = std::max(0.0, from - elapsedMs / kSwitchMs);
    if (m_look.visible()) {
        update();
        return;
    }
    // Nothing is left to see: the view goes at once rather than on the animation's last tick.
    if (m_animation) {
        AnimationDriver::instance().stop(m_animation);
        m_animation = 0;
    }
    // Resets the leaving state and takes taps again, so the next showBanner starts fresh from a
    // hidden widget.
    m_t = 0;
    m_leaving = false;
    setAttribute(Qt::WA_TransparentForMouseEvents, false);
    hide();
}

void TurnBannerOverlay::requestPhoto()
{
    m_photo = QImage();
    if (m_photoUrl.isEmpty())
        return;
    // The callback holds a guarded pointer and the address it asked for. It is ignored once the
    // overlay is destroyed or the address has changed.
    QPointer<TurnBannerOverlay> self(this);
    const QString url = m_photoUrl;
    // m_photo takes what the call returns now. When the callback fires, it asks again and
    // repaints.
    m_photo = AvatarView::photo(url, this, [self, url] {
        if (!self || self->m_photoUrl != url)
            return;
        self->requestPhoto();
        self->update();
    });
}

double TurnBannerOverlay::textWidth() const
{
    // The widest line in the banner's font is measured once and kept until the text changes.
    if (!m_textWidth) {
        const QFontMetricsF fm(appFont(32, 700));
        double widest = 0;
        for (const QString& line : m_text.split(QLatin1Char('\n')))
            widest = std::max(widest, fm.horizontalAdvance(line));
        m_textWidth = widest;
    }
    return *m_textWidth;
}

const QList<ShapedLine>& TurnBannerOverlay::shapedLines(double width) const
{
    // The elided lines are cached for one width and rebuilt whenever the text box's width changes.
    if (width != m_shapedWidth) {
        const QFont font = appFont(32, 700);
        const QFontMetricsF fm(font);
        m_shaped.clear();
        for (const QString& line : m_text.split(QLatin1Char('\n')))
            m_shaped.append(ShapedLine(fm.elidedText(line, Qt::ElideRight, width), font));
        m_shapedWidth = width;
    }
    return m_shaped;
}

QRectF TurnBannerOverlay::bannerRect() const
{
    const QFontMetricsF fm(appFont(32, 700));
    const qsizetype lines = m_text.count(QLatin1Char('\n')) + 1;
    // Width is the widest line, at least 72 (the avatar's width), plus 32 of padding on each side,
    // capped at the widget's width less 16 on each side. Example: a 300-wide line in a 1000-wide
    // overlay gives 364.
    const double w = std::min(std::max(textWidth(), 72.0) + 64, width() - 32.0);
    // Height is 24 of top padding, the 72 avatar, a 12 gap, one line spacing per text line, and 24
    // at the bottom.
    const double h = 24 + 72 + 12 + fm.lineSpacing() * lines + 24;
    return QRectF((width() - w) / 2, (height() - h) / 2, w, h);
}

namespace {

// Counts how many times the standing banner was painted into a fresh pixmap; it is read through
// preparedCount().
int g_bannersPrepared = 0;

} // namespace

int TurnBannerOverlay::preparedCount()
{
    return g_bannersPrepared;
}

void TurnBannerOverlay::paintStanding(QPainter& p, const QRectF& box) const
{
    paintPanel(
        p, box,
        PanelStyle{withOpacity(argb(Palette::waitingFill), 0.82), withOpacity(Qt::white, 0.12), 1, 20, {}});
    const QRectF disc(box.center().x() - 36, box.top() + 24, 72, 72);
    // As every avatar: the photo once it has come, a plain disc until then, and the initial
    // only for a player without a photo address.
    paintAvatar(p, disc, argb(Palette::tan), m_photo, m_photoUrl.isEmpty() ? m_initial : QString(),
                argb(Palette::ink), appFont(30, 700));
    p.setPen(Qt::white);
    // The text box lies between the disc and the bottom padding, inset 16 on each side. Each line
    // is centred at its elided width.
    const QRectF textBox(box.left() + 16, disc.bottom() + 12, box.width() - 32,
                         box.bottom() - disc.bottom() - 24);
    const QFontMetricsF fm(appFont(32, 700));
    double baseline = textBox.top() + fm.ascent();
    for (const ShapedLine& line : shapedLines(textBox.width())) {
        line.draw(p, QPointF(textBox.left() + (textBox.width() - line.width()) / 2, baseline));
        baseline += fm.lineSpacing();
    }
}

void TurnBannerOverlay::paintEvent(QPaintEvent*)
{
    if (!m_look.visible())
        return;
    const QRectF box = bannerRect();
    const double dpr = devicePixelRatioF();
    // The picture covers the box and its border's antialiased edge, on whole pixels.
    const QRect area = box.adjusted(-2, -2, 2, 2).toAlignedRect();
    // The texts go in after the numbers, each behind its length: an address holds '%'.
    const QString key = QStringLiteral("%1,%2,%3,%4@%5|%6|")
                            .arg(box.x())
                            .arg(box.y())
                            .arg(box.width())
                            .arg(box.height())
                            .arg(dpr)
                            .arg(m_photo.cacheKey()) +
                        QString::number(m_photoUrl.size()) + QLatin1Char(':') + m_photoUrl +
                        QString::number(m_initial.size()) + QLatin1Char(':') + m_initial + m_text;
    // The standing banner is painted once into a pixmap at the device pixel ratio and reused while
    // the key matches, so the entry and exit only scale and fade that pixmap.
    if (key != m_preparedKey || m_prepared.isNull()) {
        QImage image(devicePixelsOf(area.size(), dpr), QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(dpr);
        image.fill(Qt::transparent);
        {
            QPainter ip(&image);
            ip.setRenderHint(QPainter::Antialiasing);
            ip.translate(-area.topLeft());
            paintStanding(ip, box);
        }
        m_prepared = QPixmap::fromImage(std::move(image));
        m_preparedKey = key;
        ++g_bannersPrepared;
    }
    QPainter p(this);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.setOpacity(std::clamp(m_look.opacity, 0.0, 1.0));
    const double scale = m_look.scale;
    // The scale pivots on the box's centre, so the banner grows and shrinks in place.
    p.translate(box.center());
    p.scale(scale, scale);
    p.translate(-box.center());
    p.drawPixmap(area.topLeft(), m_prepared);
}

void TurnBannerOverlay::mousePressEvent(QMouseEvent* event)
{
    event->accept();
}

void TurnBannerOverlay::mouseReleaseEvent(QMouseEvent* event)
{
    event->accept();
    // A tap dismisses the banner, then tells the owner through m_onCleared.
    dismissBanner();
    if (m_onCleared)
        m_onCleared();
}
