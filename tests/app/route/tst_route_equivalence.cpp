// Every route to a room state shows the same page (tests/support/route_page_check.h holds what
// is compared and what depends on the route by design): every state in turn, with the chat
// drawer opened midway, and the queue falling behind and jumping to the newest state.

#include "support/route_page_check.h"
#include "support/widgets_test_support.h"

#include <QtTest>

using route_page::PageLook;

class RouteEquivalenceTest : public QObject {
    Q_OBJECT

    route_page::PageRouteCheck m_check;

private slots:
    void init() { QVERIFY(m_check.start()); }
    void cleanup() { m_check.stop(); }

    // Every state in turn, looked at every few states and at the phases' edges; the drawer is
    // opened midway.
    void everyStateInTurn()
    {
        QStringList faults;
        const int n = m_check.game.stateCount();
        const int openAt = n / 2;
        for (int i = 0; i < n; ++i) {
            if (i == openAt) {
                m_check.rig->page->openEndDrawer();
                QCoreApplication::processEvents();
            }
            const bool finished =
                RoomState::fromMap(m_check.game.states.at(i), m_check.rig->me)->isFinished();
            const bool lookedAt = i == 0 || i == n - 1 || i == openAt || finished || i % 12 == 0;
            const PageLook got = m_check.step(i - 1, i, lookedAt);
            if (lookedAt)
                m_check.compare(i, QStringLiteral("stepped"), got, faults, i == 0);
        }
        QVERIFY2(m_check.passed(faults), "the routes differ (above)");
    }

    // The queue falls behind (sixteen states waiting) and a state that comes then makes it go
    // to the newest: the page must show that state as a fresh page does.
    void theQueueJumpsToTheNewest()
    {
        QStringList faults;
        VendralClient& client = m_check.rig->page->client();
        int shown = -1;
        const int n = m_check.game.stateCount();
        for (int start : {0, n / 3, (2 * n) / 3}) {
            for (int i = shown + 1; i <= start; ++i) {
                m_check.step(shown, i, false);
                shown = i;
            }
            if (start + 19 >= n)
                break;
            // Seventeen at once: one is applied, sixteen wait, and the queue is behind.
            for (int i = start + 1; i <= start + 17; ++i) {
                for (const route_games::RecordedEvent& e : m_check.game.eventsBefore.at(i))
                    m_check.send(m_check.rig->me, e.name, e.payload);
                m_check.send(m_check.rig->me, QStringLiteral("room:update"), m_check.game.states.at(i));
            }
            QVERIFY(
                QTest::qWaitFor([&] { return client.queuedRoomCount() >= 16; }, page_test::kSlowMachineMs));
            route_page::time().clock.advance(200);
            QCoreApplication::processEvents();
            // Two more while it is behind.
            for (int i = start + 18; i <= start + 19; ++i) {
                for (const route_games::RecordedEvent& e : m_check.game.eventsBefore.at(i))
                    m_check.send(m_check.rig->me, e.name, e.payload);
                m_check.send(m_check.rig->me, QStringLiteral("room:update"), m_check.game.states.at(i));
            }
            const int newest = start + 19;
            PageLook look;
            QVERIFY(QTest::qWaitFor(
                [&] {
                    route_page::time().clock.advance(route_page::kStepMs);
                    QCoreApplication::processEvents();
                    return client.room() && client.queuedRoomCount() == 0 &&
                           client.room()->log.size() ==
                               RoomState::fromMap(m_check.game.states.at(newest), m_check.rig->me)
                                   ->log.size();
                },
                page_test::kSlowMachineMs));
            const bool jumped = client.roomJumpedTo();
            m_check.settle(*m_check.rig->page, look);
            look = m_check.lookAt(*m_check.rig->page, look);
            QVERIFY2(jumped, "the queue showed every state instead of jumping to the newest");
            m_check.compare(newest, QStringLiteral("the queue jumped to it"), look, faults, false);
            shown = newest;
        }
        QVERIFY2(m_check.passed(faults), "the routes differ (above)");
    }
};

QTEST_MAIN(RouteEquivalenceTest)
#include "tst_route_equivalence.moc"
