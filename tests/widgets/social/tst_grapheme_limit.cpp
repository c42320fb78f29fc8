// Lengths of typed text counted in the characters people see: the counting and cutting
// rule over emoji, combining marks, Hangul jamo and flags, and the note body that uses it.

#include "support/widgets_test_support.h"
#include "widgets/social/grapheme_limit.h"
#include "widgets/social/note_compose_dialog.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QTest>

namespace {
// Tests counting and cutting text by the characters people see, then the note body limit built on
// that rule. graphemeCount counts visible characters, firstGraphemes keeps the first ones whole,
// and limitEdit decides what an edit may keep and where the cursor goes. The constants are UTF-8
// byte sequences that each take several UTF-16 units yet show as one character, as their comments
// name; kGrin is one surrogate pair.
const QString kGrin = QString::fromUtf8("\xF0\x9F\x98\x80");                      // one pair
const QString kThumbTone = QString::fromUtf8("\xF0\x9F\x91\x8D\xF0\x9F\x8F\xBD"); // emoji + skin tone
const QString kFamily =
    QString::fromUtf8("\xF0\x9F\x91\xA8\xE2\x80\x8D\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x91\xA7");
const QString kAccented = QString::fromUtf8("e\xCC\x81\xCC\xA3");                   // e + two marks
const QString kJamoHan = QString::fromUtf8("\xE1\x84\x92\xE1\x85\xA1\xE1\x86\xAB"); // 한 from jamo
const QString kHan = QString::fromUtf8("\xED\x95\x9C");                             // 한 precomposed
const QString kFlag = QString::fromUtf8("\xF0\x9F\x87\xB0\xF0\x9F\x87\xB7");        // KR flag
} // namespace

class TestGraphemeLimit : public QObject {
    Q_OBJECT
private slots:
    void counts_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("count");
        // Empty text counts as zero.
        QTest::newRow("empty") << QString() << 0;
        QTest::newRow("latin") << QStringLiteral("Mina") << 4;
        QTest::newRow("emoji pair") << kGrin << 1;
        QTest::newRow("emoji with skin tone") << kThumbTone << 1;
        QTest::newRow("family joined by ZWJ") << kFamily << 1;
        // Two letters, each with its two marks, count 2, one per letter.
        QTest::newRow("combining marks") << kAccented + kAccented << 2;
        QTest::newRow("Hangul jamo and precomposed") << kJamoHan + kHan << 2;
        QTest::newRow("two flags") << kFlag + kFlag << 2;
        // The grin counts 1, then the flag letters pair up from the start of their run: 1 + 2 = 3.
        QTest::newRow("flag after an emoji") << kGrin + kFlag + kFlag << 3;
        // kFlag.left(2) is a single flag letter, which counts on its own: one flag plus one lone
        // letter gives 2.
        QTest::newRow("odd letter of a flag alone") << kFlag + kFlag.left(2) << 2;
        // The newline counts as one character: a, grin, flag, accented letter and newline make 5.
        QTest::newRow("mixed") << QStringLiteral("a") + kGrin + kFlag + kAccented + QStringLiteral("\n") << 5;
        // A lone surrogate still counts as one character rather than zero.
        QTest::newRow("lone high surrogate") << QString(QChar(0xD83D)) << 1;
    }
    void counts()
    {
        QFETCH(QString, text);
        QFETCH(int, count);
        QCOMPARE(graphemeCount(text), count);
    }

    void firstCharactersStayWhole_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("max");
        QTest::addColumn<QString>("kept");
        QTest::newRow("shorter than the limit") << QStringLiteral("abc") << 5 << QStringLiteral("abc");
        QTest::newRow("exactly the limit") << QStringLiteral("abc") << 3 << QStringLiteral("abc");
        QTest::newRow("latin cut") << QStringLiteral("abcdef") << 3 << QStringLiteral("abc");
        // Three whole pairs are kept, 6 code units, and the fourth pair is dropped entirely.
        QTest::newRow("emoji never halved") << kGrin.repeated(4) << 3 << kGrin.repeated(3);
        QTest::newRow("skin tone stays on its emoji")
            << kThumbTone.repeated(3) << 2 << kThumbTone.repeated(2);
        QTest::newRow("family stays whole")
            << QStringLiteral("a") + kFamily + kFamily << 2 << QStringLiteral("a") + kFamily;
        QTest::newRow("marks stay on their letter") << kAccented.repeated(3) << 1 << kAccented;
        QTest::newRow("jamo stay one syllable") << kJamoHan.repeated(3) << 2 << kJamoHan.repeated(2);
        QTest::newRow("flag not split into letters") << kFlag.repeated(3) << 1 << kFlag;
        // With a max of 2, the grin and the first flag stay, and the second flag is dropped whole.
        QTest::newRow("flag after an emoji kept whole") << kGrin + kFlag + kFlag << 2 << kGrin + kFlag;
        // A limit of 0 gives an empty string.
        QTest::newRow("nothing allowed") << QStringLiteral("abc") << 0 << QString();
    }
    void firstCharactersStayWhole()
    {
        QFETCH(QString, text);
        QFETCH(int, max);
        QFETCH(QString, kept);
        QCOMPARE(firstGraphemes(text, max), kept);
    }

    void edits_data()
    {
        // The columns are the text before the edit, the text after the raw edit with its cursor,
        // and the text and cursor expected after limitEdit, with a limit of 3.
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("after");
        QTest::addColumn<int>("cursor");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("cursorAfter");
        // Three grins make 3 characters in 6 code units, exactly at the limit.
        const QString full = kGrin.repeated(3);
        QTest::newRow("within the limit")
            << QStringLiteral("ab") << QStringLiteral("abc") << 3 << QStringLiteral("abc") << 3;
        QTest::newRow("typing into a full field is refused")
            << full << full + QStringLiteral("x") << int(full.size()) + 1 << full << int(full.size());
        QTest::newRow("refused in the middle: cursor where the typing began")
            << full << kGrin + kFlag + kGrin + kGrin << 6 << full << 2;
        QTest::newRow("paste into a field not yet full keeps the first")
            << kGrin << kGrin + kFamily + kFamily + kFlag << int((kGrin + kFamily + kFamily + kFlag).size())
            << kGrin + kFamily + kFamily << int((kGrin + kFamily + kFamily).size());
        QTest::newRow("deleting from a longer text set elsewhere")
            << QStringLiteral("abcde") << QStringLiteral("abcd") << 4 << QStringLiteral("abc") << 3;
        QTest::newRow("deleting within the limit") << full << kGrin << 2 << kGrin << 2;
    }
    void edits()
    {
        QFETCH(QString, before);
        QFETCH(QString, after);
        QFETCH(int, cursor);
        QFETCH(QString, text);
        QFETCH(int, cursorAfter);
        // The limit for every row is 3 characters.
        const LimitedEdit limited = limitEdit(before, after, cursor, 3);
        QCOMPARE(limited.text, text);
        QCOMPARE(limited.cursor, cursorAfter);
    }

    // The note body: 1000 characters as people see them, however many code units they take.
    void noteBodyCountsWhatPeopleSee()
    {
        NoteComposeDialog::Props props;
        props.candidates = {std::make_shared<const FriendProfile>(
            FriendProfile{QStringLiteral("u1"), QStringLiteral("Ana"), std::nullopt, false})};
        // onSend returns true, and the dialog is only built here, never sent.
        props.onSend = [](const QString&, const QString&) { return true; };
        NoteComposeDialog dialog(props);
        QPlainTextEdit* body = dialog.bodyField();
        auto* counter = dialog.findChild<QLabel*>(QStringLiteral("NoteBodyCounter"));
        QVERIFY(counter);
        // 1003 family emoji, each several code units, are cut to 1000 whole characters, and the
        // counter counts characters rather than code units.
        body->setPlainText(kFamily.repeated(1003));
        QCOMPARE(body->toPlainText(), kFamily.repeated(1000));
        QCOMPARE(counter->text(), QStringLiteral("1000/1000"));
        // Typing into a full body is refused, leaving the text unchanged.
        body->insertPlainText(QStringLiteral("x"));
        QCOMPARE(body->toPlainText(), kFamily.repeated(1000));
        // 600 grins and 399 flags give 999 characters, one below the limit.
        body->setPlainText(kGrin.repeated(600) + kFlag.repeated(399));
        QCOMPARE(counter->text(), QStringLiteral("999/1000"));
        body->moveCursor(QTextCursor::End);
        // Two accented letters are typed at the end, but only the first fits, bringing the count
        // to 1000.
        body->insertPlainText(kAccented + kAccented);
        QCOMPARE(body->toPlainText(), kGrin.repeated(600) + kFlag.repeated(399) + kAccented);
        QCOMPARE(counter->text(), QStringLiteral("1000/1000"));
    }
};

QTEST_MAIN(TestGraphemeLimit)
#include "tst_grapheme_limit.moc"
