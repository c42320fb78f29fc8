#include "platform/socket/json_shape.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// Follows the few characters that matter, in order: the quotes and backslashes that open and
// close strings, and outside strings the brackets and commas. Every other character is skipped
// unseen, eight at a time where the processor allows, so the check costs a small share of the
// parse that follows it.
class ShapeScanner {
public:
    ShapeScanner(qsizetype size, const JsonShapeLimits& limits) : m_size(size), m_limits(limits) {}

    // Takes the character `c` at `at`; a refusal once a limit is passed.
    std::optional<QString> take(char16_t c, qsizetype at)
    {
        if (at < m_escapedUntil)
            return std::nullopt;
        if (m_inString) {
            if (c == u'\\')
                m_escapedUntil = at + 2;
            else if (c == u'"')
                m_inString = false;
            return std::nullopt;
        }
        switch (c) {
        case u'"':
            m_inString = true;
            break;
        case u'[':
        case u'{':
            if (++m_depth > m_limits.maxDepth)
                return refusal(QStringLiteral("nested deeper than %1 lists and maps").arg(m_limits.maxDepth),
                               at);
            [[fallthrough]];
        case u',':
            if (++m_values > m_limits.maxValues)
                return refusal(QStringLiteral("holds more than %1 values").arg(m_limits.maxValues), at);
            break;
        case u']':
        case u'}':
            // An unbalanced closer is the parser's to refuse.
            if (m_depth > 0)
                --m_depth;
            break;
        default:
            break;
        }
        return std::nullopt;
    }

private:
    QString refusal(const QString& what, qsizetype at) const
    {
        return what + QStringLiteral(" (stopped at character %1 of %2)").arg(at + 1).arg(m_size);
    }

    const qsizetype m_size;
    const JsonShapeLimits& m_limits;
    int m_depth = 0;
    qint64 m_values = 0;
    bool m_inString = false;
    // The character after a backslash inside a string is never a quote that closes it.
    qsizetype m_escapedUntil = 0;
};

} // namespace

std::optional<QString> jsonShapeRefusal(QStringView json, const JsonShapeLimits& limits)
{
    const qsizetype size = json.size();
    const char16_t* d = json.utf16();
    ShapeScanner scanner(size, limits);
    qsizetype i = 0;
#if defined(__SSE2__)
    const __m128i quote = _mm_set1_epi16('"');
    const __m128i backslash = _mm_set1_epi16('\\');
    const __m128i comma = _mm_set1_epi16(',');
    const __m128i squareOpen = _mm_set1_epi16('[');
    const __m128i squareClose = _mm_set1_epi16(']');
    const __m128i curlyOpen = _mm_set1_epi16('{');
    const __m128i curlyClose = _mm_set1_epi16('}');
    for (; i + 8 <= size; i += 8) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + i));
        const __m128i strings = _mm_or_si128(_mm_cmpeq_epi16(v, quote), _mm_cmpeq_epi16(v, backslash));
        const __m128i brackets =
            _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi16(v, squareOpen), _mm_cmpeq_epi16(v, squareClose)),
                         _mm_or_si128(_mm_cmpeq_epi16(v, curlyOpen), _mm_cmpeq_epi16(v, curlyClose)));
        const __m128i hits = _mm_or_si128(_mm_or_si128(strings, brackets), _mm_cmpeq_epi16(v, comma));
        // Two bits per character; the even one says it matters.
        unsigned mask = unsigned(_mm_movemask_epi8(hits)) & 0x5555u;
        while (mask) {
            const qsizetype at = i + (__builtin_ctz(mask) >> 1);
            mask &= mask - 1;
            if (auto refused = scanner.take(d[at], at))
                return refused;
        }
    }
#endif
    for (; i < size; ++i) {
        if (auto refused = scanner.take(d[i], i))
            return refused;
    }
    return std::nullopt;
}
