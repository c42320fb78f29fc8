/*
 * Builds the player details panel: a strip with score, hand count and diamond count, a heading,
 * and then either a wrap of the activated character cards or a "none" line, all under a title row
 * with an OK button in a draggable peek dialog. PlayerDetailsDialog keeps the id of the card whose
 * bubble is open in m_state, and the card views it created in m_cards. tapCard works out the new
 * open id with tappedBubbleCard and pushes the selected flag only to views whose flag changes.
 * When the scale for the window changes, the follow-window callback refills the title and calls
 * setWindow, which rebuilds the whole body at the new scale but keeps m_state. showPlayerDetails
 * opens the panel as a route that a tap outside dismisses, and ignores its result.
 */
#include "widgets/dialogs/player_details.h"

#include "l10n/app_localizations.h"
#include "models/server_text.h"
#include "widgets/cards/character_card_with_bubble.h"
#include "widgets/cards/stat_item.h"
#include "widgets/dialogs/dialog_buttons.h"
#include "widgets/dialogs/dialog_icons.h"
#include "widgets/dialogs/dialog_rescale.h"
#include "widgets/dialogs/dialog_scale.h"
#include "widgets/dialogs/dialog_texts.h"
#include "widgets/dialogs/flow_layout.h"
#include "widgets/dialogs/peek_dialog_route.h"
#include "widgets/kit/elided_label.h"
#include "widgets/kit/fonts.h"
#include "widgets/kit/icons.h"
#include "widgets/kit/painters.h"
#include "widgets/kit/palette.h"
#include "widgets/kit/peek_dialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>

namespace {

// Rounds a scaled measure to the nearest whole pixel, with halves going away from zero: px(8 *
// 1.25) = 10 and px(2.5) = 3.
int px(double v)
{
    return int(std::lround(v));
}

// Three stat items in a row, with a stretch before the first and after each one, so the items sit
// in equal gaps across the width.
class StatsBox : public QWidget {
public:
    StatsBox(const PlayerState& player, double s, QWidget* parent) : QWidget(parent), m_s(s)
    {
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(px(8 * s), px(12 * s), px(8 * s), px(12 * s));
        row->addStretch(1);
        // Captures the row layout and s by reference; it is only called while the constructor
        // runs.
        const auto add = [&](const QString& label, int value, char16_t icon, QRgb color) {
            row->addWidget(new StatItem({.label = label,
                                         .value = QString::number(value),
                                         .icon = icon,
                                         .iconColor = QColor::fromRgba(color),
                                         .scale = s},
                                        this));
            row->addStretch(1);
        };
        add(tr4(QStringLiteral("점수"), QStringLiteral("Score"), QStringLiteral("得点"),
                QStringLiteral("分数")),
            player.score, DialogIcon::star(), Palette::caramel);
        add(tr4(QStringLiteral("손패"), QStringLiteral("Hand"), QStringLiteral("手札"),
                QStringLiteral("手牌")),
            player.handCount, DialogIcon::cardStack(), Palette::brown);
        // The diamond stat is the number of diamond cards, cast from the list's size type to int.
        add(dialogText(DialogText::DiaLabel), int(player.diamondCards.size()), DialogIcon::diamond(),
            Palette::diamondBlue);
    }

protected:
    // Paints a half-transparent white rounded panel behind the items; the radius follows the
    // scale, which is why m_s is kept.
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        PanelStyle style;
        style.fill = withOpacity(Qt::white, 0.5);
        style.radius = 12 * m_s;
        paintPanel(painter, QRectF(rect()), style);
    }

private:
    double m_s;
};

} // namespace

// Comparing the optional with the int is false when nothing is open, so the tapped card opens.
// Examples: open 3, tapped 3 gives none; open 3, tapped 5 gives 5; nothing open, tapped 3 gives 3.
std::optional<int> tappedBubbleCard(std::optional<int> open, int tapped)
{
    return open == tapped ? std::nullopt : std::optional<int>(tapped);
}

PlayerDetailsDialog::PlayerDetailsDialog(PlayerPtr player, const QSize& window, QWidget* parent)
    : QWidget(parent), m_player(std::move(player))
{
    setObjectName(QStringLiteral("PlayerDetailsDialog"));
    // The outer layout has no margins or spacing, so m_content fills the widget. setWindow builds
    // the first body and dereferences the player, so the player must not be null.
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    setWindow(window);
}

void PlayerDetailsDialog::setWindow(const QSize& window)
{
    const double s = dialogScaleForWindow(window);
    // On a rebuild, hide and removeWidget take the old body out of view and out of the layout at
    // once, while deleteLater defers its destruction to the event loop.
    if (m_content != nullptr) {
        m_content->hide();
        layout()->removeWidget(m_content);
        m_content->deleteLater();
    }
    // Cleared before new views are made, so tapCard only reaches the views of the current body.
    // The old views go with the old m_content.
    m_cards.clear();
    m_content = new QWidget(this);
    auto* column = new QVBoxLayout(m_content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(new StatsBox(*m_player, s, m_content));
    column->addSpacing(px(20 * s));
    auto* heading =
        new ElidedLabel(tr4(QStringLiteral("활성화된 캐릭터"), QStringLiteral("Activated Characters"),
                            QStringLiteral("発動済みキャラクター"), QStringLiteral("已激活角色")),
                        m_content);
    heading->setTextFont(appFont(16 * s, 700));
    heading->setColor(QColor::fromRgba(Palette::ink));
    column->addWidget(heading);
    column->addSpacing(px(12 * s));
    if (!m_player->activated.isEmpty()) {
        column->addSpacing(px(8 * s));
        auto* wrap = new QWidget(m_content);
        auto* flow = new FlowLayout(wrap, px(2 * s), px(2 * s));
        for (const CharacterPtr& card : m_player->activated) {
            if (!card) {
                continue;
            }
            const int id = card->id;
            // The selected flag is read from m_state, so a bubble that was open stays open across
            // a rebuild at a new scale.
            auto* view = new CharacterCardWithBubble({.card = card,
                                                      .selected = m_state.openBubbleCardId == id,
                                                      .onTap = [this, id] { tapCard(id); },
                                                      .scale = s},
                                                     wrap);
            flow->addWidget(view);
            // m_cards follows the order of activated with the null entries left out, so each view
            // in it has a card that tapCard can dereference.
            m_cards << view;
        }
        column->addWidget(wrap);
    } else {
        column->addSpacing(px(8 * s));
        auto* none = new ElidedLabel(
            tr4(QStringLiteral("활성화된 캐릭터가 없습니다."), QStringLiteral("No activated characters."),
                QStringLiteral("発動済みキャラクターはありません。"), QStringLiteral("没有已激活角色。")),
            m_content);
        none->setObjectName(QStringLiteral("NoActivatedCharacters"));
        none->setTextFont(appFont(14 * s));
        none->setColor(QColor::fromRgba(Palette::faintText));
        column->addWidget(none);
        column->addSpacing(px(8 * s));
    }
    // The new body is created as a child of a widget that may already be visible, so it is shown
    // explicitly.
    layout()->addWidget(m_content);
    m_content->show();
}

// Each view's props are copied and compared, and setProps is called only where the selected flag
// flips. Usually that is just the card that was open and the card that was tapped.
void PlayerDetailsDialog::tapCard(int cardId)
{
    m_state.openBubbleCardId = tappedBubbleCard(m_state.openBubbleCardId, cardId);
    for (CharacterCardWithBubble* view : m_cards) {
        CharacterCardWithBubble::Props props = view->props();
        props.selected = m_state.openBubbleCardId == props.card->id;
        if (props.selected != view->props().selected) {
            view->setProps(std::move(props));
        }
    }
}

QString playerDetailsTitle(const QString& name)
{
    // Isolated, so that a name written right to left cannot carry the words around it.
    const QString shown = isolatedRun(name);
    return tr4(shown + QStringLiteral(" 정보"), shown + QStringLiteral("'s Info"),
               shown + QStringLiteral("の情報"), shown + QStringLiteral("的信息"));
}

namespace {

// The header: the person icon and "<name>'s Info" at scale s, filled anew on a rescale.
void fillPlayerTitle(QWidget* title, const QString& name, double s)
{
    // The static_cast expects title to carry a QHBoxLayout, which buildPlayerDetailsDialog
    // installs before the first fill. Each layout item is deleted at once, while its widget is
    // hidden and deleted later.
    auto* row = static_cast<QHBoxLayout*>(title->layout());
    while (QLayoutItem* item = row->takeAt(0)) {
        if (QWidget* w = item->widget()) {
            w->hide();
            w->deleteLater();
        }
        delete item;
    }
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(px(8 * s));
    auto* icon = new QLabel(title);
    icon->setPixmap(materialIconPixmap(DialogIcon::person(), QColor::fromRgba(Palette::brown), 20 * s));
    row->addWidget(icon);
    auto* text = new ElidedLabel(playerDetailsTitle(name), title);
    text->setObjectName(QStringLiteral("PlayerDetailsTitle"));
    text->setTextFont(appFont(15 * s, 800));
    text->setColor(QColor::fromRgba(Palette::ink));
    // Kept to a single unwrapped line. The stretch factor of 1 given below hands it the width left
    // after the icon.
    text->setMaxLines(1);
    text->setWordWrap(false);
    row->addWidget(text, 1);
}

} // namespace

DraggablePeekDialog* buildPlayerDetailsDialog(const PlayerPtr& player, const QSize& window)
{
    const double s = dialogScaleForWindow(window);
    auto* title = new QWidget;
    new QHBoxLayout(title);
    // The name is copied, so the rescale callback below holds its own QString by value.
    const QString name = player->name;
    fillPlayerTitle(title, name, s);
    auto* body = new PlayerDetailsDialog(player, window);
    auto* ok =
        makeTextDialogButton(dialogText(DialogText::ConfirmOk), 13 * s, QColor::fromRgba(Palette::brown));
    ok->setObjectName(QStringLiteral("PlayerDetailsOk"));
    auto* dialog = new DraggablePeekDialog(title, body, {ok});
    dialog->setObjectName(QStringLiteral("PlayerDetailsPanel"));
    // Tying the connection to dialog ends it when the dialog goes. OK dismisses the route without
    // a value.
    QObject::connect(ok, &QPushButton::clicked, dialog, [dialog] { dismissModalRoute(dialog); });
    // On a change of scale, the title is refilled and the body is rebuilt for the new window size.
    // Both are captured as raw pointers.
    followWindow(dialog, rebuildWhenScaleChanges(window, [title, name, body](const QSize& w) {
                     fillPlayerTitle(title, name, dialogScaleForWindow(w));
                     body->setWindow(w);
                 }));
    return dialog;
}

void showPlayerDetails(QWidget* context, const PlayerPtr& player)
{
    // With no context or no player, nothing opens.
    if (context == nullptr || !player) {
        return;
    }
    const QSize window = dialogWindowSize(context);
    // The true sets barrierDismissible. The empty continuation, tied to context, lets this return
    // at once while the route stays open.
    QCoro::connect(openPeekDialog<bool>(context, buildPlayerDetailsDialog(player, window), true), context,
                   [](const std::optional<bool>&) {});
}
