#include "models/log_entry.h"

#include "models/record_reader.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QLocale>

#include <cmath>

LogEntryPtr LogEntry::fromMixed(const QJsonValue& item)
{
    if (item.isString())
        return std::make_shared<const LogEntry>(
            LogEntry{.key = QStringLiteral("raw"), .params = {}, .text = item.toString()});
    if (item.isObject())
        return fromMap(item.toObject());
    return std::make_shared<const LogEntry>(
        LogEntry{.key = QStringLiteral("unknown"), .params = {}, .text = {}});
}

LogEntryPtr LogEntry::fromMap(const QJsonObject& map)
{
    const RecordReader r(map);
    return std::make_shared<const LogEntry>(LogEntry{
        .key = r.text("key", QStringLiteral("unknown")),
        .params = r.nestedMap("params"),
        .text = {},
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
