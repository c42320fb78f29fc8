#pragma once
// The advance of a text in a font, measured once and kept in a small shared cache: views that
// are built again for every room state (name chips, labels) measure the same names again and
// again, and a name of emoji costs a shaping, glyph pictures included, each time.

#include <QFont>
#include <QString>

double cachedAdvance(const QFont& font, const QString& text);
