#pragma once
// Restating a widget's place in its parent's stack without repainting it. QWidget::raise(),
// lower() and stackUnder() repaint the whole widget whenever they move it in its parent's
// list of children, and that list holds plain objects too (a motion, a timer): a full-size
// layer "raised" over a plain object repaints everything under it though nothing on screen
// moved. These move widgets only when their order among their sibling widgets changes.

#include <QList>

class QWidget;

// Puts `widgets` (siblings) above every other sibling widget, the first lowest, as raising
// each in turn would; nothing when they already stand so.
void raiseInOrder(const QList<QWidget*>& widgets);
// The same for one widget.
void raiseOverSiblings(QWidget* widget);
// Puts `widget` under its sibling widgets; nothing when none lies under it.
void lowerUnderSiblings(QWidget* widget);
// Puts `widget` right under its sibling `above`; nothing when no widget lies between them.
void stackRightUnder(QWidget* widget, QWidget* above);
