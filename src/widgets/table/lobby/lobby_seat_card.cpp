/*
 * Builds a seat card and the points chip it uses. The constructor assembles the children once into
 * a row: the avatar; a text column with the name and mic mark over the role and chip; the roll
 * text with a dice glyph; and the friend button. The kick button belongs to no layout and is
 * placed by hand over the card's corner. setProps restyles every child at the given scale and
 * wires the callbacks. Both setProps and resizeEvent re-place the kick and decide whether the chip
 * stands beside or under the role.
 */
#include "widgets/table/lobby/lobby_seat_card.h"

#include "l10n/app_localizations.h"
#include "widgets/kit/elided_label.h"
#include "widgets/kit/fonts.h"
#include "widgets/kit/icons.h"
#include "widgets/kit/painters.h"
#include "widgets/kit/palette.h"
#include "widgets/table/lobby/lobby_controls.h"
#include "widgets/table/lobby/lobby_icons.h"
#include "widgets/table/lobby/lobby_texts.h"
#include "widgets/voice/voice_mic_indicator.h"

#include <QBoxLayout>
#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

namespace {

// The kick icon stands this far (× scale) outside the card's top right corner.
constexpr double kKickOverhang = 8;
// Both the kick button's side and its icon size, multiplied by the scale.
constexpr double kKickSize = 26;
// Read from the palette once, when the file's statics initialise.
const QColor kInk = argb(Palette::ink);
const QColor kMutedInk = argb(Palette::lobbyRoleText);

// One icon glyph as a fixed-size view.
class IconGlyph : public QWidget {
public:
    IconGlyph(char16_t icon, QColor color, QWidget* parent) : QWidget(parent), m_icon(icon), m_color(color)
    {
        // Clicks on the glyph go to the widget beneath it.
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    void setPixelSize(double size)
    {
        m_size = size;
        // The size is rounded up to whole pixels: at scale 1.3 a 16 px dice needs 20.8, so the
        // glyph is 21 px square.
        setFixedSize(int(std::ceil(size)), int(std::ceil(size)));
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        // The icon is drawn at m_size, not at the rounded widget size.
        paintMaterialIcon(p, QRectF(rect()), m_icon, m_color, m_size);
    }

private:
    char16_t m_icon;
    QColor m_color;
    double m_size = 16;
};

QString roleLabel(lobby_rules::SeatRole role)
{
    switch (role) {
    case lobby_rules::SeatRole::Bot:
        return tr4(lobby_texts::kRoleBot);
    case lobby_rules::SeatRole::Host:
        return tr4(lobby_texts::kRoleHost);
    case lobby_rules::SeatRole::Participant:
        break;
    }
    return tr4(lobby_texts::kRoleParticipant);
}

} // namespace

LobbyChip::LobbyChip(QWidget* parent) : QWidget(parent)
{
    // The chip only shows text, so clicks pass through to the card.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void LobbyChip::setText(const QString& text, double scale)
{
    m_text = text;
    m_scale = scale;
    // A narrow side column cuts the chip's text before it pushes the roll out of the card.
    setFixedHeight(sizeHint().height());
    // The chip may shrink from its natural width down to 16 × scale; paintEvent elides whatever no
    // longer fits.
    setMaximumWidth(sizeHint().width());
    setMinimumWidth(int(std::ceil(16 * scale)));
    updateGeometry();
    update();
}

QSize LobbyChip::sizeHint() const
{
    const QFontMetricsF fm(appFont(10 * m_scale, 700));
    // Six times the scale of padding on each side of the text, and two above and below the font's
    // height.
    return QSize(int(std::ceil(fm.horizontalAdvance(m_text) + 12 * m_scale)),
                 int(std::ceil(fm.height() + 4 * m_scale)));
}

void LobbyChip::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(argb(Palette::lobbySand));
    const QRectF box(rect());
    // A corner radius of half the height makes the ends fully round.
    p.drawRoundedRect(box, box.height() / 2, box.height() / 2);
    p.setFont(appFont(10 * m_scale, 700));
    p.setPen(argb(Palette::midBrown));
    const QFontMetricsF fm(p.font());
    // The text may use all but 4 × scale on each side before it is cut with an ellipsis.
    p.drawText(box, Qt::AlignCenter, fm.elidedText(m_text, Qt::ElideRight, box.width() - 8 * m_scale));
}

LobbySeatCard::LobbySeatCard(QWidget* parent) : QWidget(parent)
{
    m_avatar = new LobbyPlayerAvatar({}, this);
    m_name = new ElidedLabel(this);
    m_name->setMaxLines(1);
    m_name->setColor(kInk);
    // A neutral mark until setProps hands the real one.
    m_mic = new VoiceMicIndicator(voice_views::opponentMark(false, false), this);
    m_role = new ElidedLabel(this);
    m_role->setMaxLines(1);
    m_role->setColor(kMutedInk);
    m_points = new LobbyChip(this);
    m_trailing = new ElidedLabel(this);
    m_trailing->setMaxLines(1);
    // The roll or waiting text stays on a single unwrapped line.
    m_trailing->setWordWrap(false);
    m_dice = new IconGlyph(lobby_icons::kDice, kInk, this);
    // Placeholder scale and relation; apply() in setProps sets the real ones.
    m_friend = new LobbyFriendButton(1.0, FriendRelation::None, {}, this);
    LobbyButtonStyle kickStyle;
    kickStyle.text = argb(Palette::lobbyKickText);
    // Disabled colours match the enabled ones, so the icon looks the same either way.
    kickStyle.disabledText = kickStyle.text;
    kickStyle.fill = Qt::white;
    kickStyle.disabledFill = Qt::white;
    kickStyle.padding = 0;
    kickStyle.round = true;
    // Parented to the card but kept out of every layout; placeKick sets its geometry.
    m_kick = new LobbyButton(lobby_icons::kCancel, QString(), kickStyle, this);

    // Kept so placePointsChip can measure the width the text column actually gets.
    auto* texts = m_texts = new QVBoxLayout;
    texts->setContentsMargins(0, 0, 0, 0);
    texts->setSpacing(2);
    auto* nameRow = new QHBoxLayout;
    nameRow->setContentsMargins(0, 0, 0, 0);
    nameRow->setSpacing(4);
    nameRow->addWidget(m_name, 0);
    nameRow->addWidget(m_mic, 0, Qt::AlignVCenter);
    nameRow->addStretch(1);
    // Kept so placePointsChip can flip its direction.
    auto* roleRow = m_roleRow = new QHBoxLayout;
    roleRow->setContentsMargins(0, 0, 0, 0);
    roleRow->setSpacing(8);
    roleRow->addWidget(m_role, 0);
    roleRow->addWidget(m_points, 0, Qt::AlignLeft | Qt::AlignVCenter);
    roleRow->addStretch(1);
    texts->addLayout(nameRow);
    texts->addLayout(roleRow);

    m_row = new QHBoxLayout(this);
    m_row->setSpacing(10);
    m_row->addWidget(m_avatar, 0, Qt::AlignVCenter);
    // The stretch of 1 gives the text column all spare width; the roll and friend button keep
    // their natural sizes.
    m_row->addLayout(texts, 1);
    auto* rollRow = new QHBoxLayout;
    rollRow->setContentsMargins(0, 0, 0, 0);
    rollRow->setSpacing(2);
    rollRow->addWidget(m_trailing, 0, Qt::AlignVCenter);
    rollRow->addWidget(m_dice, 0, Qt::AlignVCenter);
    m_row->addLayout(rollRow, 0);
    m_row->addWidget(m_friend, 0, Qt::AlignVCenter);
}

void LobbySeatCard::setProps(Props props)
{
    m_props = std::move(props);
    const double s = m_props.scale;
    const lobby_rules::SeatCard& c = m_props.card;
    const PlayerPtr& player = m_props.player;

    const double overhang = kKickOverhang * s;
    // Top and right margins include the overhang, so the contents stay inside cardRect. At scale 1
    // the margins are 10, 16, 20 and 8.
    m_row->setContentsMargins(int(10 * s), int(8 * s + overhang), int(12 * s + overhang), int(8 * s));

    m_avatar->setProps({.player = player,
                        .isFirstPlayer = c.firstPlayer,
                        .scale = s,
                        .onTap = c.noteAction ? m_props.onNote : std::function<void()>()});

    m_name->setTextFont(appFont(14 * s, 700));
    m_name->setText(player ? player->name : QString());
    m_mic->setMark(m_props.mic);
    m_mic->setVisible(m_props.mic.shown);

    m_role->setTextFont(appFont(12 * s, 400));
    m_role->setText(roleLabel(c.role));
    // The role is a short word: the points chip gives way first.
    m_role->setMinimumWidth(m_role->sizeHint().width());
    // The unit is appended right after the number, so any space must come from the unit text
    // itself.
    if (c.points) {
        m_points->setText(QString::number(*c.points) + tr4(lobby_texts::kPointsUnit), s);
        m_points->show();
    } else {
        // The text is cleared even though the chip hides, so no stale number sizes it.
        m_points->setText(QString(), s);
        m_points->hide();
    }

    if (c.roll) {
        m_trailing->setTextFont(appFont(18 * s, 900));
        m_trailing->setColor(kInk);
        m_trailing->setText(QString::number(*c.roll));
        // m_dice is assigned only in the constructor, as an IconGlyph, so the cast holds.
        static_cast<IconGlyph*>(m_dice)->setPixelSize(16 * s);
        m_dice->show();
    } else {
        m_trailing->setTextFont(appFont(14 * s, 400));
        m_trailing->setColor(argb(Palette::grey));
        m_trailing->setText(tr4(lobby_texts::kWaiting));
        m_dice->hide();
    }
    // The trailing text is pinned to its natural width, so the name and role take the squeeze and
    // the roll is never elided.
    m_trailing->setFixedWidth(m_trailing->sizeHint().width());
    // This replaces the constructor's fixed spacing of 10 with a scaled one.
    m_row->setSpacing(int(6 * s));

    if (c.friendButton) {
        m_friend->apply(s, *c.friendButton, m_props.onFriend);
        m_friend->show();
    } else {
        m_friend->hide();
    }

    // Starts from the current style so the colours set in the constructor survive; only the sizes
    // follow the scale.
    LobbyButtonStyle kickStyle = m_kick->buttonStyle();
    kickStyle.iconSize = kKickSize * s;
    kickStyle.minHeight = kKickSize * s;
    m_kick->setStyle(kickStyle);
    m_kick->setToolTip(tr4(lobby_texts::kKickTooltip));
    m_kick->setAction(c.kick ? m_props.onKick : std::function<void()>());
    m_kick->setVisible(c.kick);
    // The kick placement reads cardRect at the new scale. The chip check reads the last layout
    // pass; resizeEvent repeats both once the layout settles.
    placeKick();
    placePointsChip();
    updateGeometry();
    update();
}

QString LobbySeatCard::nameText() const
{
    return m_name->text();
}

QString LobbySeatCard::roleText() const
{
    return m_role->text();
}

QString LobbySeatCard::pointsText() const
{
    return m_props.card.points ? m_points->text() : QString();
}

QString LobbySeatCard::trailingText() const
{
    return m_trailing->text();
}

QRectF LobbySeatCard::cardRect() const
{
    const double overhang = kKickOverhang * m_props.scale;
    // At scale 1 a 300×80 view paints its card at (0, 8) with size 292×72.
    return QRectF(0, overhang, width() - overhang, height() - overhang);
}

void LobbySeatCard::placeKick()
{
    const double side = kKickSize * m_props.scale;
    const QRectF card = cardRect();
    const double overhang = kKickOverhang * m_props.scale;
    // The card's right edge plus the overhang is the view's own right edge, and its top minus the
    // overhang is 0. On a 300 px view the 26 px icon therefore sits at x 274, y 0.
    m_kick->setGeometry(
        QRectF(card.right() + overhang - side, card.top() - overhang, side, side).toAlignedRect());
    // Keeps the icon above children laid out after it.
    m_kick->raise();
}

void LobbySeatCard::resizeEvent(QResizeEvent*)
{
    placeKick();
    placePointsChip();
}

void LobbySeatCard::placePointsChip()
{
    // In a narrow column the chip goes under the role rather than lose its number.
    const int room = m_texts->geometry().width();
    // For example, a role of 60, spacing 8 and a chip of 70 need 138; a text column of 120 sends
    // the chip below.
    const int needed = m_role->sizeHint().width() + m_roleRow->spacing() + m_points->maximumWidth();
    // A zero width, before the first layout, and a hidden chip both keep the line side by side.
    const bool below = m_points->isVisibleTo(this) && room > 0 && room < needed;
    const auto direction = below ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight;
    // The layout is touched only when the direction actually flips. The spacing follows: 2 when
    // stacked, 8 side by side.
    if (m_roleRow->direction() != direction) {
        m_roleRow->setDirection(direction);
        m_roleRow->setSpacing(below ? 2 : 8);
    }
}

bool LobbySeatCard::pointsBelowRole() const
{
    return m_roleRow->direction() == QBoxLayout::TopToBottom;
}

void LobbySeatCard::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    PanelStyle style;
    style.fill = withOpacity(Qt::white, 0.55);
    style.border = argb(Palette::lobbySeatBorder);
    style.borderWidth = 1;
    style.radius = 14 * m_props.scale;
    // The translucent card is painted inside cardRect, leaving the corner strip for the kick icon.
    paintPanel(p, cardRect(), style);
}
