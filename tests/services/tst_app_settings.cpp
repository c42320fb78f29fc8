#include "services/session/endpoints.h"
#include "services/settings/app_settings.h"
#include "services/settings/web_storage_impl.h"
#include "support/settings_test_store.h"

#include <QFile>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>
#include <vendral/build_config.h>

class TestAppSettings : public QObject {
    Q_OBJECT

private:
    static void writeRaw(const QString& path, const QByteArray& bytes)
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
    }

private slots:
    void init()
    {
        AppSettings::resetForTesting();
        Endpoints::clearOverridesForTesting();
        qunsetenv("VENDRAL_SERVICE_URL");
        qunsetenv("VENDRAL_WEBSITE_URL");
        qunsetenv("VENDRAL_USER_AGENT");
    }

    void nothingStored()
    {
        SettingsTestStore store;
        QSignalSpy spy(&AppSettings::localeNotifier(), &LocaleNotifier::changed);
        AppSettings::load();
        QVERIFY(AppSettings::showActivationPopup());
        QVERIFY(!AppSettings::forcedLocaleLanguageCode());
        QVERIFY(!AppSettings::localeNotifier().value());
        QCOMPARE(spy.count(), 0); // none before, none after: no change
    }

    void load_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<bool>("popup");
        QTest::addColumn<QString>("forced"); // empty: none
        QTest::newRow("both stored") << QByteArray(R"({"show_activation_popup":false,"forced_locale":"ja"})")
                                     << false << QStringLiteral("ja");
        QTest::newRow("empty forced locale is none")
            << QByteArray(R"({"forced_locale":""})") << true << QString();
        QTest::newRow("popup not a truth value reads absent")
            << QByteArray(R"({"show_activation_popup":"false"})") << true << QString();
        QTest::newRow("popup as 0 reads absent")
            << QByteArray(R"({"show_activation_popup":0})") << true << QString();
        QTest::newRow("forced locale not a text")
            << QByteArray(R"({"forced_locale":1})") << true << QString();
        QTest::newRow("hand-edited French is kept")
            << QByteArray(R"({"forced_locale":"fr"})") << true << QStringLiteral("fr");
    }
    void load()
    {
        QFETCH(QByteArray, file);
        QFETCH(bool, popup);
        QFETCH(QString, forced);
        SettingsTestStore store;
        writeRaw(store.path(), file);
        store.reopen();
        QSignalSpy spy(&AppSettings::localeNotifier(), &LocaleNotifier::changed);
        AppSettings::load();
        QCOMPARE(AppSettings::showActivationPopup(), popup);
        const std::optional<QString> expected =
            forced.isEmpty() ? std::nullopt : std::optional<QString>(forced);
        QCOMPARE(AppSettings::forcedLocaleLanguageCode(), expected);
        QCOMPARE(AppSettings::localeNotifier().value(), expected);
        QCOMPARE(spy.count(), expected ? 1 : 0);
    }

    void setShowActivationPopupStores()
    {
        SettingsTestStore store;
        AppSettings::setShowActivationPopup(false);
        QVERIFY(!AppSettings::showActivationPopup());
        QCOMPARE(WebStorage::getBool(QStringLiteral("show_activation_popup")), std::optional<bool>(false));
        store.reopen();
        AppSettings::resetForTesting();
        AppSettings::load();
        QVERIFY(!AppSettings::showActivationPopup());
    }

    void forcedLocaleNotifiesOncePerChange()
    {
        SettingsTestStore store;
        AppSettings::load();
        QSignalSpy spy(&AppSettings::localeNotifier(), &LocaleNotifier::changed);

        // The notifier is told only after the value is stored.
        std::optional<QString> storedWhenNotified;
        QObject context;
        QObject::connect(&AppSettings::localeNotifier(), &LocaleNotifier::changed, &context, [&] {
            storedWhenNotified = WebStorage::getString(QStringLiteral("forced_locale"));
        });

        AppSettings::setForcedLocaleLanguageCode(QStringLiteral("ja"));
        QCOMPARE(spy.count(), 1);
        QCOMPARE(AppSettings::forcedLocaleLanguageCode(), std::optional<QString>(QStringLiteral("ja")));
        QCOMPARE(AppSettings::localeNotifier().value(), std::optional<QString>(QStringLiteral("ja")));
        QCOMPARE(storedWhenNotified, std::optional<QString>(QStringLiteral("ja")));

        AppSettings::setForcedLocaleLanguageCode(QStringLiteral("ja"));
        QCOMPARE(spy.count(), 1); // same value: no change, no notification

        AppSettings::setForcedLocaleLanguageCode(QStringLiteral("en"));
        QCOMPARE(spy.count(), 2);

        AppSettings::setForcedLocaleLanguageCode(std::nullopt);
        QCOMPARE(spy.count(), 3);
        QVERIFY(!AppSettings::forcedLocaleLanguageCode());
        QVERIFY(!AppSettings::localeNotifier().value());
    }

    void noneRemovesTheKey_data()
    {
        QTest::addColumn<std::optional<QString>>("none");
        QTest::newRow("none") << std::optional<QString>();
        QTest::newRow("empty text") << std::optional<QString>(QString());
    }
    void noneRemovesTheKey()
    {
        QFETCH(std::optional<QString>, none);
        SettingsTestStore store;
        AppSettings::setForcedLocaleLanguageCode(QStringLiteral("zh"));
        AppSettings::setForcedLocaleLanguageCode(none);
        QVERIFY(!AppSettings::forcedLocaleLanguageCode());
        store.reopen();
        QVERIFY(!WebStorage::getString(QStringLiteral("forced_locale")));
        QFile file(store.path());
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY(!file.readAll().contains("forced_locale"));
    }

    void failedWriteStillHoldsForThisRun()
    {
        SettingsTestStore store;
        const QString blocker = store.folder() + QStringLiteral("/blocked");
        writeRaw(blocker, QByteArray("x"));
        WebStorage::setFilePathForTesting(blocker + QStringLiteral("/settings.json"));
        QSignalSpy spy(&AppSettings::localeNotifier(), &LocaleNotifier::changed);
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^WebStorage: cannot")));
        AppSettings::setForcedLocaleLanguageCode(QStringLiteral("ko"));
        QCOMPARE(AppSettings::forcedLocaleLanguageCode(), std::optional<QString>(QStringLiteral("ko")));
        QCOMPARE(spy.count(), 1);
        QVERIFY(!WebStorage::getString(QStringLiteral("forced_locale")));
    }

    // Where the client talks to: command line, then settings, then environment, then build.
    void endpointsOrderOfSources()
    {
        SettingsTestStore store;
        QCOMPARE(Endpoints::serviceUrl(), QUrl(QString::fromUtf8(vendral::build::kDefaultServiceUrl)));
        QCOMPARE(Endpoints::websiteUrl(), QUrl(QString::fromUtf8(vendral::build::kDefaultWebsiteUrl)));

        qputenv("VENDRAL_SERVICE_URL", "http://127.0.0.1:4000");
        QCOMPARE(Endpoints::serviceUrl(), QUrl(QStringLiteral("http://127.0.0.1:4000")));

        WebStorage::setString(QStringLiteral("service_url"), QStringLiteral("https://settings.example"));
        QCOMPARE(Endpoints::serviceUrl(), QUrl(QStringLiteral("https://settings.example")));

        QTest::ignoreMessage(QtDebugMsg, "Endpoints: using http://127.0.0.1:5000 as the web service");
        QVERIFY(Endpoints::setServiceUrlOverride(QStringLiteral("http://127.0.0.1:5000")));
        QCOMPARE(Endpoints::serviceUrl(), QUrl(QStringLiteral("http://127.0.0.1:5000")));

        QVERIFY(Endpoints::setServiceUrlOverride(QString()));
        QCOMPARE(Endpoints::serviceUrl(), QUrl(QStringLiteral("https://settings.example")));
    }

    void endpointsPassOverUnusableAddresses_data()
    {
        QTest::addColumn<QString>("address");
        QTest::newRow("a file") << QStringLiteral("file:///etc/passwd");
        QTest::newRow("a script") << QStringLiteral("javascript:alert(1)");
        QTest::newRow("no host") << QStringLiteral("https://");
        QTest::newRow("no scheme, and no port") << QStringLiteral("localhost:port");
    }
    void endpointsPassOverUnusableAddresses()
    {
        QFETCH(QString, address);
        SettingsTestStore store;
        WebStorage::setString(QStringLiteral("service_url"), address);
        QTest::ignoreMessage(QtWarningMsg,
                             "Endpoints: the setting service_url is not an http(s) address; ignored");
        QCOMPARE(Endpoints::serviceUrl(), QUrl(QString::fromUtf8(vendral::build::kDefaultServiceUrl)));
        QTest::ignoreMessage(QtWarningMsg,
                             "Endpoints: the web service address given is not an http(s) address; ignored");
        QVERIFY(!Endpoints::setServiceUrlOverride(address));
    }

    void endpointsNeverLogCredentials()
    {
        SettingsTestStore store;
        const QUrl secret(QStringLiteral("https://user:hunter2@api.example/base"));
        QCOMPARE(Endpoints::forLog(secret), QStringLiteral("https://api.example/base"));
        // A query may carry the player's identity.
        QCOMPARE(Endpoints::forLog(
                     QUrl(QStringLiteral("https://u:p@api.example/socket.io/?userId=u-1&email=a%40b"))),
                 QStringLiteral("https://api.example/socket.io/"));
        QTest::ignoreMessage(QtDebugMsg, "Endpoints: using https://api.example as the web service");
        QVERIFY(Endpoints::setServiceUrlOverride(QStringLiteral("https://user:hunter2@api.example")));
    }

    void endpointsJoinPaths()
    {
        QCOMPARE(Endpoints::join(QUrl(QStringLiteral("https://h.example")), QStringLiteral("/version")),
                 QUrl(QStringLiteral("https://h.example/version")));
        QCOMPARE(
            Endpoints::join(QUrl(QStringLiteral("https://h.example/api/?x=1")), QStringLiteral("/version")),
            QUrl(QStringLiteral("https://h.example/api/version")));
        QCOMPARE(Endpoints::join(QUrl(QStringLiteral("http://127.0.0.1:9/a")),
                                 QStringLiteral("auth/google/start")),
                 QUrl(QStringLiteral("http://127.0.0.1:9/a/auth/google/start")));
    }

    void endpointsUserAgentAndStun()
    {
        SettingsTestStore store;
        QCOMPARE(Endpoints::userAgent(),
                 QStringLiteral("Vendral/") + QString::fromUtf8(vendral::build::kAppVersion));
        qputenv("VENDRAL_USER_AGENT", "Dev/1");
        QCOMPARE(Endpoints::userAgent(), QStringLiteral("Dev/1"));
        WebStorage::setString(QStringLiteral("user_agent"), QStringLiteral("Set/2\r\nX-Evil: 1"));
        QVERIFY(!Endpoints::userAgent().contains(QLatin1Char('\n')));

        QCOMPARE(Endpoints::stunServers(), QString::fromUtf8(vendral::build::kDefaultStunServers)
                                               .split(QLatin1Char(' '), Qt::SkipEmptyParts));
        WebStorage::setString(QStringLiteral("stun_servers"), QStringLiteral(" stun:a:1  stun:b:2 "));
        QCOMPARE(Endpoints::stunServers(),
                 (QStringList{QStringLiteral("stun:a:1"), QStringLiteral("stun:b:2")}));
    }
};

QTEST_GUILESS_MAIN(TestAppSettings)
#include "tst_app_settings.moc"
