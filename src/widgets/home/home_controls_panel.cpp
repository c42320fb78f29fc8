/*
 * Builds the home screen's control column and keeps it in step with the HomeScreenProps the page
 * supplies. The column holds a title row with two icon buttons, two sign-in buttons or a profile
 * card, the room-code field with Enter Room, an error line, the public switch, the seats choice
 * and Create. Three steps share the work: applyScale sets fonts, looks and gap sizes from m_scale;
 * retranslate sets texts for the language in scope and always ends in applyState; applyState
 * shows, hides, enables and fills the controls from m_props. Clicks go to the optional
 * m_callbacks, and the switch and seats choice keep showing m_props until new props arrive.
 */
#include "widgets/home/home_controls_panel.h"

#include "logic/room_code.h"
#include "widgets/home/home_button.h"
#include "widgets/home/home_choice_rows.h"
#include "widgets/home/home_screen_rules.h"
#include "widgets/home/home_texts.h"
#include "widgets/home/home_web_image.h"
#include "widgets/home/profile_card.h"
#include "widgets/kit/fonts.h"
#include "widgets/kit/icons.h"
#include "widgets/kit/painters.h"
#include "widgets/kit/palette.h"
#include "widgets/kit/styled_text_field.h"

#include <QBoxLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QSpacerItem>
#include <QVBoxLayout>

#include <cmath>

namespace {
const QColor kInk = QColor::fromRgba(Palette::ink);
const QColor kNavy = QColor::fromRgba(Palette::navy);
const QColor kGold = QColor::fromRgba(Palette::gold);
const QColor kError = QColor::fromRgba(Palette::alertRed);
const QColor kSignInContent = QColor::fromRgba(Palette::signInContent);
const QColor kSignInBorder = QColor::fromRgba(Palette::signInBorder);
const QColor kGoogleBlue = QColor::fromRgba(Palette::signInLogoBlue);
// The tonal icon buttons take the theme's secondary container over the seed colours.
const QColor kTonalFill = QColor::fromRgba(Palette::tonalFill);
const QColor kTonalContent = QColor::fromRgba(Palette::tonalContent);

constexpr double kTitleSize = 22;
constexpr double kIconSize = 24;
constexpr double kTitleGap = 16;
constexpr double kSignInGap = 8;
constexpr double kSectionGap = 16;
constexpr double kSmallGap = 12;
constexpr double kLabelSize = 16;
constexpr double kSignInLogo = 20;
constexpr double kSignInLogoGap = 12;
constexpr double kSignInText = 14;
constexpr double kSignInPadding = 12;
constexpr double kGoogleFallbackIcon = 24;
constexpr double kAppleIcon = 20;
constexpr double kSeatsGap = 8;

// Rounds to the nearest whole pixel, with halves going away from zero. Example: 12.5 gives 13.
int px(double value)
{
    return int(std::lround(value));
}

QLabel* plainLabel(const QString& objectName)
{
    auto* label = new QLabel;
    label->setObjectName(objectName);
    label->setTextFormat(Qt::PlainText);
    return label;
}

void setLabelLook(QLabel* label, const QFont& font, const QColor& color)
{
    label->setFont(font);
    QPalette p = label->palette();
    p.setColor(QPalette::WindowText, color);
    label->setPalette(p);
}

// Puts one more family in front of the app font's family list and keeps the app's own families as
// fallbacks.
QFont signInFont(double size)
{
    QFont font = appFont(size, 500);
    QStringList families = font.families();
    families.prepend(QStringLiteral("Roboto"));
    font.setFamilies(families);
    return font;
}

} // namespace

HomeControlsPanel::HomeControlsPanel(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("HomeControlsPanel"));
    // Zero margins and spacing: all vertical room comes from spacers made by addGap, so applyScale
    // can resize every one of them.
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(0);

    auto* titleRow = new QHBoxLayout;
    titleRow->setSpacing(0);
    m_title = plainLabel(QStringLiteral("HomeTitle"));
    titleRow->addWidget(m_title, 0, Qt::AlignVCenter);
    titleRow->addStretch(1);
    m_rankings = new HomeButton;
    m_rankings->setObjectName(QStringLiteral("RankingsButton"));
    titleRow->addWidget(m_rankings, 0, Qt::AlignVCenter);
    m_settings = new HomeButton;
    m_settings->setObjectName(QStringLiteral("SettingsButton"));
    titleRow->addWidget(m_settings, 0, Qt::AlignVCenter);
    m_column->addLayout(titleRow);
    addGap(m_column, kTitleGap);

    m_google = new HomeButton;
    m_google->setObjectName(QStringLiteral("GoogleSignInButton"));
    m_column->addWidget(m_google);
    // Kept so applyState can collapse it to 0 while the sign-in buttons are hidden.
    m_signInGap = addGap(m_column, kSignInGap);
    m_apple = new HomeButton;
    m_apple->setObjectName(QStringLiteral("AppleSignInButton"));
    m_column->addWidget(m_apple);
    m_profile = new ProfileCard;
    m_column->addWidget(m_profile);
    addGap(m_column, kSectionGap);

    m_codeRow = new QBoxLayout(QBoxLayout::LeftToRight);
    m_codeRow->setSpacing(0);
    m_roomCode = new StyledTextField(QString());
    m_roomCode->setObjectName(QStringLiteral("RoomCodeField"));
    m_codeRow->addWidget(m_roomCode, 1, Qt::AlignVCenter);
    // The spacer between the field and Enter Room; placeRoomCodeRow makes it horizontal or
    // vertical to match the row's direction.
    m_enterGap = new QSpacerItem(0, 0, QSizePolicy::Fixed, QSizePolicy::Minimum);
    m_codeRow->addItem(m_enterGap);
    m_enterRoom = new HomeButton;
    m_enterRoom->setObjectName(QStringLiteral("EnterRoomButton"));
    m_codeRow->addWidget(m_enterRoom, 0, Qt::AlignVCenter);
    m_column->addLayout(m_codeRow);
    addGap(m_column, kSmallGap);

    m_error = plainLabel(QStringLiteral("HomeErrorLine"));
    m_error->setWordWrap(true);
    m_column->addWidget(m_error);
    // Kept so applyState can collapse it while there is no error.
    m_errorGap = addGap(m_column, kSmallGap);

    m_public = new PublicSwitchRow;
    m_public->setObjectName(QStringLiteral("PublicRoomSwitch"));
    m_column->addWidget(m_public);

    auto* seatsRow = new QHBoxLayout;
    seatsRow->setSpacing(0);
    m_seatsLabel = plainLabel(QStringLiteral("SeatsLabel"));
    seatsRow->addWidget(m_seatsLabel, 0, Qt::AlignVCenter);
    seatsRow->addStretch(1);
    m_seats = new SeatsDropDown;
    seatsRow->addWidget(m_seats, 0, Qt::AlignVCenter);
    m_column->addLayout(seatsRow);
    addGap(m_column, kSmallGap);

    m_create = new HomeButton;
    m_create->setObjectName(QStringLiteral("CreateRoomButton"));
    m_column->addWidget(m_create);

    // Each lambda reads m_callbacks when the click happens, so callbacks set after construction
    // still apply. A null m_callbacks or an empty function does nothing through call.
    connect(m_rankings, &QAbstractButton::clicked, this,
            [this] { call(m_callbacks ? m_callbacks->onShowRankings : nullptr); });
    connect(m_settings, &QAbstractButton::clicked, this,
            [this] { call(m_callbacks ? m_callbacks->onShowSettings : nullptr); });
    connect(m_google, &QAbstractButton::clicked, this,
            [this] { call(m_callbacks ? m_callbacks->onGoogleSignIn : nullptr); });
    connect(m_apple, &QAbstractButton::clicked, this,
            [this] { call(m_callbacks ? m_callbacks->onAppleSignIn : nullptr); });
    m_profile->setOnLogout([this] { call(m_callbacks ? m_callbacks->onSignOut : nullptr); });
    m_profile->setOnAvatarTap([this] { call(m_callbacks ? m_callbacks->onShowNotesInbox : nullptr); });
    connect(m_enterRoom, &QAbstractButton::clicked, this, [this] {
        if (m_callbacks && m_callbacks->onEnterRoom) {
            // The field's raw text goes through normalizedRoomCode before it is handed to the
            // callback.
            m_callbacks->onEnterRoom(normalizedRoomCode(m_roomCode->lineEdit()->text()));
        }
    });
    connect(m_create, &QAbstractButton::clicked, this,
            [this] { call(m_callbacks ? m_callbacks->onCreateRoom : nullptr); });
    connect(m_public, &QAbstractButton::clicked, this, [this](bool checked) {
        // The page owns the value: show it until the page says otherwise.
        m_public->setChecked(m_props.makePublic);
        if (m_callbacks && m_callbacks->onMakePublicChanged) {
            m_callbacks->onMakePublicChanged(checked);
        }
    });
    connect(m_seats, &QComboBox::activated, this, [this](int index) {
        // Read before selectSeats puts the page's choice back, because that changes the current
        // index.
        const QVariant value = m_seats->itemData(index);
        m_seats->selectSeats(m_props.maxPlayers);
        // An entry with no data is not reported.
        if (value.isValid() && m_callbacks && m_callbacks->onMaxPlayersChanged) {
            m_callbacks->onMaxPlayersChanged(value.toInt());
        }
    });
    // The font family follows the language too (Han glyphs differ by language).
    connect(&LocalizationScope::instance(), &LocalizationScope::changed, this, [this] {
        // Scale runs first because it sets the fonts; retranslate then sets texts and re-places
        // the room-code row against the new fonts.
        applyScale();
        retranslate();
    });

    applyScale();
    retranslate();
    applyState();
}

void HomeControlsPanel::call(const std::function<void()>& callback) const
{
    if (callback) {
        callback();
    }
}

QSpacerItem* HomeControlsPanel::addGap(QVBoxLayout* layout, double logical, bool scaled)
{
    // Starts at the logical height. applyScale resizes every recorded gap later, multiplying by
    // m_scale only when `scaled` is set.
    auto* item = new QSpacerItem(0, px(logical), QSizePolicy::Minimum, QSizePolicy::Fixed);
    layout->addItem(item);
    m_gaps.append({item, logical, scaled});
    return item;
}

void HomeControlsPanel::setProps(const HomeScreenProps& props, double scale)
{
    // Compared with a relative tolerance, so a tiny floating difference does not count as a new
    // scale.
    const bool scaleChanged = !qFuzzyCompare(scale, m_scale);
    // The page rebuilds on every change of the session; most leave the home screen as it is.
    if (!scaleChanged && props == m_props) {
        return;
    }
    // Compared before m_props is overwritten, while the old URL is still there.
    const bool logoChanged = props.googleLogoUrl != m_props.googleLogoUrl;
    m_props = props;
    m_scale = scale;
    if (scaleChanged) {
        applyScale();
    }
    // A new scale or logo URL runs retranslate, which ends in applyState. Otherwise applyState
    // alone refreshes visibility, enabled states and values.
    if (scaleChanged || logoChanged) {
        retranslate();
    }
    applyState();
}

bool HomeControlsPanel::googleLogoShown() const
{
    // Asks the image helper with an empty callback, only to learn whether the logo at
    // googleLogoUrl is available now; a null image means the fallback icon is drawn.
    return !homeWebImage(m_props.googleLogoUrl, const_cast<HomeControlsPanel*>(this), [] {}).isNull();
}

void HomeControlsPanel::paintGoogleLogo(QPainter& painter, const QRectF& box)
{
    // The callback checks a QPointer, so it repaints m_google only while the panel still exists.
    QPointer<HomeControlsPanel> self(this);
    const QImage logo = homeWebImage(m_props.googleLogoUrl, this, [self] {
        if (self) {
            self->m_google->update();
        }
    });
    if (!logo.isNull()) {
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(box, logo);
        return;
    }
    // Fallback icon, 24 * scale, centred in the logo box.
    const double size = kGoogleFallbackIcon * m_scale;
    paintMaterialIcon(painter, QRectF(box.center() - QPointF(size / 2, size / 2), QSizeF(size, size)),
                      materialIconCodepoint(QStringLiteral("g_mobiledata")), kGoogleBlue, size);
}

void HomeControlsPanel::applyScale()
{
    const double s = m_scale;
    for (const Gap& gap : std::as_const(m_gaps)) {
        // Every recorded gap is resized from its logical height, not its current one, so repeated
        // scale changes do not compound.
        gap.item->changeSize(0, px(gap.scaled ? gap.logical * s : gap.logical), QSizePolicy::Minimum,
                             QSizePolicy::Fixed);
    }

    setLabelLook(m_title, appFont(kTitleSize * s, 900), kInk);

    HomeButtonLook tonal;
    tonal.fill = kTonalFill;
    tonal.content = kTonalContent;
    // The tonal look keeps the default negative radius. With a 24 * s icon and 8 * s padding on
    // every side, the button is a 40 * s square with radius 20 * s, which makes a circle.
    tonal.padding = QMarginsF(8 * s, 8 * s, 8 * s, 8 * s);
    m_rankings->setLook(tonal);
    m_rankings->setIconGlyph(materialIconCodepoint(QStringLiteral("emoji_events")), kIconSize * s);
    m_settings->setLook(tonal);
    m_settings->setIconGlyph(materialIconCodepoint(QStringLiteral("settings")), kIconSize * s);

    HomeButtonLook signIn;
    signIn.fill = Qt::white;
    signIn.border = kSignInBorder;
    signIn.borderWidth = 1;
    signIn.radius = 4;
    signIn.content = kSignInContent;
    signIn.padding =
        QMarginsF(kSignInPadding * s, kSignInPadding * s, kSignInPadding * s, kSignInPadding * s);
    signIn.font = signInFont(kSignInText * s);
    // One shadow with offset (0, 1) and values 1 and 0. Either way shadowMargin gives 2, so each
    // sign-in button keeps 2 px above and below its shape.
    signIn.shadows = {BoxShadow{withOpacity(Qt::black, 0.10), QPointF(0, 1), 1, 0}};
    for (HomeButton* button : {m_google, m_apple}) {
        button->setLook(signIn);
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }
    const QSizeF logo(kSignInLogo * s, kSignInLogo * s);
    // The logo is drawn through paintGoogleLogo at paint time, so the image appears once it is
    // loaded and the fallback icon shows until then.
    m_google->setLeading([this](QPainter& painter, const QRectF& box) { paintGoogleLogo(painter, box); },
                         logo, kSignInLogoGap * s);
    const double appleSize = kAppleIcon * s;
    m_apple->setLeading(
        [appleSize](QPainter& painter, const QRectF& box) {
            paintMaterialIcon(painter, box, materialIconCodepoint(QStringLiteral("apple")), Qt::black,
                              appleSize);
        },
        logo, kSignInLogoGap * s);

    m_roomCode->setScale(s);
    HomeButtonLook outlined;
    outlined.border = kNavy;
    outlined.borderWidth = 1;
    outlined.content = kNavy;
    outlined.padding = QMarginsF(18 * s, 14 * s, 18 * s, 14 * s);
    outlined.font = appFont(14 * s, 500);
    m_enterRoom->setLook(outlined);
    // Re-placed after the field's scale is set, because homeRoomCodeRow measures
    // m_roomCode->labelRoom().
    placeRoomCodeRow();

    setLabelLook(m_error, appFont(14 * s, 700), kError);
    m_public->setScale(s);
    setLabelLook(m_seatsLabel, appFont(kLabelSize * s, 700), kInk);
    m_seats->setScale(s);

    HomeButtonLook filled;
    filled.fill = kNavy;
    filled.content = kGold;
    filled.padding = QMarginsF(16 * s, 14 * s, 16 * s, 14 * s);
    filled.font = appFont(16 * s, 500);
    m_create->setLook(filled);
    m_create->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // changeSize on spacers already in a layout does not update that layout by itself, so the
    // column is invalidated.
    m_column->invalidate();
}

void HomeControlsPanel::placeRoomCodeRow()
{
    const double s = m_scale;
    // The stacked-or-side-by-side choice depends on the panel width, the scale and the room the
    // field's label needs.
    const HomeRoomCodeRow row = homeRoomCodeRow(width(), s, m_roomCode->labelRoom());
    m_roomCodeStacked = row.stacked;
    m_codeRow->setDirection(row.stacked ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight);
    if (row.stacked) {
        // Stacked: the gap becomes vertical and Enter Room spans the width. The min and max reset
        // undoes a fixed width left by the other branch.
        m_enterGap->changeSize(0, px(kHomeEnterRoomGap * s), QSizePolicy::Minimum, QSizePolicy::Fixed);
        m_enterRoom->setMinimumWidth(0);
        m_enterRoom->setMaximumWidth(QWIDGETSIZE_MAX);
        m_enterRoom->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    } else {
        // Side by side: the gap becomes horizontal and Enter Room takes the width homeRoomCodeRow
        // chose.
        m_enterGap->changeSize(px(kHomeEnterRoomGap * s), 0, QSizePolicy::Fixed, QSizePolicy::Minimum);
        m_enterRoom->setFixedWidth(px(row.buttonWidth));
    }
    m_codeRow->invalidate();
}

double HomeControlsPanel::widestLine() const
{
    // The title row's widgets sit side by side, so their hints are summed; the other rows each
    // count alone.
    const auto hint = [](const QWidget* widget) { return double(widget->sizeHint().width()); };
    double widest = hint(m_title) + hint(m_rankings) + hint(m_settings);
    // Hidden sign-in buttons or a hidden profile card do not widen the result.
    if (!m_google->isHidden())
        widest = std::max({widest, hint(m_google), hint(m_apple)});
    if (!m_profile->isHidden())
        widest = std::max(widest, m_profile->widestLine());
    // Enter Room keeps its text whole at the width it gets under the field.
    widest = std::max({widest, m_roomCode->labelRoom(), hint(m_enterRoom), hint(m_public), hint(m_create)});
    // The seats label and the drop-down keep a gap between them.
    return std::max(widest, hint(m_seatsLabel) + kSeatsGap * m_scale + hint(m_seats));
}

// Re-places the row only when the stacked choice flips, not on every resize, so a side-by-side
// button keeps the width from its last placement.
void HomeControlsPanel::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // Whether the room code's label fits beside Enter Room depends on the width.
    if (homeRoomCodeRow(width(), m_scale, m_roomCode->labelRoom()).stacked != m_roomCodeStacked)
        placeRoomCodeRow();
}

void HomeControlsPanel::retranslate()
{
    const AppLocalizations& l10n = AppLocalizations::of();
    m_title->setText(pickText(l10n, HomeTexts::title));
    m_rankings->setToolTip(pickText(l10n, HomeTexts::rankingsTooltip));
    // The icon-only buttons have no text, so their tooltip also serves as the accessible name.
    m_rankings->setAccessibleName(m_rankings->toolTip());
    m_settings->setToolTip(pickText(l10n, HomeTexts::settingsTooltip));
    m_settings->setAccessibleName(m_settings->toolTip());
    m_roomCode->setLabel(homeRoomCodeLabel(l10n));
    // The new label can need a different amount of room, which can flip between stacked and side
    // by side.
    placeRoomCodeRow();
    m_enterRoom->setText(pickText(l10n, HomeTexts::enterRoom));
    m_public->setText(pickText(l10n, HomeTexts::publicSwitch));
    m_seatsLabel->setText(pickText(l10n, HomeTexts::seatsLabel));
    m_seats->retranslate();
    m_create->setText(pickText(l10n, HomeTexts::create));
    // Sign-in labels, the points chip and Logout depend on the state as well.
    applyState();
}

void HomeControlsPanel::applyState()
{
    const AppLocalizations& l10n = AppLocalizations::of();
    // Signed in means m_props.user is set; the sign-in buttons and the profile card swap on this.
    const bool signedIn = m_props.user != nullptr;
    const SignInButtonsState signIn = signInButtonsState(m_props.checkingSavedLogin, m_props.signingIn);
    m_google->setVisible(!signedIn);
    m_apple->setVisible(!signedIn);
    // Collapsed when signed in, so hidden buttons leave no empty space.
    m_signInGap->changeSize(0, signedIn ? 0 : px(kSignInGap * m_scale), QSizePolicy::Minimum,
                            QSizePolicy::Fixed);
    for (HomeButton* button : {m_google, m_apple}) {
        button->setEnabled(signIn.enabled);
    }
    // signInButtonsState picks one label for both buttons: while checking or signing in, both show
    // the same waiting text instead of their own names.
    switch (signIn.label) {
    case SignInLabel::Checking:
        m_google->setText(pickText(l10n, HomeTexts::checking));
        m_apple->setText(pickText(l10n, HomeTexts::checking));
        break;
    case SignInLabel::SigningIn:
        m_google->setText(pickText(l10n, HomeTexts::signingIn));
        m_apple->setText(pickText(l10n, HomeTexts::signingIn));
        break;
    case SignInLabel::Own:
        m_google->setText(pickText(l10n, HomeTexts::googleButton));
        m_apple->setText(pickText(l10n, HomeTexts::appleButton));
        break;
    }

    m_profile->setVisible(signedIn);
    ProfileCard::Props profile;
    profile.user = m_props.user;
    profile.receivedNotes = m_props.notesCount;
    profile.unreadCount = m_props.unreadCount;
    // Logout is disabled while connecting, like the room controls below.
    profile.logoutEnabled = !m_props.isConnecting;
    profile.scale = m_scale;
    m_profile->setProps(profile);

    // While connecting, Enter Room, the switch, the seats choice and Create are disabled; the
    // room-code field stays editable.
    const bool roomControls = !m_props.isConnecting;
    m_enterRoom->setEnabled(roomControls);
    m_public->setEnabled(roomControls);
    m_seats->setEnabled(roomControls);
    m_create->setEnabled(roomControls);
    // Re-applies the page's values. setChecked emits no clicked signal and selectSeats blocks
    // signals, so neither handler runs again.
    m_public->setChecked(m_props.makePublic);
    m_seats->selectSeats(m_props.maxPlayers);

    const bool hasError = !m_props.errorMessage.isEmpty();
    m_error->setText(m_props.errorMessage);
    // The error line and its gap show only for a non-empty message.
    m_error->setVisible(hasError);
    m_errorGap->changeSize(0, hasError ? px(kSmallGap * m_scale) : 0, QSizePolicy::Minimum,
                           QSizePolicy::Fixed);
    // The spacers resized above need the column to lay out again.
    m_column->invalidate();
}
