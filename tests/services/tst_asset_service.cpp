#include "platform/asset_files.h"
#include "services/assets/asset_service.h"
#include "services/assets/remote_image_cache.h"

#include <QCryptographicHash>
#include <QtTest>

class TestAssetService : public QObject {
    Q_OBJECT

private slots:
    void pearlAsset_data();
    void pearlAsset();
    void portalAsset();
    void isRemoteAsset_data();
    void isRemoteAsset();
    void safeLocalAsset_data();
    void safeLocalAsset();
    void safeExtension_data();
    void safeExtension();
    void cacheFileNameIsHashOfAddress();
};

void TestAssetService::pearlAsset_data()
{
    QTest::addColumn<int>("value");
    QTest::addColumn<bool>("swap");
    QTest::addColumn<QString>("path");
    QTest::newRow("0 plain is the back") << 0 << false << "assets/scans/backs/pearl_back.webp";
    QTest::newRow("-3 swap is the back") << -3 << true << "assets/scans/backs/pearl_back.webp";
    QTest::newRow("1") << 1 << false << "assets/scans/pearls/pearl_1.webp";
    QTest::newRow("5") << 5 << false << "assets/scans/pearls/pearl_5.webp";
    QTest::newRow("5 swap") << 5 << true << "assets/scans/pearls/pearl_5_swap.webp";
    QTest::newRow("8 swap") << 8 << true << "assets/scans/pearls/pearl_8_swap.webp";
    QTest::newRow("no upper bound") << 12 << false << "assets/scans/pearls/pearl_12.webp";
}

void TestAssetService::pearlAsset()
{
    QFETCH(int, value);
    QFETCH(bool, swap);
    QFETCH(QString, path);
    QCOMPARE(AssetService::getPearlAsset(value, swap), path);
}

void TestAssetService::portalAsset()
{
    QCOMPARE(AssetService::portalAsset(1), AssetService::kDefaultPortal);
    QCOMPARE(AssetService::portalAsset(5), QStringLiteral("assets/scans/portals/portal_5.webp"));
}

void TestAssetService::isRemoteAsset_data()
{
    QTest::addColumn<std::optional<QString>>("text");
    QTest::addColumn<bool>("remote");
    QTest::newRow("none") << std::optional<QString>() << false;
    QTest::newRow("empty") << std::optional<QString>(QString()) << false;
    QTest::newRow("local path") << std::optional<QString>("assets/scans/characters/alchemist_01.webp")
                                << false;
    QTest::newRow("https") << std::optional<QString>("https://cdn.example.com/a.webp") << true;
    QTest::newRow("http") << std::optional<QString>("http://cdn.example.com/a.webp") << true;
    QTest::newRow("capital scheme") << std::optional<QString>("HTTPS://cdn.example.com/a.webp") << true;
    QTest::newRow("ftp") << std::optional<QString>("ftp://cdn.example.com/a.webp") << false;
    QTest::newRow("file") << std::optional<QString>("file:///etc/passwd") << false;
    QTest::newRow("unparsable") << std::optional<QString>("http://exa mple.com/%zz") << false;
    // A web address with a space or a stray percent sign in its path is still a web address.
    QTest::newRow("space in the path")
        << std::optional<QString>("https://cdn.example.com/card art.webp") << true;
    QTest::newRow("stray percent in the path")
        << std::optional<QString>("https://cdn.example.com/100%.webp") << true;
}

void TestAssetService::isRemoteAsset()
{
    QFETCH(std::optional<QString>, text);
    QFETCH(bool, remote);
    QCOMPARE(AssetService::isRemoteAsset(text), remote);
}

void TestAssetService::safeLocalAsset_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("safe");
    QTest::newRow("card") << "assets/scans/characters/alchemist_01.webp" << true;
    QTest::newRow("portal") << "assets/scans/portals/portal_3.webp" << true;
    QTest::newRow("parent escape") << "assets/scans/../../../home/u/.ssh/id_rsa" << false;
    QTest::newRow("leading parent") << "../assets/scans/a.webp" << false;
    QTest::newRow("absolute") << "/assets/scans/a.webp" << false;
    QTest::newRow("outside assets") << "src/main.cpp" << false;
    QTest::newRow("folder only") << "assets/" << false;
    QTest::newRow("windows separators") << "assets\\scans\\..\\..\\x" << false;
}

void TestAssetService::safeLocalAsset()
{
    QFETCH(QString, path);
    QFETCH(bool, safe);
    QCOMPARE(AssetService::isSafeLocalAsset(path), safe);
    QCOMPARE(AssetFiles::isSafeAssetPath(path), safe);
}

void TestAssetService::safeExtension_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("extension");
    QTest::newRow("webp") << "https://x.test/a/card.webp"
                          << ".webp";
    QTest::newRow("png") << "https://x.test/card.PNG"
                         << ".png";
    QTest::newRow("jpg") << "https://x.test/card.jpg"
                         << ".jpg";
    QTest::newRow("JPEG in capitals") << "https://x.test/card.JPEG"
                                      << ".jpeg";
    QTest::newRow("no ending") << "https://x.test/card"
                               << ".img";
    QTest::newRow("extension only in the query") << "https://x.test/card?f=a.png"
                                                 << ".img";
}

void TestAssetService::safeExtension()
{
    QFETCH(QString, address);
    QFETCH(QString, extension);
    QCOMPARE(RemoteImageCache::safeExtension(QUrl(address).path()), extension);
    QVERIFY(RemoteImageCache::cacheFileName(address).endsWith(extension));
}

// The folder's listing shows nothing of an address: no host, no path, no user info.
void TestAssetService::cacheFileNameIsHashOfAddress()
{
    const QString a = QStringLiteral("https://anna:secret@x.test/card.webp?v=1");
    const QString b = QStringLiteral("https://anna:secret@x.test/card.webp?v=2");
    const QString name = RemoteImageCache::cacheFileName(a);
    QVERIFY(name != RemoteImageCache::cacheFileName(b));
    QCOMPARE(name,
             QString::fromLatin1(QCryptographicHash::hash(a.toUtf8(), QCryptographicHash::Sha256).toHex()) +
                 QStringLiteral(".webp"));
    for (const char* part : {"anna", "secret", "x.test", "card"})
        QVERIFY2(!name.contains(QLatin1String(part)), part);
    const QString longAddress =
        QStringLiteral("https://x.test/") + QString(300, QLatin1Char('a')) + QStringLiteral(".png");
    QCOMPARE(RemoteImageCache::cacheFileName(longAddress).size(), 64 + 4);
}

QTEST_GUILESS_MAIN(TestAssetService)
#include "tst_asset_service.moc"
