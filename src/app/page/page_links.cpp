#include "app/page/page_links.h"

#include "app/invite_link.h"
#include "app/vendral_page_texts.h"
#include "platform/deep_link_source.h"
#include "services/session/endpoints.h"
#include "services/session/vendral_client.h"

#include <QDebug>
#include <QPointer>

PageLinks::PageLinks(VendralClient* client, DeepLinkSource* source, QString websiteHost, PageLinksHooks hooks,
                     QObject* parent)
    : QObject(parent), m_client(client), m_source(source), m_websiteHost(std::move(websiteHost)),
      m_hooks(std::move(hooks))
{
}

PageLinks::~PageLinks()
{
    release();
}

void PageLinks::start()
{
    if (m_released)
        return;
    try {
        if (const std::optional<QUrl>& first = m_source->initialLink())
            handleInviteUri(*first);
    } catch (const std::exception&) {
        m_client->setLocalError(tr4(PageTexts::inviteCheckFailed));
    }
    // A link handed over while the splash or the update dialog showed was kept for the page:
    // it comes first, after the start link, so the later of the two is the one that waits.
    const auto onFailure = [this] {
        if (!m_released)
            m_client->setLocalError(tr4(PageTexts::inviteOpenFailed));
    };
    m_linkSub = m_source->listen(
        this, [this](const QUrl& link) { handleInviteUri(link); }, onFailure);
}

void PageLinks::release()
{
    m_released = true;
    QObject::disconnect(m_linkSub);
}

void PageLinks::handleInviteUri(const QUrl& link)
{
    const QString site = m_websiteHost.isEmpty() ? Endpoints::websiteUrl().host() : m_websiteHost;
    const std::optional<QString> code = roomCodeFromInviteUri(link, site);
    if (!code) {
        qDebug() << "VendralPage: a link without a room code was ignored";
        return;
    }
    m_pending = *code;
    m_hooks.setRoomCodeField(*code);
    m_joining = true;
    m_joiningCode = *code;
    m_hooks.rebuild();
    joinPendingInvite();
}

QCoro::Task<> PageLinks::joinPendingInvite()
{
    if (!m_pending || m_hooks.signInPending() || m_released)
        co_return;
    const QString code = *m_pending;
    if (!m_hooks.signedIn()) {
        setJoining(false);
        m_client->setLocalError(PageTexts::inviteWaiting(code));
        co_return;
    }
    m_pending.reset();
    m_hooks.setRoomCodeField(code);
    QPointer<PageLinks> self(this);
    const bool connected = co_await m_hooks.connectSignedInUser();
    if (!self)
        co_return;
    if (connected)
        m_client->joinRoom(code);
    else
        setJoining(false);
}

void PageLinks::refresh()
{
    if (!m_joining)
        return;
    const std::optional<QString>& error = m_client->errorMessage();
    if (m_client->room() || (error && !error->isEmpty()))
        m_joining = false;
}

void PageLinks::setJoining(bool on)
{
    m_joining = on;
    m_hooks.rebuild();
}
