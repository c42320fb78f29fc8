/*
 * Builds the end-of-game result dialog and the veil shown while another player chooses. The
 * dialog's layout column holds the ranking at index 0 and the action button below it. buildRanking
 * makes the ranking from summarizeResult and makes it again whenever a parent resize changes the
 * dialog scale. refreshButton takes the button's text, enabled state and close-only flag from
 * resultButton; it runs on every countdown tick and on every change of the session client.
 * showGameResultDialog runs the dialog as a modal route that a barrier tap does not close, and
 * resumes with the route's result.
 */
#include "widgets/dialogs/game_result_dialog.h"

#include "l10n/app_localizations.h"
#include "platform/clock.h"
#include "services/session/vendral_client.h"
#include "widgets/dialogs/dialog_buttons.h"
#include "widgets/dialogs/dialog_icons.h"
#include "widgets/dialogs/dialog_scale.h"
#include "widgets/dialogs/game_result_rules.h"
#include "widgets/dialogs/result_row_view.h"
#include "widgets/kit/circular_spinner.h"
#include "widgets/kit/elided_label.h"
#include "widgets/kit/fonts.h"
#include "widgets/kit/icons.h"
#include "widgets/kit/modal_route_stack.h"
#include "widgets/kit/painters.h"
#include "widgets/kit/palette.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>

namespace {

int px(double v)
{
    // Rounds half away from zero: 12 × 1.125 = 13.5 gives 14.
    return int(std::lround(v));
}

ElidedLabel* text(const QString& value, double size, int weight, const QColor& color, QWidget* parent)
{
    auto* label = new ElidedLabel(value, parent);
    label->setTextFont(appFont(size, weight));
    label->setColor(color);
    return label;
}

// The ranking column: 320 × s wide where the dialog has that room, narrower where the
// window does not (the names give way first), never wider.
class ResultColumn : public QWidget {
public:
    ResultColumn(int width, QWidget* parent) : QWidget(parent), m_width(width)
    {
        setMaximumWidth(width);
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    }
    // The hint is always the full column width, with the height the rows' layout needs at that
    // width; without a layout the natural height is used.
    QSize sizeHint() const override
    {
        const QSize natural = QWidget::sizeHint();
        return QSize(m_width,
                     layout() != nullptr ? layout()->totalHeightForWidth(m_width) : natural.height());
    }

private:
    int m_width;
};

} // namespace

bool GameResultDialog::shouldDelayLobbyButton(const RoomState& room)
{
    // The :: prefix calls the free function in game_result_rules rather than recursing into this
    // static member.
    return ::shouldDelayLobbyButton(room);
}

GameResultDialog::GameResultDialog(RoomPtr room, VendralClient* client, std::function<bool()> roomMovedOn,
                                   const QSize& window, QWidget* parent)
    : QWidget(parent), m_room(std::move(room)), m_client(client), m_roomMovedOn(std::move(roomMovedOn)),
      m_s(dialogScaleForWindow(window))
{
    setObjectName(QStringLiteral("GameResultDialog"));
    // The column exists before buildRanking runs, so buildRanking finds it through layout() and
    // puts the ranking above the button.
    auto* column = new QVBoxLayout(this);
    column->setSpacing(0);
    // The text starts empty; refreshButton at the end of the constructor fills it in.
    m_button = makeFilledDialogButton(QString(), 14 * m_s, this);
    m_button->setObjectName(QStringLiteral("ResultButton"));
    column->addWidget(m_button);
    buildRanking();
    // The route closes with true for the lobby and false for close; m_closeOnly is read at the
    // click, so the last refresh decides.
    connect(m_button, &QPushButton::clicked, this, [this] { closeModalRoute(this, !m_closeOnly); });
    if (m_client) {
        // Any change of the client reruns refreshButton, which asks roomMovedOn again.
        connect(m_client, &VendralClient::changed, this, [this] { refreshButton(); });
    }

    // Only a seated player in a game of more than one human waits; a spectator or a single human
    // gets the button ready at once.
    if (shouldDelayLobbyButton(*m_room) && !m_room->isSpectator) {
        // Ticks one second apart take it 3 → 2 → 1, and the third tick stops the timer and makes
        // the button ready, so the wait is three seconds.
        m_seconds = 3;
        m_timer = new ClockTimer(this);
        m_timer->setSingleShot(false);
        m_timer->setInterval(1000);
        connect(m_timer, &ClockTimer::timeout, this, [this] { tick(); });
        m_timer->start();
    } else {
        m_ready = true;
    }
    refreshButton();
}

void GameResultDialog::buildRanking()
{
    const double s = m_s;
    auto* column = static_cast<QVBoxLayout*>(layout());
    column->setContentsMargins(px(24 * s), px(24 * s), px(24 * s), px(16 * s));
    // The old ranking is hidden and taken out of the layout at once so the new one takes its
    // place, while deleteLater leaves the deletion to the event loop, since a rebuild can start
    // inside the resize filter.
    if (m_ranking != nullptr) {
        m_ranking->hide();
        column->removeWidget(m_ranking);
        m_ranking->deleteLater();
    }
    m_ranking = new QWidget(this);
    m_ranking->setObjectName(QStringLiteral("ResultRanking"));
    auto* part = new QVBoxLayout(m_ranking);
    part->setContentsMargins(0, 0, 0, 0);
    part->setSpacing(0);
    const ResultSummary summary = summarizeResult(*m_room);

    // Title.
    const bool bright = summary.spectator || summary.localPlayerWon;
    auto* icon = new QLabel(m_ranking);
    icon->setPixmap(materialIconPixmap(bright ? DialogIcon::trophy() : DialogIcon::disappointed(),
                                       bright ? QColor::fromRgba(Palette::deepAmber)
                                              : QColor::fromRgba(Palette::lostResultIcon),
                                       64 * s, devicePixelRatioF()));
    part->addWidget(icon, 0, Qt::AlignHCenter);
    part->addSpacing(px(8 * s));
    // The spectator headline, which carries the winner's name, is 18 × s instead of 24 × s and
    // wraps to at most three lines.
    auto* headline = text(resultHeadline(summary), (summary.spectator ? 18 : 24) * s, 900,
                          summary.localPlayerWon ? QColor::fromRgba(Palette::brown)
                                                 : QColor::fromRgba(Palette::strongText),
                          m_ranking);
    headline->setObjectName(QStringLiteral("ResultHeadline"));
    headline->setMaxLines(3);
    headline->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    part->addWidget(headline);
    part->addSpacing(px(16 * s));

    // E.g. at s = 1.25 the ranking column is 400 px wide.
    auto* content = new ResultColumn(px(320 * s), m_ranking);
    auto* rows = new QVBoxLayout(content);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(0);
    // A one-pixel rule above the first row, drawn with the window colour set in its palette below.
    auto* divider = new QWidget(content);
    divider->setFixedHeight(1);
    divider->setAutoFillBackground(true);
    QPalette palette = divider->palette();
    palette.setColor(QPalette::Window, QColor::fromRgba(Palette::shade(31)));
    divider->setPalette(palette);
    rows->addWidget(divider);
    for (const ResultRow& row : summary.rows) {
        rows->addWidget(new ResultRowView(row, s, content));
    }
    rows->addSpacing(px(16 * s));
    part->addWidget(content, 0, Qt::AlignHCenter);
    // Index 0 keeps the ranking above the button on every rebuild.
    column->insertWidget(0, m_ranking);
    m_ranking->show();
}

void GameResultDialog::followWindow(const QSize& window)
{
    const double s = dialogScaleForWindow(window);
    // A resize that keeps the same scale leaves the widgets as they are.
    if (qFuzzyCompare(s, m_s)) {
        return;
    }
    // Rescaled by the ratio before m_s takes the new value; e.g. going from 1.0 to 1.25 grows the
    // button by 1.25.
    rescaleDialogButton(m_button, s / m_s);
    m_s = s;
    buildRanking();
    update();
}

bool GameResultDialog::event(QEvent* event)
{
    // On each reparenting the filter moves from the old parent to the new one, so only the current
    // parent's resizes are followed.
    if (event->type() == QEvent::ParentChange) {
        // The route the dialog is shown in covers the window: its size is the window's.
        if (m_watched != nullptr) {
            m_watched->removeEventFilter(this);
        }
        m_watched = parentWidget();
        if (m_watched != nullptr) {
            m_watched->installEventFilter(this);
        }
    }
    return QWidget::event(event);
}

bool GameResultDialog::eventFilter(QObject* watched, QEvent* event)
{
    // Resizes of a hidden parent are ignored; otherwise the new scale comes from the parent's
    // size.
    if (watched == m_watched && event->type() == QEvent::Resize && m_watched->isVisible()) {
        followWindow(m_watched->size());
    }
    return QWidget::eventFilter(watched, event);
}

void GameResultDialog::tick()
{
    const int next = m_seconds - 1;
    if (next > 0) {
        m_seconds = next;
    } else {
        m_timer->stop();
        m_seconds = 0;
        m_ready = true;
    }
    refreshButton();
}

void GameResultDialog::refreshButton()
{
    // An empty callback counts as not moved on.
    const bool movedOn = m_roomMovedOn && m_roomMovedOn();
    const ResultButton button = resultButton(movedOn, m_room->isSpectator, m_ready, m_seconds);
    m_closeOnly = button.closeOnly;
    QString label = button.label;
    m_button->setText(label);
    m_button->setEnabled(button.enabled);
}

void GameResultDialog::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    PanelStyle style;
    style.fill = QColor::fromRgba(Palette::paper);
    style.radius = 28 * m_s;
    paintPanel(painter, QRectF(rect()), style);
}

QCoro::Task<std::optional<bool>> showGameResultDialog(QWidget* context, RoomPtr room, VendralClient* client,
                                                      std::function<bool()> roomMovedOn)
{
    // Without a context or a room no dialog is built and the task resumes with nullopt at once.
    if (context == nullptr || !room) {
        co_return std::nullopt;
    }
    ModalRouteOptions options;
    options.barrierDismissible = false;
    // The dialog starts at the scale for the context's window and then follows its parent's
    // resizes.
    QWidget* dialog = new GameResultDialog(room, client, std::move(roomMovedOn), dialogWindowSize(context));
    co_return co_await showModalRoute<bool>(context, dialog, options);
}

PlayerChoosingOverlay::PlayerChoosingOverlay(const QString& message, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("PlayerChoosingOverlay"));
    // The overlay and its panel both let mouse events through, so taps reach the table below.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    m_panel = new QWidget(this);
    m_panel->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto* column = new QVBoxLayout(m_panel);
    m_spinner = new CircularSpinner(26, 3, m_panel);
    m_spinner->setColor(QColor::fromRgba(Palette::brown));
    column->addWidget(m_spinner, 0, Qt::AlignHCenter);
    m_label = text(message, 15, 800, QColor::fromRgba(Palette::ink), m_panel);
    m_label->setMaxLines(0);
    m_label->setLineHeight(1.3);
    m_label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    column->addWidget(m_label);
    // Without a parent the scale is taken for a 1000 × 700 window.
    applyScale(dialogScaleForWindow(parent != nullptr ? parent->window()->size() : QSize(1000, 700)));
    place();
}

void PlayerChoosingOverlay::applyScale(double s)
{
    m_s = s;
    auto* column = static_cast<QVBoxLayout*>(m_panel->layout());
    column->setContentsMargins(px(24 * s), px(18 * s), px(24 * s), px(18 * s));
    column->setSpacing(px(12 * s));
    m_spinner->setDiameter(26 * s);
    m_label->setTextFont(appFont(15 * s, 800));
}

void PlayerChoosingOverlay::setMessage(const QString& message)
{
    m_label->setText(message);
    // A new message can change the panel's height, so the panel is placed again.
    place();
}

QString PlayerChoosingOverlay::message() const
{
    return m_label->text();
}

void PlayerChoosingOverlay::resizeEvent(QResizeEvent*)
{
    place();
}

void PlayerChoosingOverlay::place()
{
    // The page makes the overlay once, before its window has its size: the scale follows
    // the window from then on.
    const double s = dialogScaleForWindow(window()->size());
    if (!qFuzzyCompare(s, m_s)) {
        applyScale(s);
    }
    // 360 × s wide, but leaving 16 px on each side and at least 1; e.g. s = 1 and an overlay 300
    // wide give min(360, 268) = 268.
    const int width = std::max(1, std::min(px(360 * m_s), this->width() - 32));
    // The height is what the layout needs at that width, so the wrapped message fits; the panel is
    // then centred in the overlay.
    const int height = m_panel->layout()->totalHeightForWidth(width);
    m_panel->setGeometry((this->width() - width) / 2, (this->height() - height) / 2, width, height);
    update();
}

void PlayerChoosingOverlay::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // A light black veil over the whole overlay first, then the frosted panel at the geometry
    // place gave it.
    painter.fillRect(rect(), withOpacity(Qt::black, 0.14));
    PanelStyle style;
    style.fill = withOpacity(QColor::fromRgba(Palette::frost), 0.78);
    style.border = withOpacity(QColor::fromRgba(Palette::tan), 0.85);
    style.borderWidth = 1;
    style.radius = 16 * m_s;
    style.shadows = elevationShadows(10, withOpacity(Qt::black, 0.38));
    paintPanel(painter, QRectF(m_panel->geometry()), style);
}
