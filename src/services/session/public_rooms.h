#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QUrl>

#include <QCoroTask>

#include <optional>

// The public rooms list of the maker's web service ("/rooms").
class PublicRooms {
public:
    static constexpr int kLimitMs = 8'000;

    // "<service>/rooms".
    static QUrl listUrl();
    // GETs the list and resumes with the rooms that can be joined or watched, in the
    // server's order; none for any failure (no answer within the limit, a status other
    // than 200, a body that is not the list).
    static QCoro::Task<std::optional<QList<QJsonObject>>> fetch(QUrl url, int limitMs = kLimitMs);
    // The rooms of a 200 answer's body: an object whose "rooms" is a list of objects
    // (absent or null: none); only those whose "canJoin" or "canSpectate" is true. None
    // when the body is not of that shape.
    static std::optional<QList<QJsonObject>> readBody(const QByteArray& body);

    PublicRooms() = delete;
};
