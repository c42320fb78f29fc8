// Sign-in: the restore of the saved user, a provider sign-in, the connect step every room
// action goes through, and the sign-out.
#include "app/vendral_page.h"

#include "app/page/page_links.h"
#include "app/vendral_page_texts.h"
#include "services/auth_service.h"
#include "services/vendral_client.h"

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

QCoro::Task<bool> VendralPage::connectSignedInUser()
{
    if (m_released)
        co_return false;
    if (!m_s.user) {
        m_client->setLocalError(tr4(PageTexts::loginFirst));
        co_return false;
    }
    QPointer<VendralPage> self(this);
    QPointer<VendralClient> client(m_client);
    const SignedInUserPtr user = m_s.user;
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

QCoro::Task<> VendralPage::restoreSavedSignIn()
{
    QPointer<VendralPage> self(this);
    try {
        const SignedInUserPtr saved = m_auth->restoreSavedUser();
        m_s.user = saved;
        rebuild();
        if (saved) {
            // Not waited for: the restore ends (and the buttons come back) at once.
            [](QPointer<VendralPage> page) -> QCoro::Task<> {
                const bool connected = co_await page->connectSignedInUser();
                if (connected && page)
                    page->m_client->fetchMyPoints();
            }(self);
            refreshPublicRooms();
        }
    } catch (const std::exception& error) {
        if (self)
            m_client->setLocalError(tr4(PageTexts::savedLoginFailed) + describeFailure(error));
    }
    if (!self)
        co_return;
    m_s.checkingSavedLogin = false;
    rebuild();
    co_await m_linksCtl->joinPendingInvite();
}

QCoro::Task<> VendralPage::signIn(SignInProvider provider)
{
    if (m_s.signingIn || m_s.checkingSavedLogin || m_released)
        co_return;
    QPointer<VendralPage> self(this);
    m_s.signingIn = true;
    rebuild();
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
        if (m_client->myPlayerId() && (!m_s.user || m_s.user->id() != user->id()))
            m_client->disconnect();
        m_s.user = user;
        rebuild();
        m_client->clearLocalError();
        [](QPointer<VendralPage> page) -> QCoro::Task<> {
            const bool connected = co_await page->connectSignedInUser();
            if (connected && page)
                page->m_client->fetchMyPoints();
        }(self);
        refreshPublicRooms();
    } else if (failure) {
        m_client->setLocalError(*failure);
    }
    m_s.signingIn = false;
    rebuild();
    if (user)
        co_await m_linksCtl->joinPendingInvite();
}

QCoro::Task<> VendralPage::signInWithGoogle()
{
    // Named before the wait: a lambda built inside a co_await statement is destroyed twice by
    // g++ 12, which would release the QPointer's reference block while the service lives.
    QPointer<AuthService> auth(m_auth);
    SignInProvider provider = [auth]() -> QCoro::Task<SignedInUserPtr> { return auth->signInWithGoogle(); };
    co_await signIn(std::move(provider));
}

QCoro::Task<> VendralPage::signInWithApple()
{
    QPointer<AuthService> auth(m_auth);
    SignInProvider provider = [auth]() -> QCoro::Task<SignedInUserPtr> { return auth->signInWithApple(); };
    co_await signIn(std::move(provider));
}

QCoro::Task<> VendralPage::signOut()
{
    // Google on this platform signs in through the browser only, so there is no account
    // client to sign out of: that step always succeeds (AuthService::signOutGoogle).
    if (m_s.user && m_s.user->provider() == QLatin1String("Google")) {
        try {
            m_auth->signOutGoogle();
        } catch (const std::exception& error) {
            m_client->setLocalError(tr4(PageTexts::logoutFailed) + QStringLiteral(": ") +
                                    describeFailure(error));
        }
    }
    m_auth->clearSavedUser();
    m_s.user.reset();
    rebuild();
    m_client->disconnect();
    co_return;
}
