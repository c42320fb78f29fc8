#include "logic/game_log.h"

#include <QHash>

#include <cmath>
#include <mutex>
#include <optional>
#include <vector>

// The rule compares the older log, from its newest entry on, with every position of the
// newer one. Done entry by entry that is quadratic: two long logs whose middle changed
// would cost seconds on the UI thread, once per applied room state. Here the search for
// the run is a string search (Knuth-Morris-Pratt) over one symbol per entry, linear in
// the length of both logs:
//   1. every entry gets a hash such that entries that match have equal hashes;
//   2. the search runs on the hashes, and the run it finds is checked entry by entry
//      with the rule's own comparison;
//   3. only when two different entries share a hash and that check fails (a collision)
//      is the search done again on exact symbols, still linear but slower.
// A run found on equal hashes that holds entry by entry is the rule's run: every run of
// matching entries is also a run of equal hashes, so none can start earlier.

namespace {

// One symbol per entry, and whether it can match anything: a hole in a locally built log
// matches nothing, and neither does an older entry with a null parameter (it has no text
// form there; the newer entry's null parameter reads "null" and can still match).
struct Symbols {
    std::vector<quint64> value;
    std::vector<bool> live;

    bool equal(const Symbols& other, qsizetype a, qsizetype b) const
    {
        return live[size_t(a)] && other.live[size_t(b)] && value[size_t(a)] == other.value[size_t(b)];
    }
};

bool hasNullParameter(const LogEntry& entry)
{
    for (auto it = entry.params.begin(); it != entry.params.end(); ++it) {
        if (it.value().isNull() || it.value().isUndefined())
            return true;
    }
    return false;
}

// FNV-1a over the UTF-16 units: log texts are short, and Qt's own seeded hash of a text
// costs several times more here. A weak hash only costs time: its collisions are caught.
quint64 textHash(QStringView text, quint64 seed)
{
    quint64 h = seed ^ 0xcbf29ce484222325ULL;
    for (const QChar c : text) {
        h ^= c.unicode();
        h *= 0x100000001b3ULL;
    }
    return h ^ quint64(text.size());
}

quint64 combine(quint64 h, quint64 part)
{
    return h ^ (part + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2));
}

// The hash of a parameter's text form, without writing the text where it can be helped:
// a whole number hashes as its decimal digits, so that 5 and "5" hash alike.
quint64 textFormHash(const QJsonValue& value, quint64 seed)
{
    switch (value.type()) {
    case QJsonValue::String:
        return textHash(value.toString(), seed);
    case QJsonValue::Double: {
        const double d = value.toDouble();
        if (std::isfinite(d) && d == std::trunc(d) && std::fabs(d) < 9007199254740992.0) {
            char16_t digits[24];
            qsizetype at = 24;
            qint64 v = static_cast<qint64>(d);
            const bool negative = v < 0;
            quint64 u = negative ? quint64(0) - quint64(v) : quint64(v);
            do {
                digits[--at] = char16_t(u'0' + u % 10);
                u /= 10;
            } while (u != 0);
            if (negative)
                digits[--at] = u'-';
            return textHash(QStringView(digits + at, 24 - at), seed);
        }
        break;
    }
    default:
        break;
    }
    return textHash(LogEntry::textForm(value), seed);
}

quint64 entryHash(const LogEntry& entry, quint64 seed, bool keyOnly)
{
    quint64 h = textHash(entry.key, seed);
    if (keyOnly)
        return h;
    h = combine(h, entry.text ? textHash(*entry.text, seed) : 0x5bd1e995ULL);
    h = combine(h, quint64(entry.params.size()));
    for (auto it = entry.params.begin(); it != entry.params.end(); ++it) {
        h = combine(h, textHash(it.key(), seed));
        h = combine(h, textFormHash(it.value(), seed));
    }
    return h;
}

Symbols hashSymbols(const GameLog& log, bool asOlder, bool keyOnly)
{
    const quint64 seed = QHashSeed::globalSeed();
    Symbols out;
    out.value.reserve(size_t(log.size()));
    out.live.reserve(size_t(log.size()));
    for (const LogEntryPtr& entry : log) {
        const bool live = entry && !(asOlder && hasNullParameter(*entry));
        out.live.push_back(live);
        out.value.push_back(live ? entryHash(*entry, seed, keyOnly) : 0);
    }
    return out;
}

// The symbols of the logs prepared or compared last, each kept with its log: holding the log
// keeps its entries, so an entry's place in a kept log always holds the entry that was hashed.
// A room's log is compared twice, as the newer of one state and the older of the next.
class SymbolMemo {
public:
    std::optional<Symbols> find(const GameLog& log)
    {
        const std::lock_guard lock(m_mutex);
        for (const Kept& kept : m_kept) {
            if (kept.log.constData() == log.constData() && kept.log.size() == log.size())
                return kept.symbols;
        }
        return std::nullopt;
    }
    void keep(const GameLog& log, const Symbols& symbols)
    {
        if (log.isEmpty())
            return;
        Kept dropped;
        const std::lock_guard lock(m_mutex);
        if (m_kept.size() == kKept) {
            dropped = std::move(m_kept.front());
            m_kept.erase(m_kept.begin());
        }
        m_kept.push_back(Kept{log, symbols});
    }

private:
    // A stream of states: the one shown, the one read on the worker, one more.
    static constexpr size_t kKept = 3;
    struct Kept {
        GameLog log;
        Symbols symbols;
    };
    std::mutex m_mutex;
    std::vector<Kept> m_kept;
};

SymbolMemo& symbolMemo()
{
    static SymbolMemo memo;
    return memo;
}

// The full symbols of `log` as a newer log; as an older one, its entries with a null
// parameter are not live (the hash is the same either way).
Symbols fullSymbols(const GameLog& log, bool asOlder)
{
    std::optional<Symbols> kept = symbolMemo().find(log);
    if (!kept) {
        kept = hashSymbols(log, false, false);
        symbolMemo().keep(log, *kept);
    }
    if (asOlder) {
        for (qsizetype i = 0; i < log.size(); ++i) {
            if (kept->live[size_t(i)] && hasNullParameter(*log.at(i))) {
                kept->live[size_t(i)] = false;
                kept->value[size_t(i)] = 0;
            }
        }
    }
    return *kept;
}

// What decides a match, written out: the key, the text (absent and empty differ), and
// every parameter's name with its text form, in the name order the map keeps.
QString matchSignature(const LogEntry& entry)
{
    QString s;
    // Lengths before the parts keep two different entries from writing the same text.
    auto part = [&s](const QString& text) {
        s += QString::number(text.size());
        s += QLatin1Char(':');
        s += text;
    };
    part(entry.key);
    if (entry.text) {
        s += QLatin1Char('t');
        part(*entry.text);
    } else {
        s += QLatin1Char('n');
    }
    for (auto it = entry.params.begin(); it != entry.params.end(); ++it) {
        part(it.key());
        part(LogEntry::textForm(it.value()));
    }
    return s;
}

// Exact symbols: entries that match get the same number, and no others.
void exactSymbols(const GameLog& older, const GameLog& newer, Symbols* olderOut, Symbols* newerOut)
{
    QHash<QString, quint64> numbers;
    auto fill = [&numbers](const GameLog& log, bool asOlder, Symbols* out) {
        out->value.clear();
        out->live.clear();
        for (const LogEntryPtr& entry : log) {
            const bool live = entry && !(asOlder && hasNullParameter(*entry));
            quint64 number = 0;
            if (live) {
                const QString signature = matchSignature(*entry);
                auto it = numbers.constFind(signature);
                if (it == numbers.constEnd())
                    it = numbers.insert(signature, quint64(numbers.size()));
                number = it.value();
            }
            out->live.push_back(live);
            out->value.push_back(number);
        }
    };
    fill(newer, false, newerOut);
    fill(older, true, olderOut);
}

// The first position of `newer` where the whole of `older` starts, or where a part of at
// least two of its newest entries runs up to the end of `newer`; -1 when there is none.
qsizetype findRun(const Symbols& older, const Symbols& newer)
{
    const qsizetype m = qsizetype(older.value.size());
    if (m < 2)
        return -1;
    // fail[q]: the length of the longest proper prefix of older[0, q) that is also a suffix.
    std::vector<qsizetype> fail(size_t(m) + 1, 0);
    for (qsizetype q = 1, k = 0; q < m; ++q) {
        while (k > 0 && !older.equal(older, q, k))
            k = fail[size_t(k)];
        if (older.equal(older, q, k))
            ++k;
        fail[size_t(q) + 1] = k;
    }
    qsizetype q = 0;
    for (qsizetype pos = 0; pos < qsizetype(newer.value.size()); ++pos) {
        while (q > 0 && !newer.equal(older, pos, q))
            q = fail[size_t(q)];
        if (newer.equal(older, pos, q))
            ++q;
        if (q == m)
            return pos + 1 - m;
    }
    // No whole occurrence: the longest part of the older log's head that ends the newer
    // log starts at the earliest position, and counts when it holds two entries.
    return q >= 2 ? qsizetype(newer.value.size()) - q : -1;
}

// The rule's own comparison; the newer entry is the one asked, as it is not symmetric for
// null parameters. Two entries whose parameters are equal as JSON match when the older one
// has no null among them, which is quicker to see than the text forms.
bool newerMatchesOlder(const LogEntryPtr& newer, const LogEntryPtr& older, bool olderLive)
{
    if (!newer || !older)
        return false;
    if (olderLive && newer->key == older->key && newer->text == older->text && newer->params == older->params)
        return true;
    return newer->matches(*older);
}

bool runHolds(const GameLog& older, const Symbols& olderSymbols, const GameLog& newer, qsizetype start)
{
    const qsizetype n = std::min(older.size(), newer.size() - start);
    for (qsizetype j = 0; j < n; ++j) {
        if (!newerMatchesOlder(newer.at(start + j), older.at(j), olderSymbols.live[size_t(j)]))
            return false;
    }
    return true;
}

GameLog findNewEntries(const GameLog& older, const GameLog& newer, bool keyOnlyHashes)
{
    if (newer.isEmpty())
        return {};
    if (older.isEmpty())
        return newer;

    Symbols olderSymbols = keyOnlyHashes ? hashSymbols(older, true, true) : fullSymbols(older, true);
    Symbols newerSymbols = keyOnlyHashes ? hashSymbols(newer, false, true) : fullSymbols(newer, false);

    // Look for the older log as one unbroken run inside the newer one. Where the newer log
    // ends first only the part that fits is compared, but a run of one entry is too weak
    // to trust: the same line ("X drew a Pearl from the deck.") recurs all game long.
    qsizetype start = findRun(olderSymbols, newerSymbols);
    if (start >= 0 && !runHolds(older, olderSymbols, newer, start)) {
        // Two different entries share a hash: search again on exact symbols.
        exactSymbols(older, newer, &olderSymbols, &newerSymbols);
        start = findRun(olderSymbols, newerSymbols);
    }
    if (start >= 0)
        return newer.first(start);

    // No run: a log of one entry, or one whose older part changed. The first reappearance
    // of the older log's newest entry marks where the new entries end.
    for (qsizetype k = 0; k < newer.size(); ++k) {
        if (newerSymbols.equal(olderSymbols, k, 0) &&
            newerMatchesOlder(newer.at(k), older.first(), olderSymbols.live[0]))
            return newer.first(k);
    }

    // Nothing of the older log is left: the log was reset, and no entry counts as new.
    return {};
}

} // namespace

GameLog diffSince(const GameLog& older, const GameLog& newer)
{
    return findNewEntries(older, newer, false);
}

void prepareLogForDiff(const GameLog& log)
{
    if (!log.isEmpty() && !symbolMemo().find(log))
        symbolMemo().keep(log, hashSymbols(log, false, false));
}

GameLog diffSinceWithSharedHashesForTesting(const GameLog& older, const GameLog& newer)
{
    return findNewEntries(older, newer, true);
}
