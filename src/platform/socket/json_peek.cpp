#include "platform/socket/json_peek.h"

#include <bit>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// The first of the characters `Cs` at or after `p`, or `end`, eight characters a step: a string
// or a number of the map's own may be as long as the message.
template <char16_t... Cs> const char16_t* findFirstOf(const char16_t* p, const char16_t* end)
{
#if defined(__SSE2__)
    for (; end - p >= 8; p += 8) {
        const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        __m128i hits = _mm_setzero_si128();
        ((hits = _mm_or_si128(hits, _mm_cmpeq_epi16(chunk, _mm_set1_epi16(short(Cs))))), ...);
        if (const int mask = _mm_movemask_epi8(hits))
            return p + std::countr_zero(unsigned(mask)) / 2;
    }
#endif
    while (p != end && ((*p != Cs) && ...))
        ++p;
    return p;
}

// Whether the quote at `quote` is escaped: an odd run of backslashes before it, counted back no
// further than the string's first character (the opening quote ends any run).
bool escapedQuote(const char16_t* first, const char16_t* quote)
{
    const char16_t* p = quote;
    while (p != first && p[-1] == u'\\')
        --p;
    return (quote - p) % 2 == 1;
}

#if defined(__SSE2__)
// 64 characters of nesting as bit masks, bit i for the i-th character: the scan of a map or list
// takes them a step at a time, without a branch per string or bracket.
struct Masks {
    quint64 quotes = 0;
    quint64 backslashes = 0;
    quint64 opens = 0;
    quint64 closes = 0;
};

Masks masksOf(const char16_t* p)
{
    const auto load = [](const char16_t* at) {
        return _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
    };
    Masks m;
    for (int i = 0; i < 64; i += 16) {
        // Saturated to bytes, a character past Latin-1 reads as 0x00 or 0xff: none of those asked for.
        const __m128i bytes = _mm_packus_epi16(load(p + i), load(p + i + 8));
        // With the 0x20 bit set, '[' reads as '{' and ']' as '}'.
        const __m128i folded = _mm_or_si128(bytes, _mm_set1_epi8(0x20));
        const auto bits = [i](__m128i chars, char c) {
            return quint64(quint16(_mm_movemask_epi8(_mm_cmpeq_epi8(chars, _mm_set1_epi8(c))))) << i;
        };
        m.quotes |= bits(bytes, '"');
        m.backslashes |= bits(bytes, '\\');
        m.opens |= bits(folded, '{');
        m.closes |= bits(folded, '}');
    }
    return m;
}

// std::popcount is a library call where the build may not assume the POPCNT instruction.
int bitCount(quint64 x)
{
    x -= (x >> 1) & 0x5555555555555555;
    x = (x & 0x3333333333333333) + ((x >> 2) & 0x3333333333333333);
    x = (x + (x >> 4)) & 0x0f0f0f0f0f0f0f0f;
    return int((x * 0x0101010101010101) >> 56);
}

// The characters the step's backslashes escape, given whether its first one is escaped by the
// step before (`*carry`, then whether the next step's first is). A run of backslashes escapes the
// character after it when the run is odd: that parity follows from whether the run starts on an
// even or an odd bit and where it ends, found by adding the start of each run beginning on an odd
// bit to the runs, which carries just past its end (the method of simdjson's first stage).
quint64 escapedBits(quint64 backslashes, bool* carry)
{
    const quint64 evenBits = 0x5555555555555555;
    backslashes &= ~quint64(*carry);
    const quint64 followsEscape = backslashes << 1 | quint64(*carry);
    const quint64 oddStarts = backslashes & ~evenBits & ~followsEscape;
    quint64 carried = 0;
    *carry = __builtin_add_overflow(oddStarts, backslashes, &carried);
    return (evenBits ^ (carried << 1)) & followsEscape;
}

// Bit i set when an odd number of bits at or below i are: between a quote and the next.
quint64 prefixXor(quint64 x)
{
    for (int shift = 1; shift < 64; shift *= 2)
        x ^= x << shift;
    return x;
}
#endif

class Scanner {
public:
    explicit Scanner(QStringView text) : m_p(text.utf16()), m_end(text.utf16() + text.size()) {}

    bool atEnd() const { return m_p == m_end; }
    QChar peek() const { return atEnd() ? QChar() : QChar(*m_p); }

    void skipSpace()
    {
        while (m_p != m_end && (*m_p == u' ' || *m_p == u'\t' || *m_p == u'\n' || *m_p == u'\r'))
            ++m_p;
    }

    bool take(char16_t c)
    {
        skipSpace();
        if (atEnd() || *m_p != c)
            return false;
        ++m_p;
        return true;
    }

    // A string at the cursor: its raw text between the quotes, and whether it holds escapes.
    bool string(QStringView* raw, bool* escaped)
    {
        skipSpace();
        if (atEnd() || *m_p != u'"')
            return false;
        const char16_t* start = ++m_p;
        for (;; ++m_p) {
            m_p = findFirstOf<u'"'>(m_p, m_end);
            if (m_p == m_end)
                return false;
            if (!escapedQuote(start, m_p))
                break;
        }
        if (raw)
            *raw = QStringView(start, m_p);
        if (escaped)
            *escaped = findFirstOf<u'\\'>(start, m_p) != m_p;
        ++m_p;
        return true;
    }

    // Past one value of any kind; its inside is checked only for where strings and nesting end.
    bool skipValue()
    {
        skipSpace();
        if (atEnd())
            return false;
        if (*m_p == u'"')
            return string(nullptr, nullptr);
        if (*m_p != u'{' && *m_p != u'[') {
            const char16_t* start = m_p;
            m_p = findFirstOf<u',', u']', u'}', u' ', u'\t', u'\n', u'\r'>(m_p, m_end);
            return m_p != start;
        }
        return skipNesting();
    }

private:
    // Past the map or list whose bracket is at the cursor. Steps of 64 characters go as bit
    // masks; the last few, and a step with a backslash outside a string (not JSON, but the
    // answer must not change), one character at a time.
    bool skipNesting()
    {
        qsizetype depth = 1;
        bool inString = false;
        bool escapeNext = false;
        ++m_p;
        while (m_p != m_end) {
            const char16_t* const stop = m_end - m_p >= 64 ? m_p + 64 : m_end;
#if defined(__SSE2__)
            if (stop - m_p == 64) {
                const Masks m = masksOf(m_p);
                // Most steps lie inside one long text: nothing in them to count.
                if (!(m.backslashes | m.quotes | m.opens | m.closes) && !escapeNext) {
                    m_p = stop;
                    continue;
                }
                bool escapeAfter = escapeNext;
                const quint64 escaped =
                    m.backslashes || escapeNext ? escapedBits(m.backslashes, &escapeAfter) : 0;
                const quint64 inside = prefixXor(m.quotes & ~escaped) ^ (inString ? ~quint64(0) : 0);
                // Escapes read as if in strings hold when every backslash is in one, as in JSON.
                if (!(m.backslashes & ~inside)) {
                    const quint64 opens = m.opens & ~inside;
                    const quint64 closes = m.closes & ~inside;
                    if (depth <= bitCount(closes)) {
                        for (quint64 bits = opens | closes; bits; bits &= bits - 1) {
                            const int i = std::countr_zero(bits);
                            if (opens >> i & 1) {
                                ++depth;
                            } else if (--depth == 0) {
                                m_p += i + 1;
                                return true;
                            }
                        }
                    } else {
                        depth += bitCount(opens) - bitCount(closes);
                    }
                    inString = inside >> 63;
                    escapeNext = escapeAfter;
                    m_p = stop;
                    continue;
                }
            }
#endif
            for (; m_p != stop; ++m_p) {
                const char16_t c = *m_p;
                if (escapeNext) {
                    escapeNext = false;
                } else if (inString) {
                    escapeNext = c == u'\\';
                    inString = c != u'"';
                } else if (c == u'"') {
                    inString = true;
                } else if (c == u'{' || c == u'[') {
                    ++depth;
                } else if ((c == u'}' || c == u']') && --depth == 0) {
                    ++m_p;
                    return true;
                }
            }
        }
        return false;
    }

    const char16_t* m_p;
    const char16_t* m_end;
};

} // namespace

std::optional<QStringView> jsonPeekString(QStringView json, qsizetype index, QLatin1StringView key)
{
    Scanner s(json);
    if (!s.take(u'['))
        return std::nullopt;
    for (qsizetype i = 0; i < index; ++i) {
        if (!s.skipValue() || !s.take(u','))
            return std::nullopt;
    }
    if (!s.take(u'{'))
        return std::nullopt;
    std::optional<QStringView> found;
    bool named = false;
    s.skipSpace();
    if (s.peek() == u'}')
        return std::nullopt;
    for (;;) {
        QStringView name;
        bool escaped = false;
        if (!s.string(&name, &escaped) || escaped || !s.take(u':'))
            return std::nullopt;
        if (name == key) {
            // Named twice: which one a parser keeps is its own affair.
            if (named)
                return std::nullopt;
            named = true;
            s.skipSpace();
            QStringView value;
            bool valueEscaped = false;
            if (s.peek() == u'"') {
                if (!s.string(&value, &valueEscaped))
                    return std::nullopt;
                if (!valueEscaped)
                    found = value;
            } else if (!s.skipValue()) {
                return std::nullopt;
            }
        } else if (!s.skipValue()) {
            return std::nullopt;
        }
        if (s.take(u'}'))
            break;
        if (!s.take(u','))
            return std::nullopt;
    }
    return found;
}
