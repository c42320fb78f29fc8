/*
 * Shows a full-size overlay over its parent that draws a fading scrim and slides a panel in from
 * the right edge. One animation moves m_shown from its current value toward 0 or 1. Each frame
 * places the panel and repaints the scrim, and when the slide finishes closed, the overlay is
 * hidden. An event filter on the parent keeps the overlay covering it while visible.
 */
#include "widgets/frame/end_drawer.h"

#include <QEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <algorithm>

EndDrawer::EndDrawer(QWidget* parent)
    : QWidget(parent), m_panel(new QWidget(this)), m_slide(new QVariantAnimation(this))
{
    m_panel->setObjectName(QStringLiteral("endDrawerPanel"));
    m_panel->setAutoFillBackground(true);
    QPalette palette = m_panel->palette();
    palette.setColor(QPalette::Window, QColor::fromRgba(0xFF1F1A16));
    m_panel->setPalette(palette);
    auto* layout = new QVBoxLayout(m_panel);
    layout->setContentsMargins(0, 0, 0, 0);
    m_slide->setDuration(kSlideMs);
    m_slide->setEasingCurve(QEasingCurve::OutCubic);
    connect(m_slide, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        m_shown = v.toDouble();
        place();
        update();
    });
    connect(m_slide, &QVariantAnimation::finished, this, [this] {
        if (!m_open)
            hide();
    });
    // The parent is used directly here, so the drawer must be given a non-null parent.
    parent->installEventFilter(this);
    hide();
}

void EndDrawer::setContent(QWidget* content)
{
    if (m_content == content)
        return;
    // Because m_content is a QPointer, content that was already deleted elsewhere reads as null
    // here rather than being deleted twice.
    delete m_content;
    m_content = content;
    if (content)
        m_panel->layout()->addWidget(content);
}

void EndDrawer::open()
{
    setOpen(true);
}

void EndDrawer::close()
{
    setOpen(false);
}

void EndDrawer::setOpen(bool open)
{
    if (open == m_open)
        return;
    m_open = open;
    if (open) {
        // The geometry is set before show, so the drawer covers the parent from its first frame;
        // raise puts it above its siblings.
        setGeometry(parentWidget()->rect());
        show();
        raise();
    }
    m_slide->stop();
    // Starting from m_shown rather than from 0 or 1 lets a reversal mid-slide continue from where
    // the panel is.
    m_slide->setStartValue(m_shown);
    m_slide->setEndValue(open ? 1.0 : 0.0);
    m_slide->start();
    emit openChanged(open);
}

void EndDrawer::finishSlide()
{
    if (m_slide->state() == QAbstractAnimation::Running)
        m_slide->setCurrentTime(m_slide->duration());
}

void EndDrawer::place()
{
    // The panel is 85 % of the width, capped at 360. At a width of 300 the panel is 255 wide, and
    // halfway open it sits at x = 300 − 127 = 173.
    const int w = std::min(kMaxWidth, int(width() * 0.85));
    const int x = width() - int(w * m_shown);
    m_panel->setGeometry(x, 0, w, height());
}

void EndDrawer::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    QColor scrim = QColor::fromRgba(kScrim);
    // The scrim's alpha scales with m_shown, so it fades in and out with the slide.
    scrim.setAlphaF(scrim.alphaF() * m_shown);
    p.fillRect(rect(), scrim);
}

void EndDrawer::mousePressEvent(QMouseEvent* event)
{
    // Only a press outside the panel, on the scrim, closes the drawer.
    if (!m_panel->geometry().contains(event->position().toPoint()))
        close();
}

void EndDrawer::resizeEvent(QResizeEvent*)
{
    place();
}

bool EndDrawer::eventFilter(QObject* watched, QEvent* event)
{
    // While hidden the drawer ignores resizes; setOpen(true) takes the parent's size again anyway.
    if (watched == parentWidget() && event->type() == QEvent::Resize && isVisible())
        setGeometry(parentWidget()->rect());
    return QWidget::eventFilter(watched, event);
}
