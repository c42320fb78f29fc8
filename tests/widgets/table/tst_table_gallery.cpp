// Pictures of the table in every size class, in two languages, from small room fixtures:
// lobbies, running games of 2, 3 and 5 players, a spectator, a dropped seat, the final round
// and a market the character deck no longer fills. Written under the build folder's
// test-output/table for looking at.

#include "platform/asset_files.h"
#include "support/animation_test_support.h"
#include "support/assets_fixture.h"
#include "support/picture_checks.h"
#include "support/widgets_test_support.h"
#include "table_gallery_rooms.h"
#include "widgets/kit/animation_driver.h"
#include "widgets/table/game_panel.h"

#include <QtTest>

#include <memory>

using namespace table_test;

namespace {

struct Scene {
    QString name;
    Room room;
    bool spectator = false;
    bool resolver = false;
    bool banner = false; // the turn banner and the last seconds of the countdown over it
};

QList<Scene> scenes()
{
    QList<Scene> out;
    out.append({QStringLiteral("lobby1_host"), lobbyRoom(1, true)});
    out.append({QStringLiteral("lobby2_guest"), lobbyRoom(2, false)});
    out.append({QStringLiteral("lobby5_host"), lobbyRoom(5, true)});
    out.append({QStringLiteral("game2"), busyGame(2)});
    out.append({QStringLiteral("game3"), busyGame(3)});
    Room five = busyGame(5, 8);
    out.append({QStringLiteral("game5"), five});
    Room watched = busyGame(5);
    watched.spectator = true;
    watched.myId.reset();
    watched.turnPlayer = QStringLiteral("p3");
    out.append({QStringLiteral("spectator"), watched, true});
    Room dropped = busyGame(3);
    dropped.seats[1].connected = false;
    dropped.turnPlayer = QStringLiteral("p2");
    out.append({QStringLiteral("disconnected"), dropped});
    Room last = busyGame(3);
    last.pendingFinalRound = true;
    last.round = 6;
    last.actionsLeft = 0;
    last.seats[0].hand.append(pearl(5, 8));
    last.seats[0].hand.append(pearl(6, 1));
    out.append({QStringLiteral("final_round"), last, false, true});
    // The character deck has run dry: a market slot left empty.
    Room dry = busyGame(3);
    dry.characters[1] = nullptr;
    out.append({QStringLiteral("market_dry"), dry});
    Room passing = busyGame(2);
    passing.turnPlayer = QStringLiteral("p2");
    out.append({QStringLiteral("banner_countdown"), passing, false, false, true});
    return out;
}

} // namespace

class TableGalleryTest : public QObject {
    Q_OBJECT

    std::unique_ptr<widgets_test::ManualAnimationTime> m_time;

private slots:
    void initTestCase()
    {
        AssetFiles::setRootFolder(sourceAssetRoot());
        m_time = std::make_unique<widgets_test::ManualAnimationTime>();
        m_time->driver().setInstant(true);
    }
    void cleanupTestCase() { m_time.reset(); }

    void pictures_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QSize>("size");
        for (const QString& lang : {QStringLiteral("en"), QStringLiteral("ko")}) {
            for (const QSize& size :
                 {QSize(1920, 1080), QSize(1024, 600), QSize(1000, 700), QSize(700, 1000), QSize(500, 900)})
                QTest::newRow(
                    qPrintable(QStringLiteral("%1_%2x%3").arg(lang).arg(size.width()).arg(size.height())))
                    << lang << size;
        }
    }
    void pictures()
    {
        QFETCH(QString, language);
        QFETCH(QSize, size);
        widgets_test::setLanguage(language);
        for (const Scene& scene : scenes()) {
            widgets_test::HostWindow window(size);
            const RoomPtr room = scene.room.build();
            GamePanelConfig config;
            config.room = room;
            config.isSpectator = scene.spectator;
            config.me = scene.spectator ? seatOf(room, room->hostId)
                                        : (room->myPlayerId ? seatOf(room, *room->myPlayerId) : PlayerPtr{});
            config.noTurnTimer = !scene.banner;
            config.playSound = [](SoundEffect) {};
            if (scene.resolver)
                config.onResolveEndOfTurnPrompt = [] {};
            auto* panel = new GamePanel(config, &window);
            panel->setGeometry(window.rect());
            panel->show();
            if (scene.banner) {
                // Caught in the middle of the countdown's pulse, which fades out at its end.
                m_time->driver().setInstant(false);
                panel->startTurnTimer();
                m_time->advance(27000);
                panel->setBanner(TurnBanner{QStringLiteral("Bo"), std::nullopt, false});
                for (int t = 0; t < 250; t += 16)
                    m_time->advance(16);
            }
            QTest::qWait(0);
            const QString name =
                QStringLiteral("%1_%2_%3x%4").arg(scene.name, language).arg(size.width()).arg(size.height());
            QVERIFY(!widgets_test::savePng(&window, QStringLiteral("table"), name).isEmpty());
            // The table covers its window with its felt, keeps every control inside it and cuts
            // none of its texts.
            const QString failed = picture_checks::failures(name, picture_checks::all(&window));
            QVERIFY2(failed.isEmpty(), qPrintable(failed));
            m_time->driver().setInstant(true);
            delete panel;
        }
    }
};

QTEST_MAIN(TableGalleryTest)
#include "tst_table_gallery.moc"
