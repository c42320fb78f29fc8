/*
 * Three opponent target dialogs: take a pearl from an opponent's hand, place a character on an
 * opponent's portal, and discard a character from an opponent's portal. Each body keeps its
 * choices in members and, on each relevant change, rebuilds one content widget from them through
 * freshContent. The steal and placement confirm buttons are made once, outside that content, so
 * the peek dialog keeps them. The steal body also reports the chosen opponent through onSelect,
 * runs onClose at most once, and takes new props from its opener through the handle passed to
 * onOpened. The discard body has no confirm: a tap on a portal character closes it at once.
 */
#include "widgets/dialogs/opponent_target_dialogs.h"

#include "l10n/app_localizations.h"
#include "widgets/cards/card_painters.h"
#include "widgets/dialogs/dialog_buttons.h"
#include "widgets/dialogs/dialog_rescale.h"
#include "widgets/dialogs/dialog_scale.h"
#include "widgets/dialogs/dialog_texts.h"
#include "widgets/dialogs/flow_layout.h"
#include "widgets/dialogs/opponent_cards.h"
#include "widgets/dialogs/peek_dialog_route.h"
#include "widgets/dialogs/selectable_character_tile.h"
#include "widgets/kit/elided_label.h"
#include "widgets/kit/fonts.h"
#include "widgets/kit/modal_route_stack.h"
#include "widgets/kit/palette.h"
#include "widgets/kit/peek_dialog.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

const QColor kInk = QColor::fromRgba(Palette::ink);
const QColor kDim = QColor::fromRgba(Palette::softText);

int px(double v)
{
    return int(std::lround(v));
}

ElidedLabel* line(const QString& text, double size, int weight, const QColor& color, QWidget* parent)
{
    auto* label = new ElidedLabel(text, parent);
    label->setTextFont(appFont(size, weight));
    label->setColor(color);
    label->setMaxLines(0);
    return label;
}

// Without a route stack the safe-area margins are zero.
QMargins safeAreaOf(QWidget* context)
{
    ModalRouteStack* stack = ModalRouteStack::of(context);
    return stack != nullptr ? stack->safeAreaInsets() : QMargins();
}

// Replaces a body's content container with a new one (the old one goes after the event
// that caused the rebuild, which may come from one of its own tiles).
QWidget* freshContent(QWidget* owner, QVBoxLayout* column, QWidget* old)
{
    // The new container is parented to the owner and added at the end of the column. The caller
    // stores the returned pointer as its content member. On the first build old is null.
    if (old != nullptr) {
        old->hide();
        column->removeWidget(old);
        old->deleteLater();
    }
    auto* content = new QWidget(owner);
    column->addWidget(content);
    return content;
}

} // namespace

// ---- steal ----

StealOpponentPearlDialog::StealOpponentPearlDialog(
    Props props, std::function<void(const std::optional<QString>&)> onSelect, std::function<void()> onClose,
    const QSize& window, const QMargins& safe, QWidget* parent)
    : QWidget(parent), m_props(std::move(props)), m_onSelect(std::move(onSelect)),
      m_onClose(std::move(onClose)), m_window(window), m_safe(safe)
{
    setObjectName(QStringLiteral("StealOpponentPearlDialog"));
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(0, 0, 0, 0);
    // The button's font scale comes from the fit for this opponent count, safe area and window at
    // construction; it is not rescaled later.
    const FitDialogMetrics metrics = fitOpponentActionDialog(int(m_props.opponents.size()), m_safe, m_window);
    m_confirm = makeFilledDialogButton(dialogText(DialogText::ConfirmOk), 13 * metrics.scale);
    m_confirm->setObjectName(QStringLiteral("StealConfirm"));
    connect(m_confirm, &QPushButton::clicked, this, [this] {
        // Closing needs both an opponent and a pearl, the same pair that enables the button in
        // rebuild.
        if (m_opponent && m_pearl) {
            closeModalRoute(this, PearlStealChoice{.playerId = *m_opponent, .pearlId = *m_pearl});
        }
    });
    rebuild();
    // After the first frame: no opponent yet, then the only one when there is one.
    QTimer::singleShot(0, this, [this] {
        m_started = true;
        if (m_onSelect) {
            const auto onSelect = m_onSelect;
            onSelect(std::nullopt);
        }
        // A single non-null opponent is chosen automatically, which also reports it through
        // onSelect.
        if (m_props.opponents.size() == 1 && m_props.opponents.first()) {
            chooseOpponent(m_props.opponents.first()->id);
        }
    });
}

// Running fireClose from the destructor means onClose still runs when the dialog is destroyed
// without its route's closed signal having fired.
StealOpponentPearlDialog::~StealOpponentPearlDialog()
{
    fireClose();
}

bool StealOpponentPearlDialog::event(QEvent* event)
{
    // The route is looked up only on Show and only while m_route is null, so the closed signal is
    // connected once.
    if (event->type() == QEvent::Show && m_route == nullptr) {
        // The route tells when the dialog goes, however it is closed.
        if (ModalRoute* route = ModalRoute::of(this)) {
            m_route = route;
            connect(route, &ModalRoute::closed, this, [this] { fireClose(); });
        }
    }
    return QWidget::event(event);
}

void StealOpponentPearlDialog::fireClose()
{
    // The m_closeFired guard keeps onClose to one call when both the route's closed signal and the
    // destructor arrive.
    if (m_closeFired) {
        return;
    }
    m_closeFired = true;
    if (m_onClose) {
        const auto onClose = m_onClose;
        onClose();
    }
}

double StealOpponentPearlDialog::frameWidth() const
{
    return frameWidthFor(m_window);
}

// Used by the peek dialog's width rule with any window size. It depends only on the opponent count
// and the safe area, not on the choices.
double StealOpponentPearlDialog::frameWidthFor(const QSize& window) const
{
    return fitOpponentActionDialog(int(m_props.opponents.size()), m_safe, window).dialogWidth;
}

OpponentDialogLayout StealOpponentPearlDialog::layoutFor(const QSize& window) const
{
    // The hand is read from the chosen opponent as found in the room, not from the opponents list.
    // Only non-null pearls are counted, so the layout can change as a hand arrives or a choice is
    // made.
    const PlayerPtr chosen = selectedOpponent();
    int visible = 0;
    if (chosen) {
        for (const PearlPtr& pearl : chosen->hand) {
            visible += pearl ? 1 : 0;
        }
    }
    return opponentDialogLayout(int(m_props.opponents.size()), m_safe, window, visible, bool(chosen));
}

void StealOpponentPearlDialog::setWindow(const QSize& window)
{
    // Compared under the choices as they are now: the body was built for them at m_window.
    const bool same = layoutFor(window) == layoutFor(m_window);
    m_window = window;
    // When the layout is the same, only m_window moves on and the content is kept, so a tap in
    // progress is not lost.
    if (!same) {
        rebuild();
    }
}

void StealOpponentPearlDialog::setProps(Props props)
{
    m_props = std::move(props);
    // The opener passes a room on every session notification; rebuilding the tiles for
    // one that changes nothing on screen would drop a tap or a long press in progress.
    if (m_shown && *m_shown == stealDialogShown(m_props.room.get(), m_props.opponents, m_opponent)) {
        return;
    }
    rebuild();
}

PlayerPtr StealOpponentPearlDialog::selectedOpponent() const
{
    // Empty when no opponent is chosen, when there is no room, or when the chosen id is no longer
    // among the room's players.
    if (!m_opponent || !m_props.room) {
        return {};
    }
    for (const PlayerPtr& player : m_props.room->players) {
        if (player && player->id == *m_opponent) {
            return player;
        }
    }
    return {};
}

void StealOpponentPearlDialog::chooseOpponent(const QString& id)
{
    if (m_opponent) {
        return; // the choice is final: the server was told
    }
    m_opponent = id;
    // The pearl choice is cleared, and the rebuild runs before onSelect, so the chosen card and
    // the loading line are on screen when the opener is told.
    m_pearl.reset();
    rebuild();
    if (m_onSelect) {
        const auto onSelect = m_onSelect;
        onSelect(id);
    }
}

void StealOpponentPearlDialog::choosePearl(int pearlId)
{
    // Any pearl id from the picker is taken without a check against the hand, and it can be
    // changed freely until confirming.
    m_pearl = pearlId;
    rebuild();
}

void StealOpponentPearlDialog::rebuild()
{
    // m_shown is recorded first, so setProps compares later rooms against exactly what this build
    // shows.
    m_shown = stealDialogShown(m_props.room.get(), m_props.opponents, m_opponent);
    const PlayerPtr chosen = selectedOpponent();
    const OpponentDialogLayout layout = layoutFor(m_window);
    const FitDialogMetrics& metrics = layout.fit;
    const double s = metrics.scale;
    m_content = freshContent(this, m_column, m_content);
    auto* column = new QVBoxLayout(m_content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(
        line(pickKoEn(AppLocalizations::of(), QStringLiteral("진주를 가져올 상대와 카드를 선택하세요."),
                      QStringLiteral("Select an opponent and the pearl to take.")),
             12 * s, 400, kInk, m_content));
    column->addSpacing(px(8 * s));
    if (m_props.opponents.isEmpty()) {
        column->addWidget(line(tr4(QStringLiteral("가져올 수 있는 상대의 손패가 없습니다."),
                                   QStringLiteral("No opponent hands available to take from."),
                                   QStringLiteral("取れる相手の手札がありません。"),
                                   QStringLiteral("没有可夺取的对手手牌。")),
                               13 * s, 600, QColor::fromRgba(Palette::errorRed), m_content));
    } else {
        auto* cards = new QWidget(m_content);
        new FlowLayout(cards, px(8 * s), px(8 * s));
        for (const PlayerPtr& opponent : m_props.opponents) {
            if (!opponent) {
                continue;
            }
            const QString id = opponent->id;
            std::function<void()> tap;
            // Cards are tappable only until an opponent is chosen. After that every card is built
            // without onTap, and the chosen one is drawn selected.
            if (!m_opponent) {
                tap = [this, id] { chooseOpponent(id); };
            }
            cards->layout()->addWidget(
                new CompactOpponentCharacters({.player = opponent,
                                               .characterTileWidth = metrics.characterTileWidth,
                                               .scale = s,
                                               .selected = m_opponent == id,
                                               .onTap = tap},
                                              layout.cardWidth, cards));
        }
        column->addWidget(cards);
    }
    if (chosen) {
        column->addSpacing(px(8 * s));
        column->addWidget(line(stealPromptLine(chosen->name), 12 * s, 400, kDim, m_content));
        column->addSpacing(px(6 * s));
        // An empty hand in the shown state means the chosen opponent's hand has not yet come from
        // the server, so a loading line stands in for the picker.
        if (!m_shown->hand.isEmpty()) {
            column->addWidget(new OpponentHandPearlPicker({.player = chosen,
                                                           .chosenPearl = m_pearl,
                                                           .scale = s,
                                                           .pearlTileWidth = metrics.pearlTileWidth,
                                                           .onPick = [this](int id) { choosePearl(id); }},
                                                          m_content));
        } else {
            column->addSpacing(px(6 * s));
            auto* loading = line(pickKoEn(AppLocalizations::of(), QStringLiteral("손패를 불러오는 중…"),
                                          QStringLiteral("Loading hand…")),
                                 12 * s, 400, kDim, m_content);
            loading->setObjectName(QStringLiteral("StealLoadingHand"));
            column->addWidget(loading);
            column->addSpacing(px(6 * s));
        }
    }
    m_content->show();
    // The button enables only with both choices made, the same test as the click handler.
    m_confirm->setEnabled(m_opponent.has_value() && m_pearl.has_value());
    updateGeometry();
}

QCoro::Task<std::optional<PearlStealChoice>>
showStealOpponentPearlDialog(QWidget* context, RoomPtr room, QList<PlayerPtr> opponents,
                             std::function<void(const std::optional<QString>&)> onSelect,
                             std::function<void()> onClose, StealDialogHandle onOpened)
{
    const QSize window = dialogWindowSize(context);
    const QMargins safe = safeAreaOf(context);
    const double s = dialogScaleForWindow(window);
    QWidget* panel = [&]() -> QWidget* {
        auto* body = new StealOpponentPearlDialog({.room = room, .opponents = opponents}, onSelect, onClose,
                                                  window, safe);
        auto* title = DraggablePeekDialog::makeTitle(pickKoEn(AppLocalizations::of(),
                                                              QStringLiteral("상대 진주 가져오기"),
                                                              QStringLiteral("Take Opponent's Pearl")),
                                                     15 * s);
        auto* dialog = new DraggablePeekDialog(title, body, {body->confirmButton()});
        dialog->setObjectName(QStringLiteral("StealDialog"));
        // The width rule holds a guarded pointer and returns 0 once the body is gone.
        const QPointer<StealOpponentPearlDialog> guard = body;
        dialog->setWidthRule([guard](const QSize& w) { return guard ? guard->frameWidthFor(w) : 0.0; });
        // setWindow runs on every window change, not only when the scale changes, because the
        // layout also depends on the safe area and the choices. setWindow itself skips rebuilding
        // when the layout is unchanged.
        followWindow(dialog, [body](const QSize& w) { body->setWindow(w); });
        // The opener receives the body before the dialog opens, so it can pass new rooms through
        // setProps from the start.
        if (onOpened) {
            onOpened(body);
        }
        return dialog;
    }();
    co_return co_await openPeekDialog<PearlStealChoice>(context, panel);
}

// ---- give to a portal ----

GivePortalPlacementDialog::GivePortalPlacementDialog(QList<PlayerPtr> opponents, QList<CharacterPtr> market,
                                                     CharacterPtr pending, const QSize& window,
                                                     QWidget* parent)
    : QWidget(parent), m_opponents(std::move(opponents)), m_market(std::move(market)),
      m_pending(std::move(pending)), m_s(dialogScaleForWindow(window))
{
    setObjectName(QStringLiteral("GivePortalPlacementDialog"));
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(0, 0, 0, 0);
    m_confirm = makeFilledDialogButton(dialogText(DialogText::ConfirmOk), 13 * m_s);
    m_confirm->setObjectName(QStringLiteral("PlacementConfirm"));
    connect(m_confirm, &QPushButton::clicked, this, [this] {
        // placementResult yields a value only for a complete set of choices; otherwise the click
        // does nothing.
        if (const auto result = placementResult(m_choices, bool(m_pending))) {
            closeModalRoute(this, *result);
        }
    });
    rebuild();
}

void GivePortalPlacementDialog::setWindow(const QSize& window)
{
    // Every call rebuilds. The show function wraps this setter in rebuildWhenScaleChanges.
    m_s = dialogScaleForWindow(window);
    rebuild();
}

void GivePortalPlacementDialog::chooseMarket(int slot)
{
    // Taps on an out-of-range slot or an empty market slot are ignored, although empty slots are
    // still drawn.
    if (slot < 0 || slot >= m_market.size() || !m_market[slot]) {
        return;
    }
    m_choices.source = QStringLiteral("market");
    m_choices.index = slot;
    rebuild();
}

void GivePortalPlacementDialog::chooseDeck()
{
    m_choices.source = QStringLiteral("deck");
    // The deck has no slot, so any market index chosen earlier is cleared.
    m_choices.index.reset();
    rebuild();
}

void GivePortalPlacementDialog::chooseOpponent(const QString& id)
{
    // Unlike the steal dialog, the opponent can be changed again at any time.
    m_choices.playerId = id;
    rebuild();
}

void GivePortalPlacementDialog::rebuild()
{
    const double s = m_s;
    const AppLocalizations& l10n = AppLocalizations::of();
    m_content = freshContent(this, m_column, m_content);
    auto* column = new QVBoxLayout(m_content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(line(pickKoEn(l10n, QStringLiteral("올릴 캐릭터와 상대를 선택하세요."),
                                    QStringLiteral("Choose a character and an opponent.")),
                           12 * s, 400, kInk, m_content));
    column->addSpacing(px(8 * s));
    // Without a pending character, the choice is between the market tiles and the Deck chip. With
    // one, the pending character is shown instead and there is no source to pick.
    if (!m_pending) {
        column->addWidget(line(pickKoEn(l10n, QStringLiteral("상대 포털에 올릴 캐릭터 선택"),
                                        QStringLiteral("Select Character for Opponent")),
                               12 * s, 700, kInk, m_content));
        column->addSpacing(px(6 * s));
        auto* tiles = new QWidget(m_content);
        auto* flow = new FlowLayout(tiles, px(8 * s), px(8 * s));
        for (int slot = 0; slot < m_market.size(); ++slot) {
            std::function<void()> tap;
            if (m_market[slot]) {
                tap = [this, slot] { chooseMarket(slot); };
            }
            auto* tile = new SelectableCharacterTile(
                {.card = m_market[slot],
                 .selected = m_choices.source == QLatin1String("market") && m_choices.index == slot,
                 .onTap = tap,
                 .scale = s},
                tiles);
            tile->setObjectName(QStringLiteral("PlacementMarketTile"));
            flow->addWidget(tile);
        }
        auto* deck =
            makeChoiceChip(pickKoEn(l10n, QStringLiteral("덱"), QStringLiteral("Deck")), 12 * s, tiles);
        deck->setObjectName(QStringLiteral("PlacementDeckChip"));
        deck->setFixedWidth(px(70 * s));
        deck->setChecked(m_choices.source == QLatin1String("deck"));
        connect(deck, &QPushButton::clicked, this, [this] { chooseDeck(); });
        flow->addWidget(deck);
        column->addWidget(tiles);
        column->addSpacing(px(12 * s));
    } else {
        auto* row = new QHBoxLayout;
        row->setSpacing(px(10 * s));
        // A picture is shown only when the character has a non-empty image asset; the name is
        // always shown. The scale expression works out to about 0.478 × s.
        if (m_pending->imageAsset && !m_pending->imageAsset->isEmpty()) {
            auto* picture = new SelectableCharacterTile(
                {.card = m_pending, .scale = 52 * s / (70 / (9.0 / 14.0))}, m_content);
            row->addWidget(picture);
        }
        row->addWidget(line(m_pending->name, 13 * s, 700, kInk, m_content), 1);
        column->addLayout(row);
        column->addSpacing(px(12 * s));
    }
    column->addWidget(
        line(pickKoEn(l10n, QStringLiteral("상대 포털 선택"), QStringLiteral("Select Opponent Portal")),
             12 * s, 700, kInk, m_content));
    column->addSpacing(px(6 * s));
    auto* chips = new QWidget(m_content);
    auto* chipFlow = new FlowLayout(chips, px(8 * s), px(8 * s));
    for (const PlayerPtr& opponent : m_opponents) {
        if (!opponent) {
            continue;
        }
        auto* chip = makeChoiceChip(opponentChipText(*opponent), 12 * s, chips);
        chip->setObjectName(QStringLiteral("PlacementOpponentChip"));
        chip->setChecked(m_choices.playerId == opponent->id);
        const QString id = opponent->id;
        connect(chip, &QPushButton::clicked, this, [this, id] { chooseOpponent(id); });
        chipFlow->addWidget(chip);
    }
    column->addWidget(chips);
    m_content->show();
    // Whether confirming is possible also depends on whether a pending character exists, the same
    // flag the click handler passes to placementResult.
    m_confirm->setEnabled(placementCanConfirm(m_choices, bool(m_pending)));
    updateGeometry();
}

QCoro::Task<std::optional<PortalPlacementChoice>> showGivePortalPlacementDialog(QWidget* context,
                                                                                QList<PlayerPtr> opponents,
                                                                                QList<CharacterPtr> market,
                                                                                CharacterPtr pending)
{
    const QSize window = dialogWindowSize(context);
    const double s = dialogScaleForWindow(window);
    QWidget* panel = [&]() -> QWidget* {
        auto* body = new GivePortalPlacementDialog(opponents, market, pending, window);
        auto* title = DraggablePeekDialog::makeTitle(pickKoEn(AppLocalizations::of(),
                                                              QStringLiteral("상대 포털에 캐릭터 배치"),
                                                              QStringLiteral("Place Character on Opponent")),
                                                     15 * s);
        auto* dialog = new DraggablePeekDialog(title, body, {body->confirmButton()});
        dialog->setObjectName(QStringLiteral("PlacementDialog"));
        // The width here depends only on the window, so the rule needs no pointer to the body.
        dialog->setWidthRule([](const QSize& w) { return placementDialogWidth(w); });
        followWindow(dialog, rebuildWhenScaleChanges(window, [body](const QSize& w) { body->setWindow(w); }));
        return dialog;
    }();
    co_return co_await openPeekDialog<PortalPlacementChoice>(context, panel);
}

// ---- discard ----

DiscardPortalCharacterDialog::DiscardPortalCharacterDialog(QList<PlayerPtr> opponents, const QSize& window,
                                                           const QMargins& safe, QWidget* parent)
    : QWidget(parent), m_opponents(std::move(opponents)), m_safe(safe)
{
    setObjectName(QStringLiteral("DiscardPortalCharacterDialog"));
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(0, 0, 0, 0);
    setWindow(window);
}

double DiscardPortalCharacterDialog::frameWidthFor(const QSize& window) const
{
    return fitOpponentActionDialog(int(m_opponents.size()), m_safe, window).dialogWidth;
}

OpponentDialogLayout DiscardPortalCharacterDialog::layoutFor(const QSize& window) const
{
    return opponentDialogLayout(int(m_opponents.size()), m_safe, window);
}

void DiscardPortalCharacterDialog::setWindow(const QSize& window)
{
    const OpponentDialogLayout layout = layoutFor(window);
    // Rebuilding is skipped only when content already exists and the layout is unchanged; the
    // constructor's first call always builds.
    if (m_content != nullptr && layout == m_layout) {
        return;
    }
    m_layout = layout;
    const FitDialogMetrics& metrics = layout.fit;
    m_frameWidth = metrics.dialogWidth;
    const double s = metrics.scale;
    m_content = freshContent(this, m_column, m_content);
    auto* flow = new FlowLayout(m_content, px(8 * s), px(8 * s));
    for (const PlayerPtr& opponent : m_opponents) {
        if (!opponent) {
            continue;
        }
        const QString id = opponent->id;
        flow->addWidget(new CompactOpponentCharacters(
            {.player = opponent,
             .characterTileWidth = metrics.characterTileWidth,
             .scale = s,
             .onPortalTap =
                 [this, id](int slot) {
                     closeModalRoute(this, PortalDiscardChoice{.playerId = id, .portalIndex = slot});
                 }},
            layout.cardWidth, m_content));
    }
    m_content->show();
    updateGeometry();
}

QCoro::Task<std::optional<PortalDiscardChoice>> showDiscardPortalCharacterDialog(QWidget* context,
                                                                                 QList<PlayerPtr> opponents)
{
    const QSize window = dialogWindowSize(context);
    const QMargins safe = safeAreaOf(context);
    const double s = dialogScaleForWindow(window);
    QWidget* panel = [&]() -> QWidget* {
        auto* body = new DiscardPortalCharacterDialog(opponents, window, safe);
        auto* title = DraggablePeekDialog::makeTitle(
            tr4(QStringLiteral("상대 캐릭터 버리기"), QStringLiteral("Discard Opponent's Character"),
                QStringLiteral("相手キャラクターを捨てる"), QStringLiteral("弃掉对手角色")),
            15 * s);
        // The dialog is created with no action buttons, since the only way to answer is a portal
        // tap.
        auto* dialog = new DraggablePeekDialog(title, body);
        dialog->setObjectName(QStringLiteral("DiscardDialog"));
        const QPointer<DiscardPortalCharacterDialog> guard = body;
        dialog->setWidthRule([guard](const QSize& w) { return guard ? guard->frameWidthFor(w) : 0.0; });
        // As in the steal dialog, every window change reaches setWindow, which rebuilds only when
        // the opponent layout differs.
        followWindow(dialog, [body](const QSize& w) { body->setWindow(w); });
        return dialog;
    }();
    co_return co_await openPeekDialog<PortalDiscardChoice>(context, panel);
}
