// What must be settled before a turn ends, and the prompt's words for it.

#include "table_fixtures.h"
#include "widgets/table/end_of_turn_rules.h"

#include <QtTest>

using namespace table_test;

namespace {

// Each entry of a case's blue list becomes one activated card with that ability, so a row with
// {kRedrawAll, kRedraw} holds both cards at once, in that order.
const QString kRedraw = QStringLiteral("redrawAfterTurn");
const QString kRedrawAll = QStringLiteral("redrawAllAtTurnEnd");

// Makes n hand cards with ids 1 to n and values cycling through 1 to 8 (i % 8 + 1), so a ninth
// card would have value 1 again; n = 0 gives an empty hand, as the "redraw card, empty hand" row
// needs.
QList<PearlPtr> pearls(int n)
{
    QList<PearlPtr> out;
    for (int i = 0; i < n; ++i)
        out.append(pearl(i + 1, (i % 8) + 1));
    return out;
}

// The defaults are my turn in the playing phase with no actions left, 3 cards under a limit of 5
// and nothing pending. Each row names only the fields it changes, with designated initializers
// that must follow the order of declaration here, so reordering the fields breaks every row that
// sets more than one of them.
struct Case {
    QString phase = QStringLiteral("playing");
    bool myTurn = true;
    int actionsLeft = 0;
    int hand = 3;
    int limit = 5;
    QStringList blue = {};
    bool usedRedraw = false;
    bool pendingChoice = false;
    bool pendingCard = false;
};

// Builds a two-seat running game and rewrites it from the case, with p1 always as me. The turn
// goes to p2 when it is not mine, and the blue abilities become activated cards with ids counting
// up from 50. A pending card is character 77.
RoomPtr roomFor(const Case& c)
{
    Room fixture = runningGame(2);
    fixture.phase = c.phase;
    fixture.turnPlayer = c.myTurn ? QStringLiteral("p1") : QStringLiteral("p2");
    fixture.actionsLeft = c.actionsLeft;
    fixture.pendingPortalChoice = c.pendingChoice;
    if (c.pendingCard)
        fixture.pendingPortalCard = character(77);
    // The hand, its limit and the redraw flag are set on my seat only; the opponent's seat keeps
    // what runningGame gives it.
    Seat& me = fixture.seat("p1");
    me.hand = pearls(c.hand);
    me.handLimit = c.limit;
    me.usedRedraw = c.usedRedraw;
    int id = 50;
    for (const QString& ability : c.blue)
        me.activated.append(character(id++, ability));
    return fixture.build();
}

} // namespace

// Registers Case with the meta-type system so QTest::addColumn<Case> and QFETCH can carry it.
Q_DECLARE_METATYPE(Case)

class EndOfTurnRulesTest : public QObject {
    Q_OBJECT

private slots:
    // The rows fix the order of obligations. Actions left, another player's turn or a phase other
    // than playing give none at all. A hand over its limit comes before a pending placement. The
    // single redraw comes before the redraw-all when both are held. A redraw-all comes before a
    // placement until the redraw is used, and then the placement shows.
    void obligation_data()
    {
        QTest::addColumn<Case>("c");
        QTest::addColumn<QString>("expected"); // the obligation's name, "none" for none
        // With 1 action left, even 7 cards over a limit of 5 ask for nothing yet.
        QTest::newRow("actions left, hand over") << Case{.actionsLeft = 1, .hand = 7} << "none";
        QTest::newRow("hand 6 of 5") << Case{.hand = 6} << "handLimit";
        QTest::newRow("hand at the limit") << Case{.hand = 5} << "none";
        // The redraw card asks for nothing when there is no card in the hand to replace.
        QTest::newRow("redraw card, empty hand") << Case{.hand = 0, .blue = {kRedraw}} << "none";
        QTest::newRow("redraw already used") << Case{.blue = {kRedraw}, .usedRedraw = true} << "none";
        QTest::newRow("redraw card") << Case{.blue = {kRedraw}} << "redraw";
        QTest::newRow("redraw-all card") << Case{.blue = {kRedrawAll}} << "redrawAll";
        // The redraw-all card is listed first, yet the single redraw is named, so the list's order
        // does not decide.
        QTest::newRow("both redraw cards") << Case{.blue = {kRedrawAll, kRedraw}} << "redraw";
        QTest::newRow("pending choice") << Case{.pendingChoice = true} << "portalPlacement";
        QTest::newRow("pending card") << Case{.pendingCard = true} << "portalPlacement";
        // The press opens the redraw first, so the prompt names the redraw.
        QTest::newRow("placement and redraw-all both pending")
            << Case{.blue = {kRedrawAll}, .pendingCard = true} << "redrawAll";
        QTest::newRow("placement pending, redraw used")
            << Case{.blue = {kRedrawAll}, .usedRedraw = true, .pendingCard = true} << "portalPlacement";
        QTest::newRow("hand over and placement pending")
            << Case{.hand = 6, .pendingChoice = true} << "handLimit";
        QTest::newRow("another player's turn") << Case{.myTurn = false, .hand = 7} << "none";
        QTest::newRow("lobby") << Case{.phase = "lobby", .hand = 7} << "none";
        QTest::newRow("finished") << Case{.phase = "finished", .hand = 7} << "none";
    }
    // Checks that firstEndOfTurnObligation and needsEndOfTurnResolution agree: resolution is
    // needed exactly when the first obligation has a name, and is not needed when the row expects
    // "none".
    void obligation()
    {
        QFETCH(Case, c);
        QFETCH(QString, expected);
        const RoomPtr room = roomFor(c);
        const PlayerPtr me = seatOf(room, "p1");
        const std::optional<TurnObligation> first = firstEndOfTurnObligation(*me, *room);
        QCOMPARE(first ? QString::fromLatin1(turnObligationName(*first)) : QStringLiteral("none"), expected);
        QCOMPARE(needsEndOfTurnResolution(*me, *room), expected != QLatin1String("none"));
    }

    // The message carries the hand count and the limit, so the Japanese row, with 7 cards and a
    // limit of 6, reads 7/6 and "6枚". The placement rows for ja and zh and the redraw titles
    // outside English expect the Korean strings as given here.
    void copy_data()
    {
        QTest::addColumn<Case>("c");
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("button");
        QTest::newRow("hand limit en") << Case{.hand = 6} << "en"
                                       << "Hand Limit Clean-up"
                                       << "Hand 6/5 · You can hold up to 5 cards."
                                       << "Discard & End Turn";
        QTest::newRow("hand limit ko") << Case{.hand = 6} << "ko"
                                       << "손패 제한 정리"
                                       << "손패 6/5 · 최대 5장을 가지고 있을 수 있습니다."
                                       << "선택 카드 버리고 턴 종료";
        QTest::newRow("hand limit ja") << Case{.hand = 7, .limit = 6} << "ja"
                                       << "手札上限の整理"
                                       << "手札 7/6 · 最大6枚まで持てます。"
                                       << "選択カードを捨ててターン終了";
        QTest::newRow("hand limit zh") << Case{.hand = 6} << "zh"
                                       << "手牌上限整理"
                                       << "手牌 6/5 · 最多可持有 5 张。"
                                       << "弃掉所选卡并结束回合";
        QTest::newRow("placement en") << Case{.pendingChoice = true} << "en"
                                      << "Place Character on Opponent"
                                      << "Select a portal to place the character:"
                                      << "Place Character on Opponent";
        QTest::newRow("placement ja shows Korean") << Case{.pendingChoice = true} << "ja"
                                                   << "상대 포털에 캐릭터 배치"
                                                   << "배치할 포털을 선택하세요:"
                                                   << "상대 포털에 캐릭터 배치";
        QTest::newRow("placement zh shows Korean") << Case{.pendingCard = true} << "zh"
                                                   << "상대 포털에 캐릭터 배치"
                                                   << "배치할 포털을 선택하세요:"
                                                   << "상대 포털에 캐릭터 배치";
        QTest::newRow("choose redraw en") << Case{.blue = {kRedraw}} << "en"
                                          << "Grim Reaper"
                                          << "Please select pearl cards to replace."
                                          << "Replace Selected Cards";
        QTest::newRow("choose redraw ja: Korean title") << Case{.blue = {kRedraw}} << "ja"
                                                        << "그림 리퍼 (사신)"
                                                        << "交換する真珠カードを選択してください。"
                                                        << "選択カードを交換";
        QTest::newRow("redraw all en") << Case{.blue = {kRedrawAll}} << "en"
                                       << "Grim Reaper"
                                       << "Replace all cards in your hand?"
                                       << "Replace All";
        QTest::newRow("redraw all zh") << Case{.blue = {kRedrawAll}} << "zh"
                                       << "그림 리퍼 (사신)"
                                       << "要替换手中所有卡吗？"
                                       << "全部替换";
        QTest::newRow("redraw all ko") << Case{.blue = {kRedrawAll}} << "ko"
                                       << "그림 리퍼 (사신)"
                                       << "손패를 모두 교체하시겠습니까?"
                                       << "모두 교체";
        // A pending card together with a redraw-all shows the redraw-all copy, which matches the
        // obligation row "placement and redraw-all both pending".
        QTest::newRow("placement and redraw: names the redraw it opens")
            << Case{.blue = {kRedrawAll}, .pendingCard = true} << "en"
            << "Grim Reaper"
            << "Replace all cards in your hand?"
            << "Replace All";
    }
    // Every row must need a resolution, since copy is only asked for then. The localization lookup
    // is dereferenced without a check, so each language in the rows must be one
    // lookupAppLocalizations knows.
    void copy()
    {
        QFETCH(Case, c);
        QFETCH(QString, language);
        QFETCH(QString, title);
        QFETCH(QString, message);
        QFETCH(QString, button);
        const RoomPtr room = roomFor(c);
        const PlayerPtr me = seatOf(room, "p1");
        QVERIFY(needsEndOfTurnResolution(*me, *room));
        const EndOfTurnPromptCopy copy = endOfTurnPromptCopy(*me, *room, *lookupAppLocalizations(language));
        QCOMPARE(copy.title, title);
        QCOMPARE(copy.message, message);
        QCOMPARE(copy.confirmLabel, button);
    }
};

// Runs with a QCoreApplication only; these checks build no widgets.
QTEST_GUILESS_MAIN(EndOfTurnRulesTest)
#include "tst_end_of_turn_rules.moc"
