// Every route to a room state shows the same page (tests/support/route_page_check.h holds what
// is compared and what depends on the route by design): the room closed and entered again, and
// the window resized and the language changed midway.

#include "support/route_page_check.h"
#include "support/widgets_test_support.h"

#include <QtTest>

using route_page::PageLook;

class RouteChangesTest : public QObject {
    Q_OBJECT

    route_page::PageRouteCheck m_check;

private slots:
    void init() { QVERIFY(m_check.start()); }
    void cleanup() { m_check.stop(); }

    // The room closes and the page enters it again with a later state; once in the lobby, once
    // in the game, once at its end.
    void leftAndEnteredAgain()
    {
        QStringList faults;
        const int n = m_check.game.stateCount();
        int shown = -1;
        for (int leaveAt : {4, n / 2, n - 4}) {
            for (int i = shown + 1; i <= leaveAt; ++i) {
                m_check.step(shown, i, false);
                shown = i;
            }
            m_check.send(m_check.rig->me, QStringLiteral("room:update"), QJsonValue::Null);
            QVERIFY(QTest::qWaitFor([&] { return !m_check.rig->page->client().room(); },
                                    page_test::kSlowMachineMs));
            PageLook home;
            m_check.settle(*m_check.rig->page, home);
            const int back = leaveAt + 2;
            const PageLook got = m_check.step(back - 1, back);
            m_check.compare(back, QStringLiteral("the room entered again"), got, faults, true);
            shown = back;
            const PageLook later = m_check.step(shown, shown + 1);
            shown++;
            m_check.compare(shown, QStringLiteral("stepped after entering again"), later, faults, false);
        }
        QVERIFY2(m_check.passed(faults), "the routes differ (above)");
    }

    // The window changes its size class and the language changes while the game goes on.
    void resizedAndLanguageChangedMidway()
    {
        QStringList faults;
        const int n = m_check.game.stateCount();
        const QList<std::pair<int, QSize>> sizes = {{n / 4, QSize(700, 1000)}, {n / 2, QSize(1920, 1080)}};
        const QList<std::pair<int, QString>> codes = {{n / 3, QStringLiteral("ko")},
                                                      {(2 * n) / 3, QStringLiteral("ja")}};
        for (int i = 0; i < n; ++i) {
            bool changed = false;
            for (const auto& [at, size] : sizes)
                if (at == i) {
                    m_check.rig->page->resize(size);
                    changed = true;
                }
            for (const auto& [at, code] : codes)
                if (at == i) {
                    widgets_test::setLanguage(code);
                    changed = true;
                }
            QCoreApplication::processEvents();
            const PageLook got = m_check.step(i - 1, i, changed || i == n - 1);
            if (changed || i == n - 1)
                m_check.compare(i, QStringLiteral("stepped, after a change of size or language"), got, faults,
                                false);
        }
        QVERIFY2(m_check.passed(faults), "the routes differ (above)");
    }
};

QTEST_MAIN(RouteChangesTest)
#include "tst_route_changes.moc"
