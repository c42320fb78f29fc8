/*
 * Tests the picture decoding functions. decodedPictureSize gives a box for each PictureKind;
 * decodePicture must fit into it, keep the picture's shape and keep each quadrant's colour.
 * decodePicture must refuse oversized or non-picture input from its header alone.
 * decodePictureFile must read only regular files within a byte cap. The test pictures come from
 * quadrantPicture, with four coloured quadrants, and are kept by format and size so each is
 * encoded once.
 */
#include "services/assets/picture_decoding.h"
#include "support/huge_pictures.h"

#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>

namespace {

// Encoded pictures by format and size, made once for the whole run.
QByteArray picture(const QByteArray& format, QSize size)
{
    // A static map keyed by format and size makes each picture once for the whole run, even the
    // 5000 × 5000 ones used by several rows.
    static QHash<QString, QByteArray> made;
    const QString key =
        QStringLiteral("%1 %2x%3").arg(QString::fromLatin1(format)).arg(size.width()).arg(size.height());
    if (!made.contains(key))
        made.insert(key, quadrantPicture(format.constData(), size.width(), size.height()));
    return made.value(key);
}

// A difference of up to 12 per channel allows for JPEG loss and the blending from scaling down.
bool near(const QColor& a, const QColor& b)
{
    return std::abs(a.red() - b.red()) <= 12 && std::abs(a.green() - b.green()) <= 12 &&
           std::abs(a.blue() - b.blue()) <= 12;
}

} // namespace

class TestPictureDecoding : public QObject {
    Q_OBJECT

private slots:
    void decodedNoLargerThanShown_data();
    void decodedNoLargerThanShown();
    void refusedBeforeDecoding_data();
    void refusedBeforeDecoding();
    void onlyRegularFilesWithinTheirCapAreRead_data();
    void onlyRegularFilesWithinTheirCapAreRead();
};

// The rows show the boxes by example. Photo fits 512 and CardArt 1024 on the longer side; a tall
// 3000 × 6000 card art becomes 512 × 1024, and ChosenPhoto fits 2048. Small pictures are never
// enlarged. A 9000 × 1 line scales to 512 wide and keeps a height of 1 instead of rounding to 0.
void TestPictureDecoding::decodedNoLargerThanShown_data()
{
    QTest::addColumn<QByteArray>("format");
    QTest::addColumn<QSize>("source");
    QTest::addColumn<PictureKind>("kind");
    QTest::addColumn<QSize>("decoded");
    QTest::newRow("huge photo, PNG") << QByteArray("png") << QSize(5000, 5000) << PictureKind::Photo
                                     << QSize(512, 512);
    QTest::newRow("huge photo, JPEG")
        << QByteArray("jpeg") << QSize(5000, 5000) << PictureKind::Photo << QSize(512, 512);
    QTest::newRow("huge card art, PNG")
        << QByteArray("png") << QSize(5000, 5000) << PictureKind::CardArt << QSize(1024, 1024);
    QTest::newRow("tall card art, JPEG")
        << QByteArray("jpeg") << QSize(3000, 6000) << PictureKind::CardArt << QSize(512, 1024);
    QTest::newRow("wide photo keeps its shape")
        << QByteArray("png") << QSize(4000, 1000) << PictureKind::Photo << QSize(512, 128);
    QTest::newRow("huge chosen picture")
        << QByteArray("jpeg") << QSize(5000, 5000) << PictureKind::ChosenPhoto << QSize(2048, 2048);
    QTest::newRow("small photo as it is")
        << QByteArray("png") << QSize(300, 200) << PictureKind::Photo << QSize(300, 200);
    QTest::newRow("card art of the shipped size as it is")
        << QByteArray("jpeg") << QSize(360, 560) << PictureKind::CardArt << QSize(360, 560);
    QTest::newRow("a thread of pixels stays one pixel")
        << QByteArray("png") << QSize(9000, 1) << PictureKind::Photo << QSize(512, 1);
}

// Decoded into the kind's box, its shape kept and every quadrant where it belongs.
void TestPictureDecoding::decodedNoLargerThanShown()
{
    QFETCH(QByteArray, format);
    QFETCH(QSize, source);
    QFETCH(PictureKind, kind);
    QFETCH(QSize, decoded);
    // The size is worked out without decoding and must match what decoding produces.
    QCOMPARE(decodedPictureSize(source, kind), decoded);
    const DecodedPicture result = decodePicture(picture(format, source), kind);
    QVERIFY2(!result.image.isNull(), qPrintable(result.error));
    QCOMPARE(result.image.size(), decoded);
    QCOMPARE(result.sourceSize, source);
    // Colours are sampled only when both sides are at least 8, so the sample points stay away from
    // the edges; the 512 × 1 row skips this.
    if (decoded.width() >= 8 && decoded.height() >= 8) {
        const QImage& image = result.image;
        // The centres of the quadrants in the order top-left, top-right, bottom-left,
        // bottom-right, paired by index with kQuadrantColours.
        const QPoint points[4] = {{image.width() / 4, image.height() / 4},
                                  {3 * image.width() / 4, image.height() / 4},
                                  {image.width() / 4, 3 * image.height() / 4},
                                  {3 * image.width() / 4, 3 * image.height() / 4}};
        for (int q = 0; q < 4; ++q) {
            const QColor seen = image.pixelColor(points[q]);
            QVERIFY2(near(seen, kQuadrantColours[q]), qPrintable(seen.name()));
        }
    }
}

// jpegAnnouncing writes a JPEG header that claims the given size. The rows mark the limits: a side
// over 10000, or over 40 megapixels (6400 × 6400 is about 41 million). SVG, HTML and empty input
// are all "not a picture".
void TestPictureDecoding::refusedBeforeDecoding_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("error");
    QTest::newRow("announces 60000 x 60000")
        << jpegAnnouncing(60000, 60000) << "60000 x 60000 pixels is too large";
    QTest::newRow("a side over 10000") << jpegAnnouncing(12000, 100) << "12000 x 100 pixels is too large";
    QTest::newRow("over 40 megapixels") << jpegAnnouncing(6400, 6400) << "6400 x 6400 pixels is too large";
    QTest::newRow("a vector picture")
        << QByteArray("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"100\" "
                      "height=\"100\"><rect width=\"100\" height=\"100\"/></svg>")
        << "not a picture";
    QTest::newRow("a web page") << QByteArray("<html><body>not a picture</body></html>") << "not a picture";
    QTest::newRow("nothing") << QByteArray() << "not a picture";
}

// Refused from its header, at once, with a line that says why: the pixels are never decoded.
void TestPictureDecoding::refusedBeforeDecoding()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, error);
    // Every kind is tried, so the refusal must not depend on the box the picture would fit.
    for (PictureKind kind : {PictureKind::Photo, PictureKind::CardArt, PictureKind::ChosenPhoto}) {
        const DecodedPicture result = decodePicture(bytes, kind);
        QVERIFY(result.image.isNull());
        QVERIFY2(result.error.contains(error), qPrintable(result.error));
    }
}

// The 100-byte cap is below the encoded 64 × 48 PNG, so the same file is refused on size alone.
// The missing row creates nothing at the path.
void TestPictureDecoding::onlyRegularFilesWithinTheirCapAreRead_data()
{
    QTest::addColumn<QString>("what");
    QTest::addColumn<qint64>("cap");
    QTest::addColumn<bool>("decoded");
    QTest::newRow("a picture file") << "file" << qint64(1024 * 1024) << true;
    QTest::newRow("a file over its cap") << "file" << qint64(100) << false;
    QTest::newRow("a named pipe") << "pipe" << qint64(1024 * 1024) << false;
    QTest::newRow("a folder") << "folder" << qint64(1024 * 1024) << false;
    QTest::newRow("nothing there") << "missing" << qint64(1024 * 1024) << false;
}

// A pipe in a picture's place would block its reader for ever; it is refused without a read.
void TestPictureDecoding::onlyRegularFilesWithinTheirCapAreRead()
{
    QFETCH(QString, what);
    QFETCH(qint64, cap);
    QFETCH(bool, decoded);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("picture.png"));
    if (what == QLatin1String("file")) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(picture("png", QSize(64, 48)));
    } else if (what == QLatin1String("pipe")) {
        // A named pipe with no writer would block a read, so the function must refuse it without
        // reading.
        QVERIFY(::mkfifo(QFile::encodeName(path).constData(), 0600) == 0);
    } else if (what == QLatin1String("folder")) {
        // A folder with the picture's name fills the path, so the path exists but is not a regular
        // file.
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("picture.png")));
    }
    const DecodedPicture result = decodePictureFile(path, PictureKind::Photo, cap);
    // Every refusal must also give a non-empty error.
    QCOMPARE(!result.image.isNull(), decoded);
    if (decoded)
        QCOMPARE(result.image.size(), QSize(64, 48));
    else
        QVERIFY(!result.error.isEmpty());
}

QTEST_GUILESS_MAIN(TestPictureDecoding)
#include "tst_picture_decoding.moc"
