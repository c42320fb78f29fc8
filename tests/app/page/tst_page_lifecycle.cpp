// The page's answer to the window being minimised and restored.

#include "services/sound/sound_controller.h"
#include "support/page_rig.h"

#include <QTest>

class TestPageLifecycle : public QObject {
    Q_OBJECT
private slots:
    // A minimised window keeps its sound, so restoring it must not start the engine again:
    // a forced start would cut the sounds that play and load every effect anew.
    void restoringTheWindowKeepsTheRunningSoundEngine()
    {
        page_test::PageRig rig({.signedIn = false, .connect = false});
        QVERIFY(rig.ok);
        VendralSoundController& sound = VendralSoundController::instance();
        QVERIFY(QTest::qWaitFor([&] { return sound.isReady(); }, 5000));

        rig.page->onApplicationPaused();
        QVERIFY(sound.isReady());
        rig.page->onApplicationResumed();
        QVERIFY(sound.isReady());
        QTest::qWait(50);
        QVERIFY(sound.isReady());
    }
};

QTEST_MAIN(TestPageLifecycle)
#include "tst_page_lifecycle.moc"
