#pragma once

#include "models/game_models.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>

class HomeScreen;
class PageSession;
class VendralClient;

// What the home form needs of the page that hosts it.
struct PageHomeFormHooks {
    // Shows the page again (the screen follows the form's choices).
    std::function<void()> rebuild = {};
    std::function<void()> showRankings = {};
    std::function<void()> showSettings = {};
    std::function<void()> showNotesInbox = {};
};

// The home screen's form: the room-code field, the new room's choices (public, seats) and
// the two room actions, each connecting the signed-in user first; the screen's props from
// the session on every rebuild.
class PageHomeForm : public QObject {
    Q_OBJECT
public:
    PageHomeForm(VendralClient* client, PageSession* session, PageHomeFormHooks hooks,
                 QObject* parent = nullptr);

    // The home screen, made once: the page shows it outside rooms and keeps it across them.
    HomeScreen* build();
    void update();

    QCoro::Task<> createRoom();
    QCoro::Task<> joinRoomByCode(QString code);

    // The room-code field (the screen keeps what was typed across rebuilds).
    void setRoomCodeField(const QString& code);
    QString roomCodeField() const;
    // One session change: the field shows the code of the room the user is in.
    void followRoom(const RoomPtr& room);

    bool makePublic() const { return m_makePublic; }
    int maxPlayers() const { return m_maxPlayers; }

private:
    VendralClient* m_client;
    PageSession* m_session;
    PageHomeFormHooks m_hooks;
    QPointer<HomeScreen> m_screen;
    bool m_makePublic = true;
    int m_maxPlayers = 5;
};
