/*
 * Keeps, for each scheme, host and port key, a set of running downloads and a queue of waiting
 * ones. add either begins a download at once or queues it. Each running download's finished signal
 * or its destruction calls release, which frees the slot and begins waiting downloads in order
 * until the host is full again. A host with nothing running or waiting leaves the table.
 */
#include "services/assets/host_transfer_slots.h"

#include "services/assets/capped_download.h"

QString HostTransferSlots::hostKey(const QUrl& url)
{
    const QString scheme = url.scheme().toLower();
    // An address without an explicit port gets 443 for https and 80 otherwise, so it shares slots
    // with the same address that names that port.
    const int port = url.port(scheme == QLatin1String("https") ? 443 : 80);
    return scheme + QStringLiteral("://") + url.host().toLower() + QLatin1Char(':') + QString::number(port);
}

void HostTransferSlots::add(CappedDownload* download, const QUrl& url)
{
    const QString key = hostKey(url);
    Host& host = m_hosts[key];
    if (host.running.size() < m_perHost) {
        run(key, download);
        return;
    }
    host.waiting.append(QPointer<CappedDownload>(download));
}

void HostTransferSlots::run(const QString& key, CappedDownload* download)
{
    m_hosts[key].running.insert(download);
    // Either ends the slot; the second finds it free already.
    QObject::connect(download, &CappedDownload::finished, download,
                     [this, key, download] { release(key, download); });
    QObject::connect(download, &QObject::destroyed, [this, key](QObject* gone) { release(key, gone); });
    download->begin();
}

void HostTransferSlots::release(const QString& key, const QObject* download)
{
    const auto it = m_hosts.find(key);
    if (it == m_hosts.end() || !it->running.remove(download))
        return;
    beginWaiting(key);
}

void HostTransferSlots::beginWaiting(const QString& key)
{
    while (true) {
        const auto it = m_hosts.find(key);
        if (it == m_hosts.end())
            return;
        if (it->waiting.isEmpty()) {
            if (it->running.isEmpty())
                m_hosts.erase(it);
            return;
        }
        if (it->running.size() >= m_perHost)
            return;
        const QPointer<CappedDownload> next = it->waiting.takeFirst();
        // A waiting download destroyed meanwhile reads null and is skipped. The host is looked up
        // afresh each round because run begins a download between rounds.
        if (next)
            run(key, next);
    }
}

int HostTransferSlots::runningFor(const QUrl& url) const
{
    return int(m_hosts.value(hostKey(url)).running.size());
}

int HostTransferSlots::waitingFor(const QUrl& url) const
{
    int count = 0;
    for (const QPointer<CappedDownload>& d : m_hosts.value(hostKey(url)).waiting)
        count += d ? 1 : 0;
    return count;
}
