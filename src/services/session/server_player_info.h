#pragma once

#include <QJsonObject>
#include <QString>

#include <optional>

// The server's word on the signed-in player ("player:info"). Immutable.
struct ServerPlayerInfo {
    const std::optional<int> points = {};       // any number, truncated toward zero
    const std::optional<QString> name = {};     // trimmed; none when empty
    const std::optional<QString> photoUrl = {}; // trimmed; none when empty
    // The message carried the key "photoUrl" at all, so an empty or null address
    // can clear the saved picture.
    const bool hasPhotoUrl = false;

    // Throws FormatError when "points" is not a number or "name"/"photoUrl" is
    // not a text (null counts as absent).
    static ServerPlayerInfo fromMap(const QJsonObject& map);
};
