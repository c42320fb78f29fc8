// The account paths of the real main page over the scripted game server: a browser sign-in
// that fails (the texts the home screen shows, and a new attempt after it), a saved sign-in
// that cannot be restored, and an account deletion that has to connect first.

#include "app/page/page_session.h"
#include "app/page/page_social.h"
#include "l10n/app_localizations.h"
#include "platform/browser.h"
#include "services/account/auth_service.h"
#include "services/settings/web_storage_impl.h"
#include "support/page_rig.h"
#include "support/widgets_test_support.h"
#include "widgets/home/home_button.h"
#include "widgets/home/home_controls_panel.h"
#include "widgets/social/confirm_dialog.h"
#include "widgets/social/settings_action_tile.h"
#include "widgets/social/settings_menu.h"

#include <QLabel>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPushButton>
#include <QUrlQuery>
#include <QtTest>

namespace {

// The system browser and the maker's web service at once, as the test plays them: the
// sign-in address is followed straight back to the application's loopback listener with the
// answer the test chose, through a real request to that listener.
class AnsweringBrowser final : public Browser {
public:
    // Whether the browser opens at all.
    bool opens = true;
    // The query the web service sends back (the sign-in's state is added to it).
    QString answer;
    int opened = 0;

    bool open(const QUrl& url) override
    {
        ++opened;
        if (!opens)
            return false;
        const QUrlQuery start(url);
        QUrl back(
            QStringLiteral("http://127.0.0.1:%1/callback").arg(start.queryItemValue(QStringLiteral("port"))));
        QUrlQuery query(answer);
        query.addQueryItem(QStringLiteral("state"),
                           start.queryItemValue(QStringLiteral("state"), QUrl::FullyDecoded));
        back.setQuery(query);
        QNetworkReply* reply = m_network.get(QNetworkRequest(back));
        QObject::connect(reply, &QNetworkReply::finished, reply, &QObject::deleteLater);
        return true;
    }

private:
    QNetworkAccessManager m_network;
};

QString base64Url(const QByteArray& bytes)
{
    return QString::fromLatin1(
        bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

QString accountAnswer()
{
    return QStringLiteral("data=") +
           base64Url(R"({"id":"g-7","name":"Mina Park","email":"mina@example.org"})");
}

QString errorLine(VendralPage& page)
{
    return page.client().errorMessage().value_or(QString());
}

// The browser installed for one test, and the system's back after it.
struct BrowserInstalled {
    explicit BrowserInstalled(Browser* browser) { Browser::setInstance(browser); }
    ~BrowserInstalled() { Browser::setInstance(nullptr); }
};

} // namespace

class TestPageAccount : public QObject {
    Q_OBJECT
private slots:
    void init() { widgets_test::setLanguage(QStringLiteral("en")); }

    // What the web service answers and what the home screen then says. A failure the sign-in
    // names itself shows as it is; any other shows after "Login failed".
    void failedSignInShowsItsText_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<bool>("opens");
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QString>("shown");
        QTest::newRow("data that is not base64url")
            << "en" << true << "data=not*base64"
            << "Login failed: the Google sign-in data is not base64url text";
        QTest::newRow("data that is not UTF-8") << "en" << true << "data=" + base64Url("\xff\xfe{}")
                                                << "Login failed: the Google sign-in data is not UTF-8 text";
        QTest::newRow("data that is not an object")
            << "en" << true << "data=" + base64Url("[1,2]")
            << "Login failed: the Google sign-in data is not a JSON object";
        QTest::newRow("Korean") << "ko" << true << "data=not*base64"
                                << QString::fromUtf8(
                                       "로그인 실패: the Google sign-in data is not base64url text");
        QTest::newRow("Japanese") << "ja" << true << "data=not*base64"
                                  << QString::fromUtf8(
                                         "ログイン失敗: the Google sign-in data is not base64url text");
        QTest::newRow("Chinese") << "zh" << true << "data=not*base64"
                                 << QString::fromUtf8(
                                        "登录失败: the Google sign-in data is not base64url text");
        QTest::newRow("the service reports an error")
            << "en" << true << "error=access_denied"
            << QString::fromUtf8("Google 로그인 실패: access_denied");
        QTest::newRow("the service sends no data")
            << "en" << true << "other=1" << QString::fromUtf8("Google 로그인 실패");
        QTest::newRow("the browser does not open")
            << "en" << false << QString() << QString::fromUtf8("브라우저를 열 수 없습니다");
    }
    void failedSignInShowsItsText()
    {
        QFETCH(QString, language);
        QFETCH(bool, opens);
        QFETCH(QString, answer);
        QFETCH(QString, shown);
        widgets_test::setLanguage(language);
        AnsweringBrowser browser;
        browser.opens = opens;
        browser.answer = answer;
        BrowserInstalled installed(&browser);
        page_test::PageRig rig;
        QVERIFY(rig.start({.signedIn = false, .connect = false}));
        VendralPage& page = *rig.page;
        auto* controls = rig.waitForChild<HomeControlsPanel>();
        QVERIFY(controls);

        QTest::mouseClick(controls->googleButton(), Qt::LeftButton);
        PAGE_TRY_COMPARE(errorLine(page), shown);
        QCOMPARE(browser.opened, 1);
        // Signed out, nothing saved, and the home screen shows the line with its buttons back.
        QVERIFY(!page.session().user());
        QVERIFY(!page.session().signingIn());
        QVERIFY(!page.authService().restoreSavedUser());
        PAGE_TRY_COMPARE(controls->errorLabel()->text(), shown);
        QVERIFY(controls->errorLabel()->isVisible());
        QVERIFY(controls->googleButton()->isEnabled());

        // A new attempt starts, clears the line and connects as the user.
        browser.opens = true;
        browser.answer = accountAnswer();
        QTest::mouseClick(controls->googleButton(), Qt::LeftButton);
        PAGE_TRY_VERIFY(page.session().user() != nullptr);
        QCOMPARE(page.session().user()->id(), QStringLiteral("g-7"));
        QCOMPARE(errorLine(page), QString());
        const auto connection = rig.peer.waitFor(QStringLiteral("connection"), page_test::kSlowMachineMs);
        QVERIFY(connection);
        QCOMPARE(connection->value("query").toObject().value("userId").toString(), QStringLiteral("g-7"));
    }

    // A saved sign-in that cannot be read is forgotten: the page starts signed out and
    // usable, and says nothing about it.
    void unreadableSavedSignInIsForgotten_data()
    {
        QTest::addColumn<QString>("saved");
        QTest::newRow("not JSON") << "{\"provider\":\"Google\",";
        QTest::newRow("a wrong type") << R"({"provider":"Google","id":5,"playerName":"Ana"})";
        QTest::newRow("a game with a bad time")
            << R"({"provider":"Google","id":"u-1","playerName":"Ana","history":[{"timestamp":"yesterday"}]})";
    }
    void unreadableSavedSignInIsForgotten()
    {
        QFETCH(QString, saved);
        page_test::PageRig rig;
        WebStorage::setString(QStringLiteral("saved_signed_in_user"), saved);
        QVERIFY(rig.start({.signedIn = false, .connect = false}));
        VendralPage& page = *rig.page;
        QVERIFY(!page.session().user());
        QVERIFY(!page.session().checkingSavedLogin());
        QVERIFY(!WebStorage::getString(QStringLiteral("saved_signed_in_user")));
        QCOMPARE(errorLine(page), QString());
        auto* controls = rig.waitForChild<HomeControlsPanel>();
        QVERIFY(controls);
        QVERIFY(controls->googleButton()->isEnabled());
        QTest::qWait(100);
        QVERIFY(!rig.sawRequest(QStringLiteral("player:get-info")));
    }

    // A restore that fails on the way names the failure after its own text, without the
    // file paths a lower layer put in, ends the check and still runs the waiting invitation.
    void failedRestoreShowsItsText_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("failure");
        QTest::addColumn<QString>("shown");
        QTest::newRow("English") << "en"
                                 << "rooms list unreachable"
                                 << "Failed to load saved login information: rooms list unreachable";
        QTest::newRow("a path in the failure")
            << "en"
            << "cannot read /home/ana/.config/vendral/rooms.json"
            << QString::fromUtf8("Failed to load saved login information: cannot read …");
        QTest::newRow("an empty failure")
            << "en" << QString() << "Failed to load saved login information: unknown error";
        QTest::newRow("Korean") << "ko"
                                << "rooms list unreachable"
                                << QString::fromUtf8(
                                       "저장된 로그인 정보를 불러오지 못했습니다: rooms list unreachable");
        QTest::newRow("Chinese") << "zh"
                                 << "rooms list unreachable"
                                 << QString::fromUtf8("无法加载保存的登录信息：rooms list unreachable");
    }
    void failedRestoreShowsItsText()
    {
        QFETCH(QString, language);
        QFETCH(QString, failure);
        QFETCH(QString, shown);
        widgets_test::setLanguage(language);
        SettingsTestStore store;
        AuthService::saveUser(SignedInUser(QStringLiteral("Google"), QStringLiteral("u-1"),
                                           QStringLiteral("Ana"), std::nullopt, std::nullopt));
        VendralClient client;
        AuthService auth;
        int invitesJoined = 0;
        PageSessionHooks hooks;
        hooks.rebuild = [] {};
        hooks.refreshPublicRooms = [failure] { throw std::runtime_error(failure.toStdString()); };
        hooks.joinPendingInvite = [&invitesJoined]() -> QCoro::Task<> {
            ++invitesJoined;
            co_return;
        };
        PageSession session(&client, &auth, hooks);
        session.release(); // the connect step stays out of this
        QCoro::waitFor(session.restoreSavedSignIn());
        QCOMPARE(client.errorMessage().value_or(QString()), shown);
        QVERIFY(!session.checkingSavedLogin());
        QCOMPARE(invitesJoined, 1);
    }

    // With no connection when the user says yes, the deletion connects as the user first and
    // the request follows on that connection; the server's answer ends the sign-in.
    void deletionConnectsFirst()
    {
        page_test::PageRig rig({.signedIn = true, .connect = false, .instantTransitions = true});
        QVERIFY(rig.ok);
        VendralPage& page = *rig.page;
        AuthService::saveUser(*page.session().user());
        QVERIFY(!page.client().myPlayerId());
        page.social().showSettings();
        auto* menu = rig.waitForChild<SettingsMenu>();
        QVERIFY(menu);
        QTest::mouseClick(menu->tile(SettingsMenuAction::DeleteAccount), Qt::LeftButton);
        auto* dialog = rig.waitForChild<ConfirmDialog>();
        QVERIFY(dialog);
        QTest::mouseClick(dialog->confirmButton(), Qt::LeftButton);

        const auto connection = rig.peer.waitFor(QStringLiteral("connection"), page_test::kSlowMachineMs);
        QVERIFY(connection);
        QCOMPARE(connection->value("query").toObject().value("userId").toString(), QStringLiteral("u-1"));
        QVERIFY(rig.request(QStringLiteral("account:delete")));
        QVERIFY(page.client().myPlayerId());
        // Until the server answers the user stays signed in.
        QVERIFY(page.session().user());

        rig.emitEvent(QStringLiteral("account:deleted"), QJsonValue());
        PAGE_TRY_COMPARE(rig.noticeMessage(), QStringLiteral("Your account has been deleted."));
        PAGE_TRY_VERIFY(!page.session().user());
        QVERIFY(!page.authService().restoreSavedUser());
        PAGE_TRY_VERIFY(!page.client().myPlayerId());
    }

    // When that connect fails the request has nowhere to go: the user stays signed in and the
    // connect step's line is what shows.
    void deletionWithoutAServerKeepsTheUser()
    {
        page_test::PageRig rig({.signedIn = true, .connect = false, .instantTransitions = true});
        QVERIFY(rig.ok);
        VendralPage& page = *rig.page;
        rig.peer.stop();
        page.social().showSettings();
        auto* menu = rig.waitForChild<SettingsMenu>();
        QVERIFY(menu);
        QTest::mouseClick(menu->tile(SettingsMenuAction::DeleteAccount), Qt::LeftButton);
        auto* dialog = rig.waitForChild<ConfirmDialog>();
        QVERIFY(dialog);
        QTest::mouseClick(dialog->confirmButton(), Qt::LeftButton);
        PAGE_TRY_VERIFY(errorLine(page).startsWith(QStringLiteral("Connection error")));
        QVERIFY(!page.client().myPlayerId());
        QVERIFY(page.session().user());
        QCOMPARE(rig.depth(), 0);
    }
};

QTEST_MAIN(TestPageAccount)
#include "tst_page_account.moc"
