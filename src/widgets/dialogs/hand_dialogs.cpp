/*
 * Builds two pick-from-your-hand dialogs (the hand-limit discard and the Grim Reaper redraw) and a
 * yes/no dialog for replacing the whole hand. Each picking body keeps its choice as a list of
 * pearl ids. A tap on a tile in SelectableHandPearlGrid toggles an id, and refresh then recomputes
 * the counter's text and colour, the button's enabled state and the tiles' selected flags.
 * setWindow builds a fresh column (message, grid, counter) at the window's scale and swaps it in
 * through replaceBody, so the selection outlives a rescale. The show functions wrap a body in a
 * DraggablePeekDialog and await openPeekDialog, whose result is the value passed to
 * closeModalRoute.
 */
#include "widgets/dialogs/hand_dialogs.h"

#include "l10n/app_localizations.h"
#include "widgets/cards/card_geometry.h"
#include "widgets/cards/pearl_tiles.h"
#include "widgets/dialogs/dialog_buttons.h"
#include "widgets/dialogs/dialog_rescale.h"
#include "widgets/dialogs/dialog_scale.h"
#include "widgets/dialogs/peek_dialog_route.h"
#include "widgets/kit/elided_label.h"
#include "widgets/kit/fonts.h"
#include "widgets/kit/painters.h"
#include "widgets/kit/palette.h"
#include "widgets/kit/peek_dialog.h"

#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

const QColor kGreen = QColor::fromRgba(Palette::green);
const QColor kRed = QColor::fromRgba(Palette::discardCounterShort);
const QColor kMuted = QColor::fromRgba(kDialogMutedBrown);
constexpr int kGap = 4; // between tiles and lines, not scaled
constexpr double kBoxPad = 4;

// Rounds to the nearest whole pixel, with halves going away from zero: 8 × 1.3125 = 10.5 becomes
// 11.
int px(double v)
{
    return int(std::lround(v));
}

// The dialogs' texts wrap to as many lines as they need.
ElidedLabel* wrappedLine(const QString& text, double size, int weight, const QColor& color)
{
    return textLine(text, size, weight, color, 0);
}

// A tap removes a chosen pearl, or adds it at the end.
void toggled(QList<int>& selection, int id)
{
    // removeAll drops every copy of the id, so the list never holds duplicates. Appending keeps
    // the order of the taps, and that order is what the discard dialog returns. For example, taps
    // on 5, 3, 5 leave [3].
    if (selection.contains(id)) {
        selection.removeAll(id);
    } else {
        selection << id;
    }
}

// The content column of the three dialogs: message, 8 × s, box, 8 × s, counter.
QWidget* column(double s, QWidget* message, QWidget* grid, QWidget* counter)
{
    // Margins and spacing are zero, so only the explicit 8 × s gaps separate the parts. A null
    // grid or counter is left out together with the gap before it.
    auto* body = new QWidget;
    auto* layout = new QVBoxLayout(body);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(message);
    if (grid != nullptr) {
        layout->addSpacing(px(8 * s));
        layout->addWidget(grid);
    }
    if (counter != nullptr) {
        layout->addSpacing(px(8 * s));
        layout->addWidget(counter);
    }
    return body;
}

// Puts a freshly built content column in place of the one before it (a rebuild at a new
// scale); the old one goes after the event being handled.
void replaceBody(QWidget* owner, QWidget*& current, QWidget* fresh)
{
    // The cast relies on each dialog installing a QVBoxLayout in its constructor before its first
    // setWindow. Because current is the caller's member taken by reference, it points at the fresh
    // column afterwards. On the first build it is null and nothing is removed.
    auto* layout = static_cast<QVBoxLayout*>(owner->layout());
    if (current != nullptr) {
        current->hide();
        layout->removeWidget(current);
        current->deleteLater();
    }
    current = fresh;
    layout->addWidget(fresh);
    fresh->show();
}

QString handLimitMessageFor(const PlayerState& player)
{
    return handLimitMessage(int(player.hand.size()), player.handLimit);
}

QString redrawMessage()
{
    return tr4(QStringLiteral("교체할 진주 카드를 선택해 주세요."),
               QStringLiteral("Please select pearl cards to replace."),
               QStringLiteral("交換する真珠カードを選択してください。"),
               QStringLiteral("请选择要替换的珍珠卡。"));
}

QString redrawTitle()
{
    return tr4(QStringLiteral("그림 리퍼 (사신)"), QStringLiteral("Grim Reaper"),
               QStringLiteral("그림 리퍼 (사신)"), QStringLiteral("그림 리퍼 (사신)"));
}

QString declineText()
{
    return tr4(QStringLiteral("교체 없이 턴 종료"), QStringLiteral("End Turn Without Replace"),
               QStringLiteral("交換せずターン終了"), QStringLiteral("不替换并结束回合"));
}

} // namespace

// Columns: as many 52 × s tiles with 4-pixel gaps as fit in w, clamped to between 1 and min(count,
// 4), and never below 1 even for an empty hand. The tile width is w shared evenly among those
// columns after the gaps, clamped to 52–72 × s. For w = 292, s = 1 and 6 pearls: floor(292 / 56) =
// 5, clamped to 4 columns; (292 − 12) / 4 = 70.
HandGridMetrics handGridMetrics(double w, double s, int count)
{
    const int c = std::clamp(int(std::floor(w / (52 * s + 4))), 1, std::max(1, std::min(count, 4)));
    const double t = std::clamp((w - (c - 1) * 4) / c, 52 * s, 72 * s);
    return HandGridMetrics{.columns = c, .tileWidth = t};
}

// Height-for-width makes parent layouts ask heightForWidth as the width changes. Tiles are
// children placed by hand in layoutTiles, not by a layout. Null pearls get no tile, so m_tiles can
// be shorter than m_hand. Each tap callback captures its own id and a copy of onToggle.
SelectableHandPearlGrid::SelectableHandPearlGrid(QList<PearlPtr> hand, double s,
                                                 std::function<void(int)> onToggle, QWidget* parent)
    : QWidget(parent), m_hand(std::move(hand)), m_s(s)
{
    setObjectName(QStringLiteral("SelectableHandPearlGrid"));
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    for (const PearlPtr& pearl : m_hand) {
        if (!pearl) {
            continue;
        }
        const int id = pearl->id;
        auto* tile = new HandPearlTile({.card = pearl, .onTap = [onToggle, id] { onToggle(id); }}, this);
        m_tiles << tile;
    }
}

// Linear search returning the first tile whose card has this id, or nullptr. Every tile's card is
// non-null because the constructor skips null pearls.
HandPearlTile* SelectableHandPearlGrid::tile(int pearlId) const
{
    for (HandPearlTile* tile : m_tiles) {
        if (tile->props().card->id == pearlId) {
            return tile;
        }
    }
    return nullptr;
}

// Each tile's props are copied, changed and written back whole. The tiles are then placed again at
// the current width.
void SelectableHandPearlGrid::setSelected(const QList<int>& selected)
{
    for (HandPearlTile* tile : m_tiles) {
        HandPearlTile::Props props = tile->props();
        props.selected = selected.contains(props.card->id);
        tile->setProps(std::move(props));
    }
    layoutTiles(width());
}

// Works the same sums as layoutTiles, but from the computed tile width (rounded up) and the tile
// geometry instead of the tiles' actual sizes, so it can answer before the tiles are resized. For
// width 300 at s = 1 with 6 tiles: inner = 292, tile width 70, perLine = 296 / 74 = 4, giving 2
// lines; the height is 2 tile heights + 4 + 8.
int SelectableHandPearlGrid::heightForWidth(int width) const
{
    if (m_tiles.isEmpty()) {
        return 0;
    }
    // The floor of 1 keeps the inner width positive when the given width is smaller than the
    // padding.
    const int inner = std::max(1, width - 2 * px(kBoxPad * m_s));
    const HandGridMetrics metrics = handGridMetrics(inner, m_s, int(m_tiles.size()));
    const HandPearlTileGeometry g = handPearlTileGeometry(metrics.tileWidth, false);
    const int tileW = int(std::ceil(metrics.tileWidth));
    // inner + gap is divided by tile + gap because the last tile on a line has no gap after it.
    const int perLine = std::max(1, (inner + kGap) / (tileW + kGap));
    const int lines = int((m_tiles.size() + perLine - 1) / perLine);
    return lines * int(std::ceil(g.size.height())) + (lines - 1) * kGap + 2 * px(kBoxPad * m_s);
}

QSize SelectableHandPearlGrid::sizeHint() const
{
    if (m_tiles.isEmpty()) {
        return QSize(0, 0);
    }
    // Without a width from the parent, the window's less 56.
    const QWidget* w = window();
    // For a top-level grid, window() is the grid itself, so a fixed 400 is used. Otherwise the
    // width never drops below 100.
    const int width = w != nullptr && w != this ? std::max(100, w->width() - 56) : 400;
    return QSize(width, heightForWidth(width));
}

void SelectableHandPearlGrid::resizeEvent(QResizeEvent*)
{
    layoutTiles(width());
}

// Positions use the first tile's actual width and height for every tile, so all tiles are taken to
// share one size.
void SelectableHandPearlGrid::layoutTiles(int width)
{
    if (m_tiles.isEmpty()) {
        return;
    }
    const int pad = px(kBoxPad * m_s);
    const int inner = std::max(1, width - 2 * pad);
    const HandGridMetrics metrics = handGridMetrics(inner, m_s, int(m_tiles.size()));
    // Kept for the tileWidth() accessor.
    m_tileWidth = metrics.tileWidth;
    for (HandPearlTile* tile : m_tiles) {
        // setProps is called only when the width really changes, so an unchanged relayout leaves
        // the tiles alone.
        if (!qFuzzyCompare(tile->props().width, metrics.tileWidth)) {
            HandPearlTile::Props props = tile->props();
            props.width = metrics.tileWidth;
            tile->setProps(std::move(props));
        }
    }
    // A centred wrap: as many tiles on a line as fit.
    const int tileW = m_tiles.first()->width();
    const int tileH = m_tiles.first()->height();
    const int perLine = std::max(1, (inner + kGap) / (tileW + kGap));
    for (int i = 0; i < m_tiles.size(); ++i) {
        const int lineIndex = i / perLine;
        // Full lines hold perLine tiles, and the last holds the remainder. Each line is centred by
        // its own width: with 5 tiles and 4 per line, the lone fifth tile sits at pad + (inner −
        // tileW) / 2.
        const int inLine = int(std::min<qsizetype>(perLine, m_tiles.size() - lineIndex * perLine));
        const int lineWidth = inLine * tileW + (inLine - 1) * kGap;
        const int x = pad + (inner - lineWidth) / 2 + (i % perLine) * (tileW + kGap);
        m_tiles[i]->move(x, pad + lineIndex * (tileH + kGap));
    }
}

void SelectableHandPearlGrid::paintEvent(QPaintEvent*)
{
    // An empty grid paints no frame, matching its zero size hint and zero height.
    if (m_tiles.isEmpty()) {
        return;
    }
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    PanelStyle style;
    style.fill = withOpacity(Qt::white, 0.45);
    style.border = withOpacity(QColor::fromRgba(Palette::tan), 0.9);
    style.borderWidth = 1;
    style.radius = 10 * m_s;
    paintPanel(painter, QRectF(rect()), style);
}

// The hand size and the limit are substituted into every language; the limit appears twice in each
// text.
QString handLimitMessage(int h, int l)
{
    const QString H = QString::number(h);
    const QString L = QString::number(l);
    return tr4(QStringLiteral("손패 ") + H + "/" + L + QStringLiteral(" · 최대 ") + L +
                   QStringLiteral("장을 가지고 있을 수 있습니다."),
               QStringLiteral("Hand ") + H + "/" + L + QStringLiteral(" · You can hold up to ") + L +
                   QStringLiteral(" cards."),
               QStringLiteral("手札 ") + H + "/" + L + QStringLiteral(" · 最大") + L +
                   QStringLiteral("枚まで持てます。"),
               QStringLiteral("手牌 ") + H + "/" + L + QStringLiteral(" · 最多可持有 ") + L +
                   QStringLiteral(" 张。"));
}

// e is the excess (hand size minus limit), as refresh passes it, so the text reads as chosen over
// needed.
QString handLimitCounter(int k, int e)
{
    const QString t = QString::number(k) + "/" + QString::number(e);
    return tr4(QStringLiteral("선택 ") + t, QStringLiteral("Selected ") + t, QStringLiteral("選択 ") + t,
               QStringLiteral("已选 ") + t);
}

// Choosing more than the excess is allowed. Hand 9 with limit 7 gives excess 2: selecting 2 or 3
// passes, selecting 1 fails. A hand at or under its limit never passes.
bool handLimitCanDiscard(int handSize, int limit, int selected)
{
    const int excess = handSize - limit;
    return excess >= 1 && selected >= excess;
}

QString redrawCounter(int k)
{
    const QString n = QString::number(k);
    return tr4(QStringLiteral("선택 ") + n + QStringLiteral("장"), QStringLiteral("Selected ") + n,
               n + QStringLiteral("枚選択"), QStringLiteral("已选 ") + n);
}

// The button is made once here, outside the rebuilt body, so the peek dialog can keep it as its
// action across setWindow rebuilds.
HandLimitDiscardDialog::HandLimitDiscardDialog(PlayerPtr player, const QSize& window, QWidget* parent)
    : QWidget(parent), m_player(std::move(player))
{
    setObjectName(QStringLiteral("HandLimitDiscardDialog"));
    const double s = dialogScaleForWindow(window);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_button = makeFilledDialogButton(
        tr4(QStringLiteral("선택 카드 버리고 턴 종료"), QStringLiteral("Discard & End Turn"),
            QStringLiteral("選択カードを捨ててターン終了"), QStringLiteral("弃掉所选卡并结束回合")),
        13 * s);
    m_button->setObjectName(QStringLiteral("HandLimitDiscard"));
    connect(m_button, &QPushButton::clicked, this, [this] {
        // The click tests the same rule as the button's enabled state before closing with the ids
        // in the order they were tapped.
        if (handLimitCanDiscard(int(m_player->hand.size()), m_player->handLimit, int(m_selection.size()))) {
            closeModalRoute(this, m_selection);
        }
    });
    setWindow(window);
}

void HandLimitDiscardDialog::setWindow(const QSize& window)
{
    const double s = dialogScaleForWindow(window);
    // Every rebuild makes a new grid. The selection lives in m_selection, and the refresh at the
    // end applies it to the new tiles; the old grid goes away with the old column.
    m_grid = new SelectableHandPearlGrid(m_player->hand, s, [this](int id) { toggle(id); });
    m_counter = wrappedLine(QString(), 12 * s, 700, kRed);
    m_counter->setObjectName(QStringLiteral("HandLimitCounter"));
    replaceBody(this, m_body,
                column(s,
                       wrappedLine(handLimitMessageFor(*m_player), 12 * s, 400,
                                   QColor::fromRgba(Palette::strongText)),
                       m_grid, m_counter));
    refresh();
}

QString HandLimitDiscardDialog::counterText() const
{
    return m_counter->text();
}

QColor HandLimitDiscardDialog::counterColor() const
{
    return m_counter->color();
}

void HandLimitDiscardDialog::toggle(int id)
{
    toggled(m_selection, id);
    refresh();
}

void HandLimitDiscardDialog::refresh()
{
    // With hand 9 and limit 7, the counter reads 1/2 in red with the button disabled, then 2/2 in
    // green with it enabled.
    const int h = int(m_player->hand.size());
    const bool enabled = handLimitCanDiscard(h, m_player->handLimit, int(m_selection.size()));
    m_counter->setText(handLimitCounter(int(m_selection.size()), h - m_player->handLimit));
    m_counter->setColor(enabled ? kGreen : kRed);
    m_button->setEnabled(enabled);
    m_grid->setSelected(m_selection);
}

GrimReaperRedrawDialog::GrimReaperRedrawDialog(PlayerPtr player, const QSize& window, QWidget* parent)
    : QWidget(parent), m_player(std::move(player))
{
    setObjectName(QStringLiteral("GrimReaperRedrawDialog"));
    const double s = dialogScaleForWindow(window);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_decline = makeTextDialogButton(declineText(), 13 * s, kMuted);
    m_decline->setObjectName(QStringLiteral("RedrawDecline"));
    m_replace =
        makeFilledDialogButton(tr4(QStringLiteral("선택 카드 교체"), QStringLiteral("Replace Selected Cards"),
                                   QStringLiteral("選択カードを交換"), QStringLiteral("替换所选卡")),
                               13 * s);
    m_replace->setObjectName(QStringLiteral("RedrawReplace"));
    // The empty list is the decline answer ("end turn without replacing"), which is distinct from
    // no result at all.
    connect(m_decline, &QPushButton::clicked, this, [this] { closeModalRoute(this, QList<int>()); });
    connect(m_replace, &QPushButton::clicked, this, [this] {
        // Replacing needs at least one chosen pearl, the same test refresh uses for the button.
        if (!m_selection.isEmpty()) {
            closeModalRoute(this, m_selection);
        }
    });
    setWindow(window);
}

void GrimReaperRedrawDialog::setWindow(const QSize& window)
{
    const double s = dialogScaleForWindow(window);
    m_grid = new SelectableHandPearlGrid(m_player->hand, s, [this](int id) { toggle(id); });
    m_counter = wrappedLine(QString(), 12 * s, 700, kMuted);
    replaceBody(this, m_body,
                column(s, wrappedLine(redrawMessage(), 12 * s, 400, QColor::fromRgba(Palette::strongText)),
                       m_grid, m_counter));
    refresh();
}

QString GrimReaperRedrawDialog::counterText() const
{
    return m_counter->text();
}

void GrimReaperRedrawDialog::toggle(int id)
{
    toggled(m_selection, id);
    refresh();
}

// The counter turns green and the replace button enables from the first chosen pearl.
void GrimReaperRedrawDialog::refresh()
{
    const int k = int(m_selection.size());
    m_counter->setText(redrawCounter(k));
    m_counter->setColor(k >= 1 ? kGreen : kMuted);
    m_replace->setEnabled(k >= 1);
    m_grid->setSelected(m_selection);
}

// Without a player, no dialog opens and the result is none. The window size and scale are read
// once for the title and the first body. Later scale changes reach the body through setWindow,
// which rebuilds the body but not the title.
QCoro::Task<std::optional<QList<int>>> showHandLimitDiscardDialog(QWidget* context, PlayerPtr player)
{
    if (!player) {
        co_return std::nullopt;
    }
    const QSize window = dialogWindowSize(context);
    const double s = dialogScaleForWindow(window);
    QWidget* panel = [&]() -> QWidget* {
        auto* body = new HandLimitDiscardDialog(player, window);
        auto* dialog = new DraggablePeekDialog(
            DraggablePeekDialog::makeTitle(
                tr4(QStringLiteral("손패 제한 정리"), QStringLiteral("Hand Limit Clean-up"),
                    QStringLiteral("手札上限の整理"), QStringLiteral("手牌上限整理")),
                15 * s),
            body, {body->discardButton()});
        dialog->setObjectName(QStringLiteral("HandLimitDialog"));
        followWindow(dialog, rebuildWhenScaleChanges(
                                 window, [body](const QSize& window) { body->setWindow(window); }));
        return dialog;
    }();
    co_return co_await openPeekDialog<QList<int>>(context, panel);
}

// The decline button is listed before the replace button in the dialog's actions.
QCoro::Task<std::optional<QList<int>>> showGrimReaperRedrawDialog(QWidget* context, PlayerPtr player)
{
    if (!player) {
        co_return std::nullopt;
    }
    const QSize window = dialogWindowSize(context);
    const double s = dialogScaleForWindow(window);
    QWidget* panel = [&]() -> QWidget* {
        auto* body = new GrimReaperRedrawDialog(player, window);
        auto* dialog = new DraggablePeekDialog(DraggablePeekDialog::makeTitle(redrawTitle(), 15 * s), body,
                                               {body->declineButton(), body->replaceButton()});
        dialog->setObjectName(QStringLiteral("RedrawDialog"));
        followWindow(dialog, rebuildWhenScaleChanges(
                                 window, [body](const QSize& window) { body->setWindow(window); }));
        return dialog;
    }();
    co_return co_await openPeekDialog<QList<int>>(context, panel);
}

// No body class here: the message label is the whole content. A scale change only refits the
// message's font and does not rebuild anything. Decline closes with false and replace with true.
QCoro::Task<std::optional<bool>> showRedrawAllConfirmDialog(QWidget* context)
{
    const QSize window = dialogWindowSize(context);
    const double s = dialogScaleForWindow(window);
    QWidget* panel = [&]() -> QWidget* {
        auto* message = wrappedLine(tr4(QStringLiteral("손패를 모두 교체하시겠습니까?"),
                                        QStringLiteral("Replace all cards in your hand?"),
                                        QStringLiteral("手札をすべて交換しますか？"),
                                        QStringLiteral("要替换手中所有卡吗？")),
                                    12 * s, 400, QColor::fromRgba(Palette::strongText));
        auto* decline = makeTextDialogButton(declineText(), 13 * s, kMuted);
        decline->setObjectName(QStringLiteral("RedrawAllDecline"));
        auto* replace = makeFilledDialogButton(tr4(QStringLiteral("모두 교체"), QStringLiteral("Replace All"),
                                                   QStringLiteral("すべて交換"), QStringLiteral("全部替换")),
                                               13 * s);
        replace->setObjectName(QStringLiteral("RedrawAllReplace"));
        auto* dialog = new DraggablePeekDialog(DraggablePeekDialog::makeTitle(redrawTitle(), 15 * s), message,
                                               {decline, replace});
        dialog->setObjectName(QStringLiteral("RedrawAllConfirmDialog"));
        followWindow(dialog, rebuildWhenScaleChanges(window, [message](const QSize& window) {
                         message->setTextFont(appFont(12 * dialogScaleForWindow(window), 400));
                     }));
        QObject::connect(decline, &QPushButton::clicked, dialog,
                         [dialog] { closeModalRoute(dialog, false); });
        QObject::connect(replace, &QPushButton::clicked, dialog, [dialog] { closeModalRoute(dialog, true); });
        return dialog;
    }();
    co_return co_await openPeekDialog<bool>(context, panel);
}
