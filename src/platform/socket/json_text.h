#pragma once
// Compact JSON text written by hand, for messages whose readers care about the order of an
// object's keys: QJsonObject keeps its keys sorted and would write them that way.
//
//   JsonObjectText o;
//   o.add(u"portalIndex", 2).add(u"targetPlayerId", QJsonValue::Null);
//   o.text();   // {"portalIndex":2,"targetPlayerId":null}

#include <QJsonValue>
#include <QString>
#include <QStringView>

// One value as compact JSON (objects inside it with sorted keys, as Qt writes them).
QString jsonText(const QJsonValue& value);

// A JSON object whose keys are written in the order they are added.
class JsonObjectText {
public:
    JsonObjectText& add(QStringView key, const QJsonValue& value);
    // A value already written as JSON (an object of this kind, for one).
    JsonObjectText& addJson(QStringView key, const QString& json);
    JsonObjectText& add(QStringView key, const JsonObjectText& object) { return addJson(key, object.text()); }

    bool isEmpty() const { return m_body.isEmpty(); }
    QString text() const { return QLatin1Char('{') + m_body + QLatin1Char('}'); }

private:
    QString m_body;
};
