/*
 * Shows transient notice cards at the bottom of a page frame and keeps one on screen at a time.
 * AppSnackBar's static calls find or make the SnackBarHost of the frame above the caller's widget.
 * The host builds a SnackBarNotice, places it and keeps at most one waiting notice behind the
 * current one. Each notice runs its own phases: fade in, a duration timer, then a fade out or a
 * swipe off, and finally the gone signal, on which the host deletes it and presents the waiting
 * one. The host refits the notice whenever the frame is resized, and restacks modal routes so a
 * notice raised inside a route sits just above that route.
 */
#include "widgets/kit/app_snackbar.h"

#include "platform/clock.h"
#include "widgets/kit/avatar_view.h"
#include "widgets/kit/elided_label.h"
#include "widgets/kit/fonts.h"
#include "widgets/kit/icons.h"
#include "widgets/kit/modal_route_stack.h"
#include "widgets/kit/painters.h"
#include "widgets/kit/palette.h"

#include <QAbstractButton>
#include <QElapsedTimer>
#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

#include <cmath>

namespace {

// install and of both search for this object name among a frame's direct children, so a frame gets
// at most one host.
const char* const kHostObjectName = "VendralSnackBarHost";

// Outer margin of the floating notice.
constexpr int kMarginSide = 14;
constexpr int kMarginBottom = 22;
// The card.
constexpr double kCardRadius = 18;
constexpr int kCardPadding = 14;
constexpr int kLeadingGap = 12;
constexpr int kFooterGap = 12;
constexpr double kTitleSize = 14;
constexpr double kMessageSize = 13.5;
// Passed to the message label's setMaxLines, which caps the card's height whatever the message
// length.
constexpr int kMessageLines = 3;
// The icon badge.
constexpr int kBadgeSide = 44;
constexpr double kBadgeRadius = 12;
constexpr double kBadgeGlyph = 24;
// Buttons.
constexpr int kButtonHeight = 40;
constexpr double kButtonRadius = 12;
constexpr int kButtonPadH = 16;
constexpr double kButtonLabelSize = 14;
constexpr int kRowGap = 10;
// A swipe past this share of the width, or a quick fling, dismisses.
constexpr double kSwipeThreshold = 0.4;
// Compared on release with |dx| / elapsed ms: 60 px in 50 ms is 1.2 px/ms, a fling even if short
// of the distance threshold, provided it also exceeds 24 px.
constexpr double kFlingSpeed = 0.7; // pixels per millisecond

// One monotonic timer shared by every notice, started on first use; only the difference between a
// press and its release is read from it.
QElapsedTimer& swipeClock()
{
    static QElapsedTimer timer;
    if (!timer.isValid()) {
        timer.start();
    }
    return timer;
}

// The square icon tile shown when a notice has an icon and no leading view.
class IconBadge : public QWidget {
public:
    IconBadge(char16_t icon, QColor color, QWidget* parent = nullptr)
        : QWidget(parent), m_icon(icon), m_color(color)
    {
        setFixedSize(kBadgeSide, kBadgeSide);
        setObjectName(QStringLiteral("SnackBarIconBadge"));
    }
    char16_t icon() const { return m_icon; }
    QColor color() const { return m_color; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        PanelStyle style;
        // The fill is the glyph's own colour at 12% opacity, so the tile is tinted to match its
        // icon.
        style.fill = withOpacity(m_color, 0.12);
        style.border = QColor::fromRgba(Palette::tan);
        style.borderWidth = 1;
        style.radius = kBadgeRadius;
        paintPanel(painter, QRectF(rect()), style);
        paintMaterialIcon(painter, QRectF(rect()), m_icon, m_color, kBadgeGlyph);
    }

private:
    char16_t m_icon;
    QColor m_color;
};

// The two buttons of a notice, painted in the notice palette.
class SnackBarButton : public QAbstractButton {
public:
    SnackBarButton(const QString& label, bool filled, QWidget* parent = nullptr)
        : QAbstractButton(parent), m_filled(filled)
    {
        setText(label);
        setCursor(Qt::PointingHandCursor);
        setFont(appFont(kButtonLabelSize, 700));
        setObjectName(filled ? QStringLiteral("SnackBarFilledAction")
                             : QStringLiteral("SnackBarOutlinedAction"));
    }

    // The natural width is the label's advance plus padding on both sides, e.g. a 60 px label
    // gives 92 x 40; the minimum lets a layout squeeze it to the padding alone, with paintEvent
    // eliding the label.
    QSize sizeHint() const override
    {
        const QFontMetrics metrics(font());
        return QSize(metrics.horizontalAdvance(text()) + 2 * kButtonPadH, kButtonHeight);
    }
    QSize minimumSizeHint() const override { return QSize(2 * kButtonPadH, kButtonHeight); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // Half-pixel inset so the antialiased outline, stroked centred on the box edge, is not
        // clipped by the widget bounds.
        const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        if (m_filled) {
            QColor fill = QColor::fromRgba(Palette::green);
            // A pressed state wins over hover: darker when down, lighter when only hovered.
            if (isDown()) {
                fill = fill.darker(115);
            } else if (underMouse()) {
                fill = fill.lighter(112);
            }
            painter.setPen(Qt::NoPen);
            painter.setBrush(fill);
            painter.drawRoundedRect(box, kButtonRadius, kButtonRadius);
            painter.setPen(Qt::white);
        } else {
            painter.setPen(QPen(QColor::fromRgba(Palette::tan), 1.2));
            painter.setBrush(isDown() ? withOpacity(QColor::fromRgba(Palette::brown), 0.10)
                                      : (underMouse() ? withOpacity(QColor::fromRgba(Palette::brown), 0.05)
                                                      : Qt::transparent));
            painter.drawRoundedRect(box, kButtonRadius, kButtonRadius);
            painter.setPen(QColor::fromRgba(Palette::brown));
        }
        painter.setFont(font());
        const QFontMetrics metrics(font());
        // The text rect is inset by half the padding on each side, and the label is elided to the
        // width minus the full padding, so long labels end in an ellipsis instead of touching the
        // edge.
        painter.drawText(rect().adjusted(kButtonPadH / 2, 0, -kButtonPadH / 2, 0), Qt::AlignCenter,
                         metrics.elidedText(text(), Qt::ElideRight, width() - kButtonPadH));
    }
    // Repaints on enter and leave because the hover shade is read from underMouse() during
    // painting.
    void enterEvent(QEnterEvent* event) override
    {
        QAbstractButton::enterEvent(event);
        update();
    }
    void leaveEvent(QEvent* event) override
    {
        QAbstractButton::leaveEvent(event);
        update();
    }

private:
    bool m_filled;
};

// With an Ignored horizontal policy the layout disregards the label width and splits the free
// width by stretch, so two such buttons get equal widths whatever their labels; the height stays
// at the size hint.
void makeEqualShare(QWidget* widget)
{
    QSizePolicy policy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    policy.setHorizontalStretch(1);
    widget->setSizePolicy(policy);
}

} // namespace

// ---------------------------------------------------------------------------------
// SnackBarHost

SnackBarHost::SnackBarHost(QWidget* frame) : QObject(frame), m_frame(frame)
{
    // The event filter lets the host see the frame's resizes and refit the notice on screen.
    setObjectName(QString::fromLatin1(kHostObjectName));
    frame->installEventFilter(this);
}

// Returns the frame's existing host when there is one, so repeated calls are harmless; a new host
// is a child of the frame and is destroyed with it.
SnackBarHost* SnackBarHost::install(QWidget* frame)
{
    if (frame == nullptr) {
        return nullptr;
    }
    if (auto* existing = frame->findChild<SnackBarHost*>(QString::fromLatin1(kHostObjectName),
                                                         Qt::FindDirectChildrenOnly)) {
        return existing;
    }
    return new SnackBarHost(frame);
}

// Walks up from context; the first ancestor holding a host as a direct child wins, and on reaching
// the window a host is installed there. A null context returns nullptr.
SnackBarHost* SnackBarHost::of(QWidget* context)
{
    for (QWidget* w = context; w != nullptr; w = w->parentWidget()) {
        if (auto* host = w->findChild<SnackBarHost*>(QString::fromLatin1(kHostObjectName),
                                                     Qt::FindDirectChildrenOnly)) {
            return host;
        }
        if (w->isWindow()) {
            return install(w);
        }
    }
    return nullptr;
}

void SnackBarHost::show(const QString& message, AppSnackBarOptions options, QWidget* context)
{
    // The notice is made hidden, as a child of the frame, and stays hidden until present shows it.
    auto* notice = new SnackBarNotice(message, std::move(options), m_frame);
    notice->hide();
    // Only a route that is a direct child of this frame counts; otherwise the notice stays under
    // every route.
    if (ModalRoute* route = ModalRoute::of(context); route != nullptr && route->parentWidget() == m_frame) {
        notice->setAboveRoute(route);
    }
    connect(notice, &SnackBarNotice::gone, this, &SnackBarHost::onNoticeGone);
    // An instant notice discards the waiting one and the one on screen, so m_current is null and
    // the new notice is presented in this same call.
    if (notice->instant()) {
        if (m_pending != nullptr) {
            m_pending->deleteLater();
            m_pending = nullptr;
        }
        dropCurrent();
    }
    if (m_current == nullptr) {
        present(notice);
        return;
    }
    // The newest notice waits for the one on screen to leave.
    if (m_pending != nullptr) {
        m_pending->deleteLater();
    }
    // Only the newest notice waits. leave is a no-op on a notice already leaving, and the gone it
    // emits later presents this one.
    m_pending = notice;
    m_current->leave();
}

void SnackBarHost::present(SnackBarNotice* notice)
{
    // m_current is set before showing so a frame resize from here on repositions this notice.
    m_current = notice;
    place(notice);
    notice->show();
    notice->raise();
    // A notice of the page stays under the dialogs opened over it; one raised from inside
    // a route shows above that route (a veil would dim it) and under the routes above it.
    if (ModalRouteStack* routes = ModalRouteStack::of(m_frame);
        routes != nullptr && routes->host() == m_frame) {
        // With routes [A, B, C] and the notice above B (index 1), only C is raised over it; a page
        // notice (index -1) raises A, B and C. A route no longer in the list also yields -1.
        const QList<ModalRoute*>& stacked = routes->routes();
        const int above = notice->aboveRoute() != nullptr ? int(stacked.indexOf(notice->aboveRoute())) : -1;
        for (int i = above + 1; i < stacked.size(); ++i) {
            stacked[i]->raise();
        }
    }
    notice->enter();
    emit noticeShown(notice);
}

void SnackBarHost::onNoticeGone(SnackBarNotice* notice)
{
    // Only the current notice advances the queue; gone from any other notice is ignored.
    if (notice != m_current) {
        return;
    }
    m_current = nullptr;
    // Deleted later because this slot runs inside the notice's own gone emission.
    notice->deleteLater();
    emit noticeGone();
    if (m_pending != nullptr) {
        SnackBarNotice* next = m_pending;
        m_pending = nullptr;
        present(next);
    }
}

void SnackBarHost::hideCurrent()
{
    if (m_current != nullptr) {
        m_current->leave();
    }
}

void SnackBarHost::clear()
{
    if (m_pending != nullptr) {
        // Deleted at once rather than later; m_pending needs no reset because QPointer clears
        // itself when its object is destroyed.
        delete m_pending.data();
    }
    if (m_current != nullptr) {
        SnackBarNotice* current = m_current;
        m_current = nullptr;
        delete current;
        emit noticeGone();
    }
}

void SnackBarHost::dropCurrent()
{
    if (m_current == nullptr) {
        return;
    }
    // Deleted later: the notice on screen may be the one whose handler runs now.
    SnackBarNotice* current = m_current;
    m_current = nullptr;
    // Cuts the notice's signals to this host, so nothing it emits afterwards reaches onNoticeGone
    // and advances the queue.
    current->disconnect(this);
    current->drop();
    current->deleteLater();
    emit noticeGone();
}

void SnackBarHost::place(SnackBarNotice* notice)
{
    const int margin = SnackBarNotice::kShadowMargin;
    // Clamped to 1 so a frame narrower than both side margins still gives a positive width.
    const int cardWidth = std::max(1, m_frame->width() - 2 * kMarginSide);
    const int width = cardWidth + 2 * margin;
    const int height = notice->heightForWidth(width);
    const int x = kMarginSide - margin;
    // The notice's height includes the shadow margin twice, so adding one margin back puts the
    // card, not the shadow, kMarginBottom above the frame's bottom: frame 800 high, notice 120
    // (card 100) gives y = 800 - 22 - 120 + 10 = 668, card bottom 668 + 10 + 100 = 778.
    const int y = m_frame->height() - kMarginBottom - height + margin;
    notice->setGeometry(x, y, width, height);
}

bool SnackBarHost::eventFilter(QObject* watched, QEvent* event)
{
    // Only the notice on screen is refitted; a waiting one is placed when it is presented.
    if (watched == m_frame && event->type() == QEvent::Resize && m_current != nullptr) {
        place(m_current);
    }
    // Never consumes the event, so the frame still handles its own resize.
    return QObject::eventFilter(watched, event);
}

// ---------------------------------------------------------------------------------
// SnackBarNotice

ModalRoute* SnackBarNotice::aboveRoute() const
{
    // m_aboveRoute is a QPointer, so a destroyed route reads as nullptr here.
    return qobject_cast<ModalRoute*>(m_aboveRoute.data());
}

void SnackBarNotice::setAboveRoute(ModalRoute* route)
{
    m_aboveRoute = route;
}

SnackBarNotice::SnackBarNotice(const QString& message, AppSnackBarOptions options, QWidget* frame)
    : QWidget(frame), m_options(std::move(options))
{
    setObjectName(QStringLiteral("SnackBarNotice"));
    // The margin around the card is left unpainted; paintEvent draws only the card panel and the
    // shadow falling into that margin.
    setAttribute(Qt::WA_NoSystemBackground);
    m_card = new QWidget(this);
    m_card->setObjectName(QStringLiteral("SnackBarCard"));

    // The leading view: the caller's, else the icon in a badge, else none.
    if (m_options.leading != nullptr) {
        // The caller's widget is added to the card's layout below, which reparents it into the
        // card so it is deleted with the notice.
        m_leading = m_options.leading;
    } else if (m_options.icon.has_value()) {
        m_leading =
            new IconBadge(*m_options.icon, m_options.iconColor.value_or(QColor::fromRgba(Palette::green)));
    }

    auto* column = new QVBoxLayout(m_card);
    column->setContentsMargins(kCardPadding, kCardPadding, kCardPadding, kCardPadding);
    // The column's spacing is the gap between the top row and the footer.
    column->setSpacing(kFooterGap);
    auto* top = new QHBoxLayout;
    top->setSpacing(kLeadingGap);
    if (m_leading != nullptr) {
        // Top alignment keeps the leading view beside the first line when the text wraps to three
        // lines.
        top->addWidget(m_leading, 0, Qt::AlignTop);
    }
    auto* text = new QVBoxLayout;
    text->setSpacing(2);
    if (m_options.title.has_value()) {
        auto* title = new ElidedLabel(*m_options.title);
        title->setObjectName(QStringLiteral("SnackBarTitle"));
        title->setTextFont(appFont(kTitleSize, 700));
        title->setColor(QColor::fromRgba(Palette::ink));
        title->setMaxLines(1);
        title->setWordWrap(false);
        // An Ignored horizontal policy stops a long title from widening the card; it is held to
        // one line instead.
        title->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
        text->addWidget(title);
    }
    m_message = new ElidedLabel(message);
    m_message->setObjectName(QStringLiteral("SnackBarMessage"));
    m_message->setTextFont(appFont(kMessageSize, 500));
    m_message->setColor(QColor::fromRgba(Palette::ink));
    m_message->setMaxLines(kMessageLines);
    m_message->setLineHeight(1.3);
    // Height-for-width lets the card's height follow the wrapped message at the given width, which
    // heightForWidth below relies on.
    QSizePolicy messagePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    messagePolicy.setHeightForWidth(true);
    m_message->setSizePolicy(messagePolicy);
    m_message->setWidthFromHost(true);
    text->addWidget(m_message);
    top->addLayout(text, 1);
    column->addLayout(top);
    if (m_options.footer != nullptr) {
        column->addWidget(m_options.footer);
    }

    auto* effect = new QGraphicsOpacityEffect(this);
    // Starts fully transparent, so the notice is invisible until enter fades it in or sets it to
    // full opacity.
    effect->setOpacity(0.0);
    setGraphicsEffect(effect);
}

SnackBarNotice::~SnackBarNotice()
{
    // Cancels the duration callback so it never runs after the notice is gone.
    if (m_timerId != 0) {
        Clock::instance().cancel(m_timerId);
    }
}

QString SnackBarNotice::message() const
{
    return m_message->text();
}

QStringList SnackBarNotice::visibleMessageLines() const
{
    return m_message->visibleLines();
}

QSize SnackBarNotice::sizeHint() const
{
    // Without a parent a width of 400 is used.
    const int width =
        parentWidget() != nullptr ? parentWidget()->width() - 2 * kMarginSide + 2 * kShadowMargin : 400;
    return QSize(width, heightForWidth(width));
}

// Strips the shadow margins, asks the card layout for its height at that width and adds them back:
// width 400 gives a 380 px card, and a card height of 100 gives 120.
int SnackBarNotice::heightForWidth(int width) const
{
    QLayout* layout = m_card->layout();
    const int cardWidth = std::max(1, width - 2 * kShadowMargin);
    // Both totals include the layout's own contents margins, so the padding is counted.
    const int cardHeight = layout->hasHeightForWidth() ? layout->totalHeightForWidth(cardWidth)
                                                       : layout->totalSizeHint().height();
    return cardHeight + 2 * kShadowMargin;
}

void SnackBarNotice::resizeEvent(QResizeEvent*)
{
    // The card is inset by the shadow margin on every side, leaving room for the shadow painted
    // around it.
    m_card->setGeometry(rect().adjusted(kShadowMargin, kShadowMargin, -kShadowMargin, -kShadowMargin));
}

void SnackBarNotice::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    PanelStyle style;
    style.fill = QColor::fromRgba(Palette::cream);
    style.border = withOpacity(QColor::fromRgba(Palette::tan), 0.9);
    style.borderWidth = 1;
    style.radius = kCardRadius;
    style.shadows = {BoxShadow{QColor::fromRgba(Palette::shade(60)), QPointF(0, 4), 14, 0}};
    paintPanel(painter, QRectF(m_card->geometry()), style);
}

void SnackBarNotice::setOpacityLevel(double opacity)
{
    // The level is kept so leave can fade from wherever the notice currently is.
    m_opacity = opacity;
    if (auto* effect = qobject_cast<QGraphicsOpacityEffect*>(graphicsEffect())) {
        effect->setOpacity(opacity);
    }
}

void SnackBarNotice::enter()
{
    // An instant notice stops any running fade, jumps to full opacity and starts its duration at
    // once.
    if (m_options.instant) {
        AnimationDriver::instance().stop(m_transition);
        m_transition = 0;
        setOpacityLevel(1.0);
        m_phase = Phase::Shown;
        startDurationTimer();
        return;
    }
    m_phase = Phase::Entering;
    Animation fade;
    fade.duration = AnimationDuration::plain(SnackBarHost::kTransitionMs);
    fade.onFrame = [this](double v) { setOpacityLevel(v); };
    fade.onEnd = [this] {
        // The phase check keeps a notice that began leaving during the fade-in from starting its
        // duration timer.
        if (m_phase == Phase::Entering) {
            m_phase = Phase::Shown;
            startDurationTimer();
        }
    };
    startTransition(std::move(fade));
}

void SnackBarNotice::drop()
{
    // Stops the fade and the timer but does not emit gone; the host that calls this removes the
    // notice itself.
    AnimationDriver::instance().stop(m_transition);
    m_transition = 0;
    if (m_timerId != 0) {
        Clock::instance().cancel(m_timerId);
        m_timerId = 0;
    }
    m_phase = Phase::Gone;
    hide();
}

void SnackBarNotice::startTransition(Animation animation)
{
    AnimationDriver& driver = AnimationDriver::instance();
    driver.stop(m_transition);
    // The caller's onEnd is wrapped so m_transition is cleared before it runs; clearing afterwards
    // would wipe the id of any transition that onEnd itself starts.
    auto onEnd = std::move(animation.onEnd);
    animation.onEnd = [this, onEnd = std::move(onEnd)] {
        m_transition = 0;
        if (onEnd) {
            onEnd();
        }
    };
    m_transition = driver.start(this, std::move(animation));
}

void SnackBarNotice::startDurationTimer()
{
    // The notice closes when its time is up, whatever it holds.
    m_timerId = Clock::instance().callAfter(std::max(0, m_options.durationMs), this, [this] {
        m_timerId = 0;
        leave();
    });
}

void SnackBarNotice::leave()
{
    // Makes a second call a no-op, which lets the host call leave on a notice that is already
    // leaving.
    if (m_phase == Phase::Leaving || m_phase == Phase::Gone) {
        return;
    }
    m_phase = Phase::Leaving;
    if (m_timerId != 0) {
        Clock::instance().cancel(m_timerId);
        m_timerId = 0;
    }
    // After a swipe the card is already off to the side and transparent, and a hidden notice has
    // nothing to fade, so both finish at once.
    if (m_swipeDismissed || !isVisible()) {
        finish();
        return;
    }
    // Fades from the current level: a notice leaving at 0.6 during its fade-in goes 0.6 to 0
    // instead of jumping to 1 first.
    const double from = m_opacity;
    Animation fade;
    fade.duration = AnimationDuration::plain(SnackBarHost::kTransitionMs);
    fade.onFrame = [this, from](double v) { setOpacityLevel(from * (1.0 - v)); };
    fade.onEnd = [this] { finish(); };
    startTransition(std::move(fade));
}

void SnackBarNotice::finish()
{
    // The guard ensures gone is emitted once, even if finish is reached again.
    if (m_phase == Phase::Gone) {
        return;
    }
    m_phase = Phase::Gone;
    hide();
    emit gone(this);
}

void SnackBarNotice::mousePressEvent(QMouseEvent* event)
{
    // Presses that reach the notice, from the card or its labels, are accepted so they do not
    // propagate to the frame beneath.
    event->accept();
    if (event->button() != Qt::LeftButton || m_phase == Phase::Leaving || m_phase == Phase::Gone) {
        return;
    }
    m_swiping = true;
    // Global positions keep the reference fixed while the widget itself moves under the pointer.
    m_pressPoint = event->globalPosition();
    m_pressTime = swipeClock().elapsed();
}

void SnackBarNotice::mouseMoveEvent(QMouseEvent* event)
{
    event->accept();
    if (!m_swiping) {
        return;
    }
    m_swipe = event->globalPosition().x() - m_pressPoint.x();
    const QPoint base(kMarginSide - kShadowMargin, y());
    move(base.x() + int(std::lround(m_swipe)), base.y());
    // Opacity falls linearly with distance: 200 px on a 400 px notice gives 0.5, and a full width
    // or more gives 0.
    setOpacityLevel(std::clamp(1.0 - std::abs(m_swipe) / std::max(1, width()), 0.0, 1.0));
}

void SnackBarNotice::mouseReleaseEvent(QMouseEvent* event)
{
    event->accept();
    if (!m_swiping) {
        return;
    }
    m_swiping = false;
    const double dx = event->globalPosition().x() - m_pressPoint.x();
    // At least 1 ms so the speed below never divides by zero.
    const double elapsed = std::max<qint64>(1, swipeClock().elapsed() - m_pressTime);
    const bool fling = std::abs(dx) / elapsed > kFlingSpeed && std::abs(dx) > 24;
    // With width 400 the distance threshold is 160 px: 100 px in 300 ms (0.33 px/ms) springs back,
    // and 100 px in 80 ms (1.25 px/ms) dismisses.
    if (std::abs(dx) >= kSwipeThreshold * width() || fling) {
        // The target is a full width plus the side margin in the swipe's direction, which moves
        // the card out of the frame.
        animateSwipe(dx < 0 ? -width() - kMarginSide : width() + kMarginSide, true);
    } else {
        animateSwipe(0, false);
    }
}

void SnackBarNotice::animateSwipe(double to, bool dismiss)
{
    const int baseX = kMarginSide - kShadowMargin;
    // Starts from the last displacement set while dragging, so the slide continues from where the
    // card was let go.
    const double from = m_swipe;
    // A slide runs beside the fades (a swipe may start while the notice fades in) and is
    // dropped with the notice.
    Animation slide;
    slide.duration = AnimationDuration::plain(SnackBarHost::kTransitionMs);
    slide.onFrame = [this, baseX, from, to](double v) {
        m_swipe = from + (to - from) * v;
        move(baseX + int(std::lround(m_swipe)), y());
        setOpacityLevel(std::clamp(1.0 - std::abs(m_swipe) / std::max(1, width()), 0.0, 1.0));
    };
    slide.onEnd = [this, dismiss, baseX, to] {
        m_swipe = to;
        move(baseX + int(std::lround(to)), y());
        if (dismiss) {
            // The flag makes leave skip its fade and finish at once.
            m_swipeDismissed = true;
            leave();
        } else {
            setOpacityLevel(1.0);
        }
    };
    // Started outside startTransition, so it neither cancels nor is cancelled by a fade-in running
    // at the same time.
    AnimationDriver::instance().start(this, std::move(slide));
}

// ---------------------------------------------------------------------------------
// AppSnackBar

void AppSnackBar::show(QWidget* context, const QString& message, AppSnackBarOptions options)
{
    SnackBarHost* host = SnackBarHost::of(context);
    if (host == nullptr) {
        // The caller's leading and footer widgets belong to no notice here, so they are deleted
        // with the dropped message.
        qWarning() << "AppSnackBar: no page frame to show a notice in; dropped:" << message.left(80);
        delete options.leading;
        delete options.footer;
        return;
    }
    host->show(message, std::move(options), context);
}

void AppSnackBar::hideCurrent(QWidget* context)
{
    if (SnackBarHost* host = SnackBarHost::of(context)) {
        host->hideCurrent();
    }
}

QWidget* AppSnackBar::filledAction(const QString& label, std::function<void()> action, bool expanded)
{
    auto* button = new SnackBarButton(label, true);
    if (expanded) {
        makeEqualShare(button);
    } else {
        // A fixed policy keeps the label's natural width, meant for placement with alignedEnd.
        button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    }
    // The button is the connection's context, so the connection ends with the button; an empty
    // function is ignored.
    QObject::connect(button, &QAbstractButton::clicked, button, [action] {
        if (action) {
            action();
        }
    });
    return button;
}

QWidget* AppSnackBar::outlinedAction(const QString& label, std::function<void()> action)
{
    auto* button = new SnackBarButton(label, false);
    makeEqualShare(button);
    QObject::connect(button, &QAbstractButton::clicked, button, [action] {
        if (action) {
            action();
        }
    });
    return button;
}

QWidget* AppSnackBar::avatarLeading(const QString& name, const std::optional<QString>& photoUrl, bool online)
{
    AvatarView::Props props;
    props.name = name;
    props.photoUrl = photoUrl.value_or(QString());
    props.online = online;
    props.radius = 22;
    props.discColor = QColor::fromRgba(Palette::tan);
    props.textColor = QColor::fromRgba(Palette::ink);
    props.dotColor = QColor::fromRgba(Palette::green);
    props.dotRingColor = QColor::fromRgba(Palette::cream);
    return new AvatarView(props);
}

QWidget* AppSnackBar::actionRow(const QList<QWidget*>& actions)
{
    // Made without a parent; used as a footer it is reparented into the card and owned by the
    // notice.
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(kRowGap);
    // Buttons appear in list order, kRowGap apart; their own size policies decide the widths, with
    // equal shares for those made by makeEqualShare.
    for (QWidget* action : actions) {
        layout->addWidget(action);
    }
    return row;
}

QWidget* AppSnackBar::alignedEnd(QWidget* action)
{
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    // The leading stretch takes all free width, pushing the action to the right end.
    layout->addStretch(1);
    layout->addWidget(action);
    return row;
}
