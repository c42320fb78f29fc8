/*
 * Reads a room code out of an invitation link: the scheme picks which part of the link holds the
 * code, decodedSegments gives the path as decoded segments, and codeFrom normalises a candidate
 * and accepts it only when isRoomCode does, so every accepted form ends in the same check.
 */
#include "app/invite_link.h"

#include "logic/room_code.h"

#include <QStringList>

namespace {

// Path segments, each percent-decoded; empty segments (a doubled or trailing "/") dropped.
QStringList decodedSegments(const QUrl& link)
{
    QStringList segments;
    // Splitting the still-encoded path before decoding each part keeps an encoded "%2F" inside its
    // one segment instead of cutting it in two.
    const QString encoded = link.path(QUrl::FullyEncoded);
    for (const QString& part : encoded.split(QLatin1Char('/'), Qt::SkipEmptyParts))
        segments << QUrl::fromPercentEncoding(part.toUtf8());
    return segments;
}

std::optional<QString> codeFrom(const QString& candidate)
{
    const QString code = normalizedRoomCode(candidate);
    if (!isRoomCode(code))
        return std::nullopt;
    return code;
}

bool isRoomWord(const QString& segment)
{
    return segment == QLatin1String("invite") || segment == QLatin1String("room");
}

} // namespace

std::optional<QString> roomCodeFromInviteUri(const QUrl& link, const QString& websiteHost)
{
    if (!link.isValid())
        return std::nullopt;
    const QString scheme = link.scheme().toLower();
    // QUrl lower-cases registered names already; the percent-decoded host is the candidate.
    const QString host = link.host(QUrl::FullyDecoded).toLower();
    const QStringList segments = decodedSegments(link);

    if (scheme == QLatin1String("vendral")) {
        if (host.isEmpty())
            return std::nullopt;
        if (isRoomWord(host))
            return segments.isEmpty() ? std::nullopt : codeFrom(segments.first());
        return codeFrom(host);
    }
    if (scheme == QLatin1String("https") || scheme == QLatin1String("http")) {
        // Web links count only from the site host, compared with `websiteHost` trimmed and
        // lower-cased, and need the word and the code as the first two segments.
        if (host.isEmpty() || host != websiteHost.trimmed().toLower())
            return std::nullopt;
        if (segments.size() < 2 || !isRoomWord(segments.first()))
            return std::nullopt;
        return codeFrom(segments.at(1));
    }
    return std::nullopt;
}
