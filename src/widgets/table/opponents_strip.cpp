/*
 * Lays the opponents' panels side by side in pages the user swipes between, and draws page dots
 * and a starting-player chip over them. setInputs rebuilds the order, reuses or creates one
 * OpponentView per player id, deletes the views of players who left and attaches table keys; place
 * positions every view from the fractional page position m_position, which drags, animations and
 * settle all change. An application-wide event filter sees the mouse events of every widget inside
 * the strip, so a swipe can begin on a card: past a threshold it cancels that widget's press and
 * moves the pages, and on release it animates to a page and reports the change.
 */
#include "widgets/table/opponents_strip.h"

#include "widgets/cards/back_stacks.h"
#include "widgets/cards/card_painters.h"
#include "widgets/cards/portal_board.h"
#include "widgets/kit/animation_driver.h"
#include "widgets/kit/fonts.h"
#include "widgets/kit/painters.h"
#include "widgets/table/motion/table_key.h"
#include "widgets/table/opponent/opponent_view.h"
#include "widgets/table/table_lifecycle_rules.h"

#include <QAbstractScrollArea>
#include <QCoreApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>
#include <cmath>

namespace {

// How far, in pixels, a press must move sideways before it counts as a swipe instead of a tap.
constexpr double kSwipeThreshold = 12;
const QString kMarkerAsset = QStringLiteral("assets/scans/portals/first_player_marker.webp");

} // namespace

opponent_rules::Shape opponentPanelShape(const BoardInputs& in, const NarrowBoardMeasures& m)
{
    // Without a room there are no seats, so the panel is neither solo nor one of many.
    const int seats = in.room ? int(in.room->players.size()) : 0;
    return {.cardWidth = m.opponentCardWidth,
            .large = m.scale > 1,
            .soloOpponent = seats == 2,
            .manyPlayers = seats > 2,
            .compactStats = in.opponents.size() > 1,
            .topInset = 0};
}

double fittedOpponentCardWidth(const BoardInputs& in, const NarrowBoardMeasures& m)
{
    const int pages = opponentPageCount(int(in.opponents.size()), in.opponentsPerPage);
    // The card width is fitted to the strip's rounded height less the room the page dots take.
    return opponent_rules::fittedCardWidth(opponentPanelShape(in, m), std::round(m.stripHeight),
                                           pageDotsReserve(pages));
}

OpponentsStrip::OpponentsStrip(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("OpponentsStrip"));
    m_chip = new StartingPlayerChip(this);
    m_chip->hide();
    // A swipe may start anywhere on the strip, a card included: the presses of every
    // widget inside it are watched, not only those that reach the panels.
    QCoreApplication::instance()->installEventFilter(this);
}

OpponentsStrip::~OpponentsStrip()
{
    QCoreApplication::instance()->removeEventFilter(this);
    // The animation's callbacks capture this strip, so a running one is stopped first.
    if (m_animation)
        AnimationDriver::instance().stop(m_animation);
}

QList<OpponentView*> OpponentsStrip::views() const
{
    QList<OpponentView*> out;
    // Views come in the strip's order, one per opponent id.
    for (const QString& id : m_order)
        out.append(m_views.value(id));
    return out;
}

void OpponentsStrip::setInputs(const BoardInputs& in, const NarrowBoardMeasures& m)
{
    m_in = in;
    m_m = m;
    const RoomPtr& room = in.room;
    const int count = int(in.opponents.size());
    m_pageCount = opponentPageCount(count, in.opponentsPerPage);
    // The order is rebuilt from scratch on every call; views are kept by player id so a panel
    // keeps its widget across updates.
    m_order.clear();
    const opponent_rules::Shape shape = opponentPanelShape(in, m);
    // The page's back button stands over the corner of each page's first panel.
    const QRectF back = backButtonIn(*this, in.isSpectator);
    const int per = std::max(1, in.opponentsPerPage);
    // The stats column of a page's first panel, used to keep it clear of the back button.
    const QRectF firstStats(10, 0, opponent_rules::measures(shape).statsWidth, m.stripHeight);

    QSet<QString> seen;
    for (const PlayerPtr& player : in.opponents) {
        // Read before the append, so the index is this player's: with two per page, the players at
        // 0, 2 and 4 each start a page.
        const bool firstOfPage = m_order.size() % per == 0;
        m_order.append(player->id);
        seen.insert(player->id);
        OpponentView*& view = m_views[player->id];
        // Only a player seen for the first time gets a new panel.
        if (!view) {
            view = new OpponentView({}, this);
            view->show();
        }
        OpponentViewProps props;
        props.player = player;
        props.me = in.me;
        props.cardWidth = m.opponentCardWidth;
        if (in.marks) {
            props.hiddenPortalIds = in.marks->hiddenPortalCardIds;
            props.hiddenActivatedIds = in.marks->hiddenActivatedCardIds;
            props.incomingHandCount = in.marks->incomingFor(player->id);
        }
        props.isMyTurn = in.turn.myTurn;
        props.onActivateTarget = in.actions.activateOpponent;
        props.voiceController = in.voiceController.data();
        props.isStartingPlayer = room && isStartingPlayer(*room, player->id);
        props.isSoloOpponent = shape.soloOpponent;
        props.compactStats = shape.compactStats;
        props.manyPlayers = shape.manyPlayers;
        props.topInset = shape.topInset;
        props.bottomReserve = pageDotsReserve(m_pageCount);
        // Only a page's first panel can sit under the back button, so only its stats move right.
        props.statsLeft = firstOfPage ? leftClearOf(firstStats, back) : firstStats.left();
        props.scale = m.scale;
        view->setProps(props);
        // Every flight target the panel offers is registered under this player's keys; a target
        // the panel withholds gets no registration.
        if (in.keys) {
            if (QWidget* hand = view->handTarget())
                in.keys->attach(TableKey::handOf(player->id), hand);
            if (QWidget* portal = view->portalTarget())
                in.keys->attach(TableKey::portalOf(player->id), portal);
            if (QWidget* activated = view->activatedTarget())
                in.keys->attach(TableKey::activatedOf(player->id), activated);
        }
    }
    // Panels of players no longer among the opponents are deleted.
    for (auto it = m_views.begin(); it != m_views.end();) {
        if (!seen.contains(it.key())) {
            delete it.value();
            it = m_views.erase(it);
        } else {
            ++it;
        }
    }
    if (in.keys)
        in.keys->attach(TableKey::of(TableKey::Kind::OpponentsStrip), this);

    // The requested page is clamped into range; with no pages at all this gives page 0.
    const int page = std::clamp(in.opponentsPage, 0, std::max(0, m_pageCount - 1));
    // During a swipe or an animation the strip keeps its own position, so an update cannot make
    // the pages jump.
    if (!m_animation && !m_dragging) {
        m_page = page;
        m_position = page;
    }

    // The starting-player chip.
    const StartingChip chip =
        room ? startingPlayerChip(*room, in.me, in.opponents, m_page, in.opponentsPerPage) : StartingChip{};
    if (chip.shown) {
        std::function<void()> onTap;
        if (chip.targetPage) {
            const int target = *chip.targetPage;
            // A tap on the chip slides to the page holding the starting player; with no target
            // page the chip takes no tap.
            onTap = [this, target] { animateToPage(target, kChipPageMs, Curves::easeOut()); };
        }
        m_chip->setChip(chip.player->name, m.scale, onTap);
        m_chip->show();
        m_chip->raise();
    } else {
        m_chip->hide();
    }
    place();
    update();
}

void OpponentsStrip::resizeEvent(QResizeEvent*)
{
    place();
}

void OpponentsStrip::place()
{
    const double W = width();
    const double H = height();
    const int per = std::max(1, m_in.opponentsPerPage);
    // Each page is the strip's full width, split evenly among its panels.
    const double slot = W / per;
    for (int i = 0; i < m_order.size(); ++i) {
        OpponentView* view = m_views.value(m_order[i]);
        if (!view)
            continue;
        const int page = i / per;
        const int within = i % per;
        // A panel's x comes from its page's distance to the position: with width 400, two per page
        // and position 0.5, player 2 lands at x 200 and player 3 at 400.
        const double x = (page - m_position) * W + within * slot;
        const QRect box(int(std::round(x)), 0, int(std::round(slot)), int(H));
        view->setGeometry(box);
        // Only panels that show in the strip count as laid out.
        view->setVisible(box.right() > 0 && box.left() < W);
    }
    // The chip is centred near the top, only while it shows.
    if (m_chip->isVisible()) {
        const QSize hint = m_chip->sizeHint();
        m_chip->setGeometry(int((W - hint.width()) / 2), 4, hint.width(), hint.height());
    }
}

void OpponentsStrip::paintEvent(QPaintEvent*)
{
    // A single page draws no dots.
    if (m_pageCount < 2)
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const double cell = kPageDotSize + 2 * kPageDotMargin;
    const double total = cell * m_pageCount;
    // The row of dots is centred, each in a cell with a margin on both sides.
    double x = (width() - total) / 2 + kPageDotMargin;
    const double y = height() - kPageDotsBottom - kPageDotSize - kPageDotMargin;
    // The position is rounded, so halfway through a swipe the highlighted dot moves on.
    const int current = int(std::lround(m_position));
    for (int i = 0; i < m_pageCount; ++i) {
        const QRectF dot(x, y, kPageDotSize, kPageDotSize);
        if (i == current) {
            paintBoxShadow(p, dot, kPageDotSize / 2, {withOpacity(Qt::black, 0.45), {}, 2, 1});
            p.setBrush(Qt::white);
        } else {
            p.setBrush(withOpacity(Qt::white, 0.3));
        }
        p.setPen(Qt::NoPen);
        p.drawEllipse(dot);
        x += cell;
    }
}

void OpponentsStrip::setPosition(double position)
{
    // Every position change lays the panels out again and repaints the dots.
    m_position = position;
    place();
    update();
}

void OpponentsStrip::settle(int page)
{
    const int target = std::clamp(page, 0, std::max(0, m_pageCount - 1));
    // The page-changed callback fires only when the page really changes, not on a settle back to
    // the same page.
    const bool changed = target != m_page;
    m_page = target;
    setPosition(target);
    if (changed && m_in.actions.opponentsPageChanged)
        m_in.actions.opponentsPageChanged(target);
}

void OpponentsStrip::animateToPage(int page, int ms, const QEasingCurve& curve, std::function<void()> done)
{
    const int target = std::clamp(page, 0, std::max(0, m_pageCount - 1));
    // A running animation is stopped and its done callback still runs, so no caller waits for a
    // finish that never comes.
    if (m_animation) {
        AnimationDriver::instance().stop(m_animation);
        m_animation = 0;
        if (auto previous = std::move(m_animationDone))
            previous();
    }
    m_animationDone = std::move(done);
    const double from = m_position;
    // With no duration, or already on the target, the strip settles at once and runs the done
    // callback.
    if (ms <= 0 || std::abs(from - target) < 1e-6) {
        settle(target);
        if (auto finished = std::move(m_animationDone))
            finished();
        return;
    }
    Animation a;
    a.duration = AnimationDuration::plain(ms);
    a.easing = curve;
    // Each frame sets an eased point between the start and the target.
    a.onFrame = [this, from, target](double t) { setPosition(from + (target - from) * t); };
    a.onEnd = [this, target] {
        // Cleared before settle, so that the strip counts as idle from then on.
        m_animation = 0;
        settle(target);
        if (auto finished = std::move(m_animationDone))
            finished();
    };
    m_animation = AnimationDriver::instance().start(this, a);
}

bool OpponentsStrip::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    // The release sent by cancelPressOf must pass unseen, or it would end the swipe it belongs to.
    if (m_cancelling ||
        (type != QEvent::MouseButtonPress && type != QEvent::MouseMove && type != QEvent::MouseButtonRelease))
        return false;
    auto* widget = qobject_cast<QWidget*>(watched);
    // Only events of the strip and the widgets inside it are watched, and only while the strip
    // shows.
    if (!widget || !isVisible() || (widget != this && !isAncestorOf(widget)))
        return false;
    auto* e = static_cast<QMouseEvent*>(event);
    // Every position is mapped into the strip's coordinates, whichever widget got the event.
    const QPointF at = widget->mapTo(this, e->position());
    switch (type) {
    case QEvent::MouseButtonPress: {
        if (e->button() != Qt::LeftButton)
            return false;
        // A drag on a row that scrolls sideways (a panel's activated cards) scrolls the row,
        // not the pages; the same press passed on to the panel behind it counts no more.
        if (m_rowPressTimestamp && e->timestamp() == *m_rowPressTimestamp)
            return false;
        if (scrollsSideways(widget)) {
            // Remembers this press, so that its copies passed on to parents start no page drag
            // either.
            m_rowPressTimestamp = e->timestamp();
            m_dragging = false;
            return false;
        }
        // A press that a child ignored reaches its parents too: the first one counts.
        if (m_dragging && e->timestamp() == m_pressTimestamp)
            return false;
        // The press point and the page position it started from are kept, so each move can be
        // measured from them.
        m_pressPoint = at;
        m_pressPosition = m_position;
        m_pressTimestamp = e->timestamp();
        m_pressOwner = widget;
        m_dragging = true;
        m_dragMoved = false;
        // Returns false so the press still reaches the widget, keeping taps and long presses
        // working.
        return false;
    }
    case QEvent::MouseMove: {
        if (!m_dragging || m_pageCount < 2 || !(e->buttons() & Qt::LeftButton))
            return false;
        const double dx = at.x() - m_pressPoint.x();
        // A move under the threshold is left to the widget, so small jitters during a tap do not
        // start a swipe.
        if (!m_dragMoved && std::abs(dx) < kSwipeThreshold)
            return false;
        if (!m_dragMoved) {
            m_dragMoved = true;
            // Once a swipe starts, the widget holding the press is told to drop it.
            cancelPressOf(m_pressOwner);
        }
        // A drag of one strip width moves one page, kept between the first and last page: on a 400
        // px strip a 100 px drag to the left from page 0 gives 0.25.
        setPosition(std::clamp(m_pressPosition - dx / std::max(1, width()), 0.0, double(m_pageCount - 1)));
        return true;
    }
    case QEvent::MouseButtonRelease: {
        if (e->button() != Qt::LeftButton)
            return false;
        // Drag state is reset before anything else, so later presses start fresh whatever the
        // outcome.
        const bool moved = m_dragMoved;
        m_dragging = false;
        m_dragMoved = false;
        m_pressOwner = nullptr;
        // A release with no swipe passes on as an ordinary tap.
        if (!moved)
            return false;
        // A swipe past a fifth of the strip goes on to the next page.
        const double delta = m_position - m_pressPosition;
        int target = m_page;
        if (delta > 0.2)
            target = m_page + 1;
        else if (delta < -0.2)
            target = m_page - 1;
        // The target may fall outside the pages; animateToPage clamps it.
        animateToPage(target, kChipPageMs, Curves::easeOut());
        return true; // a swipe is no tap on the panel
    }
    default:
        return false;
    }
}

bool OpponentsStrip::scrollsSideways(QWidget* widget) const
{
    // The walk goes up from the widget to the strip itself; parents above it are not checked.
    for (QWidget* w = widget; w && w != this; w = w->parentWidget()) {
        if (auto* area = qobject_cast<QAbstractScrollArea*>(w)) {
            const QScrollBar* bar = area->horizontalScrollBar();
            // A scroll area counts only while its horizontal bar has some range, that is while its
            // content is wider than the area.
            if (bar && bar->maximum() > bar->minimum())
                return true;
        }
    }
    return false;
}

// The widget that took the press (a card with its long press, a button) is told the press
// ended away from it, so that the swipe neither taps nor long-presses it.
void OpponentsStrip::cancelPressOf(QWidget* owner)
{
    if (!owner)
        return;
    // A point far outside any widget, so that the release cannot count as a tap on the owner.
    const QPointF outside(-1e6, -1e6);
    QMouseEvent release(QEvent::MouseButtonRelease, outside, owner->mapToGlobal(outside), Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    // The event is sent at once and synchronously, so the flag covers exactly its delivery.
    m_cancelling = true;
    QCoreApplication::sendEvent(owner, &release);
    m_cancelling = false;
}

void OpponentsStrip::mousePressEvent(QMouseEvent* event)
{
    // Ignored, so presses on the strip's bare background go on to the widget behind it; the event
    // filter has already seen them.
    event->ignore();
}

void OpponentsStrip::mouseMoveEvent(QMouseEvent* event)
{
    event->ignore();
}

void OpponentsStrip::mouseReleaseEvent(QMouseEvent* event)
{
    event->ignore();
}

// ---- StartingPlayerChip ------------------------------------------------------------------

StartingPlayerChip::StartingPlayerChip(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("StartingPlayerChip"));
}

void StartingPlayerChip::setChip(const QString& name, double scale, std::function<void()> onTap)
{
    m_name = name;
    m_scale = scale;
    m_onTap = std::move(onTap);
    // The pointing cursor shows only when a tap does something.
    setCursor(m_onTap ? Qt::PointingHandCursor : Qt::ArrowCursor);
    updateGeometry();
    update();
}

QSize StartingPlayerChip::sizeHint() const
{
    const double s = m_scale;
    const QFontMetricsF fm(appFont(11 * s, 700));
    const double nameWidth = std::min(fm.horizontalAdvance(m_name), 160 * s);
    // Left padding 8, marker 16, gap 5, name capped at 160 and right padding 8, all times the
    // scale: at scale 1 a 100 px name gives a width of 137.
    return QSize(int(std::ceil(8 * s + 16 * s + 5 * s + nameWidth + 8 * s)),
                 int(std::ceil(4 * s + std::max(16 * s, fm.height()) + 4 * s)));
}

void StartingPlayerChip::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const double s = m_scale;
    const QRectF box = QRectF(rect());
    p.setPen(Qt::NoPen);
    p.setBrush(withOpacity(Qt::black, 0.55));
    // The corner radius is half the height, so the chip is a pill, but at most 20.
    p.drawRoundedRect(box, std::min(20.0, box.height() / 2), std::min(20.0, box.height() / 2));
    const QRectF marker(8 * s, (box.height() - 16 * s) / 2, 16 * s, 16 * s);
    paintRoundedAsset(p, marker, kMarkerAsset, ImageFit::Contain, 0);
    const QFont font = appFont(11 * s, 700);
    p.setFont(font);
    p.setPen(Qt::white);
    // The name fills what is left after the marker, the gap and the right padding, and is elided
    // to that width.
    const QRectF text(marker.right() + 5 * s, 0, box.width() - marker.right() - 5 * s - 8 * s, box.height());
    p.drawText(text, Qt::AlignVCenter | Qt::AlignLeft,
               QFontMetricsF(font).elidedText(m_name, Qt::ElideRight, text.width()));
}

void StartingPlayerChip::mousePressEvent(QMouseEvent* event)
{
    // Without a tap callback the press is left unaccepted and goes on to the widget behind the
    // chip.
    event->setAccepted(bool(m_onTap));
}

void StartingPlayerChip::mouseReleaseEvent(QMouseEvent* event)
{
    if (m_onTap && rect().contains(event->position().toPoint())) {
        // The callback is copied before it runs, since the tap may reset the chip.
        auto tap = m_onTap;
        tap();
    }
}
