// A player name of half a megabyte (as much as the settings file's 1 MiB cap lets through), stored by an
// older program from what a hostile server reported, or handed to connect by anyone: the handshake carries
// the name as shown, so the real Socket.IO server takes the connection instead of refusing every one with
// HTTP 431.

#include "support/client_session_fixture.h"
#include "support/settings_test_store.h"

#include "models/server_text.h"
#include "services/account/auth_service.h"

#include <QRegularExpression>
#include <QUrl>
#include <QUrlQuery>

using namespace clientfx;

namespace {

QString queryValue(const QJsonObject& connection, const QString& key)
{
    const QUrl url(QStringLiteral("http://127.0.0.1") + connection.value("url").toString());
    return QUrlQuery(url).queryItemValue(key, QUrl::FullyDecoded);
}

// The request line the server received, in bytes: what its header limit is measured on.
qsizetype requestBytes(const QJsonObject& connection)
{
    return connection.value("url").toString().toUtf8().size();
}

QString hugeName()
{
    return QStringLiteral("Kim") + QString(1 << 19, QChar('m'));
}

// The saved form an older program wrote after the server reported that name.
QString savedUserText(const QString& name)
{
    return QString::fromUtf8(QJsonDocument(QJsonObject{{"provider", "Google"},
                                                       {"id", "g-1"},
                                                       {"playerName", name},
                                                       {"email", "kim@example.test"},
                                                       {"photoUrl", QJsonValue::Null},
                                                       {"history", QJsonArray{}}})
                                 .toJson(QJsonDocument::Compact));
}

// Far below the server's 16 KiB header limit, with room for the rest of the handshake.
constexpr qsizetype kRequestBytesBound = 2048;

} // namespace

class TestSavedNameHandshake : public QObject {
    Q_OBJECT

private slots:
    void savedHugeNameStillConnects()
    {
        SettingsTestStore store;
        WebStorage::setString(QStringLiteral("saved_signed_in_user"), savedUserText(hugeName()));
        store.reopen();
        AuthService auth;
        QTest::ignoreMessage(
            QtWarningMsg,
            QRegularExpression(QStringLiteral("^SignedInUser: the saved player name of %1 characters is "
                                              "cut to 64$")
                                   .arg(hugeName().size())));
        const SignedInUserPtr user = auth.restoreSavedUser();
        QVERIFY(user);
        QCOMPARE(user->playerName().size(), kServerNameMaxChars);
        QVERIFY(user->playerName().startsWith(QStringLiteral("Kimmmm")));

        Session s;
        QVERIFY(s.startPeer());
        const std::optional<QJsonObject> connection =
            s.connect(user->playerName(), "en", user->id(), user->photoUrl(), user->email());
        QVERIFY2(connection, "the server refused the handshake");
        QVERIFY(!s.client->errorMessage());
        QCOMPARE(queryValue(*connection, "name"), user->playerName());
        QVERIFY2(requestBytes(*connection) < kRequestBytesBound,
                 qPrintable(QString::number(requestBytes(*connection))));

        // The next save writes the cut name: the file no longer holds the huge name.
        QVERIFY(auth.syncServerPoints(user, 250));
        const std::optional<QString> saved = WebStorage::getString(QStringLiteral("saved_signed_in_user"));
        QVERIFY(saved);
        QVERIFY2(saved->size() < 1024, qPrintable(QString::number(saved->size())));
    }

    // Whatever name the caller passes, the handshake and the live rename carry it as shown.
    void anyNameGoesOutAsShown_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("sent");
        QTest::newRow("plain") << QStringLiteral("Ana") << QStringLiteral("Ana");
        QTest::newRow("blanks kept") << QStringLiteral(" Ana ") << QStringLiteral(" Ana ");
        QTest::newRow("half a megabyte") << hugeName() << serverName(hugeName());
        QTest::newRow("override and line break")
            << QString::fromUtf16(u"\u202EAna\nBo") << QStringLiteral("Ana Bo");
    }
    void anyNameGoesOutAsShown()
    {
        QFETCH(QString, name);
        QFETCH(QString, sent);
        Session s;
        QVERIFY(s.startPeer());
        const std::optional<QJsonObject> connection = s.connect(name);
        QVERIFY2(connection, "the server refused the handshake");
        QCOMPARE(queryValue(*connection, "name"), sent);
        QVERIFY(requestBytes(*connection) < kRequestBytesBound);

        auto rename = s.client->connect("en", name + QStringLiteral("x"));
        Q_UNUSED(rename);
        const std::optional<QJsonObject> event = s.peer.waitFor("event");
        QVERIFY(event);
        QCOMPARE(event->value("name").toString(), QStringLiteral("player:update-name"));
        QCOMPARE(event->value("args").toArray().at(0).toObject().value("name").toString(),
                 serverName(name + QStringLiteral("x")));
    }

    // A name that is nothing once shown (only direction controls) is no name.
    void nameOfControlsOnlyOpensNothing()
    {
        Session s;
        QVERIFY(s.startPeer());
        s.makeClient();
        auto task = s.client->connect("en", QString::fromUtf16(u"\u202E\u2066\u2069"));
        Q_UNUSED(task);
        QCOMPARE(s.client->errorMessage().value_or(QString()), QStringLiteral("Please enter player name."));
        QVERIFY(!s.client->socket());
    }
};

QTEST_MAIN(TestSavedNameHandshake)
#include "tst_saved_name_handshake.moc"
