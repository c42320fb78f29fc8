/*
 * Holds the process's deep links: it parses candidate texts into absolute links of the accepted
 * schemes, keeps the startup link, and buffers the latest arriving link and failure until a
 * listener registers through listen, which replays them once. take marks a single owner, and
 * resetForTesting clears all of this state.
 */
#include "platform/deep_link_source.h"

#include <QDebug>

#include <utility>

DeepLinkSource::DeepLinkSource(QObject* parent) : QObject(parent) {}

DeepLinkSource& DeepLinkSource::instance()
{
    static DeepLinkSource source;
    return source;
}

std::optional<QUrl> DeepLinkSource::linkFromText(const QString& text)
{
    const QString trimmed = text.trimmed();
    // Empty and over-long texts are rejected before any parsing.
    if (trimmed.isEmpty() || trimmed.size() > 4096)
        return std::nullopt;
    // StrictMode makes a text with characters not allowed in a URL invalid instead of fixing them
    // up.
    const QUrl url(trimmed, QUrl::StrictMode);
    if (!url.isValid() || url.isRelative())
        return std::nullopt;
    const QString scheme = url.scheme().toLower();
    if (scheme != QLatin1String("vendral") && scheme != QLatin1String("https") &&
        scheme != QLatin1String("http"))
        return std::nullopt;
    return url;
}

std::optional<QUrl> DeepLinkSource::linkFromArguments(const QStringList& positionalArguments)
{
    for (const QString& argument : positionalArguments) {
        // The first argument that parses wins; later ones are ignored.
        if (std::optional<QUrl> link = linkFromText(argument))
            return link;
    }
    return std::nullopt;
}

void DeepLinkSource::deliver(const QUrl& link)
{
    // A link is kept only while nobody listens, a newer one replacing an older one; the signal
    // goes out either way.
    if (!m_listener)
        m_waiting = link;
    emit linkReceived(link);
}

void DeepLinkSource::reportFailure(const QString& why)
{
    qWarning().noquote() << "DeepLinkSource: links may be lost:" << why;
    if (!m_listener)
        m_failureWaiting = true;
    emit failed(why);
}

QMetaObject::Connection DeepLinkSource::listen(QObject* context, std::function<void(const QUrl&)> onLink,
                                               std::function<void()> onFailure)
{
    m_listener = context;
    // Only the previous failure subscription is cut here; link connections are returned for the
    // caller to manage.
    QObject::disconnect(m_failureSub);
    QMetaObject::Connection connection = connect(this, &DeepLinkSource::linkReceived, context, onLink);
    // The kept failure is consumed even when no onFailure is given.
    const bool failedBefore = std::exchange(m_failureWaiting, false);
    if (onFailure) {
        m_failureSub = connect(this, &DeepLinkSource::failed, context, [onFailure] { onFailure(); });
        if (failedBefore)
            onFailure();
    }
    // The kept link is replayed once, synchronously after connecting, then cleared.
    if (std::optional<QUrl> waiting = std::exchange(m_waiting, std::nullopt))
        onLink(*waiting);
    return connection;
}

bool DeepLinkSource::take()
{
    if (m_taken) {
        qWarning() << "DeepLinkSource: taken a second time";
        return false;
    }
    m_taken = true;
    return true;
}

void DeepLinkSource::resetForTesting()
{
    m_initial.reset();
    m_waiting.reset();
    m_listener.clear();
    QObject::disconnect(m_failureSub);
    m_failureWaiting = false;
    m_taken = false;
}
