#include "services/remote_image_cache.h"
#include "support/assets_fixture.h"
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

namespace {

// A bare HTTP/1.1 server for answers QHttpServer cannot give: a body cut short, or an answer
// held back until the test releases it.
class RawHttpServer : public QObject {
    Q_OBJECT
public:
    enum class Mode { truncate, hold, deflate };
    explicit RawHttpServer(Mode mode, QByteArray body) : _mode(mode), _body(std::move(body))
    {
        _server.listen(QHostAddress::LocalHost, 0);
        connect(&_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* s = _server.nextPendingConnection()) {
                connect(s, &QTcpSocket::readyRead, this, [this, s] { onData(s); });
                connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
            }
        });
    }
    QString url(const QString& path) const
    {
        return QStringLiteral("http://127.0.0.1:%1%2").arg(_server.serverPort()).arg(path);
    }
    int requests() const { return _requests; }
    void release()
    {
        for (const QPointer<QTcpSocket>& s : std::as_const(_held))
            if (s)
                answer(s);
        _held.clear();
    }

private:
    void onData(QTcpSocket* s)
    {
        QByteArray& buf = _buffers[s];
        buf += s->readAll();
        if (!buf.contains("\r\n\r\n"))
            return;
        _buffers.remove(s);
        ++_requests;
        if (_mode == Mode::truncate) {
            s->write("HTTP/1.1 200 OK\r\nContent-Type: image/png\r\nContent-Length: " +
                     QByteArray::number(_body.size()) + "\r\n\r\n" + _body.left(_body.size() / 3));
            s->flush();
            s->disconnectFromHost();
        } else if (_mode == Mode::deflate) {
            // Content-Length counts the compressed bytes, not the image the client keeps.
            const QByteArray packed = qCompress(_body).mid(4);
            s->write("HTTP/1.1 200 OK\r\nContent-Type: image/png\r\nContent-Encoding: deflate\r\n"
                     "Connection: close\r\nContent-Length: " +
                     QByteArray::number(packed.size()) + "\r\n\r\n" + packed);
            s->flush();
            s->disconnectFromHost();
        } else {
            _held << QPointer<QTcpSocket>(s);
        }
    }
    void answer(QTcpSocket* s)
    {
        s->write("HTTP/1.1 200 OK\r\nContent-Type: image/png\r\nConnection: close\r\nContent-Length: " +
                 QByteArray::number(_body.size()) + "\r\n\r\n" + _body);
        s->flush();
        s->disconnectFromHost();
    }

    QTcpServer _server;
    Mode _mode;
    QByteArray _body;
    int _requests = 0;
    QHash<QTcpSocket*, QByteArray> _buffers;
    QList<QPointer<QTcpSocket>> _held;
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

private:
    QString url(const QString& path) const
    {
        return QStringLiteral("http://127.0.0.1:%1%2").arg(_port).arg(path);
    }

    QHttpServer _http;
    quint16 _port = 0;
    QHash<QString, int> _hits;
    QByteArray _png;
};

void TestRemoteImageCache::initTestCase()
{
    QStandardPaths::setTestModeEnabled(true);
    _png = AssetsFixture::encodedImage("png", 40, 30);
    _http.route("/card.png", [this](const QHttpServerRequest& req) {
        ++_hits[req.url().path() + QLatin1Char('?') + req.url().query()];
        return QHttpServerResponse("image/png", _png);
    });
    _http.route("/missing.png", [this](const QHttpServerRequest& req) {
        ++_hits[req.url().path()];
        return QHttpServerResponse(QHttpServerResponse::StatusCode::NotFound);
    });
    _port = _http.listen(QHostAddress::LocalHost, 0);
    QVERIFY(_port != 0);
    QVERIFY(!RemoteImageCache::cacheFolder().isEmpty());
    QVERIFY(RemoteImageCache::cacheFolder().endsWith(QStringLiteral("/vendral_card_cache")));
}

void TestRemoteImageCache::init()
{
    QDir(RemoteImageCache::cacheFolder()).removeRecursively();
    RemoteImageCache::_resetForTesting();
    _hits.clear();
}

void TestRemoteImageCache::cleanup()
{
    RemoteImageCache::_resetForTesting();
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
    QCOMPARE(file.readAll(), _png);
    QCOMPARE(_hits.value("/card.png?v=1"), 1);
    QCOMPARE(filesIn(RemoteImageCache::cacheFolder()).size(), 1);
    const QString firstFile = *d->file();

    // A later run finds the file by name and makes no request.
    RemoteImageCache::_resetForTesting();
    RemoteImageDownload* again = RemoteImageCache::get(address);
    QVERIFY(again->isFinished());
    QCOMPARE(again->file().value_or(QString()), firstFile);
    QTest::qWait(50);
    QCOMPARE(_hits.value("/card.png?v=1"), 1);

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
    CachedRemoteImage view(address, ImageFit::fill, 60);
    view.resize(40, 60);
    QCOMPARE(view.shown(), CachedRemoteImage::Shown::loading);
    RemoteImageDownload* d = RemoteImageCache::get(address);
    QTRY_VERIFY(d->isFinished());
    QVERIFY(!d->file().has_value());
    QVERIFY(filesIn(RemoteImageCache::cacheFolder()).isEmpty());
    // The view falls back to the network image, which fails too: the broken-picture box.
    QTRY_COMPARE(view.shown(), CachedRemoteImage::Shown::broken);
    const QImage shot = view.grab().toImage();
    shot.save(QDir(QStringLiteral(VENDRAL_TEST_OUTPUT_DIR)).filePath("remote_image_broken.png"));
    QCOMPARE(shot.pixelColor(2, 2), QColor::fromRgba(kRemoteImagePlaceholderColor));
    // Recorded as failed: asking again in this run makes no new cached request.
    const int before = _hits.value("/missing.png");
    QCOMPARE(RemoteImageCache::get(address), d);
    QTest::qWait(50);
    QCOMPARE(_hits.value("/missing.png"), before);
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
    QCOMPARE(QFileInfo(path).size(), _png.size());
    QCOMPARE(_hits.value("/card.png?v=empty"), 1);
}

void TestRemoteImageCache::bodyCutShortLeavesNoFile()
{
    RawHttpServer raw(RawHttpServer::Mode::truncate, _png);
    RemoteImageDownload* d = RemoteImageCache::get(raw.url("/cut.png"));
    QTRY_VERIFY(d->isFinished());
    QVERIFY(!d->file().has_value());
    QCOMPARE(raw.requests(), 1);
    // Neither the final name nor a leftover temporary file.
    QVERIFY(filesIn(RemoteImageCache::cacheFolder()).isEmpty());
}

void TestRemoteImageCache::compressedAnswerIsComplete()
{
    RawHttpServer raw(RawHttpServer::Mode::deflate, _png);
    RemoteImageDownload* d = RemoteImageCache::get(raw.url("/packed.png"));
    QTRY_VERIFY(d->isFinished());
    QVERIFY(d->file().has_value());
    QFile file(*d->file());
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), _png);
}

void TestRemoteImageCache::pendingRequestsShareOneDownload()
{
    RawHttpServer raw(RawHttpServer::Mode::hold, _png);
    const QString address = raw.url("/slow.png");
    CachedRemoteImage first(address, ImageFit::contain);
    CachedRemoteImage second(address, ImageFit::contain);
    first.resize(60, 90);
    second.resize(60, 90);
    QTRY_COMPARE(raw.requests(), 1);
    QCOMPARE(first.shown(), CachedRemoteImage::Shown::loading);
    QCOMPARE(second.shown(), CachedRemoteImage::Shown::loading);
    first.grab().save(QDir(QStringLiteral(VENDRAL_TEST_OUTPUT_DIR)).filePath("remote_image_loading.png"));
    raw.release();
    QTRY_COMPARE(first.shown(), CachedRemoteImage::Shown::file);
    QTRY_COMPARE(second.shown(), CachedRemoteImage::Shown::file);
    QCOMPARE(raw.requests(), 1);
    const QImage shot = first.grab().toImage();
    shot.save(QDir(QStringLiteral(VENDRAL_TEST_OUTPUT_DIR)).filePath("remote_image_file.png"));
    QCOMPARE(shot.pixelColor(30, 45).rgb(), QColor(0x20, 0x80, 0xC0).rgb());
}

void TestRemoteImageCache::viewKeepsLastResultWhileNewPending()
{
    const QString firstAddress = url("/card.png?v=first");
    CachedRemoteImage view(firstAddress, ImageFit::fill);
    view.resize(40, 60);
    QTRY_COMPARE(view.shown(), CachedRemoteImage::Shown::file);

    RawHttpServer raw(RawHttpServer::Mode::hold, AssetsFixture::encodedImage("png", 10, 10));
    view.setProps(raw.url("/next.png"), ImageFit::fill, std::nullopt);
    QTRY_COMPARE(raw.requests(), 1);
    QCOMPARE(view.shown(), CachedRemoteImage::Shown::file); // still the previous picture
    raw.release();
    QTRY_VERIFY(RemoteImageCache::get(raw.url("/next.png"))->isFinished());
    QCOMPARE(view.shown(), CachedRemoteImage::Shown::file);
    // Same address again: nothing changes.
    view.setProps(raw.url("/next.png"), ImageFit::contain, std::nullopt);
    QCOMPARE(raw.requests(), 1);
}

// Only a file stays in place while the next address loads; a failed address's fallback does not.
void TestRemoteImageCache::afterFailedAddressNextPendingShowsLoading()
{
    CachedRemoteImage view(url("/missing.png"), ImageFit::fill);
    view.resize(40, 60);
    QTRY_COMPARE(view.shown(), CachedRemoteImage::Shown::broken);

    RawHttpServer raw(RawHttpServer::Mode::hold, AssetsFixture::encodedImage("png", 10, 10));
    view.setProps(raw.url("/after-missing.png"), ImageFit::fill, std::nullopt);
    QTRY_COMPARE(raw.requests(), 1);
    QCOMPARE(view.shown(), CachedRemoteImage::Shown::loading);
    QCOMPARE(view.grab().toImage().pixelColor(2, 2), QColor::fromRgba(kRemoteImagePlaceholderColor));
    raw.release();
    QTRY_COMPARE(view.shown(), CachedRemoteImage::Shown::file);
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
    QCOMPARE(QFileInfo(*d->file()).size(), _png.size());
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
    QTRY_VERIFY(image->state() != NetworkImage::State::pending);
    QCOMPARE(image->state(), NetworkImage::State::failed);
    QVERIFY(image->image().isNull());
}

QTEST_MAIN(TestRemoteImageCache)
#include "tst_remote_image_cache.moc"
