#pragma once

#include "models/game_models.h"

#include <QByteArray>
#include <QCoroTask>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>

// The public rooms list the home screen and the own lobby show: fetched on request (one
// fetch at a time), again when the user leaves a room (which drops it from the list at
// once) and once for each lobby the signed-in user sits in.
class PagePublicRooms : public QObject {
    Q_OBJECT
public:
    // `rebuild`: shows the page again after the list changed.
    explicit PagePublicRooms(std::function<void()> rebuild, QObject* parent = nullptr);

    // Fetches nothing more after this (the page is going away).
    void release() { m_released = true; }

    // Fetches the list; a call while a fetch runs is dropped, not queued.
    void refresh();
    // The user left `roomCode`: it leaves the list, and the list is fetched again.
    void forgetLeftRoom(const QString& roomCode);
    // One session change: a lobby of the signed-in user (not watching) fetches the list
    // once on entry; leaving the lobby lets the next entry fetch again.
    void followOwnLobby(bool signedIn, const RoomPtr& room);

    const QList<QJsonObject>& rooms() const { return m_rooms; }
    bool loading() const { return m_loading; }
    // The last fetch could not read the list (rooms() still holds what was read before).
    bool lastFetchFailed() const { return m_lastFetchFailed; }

private:
    QCoro::Task<> fetch();

    std::function<void()> m_rebuild;
    QList<QJsonObject> m_rooms;
    // Of the answer m_rooms was read from.
    QByteArray m_bodyDigest;
    bool m_loading = false;
    bool m_lastFetchFailed = false;
    std::optional<QString> m_refreshedFor;
    bool m_released = false;
};
