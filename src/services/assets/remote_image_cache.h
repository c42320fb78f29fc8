#pragma once

#include "services/assets/capped_download.h"

#include <QHash>
#include <QImage>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>

#include <optional>

class QNetworkAccessManager;

// One download of one web address in this run, shared by every view that shows that address.
// It finishes once, with the cached file or with nothing; it is never removed, so a failed
// address stays failed until the program ends.
class RemoteImageDownload : public QObject {
    Q_OBJECT
public:
    explicit RemoteImageDownload(QString address, QObject* parent = nullptr);

    const QString& address() const { return m_address; }
    bool isFinished() const { return m_finished; }
    // The cached file once finished with success; nothing while pending or after a failure.
    const std::optional<QString>& file() const { return m_file; }

signals:
    // Emitted once, when the result is known (never from inside RemoteImageCache::get).
    void finished();

private:
    friend class RemoteImageCache;
    void start();
    void finish(std::optional<QString> file);
    void finishLater();
    void onFetched(CappedDownload* fetch);

    QString m_address;
    QString m_folder;
    bool m_finished = false;
    std::optional<QString> m_file;
};

// The image of a web address read straight from the network without the disk cache: a
// person's photo, a logo, or the last resort of a view whose cached download failed. Kept in
// memory for the run.
class NetworkImage : public QObject {
    Q_OBJECT
public:
    enum class State { Pending, Loaded, Failed };
    explicit NetworkImage(QString address, QObject* parent = nullptr);

    State state() const { return m_state; }
    const QImage& image() const { return m_image; }

signals:
    void finished();

private:
    friend class RemoteImageCache;
    void onFetched(CappedDownload* fetch);
    void fail();

    QString m_address;
    qint64 m_cap = kPhotoDownloadCap;
    State m_state = State::Pending;
    QImage m_image;
};

// The on-disk cache of remote card images: one file per address in the folder
// "vendral_card_cache" of the application-support folder, downloaded at most once per run.
class RemoteImageCache {
public:
    RemoteImageCache() = delete;

    // The most the cache folder holds; the oldest files go first when a new one passes it.
    static constexpr qint64 kCacheBudgetBytes = 256 * 1024 * 1024;

    // The download of this address for this run: the recorded one when there is one, else a
    // new one, recorded before it is returned. A non-empty file from an earlier run finishes it
    // at once, without a request.
    static RemoteImageDownload* get(const QString& address);

    // The uncached network image of an address (one request per address per run), taking at
    // most `cap` bytes.
    static NetworkImage* networkImage(const QString& address, qint64 cap = kPhotoDownloadCap);

    // The cache folder path (empty when the platform has no application-support folder).
    static QString cacheFolder();

    // The file name of an address: the SHA-256 of the address in hexadecimal, then the
    // extension, so that no part of the address (user info included) shows in the folder.
    static QString cacheFileName(const QString& address);

    // ".webp", ".png", ".jpg" or ".jpeg" when the lower-cased path ends so, else ".img".
    static QString safeExtension(const QString& path);

    // Tests only: another budget for the cache folder until the next reset.
    static void setBudgetForTesting(qint64 bytes);
    // Tests only: forget the downloads of this run (as if the program had restarted).
    static void resetForTesting();

private:
    friend class RemoteImageDownload;
    friend class NetworkImage;

    // Writes `bytes` as `folder`/`name` through a new private temporary file renamed into
    // place: an existing path, a planted link included, is replaced and never written through.
    static bool writeCacheFile(const QString& folder, const QString& name, const QByteArray& bytes);

    // Removes the oldest regular files of `folder` until the rest fit in `budget` bytes;
    // `keep` (a file name) is never removed.
    static void trimToBudget(const QString& folder, qint64 budget, const QString& keep);

    static QNetworkAccessManager& network();
    static QHash<QString, RemoteImageDownload*>& inFlight();
    // The one running transfer of an address, shared by its cached download and its image.
    static CappedDownload* fetch(const QString& address, qint64 cap);
    // Addresses whose answer was too large or not a picture: never fetched again this run.
    static QSet<QString>& refused();
    static qint64& budget();
};
