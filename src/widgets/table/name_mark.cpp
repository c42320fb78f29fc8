#include "widgets/table/name_mark.h"

QRectF nameMarkRect(QPointF nameTopLeft, double shownNameWidth, QSizeF mark)
{
    const double end = nameTopLeft.x() + shownNameWidth;
    return QRectF(end + 12 - mark.width(), nameTopLeft.y() - 4, mark.width(), mark.height());
}
