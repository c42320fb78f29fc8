/*
 * Maps the active language to a toolkit catalogue and keeps one translator, owned by the
 * application object, loaded with it. followLanguageForToolkitTexts loads the catalogue at once
 * and, on its first call, connects the loader to LocalizationScope::changed. Each later language
 * switch then removes the old catalogue and loads the new one through the same translator.
 */
#include "l10n/toolkit_translations.h"

#include <QCoreApplication>
#include <QDebug>
#include <QLibraryInfo>
#include <QTranslator>

QString toolkitCatalogueFor(AppLanguage language)
{
    switch (language) {
    case AppLanguage::Korean:
        return QStringLiteral("qtbase_ko");
    case AppLanguage::Japanese:
        return QStringLiteral("qtbase_ja");
    case AppLanguage::Chinese:
        // The program writes Chinese in one form, the simplified one.
        return QStringLiteral("qtbase_zh_CN");
    case AppLanguage::English:
        break;
    }
    return {};
}

namespace {

QTranslator& toolkitTranslator()
{
    static QTranslator* translator = new QTranslator(QCoreApplication::instance());
    return *translator;
}

void installCatalogueOfActiveLanguage()
{
    QTranslator& translator = toolkitTranslator();
    // Removed before anything else, so a switch to English or a failed load leaves no catalogue of
    // the previous language installed.
    QCoreApplication::removeTranslator(&translator);
    const QString catalogue = toolkitCatalogueFor(AppLocalizations::of().language());
    if (catalogue.isEmpty())
        return;
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    if (!translator.load(catalogue, folder)) {
        qWarning().noquote() << "Localization: the toolkit's texts stay in English; no" << catalogue
                             << "catalogue in" << folder;
        return;
    }
    QCoreApplication::installTranslator(&translator);
}

} // namespace

void followLanguageForToolkitTexts()
{
    installCatalogueOfActiveLanguage();
    // Keeps repeated calls from connecting twice, which would reload the catalogue twice per
    // change.
    static bool connected = false;
    if (!connected) {
        connected = true;
        QObject::connect(&LocalizationScope::instance(), &LocalizationScope::changed,
                         QCoreApplication::instance(), installCatalogueOfActiveLanguage);
    }
}
