#pragma once

#include "app/page/page_onboarding.h"
#include "app/page_rules.h"
#include "models/friend_models.h"
#include "services/session/server_player_info.h"
#include "services/session/vendral_client_streams.h"
#include "services/voice/voice_controller.h"

#include <QCoroTask>
#include <QPointer>
#include <QUrl>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <utility>

class AnimatedChatBadge;
class AuthService;
class ChallengeSpectatorBanner;
class ChatButton;
class ClockTimer;
class DeepLinkJoiningOverlay;
class DeepLinkSource;
class DisplayWake;
class EndDrawer;
class PageChat;
class PageDrawer;
class PageHomeForm;
class PageLinks;
class PagePublicRooms;
class PageSession;
class PageSocial;
class PageTable;
class PlayerChoosingOverlay;
class QMetaObject;
class ReconnectingOverlay;
class RoomDialogs;
class SpectatorBanner;
class SpectatorJoinedToast;
class TurnFlow;
class VendralClient;
struct LocalizedText;

// What the page is given besides its onboarding flag; everything has a default, so the
// application passes only the flag and tests pass their stand-ins.
struct VendralPageOptions {
    bool showOnboarding = false;
    // The links source (DeepLinkSource::instance() when none).
    DeepLinkSource* links = nullptr;
    // The display-wake service (the page makes one over the session bus when none).
    DisplayWake* wake = nullptr;
    // The voice controller's reach (peer stack, STUN, clock).
    VoiceController::Options voice;
    // The web site whose /invite and /room links are read (Endpoints::websiteUrl when empty).
    QString websiteHost;
};

// The main page: owns the session client, the sign-in service and the voice controller,
// rebuilds its frame on every session change, and turns the user's actions into requests.
// Its work is split by concern over vendral_page_*.cpp and the controllers in app/page,
// which own their state.
class VendralPage : public QWidget {
    Q_OBJECT
public:
    explicit VendralPage(VendralPageOptions options = {}, QWidget* parent = nullptr);
    ~VendralPage() override;

    // --- What the page owns (read by tests and the page's other files) ------------
    VendralClient& client() { return *m_client; }
    AuthService& authService() { return *m_auth; }
    VoiceController& voice() { return *m_voice; }
    bool showOnboarding() const { return m_options.showOnboarding; }

    // --- Frame (vendral_page_frame.cpp) ------------------------------------------
    // A back request (Escape, the back key, the window's close button). Never closes the page
    // itself. From Escape it asks less (see escapeKeyAsks).
    void handleBackRequest(bool escapeKey = false);
    QCoro::Task<> handleLeaveRoom();
    QCoro::Task<bool> showExitDialog(const LocalizedText& title, const LocalizedText& message,
                                     const LocalizedText& confirm);
    QCoro::Task<> handleChallengeSpectators();
    bool isEndDrawerOpen() const;
    bool isChatVisible(const RoomState& room) const;
    void openEndDrawer();
    void closeEndDrawer();
    void onGameDrawerTabChanged(int index);
    // Layers of the frame, for tests and screenshots.
    QWidget* body() const { return m_body; }
    ChatButton* chatButton() const { return m_fab; }
    AnimatedChatBadge* chatBadge() const { return m_fabBadge; }
    EndDrawer* endDrawer() const { return m_drawer; }
    ReconnectingOverlay* reconnectingOverlay() const { return m_reconnecting; }
    PlayerChoosingOverlay* playerChoosingOverlay() const { return m_choosing; }
    DeepLinkJoiningOverlay* joiningOverlay() const { return m_joining; }
    SpectatorBanner* spectatorBanner() const { return m_spectatorBanner; }
    SpectatorJoinedToast* spectatorToast() const { return m_toast; }
    ChallengeSpectatorBanner* challengeBanner() const { return m_challenge; }
    // Set by the root view: what closing the application means (the window closes).
    void setCloseApplication(std::function<void()> close) { m_closeApplication = std::move(close); }

    // --- Session listener (vendral_page_refresh.cpp) ------------------------------
    void refresh();
    // The dialogs of the room the session is in, which close when the room changes.
    RoomDialogs& roomDialogs() { return *m_roomDialogs; }

    // --- Lifecycle (vendral_page_lifecycle.cpp) ------------------------------------
    void onApplicationPaused();
    void onApplicationResumed();
    bool paused() const { return m_paused; }
    void setWakelock(bool on);

    // --- Sign-in and the session it opens ---------------------------------------------
    PageSession& session() { return *m_session; }
    const PageSession& session() const { return *m_session; }

    // --- Links --------------------------------------------------------------------
    PageLinks& links() { return *m_linksCtl; }

    // --- Home form: the room-code field, the new room's choices, the room actions ----
    PageHomeForm& homeForm() { return *m_homeForm; }

    // --- Table wiring and the peeked card's dialog ----------------------------------
    PageTable& table() { return *m_tableCtl; }

    // --- Onboarding -----------------------------------------------------------------
    PageOnboarding& onboarding() { return *m_onboarding; }
    // The practice game; none until it exists (the onboarding then ends after the guide).
    void setPracticeGame(PageOnboarding::PracticeGame game)
    {
        m_onboarding->setPracticeGame(std::move(game));
    }

    // --- Chat reading state (the drawer's tab, what is seen) ------------------------
    PageChat& chat() { return *m_chat; }

    // --- Public rooms ----------------------------------------------------------------
    PagePublicRooms& publicRooms() { return *m_publicRooms; }
    // Fetches the list again (dropped while a fetch runs).
    void refreshPublicRooms();

    // --- Social screens and the end drawer's content ----------------------------------
    // The settings menu and what it opens, the rankings, notes and friends, their notices.
    PageSocial& social() { return *m_social; }

    // --- The turn flow's entries and the lobby's room switch ----------------------------
    void presentGameResult(const RoomPtr& room);
    void activateWithDialog(int portalIndex, const std::optional<QString>& targetPlayerId);
    void resolveEndOfTurnPrompt();
    void switchToPublicRoom(const QString& roomCode);

    // --- Turn flow (vendral_page_turn_flow.cpp) ------------------------------------
    // The prompts, the activation, the end-of-turn resolution, the effect popups, the
    // final-round notice and the result, under one busy guard; made on first use.
    TurnFlow& turnFlow();

signals:
    // After each rebuild of the frame (tests wait on it).
    void rebuilt();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    // Set-up and release (vendral_page_lifecycle.cpp)
    void setUp();
    void release();
    void subscribeToStreams();
    void onRoomsTick();
    void onFirstDependencies();
    QCoro::Task<bool> handleIncomingVoiceRequest(VoiceRequestInfo info);
    void handleVoiceRejected(QStringList names);
    void onSpectatorJoined(const QString& name);
    void onAccountDeleted();
    void onServerPoints(int points);
    void onServerPlayerInfo(const ServerPlayerInfo& info);

    // The refresh's steps, in order (vendral_page_refresh.cpp)
    void refreshRoomCodeField(const RoomPtr& room);
    void refreshDisplayWake(const RoomPtr& room);
    void refreshKeepAliveSound(const RoomPtr& room);
    void refreshLeftRoom(const RoomPtr& room);
    void refreshChat(const RoomPtr& room);
    void refreshOwnLobby(const RoomPtr& room);
    void refreshGameStart(const RoomPtr& room);
    void refreshVoice(const RoomPtr& room);
    void refreshRankingPoints(const PlayerPtr& me);
    void refreshTurnFlow();
    void refreshLastPhase(const RoomPtr& room);
    void refreshPopupQueue();
    void rebuild();

    // Frame (vendral_page_frame.cpp)
    void buildFrame();
    void updateFrame();
    void placeLayers();
    void onChatButtonPressed();
    void onEndDrawerChanged(bool open);
    // Asks `question` and, on yes, sends what its yes sends; true on yes.
    QCoro::Task<bool> askAndLeave(LeaveQuestion question);

public:
    // --- Public rooms sections (vendral_page_public_rooms.cpp) -----------------------------
    // The lobby's public rooms list (excluding the own room, joinable rooms only).
    QWidget* lobbyPublicRoomsSection(const QString& ownRoomCode);
    // The home screen's public rooms section, and entering a listed room.
    void updateHomePublicRooms();
    // The public rooms' size factor: the page body's (1.35 on large windows); a resize
    // hands the new one to the sections shown.
    double publicRoomsScale() const;
    void rescalePublicRooms();
    QCoro::Task<> joinPublicRoom(QString roomCode);
    QCoro::Task<> askSwitchToPublicRoom(QString roomCode);
    // Whether a request can reach the server now (a socket that is connected).
    bool sessionConnected() const;

private:
    VendralPageOptions m_options;
    VendralClient* m_client = nullptr;
    AuthService* m_auth = nullptr;
    VoiceController* m_voice = nullptr;
    DisplayWake* m_wake = nullptr;
    PageLinks* m_linksCtl = nullptr;
    PageSession* m_session = nullptr;
    PageOnboarding* m_onboarding = nullptr;
    PagePublicRooms* m_publicRooms = nullptr;
    PageChat* m_chat = nullptr;
    PageSocial* m_social = nullptr;
    PageDrawer* m_drawerContent = nullptr;
    PageHomeForm* m_homeForm = nullptr;
    PageTable* m_tableCtl = nullptr;
    QList<StreamSubscription> m_subscriptions;
    ClockTimer* m_roomsTimer = nullptr;
    ClockTimer* m_toastTimer = nullptr;
    std::function<void()> m_closeApplication;
    bool m_paused = false;
    bool m_released = false;
    // The first dependency step ran.
    bool m_depsDone = false;
    // The phase of the previous refresh's room; none outside rooms.
    std::optional<QString> m_lastPhase;
    // The room code and my player id the voice chat was last given; none outside rooms.
    std::optional<std::pair<QString, std::optional<QString>>> m_voiceRoom;
    // The spectator who just joined, while the toast shows the name.
    std::optional<SpectatorNotice> m_spectatorNotice;
    // A rebuild for the notice is due at the next turn of the event loop.
    bool m_spectatorNoticeRebuildDue = false;

    // Frame layers, bottom to top
    QWidget* m_scaffold = nullptr;
    QWidget* m_body = nullptr;
    QWidget* m_home = nullptr;
    QWidget* m_table = nullptr;
    ChatButton* m_fab = nullptr;
    AnimatedChatBadge* m_fabBadge = nullptr; // wraps m_fab
    EndDrawer* m_drawer = nullptr;
    ReconnectingOverlay* m_reconnecting = nullptr;
    PlayerChoosingOverlay* m_choosing = nullptr;
    DeepLinkJoiningOverlay* m_joining = nullptr;
    SpectatorBanner* m_spectatorBanner = nullptr;
    SpectatorJoinedToast* m_toast = nullptr;
    ChallengeSpectatorBanner* m_challenge = nullptr;

    // Turn flow (vendral_page_turn_flow.cpp)
    TurnFlow* m_turnFlow = nullptr;
    RoomDialogs* m_roomDialogs = nullptr;
    // What the page asks of the flow; nothing is open before the flow exists.
    bool turnFlowHidesEndOfTurnCard() const;
    bool turnFlowResultShown() const;
    // The flow's flags that the frame shows, as last shown: a change of anything else needs
    // no new frame.
    std::pair<bool, bool> m_turnFlowFlagsShown{false, false};
};
