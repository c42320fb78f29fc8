#include "models/server_text.h"

namespace {

constexpr char16_t kFirstStrongIsolate = 0x2068;
constexpr char16_t kPopDirectionalIsolate = 0x2069;
constexpr char16_t kEllipsis = 0x2026;
constexpr char32_t kZeroWidthJoiner = 0x200D;

bool isDirectionControl(char16_t c)
{
    return (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069);
}

// Breaks and controls that would start a new line or move the text; a name or a line is
// always shown on one line.
bool isLineControl(char16_t c)
{
    return c < 0x20 || (c >= 0x7F && c < 0xA0) || c == 0x2028 || c == 0x2029;
}

bool isCombiningMark(char32_t c)
{
    switch (QChar::category(c)) {
    case QChar::Mark_NonSpacing:
    case QChar::Mark_SpacingCombining:
    case QChar::Mark_Enclosing:
        return true;
    default:
        return false;
    }
}

// Joiners and tag characters go on the character before them without being marks of their
// own: an emoji and its skin tone, a flag's tags, a letter and its joiner keep counting the
// marks of the character they are part of.
bool isJoinerOrTag(char32_t c)
{
    return c == 0x200C || c == kZeroWidthJoiner || (c >= 0xE0020 && c <= 0xE007F);
}

bool isSkinTone(char32_t c)
{
    return c >= 0x1F3FB && c <= 0x1F3FF;
}

// Counts the combining marks on the current character and the joiners in its run; past
// kMaxMarksPerCharacter a mark is not kept, past kMaxJoinersPerRun a joiner is not.
class MarkCount {
public:
    bool keeps(char32_t c)
    {
        if (isCombiningMark(c))
            return ++m_marks <= kMaxMarksPerCharacter;
        if (c == kZeroWidthJoiner) {
            if (m_joiners == kMaxJoinersPerRun)
                return false;
            ++m_joiners;
            m_afterJoiner = true;
            return true;
        }
        if (isJoinerOrTag(c))
            return true;
        m_marks = 0;
        // A character a joiner joined, or a skin tone, goes on the run it is part of.
        if (!m_afterJoiner && !isSkinTone(c))
            m_joiners = 0;
        m_afterJoiner = false;
        return true;
    }

private:
    int m_marks = 0;
    int m_joiners = 0;
    bool m_afterJoiner = false;
};

// The head of `text` that can hold `maxChars` code points once the dropped controls are
// gone: each code point is at most two code units. A text of megabytes is cut here, before
// anything walks over it.
QStringView headFor(const QString& text, int maxChars)
{
    return QStringView(text).left(qsizetype(maxChars) * 2 + 2);
}

// One pass over the head: controls to blanks, direction controls and marks past the bound
// dropped, then cut. `cutOut`: characters past `maxChars` are left out; `marksCut`: marks were.
QString shown(const QString& text, int maxChars, bool& cutOut, bool& marksCut)
{
    cutOut = false;
    marksCut = false;
    MarkCount marks;
    // Dropped direction controls may make room for more, so a text longer than the head is
    // still cut when it holds many of them: the result stays bounded either way.
    const QStringView head = headFor(text, maxChars * 2);
    QString out;
    out.reserve(std::min<qsizetype>(head.size(), qsizetype(maxChars) * 2));
    int chars = 0;
    for (qsizetype i = 0; i < head.size(); ++i) {
        char16_t c = head[i].unicode();
        if (isDirectionControl(c))
            continue;
        if (isLineControl(c))
            c = u' ';
        const bool pair = QChar::isHighSurrogate(c) && i + 1 < head.size() && head[i + 1].isLowSurrogate();
        if (QChar::isSurrogate(c) && !pair) {
            // A lone half of a pair is not a character; it would draw as a box.
            continue;
        }
        if (!marks.keeps(pair ? QChar::surrogateToUcs4(c, head[i + 1].unicode()) : char32_t(c))) {
            marksCut = true;
            i += pair ? 1 : 0;
            continue;
        }
        if (chars == maxChars) {
            cutOut = true;
            return out;
        }
        out.append(QChar(c));
        if (pair)
            out.append(head[++i]);
        ++chars;
    }
    if (head.size() < text.size())
        cutOut = true;
    return out;
}

QString withEllipsis(QString kept, int maxChars)
{
    // The ellipsis takes the place of the last kept character.
    if (maxChars <= 0)
        return QString();
    if (!kept.isEmpty()) {
        const bool pair =
            kept.size() >= 2 && kept.back().isLowSurrogate() && kept.at(kept.size() - 2).isHighSurrogate();
        kept.chop(pair ? 2 : 1);
    }
    kept.append(QChar(kEllipsis));
    return kept;
}

// Printable ASCII within the limit, as nearly every id, code, name and line a server sends:
// nothing in it is a control, a mark or a joiner, so it is shown as it came, shared and not copied.
bool showsAsItCame(const QString& text, int maxChars)
{
    if (text.isEmpty() || text.size() > maxChars)
        return false;
    // Looks at every character without stopping at the first one outside, so the compiler
    // checks many at once: these texts are short, and nearly all of them pass.
    const QChar* chars = text.constData();
    const qsizetype size = text.size();
    unsigned outside = 0;
    for (qsizetype i = 0; i < size; ++i)
        outside |= unsigned(chars[i].unicode() - 0x20) > 0x7Eu - 0x20u;
    return outside == 0;
}

BoundedText bounded(const QString& text, int maxChars)
{
    if (maxChars <= 0)
        return {QString(), !text.isEmpty()};
    if (showsAsItCame(text, maxChars))
        return {text, false};
    bool cutOut = false;
    bool marksCut = false;
    QString out = shown(text, maxChars, cutOut, marksCut);
    if (cutOut) {
        // The head ran out before the text did: the rest may hold more characters than fit.
        return {withEllipsis(std::move(out), maxChars), true};
    }
    return {std::move(out), marksCut};
}

// Characters that draw nothing on their own, beyond the spaces and the controls and format
// characters that their categories name.
bool isBlankOnItsOwn(char32_t c)
{
    return (c >= 0xFE00 && c <= 0xFE0F) ||   // variation selectors
           (c >= 0xE0100 && c <= 0xE01EF) || // variation selectors supplement
           (c >= 0x180B && c <= 0x180F) ||   // Mongolian variation selectors and vowel separator
           c == 0x034F ||                    // combining grapheme joiner
           c == 0x115F || c == 0x1160 ||     // Hangul choseong and jungseong fillers
           c == 0x3164 || c == 0xFFA0 ||     // Hangul filler, half-width Hangul filler
           c == 0x2800 ||                    // Braille pattern blank
           c == 0x17B4 || c == 0x17B5;       // Khmer inherent vowels
}

bool drawsNothing(char32_t c)
{
    switch (QChar::category(c)) {
    case QChar::Separator_Space:
    case QChar::Separator_Line:
    case QChar::Separator_Paragraph:
    case QChar::Other_Control:
    case QChar::Other_Format:
    case QChar::Other_Surrogate:
        return true;
    default:
        return isBlankOnItsOwn(c);
    }
}

} // namespace

bool hasVisibleCharacter(QStringView text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        char32_t c = text[i].unicode();
        if (QChar::isHighSurrogate(c) && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            c = QChar::surrogateToUcs4(text[i], text[i + 1]);
            ++i;
        }
        if (!drawsNothing(c))
            return true;
    }
    return false;
}

QString serverNameOr(const QString& text, const QString& placeholder)
{
    if (text.isEmpty())
        return text;
    QString shown = serverName(text);
    return hasVisibleCharacter(shown) ? shown : placeholder;
}

QString unnamedPlayerName()
{
    return QStringLiteral("Player");
}

QString personName(const QString& text)
{
    return serverNameOr(text, unnamedPlayerName());
}

BoundedText boundServerText(const QString& text, int maxChars)
{
    return bounded(text, maxChars);
}

QString boundedServerText(const QString& text, int maxChars)
{
    return bounded(text, maxChars).text;
}

QString serverLine(const QString& text)
{
    return boundedServerText(text, kServerLineMaxChars);
}

QString serverName(const QString& text)
{
    return boundedServerText(text, kServerNameMaxChars);
}

QString isolatedRun(const QString& text)
{
    QString out;
    out.reserve(text.size() + 2);
    out.append(QChar(kFirstStrongIsolate));
    out.append(text);
    out.append(QChar(kPopDirectionalIsolate));
    return out;
}
