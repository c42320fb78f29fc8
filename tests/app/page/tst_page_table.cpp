// The table's wiring inside the real main page: the dialog of a peeked character opens once
// per card and hands the card back when confirmed, and a seat's friend button sends what
// the relation calls for; every request is read at the scripted server.

#include "app/page/page_table.h"
#include "platform/asset_files.h"
#include "platform/deep_link_source.h"
#include "services/session/vendral_client.h"
#include "support/assets_fixture.h"
#include "support/page_rig.h"
#include "support/room_maps.h"
#include "support/widgets_test_support.h"

#include <QPushButton>
#include <QtTest>

using namespace room_maps;

namespace {

Room runningGame()
{
    Room room;
    room.seats = {Seat{.id = "p1", .current = true, .hand = handOf(3)},
                  Seat{.id = "p2", .name = "Bo", .handCount = 3}};
    room.turn.actionsLeft = 2;
    return room;
}

QPushButton* peekConfirm(QWidget* dialog)
{
    return dialog ? dialog->findChild<QPushButton*>(QStringLiteral("PeekConfirm")) : nullptr;
}

} // namespace

class TestPageTable : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        AssetFiles::setRootFolder(sourceAssetRoot());
        widgets_test::setLanguage(QStringLiteral("en"));
    }
    // Each page takes the links source once.
    void init() { DeepLinkSource::instance().resetForTesting(); }

    void peekedCardOpensItsDialogOnce()
    {
        page_test::PageRig rig({.signedIn = false, .connect = true});
        QVERIFY(rig.ok);
        rig.emitEvent(QStringLiteral("room:update"), mapAs(runningGame(), rig.me));
        PAGE_TRY_VERIFY(rig.page->client().room() != nullptr);

        rig.emitEvent(QStringLiteral("ability:peek-character-result"), plain(77));
        auto* dialog = rig.top<DraggablePeekDialog>();
        QVERIFY(dialog != nullptr);
        QCOMPARE(rig.page->table().shownPeekCardId(), std::optional<int>(77));
        // The same card again and a new room state leave the one dialog as it is.
        rig.emitEvent(QStringLiteral("ability:peek-character-result"), plain(77));
        Room later = runningGame();
        later.turn.actionsLeft = 1;
        rig.emitEvent(QStringLiteral("room:update"), mapAs(later, rig.me));
        PAGE_TRY_COMPARE(rig.page->client().room()->turn->actionsLeft, 1);
        QTest::qWait(20);
        QCOMPARE(rig.depth(), 1);

        QPushButton* confirm = peekConfirm(dialog);
        QVERIFY(confirm != nullptr);
        confirm->click();
        PAGE_TRY_COMPARE(rig.depth(), 0);
        PAGE_TRY_VERIFY(rig.page->client().peekedCharacter() == nullptr);
        QVERIFY(!rig.page->table().shownPeekCardId().has_value());
        QVERIFY(!rig.page->table().config(rig.page->client().room()).peekPending);

        // A later peek of the same card is a new look at it.
        rig.emitEvent(QStringLiteral("ability:peek-character-result"), plain(77));
        QVERIFY(rig.top<DraggablePeekDialog>() != nullptr);
        QCOMPARE(rig.depth(), 1);
    }

    void friendButtonSendsByRelation_data()
    {
        QTest::addColumn<bool>("signedIn");
        QTest::addColumn<int>("relation");
        QTest::addColumn<QString>("request"); // empty: nothing is sent
        QTest::newRow("none: a request")
            << true << int(FriendRelation::None) << QStringLiteral("friend:request");
        QTest::newRow("outgoing: cancelled")
            << true << int(FriendRelation::Outgoing) << QStringLiteral("friend:cancel");
        QTest::newRow("incoming: accepted")
            << true << int(FriendRelation::Incoming) << QStringLiteral("friend:accept");
        QTest::newRow("friend: nothing") << true << int(FriendRelation::Friend) << QString();
        QTest::newRow("guest: no friend buttons") << false << int(FriendRelation::None) << QString();
    }
    void friendButtonSendsByRelation()
    {
        QFETCH(bool, signedIn);
        QFETCH(int, relation);
        QFETCH(QString, request);
        page_test::PageRig rig({.signedIn = signedIn, .connect = true});
        QVERIFY(rig.ok);
        const GamePanelConfig config = rig.page->table().config(rig.page->client().room());
        QCOMPARE(bool(config.onFriendAction), signedIn);
        if (config.onFriendAction)
            config.onFriendAction(QStringLiteral("u-bo"), FriendRelation(relation));
        const QStringList all{QStringLiteral("friend:request"), QStringLiteral("friend:cancel"),
                              QStringLiteral("friend:accept")};
        if (!request.isEmpty()) {
            const auto sent = rig.request(request);
            QVERIFY(sent);
            QCOMPARE(sent->value(request == QLatin1String("friend:accept") ? "fromUserId" : "targetUserId")
                         .toString(),
                     QStringLiteral("u-bo"));
        }
        for (const QString& name : all)
            QVERIFY2(!rig.received(name), qPrintable(name));
    }
};

QTEST_MAIN(TestPageTable)
#include "tst_page_table.moc"
