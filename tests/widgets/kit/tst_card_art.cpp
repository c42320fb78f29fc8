/*
 * Checks the shipped card and table art and the widgets that show it: every image file under the
 * asset root is read and decoded, named assets carry the right file signature, size and shape,
 * character faces stay apart at a small size, two contact sheets are painted and saved, and
 * CharacterImage, SecureAssetImage and fittedImageRect are checked case by case. initTestCase runs
 * before the rest: it requires the WebP plugin, points AssetFiles at the source assets and creates
 * the output folder that outputPath joins names onto, so the saved pictures have somewhere to go.
 */
#include "platform/asset_files.h"
#include "services/assets/asset_service.h"
#include "services/assets/secure_asset_bundle.h"
#include "support/assets_fixture.h"
#include "support/widgets_test_support.h"
#include "widgets/kit/character_image.h"
#include "widgets/kit/secure_asset_image.h"

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QImageReader>
#include <QPainter>
#include <QPainterPath>
#include <QtTest>

namespace {

// The folder is fixed at build time by VENDRAL_TEST_OUTPUT_DIR; initTestCase makes it before any
// picture is saved there.
QString outputPath(const QString& name)
{
    return QDir(QStringLiteral(VENDRAL_TEST_OUTPUT_DIR)).filePath(name);
}

// Character scans used by the size, distinctness and contact sheet tests; every name gets the
// .webp extension.
QStringList characterPaths()
{
    QStringList paths;
    // 41 names live in this folder; three more follow from characters_ext.
    const QString c = QStringLiteral("assets/scans/characters/");
    for (const char* name : {"sage-of-dawn_01",
                             "fire-goblin_01",
                             "alchemist_01",
                             "snow-princess_01",
                             "mad-hatter_01",
                             "bandana-scout_01",
                             "grim-reaper_01",
                             "bat-monkey_01",
                             "wizard-double-one_01",
                             "bonus-pearl-dwarf-1_01",
                             "bonus-pearl-dwarf-2_01",
                             "bonus-pearl-dwarf-3_01",
                             "bonus-pearl-dwarf-4_01",
                             "bonus-pearl-dwarf-5_01",
                             "bonus-pearl-dwarf-6_01",
                             "bonus-pearl-dwarf-7_01",
                             "bonus-pearl-phoenix-8_01",
                             "white-dragon_01",
                             "archmage_01",
                             "shadow-thief_01",
                             "mind-witch_01",
                             "stone-golem_01",
                             "stone-golem_02",
                             "will-o-wisp_01",
                             "will-o-wisp_02",
                             "cat-trickster_01",
                             "goblin-pair_01",
                             "goblin-pair_02",
                             "same-three_01",
                             "tree-giant_01",
                             "even-trio_01",
                             "odd-trio_01",
                             "pair-and-sixes_01",
                             "conan-sum-20_01",
                             "ugly-giant_01",
                             "little-red-riding-hood_01",
                             "falcon-lord_01",
                             "twin-sentinels_01",
                             "lion-king_01",
                             "unicorn_01",
                             "hook-captain_01"})
        paths << c + QLatin1String(name) + QStringLiteral(".webp");
    // These three sit in a separate folder but are checked like the rest, including the 9:14
    // shape, since their paths also contain "/characters".
    for (const char* name : {"grim-reaper_ext", "archmage_05", "tree-giant_02"})
        paths << QStringLiteral("assets/scans/characters_ext/") + QLatin1String(name) +
                     QStringLiteral(".webp");
    return paths;
}

// Pearl faces 1 to 8 in both states, then the four fixed backs and marker, then every portal from
// 1 to kPortalCount.
QStringList tablePiecePaths()
{
    QStringList paths;
    for (int v = 1; v <= 8; ++v)
        paths << AssetService::getPearlAsset(v, false) << AssetService::getPearlAsset(v, true);
    paths << AssetService::kPearlBack << AssetService::kCharacterBack << AssetService::kTableBack
          << AssetService::kFirstPlayerMarker;
    for (int n = 1; n <= AssetService::kPortalCount; ++n)
        paths << AssetService::portalAsset(n);
    return paths;
}

// Paints images in a grid at a device pixel ratio of 2, as the table shows them.
QImage contactSheet(const QStringList& paths, QSizeF cell, int columns, bool characters)
{
    // Rounds up, so a part-filled last row still gets room: 44 faces in 11 columns give (44 + 10)
    // / 11 = 4 rows.
    const int rows = int((paths.size() + columns - 1) / columns);
    const QSizeF gap(8, 8);
    // Logical size times 2 in pixels: 11 columns of 90 with 8 gaps give 11 * 98 + 8 = 1086, so
    // 2172 pixels wide.
    QImage sheet(QSize(int(columns * (cell.width() + gap.width()) + gap.width()) * 2,
                       int(rows * (cell.height() + gap.height()) + gap.height()) * 2),
                 QImage::Format_ARGB32_Premultiplied);
    // With the ratio set, the painter works in logical units, so the boxes below stay in the
    // cell's own units while drawing at double density.
    sheet.setDevicePixelRatio(2);
    // A solid background, so the later red scan only finds red that a painter put there.
    sheet.fill(QColor(0x2A, 0x3A, 0x30));
    QPainter p(&sheet);
    p.setRenderHint(QPainter::Antialiasing);
    for (int i = 0; i < paths.size(); ++i) {
        // Cell i sits at column i % columns and row i / columns; with 11 columns and 90 x 140
        // cells, i = 12 lands at (106, 156).
        const QRectF box(gap.width() + (i % columns) * (cell.width() + gap.width()),
                         gap.height() + (i / columns) * (cell.height() + gap.height()), cell.width(),
                         cell.height());
        // Save and restore keep each cell's rounded clip from narrowing the next cell's.
        p.save();
        QPainterPath clip;
        clip.addRoundedRect(box, 8, 8);
        p.setClipPath(clip);
        // Pieces fall back to solid red on error, which contactSheets then looks for; faces are
        // drawn with their own error view.
        if (characters)
            paintCharacterImage(p, box, paths[i], ImageFit::Fill);
        else
            paintSecureAssetImage(p, box, paths[i], ImageFit::Contain, FilterQuality::Medium,
                                  solidErrorPainter(Qt::red));
        p.restore();
    }
    return sheet;
}

} // namespace

class TestCardArt : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void everyShippedImageDecodes();
    void namedAssetsExist_data();
    void namedAssetsExist();
    void cardFacesAreDistinct();
    void contactSheets();
    void characterImageKinds();
    void characterImageErrorViews_data();
    void characterImageErrorViews();
    void secureAssetImageNaturalSize();
    void fittedRect_data();
    void fittedRect();
};

void TestCardArt::initTestCase()
{
    // Shipped art is WebP, so a missing plugin would fail every asset; this stops the run once
    // with a plain reason.
    QVERIFY2(QImageReader::supportedImageFormats().contains("webp"), "the Qt WebP image plugin is missing");
    AssetFiles::setRootFolder(sourceAssetRoot());
    QDir().mkpath(QStringLiteral(VENDRAL_TEST_OUTPUT_DIR));
}

void TestCardArt::everyShippedImageDecodes()
{
    // Walks the files on disk, not the names in AssetService, so art no code names is checked too.
    const QString root = QDir(sourceAssetRoot()).filePath("assets");
    QDirIterator it(root, {"*.webp", "*.png"}, QDir::Files, QDirIterator::Subdirectories);
    int count = 0;
    qint64 total = 0;
    while (it.hasNext()) {
        const QString file = it.next();
        // AssetFiles takes paths from the asset root, so the disk path is turned back into one
        // starting with "assets/".
        const QString assetPath = QStringLiteral("assets/") + QDir(root).relativeFilePath(file);
        // These are the bytes as stored, before any unwrapping by the bundle, which is why the
        // protected header can be seen.
        const std::optional<QByteArray> raw = AssetFiles::read(assetPath);
        QVERIFY2(raw, qPrintable(assetPath));
        total += raw->size();
        // Everything under scans/ ships protected with this build's key.
        QCOMPARE(raw->startsWith("VRAX"), assetPath.startsWith(QLatin1String("assets/scans/")));
        // The bundle decodes protected and plain files alike through the same call.
        const QImage image = secureImageBundle().loadImage(assetPath);
        QVERIFY2(!image.isNull(), qPrintable(assetPath));
        ++count;
    }
    // A floor on the count, since a wrong root would find no files and let the loop pass without a
    // check.
    QVERIFY(count >= 70);
    QVERIFY2(total < 4 * 1024 * 1024, "the shipped art stays a few MB");
}

void TestCardArt::namedAssetsExist_data()
{
    QTest::addColumn<QString>("path");
    // Each row gives the smallest pixel size the image must reach.
    QTest::addColumn<QSize>("minimumPixels");
    // Sharp at a device pixel ratio of 2 at the largest size the views draw them.
    for (const QString& p : characterPaths())
        QTest::newRow(qPrintable(p)) << p << QSize(360, 560);
    // Table pieces need at least 96 x 96 pixels.
    for (const QString& p : tablePiecePaths())
        QTest::newRow(qPrintable(p)) << p << QSize(96, 96);
    QTest::newRow("icon") << AssetService::kAppIcon << QSize(256, 256);
}

void TestCardArt::namedAssetsExist()
{
    QFETCH(QString, path);
    QFETCH(QSize, minimumPixels);
    // The file's contents are of the kind its name says.
    const std::optional<QByteArray> plain = secureImageBundle().load(path);
    QVERIFY2(plain, qPrintable(path));
    // WebP is a RIFF file with "WEBP" in bytes 8 to 11; PNG starts with its fixed eight-byte
    // signature.
    if (path.endsWith(QLatin1String(".webp")))
        QVERIFY2(plain->startsWith("RIFF") && plain->mid(8, 4) == "WEBP", qPrintable(path));
    else if (path.endsWith(QLatin1String(".png")))
        QVERIFY2(plain->startsWith("\x89PNG\r\n\x1a\n"), qPrintable(path));
    else
        QFAIL(qPrintable(QStringLiteral("unexpected image kind: ") + path));
    const QImage image = secureImageBundle().loadImage(path);
    QVERIFY2(!image.isNull(), qPrintable(path));
    QVERIFY(image.width() >= minimumPixels.width());
    QVERIFY(image.height() >= minimumPixels.height());
    // Both character folders match; their pictures must be 9:14 within 0.01, as pearls must be
    // 43:69.
    if (path.contains(QLatin1String("/characters")))
        QVERIFY(qAbs(double(image.width()) / image.height() - 9.0 / 14.0) < 0.01);
    if (path.contains(QLatin1String("/pearls/")))
        QVERIFY(qAbs(double(image.width()) / image.height() - 43.0 / 69.0) < 0.01);
}

// Told apart at a glance: at the table's small size every pair of faces differs visibly.
void TestCardArt::cardFacesAreDistinct()
{
    const QStringList paths = characterPaths();
    // Each face is shrunk to 36 x 56 and turned to RGB32 so each scan line can be read directly as
    // QRgb values.
    QVector<QImage> small;
    for (const QString& p : paths)
        small << secureImageBundle()
                     .loadImage(p)
                     .scaled(36, 56, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                     .convertToFormat(QImage::Format_RGB32);
    // Starts far above any real mean, so the first pair always sets it.
    double closest = 1e9;
    QString closestPair;
    for (int a = 0; a < small.size(); ++a) {
        // b starts after a, so each unordered pair is compared once and no face against itself.
        for (int b = a + 1; b < small.size(); ++b) {
            double diff = 0;
            for (int y = 0; y < 56; ++y) {
                const QRgb* la = reinterpret_cast<const QRgb*>(small[a].constScanLine(y));
                const QRgb* lb = reinterpret_cast<const QRgb*>(small[b].constScanLine(y));
                for (int x = 0; x < 36; ++x)
                    diff += std::abs(qRed(la[x]) - qRed(lb[x])) + std::abs(qGreen(la[x]) - qGreen(lb[x])) +
                            std::abs(qBlue(la[x]) - qBlue(lb[x]));
            }
            // Divides by pixels times three channels, giving the mean channel difference from 0 to
            // 255; the closest pair must exceed 6.
            diff /= 36.0 * 56 * 3;
            if (diff < closest) {
                closest = diff;
                closestPair = paths[a] + QStringLiteral(" / ") + paths[b];
            }
        }
    }
    qInfo().noquote() << "closest faces:" << closestPair << "mean difference" << closest;
    QVERIFY2(closest > 6.0, qPrintable(closestPair));
}

void TestCardArt::contactSheets()
{
    // 11 columns of 90 x 140 faces; the pieces sheet uses 7 columns of 110 x 110 cells.
    const QImage faces = contactSheet(characterPaths(), QSizeF(90, 140), 11, true);
    widgets_test::savePicture(faces, outputPath("card_faces_contact_sheet.png"));
    const QImage pieces = contactSheet(tablePiecePaths(), QSizeF(110, 110), 7, false);
    widgets_test::savePicture(pieces, outputPath("table_pieces_contact_sheet.png"));
    // Nothing drawn in red: every piece was found and decoded.
    for (int y = 0; y < pieces.height(); y += 7)
        for (int x = 0; x < pieces.width(); x += 7)
            QVERIFY(pieces.pixelColor(x, y) != QColor(Qt::red));
}

void TestCardArt::characterImageKinds()
{
    // An empty string and nullopt both give an Empty view held at zero size.
    std::unique_ptr<CharacterImage> empty(characterImage(QString()));
    QCOMPARE(empty->kind(), CharacterImage::Kind::Empty);
    QCOMPARE(empty->size(), QSize(0, 0));
    std::unique_ptr<CharacterImage> none(characterImage(std::nullopt));
    QCOMPARE(none->kind(), CharacterImage::Kind::Empty);

    std::unique_ptr<CharacterImage> local(
        characterImage(QStringLiteral("assets/scans/characters/alchemist_01.webp")));
    QCOMPARE(local->kind(), CharacterImage::Kind::Local);
    // A local path is shown through a SecureAssetImage that already holds its picture.
    auto* view = qobject_cast<SecureAssetImage*>(local->content());
    QVERIFY(view);
    QVERIFY(view->hasImage());
    local->resize(97, 150);
    widgets_test::savePicture(local->grab(), outputPath("character_image_local.png"));

    // The scheme is matched regardless of case: HTTPS in capitals is still Remote.
    std::unique_ptr<CharacterImage> remote(
        characterImage(QStringLiteral("HTTPS://127.0.0.1:9/card.webp"), ImageFit::Contain, 140));
    QCOMPARE(remote->kind(), CharacterImage::Kind::Remote);
    QVERIFY(qobject_cast<CachedRemoteImage*>(remote->content()));

    // Rebuilt with a local path, the same view switches its content.
    remote->setProps(QStringLiteral("assets/scans/characters/unicorn_01.webp"));
    QCOMPARE(remote->kind(), CharacterImage::Kind::Local);

    // An empty view rebuilt with a picture is no longer held at zero size, and back again.
    empty->setProps(QStringLiteral("assets/scans/characters/unicorn_01.webp"));
    QCOMPARE(empty->kind(), CharacterImage::Kind::Local);
    empty->resize(97, 150);
    QCOMPARE(empty->size(), QSize(97, 150));
    const QImage shot = empty->grab().toImage();
    // Resizing the outer view resizes its content as well, and the centre pixel must not be the
    // error colour.
    QCOMPARE(empty->content()->size(), QSize(97, 150));
    QVERIFY(shot.pixelColor(48, 75) != QColor::fromRgba(kCharacterImageErrorColor));
    empty->setProps(std::nullopt);
    // Setting nullopt returns the view to Empty and zero size again.
    QCOMPARE(empty->size(), QSize(0, 0));
}

void TestCardArt::characterImageErrorViews_data()
{
    QTest::addColumn<QString>("asset");
    QTest::newRow("missing") << "assets/scans/characters/nobody_01.webp";
    QTest::newRow("outside the asset folder") << "assets/scans/../../CMakeLists.txt";
    QTest::newRow("absolute path") << "/etc/hostname";
}

void TestCardArt::characterImageErrorViews()
{
    QFETCH(QString, asset);
    // Each row expects a warning from AssetService or AssetFiles; QTest fails the row if no
    // matching message is emitted.
    QTest::ignoreMessage(QtWarningMsg,
                         QRegularExpression("AssetService: refused|AssetFiles: (no such|refused)"));
    std::unique_ptr<CharacterImage> view(characterImage(asset));
    view->resize(40, 62);
    const QImage shot = view->grab().toImage();
    // The widget and the direct paint below both show the error colour at the centre of the 40 x
    // 62 area.
    QCOMPARE(shot.pixelColor(20, 31), QColor::fromRgba(kCharacterImageErrorColor));

    QImage painted(40, 62, QImage::Format_ARGB32_Premultiplied);
    painted.fill(Qt::transparent);
    QPainter p(&painted);
    paintCharacterImage(p, QRectF(0, 0, 40, 62), asset);
    p.end();
    QCOMPARE(painted.pixelColor(20, 31), QColor::fromRgba(kCharacterImageErrorColor));
}

void TestCardArt::secureAssetImageNaturalSize()
{
    SecureAssetImageProps plain;
    plain.path = AssetService::kPearlBack;
    SecureAssetImage natural(plain);
    QCOMPARE(natural.sizeHint(), QSize(93, 144)); // drawn for a device pixel ratio of 2
    SecureAssetImageProps props;
    props.path = AssetService::getPearlAsset(3, false);
    props.width = 43;
    SecureAssetImage byWidth(props);
    // A width of 43 alone gives a height of 69, the pearl's 43:69 shape.
    QCOMPARE(byWidth.sizeHint(), QSize(43, 69));
}

void TestCardArt::fittedRect_data()
{
    QTest::addColumn<int>("fit");
    QTest::addColumn<QRectF>("expected");
    // A 200 x 100 image into a 100 x 100 box.
    QTest::newRow("fill") << int(ImageFit::Fill) << QRectF(0, 0, 100, 100);
    // Contain scales 200 x 100 by 0.5 to 100 x 50 and centres it, so y = 25; cover and fitHeight
    // keep scale 1 and centre it, so x = -50.
    QTest::newRow("contain") << int(ImageFit::Contain) << QRectF(0, 25, 100, 50);
    QTest::newRow("cover") << int(ImageFit::Cover) << QRectF(-50, 0, 200, 100);
    QTest::newRow("fitHeight") << int(ImageFit::FitHeight) << QRectF(-50, 0, 200, 100);
    // The None row expects the image at half its pixel size, 100 x 50, centred like contain.
    QTest::newRow("none at 2x") << int(ImageFit::None) << QRectF(0, 25, 100, 50);
}

void TestCardArt::fittedRect()
{
    QFETCH(int, fit);
    QFETCH(QRectF, expected);
    // The fit travels as an int in the data table and is cast back to ImageFit here.
    QCOMPARE(fittedImageRect(QSizeF(200, 100), QRectF(0, 0, 100, 100), ImageFit(fit)), expected);
}

QTEST_MAIN(TestCardArt)
#include "tst_card_art.moc"
