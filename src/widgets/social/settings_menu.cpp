/*
 * Builds the settings sheet as a column of rows picked by sign-in state, with a one-pixel divider
 * between rows. Action tiles close the modal route with their SettingsMenuAction; the speed,
 * language and popup sections instead write to the settings stores and call redrawSections, which
 * reads the stores back to set chip selection, the host note and the toggle. All row widgets live
 * in one body widget: on a language change retext drops that body and buildRows makes a new one,
 * so the member lists pointing into it must be cleared at the same time.
 */
#include "widgets/social/settings_menu.h"

#include "services/settings/app_settings.h"
#include "services/settings/game_speed.h"
#include "widgets/dialogs/flow_layout.h"
#include "widgets/kit/choice_chip.h"
#include "widgets/kit/elided_label.h"
#include "widgets/kit/fonts.h"
#include "widgets/kit/icons.h"
#include "widgets/kit/modal_route.h"
#include "widgets/kit/palette.h"
#include "widgets/kit/toggle_switch.h"
#include "widgets/social/settings_action_tile.h"
#include "widgets/social/social_formats.h"
#include "widgets/social/social_icons.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include <cmath>
#include <utility>

namespace {

const QColor kText = QColor::fromRgba(Palette::ink);
const QColor kMuted = QColor::fromRgba(Palette::mutedText);
const QColor kGreen = QColor::fromRgba(Palette::green);

// The line is created without a parent; the layout it is added to gives it one.
QFrame* divider()
{
    auto* line = new QFrame;
    line->setFixedHeight(1);
    line->setStyleSheet(
        QStringLiteral("background: %1; border: none;")
            .arg(QColor::fromRgba(Palette::withAlpha(Palette::tan, 150)).name(QColor::HexArgb)));
    return line;
}

class IconGlyph : public QWidget {
public:
    IconGlyph(char16_t icon, const QColor& color, double size) : m_icon(icon), m_color(color), m_size(size)
    {
        // The box is two pixels larger than the glyph size, and the glyph is painted at `size`
        // inside the whole box.
        setFixedSize(int(size) + 2, int(size) + 2);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        paintMaterialIcon(painter, QRectF(rect()), m_icon, m_color, m_size);
    }

private:
    char16_t m_icon;
    QColor m_color;
    double m_size;
};

// The icon is 4 larger than the text size: the header's 19 gives a 23 px glyph in a 25 px box. The
// label takes all stretch, so the icon stays at the left.
QWidget* headingRow(char16_t icon, const QString& text, double size, int weight)
{
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(16, 10, 16, 6);
    layout->setSpacing(10);
    layout->addWidget(new IconGlyph(icon, kGreen, size + 4));
    layout->addWidget(textLine(text, size, weight, kText), 1);
    return row;
}

} // namespace

// Signed out gives six rows: Header, Speed, Language, Popup, About, Tutorials. Signed in adds
// EditProfile after Header, InboxFriends after Popup and Delete last, nine in all.
QList<SettingsMenuRow> settingsMenuRows(bool signedIn)
{
    QList<SettingsMenuRow> rows{SettingsMenuRow::Header};
    if (signedIn)
        rows << SettingsMenuRow::EditProfile;
    rows << SettingsMenuRow::Speed << SettingsMenuRow::Language << SettingsMenuRow::Popup;
    if (signedIn)
        rows << SettingsMenuRow::InboxFriends;
    rows << SettingsMenuRow::About << SettingsMenuRow::Tutorials;
    if (signedIn)
        rows << SettingsMenuRow::Delete;
    return rows;
}

SpeedSelection speedSelection(const SpeedSectionState& state, double personal)
{
    SpeedSelection out;
    // A host in a room sees the room's factor; a guest in a room and anyone outside one see their
    // personal factor. Both are passed through GameSpeed::snap, and only a guest gets the note.
    out.shown = GameSpeed::snap(state.inRoom && state.isHost ? state.roomSpeed : personal);
    out.showNote = state.inRoom && !state.isHost;
    return out;
}

bool speedChipSelected(double chipFactor, double shown)
{
    // The tolerance lets a stored factor match its chip despite float drift: 0.6 against 0.6000001
    // is selected, 0.6 against 0.62 is not.
    return std::abs(chipFactor - shown) < 0.01;
}

SettingsMenu::SettingsMenu(Props props, AppLocalizationsPtr l10n, QWidget* parent)
    : QWidget(parent), m_props(std::move(props)), m_l10n(std::move(l10n))
{
    setObjectName(QStringLiteral("SettingsMenu"));
    // The rows are fixed when the menu opens; a later sign-in or sign-out does not add or drop
    // rows.
    m_rows = settingsMenuRows(m_props.signedIn);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    buildRows();
    connect(&LocalizationScope::instance(), &LocalizationScope::changed, this, &SettingsMenu::retext);
}

void SettingsMenu::retext()
{
    m_l10n = LocalizationScope::instance().currentPtr();
    // The rows go and come again in the new language; the old ones leave after the event
    // that chose the language (the chip that was tapped is among them).
    QWidget* old = std::exchange(m_body, nullptr);
    // These all point into the old body; without clearing them, redrawSections and the accessors
    // would reach widgets already queued for deletion.
    m_speedChips.clear();
    m_languageChips.clear();
    m_languageCodes.clear();
    m_tiles.clear();
    m_speedNote = nullptr;
    m_popup = nullptr;
    if (old) {
        // Taking the old body out of the layout leaves the new body as the layout's only item.
        layout()->removeWidget(old);
        old->hide();
        old->deleteLater();
    }
    buildRows();
}

void SettingsMenu::buildRows()
{
    m_body = new QWidget(this);
    auto* layout = new QVBoxLayout(m_body);
    layout->setContentsMargins(0, 0, 0, 16);
    layout->setSpacing(0);
    // A divider goes before every row but the first, so n rows get n - 1 dividers.
    bool first = true;
    for (SettingsMenuRow row : m_rows) {
        if (!first)
            layout->addWidget(divider());
        first = false;
        switch (row) {
        case SettingsMenuRow::Header:
            layout->addWidget(buildHeader());
            break;
        case SettingsMenuRow::EditProfile:
            layout->addWidget(makeTile(SettingsMenuAction::EditProfile, SocialIcon::person,
                                       t("프로필 편집", "Edit Profile", "プロフィール編集", "编辑资料")));
            break;
        case SettingsMenuRow::Speed:
            layout->addWidget(buildSpeedSection());
            break;
        case SettingsMenuRow::Language:
            layout->addWidget(buildLanguageSection());
            break;
        case SettingsMenuRow::Popup:
            layout->addWidget(buildPopupRow());
            break;
        case SettingsMenuRow::InboxFriends:
            layout->addWidget(
                pair(makeTile(SettingsMenuAction::Inbox, SocialIcon::mail,
                              t("쪽지함", "Inbox", "メッセージ", "留言箱"), false, true, m_props.unreadCount),
                     makeTile(SettingsMenuAction::Friends, SocialIcon::people,
                              t("친구", "Friends", "友だち", "好友"), false, true)));
            break;
        case SettingsMenuRow::About:
            layout->addWidget(
                makeTile(SettingsMenuAction::About, SocialIcon::info,
                         t("Orvanta에 대하여", "About Orvanta", "Orvantaについて", "关于Orvanta")));
            break;
        case SettingsMenuRow::Tutorials:
            layout->addWidget(
                pair(makeTile(SettingsMenuAction::Guide, SocialIcon::menuBook,
                              t("튜터리얼 다시보기", "Watch Tutorial Again", "チュートリアルを見直す",
                                "重新观看教程"),
                              false, true),
                     makeTile(SettingsMenuAction::PracticeGame, SocialIcon::sportsEsports,
                              t("튜터리얼 플레이", "Play Tutorial", "チュートリアルをプレイ", "体验教程"),
                              false, true)));
            break;
        case SettingsMenuRow::Delete:
            layout->addWidget(makeTile(SettingsMenuAction::DeleteAccount, SocialIcon::deleteIcon,
                                       t("회원 탈퇴", "Delete Account", "退会", "注销账号"), true));
            break;
        }
    }
    this->layout()->addWidget(m_body);
    // Rows built again into a menu on screen show at once, not after the next event.
    m_body->show();
    // Drawing from the stores right after building makes a fresh body show the current speed,
    // language and popup choice at once.
    redrawSections();
}

QString SettingsMenu::t(const QString& ko, const QString& en, const QString& ja, const QString& zh) const
{
    // m_l10n is replaced in retext before buildRows runs, so rebuilt rows get the new language.
    return pickText(*m_l10n, ko, en, ja, zh);
}

QWidget* SettingsMenu::buildHeader()
{
    return headingRow(SocialIcon::settings, t("설정", "Settings", "設定", "设置"), 19, 800);
}

SettingsActionTile* SettingsMenu::makeTile(SettingsMenuAction action, char16_t icon, const QString& label,
                                           bool destructive, bool compact, int badge)
{
    auto* tile = new SettingsActionTile({icon, label, destructive, compact, badge});
    // Keyed by action, so a rebuild overwrites each entry with the new tile instead of keeping the
    // deleted one.
    m_tiles.insert(action, tile);
    // Every tap closes the sheet with its action; the page that opened the menu does the work.
    connect(tile, &QAbstractButton::clicked, this, [this, action] { closeModalRoute(this, action); });
    return tile;
}

// Both widgets get equal stretch, so each half is the same width, with a 1 px tan line between
// them like the dividers.
QWidget* SettingsMenu::pair(QWidget* a, QWidget* b)
{
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(6, 0, 6, 0);
    layout->setSpacing(0);
    layout->addWidget(a, 1);
    auto* gap = new QFrame;
    gap->setFixedWidth(1);
    gap->setStyleSheet(
        QStringLiteral("background: %1; border: none;")
            .arg(QColor::fromRgba(Palette::withAlpha(Palette::tan, 150)).name(QColor::HexArgb)));
    layout->addWidget(gap);
    layout->addWidget(b, 1);
    return row;
}

QWidget* SettingsMenu::buildSpeedSection()
{
    auto* section = new QWidget;
    auto* layout = new QVBoxLayout(section);
    layout->setContentsMargins(0, 0, 0, 10);
    layout->setSpacing(6);
    layout->addWidget(
        headingRow(SocialIcon::speed, t("게임 속도", "Game Speed", "ゲーム速度", "游戏速度"), 15, 700));
    auto* chips = new QWidget;
    auto* chipRow = new QHBoxLayout(chips);
    chipRow->setContentsMargins(16, 0, 16, 0);
    chipRow->setSpacing(8);
    for (double factor : GameSpeed::kFactors) {
        auto* chip = new ChoiceChip(speedLabel(*m_l10n, factor));
        chip->setStretch(true);
        // The factor is stored on the chip so redrawSections can read it back to decide selection.
        chip->setProperty("factor", factor);
        connect(chip, &QAbstractButton::clicked, this, [this, factor] { chooseSpeed(factor); });
        m_speedChips << chip;
        chipRow->addWidget(chip, 1);
    }
    layout->addWidget(chips);
    m_speedNote =
        textLine(t("방 안에서는 방장이 정한 속도를 따릅니다.", "In a room, the host's speed applies.",
                   "ルームでは部屋主が設定した速度に従います。", "房间内将采用房主设定的速度。"),
                 12, 400, kMuted);
    // The note wraps to at most two lines; whether it shows at all is set in redrawSections.
    m_speedNote->setMaxLines(2);
    auto* noteRow = new QHBoxLayout;
    noteRow->setContentsMargins(18, 0, 16, 0);
    noteRow->addWidget(m_speedNote);
    layout->addLayout(noteRow);
    return section;
}

QWidget* SettingsMenu::buildLanguageSection()
{
    auto* section = new QWidget;
    auto* layout = new QVBoxLayout(section);
    layout->setContentsMargins(0, 0, 0, 10);
    layout->setSpacing(6);
    layout->addWidget(headingRow(SocialIcon::language, t("언어", "Language", "言語", "语言"), 15, 700));
    auto* chips = new QWidget;
    auto* flow = new FlowLayout(chips, 8, 8);
    flow->setContentsMargins(16, 0, 16, 0);
    // nullopt stands for following the system language; m_languageCodes stays index-aligned with
    // m_languageChips.
    const QList<std::pair<std::optional<QString>, QString>> choices{
        {std::nullopt, t("시스템", "System", "システム", "系统")},
        {QStringLiteral("ko"), QStringLiteral("한국어")},
        {QStringLiteral("en"), QStringLiteral("English")},
        {QStringLiteral("ja"), QStringLiteral("日本語")},
        {QStringLiteral("zh"), QStringLiteral("中文")},
    };
    for (const auto& [code, label] : choices) {
        auto* chip = new ChoiceChip(label);
        // The code is copied into its own variable because a lambda cannot capture a structured
        // binding before C++20.
        const std::optional<QString> chosen = code;
        connect(chip, &QAbstractButton::clicked, this, [this, chosen] { chooseLanguage(chosen); });
        m_languageChips << chip;
        m_languageCodes << code;
        flow->addWidget(chip);
    }
    layout->addWidget(chips);
    return section;
}

QWidget* SettingsMenu::buildPopupRow()
{
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(16, 8, 16, 8);
    layout->setSpacing(12);
    layout->addWidget(new IconGlyph(SocialIcon::notifications, kGreen, 22));
    layout->addWidget(textLine(t("활성화된 효과 알림 팝업", "Activated Effect Popup",
                                 "発動した効果ポップアップ", "已激活效果弹窗"),
                               15, 600, kText),
                      1);
    m_popup = new ToggleSwitch;
    // clicked carries the switch's new checked state, which is stored and then read back by the
    // redraw.
    connect(m_popup, &QAbstractButton::clicked, this, [this](bool on) {
        AppSettings::setShowActivationPopup(on);
        redrawSections();
    });
    layout->addWidget(m_popup);
    return row;
}

bool SettingsMenu::speedNoteVisible() const
{
    // isHidden reads the explicit hide flag, so the answer holds even before the menu itself is
    // shown.
    return m_speedNote && !m_speedNote->isHidden();
}

void SettingsMenu::redrawSections()
{
    // Without a reader the default state applies: not in a room, so the personal speed shows and
    // the note stays hidden.
    const SpeedSectionState state = m_props.readSpeed ? m_props.readSpeed() : SpeedSectionState{};
    const SpeedSelection selection = speedSelection(state, GameSpeed::personal());
    // Host status is remembered at draw time; chooseSpeed uses it to decide whether a tap also
    // changes the room's speed.
    m_hostWhenDrawn = state.inRoom && state.isHost;
    for (ChoiceChip* chip : m_speedChips)
        chip->setSelected(speedChipSelected(chip->property("factor").toDouble(), selection.shown));
    if (m_speedNote)
        m_speedNote->setVisible(selection.showNote);

    // Exactly the chip whose code equals the forced code is selected; an unset code matches the
    // System chip.
    const std::optional<QString>& forced = AppSettings::forcedLocaleLanguageCode();
    for (int i = 0; i < m_languageChips.size(); ++i)
        m_languageChips[i]->setSelected(m_languageCodes[i] == forced);

    if (m_popup)
        m_popup->setChecked(AppSettings::showActivationPopup());
}

void SettingsMenu::chooseSpeed(double factor)
{
    GameSpeed::setPersonal(factor);
    // A host changes both the personal factor and, through the page, the room's snapped factor;
    // everyone else changes only the personal one.
    if (m_hostWhenDrawn && m_props.onRoomSpeed)
        m_props.onRoomSpeed(GameSpeed::snap(factor));
    redrawSections();
}

void SettingsMenu::chooseLanguage(const std::optional<QString>& code)
{
    // The redraw after storing marks the newly chosen chip at once.
    AppSettings::setForcedLocaleLanguageCode(code);
    redrawSections();
}
