#pragma once

#include "services/account/signed_in_user.h"
#include "services/session/server_player_info.h"

#include <QCoroTask>
#include <QObject>

#include <functional>

class AuthService;
class VendralClient;

// What the session controller needs of the page that hosts it.
struct PageSessionHooks {
    // Shows the page again (the home screen follows the user and the busy flags).
    std::function<void()> rebuild = {};
    // Fetches the public rooms (after a sign-in).
    std::function<void()> refreshPublicRooms = {};
    // Joins a link's room waiting for the sign-in; runs after every settled sign-in.
    std::function<QCoro::Task<>()> joinPendingInvite = {};
};

// The signed-in user and the session it opens: the restore of the saved user, a provider
// sign-in, the connect step every room action goes through, the sign-out, and the
// server's corrections of the user's points and profile.
class PageSession : public QObject {
    Q_OBJECT
public:
    PageSession(VendralClient* client, AuthService* auth, PageSessionHooks hooks, QObject* parent = nullptr);

    // Connects nothing more after this (the page is going away).
    void release() { m_released = true; }

    QCoro::Task<bool> connectSignedInUser();
    QCoro::Task<> restoreSavedSignIn();
    using SignInProvider = std::function<QCoro::Task<SignedInUserPtr>()>;
    QCoro::Task<> signIn(SignInProvider provider);
    QCoro::Task<> signInWithGoogle();
    QCoro::Task<> signInWithApple();
    QCoro::Task<> signOut();

    // The server's word on the user's points or profile; true when the user changed.
    bool syncServerPoints(int points);
    bool syncServerProfile(const ServerPlayerInfo& info);

    const SignedInUserPtr& user() const { return m_user; }
    bool signedIn() const { return m_user != nullptr; }
    // A replacement of the user (an edited profile, a recorded game); the caller rebuilds.
    void setUser(SignedInUserPtr user) { m_user = std::move(user); }
    bool signingIn() const { return m_signingIn; }
    bool checkingSavedLogin() const { return m_checkingSavedLogin; }
    // A sign-in of either kind is still under way.
    bool pending() const { return m_checkingSavedLogin || m_signingIn; }

private:
    void connectInBackground();

    VendralClient* m_client;
    AuthService* m_auth;
    PageSessionHooks m_hooks;
    SignedInUserPtr m_user;
    bool m_signingIn = false;
    bool m_checkingSavedLogin = true;
    bool m_released = false;
};
