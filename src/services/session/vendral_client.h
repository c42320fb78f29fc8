#pragma once

#include "logic/room_log_difference.h"
#include "models/friend_models.h"
#include "models/game_models.h"
#include "services/session/game_end_watch.h"
#include "services/session/server_player_info.h"
#include "services/session/vendral_client_streams.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringView>

#include <QCoroTask>

#include <any>
#include <functional>
#include <memory>
#include <optional>

class Clock;
class ClockTimer;
class EventSocket;
class JsonObjectText;
struct ConnectAttempt;
struct EventSocketOptions;

// The one session with the game server: the event socket, the current room as
// the server last described it, the local player's id, a status line and an
// error line, the social and ranking lists, and eleven broadcast streams.
//
// A change notifier: every change of what it shows ends in one `changed()`,
// emitted synchronously at the end of the change (except: `fetchRankings`
// notifies right after it returns, the reconnection countdown only when its
// seconds change, and a received room state when it is applied from the queue).
// Stream events are delivered later, through the event loop.
//
// Requests are fire-and-forget: without a socket they are dropped (their local
// effects stay); while the socket reconnects it holds them and sends them in
// order afterwards.
class VendralClient : public QObject {
    Q_OBJECT
public:
    // Waits go through `Clock::instance()` as it is at construction.
    explicit VendralClient(QObject* parent = nullptr);
    VendralClient(Clock& clock, QObject* parent = nullptr);
    ~VendralClient() override;

    // --- What the rest of the application reads -------------------------------
    EventSocket* socket() const { return m_socket; }
    const RoomPtr& room() const { return m_room; }
    // The log entries the current room brought over the room applied before it, found once
    // as it was applied; none before the first room.
    const RoomLogDifferencePtr& logDifference() const { return m_logDifference; }
    // The current room was applied in place of states skipped because the queue was behind
    // (the cap, or a state that came while behind): what it differs by spans several states.
    bool roomJumpedTo() const { return m_roomJumpedTo; }
    const std::optional<QString>& myPlayerId() const { return m_myPlayerId; }
    const std::optional<QString>& errorMessage() const { return m_errorMessage; }
    // How many refusals ("game:error") the server has sent on this client: a listener that
    // remembers what it sent can tell the server's no from a room that did not change.
    quint64 refusalCount() const { return m_refusalCount; }
    // Requests are numbered from 1 as they are made (also one dropped for want of a
    // socket); the voice signalling that the server only passes on to a peer is not.
    quint64 requestCount() const { return m_requestCount; }
    // The number of the request the latest refusal answers (0 when none was made before
    // it): the last one made before the refusal came. The server answers a request as it
    // reads it, so a refusal answers the request just sent unless another followed it
    // before the answer arrived.
    quint64 refusedRequest() const { return m_refusedRequest; }
    const std::optional<QString>& infoMessage() const { return m_infoMessage; }
    bool isConnecting() const { return m_isConnecting; }
    bool isReconnecting() const { return m_isReconnecting; }
    int reconnectSecondsLeft() const { return m_reconnectSecondsLeft; }
    const CharacterPtr& peekedCharacter() const { return m_peekedCharacter; }
    // A peek was asked for and not yet answered; it ends with the room (left, closed,
    // replaced, given up) and with the connection that carried it.
    bool peekPending() const { return m_peekPending; }
    const QList<RankingEntryPtr>& rankings() const { return m_rankings; }
    const QList<RankingEntryPtr>& winRateRankings() const { return m_winRateRankings; }
    const QString& reconnectToken() const { return m_reconnectToken; }
    // The end of the grace on the clock's time line (Clock::nowMs), none while idle.
    std::optional<qint64> reconnectDeadline() const { return m_reconnectDeadline; }
    const QList<FriendProfilePtr>& friends() const { return m_friends; }
    const QList<FriendProfilePtr>& incomingRequests() const { return m_incomingRequests; }
    const QList<FriendProfilePtr>& outgoingRequests() const { return m_outgoingRequests; }
    const QList<NotePtr>& notes() const { return m_notes; }
    const QList<SentNotePtr>& sentNotes() const { return m_sentNotes; }
    int unreadCount() const { return m_unreadCount; }
    std::optional<int> expectedBotCount() const { return m_expectedBotCount; }
    // Room states received and not yet applied (one the socket holds unread included).
    int queuedRoomCount() const;
    bool processingQueue() const { return m_processingQueue; }
    const QString& locale() const { return m_locale; }

    // --- Streams (asynchronous, broadcast; done after dispose) ---------------
    BroadcastStream<QJsonObject>& signalingStream() { return m_signaling; }
    BroadcastStream<QJsonObject>& activationPearlsStream() { return m_activationPearls; }
    BroadcastStream<void>& accountDeletedStream() { return m_accountDeleted; }
    BroadcastStream<int>& serverPointsStream() { return m_serverPoints; }
    BroadcastStream<QString>& spectatorJoinedStream() { return m_spectatorJoined; }
    BroadcastStream<ServerPlayerInfo>& serverPlayerInfoStream() { return m_serverPlayerInfo; }
    BroadcastStream<FriendProfilePtr>& friendOnlineStream() { return m_friendOnline; }
    BroadcastStream<FriendInvitePtr>& friendInviteStream() { return m_friendInvite; }
    BroadcastStream<FriendProfilePtr>& friendRequestStream() { return m_friendRequest; }
    BroadcastStream<NotePtr>& noteReceivedStream() { return m_noteReceived; }
    BroadcastStream<RoomPtr>& gameFinishedStream() { return m_gameFinished; }

    // --- Connection and lifecycle ---------------------------------------------
    // Opens the session; never fails: the outcome is told by the status and
    // error lines and `myPlayerId`. On a live session with a player id it only
    // sends the (new) name and asks for the friend list.
    QCoro::Task<> connect(const QString& locale, const QString& name,
                          const std::optional<QString>& userId = std::nullopt,
                          const std::optional<QString>& photoUrl = std::nullopt,
                          const std::optional<QString>& email = std::nullopt);
    // The game server's address from the configured service address.
    static QString normalizeServerUrl();
    // The same rule on a given address (what normalizeServerUrl applies).
    static QString normalizeServerUrl(const QString& configured);
    void setLocalError(const std::optional<QString>& text);
    void clearLocalError();
    // Ends the session on sign-out; the next connect opens a new socket.
    void disconnect();
    // Stops every timer, closes the socket and every stream, drops listeners.
    void dispose();

    // The text of one of the client's own message keys in the session language.
    QString text(const QString& key) const;

    // --- Rooms and lobby --------------------------------------------------------
    void syncRoom();
    void joinRoom(const QString& roomCode);
    void createRoom(bool isPublic, int maxPlayers);
    void leaveRoom();
    void returnToLobby();
    void challengeSpectators();
    void kickPlayer(const QString& playerId);
    void addBot(const QString& difficulty);
    void setRoomSpeed(double speedFactor);
    void startGame();
    void rollDice();
    void toggleReady(std::optional<bool> ready = std::nullopt);

    // --- Turn actions -----------------------------------------------------------
    void takePearl(int index);
    void takePearlFromDeck();
    void refreshPearls();
    void takeCharacter(int index);
    void takeCharacterFromDeck();
    // `adjustments` maps a pearl id to its step (+1 or -1).
    void activateCharacter(int portalIndex, const QMap<int, int>& adjustments = {},
                           const QList<int>& cardIds = {},
                           const std::optional<QJsonObject>& redTarget = std::nullopt,
                           const std::optional<QString>& targetPlayerId = std::nullopt);
    void passAction();
    void endTurn();
    void discardHand(const QList<int>& cardIds);

    // --- Abilities --------------------------------------------------------------
    void redrawHand(const QList<int>& cardIds);
    void confirmRedrawAll(bool confirm);
    void peekCharacter();
    void clearPeekedCharacter(int cardId);
    void swapPortal(int portalIndex, int displayIndex);
    void selectPortalOpponent(const QString& playerId, std::optional<int> index = std::nullopt,
                              const std::optional<QString>& source = std::nullopt);
    void setMindWitchPeekTarget(const std::optional<QString>& playerId);
    void clearMindWitchPeekTarget();

    // --- Chat and voice ---------------------------------------------------------
    void sendChat(const QString& text);
    void sendSignaling(const QString& targetId, const QJsonObject& data);

    // --- Friends, notes, rankings, account -------------------------------------
    void fetchFriendList();
    void requestFriend(const QString& targetUserId);
    void acceptFriend(const QString& fromUserId);
    void rejectFriend(const QString& fromUserId);
    void cancelFriend(const QString& targetUserId);
    void removeFriend(const QString& friendUserId);
    void inviteFriend(const QString& friendUserId);
    void fetchNotes();
    void sendNote(const QString& toUserId, const QString& body);
    void deleteNote(int noteId);
    void markNoteRead(int noteId);
    void markAllNotesRead();
    void fetchRankings();
    void fetchMyPoints();
    void updateProfile(const QString& name, const std::optional<QString>& photoUrl);
    void deleteAccount();

    // The local user's relation to another user, from the last friend list.
    FriendRelation friendRelationFor(const std::optional<QString>& userId) const;

signals:
    // The change notification.
    void changed();

private:
    // Connection (vendral_client_connection.cpp)
    void notify();
    void teardownSocket();
    void abandonConnectWait();
    void registerHandlers(EventSocket* socket);
    void onConnect(EventSocket* socket);
    void onConnectError(EventSocket* socket, const QJsonValue& payload);
    void onError(EventSocket* socket, const QJsonValue& payload);
    void onDisconnect();
    void onReconnectAttempt();
    void onReconnect(EventSocket* socket);
    void onReconnectError();
    // A few connections in a row were closed by the client soon after they opened, each for
    // a message past its limit, with no room come: the server keeps sending what the client
    // cannot take. Stops as a failed connection.
    void giveUpBarrenConnections();
    bool infoIs(const QString& key) const;

    // Requests (vendral_client_requests.cpp)
    void send(const QString& event);
    // The payload's keys go out in the order they were added.
    void send(const QString& event, const JsonObjectText& payload);
    void addBotWatchdog(int playerCount, int botCount);

    // Pushed events (vendral_client_events.cpp)
    void handleEvent(const QString& name, const QJsonArray& args);
    void dispatchEvent(const QString& name, const QJsonValue& payload);
    void applyFriendList(const QJsonObject& map);
    void applyNoteList(const QJsonObject& map);

    // Queue and grace (vendral_client_queue.cpp)
    void handleRoomUpdate(const QJsonObject& payload);
    // The player id a room is read with (the socket's own once it has one).
    std::optional<QString> roomReaderPlayerId() const;
    // A large room state read on the socket's worker (vendral_client_events.cpp).
    void handleRoomRead(const QJsonArray& args, const std::any& read);
    void queueRoomState(RoomPtr next);
    QCoro::Task<> processQueue();
    // Ends early at the backlog, and with `endForNewer` also when a state came while behind.
    QCoro::Task<> waitForAnimationOrBacklog(qint64 durationMs, bool endForNewer = false);
    // Leaves only the newest waiting state; tells the end of a game a skipped one reached.
    void skipToNewestState();
    // Whether a room state read together with a later one may go unread: the queue would
    // skip it anyway (given the JSON list of each "room:update").
    bool roomUpdateSuperseded(QStringView earlier, QStringView later) const;
    // Whether the newest room state read may wait unread until the queue looks at it.
    bool roomUpdateMayWait(QStringView list) const;
    // The same on what the two rules read of a state, read once per state: whether its phase
    // is plainly written and not a game's end (kPlainPhaseNotFinished), and also not its lobby
    // (kPlainPhaseInPlay).
    static constexpr int kPlainPhaseNotFinished = 1;
    static constexpr int kPlainPhaseInPlay = 2;
    static int roomUpdatePhaseFact(QStringView list);
    bool roomUpdateSuperseded(int earlierPhase, int laterPhase) const;
    bool roomUpdateMayWait(int phase) const;
    // The socket holds a room state back unread; and what it takes to read it now.
    bool roomStateHeld() const;
    void readHeldRoomState();
    void handleRoomClosed();
    // The room and everything that follows it go: its queue, its grace, its room speed.
    void dropRoom();
    void startReconnectCountdown();
    bool updateReconnectSeconds();
    void stopReconnectCountdown();
    void expireReconnectGrace();
    static int pacingDelayMs(const RoomPtr& prev, const RoomPtr& next, bool backlog);
    static int pacingDelayMs(const RoomPtr& prev, const RoomPtr& next, const GameLog& fresh, bool backlog);
    friend class VendralClientTestAccess;
    // Lets a test shorten the socket's own reconnection delays and attempts.
    static inline std::function<void(EventSocketOptions&)> s_optionsHookForTesting;

    Clock* m_clock;

    // Fields in the order the session keeps them.
    EventSocket* m_socket = nullptr;
    // The wait of the connect that opened m_socket, ended when that socket is torn down.
    std::shared_ptr<ConnectAttempt> m_connectAttempt;
    RoomPtr m_room;
    RoomLogDifferencePtr m_logDifference;
    std::optional<QString> m_myPlayerId;
    std::optional<QString> m_errorMessage;
    std::optional<QString> m_infoMessage;
    bool m_isConnecting = false;
    bool m_isReconnecting = false;
    // When the open connection connected (none while none is open), whether a room state
    // came over it, and how many connections in a row closed soon with none.
    std::optional<qint64> m_connectedAtMs;
    bool m_roomSinceConnect = false;
    int m_barrenConnections = 0;
    int m_reconnectSecondsLeft = 60;
    CharacterPtr m_peekedCharacter;
    bool m_peekPending = false;
    quint64 m_refusalCount = 0;
    quint64 m_requestCount = 0;
    quint64 m_refusedRequest = 0;
    QList<RankingEntryPtr> m_rankings;
    QList<RankingEntryPtr> m_winRateRankings;
    QString m_reconnectToken;
    ClockTimer* m_reconnectTimer = nullptr;
    std::optional<qint64> m_reconnectDeadline;
    BroadcastStream<QJsonObject> m_signaling{this};
    BroadcastStream<QJsonObject> m_activationPearls{this};
    BroadcastStream<void> m_accountDeleted{this};
    BroadcastStream<int> m_serverPoints{this};
    BroadcastStream<QString> m_spectatorJoined{this};
    BroadcastStream<ServerPlayerInfo> m_serverPlayerInfo{this};
    BroadcastStream<FriendProfilePtr> m_friendOnline{this};
    BroadcastStream<FriendInvitePtr> m_friendInvite{this};
    BroadcastStream<FriendProfilePtr> m_friendRequest{this};
    BroadcastStream<NotePtr> m_noteReceived{this};
    BroadcastStream<RoomPtr> m_gameFinished{this};
    QList<FriendProfilePtr> m_friends;
    QList<FriendProfilePtr> m_incomingRequests;
    QList<FriendProfilePtr> m_outgoingRequests;
    QList<NotePtr> m_notes;
    QList<SentNotePtr> m_sentNotes;
    int m_unreadCount = 0;
    std::optional<int> m_expectedBotCount;
    QList<RoomPtr> m_roomQueue;
    bool m_processingQueue = false;
    // The queue reached the backlog and has not run dry since; a state came while it was.
    bool m_behind = false;
    bool m_newerWhileBehind = false;
    bool m_roomJumpedTo = false;
    // The last state skipped before the waiting state m_skippedFor (the game's end of the
    // waiting state is told against it).
    RoomPtr m_skippedBefore;
    RoomPtr m_skippedFor;
    // Every state taken from the queue, shown or skipped, goes past it in order.
    GameEndWatch m_gameEnds;
    QString m_locale = QStringLiteral("ko");

    bool m_disposed = false;
};
