// Wrapping a text at word boundaries, and inside a word only where none fits: the same lines
// as the toolkit's own wrap, and a word of a megabyte laid out at the cost of its length.

#include "widgets/kit/fonts.h"
#include "widgets/kit/wrapped_lines.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QTest>
#include <QTextOption>

namespace {

using Lines = QList<QPair<int, int>>; // start and length of each line

Lines wrappedLines(const QString& text, double width)
{
    QTextLayout layout(text, appFont(14));
    WrappedLines lines(layout);
    Lines out;
    layout.beginLayout();
    for (QTextLine line = lines.next(width); line.isValid(); line = lines.next(width))
        out.append({line.textStart(), line.textLength()});
    layout.endLayout();
    return out;
}

// The toolkit's own wrap at word boundaries or anywhere.
Lines toolkitLines(const QString& text, double width)
{
    QTextLayout layout(text, appFont(14));
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    Lines out;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        out.append({line.textStart(), line.textLength()});
    }
    layout.endLayout();
    return out;
}

QString words(int count)
{
    QStringList out;
    for (int i = 0; i < count; ++i)
        out << QStringLiteral("word%1").arg(i % 7 == 0 ? QStringLiteral("longerpiece") : QString::number(i));
    return out.join(QLatin1Char(' '));
}

} // namespace

class TestWrappedLines : public QObject {
    Q_OBJECT

private slots:
    void sameLinesAsTheToolkit_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("width");
        const QString longWord = QString(3000, QChar('w'));
        QTest::newRow("empty") << QString() << 200.0;
        QTest::newRow("one short word") << QStringLiteral("hello") << 200.0;
        QTest::newRow("sentence") << words(60) << 180.0;
        QTest::newRow("sentence, wide") << words(60) << 900.0;
        QTest::newRow("a word wider than the line")
            << QStringLiteral("hi ") + QString(80, QChar('m')) + " ok" << 150.0;
        QTest::newRow("long word among words") << words(20) + " " + longWord + " " + words(20) << 240.0;
        QTest::newRow("long word first") << longWord + " then words " + words(10) << 300.0;
        QTest::newRow("long word last") << words(10) + " " + longWord << 300.0;
        QTest::newRow("two long words") << longWord + " " + longWord << 410.0;
        QTest::newRow("line separators")
            << QStringLiteral("first") + QChar::LineSeparator + longWord + QChar::LineSeparator + "last"
            << 260.0;
        QTest::newRow("CJK") << QString::fromUtf16(u"안녕하세요 반갑습니다 ") + QString(900, QChar(0x4E2D))
                             << 200.0;
        QTest::newRow("emoji in one run") << QString(2000, QChar('a')) + QStringLiteral("😂😂😂") + "b" << 220.0;
        QTest::newRow("narrow") << words(5) + longWord << 12.0;
    }
    void sameLinesAsTheToolkit()
    {
        QFETCH(QString, text);
        QFETCH(double, width);
        QCOMPARE(wrappedLines(text, width), toolkitLines(text, width));
    }

    // A list sizes rows it has not shown by the guess and corrects them once shown: the guess
    // is near the laid-out count for what people write, so a row moves by a line at most.
    void estimatedLinesAreNearTheLaidOutOnes_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("width");
        QTest::newRow("empty") << QString() << 300.0;
        QTest::newRow("short") << QStringLiteral("Hello!") << 300.0;
        QTest::newRow("sentence") << words(30) << 300.0;
        QTest::newRow("chat line at the input's limit")
            << QStringLiteral(
                   "Did you see that? I had the pearls for the fox and the owl, and then the market "
                   "turned and all I could take was a single five. One more round and I win, promise!")
            << 316.0;
        QTest::newRow("one long word")
            << QStringLiteral("pneumonoultramicroscopicsilicovolcanoconiosis").repeated(4) << 316.0;
        QTest::newRow("Korean")
            << QString::fromUtf16(u"안녕하세요 반갑습니다 오늘도 한 판 더 해요 ").repeated(5) << 316.0;
        QTest::newRow("Chinese") << QString(150, QChar(0x4E2D)) << 316.0;
        QTest::newRow("emoji") << QStringLiteral("😂🎉🔥👍 ").repeated(30) << 316.0;
        QTest::newRow("marked letters") << QStringLiteral("a\u0301\u0302\u0303\u0304 ").repeated(40) << 316.0;
        QTest::newRow("line breaks") << QStringLiteral("one\ntwo\nthree") << 316.0;
    }
    void estimatedLinesAreNearTheLaidOutOnes()
    {
        QFETCH(QString, text);
        QFETCH(double, width);
        QString laidOut = text;
        laidOut.replace(QLatin1Char('\n'), QChar::LineSeparator);
        const int lines = std::max<int>(1, int(wrappedLines(laidOut, width).size()));
        const int guess = LineCountGuess(appFont(14)).lines(text, width);
        QVERIFY2(std::abs(guess - lines) <= std::max(1, lines / 5),
                 qPrintable(QStringLiteral("guessed %1 for %2 lines").arg(guess).arg(lines)));
    }

    // The toolkit alone takes over five minutes on this (about 1.5 s at 100,000); this takes
    // half a second alone, a few on a busy machine, and the bound leaves four times that.
    void megabyteInOneWordCostsItsLength()
    {
        const QString word(1 << 20, QChar('w'));
        QElapsedTimer timer;
        timer.start();
        const Lines lines = wrappedLines(word, 300);
        const qint64 ms = timer.elapsed();
        qDebug() << "a megabyte in one word:" << lines.size() << "lines in" << ms << "ms";
        QVERIFY(lines.size() > 1000);
        QCOMPARE(lines.last().first + lines.last().second, int(word.size()));
        QVERIFY2(ms < 20000, qPrintable(QString::number(ms)));
    }
};

QTEST_MAIN(TestWrappedLines)
#include "tst_wrapped_lines.moc"
