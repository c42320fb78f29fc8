/*
 * Builds and shows the notice that a player has reached 12 points: an icon and title, a line
 * naming the player, a line about the final round and, when a turn count is given, a red-framed
 * line with the turns left. The constructor schedules a Clock callback after kCloseAfterMs that
 * dismisses the notice's modal route unless it is already closing. The destructor cancels that
 * timer while it is still pending. A press on the notice is swallowed and a release dismisses it.
 * showFinalRoundNotice builds the notice for the context's window and awaits a route that a tap
 * outside also closes.
 */
#include "widgets/dialogs/final_round_notice.h"

#include "l10n/app_localizations.h"
#include "models/server_text.h"
#include "platform/clock.h"
#include "widgets/dialogs/dialog_icons.h"
#include "widgets/dialogs/dialog_scale.h"
#include "widgets/kit/elided_label.h"
#include "widgets/kit/fonts.h"
#include "widgets/kit/icons.h"
#include "widgets/kit/modal_route_stack.h"
#include "widgets/kit/painters.h"
#include "widgets/kit/palette.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>

#include <cmath>

namespace {

// Rounds to the nearest integer, with halves going away from zero.
int px(double v)
{
    return int(std::lround(v));
}

constexpr double kMaxWidth = 360;

ElidedLabel* line(const QString& value, double size, int weight, const QColor& color, QWidget* parent)
{
    auto* label = new ElidedLabel(value, parent);
    label->setTextFont(appFont(size, weight));
    label->setColor(color);
    label->setMaxLines(0);
    label->setLineHeight(1.3);
    return label;
}

// The turns-left line, set off in red in a rounded box.
class TurnsLeftBox : public QWidget {
public:
    // The box only paints itself. The constructor below gives it its layout and text.
    TurnsLeftBox(double s, QWidget* parent) : QWidget(parent), m_s(s) {}

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        PanelStyle style;
        // The fill is red at 8% and the border at 45%. The border width scales with s.
        style.fill = withOpacity(QColor::fromRgba(Palette::errorRed), 0.08);
        style.border = withOpacity(QColor::fromRgba(Palette::errorRed), 0.45);
        style.borderWidth = m_s;
        style.radius = 10 * m_s;
        paintPanel(painter, QRectF(rect()), style);
    }

private:
    double m_s;
};

} // namespace

QString finalRoundTitle()
{
    return tr4(QStringLiteral("12점 도달!"), QStringLiteral("12 Points Reached!"),
               QStringLiteral("12点に到達！"), QStringLiteral("达到12分！"));
}

// Without a name, a generic sentence stands in for the named one.
QString finalRoundNameLine(const std::optional<QString>& name)
{
    if (!name) {
        return tr4(QStringLiteral("한 플레이어가 12점에 도달했습니다!"),
                   QStringLiteral("A player has reached 12 points!"),
                   QStringLiteral("あるプレイヤーが12点に到達しました！"),
                   QStringLiteral("有玩家已达到12分！"));
    }
    // An isolated run, as every name in a sentence: one written right to left cannot carry
    // the sentence along.
    return isolatedRun(*name) +
           tr4(QStringLiteral(" 님이 12점에 도달했습니다!"), QStringLiteral(" has reached 12 points!"),
               QStringLiteral(" が12点に到達しました！"), QStringLiteral(" 已达到12分！"));
}

QString finalRoundLine()
{
    return tr4(QStringLiteral("이번 라운드가 끝나면 마지막 라운드가 진행됩니다."),
               QStringLiteral("The final round will begin after this round ends."),
               QStringLiteral("このラウンドが終わると最終ラウンドが始まります。"),
               QStringLiteral("本回合结束后将进入最后一回合。"));
}

// Only the Korean text adds a unit after the number. In English, 2 gives "Your turns left: 2".
QString finalRoundTurnsLeftLine(int turnsLeft)
{
    const QString n = QString::number(turnsLeft);
    return tr4(QStringLiteral("나에게 남은 턴: ") + n + QStringLiteral("턴"),
               QStringLiteral("Your turns left: ") + n, QStringLiteral("あなたの残りターン: ") + n,
               QStringLiteral("你剩余回合：") + n);
}

FinalRoundNotice::FinalRoundNotice(const std::optional<QString>& name, std::optional<int> turnsLeft,
                                   const QSize& window, QWidget* parent)
    : QWidget(parent), m_s(dialogScaleForWindow(window))
{
    setObjectName(QStringLiteral("FinalRoundNotice"));
    const double s = m_s;
    // The width cap scales with the dialog: at s = 1.5 it is 540.
    setMaximumWidth(px(kMaxWidth * s));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(px(22 * s), px(20 * s), px(22 * s), px(20 * s));
    column->setSpacing(px(10 * s));

    auto* titleRow = new QHBoxLayout;
    titleRow->setSpacing(px(8 * s));
    auto* icon = new QLabel(this);
    // The icon is rendered for the widget's device pixel ratio.
    icon->setPixmap(materialIconPixmap(DialogIcon::trophy(), QColor::fromRgba(Palette::deepAmber), 28 * s,
                                       devicePixelRatioF()));
    titleRow->addWidget(icon, 0, Qt::AlignVCenter);
    auto* title = line(finalRoundTitle(), 19 * s, 900, QColor::fromRgba(Palette::brown), this);
    title->setObjectName(QStringLiteral("FinalRoundTitle"));
    titleRow->addWidget(title, 1, Qt::AlignVCenter);
    column->addLayout(titleRow);

    // The name line is kept for nameLineText.
    m_nameLine = line(finalRoundNameLine(name), 15 * s, 700, QColor::fromRgba(Palette::ink), this);
    m_nameLine->setObjectName(QStringLiteral("FinalRoundNameLine"));
    column->addWidget(m_nameLine);
    column->addWidget(line(finalRoundLine(), 14 * s, 500, QColor::fromRgba(Palette::shade(180)), this));

    // Without a count no box is added.
    if (turnsLeft) {
        auto* box = new TurnsLeftBox(s, this);
        auto* boxLayout = new QHBoxLayout(box);
        boxLayout->setContentsMargins(px(12 * s), px(8 * s), px(12 * s), px(8 * s));
        m_turnsLeft =
            line(finalRoundTurnsLeftLine(*turnsLeft), 15 * s, 800, QColor::fromRgba(Palette::errorRed), box);
        m_turnsLeft->setObjectName(QStringLiteral("FinalRoundTurnsLeft"));
        boxLayout->addWidget(m_turnsLeft);
        column->addWidget(box);
    }

    // The QPointer makes a callback that runs after destruction return without touching the
    // widget.
    QPointer<FinalRoundNotice> self(this);
    m_closeTimer = Clock::instance().callAfter(kCloseAfterMs, this, [self] {
        if (!self) {
            return;
        }
        // The id is cleared first, so that the destructor, which may run as the route closes, does
        // not cancel a timer that has already fired.
        self->m_closeTimer = 0;
        // When the user has already started closing the route, it is not dismissed a second time.
        if (ModalRoute* route = ModalRoute::of(self); route != nullptr && !route->isClosing()) {
            route->dismiss();
        }
    });
}

FinalRoundNotice::~FinalRoundNotice()
{
    // Only a timer that has not fired yet is cancelled.
    if (m_closeTimer != 0) {
        Clock::instance().cancel(m_closeTimer);
    }
}

QString FinalRoundNotice::nameLineText() const
{
    return m_nameLine->text();
}

QString FinalRoundNotice::turnsLeftText() const
{
    return m_turnsLeft != nullptr ? m_turnsLeft->text() : QString();
}

// Releasing anywhere on the notice closes its route.
void FinalRoundNotice::mouseReleaseEvent(QMouseEvent* event)
{
    event->accept();
    dismissModalRoute(this);
}

bool FinalRoundNotice::event(QEvent* event)
{
    // Returning true consumes the press here, so it does not propagate to parent widgets and only
    // the release acts.
    if (event->type() == QEvent::MouseButtonPress) {
        event->accept();
        return true;
    }
    return QWidget::event(event);
}

void FinalRoundNotice::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    PanelStyle style;
    style.fill = QColor::fromRgba(Palette::paper);
    style.radius = 20 * m_s;
    paintPanel(painter, QRectF(rect()), style);
}

// A null context shows nothing.
QCoro::Task<> showFinalRoundNotice(QWidget* context, std::optional<QString> name,
                                   std::optional<int> turnsLeft)
{
    if (context == nullptr) {
        co_return;
    }
    ModalRouteOptions options;
    // A tap on the barrier outside the notice closes it.
    options.barrierDismissible = true;
    QWidget* notice = new FinalRoundNotice(name, turnsLeft, dialogWindowSize(context));
    // The coroutine finishes only when the route closes, and the result is ignored.
    co_await showModalRoute<bool>(context, notice, options);
}
