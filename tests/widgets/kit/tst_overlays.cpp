// Room overlays, banners and shared panels: texts in four languages, measures, input
// rules and pictures at two window sizes.

#include "models/server_text.h"
#include "support/animation_test_support.h"
#include "support/picture_checks.h"
#include "support/widgets_test_support.h"
#include "widgets/frame/challenge_banner.h"
#include "widgets/frame/deep_link_joining_overlay.h"
#include "widgets/frame/reconnecting_overlay.h"
#include "widgets/frame/spectator_banner.h"
#include "widgets/frame/spectator_toast.h"
#include "widgets/kit/elided_label.h"
#include "widgets/kit/modal_route.h"
#include "widgets/kit/modal_route_stack.h"
#include "widgets/kit/section_panel.h"
#include "widgets/kit/table_background.h"

#include <QAbstractButton>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QThreadPool>
#include <QVBoxLayout>

#include <cstdlib>
#include <memory>

namespace {

// The time of every animation here; entries are instant unless a test says not.
std::unique_ptr<widgets_test::ManualAnimationTime> g_time;

// Near enough for a picture stretched from its quarter-sized stand-in: it is blurred by ten
// pixels, so each channel stays within a few steps.
bool nearColour(const QColor& a, const QColor& b)
{
    return std::abs(a.red() - b.red()) <= 24 && std::abs(a.green() - b.green()) <= 24 &&
           std::abs(a.blue() - b.blue()) <= 24;
}

// A see-through band across a view's lower part, as a board's strip art is.
TableBackground::Layer bandLayer(const QRectF& box, const QColor& colour)
{
    return TableBackground::Layer{box, QStringLiteral("band %1").arg(colour.name(QColor::HexArgb)),
                                  [colour](QPainter& p, const QRectF& at) { p.fillRect(at, colour); }};
}

// The plain backdrop of `size` with `layers` drawn on it, as a view shows it.
QImage composedBy(const QSize& size, const QList<TableBackground::Layer>& layers)
{
    QImage image = TableBackground::backdropFor(size, 1.0).copy();
    QPainter painter(&image);
    for (const TableBackground::Layer& layer : layers)
        layer.paint(painter, layer.box);
    return image;
}

QImage sampleTable()
{
    QImage image(640, 400, QImage::Format_ARGB32_Premultiplied);
    image.fill(QColor(0x2e, 0x5e, 0x3e));
    QPainter painter(&image);
    painter.setPen(QPen(QColor(0xd6, 0xbe, 0x97), 12));
    painter.drawRect(60, 40, 520, 320);
    painter.drawEllipse(QPoint(320, 200), 80, 80);
    return image;
}

// Shows `w` at `geometry`, its entry run to the end.
void place(QWidget* w, const QRect& geometry)
{
    w->setGeometry(geometry);
    w->show();
    w->raise();
    g_time->advance(0);
}

// A table backdrop filling a window of its own, the sample art shown, and a widget over it
// that may lay the band on it (as a board lays its strips).
struct BackdropInWindow {
    explicit BackdropInWindow(const QSize& size)
        : window(size), background(new TableBackground(nullptr, &window)), owner(background)
    {
        TableBackground::setImageSource(sampleTable);
        place(background, window.rect());
        owner.setGeometry(background->rect());
        owner.show();
    }
    static TableBackground::Layer band()
    {
        return bandLayer(QRectF(40, 200, 320, 60), QColor(200, 60, 40, 120));
    }
    void layBand() { background->setLayers(&owner, {band()}); }

    widgets_test::HostWindow window;
    TableBackground* background;
    QWidget owner;
};

} // namespace

class TestOverlays : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        g_time = std::make_unique<widgets_test::ManualAnimationTime>();
        TableBackground::setImageSource(sampleTable);
    }
    void cleanupTestCase() { g_time.reset(); }
    void init()
    {
        g_time->driver().setInstant(true);
        widgets_test::setLanguage(QStringLiteral("en"));
    }

    void reconnectingTexts_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<int>("seconds");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("detail");
        QTest::newRow("en") << "en" << 12 << "Reconnecting to network"
                            << "12s remaining.";
        QTest::newRow("en zero") << "en" << 0 << "Reconnecting to network"
                                 << "0s remaining.";
        QTest::newRow("ko") << "ko" << 7 << QStringLiteral("네트워크를 다시 연결 중입니다")
                            << QStringLiteral("7초 남았습니다.");
        QTest::newRow("ja") << "ja" << 7 << QStringLiteral("ネットワークに再接続中")
                            << QStringLiteral("残り7秒。");
        QTest::newRow("zh") << "zh" << 7 << QStringLiteral("正在重新连接网络")
                            << QStringLiteral("剩余 7 秒。");
    }

    void reconnectingTexts()
    {
        QFETCH(QString, language);
        QFETCH(int, seconds);
        QFETCH(QString, title);
        QFETCH(QString, detail);
        widgets_test::setLanguage(language);
        ReconnectingOverlay overlay(seconds);
        QCOMPARE(overlay.titleText(), title);
        QCOMPARE(overlay.detailText(), detail);
    }

    void joiningTexts_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("detail");
        QTest::newRow("en") << "en"
                            << "ABCD12"
                            << "Joining invited room"
                            << "Room code: ABCD12";
        QTest::newRow("en empty") << "en"
                                  << ""
                                  << "Joining invited room"
                                  << "Room code: ";
        QTest::newRow("ko") << "ko"
                            << "ABCD12" << QStringLiteral("초대된 방으로 이동 중")
                            << QStringLiteral("방 코드: ABCD12");
        QTest::newRow("ja") << "ja"
                            << "ABCD12" << QStringLiteral("招待されたルームに移動中")
                            << QStringLiteral("ルームコード: ABCD12");
        QTest::newRow("zh") << "zh"
                            << "ABCD12" << QStringLiteral("正在进入受邀房间")
                            << QStringLiteral("房间代码：ABCD12");
        // Markup in a code is shown as it is.
        QTest::newRow("markup") << "en"
                                << "<b>X</b>"
                                << "Joining invited room"
                                << "Room code: <b>X</b>";
    }

    void joiningTexts()
    {
        QFETCH(QString, language);
        QFETCH(QString, code);
        QFETCH(QString, title);
        QFETCH(QString, detail);
        widgets_test::setLanguage(language);
        DeepLinkJoiningOverlay overlay(code);
        QCOMPARE(overlay.titleText(), title);
        QCOMPARE(overlay.detailText(), detail);
    }

    void textsFollowTheLanguage()
    {
        ReconnectingOverlay overlay(3);
        SpectatorBanner banner;
        widgets_test::setLanguage(QStringLiteral("ko"));
        QCOMPARE(overlay.detailText(), QStringLiteral("3초 남았습니다."));
        QCOMPARE(banner.labelText(), QStringLiteral("관전 중"));
        overlay.setSecondsLeft(2);
        QCOMPARE(overlay.detailText(), QStringLiteral("2초 남았습니다."));
    }

    void veilBlocksInputAndCardKeepsItsWidth()
    {
        widgets_test::HostWindow window(QSize(800, 600));
        auto* under = new QPushButton(QStringLiteral("under"), &window);
        place(under, QRect(10, 10, 120, 40));
        QSignalSpy clicked(under, &QPushButton::clicked);
        auto* overlay = new ReconnectingOverlay(9, &window);
        place(overlay, window.rect());
        widgets_test::clickAt(&window, QPoint(50, 30));
        QCOMPARE(clicked.count(), 0);
        QVERIFY(overlay->card()->width() <= RoomVeilOverlay::kCardMaxWidth);
        QCOMPARE(overlay->card()->geometry().center(), overlay->rect().center());
        delete overlay;
        widgets_test::clickAt(&window, QPoint(50, 30));
        QCOMPARE(clicked.count(), 1);
    }

    // A banner fades in while it slides down by 8, linearly over 220 ms, once per showing.
    void entryFadesAndSlidesIn()
    {
        g_time->driver().setInstant(false);
        widgets_test::HostWindow window(QSize(800, 600));
        auto* toast = new SpectatorJoinedToast(QStringLiteral("Mina"), &window);
        toast->setGeometry(spectatorToastGeometry(window.rect(), QMargins(), toast->sizeHint()));
        toast->show();
        EntryAnimation* entry = toast->entry();
        QCOMPARE(entry->opacity(), 0.0);
        QCOMPARE(entry->offsetY(), -EntryAnimation::kSlide);
        g_time->advance(110);
        QVERIFY2(qAbs(entry->opacity() - 0.5) < 0.05, qPrintable(QString::number(entry->opacity())));
        QVERIFY(qAbs(entry->offsetY() + 4) < 0.5);
        widgets_test::savePng(&window, QStringLiteral("overlays"), QStringLiteral("toast_entering_half"));
        g_time->advance(130);
        QCOMPARE(entry->opacity(), 1.0);
        QCOMPARE(entry->offsetY(), 0.0);
        // A new showing runs it again.
        toast->hide();
        toast->show();
        QCOMPARE(entry->opacity(), 0.0);
        g_time->advance(240);
        QCOMPARE(entry->opacity(), 1.0);
    }

    // The joined spectator's name is shown as every person's name is: one that would show
    // nothing is an unnamed player's, in a toast built with it and in one given it later.
    void toastNamesAnUnnamedSpectator_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("shown");
        QTest::newRow("a name") << "Mina"
                                << "Mina";
        QTest::newRow("Hangul fillers") << QStringLiteral("\u3164\u115F\u1160\uFFA0") << "Player";
        QTest::newRow("zero-width spaces") << QStringLiteral("\u200B\u200B") << "Player";
    }
    void toastNamesAnUnnamedSpectator()
    {
        QFETCH(QString, name);
        QFETCH(QString, shown);
        const QString line = isolatedRun(shown) + QStringLiteral(" is watching");
        SpectatorJoinedToast built(name);
        QCOMPARE(built.lineText(), line);
        SpectatorJoinedToast given;
        given.setNotice(name, 1);
        QCOMPARE(given.lineText(), line);
    }

    void toastLetsTapsThrough()
    {
        widgets_test::HostWindow window(QSize(800, 600));
        auto* under = new QPushButton(QStringLiteral("under"), &window);
        place(under, QRect(500, 40, 290, 80));
        QSignalSpy clicked(under, &QPushButton::clicked);
        auto* toast = new SpectatorJoinedToast(QStringLiteral("Mina"), &window);
        place(toast, spectatorToastGeometry(window.rect(), QMargins(), toast->sizeHint()));
        QVERIFY(toast->testAttribute(Qt::WA_TransparentForMouseEvents));
        QCOMPARE(toast->lineText(), isolatedRun(QStringLiteral("Mina")) + QStringLiteral(" is watching"));
        // Its right edge stands 12 from the window's, its top 64 below the top.
        QCOMPARE(toast->geometry().right() - SpectatorJoinedToast::kShadowMargin, 800 - 12 - 1);
        QCOMPARE(toast->geometry().top() + SpectatorJoinedToast::kShadowMargin, 64);
        widgets_test::clickAt(&window, toast->geometry().center());
        QCOMPARE(clicked.count(), 1);
    }

    // The name goes into the sentence as an isolated run, bounded and without direction
    // controls of its own: a right-to-left override cannot turn "is watching" around.
    void toastLines_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("line");
        const QString minsu = isolatedRun(QStringLiteral("민수"));
        QTest::newRow("en") << "en" << QStringLiteral("민수") << minsu + " is watching";
        QTest::newRow("ko") << "ko" << QStringLiteral("민수") << minsu + QStringLiteral(" 님이 구경 중");
        QTest::newRow("ja") << "ja" << QStringLiteral("민수") << minsu + QStringLiteral("が観戦中");
        QTest::newRow("zh") << "zh" << QStringLiteral("민수") << minsu + QStringLiteral("正在观战");
        QTest::newRow("right-to-left override")
            << "en" << QString(QChar(0x202E)) + "LIVE" << isolatedRun("LIVE") + " is watching";
        QTest::newRow("left-to-right override and pop")
            << "en" << QString(QChar(0x202D)) + "Mia" + QChar(0x202C) << isolatedRun("Mia") + " is watching";
        QTest::newRow("arabic name") << "en" << QStringLiteral("\u0645\u064A\u0627")
                                     << isolatedRun(QStringLiteral("\u0645\u064A\u0627")) + " is watching";
        QTest::newRow("1 MB name cut to 64 characters")
            << "en" << QString(1 << 20, QLatin1Char('w'))
            << isolatedRun(QString(kServerNameMaxChars - 1, QLatin1Char('w')) + QChar(0x2026)) +
                   " is watching";
    }

    void toastLines()
    {
        QFETCH(QString, language);
        QFETCH(QString, name);
        QFETCH(QString, line);
        widgets_test::setLanguage(language);
        SpectatorJoinedToast toast(name);
        QCOMPARE(toast.lineText(), line);
        SpectatorJoinedToast later;
        later.setName(name);
        QCOMPARE(later.lineText(), line);
    }

    // A toast for a name with a right-to-left override draws exactly what the plain name
    // draws: the override is gone and the sentence reads in its own order.
    void toastWithHostileNameDrawsThePlainName()
    {
        widgets_test::setLanguage(QStringLiteral("en"));
        widgets_test::HostWindow window(QSize(800, 200));
        auto* hostile = new SpectatorJoinedToast(QString(QChar(0x202E)) + QStringLiteral("LIVE"), &window);
        auto* plain = new SpectatorJoinedToast(QStringLiteral("LIVE"), &window);
        QCOMPARE(hostile->sizeHint(), plain->sizeHint());
        place(hostile, QRect(QPoint(20, 20), hostile->sizeHint()));
        place(plain, QRect(QPoint(20, 100), plain->sizeHint()));
        QCOMPARE(hostile->entry()->opacity(), 1.0);
        widgets_test::savePng(&window, QStringLiteral("overlays"), QStringLiteral("toast_rlo_name"));
        QCOMPARE(hostile->grab().toImage(), plain->grab().toImage());
    }

    void challengeBannerTapAnywhere()
    {
        widgets_test::HostWindow window(QSize(800, 600));
        int taps = 0;
        auto* banner = new ChallengeSpectatorBanner([&taps] { ++taps; }, &window);
        place(banner, challengeBannerGeometry(window.rect(), QMargins(), banner->sizeHint()));
        QCOMPARE(banner->labelText(), QStringLiteral("Battle spectator"));
        QCOMPARE(banner->geometry().top() + ChallengeSpectatorBanner::kShadowMargin, 12);
        QCOMPARE(banner->geometry().center().x(), window.rect().center().x());
        // Near a corner of the pill, away from the text and the icon.
        const QRect pill = banner->pillRect().translated(banner->pos());
        widgets_test::clickAt(&window, pill.bottomRight() - QPoint(6, 3));
        QCOMPARE(taps, 1);
        widgets_test::clickAt(&window, pill.center());
        QCOMPARE(taps, 2);
    }

    void spectatorBanner()
    {
        widgets_test::HostWindow window(QSize(800, 600));
        int leaves = 0;
        auto* banner = new SpectatorBanner([&leaves] { ++leaves; }, false, &window);
        place(banner, spectatorBannerGeometry(window.rect(), QMargins(), banner->sizeHint()));
        QCOMPARE(banner->labelText(), QStringLiteral("Spectating"));
        QCOMPARE(banner->leaveButton()->toolTip(), QStringLiteral("Stop spectating"));
        QCOMPARE(banner->geometry().bottom() - SpectatorBanner::kShadowMargin, 600 - 12 - 1);
        QTest::mouseClick(banner->leaveButton(), Qt::LeftButton);
        QCOMPARE(leaves, 1);
        banner->setAbandoned(true);
        QCOMPARE(banner->labelText(), QStringLiteral("All players have left · you can stop spectating"));
    }

    void bannerTexts_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("watching");
        QTest::addColumn<QString>("abandoned");
        QTest::addColumn<QString>("tooltip");
        QTest::addColumn<QString>("challenge");
        QTest::newRow("en") << "en"
                            << "Spectating"
                            << "All players have left · you can stop spectating"
                            << "Stop spectating"
                            << "Battle spectator";
        QTest::newRow("ko") << "ko" << QStringLiteral("관전 중")
                            << QStringLiteral("플레이어가 모두 나갔습니다 · 관전을 종료할 수 있습니다")
                            << QStringLiteral("관전 나가기") << QStringLiteral("관전자와 대결");
        QTest::newRow("ja") << "ja" << QStringLiteral("観戦中")
                            << QStringLiteral("プレイヤーが全員退出しました · 観戦を終了できます")
                            << QStringLiteral("観戦を終了") << QStringLiteral("観戦者と対戦");
        QTest::newRow("zh") << "zh" << QStringLiteral("观战中")
                            << QStringLiteral("玩家已全部离开 · 可以结束观战") << QStringLiteral("结束观战")
                            << QStringLiteral("与观战者对战");
    }

    void bannerTexts()
    {
        QFETCH(QString, language);
        QFETCH(QString, watching);
        QFETCH(QString, abandoned);
        QFETCH(QString, tooltip);
        QFETCH(QString, challenge);
        widgets_test::setLanguage(language);
        SpectatorBanner banner;
        QCOMPARE(banner.labelText(), watching);
        QCOMPARE(banner.leaveButton()->toolTip(), tooltip);
        banner.setAbandoned(true);
        QCOMPARE(banner.labelText(), abandoned);
        QCOMPARE(banner.leaveButton()->toolTip(), tooltip);
        ChallengeSpectatorBanner challengeBanner(std::function<void()>{});
        QCOMPARE(challengeBanner.labelText(), challenge);
    }

    void spectatorBannerLongLabel()
    {
        widgets_test::HostWindow window(QSize(800, 600));
        auto* banner = new SpectatorBanner({}, true, &window);
        banner->label()->setText(
            QString(QStringLiteral("All players have left the watched game. ")).repeated(6));
        const QSize hint = banner->sizeHint();
        QVERIFY(hint.width() <= SpectatorBanner::kMaxWidth + 2 * SpectatorBanner::kShadowMargin);
        place(banner, spectatorBannerGeometry(window.rect(), QMargins(), hint));
        QTest::qWait(0);
        QCOMPARE(banner->label()->visibleLines().size(), 3);
        QVERIFY(banner->label()->isElided());
        // The leave button keeps its place inside the pill.
        QVERIFY(banner->pillRect().contains(banner->leaveButton()->geometry()));
        QVERIFY(banner->leaveButton()->isVisible());
        widgets_test::savePng(banner, QStringLiteral("overlays"), QStringLiteral("spectator_banner_long"));
    }

    void sectionPanelMeasures()
    {
        SectionPanel panel(new QLabel(QStringLiteral("x")), 18, 1.35);
        QCOMPARE(panel.cornerRadius(), 37.8);
        QCOMPARE(panel.borderWidth(), 2.025);
        const QMargins margins = panel.layout()->contentsMargins();
        QCOMPARE(margins, QMargins(18, 18, 18, 18));
        QCOMPARE(panel.palette().color(QPalette::WindowText), QColor::fromRgba(0xFF2B2118));
    }

    void tableBackdropIsComputedOncePerSize()
    {
        TableBackground::setImageSource(sampleTable);
        widgets_test::HostWindow window(QSize(640, 480));
        auto* background = new TableBackground(nullptr, &window);
        place(background, window.rect());
        background->grab();
        background->grab();
        background->repaint();
        QCOMPARE(TableBackground::backdropsComputed(), 1);
        background->resize(700, 500);
        background->grab();
        QCOMPARE(TableBackground::backdropsComputed(), 2);
        background->resize(640, 480);
        background->grab();
        QCOMPARE(TableBackground::backdropsComputed(), 2);
        // The veil is drawn over the picture, also without the art.
        TableBackground::setImageSource([] { return QImage(); });
        const QImage felt = background->grab().toImage();
        QVERIFY(felt.pixelColor(320, 240).alpha() == 255);
        TableBackground::setImageSource(sampleTable);
    }

    // A new size is prepared off the UI thread: the paint at once shows the last picture
    // stretched over the new size, and the picture made for the size follows.
    void tableBackdropForANewSizeIsMadeInTheBackground()
    {
        TableBackground::setImageSource(sampleTable);
        widgets_test::HostWindow window(QSize(600, 400));
        auto* background = new TableBackground(nullptr, &window);
        place(background, window.rect());
        const QImage first = background->grab().toImage();
        QVERIFY(!background->backdropPending());
        QCOMPARE(TableBackground::backdropsComputed(), 1);

        background->resize(900, 600);
        const QImage stretched = background->grab().toImage();
        QVERIFY(background->backdropPending());
        QCOMPARE(stretched.size(), QSize(900, 600));
        // The old picture's stand-in stretched: its corners where the new size has them.
        QVERIFY(nearColour(stretched.pixelColor(0, 0), first.pixelColor(0, 0)));
        QVERIFY(nearColour(stretched.pixelColor(899, 599), first.pixelColor(599, 399)));
        QTRY_VERIFY_WITH_TIMEOUT(!background->backdropPending(), 5000);
        QCOMPARE(TableBackground::backdropsComputed(), 2);
        const QImage made = background->grab().toImage().convertToFormat(QImage::Format_RGB32);
        QCOMPARE(made, TableBackground::backdropFor(QSize(900, 600), 1.0));
        QCOMPARE(TableBackground::backdropsComputed(), 2);

        // A new image source is never shown through the old picture.
        TableBackground::setImageSource([] { return QImage(); });
        background->resize(800, 500);
        background->grab();
        QVERIFY(!background->backdropPending());
        QCOMPARE(TableBackground::backdropsComputed(), 1);
        TableBackground::setImageSource(sampleTable);
    }

    // Many window sizes asked for in turn: the kept backdrops never pass their budget, the
    // ones used longest ago leave first, and one that left is made again exactly as it was.
    void tableBackdropsStayUnderTheirBudget_data()
    {
        QTest::addColumn<int>("budgetPictures"); // how many 400x300 backdrops the budget holds
        QTest::addColumn<QList<QSize>>("sizes");
        QTest::newRow("one") << 1 << QList<QSize>{{400, 300}, {300, 200}, {400, 300}, {200, 150}};
        QTest::newRow("two, eight sizes")
            << 2 << QList<QSize>{{400, 300}, {380, 280}, {360, 260}, {340, 240},
                                 {320, 220}, {300, 200}, {280, 180}, {260, 160}};
        QTest::newRow("three, back and forth")
            << 3 << QList<QSize>{{400, 300}, {200, 100}, {400, 300}, {300, 300}, {200, 100}, {100, 400}};
    }

    void tableBackdropsStayUnderTheirBudget()
    {
        QFETCH(int, budgetPictures);
        QFETCH(QList<QSize>, sizes);
        TableBackground::setImageSource(sampleTable);
        const qsizetype budget = qsizetype(budgetPictures) * 400 * 300 * 4;
        TableBackground::setBackdropBudget(budget);
        const QImage first = TableBackground::backdropFor(sizes.first(), 1.0);
        for (const QSize& size : sizes) {
            QCOMPARE(TableBackground::backdropFor(size, 1.0).size(), size);
            QVERIFY2(TableBackground::backdropBytes() <= budget,
                     qPrintable(QStringLiteral("%1 bytes kept").arg(TableBackground::backdropBytes())));
            // The one asked for last is always among them.
            const int computed = TableBackground::backdropsComputed();
            TableBackground::backdropFor(size, 1.0);
            QCOMPARE(TableBackground::backdropsComputed(), computed);
        }
        // The first size, made again if it left, is the same picture.
        QCOMPARE(TableBackground::backdropFor(sizes.first(), 1.0), first);
        TableBackground::setBackdropBudget(-1);
    }

    void tableBackdropBudgetFollowsTheScreen_data()
    {
        QTest::addColumn<QSize>("screen");
        QTest::addColumn<qsizetype>("budget");
        const qsizetype least = TableBackground::kLeastBackdropBudgetBytes;
        QTest::newRow("no screen") << QSize() << least;
        QTest::newRow("1366x768") << QSize(1366, 768) << least;
        QTest::newRow("2560x1440") << QSize(2560, 1440) << qsizetype(2560) * 1440 * 5;
        QTest::newRow("3840x2160 (1920x1080 at ratio 2)") << QSize(3840, 2160) << qsizetype(3840) * 2160 * 5;
    }

    void tableBackdropBudgetFollowsTheScreen()
    {
        QFETCH(QSize, screen);
        QFETCH(qsizetype, budget);
        QCOMPARE(TableBackground::backdropBudgetFor(screen), budget);
        // A full screen window's backdrop always fits.
        QVERIFY(budget >= qsizetype(screen.width()) * std::max(0, screen.height()) * 4);
    }

    // The view on screen keeps its picture while other sizes push it out of the cache: it
    // paints the same picture without making it again, also when the budget could not hold it
    // at all.
    void tableBackdropOnScreenOutlivesTheCache()
    {
        TableBackground::setImageSource(sampleTable);
        TableBackground::setBackdropBudget(300 * 200 * 4);
        widgets_test::HostWindow window(QSize(400, 300));
        auto* background = new TableBackground(nullptr, &window);
        place(background, window.rect());
        const QImage shown = background->grab().toImage();
        const int computed = TableBackground::backdropsComputed();
        for (int side = 100; side <= 300; side += 50)
            TableBackground::backdropFor(QSize(side, side), 1.0);
        QVERIFY(TableBackground::backdropBytes() <= 300 * 200 * 4);
        const int afterOthers = TableBackground::backdropsComputed();
        QCOMPARE(afterOthers, computed + 5);
        QCOMPARE(background->grab().toImage(), shown);
        background->repaint();
        QCOMPARE(TableBackground::backdropsComputed(), afterOthers);

        // A size larger than the whole budget, made in the background, is shown and kept by
        // the view alone: made once, not again at every paint.
        window.resize(500, 350);
        background->resize(500, 350);
        background->grab();
        QTRY_VERIFY_WITH_TIMEOUT(!background->backdropPending(), 5000);
        const int large = TableBackground::backdropsComputed();
        QCOMPARE(large, afterOthers + 1);
        const QImage big = background->grab().toImage();
        QVERIFY(!background->backdropPending());
        background->grab();
        QVERIFY(!background->backdropPending());
        QCOMPARE(TableBackground::backdropsComputed(), large);
        QCOMPARE(big.convertToFormat(QImage::Format_RGB32),
                 TableBackground::backdropFor(QSize(500, 350), 1.0));
        TableBackground::setBackdropBudget(-1);
    }

    // A view that goes while its picture is being made takes nothing with it.
    void tableBackdropViewMayGoWhileItsPictureIsMade()
    {
        TableBackground::setImageSource(sampleTable);
        {
            widgets_test::HostWindow window(QSize(500, 300));
            auto* background = new TableBackground(nullptr, &window);
            place(background, window.rect());
            background->grab();
            background->resize(1400, 900);
            background->grab();
            QVERIFY(background->backdropPending());
        }
        QThreadPool::globalInstance()->waitForDone(5000);
        QCoreApplication::processEvents();
        QVERIFY(TableBackground::backdropFor(QSize(100, 100), 1.0).size() == QSize(100, 100));
    }

    // A hidden view (the home screen under the table) lets its window-sized pictures go and
    // keeps a stand-in a quarter of each side. Shown again while the cache still holds its
    // size, it paints that picture at once; shown after the cache let the size go, it
    // stretches the stand-in until the picture is made again, and then paints the same
    // picture as before, its layers composed on it again.
    void tableBackdropHiddenKeepsOnlyAStandIn_data()
    {
        QTest::addColumn<bool>("withLayers");
        QTest::addColumn<bool>("cacheLetsItGo");
        QTest::newRow("plain, still cached") << false << false;
        QTest::newRow("plain, left the cache") << false << true;
        QTest::newRow("with layers, still cached") << true << false;
        QTest::newRow("with layers, left the cache") << true << true;
    }

    void tableBackdropHiddenKeepsOnlyAStandIn()
    {
        QFETCH(bool, withLayers);
        QFETCH(bool, cacheLetsItGo);
        BackdropInWindow table(QSize(400, 300));
        TableBackground* background = table.background;
        if (withLayers)
            table.layBand();
        const QImage shown = background->grab().toImage();
        const int composedBefore = background->compositions();
        QVERIFY(background->heldBytes() >= qsizetype(400) * 300 * 4);

        background->hide();
        const qsizetype standIn = qsizetype(100) * 75 * 4;
        QCOMPARE(background->heldBytes(), standIn);
        QCOMPARE(background->composedBytes(), 0);
        // Hidden again before a paint: the stand-in stays as it is, not shrunk once more.
        background->show();
        background->hide();
        QCOMPARE(background->heldBytes(), standIn);
        if (cacheLetsItGo) {
            TableBackground::setBackdropBudget(400 * 300 * 4);
            TableBackground::backdropFor(QSize(300, 200), 1.0); // pushes 400x300 out
        }
        const int computed = TableBackground::backdropsComputed();

        background->show();
        const QImage first = background->grab().toImage();
        QCOMPARE(first.size(), QSize(400, 300));
        // With layers the cache let the plain picture go when they were drawn on it.
        const bool madeAgain = cacheLetsItGo || withLayers;
        QCOMPARE(background->backdropPending(), madeAgain);
        if (madeAgain) {
            // The stand-in stretched: near the picture everywhere, blurred as it is.
            for (const QPoint at : {QPoint(10, 10), QPoint(200, 150), QPoint(390, 290), QPoint(200, 230)}) {
                QVERIFY2(nearColour(first.pixelColor(at), shown.pixelColor(at)),
                         qPrintable(QStringLiteral("at %1,%2").arg(at.x()).arg(at.y())));
            }
            QTRY_VERIFY_WITH_TIMEOUT(!background->backdropPending(), 5000);
            QCOMPARE(TableBackground::backdropsComputed(), computed + 1);
        } else {
            QCOMPARE(TableBackground::backdropsComputed(), computed);
        }
        QCOMPARE(background->grab().toImage(), shown);
        QCOMPARE(background->compositions(), composedBefore + (withLayers ? 1 : 0));
        TableBackground::setBackdropBudget(-1);
    }

    // A view resized lets the pictures of the size it left go, stretching a stand-in of the
    // last one while the new size's is made, and then holds one picture of the new size.
    void tableBackdropResizedHoldsOnlyTheNewSize_data()
    {
        QTest::addColumn<bool>("withLayers");
        QTest::newRow("plain") << false;
        QTest::newRow("with layers") << true;
    }

    void tableBackdropResizedHoldsOnlyTheNewSize()
    {
        QFETCH(bool, withLayers);
        BackdropInWindow table(QSize(600, 400));
        TableBackground* background = table.background;
        if (withLayers)
            table.layBand();
        background->grab();
        QCOMPARE(background->heldBytes(), qsizetype(600) * 400 * 4);
        table.window.resize(900, 600);
        background->resize(900, 600);
        background->grab();
        QVERIFY(background->backdropPending());
        QCOMPARE(background->heldBytes(), qsizetype(150) * 100 * 4); // the stand-in alone
        QCOMPARE(background->composedBytes(), 0);
        QTRY_VERIFY_WITH_TIMEOUT(!background->backdropPending(), 5000);
        const QImage made = background->grab().toImage().convertToFormat(QImage::Format_RGB32);
        QCOMPARE(background->heldBytes(), qsizetype(900) * 600 * 4);
        QCOMPARE(made, withLayers ? composedBy(QSize(900, 600), {BackdropInWindow::band()})
                                  : TableBackground::backdropFor(QSize(900, 600), 1.0));
    }

    // A view with layers holds the composed picture alone: the layers are drawn on the plain
    // one, which the cache lets go too. Other layers on the same size are drawn at once on a
    // plain picture made again; without layers the plain one shows again. Each picture is the
    // one the plain backdrop and the layers make.
    void tableBackdropWithLayersHoldsOnlyTheComposedPicture()
    {
        const QSize size(400, 300);
        const qsizetype onePicture = qsizetype(size.width()) * size.height() * 4;
        BackdropInWindow table(size);
        TableBackground* background = table.background;
        QWidget& owner = table.owner;
        const QList<TableBackground::Layer> band{BackdropInWindow::band()};
        const QImage expected = composedBy(size, band);

        background->setLayers(&owner, band);
        QCOMPARE(background->grab().toImage().convertToFormat(QImage::Format_RGB32), expected);
        QCOMPARE(background->heldBytes(), onePicture);
        QCOMPARE(background->composedBytes(), onePicture);
        // The new source emptied the cache; the one size asked for left it again.
        QCOMPARE(TableBackground::backdropBytes(), 0);
        const int computed = TableBackground::backdropsComputed();
        const int composed = background->compositions();
        background->repaint();
        QCOMPARE(background->compositions(), composed);
        QCOMPARE(TableBackground::backdropsComputed(), computed);
        // Made again by another view (the home screen shown for a moment): the cache lets it
        // go at the next paint of the composed one.
        TableBackground::backdropFor(size, 1.0);
        QCOMPARE(TableBackground::backdropBytes(), onePicture);
        background->repaint();
        QCOMPARE(TableBackground::backdropBytes(), 0);
        QCOMPARE(background->compositions(), composed);

        const QList<TableBackground::Layer> other{bandLayer(QRectF(0, 0, 400, 40), QColor(20, 60, 200, 90))};
        const QImage expectedOther = composedBy(size, other);
        background->setLayers(&owner, other);
        QCOMPARE(background->grab().toImage().convertToFormat(QImage::Format_RGB32), expectedOther);
        QVERIFY(!background->backdropPending());
        QCOMPARE(background->compositions(), composed + 1);
        QCOMPARE(background->heldBytes(), onePicture);

        background->setLayers(&owner, {});
        QCOMPARE(background->grab().toImage().convertToFormat(QImage::Format_RGB32),
                 TableBackground::backdropFor(size, 1.0));
        QCOMPARE(background->composedBytes(), 0);
        QCOMPARE(background->heldBytes(), onePicture);
    }

    // The layers' art is started on workers as soon as they are laid by an owner not yet
    // composed (a table being built), and at every composition; the picture is the same.
    void tableBackdropLayersArePreparedAheadOfTheFirstPaint()
    {
        const QSize size(400, 300);
        BackdropInWindow table(size);
        TableBackground* background = table.background;
        QList<QPair<QRectF, double>> prepared;
        TableBackground::Layer band = BackdropInWindow::band();
        band.prepare = [&prepared](const QRectF& box, double dpr) { prepared.append({box, dpr}); };
        const QImage expected = composedBy(size, {BackdropInWindow::band()});

        background->setLayers(&table.owner, {band});
        QCOMPARE(prepared.size(), 1);
        QCOMPARE(prepared.first().first, band.box);
        QCOMPARE(prepared.first().second, background->devicePixelRatioF());
        QCOMPARE(background->grab().toImage().convertToFormat(QImage::Format_RGB32), expected);
        QCOMPARE(prepared.size(), 2);

        // Composed once: new layers are made when composed, not each time they are laid (a
        // resize under way lays them at every step).
        TableBackground::Layer moved = band;
        moved.box.translate(10, 0);
        background->setLayers(&table.owner, {moved});
        QCOMPARE(prepared.size(), 2);
        background->grab();
        QCOMPARE(prepared.size(), 3);
    }

    void routesHiddenBelow_data()
    {
        QTest::addColumn<QList<bool>>("hidesBelow");
        QTest::addColumn<int>("hidden");
        QTest::newRow("no route") << QList<bool>{} << 0;
        QTest::newRow("a dialog") << QList<bool>{false} << 0;
        QTest::newRow("an opaque page") << QList<bool>{true} << 0;
        QTest::newRow("dialogs over a page") << QList<bool>{true, false, false} << 0;
        QTest::newRow("a page over dialogs") << QList<bool>{false, false, true} << 2;
        QTest::newRow("a page over a page, a dialog on top") << QList<bool>{true, false, true, false} << 2;
    }

    void routesHiddenBelow()
    {
        QFETCH(QList<bool>, hidesBelow);
        QFETCH(int, hidden);
        QCOMPARE(hiddenRoutesBelow(hidesBelow), hidden);
    }

    void routeHidingFollowsTheBarrier_data()
    {
        QTest::addColumn<QColor>("barrier");
        QTest::addColumn<bool>("hides");
        QTest::newRow("black") << QColor(Qt::black) << true;
        QTest::newRow("opaque felt") << QColor(0x20, 0x40, 0x30) << true;
        QTest::newRow("dimmed, 54 %") << QColor::fromRgba(Palette::shade(138)) << false;
        QTest::newRow("nearly opaque") << QColor(0, 0, 0, 254) << false;
        QTest::newRow("transparent") << QColor(Qt::transparent) << false;
    }

    void routeHidingFollowsTheBarrier()
    {
        QFETCH(QColor, barrier);
        QFETCH(bool, hides);
        ModalRouteOptions options;
        options.barrierColor = barrier;
        QCOMPARE(routeHidesWhatLiesBelow(options), hides);
    }

    // A table under an opaque page (the practice game over the finished one) lets its pictures
    // go and paints nothing while the page is open; when the page closes it shows the same
    // picture again. Under a dimming dialog it keeps its pictures and still shows through.
    void tableBackdropUnderAnOpaqueRouteLetsGo_data()
    {
        QTest::addColumn<bool>("opaque");
        QTest::addColumn<bool>("withLayers");
        QTest::newRow("opaque page, plain") << true << false;
        QTest::newRow("opaque page, with layers") << true << true;
        QTest::newRow("dimming dialog, plain") << false << false;
        QTest::newRow("dimming dialog, with layers") << false << true;
    }

    void tableBackdropUnderAnOpaqueRouteLetsGo()
    {
        QFETCH(bool, opaque);
        QFETCH(bool, withLayers);
        const QSize size(400, 300);
        BackdropInWindow table(size);
        TableBackground* background = table.background;
        widgets_test::HostWindow& window = table.window;
        if (withLayers)
            table.layBand();
        const QImage shown = background->grab().toImage();
        const qsizetype held = background->heldBytes();
        QCOMPARE(held, qsizetype(size.width()) * size.height() * 4);

        ModalRouteOptions options;
        if (opaque)
            options.barrierColor = Qt::black;
        auto* content = new QWidget;
        content->setFixedSize(100, 60);
        ModalRouteStack* stack = ModalRouteStack::of(&window);
        ModalRoute* route = stack->push(content, options);
        // A page's own table is not under it.
        auto* onTop = new TableBackground(nullptr, route);
        onTop->setGeometry(0, 0, 10, 10);
        QCOMPARE(background->isCovered(), opaque);
        QVERIFY(!onTop->isCovered());
        const QImage seen = window.grab().toImage();
        if (opaque) {
            QCOMPARE(background->heldBytes(), qsizetype(100) * 75 * 4); // the stand-in alone
            QCOMPARE(background->composedBytes(), 0);
            QCOMPARE(seen.pixelColor(10, 10), QColor(Qt::black));
            QCOMPARE(background->heldBytes(), qsizetype(100) * 75 * 4); // painting kept it so
        } else {
            QCOMPARE(background->heldBytes(), held);
            // Seen through the barrier: dimmed, yet not the barrier's colour alone.
            const QColor under = shown.pixelColor(10, 10), through = seen.pixelColor(10, 10);
            QVERIFY(through != QColor(Qt::black));
            QVERIFY(through.red() <= under.red() && through.green() <= under.green());
            QVERIFY(through.green() > 0 || under.green() == 0);
        }

        route->dismiss();
        QVERIFY(!background->isCovered());
        background->grab();
        QTRY_VERIFY_WITH_TIMEOUT(!background->backdropPending(), 5000);
        QCOMPARE(background->grab().toImage(), shown);
        QCOMPARE(background->heldBytes(), held);
    }

    void renderAll()
    {
        for (const QString& language : widgets_test::languages()) {
            widgets_test::setLanguage(language);
            for (const QSize size : {QSize(800, 600), QSize(1400, 960)}) {
                const QString suffix =
                    QStringLiteral("%1_%2x%3").arg(language).arg(size.width()).arg(size.height());
                widgets_test::HostWindow window(size);
                auto* background = new TableBackground(nullptr, &window);
                place(background, window.rect());
                const double s = size.height() >= 900 ? 1.35 : 1.0;
                auto* content = new QWidget;
                auto* column = new QVBoxLayout(content);
                auto* heading = new QLabel(QStringLiteral("Orvanta · 민수 · さくら · 小明"));
                heading->setTextFormat(Qt::PlainText);
                column->addWidget(heading);
                column->addStretch(1);
                auto* panel = new SectionPanel(content, 18, s, &window);
                place(panel, QRect(40, 90, int(360 * s), int(260 * s)));

                auto* banner = new SpectatorBanner({}, language == QStringLiteral("ko"), &window);
                place(banner, spectatorBannerGeometry(window.rect(), QMargins(), banner->sizeHint()));
                auto* toast = new SpectatorJoinedToast(QStringLiteral("민수"), &window);
                place(toast, spectatorToastGeometry(window.rect(), QMargins(), toast->sizeHint()));
                auto* challenge = new ChallengeSpectatorBanner({}, &window);
                place(challenge, challengeBannerGeometry(window.rect(), QMargins(), challenge->sizeHint()));
                widgets_test::savePng(&window, QStringLiteral("overlays"),
                                      QStringLiteral("banners_") + suffix);
                const QString bannersFailed = picture_checks::failures(QStringLiteral("banners_") + suffix,
                                                                       picture_checks::all(&window));
                QVERIFY2(bannersFailed.isEmpty(), qPrintable(bannersFailed));

                auto* reconnecting = new ReconnectingOverlay(14, &window);
                place(reconnecting, window.rect());
                widgets_test::savePng(&window, QStringLiteral("overlays"),
                                      QStringLiteral("reconnecting_") + suffix);
                const QString reconnectingFailed = picture_checks::failures(
                    QStringLiteral("reconnecting_") + suffix, picture_checks::all(&window));
                QVERIFY2(reconnectingFailed.isEmpty(), qPrintable(reconnectingFailed));
                delete reconnecting;
                auto* joining = new DeepLinkJoiningOverlay(QStringLiteral("ABCD12"), &window);
                place(joining, window.rect());
                widgets_test::savePng(&window, QStringLiteral("overlays"),
                                      QStringLiteral("joining_") + suffix);
                const QString joiningFailed = picture_checks::failures(QStringLiteral("joining_") + suffix,
                                                                       picture_checks::all(&window));
                QVERIFY2(joiningFailed.isEmpty(), qPrintable(joiningFailed));
            }
        }
    }
};

QTEST_MAIN(TestOverlays)
#include "tst_overlays.moc"
