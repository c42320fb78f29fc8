#pragma once

#include <QHash>
#include <QList>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QUrl>

class CappedDownload;
class QObject;

// At most a few transfers to one host run at a time; the others wait here, unsent and with
// none of their limits running, and begin one by one as that host's running transfers end.
// A host whose answers stall so ties up only its own slots (each freed by the stall rule),
// and a picture that waits behind them is judged from when it begins, not from when it was
// asked for. Other hosts have slots of their own.
class HostTransferSlots {
public:
    // As many as the toolkit opens connections to one host: the toolkit never queues.
    static constexpr int kPerHost = 6;

    explicit HostTransferSlots(int perHost = kPerHost) : m_perHost(perHost) {}

    // Begins `download` (made deferred) now when its host has a free slot, else once one
    // frees. A download destroyed while it waits is passed over.
    void add(CappedDownload* download, const QUrl& url);

    int runningFor(const QUrl& url) const;
    int waitingFor(const QUrl& url) const;

    // Forgets every transfer without beginning any that waits (the caller destroys them).
    void clear() { m_hosts.clear(); }

    // The slot key of an address: scheme, host and port.
    static QString hostKey(const QUrl& url);

private:
    struct Host {
        QSet<const QObject*> running;
        QList<QPointer<CappedDownload>> waiting;
    };
    void release(const QString& key, const QObject* download);
    void beginWaiting(const QString& key);
    void run(const QString& key, CappedDownload* download);

    int m_perHost;
    QHash<QString, Host> m_hosts;
};
