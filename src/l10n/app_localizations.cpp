#include "l10n/app_localizations.h"

#include <QCoreApplication>
#include <QEvent>
#include <QLocale>

#include <stdexcept>

namespace {

QString languageCodeOf(const QString& localeName)
{
    // "zh-Hant-TW", "en_GB", "ja-JP", "ko_KR.UTF-8" -> the bare language code, lower case.
    QString code = localeName.section(QLatin1Char('.'), 0, 0)
                       .section(QLatin1Char('@'), 0, 0)
                       .section(QLatin1Char('-'), 0, 0)
                       .section(QLatin1Char('_'), 0, 0)
                       .toLower();
    // The C and POSIX locales (LANG=C.UTF-8, LANG=POSIX or no LANG at all) name no language:
    // the system then reports no preferred language, so they are no candidate at all.
    if (code == QLatin1String("c") || code == QLatin1String("posix"))
        return {};
    // Deprecated subtags the toolkit maps to their current form.
    if (code == QLatin1String("iw"))
        code = QStringLiteral("he");
    else if (code == QLatin1String("in"))
        code = QStringLiteral("id");
    return code;
}

} // namespace

const AppLocalizations& AppLocalizations::of()
{
    return LocalizationScope::instance().current();
}

const QStringList& supportedLanguageCodes()
{
    static const QStringList codes{QStringLiteral("ko"), QStringLiteral("en"), QStringLiteral("ja"),
                                   QStringLiteral("zh")};
    return codes;
}

bool isSupportedLocale(const QString& localeName)
{
    return supportedLanguageCodes().contains(languageCodeOf(localeName));
}

AppLocalizationsPtr lookupAppLocalizations(const QString& localeName)
{
    const QString code = languageCodeOf(localeName);
    if (code == QLatin1String("en"))
        return std::make_shared<AppLocalizationsEn>();
    if (code == QLatin1String("ja"))
        return std::make_shared<AppLocalizationsJa>();
    if (code == QLatin1String("ko"))
        return std::make_shared<AppLocalizationsKo>();
    if (code == QLatin1String("zh"))
        return std::make_shared<AppLocalizationsZh>();
    throw std::invalid_argument("AppLocalizations: unsupported locale \"" + localeName.toStdString() + "\"");
}

QString resolveAppLanguage(const std::optional<QString>& forcedLanguageCode,
                           const QStringList& systemLanguages)
{
    const QStringList candidates = forcedLanguageCode && !forcedLanguageCode->isEmpty()
                                       ? QStringList{*forcedLanguageCode}
                                       : systemLanguages;
    for (const QString& candidate : candidates) {
        const QString code = languageCodeOf(candidate);
        if (supportedLanguageCodes().contains(code))
            return code;
    }
    return supportedLanguageCodes().first();
}

QStringList systemUiLanguages()
{
    return QLocale::system().uiLanguages();
}

LocalizationScope::LocalizationScope()
    : m_current(lookupAppLocalizations(resolveAppLanguage(std::nullopt, systemUiLanguages())))
{
}

LocalizationScope& LocalizationScope::instance()
{
    static LocalizationScope scope;
    return scope;
}

void LocalizationScope::follow(const std::optional<QString>& forcedLanguageCode,
                               const QStringList& systemLanguages)
{
    setCurrent(lookupAppLocalizations(resolveAppLanguage(forcedLanguageCode, systemLanguages)));
}

void LocalizationScope::setCurrent(AppLocalizationsPtr localizations)
{
    if (!localizations)
        return;
    const bool same = m_current && m_current->language() == localizations->language();
    m_current = std::move(localizations);
    if (same)
        return;
    emit changed();
    // Views that redo their texts on the toolkit's own language event hear the change too.
    // The toolkit raises that event only when a catalogue of its texts is swapped, and
    // there may be none for this language on the machine.
    if (QCoreApplication* app = QCoreApplication::instance()) {
        QEvent event(QEvent::LanguageChange);
        QCoreApplication::sendEvent(app, &event);
    }
}

QString pickText(const AppLocalizations& l10n, const QString& ko, const QString& en, const QString& ja,
                 const QString& zh)
{
    switch (l10n.language()) {
    case AppLanguage::Chinese:
        return zh;
    case AppLanguage::Korean:
        return ko;
    case AppLanguage::Japanese:
        return ja;
    case AppLanguage::English:
        break;
    }
    return en;
}

QString pickText(const AppLocalizations& l10n, const LocalizedText& text)
{
    return pickText(l10n, text.ko, text.en, text.ja, text.zh);
}

QString pickKoEn(const AppLocalizations& l10n, const QString& ko, const QString& en)
{
    return l10n.language() == AppLanguage::English ? en : ko;
}
