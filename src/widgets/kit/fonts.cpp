/*
 * Builds the application's fonts: a family list led by the active language's CJK family, then the
 * other CJK families, the colour emoji family and a general family, at sizes in logical pixels.
 * installAppFonts does its work once, loading the icon font and warning about missing families;
 * appFont calls it before making each font. followLanguageForApplicationFont applies the list to
 * the application font and connects once to the localisation scope to reapply it on each change.
 */
#include "widgets/kit/fonts.h"

#include "widgets/kit/icons.h"

#include <QApplication>
#include <QDebug>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QScreen>

#include <cmath>

namespace {

QString cjkFamilyFor(AppLanguage language)
{
    switch (language) {
    case AppLanguage::Korean:
        return QStringLiteral("Noto Sans CJK KR");
    case AppLanguage::Japanese:
        return QStringLiteral("Noto Sans CJK JP");
    case AppLanguage::Chinese:
        return QStringLiteral("Noto Sans CJK SC");
    case AppLanguage::English:
        break;
    }
    // English falls to the Korean family.
    return QStringLiteral("Noto Sans CJK KR");
}

double logicalDpi()
{
    // Without an application or a screen reporting a usable dpi, 96 dpi is assumed.
    if (QGuiApplication::instance() != nullptr) {
        if (const QScreen* screen = QGuiApplication::primaryScreen()) {
            const double dpi = screen->logicalDotsPerInchY();
            if (dpi > 1.0) {
                return dpi;
            }
        }
    }
    return 96.0;
}

} // namespace

void installAppFonts()
{
    static bool done = false;
    if (done) {
        return;
    }
    done = true;
    loadMaterialIconFont();
    const QStringList families = QFontDatabase::families();
    for (AppLanguage language : {AppLanguage::Korean, AppLanguage::Japanese, AppLanguage::Chinese}) {
        const QString family = cjkFamilyFor(language);
        if (!families.contains(family)) {
            qWarning() << "Fonts: family missing, CJK text falls back to the system's choice:" << family;
        }
    }
    if (!families.contains(colourEmojiFamily())) {
        qWarning() << "Fonts: family missing, emoji fall back to the system's choice:" << colourEmojiFamily();
    }
}

QStringList appFontFamilies(AppLanguage language)
{
    QStringList list{cjkFamilyFor(language)};
    // The other CJK families follow in fixed order, the leading one skipped; e.g. Japanese gives
    // JP, KR, SC.
    for (AppLanguage other : {AppLanguage::Korean, AppLanguage::Japanese, AppLanguage::Chinese}) {
        const QString family = cjkFamilyFor(other);
        if (!list.contains(family)) {
            list.append(family);
        }
    }
    list.append(colourEmojiFamily());
    list.append(QStringLiteral("DejaVu Sans"));
    return list;
}

QString colourEmojiFamily()
{
    return QStringLiteral("Noto Color Emoji");
}

QFont colourEmojiFont(double pixelSize)
{
    QFont font(colourEmojiFamily());
    font.setStyleStrategy(QFont::PreferAntialias);
    setLogicalPixelSize(font, pixelSize);
    return font;
}

void setLogicalPixelSize(QFont& font, double pixelSize)
{
    if (pixelSize <= 0) {
        return;
    }
    // Whole sizes are set in pixels; fractional ones become points at the logical dpi, e.g. 13.5
    // px at 96 dpi is 10.125 pt.
    if (qFuzzyCompare(pixelSize, std::round(pixelSize))) {
        font.setPixelSize(static_cast<int>(std::round(pixelSize)));
    } else {
        font.setPointSizeF(pixelSize * 72.0 / logicalDpi());
    }
}

QFont appFont(AppLanguage language, double pixelSize, int weight)
{
    installAppFonts();
    QFont font;
    font.setFamilies(appFontFamilies(language));
    setLogicalPixelSize(font, pixelSize);
    // Weight is clamped to 100–900 before the cast.
    font.setWeight(static_cast<QFont::Weight>(qBound(100, weight, 900)));
    return font;
}

QFont appFont(double pixelSize, int weight)
{
    return appFont(AppLocalizations::of().language(), pixelSize, weight);
}

void followLanguageForApplicationFont()
{
    auto apply = [] {
        QFont font = QApplication::font();
        font.setFamilies(appFontFamilies(AppLocalizations::of().language()));
        QApplication::setFont(font);
    };
    installAppFonts();
    apply();
    // Connecting once means repeated calls reapply the font without stacking handlers.
    static bool connected = false;
    if (!connected) {
        connected = true;
        QObject::connect(&LocalizationScope::instance(), &LocalizationScope::changed, qApp, apply);
    }
}
