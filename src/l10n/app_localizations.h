#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

// The active language of the application. The object holds no texts: every view keeps
// its own four texts inline and picks one by the object's kind (see pickText below).

enum class AppLanguage { Korean, English, Japanese, Chinese };

class AppLocalizations {
public:
    virtual ~AppLocalizations() = default;

    // Canonical language code: "en", "ja", "ko" or "zh".
    const QString& localeName() const { return m_localeName; }
    AppLanguage language() const { return m_language; }

    // The object in scope for every view: the one the root view last installed.
    static const AppLocalizations& of();

protected:
    AppLocalizations(QString localeName, AppLanguage language)
        : m_localeName(std::move(localeName)), m_language(language)
    {
    }

private:
    QString m_localeName;
    AppLanguage m_language;
};

class AppLocalizationsEn final : public AppLocalizations {
public:
    AppLocalizationsEn() : AppLocalizations(QStringLiteral("en"), AppLanguage::English) {}
};
class AppLocalizationsJa final : public AppLocalizations {
public:
    AppLocalizationsJa() : AppLocalizations(QStringLiteral("ja"), AppLanguage::Japanese) {}
};
class AppLocalizationsKo final : public AppLocalizations {
public:
    AppLocalizationsKo() : AppLocalizations(QStringLiteral("ko"), AppLanguage::Korean) {}
};
class AppLocalizationsZh final : public AppLocalizations {
public:
    AppLocalizationsZh() : AppLocalizations(QStringLiteral("zh"), AppLanguage::Chinese) {}
};

using AppLocalizationsPtr = std::shared_ptr<const AppLocalizations>;

// Supported language codes in order; the first is taken when nothing matches.
const QStringList& supportedLanguageCodes();

// True when the locale's language code (region and script ignored) is supported.
bool isSupportedLocale(const QString& localeName);

// The object for a supported language code; throws std::invalid_argument naming the
// locale otherwise.
AppLocalizationsPtr lookupAppLocalizations(const QString& localeName);

// The active language code: the forced language alone when set, else the first system
// language whose language code is supported, else Korean. The C and POSIX locales name no
// language and are passed over.
QString resolveAppLanguage(const std::optional<QString>& forcedLanguageCode,
                           const QStringList& systemLanguages);

// The system's preferred languages, most preferred first.
QStringList systemUiLanguages();

// Holds the object in scope and tells views when it is replaced, so they redo their texts
// without losing any state: through changed(), and through the toolkit's LanguageChange
// event, which every widget of the application then receives.
class LocalizationScope : public QObject {
    Q_OBJECT
public:
    static LocalizationScope& instance();

    const AppLocalizations& current() const { return *m_current; }
    AppLocalizationsPtr currentPtr() const { return m_current; }

    // Installs the language resolved from the forced code and the system languages;
    // emits changed() only when the active language really changes.
    void follow(const std::optional<QString>& forcedLanguageCode,
                const QStringList& systemLanguages = systemUiLanguages());
    void setCurrent(AppLocalizationsPtr localizations);

signals:
    void changed();

private:
    LocalizationScope();
    AppLocalizationsPtr m_current;
};

// One text in the four languages.
struct LocalizedText {
    QString ko;
    QString en;
    QString ja;
    QString zh;
};

// Picks a text by the kind, tested as Chinese, Korean, Japanese, else English.
QString pickText(const AppLocalizations& l10n, const LocalizedText& text);
QString pickText(const AppLocalizations& l10n, const QString& ko, const QString& en, const QString& ja,
                 const QString& zh);
// A text held only in Korean and English: Korean for the three Asian languages.
QString pickKoEn(const AppLocalizations& l10n, const QString& ko, const QString& en);

// The same against the object in scope.
inline QString tr4(const LocalizedText& text)
{
    return pickText(AppLocalizations::of(), text);
}
inline QString tr4(const QString& ko, const QString& en, const QString& ja, const QString& zh)
{
    return pickText(AppLocalizations::of(), ko, en, ja, zh);
}
