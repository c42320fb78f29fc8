/*
 * Provides two peek dialogs. The Mad Hatter swap picks one of the player's portal cards and one
 * market card. The peek dialog shows a single deck card until Confirm. The swap dialog keeps its
 * selection in SwapChoices, and each tap goes through the pure functions tappedPortal or
 * tappedMarket. rebuild then recreates the whole body from the player, the market, the choices and
 * the scale, and enables Swap only when swapResult finds both choices. Swap closes the route with
 * a PortalSwapChoice and decline dismisses it without one. Both dialogs register a follow-window
 * callback that rebuilds their body when the scale changes.
 */
#include "widgets/dialogs/portal_swap_dialogs.h"

#include "l10n/app_localizations.h"
#include "logic/abilities.h"
#include "widgets/cards/card_geometry.h"
#include "widgets/cards/card_painters.h"
#include "widgets/dialogs/dialog_buttons.h"
#include "widgets/dialogs/dialog_rescale.h"
#include "widgets/dialogs/dialog_scale.h"
#include "widgets/dialogs/dialog_texts.h"
#include "widgets/dialogs/flow_layout.h"
#include "widgets/dialogs/peek_dialog_route.h"
#include "widgets/dialogs/selectable_character_tile.h"
#include "widgets/kit/elided_label.h"
#include "widgets/kit/fonts.h"
#include "widgets/kit/palette.h"
#include "widgets/kit/peek_dialog.h"

#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>

namespace {

// Rounds to the nearest pixel, with halves going away from zero.
int px(double v)
{
    return int(std::lround(v));
}

// Builds a label with the app font at the given size and weight and its line limit set to 0.
ElidedLabel* textLine(const QString& text, double size, int weight, const QColor& color,
                      QWidget* parent = nullptr)
{
    auto* label = new ElidedLabel(text, parent);
    label->setTextFont(appFont(size, weight));
    label->setColor(color);
    label->setMaxLines(0);
    return label;
}

// A character picture of a fixed height (9 : 14).
class PeekPicture : public QWidget {
public:
    PeekPicture(CharacterPtr card, double height, double s, QWidget* parent)
        : QWidget(parent), m_card(std::move(card)), m_s(s)
    {
        // The width is derived from the height: at 9 : 14, a height of 200 px gives px(128.57) =
        // 129 px.
        setFixedSize(px(height * kCharacterDeckRatio), px(height));
        DraggablePeekDialog::markImage(this);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        // Rounds the corners with a radius of 10 scaled pixels. It is only built when the card has
        // a non-empty image asset.
        paintCharacterFace(painter, QRectF(rect()), m_card->imageAsset, 10 * m_s, ImageFit::Fill, this);
    }

private:
    CharacterPtr m_card;
    double m_s;
};

// The peeked card: its picture, name and cost, centred, at scale s. Fills `body` anew
// (the window crossed the scale threshold): what it held before goes.
void fillPeekBody(QWidget* body, const CharacterPtr& card, double s)
{
    // The static_cast expects body to carry a QVBoxLayout, which showPeekCharacterDialog installs.
    // Old items are deleted at once and their widgets later.
    auto* column = static_cast<QVBoxLayout*>(body->layout());
    while (QLayoutItem* item = column->takeAt(0)) {
        if (QWidget* w = item->widget()) {
            w->hide();
            w->deleteLater();
        }
        delete item;
    }
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(px(4 * s));
    const AppLocalizations& l10n = AppLocalizations::of();
    // Without an image asset, or with an empty one, the body holds only the name and the cost
    // line.
    if (card->imageAsset && !card->imageAsset->isEmpty()) {
        auto* picture = new PeekPicture(card, 200 * s, s, body);
        picture->setObjectName(QStringLiteral("PeekPicture"));
        column->addWidget(picture, 0, Qt::AlignHCenter);
    }
    auto* name = textLine(card->name, 16 * s, 700, QColor::fromRgba(Palette::ink), body);
    name->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    column->addWidget(name);
    // Shows the cost as "<cost label>: <cost>", using the current localizations.
    auto* cost = textLine(dialogText(DialogText::CostLabel) + QStringLiteral(": ") + costLabel(*card, l10n),
                          14 * s, 400, QColor::fromRgba(Palette::strongText), body);
    cost->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    cost->setObjectName(QStringLiteral("PeekCostLine"));
    column->addWidget(cost);
}

} // namespace

// Only the portal choice changes. Examples: portal 2, tap 2 gives none; portal 2, tap 4 gives 4;
// market stays as it was.
SwapChoices tappedPortal(SwapChoices c, int index)
{
    c.portal = c.portal == index ? std::nullopt : std::optional<int>(index);
    return c;
}

SwapChoices tappedMarket(SwapChoices c, int index)
{
    c.market = c.market == index ? std::nullopt : std::optional<int>(index);
    return c;
}

// Both choices are required. Portal 1 with market 3 gives {portalIndex 1, displayIndex 3}, and
// either choice missing gives none.
std::optional<PortalSwapChoice> swapResult(const SwapChoices& c)
{
    if (!c.portal || !c.market) {
        return std::nullopt;
    }
    return PortalSwapChoice{.portalIndex = *c.portal, .displayIndex = *c.market};
}

MadHatterSwapDialog::MadHatterSwapDialog(PlayerPtr player, QList<CharacterPtr> market, const QSize& window,
                                         QWidget* parent)
    : QWidget(parent), m_player(std::move(player)), m_market(std::move(market)),
      m_s(dialogScaleForWindow(window))
{
    setObjectName(QStringLiteral("MadHatterSwapDialog"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // The buttons are made once and survive every rebuild, which only replaces m_content. The peek
    // dialog takes them from declineButton and swapButton.
    m_decline =
        makeTextDialogButton(tr4(QStringLiteral("이번 턴 사용 안 함"), QStringLiteral("Don't use this turn"),
                                 QStringLiteral("このターンは使わない"), QStringLiteral("本回合不使用")),
                             13 * m_s);
    m_decline->setObjectName(QStringLiteral("SwapDecline"));
    m_swap =
        makeFilledDialogButton(tr4(QStringLiteral("선택 카드 교체"), QStringLiteral("Swap Selected Card"),
                                   QStringLiteral("選択カードを交換"), QStringLiteral("交换所选卡")),
                               13 * m_s);
    m_swap->setObjectName(QStringLiteral("SwapConfirm"));
    // Decline dismisses the route, so showMadHatterSwapDialog yields none.
    connect(m_decline, &QPushButton::clicked, this, [this] { dismissModalRoute(this); });
    // Swap is disabled without both choices, and the check here also keeps it from closing with a
    // partial result.
    connect(m_swap, &QPushButton::clicked, this, [this] {
        if (const auto result = swapResult(m_choices)) {
            closeModalRoute(this, *result);
        }
    });
    // Must run after both buttons exist, because rebuild sets the enabled state of m_swap.
    rebuild();
}

void MadHatterSwapDialog::setWindow(const QSize& window)
{
    // Only the scale changes; m_choices stays, so the selection survives a rescale.
    m_s = dialogScaleForWindow(window);
    rebuild();
}

void MadHatterSwapDialog::tapPortal(int index)
{
    // Each tap rebuilds the whole body, so every tile's selected flag follows the new choices.
    m_choices = tappedPortal(m_choices, index);
    rebuild();
}

void MadHatterSwapDialog::tapMarket(int index)
{
    m_choices = tappedMarket(m_choices, index);
    rebuild();
}

void MadHatterSwapDialog::rebuild()
{
    const double s = m_s;
    auto* layout = static_cast<QVBoxLayout*>(this->layout());
    // deleteLater matters here: a rebuild is set off by a tap on a tile inside the old body, and
    // that tile must outlive its own handler.
    if (m_content != nullptr) {
        m_content->hide();
        layout->removeWidget(m_content);
        m_content->deleteLater();
    }
    m_content = new QWidget(this);
    layout->addWidget(m_content);
    auto* column = new QVBoxLayout(m_content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // Black text drawn at alpha 222 of 255.
    const QColor message(0, 0, 0, 222);
    const QColor ink = QColor::fromRgba(Palette::ink);
    column->addWidget(textLine(
        tr4(QStringLiteral("교체할 내 포털 카드와 공개 Character 카드를 선택해 주세요."),
            QStringLiteral("Select a card from your portal and a character from the market to swap."),
            QStringLiteral("交換する自分のポータルカードと公開キャラクターを選んでください。"),
            QStringLiteral("请选择要交换的自己传送门卡和公开角色卡。")),
        12 * s, 400, message, m_content));
    column->addSpacing(px(8 * s));
    column->addWidget(textLine(tr4(QStringLiteral("내 포털"), QStringLiteral("My Portal"),
                                   QStringLiteral("自分のポータル"), QStringLiteral("我的传送门")),
                               12 * s, 700, ink, m_content));
    column->addSpacing(px(6 * s));
    auto* portal = new QWidget(m_content);
    auto* portalFlow = new FlowLayout(portal, px(8 * s), px(8 * s));
    // The tile index i is what lands in portalIndex.
    for (int i = 0; i < m_player->portal.size(); ++i) {
        auto* tile = new SelectableCharacterTile({.card = m_player->portal[i],
                                                  .selected = m_choices.portal == i,
                                                  .onTap = [this, i] { tapPortal(i); },
                                                  .scale = s},
                                                 portal);
        tile->setObjectName(QStringLiteral("SwapPortalTile"));
        portalFlow->addWidget(tile);
    }
    column->addWidget(portal);
    column->addSpacing(px(12 * s));
    column->addWidget(textLine(tr4(QStringLiteral("공개 Character"), QStringLiteral("Public Character"),
                                   QStringLiteral("公開キャラクター"), QStringLiteral("公开角色")),
                               12 * s, 700, ink, m_content));
    column->addSpacing(px(6 * s));
    auto* market = new QWidget(m_content);
    auto* marketFlow = new FlowLayout(market, px(8 * s), px(8 * s));
    // Null market entries still get a tile but no tap handler, so an empty slot shows and cannot
    // be chosen. Indices count empty slots, as displayIndex does.
    for (int i = 0; i < m_market.size(); ++i) {
        std::function<void()> tap;
        if (m_market[i]) {
            tap = [this, i] { tapMarket(i); };
        }
        auto* tile = new SelectableCharacterTile(
            {.card = m_market[i], .selected = m_choices.market == i, .onTap = tap, .scale = s}, market);
        tile->setObjectName(QStringLiteral("SwapMarketTile"));
        marketFlow->addWidget(tile);
    }
    column->addWidget(market);
    m_content->show();
    // Recomputed on every rebuild, so Swap is enabled exactly when both a portal card and a market
    // card are chosen.
    m_swap->setEnabled(swapResult(m_choices).has_value());
}

QCoro::Task<std::optional<PortalSwapChoice>> showMadHatterSwapDialog(QWidget* context, PlayerPtr player,
                                                                     QList<CharacterPtr> market)
{
    // With no player, no dialog opens and the result is none.
    if (!player) {
        co_return std::nullopt;
    }
    const QSize window = dialogWindowSize(context);
    const double s = dialogScaleForWindow(window);
    // Builds the whole panel in a lambda called at once, so only the finished pointer reaches the
    // co_await.
    QWidget* panel = [&]() -> QWidget* {
        auto* body = new MadHatterSwapDialog(player, market, window);
        auto* dialog = new DraggablePeekDialog(
            DraggablePeekDialog::makeTitle(tr4(QStringLiteral("매드 해터 (모자장수)"),
                                               QStringLiteral("Mad Hatter"), QStringLiteral("マッドハッター"),
                                               QStringLiteral("疯帽子")),
                                           15 * s),
            body, {body->declineButton(), body->swapButton()});
        dialog->setObjectName(QStringLiteral("SwapDialog"));
        // On a change of scale, only the body is rebuilt, through setWindow, which keeps the
        // choices.
        followWindow(dialog, rebuildWhenScaleChanges(
                                 window, [body](const QSize& window) { body->setWindow(window); }));
        return dialog;
    }();
    // Passes on the route's result: a PortalSwapChoice from Swap, or none from decline.
    co_return co_await openPeekDialog<PortalSwapChoice>(context, panel);
}

QCoro::Task<> showPeekCharacterDialog(QWidget* context, CharacterPtr card)
{
    // With no card, returns at once and shows nothing.
    if (!card) {
        co_return;
    }
    const QSize window = dialogWindowSize(context);
    const double s = dialogScaleForWindow(window);
    QWidget* panel = [&]() -> QWidget* {
        auto* body = new QWidget;
        // Installs the vertical layout that fillPeekBody clears and fills.
        new QVBoxLayout(body);
        fillPeekBody(body, card, s);
        auto* confirm = makeFilledDialogButton(tr4(QStringLiteral("확인"), QStringLiteral("Confirm"),
                                                   QStringLiteral("確認"), QStringLiteral("确认")),
                                               13 * s);
        confirm->setObjectName(QStringLiteral("PeekConfirm"));
        auto* dialog = new DraggablePeekDialog(
            DraggablePeekDialog::makeTitle(
                tr4(QStringLiteral("다음 Character 카드"), QStringLiteral("Next Character Card"),
                    QStringLiteral("次のキャラクターカード"), QStringLiteral("下一张角色卡")),
                15 * s),
            body, {confirm});
        dialog->setObjectName(QStringLiteral("PeekCharacterDialog"));
        // Confirm dismisses the route, and the awaited result is dropped.
        QObject::connect(confirm, &QPushButton::clicked, dialog, [dialog] { dismissModalRoute(dialog); });
        // The card is captured by value, so each refill at a new scale draws the same card.
        followWindow(dialog, rebuildWhenScaleChanges(window, [body, card](const QSize& window) {
                         fillPeekBody(body, card, dialogScaleForWindow(window));
                     }));
        return dialog;
    }();
    // Completes only once the route has closed.
    co_await openPeekDialog<bool>(context, panel);
}
