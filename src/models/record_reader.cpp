#include "models/record_reader.h"

#include "models/cut_line_pacer.h"
#include "models/server_text.h"

#include <QCborMap>
#include <QDebug>
#include <QStringList>

#include <utility>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <exception>
#include <limits>
#include <mutex>

namespace {

// The farthest a time may lie from the epoch, in milliseconds (the range of representable
// times, 100,000,000 days either way).
constexpr double kMaxTimeOffsetMs = 8.64e15;

// The reading whose cuts are being collected on this thread; readings run on one thread
// each, nested inside one another.
thread_local ReadingCuts* t_outermostReading = nullptr;

// Distinct keys written out in one line; a hostile room cannot make the line long.
constexpr size_t kMaxCutsInLine = 12;

// Readings end on several threads (the socket reads large rooms on a worker).
struct PacedLines {
    std::mutex mutex;
    CutLinePacer pacer;
};

PacedLines& pacedLines()
{
    static PacedLines lines;
    return lines;
}

void writePaced(const QString& kind, const QString& line)
{
    const qint64 nowMs = std::chrono::duration_cast<std::chrono::milliseconds>(
                             std::chrono::steady_clock::now().time_since_epoch())
                             .count();
    std::optional<QString> written;
    {
        PacedLines& paced = pacedLines();
        const std::lock_guard lock(paced.mutex);
        written = paced.pacer.pass(kind, line, nowMs);
    }
    if (written)
        qWarning().noquote() << *written;
}

} // namespace

ReadingCuts::ReadingCuts(const char* record) : m_record(record), m_outermost(t_outermostReading == nullptr)
{
    if (m_outermost)
        t_outermostReading = this;
}

ReadingCuts::~ReadingCuts()
{
    if (!m_outermost)
        return;
    t_outermostReading = nullptr;
    if (!m_cuts.empty() && std::uncaught_exceptions() == 0)
        writePaced(kind(), line());
}

void ReadingCuts::note(const char* key, qint64 from, qint64 to)
{
    if (t_outermostReading) {
        t_outermostReading->add(key, from, to);
        return;
    }
    ReadingCuts alone("Reading");
    alone.add(key, from, to);
}

void ReadingCuts::forgetWrittenLines()
{
    PacedLines& paced = pacedLines();
    const std::lock_guard lock(paced.mutex);
    paced.pacer = CutLinePacer();
}

void ReadingCuts::add(const char* key, qint64 from, qint64 to)
{
    for (Cut& cut : m_cuts) {
        if (std::strcmp(cut.key, key) == 0) {
            ++cut.times;
            return;
        }
    }
    m_cuts.push_back(Cut{key, from, to, 1});
}

QString ReadingCuts::kind() const
{
    QString kind = QLatin1String(m_record);
    for (const Cut& cut : m_cuts)
        kind += QLatin1Char(' ') + QLatin1String(cut.key);
    return kind;
}

QString ReadingCuts::line() const
{
    QStringList parts;
    for (size_t i = 0; i < m_cuts.size() && i < kMaxCutsInLine; ++i) {
        const Cut& cut = m_cuts[i];
        QString part =
            QStringLiteral("%1 %2 kept of %3").arg(QLatin1String(cut.key)).arg(cut.to).arg(cut.from);
        if (cut.times > 1)
            part += QStringLiteral(" (and %1 more)").arg(cut.times - 1);
        parts << part;
    }
    if (m_cuts.size() > kMaxCutsInLine)
        parts << QStringLiteral("%1 more fields").arg(m_cuts.size() - kMaxCutsInLine);
    return QStringLiteral("%1: held to what the game can hold: %2")
        .arg(QLatin1String(m_record), parts.join(QStringLiteral(", ")));
}

int clampedWholeNumber(double value)
{
    if (std::isnan(value))
        return 0;
    // Every int is exact in a double, so the comparisons and the truncation lose nothing
    // in range; a cast of a double beyond it would be undefined.
    if (value >= double(std::numeric_limits<int>::max()))
        return std::numeric_limits<int>::max();
    if (value <= double(std::numeric_limits<int>::min()))
        return std::numeric_limits<int>::min();
    return static_cast<int>(std::trunc(value));
}

namespace {

// A map of more entries than this is searched key by key: the walk visits every entry, and a
// map of thousands of keys is no record a server sends.
constexpr qsizetype kMaxWalkedEntries = 2 * RecordKeys::kMaxKeys;

} // namespace

RecordKeys::RecordKeys(std::initializer_list<const char*> keys) : m_names(keys)
{
    Q_ASSERT(m_names.size() <= size_t(kMaxKeys));
    m_names.resize(std::min(m_names.size(), size_t(kMaxKeys)));
    // The walk goes in the order the map keeps its keys in (by character), so the next entry
    // is most likely the next key of the walk.
    m_walk.resize(m_names.size());
    for (size_t i = 0; i < m_walk.size(); ++i)
        m_walk[i] = int(i);
    std::sort(m_walk.begin(), m_walk.end(),
              [this](int a, int b) { return std::strcmp(m_names[size_t(a)], m_names[size_t(b)]) < 0; });
    m_walkValues.reserve(m_walk.size());
    for (const int index : m_walk)
        m_walkValues.emplace_back(QString::fromLatin1(m_names[size_t(index)]));
}

int RecordKeys::indexOf(const char* key, int hint) const
{
    // A key is read with the literal it was listed with; another spelling of it is compared.
    if (hint >= 0 && size_t(hint) < m_names.size() && m_names[size_t(hint)] == key)
        return hint;
    for (size_t i = 0; i < m_names.size(); ++i) {
        if (m_names[i] == key)
            return int(i);
    }
    for (size_t i = 0; i < m_names.size(); ++i) {
        if (std::strcmp(m_names[i], key) == 0)
            return int(i);
    }
    return -1;
}

int RecordKeys::indexOf(QStringView key) const
{
    for (size_t i = 0; i < m_names.size(); ++i) {
        if (key == QLatin1StringView(m_names[i]))
            return int(i);
    }
    return -1;
}

namespace {

// How many steps of the walk past the expected one an entry is compared with before its key
// is read out and searched for: a map without a key or two of the list (a pearl without its
// picture) finds the next one there.
constexpr int kWalkLookAhead = 3;

} // namespace

RecordReader::RecordReader(const QJsonObject& map, const RecordKeys& keys) : m_map(map)
{
    if (map.size() > kMaxWalkedEntries)
        return;
    m_keys = &keys;
    m_entries.fill(-1);
    // Shares the map's data: its entries are the map's, in the same order.
    const QCborMap entries = QCborMap::fromJsonObject(map);
    const int steps = keys.size();
    int next = 0;
    int entry = 0;
    const auto end = entries.constEnd();
    for (auto it = entries.constBegin(); it != end; ++it, ++entry) {
        // A reference to the key: the iterator's key() would copy it out.
        const QCborValueConstRef key = (*it).first;
        int step = -1;
        for (int ahead = next; ahead < steps && ahead <= next + kWalkLookAhead; ++ahead) {
            if (keys.isAtStep(key, ahead)) {
                step = ahead;
                break;
            }
        }
        int index = -1;
        if (step >= 0) {
            index = keys.m_walk[size_t(step)];
            next = step + 1;
        } else {
            index = keys.indexOf(key.toString());
            if (index < 0)
                continue;
            next = int(std::find(keys.m_walk.begin(), keys.m_walk.end(), index) - keys.m_walk.begin()) + 1;
        }
        m_entries[size_t(index)] = entry;
    }
}

RecordReader::Field RecordReader::at(const char* key) const
{
    if (m_keys) {
        const int index = m_keys->indexOf(key, m_nextKey);
        if (index >= 0) {
            m_nextKey = index + 1;
            const int entry = m_entries[size_t(index)];
            if (entry < 0)
                return std::nullopt;
            return *(m_map.constBegin() + entry);
        }
    }
    const auto found = m_map.constFind(QLatin1StringView(key));
    if (found == m_map.constEnd())
        return std::nullopt;
    return *found;
}

QString RecordReader::kindOfField(const Field& field)
{
    return field ? kindOf(QJsonValue(*field)) : kindOf(QJsonValue(QJsonValue::Undefined));
}

bool RecordReader::holds(const char* key) const
{
    return !isAbsent(at(key));
}

QString RecordReader::itemKey(const char* key, qsizetype index)
{
    return QStringLiteral("%1[%2]").arg(QLatin1String(key)).arg(index);
}

QString RecordReader::text(const char* key, const QString& fallback) const
{
    return textOf(at(key), key, fallback);
}

QString RecordReader::textOf(const Field& field, const char* key, const QString& fallback)
{
    if (isAbsent(field))
        return fallback;
    if (typeOf(field) != QJsonValue::String)
        throw FormatError(QString::fromLatin1(key), QStringLiteral("text"), kindOfField(field));
    return field->toString();
}

QString RecordReader::name(const char* key, const QString& fallback) const
{
    const Field field = at(key);
    const QString given = textOf(field, key, fallback);
    const QString read = boundedNoted(key, given, kServerNameMaxChars);
    // A name of invisible characters only reads as a missing one, or as an unnamed player's
    // where a missing one is empty. An empty name stays empty: the views show it as such (an
    // avatar's "?").
    if (typeOf(field) == QJsonValue::String && given.isEmpty())
        return read;
    if (hasVisibleCharacter(read))
        return read;
    return isAbsent(field) || !fallback.isEmpty() ? fallback : unnamedPlayerName();
}

std::optional<QString> RecordReader::optionalText(const char* key) const
{
    const Field field = at(key);
    if (isAbsent(field))
        return std::nullopt;
    return textOf(field, key, {});
}

QString RecordReader::boundedNoted(const char* key, const QString& text, int maxChars)
{
    BoundedText out = boundServerText(text, maxChars);
    // Controls turned to blanks are no cut; a text that lost characters or marks is.
    if (out.cut)
        ReadingCuts::note(key, text.size(), out.text.size());
    return std::move(out.text);
}

QString RecordReader::boundedText(const char* key, int maxChars, const QString& fallback) const
{
    return boundedNoted(key, text(key, fallback), maxChars);
}

std::optional<QString> RecordReader::optionalBoundedText(const char* key, int maxChars) const
{
    const std::optional<QString> read = optionalText(key);
    if (!read)
        return std::nullopt;
    return boundedNoted(key, *read, maxChars);
}

std::pair<qsizetype, qsizetype> RecordReader::keptRange(const char* key, qsizetype size, qsizetype maxItems,
                                                        KeepEnd keep)
{
    if (size <= maxItems)
        return {0, size};
    ReadingCuts::note(key, size, maxItems);
    return keep == KeepEnd::First ? std::pair<qsizetype, qsizetype>{0, maxItems}
                                  : std::pair<qsizetype, qsizetype>{size - maxItems, size};
}

int RecordReader::toWholeNumber(const QJsonValue& value, const QString& key)
{
    if (!value.isDouble())
        throw FormatError(key, QStringLiteral("a whole number"), kindOf(value));
    return clampedWholeNumber(value.toDouble());
}

int RecordReader::wholeNumberOf(const Field& field, const char* key)
{
    if (typeOf(field) != QJsonValue::Double)
        throw FormatError(QString::fromLatin1(key), QStringLiteral("a whole number"), kindOfField(field));
    return clampedWholeNumber(field->toDouble());
}

int RecordReader::wholeNumber(const char* key, int fallback) const
{
    const Field field = at(key);
    if (isAbsent(field))
        return fallback;
    return wholeNumberOf(field, key);
}

std::optional<int> RecordReader::optionalWholeNumber(const char* key) const
{
    const Field field = at(key);
    if (isAbsent(field))
        return std::nullopt;
    return wholeNumberOf(field, key);
}

int RecordReader::wholeNumberIn(const char* key, int min, int max, int fallback) const
{
    const int read = wholeNumber(key, fallback);
    if (read >= min && read <= max)
        return read;
    const int held = read < min ? min : max;
    ReadingCuts::note(key, read, held);
    return held;
}

double RecordReader::realNumber(const char* key, double fallback) const
{
    const Field field = at(key);
    if (isAbsent(field))
        return fallback;
    if (typeOf(field) != QJsonValue::Double)
        throw FormatError(QString::fromLatin1(key), QStringLiteral("a number"), kindOfField(field));
    return field->toDouble();
}

bool RecordReader::flag(const char* key, bool fallback) const
{
    const Field field = at(key);
    if (isAbsent(field))
        return fallback;
    if (typeOf(field) != QJsonValue::Bool)
        throw FormatError(QString::fromLatin1(key), QStringLiteral("a flag (true or false)"),
                          kindOfField(field));
    return field->toBool();
}

bool RecordReader::exactTrue(const char* key) const
{
    const Field field = at(key);
    return typeOf(field) == QJsonValue::Bool && field->toBool();
}

QDateTime RecordReader::time(const char* key, const QDateTime& readingTime) const
{
    const Field field = at(key);
    if (typeOf(field) != QJsonValue::Double)
        return readingTime;
    const double ms = std::trunc(field->toDouble());
    if (!std::isfinite(ms) || std::fabs(ms) > kMaxTimeOffsetMs)
        throw FormatError(QString::fromLatin1(key), QStringLiteral("a time in milliseconds"),
                          QStringLiteral("a number out of range"));
    return QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(ms));
}

QJsonObject RecordReader::nestedMap(const char* key) const
{
    return optionalMap(key).value_or(QJsonObject{});
}

std::optional<QJsonObject> RecordReader::optionalMap(const char* key) const
{
    const Field field = at(key);
    if (isAbsent(field))
        return std::nullopt;
    if (typeOf(field) != QJsonValue::Object)
        throw FormatError(QString::fromLatin1(key), QStringLiteral("a map"), kindOfField(field));
    return field->toObject();
}

void RecordReader::requireNumberOrNull(const char* key) const
{
    const Field field = at(key);
    if (!isAbsent(field) && typeOf(field) != QJsonValue::Double)
        throw FormatError(QString::fromLatin1(key), QStringLiteral("a number"), kindOfField(field));
}

void RecordReader::requireTextOrNull(const char* key) const
{
    const Field field = at(key);
    if (!isAbsent(field) && typeOf(field) != QJsonValue::String)
        throw FormatError(QString::fromLatin1(key), QStringLiteral("text"), kindOfField(field));
}

QJsonArray RecordReader::list(const char* key) const
{
    const Field field = at(key);
    if (isAbsent(field))
        return {};
    if (typeOf(field) != QJsonValue::Array)
        throw FormatError(QString::fromLatin1(key), QStringLiteral("a list"), kindOfField(field));
    return field->toArray();
}

QString kindOf(const QJsonValue& value)
{
    switch (value.type()) {
    case QJsonValue::Null:
        return QStringLiteral("null");
    case QJsonValue::Bool:
        return QStringLiteral("flag");
    case QJsonValue::Double:
        return QStringLiteral("number");
    case QJsonValue::String:
        return QStringLiteral("text");
    case QJsonValue::Array:
        return QStringLiteral("list");
    case QJsonValue::Object:
        return QStringLiteral("map");
    case QJsonValue::Undefined:
        break;
    }
    return QStringLiteral("nothing");
}
