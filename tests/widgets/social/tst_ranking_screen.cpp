// The rankings: which rows each tab shows in which order, the badges, and the screen.

#include "support/widgets_test_support.h"
#include "widgets/social/ranking_screen.h"

using namespace widgets_test;

namespace {

RankingEntryPtr entry(const QString& name, int wins, int games, int high, int points)
{
    return std::make_shared<const RankingEntry>(
        RankingEntry{name, wins, games - wins, high * 2, high, games, points, std::nullopt});
}

QStringList names(const QList<RankingEntryPtr>& rows)
{
    QStringList out;
    for (const auto& r : rows)
        out << r->playerName;
    return out;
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
        QTest::newRow("high score, unplayed left out")
            << int(RankingCriterion::HighScore) << QStringList{"B", "A", "C"};
        QTest::newRow("points") << int(RankingCriterion::GamePoints) << QStringList{"C", "A", "B"};
        QTest::newRow("games, ties in server order")
            << int(RankingCriterion::GamesPlayed) << QStringList{"A", "B", "C"};
        QTest::newRow("win rate, zero games last")
            << int(RankingCriterion::WinRate) << QStringList{"B", "A", "Z"};
    }
    void rows()
    {
        QFETCH(int, criterion);
        QFETCH(QStringList, order);
        const QList<RankingEntryPtr> main{entry("A", 1, 4, 30, 200), entry("Z", 0, 0, 99, 999),
                                          entry("B", 3, 4, 40, 100), entry("C", 0, 4, 10, 300)};
        const QList<RankingEntryPtr> winRate{entry("Z", 0, 0, 0, 0), entry("A", 1, 4, 0, 0),
                                             entry("B", 3, 4, 0, 0)};
        QCOMPARE(names(rankingRows(RankingCriterion(criterion), main, winRate)), order);
    }

    void badges()
    {
        QCOMPARE(rankingBadgeColor(1), QColor::fromRgba(0xFFFFD700));
        QCOMPARE(rankingBadgeColor(2), QColor::fromRgba(0xFFC0C0C0));
        QCOMPARE(rankingBadgeColor(3), QColor::fromRgba(0xFFCD7F32));
        QCOMPARE(rankingBadgeColor(4).alpha(), 61);
    }

    void screen()
    {
        HostWindow window(QSize(800, 700));
        RankingScreen::Props props;
        props.waiting = true;
        auto* screen = new RankingScreen(props, &window);
        screen->setGeometry(window.rect());
        screen->show();
        QVERIFY(screen->showsProgress());
        // A main list where nobody has played: no progress, the no-rows text on three tabs.
        props.waiting = false;
        props.rankings = {entry("A", 0, 0, 5, 5)};
        props.winRateRankings = {entry("A", 0, 0, 0, 0)};
        screen->setProps(props);
        QVERIFY(!screen->showsProgress());
        QVERIFY(screen->showsNoRows(0) && screen->showsNoRows(1) && screen->showsNoRows(2));
        QVERIFY(!screen->showsNoRows(3));
        props.rankings = {entry("Ana", 2, 3, 31, 420), entry("Bo", 1, 8, 20, 300), entry("Cy", 1, 2, 15, 100),
                          entry("Di", 0, 1, 3, 50)};
        screen->setProps(props);
        QCOMPARE(screen->model(0)->rowCount(), 4);
        QTest::qWait(20);
        savePng(&window, "social", "rankings_en");
        screen->selectTab(3);
        QCOMPARE(screen->currentTab(), 3);
    }

    void pictureKo()
    {
        setLanguage("ko");
        HostWindow window(QSize(800, 700));
        RankingScreen::Props props;
        props.rankings = {entry("민수", 2, 3, 31, 420), entry("Bo", 1, 8, 20, 300)};
        auto* screen = new RankingScreen(props, &window);
        screen->setGeometry(window.rect());
        screen->show();
        QTest::qWait(20);
        savePng(&window, "social", "rankings_ko");
        setLanguage("en");
    }
};

QTEST_MAIN(TestRankingScreen)
#include "tst_ranking_screen.moc"
