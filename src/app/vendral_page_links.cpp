// Invitation links: the link that started the application and those that arrive while it
// runs carry a room code, joined as soon as a user is signed in and connected.
#include "app/vendral_page.h"

#include "app/invite_link.h"
#include "app/vendral_page_texts.h"
#include "platform/deep_link_source.h"
#include "services/session/endpoints.h"
#include "services/session/vendral_client.h"

#include <QDebug>

// The link that started the application is handled first and only once. A failure while reading it
// shows an error but does not stop the subscription below, so later links are still received.
QCoro::Task<> VendralPage::initInviteLinks()
{
    try {
        if (const std::optional<QUrl>& start = m_links->initialLink())
            handleInviteUri(*start);
    } catch (const std::exception&) {
        m_client->setLocalError(tr4(PageTexts::inviteCheckFailed));
    }
    // Every link that arrives from now on goes to handleInviteUri. The connection is kept in
    // m_linkSub.
    m_linkSub = connect(m_links, &DeepLinkSource::linkReceived, this, &VendralPage::handleInviteUri);
    co_return;
}

void VendralPage::handleInviteUri(const QUrl& link)
{
    // When no website host is set in the options, the host of the website endpoint is used. Only
    // links for that host can yield a room code.
    const QString site =
        m_options.websiteHost.isEmpty() ? Endpoints::websiteUrl().host() : m_options.websiteHost;
    const std::optional<QString> code = roomCodeFromInviteUri(link, site);
    if (!code) {
        qDebug() << "VendralPage: a link without a room code was ignored";
        return;
    }
    // The code is kept as pending and shown in the room code field. The joining flag and code are
    // set, and rebuild shows them before the join is tried.
    m_s.pendingInvite = *code;
    setRoomCodeField(*code);
    m_s.deepLinkJoining = true;
    m_s.deepLinkCode = *code;
    rebuild();
    // While a sign-in or the saved-login check is under way, this call returns at once and leaves
    // the code pending for a later call.
    joinPendingInvite();
}

QCoro::Task<> VendralPage::joinPendingInvite()
{
    if (!m_s.pendingInvite || m_s.checkingSavedLogin || m_s.signingIn || m_released)
        co_return;
    const QString code = *m_s.pendingInvite;
    // Without a signed-in user the code stays pending. The joining flag is cleared and the user is
    // told that the code waits for a sign-in.
    if (!m_s.user) {
        m_s.deepLinkJoining = false;
        rebuild();
        m_client->setLocalError(PageTexts::inviteWaiting(code));
        co_return;
    }
    // The pending code is cleared before the connect wait. A second call during the wait then
    // finds nothing pending and does not join twice.
    m_s.pendingInvite.reset();
    setRoomCodeField(code);
    QPointer<VendralPage> self(this);
    const bool connected = co_await connectSignedInUser();
    // The page may be destroyed while the connect runs, so nothing is touched after the wait
    // unless it still exists.
    if (!self)
        co_return;
    if (connected) {
        m_client->joinRoom(code);
    } else {
        // When the connect fails, the joining flag is cleared, and the code is not put back as
        // pending.
        m_s.deepLinkJoining = false;
        rebuild();
    }
}
