#include "models/server_text.h"
#include "models/social_text.h"
#include "platform/clock.h"
#include "services/account/auth_service.h"
#include "services/account/google_account_client.h"
#include "services/session/endpoints.h"
#include "services/session/server_player_info.h"
#include "services/settings/web_storage_impl.h"
#include "support/scripted_google_client.h"
#include "support/settings_fake_browser.h"
#include "support/settings_test_store.h"

#include <QHttpServer>
#include <QHttpServerResponse>
#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>
#include <QUrlQuery>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

QString text8(const char* utf8)
{
    return QString::fromUtf8(utf8);
}

struct Outcome {
    bool done = false;
    SignedInUserPtr user;
    QString authError;  // AuthException
    QString otherError; // anything else
};

QCoro::Task<> collect(QCoro::Task<SignedInUserPtr> task, Outcome* out)
{
    try {
        out->user = co_await std::move(task);
    } catch (const AuthException& e) {
        out->authError = e.message();
    } catch (const std::exception& e) {
        out->otherError = QString::fromUtf8(e.what());
    }
    out->done = true;
}

QString base64Url(const QByteArray& bytes, bool keepPadding = false)
{
    QByteArray encoded =
        bytes.toBase64(QByteArray::Base64UrlEncoding |
                       (keepPadding ? QByteArray::KeepTrailingEquals : QByteArray::OmitTrailingEquals));
    return QString::fromLatin1(encoded);
}

QString jwt(const QJsonObject& claims)
{
    return base64Url("{\"alg\":\"RS256\"}") + QLatin1Char('.') +
           base64Url(QJsonDocument(claims).toJson(QJsonDocument::Compact)) + QStringLiteral(".c2ln");
}

// A Google account client whose answers the test sets.
struct Fetched {
    int status = 0;
    QByteArray body;
    QByteArray contentType;
    QNetworkReply::NetworkError error = QNetworkReply::NoError;
};

} // namespace

// The maker's web service for these tests: "/auth/google/start" sends the browser on to
// the loopback listener with whatever the test put in `googleAnswer`, and the state it
// was given (unless the test says otherwise: none, or `replaceState` in its place).
class FakeWebService {
public:
    QUrlQuery googleAnswer;
    bool echoState = true;
    std::optional<QString> replaceState;
    QList<QUrlQuery> startQueries;

    FakeWebService()
    {
        m_server.route(QStringLiteral("/auth/google/start"), [this](const QHttpServerRequest& request) {
            const QUrlQuery query = request.query();
            startQueries.append(query);
            QUrlQuery forward = googleAnswer;
            if (echoState)
                forward.addQueryItem(QStringLiteral("state"),
                                     replaceState.value_or(query.queryItemValue(QStringLiteral("state"))));
            QUrl target(
                QStringLiteral("http://127.0.0.1:%1/done").arg(query.queryItemValue(QStringLiteral("port"))));
            target.setQuery(forward);
            QHttpServerResponse response(QHttpServerResponse::StatusCode::Found);
            response.setHeader("Location", target.toEncoded());
            return response;
        });
        m_port = m_server.listen(QHostAddress::LocalHost, 0);
    }
    quint16 port() const { return m_port; }
    QString url() const { return QStringLiteral("http://127.0.0.1:%1").arg(m_port); }

private:
    QHttpServer m_server;
    quint16 m_port = 0;
};

class TestAuthService : public QObject {
    Q_OBJECT

private:
    QNetworkAccessManager m_network;
    std::unique_ptr<SettingsTestStore> m_store;
    std::unique_ptr<FakeWebService> m_web;
    SettingsFakeBrowser m_browser;
    std::unique_ptr<ManualClock> m_clock;
    std::unique_ptr<AuthService> m_auth;
    QList<Fetched> m_browserPages; // what the "browser" was shown

    // Plays the browser: fetches the address, following the web service's redirect.
    Fetched fetch(const QUrl& url)
    {
        QNetworkRequest request(url);
        request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                             QNetworkRequest::NoLessSafeRedirectPolicy);
        QNetworkReply* reply = m_network.get(request);
        Fetched out;
        if (!QTest::qWaitFor([reply] { return reply->isFinished(); }, 5000))
            reply->abort();
        out.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        out.body = reply->readAll();
        out.contentType = reply->header(QNetworkRequest::ContentTypeHeader).toByteArray();
        out.error = reply->error();
        reply->deleteLater();
        return out;
    }

    void browserFollowsLater()
    {
        m_browser.onOpen = [this](const QUrl& url) {
            QTimer::singleShot(0, this, [this, url] { m_browserPages.append(fetch(url)); });
        };
    }

    Outcome* start(QCoro::Task<SignedInUserPtr> task)
    {
        auto* out = new Outcome;
        m_outcomes.emplace_back(out);
        collect(std::move(task), out);
        return out;
    }
    std::vector<std::unique_ptr<Outcome>> m_outcomes;

    static void saveRaw(const QString& text)
    {
        WebStorage::setString(QStringLiteral("saved_signed_in_user"), text);
    }

    static QUrlQuery googleData(const QJsonObject& payload)
    {
        QUrlQuery query;
        query.addQueryItem(QStringLiteral("data"),
                           base64Url(QJsonDocument(payload).toJson(QJsonDocument::Compact)));
        return query;
    }

    static QUrl listenerUrl(const QUrl& opened, const QUrlQuery& query)
    {
        QUrl url(QStringLiteral("http://127.0.0.1:%1/callback")
                     .arg(QUrlQuery(opened).queryItemValue(QStringLiteral("port"))));
        url.setQuery(query);
        return url;
    }

private slots:
    void init()
    {
        m_store = std::make_unique<SettingsTestStore>();
        m_web = std::make_unique<FakeWebService>();
        QVERIFY(m_web->port() != 0);
        Endpoints::clearOverridesForTesting();
        QVERIFY(Endpoints::setServiceUrlOverride(m_web->url()));
        m_browser = SettingsFakeBrowser();
        m_browserPages.clear();
        m_clock = std::make_unique<ManualClock>();
        m_auth = std::make_unique<AuthService>(&m_browser, m_clock.get());
    }
    void cleanup()
    {
        m_auth.reset();
        m_outcomes.clear();
        m_web.reset();
        m_store.reset();
    }

    // ---- pure helpers ----------------------------------------------------------------

    void bestName_data()
    {
        QTest::addColumn<QVariant>("name");  // invalid: none
        QTest::addColumn<QVariant>("email"); // invalid: none
        QTest::addColumn<QString>("expected");
        const QVariant none;
        QTest::newRow("name") << QVariant(QStringLiteral("  Kim  ")) << QVariant(QStringLiteral("a@b.c"))
                              << QStringLiteral("Kim");
        QTest::newRow("blank name, padded e-mail")
            << QVariant(QStringLiteral("   ")) << QVariant(QStringLiteral("  mina@example.org "))
            << QStringLiteral("mina");
        QTest::newRow("e-mail starting with @")
            << none << QVariant(QStringLiteral("@example.org")) << QStringLiteral("@example.org");
        QTest::newRow("e-mail without @")
            << none << QVariant(QStringLiteral("plainname")) << QStringLiteral("plainname");
        QTest::newRow("two at signs") << none << QVariant(QStringLiteral("a@b@c")) << QStringLiteral("a");
        QTest::newRow("neither") << none << none << QStringLiteral("Anonymous");
        QTest::newRow("empty both") << QVariant(QString()) << QVariant(QStringLiteral("  "))
                                    << QStringLiteral("Anonymous");
    }
    void bestName()
    {
        QFETCH(QVariant, name);
        QFETCH(QVariant, email);
        const auto opt = [](const QVariant& v) {
            return v.isValid() ? std::optional<QString>(v.toString()) : std::nullopt;
        };
        QTEST(AuthService::bestName(opt(name), opt(email)), "expected");
    }

    void parseJwtPayload_data()
    {
        QTest::addColumn<QString>("token");
        QTest::addColumn<QString>("sub");
        const QString payload = base64Url("{\"sub\":\"001.abc\",\"email\":\"x@y.z\"}");
        QTest::newRow("three parts") << QStringLiteral("h.") + payload + QStringLiteral(".s")
                                     << QStringLiteral("001.abc");
        QTest::newRow("padding kept")
            << QStringLiteral("h.") + base64Url("{\"sub\":\"p\"}", true) + QStringLiteral(".s")
            << QStringLiteral("p");
        QTest::newRow("two parts") << QStringLiteral("h.") + payload << QString();
        QTest::newRow("four parts") << QStringLiteral("h.") + payload + QStringLiteral(".s.t") << QString();
        QTest::newRow("not base64url") << QStringLiteral("h.@@@.s") << QString();
        QTest::newRow("not JSON") << QStringLiteral("h.") + base64Url("nope") + QStringLiteral(".s")
                                  << QString();
        QTest::newRow("a list") << QStringLiteral("h.") + base64Url("[1]") + QStringLiteral(".s")
                                << QString();
        QTest::newRow("not UTF-8") << QStringLiteral("h.") + base64Url("{\"sub\":\"\xff\"}") +
                                          QStringLiteral(".s")
                                   << QString();
    }
    void parseJwtPayload()
    {
        QFETCH(QString, token);
        QTEST(AuthService::parseJwtPayload(token).value(QStringLiteral("sub")).toString(), "sub");
    }

    void randomHexIsFreshLowerHex()
    {
        const QString a = AuthService::randomHex();
        const QString b = AuthService::randomHex();
        QVERIFY(QRegularExpression(QStringLiteral("^[0-9a-f]{32}$")).match(a).hasMatch());
        QVERIFY(a != b);
    }

    void appleAuthorizeAddress()
    {
        WebStorage::setString(QStringLiteral("website_url"), QStringLiteral("https://game.example"));
        const QUrl url =
            AuthService::appleAuthorizeUrl(QStringLiteral("4242:") + QString(32, QLatin1Char('a')));
        QCOMPARE(url.scheme(), QStringLiteral("https"));
        QCOMPARE(url.path(), QStringLiteral("/auth/authorize"));
        const QString query = url.query(QUrl::FullyEncoded);
        QVERIFY2(query.contains(QStringLiteral("response_type=code+id_token")), qPrintable(query));
        QVERIFY(query.contains(QStringLiteral("scope=email+name")));
        const QStringList keys = [&] {
            QStringList out;
            for (const QString& pair : query.split(QLatin1Char('&')))
                out.append(pair.section(QLatin1Char('='), 0, 0));
            return out;
        }();
        QCOMPARE(keys, (QStringList{QStringLiteral("client_id"), QStringLiteral("redirect_uri"),
                                    QStringLiteral("response_type"), QStringLiteral("scope"),
                                    QStringLiteral("response_mode"), QStringLiteral("state")}));
        const QUrlQuery parsed(url);
        QCOMPARE(parsed.queryItemValue(QStringLiteral("redirect_uri"), QUrl::FullyDecoded),
                 QStringLiteral("https://game.example/callback/apple"));
        QCOMPARE(parsed.queryItemValue(QStringLiteral("response_mode")), QStringLiteral("form_post"));
        QCOMPARE(parsed.queryItemValue(QStringLiteral("state"), QUrl::FullyDecoded),
                 QStringLiteral("4242:") + QString(32, QLatin1Char('a')));
    }

    // ---- the saved user --------------------------------------------------------------

    void savedUserReading_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("restored");
        QTest::addColumn<bool>("keptStored");
        QTest::newRow("complete") << text8("{\"provider\":\"Google\",\"id\":\"g1\",\"playerName\":\"Kim\","
                                           "\"email\":null,\"photoUrl\":\"https://p/x.png\","
                                           "\"history\":[{\"opponentName\":\"Lee\",\"scoreDifference\":3.9,"
                                           "\"timestamp\":\"2026-01-02T03:04:05.678\"}]}")
                                  << true << true;
        QTest::newRow("timestamp with microseconds")
            << text8("{\"provider\":\"Google\",\"id\":\"g\",\"history\":[{\"timestamp\":\"2026-01-02T03:04:"
                     "05.678901\"}]}")
            << true << true;
        QTest::newRow("timestamp without fraction")
            << text8("{\"provider\":\"Google\",\"id\":\"g\",\"history\":[{\"timestamp\":\"2026-01-02T03:04:"
                     "05\"}]}")
            << true << true;
        QTest::newRow("a list") << text8("[{\"provider\":\"Google\",\"id\":\"g1\"}]") << false << true;
        QTest::newRow("a number") << QStringLiteral("42") << false << true;
        QTest::newRow("not JSON") << QStringLiteral("{provider:") << false << false;
        QTest::newRow("two values") << QStringLiteral("1,2") << false << false;
        QTest::newRow("id a number") << text8("{\"provider\":\"Google\",\"id\":7}") << false << false;
        QTest::newRow("history a text")
            << text8("{\"provider\":\"Google\",\"id\":\"g\",\"history\":\"x\"}") << false << false;
        QTest::newRow("history item not a map")
            << text8("{\"provider\":\"Google\",\"id\":\"g\",\"history\":[1]}") << false << false;
        QTest::newRow("timestamp not ISO")
            << text8("{\"provider\":\"Google\",\"id\":\"g\",\"history\":[{\"timestamp\":\"yesterday\"}]}")
            << false << false;
        QTest::newRow("score a text")
            << text8("{\"provider\":\"Google\",\"id\":\"g\",\"history\":[{\"scoreDifference\":\"3\"}]}")
            << false << false;
        QTest::newRow("missing id") << text8("{\"provider\":\"Google\",\"playerName\":\"Kim\"}") << false
                                    << true;
        QTest::newRow("empty provider") << text8("{\"provider\":\"\",\"id\":\"g\"}") << false << true;
        QTest::newRow("null fields take defaults")
            << text8("{\"provider\":\"Apple\",\"id\":\"a\",\"playerName\":null,\"history\":null}") << true
            << true;
    }
    void savedUserReading()
    {
        QFETCH(QString, text);
        QFETCH(bool, restored);
        QFETCH(bool, keptStored);
        saveRaw(text);
        if (!keptStored)
            QTest::ignoreMessage(QtWarningMsg,
                                 QRegularExpression(QStringLiteral("^AuthService: the saved user")));
        const SignedInUserPtr user = m_auth->restoreSavedUser();
        QCOMPARE(bool(user), restored);
        QCOMPARE(WebStorage::getString(QStringLiteral("saved_signed_in_user")).has_value(), keptStored);
        if (user)
            QCOMPARE(user->points(), 100);
    }

    void savedUserFieldsAndDefaults()
    {
        saveRaw(text8("{\"provider\":\"Apple\",\"id\":\"a\",\"history\":[{}]}"));
        const SignedInUserPtr user = m_auth->restoreSavedUser();
        QVERIFY(user);
        QCOMPARE(user->playerName(), QStringLiteral("Player"));
        QVERIFY(!user->email());
        QVERIFY(!user->photoUrl());
        QCOMPARE(user->history().size(), 1);
        QCOMPARE(user->history().at(0).opponentName, QStringLiteral("Unknown"));
        QCOMPARE(user->history().at(0).scoreDifference, 0);
        QVERIFY(qAbs(user->history().at(0).timestamp.secsTo(QDateTime::currentDateTime())) < 5);
    }

    // A saved name that would show nothing reads as a missing one; every other name reads as
    // it was kept, and is kept so by the next save.
    void savedPlayerNameReading_data()
    {
        QTest::addColumn<QJsonValue>("saved");
        QTest::addColumn<QString>("read");
        QTest::newRow("a name") << QJsonValue(u"Kim"_s) << u"Kim"_s;
        QTest::newRow("spaces around a name") << QJsonValue(u"  Kim "_s) << u"  Kim "_s;
        QTest::newRow("empty stays empty") << QJsonValue(u""_s) << u""_s;
        QTest::newRow("missing") << QJsonValue(QJsonValue::Undefined) << u"Player"_s;
        QTest::newRow("zero-width spaces") << QJsonValue(u"\u200B\u200B"_s) << u"Player"_s;
        QTest::newRow("blanks") << QJsonValue(u"   "_s) << u"Player"_s;
        QTest::newRow("hangul filler") << QJsonValue(u"\u3164"_s) << u"Player"_s;
        QTest::newRow("direction controls") << QJsonValue(u"\u202E\u2066"_s) << u"Player"_s;
        QTest::newRow("one visible among invisible") << QJsonValue(u"\u200Bx\u200B"_s) << u"\u200Bx\u200B"_s;
    }
    void savedPlayerNameReading()
    {
        QFETCH(QJsonValue, saved);
        QFETCH(QString, read);
        QJsonObject map{{"provider", "Google"}, {"id", "g"}};
        if (!saved.isUndefined())
            map.insert("playerName", saved);
        saveRaw(QString::fromUtf8(QJsonDocument(map).toJson(QJsonDocument::Compact)));
        const SignedInUserPtr user = m_auth->restoreSavedUser();
        QVERIFY(user);
        QCOMPARE(user->playerName(), read);
        QCOMPARE(SignedInUser::fromJson(user->toJson())->playerName(), read);
    }

    // What an older program stored from a hostile server: cut (or, for an address,
    // dropped) when read, each with one line.
    void savedOverLongTextsAreCutWhenRead()
    {
        // A quarter huge a field: the three together stay under the settings file's cap.
        const QString huge = QString(1 << 18, QChar('m'));
        saveRaw(QString::fromUtf8(
            QJsonDocument(QJsonObject{{"provider", "Google"},
                                      {"id", "g"},
                                      {"playerName", "Kim" + huge},
                                      {"photoUrl", "https://p.example/" + huge},
                                      {"history", QJsonArray{QJsonObject{{"opponentName", "Lee" + huge}}}}})
                .toJson(QJsonDocument::Compact)));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^SignedInUser: the saved player name of"));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^SignedInUser: the saved photo address of"));
        const SignedInUserPtr user = m_auth->restoreSavedUser();
        QVERIFY(user);
        QCOMPARE(user->playerName(), serverName("Kim" + huge));
        QVERIFY(!user->photoUrl());
        QCOMPARE(user->history().size(), 1);
        QCOMPARE(user->history().at(0).opponentName.size(), kOpponentNamesMaxChars);
        const SignedInUserPtr saved = m_auth->updatePoints(user, 3, "Lee" + huge);
        QCOMPARE(saved->history().at(1).opponentName.size(), kOpponentNamesMaxChars);
        QVERIFY(WebStorage::getString(QStringLiteral("saved_signed_in_user"))->size() < 2048);
    }

    // Thousands of games at the longest opponent names (Korean: three bytes a character in the
    // file) keep the newest ones, and the saved user still fits the settings file's cap, so
    // the settings are never refused for the history's sake.
    void longHistoryKeepsTheNewestGamesWithinTheSettingsCap()
    {
        const QString longNames = QString(kOpponentNamesMaxChars, QChar(0xAE40));
        QList<GameRecord> history;
        for (int i = 0; i < 3 * kHistoryMaxGames; ++i)
            history << GameRecord{longNames, i, QDateTime::currentDateTime()};
        const auto user = std::make_shared<const SignedInUser>(QStringLiteral("Google"), QStringLiteral("g"),
                                                               QStringLiteral("Kim"), std::nullopt,
                                                               std::nullopt, 100, history);
        QCOMPARE(user->history().size(), kHistoryMaxGames);
        QCOMPARE(user->history().first().scoreDifference, 2 * kHistoryMaxGames);

        const SignedInUserPtr saved = m_auth->updatePoints(user, -1, longNames);
        QCOMPARE(saved->history().size(), kHistoryMaxGames);
        QCOMPARE(saved->history().last().scoreDifference, -1);
        const QString text = *WebStorage::getString(QStringLiteral("saved_signed_in_user"));
        QVERIFY2(text.toUtf8().size() < WebStorage::kMaxFileBytes * 3 / 4,
                 qPrintable(QString::number(text.size())));
        QCOMPARE(m_auth->restoreSavedUser()->history().size(), kHistoryMaxGames);
    }

    void savedFormRoundTripsInOrder()
    {
        const QDateTime when(QDate(2026, 3, 4), QTime(5, 6, 7, 89));
        const SignedInUser user(QStringLiteral("Google"), QStringLiteral("g1"), QStringLiteral("김 \"K\""),
                                QStringLiteral("k@e.x"), std::nullopt, 1234,
                                {GameRecord{QStringLiteral("Lee, Park"), -4, when}});
        const QString text = user.toJsonText();
        const QString expected = QString::fromUtf8(
            "{\"provider\":\"Google\",\"id\":\"g1\",\"playerName\":\"김 \\\"K\\\"\",\"email\":\"k@e.x\","
            "\"photoUrl\":null,\"history\":[{\"opponentName\":\"Lee, Park\",\"scoreDifference\":-4,"
            "\"timestamp\":\"2026-03-04T05:06:07.089\"}]}");
        QCOMPARE(text, expected);
        saveRaw(text);
        const SignedInUserPtr back = m_auth->restoreSavedUser();
        QVERIFY(back);
        QCOMPARE(back->playerName(), user.playerName());
        QCOMPARE(back->points(), 100); // points are not saved
        QCOMPARE(back->history().at(0).timestamp, when);
        QCOMPARE(back->history().at(0).opponentName, QStringLiteral("Lee, Park"));
    }

    void clearSavedUserRemovesIt()
    {
        saveRaw(text8("{\"provider\":\"Google\",\"id\":\"g\"}"));
        m_auth->clearSavedUser();
        QVERIFY(!WebStorage::getString(QStringLiteral("saved_signed_in_user")));
        QVERIFY(!m_auth->restoreSavedUser());
    }

    void signOutGoogleIsANoOpThatSucceeds()
    {
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression(QStringLiteral("nothing to sign out")));
        m_auth->signOutGoogle();
    }

    void signOutGoogleThroughTheAccountClient_data()
    {
        QTest::addColumn<QString>("initFailure");    // empty: it initialises
        QTest::addColumn<QString>("signOutFailure"); // empty: it signs out
        QTest::addColumn<QString>("error");          // what both calls fail with, empty: none
        QTest::addColumn<int>("signOuts");
        QTest::newRow("works") << QString() << QString() << QString() << 2;
        QTest::newRow("no client on this platform")
            << "MissingPluginException" << QString() << "MissingPluginException" << 0;
        QTest::newRow("sign-out refused") << QString() << "network down"
                                          << "network down" << 2;
    }
    void signOutGoogleThroughTheAccountClient()
    {
        QFETCH(QString, initFailure);
        QFETCH(QString, signOutFailure);
        QFETCH(QString, error);
        QFETCH(int, signOuts);
        ScriptedGoogleClient google;
        google.initFailure = initFailure.toStdString();
        google.signOutFailure = signOutFailure.toStdString();
        m_auth->setGoogleAccountClient(&google);
        for (int call = 0; call < 2; ++call) {
            QString failure;
            try {
                m_auth->signOutGoogle();
            } catch (const std::runtime_error& e) {
                failure = QString::fromUtf8(e.what());
            }
            QCOMPARE(failure, error);
        }
        // The initialisation is made once and kept, its failure too.
        QCOMPARE(google.initializations, 1);
        QCOMPARE(google.signOuts, signOuts);
    }

    // ---- edits -----------------------------------------------------------------------

    void edits()
    {
        const auto user = std::make_shared<const SignedInUser>(QStringLiteral("Google"), QStringLiteral("g"),
                                                               QStringLiteral("Kim"), QStringLiteral("k@x"),
                                                               QStringLiteral("https://p/old.png"), 250);
        SignedInUserPtr u = m_auth->updateProfile(user, false, QStringLiteral("   "), std::nullopt);
        QCOMPARE(u->playerName(), QStringLiteral("Kim"));
        QCOMPARE(u->photoUrl(), std::optional<QString>(QStringLiteral("https://p/old.png")));
        QCOMPARE(u->points(), 250);
        u = m_auth->updateProfile(u, false, QStringLiteral(" Mina "), QStringLiteral("https://p/new.png"));
        QCOMPARE(u->playerName(), QStringLiteral("Mina"));
        QCOMPARE(u->photoUrl(), std::optional<QString>(QStringLiteral("https://p/new.png")));
        u = m_auth->updateProfile(u, true, QString(), QStringLiteral("https://p/ignored.png"));
        QVERIFY(!u->photoUrl());
        QCOMPARE(m_auth->restoreSavedUser()->playerName(), QStringLiteral("Mina"));

        u = m_auth->updatePoints(u, 7, QStringLiteral("Lee, Park"));
        u = m_auth->updatePoints(u, -2, QStringLiteral("Choi"));
        QCOMPARE(u->history().size(), 2);
        QCOMPARE(u->history().last().opponentName, QStringLiteral("Choi"));
        QCOMPARE(u->points(), 250);
        QCOMPARE(m_auth->restoreSavedUser()->history().size(), 2);

        QVERIFY(!m_auth->syncServerPoints(u, 250));
        const QString savedBefore = *WebStorage::getString(QStringLiteral("saved_signed_in_user"));
        const SignedInUserPtr p = m_auth->syncServerPoints(u, 300);
        QVERIFY(p);
        QCOMPARE(p->points(), 300);
        QCOMPARE(*WebStorage::getString(QStringLiteral("saved_signed_in_user")), savedBefore);
    }

    void syncServerProfile_data()
    {
        QTest::addColumn<QJsonObject>("info");
        QTest::addColumn<bool>("changed");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("photo"); // empty: none
        QTest::addColumn<int>("points");
        QTest::newRow("nothing new") << QJsonObject{{"name", "Kim"}, {"points", 100}} << false << "Kim"
                                     << "https://p/a.png" << 100;
        QTest::newRow("same photo") << QJsonObject{{"photoUrl", "https://p/a.png"}} << false << "Kim"
                                    << "https://p/a.png" << 100;
        QTest::newRow("new name") << QJsonObject{{"name", " Mina "}} << true << "Mina"
                                  << "https://p/a.png" << 100;
        QTest::newRow("empty name keeps") << QJsonObject{{"name", "  "}, {"points", 5}} << true << "Kim"
                                          << "https://p/a.png" << 5;
        QTest::newRow("empty photo clears") << QJsonObject{{"photoUrl", ""}} << true << "Kim"
                                            << "" << 100;
        QTest::newRow("null photo clears") << QJsonObject{{"photoUrl", QJsonValue::Null}} << true << "Kim"
                                           << "" << 100;
        QTest::newRow("no photo key keeps") << QJsonObject{{"points", 120}} << true << "Kim"
                                            << "https://p/a.png" << 120;
        QTest::newRow("new web photo")
            << QJsonObject{{"photoUrl", " http://q.example/b.png "}} << true << "Kim"
            << "http://q.example/b.png" << 100;
        // What goes into every handshake is kept small, whatever the server reports.
        const QString megabyte = QString(1 << 20, QChar('m'));
        QTest::newRow("megabyte name is cut as shown")
            << QJsonObject{{"name", " Mina" + megabyte}} << true << serverName("Mina" + megabyte)
            << "https://p/a.png" << 100;
        QTest::newRow("megabyte photo address keeps the old one")
            << QJsonObject{{"photoUrl", "https://q.example/" + megabyte}, {"points", 7}} << true << "Kim"
            << "https://p/a.png" << 7;
    }
    void syncServerProfile()
    {
        QFETCH(QJsonObject, info);
        QFETCH(bool, changed);
        const QString offered = info.value("photoUrl").toString().trimmed();
        if (!offered.isEmpty() && !offered.startsWith("http"))
            QTest::ignoreMessage(
                QtWarningMsg, "AuthService: the server's photo address is not an http(s) address; ignored");
        if (offered.size() > kPhotoAddressMaxUnits)
            QTest::ignoreMessage(QtWarningMsg,
                                 "AuthService: the server's photo address is too long; ignored");
        const auto user = std::make_shared<const SignedInUser>(QStringLiteral("Apple"), QStringLiteral("a"),
                                                               QStringLiteral("Kim"), std::nullopt,
                                                               QStringLiteral("https://p/a.png"), 100);
        const SignedInUserPtr next = m_auth->syncServerProfile(user, ServerPlayerInfo::fromMap(info));
        QCOMPARE(bool(next), changed);
        QCOMPARE(WebStorage::getString(QStringLiteral("saved_signed_in_user")).has_value(), changed);
        const SignedInUserPtr shown = next ? next : user;
        QTEST(shown->playerName(), "name");
        QTEST(shown->photoUrl().value_or(QString()), "photo");
        QTEST(shown->points(), "points");
    }

    // Anything but an http(s) address with a host keeps the saved picture, whatever else
    // the message changes.
    void serverPhotoMustBeAWebAddress_data()
    {
        QTest::addColumn<QString>("photo");
        QTest::addColumn<bool>("withName");
        QTest::newRow("file") << "file:///etc/passwd" << false;
        QTest::newRow("data") << "data:image/png;base64,AAAA" << false;
        QTest::newRow("script") << "javascript:x()" << false;
        QTest::newRow("no host") << "https:///a.png" << false;
        QTest::newRow("path only") << "/home/kim/a.png" << false;
        QTest::newRow("other scheme") << "ftp://p.example/a.png" << false;
        QTest::newRow("file with a new name") << "file:///tmp/a.png" << true;
    }
    void serverPhotoMustBeAWebAddress()
    {
        QFETCH(QString, photo);
        QFETCH(bool, withName);
        const auto user = std::make_shared<const SignedInUser>(QStringLiteral("Apple"), QStringLiteral("a"),
                                                               QStringLiteral("Kim"), std::nullopt,
                                                               QStringLiteral("https://p/a.png"), 100);
        QJsonObject info{{"photoUrl", photo}};
        if (withName)
            info.insert("name", "Mina");
        QTest::ignoreMessage(QtWarningMsg,
                             "AuthService: the server's photo address is not an http(s) address; ignored");
        const SignedInUserPtr next = m_auth->syncServerProfile(user, ServerPlayerInfo::fromMap(info));
        QCOMPARE(bool(next), withName);
        const SignedInUserPtr shown = next ? next : user;
        QCOMPARE(shown->photoUrl(), std::optional<QString>(QStringLiteral("https://p/a.png")));
        const std::optional<QString> saved = WebStorage::getString(QStringLiteral("saved_signed_in_user"));
        QCOMPARE(saved.has_value(), withName);
        if (saved)
            QVERIFY(!saved->contains(photo));
    }

    // ---- the Google flow end to end --------------------------------------------------

    void googleFreshSignIn()
    {
        m_web->googleAnswer = googleData(
            {{"id", "g-1"}, {"name", "  "}, {"email", "mina@example.org"}, {"photoUrl", "https://p/m.png"}});
        browserFollowsLater();
        Outcome* out = start(m_auth->signInWithGoogle());
        QCOMPARE(m_browser.opened.size(), 1);
        const QUrl opened = m_browser.opened.first();
        QCOMPARE(opened.path(), QStringLiteral("/auth/google/start"));
        QCOMPARE(opened.port(), int(m_web->port()));
        const QUrlQuery query(opened);
        QVERIFY(query.queryItemValue(QStringLiteral("port")).toInt() > 0);
        QVERIFY(QRegularExpression(QStringLiteral("^[0-9a-f]{32}$"))
                    .match(query.queryItemValue(QStringLiteral("state")))
                    .hasMatch());

        QTRY_VERIFY(out->done);
        QVERIFY2(out->authError.isEmpty() && out->otherError.isEmpty(),
                 qPrintable(out->authError + out->otherError));
        QCOMPARE(out->user->provider(), QStringLiteral("Google"));
        QCOMPARE(out->user->id(), QStringLiteral("g-1"));
        QCOMPARE(out->user->playerName(), QStringLiteral("mina"));
        QCOMPARE(out->user->photoUrl(), std::optional<QString>(QStringLiteral("https://p/m.png")));
        QCOMPARE(out->user->points(), 100);
        QVERIFY(out->user->history().isEmpty());
        QCOMPARE(m_auth->restoreSavedUser()->id(), QStringLiteral("g-1"));

        QTRY_COMPARE(m_browserPages.size(), 1);
        QCOMPARE(m_browserPages.first().status, 200);
        QCOMPARE(m_browserPages.first().contentType, QByteArray("text/html; charset=utf-8"));
        QCOMPARE(m_browserPages.first().body, AuthService::completedPage());
        QVERIFY(QString::fromUtf8(m_browserPages.first().body)
                    .contains(QStringLiteral("인증이 완료되었습니다. 이 창을 닫고 앱으로 돌아가세요.")));
        QVERIFY(m_browserPages.first().body.contains("window.close()"));

        // The listener is gone once the sign-in has its answer.
        const Fetched late = fetch(listenerUrl(opened, {}));
        QCOMPARE(late.error, QNetworkReply::ConnectionRefusedError);
    }

    void googleSignInOfTheSavedUserKeepsNameAndHistory()
    {
        saveRaw(text8("{\"provider\":\"Google\",\"id\":\"g-1\",\"playerName\":\"Saved\",\"email\":\"old@x\","
                      "\"photoUrl\":\"https://p/saved.png\",\"history\":[{\"opponentName\":\"Lee\"}]}"));
        m_web->googleAnswer = googleData({{"id", "g-1"}, {"name", "Fresh"}, {"email", "new@x"}});
        browserFollowsLater();
        Outcome* out = start(m_auth->signInWithGoogle());
        QTRY_VERIFY(out->done);
        QVERIFY(out->user);
        QCOMPARE(out->user->playerName(), QStringLiteral("Saved"));
        QCOMPARE(out->user->photoUrl(), std::optional<QString>(QStringLiteral("https://p/saved.png")));
        QCOMPARE(out->user->email(), std::optional<QString>(QStringLiteral("new@x")));
        QCOMPARE(out->user->history().size(), 1);
    }

    void googleAnotherIdStartsFresh()
    {
        saveRaw(text8("{\"provider\":\"Google\",\"id\":\"g-1\",\"playerName\":\"Saved\",\"history\":[{}]}"));
        m_web->googleAnswer = googleData({{"id", "g-2"}, {"name", "Fresh"}});
        browserFollowsLater();
        Outcome* out = start(m_auth->signInWithGoogle());
        QTRY_VERIFY(out->done);
        QCOMPARE(out->user->playerName(), QStringLiteral("Fresh"));
        QVERIFY(!out->user->email());
        QVERIFY(out->user->history().isEmpty());
    }

    void googleWithoutIdIsSavedButNotRestored()
    {
        m_web->googleAnswer = googleData({{"name", "NoId"}});
        browserFollowsLater();
        Outcome* out = start(m_auth->signInWithGoogle());
        QTRY_VERIFY(out->done);
        QCOMPARE(out->user->id(), QString());
        QVERIFY(WebStorage::getString(QStringLiteral("saved_signed_in_user")));
        QVERIFY(!m_auth->restoreSavedUser());
    }

    void googleFailures_data()
    {
        QTest::addColumn<QString>("queryText");
        QTest::addColumn<QString>("authError");
        QTest::addColumn<bool>("otherError");
        QTest::newRow("error") << QStringLiteral("error=access_denied")
                               << QStringLiteral("Google 로그인 실패: access_denied") << false;
        QTest::newRow("no data") << QStringLiteral("code=1") << QStringLiteral("Google 로그인 실패") << false;
        QTest::newRow("data not base64url") << QStringLiteral("data=%21%21%21") << QString() << true;
        QTest::newRow("data not JSON") << QStringLiteral("data=") + base64Url("hello") << QString() << true;
        QTest::newRow("data a list") << QStringLiteral("data=") + base64Url("[]") << QString() << true;
        QTest::newRow("data with a number id")
            << QStringLiteral("data=") + base64Url("{\"id\":5}") << QString() << true;
    }
    void googleFailures()
    {
        QFETCH(QString, queryText);
        QFETCH(QString, authError);
        QFETCH(bool, otherError);
        saveRaw(text8("{\"provider\":\"Google\",\"id\":\"keep\"}"));
        m_web->googleAnswer = QUrlQuery(queryText);
        browserFollowsLater();
        Outcome* out = start(m_auth->signInWithGoogle());
        QTRY_VERIFY(out->done);
        QVERIFY(!out->user);
        QCOMPARE(out->authError, authError);
        QCOMPARE(!out->otherError.isEmpty(), otherError);
        QCOMPARE(m_auth->restoreSavedUser()->id(), QStringLiteral("keep")); // left as it was
    }

    // The web service owes the listener only `data` or `error`: an answer without the state
    // is its answer. A state that comes back must be the one handed out; Google's other one
    // is refused and the wait goes on, Apple's fails the sign-in at once.
    void answerState_data()
    {
        QTest::addColumn<QString>("provider");
        QTest::addColumn<QString>("answer"); // the answer's parameters besides the state
        QTest::addColumn<QString>("state");  // "none", "same", "other" or "empty"
        QTest::addColumn<int>("pageStatus");
        QTest::addColumn<QString>("outcome"); // "user", an AuthException's message, or "waits"

        const QString googleData = QStringLiteral("data=") + base64Url("{\"id\":\"g-7\",\"name\":\"Mina\"}");
        const QString googleError = QStringLiteral("error=access_denied");
        const QString googleCancelled = QStringLiteral("Google 로그인 실패: access_denied");
        QTest::newRow("Google data, no state") << "Google" << googleData << "none" << 200 << "user";
        QTest::newRow("Google data, same state") << "Google" << googleData << "same" << 200 << "user";
        QTest::newRow("Google data, other state") << "Google" << googleData << "other" << 400 << "waits";
        QTest::newRow("Google data, empty state") << "Google" << googleData << "empty" << 400 << "waits";
        QTest::newRow("Google cancelled, no state")
            << "Google" << googleError << "none" << 200 << googleCancelled;
        QTest::newRow("Google cancelled, same state")
            << "Google" << googleError << "same" << 200 << googleCancelled;
        QTest::newRow("Google cancelled, other state")
            << "Google" << googleError << "other" << 400 << "waits";

        const QString appleToken = QStringLiteral("id_token=") + jwt({{"sub", "a-7"}, {"email", "jin@x"}});
        const QString appleError = QStringLiteral("error=user_cancelled_authorize");
        const QString appleCancelled = QStringLiteral("Apple 로그인 실패: user_cancelled_authorize");
        const QString appleFailed = QStringLiteral("Apple 로그인 실패");
        QTest::newRow("Apple token, no state") << "Apple" << appleToken << "none" << 200 << "user";
        QTest::newRow("Apple token, same state") << "Apple" << appleToken << "same" << 200 << "user";
        QTest::newRow("Apple token, other state") << "Apple" << appleToken << "other" << 400 << appleFailed;
        QTest::newRow("Apple token, empty state") << "Apple" << appleToken << "empty" << 400 << appleFailed;
        QTest::newRow("Apple cancelled, no state")
            << "Apple" << appleError << "none" << 200 << appleCancelled;
        QTest::newRow("Apple cancelled, same state")
            << "Apple" << appleError << "same" << 200 << appleCancelled;
        // The error is read before the state, as for any Apple answer.
        QTest::newRow("Apple cancelled, other state")
            << "Apple" << appleError << "other" << 400 << appleCancelled;
    }
    void answerState()
    {
        QFETCH(QString, provider);
        QFETCH(QString, answer);
        QFETCH(QString, state);
        QFETCH(int, pageStatus);
        QFETCH(QString, outcome);
        const bool google = provider == QLatin1String("Google");
        const QString otherState = state == QLatin1String("empty")
                                       ? QString()
                                       : (google ? QString(32, QLatin1Char('0'))
                                                 : QStringLiteral("1:") + QString(32, QLatin1Char('0')));

        Outcome* out = nullptr;
        int shownStatus = 0;
        if (google) {
            // Through the web service, as the browser goes.
            m_web->googleAnswer = QUrlQuery(answer);
            m_web->echoState = state != QLatin1String("none");
            if (state == QLatin1String("other") || state == QLatin1String("empty"))
                m_web->replaceState = otherState;
            browserFollowsLater();
            out = start(m_auth->signInWithGoogle());
            QTRY_COMPARE(m_browserPages.size(), 1);
            shownStatus = m_browserPages.first().status;
        } else {
            // As the game web site passes the provider's form on.
            out = start(m_auth->signInWithApple());
            const QString sent = QUrlQuery(m_browser.opened.first())
                                     .queryItemValue(QStringLiteral("state"), QUrl::FullyDecoded);
            QString query = answer;
            if (state != QLatin1String("none"))
                query += QStringLiteral("&state=") + QString::fromLatin1(QUrl::toPercentEncoding(
                                                         state == QLatin1String("same") ? sent : otherState));
            QUrl callback(QStringLiteral("http://127.0.0.1:%1/callback/apple")
                              .arg(sent.section(QLatin1Char(':'), 0, 0)));
            callback.setQuery(query, QUrl::StrictMode);
            shownStatus = fetch(callback).status;
        }
        QCOMPARE(shownStatus, pageStatus);

        if (outcome == QLatin1String("waits")) {
            QTest::qWait(20);
            QVERIFY(!out->done);
            m_clock->advance(AuthService::kSignInTimeoutMs);
            QTRY_VERIFY(out->done);
            QCOMPARE(out->authError, QStringLiteral("로그인 시간이 초과되었습니다"));
            QVERIFY(!m_auth->restoreSavedUser());
            return;
        }
        // Settled by the answer itself, long before the time runs out.
        QTRY_VERIFY(out->done);
        QCOMPARE(m_clock->pendingCount(), 0);
        if (outcome == QLatin1String("user")) {
            QVERIFY2(out->user, qPrintable(out->authError + out->otherError));
            QCOMPARE(out->user->provider(), provider);
            QCOMPARE(out->user->id(), google ? QStringLiteral("g-7") : QStringLiteral("a-7"));
            QCOMPARE(m_auth->restoreSavedUser()->id(), out->user->id());
        } else {
            QVERIFY(!out->user);
            QCOMPARE(out->authError, outcome);
            QVERIFY(!m_auth->restoreSavedUser());
        }
    }

    void googleStateRefusalLetsTheRightAnswerThrough()
    {
        Outcome* out = start(m_auth->signInWithGoogle());
        const QUrl opened = m_browser.opened.first();
        const QString state = QUrlQuery(opened).queryItemValue(QStringLiteral("state"));

        QUrlQuery guess = googleData({{"id", "attacker"}});
        guess.addQueryItem(QStringLiteral("state"), QString(32, QLatin1Char('0')));
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression(QStringLiteral("carries another state")));
        Fetched page = fetch(listenerUrl(opened, guess));
        QCOMPARE(page.status, 400);
        QCOMPARE(page.body, AuthService::rejectedPage());
        QVERIFY(!out->done);

        QUrlQuery right = googleData({{"id", "me"}});
        right.addQueryItem(QStringLiteral("state"), state);
        page = fetch(listenerUrl(opened, right));
        QCOMPARE(page.status, 200);
        QTRY_VERIFY(out->done);
        QCOMPARE(out->user->id(), QStringLiteral("me"));
    }

    void timeLimitIs300Seconds()
    {
        Outcome* out = start(m_auth->signInWithGoogle());
        const QUrl opened = m_browser.opened.first();
        m_clock->advance(AuthService::kSignInTimeoutMs - 1);
        QTest::qWait(20);
        QVERIFY(!out->done);
        m_clock->advance(1);
        QTRY_VERIFY(out->done);
        QCOMPARE(out->authError, QStringLiteral("로그인 시간이 초과되었습니다"));
        QVERIFY(!out->user);
        QCOMPARE(m_clock->pendingCount(), 0);
        QCOMPARE(fetch(listenerUrl(opened, {})).error, QNetworkReply::ConnectionRefusedError);
    }

    void browserThatCannotOpenFails()
    {
        m_browser.opens = false;
        Outcome* out = start(m_auth->signInWithGoogle());
        QTRY_VERIFY(out->done);
        QCOMPARE(out->authError, QStringLiteral("브라우저를 열 수 없습니다"));
        QCOMPARE(m_clock->pendingCount(), 0);

        Outcome* apple = start(m_auth->signInWithApple());
        QTRY_VERIFY(apple->done);
        QCOMPARE(apple->authError, QStringLiteral("브라우저를 열 수 없습니다"));
    }

    void serviceGoneDuringTheWaitDoesNotCrash()
    {
        Outcome* out = start(m_auth->signInWithGoogle());
        const QUrl opened = m_browser.opened.first();
        m_auth.reset();
        // The wait ends with the service, not at the deadline, and gives its port back.
        QTRY_VERIFY(out->done);
        QVERIFY(!out->user);
        QCOMPARE(m_clock->pendingCount(), 0);
        QCOMPARE(fetch(listenerUrl(opened, {})).error, QNetworkReply::ConnectionRefusedError);
    }

    // ---- the Apple flow end to end ---------------------------------------------------

    void apple_data()
    {
        QTest::addColumn<QString>("saved"); // saved user text, or empty
        QTest::addColumn<QJsonObject>("claims");
        QTest::addColumn<QString>("userJson"); // the "user" parameter, or empty for none
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("email"); // empty: none
        QTest::addColumn<int>("history");
        const QString savedA = text8("{\"provider\":\"Apple\",\"id\":\"a-1\",\"playerName\":\"Saved\","
                                     "\"email\":\"s@x\",\"photoUrl\":\"https://p/s.png\",\"history\":[{}]}");
        QTest::newRow("first sign-in with the name")
            << QString() << QJsonObject{{"sub", "a-1"}, {"email", "j@x"}}
            << "{\"name\":{\"firstName\":\" Jin \",\"lastName\":\"Park\"}}"
            << "Jin Park"
            << "j@x" << 0;
        QTest::newRow("only a last name") << QString() << QJsonObject{{"sub", "a-1"}}
                                          << "{\"name\":{\"firstName\":\"\",\"lastName\":\"Park\"}}"
                                          << "Park"
                                          << "" << 0;
        QTest::newRow("no user, saved matches")
            << savedA << QJsonObject{{"sub", "a-1"}} << QString() << "Saved"
            << "s@x" << 1;
        QTest::newRow("no user, other id: e-mail part")
            << savedA << QJsonObject{{"sub", "a-2"}, {"email", "kim@x"}} << QString() << "kim"
            << "kim@x" << 0;
        QTest::newRow("no user, nothing: Anonymous")
            << QString() << QJsonObject{{"sub", "a-3"}} << QString() << "Anonymous"
            << "" << 0;
        QTest::newRow("saved name equal to the id is not reused")
            << text8("{\"provider\":\"Apple\",\"id\":\"a-1\",\"playerName\":\"a-1\"}")
            << QJsonObject{{"sub", "a-1"}, {"email", "me@x"}} << QString() << "me"
            << "me@x" << 0;
        QTest::newRow("user not JSON")
            << QString() << QJsonObject{{"sub", "a-1"}, {"email", "q@x"}} << "{oops"
            << "q"
            << "q@x" << 0;
    }
    void apple()
    {
        QFETCH(QString, saved);
        QFETCH(QJsonObject, claims);
        QFETCH(QString, userJson);
        if (!saved.isEmpty())
            saveRaw(saved);
        Outcome* out = start(m_auth->signInWithApple());
        QCOMPARE(m_browser.opened.size(), 1);
        const QUrl opened = m_browser.opened.first();
        const QString state = QUrlQuery(opened).queryItemValue(QStringLiteral("state"), QUrl::FullyDecoded);
        const QString port = state.section(QLatin1Char(':'), 0, 0);
        QVERIFY(QRegularExpression(QStringLiteral("^\\d+:[0-9a-f]{32}$")).match(state).hasMatch());

        QUrlQuery answer;
        answer.addQueryItem(QStringLiteral("id_token"), jwt(claims));
        if (!userJson.isEmpty())
            answer.addQueryItem(QStringLiteral("user"),
                                QString::fromLatin1(QUrl::toPercentEncoding(userJson)));
        answer.addQueryItem(QStringLiteral("state"), QString::fromLatin1(QUrl::toPercentEncoding(state)));
        QUrl callback(QStringLiteral("http://127.0.0.1:%1/").arg(port));
        callback.setQuery(answer.query(QUrl::FullyEncoded), QUrl::StrictMode);
        const Fetched page = fetch(callback);
        QCOMPARE(page.status, 200);
        QCOMPARE(page.body, AuthService::completedPage());

        QTRY_VERIFY(out->done);
        QVERIFY2(out->user, qPrintable(out->authError + out->otherError));
        QCOMPARE(out->user->provider(), QStringLiteral("Apple"));
        QCOMPARE(out->user->id(), claims.value(QStringLiteral("sub")).toString());
        QTEST(out->user->playerName(), "name");
        QTEST(out->user->email().value_or(QString()), "email");
        QTEST(int(out->user->history().size()), "history");
        QCOMPARE(m_auth->restoreSavedUser()->id(), out->user->id());
    }

    void appleNameWithBlanksFromAForm()
    {
        // A page that passes the form on writes a blank as "+".
        Outcome* out = start(m_auth->signInWithApple());
        const QString state =
            QUrlQuery(m_browser.opened.first()).queryItemValue(QStringLiteral("state"), QUrl::FullyDecoded);
        QUrl callback(QStringLiteral("http://127.0.0.1:%1/").arg(state.section(QLatin1Char(':'), 0, 0)));
        callback.setQuery(
            QStringLiteral("id_token=") + jwt({{"sub", "a"}}) +
                QStringLiteral("&user=%7B%22name%22%3A%7B%22firstName%22%3A%22Mary+Ann%22%7D%7D&state=") +
                QString::fromLatin1(QUrl::toPercentEncoding(state)),
            QUrl::StrictMode);
        QCOMPARE(fetch(callback).status, 200);
        QTRY_VERIFY(out->done);
        QCOMPARE(out->user->playerName(), QStringLiteral("Mary Ann"));
    }

    void appleFailures_data()
    {
        QTest::addColumn<QString>("extra");
        QTest::addColumn<QString>("authError");
        QTest::newRow("error") << QStringLiteral("error=user_cancelled_authorize")
                               << QStringLiteral("Apple 로그인 실패: user_cancelled_authorize");
        QTest::newRow("no id_token") << QStringLiteral("code=abc") << QStringLiteral("Apple 로그인 실패");
    }
    void appleFailures()
    {
        QFETCH(QString, extra);
        QFETCH(QString, authError);
        Outcome* out = start(m_auth->signInWithApple());
        const QString state =
            QUrlQuery(m_browser.opened.first()).queryItemValue(QStringLiteral("state"), QUrl::FullyDecoded);
        QUrl callback(QStringLiteral("http://127.0.0.1:%1/").arg(state.section(QLatin1Char(':'), 0, 0)));
        callback.setQuery(extra + QStringLiteral("&state=") +
                              QString::fromLatin1(QUrl::toPercentEncoding(state)),
                          QUrl::StrictMode);
        QCOMPARE(fetch(callback).status, 200);
        QTRY_VERIFY(out->done);
        QCOMPARE(out->authError, authError);
    }

    void listenerAnswersEveryPathAndMethod()
    {
        // A request that is not the service's answer still ends the wait, as the first one.
        Outcome* out = start(m_auth->signInWithGoogle());
        const QUrl opened = m_browser.opened.first();
        QNetworkRequest request(listenerUrl(opened, {}).adjusted(QUrl::RemovePath));
        request.setHeader(QNetworkRequest::ContentTypeHeader,
                          QByteArray("application/x-www-form-urlencoded"));
        QNetworkReply* reply = m_network.post(request, QByteArray("state=x"));
        QTRY_VERIFY(reply->isFinished());
        QCOMPARE(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 200);
        QCOMPARE(reply->readAll(), AuthService::completedPage());
        reply->deleteLater();
        QTRY_VERIFY(out->done);
        QCOMPARE(out->authError, QStringLiteral("Google 로그인 실패"));
    }
};

QTEST_GUILESS_MAIN(TestAuthService)
#include "tst_auth_service.moc"
