// The game server's local-play mode (scripts/play-local.sh) through the client's own session:
// it deals the client's catalogue, checks a payment with the same cost patterns as the client,
// an activation uses an action and pays its diamonds, Refresh replaces the market's pearls for
// an action, a hand over its limit discards, its bots play their cards, and "/version" tells
// the client that nothing needs updating.

#include "local_game_deck.h"
#include "logic/cost_patterns.h"
#include "platform/app_version.h"
#include "services/session/endpoints.h"
#include "services/session/update_service.h"
#include "services/session/vendral_client.h"
#include "services/settings/game_speed.h"
#include "support/socketio_peer_process.h"

#include <QCoroTask>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QtTest>

#include <functional>
#include <memory>

namespace {

// Every multiset of up to `most` pearl values 1 to 8, in a fixed order.
QList<QList<int>> valueMultisets(int most)
{
    // all starts with the empty multiset, and each call appends every extension before it
    // recurses, so the order is depth first: {}, {1}, {1,1}, …. For most = 5 the list holds 1 + 8
    // + 36 + 120 + 330 + 792 = 1287 payments.
    QList<QList<int>> all{{}};
    std::function<void(QList<int>, int)> grow = [&](QList<int> values, int from) {
        if (values.size() == most)
            return;
        for (int v = from; v <= 8; ++v) {
            QList<int> next = values;
            next.append(v);
            all.append(next);
            grow(next, v);
        }
    };
    grow({}, 1);
    return all;
}

// The cost codes of the deck, and the edges of the code forms besides.
QStringList costCodes()
{
    // Gathers every deck code and then adds edge forms of the code syntax, namely surrounding
    // spaces, a changed case, a leading zero, large numbers and an empty code. The server and the
    // client must agree on these as well.
    QStringList codes;
    for (const QJsonValue& row : localGameDeck())
        codes << row[QStringLiteral("costType")].toString();
    codes << QStringLiteral(" seq345 ") << QStringLiteral("anyPlus11") << QStringLiteral("sumCustom:3:15")
          << QStringLiteral("sumCustom:0:9") << QStringLiteral("sumCustom:13:9")
          << QStringLiteral("sumCustom:3:81") << QStringLiteral("SumCustom:3:9")
          << QStringLiteral("sumCustom:03:9") << QStringLiteral("seq9") << QString();
    // removeDuplicates keeps each code's first position, so the index of a code here is also the
    // index of its answer row from the server.
    codes.removeDuplicates();
    return codes;
}

// Gives a dealt card the same fields as a deck row apart from copies. A missing imageAsset becomes
// an empty string, so it can be compared with a deck row once copies is removed.
QJsonObject cardJson(const CharacterPtr& card)
{
    return QJsonObject{{"key", card->key},           {"name", card->name},
                       {"costType", card->costType}, {"points", card->points},
                       {"diamonds", card->diamonds}, {"imageAsset", card->imageAsset.value_or(QString())}};
}

// A client of the server in local-play mode, in a running game against `bots` bots.
class LocalGame {
public:
    // Runs the whole setup in order: start the server with the seed and a short bot delay, point
    // the endpoints at it, connect, create a room for bots + 1 seats, add the bots, then ready up
    // and start. Once any step fails, m_ok stays false and the remaining steps are skipped.
    explicit LocalGame(int bots = 1, int seed = 7)
    {
        GameSpeed::resetForTesting();
        // && short-circuits, so the service URL is redirected only if the server has started.
        m_ok = server.start(QJsonObject{{"localPlay", QJsonObject{{"seed", seed}}}, {"botDelayMs", 50}}) &&
               Endpoints::setServiceUrlOverride(server.url());
        if (!m_ok)
            return;
        client = std::make_unique<VendralClient>();
        auto task = client->connect(QStringLiteral("en"), QStringLiteral("Ana"), std::nullopt, std::nullopt,
                                    std::nullopt);
        Q_UNUSED(task);
        // Connection is detected by the client having a player id, not by awaiting the task.
        m_ok = QTest::qWaitFor([&] { return client->myPlayerId().has_value(); }, 10000);
        if (!m_ok)
            return;
        client->createRoom(false, bots + 1);
        m_ok = waitUntil([](const RoomState& r) { return r.phase == QLatin1String("lobby"); });
        for (int i = 0; m_ok && i < bots; ++i) {
            client->addBot(QStringLiteral("normal"));
            // After the i-th bot is added the room holds this client and i + 1 bots, which is i +
            // 2 players.
            m_ok = waitUntil([i](const RoomState& r) { return r.players.size() == i + 2; });
        }
        if (!m_ok)
            return;
        client->rollDice();
        client->toggleReady(true);
        // players.first() is the client's own seat, the same seat that me() reads.
        m_ok = waitUntil([](const RoomState& r) { return r.players.first()->isReady; });
        if (!m_ok)
            return;
        client->startGame();
        m_ok = waitUntil([](const RoomState& r) { return r.phase == QLatin1String("playing"); });
    }
    // The client is dropped before its server stops, and the endpoint overrides are cleared
    // afterwards so the next test does not start out pointing at a stopped server.
    ~LocalGame()
    {
        client.reset();
        server.stop();
        Endpoints::clearOverridesForTesting();
    }

    bool ok() const { return m_ok; }
    RoomPtr room() const { return client->room(); }
    PlayerPtr me() const { return room()->players.first(); }

    // Returns false on timeout. A client without a room counts as the condition not holding.
    bool waitUntil(const std::function<bool(const RoomState&)>& holds, int timeoutMs = 10000)
    {
        return QTest::qWaitFor([&] { return client->room() && holds(*client->room()); }, timeoutMs);
    }

    // Sets a seat's hand, portal, diamonds and actions, and waits for the client to see it.
    bool arrange(const QJsonObject& what)
    {
        // Waits until the client holds a different room object from the one it had before and has
        // no room updates queued, so the state read afterwards includes the arranged seat.
        const RoomPtr before = room();
        return server.request(QStringLiteral("arrange"), what) &&
               QTest::qWaitFor([&] { return room() != before && client->queuedRoomCount() == 0; }, 10000);
    }

    // Gives the ids in hand order. The tests use them to choose which pearl to raise and which
    // pearls to pay with.
    QList<int> handIds() const
    {
        QList<int> ids;
        for (const PearlPtr& pearl : me()->hand)
            ids << pearl->id;
        return ids;
    }

    // Started by the constructor with the local-play settings and stopped by the destructor.
    SocketIoPeerProcess server{QStringLiteral(VENDRAL_PEER_DIR "/orvanta_game_server.js")};
    std::unique_ptr<VendralClient> client;

private:
    bool m_ok = false;
};

} // namespace

class TestLocalGameServer : public QObject {
    Q_OBJECT

private slots:
    // In test mode QStandardPaths points at separate test locations, so the user's own files are
    // never read or written.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    // The server checks a payment with its own copy of the cost patterns: over every deck code
    // and every payment of up to five pearls it answers as the client's check does.
    void costsAgreeWithTheClient()
    {
        const QStringList codes = costCodes();
        const QList<QList<int>> payments = valueMultisets(5);
        QJsonArray paymentsJson;
        for (const QList<int>& values : payments) {
            QJsonArray v;
            for (int x : values)
                v.append(x);
            paymentsJson.append(v);
        }
        // The node script reads JSON from stdin until the input ends, then writes a matrix with
        // one row per code and one boolean per payment, taken from paysCost of the module whose
        // path follows the script in argv.
        const QString script = QStringLiteral(
            "const { paysCost } = require(process.argv[1]);"
            "let input = '';"
            "process.stdin.on('data', (d) => (input += d));"
            "process.stdin.on('end', () => {"
            "  const { codes, payments } = JSON.parse(input);"
            "  process.stdout.write(JSON.stringify(codes.map((c) => payments.map((p) => paysCost(c, p)))));"
            "});");
        QProcess node;
        node.start(QStringLiteral("node"),
                   {QStringLiteral("-e"), script, QStringLiteral(VENDRAL_PEER_DIR "/local_play.js")});
        QVERIFY(node.waitForStarted());
        node.write(QJsonDocument(
                       QJsonObject{{"codes", QJsonArray::fromStringList(codes)}, {"payments", paymentsJson}})
                       .toJson(QJsonDocument::Compact));
        // Closing the write channel ends stdin and triggers 'end'. Without it node would keep
        // waiting, and waitForFinished would time out.
        node.closeWriteChannel();
        QVERIFY(node.waitForFinished(30000));
        QCOMPARE(node.exitCode(), 0);
        const QJsonArray answers = QJsonDocument::fromJson(node.readAllStandardOutput()).array();
        QCOMPARE(answers.size(), codes.size());
        int fitting = 0;
        for (int c = 0; c < codes.size(); ++c) {
            const QJsonArray row = answers.at(c).toArray();
            // Every row must hold one answer per payment, in the same order as payments.
            QCOMPARE(row.size(), payments.size());
            for (int p = 0; p < payments.size(); ++p) {
                const bool client = matchesAdjustedActivationCost(codes.at(c), payments.at(p), {});
                fitting += client;
                // At the first disagreement the test fails, naming the cost code, the pearls and
                // both answers.
                if (row.at(p).toBool() != client) {
                    QStringList values;
                    for (int v : payments.at(p))
                        values << QString::number(v);
                    QFAIL(qPrintable(
                        QStringLiteral("cost '%1' with pearls %2: the server says %3, the client %4")
                            .arg(codes.at(c), values.join(u','))
                            .arg(row.at(p).toBool())
                            .arg(client)));
                }
            }
        }
        // If every answer were false the two sides would agree trivially, so at least one payment
        // must fit some code.
        QVERIFY(fitting > 0);
    }

    // Expects two characters face up in the market with the rest of the copies in the deck, four
    // pearls valued 1 to 8 with 52 left in the pearl deck, and the client to open the game with
    // three actions.
    void dealsTheClientsCatalogue()
    {
        LocalGame game;
        QVERIFY(game.ok());
        const QJsonArray deck = localGameDeck();
        int copies = 0;
        for (const QJsonValue& row : deck)
            copies += row[QStringLiteral("copies")].toInt();
        const RoomPtr room = game.room();
        QCOMPARE(room->characterDeckCount, copies - 2);
        QCOMPARE(room->marketCharacters.size(), 2);
        for (const CharacterPtr& card : room->marketCharacters) {
            QVERIFY(card);
            QJsonObject dealt = cardJson(card);
            bool found = false;
            for (const QJsonValue& row : deck) {
                QJsonObject entry = row.toObject();
                // Deck rows carry a copies field that dealt cards do not, so it is removed before
                // the rows are compared.
                entry.remove(QStringLiteral("copies"));
                found = found || entry == dealt;
            }
            QVERIFY2(found, qPrintable(QStringLiteral("%1 is not a card of the catalogue").arg(card->key)));
        }
        QCOMPARE(room->marketPearls.size(), 4);
        for (const PearlPtr& pearl : room->marketPearls)
            QVERIFY(pearl && pearl->value >= 1 && pearl->value <= 8);
        QCOMPARE(room->pearlDeckCount, 8 * 7 - 4);
        QCOMPARE(room->turn->actionsLeft, 3);
        QCOMPARE(*room->turn->playerId, *game.client->myPlayerId());
    }

    // Starts two games with seed 11. The market's character keys and pearl values must come out in
    // the same order in both; the first run's list is kept to compare against the second.
    void sameSeedDealsTheSameGame()
    {
        QStringList first;
        for (int run = 0; run < 2; ++run) {
            LocalGame game(1, 11);
            QVERIFY(game.ok());
            QStringList dealt;
            for (const CharacterPtr& card : game.room()->marketCharacters)
                dealt << card->key;
            for (const PearlPtr& pearl : game.room()->marketPearls)
                dealt << QString::number(pearl->value);
            if (run == 0)
                first = dealt;
            else
                QCOMPARE(dealt, first);
        }
    }

    // Refreshing costs one action, going from 3 to 2. All four market pearls get new ids, and the
    // four old ones go to the discard pile. With zero actions left, a second refresh must be
    // refused.
    void refreshReplacesThePearlsForAnAction()
    {
        LocalGame game;
        QVERIFY(game.ok());
        QList<int> before;
        for (const PearlPtr& pearl : game.room()->marketPearls)
            before << pearl->id;
        game.client->refreshPearls();
        QVERIFY(game.waitUntil([](const RoomState& r) { return r.turn->actionsLeft == 2; }));
        const RoomPtr room = game.room();
        QCOMPARE(room->marketPearls.size(), 4);
        for (const PearlPtr& pearl : room->marketPearls)
            QVERIFY2(pearl && !before.contains(pearl->id), "a market pearl was not replaced");
        QCOMPARE(room->pearlDiscardCount, 4);
        QCOMPARE(room->log.first()->key, QStringLiteral("logActionRefreshPearls"));

        QVERIFY(game.arrange({{"actionsLeft", 0}}));
        game.client->refreshPearls();
        QVERIFY(game.server.waitFor(QStringLiteral("refused"), 5000, [](const QJsonObject& r) {
            return r.value("name").toString() == QLatin1String("turn:refresh-pearls");
        }));
    }

    // The rows trace payments. For example, "a diamond makes the pair" raises the 4 in {4, 5} to 5
    // by spending the one diamond, leaving 0, while the same raise without a diamond is refused.
    // "its diamond earned" pays with {2, 4, 6} and ends holding one diamond and one diamond card.
    void activationUsesAnActionAndPaysItsDiamonds_data()
    {
        QTest::addColumn<QString>("card");
        QTest::addColumn<QList<int>>("hand");
        QTest::addColumn<int>("raised"); // index of the pearl raised by one, or -1
        QTest::addColumn<int>("diamonds");
        QTest::addColumn<bool>("paid");
        QTest::addColumn<int>("diamondsAfter");
        QTest::newRow("pair") << "goblin-pair_01" << QList<int>{4, 4} << -1 << 0 << true << 0;
        QTest::newRow("no pair") << "goblin-pair_01" << QList<int>{4, 5} << -1 << 0 << false << 0;
        QTest::newRow("a diamond makes the pair")
            << "goblin-pair_01" << QList<int>{4, 5} << 0 << 1 << true << 0;
        QTest::newRow("a step without a diamond")
            << "goblin-pair_01" << QList<int>{4, 5} << 0 << 0 << false << 0;
        QTest::newRow("its diamond earned") << "even-trio_01" << QList<int>{2, 4, 6} << -1 << 0 << true << 1;
        QTest::newRow("the hook's diamond missing")
            << "hook-captain_01" << QList<int>{2, 2, 2} << -1 << 0 << false << 0;
        QTest::newRow("the hook's diamond paid")
            << "hook-captain_01" << QList<int>{2, 2, 2} << -1 << 1 << true << 0;
        QTest::newRow("a sum of three") << "sage-of-dawn_01" << QList<int>{1, 4, 5} << -1 << 0 << true << 0;
        QTest::newRow("a sum of two") << "sage-of-dawn_01" << QList<int>{4, 6} << -1 << 0 << false << 0;
    }
    void activationUsesAnActionAndPaysItsDiamonds()
    {
        QFETCH(QString, card);
        QFETCH(QList<int>, hand);
        QFETCH(int, raised);
        QFETCH(int, diamonds);
        QFETCH(bool, paid);
        QFETCH(int, diamondsAfter);
        LocalGame game;
        QVERIFY(game.ok());
        QVERIFY(game.arrange({{"hand", QJsonArray::fromVariantList(QVariantList(hand.begin(), hand.end()))},
                              {"portal", QJsonArray{card}},
                              {"diamonds", diamonds}}));
        const QList<int> ids = game.handIds();
        // Maps a pearl id to the number of steps it is raised by. The map stays empty when no
        // pearl is raised.
        QMap<int, int> steps;
        if (raised >= 0)
            steps.insert(ids.at(raised), 1);
        // The card's points are read before activating, because a paid activation empties the
        // portal.
        const int points = game.me()->portal.first()->points;
        // Activates portal slot 0 and pays with every pearl in hand.
        game.client->activateCharacter(0, steps, ids);
        if (!paid) {
            QVERIFY(game.server.waitFor(QStringLiteral("refused"), 5000, [](const QJsonObject& r) {
                return r.value("name").toString() == QLatin1String("turn:activate-character");
            }));
            // A refused payment leaves the action count and the portal card as they were.
            QCOMPARE(game.room()->turn->actionsLeft, 3);
            QCOMPARE(game.me()->portal.size(), 1);
            return;
        }
        QVERIFY(game.waitUntil([](const RoomState& r) { return r.turn->actionsLeft == 2; }));
        const PlayerPtr me = game.me();
        QCOMPARE(me->score, points);
        QCOMPARE(me->activated.size(), 1);
        QVERIFY(me->portal.isEmpty());
        QVERIFY(me->hand.isEmpty());
        QCOMPARE(me->diamonds, diamondsAfter);
        QCOMPARE(me->diamondCards.size(), diamondsAfter);
        QCOMPARE(game.room()->log.first()->key, QStringLiteral("logActionActivate"));
    }

    // With the right pair in hand but no actions left, the refusal gives the reason "no actions
    // left" and the score stays at 0.
    void noActivationWithoutAnAction()
    {
        LocalGame game;
        QVERIFY(game.ok());
        QVERIFY(game.arrange(
            {{"hand", QJsonArray{4, 4}}, {"portal", QJsonArray{"goblin-pair_01"}}, {"actionsLeft", 0}}));
        game.client->activateCharacter(0, {}, game.handIds());
        QVERIFY(game.server.waitFor(QStringLiteral("refused"), 5000, [](const QJsonObject& r) {
            return r.value("reason").toString() == QLatin1String("no actions left");
        }));
        QCOMPARE(game.me()->score, 0);
    }

    // Two cards fill the portal, so taking a market character is refused with "the portal is
    // full".
    void aFullPortalTakesNoCharacter()
    {
        LocalGame game;
        QVERIFY(game.ok());
        QVERIFY(game.arrange({{"portal", QJsonArray{"goblin-pair_01", "same-three_01"}}}));
        const QString market = game.room()->marketCharacters.first()->key;
        game.client->takeCharacter(0);
        QVERIFY(game.server.waitFor(QStringLiteral("refused"), 5000, [](const QJsonObject& r) {
            return r.value("reason").toString() == QLatin1String("the portal is full");
        }));
        // No state change is expected, so there is nothing to wait for. The test asks for a fresh
        // room, waits briefly, then checks that the market's first card and all three actions are
        // unchanged.
        game.client->syncRoom();
        QTest::qWait(300);
        QCOMPARE(game.room()->marketCharacters.first()->key, market);
        QCOMPARE(game.room()->turn->actionsLeft, 3);
    }

    // Seven pearls with no actions left: discarding three is refused, and discarding two brings
    // the hand to 7 − 2 = 5 and puts those two pearls on the discard pile.
    void handOverItsLimitDiscardsDownToIt()
    {
        LocalGame game;
        QVERIFY(game.ok());
        QVERIFY(game.arrange({{"hand", QJsonArray{1, 2, 3, 4, 5, 6, 7}}, {"actionsLeft", 0}}));
        const QList<int> ids = game.handIds();
        game.client->discardHand(ids.mid(0, 3)); // one more than the limit asks
        QVERIFY(game.server.waitFor(QStringLiteral("refused"), 5000, [](const QJsonObject& r) {
            return r.value("name").toString() == QLatin1String("turn:discard-hand");
        }));
        game.client->discardHand(ids.mid(0, 2));
        QVERIFY(game.waitUntil([](const RoomState& r) { return r.players.first()->hand.size() == 5; }));
        QCOMPARE(game.room()->log.first()->key, QStringLiteral("logActionDiscardHand"));
        QCOMPARE(game.room()->pearlDiscardCount, 2);
    }

    // Seat 1, the first bot, gets a pair of 3s and the goblin-pair card. After the client ends its
    // turn, the test waits up to 30 s for round 2 to return to seat 0, then expects that bot to
    // have activated the card for 1 point and every bot to hold no more pearls than its hand
    // limit.
    void botsPlayTheirCardsAndHandTheTurnBack()
    {
        LocalGame game(2);
        QVERIFY(game.ok());
        QCOMPARE(game.room()->players.size(), 3);
        QVERIFY(game.arrange(
            {{"seat", 1}, {"hand", QJsonArray{3, 3}}, {"portal", QJsonArray{"goblin-pair_01"}}}));
        game.client->endTurn();
        QVERIFY(game.waitUntil(
            [](const RoomState& r) { return r.turn->round == 2 && r.turn->currentIndex == 0; }, 30000));
        const RoomPtr room = game.room();
        QCOMPARE(room->players.at(1)->score, 1);
        QCOMPARE(room->players.at(1)->activated.size(), 1);
        for (int seat = 1; seat <= 2; ++seat)
            QVERIFY(room->players.at(seat)->handCount <= room->players.at(seat)->handLimit);
    }

    // Starts a server of its own without any game. Checking /version with the application's own
    // version and default limits must report that no update is needed.
    void versionAsksForNoUpdate()
    {
        SocketIoPeerProcess server{QStringLiteral(VENDRAL_PEER_DIR "/orvanta_game_server.js")};
        QVERIFY(server.start(QJsonObject{{"localPlay", true}}));
        const std::optional<UpdateInfo> info = QCoro::waitFor(UpdateService::check(
            QUrl(server.url() + QStringLiteral("/version")), applicationVersion(), UpdateService::Limits{}));
        QVERIFY2(info.has_value(), "the version check failed");
        QCOMPARE(info->status, UpdateStatus::None);
        server.stop();
    }
};

QTEST_MAIN(TestLocalGameServer)
#include "tst_local_game_server.moc"
