#pragma once

#include "models/friend_models.h"

#include <QCoroTask>
#include <QObject>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class AuthService;
class PageSession;
class VendralClient;

// What the social controller needs of the page that hosts it.
struct PageSocialHooks {
    // Shows the page again (the home screen follows an edited profile).
    std::function<void()> rebuild = {};
    // The settings menu's practice game.
    std::function<void()> playPracticeGame = {};
};

// The social screens: the settings menu and what it opens (the profile editor, the about
// dialog, account deletion, the guide again, the practice game), the rankings, the notes
// inbox and the note editor, the friends sheet, and the notices of arriving notes, friend
// requests, invitations and friends coming online. Screens and notices open over
// `context`, the controller's parent; every answer becomes a request of `client`, and
// nothing of notes or friends opens while nobody is signed in.
class PageSocial : public QObject {
    Q_OBJECT
public:
    PageSocial(VendralClient* client, AuthService* auth, PageSession* session, PageSocialHooks hooks,
               QWidget* context);

    // Opens nothing more after this (the page is going away); a screen already open stays.
    void release() { m_released = true; }

    // Settings menu and what it opens
    void showSettings();
    QCoro::Task<> runSettings();
    QCoro::Task<> editProfile();
    QCoro::Task<> openAboutDialog();
    QCoro::Task<> confirmDeleteAccount();
    QCoro::Task<> openGuideAgain();

    // The rankings: a guest connection when nobody is signed in, then the screen.
    void showRankings();
    QCoro::Task<> openRankings();

    // Notes and friends
    void showNotesInbox();
    // Opens the note editor over `over` when given (a sheet, whose notices then show above
    // it), else over the page.
    void composeNoteTo(const QString& userId, const QString& name, const std::optional<QString>& photoUrl,
                       QWidget* over = nullptr);
    void showFriendsManagement();
    // An invitation's Join or Watch: connects first when there is no live session.
    QCoro::Task<> joinInvitedRoom(QString roomCode);

    // The session's notices
    void onNoteReceived(const NotePtr& note);
    void onFriendRequest(const FriendProfilePtr& requester);
    void onFriendInvite(const FriendInvitePtr& invite);
    void onFriendOnline(const FriendProfilePtr& friendProfile);

private:
    QWidget* m_context;
    VendralClient* m_client;
    AuthService* m_auth;
    PageSession* m_session;
    PageSocialHooks m_hooks;
    bool m_released = false;
};
