// The cache of prepared card art: hits, one entry per size and device pixel ratio, the byte
// budget, and the painters that draw through it.

#include "platform/asset_files.h"
#include "platform/process_threads.h"
#include "platform/single_thread_pool.h"
#include "services/assets/asset_service.h"
#include "services/assets/secure_asset_bundle.h"
#include "support/assets_fixture.h"
#include "widgets/cards/card_painters.h"
#include "widgets/kit/art_cache.h"
#include "widgets/kit/painters.h"
#include "widgets/table/table_art.h"

#include <QPainter>
#include <QPainterPath>
#include <QPromise>
#include <QScopeGuard>
#include <QtTest>

#include <latch>
#include <memory>

namespace {

// An opaque square of `side` pixels, counted in `made` each time it is made.
std::function<QImage()> maker(int side, int* made, QColor color = Qt::red)
{
    return [side, made, color] {
        ++*made;
        QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
        image.fill(color);
        return image;
    };
}

constexpr qsizetype kSquareBytes = 10 * 10 * 4;

ArtKey keyOf(const QString& asset, int side = 10, qreal dpr = 1.0, const QString& variant = {})
{
    return ArtKey{asset, QSize(side, side), dpr, variant};
}

QImage canvas(const QSize& logical, qreal dpr)
{
    QImage image(logical * dpr, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(dpr);
    image.fill(Qt::transparent);
    return image;
}

// The largest difference of one channel between two images of one size.
int largestDifference(const QImage& a, const QImage& b)
{
    int worst = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y);
            const QRgb q = b.pixel(x, y);
            worst = std::max({worst, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                              std::abs(qBlue(p) - qBlue(q)), std::abs(qAlpha(p) - qAlpha(q))});
        }
    }
    return worst;
}

// The art a test prepares ahead and paints.
enum class Art { CardFace, PortalMat, Strip };

} // namespace

Q_DECLARE_METATYPE(Art)

class TestArtCache : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { AssetFiles::setRootFolder(sourceAssetRoot()); }
    void init() { clearArtCache(); }

    void sameKeyIsMadeOnce()
    {
        ArtCache cache(1024 * 1024);
        int made = 0;
        const QPixmap first = cache.get(keyOf("a", 10, 2.0), maker(10, &made));
        const QPixmap second = cache.get(keyOf("a", 10, 2.0), maker(10, &made));
        QCOMPARE(made, 1);
        QCOMPARE(cache.hits(), 1);
        QCOMPARE(cache.misses(), 1);
        QCOMPARE(second.cacheKey(), first.cacheKey());
        QCOMPARE(second.devicePixelRatio(), 2.0);
        QCOMPARE(cache.bytes(), kSquareBytes);
    }

    void everyPartOfTheKeyMakesItsOwnEntry_data()
    {
        QTest::addColumn<QString>("asset");
        QTest::addColumn<int>("side");
        QTest::addColumn<qreal>("dpr");
        QTest::addColumn<QString>("variant");
        QTest::newRow("another asset") << "b" << 10 << 1.0 << "";
        QTest::newRow("another size") << "a" << 12 << 1.0 << "";
        QTest::newRow("another device pixel ratio") << "a" << 10 << 2.0 << "";
        QTest::newRow("another look") << "a" << 10 << 1.0 << "rounded/0/4.000";
    }

    void everyPartOfTheKeyMakesItsOwnEntry()
    {
        QFETCH(QString, asset);
        QFETCH(int, side);
        QFETCH(qreal, dpr);
        QFETCH(QString, variant);
        ArtCache cache(1024 * 1024);
        int made = 0;
        cache.get(keyOf("a"), maker(10, &made));
        cache.get(keyOf(asset, side, dpr, variant), maker(side, &made));
        QCOMPARE(made, 2);
        QCOMPARE(cache.count(), 2);
        QVERIFY(cache.contains(keyOf("a")));
    }

    void leastRecentlyUsedGoesFirst()
    {
        ArtCache cache(3 * kSquareBytes);
        int made = 0;
        cache.get(keyOf("a"), maker(10, &made));
        cache.get(keyOf("b"), maker(10, &made));
        cache.get(keyOf("c"), maker(10, &made));
        cache.get(keyOf("a"), maker(10, &made)); // "b" is now the oldest
        cache.get(keyOf("d"), maker(10, &made));
        QCOMPARE(made, 4);
        QCOMPARE(cache.count(), 3);
        QCOMPARE(cache.bytes(), 3 * kSquareBytes);
        QVERIFY(!cache.contains(keyOf("b")));
        QVERIFY(cache.contains(keyOf("a")));
        QVERIFY(cache.contains(keyOf("c")));
        QVERIFY(cache.contains(keyOf("d")));

        // A smaller budget drops the oldest until the rest fits.
        cache.setBudget(kSquareBytes + 1);
        QCOMPARE(cache.count(), 1);
        QVERIFY(cache.contains(keyOf("d")));
    }

    void anEntryBiggerThanTheBudgetIsDrawnButNotKept()
    {
        ArtCache cache(kSquareBytes);
        int made = 0;
        cache.get(keyOf("small"), maker(10, &made));
        const QPixmap big = cache.get(keyOf("big", 20), maker(20, &made));
        QCOMPARE(big.size(), QSize(20, 20));
        QVERIFY(!cache.contains(keyOf("big", 20)));
        QVERIFY(cache.contains(keyOf("small"))); // not evicted for nothing
        cache.get(keyOf("big", 20), maker(20, &made));
        QCOMPARE(made, 3);
    }

    void replacingAnEntryKeepsTheCountOfBytes()
    {
        ArtCache cache(1024 * 1024);
        int made = 0;
        cache.get(keyOf("a"), maker(10, &made));
        cache.insert(keyOf("a"), QPixmap::fromImage(maker(10, &made)()));
        QCOMPARE(cache.count(), 1);
        QCOMPARE(cache.bytes(), kSquareBytes);
        cache.clear();
        QCOMPARE(cache.count(), 0);
        QCOMPARE(cache.bytes(), 0);
        QVERIFY(cache.find(keyOf("a")).isNull());
    }

    // A card back drawn again and again makes its rounded copy once per size and ratio, and
    // looks like the picture clipped to the same rounded corners.
    void roundedCardArtIsMadeOncePerSizeAndRatio_data()
    {
        QTest::addColumn<qreal>("dpr");
        QTest::newRow("dpr 1") << 1.0;
        QTest::newRow("dpr 2") << 2.0;
    }

    void roundedCardArtIsMadeOncePerSizeAndRatio()
    {
        QFETCH(qreal, dpr);
        const QString path = AssetService::kCharacterBack;
        const QImage source = secureImageBundle().loadImage(path);
        QVERIFY(!source.isNull());
        const QRectF box(3, 5, 62, 96);
        const double radius = 8;

        ArtCache& cache = ArtCache::shared();
        QImage painted = canvas(QSize(70, 110), dpr);
        for (int i = 0; i < 3; ++i) {
            painted.fill(Qt::transparent);
            QPainter p(&painted);
            paintRoundedAsset(p, box, path, ImageFit::Fill, radius);
        }
        QCOMPARE(cache.misses(), 1);
        QCOMPARE(cache.hits(), 2);
        const QString variant =
            QStringLiteral("rounded/%1/%2").arg(int(ImageFit::Fill)).arg(radius, 0, 'f', 3);
        QVERIFY(cache.contains(ArtKey{path, (box.size() * dpr).toSize(), dpr, variant, source.cacheKey()}));

        // The same picture scaled and clipped at paint time.
        QImage reference = canvas(QSize(70, 110), dpr);
        {
            QPainter p(&reference);
            p.setRenderHint(QPainter::Antialiasing);
            p.setRenderHint(QPainter::SmoothPixmapTransform);
            QPainterPath clip;
            clip.addRoundedRect(box, radius, radius);
            p.setClipPath(clip);
            p.drawImage(box, source.scaled((box.size() * dpr).toSize(), Qt::IgnoreAspectRatio,
                                           Qt::SmoothTransformation));
        }
        // Outside the box and in the very corner nothing; inside, the picture.
        QCOMPARE(qAlpha(painted.pixel(1, 1)), 0);
        QCOMPARE(qAlpha(painted.pixel(int((box.left() + 0.5) * dpr), int((box.top() + 0.5) * dpr))), 0);
        QCOMPARE(qAlpha(painted.pixel(int(box.center().x() * dpr), int(box.center().y() * dpr))), 255);
        QVERIFY2(largestDifference(painted, reference) <= 40,
                 qPrintable(QString::number(largestDifference(painted, reference))));

        // Another size is another entry.
        {
            QPainter p(&painted);
            paintRoundedAsset(p, box.adjusted(0, 0, -10, -15), path, ImageFit::Fill, radius);
        }
        QCOMPARE(cache.misses(), 2);

        // A picture read again (another asset folder, a cleared asset cache) is prepared again.
        secureImageBundle().clearCache();
        {
            QPainter p(&painted);
            paintRoundedAsset(p, box, path, ImageFit::Fill, radius);
        }
        QCOMPARE(cache.misses(), 3);
    }

    // The portal mat is blurred once, not on every paint, and keeps its rounded corners.
    void portalMatIsBlurredOnce()
    {
        const QRectF mat(0, 0, 160, 100);
        QImage painted = canvas(QSize(160, 100), 2.0);
        for (int i = 0; i < 3; ++i) {
            QPainter p(&painted);
            paintPortalArt(p, mat, AssetService::kDefaultPortal, 16);
        }
        ArtCache& cache = ArtCache::shared();
        QCOMPARE(cache.misses(), 1);
        QCOMPARE(cache.hits(), 2);
        QCOMPARE(qAlpha(painted.pixel(0, 0)), 0);
        QVERIFY(qAlpha(painted.pixel(160, 100)) > 200);
    }

    // The budget follows the window's device pixels, from 24 MiB up to 2560 x 1440: one
    // window size's art fits in it (a long session of many sizes misses a few per cent more
    // than with twice the room), the sizes that left the screen do not all stay. A dense
    // screen's window gets the room of its pixels, not of the ratio's square times the
    // largest window.
    void budgetFollowsTheWindow_data()
    {
        QTest::addColumn<QSize>("devicePixels");
        QTest::addColumn<qsizetype>("budget");
        constexpr qsizetype mib = 1024 * 1024;
        QTest::newRow("empty") << QSize() << 24 * mib;
        QTest::newRow("negative") << QSize(-5, 100) << 24 * mib;
        QTest::newRow("small") << QSize(1024, 600) << 24 * mib;
        QTest::newRow("1920x1080") << QSize(1920, 1080) << 24 * mib;
        QTest::newRow("2560x1440") << QSize(2560, 1440) << 24 * mib;
        QTest::newRow("1920x1080 at ratio 2") << QSize(3840, 2160) << 54 * mib;
        QTest::newRow("2560x1440 at ratio 2") << QSize(5120, 2880) << 96 * mib;
        QTest::newRow("huge") << QSize(100000, 100000)
                              << qsizetype(24.0 * mib * 1e10 / (2560.0 * 1440.0) + 0.5);
    }

    void budgetFollowsTheWindow()
    {
        QFETCH(QSize, devicePixels);
        QFETCH(qsizetype, budget);
        QCOMPARE(ArtCache::budgetForWindow(devicePixels), budget);
    }

    // A card drawn at the size of each window in turn, as resizing the table does: the shared
    // cache stays under its default budget, the size on screen is always kept, and a size
    // that left it is prepared again exactly as it was.
    void windowSizesInTurnStayUnderTheBudget()
    {
        ArtCache& cache = ArtCache::shared();
        cache.setBudget(ArtCache::kDefaultBudget);
        const QString path = AssetService::kCharacterBack;
        const qreal dpr = 2.0;
        QImage first;
        for (int width = 400; width <= 750; width += 50) {
            const QRectF box(0, 0, width, width * 1.5);
            QImage painted = canvas(box.size().toSize(), dpr);
            painted.fill(Qt::transparent);
            {
                QPainter p(&painted);
                paintRoundedAsset(p, box, path, ImageFit::Fill, 12);
            }
            if (first.isNull())
                first = painted;
            QVERIFY2(cache.bytes() <= ArtCache::kDefaultBudget, qPrintable(QString::number(cache.bytes())));
            const int misses = int(cache.misses());
            {
                QPainter p(&painted);
                paintRoundedAsset(p, box, path, ImageFit::Fill, 12);
            }
            QCOMPARE(int(cache.misses()), misses); // the one on screen was kept
        }
        QVERIFY(cache.misses() == 8);
        QImage again = canvas(QSize(400, 600), dpr);
        again.fill(Qt::transparent);
        {
            QPainter p(&again);
            paintRoundedAsset(p, QRectF(0, 0, 400, 600), path, ImageFit::Fill, 12);
        }
        QCOMPARE(int(cache.misses()), 9); // it had left
        QCOMPARE(again, first);
    }

    // An entry made ahead on a worker is taken by the get of its key and picture, never by one
    // of another picture of the asset; a cleared cache drops what is under way.
    void preparedEntryIsTakenByItsOwnPictureOnly_data()
    {
        QTest::addColumn<bool>("samePicture");
        QTest::addColumn<bool>("clearedMeanwhile");
        QTest::addColumn<bool>("madeAtGet");
        QTest::newRow("same picture") << true << false << false;
        QTest::newRow("another picture of the asset") << false << false << true;
        QTest::newRow("cache cleared meanwhile") << true << true << true;
    }

    void preparedEntryIsTakenByItsOwnPictureOnly()
    {
        QFETCH(bool, samePicture);
        QFETCH(bool, clearedMeanwhile);
        QFETCH(bool, madeAtGet);
        ArtCache cache(1024 * 1024);
        QImage picture(10, 10, QImage::Format_ARGB32_Premultiplied);
        picture.fill(Qt::blue);
        QImage other = picture.copy();
        const auto invert = [](const QImage& source) {
            QImage out = source.copy();
            out.invertPixels();
            return out;
        };
        // The picture is still being decoded while the entry is asked for again.
        QPromise<QImage> decoding;
        decoding.start();
        cache.prepare(keyOf("a"), decoding.future(), invert);
        QCOMPARE(cache.preparing(), 1);
        cache.prepare(keyOf("a"), decoding.future(), invert); // under way already
        QCOMPARE(cache.preparing(), 1);
        if (clearedMeanwhile)
            cache.clear();
        decoding.addResult(picture);
        decoding.finish();
        int made = 0;
        ArtKey key = keyOf("a");
        key.source = (samePicture ? picture : other).cacheKey();
        const QPixmap got = cache.get(key, maker(10, &made));
        QCOMPARE(made, madeAtGet ? 1 : 0);
        QCOMPARE(cache.preparing(), 0);
        QCOMPARE(got.toImage().pixel(5, 5), madeAtGet ? QColor(Qt::red).rgba() : invert(picture).pixel(5, 5));
        QVERIFY(cache.contains(key));
    }

    // Entries made ahead and never asked for are taken in under the budget, and one already held
    // is not made again.
    void preparedEntriesStayWithinTheBudget()
    {
        ArtCache cache(5 * kSquareBytes);
        QImage picture(10, 10, QImage::Format_ARGB32_Premultiplied);
        picture.fill(Qt::blue);
        const auto copy = [](const QImage& source) { return source.copy(); };
        QPromise<QImage> decoding;
        decoding.start();
        for (int i = 0; i < 12; ++i)
            cache.prepare(keyOf(QString::number(i)), decoding.future(), copy);
        QCOMPARE(cache.preparing(), 12);
        decoding.addResult(picture);
        decoding.finish();
        // Any later preparation takes in what has been made meanwhile (one with nothing to make
        // it from starts nothing).
        const auto settled = [&] {
            cache.prepare(keyOf("none"), QtFuture::makeReadyFuture(QImage()), copy);
            return cache.preparing() == 0;
        };
        QTRY_VERIFY(settled());
        QCOMPARE(cache.count(), 5);
        QVERIFY(cache.bytes() <= cache.budget());
        cache.prepare(keyOf("last"), QtFuture::makeReadyFuture(picture), copy);
        QTRY_VERIFY(settled());
        ArtKey held = keyOf("last");
        held.source = picture.cacheKey();
        int made = 0;
        cache.get(held, maker(10, &made));
        QCOMPARE(made, 0);
        cache.prepare(keyOf("last"), QtFuture::makeReadyFuture(picture), copy);
        QCOMPARE(cache.preparing(), 0);
    }

    // The workers that make art ahead end with the other pools of ours, after what was handed
    // to them is made; art asked for later starts them again.
    void preparationThreadsEndWithTheWorkerPools()
    {
        const QString threads = QString::fromLatin1(kArtPreparationThreads);
        const auto running = [&] { return processThreadNames().contains(threads); };
        ArtCache cache(1024 * 1024);
        QImage picture(10, 10, QImage::Format_ARGB32_Premultiplied);
        picture.fill(Qt::blue);
        // Shared with the workers, and let go however the test ends, so none waits for ever.
        auto go = std::make_shared<std::latch>(1);
        const auto release = qScopeGuard([go] {
            if (!go->try_wait())
                go->count_down();
        });
        const auto heldBack = [go](const QImage& source) {
            go->wait();
            return source.copy();
        };
        const auto copy = [](const QImage& source) { return source.copy(); };
        // More than the workers take at once: some wait in the queue.
        const int count = 2 * QThread::idealThreadCount() + 2;
        for (int i = 0; i < count; ++i)
            cache.prepare(keyOf(QString::number(i)), QtFuture::makeReadyFuture(picture), heldBack);
        QTRY_VERIFY(running());
        go->count_down();
        endWorkerPools();
        QVERIFY2(!running(), qPrintable(processThreadNames().join(QStringLiteral(", "))));
        const auto takenWithoutMaking = [&](const QString& asset) {
            ArtKey key = keyOf(asset);
            key.source = picture.cacheKey();
            int made = 0;
            const QPixmap got = cache.get(key, maker(10, &made));
            return made == 0 && got.toImage().pixel(5, 5) == QColor(Qt::blue).rgba();
        };
        for (int i = 0; i < count; ++i)
            QVERIFY2(takenWithoutMaking(QString::number(i)), qPrintable(QString::number(i)));

        cache.prepare(keyOf(QStringLiteral("later")), QtFuture::makeReadyFuture(picture), copy);
        endWorkerPools();
        QVERIFY(!running());
        QVERIFY(takenWithoutMaking(QStringLiteral("later")));
    }

    // Art made ahead on workers (the asset decoded there too) is the picture its paint makes
    // itself, and the paint copies it instead of making it: a card face, a portal mat, and a
    // strip's blurred art, which is drawn once into a picture its view keeps and so is handed
    // over and not kept; at every ratio, for a picture not yet decoded and for one held.
    void preparedArtIsThePaintedOne_data()
    {
        QTest::addColumn<Art>("art");
        QTest::addColumn<qreal>("dpr");
        QTest::addColumn<bool>("decodedBefore");
        QTest::newRow("card face, dpr 1, not decoded") << Art::CardFace << 1.0 << false;
        QTest::newRow("card face, dpr 2, not decoded") << Art::CardFace << 2.0 << false;
        QTest::newRow("card face, dpr 1.5, held") << Art::CardFace << 1.5 << true;
        QTest::newRow("portal mat, dpr 1") << Art::PortalMat << 1.0 << false;
        QTest::newRow("portal mat, dpr 2, held") << Art::PortalMat << 2.0 << true;
        QTest::newRow("strip, dpr 1") << Art::Strip << 1.0 << false;
        QTest::newRow("strip, dpr 1.5") << Art::Strip << 1.5 << false;
    }

    void preparedArtIsThePaintedOne()
    {
        QFETCH(Art, art);
        QFETCH(qreal, dpr);
        QFETCH(bool, decodedBefore);
        const QString path =
            art == Art::CardFace ? AssetService::kCharacterBack : AssetService::kDefaultPortal;
        const QRectF box(2.5, 5, 62, 96);
        const auto paintOnce = [&] {
            QImage painted = canvas(QSize(70, 110), dpr);
            QPainter p(&painted);
            if (art == Art::CardFace)
                paintCharacterFace(p, box, path, 8, ImageFit::Fill);
            else if (art == Art::PortalMat)
                paintPortalArt(p, box, path, 10);
            else
                paintBlurredPortalArtOnce(p, box, path, 1.0, 6, 0.35);
            return painted;
        };
        secureImageBundle().clearCache();
        const QImage madeByThePaint = paintOnce();
        ArtCache& cache = ArtCache::shared();
        QCOMPARE(cache.misses(), art == Art::Strip ? 0 : 1);

        clearArtCache();
        secureImageBundle().clearCache();
        if (decodedBefore)
            QVERIFY(!secureImageBundle().loadImage(path).isNull());
        if (art == Art::CardFace)
            prepareCharacterFace(box.size(), dpr, path, 8, ImageFit::Fill);
        else if (art == Art::PortalMat)
            preparePortalArt(box.size(), path, 10, dpr);
        else
            prepareBlurredPortalArt(box, path, 1.0, 6, dpr);
        QCOMPARE(cache.preparing(), 1);
        QCOMPARE(secureImageBundle().pendingDecodes(), decodedBefore ? 0 : 1);
        const QImage prepared = paintOnce();
        QCOMPARE(cache.preparing(), 0);
        QCOMPARE(secureImageBundle().pendingDecodes(), 0);
        QCOMPARE(prepared, madeByThePaint);
        QCOMPARE(cache.count(), art == Art::Strip ? 0 : 1);
    }

    // A remote, refused or missing character picture is not prepared: the paint keeps its own
    // view for it.
    void cardFacesThePaintDrawsItselfAreNotPrepared()
    {
        const QSizeF box(62, 96);
        prepareCharacterFace(box, 1.0, QStringLiteral("https://example.invalid/a.png"));
        prepareCharacterFace(box, 1.0, QStringLiteral("../outside.webp"));
        prepareCharacterFace(box, 1.0, std::nullopt);
        QCOMPARE(ArtCache::shared().preparing(), 0);
    }

    // The shadows of many panels share one budget: painting past it keeps the cache under it.
    void shadowsStayWithinTheBudget()
    {
        ArtCache& cache = ArtCache::shared();
        const qsizetype budget = cache.budget();
        cache.setBudget(256 * 1024);
        QImage painted = canvas(QSize(400, 400), 1.0);
        QPainter p(&painted);
        for (int side = 40; side < 360; side += 8)
            paintBoxShadow(p, QRectF(20, 20, side, side), 8,
                           BoxShadow{QColor(0, 0, 0, 80), QPointF(0, 4), 12, 0});
        p.end();
        const bool within = cache.bytes() <= cache.budget();
        const int count = cache.count();
        cache.setBudget(budget);
        QVERIFY(within);
        QVERIFY(count > 0);
    }
};

QTEST_MAIN(TestArtCache)
#include "tst_art_cache.moc"
