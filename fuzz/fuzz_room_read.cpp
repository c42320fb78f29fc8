// Reads arbitrary bytes as a room map the way the session does with a "room:update"
// payload: JSON first, then the room records. FormatError is the one failure a hostile
// map may cause; any other exception, a crash or a sanitizer report is a finding.

#include "models/game_models.h"

#include <QByteArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes =
        QByteArray::fromRawData(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(bytes, &error);
    if (!doc.isObject())
        return 0;
    try {
        const RoomPtr room = RoomState::fromMap(doc.object(), QStringLiteral("p1"));
        // Touch the derived reads too: they walk the seats the reading just built.
        (void)room->currentPlayer();
        (void)room->activeTurnPlayer();
        (void)room->inGame();
    } catch (const FormatError&) {
        // Expected for a value of the wrong type.
    }
    return 0;
}
