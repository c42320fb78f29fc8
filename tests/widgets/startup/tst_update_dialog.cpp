/*
 * Tests the update prompt shown at startup. Each test starts showUpdateDialogIfNeeded through a
 * small coroutine that records whether it finished and what it returned. It then finds the dialog
 * on top of the host's ModalRouteStack and drives it with clicks and keys. A fake browser records
 * every address the dialog opens, so the tests can tell which choices open the download page.
 * Optional and required prompts differ in their buttons and in whether the back action closes
 * them, and their texts are checked and pictured in four languages.
 */
#include "l10n/app_localizations.h"
#include "support/settings_fake_browser.h"
#include "support/widgets_test_support.h"
#include "widgets/kit/modal_route_stack.h"
#include "widgets/startup/update_dialog.h"

#include <QApplication>
#include <QDir>
#include <QKeyEvent>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>

namespace {

// Filled in by runDialog: done turns true only after the awaited call returns, and result stays
// empty when the prompt was dismissed without a choice or never shown.
struct DialogOutcome {
    bool done = false;
    std::optional<UpdateDialogResult> result;
};

// Called without co_await, so the caller regains control as soon as the awaited call suspends.
// When no prompt is needed it completes within the call, as noneShowsNothing checks right
// afterwards. out must outlive the coroutine, so each test waits for out.done before its local
// DialogOutcome goes out of scope.
QCoro::Task<> runDialog(QWidget* host, UpdateInfo info, Browser* browser, DialogOutcome* out)
{
    out->result = co_await showUpdateDialogIfNeeded(host, std::move(info), browser);
    out->done = true;
}

// Every dialog in these tests announces version 1.3.0, which the expected messages quote.
UpdateInfo infoOf(UpdateStatus status, const QString& url = QStringLiteral("https://store.example/vendral"))
{
    return UpdateInfo{status, url, QStringLiteral("1.3.0")};
}

} // namespace

class TestUpdateDialog : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<QWidget> m_host;
    SettingsFakeBrowser m_browser;

    // Returns the content of the stack's top route cast to UpdateDialog, or null when the host has
    // no stack or nothing was pushed.
    UpdateDialog* openDialog(UpdateStatus status, DialogOutcome* out,
                             const QString& url = QStringLiteral("https://store.example/vendral"))
    {
        runDialog(m_host.get(), infoOf(status, url), &m_browser, out);
        ModalRouteStack* stack = ModalRouteStack::of(m_host.get());
        if (!stack || !stack->top())
            return nullptr;
        return qobject_cast<UpdateDialog*>(stack->top()->content());
    }

private slots:
    // Each test gets a fresh shown 800×600 host, a reset fake browser and English texts, so a
    // language switched by an earlier test does not leak into the next.
    void init()
    {
        m_host = std::make_unique<QWidget>();
        m_host->resize(800, 600);
        m_host->setStyleSheet(QStringLiteral("background: #35594a;"));
        m_host->show();
        m_browser = SettingsFakeBrowser();
        LocalizationScope::instance().follow(QStringLiteral("en"));
    }
    void cleanup() { m_host.reset(); }

    void noneShowsNothing()
    {
        DialogOutcome out;
        runDialog(m_host.get(), infoOf(UpdateStatus::None), &m_browser, &out);
        QVERIFY(out.done);
        QVERIFY(!out.result);
        QVERIFY(!ModalRouteStack::of(m_host.get())->top());
    }

    void optionalOffersLaterAndUpdateNow()
    {
        DialogOutcome out;
        UpdateDialog* dialog = openDialog(UpdateStatus::Optional, &out);
        QVERIFY(dialog);
        QVERIFY(!dialog->isRequired());
        QVERIFY(dialog->laterButton()->isVisibleTo(dialog));
        QCOMPARE(dialog->laterButton()->text(), QStringLiteral("Later"));
        QCOMPARE(dialog->updateButton()->text(), QStringLiteral("Update Now"));
        QCOMPARE(dialog->titleText(), QStringLiteral("Update Available"));
        QCOMPARE(dialog->messageText(),
                 QStringLiteral("A new version (1.3.0) is available.\nWould you like to update?"));
        // Later closes with a Later result and opens nothing in the browser.
        QTest::mouseClick(dialog->laterButton(), Qt::LeftButton);
        QTRY_VERIFY(out.done);
        QCOMPARE(out.result, std::optional<UpdateDialogResult>(UpdateDialogResult::Later));
        QVERIFY(m_browser.opened.isEmpty());
    }

    void optionalClosesOnTheBackAction()
    {
        DialogOutcome out;
        UpdateDialog* dialog = openDialog(UpdateStatus::Optional, &out);
        QVERIFY(dialog);
        // Escape on an optional prompt closes it without a choice, so result stays empty.
        QTest::keyClick(ModalRouteStack::of(m_host.get())->top(), Qt::Key_Escape);
        QTRY_VERIFY(out.done);
        QVERIFY(!out.result);
    }

    void requiredOffersOnlyUpdateNowAndIgnoresTheBackAction()
    {
        DialogOutcome out;
        UpdateDialog* dialog = openDialog(UpdateStatus::Required, &out);
        QVERIFY(dialog);
        QVERIFY(dialog->isRequired());
        QVERIFY(!dialog->laterButton()->isVisibleTo(dialog));
        QCOMPARE(dialog->titleText(), QStringLiteral("Update Required"));
        QCOMPARE(dialog->messageText(),
                 QStringLiteral(
                     "This version is no longer supported.\nPlease update to the latest version (1.3.0)."));
        ModalRoute* route = ModalRouteStack::of(m_host.get())->top();
        // Neither Escape nor a click on the barrier outside the dialog may close a required
        // prompt. The 20 ms wait gives a queued close the chance to happen before out.done is
        // checked.
        QTest::keyClick(route, Qt::Key_Escape);
        QTest::mouseClick(route, Qt::LeftButton, {}, QPoint(5, 5)); // on the barrier
        QTest::qWait(20);
        QVERIFY(!out.done);

        QTest::mouseClick(dialog->updateButton(), Qt::LeftButton);
        QTRY_VERIFY(out.done);
        QCOMPARE(out.result, std::optional<UpdateDialogResult>(UpdateDialogResult::UpdateNow));
        // Update Now opens the given address exactly once in the fake browser.
        QCOMPARE(m_browser.opened, QList<QUrl>{QUrl(QStringLiteral("https://store.example/vendral"))});
    }

    // Only http and https addresses reach the browser; file, script and other schemes, and the
    // empty string, are refused.
    void updateNowOpensOnlyWebAddresses_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("opened");
        QTest::newRow("https") << "https://store.example/app" << true;
        QTest::newRow("http") << "http://store.example/app" << true;
        QTest::newRow("a file") << "file:///etc/passwd" << false;
        QTest::newRow("a script") << "javascript:alert(1)" << false;
        QTest::newRow("a store scheme") << "market://details?id=x" << false;
        QTest::newRow("empty") << "" << false;
    }
    void updateNowOpensOnlyWebAddresses()
    {
        QFETCH(QString, url);
        QFETCH(bool, opened);
        DialogOutcome out;
        UpdateDialog* dialog = openDialog(UpdateStatus::Optional, &out, url);
        QVERIFY(dialog);
        // A refused address is reported by a debug line with this prefix; ignoreMessage keeps that
        // expected line out of the test output.
        if (!opened)
            QTest::ignoreMessage(QtDebugMsg, QRegularExpression(QStringLiteral("^UpdateDialog: refused")));
        QTest::mouseClick(dialog->updateButton(), Qt::LeftButton);
        QTRY_VERIFY(out.done); // closes whether or not the address was opened
        QCOMPARE(out.result, std::optional<UpdateDialogResult>(UpdateDialogResult::UpdateNow));
        QCOMPARE(m_browser.opened.size(), opened ? 1 : 0);
    }

    void browserThatFailsStillCloses()
    {
        // With the fake browser's opens flag false, the dialog must still complete after Update
        // Now is pressed.
        m_browser.opens = false;
        DialogOutcome out;
        UpdateDialog* dialog = openDialog(UpdateStatus::Required, &out);
        QTest::mouseClick(dialog->updateButton(), Qt::LeftButton);
        QTRY_VERIFY(out.done);
    }

    // One row per language; every message carries the version from infoOf and a line break between
    // its two sentences.
    void texts_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("optionalTitle");
        QTest::addColumn<QString>("optionalMessage");
        QTest::addColumn<QString>("requiredTitle");
        QTest::addColumn<QString>("requiredMessage");
        QTest::addColumn<QString>("later");
        QTest::addColumn<QString>("updateNow");
        QTest::newRow("ko")
            << "ko"
            << "업데이트 안내"
            << "새 버전(1.3.0)이 출시되었습니다.\n업데이트하시겠습니까?"
            << "업데이트 필요"
            << "현재 버전은 더 이상 지원되지 않습니다.\n최신 버전(1.3.0)으로 업데이트해 주세요."
            << "나중에"
            << "지금 업데이트";
        QTest::newRow("en")
            << "en"
            << "Update Available"
            << "A new version (1.3.0) is available.\nWould you like to update?"
            << "Update Required"
            << "This version is no longer supported.\nPlease update to the latest version (1.3.0)."
            << "Later"
            << "Update Now";
        QTest::newRow("ja")
            << "ja"
            << "アップデートのお知らせ"
            << "新しいバージョン（1.3.0）が公開されました。\n更新しますか？"
            << "アップデートが必要です"
            << "現在のバージョンはサポートされていません。\n最新バージョン（1.3.0）に更新してください。"
            << "後で"
            << "今すぐ更新";
        QTest::newRow("zh") << "zh"
                            << "更新提示"
                            << "新版本（1.3.0）已发布。\n是否要更新？"
                            << "需要更新"
                            << "当前版本已不再支持。\n请更新至最新版本（1.3.0）。"
                            << "稍后"
                            << "立即更新";
    }
    void texts()
    {
        QFETCH(QString, language);
        LocalizationScope::instance().follow(language);
        const QString outDir = QStringLiteral(VENDRAL_TEST_OUTPUT_DIR);
        QDir().mkpath(outDir);
        // Each status opens its own dialog and closes it with Update Now before the next opens, so
        // the stack's top is the dialog just opened.
        for (const UpdateStatus status : {UpdateStatus::Optional, UpdateStatus::Required}) {
            DialogOutcome out;
            UpdateDialog* dialog = openDialog(status, &out);
            QVERIFY(dialog);
            const bool required = status == UpdateStatus::Required;
            // QTEST compares against the named column of the current row, chosen here by status.
            QTEST(dialog->titleText(), required ? "requiredTitle" : "optionalTitle");
            QTEST(dialog->messageText(), required ? "requiredMessage" : "optionalMessage");
            QTEST(dialog->updateButton()->text(), "updateNow");
            if (!required)
                QTEST(dialog->laterButton()->text(), "later");
            // Processing events lets the dialog lay out and paint before the host is grabbed.
            QApplication::processEvents();
            const QString file =
                outDir +
                QStringLiteral("/update_dialog_%1_%2.png")
                    .arg(required ? QStringLiteral("required") : QStringLiteral("optional"), language);
            widgets_test::savePicture(m_host->grab(), file);
            QTest::mouseClick(dialog->updateButton(), Qt::LeftButton);
            QTRY_VERIFY(out.done);
        }
    }

    void languageChangeWhileOpenRedoesTheTexts()
    {
        DialogOutcome out;
        UpdateDialog* dialog = openDialog(UpdateStatus::Optional, &out);
        QCOMPARE(dialog->updateButton()->text(), QStringLiteral("Update Now"));
        // follow retranslates the open dialog at once; the compare runs with no event processing
        // in between.
        LocalizationScope::instance().follow(QStringLiteral("ko"));
        QCOMPARE(dialog->updateButton()->text(), QStringLiteral("지금 업데이트"));
        QTest::mouseClick(dialog->laterButton(), Qt::LeftButton);
        QTRY_VERIFY(out.done);
    }
};

QTEST_MAIN(TestUpdateDialog)
#include "tst_update_dialog.moc"
