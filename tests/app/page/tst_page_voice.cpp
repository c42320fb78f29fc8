// The voice chat inside the real main page: the page's session is connected to the voice
// server (tests/peer/voice_peer.js) beside a partner that has a session and a controller of
// its own, over real webrtcbin peers on 127.0.0.1 (a test tone for each microphone). The page
// is driven as the player drives it: its own microphone button on its own table, and the room
// left, switched or regained under a new id the ways the session sees them; my microphone mark
// is looked at on both boards.

#include "app/page/page_session.h"
#include "app/vendral_page.h"
#include "platform/asset_files.h"
#include "support/assets_fixture.h"
#include "support/settings_test_store.h"
#include "support/voice_test_support.h"
#include "support/widgets_test_support.h"
#include "widgets/kit/elided_label.h"
#include "widgets/table/game_panel.h"
#include "widgets/table/name_mark.h"
#include "widgets/table/narrow_board.h"
#include "widgets/table/narrow_my_area.h"
#include "widgets/table/opponent/opponent_view.h"
#include "widgets/table/opponents_strip.h"
#include "widgets/table/wide_board.h"
#include "widgets/voice/voice_controls.h"
#include "widgets/voice/voice_mic_indicator.h"
#include "widgets/voice/voice_view_rules.h"

#include <QJsonArray>
#include <QtTest>

using voicefx::Player;

// Runs a helper that checks, and ends the test where one of its checks failed.
#define IN_HELPER(call)                                                                                      \
    do {                                                                                                     \
        call;                                                                                                \
        if (QTest::currentTestFailed())                                                                      \
            return;                                                                                          \
    } while (false)

namespace {

// What the page and the voice stack surely do, on a machine busy with other tests.
constexpr int kReachMs = 20000;

const QString kBot = QStringLiteral("bot-1");

QJsonObject seatMap(const QString& id, const QString& name, bool bot = false, bool current = false)
{
    return QJsonObject{{"id", id},       {"name", name},         {"isBot", bot},  {"isCurrentTurn", current},
                       {"handCount", 0}, {"hand", QJsonArray{}}, {"handLimit", 5}};
}

// The pixels of `region` of `picture` within 40 of `colour` in every channel.
int pixelsNear(const QImage& picture, const QRect& region, const QColor& colour)
{
    int n = 0;
    for (int y = region.top(); y <= region.bottom(); ++y)
        for (int x = region.left(); x <= region.right(); ++x) {
            const QColor c = picture.pixelColor(x, y);
            if (std::abs(c.red() - colour.red()) <= 40 && std::abs(c.green() - colour.green()) <= 40 &&
                std::abs(c.blue() - colour.blue()) <= 40)
                ++n;
        }
    return n;
}

} // namespace

// How the room of a live voice chat goes away.
enum class RoomEnd { LeftByThePlayer, PutOutByTheServer, SessionLostTheRoom, AnotherRoom, NewPlayerId };
Q_DECLARE_METATYPE(RoomEnd)

class TestPageVoice : public QObject {
    Q_OBJECT
private:
    GstPeerConnectionFactory m_factory{voicefx::loopbackOptions()};
    std::unique_ptr<voicefx::Room> m_room;
    std::unique_ptr<SettingsTestStore> m_store;
    std::unique_ptr<VendralPage> m_page;
    // The connect step reads its texts after its waits: they live here.
    QString m_locale = QStringLiteral("en");
    QString m_name = QStringLiteral("Mia");
    int m_sequence = 0;
    // The room each partner was last seated in.
    QHash<Player*, QString> m_partnerRooms;

    VoiceController& voice() { return m_page->voice(); }
    QString me() { return m_page->client().myPlayerId().value_or(QString()); }
    GamePanel* table() { return m_page->findChild<GamePanel*>(); }

    bool openPage(QSize size)
    {
        m_store = std::make_unique<SettingsTestStore>();
        VendralPageOptions options;
        options.voice.factory = &m_factory;
        options.voice.stunServers = QStringList{};
        m_page = std::make_unique<VendralPage>(options);
        m_page->resize(size);
        m_page->show();
        if (!QTest::qWaitFor([&] { return !m_page->session().checkingSavedLogin(); }, kReachMs))
            return false;
        auto task = m_page->client().connect(m_locale, m_name);
        Q_UNUSED(task);
        return QTest::qWaitFor([&] { return m_page->client().myPlayerId().has_value(); }, kReachMs);
    }

    // The page's player and `partners` in room `code`, in its running game on a bot's turn (so
    // no turn countdown runs): the server seats them (and relays voice between them), the
    // state reaches every session, and each partner's controller is told its room peers as its
    // own page would tell it.
    bool seat(const QList<Player*>& partners, const QString& code = QStringLiteral("ROOM1"))
    {
        QJsonArray seats{seatMap(me(), m_name)};
        for (Player* p : partners)
            seats.append(seatMap(p->id(), p->name));
        if (!m_room->peer.request(QStringLiteral("room"), {{"code", code}, {"players", seats}}))
            return false;
        seats.append(seatMap(kBot, QStringLiteral("Bot"), true, true));
        const int sequence = ++m_sequence;
        const QJsonObject game{{"roomCode", code},
                               {"phase", "playing"},
                               {"hostId", me()},
                               {"players", seats},
                               {"turn", QJsonObject{{"playerId", kBot},
                                                    {"currentIndex", int(seats.size() - 1)},
                                                    {"actionsLeft", 3},
                                                    {"round", 1}}},
                               {"pearlDeckCount", sequence},
                               {"characterDeckCount", 30}};
        if (!m_room->peer.request(QStringLiteral("emit"),
                                  {{"name", "room:update"}, {"args", QJsonArray{game}}}))
            return false;
        const auto shows = [&](VendralClient& client) {
            const RoomPtr room = client.room();
            return room && room->roomCode == code && room->inGame() && room->pearlDeckCount == sequence;
        };
        if (!QTest::qWaitFor([&] { return shows(m_page->client()) && table(); }, kReachMs))
            return false;
        for (Player* p : partners) {
            if (!QTest::qWaitFor(
                    [&] {
                        m_room->clientClock.advance(5000);
                        return shows(*p->client);
                    },
                    kReachMs))
                return false;
            // Her page too ends her voice chat when her room changes.
            if (m_partnerRooms.contains(p) && m_partnerRooms.value(p) != code)
                p->voice->leaveRoom();
            m_partnerRooms.insert(p, code);
            p->voice->initialize();
            QStringList peers{me()};
            for (Player* other : partners)
                if (other != p)
                    peers.append(other->id());
            p->voice->syncPeers(peers);
        }
        return true;
    }

    // The microphone button on the table on screen.
    VoiceControls* micButton()
    {
        GamePanel* panel = table();
        if (!panel)
            return nullptr;
        for (VoiceControls* button : panel->findChildren<VoiceControls*>())
            if (button->isVisible())
                return button;
        return nullptr;
    }

    bool pressMic()
    {
        VoiceControls* button = micButton();
        if (!button)
            return false;
        QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, button->rect().center());
        return true;
    }

    // My name and my microphone mark on the board on screen (none where it has none).
    ElidedLabel* myName()
    {
        GamePanel* panel = table();
        if (panel && panel->wideBoardShown())
            return panel->wideBoard()->mine()->nameLabel();
        if (panel && panel->narrowBoardShown())
            return panel->narrowBoard()->myArea()->nameLabel();
        return nullptr;
    }
    VoiceMicIndicator* myMark()
    {
        GamePanel* panel = table();
        if (panel && panel->wideBoardShown())
            return panel->wideBoard()->findChild<VoiceMicIndicator*>(
                QString::fromLatin1(MyVoiceMark::kObjectName));
        if (panel && panel->narrowBoardShown())
            return panel->narrowBoard()->myArea()->micIndicator();
        return nullptr;
    }

    // My mark as the window shows it: beside my name's top right, in the live colour exactly
    // when `live`.
    void checkMyMark(bool live, const QString& picture)
    {
        VoiceMicIndicator* mark = myMark();
        ElidedLabel* name = myName();
        QVERIFY2(mark, "no microphone mark on my name");
        QVERIFY(name);
        QVERIFY(mark->isVisible());
        QCOMPARE(mark->mark().active, live);
        const QRect markBox(mark->mapTo(m_page.get(), QPoint()), mark->size());
        const QRect nameBox(name->mapTo(m_page.get(), QPoint()), name->size());
        QVERIFY2(m_page->rect().contains(markBox), qPrintable(QStringLiteral("the mark is cut off")));
        QVERIFY(markBox.left() > nameBox.left());
        QVERIFY(markBox.right() <= nameBox.right() + 12);
        QVERIFY(std::abs(markBox.top() - (nameBox.top() - 4)) <= 4);
        const QImage shot = m_page->grab().toImage();
        const int green = pixelsNear(shot, markBox, voice_views::kGreenAccent);
        QVERIFY2(live ? green > 4 : green == 0, qPrintable(QStringLiteral("%1 green pixels").arg(green)));
        widgets_test::savePng(m_page.get(), QStringLiteral("page_voice"), picture);
    }

    bool online(Player* partner)
    {
        return QTest::qWaitFor(
            [&] { return voice().isOnline(partner->id()) && partner->voice->isOnline(me()); }, kReachMs);
    }

    // The page presses, `partner` accepts: the page is live, both are linked.
    void goLiveWith(Player* partner)
    {
        const int asked = partner->asked.size();
        QVERIFY(pressMic());
        QVERIFY(QTest::qWaitFor([&] { return !voice().muted(); }, kReachMs));
        QCOMPARE(partner->asked.size(), asked + 1);
        QVERIFY(online(partner));
        QVERIFY(QTest::qWaitFor([&] { return partner->voice->isTalking(me()); }, kReachMs));
    }

private slots:
    void initTestCase()
    {
        AssetFiles::setRootFolder(sourceAssetRoot());
        widgets_test::setLanguage(QStringLiteral("en"));
        m_room = std::make_unique<voicefx::Room>(&m_factory);
        QVERIFY(m_room->start());
    }
    void cleanup()
    {
        m_page.reset();
        m_partnerRooms.clear();
        m_name = QStringLiteral("Mia");
        m_room->clearPlayers();
        m_store.reset();
        QTest::qWait(20);
    }
    void cleanupTestCase() { m_room.reset(); }

    // My mark on the page's own table, narrow and wide: grey once voice has started, green as
    // soon as my press goes live (no room state comes with it), grey again on the next press,
    // and the same after a room state arrives in between.
    void myMarkFollowsMyMicrophone_data()
    {
        QTest::addColumn<QSize>("window");
        QTest::addColumn<bool>("wide");
        QTest::addColumn<QString>("name");
        QTest::newRow("narrow board, 600x1000") << QSize(600, 1000) << false << "Mia";
        QTest::newRow("narrow board, a name cut short")
            << QSize(600, 1000) << false << "Maximiliana Oberholzer";
        QTest::newRow("wide board, 1920x1080") << QSize(1920, 1080) << true << "Mia";
        QTest::newRow("wide board, a name on two lines")
            << QSize(1920, 1080) << true << "Maximiliana Oberholzer";
    }
    void myMarkFollowsMyMicrophone()
    {
        QFETCH(QSize, window);
        QFETCH(bool, wide);
        QFETCH(QString, name);
        m_name = name;
        QVERIFY(openPage(window));
        Player* hana = m_room->addPlayer(QStringLiteral("Hana"));
        QVERIFY(hana);
        QVERIFY(seat({hana}));
        QVERIFY(QTest::qWaitFor(
            [&] { return wide ? table()->wideBoardShown() : table()->narrowBoardShown(); }, kReachMs));
        QVERIFY(voice().initialized());
        const QString size =
            QStringLiteral("%1x%2_%3")
                .arg(window.width())
                .arg(window.height())
                .arg(name.size() > 10 ? QStringLiteral("long_name") : QStringLiteral("short_name"));
        IN_HELPER(checkMyMark(false, size + QStringLiteral("_muted")));

        IN_HELPER(goLiveWith(hana));
        IN_HELPER(checkMyMark(true, size + QStringLiteral("_live")));
        // A room state in between changes nothing of it.
        QVERIFY(seat({hana}));
        IN_HELPER(checkMyMark(true, size + QStringLiteral("_live_next_state")));

        QVERIFY(pressMic());
        QVERIFY(QTest::qWaitFor([&] { return voice().muted(); }, kReachMs));
        IN_HELPER(checkMyMark(false, size + QStringLiteral("_muted_again")));
    }

    // Whichever way the room goes, the voice chat ends with it: no connection left, the
    // microphone's capture let go, muted, no partner marked; back in a room, a press asks the
    // partner again (who answers the id the page now has) and the two are linked anew.
    void voiceEndsWithTheRoom_data()
    {
        QTest::addColumn<RoomEnd>("end");
        QTest::newRow("left by the player") << RoomEnd::LeftByThePlayer;
        QTest::newRow("put out by the server") << RoomEnd::PutOutByTheServer;
        QTest::newRow("the session lost its room") << RoomEnd::SessionLostTheRoom;
        QTest::newRow("straight into another room") << RoomEnd::AnotherRoom;
        QTest::newRow("back under a new id after a reconnection") << RoomEnd::NewPlayerId;
    }
    void voiceEndsWithTheRoom()
    {
        QFETCH(RoomEnd, end);
        QVERIFY(openPage(QSize(600, 1000)));
        Player* hana = m_room->addPlayer(QStringLiteral("Hana"));
        QVERIFY(hana);
        QVERIFY(seat({hana}));
        IN_HELPER(goLiveWith(hana));
        std::weak_ptr<LocalAudioStream> capture = VoiceControllerTestAccess::localStream(voice());
        QVERIFY(!capture.expired());
        const QString before = me();
        const int requests = m_room->signals_(voice::kVoiceRequest, before, hana->id()).size();

        switch (end) {
        case RoomEnd::LeftByThePlayer:
            m_page->client().leaveRoom();
            break;
        case RoomEnd::PutOutByTheServer:
            QVERIFY(m_room->peer.request(QStringLiteral("emit"),
                                         {{"name", "room:forced-leave"},
                                          {"args", QJsonArray{QJsonObject{{"message", "Kicked"}}}},
                                          {"id", before}}));
            break;
        case RoomEnd::SessionLostTheRoom:
            QVERIFY(
                m_room->peer.request(QStringLiteral("emit"), {{"name", "session:no-room"}, {"id", before}}));
            break;
        case RoomEnd::AnotherRoom:
            QVERIFY(seat({hana}, QStringLiteral("ROOM2")));
            break;
        case RoomEnd::NewPlayerId:
            QVERIFY(m_room->peer.request(QStringLiteral("drop"), {{"id", before}}));
            QVERIFY(QTest::qWaitFor([&] { return !me().isEmpty() && me() != before; }, kReachMs));
            // The session keeps its room through the reconnection.
            QVERIFY(m_page->client().room());
            break;
        }
        const bool roomKept = end == RoomEnd::AnotherRoom || end == RoomEnd::NewPlayerId;
        if (!roomKept)
            QVERIFY(QTest::qWaitFor([&] { return !m_page->client().room(); }, kReachMs));

        QVERIFY(!VoiceControllerTestAccess::connection(voice(), hana->id()));
        QVERIFY(!VoiceControllerTestAccess::localStream(voice()));
        // The capture itself is gone, not only forgotten: the system's microphone is free.
        QVERIFY(QTest::qWaitFor([&] { return capture.expired(); }, kReachMs));
        QVERIFY(voice().muted());
        QVERIFY(!voice().requestPending());
        QVERIFY(!voice().isOnline(hana->id()));
        QVERIFY(!voice().isTalking(hana->id()));
        QVERIFY(!voice().anyRemoteTalking());
        if (roomKept) {
            // The table on screen shows nobody linked, and me muted.
            OpponentView* her = table()->narrowBoard()->strip()->viewFor(hana->id());
            QVERIFY(her);
            QVERIFY(!her->micIndicator()->isVisible());
            QVERIFY(myMark()->isVisible());
            QVERIFY(!myMark()->mark().active);
        }

        // The partner's own page sees the same: the page's player left, switched rooms or has a
        // new id, and her voice chat with the old one ends.
        if (!roomKept)
            hana->voice->syncPeers({});
        if (end != RoomEnd::AnotherRoom)
            QVERIFY(seat({hana}));
        QVERIFY(!hana->voice->isOnline(before));

        // A press asks again, from the id the page has now.
        IN_HELPER(goLiveWith(hana));
        QCOMPARE(m_room->signals_(voice::kVoiceRequest, me(), hana->id()).size(),
                 (me() == before ? requests : 0) + 1);
        widgets_test::savePng(m_page.get(), QStringLiteral("page_voice"), QStringLiteral("live_again"));
    }
};

QTEST_MAIN(TestPageVoice)
#include "tst_page_voice.moc"
