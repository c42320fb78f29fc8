#include "widgets/table/name_mark.h"

#include <algorithm>

QRectF nameMarkRect(QPointF nameTopLeft, double shownNameWidth, QSizeF mark, double minTop)
{
    const double end = nameTopLeft.x() + shownNameWidth;
    return QRectF(end + 12 - mark.width(), std::max(nameTopLeft.y() - 4, minTop), mark.width(),
                  mark.height());
}
