// The shared advance cache: what it gives is what the font measures, for the font asked.

#include "support/widgets_test_support.h"
#include "widgets/kit/fonts.h"
#include "widgets/kit/text_advance.h"

#include <QFontMetricsF>
#include <QTest>

class TestTextAdvance : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { installAppFonts(); }

    void advanceIsTheFontsOwn_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("letters") << QStringLiteral("Mina Park");
        QTest::newRow("empty") << QString();
        QTest::newRow("emoji joined")
            << QStringLiteral("\U0001F468\u200D\U0001F469\u200D\U0001F467\U0001F44D\U0001F3FD");
        QTest::newRow("marks") << QStringLiteral("a\u0301\u0302\u0303b\u0300");
        QTest::newRow("Korean") << QStringLiteral("구경 중");
    }

    // Asked twice, and in two fonts in turn: each answer is the font's own measure, never
    // the other font's kept one.
    void advanceIsTheFontsOwn()
    {
        QFETCH(QString, text);
        const QFont small = appFont(12, 600);
        const QFont large = appFont(20, 700);
        for (int round = 0; round < 2; ++round) {
            QCOMPARE(cachedAdvance(small, text), QFontMetricsF(small).horizontalAdvance(text));
            QCOMPARE(cachedAdvance(large, text), QFontMetricsF(large).horizontalAdvance(text));
        }
        if (!text.isEmpty())
            QVERIFY(cachedAdvance(large, text) > cachedAdvance(small, text));
    }
};

QTEST_MAIN(TestTextAdvance)
#include "tst_text_advance.moc"
