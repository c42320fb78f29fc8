#pragma once

#include <QHash>
#include <QImage>
#include <QObject>
#include <QString>

#include <optional>

class QNetworkAccessManager;
class QNetworkReply;
class QSaveFile;

// One download of one web address in this run, shared by every view that shows that address.
// It finishes once, with the cached file or with nothing; it is never removed, so a failed
// address stays failed until the program ends.
class RemoteImageDownload : public QObject {
    Q_OBJECT
public:
    explicit RemoteImageDownload(QString address, QObject* parent = nullptr);
    ~RemoteImageDownload() override;

    const QString& address() const { return _address; }
    bool isFinished() const { return _finished; }
    // The cached file once finished with success; nothing while pending or after a failure.
    const std::optional<QString>& file() const { return _file; }

signals:
    // Emitted once, when the result is known (never from inside RemoteImageCache::get).
    void finished();

private:
    friend class RemoteImageCache;
    void start(QNetworkAccessManager& network);
    void finish(std::optional<QString> file);
    void onReadyRead();
    void onReplyFinished();

    QString _address;
    QString _target;
    bool _finished = false;
    std::optional<QString> _file;
    QNetworkReply* _reply = nullptr;
    QSaveFile* _partial = nullptr;
};

// The image of a web address read straight from the network without the disk cache: the
// last resort of a view whose cached download failed. Kept in memory for the run.
class NetworkImage : public QObject {
    Q_OBJECT
public:
    enum class State { pending, loaded, failed };
    explicit NetworkImage(QString address, QObject* parent = nullptr);

    State state() const { return _state; }
    const QImage& image() const { return _image; }

signals:
    void finished();

private:
    friend class RemoteImageCache;
    QString _address;
    State _state = State::pending;
    QImage _image;
};

// The on-disk cache of remote card images: one file per address in the folder
// "vendral_card_cache" of the application-support folder, downloaded at most once per run.
class RemoteImageCache {
public:
    RemoteImageCache() = delete;

    // The download of this address for this run: the recorded one when there is one, else a
    // new one, recorded before it is returned. A non-empty file from an earlier run finishes it
    // at once, without a request.
    static RemoteImageDownload* get(const QString& address);

    // The uncached network image of an address (one request per address per run).
    static NetworkImage* networkImage(const QString& address);

    // The cache folder path (empty when the platform has no application-support folder).
    static QString cacheFolder();

    // The file name of an address: base64url of the whole address without "=", then the
    // extension; an address too long for a file name gets "h~" and its SHA-256 instead.
    static QString cacheFileName(const QString& address);

    // ".webp", ".png", ".jpg" or ".jpeg" when the lower-cased path ends so, else ".img".
    static QString _safeExtension(const QString& path);

    // Longest file name (in UTF-8 bytes) that the cache writes.
    static constexpr int kMaxFileNameBytes = 255;

    // Tests only: forget the downloads of this run (as if the program had restarted).
    static void _resetForTesting();

private:
    static QNetworkAccessManager& network();
    static QHash<QString, RemoteImageDownload*>& _inFlight();
};
