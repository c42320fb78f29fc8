// The character deck of the local game server against the client: the committed copy the
// server reads is the client's catalogue as it is now, and every card of it costs, scores and
// pays the diamonds its face shows.

#include "catalogue.h"
#include "local_game_deck.h"
#include "logic/cost_patterns.h"
#include "widgets/catalogue/character_catalogue_data.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

namespace {

// The deck file the server reads, under the directory that VENDRAL_PEER_DIR names; the macro
// expands to a string literal that is joined with the file name when compiled.
const char* const kCommittedDeck = VENDRAL_PEER_DIR "/local_game_deck.json";

// Returns the first deck row whose imageAsset equals the given path. An unknown path gives an
// empty object, so its fields read as an empty string and zero in the comparisons that follow.
QJsonObject entryFor(const QString& imageAsset)
{
    for (const QJsonValue& row : localGameDeck()) {
        if (row[QStringLiteral("imageAsset")].toString() == imageAsset)
            return row.toObject();
    }
    return {};
}

} // namespace

class TestLocalGameDeck : public QObject {
    Q_OBJECT

private slots:
    // Compares the whole parsed array with localGameDeck(). Because QJsonArray equality goes
    // element by element, a change in any row's order, field or copy count fails this test.
    void committedDeckIsTheClientsCatalogue()
    {
        QFile file(QString::fromUtf8(kCommittedDeck));
        QVERIFY2(file.open(QIODevice::ReadOnly), kCommittedDeck);
        QJsonParseError error;
        const QJsonDocument committed = QJsonDocument::fromJson(file.readAll(), &error);
        // The parse is checked first. A failed parse yields a document with an empty array, and
        // the mismatch below would then report a stale deck instead of naming the parse error.
        QVERIFY2(error.error == QJsonParseError::NoError, qPrintable(error.errorString()));
        QVERIFY2(committed.array() == localGameDeck(),
                 "tests/peer/local_game_deck.json is not the client's catalogue: write it again with "
                 "build/tools/vendral_local_game_deck tests/peer/local_game_deck.json");
    }

    // Sums the copies of both catalogues and compares that total with the sum of copies in the
    // deck. The set of pictures must also be as large as the deck, so two rows sharing one face
    // would leave the set one short.
    void everyCatalogueCopyIsDealt()
    {
        int catalogue = 0;
        // Both catalogues hold AbilityCardData rows, so a single loop over pointers to them counts
        // every copy.
        for (const auto* rows : {&abilityCatalogue(), &scoreCatalogue()}) {
            for (const AbilityCardData& row : *rows)
                catalogue += row.copies;
        }
        int deck = 0;
        QSet<QString> pictures;
        for (const QJsonValue& row : localGameDeck()) {
            deck += row[QStringLiteral("copies")].toInt();
            pictures.insert(row[QStringLiteral("imageAsset")].toString());
        }
        QCOMPARE(deck, catalogue);
        QCOMPARE(pictures.size(), localGameDeck().size()); // one entry per face
    }

    // Adds one data row per deck entry, named by its image path so that a failing row names its
    // card.
    void everyCardIsWhatItsFaceShows_data()
    {
        QTest::addColumn<QString>("imageAsset");
        for (const QJsonValue& row : localGameDeck()) {
            const QString asset = row[QStringLiteral("imageAsset")].toString();
            QTest::newRow(qPrintable(asset)) << asset;
        }
    }
    // Each deck card must have a drawn face with the same path, and that face must show the card's
    // cost code, points and diamonds. The image file must also exist under the source directory.
    void everyCardIsWhatItsFaceShows()
    {
        QFETCH(QString, imageAsset);
        const QJsonObject card = entryFor(imageAsset);
        const QList<CardFace> faces = cardFaces();
        const auto face =
            std::find_if(faces.begin(), faces.end(), [&](const CardFace& f) { return f.path == imageAsset; });
        // QVERIFY2 returns from the test on failure, so the face is never dereferenced when the
        // search reaches the end.
        QVERIFY2(face != faces.end(), "no face is drawn for this card");
        QCOMPARE(card[QStringLiteral("costType")].toString(), face->costCode);
        QCOMPARE(card[QStringLiteral("points")].toInt(), face->points);
        QCOMPARE(card[QStringLiteral("diamonds")].toInt(), face->diamonds);
        QVERIFY(QFile::exists(QStringLiteral(VENDRAL_SOURCE_DIR "/") + imageAsset));
    }

    // A cost no payment of up to five pearls fits would leave its card in a portal for ever.
    void everyCostCanBePaid_data()
    {
        QTest::addColumn<QString>("costType");
        QSet<QString> seen;
        for (const QJsonValue& row : localGameDeck()) {
            const QString cost = row[QStringLiteral("costType")].toString();
            // Each distinct cost code becomes one data row, in the order it first appears in the
            // deck.
            if (!seen.contains(cost))
                QTest::newRow(qPrintable(cost)) << cost;
            seen.insert(cost);
        }
    }
    void everyCostCanBePaid()
    {
        QFETCH(QString, costType);
        // Searches depth first through non-decreasing lists of values from 1 to 8, which gives
        // each multiset exactly once. Because it goes depth first, {1}, {1,1}, …, {1,1,1,1,1} are
        // all tried before {1,2}, and the search stops at the first list the cost accepts.
        std::function<bool(QList<int>, int)> some = [&](QList<int> values, int from) {
            // The empty list is skipped, so paying with no pearls never counts as paying a cost.
            if (!values.isEmpty() && matchesAdjustedActivationCost(costType, values, {}))
                return true;
            // Five pearls is the limit named above; past it the branch gives up.
            if (values.size() == 5)
                return false;
            for (int v = from; v <= 8; ++v) {
                QList<int> next = values;
                next.append(v);
                if (some(next, v))
                    return true;
            }
            return false;
        };
        QVERIFY(some({}, 1));
    }
};

// QTEST_MAIN supplies main(). The moc include is needed because a Q_OBJECT class is defined in
// this .cpp file.
QTEST_MAIN(TestLocalGameDeck)
#include "tst_local_game_deck.moc"
