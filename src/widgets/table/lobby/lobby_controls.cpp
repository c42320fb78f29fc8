/*
 * Builds the seat avatar and two preset LobbyButton subclasses for the lobby. LobbyPlayerAvatar
 * fixes its size from Props::scale. A human player's remote photo is shown through an AvatarView
 * child, and otherwise a tan disc with a fallback icon is painted. The ready badge, first-player
 * marker and note mark are painted next. A left release inside runs onTap. friendButtonLook maps a
 * FriendRelation to icon, colour, pressability and tooltip, which LobbyFriendButton::apply turns
 * into a round, padding-free style. StartGameButton::apply rebuilds its dark style from the scale
 * and drops the action unless enabled.
 */
#include "widgets/table/lobby/lobby_controls.h"

#include "l10n/app_localizations.h"
#include "services/assets/asset_service.h"
#include "widgets/kit/avatar_view.h"
#include "widgets/kit/icons.h"
#include "widgets/kit/painters.h"
#include "widgets/kit/palette.h"
#include "widgets/kit/secure_asset_image.h"
#include "widgets/table/lobby/lobby_icons.h"
#include "widgets/table/lobby/lobby_texts.h"

#include <QMouseEvent>
#include <QPainter>

#include <cmath>

namespace {

// Box sizes are unscaled. The widget adds kOverhang to each dimension and paints the box shifted
// down and right by it.
constexpr double kBoxWidth = 42;
constexpr double kBoxHeight = 38;
// The marker reaches 2 left of and 3 above the box; the view keeps room for it.
constexpr double kOverhang = 3;
const QString kFirstPlayerMarker = QStringLiteral("assets/scans/portals/first_player_marker.webp");

// Only a web address is fetched: a photo address from the server never names a local file.
bool showsPhoto(const PlayerState& p)
{
    return !p.isBot && AssetService::isRemoteAsset(p.photoUrl);
}

} // namespace

LobbyPlayerAvatar::LobbyPlayerAvatar(Props props, QWidget* parent) : QWidget(parent)
{
    // Going through setProps gives construction the same sizing and photo handling as later
    // updates.
    setProps(std::move(props));
}

void LobbyPlayerAvatar::setProps(Props props)
{
    m_props = std::move(props);
    const double s = m_props.scale;
    // Example at scale 1.5: ceil(45 × 1.5) = 68 wide and ceil(41 × 1.5) = 62 high.
    setFixedSize(int(std::ceil((kBoxWidth + kOverhang) * s)), int(std::ceil((kBoxHeight + kOverhang) * s)));
    setCursor(m_props.onTap ? Qt::PointingHandCursor : Qt::ArrowCursor);
    // At most one AvatarView is created. It is reused across calls and hidden, never deleted, when
    // no photo applies.
    auto* photo = findChild<AvatarView*>(QString(), Qt::FindDirectChildrenOnly);
    if (m_props.player && showsPhoto(*m_props.player)) {
        AvatarView::Props ap;
        ap.name = m_props.player->name;
        ap.photoUrl = *m_props.player->photoUrl;
        ap.radius = 16 * s;
        ap.discColor = argb(Palette::tan);
        if (!photo) {
            photo = new AvatarView(ap, this);
            // The photo lets mouse events through, so presses reach this widget's own tap
            // handlers.
            photo->setAttribute(Qt::WA_TransparentForMouseEvents);
        } else {
            photo->setProps(ap);
        }
        // This matches the painted disc at (2, 3) in box coordinates plus the overhang shift,
        // giving (5, 6) and 32 square before scaling.
        photo->setGeometry(QRectF((kOverhang + 2) * s, (kOverhang + 3) * s, 32 * s, 32 * s).toAlignedRect());
        photo->show();
        photo->lower();
    } else if (photo) {
        photo->hide();
    }
    update();
}

char16_t LobbyPlayerAvatar::fallbackIcon() const
{
    // Zero means no disc is painted: either the seat is empty or the photo child draws the face.
    if (!m_props.player || showsPhoto(*m_props.player))
        return 0;
    return m_props.player->isBot ? lobby_icons::kRobot : lobby_icons::kPerson;
}

QSize LobbyPlayerAvatar::sizeHint() const
{
    // The hint is the fixed size that setProps set.
    return size();
}

void LobbyPlayerAvatar::paintEvent(QPaintEvent*)
{
    // An empty seat paints nothing, not even the badge.
    if (!m_props.player)
        return;
    const double s = m_props.scale;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // After this shift the box starts at 0, and the marker at (-2, -3) reaches into the overhang.
    p.translate(kOverhang * s, kOverhang * s);
    const QRectF disc(2 * s, 3 * s, 32 * s, 32 * s);
    if (const char16_t icon = fallbackIcon()) {
        p.setPen(Qt::NoPen);
        p.setBrush(argb(Palette::tan));
        p.drawEllipse(disc);
        paintMaterialIcon(p, disc, icon, argb(Palette::ink), 18 * s);
    }
    // Ready badge: a white circle with 1.5 of inner space at the lower right.
    const double badge = 13 * s + 3 * s;
    // At scale 1 the badge spans 26–42 horizontally and 22–38 vertically, flush with the box's
    // lower-right corner.
    const QRectF badgeBox(kBoxWidth * s - badge, kBoxHeight * s - badge, badge, badge);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawEllipse(badgeBox);
    const bool ready = m_props.player->isReady;
    paintMaterialIcon(p, badgeBox, ready ? lobby_icons::kReady : lobby_icons::kNotReady,
                      ready ? argb(Palette::liveGreen) : argb(Palette::lobbyNotReady), 13 * s);
    if (m_props.isFirstPlayer)
        paintSecureAssetImage(p, QRectF(-2 * s, -3 * s, 16 * s, 16 * s), kFirstPlayerMarker,
                              ImageFit::Contain);
    if (m_props.onTap) {
        // The note mark sits in the box's top-right corner, only while onTap is set.
        const QRectF mark(kBoxWidth * s - 12 * s, 0, 12 * s, 12 * s);
        paintMaterialIcon(p, mark, lobby_icons::kEditNote, argb(Palette::green), 12 * s);
    }
}

void LobbyPlayerAvatar::mousePressEvent(QMouseEvent* event)
{
    // Accepting the press is what makes Qt send the matching release here; otherwise both go to
    // the parent.
    if (m_props.onTap && event->button() == Qt::LeftButton)
        event->accept();
    else
        event->ignore();
}

void LobbyPlayerAvatar::mouseReleaseEvent(QMouseEvent* event)
{
    if (!m_props.onTap) {
        event->ignore();
        return;
    }
    event->accept();
    if (rect().contains(event->position().toPoint())) {
        // The callback is copied first, so it stays alive if it replaces this avatar's props while
        // running.
        const std::function<void()> tap = m_props.onTap;
        tap();
    }
}

FriendButtonLook friendButtonLook(FriendRelation relation)
{
    const AppLocalizations& l10n = AppLocalizations::of();
    // Friend is the only relation that cannot be pressed. None, and any value not listed, fall
    // through to the add-person look.
    switch (relation) {
    case FriendRelation::Friend:
        return {lobby_icons::kPeople, withOpacity(argb(Palette::green), 0.7), false,
                pickText(l10n, lobby_texts::kFriendFriend)};
    case FriendRelation::Outgoing:
        return {lobby_icons::kHourglassTop, argb(Palette::brown), true,
                pickText(l10n, lobby_texts::kFriendOutgoing)};
    case FriendRelation::Incoming:
        return {lobby_icons::kAddPersonFilled, argb(Palette::green), true,
                pickText(l10n, lobby_texts::kFriendIncoming)};
    case FriendRelation::None:
        break;
    }
    return {lobby_icons::kAddPerson, argb(Palette::midBrown), true, pickText(l10n, lobby_texts::kFriendNone)};
}

LobbyFriendButton::LobbyFriendButton(double scale, FriendRelation relation, std::function<void()> onPressed,
                                     QWidget* parent)
    : LobbyButton(0, QString(), {}, parent)
{
    apply(scale, relation, std::move(onPressed));
}

void LobbyFriendButton::apply(double scale, FriendRelation relation, std::function<void()> onPressed)
{
    m_relation = relation;
    const FriendButtonLook look = friendButtonLook(relation);
    LobbyButtonStyle style;
    style.text = look.color;
    style.disabledText = look.color; // the friend state keeps its own greyed colour
    // Icon and minimum height are equal and iconRoom is zero, so the round button is a 24 × scale
    // square filled by the icon.
    style.iconSize = 24 * scale;
    style.minHeight = 24 * scale;
    // The icon is the whole button: no room around it.
    style.padding = 0;
    style.iconRoom = 0;
    style.round = true;
    setStyle(style);
    setIcon(look.icon);
    setToolTip(look.tooltip);
    // A non-pressable relation gets an empty action, so the button ignores the pointer and draws
    // in its disabled text colour, which equals look.color.
    setAction(look.pressable ? std::move(onPressed) : std::function<void()>());
}

// The play icon is set here; label, style and action stay empty until apply.
StartGameButton::StartGameButton(QWidget* parent) : LobbyButton(lobby_icons::kPlay, QString(), {}, parent) {}

void StartGameButton::apply(bool enabled, const QString& label, std::function<void()> onPressed, double scale)
{
    LobbyButtonStyle style;
    style.fill = argb(Palette::ink);
    style.text = argb(Palette::gold);
    style.disabledFill = withOpacity(argb(Palette::ink), 0.35);
    style.disabledText = withOpacity(argb(Palette::gold), 0.4);
    style.radius = 12;
    style.iconSize = 24 * scale;
    style.fontSize = 16 * scale;
    style.weight = 700;
    // Height is max(52 × scale, 24 × scale + 8), since iconRoom keeps its default of 8.
    style.minHeight = 52 * scale;
    setStyle(style);
    setLabel(label);
    // The callback is dropped when not enabled, which both greys the button and blocks presses.
    setAction(enabled ? std::move(onPressed) : std::function<void()>());
}
