/*
 * Fetches pictures from web addresses in two ways: RemoteImageDownload keeps the answer as a file
 * in a private cache folder and decodes it into the shared decoded-picture store, and NetworkImage
 * decodes the answer straight into that store without touching the disk. Both get their bytes from
 * RemoteImageCache::fetch, so one transfer per address serves every caller at once. The registries
 * of downloads, images, transfers and refused addresses are function-local statics that live for
 * the whole run. Every entry point first calls endWithApplication, so that releaseAll, the
 * deletion of pending objects and then the network manager run as the application ends.
 */
#include "services/assets/remote_image_cache.h"

#include "platform/settings_folder.h"
#include "platform/whole_write.h"
#include "services/assets/decoded_picture_store.h"
#include "services/assets/host_transfer_slots.h"
#include "services/assets/picture_decode_queue.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QRandomGenerator>
#include <QTimer>
#include <QUrl>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace {

// Server-given picture addresses are fetched only from the web: a "file:" or "qrc:" address
// from a server must never read the user's own files.
bool isWebAddress(const QUrl& url)
{
    // The check is case-insensitive, and an address that does not parse is turned down even when
    // its scheme matches.
    const QString scheme = url.scheme().toLower();
    return url.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https"));
}

// One NetworkImage per address, created without a parent; entries leave only through releaseAll.
QHash<QString, NetworkImage*>& networkImages()
{
    static QHash<QString, NetworkImage*> images;
    return images;
}

// The running transfer of each address; an entry is removed when its transfer finishes.
QHash<QString, CappedDownload*>& fetches()
{
    static QHash<QString, CappedDownload*> running;
    return running;
}

HostTransferSlots& hostSlots()
{
    static HostTransferSlots perHost;
    return perHost;
}

CappedDownload::Limits& stallRule()
{
    // Only the stall fields of this rule are copied into new transfers, so the cap passed here has
    // no effect.
    static CappedDownload::Limits rule = CappedDownload::pictureLimits(0);
    return rule;
}

// The cache folder exists as a real folder of this user, readable by nobody else. A folder
// that is a link or belongs to someone else is not used at all.
bool prepareCacheFolder(const QString& folder)
{
    const QByteArray path = QFile::encodeName(folder);
    // Creates the parent folders first; the cache folder itself is made below so that it gets mode
    // 0700.
    if (!QDir().mkpath(QFileInfo(folder).absolutePath()))
        return false;
    // EEXIST is tolerated because an existing path is checked by lstat next.
    if (::mkdir(path.constData(), 0700) != 0 && errno != EEXIST)
        return false;
    struct stat st {};
    // lstat does not follow links, so a link at the path fails S_ISDIR; the owner must be the
    // effective user.
    if (::lstat(path.constData(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid())
        return false;
    // 07777 includes the setuid, setgid and sticky bits. For example, a mode of 0755 or 01700 is
    // reset to 0700.
    if ((st.st_mode & 07777) != 0700 && ::chmod(path.constData(), 0700) != 0)
        return false;
    return true;
}

// A finished file of an earlier run: a non-empty regular file, never a link.
bool isCachedFile(const QString& path)
{
    struct stat st {};
    // An empty file is not counted as cached, so its address is fetched again.
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0;
}

qint64 downloadCapOf(PictureKind kind)
{
    // Every kind other than Photo gets the card-art cap.
    return kind == PictureKind::Photo ? kPhotoDownloadCap : kCardArtDownloadCap;
}

// The larger of two kinds' boxes: one image of an address serves both.
PictureKind largerKind(PictureKind a, PictureKind b)
{
    // Only the widths are compared, and a tie keeps a.
    return pictureBox(a).width() >= pictureBox(b).width() ? a : b;
}

QPointer<QCoreApplication>& endingApplication()
{
    // QPointer becomes null once its application is destroyed, so a later application instance
    // registers its own post routine.
    static QPointer<QCoreApplication> app;
    return app;
}

} // namespace

// ---- RemoteImageDownload ----

RemoteImageDownload::RemoteImageDownload(QString address, QObject* parent)
    : QObject(parent), m_address(std::move(address))
{
}

void RemoteImageDownload::finish(std::optional<QString> file)
{
    // A second finish is ignored, so finished is emitted at most once.
    if (m_finished)
        return;
    m_finished = true;
    m_file = std::move(file);
    emit finished();
}

void RemoteImageDownload::finishLater()
{
    // Finished after the caller has recorded and connected to this download.
    QTimer::singleShot(0, this, [this] { finish(std::nullopt); });
}

void RemoteImageDownload::start()
{
    const QUrl url(m_address, QUrl::TolerantMode);
    if (!isWebAddress(url)) {
        qWarning().noquote() << "RemoteImageCache: not a web address, not fetched:" << url.scheme();
        finishLater();
        return;
    }
    // Addresses refused earlier in this run finish without a request.
    if (RemoteImageCache::refused().contains(m_address)) {
        finishLater();
        return;
    }
    m_folder = RemoteImageCache::cacheFolder();
    // An empty path means the platform has no application-support folder.
    if (m_folder.isEmpty() || !prepareCacheFolder(m_folder)) {
        finishLater();
        return;
    }
    const QString target = QDir(m_folder).filePath(RemoteImageCache::cacheFileName(m_address));
    if (isCachedFile(target)) {
        // No signal is emitted here: get has not returned yet, and its caller sees isFinished()
        // already true.
        m_finished = true;
        m_file = target;
        return;
    }
    // This transfer may be the one a NetworkImage of the same address already started.
    CappedDownload* fetch = RemoteImageCache::fetch(m_address, kCardArtDownloadCap);
    connect(fetch, &CappedDownload::finished, this, [this, fetch] { onFetched(fetch); });
}

void RemoteImageDownload::onFetched(CappedDownload* fetch)
{
    const bool complete = fetch->outcome() == CappedDownload::Outcome::Complete;
    // A transfer shared through fetch may run under another caller's cap, so a complete body is
    // also checked against this one.
    if (fetch->outcome() == CappedDownload::Outcome::TooLarge ||
        (complete && fetch->body().size() > kCardArtDownloadCap)) {
        qWarning().noquote() << "RemoteImageCache: picture over" << kCardArtDownloadCap << "bytes, not kept";
        RemoteImageCache::refused().insert(m_address);
        finish(std::nullopt);
        return;
    }
    // Other failures are not added to refused, so a NetworkImage may still try the address.
    if (!complete) {
        finish(std::nullopt);
        return;
    }
    // Only a picture is kept: a body that does not decode is neither stored nor fetched again.
    // It is decoded once, off the window's thread, into the small copy the views show.
    const QByteArray body = fetch->body();
    PictureDecodeQueue::decode(body, PictureKind::CardArt, this,
                               [this, body](const DecodedPicture& decoded) { onBodyDecoded(body, decoded); });
}

void RemoteImageDownload::onBodyDecoded(const QByteArray& body, const DecodedPicture& decoded)
{
    if (decoded.image.isNull()) {
        qWarning().noquote() << "RemoteImageCache: answer is not a picture, not kept:" << decoded.error;
        RemoteImageCache::refused().insert(m_address);
        finish(std::nullopt);
        return;
    }
    const QString name = RemoteImageCache::cacheFileName(m_address);
    // A write failure finishes with nothing but does not refuse the address.
    if (!RemoteImageCache::writeCacheFile(m_folder, name, body)) {
        finish(std::nullopt);
        return;
    }
    // The new file's name is passed as keep, so trimming never removes the file just written.
    RemoteImageCache::trimToBudget(m_folder, RemoteImageCache::budget(), name);
    m_file = QDir(m_folder).filePath(name);
    m_sourceSize = decoded.sourceSize;
    // Stored under the "file:" key, so picture() returns it without reading the disk again.
    DecodedPictureStore::shared().keep(pictureKey(), decoded.image);
    finish(m_file);
}

QString RemoteImageDownload::pictureKey() const
{
    // The "file:" prefix keeps these entries apart from a NetworkImage's "net:" entries for the
    // same address.
    return QStringLiteral("file:") + m_file.value_or(QString());
}

RemoteImageDownload::PictureState RemoteImageDownload::pictureState() const
{
    if (!m_file)
        return PictureState::Absent;
    // Ready is checked first, so a picture held in the store counts even while a decode is
    // flagged.
    if (DecodedPictureStore::shared().contains(pictureKey()))
        return PictureState::Ready;
    if (m_decoding)
        return PictureState::Decoding;
    // A file that has never been decoded, and is not being decoded, reports Absent.
    return m_pictureFailed ? PictureState::Failed : PictureState::Absent;
}

QImage RemoteImageDownload::picture()
{
    if (!m_finished || !m_file)
        return {};
    // Once the store has dropped the picture, it is decoded again from the file.
    if (QImage kept = DecodedPictureStore::shared().picture(pictureKey()); !kept.isNull())
        return kept;
    // A failed decode is not retried by this object, and a running one is not started twice.
    if (m_decoding || m_pictureFailed)
        return {};
    m_decoding = true;
    PictureDecodeQueue::decodeFile(*m_file, PictureKind::CardArt, kCardArtDownloadCap, this,
                                   [this](const DecodedPicture& decoded) { onFileDecoded(decoded); });
    return {};
}

void RemoteImageDownload::onFileDecoded(const DecodedPicture& decoded)
{
    m_decoding = false;
    if (decoded.image.isNull()) {
        // A file that no longer decodes is shown through the network instead.
        qWarning().noquote() << "RemoteImageCache: cached picture does not decode:" << decoded.error;
        m_pictureFailed = true;
    } else {
        m_sourceSize = decoded.sourceSize;
        DecodedPictureStore::shared().keep(pictureKey(), decoded.image);
    }
    // Emitted on failure as well, so that waiting views stop waiting.
    emit pictureReady();
}

// ---- NetworkImage ----

NetworkImage::NetworkImage(QString address, QObject* parent) : QObject(parent), m_address(std::move(address))
{
}

void NetworkImage::fail()
{
    m_state = State::Failed;
    emit finished();
}

void NetworkImage::onFetched(CappedDownload* fetch)
{
    // The kind can grow through largerKind while the request runs, so the cap is read when the
    // answer arrives.
    const qint64 cap = downloadCapOf(m_kind);
    const bool complete = fetch->outcome() == CappedDownload::Outcome::Complete;
    if (fetch->outcome() == CappedDownload::Outcome::TooLarge || (complete && fetch->body().size() > cap)) {
        qWarning().noquote() << "RemoteImageCache: picture over" << cap << "bytes, not shown";
        RemoteImageCache::refused().insert(m_address);
        fail();
        return;
    }
    if (!complete) {
        fail();
        return;
    }
    PictureDecodeQueue::decode(fetch->body(), m_kind, this,
                               [this](const DecodedPicture& decoded) { onDecoded(decoded); });
}

void NetworkImage::onDecoded(const DecodedPicture& decoded)
{
    if (decoded.image.isNull()) {
        qWarning().noquote() << "RemoteImageCache: answer is not a picture, not shown:" << decoded.error;
        RemoteImageCache::refused().insert(m_address);
        fail();
        return;
    }
    m_sourceSize = decoded.sourceSize;
    // The picture lives only in the shared store; image() reads it from there.
    DecodedPictureStore::shared().keep(pictureKey(), decoded.image);
    m_state = State::Loaded;
    emit finished();
}

QString NetworkImage::pictureKey() const
{
    return QStringLiteral("net:") + m_address;
}

QImage NetworkImage::image() const
{
    if (m_state != State::Loaded)
        return {};
    // Null even while Loaded once the store has dropped the picture; networkImage then fetches it
    // again.
    return DecodedPictureStore::shared().picture(pictureKey());
}

// ---- RemoteImageCache ----

namespace {

QNetworkAccessManager*& networkSlot()
{
    static QNetworkAccessManager* manager = nullptr;
    return manager;
}

} // namespace

QNetworkAccessManager& RemoteImageCache::network()
{
    // One long-lived manager for every download of the run.
    QNetworkAccessManager*& manager = networkSlot();
    // Created on first use without a parent; the post routine in endWithApplication deletes it.
    if (!manager)
        manager = new QNetworkAccessManager();
    return *manager;
}

QHash<QString, RemoteImageDownload*>& RemoteImageCache::inFlight()
{
    static QHash<QString, RemoteImageDownload*> map;
    return map;
}

QSet<QString>& RemoteImageCache::refused()
{
    static QSet<QString> addresses;
    return addresses;
}

qint64& RemoteImageCache::budget()
{
    static qint64 bytes = kCacheBudgetBytes;
    return bytes;
}

CappedDownload* RemoteImageCache::fetch(const QString& address, qint64 cap)
{
    endWithApplication();
    auto& running = fetches();
    // A known transfer has its cap raised and is returned with its stall limits unchanged.
    if (CappedDownload* known = running.value(address)) {
        known->raiseCap(cap);
        return known;
    }
    const QUrl url(address, QUrl::TolerantMode);
    CappedDownload::Limits limits = CappedDownload::pictureLimits(cap);
    // The stall window comes from the rule, which tests can change.
    limits.stallMs = stallRule().stallMs;
    limits.stallBytes = stallRule().stallBytes;
    auto* download = new CappedDownload(network(), QNetworkRequest(url), limits, CappedDownload::Deferred{});
    running.insert(address, download);
    hostSlots().add(download, url);
    // The registry is the only owner: it lets go once every follower has had the result.
    QObject::connect(download, &CappedDownload::finished, download, [address, download] {
        // The identity check keeps a newer transfer registered under the same address from being
        // removed. deleteLater lets the other receivers of finished run first.
        if (fetches().value(address) == download)
            fetches().remove(address);
        download->deleteLater();
    });
    return download;
}

QString RemoteImageCache::cacheFolder()
{
    const QString support = applicationSupportFolder();
    if (support.isEmpty())
        return {};
    return QDir(support).filePath(QStringLiteral("vendral_card_cache"));
}

QString RemoteImageCache::safeExtension(const QString& path)
{
    const QString lower = path.toLower();
    // Only the URL path counts, so a query does not change the extension. For example, "/a/B.PNG"
    // gives ".png" and "/a/b.gif" gives ".img".
    for (const char* ext : {".webp", ".png", ".jpg", ".jpeg"}) {
        if (lower.endsWith(QLatin1String(ext)))
            return QString::fromLatin1(ext);
    }
    return QStringLiteral(".img");
}

QString RemoteImageCache::cacheFileName(const QString& address)
{
    const QUrl url(address);
    // The address is hashed as written, so two spellings of one URL give two files.
    const QByteArray digest = QCryptographicHash::hash(address.toUtf8(), QCryptographicHash::Sha256).toHex();
    return QString::fromLatin1(digest) + safeExtension(url.path());
}

bool RemoteImageCache::writeCacheFile(const QString& folder, const QString& name, const QByteArray& bytes)
{
    const int dir =
        ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (dir < 0)
        return false;
    const QByteArray finalName = QFile::encodeName(name);
    QByteArray partName;
    int fd = -1;
    // Up to eight random names are tried; only a name clash (EEXIST) leads to another attempt.
    for (int attempt = 0; attempt < 8 && fd < 0; ++attempt) {
        partName = ".part-" + QByteArray::number(QRandomGenerator::global()->generate64(), 16);
        // O_EXCL: a new file or nothing; whatever already sits at the name is never opened.
        fd = ::openat(dir, partName.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0 && errno != EEXIST)
            break;
    }
    if (fd < 0) {
        ::close(dir);
        return false;
    }
    // fchmod sets 0600 exactly, whatever the umask did at creation.
    bool ok = ::fchmod(fd, 0600) == 0 && writeWhole(fd, bytes);
    // A failing close counts as a failed write.
    ok = ::close(fd) == 0 && ok;
    // rename replaces a link planted at the final name; it never follows it.
    ok = ok && ::renameat(dir, partName.constData(), dir, finalName.constData()) == 0;
    // On any failure the temporary file is removed, and the final name is left as it was.
    if (!ok)
        ::unlinkat(dir, partName.constData(), 0);
    ::close(dir);
    return ok;
}

void RemoteImageCache::trimToBudget(const QString& folder, qint64 budget, const QString& keep)
{
    // Hidden files, the ".part-" temporaries among them, are counted and may be removed; links are
    // skipped.
    QFileInfoList files = QDir(folder).entryInfoList(
        QDir::Files | QDir::Hidden | QDir::System | QDir::NoSymLinks, QDir::NoSort);
    qint64 total = 0;
    for (const QFileInfo& file : std::as_const(files))
        total += file.size();
    // Oldest modification time first.
    std::sort(files.begin(), files.end(),
              [](const QFileInfo& a, const QFileInfo& b) { return a.lastModified() < b.lastModified(); });
    for (const QFileInfo& file : std::as_const(files)) {
        if (total <= budget)
            break;
        if (file.fileName() == keep)
            continue;
        // The size is subtracted only when unlink succeeds. For example, with a budget of 100 and
        // files of 60 (oldest), 50 and 30 (kept), the total of 140 drops to 80 after the first
        // removal, and the loop stops.
        if (::unlink(QFile::encodeName(file.filePath()).constData()) == 0)
            total -= file.size();
    }
}

RemoteImageDownload* RemoteImageCache::get(const QString& address)
{
    endWithApplication();
    auto& map = inFlight();
    // A recorded download is returned even when it failed, so a failed address stays failed for
    // the run.
    if (RemoteImageDownload* known = map.value(address))
        return known;
    auto* download = new RemoteImageDownload(address);
    map.insert(address, download);
    // start either finishes at once from a cached file or posts its failure, so connecting after
    // get still catches finished.
    download->start();
    return download;
}

NetworkImage* RemoteImageCache::networkImage(const QString& address, PictureKind kind)
{
    endWithApplication();
    auto& map = networkImages();
    NetworkImage* image = map.value(address);
    if (image) {
        // Its picture left the memory budget: fetched again, as for the first time.
        const bool evicted = image->m_state == NetworkImage::State::Loaded &&
                             !DecodedPictureStore::shared().contains(image->pictureKey());
        if (!evicted) {
            // Only a pending image is widened, so its decode uses the larger box; a loaded one
            // keeps its kind.
            if (image->m_state == NetworkImage::State::Pending)
                image->m_kind = largerKind(image->m_kind, kind);
            return image;
        }
        // The image is reset to Pending and fetched again under the possibly larger kind.
        image->m_state = NetworkImage::State::Pending;
        image->m_kind = largerKind(image->m_kind, kind);
    } else {
        image = new NetworkImage(address);
        image->m_kind = kind;
        map.insert(address, image);
    }
    const QUrl url(address, QUrl::TolerantMode);
    if (!isWebAddress(url) || refused().contains(address)) {
        // The failure is posted, so the caller can connect to finished first.
        QTimer::singleShot(0, image, [image] { image->fail(); });
        return image;
    }
    CappedDownload* download = fetch(address, downloadCapOf(image->m_kind));
    QObject::connect(
        download, &CappedDownload::finished, image, [image, download] { image->onFetched(download); },
        Qt::SingleShotConnection);
    return image;
}

void RemoteImageCache::setStallRuleForTesting(int windowMs, qint64 bytes)
{
    stallRule().stallMs = windowMs;
    stallRule().stallBytes = bytes;
}

void RemoteImageCache::setBudgetForTesting(qint64 bytes)
{
    budget() = bytes;
}

void RemoteImageCache::releaseAll()
{
    const QList<RemoteImageDownload*> downloads = inFlight().values();
    // Each registry is emptied before its objects are deleted.
    inFlight().clear();
    qDeleteAll(downloads);
    const QList<NetworkImage*> images = networkImages().values();
    networkImages().clear();
    qDeleteAll(images);
    // Sole owner of the running transfers: dropping them aborts their connections. Those that
    // wait for a slot are dropped unsent.
    hostSlots().clear();
    const QList<CappedDownload*> running = fetches().values();
    fetches().clear();
    qDeleteAll(running);
    // The decode queue is drained and the store cleared only after every owner of a callback has
    // been deleted.
    PictureDecodeQueue::drain();
    DecodedPictureStore::shared().clear();
    refused().clear();
}

void RemoteImageCache::endWithApplication()
{
    QCoreApplication* app = QCoreApplication::instance();
    if (!app || endingApplication() == app)
        return;
    endingApplication() = app;
    // The routine runs as the application is destroyed, and only once for each application
    // instance.
    qAddPostRoutine([] {
        releaseAll();
        // Transfers that finished a moment ago still wait for their deferred deletion.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        delete networkSlot();
        networkSlot() = nullptr;
    });
}

void RemoteImageCache::resetForTesting()
{
    releaseAll();
    // Restores the disk budget, the stall rule and the decoded-picture budget to their defaults.
    budget() = kCacheBudgetBytes;
    stallRule() = CappedDownload::pictureLimits(0);
    DecodedPictureStore::shared().setBudget(DecodedPictureStore::kDefaultBudgetBytes);
}

int RemoteImageCache::heldObjectsForTesting()
{
    return int(inFlight().size() + networkImages().size() + fetches().size());
}
