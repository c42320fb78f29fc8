#pragma once

#include <QObject>
#include <QString>

#include <optional>

// Carries the forced language to the root view; emits changed() once for each real
// change of its value.
class LocaleNotifier : public QObject {
    Q_OBJECT
public:
    const std::optional<QString>& value() const { return m_value; }
    void setValue(const std::optional<QString>& value);

signals:
    void changed();

private:
    friend class AppSettings;
    LocaleNotifier() = default;
    std::optional<QString> m_value;
};

// The user's remaining choices: whether the activated-effect popup is shown, and the
// language forced in the settings menu (none: follow the system). Process-wide; every
// setter changes the value in memory before it stores it, so readers see it at once.
class AppSettings {
public:
    static bool showActivationPopup();
    // "ko", "en", "ja" or "zh" as the user chose it; none follows the system language.
    static const std::optional<QString>& forcedLocaleLanguageCode();
    static LocaleNotifier& localeNotifier();

    // Reads "show_activation_popup" (true when absent) and "forced_locale" (absent or
    // empty: none), and hands the language to the notifier.
    static void load();
    static void setShowActivationPopup(bool value);
    // Stores the code under "forced_locale", or removes the key for none (an empty text
    // counts as none); only then tells the notifier.
    static void setForcedLocaleLanguageCode(const std::optional<QString>& code);

    // Back to the start-up state (popup shown, no forced language, notifier at none
    // without notifying), for tests.
    static void resetForTesting();

    AppSettings() = delete;
};
