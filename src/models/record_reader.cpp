#include "models/record_reader.h"

#include "models/server_text.h"

#include <cmath>
#include <limits>

namespace {

// The farthest a time may lie from the epoch, in milliseconds (the range of representable
// times, 100,000,000 days either way).
constexpr double kMaxTimeOffsetMs = 8.64e15;

} // namespace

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

QJsonValue RecordReader::at(const char* key) const
{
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
    const QJsonValue v = at(key);
    if (v.isNull() || v.isUndefined())
        return fallback;
    if (!v.isString())
        throw FormatError(QString::fromLatin1(key), QStringLiteral("text"), kindOf(v));
    return v.toString();
}

QString RecordReader::name(const char* key, const QString& fallback) const
{
    return serverName(text(key, fallback));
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
