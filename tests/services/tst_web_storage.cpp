#include "services/settings/web_storage_impl.h"
#include "support/settings_test_store.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTest>

#include <cmath>
#include <limits>
#include <unistd.h>

class TestWebStorage : public QObject {
    Q_OBJECT

private:
    static QByteArray readAll(const QString& path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    static void writeRaw(const QString& path, const QByteArray& bytes)
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
    }
    static QStringList keptAside(const QString& folder)
    {
        return QDir(folder).entryList({QStringLiteral("settings.json.broken-*")},
                                      QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot);
    }

private slots:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void defaultFileIsInTheApplicationSupportFolder()
    {
        WebStorage::setFilePathForTesting(QString());
        const QString path = WebStorage::filePath();
        QVERIFY(path.endsWith(QStringLiteral("/settings.json")));
        QCOMPARE(QFileInfo(path).absolutePath(),
                 QStandardPaths::writableLocation(QStandardPaths::AppDataLocation));
    }

    void nothingStoredReadsAbsent()
    {
        SettingsTestStore store;
        QVERIFY(!WebStorage::getString(QStringLiteral("forced_locale")));
        QVERIFY(!WebStorage::getBool(QStringLiteral("tutorial_seen")));
        QVERIFY(!WebStorage::getDouble(QStringLiteral("game_speed")));
        QVERIFY(!QFileInfo::exists(store.path()));
    }

    void roundTripSurvivesRestart()
    {
        SettingsTestStore store;
        WebStorage::setString(QStringLiteral("forced_locale"), QStringLiteral("ja"));
        WebStorage::setString(QStringLiteral("saved_signed_in_user"),
                              QStringLiteral("{\"name\":\"한 \\\"x\\\"\"}"));
        WebStorage::setBool(QStringLiteral("tutorial_seen"), true);
        WebStorage::setBool(QStringLiteral("show_activation_popup"), false);
        WebStorage::setDouble(QStringLiteral("game_speed"), 0.4);
        WebStorage::setString(QStringLiteral("empty"), QString());

        store.reopen();
        QCOMPARE(WebStorage::getString(QStringLiteral("forced_locale")),
                 std::optional<QString>(QStringLiteral("ja")));
        QCOMPARE(WebStorage::getString(QStringLiteral("saved_signed_in_user")),
                 std::optional<QString>(QStringLiteral("{\"name\":\"한 \\\"x\\\"\"}")));
        QCOMPARE(WebStorage::getBool(QStringLiteral("tutorial_seen")), std::optional<bool>(true));
        QCOMPARE(WebStorage::getBool(QStringLiteral("show_activation_popup")), std::optional<bool>(false));
        QCOMPARE(WebStorage::getDouble(QStringLiteral("game_speed")), std::optional<double>(0.4));
        QCOMPARE(WebStorage::getString(QStringLiteral("empty")), std::optional<QString>(QString()));
    }

    void removeForgetsTheKeyOnly()
    {
        SettingsTestStore store;
        WebStorage::setString(QStringLiteral("forced_locale"), QStringLiteral("en"));
        WebStorage::setBool(QStringLiteral("tutorial_seen"), true);
        WebStorage::remove(QStringLiteral("forced_locale"));
        WebStorage::remove(QStringLiteral("never_stored"));
        store.reopen();
        QVERIFY(!WebStorage::getString(QStringLiteral("forced_locale")));
        QCOMPARE(WebStorage::getBool(QStringLiteral("tutorial_seen")), std::optional<bool>(true));
        QVERIFY(!QJsonDocument::fromJson(readAll(store.path()))
                     .object()
                     .contains(QStringLiteral("forced_locale")));
    }

    void wrongKindReadsAbsent_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<bool>("stringPresent");
        QTest::addColumn<bool>("boolPresent");
        QTest::addColumn<bool>("doublePresent");
        QTest::newRow("text") << QByteArray(R"({"k":"true"})") << true << false << false;
        QTest::newRow("truth value") << QByteArray(R"({"k":true})") << false << true << false;
        QTest::newRow("real") << QByteArray(R"({"k":0.6})") << false << false << true;
        QTest::newRow("integer is a real") << QByteArray(R"({"k":1})") << false << false << true;
        QTest::newRow("null") << QByteArray(R"({"k":null})") << false << false << false;
        QTest::newRow("list") << QByteArray(R"({"k":[1]})") << false << false << false;
        QTest::newRow("object") << QByteArray(R"({"k":{"a":1}})") << false << false << false;
    }
    void wrongKindReadsAbsent()
    {
        QFETCH(QByteArray, file);
        QFETCH(bool, stringPresent);
        QFETCH(bool, boolPresent);
        QFETCH(bool, doublePresent);
        SettingsTestStore store;
        writeRaw(store.path(), file);
        store.reopen();
        QCOMPARE(WebStorage::getString(QStringLiteral("k")).has_value(), stringPresent);
        QCOMPARE(WebStorage::getBool(QStringLiteral("k")).has_value(), boolPresent);
        QCOMPARE(WebStorage::getDouble(QStringLiteral("k")).has_value(), doublePresent);
    }

    void overwritingChangesTheKind()
    {
        SettingsTestStore store;
        WebStorage::setBool(QStringLiteral("k"), true);
        WebStorage::setString(QStringLiteral("k"), QStringLiteral("yes"));
        QVERIFY(!WebStorage::getBool(QStringLiteral("k")));
        QCOMPARE(WebStorage::getString(QStringLiteral("k")), std::optional<QString>(QStringLiteral("yes")));
    }

    void corruptFileIsKeptAsideAndReadsEmpty_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::newRow("not JSON") << QByteArray("{\"game_speed\": 0.4,");
        QTest::newRow("binary") << QByteArray("\xff\xfe\x00garbage", 10);
        QTest::newRow("a list") << QByteArray(R"([{"game_speed":0.4}])");
        QTest::newRow("a bare value") << QByteArray("0.4");
    }
    void corruptFileIsKeptAsideAndReadsEmpty()
    {
        QFETCH(QByteArray, file);
        SettingsTestStore store;
        writeRaw(store.path(), file);
        store.reopen();

        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression(QStringLiteral("^WebStorage: settings file .* kept aside")));
        QVERIFY(!WebStorage::getDouble(QStringLiteral("game_speed")));
        const QStringList aside = keptAside(store.folder());
        QCOMPARE(aside.size(), 1);
        QCOMPARE(readAll(QDir(store.folder()).filePath(aside.first())), file);

        // The next write starts a fresh, readable file; the broken one stays aside.
        WebStorage::setDouble(QStringLiteral("game_speed"), 1.0);
        store.reopen();
        QCOMPARE(WebStorage::getDouble(QStringLiteral("game_speed")), std::optional<double>(1.0));
        QCOMPARE(keptAside(store.folder()).size(), 1);
    }

    void emptyFileIsNotCorrupt()
    {
        SettingsTestStore store;
        writeRaw(store.path(), QByteArray("  \n"));
        store.reopen();
        QVERIFY(!WebStorage::getString(QStringLiteral("k")));
        QVERIFY(keptAside(store.folder()).isEmpty());
    }

    void unreadableFileIsKeptAside()
    {
        if (geteuid() == 0)
            QSKIP("root reads every file");
        SettingsTestStore store;
        writeRaw(store.path(), QByteArray(R"({"k":"v"})"));
        QFile::setPermissions(store.path(), QFileDevice::WriteOwner);
        store.reopen();
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("cannot be read")));
        QVERIFY(!WebStorage::getString(QStringLiteral("k")));
        QCOMPARE(keptAside(store.folder()).size(), 1);
    }

    void aFolderInPlaceOfTheFileIsKeptAside()
    {
        // Unreadable even for root: the next start must still come up with defaults.
        SettingsTestStore store;
        QVERIFY(QDir().mkpath(store.path()));
        store.reopen();
        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression(QStringLiteral("^WebStorage: settings file .* kept aside")));
        QVERIFY(!WebStorage::getString(QStringLiteral("k")));
        QCOMPARE(keptAside(store.folder()).size(), 1);
        WebStorage::setString(QStringLiteral("k"), QStringLiteral("v"));
        store.reopen();
        QCOMPARE(WebStorage::getString(QStringLiteral("k")), std::optional<QString>(QStringLiteral("v")));
    }

    void unwritableFolderDropsTheWrite()
    {
        SettingsTestStore store;
        // A plain file where the folder should be: no user, root included, can write below it.
        const QString blocker = QDir(store.folder()).filePath(QStringLiteral("blocked"));
        writeRaw(blocker, QByteArray("x"));
        WebStorage::setFilePathForTesting(QDir(blocker).filePath(QStringLiteral("settings.json")));

        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^WebStorage: cannot")));
        WebStorage::setString(QStringLiteral("k"), QStringLiteral("v"));
        QVERIFY(!WebStorage::getString(QStringLiteral("k"))); // dropped, not kept in memory either
    }

    void unwritableFileKeepsTheOldValues()
    {
        if (geteuid() == 0)
            QSKIP("root writes every folder");
        SettingsTestStore store;
        WebStorage::setString(QStringLiteral("k"), QStringLiteral("old"));
        QFile::setPermissions(store.folder(), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^WebStorage: cannot write")));
        WebStorage::setString(QStringLiteral("k"), QStringLiteral("new"));
        QFile::setPermissions(store.folder(),
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        QCOMPARE(WebStorage::getString(QStringLiteral("k")), std::optional<QString>(QStringLiteral("old")));
    }

    void fileIsReadableByItsOwnerOnly()
    {
        SettingsTestStore store;
        WebStorage::setString(QStringLiteral("saved_signed_in_user"), QStringLiteral("{}"));
        const QFileDevice::Permissions permissions = QFileInfo(store.path()).permissions();
        QCOMPARE(permissions & (QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ReadOther |
                                QFileDevice::WriteOther),
                 QFileDevice::Permissions());
        QVERIFY(permissions & QFileDevice::ReadOwner);
        QVERIFY(permissions & QFileDevice::WriteOwner);
    }

    void realThatIsNotFiniteIsDropped()
    {
        SettingsTestStore store;
        WebStorage::setDouble(QStringLiteral("game_speed"), 0.6);
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("not finite")));
        WebStorage::setDouble(QStringLiteral("game_speed"), std::numeric_limits<double>::quiet_NaN());
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("not finite")));
        WebStorage::setDouble(QStringLiteral("game_speed"), std::numeric_limits<double>::infinity());
        store.reopen();
        QCOMPARE(WebStorage::getDouble(QStringLiteral("game_speed")), std::optional<double>(0.6));
    }
};

QTEST_GUILESS_MAIN(TestWebStorage)
#include "tst_web_storage.moc"
