/*
 * Builds the participants bar above the chat: one pill-shaped chip per seat and per spectator,
 * grouped under headers into sideways rows. setRoom turns a room state into chip props for players
 * and spectators and compares them with the chips already shown. It tears down and rebuilds the
 * layout only when some chip differs. Each chip lays out an avatar, the name cut to the space
 * left, an optional tag pill and, when offline, a wireless-off glyph. sizeHint and paintEvent both
 * go through the cached nameFit, so a name is shaped once per font and elided once per font and
 * width.
 */
#include "widgets/social/chat_participants.h"

#include "l10n/app_localizations.h"
#include "widgets/kit/avatar_view.h"
#include "widgets/kit/choice_chip.h"
#include "widgets/kit/elided_label.h"
#include "widgets/kit/fonts.h"
#include "widgets/kit/icons.h"
#include "widgets/kit/palette.h"
#include "widgets/kit/shaped_line.h"
#include "widgets/kit/sideways_row.h"
#include "widgets/kit/text_advance.h"
#include "widgets/social/social_formats.h"
#include "widgets/social/social_icons.h"

#include <QFontMetricsF>
#include <QGraphicsOpacityEffect>

#include <QHBoxLayout>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>
#include <cmath>

namespace {
// Chip height, also used for the sideways rows (plus 4); the 12 px radius gives a 24 px avatar,
// placed (32 - 24) / 2 = 4 px from the top.
constexpr int kChipHeight = 32;
constexpr double kAvatarRadius = 12;
const QColor kDark = QColor::fromRgba(Palette::ink);
} // namespace

// The order of the checks picks the single tag: a bot that is also host shows the bot label, and a
// host shows its label only when neither bot nor spectator.
QString participantTag(const ChatParticipantChip::Props& p)
{
    if (p.isBot)
        return p.botLabel;
    if (p.isSpectator)
        return p.watchLabel;
    if (p.isHost)
        return p.hostLabel;
    return {};
}

// The avatar sits at (4, 4) with size 24 x 24; an offline chip dims the whole widget through an
// opacity effect at 0.55, the same value shownOpacity() reports.
ChatParticipantChip::ChatParticipantChip(Props props, QWidget* parent)
    : QWidget(parent), m_props(std::move(props))
{
    AvatarView::Props avatar;
    avatar.name = m_props.name;
    avatar.photoUrl = m_props.photoUrl.value_or(QString());
    avatar.radius = kAvatarRadius;
    avatar.initialRule = AvatarView::InitialRule::FirstCharacter;
    m_avatar = new AvatarView(avatar, this);
    m_avatar->setGeometry(4, (kChipHeight - int(2 * kAvatarRadius)) / 2, int(2 * kAvatarRadius),
                          int(2 * kAvatarRadius));
    if (!m_props.online) {
        auto* effect = new QGraphicsOpacityEffect(this);
        effect->setOpacity(0.55);
        setGraphicsEffect(effect);
    }
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QString ChatParticipantChip::tag() const
{
    return participantTag(m_props);
}

// Two-level cache: the full width is measured again only when the font changes or was never
// measured (width < 0), which also resets room to -1. The shown text is elided again only when a
// room of at least 0 is given and differs from the last one. A call with the default room of -1,
// as from sizeHint, leaves the shown text as it was.
const ChatParticipantChip::NameFit& ChatParticipantChip::nameFit(const QFont& font, double room) const
{
    if (m_fit.font != font || m_fit.width < 0) {
        m_fit = NameFit{};
        m_fit.font = font;
        m_fit.width = cachedAdvance(font, m_props.name);
    }
    if (room >= 0 && room != m_fit.room) {
        m_fit.room = room;
        // A name that fits is not shaped again to be cut; a cut one is shaped as the paint
        // will draw it.
        if (m_fit.width <= room) {
            m_fit.shown = m_props.name;
            m_fit.shownWidth = m_fit.width;
        } else {
            // The cut width is taken from the shaped line rather than the metrics, so shownWidth
            // matches what drawShapedText paints and the tag pill lands just after it.
            m_fit.shown = QFontMetricsF(font).elidedText(m_props.name, Qt::ElideRight, room);
            m_fit.shownWidth = sharedShapedLine(m_fit.shown, font).width();
        }
    }
    return m_fit;
}

// Width trace: 4 margin + 24 avatar + 6 gap = 34, then the name capped at 120, then 10 right
// padding. A tag adds its advance + 12 padding + 4 gap, and offline adds 18 for the glyph. For
// example, a name of 80 with a tag of advance 20, online: 34 + 80 + 10 + 36 = 160.
QSize ChatParticipantChip::sizeHint() const
{
    const QFontMetricsF tagMetrics(appFont(10, 700));
    double width = 4 + 2 * kAvatarRadius + 6 + qMin(120.0, nameFit(appFont(12, 600)).width) + 10;
    if (!tag().isEmpty())
        width += tagMetrics.horizontalAdvance(tag()) + 12 + 4;
    if (!m_props.online)
        width += 18;
    return QSize(int(std::ceil(width)), kChipHeight);
}

void ChatParticipantChip::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor border = m_props.isMe ? QColor::fromRgba(Palette::green) : QColor::fromRgba(Palette::tan);
    const QColor fill = m_props.isMe ? QColor::fromRgba(Palette::chatMeChip) : QColor(Qt::white);
    paintChipPill(painter, QRectF(rect()), fill, border, m_props.isMe ? 1.6 : 1.0);
    // The name starts after the avatar, and right reserves from the end the same widths sizeHint
    // added: 10 padding, 18 when offline, tag advance + 16. The name then gets what is left, never
    // less than 10.
    double x = 4 + 2 * kAvatarRadius + 6;
    const QFont nameFont = appFont(12, 600);
    const QString shownTag = tag();
    const QFontMetricsF tagMetrics(appFont(10, 700));
    double right = width() - 10;
    if (!m_props.online)
        right -= 18;
    if (!shownTag.isEmpty())
        right -= tagMetrics.horizontalAdvance(shownTag) + 16;
    // A name longer than 120 gets at most the room sizeHint allowed for it, so it is elided here
    // even though the chip asked for its full hint.
    const NameFit& fit = nameFit(nameFont, qMax(10.0, right - x));
    const QString name = fit.shown;
    painter.setFont(nameFont);
    painter.setPen(kDark);
    // Marks stacked on a letter stay inside the pill.
    painter.save();
    // The clip keeps 2 px clear at top and bottom, and both rects reach 1 px past right so the
    // last glyph is not shaved.
    painter.setClipRect(QRectF(x, 2, right - x + 1, height() - 4));
    drawShapedText(painter, QRectF(x, 0, right - x + 1, height()), Qt::AlignVCenter | Qt::AlignLeft, name);
    painter.restore();
    // The tag follows the drawn, possibly cut, name with a 4 px gap instead of being pinned to the
    // right edge; its pill is 16 px tall and centred vertically.
    x += fit.shownWidth + 4;
    if (!shownTag.isEmpty()) {
        const QRectF pill(x, height() / 2.0 - 8, tagMetrics.horizontalAdvance(shownTag) + 12, 16);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor::fromRgba(Palette::sand));
        painter.drawRoundedRect(pill, 8, 8);
        painter.setPen(QColor::fromRgba(Palette::brown));
        painter.setFont(appFont(10, 700));
        painter.drawText(pill, Qt::AlignCenter, shownTag);
        x = pill.right() + 4;
    }
    // The offline glyph fills the 16 px box from width - 26 to width - 10, inside the 18 px that
    // were reserved for it.
    if (!m_props.online)
        paintMaterialIcon(painter, QRectF(width() - 26, 0, 16, height()), SocialIcon::wifiOff,
                          QColor::fromRgba(Palette::mutedText), 15);
}

ChatParticipantsBar::ChatParticipantsBar(QWidget* parent) : QWidget(parent)
{
    // Chips, headers and rows are stacked in this column; setRoom empties and refills it.
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(10, 8, 10, 6);
    m_layout->setSpacing(4);
}

namespace {

// Wraps a section's chips in a sideways row 36 px tall with 6 px spacing; the object name tells
// the players' row from the spectators'.
QWidget* sidewaysRow(const QList<ChatParticipantChip*>& chips, const QString& name)
{
    const QList<QWidget*> items(chips.begin(), chips.end());
    auto* row = new SidewaysRow(items, {.height = kChipHeight + 4,
                                        .margins = QMargins(0, 0, 0, 0),
                                        .spacing = 6,
                                        .background = QColor::fromRgba(Palette::chatDrawer),
                                        .hint = QColor::fromRgba(Palette::chatMuted)});
    row->setObjectName(name);
    return row;
}

// A bold 11 px header in the muted chat colour.
ElidedLabel* header(const QString& text)
{
    auto* label = new ElidedLabel(text);
    label->setTextFont(appFont(11, 700));
    label->setColor(QColor::fromRgba(Palette::chatMuted));
    return label;
}

} // namespace

namespace {

// Compares props field by field in list order, so a reordering, a new count or a changed label (as
// after a language switch) counts as different and forces a rebuild.
bool sameChips(const QList<ChatParticipantChip*>& shown, const QList<ChatParticipantChip::Props>& next)
{
    if (shown.size() != next.size())
        return false;
    for (int i = 0; i < shown.size(); ++i) {
        const ChatParticipantChip::Props& a = shown[i]->props();
        const ChatParticipantChip::Props& b = next[i];
        if (a.name != b.name || a.photoUrl != b.photoUrl || a.isMe != b.isMe || a.isHost != b.isHost ||
            a.isBot != b.isBot || a.online != b.online || a.isSpectator != b.isSpectator ||
            a.hostLabel != b.hostLabel || a.botLabel != b.botLabel || a.watchLabel != b.watchLabel)
            return false;
    }
    return true;
}

} // namespace

void ChatParticipantsBar::setRoom(const RoomPtr& room, const std::optional<QString>& myPlayerId)
{
    // The bar is empty with no room or with a room that has neither players nor spectators.
    const bool empty = !room || (room->players.isEmpty() && room->spectators.isEmpty());
    const AppLocalizations& l10n = AppLocalizations::of();
    const QString host = pickText(l10n, QStringLiteral("방장"), QStringLiteral("Host"),
                                  QStringLiteral("ホスト"), QStringLiteral("房主"));
    const QString bot = pickText(l10n, QStringLiteral("컴퓨터"), QStringLiteral("Bot"),
                                 QStringLiteral("ボット"), QStringLiteral("机器人"));
    const QString watch = pickText(l10n, QStringLiteral("구경"), QStringLiteral("Watch"),
                                   QStringLiteral("観戦"), QStringLiteral("观战"));
    QList<ChatParticipantChip::Props> players;
    QList<ChatParticipantChip::Props> spectators;
    if (!empty) {
        // A player is marked as me only when myPlayerId is given and matches. Its online state
        // follows connected, and it is never a spectator.
        for (const PlayerPtr& p : room->players)
            players << ChatParticipantChip::Props{p->name,   p->photoUrl, myPlayerId && p->id == *myPlayerId,
                                                  p->isHost, p->isBot,    p->connected,
                                                  false,     host,        bot,
                                                  watch};
        // Spectators are always shown online, never host or bot, so their tag is always the watch
        // label.
        for (const SpectatorInfoPtr& s : room->spectators)
            spectators << ChatParticipantChip::Props{
                s->name, s->photoUrl, myPlayerId && s->id == *myPlayerId, false, false, true, true, host,
                bot,     watch};
    }
    // The bar follows every room state, and most change nothing it shows: building it again
    // would put its sideways rows back at their start.
    if (m_built && sameChips(m_players, players) && sameChips(m_spectators, spectators))
        return;
    // The first call always builds, even for an empty room, so the bar's visibility is set at
    // least once.
    m_built = true;
    // Takes items off the front until the layout is empty, deleting each held widget (headers and
    // rows) and its layout item. The lists and header pointers are cleared next so the accessors
    // no longer return anything from the old build.
    while (QLayoutItem* item = m_layout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    m_players.clear();
    m_spectators.clear();
    m_playersHeader = nullptr;
    m_spectatorsHeader = nullptr;
    // An empty bar is hidden and has no headers, so both header accessors return an empty string.
    setVisible(!empty);
    if (empty)
        return;
    // The players' header and row are added whenever the bar is not empty, even when only
    // spectators are present; the count comes from the room's players.
    m_playersHeader = header(chatPlayersHeader(l10n, int(room->players.size())));
    m_layout->addWidget(m_playersHeader);
    for (const ChatParticipantChip::Props& props : std::as_const(players))
        m_players << new ChatParticipantChip(props);
    m_layout->addWidget(sidewaysRow(m_players, QStringLiteral("chatPlayersRow")));
    // The spectators' header and row appear only when there is at least one spectator.
    if (!spectators.isEmpty()) {
        m_spectatorsHeader = header(chatSpectatorsHeader(l10n, int(room->spectators.size())));
        m_layout->addWidget(m_spectatorsHeader);
        for (const ChatParticipantChip::Props& props : std::as_const(spectators))
            m_spectators << new ChatParticipantChip(props);
        m_layout->addWidget(sidewaysRow(m_spectators, QStringLiteral("chatSpectatorsRow")));
    }
}

// Empty while the bar is hidden or not built yet.
QString ChatParticipantsBar::playersHeader() const
{
    return m_playersHeader ? m_playersHeader->text() : QString();
}

QString ChatParticipantsBar::spectatorsHeader() const
{
    return m_spectatorsHeader ? m_spectatorsHeader->text() : QString();
}
