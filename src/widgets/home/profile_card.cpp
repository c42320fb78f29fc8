/*
 * Builds the signed-in user's card as one row: avatar, a fixed gap, a text column with the name
 * over a detail row (provider and points chip), then Logout. Every prop or language change goes
 * through refresh, which rescales margins, fonts and the Logout look, passes the props down to the
 * avatar and re-decides the details' layout. placeDetails runs again on each resize and switches
 * the detail row between side by side and stacked, so neither the provider nor the chip is cut.
 * widestLine gives a parent the least width that keeps those parts whole.
 */
#include "widgets/home/profile_card.h"

#include "models/server_text.h"
#include "widgets/home/home_button.h"
#include "widgets/home/home_screen_rules.h"
#include "widgets/home/home_texts.h"
#include "widgets/home/profile_avatar.h"
#include "widgets/kit/elided_label.h"
#include "widgets/kit/fonts.h"
#include "widgets/kit/painters.h"
#include "widgets/kit/palette.h"

#include <QBoxLayout>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QPainter>
#include <QSpacerItem>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {
const QColor kInk = QColor::fromRgba(Palette::ink);
const QColor kTan = QColor::fromRgba(Palette::tan);
const QColor kLogout = QColor::fromRgba(Palette::navy);
constexpr double kPadding = 12;
constexpr double kRadius = 16;
constexpr double kGap = 12;
constexpr double kDetailGap = 8;
constexpr double kNameSize = 14;
constexpr double kProviderSize = 12;
constexpr double kChipText = 10;
constexpr double kChipPadH = 6;
constexpr double kChipPadV = 1;
constexpr double kChipRadius = 8;
// The most of the column a name may claim to stay whole; a longer name is cut, not given
// the whole screen.
constexpr double kNameRoom = 72;
constexpr double kLogoutText = 14;

// Layout values round to the nearest pixel: 12 × 1.25 = 15, and 12 × 1.3 = 15.6 becomes 16.
int px(double value)
{
    return int(std::lround(value));
}
} // namespace

// The tan chip with the points and their unit.
class PointsChip : public QWidget {
public:
    explicit PointsChip(QWidget* parent = nullptr) : QWidget(parent)
    {
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    }
    void set(const QString& text, double scale)
    {
        m_text = text;
        m_scale = scale;
        updateGeometry();
        update();
    }
    const QString& text() const { return m_text; }
    // The hint is the text's advance and line height plus the scaled padding, rounded up; set
    // calls updateGeometry because both text and scale change it.
    QSize sizeHint() const override
    {
        const QFontMetricsF metrics(font());
        return QSize(int(std::ceil(metrics.horizontalAdvance(m_text) + 2 * kChipPadH * m_scale)),
                     int(std::ceil(metrics.height() + 2 * kChipPadV * m_scale)));
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(kTan);
        // The corner radius stays unscaled, unlike the padding and the font.
        painter.drawRoundedRect(QRectF(rect()), kChipRadius, kChipRadius);
        painter.setFont(font());
        painter.setPen(kInk);
        painter.drawText(QRectF(rect()), Qt::AlignCenter, m_text);
    }

private:
    QFont font() const { return appFont(kChipText * m_scale, 700); }
    QString m_text;
    double m_scale = 1.0;
};

// Every child widget and layout is added into the row installed on this widget, so Qt reparents
// them and they go with the card.
ProfileCard::ProfileCard(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("ProfileCard"));
    setAttribute(Qt::WA_NoSystemBackground);
    m_row = new QHBoxLayout(this);
    m_avatar = new ProfileAvatar;
    m_row->addWidget(m_avatar, 0, Qt::AlignVCenter);
    // A spacer rather than row spacing (which is 0) lets this one gap differ from the others;
    // refresh sets its width.
    m_avatarGap = new QSpacerItem(0, 0, QSizePolicy::Fixed, QSizePolicy::Minimum);
    m_row->addItem(m_avatarGap);
    m_textColumn = new QVBoxLayout;
    m_textColumn->setSpacing(0);
    m_name = new ElidedLabel;
    m_name->setObjectName(QStringLiteral("ProfileName"));
    m_name->setMaxLines(1);
    m_name->setColor(kInk);
    m_textColumn->addWidget(m_name);
    // A QBoxLayout, not an QHBoxLayout, so placeDetails can switch its direction.
    m_detailRow = new QBoxLayout(QBoxLayout::LeftToRight);
    m_detailRow->setContentsMargins(0, 0, 0, 0);
    m_provider = new ElidedLabel;
    m_provider->setMaxLines(1);
    m_provider->setColor(withOpacity(kInk, 0.6));
    m_detailRow->addWidget(m_provider, 0, Qt::AlignLeft | Qt::AlignVCenter);
    m_points = new PointsChip;
    m_detailRow->addWidget(m_points, 0, Qt::AlignLeft | Qt::AlignVCenter);
    // The stretch keeps the provider and the chip packed to the left when they stand side by side.
    m_detailRow->addStretch(1);
    m_textColumn->addLayout(m_detailRow);
    m_row->addLayout(m_textColumn, 1);
    m_logout = new HomeButton;
    m_logout->setObjectName(QStringLiteral("LogoutButton"));
    m_logout->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    m_row->addWidget(m_logout, 0, Qt::AlignVCenter);
    connect(m_logout, &QAbstractButton::clicked, this, [this] {
        if (m_onLogout) {
            m_onLogout();
        }
    });
    // A language change redoes every text, including the chip's unit and the Logout label.
    connect(&LocalizationScope::instance(), &LocalizationScope::changed, this, [this] { refresh(); });
    // Run once here so the card shows the default props before the first setProps.
    refresh();
}

void ProfileCard::setOnAvatarTap(std::function<void()> onTap)
{
    m_avatar->setOnTap(std::move(onTap));
}

void ProfileCard::setProps(const Props& props)
{
    m_props = props;
    refresh();
}

QString ProfileCard::pointsText() const
{
    return m_points->text();
}

void ProfileCard::refresh()
{
    const double s = m_props.scale;
    const AppLocalizations& l10n = AppLocalizations::of();
    m_row->setContentsMargins(px(kPadding * s), px(kPadding * s), px(kPadding * s), px(kPadding * s));
    m_row->setSpacing(0);
    // The avatar's widget already carries the badges' overhang on its right.
    m_avatarGap->changeSize(px(kGap * s) - ProfileAvatar::kOverhangRight, 0, QSizePolicy::Fixed,
                            QSizePolicy::Minimum);

    ProfileAvatar::Props avatar;
    avatar.scale = s;
    avatar.receivedNotes = m_props.receivedNotes;
    avatar.unreadCount = m_props.unreadCount;
    if (m_props.user) {
        avatar.playerName = m_props.user->playerName();
        // With no user the avatar keeps an empty name and address, and the chip below shows 0
        // points.
        avatar.photoUrl = m_props.user->photoUrl().value_or(QString());
    }
    m_avatar->setProps(avatar);

    m_name->setTextFont(appFont(kNameSize * s, 700));
    m_name->setText(m_props.user ? serverName(m_props.user->playerName()) : QString());
    m_provider->setTextFont(appFont(kProviderSize * s));
    m_provider->setText(m_props.user ? m_props.user->provider() : QString());
    m_points->set(homePointsChipText(l10n, m_props.user ? m_props.user->points() : 0), s);

    HomeButtonLook look;
    look.content = kLogout;
    look.font = appFont(kLogoutText * s, 500);
    look.padding = QMarginsF(12 * s, 8 * s, 12 * s, 8 * s);
    look.minHeight = 40 * s;
    m_logout->setLook(look);
    m_logout->setText(pickText(l10n, HomeTexts::logout));
    m_logout->setEnabled(m_props.logoutEnabled);
    // Runs after the texts and fonts are set, since it measures their new size hints.
    placeDetails();
    m_row->invalidate();
    updateGeometry();
    update();
}

void ProfileCard::placeDetails()
{
    const double s = m_props.scale;
    // The text column's width: what the row leaves between the avatar and Logout.
    const double column = width() - 2 * px(kPadding * s) - m_avatar->sizeHint().width() -
                          m_avatarGap->sizeHint().width() - m_logout->sizeHint().width();
    const bool stacked = profileDetailsStacked(column, m_provider->sizeHint().width(), px(kDetailGap * s),
                                               m_points->sizeHint().width());
    m_detailsStacked = stacked;
    m_detailRow->setDirection(stacked ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight);
    // Stacked, the chip sits right under the provider with no gap.
    m_detailRow->setSpacing(stacked ? 0 : px(kDetailGap * s));
}

double ProfileCard::widestLine() const
{
    const double s = m_props.scale;
    // The name counts only up to kNameRoom scaled (72 at scale 1); a longer name adds no width and
    // is cut by its label instead.
    const double name = std::min(double(m_name->sizeHint().width()), kNameRoom * s);
    // The widest of name, provider and chip is the column's width with the chip stacked under the
    // provider.
    const double details =
        std::max({name, double(m_provider->sizeHint().width()), double(m_points->sizeHint().width())});
    return 2 * px(kPadding * s) + m_avatar->sizeHint().width() + m_avatarGap->sizeHint().width() + details +
           m_logout->sizeHint().width();
}

void ProfileCard::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The base handler runs first, then the layout is re-decided for the new width.
    placeDetails();
}

void ProfileCard::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    PanelStyle style;
    // Half-transparent white with a 1-pixel tan border; the radius does not follow the scale.
    style.fill = withOpacity(Qt::white, 0.5);
    style.border = kTan;
    style.borderWidth = 1;
    style.radius = kRadius;
    paintPanel(painter, QRectF(rect()), style);
}
