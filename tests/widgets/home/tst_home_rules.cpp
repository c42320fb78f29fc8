// The home screen's rules and texts: scale and column width, the code Enter Room sends,
// the sign-in labels, the inbox badge, the avatar's text, which picture addresses load,
// and the texts with numbers in four languages.

#include "l10n/app_localizations.h"
#include "widgets/home/home_screen_rules.h"
#include "widgets/home/home_texts.h"

#include <QTest>

// Every test here calls plain functions and takes no widgets, so QTEST_APPLESS_MAIN runs them
// without a QApplication.
class TestHomeRules : public QObject {
    Q_OBJECT
private slots:
    void scale_data()
    {
        QTest::addColumn<QSizeF>("area");
        QTest::addColumn<double>("scale");
        QTest::newRow("1000x950") << QSizeF(1000, 950) << 1.35;
        // In these rows the scale is 1.35 exactly when both sides are at least 900; 899 in either
        // side gives 1.
        QTest::newRow("1600x899") << QSizeF(1600, 899) << 1.0;
        QTest::newRow("900x900") << QSizeF(900, 900) << 1.35;
        QTest::newRow("portrait 899x2000") << QSizeF(899, 2000) << 1.0;
        QTest::newRow("1920x1080") << QSizeF(1920, 1080) << 1.35;
    }
    void scale()
    {
        QFETCH(QSizeF, area);
        QFETCH(double, scale);
        QCOMPARE(homeScaleFor(area), scale);
    }

    void columnWidth_data()
    {
        QTest::addColumn<double>("bodyWidth");
        QTest::addColumn<double>("width");
        // The width is 0.28 x body width, held between 280 and 380. 999 x 0.28 = 279.72 is raised
        // to 280.
        QTest::newRow("narrow window") << 500.0 << 280.0;
        QTest::newRow("just under the minimum") << 999.0 << 280.0;
        // 1200 x 0.28 = 336, inside the bounds, so it is kept.
        QTest::newRow("between") << 1200.0 << 336.0;
        // 380 / 0.28 is this width, the point where the upper bound starts.
        QTest::newRow("at the maximum") << 1357.142857142857 << 380.0;
        QTest::newRow("wide window") << 1920.0 << 380.0;
    }
    void columnWidth()
    {
        QFETCH(double, bodyWidth);
        QFETCH(double, width);
        QVERIFY(qAbs(homeControlColumnWidth(bodyWidth) - width) < 1e-6);
    }

    void columns_data()
    {
        QTest::addColumn<QSizeF>("area");
        QTest::addColumn<double>("content");
        QTest::addColumn<bool>("stacked");
        QTest::addColumn<QRectF>("control");
        QTest::addColumn<QRectF>("ability");
        QTest::addColumn<QRectF>("score");
        // 280 + 2 x 200 + paddings and gaps: 728 is the narrowest body with three columns.
        QTest::newRow("1920x1080 side by side")
            << QSizeF(1920, 1080) << 500.0 << false << QRectF(12, 12, 380, 1056) << QRectF(404, 12, 746, 1056)
            << QRectF(1162, 12, 746, 1056);
        QTest::newRow("728 wide still side by side")
            << QSizeF(728, 700) << 500.0 << false << QRectF(12, 12, 280, 676) << QRectF(304, 12, 200, 676)
            << QRectF(516, 12, 200, 676);
        // Stacked, the control spans 727 - 24 = 703 and is as tall as its content (300). The
        // catalogue starts at 12 + 300 + 12 = 324 and splits 703 - 12 = 691 into 345 and 346.
        QTest::newRow("727 wide stacks") << QSizeF(727, 700) << 300.0 << true << QRectF(12, 12, 703, 300)
                                         << QRectF(12, 324, 345, 364) << QRectF(369, 324, 346, 364);
        QTest::newRow("600x1000: the column as tall as its content")
            << QSizeF(600, 1000) << 420.0 << true << QRectF(12, 12, 576, 420) << QRectF(12, 444, 282, 544)
            << QRectF(306, 444, 282, 544);
        // The control is cut to 644 = 1000 - 24 - 12 - 320, so the catalogue below keeps 320 rows.
        QTest::newRow("a long column leaves the catalogue 320")
            << QSizeF(600, 1000) << 900.0 << true << QRectF(12, 12, 576, 644) << QRectF(12, 668, 282, 320)
            << QRectF(306, 668, 282, 320);
        // Here the control gets 261 rows. The catalogue starts at 12 + 261 + 12 = 285 and runs to
        // 12 above the foot: 500 - 12 - 285 = 203.
        QTest::newRow("a low body: 55 % of the height")
            << QSizeF(600, 500) << 900.0 << true << QRectF(12, 12, 576, 261) << QRectF(12, 285, 282, 203)
            << QRectF(306, 285, 282, 203);
        // At a height of 24 only the padding fits, so every height is 0 and none is negative. The
        // catalogue splits 276 - 12 into 132 each.
        QTest::newRow("nothing left below") << QSizeF(300, 24) << 100.0 << true << QRectF(12, 12, 276, 0)
                                            << QRectF(12, 24, 132, 0) << QRectF(156, 24, 132, 0);
    }
    void columns()
    {
        QFETCH(QSizeF, area);
        QFETCH(double, content);
        QFETCH(bool, stacked);
        QFETCH(QRectF, control);
        QFETCH(QRectF, ability);
        QFETCH(QRectF, score);
        const HomeColumns c = homeColumns(area, content);
        QCOMPARE(c.stacked, stacked);
        QCOMPARE(c.control, control);
        QCOMPARE(c.ability, ability);
        QCOMPARE(c.score, score);
    }

    // The control column against the texts it holds: the plain width and scale where they
    // fit, a wider column where the catalogue can spare it, a smaller scale where not.
    void columnFit_data()
    {
        QTest::addColumn<QSizeF>("area");
        QTest::addColumn<double>("widest");
        QTest::addColumn<double>("measuredScale");
        QTest::addColumn<double>("width");
        QTest::addColumn<double>("scale");
        QTest::newRow("1920x1080: fits in 380") << QSizeF(1920, 1080) << 370.0 << 1.35 << 380.0 << 1.35;
        // 1024 x 0.28 = 286.72, and 600 rows keep the scale at 1.
        QTest::newRow("1024x600: fits in 0.28") << QSizeF(1024, 600) << 250.0 << 1.0 << 286.72 << 1.0;
        // The measured 330.4 is over 286.72, and the column widens to the next whole pixel, 331.
        QTest::newRow("1024x900: wider than 0.28, widened")
            << QSizeF(1024, 900) << 330.4 << 1.35 << 331.0 << 1.35;
        QTest::newRow("960x900: widened from 280") << QSizeF(960, 900) << 300.0 << 1.35 << 300.0 << 1.35;
        QTest::newRow("3840x2160: past 380 too") << QSizeF(3840, 2160) << 402.0 << 1.35 << 402.0 << 1.35;
        // Measured before the scale took effect: the lines grow with it.
        QTest::newRow("1024x900 measured at 1") << QSizeF(1024, 900) << 250.0 << 1.0 << 338.0 << 1.35;
        // 337.5 at 1.35 is 250 at scale 1, which fits in the plain 286.72.
        QTest::newRow("1024x600 measured at 1.35") << QSizeF(1024, 600) << 337.5 << 1.35 << 286.72 << 1.0;
        // 960 leaves 512 beside two catalogue columns of 200: the scale makes up the rest.
        QTest::newRow("960x900: wider than the catalogue spares")
            << QSizeF(960, 900) << 640.0 << 1.35 << 512.0 << 1.08;
        // 1.35 x 512 / 2000 would be about 0.35, and the scale is held at 1.
        QTest::newRow("never below 1") << QSizeF(960, 900) << 2000.0 << 1.35 << 512.0 << 1.0;
        // Stacked, the column spans the body already.
        QTest::newRow("360x640 stacked, fits") << QSizeF(360, 640) << 300.0 << 1.0 << 280.0 << 1.0;
        QTest::newRow("360x640 stacked, too wide") << QSizeF(360, 640) << 400.0 << 1.0 << 280.0 << 1.0;
        // A zero measurement leaves the plain width and the area's own scale.
        QTest::newRow("nothing measured") << QSizeF(1024, 900) << 0.0 << 0.0 << 286.72 << 1.35;
    }
    void columnFit()
    {
        QFETCH(QSizeF, area);
        QFETCH(double, widest);
        QFETCH(double, measuredScale);
        QFETCH(double, width);
        QFETCH(double, scale);
        const HomeColumnFit fit = homeColumnFit(area, widest, measuredScale);
        QVERIFY2(qAbs(fit.width - width) < 1e-6, qPrintable(QString::number(fit.width)));
        QVERIFY2(qAbs(fit.scale - scale) < 1e-6, qPrintable(QString::number(fit.scale)));
        // The catalogue keeps its two columns beside a widened column.
        const HomeColumns c = homeColumns(area, 100, fit.width);
        if (!c.stacked) {
            QCOMPARE(c.control.width(), fit.width);
            QVERIFY(c.ability.width() >= kHomeMinCatalogueColumnWidth);
            QVERIFY(c.score.width() >= kHomeMinCatalogueColumnWidth);
            QVERIFY(c.score.right() <= area.width() - kHomePadding + 1e-6);
        }
    }

    void signInButtons_data()
    {
        QTest::addColumn<bool>("checking");
        QTest::addColumn<bool>("signingIn");
        QTest::addColumn<int>("label");
        QTest::addColumn<bool>("enabled");
        // Only the idle state leaves the buttons enabled.
        QTest::newRow("idle") << false << false << int(SignInLabel::Own) << true;
        QTest::newRow("checking") << true << false << int(SignInLabel::Checking) << false;
        QTest::newRow("signing in") << false << true << int(SignInLabel::SigningIn) << false;
        // When both flags are set, the checking label is shown rather than the signing-in one.
        QTest::newRow("both: checking wins") << true << true << int(SignInLabel::Checking) << false;
    }
    void signInButtons()
    {
        QFETCH(bool, checking);
        QFETCH(bool, signingIn);
        QFETCH(int, label);
        QFETCH(bool, enabled);
        const SignInButtonsState state = signInButtonsState(checking, signingIn);
        QCOMPARE(int(state.label), label);
        QCOMPARE(state.enabled, enabled);
    }

    void inboxBadge_data()
    {
        QTest::addColumn<int>("notes");
        QTest::addColumn<int>("unread");
        QTest::addColumn<bool>("tappable");
        QTest::addColumn<QString>("count");
        QTest::newRow("no notes") << 0 << 0 << false << "";
        // With no notes the badge is neither tappable nor counted, whatever unread count comes
        // with it.
        QTest::newRow("no notes, stray unread count") << 0 << 4 << false << "";
        // Notes with none unread still make the badge tappable, with no count text.
        QTest::newRow("3 notes, none unread") << 3 << 0 << true << "";
        QTest::newRow("1 unread") << 3 << 1 << true << "1";
        QTest::newRow("99 unread") << 120 << 99 << true << "99";
        // Counts above 99 are shown as 99+.
        QTest::newRow("100 unread") << 120 << 100 << true << "99+";
        QTest::newRow("150 unread") << 150 << 150 << true << "99+";
    }
    void inboxBadge()
    {
        QFETCH(int, notes);
        QFETCH(int, unread);
        QFETCH(bool, tappable);
        QFETCH(QString, count);
        const InboxBadge badge = inboxBadgeFor(notes, unread);
        QCOMPARE(badge.tappable, tappable);
        QCOMPARE(badge.mailBadge, tappable);
        QCOMPARE(badge.countText, count);
    }

    void avatarText_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("text");
        // The expected text is the name's first user-perceived character, taken as it is with no
        // case change.
        QTest::newRow("latin, case kept") << "bob"
                                          << "b";
        QTest::newRow("hangul") << QStringLiteral("민수") << QStringLiteral("민");
        QTest::newRow("empty name") << ""
                                    << "";
        // The rows keep clusters whole: a base letter with its combining mark, an emoji with its
        // skin-tone modifier, and a pair of regional indicators each count as one character.
        QTest::newRow("combining accent") << QStringLiteral("e\u0301lodie") << QStringLiteral("e\u0301");
        QTest::newRow("emoji with skin tone")
            << QStringLiteral("\U0001F44D\U0001F3FDfan") << QStringLiteral("\U0001F44D\U0001F3FD");
        QTest::newRow("flag") << QStringLiteral("\U0001F1F0\U0001F1F7 kim")
                              << QStringLiteral("\U0001F1F0\U0001F1F7");
        // Leading whitespace is not trimmed, so a blank comes back.
        QTest::newRow("leading blank kept") << " ann"
                                            << " ";
    }
    void avatarText()
    {
        QFETCH(QString, name);
        QFETCH(QString, text);
        QCOMPARE(profileAvatarText(name), text);
    }

    void webImageAddress_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("loads");
        // Only http and https addresses that have a host load, and the scheme is matched without
        // regard to case.
        QTest::newRow("https") << "https://lh3.example.com/a/photo.png" << true;
        QTest::newRow("http") << "http://127.0.0.1:8080/p.jpg" << true;
        QTest::newRow("upper-case scheme") << "HTTPS://example.com/p.png" << true;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("local file") << "file:///home/user/.ssh/id_rsa" << false;
        QTest::newRow("data") << "data:image/png;base64,iVBORw0KGgo=" << false;
        QTest::newRow("ftp") << "ftp://example.com/p.png" << false;
        QTest::newRow("qrc") << "qrc:/icon.png" << false;
        QTest::newRow("relative path") << "../../etc/passwd" << false;
        QTest::newRow("absolute path") << "/etc/passwd" << false;
        // A scheme without a host is rejected.
        QTest::newRow("no host") << "http:///p.png" << false;
        QTest::newRow("javascript") << "javascript:alert(1)" << false;
        // The address is not trimmed, so a leading blank rejects it.
        QTest::newRow("leading blank") << " https://example.com/p.png" << false;
    }
    void webImageAddress()
    {
        QFETCH(QString, address);
        QFETCH(bool, loads);
        QCOMPARE(isWebImageAddress(address), loads);
    }

    void numberTexts_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("points");
        QTest::addColumn<QString>("seats");
        QTest::addColumn<QString>("codeLabel");
        QTest::addColumn<QString>("emptyCode");
        // English and Korean put a space between the number and the unit, while Japanese and
        // Chinese do not.
        QTest::newRow("en") << "en"
                            << "120 Ven"
                            << "3 players"
                            << "Room Code (Optional)"
                            << "Please enter a room code.";
        QTest::newRow("ko") << "ko"
                            << "120 Ven" << QStringLiteral("3명") << QStringLiteral("방 코드 (선택)")
                            << QStringLiteral("방 코드를 입력해 주세요.");
        QTest::newRow("ja") << "ja"
                            << "120Ven" << QStringLiteral("3人") << QStringLiteral("ルームコード (任意)")
                            << QStringLiteral("ルームコードを入力してください。");
        QTest::newRow("zh") << "zh"
                            << "120Ven" << QStringLiteral("3人") << QStringLiteral("房间代码 (可选)")
                            << QStringLiteral("请输入房间代码。");
    }
    void numberTexts()
    {
        QFETCH(QString, language);
        QFETCH(QString, points);
        QFETCH(QString, seats);
        QFETCH(QString, codeLabel);
        QFETCH(QString, emptyCode);
        // Each language's strings are looked up directly, so the app's current language is left
        // unchanged.
        const AppLocalizationsPtr l10n = lookupAppLocalizations(language);
        QCOMPARE(homePointsChipText(*l10n, 120), points);
        QCOMPARE(homeSeatItemText(*l10n, 3), seats);
        QCOMPARE(homeRoomCodeLabel(*l10n), codeLabel);
        QCOMPARE(homeEmptyRoomCodeText(*l10n), emptyCode);
    }
};

QTEST_APPLESS_MAIN(TestHomeRules)
#include "tst_home_rules.moc"
