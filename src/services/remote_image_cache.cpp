/*
 * Fetches card images from http(s) addresses into one file per address under the
 * application-support folder, and separately decodes uncached images straight into memory.
 * RemoteImageCache::get keeps one RemoteImageDownload per address in a static table for the run.
 * Each download reuses a non-empty file from an earlier run, or else streams the body through a
 * QSaveFile that is renamed into place only after a complete 2xx answer. networkImage keeps one
 * NetworkImage per address in a second table and fills it from a single request. Both paths share
 * one QNetworkAccessManager and the same transfer timeout, and neither table drops an entry except
 * through _resetForTesting.
 */
#include "services/remote_image_cache.h"

#include "platform/settings_folder.h"

#include <QCryptographicHash>
#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSaveFile>
#include <QTimer>
#include <QUrl>

namespace {

// Applied per request through setTransferTimeout, so it limits a stalled transfer rather than the
// total download time.
constexpr int kTransferTimeoutMs = 30000;

bool isSuccessStatus(const QNetworkReply* reply)
{
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // A reply without a status attribute counts as a failure; only codes 200 to 299 pass, so a 304
    // or a redirect status fails too.
    if (!status.isValid())
        return false;
    const int code = status.toInt();
    return code >= 200 && code <= 299;
}

// Server-given picture addresses are fetched only from the web: a "file:" or "qrc:" address
// from a server must never read the user's own files.
bool isWebAddress(const QUrl& url)
{
    const QString scheme = url.scheme().toLower();
    return url.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https"));
}

// Keyed by the exact address text; entries stay for the whole run, so each NetworkImage lives
// until _resetForTesting.
QHash<QString, NetworkImage*>& networkImages()
{
    static QHash<QString, NetworkImage*> images;
    return images;
}

} // namespace

// ---- RemoteImageDownload ----

RemoteImageDownload::RemoteImageDownload(QString address, QObject* parent)
    : QObject(parent), _address(std::move(address))
{
}

RemoteImageDownload::~RemoteImageDownload()
{
    // The disconnect comes first so that abort, which makes the reply emit finished, cannot reach
    // onReplyFinished on an object being destroyed.
    if (_reply) {
        _reply->disconnect(this);
        _reply->abort();
        _reply->deleteLater();
    }
    // Cancelling discards the temporary file, so the target keeps whatever it held before.
    if (_partial)
        _partial->cancelWriting();
    delete _partial;
}

void RemoteImageDownload::finish(std::optional<QString> file)
{
    // Keeps finished to a single emission even if finish is reached twice.
    if (_finished)
        return;
    _finished = true;
    _file = std::move(file);
    emit finished();
}

void RemoteImageDownload::start(QNetworkAccessManager& network)
{
    const QString folder = RemoteImageCache::cacheFolder();
    const QUrl url(_address, QUrl::TolerantMode);
    if (!isWebAddress(url)) {
        qWarning().noquote() << "RemoteImageCache: not a web address, not fetched:" << url.scheme();
        // A non-web address touches neither the disk nor the network; its failure goes out on the
        // event loop, like the folder failure below.
        QTimer::singleShot(0, this, [this] { finish(std::nullopt); });
        return;
    }
    if (folder.isEmpty() || !QDir().mkpath(folder)) {
        // Finished after the caller has recorded and connected to this download.
        QTimer::singleShot(0, this, [this] { finish(std::nullopt); });
        return;
    }
    // The same address always maps to the same file name, which is how a later run finds this
    // download's file.
    _target = QDir(folder).filePath(RemoteImageCache::cacheFileName(_address));
    const QFileInfo existing(_target);
    // This success needs no request: _finished is set directly and finished is never emitted, so a
    // caller must check isFinished() before waiting for the signal. An empty file, such as one
    // left by a zero-byte body, is not taken as cached and is fetched again.
    if (existing.isFile() && existing.size() > 0) {
        _finished = true;
        _file = _target;
        return;
    }

    QNetworkRequest request(url);
    request.setTransferTimeout(kTransferTimeoutMs);
    // The reply has no parent here; onReplyFinished or the destructor schedules its deletion.
    _reply = network.get(request);
    connect(_reply, &QNetworkReply::readyRead, this, &RemoteImageDownload::onReadyRead);
    connect(_reply, &QNetworkReply::finished, this, &RemoteImageDownload::onReplyFinished);
}

void RemoteImageDownload::onReadyRead()
{
    if (!_reply)
        return;
    // A non-2xx answer, such as a 404 page, is never written to the target file.
    if (!isSuccessStatus(_reply)) {
        // Not an image body: drop the connection at once.
        _reply->abort();
        return;
    }
    if (!_partial) {
        // The body goes to a temporary file that only a complete answer renames into place,
        // so a download cut short can never pass for a cached image in a later run.
        _partial = new QSaveFile(_target);
        // A file that cannot be opened aborts the reply, which then ends with an error and
        // finishes the download with nothing.
        if (!_partial->open(QIODevice::WriteOnly)) {
            _reply->abort();
            return;
        }
    }
    const QByteArray chunk = _reply->readAll();
    // A short write also aborts; _partial stays open, and onReplyFinished cancels it because the
    // aborted reply reports an error.
    if (_partial->write(chunk) != chunk.size())
        _reply->abort();
}

void RemoteImageDownload::onReplyFinished()
{
    // _reply is cleared before anything else so the destructor cannot abort or delete this reply a
    // second time.
    QNetworkReply* reply = _reply;
    _reply = nullptr;
    reply->deleteLater();

    bool complete = reply->error() == QNetworkReply::NoError && isSuccessStatus(reply);
    if (complete) {
        // No readyRead came before finished, for example with an empty body, so the file is opened
        // here.
        if (!_partial) {
            _partial = new QSaveFile(_target);
            complete = _partial->open(QIODevice::WriteOnly);
        }
        if (complete) {
            const QByteArray rest = reply->readAll();
            // Bytes still buffered in the reply are written before the length check.
            complete = _partial->write(rest) == rest.size();
        }
        bool lengthKnown = false;
        const qint64 declared = reply->header(QNetworkRequest::ContentLengthHeader).toLongLong(&lengthKnown);
        // A declared length catches a body cut short without an error: with Content-Length 5000
        // and 4800 bytes written, the download fails and the temporary file is discarded. Without
        // the header, any completed 2xx body is accepted.
        if (complete && lengthKnown && declared != _partial->size())
            complete = false;
    }
    // commit renames the temporary file onto the target; if that fails, the download fails as
    // well.
    if (complete)
        complete = _partial->commit();
    else if (_partial)
        _partial->cancelWriting();
    delete _partial;
    _partial = nullptr;

    // The target path is reported only after a successful commit, so file() never names a
    // half-written file.
    finish(complete ? std::optional<QString>(_target) : std::nullopt);
}

// ---- NetworkImage ----

NetworkImage::NetworkImage(QString address, QObject* parent) : QObject(parent), _address(std::move(address))
{
}

// ---- RemoteImageCache ----

QNetworkAccessManager& RemoteImageCache::network()
{
    // One long-lived manager for every download of the run.
    static QNetworkAccessManager* manager = new QNetworkAccessManager();
    // Shared by every download and every NetworkImage of the run.
    return *manager;
}

QHash<QString, RemoteImageDownload*>& RemoteImageCache::_inFlight()
{
    static QHash<QString, RemoteImageDownload*> map;
    return map;
}

QString RemoteImageCache::cacheFolder()
{
    const QString support = applicationSupportFolder();
    if (support.isEmpty())
        return {};
    // An empty support folder gives an empty result, which start treats as a failure.
    return QDir(support).filePath(QStringLiteral("vendral_card_cache"));
}

QString RemoteImageCache::_safeExtension(const QString& path)
{
    const QString lower = path.toLower();
    for (const char* ext : {".webp", ".png", ".jpg", ".jpeg"}) {
        if (lower.endsWith(QLatin1String(ext)))
            return QString::fromLatin1(ext);
    }
    return QStringLiteral(".img");
}

QString RemoteImageCache::cacheFileName(const QString& address)
{
    const QUrl url(address);
    const QString extension = _safeExtension(url.path());
    QByteArray encoded =
        address.toUtf8().toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
    encoded.replace('=', QByteArray());
    const QString name = QString::fromLatin1(encoded) + extension;
    // Worked limit with ".png": a 188-byte address encodes to 251 characters, and the 255-byte
    // name is kept. A 189-byte address encodes to 252 characters and falls through to the hashed
    // form.
    if (name.toUtf8().size() <= kMaxFileNameBytes)
        return name;
    const QByteArray digest = QCryptographicHash::hash(address.toUtf8(), QCryptographicHash::Sha256).toHex();
    // The hashed name is "h~", 64 hex digits and the extension, at most 71 bytes; "~" is not a
    // base64url character, so it cannot match an encoded name.
    return QStringLiteral("h~") + QString::fromLatin1(digest) + extension;
}

RemoteImageDownload* RemoteImageCache::get(const QString& address)
{
    auto& map = _inFlight();
    // A recorded download is returned as it is, finished or not; a failed one is handed out again
    // and never retried.
    if (RemoteImageDownload* known = map.value(address))
        return known;
    auto* download = new RemoteImageDownload(address);
    // Recorded before start runs, so a start that finishes at once from a cached file still leaves
    // the entry for later calls.
    map.insert(address, download);
    download->start(network());
    return download;
}

NetworkImage* RemoteImageCache::networkImage(const QString& address)
{
    auto& map = networkImages();
    if (NetworkImage* known = map.value(address))
        return known;
    auto* image = new NetworkImage(address);
    map.insert(address, image);
    const QUrl url(address, QUrl::TolerantMode);
    // A refused address still gets a recorded image that fails on the event loop, so the caller
    // can connect to finished first.
    if (!isWebAddress(url)) {
        QTimer::singleShot(0, image, [image] {
            image->_state = NetworkImage::State::failed;
            emit image->finished();
        });
        return image;
    }
    QNetworkRequest request(url);
    request.setTransferTimeout(kTransferTimeoutMs);
    QNetworkReply* reply = network().get(request);
    // The lambda's context is the image, so it does not run if the image is deleted first. A body
    // that QImage cannot decode leaves a null image and the failed state.
    QObject::connect(reply, &QNetworkReply::finished, image, [image, reply] {
        reply->deleteLater();
        QImage decoded;
        if (reply->error() == QNetworkReply::NoError && isSuccessStatus(reply))
            decoded.loadFromData(reply->readAll());
        image->_image = decoded;
        image->_state = decoded.isNull() ? NetworkImage::State::failed : NetworkImage::State::loaded;
        emit image->finished();
    });
    return image;
}

void RemoteImageCache::_resetForTesting()
{
    // Deletion is deferred to the event loop, but the tables are cleared at once, so the next get
    // or networkImage creates new objects.
    for (RemoteImageDownload* download : std::as_const(_inFlight()))
        download->deleteLater();
    _inFlight().clear();
    for (NetworkImage* image : std::as_const(networkImages()))
        image->deleteLater();
    networkImages().clear();
}
