/*
 * Table-driven checks of roomCodeFromInviteUri, which turns a link into a room code or nothing.
 * roomCode_data pairs each link with its expected code, and roomCode parses the link against the
 * fixed site host and compares. The rows show which links the function accepts: the own scheme
 * with the code as host or as the first path segment after invite or room, and http or https links
 * on the site host whose first segment is invite or room. The code is read after percent-decoding
 * and trimming, upper-cased, and limited to letters and digits; two characters are too few, four
 * are enough, twelve pass and thirteen fail.
 */
#include "app/invite_link.h"

#include <QtTest>

class TestInviteLink : public QObject {
    Q_OBJECT
private slots:
    void roomCode_data();
    void roomCode();
};

namespace {
// The bare host, without scheme, that web invitations must match exactly.
const QString kSite = QStringLiteral("play.example.org");
}

void TestInviteLink::roomCode_data()
{
    QTest::addColumn<QString>("link");
    QTest::addColumn<QString>("expected"); // empty: no code

    // Own scheme.
    QTest::newRow("host is the code") << "vendral://abcd12"
                                      << "ABCD12";
    QTest::newRow("invite path") << "vendral://invite/abcd"
                                 << "ABCD";
    QTest::newRow("room path") << "vendral://room/xy12z"
                               << "XY12Z";
    QTest::newRow("upper-case scheme and host") << "VENDRAL://INVITE/k7q2"
                                                << "K7Q2";
    QTest::newRow("too short") << "vendral://invite/ab"
                               << "";
    QTest::newRow("invite without path") << "vendral://invite"
                                         << "";
    QTest::newRow("room without path") << "vendral://room/"
                                       << "";
    QTest::newRow("later segments ignored") << "vendral://invite/abcd/zzz!"
                                            << "ABCD";
    QTest::newRow("query and fragment not read") << "vendral://invite/abcd?code=EFGH#IJKL"
                                                 << "ABCD";
    // The port after the room host is ignored; only the first path segment is read.
    QTest::newRow("port not read") << "vendral://room:99/abcd"
                                   << "ABCD";
    QTest::newRow("empty host") << "vendral:///abcd"
                                << "";
    QTest::newRow("no host at all") << "vendral:abcd"
                                    << "";
    // Decoded spaces are trimmed before the code is checked.
    QTest::newRow("spaces around the code") << "vendral://invite/%20%20abcd%20"
                                            << "ABCD";
    QTest::newRow("encoded letters") << "vendral://invite/%61bcd"
                                     << "ABCD";
    QTest::newRow("hyphen") << "vendral://invite/ab-cd"
                            << "";
    QTest::newRow("thirteen characters") << "vendral://invite/abcdefghijklm"
                                         << "";
    QTest::newRow("twelve characters") << "vendral://invite/abcdefghijkl"
                                       << "ABCDEFGHIJKL";
    // A decoded non-ASCII letter rejects the whole code.
    QTest::newRow("letter outside A-Z") << "vendral://invite/%C3%A9abc"
                                        << "";
    // The decoded slash stays inside the first segment, where it is an invalid character instead
    // of a path separator.
    QTest::newRow("encoded slash stays in the segment") << "vendral://invite/ab%2Fcd"
                                                        << "";
    QTest::newRow("path traversal") << "vendral://invite/..%2F..%2Fetc"
                                    << "";

    // The game web site.
    QTest::newRow("site invite") << "https://play.example.org/invite/k7q2"
                                 << "K7Q2";
    QTest::newRow("site room extra") << "https://play.example.org/room/K7Q2/extra"
                                     << "K7Q2";
    QTest::newRow("plain http") << "http://play.example.org/room/K7Q2"
                                << "K7Q2";
    QTest::newRow("site host upper-case") << "https://PLAY.example.ORG/invite/k7q2"
                                          << "K7Q2";
    QTest::newRow("site invite alone") << "https://play.example.org/invite"
                                       << "";
    QTest::newRow("site other first segment") << "https://play.example.org/join/K7Q2"
                                              << "";
    QTest::newRow("other host") << "https://evil.example.com/invite/K7Q2"
                                << "";
    // The host must match the site exactly; neither a longer host ending in another domain nor
    // user info before another host passes.
    QTest::newRow("site as a sub-domain of another") << "https://play.example.org.evil.com/invite/K7Q2"
                                                     << "";
    QTest::newRow("user info before another host") << "https://play.example.org@evil.com/invite/K7Q2"
                                                   << "";
    QTest::newRow("site bad code") << "https://play.example.org/invite/K7_Q2"
                                   << "";

    // Other schemes.
    QTest::newRow("file") << "file:///invite/ABCD"
                          << "";
    QTest::newRow("javascript") << "javascript://invite/ABCD"
                                << "";
    QTest::newRow("not a link") << "ABCD"
                                << "";
    QTest::newRow("empty") << ""
                           << "";
}

void TestInviteLink::roomCode()
{
    QFETCH(QString, link);
    QFETCH(QString, expected);
    const std::optional<QString> code = roomCodeFromInviteUri(QUrl(link), kSite);
    if (expected.isEmpty())
        QVERIFY2(!code.has_value(), qPrintable(code.value_or(QString())));
    else
        QCOMPARE(code.value_or(QStringLiteral("<none>")), expected);
}

QTEST_GUILESS_MAIN(TestInviteLink)
#include "tst_invite_link.moc"
