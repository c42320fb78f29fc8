/*
 * Keeps the public rooms list together with the digest of the answer it was read from, and fetches
 * changes through PublicRooms::fetchChanges, one fetch at a time. refresh starts fetch unless a
 * fetch is running or the page was released. fetch passes the held digest and rooms so the service
 * can answer Unchanged, and calls m_rebuild only when the rooms or the failure state changed.
 * forgetLeftRoom and followOwnLobby both end in refresh.
 */
#include "app/page/page_public_rooms.h"

#include "services/session/public_rooms.h"

#include <QPointer>
#include <QUrl>

PagePublicRooms::PagePublicRooms(std::function<void()> rebuild, QObject* parent)
    : QObject(parent), m_rebuild(std::move(rebuild))
{
}

void PagePublicRooms::refresh()
{
    if (m_loading || m_released)
        return;
    // The fetch runs on its own; the empty continuation is bound to this object's lifetime.
    QCoro::connect(fetch(), this, [] {});
}

QCoro::Task<> PagePublicRooms::fetch()
{
    QPointer<PagePublicRooms> self(this);
    m_loading = true;
    const QUrl url = PublicRooms::listUrl();
    PublicRooms::Known known{m_bodyDigest, m_rooms};
    const PublicRooms::Fetched fetched = co_await PublicRooms::fetchChanges(url, std::move(known));
    // The page may be destroyed during the wait: then no member is touched.
    if (!self)
        co_return;
    m_loading = false;
    const bool failed = fetched.result == PublicRooms::Fetched::Result::NoList;
    // Repeated failures rebuild once: fail, fail gives a rebuild on the first only.
    const bool failedChanged = failed != m_lastFetchFailed;
    m_lastFetchFailed = failed;
    if (failed) {
        if (failedChanged)
            m_rebuild();
        co_return;
    }
    m_bodyDigest = fetched.bodyDigest;
    // The poll's usual answer is the list it already has: nothing to show again.
    if (fetched.result == PublicRooms::Fetched::Result::Unchanged) {
        if (failedChanged)
            m_rebuild();
        co_return;
    }
    m_rooms = fetched.rooms;
    m_rebuild();
}

void PagePublicRooms::forgetLeftRoom(const QString& roomCode)
{
    // The list no longer is the last answer's: that answer again must be read again.
    m_bodyDigest.clear();
    m_rooms.removeIf([&roomCode](const QJsonObject& entry) {
        return entry.value(QStringLiteral("roomCode")).toString() == roomCode;
    });
    refresh();
}

void PagePublicRooms::followOwnLobby(bool signedIn, const RoomPtr& room)
{
    if (signedIn && room && room->inLobby() && !room->isSpectator) {
        // A second session change in the same lobby finds its code here and fetches nothing.
        if (m_refreshedFor != room->roomCode) {
            m_refreshedFor = room->roomCode;
            refresh();
        }
        return;
    }
    // A signed-out or watching user still in the lobby keeps the mark; only leaving the lobby
    // clears it.
    if (!room || !room->inLobby())
        m_refreshedFor.reset();
}
