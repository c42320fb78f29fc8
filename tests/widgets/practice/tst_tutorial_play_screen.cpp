// The practice game played as a user plays it: synthetic clicks on the real table, its coach
// and its activation dialog, from the first step to "Done", on the wide board of a desktop
// window and on the narrow board of a tall one; a picture of every step.

#include "platform/asset_files.h"
#include "services/session/vendral_client.h"
#include "services/voice/voice_controller.h"
#include "support/animation_test_support.h"
#include "support/assets_fixture.h"
#include "support/widgets_test_support.h"
#include "widgets/cards/activated_character_stack.h"
#include "widgets/cards/pearl_tiles.h"
#include "widgets/dialogs/activation_dialog.h"
#include "widgets/kit/modal_route_stack.h"
#include "widgets/kit/table_background.h"
#include "widgets/practice/tutorial_play_screen.h"
#include "widgets/table/game_panel.h"
#include "widgets/table/market_band.h"
#include "widgets/table/motion/coach_layout.h"
#include "widgets/table/motion/game_coach_overlay.h"
#include "widgets/table/narrow_board.h"
#include "widgets/table/narrow_my_area.h"
#include "widgets/table/wide_board.h"

#include <QAbstractButton>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// The pearls paid on each activation step, by value.
const QHash<int, QList<int>> kPayments{{9, {3, 5, 7}}, {16, {4, 6}}};

QString values(const QList<PearlPtr>& pearls)
{
    QStringList list;
    for (const PearlPtr& pearl : pearls)
        list << (pearl ? QString::number(pearl->value) : u"-"_s);
    return list.join(u',');
}

QString names(const QList<CharacterPtr>& cards)
{
    QStringList list;
    for (const CharacterPtr& card : cards)
        list << (card ? card->name : u"-"_s);
    return list.join(u',');
}

QPoint centreOf(const QRectF& rect)
{
    return rect.center().toPoint();
}

QPoint centreInWindow(QWidget* widget)
{
    return widget->mapTo(widget->window(), widget->rect().center());
}

// The practice opponent's session, never connected, and the voice controller over it, as
// the app hands them to the screen.
struct Opponent {
    std::unique_ptr<VendralClient> client = std::make_unique<VendralClient>();
    std::unique_ptr<VoiceController> voice = std::make_unique<VoiceController>(*client);
};

} // namespace

class TestTutorialPlayScreen : public QObject {
    Q_OBJECT

    std::unique_ptr<widgets_test::ManualAnimationTime> m_time;
    std::unique_ptr<widgets_test::HostWindow> m_window;

    // Lets flights land and the table's market guard open again, frame by frame.
    void settle(int ms = 3600)
    {
        for (int elapsed = 0; elapsed < ms; elapsed += 50) {
            m_time->advance(50);
            QCoreApplication::processEvents();
        }
        QCoreApplication::processEvents();
        // Closed dialogs go for good, as they would at the next turn of the event loop.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    TutorialPlayScreen* openOn(QSize size)
    {
        m_window = std::make_unique<widgets_test::HostWindow>(size);
        Opponent opponent;
        auto* screen =
            new TutorialPlayScreen(std::move(opponent.client), std::move(opponent.voice), m_window.get());
        screen->setGeometry(m_window->rect());
        screen->show();
        settle(200);
        return screen;
    }

    QString save(const QString& name) { return widgets_test::savePng(m_window.get(), u"practice"_s, name); }

    // One click on the coach's button where the user sees it.
    void pressCoachButton(TutorialPlayScreen* screen)
    {
        QAbstractButton* button = screen->table()->coachOverlay()->button();
        QVERIFY(button);
        QVERIFY(button->isVisible());
        widgets_test::clickAt(m_window.get(), centreInWindow(button));
    }

    // One click on the element the coach points at.
    void tapTarget(TutorialPlayScreen* screen)
    {
        const QString target = screen->table()->config().coachStep->target;
        const std::optional<QRectF> rect = screen->table()->elementRect(coachTargetKey(target));
        QVERIFY2(rect && !rect->isEmpty(), qPrintable(target));
        QVERIFY(screen->table()->coachOverlay()->targetFound());
        widgets_test::clickAt(m_window.get(), centreOf(*rect));
    }

    // Taps the highlighted portal card, picks the pearls in the dialog, presses Activate.
    void payInDialog(TutorialPlayScreen* screen, const QList<int>& pearlValues, const QString& picture)
    {
        tapTarget(screen);
        settle(800);
        auto* body = m_window->findChild<ActivationDialogBody*>();
        QVERIFY2(body, "the activation dialog opened");
        const PlayerPtr me = screen->table()->config().me;
        for (int value : pearlValues) {
            int id = -1;
            for (const PearlPtr& pearl : me->hand) {
                if (pearl->value == value) {
                    id = pearl->id;
                    break;
                }
            }
            QVERIFY(id >= 0);
            ActivationPearlSlot* slot = body->pearlSlot(id);
            QVERIFY(slot);
            widgets_test::clickAt(m_window.get(), centreInWindow(slot->tile()));
            QCoreApplication::processEvents();
        }
        QVERIFY2(body->activateButton()->isEnabled(), qPrintable(body->statusText()));
        save(picture);
        widgets_test::clickAt(m_window.get(), centreInWindow(body->activateButton()));
    }

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void playsTheWholeGameToDone_data();
    void playsTheWholeGameToDone();
    void buttonStepsShieldTheTable();
    void strayTapsAndShortPaymentsLeaveTheStep();
    void leaveControlClosesAtAnyStep();
    void openedAsAPageClosesItsRoute();
    void speaksEveryLanguage_data();
    void speaksEveryLanguage();
};

void TestTutorialPlayScreen::initTestCase()
{
    AssetFiles::setRootFolder(sourceAssetRoot());
}

void TestTutorialPlayScreen::init()
{
    widgets_test::setLanguage(u"en"_s);
    m_time = std::make_unique<widgets_test::ManualAnimationTime>();
}

void TestTutorialPlayScreen::cleanup()
{
    m_window.reset();
    m_time.reset();
}

void TestTutorialPlayScreen::playsTheWholeGameToDone_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<bool>("wide");
    QTest::newRow("desktop 1920x1080") << QSize(1920, 1080) << true;
    QTest::newRow("low desktop 1024x600") << QSize(1024, 600) << true;
    QTest::newRow("tall 500x900") << QSize(500, 900) << false;
    QTest::newRow("tablet 600x1000") << QSize(600, 1000) << false;
}

void TestTutorialPlayScreen::playsTheWholeGameToDone()
{
    QFETCH(QSize, size);
    QFETCH(bool, wide);
    TutorialPlayScreen* screen = openOn(size);
    QSignalSpy closed(screen, &TutorialPlayScreen::closeRequested);
    GamePanel* table = screen->table();
    QCOMPARE(table->wideBoardShown(), wide);
    QCOMPARE(table->narrowBoardShown(), !wide);
    const QString prefix = u"%1x%2"_s.arg(size.width()).arg(size.height());

    for (int step = 0; step < kTutorialStepCount; ++step) {
        QCOMPARE(screen->game().step(), step);
        const GameCoachStep& coach = *table->config().coachStep;
        // No step waits for an element this board lacks.
        QVERIFY2(table->coachOverlay()->targetFound(),
                 qPrintable(u"step %1 %2"_s.arg(step).arg(coach.target)));
        QVERIFY(!table->coachOverlay()->showsFallback());
        if (coach.target == u"activated"_s) {
            // The halo rings my activated cards, inside the window, not the band or panel
            // around them.
            const QRectF target = *table->elementRect(coachTargetKey(coach.target));
            const QWidget* cards = wide ? table->wideBoard()->mine()->activatedCards()
                                        : table->narrowBoard()->myArea()->activated();
            const QRectF shown(QPointF(cards->mapTo(m_window.get(), QPoint(0, 0))), QSizeF(cards->size()));
            const QString where = u"step %1: target %2,%3 %4x%5, cards %6,%7 %8x%9"_s.arg(step)
                                      .arg(target.x())
                                      .arg(target.y())
                                      .arg(target.width())
                                      .arg(target.height())
                                      .arg(shown.x())
                                      .arg(shown.y())
                                      .arg(shown.width())
                                      .arg(shown.height());
            QVERIFY2(!target.isEmpty() && shown.adjusted(-1, -1, 1, 1).contains(target), qPrintable(where));
            QVERIFY2(QRectF(m_window->rect()).contains(target), qPrintable(where));
        }
        save(u"%1_step%2"_s.arg(prefix).arg(step, 2, 10, QChar(u'0')));

        if (coach.hasButton()) {
            pressCoachButton(screen);
        } else if (kPayments.contains(step)) {
            payInDialog(screen, kPayments.value(step), u"%1_step%2_payment"_s.arg(prefix).arg(step));
        } else {
            tapTarget(screen);
        }
        settle();
        if (step < kTutorialStepCount - 1)
            QVERIFY2(screen->game().step() == step + 1, qPrintable(u"step %1 did not advance"_s.arg(step)));
    }

    // "Done" closed the screen; the table shows the end of the course.
    QCOMPARE(closed.count(), 1);
    QCOMPARE(screen->game().step(), 17);
    const RoomPtr room = table->config().room;
    QCOMPARE(values(room->marketPearls), u"8,2,1,2"_s);
    QCOMPARE(names(room->marketCharacters), u"Goblin Pair,Unicorn"_s);
    const PlayerPtr me = room->currentPlayer();
    QCOMPARE(me->score, 2);
    QCOMPARE(me->diamonds, 1);
    QCOMPARE(me->handLimit, 6);
    QCOMPARE(names(me->activated), u"Alchemist,Bat Monkey"_s);
    QVERIFY(me->hand.isEmpty());
    QVERIFY(me->portal.isEmpty());
    QCOMPARE(room->pearlDiscardCount, 5);
    QCOMPARE(room->characterDeckCount, 49);
    QCOMPARE(room->turn->actionsLeft, 0);
    QCOMPARE(room->turn->round, 3);
    QCOMPARE(names(room->players[1]->portal), u"Snow Princess"_s);
    for (int slot = 0; slot < 4; ++slot)
        QCOMPARE(table->marketBand()->pearlTile(slot)->props().card->value, QList<int>({8, 2, 1, 2})[slot]);
    QCOMPARE(room->log.first()->key, u"logActionActivate"_s);

    // The opponent's session never opened a socket, and voice never started.
    QVERIFY(screen->session().socket() == nullptr);
    QVERIFY(!screen->session().myPlayerId());
    QVERIFY(!screen->voiceController().initialized());
}

void TestTutorialPlayScreen::buttonStepsShieldTheTable()
{
    TutorialPlayScreen* screen = openOn(QSize(1920, 1080));
    GamePanel* table = screen->table();
    // Step 0 explains: a tap on the market's first character and its first pearl reaches
    // nothing.
    for (const QString& target : {u"marketCharacter0"_s, u"marketPearl0"_s, u"portal"_s}) {
        const std::optional<QRectF> rect = table->elementRect(coachTargetKey(target));
        QVERIFY(rect);
        widgets_test::clickAt(m_window.get(), centreOf(*rect));
        settle(500);
        QCOMPARE(screen->game().step(), 0);
    }
    QCOMPARE(names(table->config().room->marketCharacters), u"Alchemist,Snow Princess"_s);
    pressCoachButton(screen);
    settle(500);
    QCOMPARE(screen->game().step(), 1);
}

void TestTutorialPlayScreen::strayTapsAndShortPaymentsLeaveTheStep()
{
    TutorialPlayScreen* screen = openOn(QSize(1920, 1080));
    GamePanel* table = screen->table();
    pressCoachButton(screen);
    settle();
    tapTarget(screen); // the Alchemist
    settle();
    pressCoachButton(screen);
    settle();
    QCOMPARE(screen->game().action(), TutorialAction::TakePearl3);

    // A tap on the 5 while the 3 is asked for changes nothing.
    const std::optional<QRectF> five = table->elementRect(coachTargetKey(u"marketPearl1"_s));
    QVERIFY(five);
    widgets_test::clickAt(m_window.get(), centreOf(*five));
    settle();
    QCOMPARE(screen->game().step(), 3);
    QCOMPARE(table->config().room->players[0]->hand.size(), 0);
    tapTarget(screen);
    QCoreApplication::processEvents();
    QCOMPARE(screen->game().step(), 4);
    QCOMPARE(values(table->config().room->players[0]->hand), u"3"_s);
    QCOMPARE(table->config().room->turn->actionsLeft, 1);
    QCOMPARE(table->config().room->log.first()->key, u"logActionTakeDisplay"_s);

    // A tap on the 5 while the 3 is still flying is dropped by the market's guard; the step
    // waits for a later tap.
    QVERIFY(table->displayBusy());
    tapTarget(screen);
    QCoreApplication::processEvents();
    QCOMPARE(screen->game().step(), 4);
    settle();
    QVERIFY(!table->displayBusy());
    tapTarget(screen); // 5
    settle();
    QCOMPARE(screen->game().step(), 5);

    // On to the activation; a payment without the 7 is refused by the dialog, and a
    // cancelled dialog leaves the step as it was.
    pressCoachButton(screen); // end of turn
    settle();
    pressCoachButton(screen); // opponent
    settle();
    tapTarget(screen); // 7
    settle();
    pressCoachButton(screen); // explain activation
    settle();
    QCOMPARE(screen->game().action(), TutorialAction::ActivateAlchemist);
    tapTarget(screen);
    settle(800);
    auto* body = m_window->findChild<ActivationDialogBody*>();
    QVERIFY(body);
    const PlayerPtr me = table->config().me;
    widgets_test::clickAt(m_window.get(), centreInWindow(body->pearlSlot(me->hand[0]->id)->tile()));
    widgets_test::clickAt(m_window.get(), centreInWindow(body->pearlSlot(me->hand[1]->id)->tile()));
    QCoreApplication::processEvents();
    QVERIFY(!body->activateButton()->isEnabled());
    widgets_test::clickAt(m_window.get(), centreInWindow(body->cancelButton()));
    settle();
    QVERIFY(!m_window->findChild<ActivationDialogBody*>());
    QCOMPARE(screen->game().step(), 9);
    QCOMPARE(table->config().room->players[0]->hand.size(), 3);
    // The user taps the card again and pays properly.
    payInDialog(screen, {3, 5, 7}, u"short_payment_retry"_s);
    settle();
    QCOMPARE(screen->game().step(), 10);
    QCOMPARE(table->config().room->players[0]->score, 1);
}

void TestTutorialPlayScreen::leaveControlClosesAtAnyStep()
{
    TutorialPlayScreen* screen = openOn(QSize(1920, 1080));
    QSignalSpy closed(screen, &TutorialPlayScreen::closeRequested);
    pressCoachButton(screen);
    settle();
    tapTarget(screen);
    settle();
    QAbstractButton* back = screen->table()->backButton();
    QVERIFY(back && back->isVisible());
    widgets_test::clickAt(m_window.get(), centreInWindow(back));
    settle(200);
    QCOMPARE(closed.count(), 1);
    QCOMPARE(screen->game().step(), 2);
}

void TestTutorialPlayScreen::openedAsAPageClosesItsRoute()
{
    m_window = std::make_unique<widgets_test::HostWindow>(QSize(1280, 800));
    // The table the practice game opens over (a finished game's) cannot be seen under it: it
    // lets its window-sized pictures go until the practice game closes.
    auto* tableUnder = new TableBackground(nullptr, m_window.get());
    tableUnder->setGeometry(m_window->rect());
    tableUnder->show();
    tableUnder->grab();
    QCOMPARE(tableUnder->heldBytes(), qsizetype(1280) * 800 * 4);
    Opponent opponent;
    QPointer<VendralClient> session(opponent.client.get());
    QPointer<VoiceController> voice(opponent.voice.get());
    TutorialPlayScreen* screen =
        openTutorialPlayScreen(m_window.get(), std::move(opponent.client), std::move(opponent.voice));
    QVERIFY(screen);
    // The table plays over what it was handed, and the screen takes both along when it goes.
    QCOMPARE(&screen->session(), session.data());
    QCOMPARE(&screen->voiceController(), voice.data());
    settle(200);
    ModalRouteStack* stack = ModalRouteStack::of(m_window.get());
    QCOMPARE(stack->depth(), 1);
    QCOMPARE(screen->size(), m_window->size());
    QVERIFY(tableUnder->isCovered());
    QCOMPARE(tableUnder->heldBytes(), qsizetype(1280 / 4) * (800 / 4) * 4);
    for (const TableBackground* own : screen->findChildren<TableBackground*>())
        QVERIFY(!own->isCovered());
    m_window->resize(1400, 900);
    settle(200);
    QCOMPARE(screen->size(), QSize(1400, 900));
    QPointer<TutorialPlayScreen> alive(screen);
    widgets_test::clickAt(m_window.get(), centreInWindow(screen->table()->backButton()));
    settle(500);
    QCOMPARE(stack->depth(), 0);
    QVERIFY(!tableUnder->isCovered());
    QTRY_VERIFY(!alive);
    QVERIFY(!session);
    QVERIFY(!voice);

    // Awaited from the page: the task finishes once the practice game has closed.
    auto finished = std::make_shared<bool>(false);
    Opponent again;
    QCoro::connect(playTutorial(m_window.get(), std::move(again.client), std::move(again.voice)), qApp,
                   [finished] { *finished = true; });
    settle(200);
    QCOMPARE(stack->depth(), 1);
    QVERIFY(!*finished);
    auto* secondScreen = m_window->findChild<TutorialPlayScreen*>();
    QVERIFY(secondScreen);
    widgets_test::clickAt(m_window.get(), centreInWindow(secondScreen->table()->backButton()));
    settle(500);
    QTRY_VERIFY(*finished);
    QCOMPARE(stack->depth(), 0);

    // Without a window to open in it finishes at once, and what it was handed goes with it.
    Opponent unused;
    QPointer<VendralClient> unusedSession(unused.client.get());
    auto finishedAtOnce = std::make_shared<bool>(false);
    QCoro::connect(playTutorial(nullptr, std::move(unused.client), std::move(unused.voice)), qApp,
                   [finishedAtOnce] { *finishedAtOnce = true; });
    QTRY_VERIFY(*finishedAtOnce);
    QVERIFY(!unusedSession);
}

void TestTutorialPlayScreen::speaksEveryLanguage_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("seat");
    QTest::newRow("ko") << u"ko"_s << u"내 차례와 '행동'"_s << u"다음"_s << u"나 (연습)"_s;
    QTest::newRow("en") << u"en"_s << u"Your Turn & 'Actions'"_s << u"Next"_s << u"Me (Practice)"_s;
    QTest::newRow("ja") << u"ja"_s << u"自分のターンと「行動」"_s << u"次へ"_s << u"わたし（練習）"_s;
    QTest::newRow("zh") << u"zh"_s << u"你的回合与「行动」"_s << u"下一步"_s << u"我（练习）"_s;
}

void TestTutorialPlayScreen::speaksEveryLanguage()
{
    QFETCH(QString, language);
    QFETCH(QString, title);
    QFETCH(QString, button);
    QFETCH(QString, seat);
    TutorialPlayScreen* screen = openOn(QSize(1280, 800));
    pressCoachButton(screen);
    settle();
    // A change of language mid-game: the script and the seats follow.
    widgets_test::setLanguage(language);
    settle(300);
    GamePanel* table = screen->table();
    QCOMPARE(table->config().room->players[0]->name, seat);
    QCOMPARE(table->config().activationHint,
             std::optional<QString>(practiceActivationHint(AppLocalizations::of())));
    tapTarget(screen);
    settle();
    pressCoachButton(screen);
    settle();
    QCOMPARE(screen->game().step(), 3);
    save(u"language_%1_step3"_s.arg(language));
    // Back at a button step in the new language.
    const QList<TutorialScriptStep> script = buildTutorialScript(AppLocalizations::of());
    QCOMPARE(script[0].title, title);
    QCOMPARE(script[0].actionLabel, std::optional<QString>(button));
    QCOMPARE(table->config().coachStep->title, script[3].title);
    QCOMPARE(table->config().room->log.first()->params.value(u"name"_s).toString(), seat);
}

QTEST_MAIN(TestTutorialPlayScreen)
#include "tst_tutorial_play_screen.moc"
