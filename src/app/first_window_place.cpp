#include "app/first_window_place.h"

#include <algorithm>

FirstWindowPlace firstWindowPlace(const QRect& available, QSize least)
{
    if (available.isEmpty())
        return {QRect(QPoint(0, 0), kFirstWindowSize), false};
    const int width = std::max(least.width(), std::min(kFirstWindowSize.width(), available.width()));
    const int height = std::max(least.height(), std::min(kFirstWindowSize.height(), available.height()));
    // A window larger than the area (a screen below the least size) starts at its top left,
    // so that its title and its top controls are on the screen.
    const int x = available.x() + std::max(0, (available.width() - width) / 2);
    const int y = available.y() + std::max(0, (available.height() - height) / 2);
    const bool maximised = width != kFirstWindowSize.width() || height != kFirstWindowSize.height();
    return {QRect(x, y, width, height), maximised};
}
