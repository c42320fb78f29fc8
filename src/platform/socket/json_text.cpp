#include "platform/socket/json_text.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

QString jsonText(const QJsonValue& value)
{
    switch (value.type()) {
    case QJsonValue::Object:
        return QString::fromUtf8(QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact));
    case QJsonValue::Array:
        return QString::fromUtf8(QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact));
    case QJsonValue::Undefined:
        return QStringLiteral("null");
    default:
        break;
    }
    // A document holds only a list or a map: the value is written as a list of one and its
    // brackets dropped, so texts, numbers and flags are escaped and formatted as Qt does.
    const QByteArray list = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
    return QString::fromUtf8(QByteArrayView(list).sliced(1, list.size() - 2));
}

JsonObjectText& JsonObjectText::add(QStringView key, const QJsonValue& value)
{
    return addJson(key, jsonText(value));
}

JsonObjectText& JsonObjectText::addJson(QStringView key, const QString& json)
{
    if (!m_body.isEmpty())
        m_body += QLatin1Char(',');
    m_body += jsonText(key.toString());
    m_body += QLatin1Char(':');
    m_body += json;
    return *this;
}
