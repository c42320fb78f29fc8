/*
 * Draws the coach over the table: a pulsing gold halo around the element a step points at, and a
 * cream bubble holding the step's title, an optional strip of a card image, its body and an
 * optional action button. setStep stores the step and a lookup that finds the element. refresh
 * runs that lookup, places the bubble with the coach layout functions and syncs a separate input
 * layer. The input layer is a sibling widget masked to the tap blockers and the button, because
 * this overlay lets every mouse event through. When the element is missing, refresh retries after
 * 16 ms until two retries have missed, then shows a centred bubble over a dimmed table and keeps
 * looking every 250 ms.
 */
#include "widgets/table/motion/game_coach_overlay.h"

#include "services/assets/secure_asset_bundle.h"
#include "widgets/kit/fonts.h"
#include "widgets/kit/icons.h"
#include "widgets/kit/painters.h"
#include "widgets/kit/palette.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>

#include <cmath>

namespace {

const QColor kCream = argb(Palette::cream);
const QColor kGold = argb(Palette::coachGold);
const QColor kTitleBrown = argb(Palette::coachTitle);
const QColor kBodyBrown = argb(Palette::coachBody);
const QColor kButtonBrown = argb(Palette::brown);
const QColor kZoomGreen = argb(Palette::coachZoomGreen);
const QColor kBronze = argb(Palette::coachBronze);
// The button height feeds both measuring and placing; kGlowMs is one leg of the ping-pong glow.
constexpr double kButtonHeight = 40;
constexpr double kGlowMs = 950;

QFont titleFont()
{
    return appFont(16, 900);
}

QFont bodyFont()
{
    return appFont(14, 600);
}

// Lays out `text` in `width`, paragraph by paragraph (blank lines kept), each line
// `lineHeight` times the font's size tall; draws it at `origin` when a painter is given.
// Returns the height.
double wrappedText(QPainter* painter, const QString& text, const QFont& font, QPointF origin, double width,
                   double lineHeight, const QColor& color)
{
    // The line pitch is the font's pixel size times lineHeight, not the font's own height, and
    // ascentShift centres the glyphs in it: pixel size 16 at 1.2 gives 19.2 per line.
    const double line = QFontInfo(font).pixelSize() * lineHeight;
    const double ascentShift = (line - QFontMetricsF(font).height()) / 2;
    double y = 0;
    if (painter != nullptr)
        painter->setPen(color);
    for (const QString& paragraph : text.split(QLatin1Char('\n'))) {
        // A blank paragraph, from two newlines in a row, still advances by one line.
        if (paragraph.isEmpty()) {
            y += line;
            continue;
        }
        QTextLayout layout(paragraph, font);
        layout.beginLayout();
        // One QTextLayout line per wrapped row. y carries across paragraphs, so each line's stored
        // position already sits below the earlier paragraphs.
        for (QTextLine l = layout.createLine(); l.isValid(); l = layout.createLine()) {
            l.setLineWidth(width);
            l.setPosition(QPointF(0, y + ascentShift));
            y += line;
        }
        layout.endLayout();
        // Each paragraph's layout is drawn at the same origin; the offsets in its line positions
        // stack it under the one before.
        if (painter != nullptr)
            layout.draw(painter, origin);
    }
    return y;
}

// Measures without a painter. The factors 1.2 and 1.25 must match those paintBubble draws with, or
// the measured height and the drawn text disagree.
double titleHeight(const QString& title, double width)
{
    return wrappedText(nullptr, title, titleFont(), {}, width, 1.2, {});
}

double bodyHeight(const QString& body, double width)
{
    return wrappedText(nullptr, body, bodyFont(), {}, width, 1.25, {});
}

} // namespace

// The full-width button of a bubble: a play arrow and the step's label.
class CoachActionButton : public QAbstractButton {
public:
    explicit CoachActionButton(QWidget* parent) : QAbstractButton(parent)
    {
        setCursor(Qt::PointingHandCursor);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(isDown() ? kButtonBrown.darker(115) : kButtonBrown);
        p.drawRoundedRect(QRectF(rect()), 8, 8);
        const QFont font = appFont(15, 700);
        const double textWidth = QFontMetricsF(font).horizontalAdvance(text());
        // A 20 wide icon, a gap of 6, then the text, centred as one group.
        const double total = 20 + 6 + textWidth;
        const double left = (width() - total) / 2;
        paintMaterialIcon(p, QRectF(left, (height() - 20) / 2.0, 20, 20),
                          materialIconCodepoint(QStringLiteral("play_arrow")), Qt::white, 20);
        p.setFont(font);
        p.setPen(Qt::white);
        p.drawText(QRectF(left + 26, 0, textWidth + 2, height()), Qt::AlignVCenter | Qt::AlignLeft, text());
    }
};

// Takes every pointer event that lands on its mask and does nothing with it.
class CoachInputLayer : public QWidget {
public:
    explicit CoachInputLayer(QWidget* parent) : QWidget(parent), button(new CoachActionButton(this))
    {
        setAttribute(Qt::WA_NoSystemBackground);
        button->hide();
    }

    CoachActionButton* button;

protected:
    // Accepting stops the event here; the mask decides which points reach this widget at all, and
    // points outside it fall through to the table.
    void mousePressEvent(QMouseEvent* e) override { e->accept(); }
    void mouseReleaseEvent(QMouseEvent* e) override { e->accept(); }
    void mouseDoubleClickEvent(QMouseEvent* e) override { e->accept(); }
    void mouseMoveEvent(QMouseEvent* e) override { e->accept(); }
    void wheelEvent(QWheelEvent* e) override { e->accept(); }
    void contextMenuEvent(QContextMenuEvent* e) override { e->accept(); }
};

GameCoachOverlay::GameCoachOverlay(QWidget* parent) : QWidget(parent)
{
    // The overlay itself never takes input: all blocking and the button live on the input layer.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    // Created in the overlay's parent rather than as its child, so it can be stacked and masked on
    // its own; the destructor deletes it explicitly.
    m_input = new CoachInputLayer(parent);
    m_input->hide();
    connect(m_input->button, &QAbstractButton::clicked, this, [this] {
        // After the click has been handled: the action may remove this overlay.
        if (auto action = m_step.onAction)
            QMetaObject::invokeMethod(
                this, [action] { action(); }, Qt::QueuedConnection);
    });
}

GameCoachOverlay::~GameCoachOverlay()
{
    // Stops the glow and cancels any pending lookup, so callbacks that capture this do not fire
    // after destruction.
    if (m_glowAnimation != 0)
        AnimationDriver::instance().stop(m_glowAnimation);
    if (m_lookAgain != 0)
        Clock::instance().cancel(m_lookAgain);
    delete m_input;
}

QAbstractButton* GameCoachOverlay::button() const
{
    return m_input ? m_input->button : nullptr;
}

QWidget* GameCoachOverlay::inputLayer() const
{
    return m_input;
}

qsizetype GameCoachOverlay::heldPictureBytes() const
{
    // Both images are released on hide, so this reads 0 for a hidden coach.
    return m_haloBuffer.sizeInBytes() + m_zoomImage.sizeInBytes();
}

void GameCoachOverlay::setStep(const GameCoachStep& step, const TableKey& targetKey, TargetLookup lookup)
{
    // A new target or title resets the miss count and the remembered height, so the new step gets
    // its own quick retries; updating the same step keeps them.
    if (!(targetKey == m_key) || step.title != m_step.title) {
        m_missingBuilds = 0;
        m_bubbleHeight.reset();
    }
    m_step = step;
    m_key = targetKey;
    m_lookup = std::move(lookup);
    // The image is loaded only when the path changes; a step without a zoom leaves the last path
    // and image held.
    if (m_step.zoomAsset && *m_step.zoomAsset != m_zoomPath) {
        m_zoomPath = *m_step.zoomAsset;
        m_zoomImage = secureImageBundle().loadImage(m_zoomPath);
    }
    if (m_input) {
        m_input->button->setText(m_step.actionLabel.value_or(QString()));
    }
    refresh();
}

void GameCoachOverlay::setSafeInsets(double top, double bottom)
{
    m_topInset = top;
    m_bottomInset = bottom;
    refresh();
}

void GameCoachOverlay::refresh()
{
    // Before setStep has supplied a lookup there is nothing to place.
    if (!m_lookup)
        return;
    const std::optional<QRectF> found = m_lookup();
    const QSizeF area = QSizeF(size());
    if (found && found->width() > 0 && found->height() > 0) {
        // The lookup's rectangle is in window coordinates; only its top-left is mapped into this
        // overlay's.
        m_target = QRectF(mapFrom(window(), found->topLeft()), found->size());
        m_fallback = false;
        if (m_lookAgain != 0) {
            Clock::instance().cancel(m_lookAgain);
            m_lookAgain = 0;
        }
        const double w = std::min(area.width() - 2 * kCoachSideMargin, kCoachBubbleMaxWidth);
        const double zoomWidth = w - 2 * kCoachBubblePadding;
        // The bubble is measured as it is laid out, so it is placed with its true height at
        // once; the estimate serves only when the words cannot be measured.
        const double measured = measureBubbleHeight(w, zoomWidth);
        // The height is replaced only when the new measurement differs by more than a pixel, so
        // sub-pixel changes do not move the bubble.
        if (!m_bubbleHeight || std::abs(*m_bubbleHeight - measured) > 1)
            m_bubbleHeight = measured > 0 ? measured : coachBubbleHeightEstimate(m_step);
        const CoachBubblePlacement placement =
            placeCoachBubble(*m_target, area, m_topInset, m_bottomInset, *m_bubbleHeight);
        // The touchable hole is the element grown by 6 on each side.
        m_blockers = coachTapBlockers(
            m_target->adjusted(-kCoachHoleMargin, -kCoachHoleMargin, kCoachHoleMargin, kCoachHoleMargin),
            area, m_step.hasAction());
        place(w, zoomWidth, placement.bubble);
        // setGlowing returns early while the pulse runs, so refreshing does not restart it.
        setGlowing(true);
    } else {
        m_target.reset();
        setGlowing(false);
        if (m_missingBuilds < 2) {
            // Nothing yet: the element is often laid out a frame later.
            m_fallback = false;
            m_blockers.clear();
            m_bubble = QRectF();
            // These retries count, so after two misses the next refresh takes the fallback branch.
            lookAgainAfter(16, true);
        } else {
            // The centred bubble over a dimmed table. It takes the table's taps only when its
            // button can move the step on; a step without one must still let the player act.
            m_fallback = true;
            const double w = std::min(area.width() - 2 * kCoachSideMargin, kCoachBubbleMaxWidth);
            const double zoomWidth = std::min(kCoachFallbackZoomWidth, w - 2 * kCoachBubblePadding);
            // Unlike the found case, the measured height is used as it is, with no estimate.
            const double h = measureBubbleHeight(w, zoomWidth);
            m_blockers = m_step.hasAction() ? QList<QRectF>{QRectF(QPointF(0, 0), area)} : QList<QRectF>{};
            place(w, zoomWidth, QRectF((area.width() - w) / 2, (area.height() - h) / 2, w, h));
            // The count stops here; the element is still looked for, at a slower pace.
            lookAgainAfter(250, false);
        }
    }
    syncInputLayer();
    update();
}

void GameCoachOverlay::lookAgainAfter(qint64 ms, bool counts)
{
    if (m_lookAgain != 0)
        Clock::instance().cancel(m_lookAgain);
    // m_lookAgain is cleared before refresh runs, so refresh can cancel or schedule again without
    // touching a call that has finished.
    m_lookAgain = Clock::instance().callAfter(ms, this, [this, counts] {
        m_lookAgain = 0;
        if (counts)
            ++m_missingBuilds;
        refresh();
    });
}

double GameCoachOverlay::measureBubbleHeight(double width, double zoomWidth) const
{
    const double inner = width - 2 * kCoachBubblePadding;
    // The same layout function that place uses, so placement and painting agree on the height.
    return coachBubbleLayout(m_step, width, zoomWidth, titleHeight(m_step.title, inner),
                             bodyHeight(m_step.body, inner), kButtonHeight)
        .height;
}

void GameCoachOverlay::place(double bubbleWidth, double zoomWidth, const QRectF& bubble)
{
    const double inner = bubbleWidth - 2 * kCoachBubblePadding;
    m_layout = coachBubbleLayout(m_step, bubbleWidth, zoomWidth, titleHeight(m_step.title, inner),
                                 bodyHeight(m_step.body, inner), kButtonHeight);
    // Keeps the placement's position and height but takes the given width.
    m_bubble = QRectF(bubble.topLeft(), QSizeF(bubbleWidth, bubble.height()));
}

void GameCoachOverlay::syncInputLayer()
{
    if (!m_input)
        return;
    // Both widgets share a parent, so copying the geometry lines the blockers, in overlay
    // coordinates, up with the layer.
    m_input->setGeometry(geometry());
    QRegion mask;
    for (const QRectF& r : m_blockers) {
        // Empty strips, such as the top one when the hole touches the top, are skipped;
        // toAlignedRect rounds outward.
        if (!r.isEmpty())
            mask += r.toAlignedRect();
    }
    // The button's rectangle is the layout's, offset by the bubble's top-left, and it is shown
    // only while a bubble is placed and the overlay is visible.
    const bool withButton = m_step.hasButton() && !m_bubble.isEmpty() && isVisible();
    if (withButton) {
        const QRect button = m_layout.button.translated(m_bubble.topLeft()).toAlignedRect();
        m_input->button->setGeometry(button);
        m_input->button->show();
        mask += button;
    } else {
        m_input->button->hide();
    }
    // With nothing to block and no button, the layer hides so every tap reaches the table.
    if (mask.isEmpty() || !isVisible()) {
        m_input->hide();
        return;
    }
    m_input->setMask(mask);
    m_input->show();
    // Just above this overlay, and below whatever the table stacks over it.
    m_input->stackUnder(this);
    stackUnder(m_input);
}

void GameCoachOverlay::setGlowing(bool glowing)
{
    AnimationDriver& driver = AnimationDriver::instance();
    // Does nothing when the wanted state matches what is running, so repeated calls neither
    // restart nor double the animation.
    if (glowing == (m_glowAnimation != 0 && driver.isRunning(m_glowAnimation)))
        return;
    if (!glowing) {
        driver.stop(m_glowAnimation);
        m_glowAnimation = 0;
        return;
    }
    Animation glow;
    glow.duration = AnimationDuration::plain(qint64(kGlowMs));
    glow.repeat = AnimationRepeat::PingPong;
    glow.onFrame = [this](double v) {
        m_glow = v;
        // Each frame repaints only the halo's bounds, not the whole overlay.
        if (m_target)
            update(coachHaloBounds(*m_target).toAlignedRect());
    };
    m_glowAnimation = driver.start(this, std::move(glow));
}

void GameCoachOverlay::resizeEvent(QResizeEvent*)
{
    refresh();
}

void GameCoachOverlay::moveEvent(QMoveEvent*)
{
    // A move changes no layout, only where the input layer must sit.
    syncInputLayer();
}

void GameCoachOverlay::showEvent(QShowEvent*)
{
    // hideEvent drops the zoom image; showing reloads it from the remembered path.
    if (m_zoomImage.isNull() && !m_zoomPath.isEmpty())
        m_zoomImage = secureImageBundle().loadImage(m_zoomPath);
    refresh();
}

void GameCoachOverlay::hideEvent(QHideEvent*)
{
    // A hidden coach must block nothing, so its input layer goes too.
    if (m_input)
        m_input->hide();
    setGlowing(false);
    // A coach lives as long as its table: hidden, it holds no pictures for a paint to come.
    m_haloBuffer = QImage();
    m_zoomImage = QImage();
}

void GameCoachOverlay::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    if (m_fallback)
        painter.fillRect(rect(), withOpacity(Qt::black, 0.42));
    if (m_target)
        paintHalo(painter);
    if (!m_bubble.isEmpty())
        paintBubble(painter);
}

void GameCoachOverlay::paintHalo(QPainter& painter)
{
    // m_glow ping-pongs between 0 and 1 and is eased here before shaping the halo.
    const double t = Curves::easeInOut().valueForProgress(m_glow);
    const CoachHaloShape s = coachHaloShape(*m_target, t);
    // Clipped to the overlay, so an element near the edge paints only its visible part, and one
    // fully outside paints nothing.
    const QRect bounds = coachHaloBounds(*m_target).toAlignedRect().intersected(rect());
    if (bounds.isEmpty())
        return;
    // One offscreen layer, so that clearing the inner shape removes the glow only.
    const double dpr = devicePixelRatioF();
    const QSize pixels = (QSizeF(bounds.size()) * dpr).toSize();
    // The buffer is reallocated only when its pixel size or ratio changes, but cleared on every
    // paint.
    if (m_haloBuffer.size() != pixels || m_haloBuffer.devicePixelRatio() != dpr) {
        m_haloBuffer = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
        m_haloBuffer.setDevicePixelRatio(dpr);
    }
    m_haloBuffer.fill(Qt::transparent);
    {
        QPainter p(&m_haloBuffer);
        p.setRenderHint(QPainter::Antialiasing);
        // Shifts the buffer's origin to the bounds' top-left, so overlay coordinates can be used
        // inside it.
        p.translate(-bounds.topLeft());
        // Blur steps of half a pixel keep the number of blurred shapes small.
        const auto blur = [](double sigma) { return std::round(sigma * 2) / 2 * 2; };
        p.setOpacity(s.glowOpacity);
        paintBoxShadow(p, s.outer, 10, BoxShadow{kGold, QPointF(0, 0), blur(s.glowSigma), 0});
        p.setOpacity(s.lightOpacity);
        paintBoxShadow(p, s.outer, 10, BoxShadow{Qt::white, QPointF(0, 0), blur(s.lightSigma), 0});
        p.setOpacity(1);
        p.setPen(QPen(kGold, s.strokeWidth));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(s.outer, 10, 10);
        // Clear mode zeroes every pixel of the inner shape already in the buffer, the stroke
        // included, whatever the brush colour.
        p.setCompositionMode(QPainter::CompositionMode_Clear);
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::black);
        p.drawRoundedRect(s.inner, 8, 8);
    }
    painter.drawImage(bounds.topLeft(), m_haloBuffer);
}

void GameCoachOverlay::paintBubble(QPainter& painter)
{
    const QRectF b = m_bubble;
    paintBoxShadow(painter, b, 8, BoxShadow{withOpacity(Qt::black, 0.42), QPointF(0, 12), 22, 0});
    painter.setPen(QPen(kGold, 1.6));
    painter.setBrush(kCream);
    // The border is inset by half its 1.6 pen, so the stroke stays inside the bubble.
    painter.drawRoundedRect(b.adjusted(0.8, 0.8, -0.8, -0.8), 8, 8);

    const QPointF o = b.topLeft();
    wrappedText(&painter, m_step.title, titleFont(), m_layout.title.topLeft() + o, m_layout.title.width(),
                1.2, kTitleBrown);
    if (m_step.zoomAsset) {
        const QRectF zoom = m_layout.zoom.translated(o);
        QPainterPath clip;
        clip.addRoundedRect(zoom, 6, 6);
        painter.save();
        painter.setClipPath(clip);
        painter.fillRect(zoom, kZoomGreen);
        // Without an image, not loaded yet or dropped on hide, the window shows only its green
        // fill.
        if (!m_zoomImage.isNull())
            painter.drawImage(zoom, m_zoomImage,
                              coachZoomSourceRect(QSizeF(m_zoomImage.size()), m_step.zoomAlignment,
                                                  m_step.zoomVisibleFraction));
        painter.restore();
        painter.setPen(QPen(kBronze, 1.2));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(zoom.adjusted(0.6, 0.6, -0.6, -0.6), 6, 6);
    }
    // The body uses the same font and 1.25 factor that bodyHeight measured it with.
    wrappedText(&painter, m_step.body, bodyFont(), m_layout.body.topLeft() + o, m_layout.body.width(), 1.25,
                kBodyBrown);
}
