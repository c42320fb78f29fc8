/*
 * Moves widgets in their parent's stack only when their order among sibling widgets would change.
 * That order is read from the parent's child list with the non-widget objects removed. Each
 * function checks the current order and makes the matching QWidget stacking call only on a
 * mismatch, a missing parent or a window.
 */
#include "widgets/kit/stacking.h"

#include <QWidget>

namespace {

// The child widgets of `parent`, bottom first.
QList<QWidget*> siblingWidgets(const QWidget* parent)
{
    QList<QWidget*> out;
    for (QObject* child : parent->children())
        if (child->isWidgetType())
            out.append(static_cast<QWidget*>(child));
    return out;
}

} // namespace

void raiseInOrder(const QList<QWidget*>& widgets)
{
    if (widgets.isEmpty())
        return;
    const QWidget* parent = widgets.first()->parentWidget();
    bool inPlace = parent != nullptr;
    if (inPlace) {
        const QList<QWidget*> siblings = siblingWidgets(parent);
        const qsizetype tail = siblings.size() - widgets.size();
        inPlace = tail >= 0;
        // With siblings a, b, c, d, asking for c then d finds them as the last two and does
        // nothing; asking for d then c raises both.
        for (qsizetype i = 0; inPlace && i < widgets.size(); ++i)
            inPlace = !widgets[i]->isWindow() && siblings[tail + i] == widgets[i];
    }
    if (inPlace)
        return;
    for (QWidget* w : widgets)
        w->raise();
}

void raiseOverSiblings(QWidget* widget)
{
    if (widget)
        raiseInOrder({widget});
}

void lowerUnderSiblings(QWidget* widget)
{
    if (!widget)
        return;
    const QWidget* parent = widget->parentWidget();
    // value(0) gives null for a parent with no widget children, so the widget is then lowered.
    if (!parent || widget->isWindow() || siblingWidgets(parent).value(0) != widget)
        widget->lower();
}

void stackRightUnder(QWidget* widget, QWidget* above)
{
    if (!widget || !above)
        return;
    const QWidget* parent = widget->parentWidget();
    if (parent && parent == above->parentWidget() && !widget->isWindow()) {
        const QList<QWidget*> siblings = siblingWidgets(parent);
        const qsizetype at = siblings.indexOf(widget);
        // value gives null past the end, so a widget on top never counts as already under above.
        if (at >= 0 && siblings.value(at + 1) == above)
            return;
    }
    widget->stackUnder(above);
}
