#pragma once

#include "services/assets/capped_download.h"
#include "services/assets/picture_decoding.h"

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

    // The file's picture, decoded no larger than card art is shown. Null while it is decoded
    // (pictureReady follows; asking starts the decode of a file from an earlier run or of a
    // picture that left the memory budget) and when the file does not decode.
    QImage picture();
    enum class PictureState { Absent, Decoding, Ready, Failed };
    PictureState pictureState() const;
    // The picture's own size as its file announces it (invalid until it was first decoded).
    QSize pictureSourceSize() const { return m_sourceSize; }

signals:
    // Emitted once, when the result is known (never from inside RemoteImageCache::get).
    void finished();
    // Emitted when a decode that picture() started ends, with a picture or without.
    void pictureReady();

private:
    friend class RemoteImageCache;
    void start();
    void finish(std::optional<QString> file);
    void finishLater();
    void onFetched(CappedDownload* fetch);
    void onBodyDecoded(const QByteArray& body, const DecodedPicture& decoded);
    void onFileDecoded(const DecodedPicture& decoded);
    QString pictureKey() const;

    QString m_address;
    QString m_folder;
    bool m_finished = false;
    std::optional<QString> m_file;
    bool m_decoding = false;
    bool m_pictureFailed = false;
    QSize m_sourceSize;
};

// The image of a web address read straight from the network without the disk cache: a
// person's photo, a logo, or the last resort of a view whose cached download failed. Its
// decoded picture is held under the memory budget of decoded pictures; once it has left it,
// the next RemoteImageCache::networkImage of the address fetches it again.
class NetworkImage : public QObject {
    Q_OBJECT
public:
    enum class State { Pending, Loaded, Failed };
    explicit NetworkImage(QString address, QObject* parent = nullptr);

    State state() const { return m_state; }
    // The decoded picture while loaded (null otherwise), no larger than its kind is shown.
    QImage image() const;
    // The picture's own size as the answer announced it (invalid until loaded).
    QSize sourceSize() const { return m_sourceSize; }
    PictureKind kind() const { return m_kind; }

signals:
    void finished();

private:
    friend class RemoteImageCache;
    void onFetched(CappedDownload* fetch);
    void onDecoded(const DecodedPicture& decoded);
    void fail();
    QString pictureKey() const;

    QString m_address;
    PictureKind m_kind = PictureKind::Photo;
    State m_state = State::Pending;
    QSize m_sourceSize;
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

    // The uncached network image of an address, decoded for `kind` (one request per address
    // per run while its picture stays within the memory budget). A photo takes at most
    // kPhotoDownloadCap bytes, card art kCardArtDownloadCap.
    static NetworkImage* networkImage(const QString& address, PictureKind kind = PictureKind::Photo);

    // The cache folder path (empty when the platform has no application-support folder).
    static QString cacheFolder();

    // The file name of an address: the SHA-256 of the address in hexadecimal, then the
    // extension, so that no part of the address (user info included) shows in the folder.
    static QString cacheFileName(const QString& address);

    // ".webp", ".png", ".jpg" or ".jpeg" when the lower-cased path ends so, else ".img".
    static QString safeExtension(const QString& path);

    // Tests only: another stall rule for the transfers that begin until the next reset.
    static void setStallRuleForTesting(int windowMs, qint64 bytes);
    // Tests only: another budget for the cache folder until the next reset.
    static void setBudgetForTesting(qint64 bytes);
    // Tests only: forget the downloads of this run (as if the program had restarted).
    static void resetForTesting();
    // Tests only: the downloads, network images and transfers held at this moment.
    static int heldObjectsForTesting();

private:
    friend class RemoteImageDownload;
    friend class NetworkImage;

    // Writes `bytes` as `folder`/`name` through a new private temporary file renamed into
    // place: an existing path, a planted link included, is replaced and never written through.
    static bool writeCacheFile(const QString& folder, const QString& name, const QByteArray& bytes);

    // Removes the oldest regular files of `folder` until the rest fit in `budget` bytes;
    // `keep` (a file name) is never removed.
    static void trimToBudget(const QString& folder, qint64 budget, const QString& keep);

    // Lets go of every download, image, transfer and decoded picture and of the network:
    // run when the application ends, while its event loop and the network's thread are whole.
    static void releaseAll();
    // Makes sure releaseAll runs when the running application ends.
    static void endWithApplication();

    static QNetworkAccessManager& network();
    static QHash<QString, RemoteImageDownload*>& inFlight();
    // The one running transfer of an address, shared by its cached download and its image.
    static CappedDownload* fetch(const QString& address, qint64 cap);
    // Addresses whose answer was too large or not a picture: never fetched again this run.
    static QSet<QString>& refused();
    static qint64& budget();
};
