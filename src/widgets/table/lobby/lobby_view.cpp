#include "widgets/table/lobby/lobby_view.h"

#include "services/session/endpoints.h"
#include "services/voice/voice_controller.h"
#include "widgets/kit/app_snackbar.h"
#include "widgets/kit/drag_scroll.h"
#include "widgets/kit/palette.h"
#include "widgets/kit/scroll_bar_style.h"
#include "widgets/kit/section_panel.h"
#include "widgets/social/public_rooms_section.h"
#include "widgets/table/lobby/lobby_panel.h"
#include "widgets/table/lobby/lobby_rules.h"
#include "widgets/table/lobby/lobby_texts.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QScroller>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>

namespace {

constexpr int kGap = 12;
// The share badge's icon (share).
constexpr char16_t kShareIcon = 0xe80d;

} // namespace

LobbyView::LobbyView(LobbyViewProps props, QWidget* parent) : QWidget(parent)
{
    m_side = new QScrollArea(this);
    m_side->setFrameShape(QFrame::NoFrame);
    m_side->setWidgetResizable(true);
    m_side->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_side->setAttribute(Qt::WA_TranslucentBackground);
    m_side->viewport()->setAutoFillBackground(false);
    QScroller::grabGesture(m_side->viewport(), QScroller::TouchGesture);
    m_side->viewport()->installEventFilter(this);
    // A thin bar over the column's edge, so the panel keeps the column's width.
    applyThinScrollBar(m_side->verticalScrollBar(), QColor::fromRgba(Palette::scrollThumbOnLight));

    m_sideContent = new QWidget;
    auto* column = new QVBoxLayout(m_sideContent);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(kGap);
    m_panel = new LobbyPanel;
    auto* section = new SectionPanel(m_panel, SectionPanel::kPadding, 1.0);
    section->setObjectName(QStringLiteral("lobbySectionPanel"));
    column->addWidget(section);
    column->addStretch(1);
    m_side->setWidget(m_sideContent);
    // Rooms that arrive, a seat that joins or a new language change how tall the column's
    // content is.
    m_sideContent->installEventFilter(this);
    // setWidget() turns the filled background on: it would paint the page's colour under the
    // column wherever its panels leave a gap.
    m_sideContent->setAutoFillBackground(false);

    m_abilityHost = new QWidget(this);
    m_abilityHost->setLayout(new QVBoxLayout);
    m_abilityHost->layout()->setContentsMargins(0, 0, 0, 0);
    m_scoreHost = new QWidget(this);
    m_scoreHost->setLayout(new QVBoxLayout);
    m_scoreHost->layout()->setContentsMargins(0, 0, 0, 0);

    // Every text of the lobby follows the language without losing its place.
    connect(&LocalizationScope::instance(), &LocalizationScope::changed, this, [this] { setProps(m_props); });
    setProps(std::move(props));
}

LobbyView::~LobbyView() = default;

void LobbyView::setProps(LobbyViewProps props)
{
    if (props.voiceController != m_voice) {
        if (m_voice)
            disconnect(m_voice, nullptr, this, nullptr);
        m_voice = props.voiceController;
        if (m_voice)
            connect(m_voice, &VoiceController::changed, this, [this] { setProps(m_props); });
    }
    m_props = std::move(props);

    auto* section = m_panel->parentWidget();
    if (auto* panel = qobject_cast<SectionPanel*>(section))
        panel->setScale(m_props.scale);
    LobbyViewProps shown = m_props;
    shown.me = lobby_rules::viewerSeat(m_props.me, m_props.isSpectator);
    shown.voiceController = m_voice.data();
    m_panel->setProps(shown, invitationText(), [this] { shareInvite(); });

    // Under the lobby panel, above the column's stretch.
    placeSlot(m_publicRooms, m_props.publicRoomsSection, static_cast<QBoxLayout*>(m_sideContent->layout()),
              1);
    placeSlot(m_ability, m_props.abilityColumn, static_cast<QBoxLayout*>(m_abilityHost->layout()), -1);
    placeSlot(m_score, m_props.scoreColumn, static_cast<QBoxLayout*>(m_scoreHost->layout()), -1);
    layoutColumns();
}

void LobbyView::placeSlot(HeldView& held, QWidget* given, QBoxLayout* layout, int index)
{
    if (given == held.view)
        return;
    // A view the host has put somewhere else meanwhile is no longer this lobby's to hand back.
    if (held.view && held.view->parentWidget() == layout->parentWidget()) {
        QWidget* view = held.view;
        layout->removeWidget(view);
        view->hide();
        // Back where it came from: a host that looks for its view under itself finds it
        // again, and its owner deletes it. One whose owner went meanwhile has nobody left.
        if (!held.hadOwner)
            view->setParent(nullptr);
        else if (held.owner)
            view->setParent(held.owner);
        else
            view->deleteLater();
    }
    held.view = given;
    held.owner = given ? given->parentWidget() : nullptr;
    held.hadOwner = held.owner != nullptr;
    if (given) {
        layout->insertWidget(index, given);
        given->show();
    }
}

std::optional<QString> LobbyView::invitationText() const
{
    if (!m_props.room)
        return std::nullopt;
    const QUrl site = m_props.websiteUrl.isEmpty() ? Endpoints::websiteUrl() : m_props.websiteUrl;
    const std::optional<QString> link = lobby_rules::inviteLink(site, m_props.room->roomCode);
    if (!link)
        return std::nullopt;
    return lobby_rules::inviteText(AppLocalizations::of().language(), *link);
}

bool LobbyView::shareInvite()
{
    const std::optional<QString> text = invitationText();
    if (!text)
        return false;
    // The desktop's share: the invitation goes to the clipboard, and a notice says so.
    if (QClipboard* clipboard = QGuiApplication::clipboard())
        clipboard->setText(*text);
    const QString notice = tr4(lobby_texts::kInviteCopied);
    if (m_props.onNotice) {
        const auto onNotice = m_props.onNotice;
        onNotice(notice);
    } else {
        AppSnackBar::show(this, notice, {.icon = kShareIcon});
    }
    return true;
}

bool LobbyView::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_sideContent && event->type() == QEvent::LayoutRequest && !m_layoutQueued) {
        m_layoutQueued = true;
        QTimer::singleShot(0, this, [this] {
            m_layoutQueued = false;
            layoutColumns();
        });
    }
    if (watched != m_side->viewport())
        return QWidget::eventFilter(watched, event);
    QScrollBar* bar = m_side->verticalScrollBar();
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::LeftButton) {
            m_dragStart = mouse->globalPosition();
            m_dragStartValue = bar->value();
            m_dragging = false;
            return true;
        }
        break;
    }
    case QEvent::MouseMove: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (m_dragStart && (mouse->buttons() & Qt::LeftButton)) {
            const double dy = mouse->globalPosition().y() - m_dragStart->y();
            if (m_dragging || DragScroller::movedIntoDrag(QPoint(0, int(std::lround(dy))))) {
                m_dragging = true;
                bar->setValue(m_dragStartValue - int(std::lround(dy)));
            }
            return true;
        }
        break;
    }
    case QEvent::MouseButtonRelease:
        if (m_dragStart) {
            m_dragStart.reset();
            m_dragging = false;
            return true;
        }
        break;
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

void LobbyView::resizeEvent(QResizeEvent*)
{
    layoutColumns();
}

int LobbyView::sideContentHeight(int width) const
{
    const QLayout* column = m_sideContent->layout();
    return column->hasHeightForWidth() ? column->totalHeightForWidth(width)
                                       : column->totalSizeHint().height();
}

void LobbyView::layoutColumns()
{
    // The column is as wide as its texts need, where the catalogue can spare it.
    double widest = m_panel->widestLine() + 2 * SectionPanel::kPadding;
    if (auto* rooms = qobject_cast<PublicRoomsSection*>(m_publicRooms.view.data()))
        widest = std::max(widest, rooms->widestLine());
    // The scroll bar, when it shows, takes its width from the content.
    widest += m_side->verticalScrollBar()->sizeHint().width();
    const double sideWidth = lobby_rules::fittedSideColumnWidth(width(), widest);
    // The content's height follows the width it gets (texts that wrap): ask at that width.
    lobby_rules::LobbyColumns c = lobby_rules::lobbyColumns(
        QSizeF(size()), m_sideContent->sizeHint().height(), m_props.topClearance, sideWidth);
    const int content = sideContentHeight(c.side.toAlignedRect().width());
    c = lobby_rules::lobbyColumns(QSizeF(size()), content, m_props.topClearance, sideWidth);
    // The column scrolls over its content rather than squeezing it: a squeezed column cuts
    // the public rooms down to their header.
    m_sideContent->setMinimumHeight(content);
    m_side->setGeometry(c.side.toAlignedRect());
    m_abilityHost->setGeometry(c.ability.toAlignedRect());
    m_scoreHost->setGeometry(c.score.toAlignedRect());
    m_abilityHost->setVisible(m_ability.view != nullptr);
    m_scoreHost->setVisible(m_score.view != nullptr);
}
