// The rankings: which rows each tab shows in which order, the badges, the photos, the
// size on large windows, and the screen.

#include "services/assets/remote_image_cache.h"
#include "support/picture_checks.h"
#include "support/widgets_test_support.h"
#include "widgets/social/ranking_screen.h"

#include <QBuffer>
#include <QDateTime>
#include <QHttpServer>
#include <QHttpServerResponse>
#include <QListView>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStandardPaths>

using namespace widgets_test;

namespace {

// Builds a ranking entry from a player's wins and games: the entry gets games minus wins right
// after wins, and twice the high score just before the high score itself. It never has a photo.
RankingEntryPtr entry(const QString& name, int wins, int games, int high, int points)
{
    return std::make_shared<const RankingEntry>(
        RankingEntry{name, wins, games - wins, high * 2, high, games, points, std::nullopt});
}

// Every field except the name and the photo is fixed, so tests built on this differ only in the
// photo value passed to the entry.
RankingEntryPtr withPhoto(const QString& name, std::optional<QString> photo)
{
    return std::make_shared<const RankingEntry>(RankingEntry{name, 1, 1, 20, 10, 2, 5, std::move(photo)});
}

// Keeps the order of the rows, so comparing against a list checks both which rows are present and
// their order.
QStringList names(const QList<RankingEntryPtr>& rows)
{
    QStringList out;
    for (const auto& r : rows)
        out << r->playerName;
    return out;
}

// What a picture of the screen must show: the screen over the whole window, nothing of it
// outside the window or cut, and each of the current tab's `rows` rows drawn across the list
// (none cut at its right edge, none blank).
QString pictureProblems(const QString& name, QWidget* window, RankingScreen* screen, int rows)
{
    // Gathers the failures from the three whole-window checks first, then adds failures found row
    // by row.
    QStringList problems = picture_checks::pageShowsThrough(window) +
                           picture_checks::outsideTheWindow(window) + picture_checks::cutTexts(screen);
    // Only the current tab is checked; the other tabs' lists are not looked at.
    QListView* list = screen->list(screen->currentTab());
    QAbstractItemModel* model = screen->model(screen->currentTab());
    if (model->rowCount() != rows)
        problems << QStringLiteral("the list holds %1 rows, not %2").arg(model->rowCount()).arg(rows);
    QWidget* viewport = list->viewport();
    for (int r = 0; r < model->rowCount(); ++r) {
        const QRect row = list->visualRect(model->index(r, 0));
        const QString rowName = QStringLiteral("row %1").arg(r + 1);
        // A row fails if it is empty, starts left of the viewport, or reaches past its last pixel
        // column. For example, a row 800 wide starting at x 0 fails in an 800 wide viewport,
        // because its right edge is 799.
        if (row.isEmpty() || row.left() < 0 || row.right() >= viewport->width())
            problems << QStringLiteral("%1 at x %2, %3 wide, is cut by the %4 wide list")
                            .arg(rowName)
                            .arg(row.left())
                            .arg(row.width())
                            .arg(viewport->width());
        // Rows lying below the visible area are not painted, so only rows whose bottom is inside
        // the viewport are tested for being blank.
        if (row.bottom() < viewport->height())
            problems += picture_checks::blankArea(window, rowName,
                                                  QRect(viewport->mapTo(window, row.topLeft()), row.size()));
    }
    // The result is empty when nothing failed, which is how the callers decide that a picture
    // passed.
    return picture_checks::failures(name, problems);
}

} // namespace

class TestRankingScreen : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { setLanguage("en"); }

    void rows_data()
    {
        QTest::addColumn<int>("criterion");
        QTest::addColumn<QStringList>("order");
        // With the data in rows(), Z has the largest high score and points but zero games, so it
        // is left out of every main-list order. For win rate it stays, ranked last: B (3 of 4)
        // comes before A (1 of 4), then Z.
        QTest::newRow("high score, unplayed left out")
            << int(RankingCriterion::HighScore) << QStringList{"B", "A", "C"};
        QTest::newRow("points") << int(RankingCriterion::GamePoints) << QStringList{"C", "A", "B"};
        // A, B and C all played 4 games, so the expected order A, B, C is simply the order of the
        // input list.
        QTest::newRow("games, ties in server order")
            << int(RankingCriterion::GamesPlayed) << QStringList{"A", "B", "C"};
        QTest::newRow("win rate, zero games last")
            << int(RankingCriterion::WinRate) << QStringList{"B", "A", "Z"};
    }
    void rows()
    {
        QFETCH(int, criterion);
        QFETCH(QStringList, order);
        // The high score and points given to A, B and C are all different, so each of those orders
        // is fully decided by its criterion.
        const QList<RankingEntryPtr> main{entry("A", 1, 4, 30, 200), entry("Z", 0, 0, 99, 999),
                                          entry("B", 3, 4, 40, 100), entry("C", 0, 4, 10, 300)};
        // Win rate is taken from this second list, not from main, so the zero values here do not
        // affect the other criteria.
        const QList<RankingEntryPtr> winRate{entry("Z", 0, 0, 0, 0), entry("A", 1, 4, 0, 0),
                                             entry("B", 3, 4, 0, 0)};
        QCOMPARE(names(rankingRows(RankingCriterion(criterion), main, winRate)), order);
    }

    void badges()
    {
        // Ranks 1 to 3 each get their own fully opaque colour; from rank 4 on only the alpha of 61
        // is checked.
        QCOMPARE(rankingBadgeColor(1), QColor::fromRgba(0xFFFFD700));
        QCOMPARE(rankingBadgeColor(2), QColor::fromRgba(0xFFC0C0C0));
        QCOMPARE(rankingBadgeColor(3), QColor::fromRgba(0xFFCD7F32));
        QCOMPARE(rankingBadgeColor(4).alpha(), 61);
    }

    void avatarPhoto_data()
    {
        QTest::addColumn<bool>("present");
        QTest::addColumn<QString>("photoUrl");
        QTest::addColumn<QString>("shown");
        // An absent photo, an empty one and one made only of blanks all give the empty string;
        // only a real address is returned unchanged.
        QTest::newRow("none") << false << ""
                              << "";
        QTest::newRow("empty") << true << ""
                               << "";
        QTest::newRow("blanks") << true << "  "
                                << "";
        QTest::newRow("address") << true << "https://img.example/a.png"
                                 << "https://img.example/a.png";
    }
    void avatarPhoto()
    {
        QFETCH(bool, present);
        QFETCH(QString, photoUrl);
        QFETCH(QString, shown);
        // A row marked as not present turns into std::nullopt, which is a different case from an
        // empty string.
        const std::optional<QString> photo = present ? std::optional<QString>(photoUrl) : std::nullopt;
        QCOMPARE(rankingAvatarPhoto(*withPhoto("A", photo)), shown);
    }

    void largeWindows_data()
    {
        QTest::addColumn<QSize>("window");
        QTest::addColumn<double>("scale");
        // Windows up to 1600x899 keep scale 1.0, while 1000x900 already gets 1.35, so a wide
        // window one pixel short of that height is not enlarged.
        QTest::newRow("800x700") << QSize(800, 700) << 1.0;
        QTest::newRow("1280x720") << QSize(1280, 720) << 1.0;
        QTest::newRow("1600x899") << QSize(1600, 899) << 1.0;
        QTest::newRow("1000x900") << QSize(1000, 900) << 1.35;
        QTest::newRow("1920x1080") << QSize(1920, 1080) << 1.35;
    }
    void largeWindows()
    {
        QFETCH(QSize, window);
        QFETCH(double, scale);
        // The pure scale function is checked first, then the scale the widget actually uses at the
        // same size.
        QCOMPARE(rankingScale(QSizeF(window)), scale);
        HostWindow host(window);
        RankingScreen::Props props;
        props.rankings = {entry("Ana", 2, 3, 31, 420), entry("Bo", 1, 8, 20, 300)};
        auto* screen = new RankingScreen(props, &host);
        screen->setGeometry(host.rect());
        screen->show();
        QTest::qWait(20);
        QCOMPARE(screen->scale(), scale);
        QListView* list = screen->list(0);
        // A row is 64 pixels high times the scale, cut down to a whole number: at 1.35 that is
        // 86.4, so 86.
        QCOMPARE(list->visualRect(list->model()->index(0, 0)).height(), int(64 * scale));
        // Back to a small window (the full-page screen follows it): the normal size again.
        host.resize(800, 700);
        screen->setGeometry(host.rect());
        // QTRY_COMPARE keeps checking until the scale goes back to 1.0 or the wait runs out, so
        // the screen has time to handle the resize.
        QTRY_COMPARE(screen->scale(), 1.0);
        QCOMPARE(list->visualRect(list->model()->index(0, 0)).height(), 64);
    }

    // A row with a photo address shows the picture from the shared image cache; a row
    // without one keeps the person glyph.
    void photoIsDrawn()
    {
        // Test mode keeps the cache files in a separate test location, and the reset empties the
        // shared cache so pictures from earlier tests cannot be used.
        QStandardPaths::setTestModeEnabled(true);
        RemoteImageCache::resetForTesting();
        QImage red(40, 40, QImage::Format_ARGB32);
        red.fill(QColor(220, 20, 20));
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        red.save(&buffer, "PNG");
        // A local HTTP server serves the red PNG. Listening on port 0 lets the system choose a
        // free port, and a result of 0 means listening failed.
        QHttpServer http;
        http.route("/ana.png",
                   [png](const QHttpServerRequest&) { return QHttpServerResponse("image/png", png); });
        const quint16 port = http.listen(QHostAddress::LocalHost, 0);
        QVERIFY(port != 0);
        // The current time in milliseconds makes the address different on each run, so only a
        // fresh download can supply the picture.
        const QString address = QStringLiteral("http://127.0.0.1:%1/ana.png?run=%2")
                                    .arg(port)
                                    .arg(QDateTime::currentMSecsSinceEpoch());
        HostWindow window(QSize(800, 700));
        RankingScreen::Props props;
        props.rankings = {withPhoto("Ana", address), withPhoto("Bo", std::nullopt)};
        auto* screen = new RankingScreen(props, &window);
        screen->setGeometry(window.rect());
        screen->show();
        QListView* list = screen->list(0);
        const auto avatarCentre = [list](int row) {
            const QRect r = list->visualRect(list->model()->index(row, 0));
            // The sample point is 68 pixels in from the row's left edge and at the row's vertical
            // centre.
            return QPoint(r.left() + 8 + 10 + 24 + 10 + 16, r.center().y());
        };
        const auto pixel = [list](QPoint at) { return list->viewport()->grab().toImage().pixelColor(at); };
        // Waits up to 5000 ms, because the picture arrives over the network after the first paint.
        QTRY_COMPARE_WITH_TIMEOUT(pixel(avatarCentre(0)), QColor(220, 20, 20), 5000);
        const QColor other = pixel(avatarCentre(1));
        // The row without a photo passes unless its pixel is strongly red with little green, which
        // would mean it shows Ana's picture.
        QVERIFY2(other.red() < 200 || other.green() > 100, qPrintable(other.name()));
        savePng(&window, "social", "rankings_photo");
        // Empties the shared cache again so later tests start without this picture.
        RemoteImageCache::resetForTesting();
    }

    void listScrollsByDragging()
    {
        HostWindow window(QSize(800, 600));
        RankingScreen::Props props;
        // Forty rows make the list much taller than the 600-pixel window, so there is room to
        // scroll.
        for (int i = 0; i < 40; ++i)
            props.rankings << entry(QStringLiteral("P%1").arg(i), 1, 2, 100 - i, i);
        auto* screen = new RankingScreen(props, &window);
        screen->setGeometry(window.rect());
        screen->show();
        QTest::qWait(20);
        QListView* list = screen->list(0);
        // A maximum above 300 means a 200-pixel scroll is not capped by the end of the list.
        QVERIFY(list->verticalScrollBar()->maximum() > 300);
        const QPoint middle = list->mapTo(&window, list->rect().center());
        drag(&window, middle, middle - QPoint(0, 200));
        // Dragging up by 200 pixels must scroll by exactly 200, one pixel of scroll for each pixel
        // dragged.
        QCOMPARE(list->verticalScrollBar()->value(), 200);
    }

    // The screen follows every change of the session: the same rankings again leave the
    // list where the user scrolled it to.
    void sameRankingsKeepTheScroll()
    {
        HostWindow window(QSize(800, 600));
        RankingScreen::Props props;
        for (int i = 0; i < 40; ++i)
            props.rankings << entry(QStringLiteral("P%1").arg(i), 1, 2, 100 - i, i);
        auto* screen = new RankingScreen(props, &window);
        screen->setGeometry(window.rect());
        screen->show();
        QTest::qWait(20);
        QListView* list = screen->list(0);
        list->verticalScrollBar()->setValue(250);
        // Counts model resets; a reset would lose the scroll position checked below.
        QSignalSpy resets(screen->model(0), &QAbstractItemModel::modelReset);
        screen->setProps(props);
        QTest::qWait(20);
        // Props equal to the current ones must not reset the model.
        QCOMPARE(resets.count(), 0);
        QCOMPARE(list->verticalScrollBar()->value(), 250);
        props.rankings.prepend(entry(QStringLiteral("New"), 2, 2, 200, 1));
        screen->setProps(props);
        // Adding a row at the top does change the rows, so there is exactly one reset and the
        // model grows to 41 rows.
        QCOMPARE(resets.count(), 1);
        QCOMPARE(screen->model(0)->rowCount(), 41);
    }

    void screen()
    {
        HostWindow window(QSize(800, 700));
        RankingScreen::Props props;
        props.waiting = true;
        auto* screen = new RankingScreen(props, &window);
        screen->setGeometry(window.rect());
        screen->show();
        // While waiting is set, the screen shows progress even though it has no rows.
        QVERIFY(screen->showsProgress());
        // A main list where nobody has played: no progress, the no-rows text on three tabs.
        props.waiting = false;
        props.rankings = {entry("A", 0, 0, 5, 5)};
        props.winRateRankings = {entry("A", 0, 0, 0, 0)};
        screen->setProps(props);
        QVERIFY(!screen->showsProgress());
        // Entries with zero games leave tabs 0 to 2 with the no-rows text, while tab 3 still shows
        // a row.
        QVERIFY(screen->showsNoRows(0) && screen->showsNoRows(1) && screen->showsNoRows(2));
        QVERIFY(!screen->showsNoRows(3));
        props.rankings = {entry("Ana", 2, 3, 31, 420), entry("Bo", 1, 8, 20, 300), entry("Cy", 1, 2, 15, 100),
                          entry("Di", 0, 1, 3, 50)};
        screen->setProps(props);
        QCOMPARE(screen->model(0)->rowCount(), 4);
        QTest::qWait(20);
        savePng(&window, "social", "rankings_en");
        // The four rows set just above must all appear, uncut and not blank, in the current tab.
        const QString failed = pictureProblems("rankings_en", &window, screen, 4);
        QVERIFY2(failed.isEmpty(), qPrintable(failed));
        screen->selectTab(3);
        QCOMPARE(screen->currentTab(), 3);
    }

    void pictureKo()
    {
        // Korean text and a Hangul player name test that longer or wider glyphs fit. The language
        // is set back to English at the end for the tests that follow.
        setLanguage("ko");
        HostWindow window(QSize(800, 700));
        RankingScreen::Props props;
        props.rankings = {entry("민수", 2, 3, 31, 420), entry("Bo", 1, 8, 20, 300)};
        auto* screen = new RankingScreen(props, &window);
        screen->setGeometry(window.rect());
        screen->show();
        QTest::qWait(20);
        savePng(&window, "social", "rankings_ko");
        const QString failed = pictureProblems("rankings_ko", &window, screen, 2);
        QVERIFY2(failed.isEmpty(), qPrintable(failed));
        setLanguage("en");
    }
};

// Starts a full application before running the tests, which the widget tests need.
QTEST_MAIN(TestRankingScreen)
#include "tst_ranking_screen.moc"
