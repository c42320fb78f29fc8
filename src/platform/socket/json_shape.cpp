#include "platform/socket/json_shape.h"

std::optional<QString> jsonShapeRefusal(QStringView json, const JsonShapeLimits& limits)
{
    int depth = 0;
    qint64 values = 0;
    bool inString = false;
    const qsizetype size = json.size();
    const QChar* d = json.data();
    auto refusal = [&](const QString& what, qsizetype at) {
        return what + QStringLiteral(" (stopped at character %1 of %2)").arg(at + 1).arg(size);
    };
    for (qsizetype i = 0; i < size; ++i) {
        const char16_t c = d[i].unicode();
        if (inString) {
            if (c == u'\\')
                ++i;
            else if (c == u'"')
                inString = false;
            continue;
        }
        switch (c) {
        case u'"':
            inString = true;
            break;
        case u'[':
        case u'{':
            if (++depth > limits.maxDepth)
                return refusal(QStringLiteral("nested deeper than %1 lists and maps").arg(limits.maxDepth),
                               i);
            [[fallthrough]];
        case u',':
            if (++values > limits.maxValues)
                return refusal(QStringLiteral("holds more than %1 values").arg(limits.maxValues), i);
            break;
        case u']':
        case u'}':
            // An unbalanced closer is the parser's to refuse.
            if (depth > 0)
                --depth;
            break;
        default:
            break;
        }
    }
    return std::nullopt;
}
