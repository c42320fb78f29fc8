/*
 * Builds and applies a style sheet for a thin, borderless scroll bar with a rounded handle.
 */
#include "widgets/kit/scroll_bar_style.h"

#include <QScrollBar>

QString thinScrollBarStyle(Qt::Orientation orientation, const QColor& handle)
{
    const bool vertical = orientation == Qt::Vertical;
    const QString side = vertical ? QStringLiteral("vertical") : QStringLiteral("horizontal");
    const QString thickness = vertical ? QStringLiteral("width") : QStringLiteral("height");
    const QString length = vertical ? QStringLiteral("height") : QStringLiteral("width");
    // Each channel goes in as an integer from 0 to 255, alpha included, so the handle keeps the
    // colour's transparency.
    const QString colour = QStringLiteral("rgba(%1, %2, %3, %4)")
                               .arg(handle.red())
                               .arg(handle.green())
                               .arg(handle.blue())
                               .arg(handle.alpha());
    // The first arg fills %1 and %2, each later one the lowest marker left, so %6 is the long
    // side: a vertical bar gets a handle of at least 24px height and zero-height arrow buttons.
    return QStringLiteral("QScrollBar:%1 { %2: %3px; background: transparent; border: none; margin: 0; }"
                          "QScrollBar::handle:%1 { background: %4; border-radius: %5px; min-%6: 24px; }"
                          "QScrollBar::add-line:%1, QScrollBar::sub-line:%1 { %6: 0; border: none; }"
                          "QScrollBar::add-page:%1, QScrollBar::sub-page:%1 { background: transparent; }")
        .arg(side, thickness)
        .arg(kThinScrollBarWidth)
        .arg(colour)
        .arg(kThinScrollBarWidth / 2)
        .arg(length);
}

void applyThinScrollBar(QScrollBar* bar, const QColor& handle)
{
    if (!bar)
        return;
    bar->setStyleSheet(thinScrollBarStyle(bar->orientation(), handle));
}
