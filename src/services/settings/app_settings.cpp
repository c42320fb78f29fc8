/*
 * Keeps two user settings in one process-wide state, reads them from WebStorage in load() and
 * writes them back through the setters. The forced language also goes to a LocaleNotifier, so the
 * root view hears of changes made by load() as well as by the setter. Both the setter and load()
 * pass the code through nonEmpty first.
 */
#include "services/settings/app_settings.h"

#include "services/settings/web_storage_impl.h"

namespace {

const QString kShowActivationPopupKey = QStringLiteral("show_activation_popup");
const QString kForcedLocaleKey = QStringLiteral("forced_locale");

struct SettingsState {
    bool showActivationPopup = true;
    std::optional<QString> forcedLocaleLanguageCode;
};

SettingsState& state()
{
    static SettingsState instance;
    return instance;
}

// An empty text and none both become none, so the state, the file and the notifier never hold an
// empty code.
std::optional<QString> nonEmpty(const std::optional<QString>& code)
{
    if (!code || code->isEmpty())
        return std::nullopt;
    return code;
}

} // namespace

void LocaleNotifier::setValue(const std::optional<QString>& value)
{
    // Optionals compare equal when both are none or both hold the same text, so setting "ja" twice
    // emits changed() only once.
    if (m_value == value)
        return;
    m_value = value;
    emit changed();
}

bool AppSettings::showActivationPopup()
{
    return state().showActivationPopup;
}

const std::optional<QString>& AppSettings::forcedLocaleLanguageCode()
{
    return state().forcedLocaleLanguageCode;
}

LocaleNotifier& AppSettings::localeNotifier()
{
    static LocaleNotifier* notifier = new LocaleNotifier; // lives for the whole run
    return *notifier;
}

void AppSettings::load()
{
    state().showActivationPopup = WebStorage::getBool(kShowActivationPopupKey).value_or(true);
    state().forcedLocaleLanguageCode = nonEmpty(WebStorage::getString(kForcedLocaleKey));
    // After load() the notifier holds the loaded value; it emits only if that differs from what it
    // held, e.g. none before and "ja" in the file.
    localeNotifier().setValue(state().forcedLocaleLanguageCode);
}

void AppSettings::setShowActivationPopup(bool value)
{
    state().showActivationPopup = value;
    WebStorage::setBool(kShowActivationPopupKey, value);
}

void AppSettings::setForcedLocaleLanguageCode(const std::optional<QString>& code)
{
    const std::optional<QString> forced = nonEmpty(code);
    state().forcedLocaleLanguageCode = forced;
    if (forced)
        WebStorage::setString(kForcedLocaleKey, *forced);
    else
        WebStorage::remove(kForcedLocaleKey);
    localeNotifier().setValue(forced);
}

void AppSettings::resetForTesting()
{
    state() = SettingsState{};
    localeNotifier().m_value.reset();
}
