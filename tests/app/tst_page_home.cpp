// The home screen inside the real main page: its room buttons clear an old error line before
// they connect, and the Google button shows the logo from the configured address (a local
// web server here), the letter G when none is configured.

#include "app/vendral_page.h"
#include "services/endpoints.h"
#include "services/game_speed.h"
#include "services/signed_in_user.h"
#include "services/vendral_client.h"
#include "services/web_storage_impl.h"
#include "support/settings_test_store.h"
#include "support/socketio_peer_process.h"
#include "support/widgets_test_support.h"
#include "widgets/home/home_button.h"
#include "widgets/home/home_controls_panel.h"
#include "widgets/home/home_screen.h"
#include "widgets/kit/modal_route_stack.h"
#include "widgets/kit/styled_text_field.h"

#include <QBuffer>
#include <QHttpServer>
#include <QHttpServerResponse>
#include <QImage>
#include <QLineEdit>
#include <QtTest>

#include <memory>

namespace {

class HomeRig {
public:
    bool start(bool signIn)
    {
        GameSpeed::resetForTesting();
        if (!peer.start() || !Endpoints::setServiceUrlOverride(peer.url()))
            return false;
        page = std::make_unique<VendralPage>();
        page->resize(1000, 760);
        page->show();
        if (!QTest::qWaitFor([&] { return !page->state().checkingSavedLogin; }, 3000))
            return false;
        if (!signIn)
            return true;
        page->state().user =
            std::make_shared<SignedInUser>(QStringLiteral("Google"), QStringLiteral("u-1"),
                                           QStringLiteral("Ana"), std::nullopt, std::nullopt);
        auto task =
            page->client().connect(QStringLiteral("en"), QStringLiteral("Ana"), QStringLiteral("u-1"));
        Q_UNUSED(task);
        return peer.waitFor(QStringLiteral("connection")).has_value() &&
               QTest::qWaitFor([&] { return page->client().myPlayerId().has_value(); }, 5000);
    }
    ~HomeRig()
    {
        if (page) {
            ModalRouteStack::of(page.get())->dismissAll();
            QTest::qWait(5);
            page.reset();
        }
        peer.stop();
        Endpoints::clearOverridesForTesting();
    }
    HomeScreen* home() const { return page->findChild<HomeScreen*>(); }
    bool received(const QString& name, int timeoutMs = 5000)
    {
        return peer
            .waitFor(QStringLiteral("event"), timeoutMs,
                     [name](const QJsonObject& r) { return r.value("name").toString() == name; })
            .has_value();
    }

    SettingsTestStore store;
    SocketIoPeerProcess peer{QStringLiteral(VENDRAL_PEER_DIR "/game_peer.js")};
    std::unique_ptr<VendralPage> page;
};

QByteArray logoPng()
{
    QImage image(48, 48, QImage::Format_ARGB32);
    image.fill(QColor(0xFF4285F4));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

} // namespace

class TestPageHome : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        // No logo from the network, also when the test runs outside the test command.
        qputenv("VENDRAL_GOOGLE_LOGO_URL", "");
        widgets_test::setLanguage(QStringLiteral("en"));
    }

    void roomButtonsClearTheOldLineFirst_data()
    {
        QTest::addColumn<bool>("create");
        QTest::addColumn<QString>("request");
        QTest::newRow("Create & Join Room") << true << QStringLiteral("room:create");
        QTest::newRow("Enter Room") << false << QStringLiteral("room:join");
    }
    void roomButtonsClearTheOldLineFirst()
    {
        QFETCH(bool, create);
        QFETCH(QString, request);
        HomeRig rig;
        QVERIFY(rig.start(true));
        HomeScreen* home = rig.home();
        QVERIFY(home);
        rig.page->client().setLocalError(QStringLiteral("Room not found."));
        QTRY_COMPARE(home->props().errorMessage, QStringLiteral("Room not found."));
        if (create) {
            home->controls()->createButton()->click();
        } else {
            home->setRoomCodeText(QStringLiteral(" ab12 "));
            home->controls()->enterRoomButton()->click();
        }
        // Cleared at the press, before the connection is awaited.
        QVERIFY(!rig.page->client().errorMessage().has_value());
        QVERIFY(rig.received(request));
        QTRY_COMPARE(home->props().errorMessage, QString());
    }

    void googleLogoFromTheConfiguredAddress_data()
    {
        QTest::addColumn<bool>("configured");
        QTest::newRow("configured: the logo") << true;
        QTest::newRow("none: the letter G") << false;
    }
    void googleLogoFromTheConfiguredAddress()
    {
        QFETCH(bool, configured);
        QHttpServer web;
        int asked = 0;
        const QByteArray png = logoPng();
        web.route(QStringLiteral("/logo.png"), [&asked, png] {
            ++asked;
            return QHttpServerResponse("image/png", png);
        });
        const quint16 port = web.listen(QHostAddress::LocalHost, 0);
        QVERIFY(port != 0);
        HomeRig rig;
        if (configured)
            WebStorage::setString(QStringLiteral("google_logo_url"),
                                  QStringLiteral("http://127.0.0.1:%1/logo.png").arg(port));
        QVERIFY(rig.start(false));
        HomeScreen* home = rig.home();
        QVERIFY(home);
        if (configured) {
            QTRY_VERIFY(home->controls()->googleLogoShown());
            QCOMPARE(asked, 1);
        } else {
            QTest::qWait(200);
            QVERIFY(!home->controls()->googleLogoShown());
            QCOMPARE(home->props().googleLogoUrl, QString());
            QCOMPARE(asked, 0);
        }
    }
};

QTEST_MAIN(TestPageHome)
#include "tst_page_home.moc"
