#include "models/record_reader.h"

#include "models/server_text.h"

#include <QCborMap>
#include <QDebug>
#include <QStringList>

#include <utility>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <exception>
#include <limits>

namespace {

// The farthest a time may lie from the epoch, in milliseconds (the range of representable
// times, 100,000,000 days either way).
constexpr double kMaxTimeOffsetMs = 8.64e15;

// The reading whose cuts are being collected on this thread; readings run on one thread
// each, nested inside one another.
thread_local ReadingCuts* t_outermostReading = nullptr;

// Distinct keys written out in one line; a hostile room cannot make the line long.
constexpr size_t kMaxCutsInLine = 12;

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
        qWarning().noquote() << line();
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
    // The order the map keeps its keys in (by character), so the next entry is most likely
    // the next key here.
    std::sort(m_names.begin(), m_names.end(),
              [](const char* a, const char* b) { return std::strcmp(a, b) < 0; });
    m_values.reserve(m_names.size());
    for (const char* name : m_names)
        m_values.emplace_back(QString::fromLatin1(name));
}

int RecordKeys::indexOf(const char* key) const
{
    // A key is read with the literal it was listed with; another spelling of it is compared.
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

RecordReader::RecordReader(const QJsonObject& map, const RecordKeys& keys) : m_map(map)
{
    if (map.size() > kMaxWalkedEntries)
        return;
    m_keys = &keys;
    m_entries.fill(-1);
    // Shares the map's data: its entries are the map's, in the same order.
    const QCborMap entries = QCborMap::fromJsonObject(map);
    int next = 0;
    int entry = 0;
    for (auto it = entries.constBegin(); it != entries.constEnd(); ++it, ++entry) {
        // A reference to the key: the iterator's key() would copy it out.
        const QCborValueConstRef key = (*it).first;
        int index = -1;
        if (next < keys.size() && keys.isAt(key, next))
            index = next;
        else
            index = keys.indexOf(key.toString());
        if (index < 0)
            continue;
        m_entries[size_t(index)] = entry;
        next = index + 1;
    }
}

QJsonValue RecordReader::at(const char* key) const
{
    if (m_keys) {
        const int index = m_keys->indexOf(key);
        if (index >= 0) {
            const int entry = m_entries[size_t(index)];
            if (entry < 0)
                return QJsonValue(QJsonValue::Undefined);
            return *(m_map.constBegin() + entry);
        }
    }
    return m_map.value(QLatin1String(key));
}

bool RecordReader::holds(const char* key) const
{
    const QJsonValue v = at(key);
    return !v.isNull() && !v.isUndefined();
}

QString RecordReader::itemKey(const char* key, qsizetype index)
{
    return QStringLiteral("%1[%2]").arg(QLatin1String(key)).arg(index);
}

QString RecordReader::text(const char* key, const QString& fallback) const
{
    return textOf(at(key), key, fallback);
}

QString RecordReader::textOf(const QJsonValue& v, const char* key, const QString& fallback)
{
    if (v.isNull() || v.isUndefined())
        return fallback;
    if (!v.isString())
        throw FormatError(QString::fromLatin1(key), QStringLiteral("text"), kindOf(v));
    return v.toString();
}

QString RecordReader::name(const char* key, const QString& fallback) const
{
    const QJsonValue v = at(key);
    const QString given = textOf(v, key, fallback);
    const QString read = boundedNoted(key, given, kServerNameMaxChars);
    // A name of invisible characters only reads as a missing one. An empty name stays empty:
    // the views show it as such (an avatar's "?").
    if (v.isString() && given.isEmpty())
        return read;
    return hasVisibleCharacter(read) ? read : fallback;
}

std::optional<QString> RecordReader::optionalText(const char* key) const
{
    const QJsonValue v = at(key);
    if (v.isNull() || v.isUndefined())
        return std::nullopt;
    if (!v.isString())
        throw FormatError(QString::fromLatin1(key), QStringLiteral("text"), kindOf(v));
    return v.toString();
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

namespace {

template <class Key> int wholeOrThrow(const QJsonValue& value, const Key& key)
{
    if (!value.isDouble())
        throw FormatError(key(), QStringLiteral("a whole number"), kindOf(value));
    return clampedWholeNumber(value.toDouble());
}

} // namespace

int RecordReader::toWholeNumber(const QJsonValue& value, const QString& key)
{
    return wholeOrThrow(value, [&key] { return key; });
}

int RecordReader::wholeNumberOf(const QJsonValue& value, const char* key)
{
    return wholeOrThrow(value, [key] { return QString::fromLatin1(key); });
}

int RecordReader::wholeNumber(const char* key, int fallback) const
{
    const QJsonValue v = at(key);
    if (v.isNull() || v.isUndefined())
        return fallback;
    return wholeNumberOf(v, key);
}

std::optional<int> RecordReader::optionalWholeNumber(const char* key) const
{
    const QJsonValue v = at(key);
    if (v.isNull() || v.isUndefined())
        return std::nullopt;
    return wholeNumberOf(v, key);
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
    const QJsonValue v = at(key);
    if (v.isNull() || v.isUndefined())
        return fallback;
    if (!v.isDouble())
        throw FormatError(QString::fromLatin1(key), QStringLiteral("a number"), kindOf(v));
    return v.toDouble();
}

bool RecordReader::flag(const char* key, bool fallback) const
{
    const QJsonValue v = at(key);
    if (v.isNull() || v.isUndefined())
        return fallback;
    if (!v.isBool())
        throw FormatError(QString::fromLatin1(key), QStringLiteral("a flag (true or false)"), kindOf(v));
    return v.toBool();
}

bool RecordReader::exactTrue(const char* key) const
{
    const QJsonValue v = at(key);
    return v.isBool() && v.toBool();
}

QDateTime RecordReader::time(const char* key, const QDateTime& readingTime) const
{
    const QJsonValue v = at(key);
    if (!v.isDouble())
        return readingTime;
    const double ms = std::trunc(v.toDouble());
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
    const QJsonValue v = at(key);
    if (v.isNull() || v.isUndefined())
        return std::nullopt;
    if (!v.isObject())
        throw FormatError(QString::fromLatin1(key), QStringLiteral("a map"), kindOf(v));
    return v.toObject();
}

void RecordReader::requireNumberOrNull(const char* key) const
{
    const QJsonValue v = at(key);
    if (!v.isNull() && !v.isUndefined() && !v.isDouble())
        throw FormatError(QString::fromLatin1(key), QStringLiteral("a number"), kindOf(v));
}

QJsonArray RecordReader::list(const char* key) const
{
    const QJsonValue v = at(key);
    if (v.isNull() || v.isUndefined())
        return {};
    if (!v.isArray())
        throw FormatError(QString::fromLatin1(key), QStringLiteral("a list"), kindOf(v));
    return v.toArray();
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
