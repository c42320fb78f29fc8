// The home screen inside the real main page: its room buttons clear an old error line before
// they connect, the new room's choices are the page's and go out with the request, and the
// Google button shows the logo from the configured address (a local web server here), the
// letter G when none is configured.

#include "services/session/vendral_client.h"
#include "services/settings/web_storage_impl.h"
#include "support/page_rig.h"
#include "support/widgets_test_support.h"
#include "widgets/home/home_button.h"
#include "widgets/home/home_choice_rows.h"
#include "widgets/home/home_controls_panel.h"
#include "widgets/home/home_screen.h"
#include "widgets/kit/styled_text_field.h"

#include <QBuffer>
#include <QHttpServer>
#include <QHttpServerResponse>
#include <QImage>
#include <QLineEdit>
#include <QtTest>

namespace {

// The page signed in and connected, or signed out with no session.
class HomeRig : public page_test::PageRig {
public:
    using page_test::PageRig::start;
    bool start(bool signIn) { return start({.signedIn = signIn, .connect = signIn}); }
    HomeScreen* home() const { return page->findChild<HomeScreen*>(); }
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
        PAGE_TRY_COMPARE(home->props().errorMessage, QStringLiteral("Room not found."));
        if (create) {
            home->controls()->createButton()->click();
        } else {
            home->setRoomCodeText(QStringLiteral(" ab12 "));
            home->controls()->enterRoomButton()->click();
        }
        // Cleared at the press, before the connection is awaited.
        QVERIFY(!rig.page->client().errorMessage().has_value());
        QVERIFY(rig.request(request));
        PAGE_TRY_COMPARE(home->props().errorMessage, QString());
    }

    // The public switch and the seats drop-down only ask; the page's choice is what the
    // screen shows and what Create & Join Room sends.
    void newRoomChoicesReachTheRequest()
    {
        HomeRig rig;
        QVERIFY(rig.start(true));
        HomeScreen* home = rig.home();
        QVERIFY(home);
        QCOMPARE(home->props().makePublic, true);
        QCOMPARE(home->props().maxPlayers, 5);
        home->controls()->publicSwitch()->click();
        SeatsDropDown* seats = home->controls()->seatsDropDown();
        const int three = seats->findData(3);
        QVERIFY(three >= 0);
        emit seats->activated(three);
        QCOMPARE(home->props().makePublic, false);
        QCOMPARE(home->props().maxPlayers, 3);
        QVERIFY(!home->controls()->publicSwitch()->isChecked());
        QCOMPARE(seats->selectedSeats(), 3);
        home->controls()->createButton()->click();
        const auto sent = rig.request(QStringLiteral("room:create"));
        QVERIFY(sent);
        QCOMPARE(sent->value("isPublic").toBool(true), false);
        QCOMPARE(sent->value("maxPlayers").toInt(), 3);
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
            PAGE_TRY_VERIFY(home->controls()->googleLogoShown());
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
