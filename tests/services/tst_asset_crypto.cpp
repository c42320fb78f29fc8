#include "platform/asset_files.h"
#include "services/assets/asset_crypto.h"
#include "services/assets/secure_asset_bundle.h"
#include "support/assets_fixture.h"

#include <vendral/asset_settings.h>

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

class TestAssetCrypto : public QObject {
    Q_OBJECT

private slots:
    void keyStreamGoldenPrefix();
    void keyStreamOfThisBuild();
    void decryptRejectsNonProtected_data();
    void decryptRejectsNonProtected();
    void magicOnlyGivesEmptyPayload();
    void payloadLongerThanStreamWraps();
    void encryptIsInverseOfDecrypt();
    void bundleRule_data();
    void bundleRule();
    void bundleDecodesProtectedImage();
    void bundleFailsForWrongPhraseAndMissing();
    void bundlePrefetchGivesWhatALoadGives_data();
    void bundlePrefetchGivesWhatALoadGives();
    void bundlePrefetchReportsAFailureOnce_data();
    void bundlePrefetchReportsAFailureOnce();
    void bundleClearDropsDecodesUnderWay();
    void bundleRefusesPathsOutsideAssets_data();
    void bundleRefusesPathsOutsideAssets();
    void generatorProtectRoundTrip();
};

// Pinned from an independent implementation of FNV-1a + xorshift 13/17/5 (bits 16..23).
void TestAssetCrypto::keyStreamGoldenPrefix()
{
    const QByteArray stream = AssetCrypto::keyStreamFor("quiet-harbor-t7-0a1b2c3d", 0x6D2B79F5u);
    QCOMPARE(stream.size(), 4096);
    QCOMPARE(stream.left(16).toHex(), QByteArray("4b78e6fed4af229e9f7aaaf82e5d56aa"));
    QCOMPARE(stream.right(6).toHex(), QByteArray("0312958054a1"));
}

void TestAssetCrypto::keyStreamOfThisBuild()
{
    const QByteArray& a = AssetCrypto::expandKey();
    QCOMPARE(&a, &AssetCrypto::expandKey()); // made once, kept for the run
    QCOMPARE(a, AssetCrypto::keyStreamFor(vendral::assets::kPassPhrase, vendral::assets::kFallbackSeed));
    QCOMPARE(int(qstrlen(vendral::assets::kPassPhrase)), 25);
}

void TestAssetCrypto::decryptRejectsNonProtected_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("three bytes") << QByteArray("VRA");
    QTest::newRow("other magic") << QByteArray("RIFF....WEBP");
    QTest::newRow("lower-case magic") << QByteArray("vrax1234");
    QTest::newRow("last magic byte differs") << QByteArray("VRAY1234");
}

void TestAssetCrypto::decryptRejectsNonProtected()
{
    QFETCH(QByteArray, bytes);
    QVERIFY(!AssetCrypto::decryptWithHeader(bytes).has_value());
}

void TestAssetCrypto::magicOnlyGivesEmptyPayload()
{
    const auto plain = AssetCrypto::decryptWithHeader("VRAX");
    QVERIFY(plain.has_value());
    QVERIFY(plain->isEmpty());
}

void TestAssetCrypto::payloadLongerThanStreamWraps()
{
    const QByteArray zeros(4096 + 10, '\0');
    const auto out = AssetCrypto::decryptWithHeader(QByteArray("VRAX") + zeros);
    QVERIFY(out.has_value());
    const QByteArray& key = AssetCrypto::expandKey();
    QCOMPARE(out->size(), zeros.size());
    QCOMPARE(out->left(4096), key);
    QCOMPARE(out->at(4096), key.at(0));
    QCOMPARE(out->at(4097), key.at(1));
    QCOMPARE(out->mid(4096), key.left(10));
}

void TestAssetCrypto::encryptIsInverseOfDecrypt()
{
    QByteArray plain;
    for (int i = 0; i < 9000; ++i)
        plain.append(char(i * 31 % 251));
    const QByteArray protectedBytes = AssetCrypto::encryptWithHeader(plain);
    QVERIFY(protectedBytes.startsWith("VRAX"));
    QCOMPARE(protectedBytes.size(), plain.size() + 4);
    QVERIFY(protectedBytes.mid(4) != plain);
    QCOMPARE(AssetCrypto::decryptWithHeader(protectedBytes).value(), plain);
}

void TestAssetCrypto::bundleRule_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QByteArray>("stored");
    QTest::addColumn<QByteArray>("expected");
    const QByteArray payload("plain image bytes");
    const QByteArray prot = AssetCrypto::encryptWithHeader(payload);
    QTest::newRow("protected under scans") << "assets/scans/a.webp" << prot << payload;
    QTest::newRow("3-byte file under scans")
        << "assets/scans/b.webp" << QByteArray("abc") << QByteArray("abc");
    QTest::newRow("other magic under scans")
        << "assets/scans/c.webp" << QByteArray("RIFFxxxxWEBP") << QByteArray("RIFFxxxxWEBP");
    QTest::newRow("magic only under scans") << "assets/scans/d.webp" << QByteArray("VRAX") << QByteArray();
    QTest::newRow("magic outside scans is kept") << "assets/icon/e.png" << prot << prot;
    QTest::newRow("sounds untouched") << "assets/sounds/f.mp3" << prot << prot;
}

void TestAssetCrypto::bundleRule()
{
    QFETCH(QString, path);
    QFETCH(QByteArray, stored);
    QFETCH(QByteArray, expected);
    AssetsFixture fx;
    fx.write(path, stored);
    const auto loaded = secureImageBundle().load(path);
    QVERIFY(loaded.has_value());
    QCOMPARE(*loaded, expected);
}

void TestAssetCrypto::bundleDecodesProtectedImage()
{
    AssetsFixture fx;
    const QByteArray webp = AssetsFixture::encodedImage("webp", 20, 10);
    fx.write("assets/scans/t/protected.webp", AssetCrypto::encryptWithHeader(webp));
    fx.write("assets/scans/t/plain.webp", webp);
    secureImageBundle().clearCache();
    const QImage a = secureImageBundle().loadImage("assets/scans/t/protected.webp");
    const QImage b = secureImageBundle().loadImage("assets/scans/t/plain.webp");
    QCOMPARE(a.size(), QSize(20, 10));
    QCOMPARE(b.size(), QSize(20, 10));
}

void TestAssetCrypto::bundleFailsForWrongPhraseAndMissing()
{
    AssetsFixture fx;
    const QByteArray webp = AssetsFixture::encodedImage("webp");
    const QByteArray otherKey = AssetCrypto::keyStreamFor("other-phrase-zz-00000000", 1);
    fx.write("assets/scans/wrong.webp", QByteArray("VRAX") + AssetCrypto::xorWith(webp, otherKey));
    fx.write("assets/scans/magic.webp", QByteArray("VRAX"));
    secureImageBundle().clearCache();
    QTest::ignoreMessage(QtWarningMsg,
                         QRegularExpression("SecureAssetBundle: cannot decode assets/scans/wrong"));
    QVERIFY(secureImageBundle().loadImage("assets/scans/wrong.webp").isNull());
    QTest::ignoreMessage(QtWarningMsg,
                         QRegularExpression("SecureAssetBundle: cannot decode assets/scans/magic"));
    QVERIFY(secureImageBundle().loadImage("assets/scans/magic.webp").isNull());
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("AssetFiles: no such asset"));
    QVERIFY(!secureImageBundle().load("assets/scans/missing.webp").has_value());
}

void TestAssetCrypto::bundlePrefetchGivesWhatALoadGives_data()
{
    QTest::addColumn<bool>("protectedFile");
    QTest::newRow("protected") << true;
    QTest::newRow("plain") << false;
}

// A picture decoded ahead on a worker is the one a plain read gives, taken into the cache
// (counted in its bytes) and decoded once however often it is asked for.
void TestAssetCrypto::bundlePrefetchGivesWhatALoadGives()
{
    QFETCH(bool, protectedFile);
    AssetsFixture fx;
    const QByteArray webp = AssetsFixture::encodedImage("webp", 20, 10);
    const QString key = QStringLiteral("assets/scans/t/ahead.webp");
    fx.write(key, protectedFile ? AssetCrypto::encryptWithHeader(webp) : webp);
    secureImageBundle().clearCache();
    const QImage readNow = secureImageBundle().loadImage(key);
    QVERIFY(!readNow.isNull());
    secureImageBundle().clearCache();

    secureImageBundle().prefetch({key, key});
    QVERIFY(secureImageBundle().pendingDecodes() <= 1); // one decode however often asked
    const QFuture<QImage> ahead = secureImageBundle().imageFuture(key);
    const QImage read = secureImageBundle().loadImage(key);
    QCOMPARE(secureImageBundle().pendingDecodes(), 0);
    // The very image decoded ahead, not one decoded again.
    QCOMPARE(read.cacheKey(), ahead.result().cacheKey());
    QCOMPARE(read, readNow);
    QVERIFY(secureImageBundle().cachedBytes() >= read.sizeInBytes() / 1024 * 1024);
    QCOMPARE(secureImageBundle().loadImage(key).cacheKey(), read.cacheKey());
    // Held: a new prefetch starts nothing and the future is ready at once.
    secureImageBundle().prefetch({key});
    QCOMPARE(secureImageBundle().pendingDecodes(), 0);
    QVERIFY(secureImageBundle().imageFuture(key).isFinished());
}

void TestAssetCrypto::bundlePrefetchReportsAFailureOnce_data()
{
    QTest::addColumn<bool>("readFirst"); // a paint reads it while it is under way
    QTest::newRow("taken in by a later read") << false;
    QTest::newRow("read while under way") << true;
}

// A picture that cannot be decoded is reported once whoever asks for it how often, and is not
// decoded again until the cache is cleared.
void TestAssetCrypto::bundlePrefetchReportsAFailureOnce()
{
    QFETCH(bool, readFirst);
    AssetsFixture fx;
    const QByteArray webp = AssetsFixture::encodedImage("webp");
    const QByteArray otherKey = AssetCrypto::keyStreamFor("other-phrase-zz-00000000", 1);
    const QString key = QStringLiteral("assets/scans/wrong-ahead.webp");
    fx.write(key, QByteArray("VRAX") + AssetCrypto::xorWith(webp, otherKey));
    secureImageBundle().clearCache();
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("SecureAssetBundle: cannot decode " + key));
    QTest::failOnWarning(QRegularExpression("SecureAssetBundle: cannot decode " + key));
    secureImageBundle().prefetch({key});
    if (!readFirst)
        secureImageBundle().imageFuture(key).waitForFinished();
    QVERIFY(secureImageBundle().loadImage(key).isNull());
    QCOMPARE(secureImageBundle().pendingDecodes(), 0);
    QVERIFY(secureImageBundle().loadImage(key).isNull());
    secureImageBundle().prefetch({key});
    QCOMPARE(secureImageBundle().pendingDecodes(), 0);
    const QFuture<QImage> failed = secureImageBundle().imageFuture(key);
    QVERIFY(failed.isFinished());
    QVERIFY(failed.result().isNull());

    // A missing file is named by the file reader, once, when it is asked for.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("AssetFiles: no such asset"));
    secureImageBundle().prefetch({QStringLiteral("assets/scans/missing-ahead.webp")});
    QCOMPARE(secureImageBundle().pendingDecodes(), 0);
    QVERIFY(secureImageBundle().loadImage(QStringLiteral("assets/scans/missing-ahead.webp")).isNull());
}

// A cleared cache forgets the decodes under way: their images are dropped when they end, and
// the next read decodes the file as it is then.
void TestAssetCrypto::bundleClearDropsDecodesUnderWay()
{
    AssetsFixture fx;
    const QString key = QStringLiteral("assets/scans/t/changing.webp");
    fx.write(key, AssetsFixture::encodedImage("webp", 20, 10));
    secureImageBundle().clearCache();
    secureImageBundle().prefetch({key});
    QFuture<QImage> dropped = secureImageBundle().imageFuture(key);
    secureImageBundle().clearCache();
    QCOMPARE(secureImageBundle().pendingDecodes(), 0);
    fx.write(key, AssetsFixture::encodedImage("webp", 30, 12));
    dropped.waitForFinished();
    const QImage read = secureImageBundle().loadImage(key);
    QCOMPARE(read.size(), QSize(30, 12));
    QVERIFY(read.cacheKey() != dropped.result().cacheKey());
}

void TestAssetCrypto::bundleRefusesPathsOutsideAssets_data()
{
    QTest::addColumn<QString>("path");
    QTest::newRow("parent part") << "assets/scans/../../secret.webp";
    QTest::newRow("absolute") << "/etc/passwd";
    QTest::newRow("not under assets") << "scans/a.webp";
    QTest::newRow("backslash") << "assets\\..\\x.webp";
    QTest::newRow("dot part") << "assets/./scans/a.webp";
}

void TestAssetCrypto::bundleRefusesPathsOutsideAssets()
{
    QFETCH(QString, path);
    AssetsFixture fx;
    fx.write("secret.webp", "top secret");
    QVERIFY(!AssetFiles::isSafeAssetPath(path));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("AssetFiles: refused"));
    QVERIFY(!secureImageBundle().load(path).has_value());
}

// The generator's protect step and the client's bundle agree on the same bytes.
void TestAssetCrypto::generatorProtectRoundTrip()
{
    const QString tool = QDir(QStringLiteral(VENDRAL_TEST_OUTPUT_DIR)).filePath("../tools/vendral_asset_gen");
    if (!QFileInfo(tool).isExecutable())
        QSKIP("vendral_asset_gen is not built in this build folder");
    AssetsFixture fx;
    const QByteArray png = AssetsFixture::encodedImage("png", 33, 17);
    fx.write("assets/plain.png", png);
    QProcess gen;
    gen.start(tool, {"protect", QDir(fx.root()).filePath("assets/plain.png"),
                     QDir(fx.root()).filePath("assets/scans/round.png")});
    QVERIFY(gen.waitForFinished(30000));
    QCOMPARE(gen.exitCode(), 0);
    QFile written(QDir(fx.root()).filePath("assets/scans/round.png"));
    QVERIFY(written.open(QIODevice::ReadOnly));
    QVERIFY(written.readAll().startsWith("VRAX"));
    QCOMPARE(secureImageBundle().load("assets/scans/round.png").value(), png);
    secureImageBundle().clearCache();
    QCOMPARE(secureImageBundle().loadImage("assets/scans/round.png").size(), QSize(33, 17));
}

QTEST_GUILESS_MAIN(TestAssetCrypto)
#include "tst_asset_crypto.moc"
