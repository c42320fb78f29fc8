#include "services/assets/remote_image_cache.h"
#include "support/assets_fixture.h"
#include "support/widgets_test_support.h"
#include "widgets/kit/cached_remote_image.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QHttpServer>
#include <QHttpServerResponse>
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
    void cacheKeepsToBudgetOldestFirst_data();
    void cacheKeepsToBudgetOldestFirst();
    void plantedLinkIsReplacedNotFollowed_data();
    void plantedLinkIsReplacedNotFollowed();
    void folderAndFilesArePrivate();
    void plantedFolderLinkIsNotUsed();

private:
    QString url(const QString& path) const
    {
        return QStringLiteral("http://127.0.0.1:%1%2").arg(m_port).arg(path);
    }

    QHttpServer m_http;
    quint16 m_port = 0;
    QHash<QString, int> m_hits;
    QByteArray m_png;
};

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

// The most memory the process has held so far, in bytes.
qint64 peakResidentBytes()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong() * 1024;
    }
    return 0;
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
    // The smaller cap first: the peak of memory only ever rises.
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
    const qint64 peakBefore = peakResidentBytes();
    fetchedState(route, address);
    QTRY_VERIFY_WITH_TIMEOUT(fetchedState(route, address).finished, 15000);
    QVERIFY(!fetchedState(route, address).succeeded);
    QTRY_VERIFY(raw.closedByClient());
    qInfo() << "body bytes sent before the client let go:" << raw.bodyBytesSent();
    QVERIFY(raw.bodyBytesSent() > cap);
    // The kernel's socket buffers may hold a good deal more than the client ever took.
    QVERIFY2(raw.bodyBytesSent() < cap + 40 * 1024 * 1024, qPrintable(QString::number(raw.bodyBytesSent())));
    const qint64 growth = peakResidentBytes() - peakBefore;
    qInfo() << "peak memory growth:" << growth;
    QVERIFY2(growth < cap + 16 * 1024 * 1024, qPrintable(QString::number(growth)));
    QVERIFY(filesIn(RemoteImageCache::cacheFolder()).isEmpty());
    // Refused for the run: the network fallback does not fetch it again.
    NetworkImage* fallback = RemoteImageCache::networkImage(address, kCardArtDownloadCap);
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
    NetworkImage* image = RemoteImageCache::networkImage(address, kCardArtDownloadCap);
    QTRY_COMPARE(image->state(), NetworkImage::State::Loaded);
}

QTEST_MAIN(TestRemoteImageCache)
#include "tst_remote_image_cache.moc"
