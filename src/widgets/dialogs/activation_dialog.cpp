/*
 * Builds the dialog in which a player pays to activate a character card: a card row with its
 * picture, texts and a draggable diamond stack, a hint, the hand's pearl slots, a reclaim picker
 * and a status line. Taps on pearls, diamond drops on slots and reclaim picks each replace the
 * ActivationChoices and then call refresh, which derives an ActivationView from card, player and
 * choices and pushes it into every slot, the diamond source, the status line, the Activate button
 * and the picker. setWindow rebuilds all content for a window size and is called again through
 * followWindow. Activate closes the route with the payment made from view and choices; Cancel
 * dismisses it, and showActivationDialog awaits the result.
 */
#include "widgets/dialogs/activation_dialog.h"

#include "widgets/dialogs/activation_rules.h"
#include "widgets/kit/palette.h"

#include "l10n/app_localizations.h"
#include "logic/abilities.h"
#include "logic/payment_check.h"
#include "services/assets/asset_service.h"
#include "widgets/cards/back_stacks.h"
#include "widgets/cards/card_geometry.h"
#include "widgets/cards/card_painters.h"
#include "widgets/cards/pearl_tiles.h"
#include "widgets/dialogs/dialog_buttons.h"
#include "widgets/dialogs/dialog_rescale.h"
#include "widgets/dialogs/dialog_scale.h"
#include "widgets/dialogs/dialog_texts.h"
#include "widgets/dialogs/fitted_scroll_area.h"
#include "widgets/dialogs/flow_layout.h"
#include "widgets/dialogs/peek_dialog_route.h"
#include "widgets/kit/drag_scroll.h"
#include "widgets/kit/elided_label.h"
#include "widgets/kit/fonts.h"
#include "widgets/kit/painters.h"
#include "widgets/kit/peek_dialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <cmath>

namespace {

// The status line turns green once the payment can activate and red otherwise; brown fills and
// gold rings the step and value badges.
const QColor kOkGreen = QColor::fromRgba(Palette::successGreen);
const QColor kNotOkRed = QColor::fromRgba(Palette::activationNotOk);
const QColor kInk = QColor::fromRgba(Palette::ink);
const QColor kBadgeBrown = QColor::fromRgba(Palette::activationBadgeFill);
const QColor kBadgeGold = QColor::fromRgba(Palette::activationBadgeRing);

// Rounds to the nearest whole pixel, e.g. 12 * 1.3 = 15.6 gives 16; every scaled margin, spacing
// and size in the dialog goes through it.
int px(double v)
{
    return int(std::lround(v));
}

// The wraps of pearl tiles (the hand and the reclaim picker), before scaling.
constexpr double kPearlSpacing = 2;
constexpr double kPearlLineSpacing = 6;

// tr4 takes its texts in Korean, English, Japanese and Chinese order, as every call here shows;
// the name goes before or after the verb as each language orders it.
QString titleText(const QString& name)
{
    return tr4(name + QStringLiteral(" 활성화"), QStringLiteral("Activate ") + name,
               name + QStringLiteral("を発動"), QStringLiteral("激活") + name);
}

// Reads points and diamonds straight from the card, e.g. 3 and 1 give "Points 3 · Diamonds 1" in
// English.
QString pointsLine(const CharacterCard& card)
{
    const QString p = QString::number(card.points);
    const QString d = QString::number(card.diamonds);
    return tr4(QStringLiteral("점수 ") + p + QStringLiteral(" · 다이아몬드 ") + d,
               QStringLiteral("Points ") + p + QStringLiteral(" · Diamonds ") + d,
               QStringLiteral("得点 ") + p + QStringLiteral(" · ダイヤ ") + d,
               QStringLiteral("分数 ") + p + QStringLiteral(" · 钻石 ") + d);
}

// refresh passes the view's diamond count, so the line follows the diamonds the current choices
// leave, not a fixed total.
QString diamondsLine(int n)
{
    const QString v = QString::number(n);
    return tr4(QStringLiteral("보유 다이아몬드 ") + v + QStringLiteral(" : 드래그 가능"),
               QStringLiteral("Diamonds owned ") + v + QStringLiteral(" : Draggable"),
               QStringLiteral("所持ダイヤ ") + v + QStringLiteral(" : ドラッグ可能"),
               QStringLiteral("持有钻石 ") + v + QStringLiteral(" : 可拖动"));
}

// The card's picture, fitted inside a 9 : 14 box with corners of 12.
class CardPicture : public QWidget {
public:
    // The height follows the width through kCharacterDeckRatio, both rounded to whole pixels, so
    // the widget is exactly the card's box.
    CardPicture(CharacterPtr card, double width, double s, QWidget* parent)
        : QWidget(parent), m_card(std::move(card)), m_s(s)
    {
        setFixedSize(px(width), px(cardHeightFor(width, kCharacterDeckRatio)));
        DraggablePeekDialog::markImage(this);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        // The corner radius scales with the dialog: 12 at scale 1, 18 at scale 1.5.
        paintCharacterFace(painter, QRectF(rect()), m_card->imageAsset, 12 * m_s, ImageFit::Contain, this);
    }

private:
    CharacterPtr m_card;
    double m_s;
};

// The hint of the practice game, in a framed box.
class HintBox : public QWidget {
public:
    // Margins of 10 at scale 1 keep the red hint text inside the framed panel that paintEvent
    // draws around the whole widget.
    HintBox(const QString& text, double s, QWidget* parent) : QWidget(parent), m_s(s)
    {
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(px(10 * s), px(10 * s), px(10 * s), px(10 * s));
        auto* label = new ElidedLabel(text, this);
        label->setTextFont(appFont(14 * s, 800));
        label->setColor(QColor::fromRgba(Palette::errorRed));
        label->setMaxLines(0);
        label->setLineHeight(1.25);
        layout->addWidget(label);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        PanelStyle style;
        // A half-translucent white fill and an ink border, the radius scaling with the dialog like
        // the other panels here.
        style.fill = withOpacity(Qt::white, 0.55);
        style.border = withOpacity(kInk, 0.6);
        style.borderWidth = 1.2;
        style.radius = 8 * m_s;
        paintPanel(painter, QRectF(rect()), style);
    }

private:
    double m_s;
};

// Every plain text line of the dialog is made here; maxLines is passed through as given, 2 for the
// card name and 3 for the status line.
ElidedLabel* textLine(const QString& text, double size, int weight, const QColor& color, QWidget* parent,
                      int maxLines = 0)
{
    auto* label = new ElidedLabel(text, parent);
    label->setTextFont(appFont(size, weight));
    label->setColor(color);
    label->setMaxLines(maxLines);
    return label;
}

} // namespace

// ---- badges of a pearl slot ----

class PearlBadges : public QWidget {
public:
    // An overlay over the whole slot that ignores the mouse, so taps reach the tile beneath; it
    // reads the slot's scale, tile and state on each paint, so setState only has to call update on
    // it.
    explicit PearlBadges(ActivationPearlSlot* slot) : QWidget(slot), m_slot(slot)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const double s = m_slot->m_s;
        const QRect tile = m_slot->m_tile->geometry();
        // A step of zero draws no diamond card; a positive step reads "+2", a negative one "-1".
        if (m_slot->m_step != 0) {
            // A small diamond card with its step, tilted, at 8 from the top and 10 beyond
            // the tile's right edge.
            const QRectF card(tile.right() + 1 + 10 - 30 * s, tile.top() + 8, 30 * s, 48 * s);
            painter.save();
            // Everything after this is drawn in card-centred coordinates, rotated by -0.08
            // radians, about -4.6 degrees.
            painter.translate(card.center());
            painter.rotate(-0.08 * 180.0 / M_PI);
            const QRectF local(-card.width() / 2, -card.height() / 2, card.width(), card.height());
            paintBoxShadow(painter, local, 5,
                           BoxShadow{QColor::fromRgba(Palette::shade(70)), QPointF(0, 2), 6, 0});
            paintRoundedAsset(painter, local, AssetService::kCharacterBack, ImageFit::Cover, 5);
            const QString text = m_slot->m_step > 0 ? QStringLiteral("+%1").arg(m_slot->m_step)
                                                    : QString::number(m_slot->m_step);
            const QFont font = appFont(11 * s, 800);
            const QFontMetricsF metrics(font);
            // The pill is the text's width plus 10 scaled and its height plus 2 scaled, and it
            // hangs 6 scaled past the card's right edge and 4 below its bottom.
            const QSizeF pill(metrics.horizontalAdvance(text) + 10 * s, metrics.height() + 2 * s);
            const QRectF pillBox(local.right() - pill.width() + 6 * s, local.bottom() - pill.height() + 4 * s,
                                 pill.width(), pill.height());
            painter.setPen(QPen(kBadgeGold, 1.2));
            painter.setBrush(kBadgeBrown);
            painter.drawRoundedRect(pillBox, pill.height() / 2, pill.height() / 2);
            painter.setFont(font);
            painter.setPen(QColor::fromRgba(Palette::activationBadgeText));
            painter.drawText(pillBox, Qt::AlignCenter, text);
            painter.restore();
        }
        // "8" when the pearl reads as eight, "?" when it reads as any; with both, the "?" sits 30
        // scaled to the left of the "8".
        if (m_slot->m_eight || m_slot->m_any) {
            const QString text = m_slot->m_eight ? QStringLiteral("8") : QStringLiteral("?");
            // Value badges are placed by their bottom right corner, 4 inside the tile's bottom
            // right.
            paintValueBadge(painter, QPointF(tile.right() + 1 - 4, tile.bottom() + 1 - 4), text, s);
            if (m_slot->m_eight && m_slot->m_any) {
                paintValueBadge(painter, QPointF(tile.right() + 1 - 4 - 30 * s, tile.bottom() + 1 - 4),
                                QStringLiteral("?"), s);
            }
        }
    }

private:
    static void paintValueBadge(QPainter& painter, const QPointF& bottomRight, const QString& text, double s)
    {
        const QFont font = appFont(14 * s, 900);
        const QFontMetricsF metrics(font);
        // A circle as wide as the wider of the text's advance and its ascent, plus 8 scaled, so
        // one character always sits in a round badge.
        const double side = std::max(metrics.horizontalAdvance(text), metrics.ascent()) + 8 * s;
        const QRectF circle(bottomRight.x() - side, bottomRight.y() - side, side, side);
        paintBoxShadow(painter, circle, side / 2,
                       BoxShadow{QColor::fromRgba(Palette::shade(70)), QPointF(0, 2), 6, 0});
        painter.setPen(QPen(kBadgeGold, 1.5 * s));
        painter.setBrush(kBadgeBrown);
        painter.drawEllipse(circle);
        painter.setFont(font);
        painter.setPen(QColor::fromRgba(Palette::activationBadgeText));
        painter.drawText(circle, Qt::AlignCenter, text);
    }

    ActivationPearlSlot* m_slot;
};

// The slot holds its HandPearlTile at its origin and the badge overlay above it; onTap goes to the
// tile, which gets the taps.
ActivationPearlSlot::ActivationPearlSlot(PearlPtr pearl, double tileWidth, double scale,
                                         std::function<void()> onTap, QWidget* parent)
    : QWidget(parent), m_pearl(std::move(pearl)), m_s(scale)
{
    setObjectName(QStringLiteral("ActivationPearlSlot"));
    auto* tile = new HandPearlTile(
        {.card = m_pearl, .selected = false, .onTap = std::move(onTap), .width = tileWidth}, this);
    m_tile = tile;
    tile->move(0, 0);
    // Room beyond the right edge for the diamond badge, which overhangs the tile.
    setFixedSize(tile->width() + 10, tile->height());
    // Raised over the tile so the badges paint on top of it.
    m_badges = new PearlBadges(this);
    m_badges->setGeometry(rect());
    m_badges->raise();
}

void ActivationPearlSlot::setState(bool selected, int step, bool eight, bool any)
{
    // m_tile is the HandPearlTile made in the constructor. Only a changed selection touches the
    // tile's props; step and badge state live on the slot and repaint through the overlay.
    auto* tile = static_cast<HandPearlTile*>(m_tile);
    HandPearlTile::Props props = tile->props();
    if (props.selected != selected) {
        props.selected = selected;
        tile->setProps(std::move(props));
    }
    m_step = step;
    m_eight = eight;
    m_any = any;
    m_badges->update();
}

// Empty: the tile and the badge overlay do all the painting of the slot.
void ActivationPearlSlot::paintEvent(QPaintEvent*) {}

// ---- the draggable diamonds ----

QPixmap diamondDragPixmap(int count, double scale, double dpr)
{
    // The stack as the dialog draws it, enlarged 1.8 times the scale and at 80% opacity; e.g. a
    // stack 60 by 50 at scale 1 becomes 108 by 90 logical, 216 by 180 device pixels on a screen of
    // ratio 2.
    const double zoom = 1.8 * scale;
    const StackLayout layout = diamondStackLayout(count, std::nullopt, 31);
    // Kept at least 1 by 1, so even a zero-size stack gives a pixmap that can be filled and
    // painted.
    const QSize logical = (layout.size * zoom).toSize().expandedTo(QSize(1, 1));
    QPixmap pixmap(logical * dpr);
    pixmap.setDevicePixelRatio(dpr);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setOpacity(0.8);
    painter.scale(zoom, zoom);
    paintBackStack(painter, layout, AssetService::kCharacterBack, 5.0);
    return pixmap;
}

// The stack child ignores the mouse, so every press lands on this widget, which runs the drag
// itself.
DiamondDragSource::DiamondDragSource(double scale, std::function<void(ActivationPearlSlot*)> onDrop,
                                     QWidget* parent)
    : QWidget(parent), m_s(scale), m_onDrop(std::move(onDrop))
{
    setObjectName(QStringLiteral("DiamondDragSource"));
    DraggablePeekDialog::markImage(this);
    // Dragged onto a pearl, never a handle that scrolls the dialog's body.
    DragScroller::keepOwnDrag(this);
    m_stack = new DiamondCardStack({.count = 0, .cardWidth = 31}, this);
    m_stack->setAttribute(Qt::WA_TransparentForMouseEvents);
    setCount(0);
}

void DiamondDragSource::setCount(int count)
{
    m_count = count;
    // Nothing left to spend: no cards drawn and nothing to grab.
    m_stack->setProps({.count = std::max(count, 0), .visibleCount = std::max(count, 0), .cardWidth = 31});
    // The source takes the stack's size, so it shrinks to an empty stack's size when the count
    // reaches zero.
    setFixedSize(m_stack->size());
    setCursor(count > 0 ? Qt::OpenHandCursor : Qt::ArrowCursor);
}

void DiamondDragSource::mousePressEvent(QMouseEvent* event)
{
    event->accept();
    // Any earlier feedback is dropped first; only a left press with diamonds left then starts a
    // new drag.
    endDrag();
    if (event->button() != Qt::LeftButton || m_count <= 0) {
        return;
    }
    QWidget* window = this->window();
    // A child of the top-level window, so the feedback can float over the whole dialog while it
    // follows the cursor.
    auto* feedback = new QLabel(window);
    feedback->setObjectName(QStringLiteral("DiamondDragFeedback"));
    feedback->setAttribute(Qt::WA_TransparentForMouseEvents);
    feedback->setPixmap(diamondDragPixmap(m_count, m_s, devicePixelRatioF()));
    feedback->adjustSize();
    m_feedback = feedback;
    // Anchored where the stack was grabbed, enlarged with the stack and raised.
    m_anchor = event->position() * (1.8 * m_s) + QPointF(0, 50 * m_s);
    moveFeedback(event->globalPosition());
    feedback->show();
    feedback->raise();
}

void DiamondDragSource::moveFeedback(const QPointF& global)
{
    if (m_feedback == nullptr) {
        return;
    }
    // The screen position is mapped into the window, the feedback's parent, then shifted back by
    // the anchor.
    const QPointF at = m_feedback->parentWidget()->mapFromGlobal(global) - m_anchor;
    m_feedback->move(at.toPoint());
}

void DiamondDragSource::mouseMoveEvent(QMouseEvent* event)
{
    event->accept();
    moveFeedback(event->globalPosition());
}

void DiamondDragSource::mouseReleaseEvent(QMouseEvent* event)
{
    event->accept();
    if (m_feedback == nullptr) {
        return;
    }
    // The position is mapped before endDrag; endDrag hides the feedback, so childAt finds what
    // lies beneath it, and walking up the parents reaches the slot from its tile.
    QWidget* window = this->window();
    const QPoint at = window->mapFromGlobal(event->globalPosition()).toPoint();
    endDrag();
    for (QWidget* w = window->childAt(at); w != nullptr; w = w->parentWidget()) {
        if (auto* slot = qobject_cast<ActivationPearlSlot*>(w)) {
            if (m_onDrop) {
                // A copy is called, so the callable stays alive through the call whatever the drop
                // does to this source.
                const auto drop = m_onDrop;
                drop(slot);
            }
            return;
        }
    }
}

void DiamondDragSource::endDrag()
{
    if (m_feedback != nullptr) {
        m_feedback->hide();
        // Deleted later rather than at once, as the drag ends inside this widget's own mouse
        // handlers.
        m_feedback->deleteLater();
        m_feedback = nullptr;
    }
}

// ---- the dialog ----

ActivationDialogBody::ActivationDialogBody(CharacterPtr card, PlayerPtr player, RoomPtr room,
                                           std::optional<QString> hint, const QSize& window, QWidget* parent)
    : QWidget(parent), m_card(std::move(card)), m_player(std::move(player)), m_room(std::move(room)),
      m_hint(std::move(hint)), m_choices(std::make_unique<ActivationChoices>()),
      m_view(std::make_unique<ActivationView>())
{
    setObjectName(QStringLiteral("ActivationDialogBody"));
    // Only the scale is needed here for the buttons; setWindow works out all the metrics again.
    const double s = activationDialogMetrics(window).scale;
    // The cost label is computed once and reused by every status text refresh shows.
    m_costLabel = costLabel(*m_card, AppLocalizations::of());
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    m_cancel = makeTextDialogButton(dialogText(DialogText::Cancel), 13 * s);
    m_cancel->setObjectName(QStringLiteral("ActivationCancel"));
    m_activate = makeFilledDialogButton(tr4(QStringLiteral("활성화"), QStringLiteral("Activate"),
                                            QStringLiteral("発動"), QStringLiteral("激活")),
                                        13 * s);
    m_activate->setObjectName(QStringLiteral("ActivationActivate"));
    connect(m_cancel, &QPushButton::clicked, this, [this] { dismissModalRoute(this); });
    connect(m_activate, &QPushButton::clicked, this, [this] {
        // Checked again even though refresh disables the button whenever the view cannot activate.
        if (!m_view->canActivate) {
            return;
        }
        // Closes with the payment derived from the current view and choices, shared as const.
        closeModalRoute(this,
                        std::make_shared<const ActivationPayment>(activationPaymentOf(*m_view, *m_choices)));
    });
    // Builds the content for the first time; followWindow later calls the same method with new
    // window sizes.
    setWindow(window);
}

void ActivationDialogBody::setWindow(const QSize& window)
{
    const ActivationDialogMetrics metrics = activationDialogMetrics(window);
    m_s = metrics.scale;
    m_narrow = metrics.narrow;
    const double s = m_s;
    const AppLocalizations& l10n = AppLocalizations::of();
    if (m_content != nullptr) {
        // The old tiles go after the event being handled (it may come from one of them).
        m_content->hide();
        layout()->removeWidget(m_content);
        m_content->deleteLater();
        m_content = nullptr;
    }
    // Slots and reclaim tiles belonged to the old content and go with it; choices and view are
    // kept, so a rebuild keeps the player's selections.
    m_slots.clear();
    m_reclaimTiles.clear();
    m_content = new QWidget(this);
    m_content->setObjectName(QStringLiteral("ActivationContent"));
    m_column = new QVBoxLayout(m_content);
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(0);

    // The card row.
    auto* cardRow = new QHBoxLayout;
    cardRow->setSpacing(0);
    // No picture when the card has no image asset or an empty one; the info column then starts at
    // the left edge.
    if (m_card->imageAsset && !m_card->imageAsset->isEmpty()) {
        cardRow->addWidget(new CardPicture(m_card, metrics.pictureWidth, s, m_content), 0, Qt::AlignTop);
        cardRow->addSpacing(px(16 * s));
    }
    auto* info = new QVBoxLayout;
    info->setSpacing(0);
    info->addWidget(textLine(m_card->name, 20 * s, 800, kInk, m_content, 2));
    info->addWidget(textLine(dialogText(DialogText::CostLabel) + QStringLiteral(": ") + m_costLabel, 14 * s,
                             400, kInk, m_content));
    info->addWidget(textLine(pointsLine(*m_card), 14 * s, 400, kInk, m_content));
    const QString ability = abilityLabel(*m_card, l10n);
    if (!ability.isEmpty()) {
        info->addWidget(textLine(ability, 14 * s, 400, kInk, m_content));
    }
    info->addSpacing(px(12 * s));
    m_diamondsLine = textLine(QString(), 14 * s, 700, kInk, m_content);
    m_diamondsLine->setObjectName(QStringLiteral("ActivationDiamondsLine"));
    info->addWidget(m_diamondsLine);
    // The drop hands over the slot's pearl id; dropDiamondOn looks the slot up again in m_slots
    // and ignores an id it does not find.
    m_diamonds = new DiamondDragSource(
        s, [this](ActivationPearlSlot* slot) { dropDiamondOn(slot->pearl()->id); }, m_content);
    info->addSpacing(px(4 * s));
    info->addWidget(m_diamonds, 0, Qt::AlignLeft);
    info->addStretch(1);
    cardRow->addLayout(info, 1);
    m_column->addLayout(cardRow);
    m_column->addSpacing(px(12 * s));

    if (m_hint && !m_hint->isEmpty()) {
        m_column->addWidget(new HintBox(*m_hint, s, m_content));
        m_column->addSpacing(px(12 * s));
    }

    m_column->addWidget(textLine(tr4(QStringLiteral("손패 진주"), QStringLiteral("Hand Pearls"),
                                     QStringLiteral("手札の真珠"), QStringLiteral("手牌珍珠")),
                                 14 * s, 700, kInk, m_content));
    m_column->addSpacing(px(6 * s));
    auto* hand = new QWidget(m_content);
    auto* flow = new FlowLayout(hand, px(kPearlSpacing * s), px(kPearlLineSpacing * s));
    // Null entries of the hand are skipped; each real pearl gets a slot whose tap toggles it by
    // id.
    for (const PearlPtr& pearl : m_player->hand) {
        if (!pearl) {
            continue;
        }
        const int id = pearl->id;
        auto* slot = new ActivationPearlSlot(
            pearl, metrics.pearlWidth, s, [this, id] { tapPearl(id); }, hand);
        flow->addWidget(slot);
        m_slots << slot;
    }
    // Activated wild pearls follow the hand's pearls in the same flow but are not slots: they take
    // no taps and no diamond drops.
    for (const QJsonObject& wild : collectActivatedWildPearls(*m_player)) {
        flow->addWidget(new BonusPearlTile({.wildPearl = wild, .scale = s}, hand));
    }
    m_column->addWidget(hand);

    m_column->addSpacing(px(10 * s));
    m_reclaim = new QWidget(m_content);
    m_reclaim->setObjectName(QStringLiteral("ReclaimPicker"));
    auto* reclaimColumn = new QVBoxLayout(m_reclaim);
    reclaimColumn->setContentsMargins(0, 0, 0, 0);
    reclaimColumn->setSpacing(px(8 * s));
    reclaimColumn->addWidget(
        textLine(tr4(QStringLiteral("다시 회수할 카드 선택"), QStringLiteral("Select card to reclaim"),
                     QStringLiteral("回収するカードを選択"), QStringLiteral("选择要回收的卡")),
                 14 * s, 700, kInk, m_reclaim));
    // The tiles host is the second item of the picker's column; rebuildReclaimPicker finds it by
    // that index, so the title must stay first.
    auto* reclaimTiles = new QWidget(m_reclaim);
    new FlowLayout(reclaimTiles, px(kPearlSpacing * s), px(kPearlLineSpacing * s));
    reclaimColumn->addWidget(reclaimTiles);
    m_column->addWidget(m_reclaim);
    // Stays when the picker is hidden: the status line keeps its distance from the hand.
    m_column->addSpacing(px(10 * s));

    // Up to three lines, red until refresh finds the payment valid.
    m_status = textLine(QString(), 12 * s, 800, kNotOkRed, m_content, 3);
    m_status->setObjectName(QStringLiteral("ActivationStatus"));
    m_status->setLineHeight(1.2);
    m_column->addWidget(m_status);

    layout()->addWidget(m_content);
    m_content->show();
    // Fills the new widgets from the current choices, which may already hold selections from
    // before a rebuild.
    refresh();
}

ActivationDialogBody::~ActivationDialogBody() = default;

// A linear search over the current slots; null when no slot has that pearl id.
ActivationPearlSlot* ActivationDialogBody::pearlSlot(int pearlId) const
{
    for (ActivationPearlSlot* slot : m_slots) {
        if (slot->pearl()->id == pearlId) {
            return slot;
        }
    }
    return nullptr;
}

QString ActivationDialogBody::statusText() const
{
    return m_status->text();
}

QString ActivationDialogBody::diamondsLineText() const
{
    return m_diamondsLine->text();
}

QList<QWidget*> ActivationDialogBody::reclaimTiles() const
{
    return m_reclaimTiles;
}

void ActivationDialogBody::tapPearl(int pearlId)
{
    *m_choices = toggledPearl(*m_choices, pearlId);
    refresh();
}

void ActivationDialogBody::dropDiamondOn(int pearlId)
{
    ActivationPearlSlot* slot = pearlSlot(pearlId);
    if (slot == nullptr) {
        return;
    }
    *m_choices = droppedDiamond(*m_card, *m_player, *m_choices, *slot->pearl());
    refresh();
}

void ActivationDialogBody::pickReclaim(int pearlId)
{
    // Set directly, not toggled: picking the same pearl again keeps it picked.
    m_choices->reclaimPearl = pearlId;
    refresh();
}

void ActivationDialogBody::refresh()
{
    *m_view = deriveActivationView(*m_card, *m_player, *m_choices);
    for (ActivationPearlSlot* slot : m_slots) {
        const PearlCard& pearl = *slot->pearl();
        slot->setState(m_choices->selection.contains(pearl.id), m_view->stepOn(pearl.id),
                       m_view->readsAsEight(pearl), m_view->readsAsAny(pearl));
    }
    m_diamondsLine->setText(diamondsLine(m_view->diamondCount));
    m_diamonds->setCount(m_view->diamondCount);
    // The stack can also be hidden outright when the view says so, apart from setCount emptying it
    // at zero.
    m_diamonds->setVisible(m_view->showsDiamondStack);
    m_status->setText(activationStatusText(m_view->status, m_costLabel));
    m_status->setColor(m_view->canActivate ? kOkGreen : kNotOkRed);
    m_activate->setEnabled(m_view->canActivate);
    // Last, because the picker reads the view's selected pearls and the current reclaim pick.
    rebuildReclaimPicker();
}

void ActivationDialogBody::rebuildReclaimPicker()
{
    // Item 1 of the picker's column is the tiles host made in setWindow.
    QWidget* host = m_reclaim->layout()->itemAt(1)->widget();
    // Old tiles are hidden and deleted later, as a tap on one of them, through pickReclaim and
    // refresh, may be the event being handled.
    for (QWidget* tile : m_reclaimTiles) {
        tile->hide();
        tile->deleteLater();
    }
    m_reclaimTiles.clear();
    m_reclaim->setVisible(m_view->showsReclaimPicker);
    if (!m_view->showsReclaimPicker) {
        return;
    }
    // One tile per selected pearl, 65 wide at scale 1, shown selected when it is the current
    // reclaim pick.
    for (const PearlPtr& pearl : m_view->selectedPearls) {
        const int id = pearl->id;
        auto* tile = new HandPearlTile({.card = pearl,
                                        .selected = m_choices->reclaimPearl == id,
                                        .onTap = [this, id] { pickReclaim(id); },
                                        .width = 65 * m_s},
                                       host);
        tile->setObjectName(QStringLiteral("ReclaimTile"));
        host->layout()->addWidget(tile);
        tile->show();
        m_reclaimTiles << tile;
    }
}

DraggablePeekDialog* buildActivationDialog(const CharacterPtr& card, const PlayerPtr& player,
                                           const RoomPtr& room, const std::optional<QString>& hint,
                                           const QSize& window)
{
    const ActivationDialogMetrics metrics = activationDialogMetrics(window);
    auto* body = new ActivationDialogBody(card, player, room, hint, window);
    // The body sits in a FittedScrollArea; Cancel and Activate come from the body, so the dialog's
    // buttons act on the body's state.
    auto* scroll = new FittedScrollArea(body);
    scroll->setObjectName(QStringLiteral("ActivationScroll"));
    // A drag on the body's texts and empty space moves the panel, as it does anywhere on
    // it; the body scrolls with the wheel and its scroll bar.
    DragScroller::keepOwnDrag(scroll);
    auto* dialog =
        new DraggablePeekDialog(DraggablePeekDialog::makeTitle(titleText(card->name), 15 * metrics.scale),
                                scroll, {body->cancelButton(), body->activateButton()});
    dialog->setObjectName(QStringLiteral("ActivationDialog"));
    // The dialog's width follows the window through the same metrics the body uses.
    dialog->setWidthRule([](const QSize& w) { return activationDialogMetrics(w).dialogWidth; });
    // followWindow gets a handler made by rebuildWhenMeasuresChange from the starting window, the
    // metrics function and the body's setWindow.
    followWindow(dialog,
                 rebuildWhenMeasuresChange<ActivationDialogMetrics>(
                     window, activationDialogMetrics, [body](const QSize& w) { body->setWindow(w); }));
    return dialog;
}

QCoro::Task<std::optional<ActivationPaymentPtr>> showActivationDialog(QWidget* context, CharacterPtr card,
                                                                      PlayerPtr player, RoomPtr room,
                                                                      std::optional<QString> hint)
{
    // Without a card or a player no dialog opens and the result is empty.
    if (!card || !player) {
        co_return std::nullopt;
    }
    const QSize window = dialogWindowSize(context);
    QWidget* panel = buildActivationDialog(card, player, room, hint, window);
    // Resolves with what the dialog's route closes with: the payment from Activate, or what a
    // dismissal gives.
    co_return co_await openPeekDialog<ActivationPaymentPtr>(context, panel);
}
