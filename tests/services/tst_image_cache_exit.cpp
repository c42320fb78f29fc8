/*
 * Checks that RemoteImageCache lets go of everything it holds when the QApplication is destroyed,
 * not at process end. Each row puts the cache in one state: a download stuck on a socket that
 * never answers, two small pictures loaded and decoded, or a large picture still decoding in
 * PictureDecodeQueue. The test makes its own application, serves the pictures from a local
 * QHttpServer, and closes the server. It then destroys the application and checks through QPointer
 * that every object the cache handed out is gone. Last, it checks that the held-object and
 * decoded-picture counts are zero.
 */
#include "services/assets/decoded_picture_store.h"
#include "services/assets/picture_decode_queue.h"
#include "services/assets/remote_image_cache.h"
#include "support/assets_fixture.h"
#include "support/huge_pictures.h"

#include <QApplication>
#include <QDir>
#include <QHttpServer>
#include <QHttpServerResponse>
#include <QPointer>
#include <QStandardPaths>
#include <QtTest>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <memory>

namespace {

// A loopback port that takes connections and never answers: the kernel accepts them into
// its backlog, so a request sent there stays in flight for as long as the test wants.
class SilentPort {
public:
    // Binding to port 0 lets the kernel choose a free loopback port, and getsockname reads it
    // back. The socket never accepts, so connections complete in the kernel backlog but get no
    // bytes. Any failed step returns early and leaves m_port at 0, which the test checks.
    SilentPort()
    {
        m_fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof(address);
        if (m_fd < 0 || ::bind(m_fd, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
            ::listen(m_fd, 8) != 0 ||
            ::getsockname(m_fd, reinterpret_cast<sockaddr*>(&address), &length) != 0)
            return;
        m_port = ntohs(address.sin_port);
    }
    ~SilentPort()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    quint16 port() const { return m_port; }

private:
    // -1 marks that no socket was made, so the destructor closes only a real descriptor.
    int m_fd = -1;
    quint16 m_port = 0;
};

// What the cache holds at the moment the application ends.
enum class Held { TransferInFlight, PicturesShown, DecodeRunning };

} // namespace

class TestImageCacheExit : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void nothingIsHeldPastTheApplication_data();
    void nothingIsHeldPastTheApplication();
};

void TestImageCacheExit::initTestCase()
{
    QStandardPaths::setTestModeEnabled(true);
}

void TestImageCacheExit::nothingIsHeldPastTheApplication_data()
{
    QTest::addColumn<Held>("held");
    QTest::newRow("a transfer in flight") << Held::TransferInFlight;
    QTest::newRow("a photo and card art shown") << Held::PicturesShown;
    QTest::newRow("a decode running") << Held::DecodeRunning;
}

// The downloads, network images, transfers and decoded pictures of a run all go when the
// application ends: none is left to the process's own end, held by the cache's maps alone.
void TestImageCacheExit::nothingIsHeldPastTheApplication()
{
    QFETCH(Held, held);
    // QApplication keeps references to argc and argv for its whole life, so they are static to
    // outlive it.
    static int argc = 1;
    static char name[] = "tst_image_cache_exit";
    static char* argv[] = {name, nullptr};
    SilentPort silent;
    QVERIFY(silent.port() != 0);
    // A QPointer turns null when its object is destroyed, which shows afterwards whether each
    // object was deleted.
    QList<QPointer<QObject>> objects;
    {
        // Held in a unique_ptr so that reset() below can destroy the application at a chosen point
        // while the test still runs.
        auto app = std::make_unique<QApplication>(argc, argv);
        // Each row starts with an empty cache folder.
        QDir(RemoteImageCache::cacheFolder()).removeRecursively();
        // The web server goes first: only the cache's own objects are left when the application ends.
        {
            const QByteArray small = AssetsFixture::encodedImage("png", 40, 30);
            // Only the decode row needs the 5000 × 5000 picture; the other rows skip making it.
            const QByteArray huge =
                held == Held::DecodeRunning ? quadrantPicture("png", 5000, 5000) : QByteArray();
            QHttpServer http;
            // The handlers capture small and huge by reference; both are declared before the
            // server in this block, so they outlive it.
            http.route("/small.png", [&small] { return QHttpServerResponse("image/png", small); });
            http.route("/huge.png", [&huge] { return QHttpServerResponse("image/png", huge); });
            const quint16 port = http.listen(QHostAddress::LocalHost, 0);
            QVERIFY(port != 0);
            const auto at = [port](const char* path) {
                return QStringLiteral("http://127.0.0.1:%1%2").arg(port).arg(path);
            };

            switch (held) {
            case Held::TransferInFlight: {
                // The address points at the silent port, so the request connects and then waits
                // with no end. The 100 ms wait and the check below confirm it is still unfinished.
                const QString address = QStringLiteral("http://127.0.0.1:%1/never.png").arg(silent.port());
                objects << RemoteImageCache::get(address) << RemoteImageCache::networkImage(address);
                QTest::qWait(100);
                QVERIFY(!RemoteImageCache::get(address)->isFinished());
                break;
            }
            case Held::PicturesShown: {
                // The query strings make two different addresses for one file, so the cache keeps
                // two entries; the count of 2 shows both decoded pictures are stored.
                RemoteImageDownload* card = RemoteImageCache::get(at("/small.png?card"));
                NetworkImage* photo = RemoteImageCache::networkImage(at("/small.png?photo"));
                objects << card << photo;
                QTRY_VERIFY(card->isFinished() && photo->state() == NetworkImage::State::Loaded);
                QVERIFY(!card->picture().isNull());
                QCOMPARE(DecodedPictureStore::shared().count(), 2);
                break;
            }
            case Held::DecodeRunning: {
                // Comparing the started count before and after shows that a decode began for this
                // request. Pending shows it has not finished when the application ends.
                const int before = PictureDecodeQueue::startedCount();
                NetworkImage* photo = RemoteImageCache::networkImage(at("/huge.png"));
                objects << photo;
                QTRY_VERIFY(PictureDecodeQueue::startedCount() > before);
                QCOMPARE(photo->state(), NetworkImage::State::Pending);
                break;
            }
            }
        }
        // The cache must hold something before the application goes, or the zero counts at the end
        // would prove nothing.
        QVERIFY(RemoteImageCache::heldObjectsForTesting() > 0);
        app.reset();
    }
    for (const QPointer<QObject>& object : std::as_const(objects))
        QVERIFY(object.isNull());
    QCOMPARE(RemoteImageCache::heldObjectsForTesting(), 0);
    QCOMPARE(DecodedPictureStore::shared().count(), 0);
}

QTEST_APPLESS_MAIN(TestImageCacheExit)
#include "tst_image_cache_exit.moc"
