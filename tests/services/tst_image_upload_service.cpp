// The profile picture upload against a local web service whose multipart parser (busboy)
// takes the request apart, and the reading of its answers.

#include "services/assets/image_upload_service.h"
#include "support/heap_bytes.h"
#include "support/hostile_http_server.h"
#include "support/socketio_peer_process.h"

#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <QCoroTask>

// Registers the mode so it can serve as a QTest data column type.
Q_DECLARE_METATYPE(HostileHttpServer::Mode)

namespace {

// thrown false means the upload returned an address. refusal is set only for an
// ImageUploadException, that is, an answer that was read and refused. Every other failure, such as
// no answer, a size cap, a closed port or a missing file, has refusal false. message holds
// message() or what().
struct Failure {
    bool thrown = false;
    bool refusal = false; // an ImageUploadException
    QString message;
};

// Runs an upload to the end; the address, or how it failed. The failure is caught inside
// a coroutine, the way the profile dialog meets it.
QCoro::Task<std::pair<QString, Failure>> tryUpload(ImageUploadService& service, QUrl url, QString path,
                                                   QString userId, int headLimitMs)
{
    // ImageUploadException is caught first, so it is kept apart from the general std::exception
    // handler below.
    try {
        QString address = co_await service.upload(url, path, userId, headLimitMs);
        co_return std::pair<QString, Failure>{address, Failure{}};
    } catch (const ImageUploadException& e) {
        co_return std::pair<QString, Failure>{QString(), Failure{true, true, e.message()}};
    } catch (const std::exception& e) {
        co_return std::pair<QString, Failure>{QString(), Failure{true, false, QString::fromUtf8(e.what())}};
    }
}

// done is set last in uploadInto, so a caller polling it sees address and failure already filled.
struct Finished {
    bool done = false;
    QString address;
    Failure failure;
};

// The tests call this without awaiting it and poll out->done while the event loop runs. service
// and out are the caller's locals, so the caller waits for done before leaving its scope.
QCoro::Task<> uploadInto(ImageUploadService* service, QUrl url, QString path, int headLimitMs, Finished* out)
{
    auto [address, failure] = co_await tryUpload(*service, url, path, QStringLiteral("u1"), headLimitMs);
    out->address = address;
    out->failure = failure;
    out->done = true;
}

// What the kernel's socket buffers on loopback may hold between the two ends at most; an
// answer read past its cap goes far beyond.
constexpr qint64 kSocketBuffersBytes = 32 * 1024 * 1024;
// What the program's heap may grow by for an upload besides the answer it holds: the request,
// the toolkit's connection and its read buffer.
constexpr qint64 kUploadOverheadBytes = 4 * 1024 * 1024;

// QCoro::waitFor runs an event loop until the task ends, so this returns only once the upload has
// an outcome. The head limit defaults to the service's own.
std::pair<QString, Failure> runUpload(ImageUploadService& service, const QUrl& url, const QString& path,
                                      const QString& userId,
                                      int headLimitMs = ImageUploadService::kHeadLimitMs)
{
    return QCoro::waitFor(tryUpload(service, url, path, userId, headLimitMs));
}

} // namespace

class TestImageUploadService : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        // Starts the peer process that serves the upload path and reports what it parsed from each
        // request.
        QVERIFY(m_peer.start());
        QVERIFY(m_dir.isValid());
    }
    void cleanupTestCase() { m_peer.stop(); }
    // Clearing the reports before each test means waitFor and reports see only this test's
    // requests.
    void init() { m_peer.clearReports(); }

    // Only the file name's extension counts, in any letter case. No extension, an extension on a
    // folder name only, or an unknown extension all give image/jpeg.
    void contentType_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("type");
        QTest::newRow("png upper case") << "/tmp/photo.PNG"
                                        << "image/png";
        QTest::newRow("webp") << "a/b.webp"
                              << "image/webp";
        QTest::newRow("gif") << "x.gif"
                             << "image/gif";
        QTest::newRow("jpg") << "crop.jpg"
                             << "image/jpeg";
        QTest::newRow("no extension") << "/tmp/picture"
                                      << "image/jpeg";
        QTest::newRow("dot in folder only") << "/tmp/v1.png/picture"
                                            << "image/jpeg";
        QTest::newRow("unknown") << "x.heic"
                                 << "image/jpeg";
    }
    void contentType()
    {
        QFETCH(QString, path);
        QFETCH(QString, type);
        QCOMPARE(ImageUploadService::contentTypeForPath(path), type);
    }

    // readAnswer rules in short. On 200, only a text url with an absolute http or https address is
    // taken; javascript:, file: and relative addresses are refused. A missing or null url gives
    // "upload_failed (status)". A text error becomes the message. A body that is not JSON, or is
    // an array, reads as empty. A url or error of the wrong JSON type throws a plain exception,
    // code 2. A url on a failed status is ignored.
    void answers_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("address");
        QTest::addColumn<int>("failure"); // 0 none, 1 refusal, 2 other failure
        QTest::addColumn<QString>("message");
        QTest::newRow("200 with url") << 200 << QByteArray("{\"url\":\"https://img.example/a.jpg\"}")
                                      << "https://img.example/a.jpg" << 0 << "";
        QTest::newRow("http is taken") << 200 << QByteArray("{\"url\":\"http://img.example/a.jpg\"}")
                                       << "http://img.example/a.jpg" << 0 << "";
        QTest::newRow("200 without url") << 200 << QByteArray("{}") << "" << 1 << "upload_failed (200)";
        QTest::newRow("200 with null url")
            << 200 << QByteArray("{\"url\":null}") << "" << 1 << "upload_failed (200)";
        QTest::newRow("413 with error")
            << 413 << QByteArray("{\"error\":\"file too large\"}") << "" << 1 << "file too large";
        QTest::newRow("500 not json")
            << 500 << QByteArray("<html>oops</html>") << "" << 1 << "upload_failed (500)";
        QTest::newRow("json array counts as empty")
            << 200 << QByteArray("[1,2]") << "" << 1 << "upload_failed (200)";
        QTest::newRow("url not text") << 200 << QByteArray("{\"url\":42}") << "" << 2 << "";
        QTest::newRow("error not text") << 400 << QByteArray("{\"error\":{\"a\":1}}") << "" << 2 << "";
        QTest::newRow("javascript url refused") << 200 << QByteArray("{\"url\":\"javascript:alert(1)\"}")
                                                << "" << 1 << "upload_failed (invalid url)";
        QTest::newRow("file url refused") << 200 << QByteArray("{\"url\":\"file:///etc/passwd\"}") << "" << 1
                                          << "upload_failed (invalid url)";
        QTest::newRow("relative url refused")
            << 200 << QByteArray("{\"url\":\"/img/a.jpg\"}") << "" << 1 << "upload_failed (invalid url)";
        QTest::newRow("url on a failed status ignored")
            << 500 << QByteArray("{\"url\":\"https://x/a.jpg\"}") << "" << 1 << "upload_failed (500)";
    }
    void answers()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, address);
        QFETCH(int, failure);
        QFETCH(QString, message);
        // got stays 0 only if readAnswer returned without throwing.
        int got = 0;
        QString gotMessage;
        QString gotAddress;
        try {
            gotAddress = ImageUploadService::readAnswer(status, body);
        } catch (const ImageUploadException& e) {
            got = 1;
            gotMessage = e.message();
        } catch (const std::exception&) {
            got = 2;
        }
        QCOMPARE(got, failure);
        QCOMPARE(gotAddress, address);
        // Only refusals have their text pinned; for other failures only the kind is checked.
        if (failure == 1)
            QCOMPARE(gotMessage, message);
    }

    void multipartParsedByTheServer_data()
    {
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<QString>("mimeType");
        QTest::newRow("cropped jpeg") << "crop_1.jpg"
                                      << "image/jpeg";
        QTest::newRow("png by its extension") << "photo.PNG"
                                              << "image/png";
    }
    void multipartParsedByTheServer()
    {
        QFETCH(QString, fileName);
        QFETCH(QString, mimeType);
        const QString path = m_dir.filePath(fileName);
        QImage image(300, 300, QImage::Format_RGB32);
        image.fill(QColor(40, 120, 200));
        // The file is always JPEG data, whatever its extension. The png row shows the announced
        // type follows the name, while the head still starts with the JPEG marker.
        QVERIFY(image.save(path, "JPG", 85));
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();

        // Tells the peer what to answer on the upload path before the request is sent.
        QVERIFY(m_peer.request(QStringLiteral("answer"),
                               {{"path", "/img/upload/profile"},
                                {"status", 200},
                                {"body", QJsonObject{{"url", "https://img.example/u/42.jpg"}}}}));
        ImageUploadService service;
        const auto [address, failure] = runUpload(service, uploadUrl(), path, QStringLiteral("user-42"));
        QVERIFY2(!failure.thrown, qPrintable(failure.message));
        QCOMPARE(address, QStringLiteral("https://img.example/u/42.jpg"));

        // The peer's report of how the web service took the request apart; an error key means it
        // could not parse it.
        const auto upload = m_peer.waitFor("upload");
        QVERIFY(upload);
        QVERIFY2(!upload->contains("error"), qPrintable(upload->value("error").toString()));
        QVERIFY(upload->value("contentType").toString().startsWith("multipart/form-data; boundary="));
        // Sent with its length, not chunked.
        QVERIFY(!upload->value("contentLength").isNull());
        QVERIFY(upload->value("transferEncoding").isNull());
        QCOMPARE(upload->value("fields").toObject(), (QJsonObject{{"userId", "user-42"}}));
        const QJsonArray files = upload->value("files").toArray();
        QCOMPARE(files.size(), 1);
        const QJsonObject part = files.at(0).toObject();
        QCOMPARE(part.value("field").toString(), QStringLiteral("image"));
        QCOMPARE(part.value("filename").toString(), fileName);
        QCOMPARE(part.value("mimeType").toString(), mimeType);
        // Matching size and SHA-1 show the file part arrived byte for byte.
        QCOMPARE(part.value("size").toInt(), bytes.size());
        QCOMPARE(part.value("sha1").toString(),
                 QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha1).toHex()));
        QCOMPARE(part.value("head").toString().left(4), QStringLiteral("ffd8")); // a JPEG
    }

    void refusalsFromTheServer_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("rawBody");
        QTest::addColumn<QString>("message");
        QTest::newRow("413 with error") << 413 << "{\"error\":\"too big\"}"
                                        << "too big";
        QTest::newRow("500 not json") << 500 << "Internal error"
                                      << "upload_failed (500)";
        QTest::newRow("200 without url") << 200 << "{}"
                                         << "upload_failed (200)";
        QTest::newRow("200 with a data url") << 200 << "{\"url\":\"data:image/png;base64,AAAA\"}"
                                             << "upload_failed (invalid url)";
    }
    // rawBody is sent as given, not encoded as JSON, so the text and non-JSON answers reach
    // readAnswer unchanged. The data: address row is refused like the other non-http schemes.
    void refusalsFromTheServer()
    {
        QFETCH(int, status);
        QFETCH(QString, rawBody);
        QFETCH(QString, message);
        const QString path = smallJpeg();
        QVERIFY(m_peer.request(QStringLiteral("answer"),
                               {{"path", "/img/upload/profile"}, {"status", status}, {"rawBody", rawBody}}));
        ImageUploadService service;
        const auto [address, failure] = runUpload(service, uploadUrl(), path, QStringLiteral("u1"));
        QVERIFY(failure.thrown);
        QVERIFY(failure.refusal);
        QCOMPARE(failure.message, message);
        QVERIFY(address.isEmpty());
    }

    // The peer holds back the answer's head for 2000 ms against a 300 ms limit. The result is a
    // failure that is not a refusal, since no answer was ever read.
    void noAnswerWithinTheLimit()
    {
        const QString path = smallJpeg();
        QVERIFY(m_peer.request(QStringLiteral("answer"),
                               {{"path", "/img/upload/profile"},
                                {"status", 200},
                                {"headDelayMs", 2000},
                                {"body", QJsonObject{{"url", "https://img.example/late.jpg"}}}}));
        ImageUploadService service;
        const auto [address, failure] = runUpload(service, uploadUrl(), path, QStringLiteral("u1"), 300);
        QVERIFY(failure.thrown);
        QVERIFY(!failure.refusal);
        QVERIFY2(failure.message.contains("no answer within"), qPrintable(failure.message));
        QVERIFY(address.isEmpty());
    }

    void transportFailures()
    {
        ImageUploadService service;
        // Nobody listens there.
        QTcpServer probe;
        QVERIFY(probe.listen(QHostAddress::LocalHost, 0));
        const quint16 closedPort = probe.serverPort();
        probe.close();
        const auto [a1, refused] =
            runUpload(service, QUrl(QString("http://127.0.0.1:%1/img/upload/profile").arg(closedPort)),
                      smallJpeg(), QStringLiteral("u1"));
        QVERIFY(refused.thrown);
        QVERIFY(!refused.refusal);
        QVERIFY(!refused.message.isEmpty());
        // A missing file fails before anything is sent; the empty upload reports below confirm the
        // peer saw no request.
        const auto [a2, missing] =
            runUpload(service, uploadUrl(), m_dir.filePath("nope.jpg"), QStringLiteral("u1"));
        QVERIFY(missing.thrown);
        QVERIFY(missing.message.startsWith("cannot read the picture"));
        QVERIFY(m_peer.reports("upload").isEmpty());
    }

    // Endless streams with no end, and AnnounceHuge announces a length past the cap, so both end
    // on the cap message. In the drip row the failure names the 2 s whole-answer limit, not the
    // 500 ms head limit passed in.
    void hostileAnswersEndBounded_data()
    {
        QTest::addColumn<HostileHttpServer::Mode>("mode");
        QTest::addColumn<int>("headLimitMs");
        QTest::addColumn<QString>("message");
        using Mode = HostileHttpServer::Mode;
        // The limits are far off where the cap is to end the answer.
        QTest::newRow("endless answer: dropped at the cap")
            << Mode::Endless << 20000 << "the answer is larger than 65536 bytes";
        QTest::newRow("2 GB announced: refused at the head")
            << Mode::AnnounceHuge << 20000 << "the answer is larger than 65536 bytes";
        QTest::newRow("slow drip: dropped at the whole limit")
            << Mode::Drip << 500 << "the answer did not complete within 2 s";
    }
    void hostileAnswersEndBounded()
    {
        QFETCH(HostileHttpServer::Mode, mode);
        QFETCH(int, headLimitMs);
        QFETCH(QString, message);
        HostileHttpServer server(mode);
        const QString path = smallJpeg();
        ImageUploadService service;
        QElapsedTimer elapsed;
        elapsed.start();
        // Samples the heap from here, so peakGrowth covers only this upload.
        HeapPeakSampler heap;
        Finished out;
        // Started without waiting, so QTRY keeps the event loop turning while the answer arrives.
        uploadInto(&service, QUrl(server.url("/img/upload/profile")), path, headLimitMs, &out);
        QTRY_VERIFY_WITH_TIMEOUT(out.done, 30000);
        QVERIFY(out.failure.thrown);
        QVERIFY(!out.failure.refusal);
        QCOMPARE(out.failure.message, message);
        QVERIFY(out.address.isEmpty());
        // What the program held for the answer stays near the cap, not what the server sent.
        QVERIFY2(heap.peakGrowth() <= ImageUploadService::kAnswerCapBytes + kUploadOverheadBytes,
                 qPrintable(QString::number(heap.peakGrowth())));
        // The transfer is aborted, not left to run: the server sees the connection close.
        QTRY_VERIFY_WITH_TIMEOUT(server.closedByClient(), 5000);
        // Before the close the server can push at most the cap plus what the two socket buffers
        // hold. Seeing more would mean the client kept reading past the cap.
        QVERIFY2(server.bodyBytesSent() <= ImageUploadService::kAnswerCapBytes + kSocketBuffersBytes,
                 qPrintable(QString::number(server.bodyBytesSent())));
        // Ended by the cap or its own limit, not by the far-off ones (generous on a loaded machine).
        QVERIFY2(elapsed.elapsed() < 15000, qPrintable(QString::number(elapsed.elapsed())));
    }

    // The two rows sit on either side of the cap, so exactly kAnswerCapBytes is read and one byte
    // more is refused.
    void answerSizeCap_data()
    {
        QTest::addColumn<qint64>("size");
        QTest::addColumn<bool>("read");
        QTest::newRow("at the cap") << ImageUploadService::kAnswerCapBytes << true;
        QTest::newRow("one byte past the cap") << ImageUploadService::kAnswerCapBytes + 1 << false;
    }
    void answerSizeCap()
    {
        QFETCH(qint64, size);
        QFETCH(bool, read);
        QByteArray body = "{\"url\":\"https://img.example/u/7.jpg\"}";
        // Spaces are valid JSON whitespace after the object, so they pad the body to exactly size
        // bytes without changing its url.
        body += QByteArray(size - body.size(), ' ');
        HostileHttpServer server(HostileHttpServer::Mode::Plain, body);
        ImageUploadService service;
        const auto [address, failure] =
            runUpload(service, QUrl(server.url("/img/upload/profile")), smallJpeg(), QStringLiteral("u1"));
        QCOMPARE(failure.thrown, !read);
        QCOMPARE(address, read ? QStringLiteral("https://img.example/u/7.jpg") : QString());
        if (!read)
            QCOMPARE(failure.message, QStringLiteral("the answer is larger than 65536 bytes"));
    }

    // Hold mode takes the request and never answers.
    void threadHeldPastTheLimitMidRequest()
    {
        // A laptop suspended, or the window's thread held, while the service keeps its answer:
        // when the thread goes on, every limit is long overdue.
        HostileHttpServer server(HostileHttpServer::Mode::Hold);
        ImageUploadService service;
        Finished out;
        uploadInto(&service, QUrl(server.url("/img/upload/profile")), smallJpeg(), 1000, &out);
        // Waiting until the server has the request places the block mid-request.
        QTRY_COMPARE(server.requests(), 1);
        // Blocking the thread for 12 s stops every timer and socket event, so when it resumes the
        // 1000 ms head limit is long past. The service must then end with a "within" failure and
        // close the connection.
        QThread::sleep(12);
        QTRY_VERIFY_WITH_TIMEOUT(out.done, 5000);
        QVERIFY(out.failure.thrown);
        QVERIFY2(out.failure.message.contains("within"), qPrintable(out.failure.message));
        QTRY_VERIFY(server.closedByClient());
        // Nothing left to fire on the gone wait.
        QTest::qWait(200);
    }

    // The service's own upload address must carry the path the web service serves.
    void addressFollowsTheWebSite()
    {
        QCOMPARE(ImageUploadService::uploadUrl().path(), QStringLiteral("/img/upload/profile"));
    }

private:
    // The upload path on the local peer process.
    QUrl uploadUrl() const { return QUrl(m_peer.url() + "/img/upload/profile"); }
    // Rewrites the same 16 × 16 JPEG on each call; whether the save worked is not checked.
    QString smallJpeg()
    {
        const QString path = m_dir.filePath("small.jpg");
        QImage image(16, 16, QImage::Format_RGB32);
        image.fill(Qt::red);
        image.save(path, "JPG", 85);
        return path;
    }

    SocketIoPeerProcess m_peer{QStringLiteral(VENDRAL_PEER_DIR "/upload_peer.js")};
    QTemporaryDir m_dir;
};

QTEST_GUILESS_MAIN(TestImageUploadService)
#include "tst_image_upload_service.moc"
