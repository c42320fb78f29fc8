// Shared painters and helpers: the scale rule, blur, cover scaling, icons and fonts.

#include "support/widgets_test_support.h"
#include "widgets/kit/fonts.h"
#include "widgets/kit/icons.h"
#include "widgets/kit/painters.h"
#include "widgets/kit/palette.h"
#include "widgets/kit/scale.h"
#include "widgets/kit/styled_text_field.h"

#include <QLineEdit>
#include <QPainter>
#include <QRawFont>
#include <QTest>

// Each slot checks one shared helper against sizes or pixels it works out itself. initTestCase
// installs the application fonts first, so the font and text-field checks run with those families
// loaded.
class TestPainters : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { installAppFonts(); }

    // The rows bracket a height threshold of 900. At 899 both scales stay 1.0, and at 900 the
    // table scale turns 1.35 and the dialog scale 1.5. The tall narrow row shows that a width of
    // 899 also keeps 1.0, however tall the area is.
    void scaleRule_data()
    {
        QTest::addColumn<QSize>("area");
        QTest::addColumn<double>("table");
        QTest::addColumn<double>("dialog");
        QTest::newRow("small") << QSize(800, 600) << 1.0 << 1.0;
        QTest::newRow("just under") << QSize(1600, 899) << 1.0 << 1.0;
        QTest::newRow("at 900") << QSize(1600, 900) << 1.35 << 1.5;
        QTest::newRow("tall narrow") << QSize(899, 2000) << 1.0 << 1.0;
        QTest::newRow("large") << QSize(2000, 1200) << 1.35 << 1.5;
    }

    void scaleRule()
    {
        QFETCH(QSize, area);
        QFETCH(double, table);
        QFETCH(double, dialog);
        QCOMPARE(tableScaleFor(QSizeF(area)), table);
        QCOMPARE(dialogScaleFor(QSizeF(area)), dialog);
    }

    // A flat image must come back the same size and colour, even at the corner where the blur
    // reaches past the edge. A small white square must come out dimmed at its centre, still reach
    // 6 px out, and spread equally left and right and up and down.
    void blurKeepsFlatAreasAndSpreadsEvenly()
    {
        QImage flat(64, 48, QImage::Format_ARGB32_Premultiplied);
        flat.fill(QColor(40, 120, 80));
        const QImage blurredFlat = gaussianBlurred(flat, 10);
        QCOMPARE(blurredFlat.size(), flat.size());
        // Edges are repeated outward: no dark border.
        QCOMPARE(blurredFlat.pixelColor(0, 0), QColor(40, 120, 80));
        QCOMPARE(blurredFlat.pixelColor(32, 24), QColor(40, 120, 80));

        QImage dot(61, 61, QImage::Format_ARGB32_Premultiplied);
        dot.fill(Qt::black);
        // fillRect(28, 28, 5, 5) covers columns and rows 28 to 32, so (30, 30) is the square's
        // exact centre and the ±6 probes sit symmetrically about it.
        QPainter(&dot).fillRect(28, 28, 5, 5, Qt::white);
        const QImage spread = gaussianBlurred(dot, 4);
        const int centre = qRed(spread.pixel(30, 30));
        QVERIFY(centre < 255 && centre > 0);
        QCOMPARE(qRed(spread.pixel(30 - 6, 30)), qRed(spread.pixel(30 + 6, 30)));
        QCOMPARE(qRed(spread.pixel(30, 30 - 6)), qRed(spread.pixel(30, 30 + 6)));
        QVERIFY(qRed(spread.pixel(30 + 6, 30)) > 0);
    }

    // The dialogs' card: cream inside, a tan line along the straight edges, and the rounded
    // corners left clear so the barrier shows through.
    void creamPanel()
    {
        QImage image(120, 80, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        {
            QPainter painter(&image);
            paintCreamPanel(painter, QRectF(image.rect()), 20);
        }
        // The tan line is one pixel wide, since (60, 1) is already cream. With 20 passed as the
        // corner argument, (1, 1) and (118, 78) fall outside the rounded corners and stay fully
        // transparent.
        QCOMPARE(image.pixel(60, 40), Palette::cream);
        QCOMPARE(image.pixel(60, 0), Palette::tan);
        QCOMPARE(image.pixel(0, 40), Palette::tan);
        QCOMPARE(image.pixel(119, 40), Palette::tan);
        QCOMPARE(image.pixel(60, 79), Palette::tan);
        QCOMPARE(image.pixel(60, 1), Palette::cream);
        QCOMPARE(qAlpha(image.pixel(1, 1)), 0);
        QCOMPARE(qAlpha(image.pixel(118, 78)), 0);
    }

    void coverScaling()
    {
        QImage wide(200, 100, QImage::Format_ARGB32_Premultiplied);
        wide.fill(Qt::red);
        QPainter(&wide).fillRect(0, 0, 50, 100, Qt::blue); // the left quarter
        // A 200×100 image covering 100×100 scales by max(100/200, 100/100) = 1 and keeps the
        // middle columns 50 to 149. That drops blue columns 0 to 49 exactly, so even x = 0 of the
        // result is red.
        const QImage square = coverScaled(wide, QSize(100, 100));
        QCOMPARE(square.size(), QSize(100, 100));
        // Cropped to fill: the middle of the wide picture, so the blue quarter is cut off.
        QCOMPARE(square.pixelColor(50, 50), QColor(Qt::red));
        QCOMPARE(square.pixelColor(0, 50), QColor(Qt::red));
        // An extra zoom factor of 1.06 must still return exactly the requested size, not a larger
        // image.
        const QImage zoomed = coverScaled(wide, QSize(100, 100), 1.06);
        QCOMPARE(zoomed.size(), QSize(100, 100));
    }

    void iconsAreInTheFont()
    {
        // The icon font is loaded before any lookup. Each listed codepoint must be present, and a
        // failure prints the missing one in hex.
        QVERIFY(loadMaterialIconFont());
        for (char16_t glyph :
             {MaterialIcon::infoOutline, MaterialIcon::visibility, MaterialIcon::logout,
              MaterialIcon::sportsKabaddi, MaterialIcon::dragIndicator, MaterialIcon::chatBubbleOutline,
              MaterialIcon::checkCircleOutline, MaterialIcon::micOff, MaterialIcon::mailOutline}) {
            QVERIFY2(hasMaterialIcon(glyph), qPrintable(QString::number(glyph, 16)));
        }
        QCOMPARE(materialIconCodepoint(QStringLiteral("logout")), MaterialIcon::logout);
        // Looking up an unknown name yields codepoint 0 rather than failing.
        QCOMPARE(materialIconCodepoint(QStringLiteral("no_such_icon")), char16_t(0));
    }

    void cjkFamilyFollowsTheLanguage_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("family");
        QTest::newRow("ko") << "ko"
                            << "Noto Sans CJK KR";
        QTest::newRow("ja") << "ja"
                            << "Noto Sans CJK JP";
        QTest::newRow("zh") << "zh"
                            << "Noto Sans CJK SC";
    }

    // The language is set before appFont is called, because the family appFont asks for depends on
    // it.
    void cjkFamilyFollowsTheLanguage()
    {
        QFETCH(QString, language);
        QFETCH(QString, family);
        widgets_test::setLanguage(language);
        const QFont font = appFont(14, 700);
        // families().first() is the family appFont requested. QFontInfo reports the family the
        // font system actually matched, so a family that cannot be resolved fails the second check
        // even when the request is right.
        QCOMPARE(font.families().first(), family);
        QCOMPARE(QFontInfo(font).family(), family);
        QVERIFY(QRawFont::fromFont(font).supportsCharacter(QChar(0x89C2))); // 观
        // Fractional sizes are kept.
        const QFont small = appFont(11.5, 600);
        // pixelSize is a whole number, so 11.5 may come back as 11 or 12. The 0.5 tolerance
        // accepts either.
        QVERIFY(qAbs(QFontInfo(small).pixelSize() - 11.5) <= 0.5);
    }

    // At scale 1.35 the height is qRound(52 × 1.35) = qRound(70.2) = 70. The outline is 1.35 wide
    // before focus and 2.5 × 1.35 = 3.375 after it. Focus alone floats the label while the field
    // is still empty.
    void styledTextField()
    {
        widgets_test::setLanguage(QStringLiteral("en"));
        widgets_test::HostWindow window(QSize(420, 160));
        auto* field = new StyledTextField(QStringLiteral("Room code (optional)"), 1.35, &window);
        field->setGeometry(20, 30, 360, field->sizeHint().height());
        field->show();
        QCOMPARE(field->height(), qRound(52 * 1.35));
        QVERIFY(!field->labelFloats());
        QCOMPARE(field->outlineWidth(), 1.35);
        widgets_test::savePng(&window, QStringLiteral("painters"), QStringLiteral("text_field_empty"));
        field->lineEdit()->setFocus();
        // Polled, because the focus change arrives through the event loop after setFocus.
        QTRY_VERIFY(field->lineEdit()->hasFocus());
        QVERIFY(field->labelFloats());
        QCOMPARE(field->outlineWidth(), 2.5 * 1.35);
        field->lineEdit()->setText(QStringLiteral("ABCD12"));
        widgets_test::savePng(&window, QStringLiteral("painters"), QStringLiteral("text_field_focused"));
    }
};

QTEST_MAIN(TestPainters)
#include "tst_painters.moc"
