/*
 * Slides a content panel in from the right of a host widget over a dimmed scrim covering the whole
 * host. open and close flip the open flag at once and animate m_progress between 0 and 1 through
 * the shared AnimationDriver; each frame shifts the panel by its unopened share and repaints the
 * scrim's darkness. Content is built on open and destroyed by finishClose once progress reaches 0
 * with the drawer still closed, while a filter on the host keeps the drawer at the host's size.
 */
#include "widgets/kit/end_drawer.h"

#include "widgets/kit/painters.h"
#include "widgets/kit/palette.h"

#include <QApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include <cmath>

namespace {
constexpr double kScrimOpacity = 0.54;
} // namespace

EndDrawer::EndDrawer(QWidget* host) : QWidget(host), m_host(host)
{
    setObjectName(QStringLiteral("EndDrawer"));
    // Strong focus lets the drawer take Escape once opened.
    setFocusPolicy(Qt::StrongFocus);
    hide();
    if (host) {
        setGeometry(host->rect());
        host->installEventFilter(this);
    }
}

void EndDrawer::setContentBuilder(std::function<QWidget*()> builder)
{
    m_builder = std::move(builder);
}

QRect EndDrawer::panelRect() const
{
    // 85% of the drawer's width up to 360 px, anchored to the right edge; e.g. a 400 px host gives
    // 340 px, a 600 px host 360 px.
    const int width = qMin(kMaxWidth, int(this->width() * kMaxWidthShare));
    return QRect(this->width() - width, 0, width, height());
}

void EndDrawer::open()
{
    if (m_open)
        return;
    m_open = true;
    // Built only when none exists, so an open that interrupts a closing slide keeps the panel
    // still on screen.
    if (!m_content && m_builder) {
        m_content = m_builder();
        if (m_content) {
            m_content->setParent(this);
            m_content->show();
        }
    }
    if (m_host)
        setGeometry(m_host->rect());
    show();
    raise();
    setFocus();
    placeContent();
    animateTo(1.0);
    emit openChanged(true);
}

void EndDrawer::rebuildContent()
{
    if (!m_content || !m_builder)
        return;
    QWidget* old = m_content;
    // Checked before the old content goes, so the drawer can take focus back afterwards.
    const bool hadFocus = old->isAncestorOf(QApplication::focusWidget());
    m_content = m_builder();
    if (m_content) {
        m_content->setParent(this);
        m_content->show();
    }
    old->hide();
    old->deleteLater();
    placeContent();
    if (hadFocus)
        setFocus();
    // A builder that returns null while closing leaves nothing to slide out, so closing finishes
    // now.
    if (!m_content && !m_open)
        finishClose();
}

void EndDrawer::close()
{
    if (!m_open)
        return;
    m_open = false;
    animateTo(0.0);
    emit openChanged(false);
}

void EndDrawer::animateTo(double target)
{
    AnimationDriver& driver = AnimationDriver::instance();
    if (m_animation != 0) {
        driver.stop(m_animation);
        m_animation = 0;
    }
    const double start = m_progress;
    // Duration scales with the distance left: reversing at progress 0.4 toward 0 takes 100 ms.
    const int duration = int(std::lround(kSlideMs * std::abs(target - start)));
    if (duration <= 0) {
        m_progress = target;
        placeContent();
        update();
        if (target == 0.0)
            finishClose();
        return;
    }
    Animation slide;
    slide.duration = AnimationDuration::plain(duration);
    slide.easing = QEasingCurve(QEasingCurve::OutCubic);
    slide.onFrame = [this, start, target](double v) {
        m_progress = start + (target - start) * v;
        placeContent();
        update();
    };
    // Finishes closing only if no open came in meanwhile.
    slide.onEnd = [this, target] {
        m_animation = 0;
        if (target == 0.0 && !m_open)
            finishClose();
    };
    m_animation = driver.start(this, std::move(slide));
}

void EndDrawer::finishClose()
{
    if (m_content) {
        m_content->hide();
        m_content->deleteLater();
        m_content = nullptr;
    }
    hide();
}

void EndDrawer::placeContent()
{
    if (!m_content)
        return;
    const QRect panel = panelRect();
    // Shifted right by the unopened share: at progress 0.5 a 360 px panel sits 180 px right of its
    // open place.
    const int shift = int(std::lround(panel.width() * (1.0 - m_progress)));
    m_content->setGeometry(panel.translated(shift, 0));
}

void EndDrawer::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(),
                     QColor::fromRgba(Palette::shade(int(std::lround(255 * kScrimOpacity * m_progress)))));
}

void EndDrawer::mousePressEvent(QMouseEvent* event)
{
    // Only a press and a release both outside the panel close it, so a drag that leaves the panel
    // does not.
    m_pressOnScrim = !(m_content && m_content->geometry().contains(event->position().toPoint()));
    event->accept();
}

void EndDrawer::mouseReleaseEvent(QMouseEvent* event)
{
    event->accept();
    if (m_pressOnScrim && !(m_content && m_content->geometry().contains(event->position().toPoint())))
        close();
    m_pressOnScrim = false;
}

void EndDrawer::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape && m_open) {
        close();
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

bool EndDrawer::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_host && event->type() == QEvent::Resize) {
        setGeometry(m_host->rect());
        placeContent();
    }
    return QWidget::eventFilter(watched, event);
}
