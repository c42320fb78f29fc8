// The first-run onboarding of the whole program: the guide's main button opens the practice
// game as a page of its own, and the first run is remembered only once that game has closed;
// a guide closed any other way remembers it at once.

#include "app/vendral_app.h"
#include "l10n/app_localizations.h"
#include "platform/deep_link_source.h"
#include "services/settings/app_settings.h"
#include "services/settings/web_storage_impl.h"
#include "support/settings_test_store.h"
#include "support/widgets_test_support.h"
#include "widgets/guide/tutorial_footer.h"
#include "widgets/guide/tutorial_screen.h"
#include "widgets/home/home_button.h"
#include "widgets/kit/modal_route_stack.h"
#include "widgets/practice/tutorial_play_screen.h"
#include "widgets/startup/lottie_splash_screen.h"
#include "widgets/table/game_panel.h"

#include <QAbstractButton>
#include <QtTest>

#include <memory>

namespace {

std::function<QCoro::Task<std::optional<UpdateInfo>>()> noUpdate()
{
    return []() -> QCoro::Task<std::optional<UpdateInfo>> { co_return std::nullopt; };
}

std::optional<bool> tutorialSeen()
{
    return WebStorage::getBool(QStringLiteral("tutorial_seen"));
}

// The program on a first start, past its splash, with the guide up.
struct FirstStart {
    FirstStart()
    {
        VendralAppOptions options;
        options.updateCheck = noUpdate();
        app = std::make_unique<VendralApp>(std::move(options));
        app->resize(1280, 800);
        app->show();
        app->splash()->jumpTo(1.0);
    }
    ~FirstStart()
    {
        if (app)
            ModalRouteStack::of(app.get())->dismissAll();
        QTest::qWait(20);
        app.reset();
        QTest::qWait(20);
    }
    TutorialScreen* guide() const
    {
        ModalRouteStack* stack = ModalRouteStack::of(app.get());
        return stack && stack->top() ? qobject_cast<TutorialScreen*>(stack->top()->content()) : nullptr;
    }
    int depth() const { return ModalRouteStack::of(app.get())->depth(); }

    std::unique_ptr<VendralApp> app;
};

} // namespace

class TestPageOnboarding : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        m_store = std::make_unique<SettingsTestStore>();
        DeepLinkSource::instance().resetForTesting();
        AppSettings::resetForTesting();
        LocalizationScope::instance().setCurrent(lookupAppLocalizations(QStringLiteral("en")));
    }
    void cleanup()
    {
        QTest::qWait(50);
        m_store.reset();
    }

    void learnByPlayingOpensThePracticeGame_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("label");
        QTest::newRow("en") << "en"
                            << "Learn by playing";
        QTest::newRow("ko") << "ko" << QString::fromUtf8("직접 해보며 배우기");
        QTest::newRow("ja") << "ja" << QString::fromUtf8("実際にプレイして学ぶ");
        QTest::newRow("zh") << "zh" << QString::fromUtf8("边玩边学");
    }
    void learnByPlayingOpensThePracticeGame()
    {
        QFETCH(QString, language);
        QFETCH(QString, label);
        // The language the start-up chose.
        LocalizationScope::instance().setCurrent(lookupAppLocalizations(language));
        FirstStart start;
        QTRY_VERIFY(start.app->page());
        QTRY_VERIFY(start.guide());
        HomeButton* learn = start.guide()->footer()->startButton();
        QVERIFY(learn && learn->isVisible());
        QCOMPARE(learn->text(), label);
        QVERIFY(!tutorialSeen());

        QTest::mouseClick(learn, Qt::LeftButton);
        TutorialPlayScreen* practice = nullptr;
        QTRY_VERIFY((practice = start.app->findChild<TutorialPlayScreen*>()) != nullptr);
        // The guide made room for the game, which covers the whole window.
        QTRY_COMPARE(start.depth(), 1);
        QTRY_COMPARE(practice->size(), start.app->size());
        QVERIFY(!start.guide());
        // Still playing: the first run is not over yet.
        QTest::qWait(100);
        QVERIFY(!tutorialSeen());

        QAbstractButton* leave = practice->table()->backButton();
        QTRY_VERIFY(leave && leave->isVisible());
        widgets_test::clickAt(start.app.get(), leave->mapTo(start.app.get(), leave->rect().center()));
        QTRY_COMPARE(tutorialSeen(), std::optional<bool>(true));
        QTRY_COMPARE(start.depth(), 0);
        QTRY_VERIFY(!start.app->findChild<TutorialPlayScreen*>());
    }

    // Skip and the back action close the guide without the game, and the run is remembered.
    void guideClosedWithoutTheGame_data()
    {
        QTest::addColumn<bool>("skip");
        QTest::newRow("Skip") << true;
        QTest::newRow("the back action") << false;
    }
    void guideClosedWithoutTheGame()
    {
        QFETCH(bool, skip);
        FirstStart start;
        QTRY_VERIFY(start.app->page());
        QTRY_VERIFY(start.guide());
        if (skip)
            QTest::mouseClick(start.guide()->footer()->skipButton(), Qt::LeftButton);
        else
            QTest::keyClick(ModalRouteStack::of(start.app.get())->top(), Qt::Key_Escape);
        QTRY_COMPARE(tutorialSeen(), std::optional<bool>(true));
        QTRY_COMPARE(start.depth(), 0);
        QTest::qWait(100);
        QVERIFY(!start.app->findChild<TutorialPlayScreen*>());
    }

private:
    std::unique_ptr<SettingsTestStore> m_store;
};

QTEST_MAIN(TestPageOnboarding)
#include "tst_page_onboarding.moc"
