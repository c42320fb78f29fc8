/*
 * Assembles the lobby's side column. It has a header with an elided title, voice controls and
 * rankings and settings buttons, then the room-code line, one seat card per player, share and bot
 * buttons, a message line, and start and leave buttons, with spacer gaps between them. The
 * constructor builds widgets with scale-1 styles and no texts or actions. setProps fills these in,
 * sets visibility, and resizes every gap from its stored base size. Voice widgets and seat cards
 * are created and deleted to follow the props. fitTitle shrinks the title to the width the header
 * leaves, and widestLine reports the widest row the column needs.
 */
#include "widgets/table/lobby/lobby_panel.h"

#include "services/voice/voice_controller.h"
#include "widgets/kit/elided_label.h"
#include "widgets/kit/fonts.h"
#include "widgets/kit/painters.h"
#include "widgets/kit/palette.h"
#include "widgets/table/lobby/lobby_button.h"
#include "widgets/table/lobby/lobby_controls.h"
#include "widgets/table/lobby/lobby_icons.h"
#include "widgets/table/lobby/lobby_rules.h"
#include "widgets/table/lobby/lobby_seat_card.h"
#include "widgets/table/lobby/lobby_texts.h"
#include "widgets/voice/voice_controls.h"

#include <QBoxLayout>
#include <QFontMetricsF>
#include <QSpacerItem>

#include <algorithm>

namespace {

// The title shrinks down to this share of its size before it is cut.
constexpr double kTitleLeastFactor = 0.6;

const QColor kInk = argb(Palette::ink);

// Round tonal icon buttons are max(36 × s, 22 × s + 8) square.
LobbyButtonStyle tonalIconStyle(double s)
{
    LobbyButtonStyle style;
    style.fill = withOpacity(argb(Palette::brown), 0.14);
    style.text = argb(Palette::midBrown);
    style.iconSize = 22 * s;
    style.minHeight = 36 * s;
    style.padding = 0;
    style.round = true;
    return style;
}

LobbyButtonStyle shareStyle(double s)
{
    LobbyButtonStyle style;
    style.fill = argb(Palette::green);
    style.text = Qt::white;
    style.iconSize = 20 * s;
    style.fontSize = 14 * s;
    style.minHeight = 44 * s;
    return style;
}

LobbyButtonStyle botStyle(double s)
{
    LobbyButtonStyle style;
    style.fill = argb(Palette::lobbySand);
    style.text = kInk;
    style.border = argb(Palette::lobbyBotBorder);
    style.borderWidth = 1;
    style.iconSize = 18 * s;
    style.fontSize = 13 * s;
    style.minHeight = 40 * s;
    // Padding stays 8 at every scale, while the sizes grow with s.
    style.padding = 8;
    return style;
}

LobbyButtonStyle leaveStyle(double s)
{
    LobbyButtonStyle style;
    style.fill = Qt::transparent;
    style.text = argb(Palette::brown);
    style.border = argb(Palette::brown);
    style.borderWidth = 1.5;
    style.iconSize = 20 * s;
    style.fontSize = 14 * s;
    style.minHeight = 44 * s;
    return style;
}

} // namespace

LobbyPanel::LobbyPanel(QWidget* parent) : QWidget(parent)
{
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(0);
    // Each spacer is recorded with its base size and whether it scales, in call order. setProps
    // addresses them by that index, 0 to 7, so reordering these calls changes which gap closes
    // with which row.
    auto gap = [this](double size, bool scaled) {
        auto* item = new QSpacerItem(0, int(size), QSizePolicy::Minimum, QSizePolicy::Fixed);
        m_column->addItem(item);
        m_gaps.append(item);
        m_gapSizes.append(size);
        m_gapScaled.append(scaled);
    };

    auto* header = new QHBoxLayout;
    header->setContentsMargins(0, 0, 0, 0);
    header->setSpacing(4);
    m_title = new ElidedLabel(this);
    m_title->setColor(kInk);
    // Stretch 1 gives the title whatever width the header buttons leave.
    header->addWidget(m_title, 1, Qt::AlignVCenter);
    // The host starts empty; syncVoice adds the voice widgets once a controller exists.
    m_voiceHost = new QWidget(this);
    auto* voiceRow = new QHBoxLayout(m_voiceHost);
    voiceRow->setContentsMargins(0, 0, 0, 0);
    voiceRow->setSpacing(4);
    header->addWidget(m_voiceHost, 0, Qt::AlignVCenter);
    m_rankings = new LobbyButton(lobby_icons::kTrophy, QString(), tonalIconStyle(1), this);
    header->addWidget(m_rankings, 0, Qt::AlignVCenter);
    m_settings = new LobbyButton(lobby_icons::kSettings, QString(), tonalIconStyle(1), this);
    header->addWidget(m_settings, 0, Qt::AlignVCenter);
    m_column->addLayout(header);
    gap(4, true);

    auto* roomLine = new QHBoxLayout;
    roomLine->setContentsMargins(0, 0, 0, 0);
    roomLine->setSpacing(5);
    m_lobbyLabel = new ElidedLabel(this);
    m_lobbyLabel->setColor(kInk);
    m_lobbyLabel->setWordWrap(false);
    m_code = new ElidedLabel(this);
    m_code->setColor(kInk);
    m_code->setWordWrap(false);
    // Baseline alignment lines up the 15-point label with the 17-point code.
    roomLine->addWidget(m_lobbyLabel, 0, Qt::AlignBaseline);
    roomLine->addWidget(m_code, 1, Qt::AlignBaseline);
    m_column->addLayout(roomLine);
    gap(12, true);

    m_seatColumn = new QVBoxLayout;
    m_seatColumn->setContentsMargins(0, 0, 0, 0);
    m_seatColumn->setSpacing(8);
    m_column->addLayout(m_seatColumn);
    // Gap 2 stays 22 pixels at every scale.
    gap(22, false);

    m_share = new LobbyButton(lobby_icons::kShare, QString(), shareStyle(1), this);
    m_column->addWidget(m_share);
    gap(10, true);

    m_botRow = new QWidget(this);
    auto* bots = new QHBoxLayout(m_botRow);
    bots->setContentsMargins(0, 0, 0, 0);
    m_botNormal = new LobbyButton(lobby_icons::kFace, QString(), botStyle(1), m_botRow);
    m_botAdvanced = new LobbyButton(lobby_icons::kBrain, QString(), botStyle(1), m_botRow);
    // Equal stretch splits the row evenly between the two bot buttons.
    bots->addWidget(m_botNormal, 1);
    bots->addWidget(m_botAdvanced, 1);
    m_column->addWidget(m_botRow);
    gap(10, true); // after the bot row (only while it is shown)

    m_message = new ElidedLabel(this);
    m_message->setMaxLines(4);
    m_column->addWidget(m_message);
    gap(10, false); // after the message line (only while it is shown)

    m_start = new StartGameButton(this);
    m_column->addWidget(m_start);
    gap(10, true);
    m_leave = new LobbyButton(lobby_icons::kExit, QString(), leaveStyle(1), this);
    m_column->addWidget(m_leave);
    gap(8, true);
}

void LobbyPanel::setProps(const LobbyViewProps& props, const std::optional<QString>& invitation,
                          std::function<void()> onShare)
{
    const double s = props.scale;
    // A missing room falls back to a default RoomState, so the code text and the seat list read
    // from an empty room.
    const RoomState empty;
    const RoomState& room = props.room ? *props.room : empty;

    // The scale is kept for fitTitle and widestLine, which also run outside setProps.
    m_scale = s;
    m_title->setText(tr4(lobby_texts::kTitle));
    syncVoice(props);
    m_rankings->setStyle(tonalIconStyle(s));
    m_rankings->setToolTip(tr4(lobby_texts::kRankingsTooltip));
    m_rankings->setAction(props.onShowRankings);
    m_settings->setStyle(tonalIconStyle(s));
    m_settings->setToolTip(tr4(lobby_texts::kSettingsTooltip));
    m_settings->setAction(props.onShowSettings);
    // Without a callback, settings is hidden, while rankings stays visible but disabled.
    m_settings->setVisible(bool(props.onShowSettings));

    m_lobbyLabel->setTextFont(appFont(15 * s, 700));
    m_lobbyLabel->setText(tr4(lobby_texts::kLobbyLabel));
    m_code->setTextFont(appFont(17 * s, 900));
    m_code->setText(room.roomCode);

    syncSeats(props);

    m_share->setStyle(shareStyle(s));
    m_share->setLabel(tr4(lobby_texts::kShare));
    // Without an invitation the share button is both disabled and hidden.
    m_share->setAction(invitation ? std::move(onShare) : std::function<void()>());
    m_share->setVisible(invitation.has_value());

    const bool bots = lobby_rules::botButtonsShown(props.me, room);
    m_botRow->setVisible(bots);
    m_botRow->layout()->setSpacing(int(8 * s));
    m_botNormal->setStyle(botStyle(s));
    m_botNormal->setLabel(tr4(lobby_texts::kBotNormal));
    m_botAdvanced->setStyle(botStyle(s));
    m_botAdvanced->setLabel(tr4(lobby_texts::kBotAdvanced));
    // The callback is copied into each lambda by value. Each bot button gets an action only while
    // the row is shown and a callback exists.
    const auto addBot = props.onAddBot;
    m_botNormal->setAction(bots && addBot
                               ? std::function<void()>([addBot] { addBot(QStringLiteral("normal")); })
                               : std::function<void()>());
    m_botAdvanced->setAction(bots && addBot
                                 ? std::function<void()>([addBot] { addBot(QStringLiteral("advanced")); })
                                 : std::function<void()>());

    const std::optional<lobby_rules::MessageLine> line =
        lobby_rules::messageLine(props.errorMessage, props.infoMessage);
    // Green is used for an info line and also while there is no line at all.
    m_messageIsError = line && line->isError;
    m_message->setTextFont(appFont(13 * s, 700));
    m_message->setColor(m_messageIsError ? argb(Palette::errorRed) : argb(Palette::successGreen));
    m_message->setText(line ? line->text : QString());
    m_message->setVisible(line.has_value());

    // lobby_rules decides whether start is pressable; apply drops onStartGame when it is not.
    m_start->apply(lobby_rules::startEnabled(props.me, room), tr4(lobby_texts::kStart), props.onStartGame, s);
    m_leave->setStyle(leaveStyle(s));
    m_leave->setLabel(tr4(lobby_texts::kLeave));
    m_leave->setAction(props.onLeaveRoom);

    // Gaps: scaled ones grow with the table; the ones after hidden rows close up.
    for (int i = 0; i < m_gaps.size(); ++i) {
        // Example at scale 1.5: gap 1 (12, scaled) becomes 18, while gap 2 (22, unscaled) stays
        // 22.
        double size = m_gapSizes[i] * (m_gapScaled[i] ? s : 1.0);
        // Indices 3, 4 and 5 follow the share button, the bot row and the message line; zero
        // closes the space a hidden row would leave.
        if (i == 3 && !invitation) // after the share button
            size = 0;
        if (i == 4 && !bots)
            size = 0;
        if (i == 5 && !line)
            size = 0;
        // The size is truncated to whole pixels, e.g. 10 × 1.25 = 12.5 gives 12.
        m_gaps[i]->changeSize(0, int(size), QSizePolicy::Minimum, QSizePolicy::Fixed);
    }
    // fitTitle runs after syncVoice and the settings visibility change, because it subtracts only
    // visible header widgets.
    fitTitle();
    // A spacer's new size takes effect only after its layout is invalidated.
    m_column->invalidate();
}

double LobbyPanel::widestLine() const
{
    const auto hint = [](const QWidget* w) { return double(w->sizeHint().width()); };
    // The title may shrink to its least size before it is cut (fitTitle).
    double header =
        QFontMetricsF(appFont(20 * m_scale * kTitleLeastFactor, 700)).horizontalAdvance(m_title->text()) + 2;
    for (const QWidget* w :
         {static_cast<const QWidget*>(m_voiceHost), static_cast<const QWidget*>(m_rankings),
          static_cast<const QWidget*>(m_settings)}) {
        if (w->isVisibleTo(this))
            header += hint(w) + 4;
    }
    double widest = std::max({header, hint(m_start), hint(m_leave)});
    if (m_share->isVisibleTo(this))
        widest = std::max(widest, hint(m_share));
    // The two bot buttons share the row equally.
    if (m_botRow->isVisibleTo(this))
        widest = std::max(widest, 2 * std::max(hint(m_botNormal), hint(m_botAdvanced)) +
                                      m_botRow->layout()->spacing());
    return widest;
}

void LobbyPanel::resizeEvent(QResizeEvent*)
{
    fitTitle();
}

void LobbyPanel::fitTitle()
{
    // The header's buttons leave a narrow side column little room: the title gets a smaller
    // font (down to 60 %) before it is cut.
    const double size = 20 * m_scale;
    const double natural = QFontMetricsF(appFont(size, 700)).horizontalAdvance(m_title->text()) + 2;
    // The room is the panel width minus each visible header widget and its 4-pixel spacing.
    double room = width();
    for (QWidget* w : {static_cast<QWidget*>(m_voiceHost), static_cast<QWidget*>(m_rankings),
                       static_cast<QWidget*>(m_settings)}) {
        if (w->isVisibleTo(this))
            room -= w->sizeHint().width() + 4;
    }
    // Example: natural 200 and room 150 give 0.75, a 15-point title at scale 1. Room 100 gives
    // 0.5, which is clamped to 0.6, and ElidedLabel cuts the rest. With room 0 or less, e.g.
    // before the first layout, the full size is kept.
    const double factor = room > 0 && natural > room ? std::max(kTitleLeastFactor, room / natural) : 1.0;
    m_title->setTextFont(appFont(size * factor, 700));
}

void LobbyPanel::syncVoice(const LobbyViewProps& props)
{
    // A different controller pointer rebuilds both voice widgets; the same one only updates the
    // spectator flag below.
    if (props.voiceController != m_voiceController) {
        delete m_voice;
        delete m_output;
        m_voice = nullptr;
        m_output = nullptr;
        m_voiceController = props.voiceController;
        if (m_voiceController) {
            // Both widgets are parented to the host, whose layout places them after the title.
            m_voice = new VoiceControls(m_voiceController, props.isSpectator, m_voiceHost);
            m_output = new VoiceOutputToggle(m_voiceController, m_voiceHost);
            m_voiceHost->layout()->addWidget(m_voice);
            m_voiceHost->layout()->addWidget(m_output);
        }
    }
    if (m_voice)
        m_voice->setSpectator(props.isSpectator);
    // The host, and with it its share of the header width, disappears while no controller is set.
    m_voiceHost->setVisible(m_voiceController != nullptr);
}

void LobbyPanel::syncSeats(const LobbyViewProps& props)
{
    const RoomState empty;
    const RoomState& room = props.room ? *props.room : empty;
    lobby_rules::SeatViewer viewer{.me = props.me,
                                   .myUserId = props.myUserId,
                                   .friendRelationFor = props.friendRelationFor,
                                   .hasFriendAction = bool(props.onFriendAction),
                                   .hasComposeNote = bool(props.onComposeNote),
                                   .myPoints = props.myPoints};
    const QList<lobby_rules::SeatCard> cards = lobby_rules::seatCards(room, viewer);
    // Cards are reused by index. Extra ones are deleted from the end, so the first cards keep
    // their widgets across updates.
    while (m_seats.size() < cards.size()) {
        auto* card = new LobbySeatCard(this);
        m_seatColumn->addWidget(card);
        m_seats.append(card);
    }
    while (m_seats.size() > cards.size())
        delete m_seats.takeLast();

    const VoiceController* voice = props.voiceController;
    for (int i = 0; i < cards.size(); ++i) {
        // Card i is paired with room.players[i], so the loop expects no more cards than players.
        const PlayerPtr player = room.players[i];
        const lobby_rules::SeatCard& card = cards[i];
        LobbySeatCard::Props sp;
        sp.player = player;
        sp.card = card;
        sp.scale = props.scale;
        if (voice) {
            sp.mic = voice_views::lobbySeatMark(card.isMe, voice->initialized(), voice->muted(),
                                                voice->requestPending(), voice->isOnline(player->id),
                                                voice->isTalking(player->id));
        } else {
            // Without a voice controller every seat shows opponentMark(false, false).
            sp.mic = voice_views::opponentMark(false, false);
        }
        // Ids are copied so the callbacks below capture plain values rather than loop locals.
        const QString playerId = player->id;
        const std::optional<QString> userId = player->userId;
        // onKick stays empty unless the card allows a kick and a kick callback exists.
        if (card.kick && props.onKickPlayer) {
            const auto kick = props.onKickPlayer;
            sp.onKick = [kick, playerId] { kick(playerId); };
        }
        if (card.friendButton && props.onFriendAction && userId) {
            const auto act = props.onFriendAction;
            const auto relationFor = props.friendRelationFor;
            // The relation is read again at the press: a request may have been answered.
            sp.onFriend = [act, relationFor, id = *userId] {
                act(id, relationFor ? relationFor(id) : FriendRelation::None);
            };
        }
        if (card.noteAction && props.onComposeNote && userId) {
            const auto note = props.onComposeNote;
            // Name and photo are captured as they are at this sync, not read at the press.
            sp.onNote = [note, id = *userId, name = player->name, photo = player->photoUrl] {
                note(id, name, photo);
            };
        }
        // Each card is given fresh props on every sync, including ones just created.
        m_seats[i]->setProps(std::move(sp));
    }
}
