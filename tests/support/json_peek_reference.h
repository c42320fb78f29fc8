#pragma once
// The peek as it was first written, one character at a time: the plain reference the fast scan
// in platform/socket/json_peek.cpp must agree with on every text (tst_json_peek), and the
// figure it is measured against (bench_json_peek).

#include <QLatin1StringView>
#include <QStringView>

#include <optional>

namespace jsonpeekreference {

class Scanner {
public:
    explicit Scanner(QStringView text) : m_p(text.data()), m_end(text.data() + text.size()) {}

    bool atEnd() const { return m_p == m_end; }
    QChar peek() const { return atEnd() ? QChar() : *m_p; }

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
        const QChar* start = ++m_p;
        bool sawEscape = false;
        while (m_p != m_end) {
            if (*m_p == u'"') {
                if (raw)
                    *raw = QStringView(start, m_p - start);
                if (escaped)
                    *escaped = sawEscape;
                ++m_p;
                return true;
            }
            if (*m_p == u'\\') {
                sawEscape = true;
                if (++m_p == m_end)
                    return false;
            }
            ++m_p;
        }
        return false;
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
            const QChar* start = m_p;
            while (m_p != m_end && *m_p != u',' && *m_p != u']' && *m_p != u'}' && *m_p != u' ' &&
                   *m_p != u'\t' && *m_p != u'\n' && *m_p != u'\r')
                ++m_p;
            return m_p != start;
        }
        qsizetype depth = 0;
        while (m_p != m_end) {
            const QChar c = *m_p;
            if (c == u'"') {
                if (!string(nullptr, nullptr))
                    return false;
                continue;
            }
            ++m_p;
            if (c == u'{' || c == u'[')
                ++depth;
            else if ((c == u'}' || c == u']') && --depth == 0)
                return true;
        }
        return false;
    }

private:
    const QChar* m_p;
    const QChar* m_end;
};

inline std::optional<QStringView> jsonPeekString(QStringView json, qsizetype index, QLatin1StringView key)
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

} // namespace jsonpeekreference
