/*
 * Builds the immutable player record from one JSON object, reading each field through a
 * RecordReader and turning blank texts into none.
 */
#include "services/session/server_player_info.h"

#include "models/record_reader.h"

namespace {

std::optional<QString> trimmedOrNone(std::optional<QString> text)
{
    if (!text)
        return std::nullopt;
    // Whitespace-only text such as "  " trims to empty, so it becomes none, the same as an absent
    // key.
    QString t = text->trimmed();
    if (t.isEmpty())
        return std::nullopt;
    return t;
}

} // namespace

ServerPlayerInfo ServerPlayerInfo::fromMap(const QJsonObject& map)
{
    const RecordReader r(map);
    auto points = r.optionalWholeNumber("points");
    auto name = trimmedOrNone(r.optionalText("name"));
    auto photo = trimmedOrNone(r.optionalText("photoUrl"));
    return ServerPlayerInfo{points, std::move(name), std::move(photo),
                            map.contains(QStringLiteral("photoUrl"))};
}
