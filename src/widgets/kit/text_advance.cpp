#include "widgets/kit/text_advance.h"

#include <QCache>
#include <QFontMetricsF>

namespace {

// In UTF-16 units of the texts kept: a room's names and lines several times over.
constexpr qsizetype kAdvancesCost = 512 * 1024;

} // namespace

double cachedAdvance(const QFont& font, const QString& text)
{
    static QCache<QString, double> advances(kAdvancesCost);
    const QString key = font.key() + QLatin1Char('|') + text;
    if (const double* kept = advances.object(key))
        return *kept;
    const double advance = QFontMetricsF(font).horizontalAdvance(text);
    advances.insert(key, new double(advance), std::max<qsizetype>(1, key.size()));
    return advance;
}
