// Snackbars: one notice at a time, durations with and without buttons, the fades, the
// leading view, line limits, swipes and avatar initials.

#include "platform/clock.h"
#include "support/animation_test_support.h"
#include "support/picture_checks.h"
#include "support/widgets_test_support.h"
#include "widgets/kit/app_snackbar.h"
#include "widgets/kit/avatar_view.h"
#include "widgets/kit/elided_label.h"
#include "widgets/kit/icons.h"
#include "widgets/kit/modal_route_stack.h"
#include "widgets/kit/painters.h"
#include "widgets/kit/palette.h"

#include <QAbstractButton>
#include <QGraphicsOpacityEffect>
#include <QTest>

#include <memory>

// Every timer and fade is driven by the manual time, so each step of a notice's life can be
// checked at an exact moment.
class TestSnackBar : public QObject {
    Q_OBJECT
private:
    // Every timer and fade runs on this time; the fades are instant unless a test says not.
    std::unique_ptr<widgets_test::ManualAnimationTime> m_time;

    // Runs the frames that are due now: with instant fades, a notice that is entering is
    // shown and one that is leaving is gone.
    void settle() { m_time->advance(0); }

    // A notice with no opacity effect reads as -1. Comparisons against 0.0 or 1.0 then fail
    // instead of the null being dereferenced.
    static double opacityOf(SnackBarNotice* notice)
    {
        auto* effect = qobject_cast<QGraphicsOpacityEffect*>(notice->graphicsEffect());
        return effect != nullptr ? effect->opacity() : -1.0;
    }

    // The search goes through every descendant of frame. A notice that is leaving but still
    // visible counts too, which is what lets the one-on-screen rule be checked during a fade.
    static int visibleNotices(QWidget* frame)
    {
        int count = 0;
        for (auto* notice : frame->findChildren<SnackBarNotice*>()) {
            if (notice->isVisible()) {
                ++count;
            }
        }
        return count;
    }

private slots:
    // The time source is made once for the run. The language is set to English so any text the
    // notices format is the same on every run.
    void initTestCase()
    {
        m_time = std::make_unique<widgets_test::ManualAnimationTime>();
        m_time->driver().setInstant(true);
        widgets_test::setLanguage(QStringLiteral("en"));
    }
    void cleanupTestCase() { m_time.reset(); }
    void init() { m_time->driver().setInstant(true); }

    void twoQuickShowsLeaveOneNotice()
    {
        // The fades are real here, so the hand-over from one notice to the next can be watched.
        m_time->driver().setInstant(false);
        widgets_test::HostWindow window(QSize(800, 600));
        SnackBarHost* host = SnackBarHost::of(&window);
        AppSnackBar::show(&window, QStringLiteral("first"));
        AppSnackBar::show(&window, QStringLiteral("second"));
        // A second show while the first is still entering sends the first into its fade-out and
        // keeps the second waiting.
        QCOMPARE(host->current()->message(), QStringLiteral("first"));
        QCOMPARE(host->current()->phase(), SnackBarNotice::Phase::Leaving);
        QVERIFY(host->hasPending());
        // Never two on screen while the first leaves.
        for (int step = 0;
             host->current() == nullptr || host->current()->message() != QStringLiteral("second"); ++step) {
            QCOMPARE(visibleNotices(&window) <= 1, true);
            QVERIFY(step < 100);
            m_time->advance(5);
        }
        for (int step = 0; host->current()->phase() != SnackBarNotice::Phase::Shown; ++step) {
            QVERIFY(step < 100);
            m_time->advance(5);
        }
        QCOMPARE(visibleNotices(&window), 1);
        // Three in a row: the newest waiting one wins.
        AppSnackBar::show(&window, QStringLiteral("third"));
        AppSnackBar::show(&window, QStringLiteral("fourth"));
        m_time->advance(600);
        QCOMPARE(host->current()->message(), QStringLiteral("fourth"));
        QCOMPARE(visibleNotices(&window), 1);
        // The test ends with the host cleared, so no notice is left behind.
        host->clear();
    }

    // A notice fades in over a quarter of a second, linearly, and only then starts its
    // duration; it fades out as long.
    void fadesInAndOutOverAQuarterSecond()
    {
        m_time->driver().setInstant(false);
        widgets_test::HostWindow window(QSize(800, 600));
        SnackBarHost* host = SnackBarHost::of(&window);
        AppSnackBar::show(&window, QStringLiteral("Profile saved."),
                          {.durationMs = 1000, .icon = MaterialIcon::checkCircleOutline});
        SnackBarNotice* notice = host->current();
        // The time line: the fade-in runs from 0 to 250 ms. The 1000 ms duration then runs to
        // 1250, and the fade-out to 1500.
        QCOMPARE(opacityOf(notice), 0.0);
        // At 125 ms, halfway through a linear 250 ms fade, the opacity is close to 0.5.
        m_time->advance(125);
        QCOMPARE(notice->phase(), SnackBarNotice::Phase::Entering);
        QVERIFY2(qAbs(opacityOf(notice) - 0.5) < 0.08, qPrintable(QString::number(opacityOf(notice))));
        widgets_test::savePng(&window, QStringLiteral("snackbar"), QStringLiteral("fading_in_half"));
        // At 265 ms the fade-in is over, so the notice is shown at full opacity.
        m_time->advance(140);
        QCOMPARE(notice->phase(), SnackBarNotice::Phase::Shown);
        QCOMPARE(opacityOf(notice), 1.0);
        // The duration counts from the end of the fade.
        m_time->advance(970);
        QCOMPARE(notice->phase(), SnackBarNotice::Phase::Shown);
        m_time->advance(30);
        QCOMPARE(notice->phase(), SnackBarNotice::Phase::Leaving);
        // At 1375 ms the notice is 125 ms into its fade-out, about half opacity, and still
        // current.
        m_time->advance(110);
        QVERIFY2(qAbs(opacityOf(notice) - 0.5) < 0.08, qPrintable(QString::number(opacityOf(notice))));
        QCOMPARE(host->current(), notice);
        // At 1525 ms the fade-out that ended at 1500 is done, and the host has no current notice.
        m_time->advance(150);
        QCOMPARE(host->current(), nullptr);
    }

    // An instant notice (a state the window skipped to) takes the place of the one on
    // screen, and of a waiting one, at once: no fade starts, so nothing keeps the window
    // repainting; its duration runs from then.
    void instantNoticeReplacesAtOnce_data()
    {
        QTest::addColumn<bool>("firstLeaving");
        QTest::newRow("over one shown") << false;
        QTest::newRow("over one leaving and one waiting") << true;
    }
    void instantNoticeReplacesAtOnce()
    {
        QFETCH(bool, firstLeaving);
        m_time->driver().setInstant(false);
        widgets_test::HostWindow window(QSize(800, 600));
        SnackBarHost* host = SnackBarHost::of(&window);
        AppSnackBar::show(&window, QStringLiteral("first"));
        // 300 ms covers the 250 ms fade-in, so the first notice is shown.
        m_time->advance(300);
        QCOMPARE(host->current()->phase(), SnackBarNotice::Phase::Shown);
        if (firstLeaving) {
            AppSnackBar::show(&window, QStringLiteral("second"));
            QVERIFY(host->hasPending());
        }
        // While the first notice fades out, exactly one animation runs; with the first notice
        // simply shown, none does.
        QCOMPARE(m_time->driver().runningCount(), firstLeaving ? 1 : 0);
        AppSnackBar::show(&window, QStringLiteral("skipped to"), {.durationMs = 1000, .instant = true});
        SnackBarNotice* notice = host->current();
        QCOMPARE(notice->message(), QStringLiteral("skipped to"));
        QCOMPARE(notice->phase(), SnackBarNotice::Phase::Shown);
        QCOMPARE(opacityOf(notice), 1.0);
        QVERIFY(!host->hasPending());
        QCOMPARE(m_time->driver().runningCount(), 0);
        // Posted deferred deletes are flushed first, so the count of children sees only the
        // notices still alive.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCOMPARE(visibleNotices(&window), 1);
        QCOMPARE(window.findChildren<SnackBarNotice*>().size(), 1);
        // The next instant one replaces it the same way; its time is its own.
        m_time->advance(900);
        AppSnackBar::show(&window, QStringLiteral("newer"), {.durationMs = 1000, .instant = true});
        m_time->advance(900);
        QCOMPARE(host->current()->message(), QStringLiteral("newer"));
        QCOMPARE(host->current()->phase(), SnackBarNotice::Phase::Shown);
        m_time->advance(100);
        QCOMPARE(host->current()->phase(), SnackBarNotice::Phase::Leaving);
        host->clear();
    }

    void closesAtItsDurationEvenWithButtons()
    {
        // Fades are instant in this test, so the 12000 ms runs from the moment of show.
        widgets_test::HostWindow window(QSize(800, 600));
        SnackBarHost* host = SnackBarHost::of(&window);
        int pressed = 0;
        AppSnackBarOptions options;
        options.durationMs = 12000;
        options.title = QStringLiteral("Incoming requests");
        options.footer = AppSnackBar::actionRow(
            {AppSnackBar::outlinedAction(QStringLiteral("Decline"), [&] { ++pressed; }),
             AppSnackBar::filledAction(QStringLiteral("Accept"), [&] { ++pressed; })});
        AppSnackBar::show(&window, QStringLiteral("Mina sent you a friend request."), options);
        SnackBarNotice* notice = host->current();
        QVERIFY(notice != nullptr);
        QCOMPARE(notice->durationMs(), 12000);
        // At 11999 ms the notice is still shown; at 12000 it is gone. Neither button's action ran
        // on the way.
        m_time->advance(11999);
        QCOMPARE(notice->phase(), SnackBarNotice::Phase::Shown);
        m_time->advance(1);
        QCOMPARE(host->current(), nullptr);
        QCOMPARE(pressed, 0);
    }

    void defaultDurationIsFiveSeconds()
    {
        widgets_test::HostWindow window(QSize(800, 600));
        SnackBarHost* host = SnackBarHost::of(&window);
        AppSnackBar::show(&window, QStringLiteral("Profile saved."),
                          {.icon = MaterialIcon::checkCircleOutline});
        // With no duration given, the notice lasts exactly 5000 ms: present at 4999, gone at 5000.
        m_time->advance(4999);
        QVERIFY(host->current() != nullptr);
        m_time->advance(1);
        QCOMPARE(host->current(), nullptr);
    }

    void buttonsActButDoNotDismissByThemselves()
    {
        widgets_test::HostWindow window(QSize(800, 600));
        SnackBarHost* host = SnackBarHost::of(&window);
        int pressed = 0;
        AppSnackBarOptions options;
        options.footer = AppSnackBar::alignedEnd(AppSnackBar::filledAction(
            QStringLiteral("Open"), [&] { ++pressed; }, false));
        AppSnackBar::show(&window, QStringLiteral("New note"), options);
        settle();
        auto* button = host->current()->findChild<QAbstractButton*>();
        QVERIFY(button != nullptr);
        // A click runs the action once, but the notice stays current and shown.
        QTest::mouseClick(button, Qt::LeftButton);
        QCOMPARE(pressed, 1);
        QVERIFY(host->current() != nullptr);
        QCOMPARE(host->current()->phase(), SnackBarNotice::Phase::Shown);
        // A natural-width button keeps its width at the end of the card.
        QVERIFY(button->width() < host->current()->card()->width() / 2);
        QVERIFY(button->geometry().right() > button->parentWidget()->width() - 4);
        host->clear();
    }

    void equalShareButtons()
    {
        widgets_test::HostWindow window(QSize(800, 600));
        SnackBarHost* host = SnackBarHost::of(&window);
        AppSnackBarOptions options;
        // The labels differ a lot in length, yet the two buttons come out equal in width to within
        // a pixel.
        options.footer = AppSnackBar::actionRow(
            {AppSnackBar::outlinedAction(QStringLiteral("Decline"), {}),
             AppSnackBar::filledAction(QStringLiteral("Accept and open the room"), {})});
        AppSnackBar::show(&window, QStringLiteral("request"), options);
        const auto buttons = host->current()->findChildren<QAbstractButton*>();
        QCOMPARE(buttons.size(), 2);
        QVERIFY(qAbs(buttons[0]->width() - buttons[1]->width()) <= 1);
        host->clear();
    }

    void leadingWinsOverIcon()
    {
        widgets_test::HostWindow window(QSize(800, 600));
        SnackBarHost* host = SnackBarHost::of(&window);
        // The notice gets both an avatar and an icon. The avatar is shown, and no child named
        // SnackBarIconBadge exists.
        QWidget* avatar = AppSnackBar::avatarLeading(QStringLiteral("mina"), std::nullopt);
        AppSnackBar::show(&window, QStringLiteral("hello"),
                          {.leading = avatar, .icon = MaterialIcon::mailOutline});
        QCOMPARE(host->current()->leadingView(), avatar);
        QCOMPARE(host->current()->findChild<QWidget*>(QStringLiteral("SnackBarIconBadge")), nullptr);
        host->clear();

        // A colour with no icon yields no leading view at all.
        AppSnackBar::show(&window, QStringLiteral("hello"), {.iconColor = QColor(Qt::red)});
        QCOMPARE(host->current()->leadingView(), nullptr);
        host->clear();

        // An icon with a colour is drawn as a badge.
        AppSnackBar::show(&window, QStringLiteral("invite"),
                          {.icon = MaterialIcon::mailOutline, .iconColor = QColor::fromRgba(Palette::brown)});
        QVERIFY(host->current()->findChild<QWidget*>(QStringLiteral("SnackBarIconBadge")) != nullptr);
        host->clear();
    }

    void messageKeepsThreeLinesTitleOne()
    {
        // The window is only 420 px wide, so both the title and the message run out of room.
        widgets_test::HostWindow window(QSize(420, 600));
        SnackBarHost* host = SnackBarHost::of(&window);
        const QString longText = QStringLiteral(
            "This message is long enough to fill five lines of the card, because it goes on and on about the "
            "room, the players, the pearls and the portal, and then it says even more about the game so that "
            "nobody could fit it in three lines at this width.");
        AppSnackBar::show(
            &window, longText,
            {.title = QStringLiteral("A very long heading that cannot fit on one line of a narrow card")});
        SnackBarNotice* notice = host->current();
        // The message stops at 3 lines, and the last one ends in the ellipsis U+2026.
        QCOMPARE(notice->visibleMessageLines().size(), 3);
        QVERIFY(notice->visibleMessageLines().last().endsWith(QChar(0x2026)));
        auto* title = notice->findChild<ElidedLabel*>(QStringLiteral("SnackBarTitle"));
        QCOMPARE(title->visibleLines().size(), 1);
        QVERIFY(title->isElided());
        // The card keeps the floating margins.
        QCOMPARE(notice->card()->mapTo(&window, QPoint(0, 0)).x(), 14);
        QCOMPARE(window.height() - notice->card()->mapTo(&window, QPoint(0, notice->card()->height())).y(),
                 22);
        settle();
        widgets_test::savePng(&window, QStringLiteral("snackbar"), QStringLiteral("long_420"));
        host->clear();
    }

    void swipeSidewaysDismisses_data()
    {
        QTest::addColumn<int>("dx");
        QTest::addColumn<bool>("dismissed");
        // 500 px either way dismisses the notice; a 40 px swipe does not.
        QTest::newRow("far right") << 500 << true;
        QTest::newRow("far left") << -500 << true;
        QTest::newRow("short") << 40 << false;
    }

    void swipeSidewaysDismisses()
    {
        QFETCH(int, dx);
        QFETCH(bool, dismissed);
        widgets_test::HostWindow window(QSize(800, 600));
        SnackBarHost* host = SnackBarHost::of(&window);
        AppSnackBar::show(&window, QStringLiteral("swipe me"));
        settle();
        SnackBarNotice* notice = host->current();
        const QPoint from = notice->mapTo(&window, notice->rect().center());
        // Slow enough not to count as a fling.
        QTest::mousePress(notice, Qt::LeftButton, Qt::NoModifier, notice->mapFrom(&window, from));
        // Four moves of dx / 4 each, 30 ms apart. They are sent as raw mouse moves with LeftButton
        // held, so the notice reads them as a drag.
        for (int i = 1; i <= 4; ++i) {
            QTest::qWait(30);
            const QPoint p = notice->mapFrom(&window, from + QPoint(dx * i / 4, 0));
            QMouseEvent move(QEvent::MouseMove, QPointF(p), notice->mapToGlobal(QPointF(p)), Qt::NoButton,
                             Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(notice, &move);
        }
        QTest::mouseRelease(notice, Qt::LeftButton, Qt::NoModifier,
                            notice->mapFrom(&window, from + QPoint(dx, 0)));
        settle();
        QCOMPARE(host->current() == nullptr, dismissed);
        if (!dismissed) {
            // A swipe that falls short springs back to x = 14 - kShadowMargin, which puts the card
            // back at 14 px.
            QCOMPARE(notice->x(), 14 - SnackBarNotice::kShadowMargin);
            host->clear();
        }
    }

    void initials_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("initial");
        QTest::addColumn<QString>("chip");
        // Reading the rows: the initial is upper-cased, ß becoming "SS". An empty name gives "?",
        // and a leading space is kept as it is. A combining mark stays in the chip but is not in
        // the initial.
        QTest::newRow("lower-case latin") << "bob"
                                          << "B"
                                          << "b";
        QTest::newRow("umlaut") << QStringLiteral("über") << QStringLiteral("Ü") << QStringLiteral("ü");
        QTest::newRow("sharp s") << QStringLiteral("ßara") << QStringLiteral("SS") << QStringLiteral("ß");
        QTest::newRow("korean") << QStringLiteral("민수") << QStringLiteral("민") << QStringLiteral("민");
        QTest::newRow("empty") << ""
                               << "?"
                               << "?";
        QTest::newRow("not trimmed") << " ann"
                                     << " "
                                     << " ";
        // Half of a character outside the basic plane cannot be drawn: it stays whole.
        QTest::newRow("emoji") << QStringLiteral("😀joy") << QStringLiteral("😀") << QStringLiteral("😀");
        QTest::newRow("combining mark") << QStringLiteral("e\u0301va") << "E" << QStringLiteral("e\u0301");
    }

    void initials()
    {
        QFETCH(QString, name);
        QFETCH(QString, initial);
        QFETCH(QString, chip);
        QCOMPARE(avatarInitial(name), initial);
        QCOMPARE(firstUserPerceivedCharacter(name), chip);
        // The avatar shows the same initial. It has no parent, so the test deletes it.
        auto* avatar = qobject_cast<AvatarView*>(AppSnackBar::avatarLeading(name, std::nullopt));
        QCOMPARE(avatar->shownInitial(), initial);
        delete avatar;
    }

    void avatarPhotoAndDot()
    {
        QImage photoSeen;
        // The provider ignores its arguments and returns a solid 44 x 44 image, so the link given
        // below is never fetched.
        AvatarView::setPhotoProvider([](const QString&, QObject*, std::function<void()>) {
            QImage image(44, 44, QImage::Format_ARGB32_Premultiplied);
            image.fill(QColor(20, 90, 160));
            return image;
        });
        // The third argument set to true gives the avatar its dot, and a sizeHint of 45 instead of
        // 44.
        auto* withPhoto = qobject_cast<AvatarView*>(AppSnackBar::avatarLeading(
            QStringLiteral("mina"), QStringLiteral("https://example.invalid/p.png"), true));
        QVERIFY(withPhoto->hasPhoto());
        QCOMPARE(withPhoto->shownInitial(), QString());
        // The dot reaches one pixel past the disc.
        QCOMPARE(withPhoto->sizeHint(), QSize(45, 45));
        auto* empty =
            qobject_cast<AvatarView*>(AppSnackBar::avatarLeading(QStringLiteral("mina"), QString()));
        QVERIFY(!empty->hasPhoto());
        QCOMPARE(empty->shownInitial(), QStringLiteral("M"));
        QCOMPARE(empty->sizeHint(), QSize(44, 44));

        withPhoto->resize(withPhoto->sizeHint());
        const QImage shot = withPhoto->grab().toImage();
        // The centre pixel is exactly the colour the provider filled.
        QCOMPARE(shot.pixelColor(22, 22), QColor(20, 90, 160));
        QCOMPARE(shot.pixelColor(38, 38).green() > 70, true); // the green dot over the photo
        // The provider is cleared so no later test gets the solid image.
        AvatarView::setPhotoProvider({});
        delete withPhoto;
        delete empty;
    }

    // Which of the window's children (routes, notice) is painted over the middle of the
    // notice's card: "notice", "route 0", "route 1".
    static QString onTopOfTheCard(QWidget* window, SnackBarNotice* notice, const QList<ModalRoute*>& routes)
    {
        // childAt returns the topmost child under the card's centre, given in window coordinates.
        const QPoint centre = notice->card()->mapTo(window, notice->card()->rect().center());
        QWidget* hit = window->childAt(centre);
        if (hit == notice || notice->isAncestorOf(hit)) {
            return QStringLiteral("notice");
        }
        // A hit inside no listed route gives index -1, reported as "page".
        const int route = int(routes.indexOf(ModalRoute::of(hit)));
        return route >= 0 ? QStringLiteral("route %1").arg(route) : QStringLiteral("page");
    }

    // A notice of the page stays under the routes open over it; one raised from inside a
    // route (a sheet's own notice) shows above that route's veil and under the routes
    // opened above it, then or later.
    void noticeFromInsideARouteShowsAboveIt_data()
    {
        QTest::addColumn<int>("routes");
        QTest::addColumn<int>("raisedFrom"); // -1: the page, else that route's content
        QTest::addColumn<QString>("onTop");
        QTest::addColumn<int>("aboveRoutes"); // routes the notice is stacked above
        // Reading the rows: "inside the lower of two" raises the notice above route 0 but below
        // route 1. Route 1 therefore covers the card, and one route lies below the notice.
        QTest::newRow("page, no route") << 0 << -1 << "notice" << 0;
        QTest::newRow("page, under a sheet") << 1 << -1 << "route 0" << 0;
        QTest::newRow("inside the sheet") << 1 << 0 << "notice" << 1;
        QTest::newRow("inside the lower of two") << 2 << 0 << "route 1" << 1;
        QTest::newRow("inside the upper of two") << 2 << 1 << "notice" << 2;
    }
    void noticeFromInsideARouteShowsAboveIt()
    {
        QFETCH(int, routes);
        QFETCH(int, raisedFrom);
        QFETCH(QString, onTop);
        QFETCH(int, aboveRoutes);
        widgets_test::HostWindow window(QSize(800, 600));
        ModalRouteStack* stack = ModalRouteStack::of(&window);
        QList<QWidget*> contents;
        for (int i = 0; i < routes; ++i) {
            auto* content = new QWidget;
            content->setFixedSize(700, 560); // under the notice's place at the bottom
            contents << content;
            stack->push(content, {});
        }
        QWidget* context = raisedFrom < 0 ? static_cast<QWidget*>(&window) : contents[raisedFrom];
        AppSnackBar::show(context, QStringLiteral("Note sent."));
        settle();
        SnackBarNotice* notice = SnackBarHost::of(&window)->current();
        QVERIFY(notice && notice->isVisible());
        QCOMPARE(onTopOfTheCard(&window, notice, stack->routes()), onTop);
        // Among siblings, later children are painted over earlier ones. Counting the routes that
        // come before the notice gives how many it is stacked above.
        const QObjectList& stacked = window.children();
        int below = 0;
        for (ModalRoute* route : stack->routes()) {
            below += stacked.indexOf(route) < stacked.indexOf(notice) ? 1 : 0;
        }
        QCOMPARE(below, aboveRoutes);
        // A route opened later stands above the notice, wherever it was raised.
        auto* later = new QWidget;
        later->setFixedSize(700, 560);
        stack->push(later, {});
        // Wherever the notice was raised from, the route pushed last covers its card, so the
        // expected index equals the old route count.
        QCOMPARE(onTopOfTheCard(&window, notice, stack->routes()), QStringLiteral("route %1").arg(routes));
        stack->dismissAll();
        SnackBarHost::of(&window)->clear();
    }

    void renderNotices()
    {
        // The same three notices are drawn and checked in a small window and in a large one.
        for (const QSize size : {QSize(800, 600), QSize(1400, 960)}) {
            widgets_test::HostWindow window(size);
            SnackBarHost* host = SnackBarHost::of(&window);
            AppSnackBarOptions friendRequest;
            friendRequest.durationMs = 12000;
            friendRequest.title = QStringLiteral("Incoming requests");
            friendRequest.leading = AppSnackBar::avatarLeading(QStringLiteral("민수"), std::nullopt);
            friendRequest.footer =
                AppSnackBar::actionRow({AppSnackBar::outlinedAction(QStringLiteral("Decline"), {}),
                                        AppSnackBar::filledAction(QStringLiteral("Accept"), {})});
            AppSnackBar::show(&window, QStringLiteral("민수 sent you a friend request."), friendRequest);
            settle();
            const QString suffix = QStringLiteral("_%1x%2").arg(size.width()).arg(size.height());
            widgets_test::savePng(&window, QStringLiteral("snackbar"),
                                  QStringLiteral("friend_request") + suffix);
            // The checks receive the texts the picture must hold and how many buttons it must
            // have. An empty failure text means all checks passed.
            QString failed = picture_checks::failures(
                QStringLiteral("friend_request") + suffix,
                picture_checks::noticeProblems(&window,
                                               {QStringLiteral("Incoming requests"),
                                                QStringLiteral("민수 sent you a friend request."),
                                                QStringLiteral("Decline"), QStringLiteral("Accept")},
                                               2));
            QVERIFY2(failed.isEmpty(), qPrintable(failed));
            AppSnackBarOptions invite;
            invite.title = QStringLiteral("Invite");
            invite.icon = MaterialIcon::mailOutline;
            invite.iconColor = QColor::fromRgba(Palette::brown);
            invite.footer =
                AppSnackBar::alignedEnd(AppSnackBar::filledAction(QStringLiteral("Join"), {}, false));
            // This notice is shown while the friend request is still current.
            AppSnackBar::show(&window, QStringLiteral("さくら invited you to room ABCD12."), invite);
            settle();
            widgets_test::savePng(&window, QStringLiteral("snackbar"), QStringLiteral("invite") + suffix);
            failed = picture_checks::failures(
                QStringLiteral("invite") + suffix,
                picture_checks::noticeProblems(&window,
                                               {QStringLiteral("Invite"),
                                                QStringLiteral("さくら invited you to room ABCD12."),
                                                QStringLiteral("Join")},
                                               1));
            QVERIFY2(failed.isEmpty(), qPrintable(failed));
            AppSnackBarOptions online;
            online.title = QStringLiteral("Online");
            online.leading = AppSnackBar::avatarLeading(QStringLiteral("über"), std::nullopt, true);
            // The online notice has a dotted avatar and no footer, so zero buttons are expected.
            AppSnackBar::show(&window, QStringLiteral("über 现在在线。"), online);
            settle();
            widgets_test::savePng(&window, QStringLiteral("snackbar"), QStringLiteral("online") + suffix);
            failed = picture_checks::failures(
                QStringLiteral("online") + suffix,
                picture_checks::noticeProblems(
                    &window, {QStringLiteral("Online"), QStringLiteral("über 现在在线。")}, 0));
            QVERIFY2(failed.isEmpty(), qPrintable(failed));
            host->clear();
        }
    }
};

QTEST_MAIN(TestSnackBar)
#include "tst_snackbar.moc"
