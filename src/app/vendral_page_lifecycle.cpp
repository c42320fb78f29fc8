// The page's set-up, release, lifecycle reactions, display wake, voice callbacks and the
// one-off event streams of the session.
#include "app/vendral_page.h"

#include "app/page/page_chat.h"
#include "app/page/page_drawer.h"
#include "app/page/page_home_form.h"
#include "app/page/page_links.h"
#include "app/page/page_public_rooms.h"
#include "app/page/page_session.h"
#include "app/page/page_social.h"
#include "app/page/page_table.h"
#include "app/turn_flow/room_dialogs.h"
#include "app/vendral_page_texts.h"
#include "platform/clock.h"
#include "platform/deep_link_source.h"
#include "platform/display_wake.h"
#include "services/account/auth_service.h"
#include "services/session/vendral_client.h"
#include "services/sound/sound_controller.h"
#include "widgets/kit/app_snackbar.h"
#include "widgets/kit/icons.h"
#include "widgets/voice/voice_chat_dialogs.h"

#include <QCoroCore>
#include <QDebug>
#include <QKeyEvent>
#include <QTimer>

namespace {
constexpr qint64 kRoomsPollMs = 5000;
constexpr qint64 kToastMs = 4000;
} // namespace

VendralPage::VendralPage(VendralPageOptions options, QWidget* parent)
    : QWidget(parent), m_options(std::move(options))
{
    setObjectName(QStringLiteral("vendralPage"));
    setFocusPolicy(Qt::StrongFocus);
    m_client = new VendralClient(this);
    m_roomDialogs = new RoomDialogs(this, this);
    m_auth = new AuthService(this);
    m_chat = new PageChat(this);
    m_publicRooms = new PagePublicRooms([this] { rebuild(); }, this);
    PageSessionHooks sessionHooks;
    sessionHooks.rebuild = [this] { rebuild(); };
    sessionHooks.refreshPublicRooms = [this] { refreshPublicRooms(); };
    sessionHooks.joinPendingInvite = [this] { return m_linksCtl->joinPendingInvite(); };
    m_session = new PageSession(m_client, m_auth, std::move(sessionHooks), this);
    PageSocialHooks socialHooks;
    socialHooks.rebuild = [this] { rebuild(); };
    socialHooks.playPracticeGame = [this] { m_onboarding->playPracticeGame(); };
    m_social = new PageSocial(m_client, m_auth, m_session, std::move(socialHooks), this);
    PageHomeFormHooks homeHooks;
    homeHooks.rebuild = [this] { rebuild(); };
    homeHooks.showRankings = [this] { m_social->showRankings(); };
    homeHooks.showSettings = [this] { m_social->showSettings(); };
    homeHooks.showNotesInbox = [this] { m_social->showNotesInbox(); };
    m_homeForm = new PageHomeForm(m_client, m_session, std::move(homeHooks), this);
    m_wake = m_options.wake ? m_options.wake : new DisplayWake(this);
    buildFrame();
    PageDrawerHooks drawerHooks;
    drawerHooks.connected = [this] { return sessionConnected(); };
    drawerHooks.tabChanged = [this](int index) { onGameDrawerTabChanged(index); };
    drawerHooks.rebuild = [this] { rebuild(); };
    drawerHooks.openDrawer = [this] { openEndDrawer(); };
    drawerHooks.chatStillHidden = [this](const RoomPtr& room) {
        const RoomPtr now = m_client->room();
        return now && room && now->roomCode == room->roomCode && !isChatVisible(*now);
    };
    m_drawerContent = new PageDrawer(m_client, m_chat, m_drawer, std::move(drawerHooks), this);
    setUp();
}

VendralPage::~VendralPage()
{
    release();
}

void VendralPage::setUp()
{
    // 1. Lifecycle and metrics come from the root view (paused/resumed, resize).
    // 2. Onboarding after the first frame.
    m_onboarding = new PageOnboarding(this, this);
    if (m_options.showOnboarding) {
        QTimer::singleShot(0, this, [this] { m_onboarding->run(); });
    }
    // 3. The links source, taken once.
    DeepLinkSource* links = m_options.links ? m_options.links : &DeepLinkSource::instance();
    links->take();
    PageLinksHooks linkHooks;
    linkHooks.setRoomCodeField = [this](const QString& code) { m_homeForm->setRoomCodeField(code); };
    linkHooks.rebuild = [this] { rebuild(); };
    linkHooks.signInPending = [this] { return m_session->pending(); };
    linkHooks.signedIn = [this] { return m_session->signedIn(); };
    linkHooks.connectSignedInUser = [this] { return m_session->connectSignedInUser(); };
    linkHooks.askToLeave = [this](LeaveQuestion question) { return askAndLeave(question); };
    m_linksCtl = new PageLinks(m_client, links, m_options.websiteHost, std::move(linkHooks), this);
    // 4. A fresh start of the sound engine; not waited for.
    VendralSoundController::instance().initialize(true);
    // 5. The page's only listener on the session.
    connect(m_client, &VendralClient::changed, this, &VendralPage::refresh);
    // 6. The voice controller and its two callbacks, before any refresh can start it.
    m_voice = new VoiceController(*m_client, m_options.voice, this);
    QPointer<VendralPage> self(this);
    m_voice->setOnIncomingVoiceRequest([self](VoiceRequestInfo info) -> QCoro::Task<bool> {
        if (!self)
            co_return false;
        co_return co_await self->handleIncomingVoiceRequest(std::move(info));
    });
    m_voice->setOnVoiceRejected([self](QStringList names) {
        if (self)
            self->handleVoiceRejected(std::move(names));
    });
    // The table's wiring hands the voice controller to every table it configures.
    PageTableHooks tableHooks;
    tableHooks.activate = [this](int portalIndex, const std::optional<QString>& targetPlayerId) {
        activateWithDialog(portalIndex, targetPlayerId);
    };
    tableHooks.resolveEndOfTurnPrompt = [this] { resolveEndOfTurnPrompt(); };
    tableHooks.hidesEndOfTurnCard = [this] { return turnFlowHidesEndOfTurnCard(); };
    tableHooks.showRankings = [this] { m_social->showRankings(); };
    tableHooks.showSettings = [this] { m_social->showSettings(); };
    tableHooks.lobbyPublicRoomsSection = [this](const QString& ownRoomCode) {
        return lobbyPublicRoomsSection(ownRoomCode);
    };
    tableHooks.composeNote = [this](const QString& userId, const QString& name,
                                    const std::optional<QString>& photoUrl) {
        m_social->composeNoteTo(userId, name, photoUrl);
    };
    tableHooks.leaveRoom = [this] { handleLeaveRoom(); };
    m_tableCtl = new PageTable(m_client, m_session, m_voice, this, std::move(tableHooks), this);
    // 7. The nine streams.
    subscribeToStreams();
    // 8. The public rooms poll.
    m_roomsTimer = new ClockTimer(this);
    m_roomsTimer->setInterval(kRoomsPollMs);
    connect(m_roomsTimer, &ClockTimer::timeout, this, &VendralPage::onRoomsTick);
    m_roomsTimer->start();
    // The first dependency step: once the page is in place.
    QTimer::singleShot(0, this, [this] { onFirstDependencies(); });
}

void VendralPage::subscribeToStreams()
{
    VendralClient& c = *m_client;
    m_subscriptions << c.accountDeletedStream().listen(this, [this] { onAccountDeleted(); });
    m_subscriptions << c.serverPointsStream().listen(this,
                                                     [this](const int& points) { onServerPoints(points); });
    m_subscriptions << c.serverPlayerInfoStream().listen(
        this, [this](const ServerPlayerInfo& info) { onServerPlayerInfo(info); });
    m_subscriptions << c.spectatorJoinedStream().listen(
        this, [this](const QString& name) { onSpectatorJoined(name); });
    m_subscriptions << c.gameFinishedStream().listen(
        this, [this](const RoomPtr& room) { presentGameResult(room); });
    m_subscriptions << c.friendOnlineStream().listen(
        this, [this](const FriendProfilePtr& f) { m_social->onFriendOnline(f); });
    m_subscriptions << c.friendInviteStream().listen(
        this, [this](const FriendInvitePtr& i) { m_social->onFriendInvite(i); });
    m_subscriptions << c.friendRequestStream().listen(
        this, [this](const FriendProfilePtr& f) { m_social->onFriendRequest(f); });
    m_subscriptions << c.noteReceivedStream().listen(
        this, [this](const NotePtr& n) { m_social->onNoteReceived(n); });
}

void VendralPage::onFirstDependencies()
{
    if (m_depsDone)
        return;
    m_depsDone = true;
    m_linksCtl->start();
    m_session->restoreSavedSignIn();
}

void VendralPage::release()
{
    if (m_released)
        return;
    m_released = true;
    m_session->release();
    m_onboarding->release();
    m_publicRooms->release();
    m_social->release();
    m_drawerContent->release();
    disconnect(m_client, &VendralClient::changed, this, &VendralPage::refresh);
    for (StreamSubscription& sub : m_subscriptions)
        sub.cancel();
    m_subscriptions.clear();
    if (m_toastTimer)
        m_toastTimer->stop();
    m_linksCtl->release();
    if (m_roomsTimer)
        m_roomsTimer->stop();
    m_voice->dispose();
    m_client->dispose();
    m_wake->setKeepAwake(false);
}

void VendralPage::onRoomsTick()
{
    if (roomsPollShouldFetch(m_session->signedIn(), m_client->room().get()))
        refreshPublicRooms();
}

void VendralPage::onApplicationPaused()
{
    if (m_paused)
        return;
    m_paused = true;
    // A minimised window keeps its sound: the "my turn" sound must reach a player who looked
    // away. The engine is shut only when the program ends.
}

void VendralPage::onApplicationResumed()
{
    if (!m_paused)
        return;
    m_paused = false;
    // The engine ran on while the window was minimised: start it only when it is found
    // stopped, since a forced start would cut what plays and load every effect again.
    VendralSoundController::instance().initialize();
    if (!m_client->myPlayerId() && m_session->user()) {
        m_session->connectSignedInUser();
    } else if (m_client->room()) {
        m_client->syncRoom();
    }
}

void VendralPage::setWakelock(bool on)
{
    // The wake service keeps the last request; it calls out only on a change.
    m_wake->setKeepAwake(on);
}

// Both questions are about the players of the room: they close with it, and a yes given
// for a room that was left is a no.
QCoro::Task<bool> VendralPage::handleIncomingVoiceRequest(VoiceRequestInfo info)
{
    QPointer<VendralPage> self(this);
    const RoomDialogs::Ticket ticket = m_roomDialogs->ticket();
    auto task = m_roomDialogs->open([&] { return showVoiceChatRequestDialog(this, info.name); });
    const bool accepted = co_await task;
    const bool yes = accepted && self && self->m_roomDialogs->stillCurrent(ticket);
    co_return yes;
}

void VendralPage::handleVoiceRejected(QStringList names)
{
    if (names.isEmpty())
        return;
    QTimer::singleShot(0, this, [this, names] {
        m_roomDialogs->open([&] { return showVoiceChatRejectedDialog(this, names); });
    });
}

void VendralPage::onAccountDeleted()
{
    AppSnackBarOptions options;
    options.icon = MaterialIcon::checkCircleOutline;
    AppSnackBar::show(this, tr4(PageTexts::accountDeleted), options);
    m_session->signOut();
}

void VendralPage::onServerPoints(int points)
{
    if (m_session->syncServerPoints(points))
        rebuild();
}

void VendralPage::onServerPlayerInfo(const ServerPlayerInfo& info)
{
    if (m_session->syncServerProfile(info))
        rebuild();
}

void VendralPage::onSpectatorJoined(const QString& name)
{
    if (!m_toastTimer) {
        m_toastTimer = new ClockTimer(this);
        m_toastTimer->setSingleShot(true);
        connect(m_toastTimer, &ClockTimer::timeout, this, [this] {
            m_spectatorNotice.reset();
            rebuild();
        });
    }
    m_toastTimer->stop();
    m_spectatorNotice = gatherSpectatorNotice(m_spectatorNotice, name, Clock::instance().nowMs());
    m_toastTimer->start(kToastMs);
    // A flood of notices is read in one turn of the event loop; the page is built once for
    // all of them.
    if (std::exchange(m_spectatorNoticeRebuildDue, true))
        return;
    QTimer::singleShot(0, this, [this] {
        m_spectatorNoticeRebuildDue = false;
        rebuild();
    });
}

void VendralPage::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape || event->key() == Qt::Key_Back) {
        handleBackRequest(event->key() == Qt::Key_Escape);
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}
