/*
 * Turns mouse presses into tap and long-press actions. A left press arms a Clock timer for
 * kLongPressMs when there is a long-press action, and moving off the card or clearing both actions
 * cancels it. A release inside the card that no long press consumed runs the tap action, or else
 * replays the press and release on the parent. cancelPress is the one place that clears both the
 * timer and the pressed state that drives the repaint.
 */
#include "widgets/cards/tappable_card.h"

#include "platform/clock.h"
#include "widgets/kit/peek_dialog.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPointer>

TappableCard::TappableCard(QWidget* parent) : QWidget(parent)
{
    DraggablePeekDialog::markImage(this);
}

void TappableCard::setActions(std::function<void()> onTap, std::function<void()> onLongPress)
{
    m_onTap = std::move(onTap);
    m_onLongPress = std::move(onLongPress);
    if (!m_onTap && !m_onLongPress) {
        cancelPress();
    }
    setCursor(m_onTap ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

void TappableCard::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || (!m_onTap && !m_onLongPress)) {
        event->ignore();
        return;
    }
    event->accept();
    // A new press first drops any timer left from an earlier one, so at most one long-press timer
    // is ever pending.
    cancelPress();
    m_pressed = true;
    m_longPressFired = false;
    m_pressPoint = event->position();
    update();
    if (m_onLongPress) {
        // The timer checks both a QPointer and m_pressed, so it does nothing if the card is gone
        // or the press was cancelled or released before it fired.
        QPointer<TappableCard> self(this);
        m_longPressTimer = Clock::instance().callAfter(kLongPressMs, this, [self] {
            if (!self || !self->m_pressed) {
                return;
            }
            self->m_longPressTimer = 0;
            self->m_longPressFired = true;
            self->m_pressed = false;
            self->update();
            // The action may open a dialog or rebuild this card; keep a copy.
            const std::function<void()> action = self->m_onLongPress;
            if (action) {
                action();
            }
        });
    }
}

void TappableCard::mouseMoveEvent(QMouseEvent* event)
{
    if (m_pressed && !rect().contains(event->position().toPoint())) {
        cancelPress();
    }
    event->accept();
}

void TappableCard::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    event->accept();
    // A release is a tap only when the press is still live (not moved off or cancelled), the long
    // press has not fired, and the pointer is still inside the card.
    const bool wasTap = m_pressed && !m_longPressFired && rect().contains(event->position().toPoint());
    cancelPress();
    if (!wasTap) {
        return;
    }
    if (m_onTap) {
        const std::function<void()> action = m_onTap;
        action();
    } else {
        passTapToParent(event->position());
    }
}

void TappableCard::cancelPress()
{
    if (m_longPressTimer != 0) {
        Clock::instance().cancel(m_longPressTimer);
        m_longPressTimer = 0;
    }
    if (m_pressed) {
        m_pressed = false;
        update();
    }
}

void TappableCard::passTapToParent(const QPointF& local)
{
    QWidget* parent = parentWidget();
    if (parent == nullptr) {
        return;
    }
    // The press was ours (for the long press); hand the whole tap to the view below.
    const QPointF at = mapTo(parent, local);
    const QPointF global = mapToGlobal(local);
    QMouseEvent press(QEvent::MouseButtonPress, at, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(parent, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, at, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(parent, &release);
}
