#pragma once
// How a JSON text is built, read without parsing it. The toolkit's parser builds and later
// frees one record per value, at a cost of a few hundred nanoseconds each: a message of a
// million one-digit numbers, of small lists nested a thousand deep or of hundreds of
// thousands of empty lists holds the window for seconds, however few its bytes. The shape is
// checked first, in one pass over the characters that stops at the first bracket or separator
// past a limit.

#include <QString>
#include <QStringView>

#include <optional>

struct JsonShapeLimits {
    // Lists and maps inside one another.
    int maxDepth = 0;
    // Values in the whole text: every list and map, and every entry of one, counted by the
    // brackets that open them and the commas between them.
    qint64 maxValues = 0;
};

// Why `json` is refused, naming the limit and where the reading stopped; nothing when it
// fits. Only brackets and commas outside strings count; the text need not be valid JSON.
std::optional<QString> jsonShapeRefusal(QStringView json, const JsonShapeLimits& limits);
