/*
 * Tests the game-speed setting: snapping any factor to one of three steps (0.4, 0.6, 1.0), scaling
 * durations by the factor in force, choosing between the personal and the room factor, keeping the
 * personal factor in WebStorage, and naming each step in four languages. Every test starts from
 * reset shared state. Tests that write the personal factor first make a SettingsTestStore so the
 * value goes to a test file. The data rows pin the rules by example: a midway value goes to the
 * larger step, out-of-range values clamp, and non-finite values read as 1.0.
 */
#include "services/settings/game_speed.h"
#include "services/settings/web_storage_impl.h"
#include "support/settings_test_store.h"

#include <QTest>

#include <cmath>
#include <limits>

using namespace std::chrono_literals;

class TestGameSpeed : public QObject {
    Q_OBJECT

private slots:
    // QTest runs init before every test function and every data row. resetForTesting puts the
    // static state back to its defaults, so a setRoom or setPersonal in one test cannot leak into
    // the next; startsAtFastWithTheRoomSpeedOff depends on this.
    void init() { GameSpeed::resetForTesting(); }

    // The nearest step wins. 0.7 is 0.1 from 0.6 and 0.3 from 1.0, so it gives 0.6. The midpoints
    // 0.5 and 0.8 go up. Above 1.0 clamps to 1.0, while zero and below clamp to 0.4. NaN and both
    // infinities give 1.0, so -inf is not clamped to 0.4 like other negatives.
    void snap_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<double>("expected");
        QTest::newRow("1.0") << 1.0 << 1.0;
        QTest::newRow("0.6") << 0.6 << 0.6;
        QTest::newRow("0.4") << 0.4 << 0.4;
        QTest::newRow("0.5 ties to 0.6") << 0.5 << 0.6;
        QTest::newRow("0.8 ties to 1.0") << 0.8 << 1.0;
        QTest::newRow("0.7") << 0.7 << 0.6;
        QTest::newRow("0.55") << 0.55 << 0.6;
        QTest::newRow("0.45") << 0.45 << 0.4;
        QTest::newRow("2.0") << 2.0 << 1.0;
        QTest::newRow("0") << 0.0 << 0.4;
        QTest::newRow("negative") << -3.0 << 0.4;
        QTest::newRow("NaN") << std::numeric_limits<double>::quiet_NaN() << 1.0;
        QTest::newRow("+inf") << std::numeric_limits<double>::infinity() << 1.0;
        QTest::newRow("-inf") << -std::numeric_limits<double>::infinity() << 1.0;
    }
    void snap()
    {
        QFETCH(double, value);
        QFETCH(double, expected);
        QCOMPARE(GameSpeed::snap(value), expected);
    }

    // Rows give a microsecond input and the expected whole milliseconds. For example, 150000 µs is
    // 150 ms, and 150 × 0.6 = 90. The result drops its fraction toward zero: 1.9 ms gives 1, 0.9
    // ms gives 0, and −1.9 ms gives −1.
    void scaled_data()
    {
        QTest::addColumn<qint64>("micros");
        QTest::addColumn<double>("factor");
        QTest::addColumn<qint64>("expectedMs");
        QTest::newRow("150 ms at 0.6") << qint64(150'000) << 0.6 << qint64(90);
        QTest::newRow("1780 ms at 0.4") << qint64(1'780'000) << 0.4 << qint64(712);
        QTest::newRow("1.9 ms at 1.0 drops the fraction") << qint64(1'900) << 1.0 << qint64(1);
        QTest::newRow("zero") << qint64(0) << 0.6 << qint64(0);
        QTest::newRow("0.9 ms is zero") << qint64(900) << 1.0 << qint64(0);
        QTest::newRow("2000 ms at 0.6") << qint64(2'000'000) << 0.6 << qint64(1200);
        QTest::newRow("1400 ms at 0.4") << qint64(1'400'000) << 0.4 << qint64(560);
        QTest::newRow("half rounds up: 5 ms at 0.6 is 3") << qint64(5'000) << 0.6 << qint64(3);
        QTest::newRow("half away from zero: 15 ms at 0.6") << qint64(15'000) << 0.6 << qint64(9);
        QTest::newRow("negative truncates toward zero") << qint64(-1'900) << 1.0 << qint64(-1);
        QTest::newRow("negative half away from zero") << qint64(-5'000) << 0.6 << qint64(-3);
    }
    void scaled()
    {
        QFETCH(qint64, micros);
        QFETCH(double, factor);
        QFETCH(qint64, expectedMs);
        // Setting the room factor and turning the room speed on makes factor() the row's value;
        // the next line checks that before scaling.
        GameSpeed::setRoom(factor);
        GameSpeed::setRoomSpeedActive(true);
        QCOMPARE(GameSpeed::factor(), factor);
        QCOMPARE(GameSpeed::scaled(std::chrono::microseconds(micros)).count(), expectedMs);
        // scaledMs takes whole milliseconds, so it is checked only for rows with an exact
        // millisecond count; the 1.9, 0.9 and −1.9 ms rows are left out here.
        if (micros % 1000 == 0)
            QCOMPARE(qint64(GameSpeed::scaledMs(micros / 1000)), expectedMs);
    }

    // Nothing is set here, so factor() is the reset default of 0.6. 2 s gives 1200 ms, and 150 ms
    // gives 90 ms, whatever the duration type passed in.
    void scaledTakesAnyDuration()
    {
        QCOMPARE(GameSpeed::scaled(2s), 1200ms);
        QCOMPARE(GameSpeed::scaled(150ms), 90ms);
    }

    void startsAtFastWithTheRoomSpeedOff()
    {
        QCOMPARE(GameSpeed::personal(), 0.6);
        QCOMPARE(GameSpeed::room(), 0.6);
        QVERIFY(!GameSpeed::roomSpeedActive());
        QCOMPARE(GameSpeed::factor(), 0.6);
    }

    // The store is made first because setPersonal writes the value to storage. While room speed is
    // on, factor() is the room's 1.0; once it is off, factor() falls back to the personal 0.4.
    void factorFollowsTheRoomWhileActive()
    {
        SettingsTestStore store;
        GameSpeed::setPersonal(0.4);
        GameSpeed::setRoom(1.0);
        GameSpeed::setRoomSpeedActive(true);
        QCOMPARE(GameSpeed::factor(), 1.0);
        GameSpeed::setRoomSpeedActive(false);
        QCOMPARE(GameSpeed::factor(), 0.4);
        QCOMPARE(GameSpeed::room(), 1.0); // kept for later
    }

    // setRoom snaps the same way as snap(): 0.5 becomes 0.6 and NaN becomes 1.0.
    void roomFactorIsSnapped()
    {
        GameSpeed::setRoom(0.5);
        QCOMPARE(GameSpeed::room(), 0.6);
        GameSpeed::setRoom(std::numeric_limits<double>::quiet_NaN());
        QCOMPARE(GameSpeed::room(), 1.0);
    }

    // Each row is the raw JSON written to the settings file. Stored numbers snap on load just as
    // snap() does. A key that is missing, or that holds text or a truth value, counts as absent
    // and leaves the default 0.6; the text "1.0" is not read as 1.0.
    void loadPersonal_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<double>("expected");
        QTest::newRow("nothing stored") << QByteArray() << 0.6;
        QTest::newRow("0.5") << QByteArray(R"({"game_speed":0.5})") << 0.6;
        QTest::newRow("0.8") << QByteArray(R"({"game_speed":0.8})") << 1.0;
        QTest::newRow("0.7") << QByteArray(R"({"game_speed":0.7})") << 0.6;
        QTest::newRow("0.45") << QByteArray(R"({"game_speed":0.45})") << 0.4;
        QTest::newRow("2.0") << QByteArray(R"({"game_speed":2.0})") << 1.0;
        QTest::newRow("0") << QByteArray(R"({"game_speed":0})") << 0.4;
        QTest::newRow("negative") << QByteArray(R"({"game_speed":-1})") << 0.4;
        QTest::newRow("stored as text reads absent") << QByteArray(R"({"game_speed":"1.0"})") << 0.6;
        QTest::newRow("stored as truth value reads absent") << QByteArray(R"({"game_speed":true})") << 0.6;
    }
    void loadPersonal()
    {
        QFETCH(QByteArray, file);
        QFETCH(double, expected);
        SettingsTestStore store;
        // The empty row writes no file, so the store starts with nothing stored.
        if (!file.isEmpty()) {
            QFile f(store.path());
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(file);
        }
        // Reopening makes the store read the file just written before loadPersonal looks at it.
        store.reopen();
        GameSpeed::loadPersonal();
        QCOMPARE(GameSpeed::personal(), expected);
        // Loading never writes the snapped value back.
        store.reopen();
        // This can only be proved for the empty row: after a reload the key is still absent, so
        // the default 0.6 was never stored.
        if (file.isEmpty())
            QVERIFY(!WebStorage::getDouble(QStringLiteral("game_speed")));
    }

    // setPersonal snaps first and stores the snapped value: 0.55 is stored as 0.6 and NaN as 1.0.
    // The reopen shows the 1.0 reached the file, not only memory.
    void setPersonalStoresTheSnappedValue()
    {
        SettingsTestStore store;
        GameSpeed::setPersonal(0.55);
        QCOMPARE(GameSpeed::personal(), 0.6);
        QCOMPARE(WebStorage::getDouble(QStringLiteral("game_speed")), std::optional<double>(0.6));
        GameSpeed::setPersonal(std::numeric_limits<double>::quiet_NaN());
        QCOMPARE(GameSpeed::personal(), 1.0);
        store.reopen();
        QCOMPARE(WebStorage::getDouble(QStringLiteral("game_speed")), std::optional<double>(1.0));
    }

    // nameOf names the nearest step: 0.9 gets the name of 1.0, and 0.55 gets the name of 0.6.
    void names_data()
    {
        QTest::addColumn<double>("factor");
        QTest::addColumn<QString>("ko");
        QTest::addColumn<QString>("en");
        QTest::addColumn<QString>("ja");
        QTest::addColumn<QString>("zh");
        QTest::newRow("1.0") << 1.0 << QStringLiteral("보통") << QStringLiteral("Normal")
                             << QStringLiteral("普通") << QStringLiteral("普通");
        QTest::newRow("0.9") << 0.9 << QStringLiteral("보통") << QStringLiteral("Normal")
                             << QStringLiteral("普通") << QStringLiteral("普通");
        QTest::newRow("0.6") << 0.6 << QStringLiteral("빠름") << QStringLiteral("Fast")
                             << QStringLiteral("速い") << QStringLiteral("快速");
        QTest::newRow("0.55") << 0.55 << QStringLiteral("빠름") << QStringLiteral("Fast")
                              << QStringLiteral("速い") << QStringLiteral("快速");
        QTest::newRow("0.4") << 0.4 << QStringLiteral("매우 빠름") << QStringLiteral("Very Fast")
                             << QStringLiteral("非常に速い") << QStringLiteral("极快");
    }
    void names()
    {
        QFETCH(double, factor);
        const LocalizedText name = GameSpeed::nameOf(factor);
        // QTEST compares against the data column of the given name, so each language is checked on
        // its own.
        QTEST(name.ko, "ko");
        QTEST(name.en, "en");
        QTEST(name.ja, "ja");
        QTEST(name.zh, "zh");
    }
};

QTEST_GUILESS_MAIN(TestGameSpeed)
#include "tst_game_speed.moc"
