/*
 * Checks how the app picks its language and how the shared localization scope follows that choice.
 * resolveAppLanguage maps an optional forced code and the system's preferred list to one supported
 * code. lookupAppLocalizations turns a tag into a localization object, or throws for an
 * unsupported tag, and the pick helpers choose a text from that object. LocalizationScope is a
 * process-wide singleton, so each scope test first calls follow to reach a known language before
 * it spies on changed. The toolkit test puts English back at its end, since later tests share that
 * scope.
 */
#include "l10n/app_localizations.h"
#include "l10n/toolkit_translations.h"

#include <QLocale>
#include <QSignalSpy>
#include <QTest>

#include <stdexcept>

// Data-driven tests: each *_data slot fills rows, and QTest runs the slot of the same name once
// per row.
class TestAppLocalizations : public QObject {
    Q_OBJECT

private slots:
    void resolve_data()
    {
        // A QString column cannot hold absence. The sentinel therefore stands for a missing
        // optional, while an empty QString stays a real, empty forced value.
        QTest::addColumn<QString>("forced"); // "<none>" for no forced language
        QTest::addColumn<QStringList>("system");
        QTest::addColumn<QString>("expected");
        const QString none = QStringLiteral("<none>");
        // Korean is the fallback when no entry is supported: fr-FR has no match, so the result is
        // ko, not the first entry.
        QTest::newRow("French only") << none << QStringList{QStringLiteral("fr-FR")} << QStringLiteral("ko");
        // The list is read in order and the first supported entry wins: fr is skipped, and en-US
        // is cut down to en.
        QTest::newRow("French then English")
            << none << QStringList{QStringLiteral("fr"), QStringLiteral("en-US")} << QStringLiteral("en");
        QTest::newRow("Japanese of Japan")
            << none << QStringList{QStringLiteral("ja-JP")} << QStringLiteral("ja");
        // An underscore works as a separator just as a hyphen does.
        QTest::newRow("British English")
            << none << QStringList{QStringLiteral("en_GB")} << QStringLiteral("en");
        // Script and region are both dropped, so zh-Hant-TW keeps only zh.
        QTest::newRow("Chinese of Taiwan, traditional script")
            << none << QStringList{QStringLiteral("zh-Hant-TW")} << QStringLiteral("zh");
        QTest::newRow("Korean of Korea")
            << none << QStringList{QStringLiteral("ko-KR")} << QStringLiteral("ko");
        QTest::newRow("no system languages") << none << QStringList{} << QStringLiteral("ko");
        QTest::newRow("forced ja over English")
            << QStringLiteral("ja") << QStringList{QStringLiteral("en")} << QStringLiteral("ja");
        // An unsupported forced code does not fall back to the system list: fr with a system list
        // of en yields ko.
        QTest::newRow("forced French ignores the system")
            << QStringLiteral("fr") << QStringList{QStringLiteral("en")} << QStringLiteral("ko");
        // An empty forced code counts as no forcing, so the system's en is used.
        QTest::newRow("forced empty follows the system")
            << QString() << QStringList{QStringLiteral("en")} << QStringLiteral("en");
        // Matching ignores case, and the result is always the lower-case code.
        QTest::newRow("upper-case code") << none << QStringList{QStringLiteral("JA")} << QStringLiteral("ja");
        // What the system reports for the environment's locale, as LANG gives it.
        // The C and POSIX locales name no language: no preferred language, so Korean.
        QTest::newRow("C.UTF-8") << none << QStringList{QStringLiteral("C.UTF-8")} << QStringLiteral("ko");
        QTest::newRow("C") << none << QStringList{QStringLiteral("C")} << QStringLiteral("ko");
        QTest::newRow("POSIX") << none << QStringList{QStringLiteral("POSIX")} << QStringLiteral("ko");
        // Whatever the toolkit's C locale reports as its UI languages must also end in Korean.
        QTest::newRow("no LANG: the toolkit's C locale")
            << none << QLocale::c().uiLanguages() << QStringLiteral("ko");
        // The codeset after the dot is stripped before matching.
        QTest::newRow("Korean with its codeset")
            << none << QStringList{QStringLiteral("ko_KR.UTF-8")} << QStringLiteral("ko");
        // The modifier after @ is stripped, just like a codeset.
        QTest::newRow("Japanese with a modifier")
            << none << QStringList{QStringLiteral("ja_JP@x")} << QStringLiteral("ja");
        // A C entry after a supported language does not override the earlier match.
        QTest::newRow("C after a supported language")
            << none << QStringList{QStringLiteral("ja"), QStringLiteral("C")} << QStringLiteral("ja");
        QTest::newRow("French then C")
            << none << QStringList{QStringLiteral("fr"), QStringLiteral("C")} << QStringLiteral("ko");
        // A C entry is skipped rather than ending the scan, so the en after it still wins.
        QTest::newRow("C then English")
            << none << QStringList{QStringLiteral("C"), QStringLiteral("en")} << QStringLiteral("en");
        // Only the exact C name counts as the C locale: cs is matched as a language of its own,
        // which is unsupported, so the result falls back to ko.
        QTest::newRow("a language that starts with c is no C locale")
            << none << QStringList{QStringLiteral("cs-CZ")} << QStringLiteral("ko");
    }
    // Compares the resolved code with the row's expectation.
    void resolve()
    {
        QFETCH(QString, forced);
        QFETCH(QStringList, system);
        QFETCH(QString, expected);
        // Turns the sentinel back into std::nullopt. Any other string, including an empty one,
        // becomes a present forced code.
        const std::optional<QString> forcedCode =
            forced == QLatin1String("<none>") ? std::nullopt : std::optional<QString>(forced);
        QCOMPARE(resolveAppLanguage(forcedCode, system), expected);
    }

    void lookup_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("localeName");
        QTest::addColumn<int>("language");
        // The enum goes through int because the column is declared as int.
        QTest::newRow("en") << QStringLiteral("en") << QStringLiteral("en") << int(AppLanguage::English);
        QTest::newRow("ja-JP") << QStringLiteral("ja-JP") << QStringLiteral("ja")
                               << int(AppLanguage::Japanese);
        QTest::newRow("ko") << QStringLiteral("ko") << QStringLiteral("ko") << int(AppLanguage::Korean);
        // localeName is the bare language code even when the lookup tag carries a script and a
        // region.
        QTest::newRow("zh-Hant-TW") << QStringLiteral("zh-Hant-TW") << QStringLiteral("zh")
                                    << int(AppLanguage::Chinese);
    }
    void lookup()
    {
        QFETCH(QString, locale);
        QFETCH(QString, localeName);
        QFETCH(int, language);
        const AppLocalizationsPtr l10n = lookupAppLocalizations(locale);
        QVERIFY(l10n);
        QCOMPARE(l10n->localeName(), localeName);
        QCOMPARE(int(l10n->language()), language);
        // isSupportedLocale accepts the full tag, not only the bare code.
        QVERIFY(isSupportedLocale(locale));
    }

    void lookupOfAnUnsupportedLocaleNamesIt()
    {
        QVERIFY(!isSupportedLocale(QStringLiteral("fr-FR")));
        // QFAIL runs only if the call returns. The expected path is the catch, where the message
        // must quote the tag that was asked for.
        try {
            lookupAppLocalizations(QStringLiteral("fr-FR"));
            QFAIL("no error for an unsupported locale");
        } catch (const std::invalid_argument& error) {
            QVERIFY(QString::fromUtf8(error.what()).contains(QStringLiteral("fr-FR")));
        }
    }

    void supportedOrderStartsWithKorean()
    {
        // The parentheses keep the braced list, with its commas, a single macro argument.
        QCOMPARE(supportedLanguageCodes(), (QStringList{QStringLiteral("ko"), QStringLiteral("en"),
                                                        QStringLiteral("ja"), QStringLiteral("zh")}));
    }

    void pickText_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("four");
        QTest::addColumn<QString>("koEn");
        // A four-language text shows each language's own entry. The two-language form gives
        // Japanese and Chinese the Korean text.
        QTest::newRow("ko") << QStringLiteral("ko") << QStringLiteral("KO") << QStringLiteral("KO");
        QTest::newRow("en") << QStringLiteral("en") << QStringLiteral("EN") << QStringLiteral("EN");
        QTest::newRow("ja shows Korean for a Korean/English text")
            << QStringLiteral("ja") << QStringLiteral("JA") << QStringLiteral("KO");
        QTest::newRow("zh shows Korean for a Korean/English text")
            << QStringLiteral("zh") << QStringLiteral("ZH") << QStringLiteral("KO");
    }
    void pickText()
    {
        QFETCH(QString, locale);
        const AppLocalizationsPtr l10n = lookupAppLocalizations(locale);
        const LocalizedText text{QStringLiteral("KO"), QStringLiteral("EN"), QStringLiteral("JA"),
                                 QStringLiteral("ZH")};
        // The slot named pickText hides the free function, so the call needs the global ::
        // qualifier. QTEST compares the result against the named column of the current row, and
        // both overloads must agree.
        QTEST(::pickText(*l10n, text), "four");
        QTEST(::pickText(*l10n, text.ko, text.en, text.ja, text.zh), "four");
        QTEST(pickKoEn(*l10n, QStringLiteral("KO"), QStringLiteral("EN")), "koEn");
    }

    void scopeFollowsForcedThenSystem()
    {
        // The same object is returned on every call, so state carries over between test functions.
        LocalizationScope& scope = LocalizationScope::instance();
        const QStringList english{QStringLiteral("en-US")};
        // This sets a known English state before the spy exists, so the setup switch is not
        // counted.
        scope.follow(std::nullopt, english);
        QSignalSpy spy(&scope, &LocalizationScope::changed);

        scope.follow(QStringLiteral("ja"), english);
        QCOMPARE(scope.current().localeName(), QStringLiteral("ja"));
        // AppLocalizations::of() hands back the very object the scope holds, not a copy.
        QCOMPARE(&AppLocalizations::of(), &scope.current());
        // tr4 picks from the four texts by the scope's current language, here ja.
        QCOMPARE(tr4(QStringLiteral("KO"), QStringLiteral("EN"), QStringLiteral("JA"), QStringLiteral("ZH")),
                 QStringLiteral("JA"));
        QCOMPARE(spy.count(), 1);

        // "System" in the settings: back to the system language at once.
        scope.follow(std::nullopt, english);
        // With no forced code the system list applies again at once: en-US resolves to en, and
        // changed fires a second time.
        QCOMPARE(scope.current().localeName(), QStringLiteral("en"));
        QCOMPARE(spy.count(), 2);
    }

    // The toolkit's own texts (here a text field's context menu) swap with the language.
    void toolkitTextsFollowTheLanguage_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<bool>("translated");
        QTest::newRow("ko") << QStringLiteral("ko") << true;
        QTest::newRow("ja") << QStringLiteral("ja") << true;
        QTest::newRow("zh") << QStringLiteral("zh") << true;
        QTest::newRow("en") << QStringLiteral("en") << false;
    }
    void toolkitTextsFollowTheLanguage()
    {
        QFETCH(QString, language);
        QFETCH(bool, translated);
        LocalizationScope& scope = LocalizationScope::instance();
        // Starts from English and hooks the toolkit's own translations to the scope before
        // anything is read.
        scope.follow(QStringLiteral("en"), {});
        followLanguageForToolkitTexts();
        const QString english = QStringLiteral("&Undo");
        // In English the toolkit shows its source text unchanged.
        QCOMPARE(QCoreApplication::translate("QLineEdit", "&Undo"), english);

        scope.follow(language, {});
        const QString shown = QCoreApplication::translate("QLineEdit", "&Undo");
        // For en, translated is false because the source text is already English.
        QCOMPARE(shown != english, translated);

        // English goes back in place because later tests share the singleton scope.
        scope.follow(QStringLiteral("en"), {});
        QCOMPARE(QCoreApplication::translate("QLineEdit", "&Undo"), english);
    }

    void scopeChangedFiresOnlyOnARealChange()
    {
        LocalizationScope& scope = LocalizationScope::instance();
        scope.follow(QStringLiteral("ko"), {});
        QSignalSpy spy(&scope, &LocalizationScope::changed);

        scope.follow(QStringLiteral("ko"), {QStringLiteral("en")});        // still Korean
        scope.follow(QStringLiteral("fr"), {QStringLiteral("en")});        // unsupported forced: Korean
        scope.setCurrent(lookupAppLocalizations(QStringLiteral("ko-KR"))); // a new object, same language
        scope.setCurrent(nullptr);                                         // ignored
        // changed fires on a change of language, not of object: none of the four calls above
        // changed the language, and a null object left the current one in place.
        QCOMPARE(spy.count(), 0);
        QCOMPARE(scope.current().localeName(), QStringLiteral("ko"));

        scope.follow(std::nullopt, {QStringLiteral("zh-Hant-TW")});
        QCOMPARE(spy.count(), 1);
        QCOMPARE(scope.current().localeName(), QStringLiteral("zh"));
        // zh-CN also resolves to zh, so no further signal follows.
        scope.follow(std::nullopt, {QStringLiteral("zh-CN")});
        QCOMPARE(spy.count(), 1);
    }
};

// Nothing here creates widgets, so a core application is enough.
QTEST_GUILESS_MAIN(TestAppLocalizations)
#include "tst_app_localizations.moc"
