/*
 * Drives the home screen: build makes the screen once and wires its callbacks to the session, the
 * page hooks and the form's own choices; update copies the session's and client's state into the
 * screen's props. The two room actions clear or set the client's local error, connect the
 * signed-in user and only then send their request. The new room's choices live here rather than on
 * the screen, so every change to them asks the page to rebuild.
 */
#include "app/page/page_home_form.h"

#include "app/page/page_session.h"
#include "logic/room_code.h"
#include "models/server_text.h"
#include "services/session/endpoints.h"
#include "services/session/vendral_client.h"
#include "widgets/catalogue/character_catalogue_columns.h"
#include "widgets/home/home_screen.h"
#include "widgets/home/home_texts.h"

#include <algorithm>

PageHomeForm::PageHomeForm(VendralClient* client, PageSession* session, PageHomeFormHooks hooks,
                           QObject* parent)
    : QObject(parent), m_client(client), m_session(session), m_hooks(std::move(hooks))
{
}

HomeScreen* PageHomeForm::build()
{
    HomeScreenCallbacks callbacks;
    callbacks.onShowRankings = [this] { m_hooks.showRankings(); };
    callbacks.onShowSettings = [this] { m_hooks.showSettings(); };
    callbacks.onGoogleSignIn = [this] { m_session->signInWithGoogle(); };
    callbacks.onAppleSignIn = [this] { m_session->signInWithApple(); };
    callbacks.onSignOut = [this] { m_session->signOut(); };
    callbacks.onShowNotesInbox = [this] { m_hooks.showNotesInbox(); };
    callbacks.onEnterRoom = [this](const QString& code) { joinRoomByCode(code); };
    callbacks.onCreateRoom = [this] { createRoom(); };
    callbacks.onMakePublicChanged = [this](bool makePublic) {
        m_makePublic = makePublic;
        m_hooks.rebuild();
    };
    callbacks.onMaxPlayersChanged = [this](int maxPlayers) {
        // Seats are held to 2 to 5; a 7 from the screen is kept as 5, a 1 as 2.
        m_maxPlayers = std::clamp(maxPlayers, 2, 5);
        m_hooks.rebuild();
    };
    auto* home = new HomeScreen(std::move(callbacks));
    home->setObjectName(QStringLiteral("homeScreen"));
    home->setAbilityColumn(new CharacterAbilityColumn);
    home->setScoreColumn(new CharacterScoreColumn);
    // Held through a QPointer, so update and the field accessors do nothing once the screen is
    // gone.
    m_screen = home;
    return home;
}

void PageHomeForm::update()
{
    if (!m_screen)
        return;
    HomeScreenProps props;
    props.user = m_session->user();
    props.signingIn = m_session->signingIn();
    props.checkingSavedLogin = m_session->checkingSavedLogin();
    props.isConnecting = m_client->isConnecting();
    // The server's line is cut before the home screen lays it out.
    props.errorMessage = serverLine(m_client->errorMessage().value_or(QString()));
    props.notesCount = int(m_client->notes().size());
    props.unreadCount = m_client->unreadCount();
    props.makePublic = m_makePublic;
    props.maxPlayers = m_maxPlayers;
    props.googleLogoUrl = Endpoints::googleLogoUrl().toString();
    m_screen->setProps(props);
}

void PageHomeForm::setRoomCodeField(const QString& code)
{
    // Writing only on a difference leaves the screen's text alone when it already matches.
    if (m_screen && m_screen->roomCodeText() != code)
        m_screen->setRoomCodeText(code);
}

QString PageHomeForm::roomCodeField() const
{
    return m_screen ? m_screen->roomCodeText() : QString();
}

void PageHomeForm::followRoom(const RoomPtr& room)
{
    // No room leaves whatever the user typed in the field.
    if (room && roomCodeField() != room->roomCode)
        setRoomCodeField(room->roomCode);
}

QCoro::Task<> PageHomeForm::createRoom()
{
    // The line of an earlier action goes first, as Enter Room does.
    m_client->clearLocalError();
    QPointer<PageHomeForm> self(this);
    // The choices are copied before the await, so a change made while connecting does not alter
    // the room being created.
    const bool makePublic = m_makePublic;
    const int maxPlayers = m_maxPlayers;
    const bool connected = co_await m_session->connectSignedInUser();
    // The coroutine can resume after the form is destroyed; the guard then skips the request.
    if (connected && self)
        self->m_client->createRoom(makePublic, maxPlayers);
}

QCoro::Task<> PageHomeForm::joinRoomByCode(QString code)
{
    // An empty normalised code sets the local error and never connects; a non-empty one is sent as
    // normalised, without the isRoomCode check the invite links apply.
    code = normalizedRoomCode(code);
    if (code.isEmpty()) {
        m_client->setLocalError(homeEmptyRoomCodeText());
        co_return;
    }
    m_client->clearLocalError();
    QPointer<PageHomeForm> self(this);
    const bool connected = co_await m_session->connectSignedInUser();
    if (connected && self)
        self->m_client->joinRoom(code);
}
