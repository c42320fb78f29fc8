#include "services/assets/decoded_picture_store.h"
#include "services/assets/picture_decode_queue.h"
#include "services/assets/remote_image_cache.h"
#include "support/assets_fixture.h"
#include "support/heap_bytes.h"
#include "support/hostile_http_server.h"
#include "support/huge_pictures.h"
#include "support/widgets_test_support.h"
#include "widgets/kit/avatar_view.h"
#include "widgets/kit/cached_remote_image.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHttpServer>
#include <QHttpServerResponse>
#include <QPainter>
#include <QPointer>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QtTest>

#include <fcntl.h>
#include <sys/stat.h>

#include <ctime>

namespace {

// A bare HTTP/1.1 server for answers QHttpServer cannot give: a body cut short, an answer
// held back until the test releases it, a length past any cap, or a body that never ends.
class RawHttpServer : public QObject {
    Q_OBJECT
public:
    enum class Mode { Truncate, Hold, Deflate, AnnounceOversized, Endless };
    // The endless body stops here, so that a client that never lets go still ends the test.
    static constexpr qint64 kEndlessBound = 160 * 1024 * 1024;
    explicit RawHttpServer(Mode mode, QByteArray body) : m_mode(mode), m_body(std::move(body))
    {
        m_server.listen(QHostAddress::LocalHost, 0);
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* s = m_server.nextPendingConnection()) {
                connect(s, &QTcpSocket::readyRead, this, [this, s] { onData(s); });
                connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
            }
        });
    }
    QString url(const QString& path) const
    {
        return QStringLiteral("http://127.0.0.1:%1%2").arg(m_server.serverPort()).arg(path);
    }
    int requests() const { return m_requests; }
    // Bytes of body the kernel took from this server.
    qint64 bodyBytesSent() const { return m_sent; }
    // The client dropped the connection.
    bool closedByClient() const { return m_closed; }
    void setAnnouncedLength(qint64 length) { m_announced = length; }
    void release()
    {
        for (const QPointer<QTcpSocket>& s : std::as_const(m_held))
            if (s)
                answer(s);
        m_held.clear();
    }

private:
    void onData(QTcpSocket* s)
    {
        QByteArray& buf = m_buffers[s];
        buf += s->readAll();
        if (!buf.contains("\r\n\r\n"))
            return;
        m_buffers.remove(s);
        ++m_requests;
        if (m_mode == Mode::Truncate) {
            s->write("HTTP/1.1 200 OK\r\nContent-Type: image/png\r\nContent-Length: " +
                     QByteArray::number(m_body.size()) + "\r\n\r\n" + m_body.left(m_body.size() / 3));
            s->flush();
            s->disconnectFromHost();
        } else if (m_mode == Mode::Deflate) {
            // Content-Length counts the compressed bytes, not the image the client keeps.
            const QByteArray packed = qCompress(m_body).mid(4);
            s->write("HTTP/1.1 200 OK\r\nContent-Type: image/png\r\nContent-Encoding: deflate\r\n"
                     "Connection: close\r\nContent-Length: " +
                     QByteArray::number(packed.size()) + "\r\n\r\n" + packed);
            s->flush();
            s->disconnectFromHost();
        } else if (m_mode == Mode::AnnounceOversized) {
            connect(s, &QTcpSocket::disconnected, this, [this] { m_closed = true; });
            s->write("HTTP/1.1 200 OK\r\nContent-Type: image/png\r\nContent-Length: " +
                     QByteArray::number(m_announced) + "\r\n\r\n" + m_body.left(16));
            m_held << QPointer<QTcpSocket>(s);
        } else if (m_mode == Mode::Endless) {
            connect(s, &QTcpSocket::disconnected, this, [this] { m_closed = true; });
            s->write("HTTP/1.1 200 OK\r\nContent-Type: image/png\r\nTransfer-Encoding: chunked\r\n\r\n");
            connect(s, &QTcpSocket::bytesWritten, this, [this, s](qint64 n) {
                m_sent += n;
                pump(s);
            });
            pump(s);
        } else {
            m_held << QPointer<QTcpSocket>(s);
        }
    }
    void pump(QTcpSocket* s)
    {
        static const QByteArray chunk = "10000\r\n" + QByteArray(0x10000, 'x') + "\r\n";
        while (s->state() == QAbstractSocket::ConnectedState && s->bytesToWrite() < 4 * chunk.size() &&
               m_queued < kEndlessBound) {
            s->write(chunk);
            m_queued += chunk.size();
        }
    }
    void answer(QTcpSocket* s)
    {
        s->write("HTTP/1.1 200 OK\r\nContent-Type: image/png\r\nConnection: close\r\nContent-Length: " +
                 QByteArray::number(m_body.size()) + "\r\n\r\n" + m_body);
        s->flush();
        s->disconnectFromHost();
    }

    QTcpServer m_server;
    Mode m_mode;
    QByteArray m_body;
    int m_requests = 0;
    qint64 m_announced = 0;
    qint64 m_queued = 0;
    qint64 m_sent = 0;
    bool m_closed = false;
    QHash<QTcpSocket*, QByteArray> m_buffers;
    QList<QPointer<QTcpSocket>> m_held;
};

QStringList filesIn(const QString& folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System);
}

} // namespace

class TestRemoteImageCache : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void downloadWrittenAndReused();
    void notFoundGivesNoneAndFallback();
    void emptyCachedFileDownloadedAgain();
    void bodyCutShortLeavesNoFile();
    void compressedAnswerIsComplete();
    void pendingRequestsShareOneDownload();
    void viewKeepsLastResultWhileNewPending();
    void afterFailedAddressNextPendingShowsLoading();
    void unparsableAddressGivesNone();
    void addressWithSpaceIsFetched();
    void onlyWebAddressesAreFetched_data();
    void onlyWebAddressesAreFetched();

    void announcedLengthOverCapIsRefused_data();
    void announcedLengthOverCapIsRefused();
    void endlessBodyIsAbandonedAtCap_data();
    void endlessBodyIsAbandonedAtCap();
    void undecodableAnswerIsNotKeptNorFetchedAgain();
    void cardAndPhotoOfOneAddressShareOneDownload();
    void drippingHostLetsGoAndStarvesNoOne();
    void cacheKeepsToBudgetOldestFirst_data();
    void cacheKeepsToBudgetOldestFirst();
    void plantedLinkIsReplacedNotFollowed_data();
    void plantedLinkIsReplacedNotFollowed();
    void folderAndFilesArePrivate();
    void plantedFolderLinkIsNotUsed();

    void hugePictureIsDecodedSmall_data();
    void hugePictureIsDecodedSmall();
    void fortyEightHugePhotosStayUnderBudget();
    void decodedPicturesLeaveOldestFirst();
    void hugeCardArtIsDecodedOnceAcrossRepaints();
    void earlierRunsHugeFileIsDecodedSmall_data();
    void earlierRunsHugeFileIsDecodedSmall();
    void avatarShowsCappedPhoto_data();
    void avatarShowsCappedPhoto();

private:
    QString url(const QString& path) const
    {
        return QStringLiteral("http://127.0.0.1:%1%2").arg(m_port).arg(path);
    }

    QHttpServer m_http;
    quint16 m_port = 0;
    QHash<QString, int> m_hits;
    QByteArray m_png;
    // 5000 × 5000 pixels in four flat quadrants: about 95 MB once decoded in full.
    QByteArray m_hugePng;
    QByteArray m_hugeJpeg;
};

// A host that drips every picture a byte at a time: each transfer ends by the stall rule and
// frees its connection, so a good picture asked for after them from the same host still
// loads (judged from when it begins, not from when it waited), and a picture from another
// host loads while all six connections of the dripping one are held.
void TestRemoteImageCache::drippingHostLetsGoAndStarvesNoOne()
{
    HostileHttpServer dripping(HostileHttpServer::Mode::Drip);
    const QByteArray png = m_png;
    dripping.setScript([png](QTcpSocket* socket, const QByteArray& head) {
        if (!head.startsWith("GET /good.png"))
            return false;
        socket->write("HTTP/1.1 200 OK\r\nContent-Type: image/png\r\nConnection: close\r\nContent-Length: " +
                      QByteArray::number(png.size()) + "\r\n\r\n" + png);
        socket->disconnectFromHost();
        return true;
    });
    RemoteImageCache::setStallRuleForTesting(600, 256);
    QElapsedTimer elapsed;
    elapsed.start();
    QList<RemoteImageDownload*> drips;
    for (int i = 0; i < 9; ++i)
        drips << RemoteImageCache::get(dripping.url(QStringLiteral("/drip-%1.png").arg(i)));
    RemoteImageDownload* sameHost = RemoteImageCache::get(dripping.url(QStringLiteral("/good.png")));
    RemoteImageDownload* otherHost = RemoteImageCache::get(url("/card.png?other-host"));

    QTRY_VERIFY(otherHost->isFinished());
    QVERIFY(otherHost->file().has_value());
    QVERIFY(!sameHost->isFinished());
    // Six at a time go to the dripping host; the others wait unsent.
    QCOMPARE(dripping.requests(), 6);

    QTRY_VERIFY_WITH_TIMEOUT(sameHost->isFinished(), 20000);
    QVERIFY2(sameHost->file().has_value(), "the good picture of the dripping host did not load");
    for (RemoteImageDownload* drip : std::as_const(drips)) {
        QTRY_VERIFY_WITH_TIMEOUT(drip->isFinished(), 20000);
        QVERIFY(!drip->file().has_value());
    }
    QCOMPARE(dripping.requests(), 10);
    QVERIFY(dripping.closedByClient());
    // Three windows' worth of drips at most, where each used to hold its connection for the
    // whole two and a half minutes (generous against a loaded machine).
    QVERIFY2(elapsed.elapsed() < 15000, qPrintable(QString::number(elapsed.elapsed())));
}

void TestRemoteImageCache::initTestCase()
{
    QStandardPaths::setTestModeEnabled(true);
    m_png = AssetsFixture::encodedImage("png", 40, 30);
    m_http.route("/card.png", [this](const QHttpServerRequest& req) {
        ++m_hits[req.url().path() + QLatin1Char('?') + req.url().query()];
        return QHttpServerResponse("image/png", m_png);
    });
    m_http.route("/not-a-picture.png", [this](const QHttpServerRequest& req) {
        ++m_hits[req.url().path()];
        return QHttpServerResponse("image/png", QByteArray("<html>not a picture</html>"));
    });
    m_hugePng = quadrantPicture("png", 5000, 5000);
    m_hugeJpeg = quadrantPicture("jpeg", 5000, 5000);
    qInfo() << "5000 x 5000 pictures on the wire: PNG" << m_hugePng.size() << "bytes, JPEG"
            << m_hugeJpeg.size();
    m_http.route("/huge.png", [this](const QHttpServerRequest& req) {
        ++m_hits[req.url().path() + QLatin1Char('?') + req.url().query()];
        return QHttpServerResponse("image/png", m_hugePng);
    });
    m_http.route("/huge.jpg", [this](const QHttpServerRequest& req) {
        ++m_hits[req.url().path() + QLatin1Char('?') + req.url().query()];
        return QHttpServerResponse("image/jpeg", m_hugeJpeg);
    });
    m_http.route("/missing.png", [this](const QHttpServerRequest& req) {
        ++m_hits[req.url().path()];
        return QHttpServerResponse(QHttpServerResponse::StatusCode::NotFound);
    });
    m_port = m_http.listen(QHostAddress::LocalHost, 0);
    QVERIFY(m_port != 0);
    QVERIFY(!RemoteImageCache::cacheFolder().isEmpty());
    QVERIFY(RemoteImageCache::cacheFolder().endsWith(QStringLiteral("/vendral_card_cache")));
}

void TestRemoteImageCache::init()
{
    QDir(RemoteImageCache::cacheFolder()).removeRecursively();
    RemoteImageCache::resetForTesting();
    m_hits.clear();
}

void TestRemoteImageCache::cleanup()
{
    RemoteImageCache::resetForTesting();
}

void TestRemoteImageCache::downloadWrittenAndReused()
{
    const QString address = url("/card.png?v=1");
    RemoteImageDownload* d = RemoteImageCache::get(address);
    QCOMPARE(RemoteImageCache::get(address), d);
    QTRY_VERIFY(d->isFinished());
    QVERIFY(d->file().has_value());
    // The file sits inside the cache folder under the address's name.
    QCOMPARE(*d->file(),
             QDir(RemoteImageCache::cacheFolder()).filePath(RemoteImageCache::cacheFileName(address)));
    QFile file(*d->file());
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), m_png);
    QCOMPARE(m_hits.value("/card.png?v=1"), 1);
    QCOMPARE(filesIn(RemoteImageCache::cacheFolder()).size(), 1);
    const QString firstFile = *d->file();

    // A later run finds the file by name and makes no request.
    RemoteImageCache::resetForTesting();
    RemoteImageDownload* again = RemoteImageCache::get(address);
    QVERIFY(again->isFinished());
    QCOMPARE(again->file().value_or(QString()), firstFile);
    QTest::qWait(50);
    QCOMPARE(m_hits.value("/card.png?v=1"), 1);

    // Another query is another file.
    RemoteImageDownload* other = RemoteImageCache::get(url("/card.png?v=2"));
    QTRY_VERIFY(other->isFinished());
    QVERIFY(other->file().has_value());
    QVERIFY(*other->file() != firstFile);
    QCOMPARE(filesIn(RemoteImageCache::cacheFolder()).size(), 2);
}

void TestRemoteImageCache::notFoundGivesNoneAndFallback()
{
    const QString address = url("/missing.png");
    CachedRemoteImage view(address, ImageFit::Fill, 60);
    view.resize(40, 60);
    QCOMPARE(view.shown(), CachedRemoteImage::Shown::Loading);
    RemoteImageDownload* d = RemoteImageCache::get(address);
    QTRY_VERIFY(d->isFinished());
    QVERIFY(!d->file().has_value());
    QVERIFY(filesIn(RemoteImageCache::cacheFolder()).isEmpty());
    // The view falls back to the network image, which fails too: the broken-picture box.
    QTRY_COMPARE(view.shown(), CachedRemoteImage::Shown::Broken);
    const QImage shot = view.grab().toImage();
    widgets_test::savePicture(
        shot, QDir(QStringLiteral(VENDRAL_TEST_OUTPUT_DIR)).filePath("remote_image_broken.png"));
    QCOMPARE(shot.pixelColor(2, 2), QColor::fromRgba(kRemoteImagePlaceholderColor));
    // Recorded as failed: asking again in this run makes no new cached request.
    const int before = m_hits.value("/missing.png");
    QCOMPARE(RemoteImageCache::get(address), d);
    QTest::qWait(50);
    QCOMPARE(m_hits.value("/missing.png"), before);
}

void TestRemoteImageCache::emptyCachedFileDownloadedAgain()
{
    const QString address = url("/card.png?v=empty");
    QDir().mkpath(RemoteImageCache::cacheFolder());
    const QString path =
        QDir(RemoteImageCache::cacheFolder()).filePath(RemoteImageCache::cacheFileName(address));
    {
        QFile empty(path);
        QVERIFY(empty.open(QIODevice::WriteOnly));
    }
    RemoteImageDownload* d = RemoteImageCache::get(address);
    QVERIFY(!d->isFinished());
    QTRY_VERIFY(d->isFinished());
    QCOMPARE(d->file().value_or(QString()), path);
    QCOMPARE(QFileInfo(path).size(), m_png.size());
    QCOMPARE(m_hits.value("/card.png?v=empty"), 1);
}

void TestRemoteImageCache::bodyCutShortLeavesNoFile()
{
    RawHttpServer raw(RawHttpServer::Mode::Truncate, m_png);
    RemoteImageDownload* d = RemoteImageCache::get(raw.url("/cut.png"));
    QTRY_VERIFY(d->isFinished());
    QVERIFY(!d->file().has_value());
    QCOMPARE(raw.requests(), 1);
    // Neither the final name nor a leftover temporary file.
    QVERIFY(filesIn(RemoteImageCache::cacheFolder()).isEmpty());
}

void TestRemoteImageCache::compressedAnswerIsComplete()
{
    RawHttpServer raw(RawHttpServer::Mode::Deflate, m_png);
    RemoteImageDownload* d = RemoteImageCache::get(raw.url("/packed.png"));
    QTRY_VERIFY(d->isFinished());
    QVERIFY(d->file().has_value());
    QFile file(*d->file());
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), m_png);
}

void TestRemoteImageCache::pendingRequestsShareOneDownload()
{
    RawHttpServer raw(RawHttpServer::Mode::Hold, m_png);
    const QString address = raw.url("/slow.png");
    CachedRemoteImage first(address, ImageFit::Contain);
    CachedRemoteImage second(address, ImageFit::Contain);
    first.resize(60, 90);
    second.resize(60, 90);
    QTRY_COMPARE(raw.requests(), 1);
    QCOMPARE(first.shown(), CachedRemoteImage::Shown::Loading);
    QCOMPARE(second.shown(), CachedRemoteImage::Shown::Loading);
    widgets_test::savePicture(
        first.grab(), QDir(QStringLiteral(VENDRAL_TEST_OUTPUT_DIR)).filePath("remote_image_loading.png"));
    raw.release();
    QTRY_COMPARE(first.shown(), CachedRemoteImage::Shown::File);
    QTRY_COMPARE(second.shown(), CachedRemoteImage::Shown::File);
    QCOMPARE(raw.requests(), 1);
    const QImage shot = first.grab().toImage();
    widgets_test::savePicture(
        shot, QDir(QStringLiteral(VENDRAL_TEST_OUTPUT_DIR)).filePath("remote_image_file.png"));
    QCOMPARE(shot.pixelColor(30, 45).rgb(), QColor(0x20, 0x80, 0xC0).rgb());
}

void TestRemoteImageCache::viewKeepsLastResultWhileNewPending()
{
    const QString firstAddress = url("/card.png?v=first");
    CachedRemoteImage view(firstAddress, ImageFit::Fill);
    view.resize(40, 60);
    QTRY_COMPARE(view.shown(), CachedRemoteImage::Shown::File);

    RawHttpServer raw(RawHttpServer::Mode::Hold, AssetsFixture::encodedImage("png", 10, 10));
    view.setProps(raw.url("/next.png"), ImageFit::Fill, std::nullopt);
    QTRY_COMPARE(raw.requests(), 1);
    QCOMPARE(view.shown(), CachedRemoteImage::Shown::File); // still the previous picture
    raw.release();
    QTRY_VERIFY(RemoteImageCache::get(raw.url("/next.png"))->isFinished());
    QCOMPARE(view.shown(), CachedRemoteImage::Shown::File);
    // Same address again: nothing changes.
    view.setProps(raw.url("/next.png"), ImageFit::Contain, std::nullopt);
    QCOMPARE(raw.requests(), 1);
}

// Only a file stays in place while the next address loads; a failed address's fallback does not.
void TestRemoteImageCache::afterFailedAddressNextPendingShowsLoading()
{
    CachedRemoteImage view(url("/missing.png"), ImageFit::Fill);
    view.resize(40, 60);
    QTRY_COMPARE(view.shown(), CachedRemoteImage::Shown::Broken);

    RawHttpServer raw(RawHttpServer::Mode::Hold, AssetsFixture::encodedImage("png", 10, 10));
    view.setProps(raw.url("/after-missing.png"), ImageFit::Fill, std::nullopt);
    QTRY_COMPARE(raw.requests(), 1);
    QCOMPARE(view.shown(), CachedRemoteImage::Shown::Loading);
    QCOMPARE(view.grab().toImage().pixelColor(2, 2), QColor::fromRgba(kRemoteImagePlaceholderColor));
    raw.release();
    QTRY_COMPARE(view.shown(), CachedRemoteImage::Shown::File);
}

void TestRemoteImageCache::unparsableAddressGivesNone()
{
    RemoteImageDownload* d = RemoteImageCache::get(QStringLiteral("http://exa mple.com/%zz.png"));
    QTRY_VERIFY(d->isFinished());
    QVERIFY(!d->file().has_value());
}

// A space in a server's address is sent encoded rather than failing the address.
void TestRemoteImageCache::addressWithSpaceIsFetched()
{
    RemoteImageDownload* d = RemoteImageCache::get(url("/card.png?v=a b"));
    QTRY_VERIFY(d->isFinished());
    QVERIFY(d->file().has_value());
    QCOMPARE(QFileInfo(*d->file()).size(), m_png.size());
}

void TestRemoteImageCache::onlyWebAddressesAreFetched_data()
{
    QTest::addColumn<QString>("scheme");
    QTest::newRow("file") << QStringLiteral("file");
    QTest::newRow("upper-case file") << QStringLiteral("FILE");
    QTest::newRow("qrc") << QStringLiteral("qrc");
    QTest::newRow("ftp") << QStringLiteral("ftp");
}

// A server that names a local file as a picture gets nothing read: neither the cached card
// download nor the uncached network image touches the file.
void TestRemoteImageCache::onlyWebAddressesAreFetched()
{
    QFETCH(QString, scheme);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("secret.png"));
    QVERIFY(QImage(4, 4, QImage::Format_ARGB32).save(path));
    const QString address = scheme + QStringLiteral("://") + path;

    RemoteImageDownload* d = RemoteImageCache::get(address);
    QTRY_VERIFY(d->isFinished());
    QVERIFY(!d->file().has_value());

    NetworkImage* image = RemoteImageCache::networkImage(address);
    QTRY_VERIFY(image->state() != NetworkImage::State::Pending);
    QCOMPARE(image->state(), NetworkImage::State::Failed);
    QVERIFY(image->image().isNull());
}

namespace {

// Which way an address is fetched: through the card cache or as a photo in memory.
enum class Route { Card, Photo };

struct Fetched {
    bool finished = false;
    bool succeeded = false;
};

Fetched fetchedState(Route route, const QString& address)
{
    if (route == Route::Card) {
        RemoteImageDownload* d = RemoteImageCache::get(address);
        return {d->isFinished(), d->file().has_value()};
    }
    NetworkImage* image = RemoteImageCache::networkImage(address);
    return {image->state() != NetworkImage::State::Pending, image->state() == NetworkImage::State::Loaded};
}

mode_t modeOf(const QString& path)
{
    struct stat st {};
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
        return 0;
    return st.st_mode & 07777;
}

void setAge(const QString& path, int secondsAgo)
{
    const timespec now = {std::time(nullptr) - secondsAgo, 0};
    const timespec times[2] = {now, now};
    QVERIFY(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0) == 0);
}

} // namespace

void TestRemoteImageCache::announcedLengthOverCapIsRefused_data()
{
    QTest::addColumn<Route>("route");
    QTest::addColumn<qint64>("announced");
    QTest::newRow("card art") << Route::Card << kCardArtDownloadCap + 1;
    QTest::newRow("photo") << Route::Photo << kPhotoDownloadCap + 1;
    QTest::newRow("card art, far past") << Route::Card << qint64(1200) * 1024 * 1024;
}

// The head alone settles it: no body is waited for, the connection is dropped, nothing is kept.
void TestRemoteImageCache::announcedLengthOverCapIsRefused()
{
    QFETCH(Route, route);
    QFETCH(qint64, announced);
    RawHttpServer raw(RawHttpServer::Mode::AnnounceOversized, m_png);
    raw.setAnnouncedLength(announced);
    const QString address = raw.url("/huge.png");
    fetchedState(route, address);
    QTRY_VERIFY(fetchedState(route, address).finished);
    QVERIFY(!fetchedState(route, address).succeeded);
    QTRY_VERIFY(raw.closedByClient());
    QCOMPARE(raw.requests(), 1);
    QVERIFY(filesIn(RemoteImageCache::cacheFolder()).isEmpty());
}

void TestRemoteImageCache::endlessBodyIsAbandonedAtCap_data()
{
    QTest::addColumn<Route>("route");
    QTest::addColumn<qint64>("cap");
    QTest::newRow("photo") << Route::Photo << kPhotoDownloadCap;
    QTest::newRow("card art") << Route::Card << kCardArtDownloadCap;
}

// A body without a length that never ends is dropped soon after the cap: what the server
// managed to hand over is the cap plus what the sockets buffer, far below its own bound.
void TestRemoteImageCache::endlessBodyIsAbandonedAtCap()
{
    QFETCH(Route, route);
    QFETCH(qint64, cap);
    RawHttpServer raw(RawHttpServer::Mode::Endless, m_png);
    const QString address = raw.url("/endless.png");
    // What the heap held at its most: live bytes, so freed memory (and a sanitizer's quarantine
    // of it) does not count.
    HeapPeakSampler heap;
    fetchedState(route, address);
    QTRY_VERIFY_WITH_TIMEOUT(fetchedState(route, address).finished, 15000);
    QVERIFY(!fetchedState(route, address).succeeded);
    QTRY_VERIFY(raw.closedByClient());
    qInfo() << "body bytes sent before the client let go:" << raw.bodyBytesSent();
    QVERIFY(raw.bodyBytesSent() > cap);
    // The kernel's socket buffers may hold a good deal more than the client ever took.
    QVERIFY2(raw.bodyBytesSent() < cap + 40 * 1024 * 1024, qPrintable(QString::number(raw.bodyBytesSent())));
    const qint64 growth = heap.peakGrowth();
    qInfo() << "peak heap growth:" << growth;
    QVERIFY2(growth < cap + 16 * 1024 * 1024, qPrintable(QString::number(growth)));
    QVERIFY(filesIn(RemoteImageCache::cacheFolder()).isEmpty());
    // Refused for the run: the network fallback does not fetch it again.
    NetworkImage* fallback = RemoteImageCache::networkImage(address, PictureKind::CardArt);
    QTRY_COMPARE(fallback->state(), NetworkImage::State::Failed);
    QTest::qWait(50);
    QCOMPARE(raw.requests(), 1);
}

void TestRemoteImageCache::undecodableAnswerIsNotKeptNorFetchedAgain()
{
    const QString address = url("/not-a-picture.png");
    CachedRemoteImage view(address, ImageFit::Fill, 60);
    view.resize(40, 60);
    QTRY_VERIFY(RemoteImageCache::get(address)->isFinished());
    QVERIFY(!RemoteImageCache::get(address)->file().has_value());
    QVERIFY(filesIn(RemoteImageCache::cacheFolder()).isEmpty());
    QTRY_COMPARE(view.shown(), CachedRemoteImage::Shown::Broken);
    view.grab();
    QTest::qWait(50);
    QCOMPARE(m_hits.value("/not-a-picture.png"), 1);
    // A photo of the same address is not fetched either.
    NetworkImage* photo = RemoteImageCache::networkImage(address);
    QTRY_COMPARE(photo->state(), NetworkImage::State::Failed);
    QCOMPARE(m_hits.value("/not-a-picture.png"), 1);
}

// A card view and an avatar asking for one address at once share one transfer.
void TestRemoteImageCache::cardAndPhotoOfOneAddressShareOneDownload()
{
    RawHttpServer raw(RawHttpServer::Mode::Hold, m_png);
    const QString address = raw.url("/both.png");
    RemoteImageDownload* card = RemoteImageCache::get(address);
    NetworkImage* photo = RemoteImageCache::networkImage(address);
    QTRY_COMPARE(raw.requests(), 1);
    QTest::qWait(100);
    QCOMPARE(raw.requests(), 1);
    raw.release();
    QTRY_VERIFY(card->isFinished());
    QTRY_COMPARE(photo->state(), NetworkImage::State::Loaded);
    QVERIFY(card->file().has_value());
    QCOMPARE(photo->image().size(), QSize(40, 30));
    QCOMPARE(raw.requests(), 1);
}

void TestRemoteImageCache::cacheKeepsToBudgetOldestFirst_data()
{
    QTest::addColumn<qint64>("roomBesidesNewFile");
    QTest::addColumn<QStringList>("left");
    const QStringList all{"a-oldest.png", "b-middle.png", "c-newest.png"};
    QTest::newRow("all fit") << qint64(3000) << all;
    QTest::newRow("oldest goes") << qint64(2500) << QStringList{"b-middle.png", "c-newest.png"};
    QTest::newRow("two oldest go") << qint64(1000) << QStringList{"c-newest.png"};
    QTest::newRow("nothing but the new file fits") << qint64(0) << QStringList{};
}

// Files of 1,000 bytes aged 3, 2 and 1 hours; a new download that takes the folder past its
// budget removes the oldest first and never itself.
void TestRemoteImageCache::cacheKeepsToBudgetOldestFirst()
{
    QFETCH(qint64, roomBesidesNewFile);
    QFETCH(QStringList, left);
    const QDir folder(RemoteImageCache::cacheFolder());
    QVERIFY(folder.mkpath(QStringLiteral(".")));
    for (const char* name : {"c-newest.png", "a-oldest.png", "b-middle.png"}) {
        QFile file(folder.filePath(QLatin1String(name)));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(1000, 'p'));
        file.close();
        setAge(file.fileName(), name[0] == 'a' ? 3 * 3600 : name[0] == 'b' ? 2 * 3600 : 3600);
    }
    RemoteImageCache::setBudgetForTesting(roomBesidesNewFile + m_png.size());
    const QString address = url("/card.png?v=budget");
    RemoteImageDownload* d = RemoteImageCache::get(address);
    QTRY_VERIFY(d->isFinished());
    QVERIFY(d->file().has_value());
    QStringList expected = left;
    expected << RemoteImageCache::cacheFileName(address);
    expected.sort();
    QStringList present = filesIn(folder.path());
    present.sort();
    QCOMPARE(present, expected);
}

void TestRemoteImageCache::plantedLinkIsReplacedNotFollowed_data()
{
    QTest::addColumn<bool>("targetExists");
    QTest::newRow("link to a file of the user") << true;
    QTest::newRow("link to a file not yet there") << false;
}

// A link planted at the cache file's name is replaced by the downloaded file; what it points
// to is neither written, nor created, nor taken for the cached picture.
void TestRemoteImageCache::plantedLinkIsReplacedNotFollowed()
{
    QFETCH(bool, targetExists);
    QTemporaryDir elsewhere;
    const QString victim = elsewhere.filePath(QStringLiteral("victim.txt"));
    if (targetExists) {
        QFile file(victim);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("precious");
    }
    const QString address = url("/card.png?v=link");
    const QDir folder(RemoteImageCache::cacheFolder());
    QVERIFY(folder.mkpath(QStringLiteral(".")));
    const QString path = folder.filePath(RemoteImageCache::cacheFileName(address));
    QVERIFY(QFile::link(victim, path));

    RemoteImageDownload* d = RemoteImageCache::get(address);
    QTRY_VERIFY(d->isFinished());
    QCOMPARE(d->file().value_or(QString()), path);
    QVERIFY(!QFileInfo(path).isSymLink());
    QFile cached(path);
    QVERIFY(cached.open(QIODevice::ReadOnly));
    QCOMPARE(cached.readAll(), m_png);
    QCOMPARE(m_hits.value("/card.png?v=link"), 1);
    if (targetExists) {
        QFile file(victim);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), QByteArray("precious"));
    } else {
        QVERIFY(!QFileInfo::exists(victim));
    }
}

// Another user of the machine reads neither the folder nor the pictures, whatever the umask,
// and a folder left open by an earlier version is closed.
void TestRemoteImageCache::folderAndFilesArePrivate()
{
    const mode_t previous = ::umask(022);
    const auto restore = qScopeGuard([previous] { ::umask(previous); });
    QVERIFY(QDir().mkpath(RemoteImageCache::cacheFolder()));
    QVERIFY(::chmod(QFile::encodeName(RemoteImageCache::cacheFolder()).constData(), 0755) == 0);
    RemoteImageDownload* d = RemoteImageCache::get(url("/card.png?v=private"));
    QTRY_VERIFY(d->isFinished());
    QVERIFY(d->file().has_value());
    QCOMPARE(modeOf(RemoteImageCache::cacheFolder()), mode_t(0700));
    QCOMPARE(modeOf(*d->file()), mode_t(0600));

    // A folder made afresh is private from the start.
    RemoteImageCache::resetForTesting();
    QVERIFY(QDir(RemoteImageCache::cacheFolder()).removeRecursively());
    RemoteImageDownload* again = RemoteImageCache::get(url("/card.png?v=fresh"));
    QTRY_VERIFY(again->isFinished());
    QCOMPARE(modeOf(RemoteImageCache::cacheFolder()), mode_t(0700));
    QCOMPARE(modeOf(again->file().value_or(QString())), mode_t(0600));
}

// A link planted in place of the cache folder leads nowhere: nothing is written where it
// points, and the picture is still shown from the network.
void TestRemoteImageCache::plantedFolderLinkIsNotUsed()
{
    QTemporaryDir elsewhere;
    QVERIFY(QDir().mkpath(QFileInfo(RemoteImageCache::cacheFolder()).absolutePath()));
    QVERIFY(QFile::link(elsewhere.path(), RemoteImageCache::cacheFolder()));
    const auto unplant = qScopeGuard([] { QFile::remove(RemoteImageCache::cacheFolder()); });
    const QString address = url("/card.png?v=folder-link");
    RemoteImageDownload* d = RemoteImageCache::get(address);
    QTRY_VERIFY(d->isFinished());
    QVERIFY(!d->file().has_value());
    QVERIFY(filesIn(elsewhere.path()).isEmpty());
    NetworkImage* image = RemoteImageCache::networkImage(address, PictureKind::CardArt);
    QTRY_COMPARE(image->state(), NetworkImage::State::Loaded);
}

namespace {

// The colour at the centre of each quadrant of a picture, in order.
QList<QColor> quadrantCentres(const QImage& image)
{
    const int w = image.width();
    const int h = image.height();
    return {image.pixelColor(w / 4, h / 4), image.pixelColor(3 * w / 4, h / 4),
            image.pixelColor(w / 4, 3 * h / 4), image.pixelColor(3 * w / 4, 3 * h / 4)};
}

bool near(const QColor& a, const QColor& b, int tolerance = 12)
{
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance &&
           std::abs(a.blue() - b.blue()) <= tolerance;
}

void verifyQuadrants(const QImage& image)
{
    const QList<QColor> centres = quadrantCentres(image);
    for (int q = 0; q < 4; ++q) {
        QVERIFY2(near(centres[q], kQuadrantColours[q]),
                 qPrintable(QStringLiteral("quadrant %1 is %2").arg(q).arg(centres[q].name())));
    }
}

// The picture an address shows once loaded, by the route it takes.
QImage loadedPicture(Route route, const QString& address)
{
    if (route == Route::Card)
        return RemoteImageCache::get(address)->picture();
    return RemoteImageCache::networkImage(address)->image();
}

} // namespace

void TestRemoteImageCache::hugePictureIsDecodedSmall_data()
{
    QTest::addColumn<Route>("route");
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("side");
    QTest::newRow("photo, PNG") << Route::Photo << "/huge.png" << 512;
    QTest::newRow("photo, JPEG") << Route::Photo << "/huge.jpg" << 512;
    QTest::newRow("card art, PNG") << Route::Card << "/huge.png" << 1024;
    QTest::newRow("card art, JPEG") << Route::Card << "/huge.jpg" << 1024;
}

// A picture of 5000 × 5000 pixels in a few kilobytes is kept at the size it is shown at: the
// memory held for it is what the small copy needs, and it still shows the whole picture.
void TestRemoteImageCache::hugePictureIsDecodedSmall()
{
    QFETCH(Route, route);
    QFETCH(QString, path);
    QFETCH(int, side);
    const QString address = url(path + QStringLiteral("?small"));
    fetchedState(route, address);
    QTRY_VERIFY_WITH_TIMEOUT(fetchedState(route, address).finished, 30000);
    QVERIFY(fetchedState(route, address).succeeded);
    const QImage picture = loadedPicture(route, address);
    QCOMPARE(picture.size(), QSize(side, side));
    verifyQuadrants(picture);
    const qint64 held = DecodedPictureStore::shared().bytes();
    qInfo() << "decoded bytes held:" << held;
    QVERIFY2(held <= qint64(side) * side * 4, qPrintable(QString::number(held)));
    QCOMPARE(DecodedPictureStore::shared().count(), 1);
}

// 48 players' photos of 5000 × 5000 pixels: every one is shown, and all of them together stay
// under the budget of decoded pictures (in full they would take 4.5 GB).
void TestRemoteImageCache::fortyEightHugePhotosStayUnderBudget()
{
    const qint64 heapBefore = liveHeapBytes();
    QList<NetworkImage*> photos;
    for (int i = 0; i < 48; ++i)
        photos << RemoteImageCache::networkImage(url(QStringLiteral("/huge.jpg?player=%1").arg(i)));
    const auto allLoaded = [&photos] {
        return std::all_of(photos.begin(), photos.end(),
                           [](NetworkImage* p) { return p->state() != NetworkImage::State::Pending; });
    };
    QTRY_VERIFY_WITH_TIMEOUT(allLoaded(), 120000);
    for (NetworkImage* photo : std::as_const(photos)) {
        QCOMPARE(photo->state(), NetworkImage::State::Loaded);
        QCOMPARE(photo->image().size(), QSize(512, 512));
        QCOMPARE(photo->sourceSize(), QSize(5000, 5000));
    }
    const qint64 held = DecodedPictureStore::shared().bytes();
    qInfo() << "decoded bytes held for 48 photos:" << held;
    QVERIFY(held <= DecodedPictureStore::kDefaultBudgetBytes);
    QCOMPARE(held, qint64(48) * 512 * 512 * 4);
    // Nothing else holds a full-size copy: what the heap gained is the small copies and little more.
    const qint64 growth = liveHeapBytes() - heapBefore;
    qInfo() << "heap growth with 48 photos shown:" << growth;
    QVERIFY2(growth < DecodedPictureStore::kDefaultBudgetBytes + 16 * 1024 * 1024,
             qPrintable(QString::number(growth)));
}

// Past the budget the picture used longest ago leaves first; asked for again, it is fetched
// again and shown.
void TestRemoteImageCache::decodedPicturesLeaveOldestFirst()
{
    constexpr qint64 kPhoto = 512 * 512 * 4;
    DecodedPictureStore::shared().setBudget(2 * kPhoto + kPhoto / 2);
    const auto load = [this](const QString& name) {
        NetworkImage* image = RemoteImageCache::networkImage(url(QStringLiteral("/huge.jpg?") + name));
        return image;
    };
    const auto loaded = [](NetworkImage* image) {
        return image->state() == NetworkImage::State::Loaded && !image->image().isNull();
    };
    NetworkImage* a = load(QStringLiteral("a"));
    QTRY_VERIFY_WITH_TIMEOUT(loaded(a), 30000);
    NetworkImage* b = load(QStringLiteral("b"));
    QTRY_VERIFY_WITH_TIMEOUT(loaded(b), 30000);
    NetworkImage* c = load(QStringLiteral("c"));
    QTRY_VERIFY_WITH_TIMEOUT(loaded(c), 30000);
    QVERIFY(DecodedPictureStore::shared().bytes() <= DecodedPictureStore::shared().budget());
    QVERIFY(a->image().isNull());
    QVERIFY(!b->image().isNull()); // b is now the most recent, c the oldest
    NetworkImage* d = load(QStringLiteral("d"));
    QTRY_VERIFY_WITH_TIMEOUT(loaded(d), 30000);
    QVERIFY(!b->image().isNull());
    QVERIFY(c->image().isNull());
    QCOMPARE(DecodedPictureStore::shared().count(), 2);

    // The first photo is shown again: one more request, the same object.
    QCOMPARE(m_hits.value("/huge.jpg?a"), 1);
    QCOMPARE(load(QStringLiteral("a")), a);
    QTRY_VERIFY_WITH_TIMEOUT(loaded(a), 30000);
    QCOMPARE(m_hits.value("/huge.jpg?a"), 2);
    QCOMPARE(a->image().size(), QSize(512, 512));
}

// Card art of 5000 × 5000 pixels is decoded once: the repaints of every later room update
// and every other view of it use the small copy.
void TestRemoteImageCache::hugeCardArtIsDecodedOnceAcrossRepaints()
{
    const QString address = url(QStringLiteral("/huge.png?card"));
    const int decodesBefore = PictureDecodeQueue::startedCount();
    CachedRemoteImage view(address, ImageFit::Contain);
    view.resize(90, 140);
    QTRY_COMPARE_WITH_TIMEOUT(view.shown(), CachedRemoteImage::Shown::File, 30000);
    QCOMPARE(PictureDecodeQueue::startedCount(), decodesBefore + 1);
    // Its layout still follows the picture's own size.
    view.setProps(address, ImageFit::Contain, 140);
    QCOMPARE(view.sizeHint(), QSize(140, 140));

    QImage canvas(180, 280, QImage::Format_ARGB32_Premultiplied);
    for (int update = 0; update < 5; ++update) {
        view.setProps(address, ImageFit::Contain, std::nullopt);
        view.grab();
        canvas.fill(Qt::transparent);
        QPainter painter(&canvas);
        paintCachedRemoteImage(painter, QRectF(0, 0, 180, 280), address, ImageFit::Contain);
    }
    CachedRemoteImage second(address, ImageFit::Fill);
    second.resize(60, 60);
    QCOMPARE(second.shown(), CachedRemoteImage::Shown::File);
    second.grab();
    QCOMPARE(PictureDecodeQueue::startedCount(), decodesBefore + 1);
    QCOMPARE(m_hits.value("/huge.png?card"), 1);
    QCOMPARE(RemoteImageCache::get(address)->picture().size(), QSize(1024, 1024));
    // The painted card shows the whole picture.
    QCOMPARE(canvas.pixelColor(45, 100), kQuadrantColours[0]);
    QCOMPARE(canvas.pixelColor(135, 180), kQuadrantColours[3]);
}

void TestRemoteImageCache::earlierRunsHugeFileIsDecodedSmall_data()
{
    QTest::addColumn<qreal>("ratio");
    QTest::newRow("ratio 1") << 1.0;
    QTest::newRow("ratio 2") << 2.0;
}

// A huge picture left in the cache folder by an earlier run is found without a request and
// decoded off the window's thread into its small copy; meanwhile the loading box shows.
void TestRemoteImageCache::earlierRunsHugeFileIsDecodedSmall()
{
    QFETCH(qreal, ratio);
    const QString address = url(QStringLiteral("/huge.png?earlier"));
    QVERIFY(QDir().mkpath(RemoteImageCache::cacheFolder()));
    {
        QFile file(QDir(RemoteImageCache::cacheFolder()).filePath(RemoteImageCache::cacheFileName(address)));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(m_hugePng);
    }
    CachedRemoteImage view(address, ImageFit::Contain);
    view.resize(180, 280);
    QCOMPARE(view.shown(), CachedRemoteImage::Shown::Loading);
    QTRY_COMPARE_WITH_TIMEOUT(view.shown(), CachedRemoteImage::Shown::File, 30000);
    QCOMPARE(m_hits.value("/huge.png?earlier"), 0);
    QCOMPARE(RemoteImageCache::get(address)->picture().size(), QSize(1024, 1024));

    QImage shot(view.size() * ratio, QImage::Format_ARGB32_Premultiplied);
    shot.setDevicePixelRatio(ratio);
    shot.fill(Qt::white);
    view.render(&shot);
    widgets_test::savePicture(shot,
                              QDir(QStringLiteral(VENDRAL_TEST_OUTPUT_DIR))
                                  .filePath(QStringLiteral("remote_image_huge_art_x%1.png").arg(ratio)));
    // Contained in a 180 × 280 box: a 180-square picture in the middle.
    const QList<QPointF> centres = {{45, 95}, {135, 95}, {45, 185}, {135, 185}};
    for (int q = 0; q < 4; ++q) {
        const QColor seen = shot.pixelColor((centres[q] * ratio).toPoint());
        QVERIFY2(near(seen, kQuadrantColours[q], 4), qPrintable(seen.name()));
    }
}

void TestRemoteImageCache::avatarShowsCappedPhoto_data()
{
    QTest::addColumn<qreal>("ratio");
    QTest::newRow("ratio 1") << 1.0;
    QTest::newRow("ratio 2") << 2.0;
}

// A person's 5000 × 5000 photo in the largest avatar: the small copy still fills the disc
// sharply, each quadrant where it belongs.
void TestRemoteImageCache::avatarShowsCappedPhoto()
{
    QFETCH(qreal, ratio);
    AvatarView::Props props;
    props.name = QStringLiteral("Mina");
    props.photoUrl = url(QStringLiteral("/huge.jpg?avatar"));
    props.radius = 66; // the profile dialog's avatar at the dialogs' scale of 1.5
    AvatarView avatar(props);
    avatar.resize(avatar.sizeHint());
    avatar.grab();
    NetworkImage* photo = RemoteImageCache::networkImage(props.photoUrl);
    QTRY_VERIFY_WITH_TIMEOUT(photo->state() == NetworkImage::State::Loaded, 30000);
    QCOMPARE(photo->image().size(), QSize(512, 512));

    QImage shot(avatar.size() * ratio, QImage::Format_ARGB32_Premultiplied);
    shot.setDevicePixelRatio(ratio);
    shot.fill(Qt::white);
    avatar.render(&shot);
    widgets_test::savePicture(shot, QDir(QStringLiteral(VENDRAL_TEST_OUTPUT_DIR))
                                        .filePath(QStringLiteral("avatar_huge_photo_x%1.png").arg(ratio)));
    const qreal d = props.radius * 2;
    const QList<QPointF> centres = {
        {d * 0.3, d * 0.3}, {d * 0.7, d * 0.3}, {d * 0.3, d * 0.7}, {d * 0.7, d * 0.7}};
    for (int q = 0; q < 4; ++q) {
        const QColor seen = shot.pixelColor((centres[q] * ratio).toPoint());
        QVERIFY2(near(seen, kQuadrantColours[q]), qPrintable(seen.name()));
    }
}

QTEST_MAIN(TestRemoteImageCache)
#include "tst_remote_image_cache.moc"
