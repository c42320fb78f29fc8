#include "app/page/page_links.h"

#include "app/invite_link.h"
#include "app/vendral_page_texts.h"
#include "platform/deep_link_source.h"
#include "services/session/endpoints.h"
#include "services/session/vendral_client.h"

#include <QDebug>
#include <QPointer>

#include <utility>

LeaveQuestion inviteLeaveQuestion(const RoomState* room, const std::optional<QString>& myPlayerId)
{
    if (!room || room->isSpectator || !room->inGame())
        return LeaveQuestion::None;
    return leaveRoomQuestion(room, myPlayerId, /*resultShown=*/false);
}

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
    if (!connected) {
        setJoining(false);
        co_return;
    }
    m_codeAfterLeaving = code;
    // The question already open answers for this link too.
    if (m_leaveAsked)
        co_return;
    m_leaveAsked = true;
    const bool leave = co_await mayLeaveForInvite();
    if (!self)
        co_return;
    m_leaveAsked = false;
    const QString target = std::exchange(m_codeAfterLeaving, QString());
    if (!leave || m_released) {
        setJoining(false);
        co_return;
    }
    // Left for it, the user waits on the home screen as after a link that came there.
    m_joining = true;
    m_joiningCode = target;
    m_hooks.rebuild();
    m_client->joinRoom(target);
}

QCoro::Task<bool> PageLinks::mayLeaveForInvite()
{
    QPointer<PageLinks> self(this);
    for (;;) {
        const RoomPtr room = m_client->room();
        const LeaveQuestion question = inviteLeaveQuestion(room.get(), m_client->myPlayerId());
        if (question == LeaveQuestion::None || !m_hooks.askToLeave)
            co_return true;
        auto asking = m_hooks.askToLeave(question);
        const bool yes = co_await asking;
        if (!self)
            co_return false;
        if (yes)
            co_return true;
        // A no keeps the room it was asked about; a question that closed because that room
        // went (the game ended for the user, the server closed it) is asked again for where
        // the session is now.
        const RoomPtr now = m_client->room();
        if (now && now->roomCode == room->roomCode)
            co_return false;
    }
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
