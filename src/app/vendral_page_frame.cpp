// The frame around what the user does: the body (home screen or game table), the chat
// button and the end drawer, the room overlays above them, back requests and leaving.
#include "app/turn_flow/room_dialogs.h"
#include "app/vendral_page.h"
#include "widgets/kit/palette.h"

#include "app/page/page_chat.h"
#include "app/page/page_drawer.h"
#include "app/page/page_home_form.h"
#include "app/page/page_links.h"
#include "app/page/page_table.h"
#include "app/vendral_page_texts.h"
#include "services/session/vendral_client.h"
#include "widgets/dialogs/game_result_dialog.h"
#include "widgets/frame/challenge_banner.h"
#include "widgets/frame/chat_button.h"
#include "widgets/frame/deep_link_joining_overlay.h"
#include "widgets/frame/reconnecting_overlay.h"
#include "widgets/frame/room_overlays.h"
#include "widgets/frame/spectator_banner.h"
#include "widgets/frame/spectator_toast.h"
#include "widgets/home/home_screen.h"
#include "widgets/kit/end_drawer.h"
#include "widgets/kit/modal_route_stack.h"
#include "widgets/kit/stacking.h"
#include "widgets/social/animated_chat_badge.h"
#include "widgets/social/confirm_dialog.h"
#include "widgets/table/game_panel.h"
#include "widgets/table/table_lifecycle_rules.h"

#include <QPointer>
#include <QResizeEvent>
#include <QTimer>

namespace {
constexpr QRgb kExitConfirmColour = Palette::brown;
} // namespace

// Builds every layer once and leaves all overlays hidden; updateFrame later chooses the body and
// what shows. The body, chat badge and drawer are children of the scaffold. The overlays are
// children of the page, so placeLayers can size them to the whole page and raise them above the
// scaffold.
void VendralPage::buildFrame()
{
    m_scaffold = new QWidget(this);
    m_scaffold->setObjectName(QStringLiteral("pageScaffold"));
    // Auto-fill with the Window colour makes the scaffold paint its own background behind
    // whichever body it holds.
    m_scaffold->setAutoFillBackground(true);
    QPalette palette = m_scaffold->palette();
    palette.setColor(QPalette::Window, QColor::fromRgba(Palette::scaffold));
    m_scaffold->setPalette(palette);

    // The home screen is built once and kept. m_body starts as home, so updateFrame always has a
    // current body to hide when it switches.
    m_home = m_homeForm->build();
    m_home->setParent(m_scaffold);
    m_body = m_home;

    // The button is created without a parent and handed to the badge. placeLayers positions the
    // badge, not the button.
    m_fab = new ChatButton;
    connect(m_fab, &QAbstractButton::clicked, this, &VendralPage::onChatButtonPressed);
    m_fabBadge = new AnimatedChatBadge(m_fab, m_scaffold);
    m_fabBadge->hide();
    m_drawer = new EndDrawer(m_scaffold);
    // The drawer asks for its content when it needs it. Outside a room the builder gives nullptr;
    // inside, the content is built from the room as it is at that moment.
    m_drawer->setContentBuilder([this]() -> QWidget* {
        const RoomPtr room = m_client->room();
        return room ? m_drawerContent->buildContent(room) : nullptr;
    });
    // Each open or close goes through onEndDrawerChanged, which may mark the chat seen and then
    // rebuilds the page.
    connect(m_drawer, &EndDrawer::openChanged, this, &VendralPage::onEndDrawerChanged);

    // The zero and empty texts are placeholders only. updateFrame sets the real count or text
    // before any of these overlays is shown.
    m_reconnecting = new ReconnectingOverlay(0, this);
    m_reconnecting->hide();
    m_choosing = new PlayerChoosingOverlay(QString(), this);
    m_choosing->hide();
    m_joining = new DeepLinkJoiningOverlay(QString(), this);
    m_joining->hide();
    // The banner's leave action runs the same leave flow as the table's leave hook. The returned
    // task is not awaited.
    m_spectatorBanner = new SpectatorBanner([this] { handleLeaveRoom(); }, false, this);
    m_spectatorBanner->hide();
    m_toast = new SpectatorJoinedToast(QString(), this);
    m_toast->hide();
    // Challenging spectators first asks for confirmation through handleChallengeSpectators.
    m_challenge = new ChallengeSpectatorBanner([this] { handleChallengeSpectators(); }, this);
    m_challenge->hide();
}

void VendralPage::rebuild()
{
    // After release nothing is updated, so released controllers and the disposed client are never
    // touched again. Listeners of rebuilt see the frame already updated.
    if (m_released)
        return;
    updateFrame();
    emit rebuilt();
}

void VendralPage::updateFrame()
{
    // The room is read once, so every layer in this pass is decided from the same snapshot.
    const RoomPtr room = m_client->room();

    // 1. The body: the game table while in a room, else the home screen. A table belongs to
    // one room: entering another (a link, a friend's room) starts a table with no history,
    // or the new room would be played as a change of the old one.
    if (m_table && (!room || !tableStaysForRoom(static_cast<GamePanel*>(m_table)->config().room, *room))) {
        // Out of the page at once, so that nothing looking for the table finds the old one.
        m_table->hide();
        // setParent(nullptr) takes the table out of the widget tree at once. deleteLater waits for
        // the event loop, so code still holding the pointer in this call stack does not crash.
        // Setting m_table to null makes the next line build a fresh one.
        m_table->setParent(nullptr);
        m_table->deleteLater();
        m_table = nullptr;
    }
    // In a room with no kept table, a new table is built and kept. In a room whose table
    // tableStaysForRoom accepts, that table is reused. With no room, the body is the home screen.
    QWidget* wanted = room ? (m_table ? m_table : (m_table = m_tableCtl->build())) : m_home;
    // A newly built table is not yet under the scaffold. Reparenting hides a widget in Qt, which
    // is why show() is called below.
    if (wanted->parentWidget() != m_scaffold)
        wanted->setParent(m_scaffold);
    // The body stays under the chat button, and the button under the drawer.
    lowerUnderSiblings(wanted);
    // The old body is hidden only on a switch. The new one is shown after it has been updated, so
    // it appears with current content.
    if (m_body != wanted) {
        m_body->hide();
        m_body = wanted;
    }
    if (room) {
        // The table is updated with the same room snapshot that chose it.
        m_tableCtl->update(static_cast<GamePanel*>(m_table), room);
    } else {
        m_homeForm->update();
        // The home form and public rooms are refreshed only while home is the body.
        updateHomePublicRooms();
    }
    m_body->show();

    // The chat button and the end drawer, only in a room.
    if (room) {
        // The unread count is asked together with whether the chat is on screen right now.
        const bool visible = isChatVisible(*room);
        m_fab->setLobby(room->inLobby());
        // The badge comes with the room: the lines a room brings when it is entered are its
        // first count, not a rise.
        const int unread = m_chat->unread(*room, visible);
        // A hidden badge means the room was just entered, so the count is set without animation. A
        // visible badge animates the change. Outside a room the badge rests at 0, so the next room
        // starts fresh.
        if (m_fabBadge->isHidden())
            m_fabBadge->setCountAtRest(unread);
        else
            m_fabBadge->setCount(unread);
        m_fabBadge->show();
        // The badge sits under the drawer, so an open drawer covers the chat button.
        stackRightUnder(m_fabBadge, m_drawer);
        // Only a drawer on screen is refreshed here. A closed one builds its content through the
        // builder when it opens.
        if (m_drawer->isShown())
            m_drawerContent->updateContent(room);
    } else {
        m_fabBadge->hide();
        m_fabBadge->setCountAtRest(0);
        // Without a room the content builder gives nothing, so an open drawer is closed when the
        // room goes.
        if (m_drawer->isOpen())
            m_drawer->close();
    }

    // 2. Reconnecting veil, over the scaffold only.
    m_reconnecting->setVisible(m_client->isReconnecting());
    // The seconds are set only while reconnecting; a hidden veil keeps its last value.
    if (m_client->isReconnecting())
        m_reconnecting->setSecondsLeft(m_client->reconnectSecondsLeft());

    // 3. Another player decides.
    const std::optional<QString> choosing =
        room ? playerChoosingMessage(*room, m_client->myPlayerId()) : std::optional<QString>();
    // With no room the optional is empty and the overlay hides. Otherwise the message is set
    // before the overlay is shown.
    if (choosing)
        m_choosing->setMessage(*choosing);
    m_choosing->setVisible(choosing.has_value());

    // 4. Joining from a link.
    const bool joining = m_linksCtl->joining() && !room;
    // The joining overlay shows only while a link join is running and no room has arrived yet.
    // Once the room comes, it hides.
    if (joining)
        m_joining->setRoomCode(m_linksCtl->joiningCode());
    m_joining->setVisible(joining);

    // 5. Spectator banner.
    const bool banner = room && showSpectatorBanner(*room);
    // The abandoned state is set only when the banner will be visible.
    if (banner)
        m_spectatorBanner->setAbandoned(spectatorRoomAbandoned(*room));
    m_spectatorBanner->setVisible(banner);

    // 6. Spectator-joined toast.
    if (m_spectatorNotice)
        m_toast->setNotice(m_spectatorNotice->name, m_spectatorNotice->count);
    // The toast follows m_spectatorNotice, which the toast timer clears and then rebuilds.
    m_toast->setVisible(m_spectatorNotice.has_value());

    // 7. The host's challenge banner.
    m_challenge->setVisible(room && showChallengeBanner(*room));

    // Geometry and stacking are redone on each update, because the chat button's reserved area
    // depends on the badge being visible.
    placeLayers();
}

void VendralPage::placeLayers()
{
    const QRect area = rect();
    m_scaffold->setGeometry(area);
    m_body->setGeometry(m_scaffold->rect());
    // The chat button's rectangle comes from the page size and the badge's size hint.
    const QRect fab = chatButtonGeometry(area.size(), m_fabBadge->sizeHint());
    m_fabBadge->setGeometry(fab);
    // In the lobby the button floats over the catalogue: its lists keep room at their end.
    const QRect covered = m_fabBadge->isVisible() && m_fab->lobby() ? fab : QRect();
    keepListsClearOfChatButton(m_body, covered);
    // The reserve is applied again after the event loop turns, so lists laid out after this call
    // also keep it. The lambda reads m_body at that later time.
    QTimer::singleShot(0, this, [this, covered] { keepListsClearOfChatButton(m_body, covered); });
    m_reconnecting->setGeometry(area);
    m_choosing->setGeometry(area);
    m_joining->setGeometry(area);
    // Safe-area insets come from the modal route stack when one is found; otherwise all margins
    // are zero.
    const QMargins safe =
        ModalRouteStack::of(this) ? ModalRouteStack::of(this)->safeAreaInsets() : QMargins();
    m_spectatorBanner->setGeometry(
        spectatorBannerGeometry(area, safe, m_spectatorBanner->sizeHint(), SpectatorBanner::kShadowMargin));
    m_toast->setGeometry(
        spectatorToastGeometry(area, safe, m_toast->sizeHint(), SpectatorJoinedToast::kShadowMargin));
    m_challenge->setGeometry(challengeBannerGeometry(area, safe, m_challenge->sizeHint(),
                                                     ChallengeSpectatorBanner::kShadowMargin));
    // Stacking order: scaffold, veil, choosing, joining, banner, toast, challenge.
    raiseInOrder({m_reconnecting, m_choosing, m_joining, m_spectatorBanner, m_toast, m_challenge});
}

void VendralPage::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // A resize only moves layers and rescales public rooms; visibility stays as the last
    // updateFrame left it.
    placeLayers();
    rescalePublicRooms();
}

void VendralPage::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // The whole frame is brought up to date each time the page is shown.
    updateFrame();
}

bool VendralPage::isEndDrawerOpen() const
{
    // Returns false before buildFrame has created the drawer.
    return m_drawer && m_drawer->isOpen();
}

bool VendralPage::isChatVisible(const RoomState& room) const
{
    return chatVisible(isEndDrawerOpen(), room.phase, m_chat->drawerTab());
}

void VendralPage::openEndDrawer()
{
    // Outside a room the request does nothing.
    if (m_client->room())
        m_drawer->open();
}

void VendralPage::closeEndDrawer()
{
    m_drawer->close();
}

void VendralPage::onChatButtonPressed()
{
    const RoomPtr room = m_client->room();
    if (!room)
        return;
    // In a game, not the lobby, with unread lines (say 3), the drawer is switched to tab 0 and
    // refreshed first, so it opens on the tab that onGameDrawerTabChanged treats as chat. In the
    // lobby the tab is left as it was.
    const int unread = m_chat->unread(*room, isChatVisible(*room));
    if (!room->inLobby() && unread > 0) {
        m_chat->setDrawerTab(0);
        m_drawerContent->updateContent(room);
    }
    openEndDrawer();
}

void VendralPage::onEndDrawerChanged(bool open)
{
    const RoomPtr room = m_client->room();
    // The chat is marked seen only when the drawer opens onto a visible chat. The rebuild runs
    // either way, so the badge follows.
    if (open && room && isChatVisible(*room))
        m_chat->markSeen();
    rebuild();
}

void VendralPage::onGameDrawerTabChanged(int index)
{
    m_chat->setDrawerTab(index);
    const RoomPtr room = m_client->room();
    // Switching to tab 0 inside an open drawer in a room marks the chat seen.
    if (index == 0 && isEndDrawerOpen() && room)
        m_chat->markSeen();
    rebuild();
}

void VendralPage::handleBackRequest(bool escapeKey)
{
    const RoomPtr room = m_client->room();
    const LeaveQuestion question =
        backRequestQuestion(isEndDrawerOpen(), room.get(), m_client->myPlayerId(), turnFlowResultShown());
    // An open drawer makes Back only close it, with no dialog.
    if (question == LeaveQuestion::CloseDrawer) {
        closeEndDrawer();
        return;
    }
    // Escape leaves out the questions escapeKeyAsks rejects; the Back key always goes on.
    if (escapeKey && !escapeKeyAsks(question))
        return;
    askAndLeave(question);
}

QCoro::Task<> VendralPage::handleLeaveRoom()
{
    const RoomPtr room = m_client->room();
    // Unlike a back request, this question ignores the drawer.
    const LeaveQuestion question =
        leaveRoomQuestion(room.get(), m_client->myPlayerId(), turnFlowResultShown());
    co_await askAndLeave(question);
}

QCoro::Task<bool> VendralPage::askAndLeave(LeaveQuestion question)
{
    using namespace PageTexts;
    const LocalizedText* title = nullptr;
    const LocalizedText* message = nullptr;
    const LocalizedText* confirm = &leaveConfirm;
    // None and CloseDrawer end without a dialog and give false. confirm keeps leaveConfirm unless
    // the exit question replaces it.
    switch (question) {
    case LeaveQuestion::None:
    case LeaveQuestion::CloseDrawer:
        co_return false;
    case LeaveQuestion::ExitApp:
        title = &exitTitle;
        message = &exitMessage;
        confirm = &exitConfirm;
        break;
    case LeaveQuestion::LeaveLobby:
        title = &leaveLobbyTitle;
        message = &leaveLobbyMessage;
        break;
    case LeaveQuestion::StopWatching:
        title = &stopWatchingTitle;
        message = &stopWatchingMessage;
        break;
    case LeaveQuestion::EndGameHost:
        title = &endGameTitle;
        message = &hostEndMessage;
        break;
    case LeaveQuestion::EndGameFinished:
        title = &endGameTitle;
        message = &finishedMessage;
        break;
    case LeaveQuestion::LeaveRunning:
        title = &leaveGameTitle;
        message = &leaveRunningMessage;
        break;
    }
    QPointer<VendralPage> self(this);
    QPointer<VendralClient> client(m_client);
    const bool confirmed = co_await showExitDialog(*title, *message, *confirm);
    // The page may be destroyed while the dialog is open, so members are reached only through
    // self.
    if (!confirmed || !self)
        co_return false;
    // The confirmed action is sent for the room as it was when the question opened.
    switch (actionOnConfirm(question)) {
    case LeaveAction::CloseApp:
        // An empty close callback makes a confirmed exit do nothing.
        if (self->m_closeApplication)
            self->m_closeApplication();
        break;
    case LeaveAction::LeaveRoom:
        // The client is guarded by its own pointer. The result is still true when it is gone or
        // the action is Nothing.
        if (client)
            client->leaveRoom();
        break;
    case LeaveAction::ReturnToLobby:
        if (client)
            client->returnToLobby();
        break;
    case LeaveAction::Nothing:
        break;
    }
    co_return true;
}

QCoro::Task<bool> VendralPage::showExitDialog(const LocalizedText& title, const LocalizedText& message,
                                              const LocalizedText& confirm)
{
    ConfirmDialog::Props props;
    props.title = tr4(title);
    props.message = tr4(message);
    // The cancel label carries its four language forms inline.
    props.cancelLabel = tr4(QStringLiteral("취소"), QStringLiteral("Cancel"), QStringLiteral("キャンセル"),
                            QStringLiteral("取消"));
    props.confirmLabel = tr4(confirm);
    props.destructive = false;
    props.confirmColor = QColor::fromRgba(kExitConfirmColour);
    props.titleWeight = 700;
    // Leaving the application is no question about the room.
    if (&title == &PageTexts::exitTitle) {
        const bool answer = co_await showConfirmDialog(this, props);
        co_return answer;
    }
    // A question about the room closes with it, and a yes given for a room that was left
    // is a no.
    QPointer<VendralPage> self(this);
    // The ticket is taken before the dialog opens. Checking stillCurrent after the await turns a
    // yes for a room that has since changed into false.
    const RoomDialogs::Ticket ticket = m_roomDialogs->ticket();
    auto task = m_roomDialogs->open([&] { return showConfirmDialog(this, props); });
    const bool answer = co_await task;
    const bool yes = answer && self && self->m_roomDialogs->stillCurrent(ticket);
    co_return yes;
}

QCoro::Task<> VendralPage::handleChallengeSpectators()
{
    QPointer<VendralPage> self(this);
    const bool confirmed = co_await showExitDialog(PageTexts::challengeTitle, PageTexts::challengeMessage,
                                                   PageTexts::challengeConfirm);
    // Spectators are challenged only if the page still exists and is visible after the dialog.
    if (confirmed && self && self->isVisible())
        self->m_client->challengeSpectators();
}
