/*
 * Plays one move of the visible practice game the way a user would, by sending synthetic mouse
 * presses and releases to the widget under a point. playPracticeStep first looks for an open
 * activation dialog and pays it with the pearl values listed for the lesson's current step;
 * otherwise it follows the table's coach step, pressing the overlay's button or the table element
 * the step points at. It returns true only after tapping a final target, and false when it found
 * nothing it could complete.
 */
#include "app/practice_walk.h"

#include "widgets/dialogs/activation_dialog.h"
#include "widgets/practice/tutorial_play_screen.h"
#include "widgets/table/game_panel.h"
#include "widgets/table/motion/game_coach_overlay.h"
#include "widgets/table/motion/game_coach_step.h"

#include <QAbstractButton>
#include <QApplication>
#include <QHash>
#include <QMouseEvent>
#include <QPushButton>

namespace {

// The pearls the lesson's activation steps are paid with, by value.
const QHash<int, QList<int>>& payments()
{
    // Keyed by the lesson's step number; the lists hold pearl values, not pearl ids, and any other
    // step pays with nothing.
    static const QHash<int, QList<int>> byStep{{9, {3, 5, 7}}, {16, {4, 6}}};
    return byStep;
}

// A press and release at `at` of the top-level `window`, sent to the widget under it.
void tapAt(QWidget* window, QPoint at)
{
    // With no child at the point, the window itself receives the events.
    QWidget* target = window->childAt(at);
    if (!target)
        target = window;
    const QPointF local = target->mapFrom(window, at);
    const QPointF global = window->mapToGlobal(QPointF(at));
    // Both events go synchronously through sendEvent; the release carries no held buttons.
    QMouseEvent press(QEvent::MouseButtonPress, local, global, Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(target, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, local, global, Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(target, &release);
}

void tapWidget(QWidget* widget)
{
    QWidget* window = widget->window();
    tapAt(window, widget->mapTo(window, widget->rect().center()));
}

bool payInDialog(QWidget* window, const TutorialPlayScreen& screen, ActivationDialogBody& body)
{
    const PlayerPtr me = screen.table()->config().me;
    if (!me)
        return false;
    QList<int> taken;
    // Each wanted value takes the first hand pearl of that value not yet taken, so two equal
    // values would pick two different pearls.
    for (int value : payments().value(screen.game().step())) {
        for (const PearlPtr& pearl : me->hand) {
            if (pearl && pearl->value == value && !taken.contains(pearl->id)) {
                taken.append(pearl->id);
                // A pearl with no slot in the dialog is still marked taken but not tapped.
                if (ActivationPearlSlot* slot = body.pearlSlot(pearl->id))
                    tapWidget(slot->tile());
                break;
            }
        }
    }
    // If the taps did not enable activation, the button is not pressed and the move reports
    // failure.
    if (!body.activateButton()->isEnabled())
        return false;
    tapAt(window, body.activateButton()->mapTo(window, body.activateButton()->rect().center()));
    return true;
}

} // namespace

TutorialPlayScreen* shownPracticeGame(QWidget* window)
{
    // The first visible screen among the window's descendants wins; a null window gives none.
    for (TutorialPlayScreen* screen :
         window ? window->findChildren<TutorialPlayScreen*>() : QList<TutorialPlayScreen*>{})
        if (screen->isVisible())
            return screen;
    return nullptr;
}

bool playPracticeStep(QWidget* window)
{
    TutorialPlayScreen* screen = shownPracticeGame(window);
    if (!screen || !screen->table())
        return false;
    GamePanel* table = screen->table();
    // An open activation dialog takes precedence over the coach step.
    if (auto* body = window->findChild<ActivationDialogBody*>(); body && body->isVisible())
        return payInDialog(window, *screen, *body);
    const std::optional<GameCoachStep>& coach = table->config().coachStep;
    if (!coach)
        return false;
    if (coach->hasButton()) {
        QAbstractButton* button = table->coachOverlay()->button();
        // A coach step with a button waits until the overlay shows that button.
        if (!button || !button->isVisible())
            return false;
        tapWidget(button);
        return true;
    }
    const std::optional<QRectF> rect = table->elementRect(coachTargetKey(coach->target));
    // A target with no known rectangle, or an empty one, cannot be tapped.
    if (!rect || rect->isEmpty())
        return false;
    // In the window's coordinates already.
    tapAt(window, rect->center().toPoint());
    return true;
}
