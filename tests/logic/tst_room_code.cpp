// Room codes as the home field, invitation links and the lobby's share button read them.

#include "logic/room_code.h"

#include <QtTest>

// Each slot ending in _data fills a table with QTest::addColumn and QTest::newRow, and QtTest then
// runs the slot of the same name once per row, with QFETCH reading that row's columns.
class TestRoomCode : public QObject {
    Q_OBJECT

private slots:
    void shape_data();
    void shape();
    void normalized_data();
    void normalized();
};

// The rows pin the accepted length to 4 through 12 characters. They reject lower case, blanks,
// path and query characters, full-width forms and the empty string.
void TestRoomCode::shape_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("isCode");
    QTest::newRow("four") << "AB12" << true;
    QTest::newRow("twelve") << "ABCDEFGH1234" << true;
    QTest::newRow("three") << "AB1" << false;
    QTest::newRow("thirteen") << "ABCDEFGH12345" << false;
    QTest::newRow("lower case") << "ab12" << false;
    QTest::newRow("space inside") << "AB 12" << false;
    QTest::newRow("a slash") << "AB/CD" << false;
    QTest::newRow("a dot path") << "../AB" << false;
    QTest::newRow("query") << "ABCD?x=1" << false;
    // One full-width digit among ASCII characters is enough for a rejection, so a check that takes
    // any Unicode digit as a digit fails this row.
    QTest::newRow("full-width digit") << QString::fromUtf8("AB１2") << false;
    QTest::newRow("full-width letters") << QString::fromUtf8("ＡＢ１２") << false;
    QTest::newRow("empty") << "" << false;
}

void TestRoomCode::shape()
{
    QFETCH(QString, text);
    QFETCH(bool, isCode);
    // isRoomCode is given the text unchanged: "ab12" is not a code here, even though
    // normalizedRoomCode turns it into the valid "AB12".
    QCOMPARE(isRoomCode(text), isCode);
}

void TestRoomCode::normalized_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("code");
    // normalizedRoomCode trims blanks, tabs and newlines at both ends and upper-cases the rest.
    QTest::newRow("blanks around") << "  ab12 "
                                   << "AB12";
    // Blanks alone trim down to the empty string, which isRoomCode then rejects.
    QTest::newRow("blanks only") << "   "
                                 << "";
    QTest::newRow("empty") << ""
                           << "";
    QTest::newRow("tab and newline") << "\tx9k\n"
                                     << "X9K";
    // Inner blanks survive, so a normalized text can still fail isRoomCode: "ab 12" becomes "AB
    // 12".
    QTest::newRow("inner blank kept") << "ab 12"
                                      << "AB 12";
}

void TestRoomCode::normalized()
{
    QFETCH(QString, typed);
    QFETCH(QString, code);
    QCOMPARE(normalizedRoomCode(typed), code);
}

QTEST_GUILESS_MAIN(TestRoomCode)
#include "tst_room_code.moc"
