#include "models/log_entry.h"

#include "models/record_reader.h"
#include "models/room_limits.h"
#include "models/server_text.h"
#include "models/shared_record.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QLocale>

#include <cmath>

namespace {

// A parameter as it is kept: a text bounded as a name (every text the log renders is a name
// or a short value), a list or map as its bounded text form, which compares the same.
QJsonValue keptParam(const QJsonValue& value)
{
    if (value.isString())
        return RecordReader::boundedNoted("log params", value.toString(), kServerNameMaxChars);
    if (value.isArray() || value.isObject())
        return RecordReader::boundedNoted("log params", LogEntry::textForm(value), kServerNameMaxChars);
    return value;
}

// Whether a parameter is kept as it was sent; a cut is noted as keptParam notes it. Texts are
// compared as texts: a value made of the bounded text would cost a container of its own.
// The value is read where it lies in the map.
bool keptAsSent(const QJsonValueConstRef& value)
{
    if (value.isString()) {
        const QString sent = value.toString();
        return RecordReader::boundedNoted("log params", sent, kServerNameMaxChars) == sent;
    }
    if (value.isArray() || value.isObject()) {
        keptParam(value);
        return false;
    }
    return true;
}

// The parameters kept: at most RoomLimits::kMaxLogParams of them, each bounded. The map is
// shared unchanged when nothing in it needs bounding, as in every entry a real server sends.
QJsonObject keptParams(const QJsonObject& params)
{
    bool unchanged = params.size() <= RoomLimits::kMaxLogParams;
    for (auto it = params.begin(); unchanged && it != params.end(); ++it)
        unchanged = keptAsSent(it.value()) && it.key().size() <= kServerIdMaxChars;
    if (unchanged)
        return params;
    if (params.size() > RoomLimits::kMaxLogParams)
        ReadingCuts::note("log params", params.size(), RoomLimits::kMaxLogParams);
    QJsonObject kept;
    for (auto it = params.begin(); it != params.end() && kept.size() < RoomLimits::kMaxLogParams; ++it)
        kept.insert(boundedServerText(it.key(), kServerIdMaxChars), keptParam(it.value()));
    return kept;
}

} // namespace

LogEntryPtr LogEntry::fromMixed(const QJsonValue& item)
{
    if (item.isString()) {
        return std::make_shared<const LogEntry>(
            LogEntry{.key = QStringLiteral("raw"),
                     .params = {},
                     .text = RecordReader::boundedNoted("log text", item.toString(), kServerLineMaxChars)});
    }
    if (item.isObject())
        return fromMap(item.toObject());
    return std::make_shared<const LogEntry>(
        LogEntry{.key = QStringLiteral("unknown"), .params = {}, .text = {}});
}

LogEntryPtr LogEntry::fromMap(const QJsonObject& map)
{
    const ReadingCuts cuts("LogEntry");
    static const RecordKeys keys{"key", "params"};
    const RecordReader r(map, keys);
    return sharedRecord<LogEntry>([&] {
        return LogEntry{
            .key = r.boundedText("key", kServerIdMaxChars, QStringLiteral("unknown")),
            .params = keptParams(r.nestedMap("params")),
            .text = {},
        };
    });
}

QString LogEntry::textForm(const QJsonValue& value)
{
    switch (value.type()) {
    case QJsonValue::String:
        return value.toString();
    case QJsonValue::Bool:
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QJsonValue::Double: {
        const double d = value.toDouble();
        // A whole number prints without a fraction whether JSON carried it as 5 or 5.0,
        // since the server's numbers have no such distinction.
        if (std::isfinite(d) && d == std::trunc(d) && std::fabs(d) < 9007199254740992.0)
            return QString::number(static_cast<qint64>(d));
        return QString::number(d, 'g', QLocale::FloatingPointShortest);
    }
    case QJsonValue::Array:
        return QString::fromUtf8(QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact));
    case QJsonValue::Object:
        return QString::fromUtf8(QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact));
    case QJsonValue::Null:
    case QJsonValue::Undefined:
        break;
    }
    return QStringLiteral("null");
}

bool LogEntry::matches(const LogEntry& other) const
{
    if (key != other.key || text != other.text || params.size() != other.params.size())
        return false;
    for (auto it = params.begin(); it != params.end(); ++it) {
        const QJsonValue theirs = other.params.value(it.key());
        if (theirs.isNull() || theirs.isUndefined())
            return false;
        if (textForm(theirs) != textForm(it.value()))
            return false;
    }
    return true;
}

bool LogEntry::matches(const LogEntryPtr& other) const
{
    return other && matches(*other);
}
