/*
 * Checks the card faces that characterFaceLayout computes against the places the tutorial points
 * at. Each guide marker's height must fall inside its part. Each practice zoom window must hold
 * its part's full height and avoid two other parts. Every catalogue face must keep its parts
 * nested and stacked in order. The committed encrypted art must also decode to an image close to
 * what drawCharacterFace draws now.
 */
#include "art.h"
#include "card_face_layout.h"
#include "catalogue.h"

#include "l10n/app_localizations.h"
#include "services/assets/asset_crypto.h"
#include "widgets/guide/tutorial_layout.h"
#include "widgets/practice/tutorial_script.h"
#include "widgets/table/motion/coach_layout.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QtTest>

#include <cmath>

// The card faces against the places the rules guide and the practice game point at, and the
// committed art against what the generator draws now.

namespace {

// The search is linear; a path not in the catalogue yields a default-constructed CardFace, which
// is passed on to the layout unchanged.
CardFace faceAt(const QString& assetPath)
{
    for (const CardFace& face : cardFaces()) {
        if (face.path == assetPath)
            return face;
    }
    return {};
}

QRectF unite(const QList<QRectF>& rects)
{
    // The null start rect drops out of the first united call, so one rect gives itself and an
    // empty list gives a null rect.
    QRectF all;
    for (const QRectF& r : rects)
        all = all.united(r);
    return all;
}

// Vertical extents only: the zooms and markers span the whole card width.
bool coversRows(const QRectF& window, const QRectF& part)
{
    // The 1e-6 slack lets edges that match up to rounding count as covered; for example, window
    // 0..200 covers part 10..200.0000001.
    return window.top() <= part.top() + 1e-6 && part.bottom() <= window.bottom() + 1e-6;
}

bool touchesRows(const QRectF& window, const QRectF& part)
{
    // The comparisons are strict, so a part that only meets the window's edge does not touch it;
    // window 0..100 and part 100..150 gives false.
    return part.bottom() > window.top() && part.top() < window.bottom();
}

QImage committedImage(const QString& assetPath)
{
    QFile file(QDir(QStringLiteral(VENDRAL_SOURCE_DIR)).filePath(assetPath));
    // A missing file yields a null image, which committedFacesAreTheGeneratorsDrawing reports with
    // the face's path.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const std::optional<QByteArray> plain = AssetCrypto::decryptWithHeader(file.readAll());
    QImage image;
    // When decryption fails the image stays null, and converting a null image keeps it null.
    if (plain)
        image.loadFromData(*plain);
    return image.convertToFormat(QImage::Format_ARGB32);
}

// The mean difference per channel (0..255) of two images of one size.
double meanDifference(const QImage& a, const QImage& b)
{
    const QImage x = a.convertToFormat(QImage::Format_ARGB32);
    const QImage y = b.convertToFormat(QImage::Format_ARGB32);
    double sum = 0;
    for (int row = 0; row < x.height(); ++row) {
        // Both images are ARGB32, so each scan line is read as one QRgb per pixel; the caller
        // compares sizes first, so both rows have the same width.
        const auto* p = reinterpret_cast<const QRgb*>(x.constScanLine(row));
        const auto* q = reinterpret_cast<const QRgb*>(y.constScanLine(row));
        for (int col = 0; col < x.width(); ++col) {
            sum += std::abs(qRed(p[col]) - qRed(q[col])) + std::abs(qGreen(p[col]) - qGreen(q[col])) +
                   std::abs(qBlue(p[col]) - qBlue(q[col])) + std::abs(qAlpha(p[col]) - qAlpha(q[col]));
        }
    }
    // The sum is averaged over four channels per pixel; for example, a 2×2 pair whose red differs
    // by 8 everywhere gives 32 / 16 = 2.
    return sum / (4.0 * x.width() * x.height());
}

} // namespace

class TestCardFaces : public QObject {
    Q_OBJECT
private slots:
    void guideMarkersPointAtTheirPart_data();
    void guideMarkersPointAtTheirPart();
    void practiceZoomsShowTheirPartWhole_data();
    void practiceZoomsShowTheirPartWhole();
    void everyFaceKeepsItsPartsInPlace();
    void committedFacesAreTheGeneratorsDrawing();
};

void TestCardFaces::guideMarkersPointAtTheirPart_data()
{
    QTest::addColumn<int>("marker");
    QTest::addColumn<QRectF>("part");
    // All three rows measure the alchemist's face, so the markers are checked against one concrete
    // layout.
    const CardFaceLayout l =
        characterFaceLayout(faceAt(QStringLiteral("assets/scans/characters/alchemist_01.webp")));
    QTest::newRow("cost: the chips at the top") << int(TutorialMarker::Cost) << unite(l.costTokens);
    QTest::newRow("effect: the ability ribbon") << int(TutorialMarker::Effect) << l.ability;
    QTest::newRow("score: the points medallion") << int(TutorialMarker::Score) << l.points;
}

void TestCardFaces::guideMarkersPointAtTheirPart()
{
    QFETCH(int, marker);
    QFETCH(QRectF, part);
    // The value -1 means no marker matched, and the QVERIFY below rejects it; when several specs
    // match, the last one wins.
    double fraction = -1;
    for (const TutorialMarkerSpec& spec : tutorialMarkers()) {
        if (int(spec.marker) == marker)
            fraction = spec.fraction;
    }
    QVERIFY(fraction >= 0);
    // The marker's arrow points at this height of the face.
    const double y = fraction * kCardH;
    QVERIFY2(
        part.top() <= y && y <= part.bottom(),
        qPrintable(QStringLiteral("marker at %1, part %2..%3").arg(y).arg(part.top()).arg(part.bottom())));
}

void TestCardFaces::practiceZoomsShowTheirPartWhole_data()
{
    QTest::addColumn<int>("step");
    QTest::addColumn<QRectF>("shown");
    QTest::addColumn<QRectF>("notShown");
    QTest::addColumn<QRectF>("alsoNotShown");
    const CardFaceLayout alchemist =
        characterFaceLayout(faceAt(QStringLiteral("assets/scans/characters/alchemist_01.webp")));
    const CardFaceLayout batMonkey =
        characterFaceLayout(faceAt(QStringLiteral("assets/scans/characters/bat-monkey_01.webp")));
    // Both lists are checked first so that unite gives real rects rather than null ones for the
    // rows below.
    QVERIFY(!alchemist.costTokens.isEmpty() && !alchemist.diamonds.isEmpty());
    // The numbers 2, 10 and 15 are indices into the script built below, so these rows follow the
    // script's order of steps.
    QTest::newRow("cost step: the chips, not the points")
        << 2 << unite(alchemist.costTokens) << alchemist.points << unite(alchemist.diamonds);
    QTest::newRow("score step: points and diamond, not the cost")
        << 10 << unite(alchemist.diamonds).united(alchemist.points) << alchemist.cost << alchemist.ability;
    QTest::newRow("ability step: the ribbon, not the cost or the points")
        << 15 << batMonkey.ability << batMonkey.cost << batMonkey.points;
}

void TestCardFaces::practiceZoomsShowTheirPartWhole()
{
    QFETCH(int, step);
    QFETCH(QRectF, shown);
    QFETCH(QRectF, notShown);
    QFETCH(QRectF, alsoNotShown);
    const QList<TutorialScriptStep> script = buildTutorialScript(AppLocalizations::of());
    // This guards the index before script[step] is read.
    QVERIFY(step < script.size());
    const TutorialScriptStep& s = script[step];
    QVERIFY(s.zoomAsset.has_value());
    // The window is computed in full-card coordinates from the step's alignment and visible
    // fraction, the same space as the layout's rects.
    const QRectF window = coachZoomSourceRect(QSizeF(kCardW, kCardH), s.zoomAlignment, s.zoomVisibleFraction);
    QVERIFY2(coversRows(window, shown), qPrintable(QStringLiteral("window %1..%2, part %3..%4")
                                                       .arg(window.top())
                                                       .arg(window.bottom())
                                                       .arg(shown.top())
                                                       .arg(shown.bottom())));
    // Each excluded part must lie wholly above or below the window, not even sharing a row with
    // it.
    QVERIFY(!touchesRows(window, notShown));
    QVERIFY(!touchesRows(window, alsoNotShown));
}

void TestCardFaces::everyFaceKeepsItsPartsInPlace()
{
    // Long costs shrink their tokens instead of leaving the strip; the parts never overlap.
    for (const CardFace& face : cardFaces()) {
        const CardFaceLayout l = characterFaceLayout(face);
        QVERIFY2(!l.costTokens.isEmpty(), qPrintable(face.path));
        // Cost tokens that have shrunk must still fit inside the cost strip; the same holds for
        // the diamonds and points inside the rewards.
        QVERIFY2(l.cost.contains(unite(l.costTokens)), qPrintable(face.path));
        QVERIFY2(l.rewards.contains(unite(l.diamonds).united(l.points)), qPrintable(face.path));
        QCOMPARE(l.diamonds.size(), face.diamonds);
        // The parts are stacked top to bottom: cost, then name, then art with the ability inside
        // it, then rewards.
        QVERIFY(l.cost.bottom() < l.name.top() && l.name.bottom() < l.art.top());
        QVERIFY(l.art.contains(l.ability) && l.art.bottom() < l.rewards.top());
        QVERIFY(!l.emblem.intersects(l.ability));
    }
}

void TestCardFaces::committedFacesAreTheGeneratorsDrawing()
{
    // A generator change must come with the art drawn again (tools/regenerate_assets.sh).
    for (const CardFace& face : cardFaces()) {
        const QImage committed = committedImage(face.path);
        QVERIFY2(!committed.isNull(), qPrintable(face.path));
        const QImage drawn = drawCharacterFace(face);
        // The sizes are compared first so meanDifference only walks images of equal size.
        QCOMPARE(committed.size(), drawn.size());
        const double difference = meanDifference(committed, drawn);
        // Lossy WebP leaves a little noise; a moved or missing part leaves far more.
        QVERIFY2(difference < 4, qPrintable(QStringLiteral("%1: %2").arg(face.path).arg(difference)));
    }
}

QTEST_MAIN(TestCardFaces)
#include "tst_card_faces.moc"
