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
    // A room with the longest host name and every key the list carries takes under 400 bytes,
    // so 1,000 rooms stay under 400 KB: an answer past this is not a list of rooms.
    static constexpr qint64 kBodyCapBytes = 2 * 1024 * 1024;
    // More rooms than the list could ever show one by one; the rest are dropped.
    static constexpr int kMaxRooms = 1'000;

    // What the page already holds, so that an unchanged answer is neither read nor compared
    // again on the UI thread.
    struct Known {
        QByteArray bodyDigest;
        QList<QJsonObject> rooms;
    };
    struct Fetched {
        enum class Result { NoList, Unchanged, Changed };
        Result result = Result::NoList;
        // For Changed: the rooms that can be joined or watched, in the server's order.
        QList<QJsonObject> rooms;
        // For Changed and Unchanged: the digest of the body, to pass back as known.
        QByteArray bodyDigest;
    };

    // "<service>/rooms".
    static QUrl listUrl();
    // GETs the list and resumes with the rooms that can be joined or watched, in the
    // server's order; none for any failure (no whole answer within the limit, a status other
    // than 200, a body larger than kBodyCapBytes or not the list).
    static QCoro::Task<std::optional<QList<QJsonObject>>> fetch(QUrl url, int limitMs = kLimitMs);
    // The same, telling apart an answer that changes nothing from what is `known`.
    static QCoro::Task<Fetched> fetchChanges(QUrl url, Known known, int limitMs = kLimitMs);
    // The rooms of a 200 answer's body: an object whose "rooms" is a list of objects
    // (absent or null: none); only those whose "canJoin" or "canSpectate" is true, at most
    // kMaxRooms of them. None when the body is not of that shape.
    static std::optional<QList<QJsonObject>> readBody(const QByteArray& body);

    PublicRooms() = delete;
};
