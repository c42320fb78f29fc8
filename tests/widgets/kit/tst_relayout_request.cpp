// A delegate's ask for one relayout after its paint: never at once, one for all the asks of a
// turn, and none once the delegate is gone.

#include "widgets/kit/relayout_request.h"

#include <QSignalSpy>
#include <QStyledItemDelegate>
#include <QTest>

#include <memory>

class TestRelayoutRequest : public QObject {
    Q_OBJECT
private slots:
    void asksOfOneTurnAreOne_data()
    {
        QTest::addColumn<int>("asks");
        QTest::newRow("one ask") << 1;
        QTest::newRow("every row of a paint asks") << 40;
    }
    void asksOfOneTurnAreOne()
    {
        QFETCH(int, asks);
        QStyledItemDelegate delegate;
        RelayoutRequest request;
        QSignalSpy changed(&delegate, &QAbstractItemDelegate::sizeHintChanged);
        for (int i = 0; i < asks; ++i)
            request.ask(&delegate);
        QCOMPARE(changed.size(), 0); // not from inside the paint
        QTRY_COMPARE(changed.size(), 1);
        QVERIFY(!changed.first().first().toModelIndex().isValid()); // every row
        QTest::qWait(10);
        QCOMPARE(changed.size(), 1);
        // The next turn's paint may ask again.
        request.ask(&delegate);
        QTRY_COMPARE(changed.size(), 2);
    }

    void goneDelegateAsksNothing()
    {
        struct Holder : QStyledItemDelegate {
            RelayoutRequest request;
        };
        auto holder = std::make_unique<Holder>();
        int changed = 0;
        connect(holder.get(), &QAbstractItemDelegate::sizeHintChanged, this, [&changed] { ++changed; });
        holder->request.ask(holder.get());
        holder.reset();
        QTest::qWait(10);
        QCOMPARE(changed, 0);
    }
};

QTEST_MAIN(TestRelayoutRequest)
#include "tst_relayout_request.moc"
