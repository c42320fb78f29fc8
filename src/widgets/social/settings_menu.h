#pragma once

#include "l10n/app_localizations.h"

#include <QList>
#include <QMap>
#include <QWidget>

#include <functional>
#include <optional>

class ChoiceChip;
class ElidedLabel;
class QLabel;
class QVBoxLayout;
class SettingsActionTile;
class ToggleSwitch;

// What a row of the settings menu opens; the menu closes with it and the page acts.
enum class SettingsMenuAction { EditProfile, Inbox, Friends, About, Guide, PracticeGame, DeleteAccount };

// The menu's rows, top to bottom.
enum class SettingsMenuRow {
    Header,
    EditProfile,
    Speed,
    Language,
    Popup,
    InboxFriends,
    About,
    Tutorials,
    Delete
};

// The rows present: the signed-in rows only when a user was signed in as the menu opened.
QList<SettingsMenuRow> settingsMenuRows(bool signedIn);

// What the game-speed section reads each time it is drawn.
struct SpeedSectionState {
    bool inRoom = false;
    bool isHost = false;    // the room's host id is the session's player id
    double roomSpeed = 1.0; // the room's factor as last received
};

// The factor the section shows (the room's for the host, else the personal one, snapped)
// and whether the "host's speed applies" note stands under the chips.
struct SpeedSelection {
    double shown = 0.6;
    bool showNote = false;
};
SpeedSelection speedSelection(const SpeedSectionState& state, double personal);
// A chip is selected when its factor is within 0.01 of the shown one.
bool speedChipSelected(double chipFactor, double shown);

// The settings menu, shown in a bottom sheet. It opens in the language it is given and
// follows every later change of the language in scope, one chosen in it included, without
// closing. The speed, language and popup sections store their choice and redraw
// themselves; every other row closes the menu with its SettingsMenuAction.
class SettingsMenu : public QWidget {
    Q_OBJECT
public:
    struct Props {
        bool signedIn = false;
        int unreadCount = 0;
        // Read whenever the speed section is drawn.
        std::function<SpeedSectionState()> readSpeed;
        // The host's choice of the room's speed (the page sends the request).
        std::function<void(double)> onRoomSpeed;
    };

    SettingsMenu(Props props, AppLocalizationsPtr l10n, QWidget* parent = nullptr);

    const QList<ChoiceChip*>& speedChips() const { return m_speedChips; }
    const QList<ChoiceChip*>& languageChips() const { return m_languageChips; }
    ToggleSwitch* popupSwitch() const { return m_popup; }
    bool speedNoteVisible() const;
    // The row that opens `action`, or nullptr when the menu has none.
    SettingsActionTile* tile(SettingsMenuAction action) const { return m_tiles.value(action); }
    QList<SettingsMenuRow> rows() const { return m_rows; }

    // Draws the sections again from the stores (as after a choice).
    void redrawSections();

private:
    void buildRows();
    // The language in scope changed: the rows are built again in it.
    void retext();
    QWidget* buildHeader();
    QWidget* buildSpeedSection();
    QWidget* buildLanguageSection();
    QWidget* buildPopupRow();
    SettingsActionTile* makeTile(SettingsMenuAction action, char16_t icon, const QString& label,
                                 bool destructive = false, bool compact = false, int badge = 0);
    QWidget* pair(QWidget* a, QWidget* b);
    void chooseSpeed(double factor);
    void chooseLanguage(const std::optional<QString>& code);
    QString t(const QString& ko, const QString& en, const QString& ja, const QString& zh) const;

    Props m_props;
    AppLocalizationsPtr m_l10n;
    QWidget* m_body = nullptr; // the rows, built anew in each language
    QList<SettingsMenuRow> m_rows;
    QList<ChoiceChip*> m_speedChips;
    QList<ChoiceChip*> m_languageChips;
    QList<std::optional<QString>> m_languageCodes;
    ElidedLabel* m_speedNote = nullptr;
    ToggleSwitch* m_popup = nullptr;
    QMap<SettingsMenuAction, SettingsActionTile*> m_tiles;
    bool m_hostWhenDrawn = false;
};
