#include "app/page/page_session.h"

#include "app/vendral_page_texts.h"
#include "services/account/auth_service.h"
#include "services/session/vendral_client.h"

#include <QDebug>

namespace {
// A failure's description for the error line: the message of the failure, without the
// internal detail (file paths, addresses) a lower layer may have put in.
QString describeFailure(const std::exception& error)
{
    QString text = QString::fromUtf8(error.what()).trimmed();
    static const QRegularExpression path(QStringLiteral(R"((?:[A-Za-z]:)?(?:[/\\][^\s/\\:'"]+){2,}[/\\]?)"));
    text.replace(path, QStringLiteral("…"));
    return text.isEmpty() ? QStringLiteral("unknown error") : text;
}
} // namespace

PageSession::PageSession(VendralClient* client, AuthService* auth, PageSessionHooks hooks, QObject* parent)
    : QObject(parent), m_client(client), m_auth(auth), m_hooks(std::move(hooks))
{
}

QCoro::Task<bool> PageSession::connectSignedInUser()
{
    if (m_released)
        co_return false;
    if (!m_user) {
        m_client->setLocalError(tr4(PageTexts::loginFirst));
        co_return false;
    }
    QPointer<PageSession> self(this);
    QPointer<VendralClient> client(m_client);
    const SignedInUserPtr user = m_user;
    const QString locale = LocalizationScope::instance().current().localeName();
    const QString name = user->playerName();
    const std::optional<QString> userId = user->id();
    const std::optional<QString> photoUrl = user->photoUrl();
    const std::optional<QString> email = user->email();
    co_await m_client->connect(locale, name, userId, photoUrl, email);
    if (!self || !client)
        co_return false;
    co_return !client->errorMessage() && client->myPlayerId().has_value();
}

QCoro::Task<> PageSession::restoreSavedSignIn()
{
    QPointer<PageSession> self(this);
    try {
        const SignedInUserPtr saved = m_auth->restoreSavedUser();
        m_user = saved;
        m_hooks.rebuild();
        if (saved) {
            // Not waited for: the restore ends (and the buttons come back) at once.
            connectInBackground();
            m_hooks.refreshPublicRooms();
        }
    } catch (const std::exception& error) {
        if (self)
            m_client->setLocalError(tr4(PageTexts::savedLoginFailed) + describeFailure(error));
    }
    if (!self)
        co_return;
    m_checkingSavedLogin = false;
    m_hooks.rebuild();
    co_await m_hooks.joinPendingInvite();
}

QCoro::Task<> PageSession::signIn(SignInProvider provider)
{
    if (m_signingIn || m_checkingSavedLogin || m_released)
        co_return;
    QPointer<PageSession> self(this);
    m_signingIn = true;
    m_hooks.rebuild();
    SignedInUserPtr user;
    std::optional<QString> failure;
    try {
        user = co_await provider();
    } catch (const AuthException& error) {
        failure = error.message();
    } catch (const std::exception& error) {
        failure = tr4(PageTexts::loginFailed) + QStringLiteral(": ") + describeFailure(error);
    }
    if (!self)
        co_return;
    if (user) {
        // A connection made before (a guest one for the rankings) carries another identity:
        // it is closed so the session opens under the signed-in user.
        if (m_client->myPlayerId() && (!m_user || m_user->id() != user->id()))
            m_client->disconnect();
        m_user = user;
        m_hooks.rebuild();
        m_client->clearLocalError();
        connectInBackground();
        m_hooks.refreshPublicRooms();
    } else if (failure) {
        m_client->setLocalError(*failure);
    }
    m_signingIn = false;
    m_hooks.rebuild();
    if (user)
        co_await m_hooks.joinPendingInvite();
}

QCoro::Task<> PageSession::signInWithGoogle()
{
    // Named before the wait: a lambda built inside a co_await statement is destroyed twice by
    // g++ 12, which would release the QPointer's reference block while the service lives.
    QPointer<AuthService> auth(m_auth);
    SignInProvider provider = [auth]() -> QCoro::Task<SignedInUserPtr> { return auth->signInWithGoogle(); };
    co_await signIn(std::move(provider));
}

QCoro::Task<> PageSession::signInWithApple()
{
    QPointer<AuthService> auth(m_auth);
    SignInProvider provider = [auth]() -> QCoro::Task<SignedInUserPtr> { return auth->signInWithApple(); };
    co_await signIn(std::move(provider));
}

QCoro::Task<> PageSession::signOut()
{
    // A failed provider sign-out is reported, and the sign-out goes on: the user is
    // forgotten here either way.
    std::optional<QString> failure;
    if (m_user && m_user->provider() == QLatin1String("Google")) {
        try {
            m_auth->signOutGoogle();
        } catch (const std::exception& error) {
            failure = tr4(PageTexts::logoutFailed) + QStringLiteral(": ") + describeFailure(error);
        }
    }
    m_auth->clearSavedUser();
    m_user.reset();
    m_hooks.rebuild();
    m_client->disconnect();
    // Closing the session clears the error line, so the failure is set after it, where
    // the home screen still shows it.
    if (failure)
        m_client->setLocalError(*failure);
    co_return;
}

void PageSession::connectInBackground()
{
    [](QPointer<PageSession> session) -> QCoro::Task<> {
        const bool connected = co_await session->connectSignedInUser();
        if (connected && session)
            session->m_client->fetchMyPoints();
    }(QPointer<PageSession>(this));
}

bool PageSession::syncServerPoints(int points)
{
    if (!m_user)
        return false;
    SignedInUserPtr updated = m_auth->syncServerPoints(m_user, points);
    if (!updated)
        return false;
    m_user = std::move(updated);
    return true;
}

bool PageSession::syncServerProfile(const ServerPlayerInfo& info)
{
    if (!m_user)
        return false;
    SignedInUserPtr updated = m_auth->syncServerProfile(m_user, info);
    if (!updated)
        return false;
    m_user = std::move(updated);
    return true;
}
