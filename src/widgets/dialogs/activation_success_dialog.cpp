/*
 * Shows the popup that announces a lasting effect after an activation: a window-sized overlay
 * holding a panel with an icon, a header and the effect text. The constructor starts an entry
 * animation and a close timer, both with durations scaled by the game speed. Each animation frame
 * stores its progress and calls place(). While progress is below 1, place() hides the real panel,
 * and paintEvent draws a grabbed snapshot of it, scaled by the elastic curve and faded in; at 1
 * the panel shows itself. dismiss() closes only the popup's own modal route, once, whether the
 * timer or a tap calls it first.
 */
#include "widgets/dialogs/activation_success_dialog.h"

#include "l10n/app_localizations.h"
#include "logic/abilities.h"
#include "platform/clock.h"
#include "services/settings/game_speed.h"
#include "widgets/dialogs/dialog_icons.h"
#include "widgets/dialogs/dialog_scale.h"
#include "widgets/kit/animation_driver.h"
#include "widgets/kit/elided_label.h"
#include "widgets/kit/fonts.h"
#include "widgets/kit/icons.h"
#include "widgets/kit/modal_route_stack.h"
#include "widgets/kit/painters.h"
#include "widgets/kit/palette.h"

#include <QEasingCurve>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

// Rounds to the nearest pixel: 24 × 1.25 gives 30.
int px(double v)
{
    return int(std::lround(v));
}

// The share of the entry over which the popup fades in.
constexpr double kFadeShare = 0.4;

// Only Korean gets Korean strings below; every other language falls back to English or to the
// localized ability label.
bool isKorean()
{
    return AppLocalizations::of().language() == AppLanguage::Korean;
}

// The panel's inner box: white at 10 % with a faint frame, around icon, header and effect.
class EffectPanel : public QWidget {
public:
    EffectPanel(const CharacterCard& card, double s, QWidget* parent) : QWidget(parent), m_s(s)
    {
        setObjectName(QStringLiteral("ActivationSuccessPanel"));
        setAttribute(Qt::WA_TransparentForMouseEvents);
        auto* outer = new QVBoxLayout(this);
        // Each margin is the inner box's inset (24·s) plus 20·s of padding inside it, so the
        // labels sit within the box that paintEvent draws.
        outer->setContentsMargins(px(24 * s) + px(20 * s), px(24 * s) + px(20 * s), px(24 * s) + px(20 * s),
                                  px(24 * s) + px(20 * s));
        outer->setSpacing(0);
        m_icon = activationEffectIcon(card);
        // The icon is painted, not a widget, so the layout reserves its 36·s row plus a 12·s gap.
        // At s = 1 the icon spans 44 to 80 and the header starts at 92.
        outer->addSpacing(px(36 * s) + px(12 * s));
        auto* header = new ElidedLabel(activationEffectHeader(), this);
        header->setTextFont(appFont(16 * s, 700));
        header->setColor(withOpacity(Qt::white, 0.7));
        header->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
        outer->addWidget(header);
        outer->addSpacing(px(12 * s));
        auto* effect = new ElidedLabel(activationEffectText(card), this);
        effect->setObjectName(QStringLiteral("ActivationEffectText"));
        effect->setTextFont(appFont(22 * s, 900));
        effect->setColor(Qt::white);
        effect->setMaxLines(0);
        effect->setLineHeight(1.3);
        effect->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
        outer->addWidget(effect);
        m_effect = effect;
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const double s = m_s;
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        PanelStyle outer;
        outer.fill = withOpacity(Qt::black, 0.8);
        outer.border = withOpacity(Qt::white, 0.3);
        outer.borderWidth = 2;
        outer.radius = 40 * s;
        outer.shadows = {BoxShadow{withOpacity(Qt::black, 0.3), QPointF(), 20, 5}};
        paintPanel(painter, QRectF(rect()), outer);
        PanelStyle inner;
        inner.fill = withOpacity(Qt::white, 0.1);
        inner.border = withOpacity(Qt::white, 0.24);
        inner.borderWidth = 1.5;
        inner.radius = 24 * s;
        const QRectF box = QRectF(rect()).adjusted(24 * s, 24 * s, -24 * s, -24 * s);
        paintPanel(painter, box, inner);
        // The icon is placed 20·s below the inner box's top, which is 24·s down, matching the 44·s
        // top margin of the layout.
        paintMaterialIcon(painter, QRectF(box.left(), box.top() + 20 * s, box.width(), 36 * s), m_icon.glyph,
                          m_icon.color, 36 * s);
        // The shadow is painted after both panels, so it lies on the inner fill and under the
        // label, a child painted afterwards.
        paintEffectShadow(painter);
    }

private:
    // The effect text's black shadow at 50 %, offset by (2, 2) and blurred by 8. The panel
    // paints it under the label, where it may spread beyond the label's own box.
    void paintEffectShadow(QPainter& painter)
    {
        constexpr int pad = 12;
        const QRect r = m_effect->geometry();
        // Before layout the label has no geometry, so there is nothing to shadow yet.
        if (r.isEmpty()) {
            return;
        }
        // The blurred image is rebuilt only when the label's size or text changes, since blurring
        // on every paint is costly.
        if (m_shadowFor != r.size() || m_shadowText != m_effect->text()) {
            // The 12 px pad on each side gives the blur room to spread beyond the text.
            QImage mask(r.width() + 2 * pad, r.height() + 2 * pad, QImage::Format_ARGB32_Premultiplied);
            mask.fill(Qt::transparent);
            m_effect->render(&mask, QPoint(pad, pad), QRegion(), QWidget::RenderFlags());
            QPainter tint(&mask);
            // SourceIn keeps the rendered label's alpha and replaces its colour with 50 % black.
            tint.setCompositionMode(QPainter::CompositionMode_SourceIn);
            tint.fillRect(mask.rect(), withOpacity(Qt::black, 0.5));
            tint.end();
            m_shadow = gaussianBlurred(mask, 4);
            m_shadowFor = r.size();
            m_shadowText = m_effect->text();
        }
        // Subtracting the pad puts the unpadded text at the label's spot, so the net offset is (2,
        // 2).
        painter.drawImage(QPointF(r.topLeft()) + QPointF(2 - pad, 2 - pad), m_shadow);
    }

    double m_s;
    ActivationEffectIcon m_icon;
    ElidedLabel* m_effect = nullptr;
    QImage m_shadow;
    QSize m_shadowFor;
    QString m_shadowText;
};

QString cleanedAbilityLabel(const CharacterCard& card)
{
    QString label = abilityLabel(card, AppLocalizations::of());
    // remove() strips these prefixes wherever they occur in the label, not only at its start.
    for (const char* prefix : {"Blue: ", "Red: ", "상시효과: ", "일시효과: "}) {
        label.remove(QString::fromUtf8(prefix));
    }
    return label;
}

} // namespace

ActivationEffectIcon activationEffectIcon(const CharacterCard& card)
{
    // A card without a blue ability gets the lightning glyph.
    return ActivationEffectIcon{.glyph = card.blueAbility ? DialogIcon::sparkle() : DialogIcon::lightning(),
                                .color = QColor::fromRgba(Palette::amberAccent)};
}

double activationPopupScaleAt(double progress)
{
    static const QEasingCurve bounce = Curves::elasticOut();
    // Progress is clamped to 0..1; the static curve is built once and shared by every popup.
    return bounce.valueForProgress(std::clamp(progress, 0.0, 1.0));
}

double activationPopupOpacityAt(double progress)
{
    static const QEasingCurve fade = Curves::easeIn();
    // Dividing by the fade share runs the curve over the first 40 %: progress 0.2 is halfway, and
    // from 0.4 on the opacity is 1.
    return fade.valueForProgress(std::clamp(progress / kFadeShare, 0.0, 1.0));
}

QString activationEffectHeader()
{
    return isKorean() ? QStringLiteral("✨ 이제 항상") : QStringLiteral("✨ Permanent Effect");
}

QString activationEffectText(const CharacterCard& card)
{
    if (isKorean() && card.blueAbility) {
        const QString& blue = *card.blueAbility;
        if (blue == QLatin1String("wildPearlAny")) {
            return QStringLiteral("어떤 숫자든 될 수 있는 와일드카드!");
        }
        // Any other "wildPearl" code has that prefix removed and the rest inserted, so
        // "wildPearl5" puts "5" into the sentence.
        if (blue.startsWith(QLatin1String("wildPearl"))) {
            QString rest = blue;
            rest.remove(QStringLiteral("wildPearl"));
            return QStringLiteral("진주 ") + rest + QStringLiteral("을(를) 보유합니다!");
        }
    }
    return cleanedAbilityLabel(card);
}

ActivationSuccessDialog::ActivationSuccessDialog(CharacterPtr card, double scale, QWidget* parent)
    : QWidget(parent), m_card(std::move(card)), m_s(scale)
{
    setObjectName(QStringLiteral("ActivationSuccessDialog"));
    m_panel = new EffectPanel(*m_card, m_s, this);
    // Both durations are read once here; a game speed change afterwards leaves this popup's timing
    // unchanged.
    m_entryMs = GameSpeed::scaledMs(800);
    m_closeMs = GameSpeed::scaledMs(3500);

    Animation entry;
    entry.duration = AnimationDuration::plain(m_entryMs); // m_entryMs follows the game speed
    entry.onFrame = [this](double t) {
        // The first frame (0) comes while the popup is being built: its route places it once
        // it has a size.
        if (t == m_progress)
            return;
        m_progress = t;
        place();
    };
    AnimationDriver::instance().start(this, std::move(entry));
    // The QPointer makes the callback do nothing if the popup was deleted first; the destructor
    // also cancels a pending timer.
    QPointer<ActivationSuccessDialog> self(this);
    m_closeTimer = Clock::instance().callAfter(m_closeMs, this, [self] {
        if (self) {
            // Zeroing marks the timer as spent, so the destructor does not cancel it again.
            self->m_closeTimer = 0;
            self->dismiss();
        }
    });
}

ActivationSuccessDialog::~ActivationSuccessDialog()
{
    if (m_closeTimer != 0) {
        Clock::instance().cancel(m_closeTimer);
    }
}

void ActivationSuccessDialog::dismiss()
{
    // Both the timer and a tap can call this; only the first call closes the route.
    if (m_dismissed) {
        return;
    }
    m_dismissed = true;
    // This popup's own route: a dialog opened above it meanwhile stays open.
    if (ModalRoute* route = ModalRoute::of(this)) {
        route->dismiss();
    }
}

void ActivationSuccessDialog::mousePressEvent(QMouseEvent* event)
{
    // Accepting the press keeps it from passing to the widgets beneath; the close happens on
    // release.
    event->accept();
}

void ActivationSuccessDialog::mouseReleaseEvent(QMouseEvent* event)
{
    event->accept();
    dismiss();
}

void ActivationSuccessDialog::resizeEvent(QResizeEvent*)
{
    place();
}

void ActivationSuccessDialog::place()
{
    // The overlay follows its parent's size. The resize triggers resizeEvent, which runs place()
    // again at the new size.
    if (parentWidget() != nullptr && size() != parentWidget()->size()) {
        resize(parentWidget()->size());
    }
    const double s = m_s;
    const int side = px(40 * s);
    const int top = px(80 * s);
    const int width = std::max(1, this->width() - 2 * side);
    // The height is what the layout needs at this width, capped to the room below the 80·s top and
    // above a 20·s bottom margin. max(1, …) keeps both sizes positive on tiny windows.
    const int height = std::min(m_panel->layout()->totalHeightForWidth(width),
                                std::max(1, this->height() - top - px(20 * s)));
    if (m_panel->size() != QSize(width, height)) {
        m_panel->setFixedSize(width, height);
        // A new panel size makes the old snapshot wrong, so it is dropped and grabbed again below.
        m_snapshot = QPixmap();
    }
    m_panel->move((this->width() - width) / 2, top);
    // While it bounces in, the panel is drawn from a snapshot, scaled and faded; at rest it
    // is itself.
    const bool entering = m_progress < 1.0;
    // The snapshot is grabbed once per panel size while entering, and the live panel stays hidden
    // so it is not drawn twice.
    if (entering && m_snapshot.isNull()) {
        m_snapshot = m_panel->grab();
    }
    m_panel->setVisible(!entering);
    update();
}

void ActivationSuccessDialog::paintEvent(QPaintEvent*)
{
    // At rest the real panel is visible, so the overlay paints nothing itself.
    if (m_progress >= 1.0 || m_snapshot.isNull()) {
        return;
    }
    const double scale = activationPopupScaleAt(m_progress);
    const double fade = activationPopupOpacityAt(m_progress);
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.setOpacity(fade);
    const QRectF box(m_panel->geometry());
    // Scaling about the panel's centre makes it grow from its middle rather than from its top-left
    // corner.
    painter.translate(box.center());
    painter.scale(scale, scale);
    painter.translate(-box.center());
    painter.drawPixmap(box, m_snapshot, QRectF(m_snapshot.rect()));
}

QCoro::Task<> showActivationSuccessDialog(QWidget* context, CharacterPtr card)
{
    // With no context or no card, the task ends without opening anything.
    if (context == nullptr || !card) {
        co_return;
    }
    ModalRouteOptions options;
    options.barrierDismissible = false;
    options.escapeDismisses = false;
    options.placement = ModalRouteOptions::Placement::Free;
    // The scale comes from the size of the window that `context` belongs to, like the other
    // dialogs.
    QWidget* popup = new ActivationSuccessDialog(card, dialogScaleForWindow(dialogWindowSize(context)));
    co_await showModalRoute<bool>(context, popup, options);
}
