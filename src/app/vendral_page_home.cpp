// The body outside any room: the home screen, its sign-in buttons and room actions.
#include "app/vendral_page.h"

#include "app/page/page_session.h"
#include "logic/room_code.h"
#include "models/server_text.h"
#include "services/session/endpoints.h"
#include "services/session/vendral_client.h"
#include "widgets/catalogue/character_catalogue_columns.h"
#include "widgets/home/home_screen.h"
#include "widgets/home/home_texts.h"

// Wires the home screen's callbacks to page methods and the session. The public flag and the
// player limit are kept in m_s and followed by a rebuild, so the next updateHomeScreen feeds them
// back to the screen.
QWidget* VendralPage::buildHomeScreen()
{
    HomeScreenCallbacks callbacks;
    callbacks.onShowRankings = [this] { showRankings(); };
    callbacks.onShowSettings = [this] { showSettings(); };
    callbacks.onGoogleSignIn = [this] { m_session->signInWithGoogle(); };
    callbacks.onAppleSignIn = [this] { m_session->signInWithApple(); };
    callbacks.onSignOut = [this] { m_session->signOut(); };
    callbacks.onShowNotesInbox = [this] { showNotesInbox(); };
    callbacks.onEnterRoom = [this](const QString& code) { joinRoomByCode(code); };
    callbacks.onCreateRoom = [this] { createRoom(); };
    callbacks.onMakePublicChanged = [this](bool makePublic) {
        m_s.makePublic = makePublic;
        rebuild();
    };
    callbacks.onMaxPlayersChanged = [this](int maxPlayers) {
        // Clamps the limit to 2 through 5, so 7 becomes 5 and 1 becomes 2.
        m_s.maxPlayers = std::clamp(maxPlayers, 2, 5);
        rebuild();
    };
    auto* home = new HomeScreen(std::move(callbacks));
    home->setObjectName(QStringLiteral("homeScreen"));
    home->setAbilityColumn(new CharacterAbilityColumn);
    home->setScoreColumn(new CharacterScoreColumn);
    return home;
}

void VendralPage::updateHomeScreen()
{
    // The cast assumes m_home is the HomeScreen built above.
    auto* home = static_cast<HomeScreen*>(m_home);
    HomeScreenProps props;
    props.user = m_session->user();
    props.signingIn = m_session->signingIn();
    props.checkingSavedLogin = m_session->checkingSavedLogin();
    props.isConnecting = m_client->isConnecting();
    // The server's line is cut before the home screen lays it out.
    props.errorMessage = serverLine(m_client->errorMessage().value_or(QString()));
    props.notesCount = int(m_client->notes().size());
    props.unreadCount = m_client->unreadCount();
    props.makePublic = m_s.makePublic;
    props.maxPlayers = m_s.maxPlayers;
    props.googleLogoUrl = Endpoints::googleLogoUrl().toString();
    home->setProps(props);
    updateHomePublicRooms();
}

void VendralPage::setRoomCodeField(const QString& code)
{
    // m_s always stores the code. The field is rewritten only when its text differs, so typing in
    // it is not reset.
    m_s.roomCodeText = code;
    auto* home = static_cast<HomeScreen*>(m_home);
    if (home->roomCodeText() != code)
        home->setRoomCodeText(code);
}

QString VendralPage::roomCodeField() const
{
    // Reads the widget's text, not the copy kept in m_s.
    return static_cast<HomeScreen*>(m_home)->roomCodeText();
}

QCoro::Task<> VendralPage::createRoom()
{
    // The line of an earlier action goes first, as Enter Room does.
    m_client->clearLocalError();
    QPointer<VendralPage> self(this);
    // The options are copied before the await, so changes made while connecting do not affect the
    // room being created.
    const bool makePublic = m_s.makePublic;
    const int maxPlayers = m_s.maxPlayers;
    const bool connected = co_await m_session->connectSignedInUser();
    if (connected && self)
        self->m_client->createRoom(makePublic, maxPlayers);
}

// The code is taken by value, so the coroutine keeps its own copy across the await. A code that
// normalizes to empty sets a local error and never starts a connection.
QCoro::Task<> VendralPage::joinRoomByCode(QString code)
{
    code = normalizedRoomCode(code);
    if (code.isEmpty()) {
        m_client->setLocalError(homeEmptyRoomCodeText());
        co_return;
    }
    m_client->clearLocalError();
    QPointer<VendralPage> self(this);
    const bool connected = co_await m_session->connectSignedInUser();
    if (connected && self)
        self->m_client->joinRoom(code);
}
