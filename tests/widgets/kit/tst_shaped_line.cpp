// Text shaped once and drawn many times: a shaped line draws what the painter's own text
// drawing draws, and a label shapes its lines once across repaints, again only when its text
// or width changes.

#include "support/widgets_test_support.h"
#include "widgets/kit/elided_label.h"
#include "widgets/kit/fonts.h"
#include "widgets/kit/shaped_line.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QTest>

namespace {

QImage drawn(const std::function<void(QPainter&)>& paint)
{
    QImage image(400, 60, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setPen(Qt::black);
    paint(p);
    return image;
}

// Text from people: letters, piled combining marks, joined emoji.
void hostileTexts()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("letters") << QStringLiteral("Ana's Turn");
    QTest::newRow("combining marks") << QStringLiteral("Z\u0351\u0352\u0353\u0354a\u0355\u0356\u0357\u0358l");
    QTest::newRow("joined emoji") << QStringLiteral("\U0001F468\u200D\U0001F469\u200D\U0001F467 hi");
    QTest::newRow("empty") << QString();
}

} // namespace

class TestShapedLine : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { installAppFonts(); }

    void drawsWhatThePainterDraws_data() { hostileTexts(); }
    void drawsWhatThePainterDraws()
    {
        QFETCH(QString, text);
        const QFont font = appFont(20, 700);
        const QFontMetricsF fm(font);
        const QPointF baseline(10, 40);
        const QImage expected = drawn([&](QPainter& p) {
            p.setFont(font);
            p.drawText(baseline, text);
        });
        const ShapedLine line(text, font);
        const QImage actual = drawn([&](QPainter& p) { line.draw(p, baseline); });
        QCOMPARE(actual, expected);
        QCOMPARE(line.width(), fm.horizontalAdvance(text));
    }

    // The shared lines stand in for the painter's own drawing of one line in a box: the same
    // pixels for every alignment, clipped to the box alike; a line drawn again is not shaped
    // again.
    void boxedTextDrawsWhatThePainterDraws_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("flags");
        const QList<std::pair<const char*, QString>> texts{
            {"letters", QStringLiteral("Ana's Turn")},
            {"combining marks", QStringLiteral("Z\u0351\u0352\u0353\u0354a\u0355\u0356\u0357\u0358l")},
            {"joined emoji", QStringLiteral("\U0001F468\u200D\U0001F469\u200D\U0001F467 hi")},
            {"wider than its box", QStringLiteral("A name far too long for the box it is drawn in")}};
        const QList<std::pair<const char*, int>> alignments{
            {"left, centred", Qt::AlignLeft | Qt::AlignVCenter},
            {"centred", Qt::AlignCenter},
            {"right, bottom", Qt::AlignRight | Qt::AlignBottom},
            {"left, top", Qt::AlignLeft | Qt::AlignTop}};
        for (const auto& [textName, text] : texts)
            for (const auto& [alignName, flags] : alignments)
                QTest::addRow("%s, %s", textName, alignName) << text << flags;
    }
    void boxedTextDrawsWhatThePainterDraws()
    {
        QFETCH(QString, text);
        QFETCH(int, flags);
        const QFont font = appFont(18, 600);
        const QRectF box(20.5, 8, 220, 44);
        const QImage expected = drawn([&](QPainter& p) {
            p.setFont(font);
            p.drawText(box, flags, text);
        });
        const QImage actual = drawn([&](QPainter& p) {
            p.setFont(font);
            drawShapedText(p, box, flags, text);
        });
        QCOMPARE(actual, expected);
        const int shaped = ShapedLine::shapedCount();
        drawn([&](QPainter& p) {
            p.setFont(font);
            drawShapedText(p, box, flags, text);
        });
        QCOMPARE(ShapedLine::shapedCount(), shaped);
    }

    void labelShapesOnceAcrossPaints_data() { hostileTexts(); }
    void labelShapesOnceAcrossPaints()
    {
        QFETCH(QString, text);
        widgets_test::HostWindow window(QSize(300, 80));
        auto* label = new ElidedLabel(text, &window);
        label->setTextFont(appFont(16, 500));
        label->setMaxLines(2);
        label->setGeometry(10, 10, 200, 50);
        label->show();
        // Repaints and size questions shape nothing more; a new text or width is shaped again.
        const auto repaintsShapeNothing = [label] {
            label->grab();
            const int shaped = ShapedLine::shapedCount();
            for (int i = 0; i < 5; ++i) {
                label->grab();
                label->sizeHint();
            }
            return ShapedLine::shapedCount() == shaped;
        };
        QVERIFY(repaintsShapeNothing());
        int before = ShapedLine::shapedCount();
        label->setText(text + QStringLiteral("!"));
        QVERIFY(repaintsShapeNothing());
        QVERIFY(ShapedLine::shapedCount() > before);
        before = ShapedLine::shapedCount();
        label->resize(120, 50);
        QVERIFY(repaintsShapeNothing());
        QVERIFY(ShapedLine::shapedCount() > before);
    }

    // People's texts come back (a name turned over and back, the same name on a seat and in
    // the chat): a text, font and width laid out and shaped a moment ago, by this label or
    // another, is neither laid out nor shaped again, and reads as it did. Another font is.
    void textThatCameBackIsNotShapedAgain_data() { hostileTexts(); }
    void textThatCameBackIsNotShapedAgain()
    {
        QFETCH(QString, text);
        if (text.isEmpty())
            QSKIP("nothing to lay out");
        const QString other = text + QStringLiteral(" \u2026 turned over");
        widgets_test::HostWindow window(QSize(300, 160));
        const auto labelAt = [&](int y, const QFont& font) {
            auto* label = new ElidedLabel(&window);
            label->setTextFont(font);
            label->setMaxLines(2);
            label->setGeometry(10, y, 200, 50);
            label->show();
            return label;
        };
        ElidedLabel* label = labelAt(10, appFont(15, 500));
        label->setText(text);
        label->grab();
        label->sizeHint();
        const QStringList firstLines = label->visibleLines();
        const bool firstElided = label->isElided();
        label->setText(other);
        label->grab();
        label->sizeHint();
        const QStringList otherLines = label->visibleLines();
        const int shaped = ShapedLine::shapedCount();
        const int laidOut = ElidedLabel::layoutCount();

        label->setText(text);
        label->grab();
        label->sizeHint();
        ElidedLabel* twin = labelAt(70, appFont(15, 500));
        twin->setText(other);
        twin->grab();
        twin->sizeHint();
        QCOMPARE(ShapedLine::shapedCount(), shaped);
        QCOMPARE(ElidedLabel::layoutCount(), laidOut);
        QCOMPARE(label->visibleLines(), firstLines);
        QCOMPARE(label->isElided(), firstElided);
        QCOMPARE(twin->visibleLines(), otherLines);

        ElidedLabel* bolder = labelAt(120, appFont(15, 800));
        bolder->setText(text);
        bolder->grab();
        QVERIFY(ShapedLine::shapedCount() > shaped);
        QVERIFY(ElidedLabel::layoutCount() > laidOut);
    }
};

QTEST_MAIN(TestShapedLine)
#include "tst_shaped_line.moc"
