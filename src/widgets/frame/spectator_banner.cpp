/*
 * Builds the spectator's floating pill: a row of state icon, wrapping label and round leave
 * button, laid out inside a margin left free for the shadow that paintEvent draws around the pill.
 * The abandoned flag picks the texts, the icon and the border colour. refreshTexts applies the
 * flag at construction, on each language change and whenever setAbandoned flips it. sizeHint asks
 * the layout for the height at the clamped width, so a label that wraps to more lines makes the
 * pill taller. Presses inside the pill are accepted and stop there; presses in the shadow margin
 * are left unaccepted.
 */
#include "widgets/frame/spectator_banner.h"

#include "l10n/app_localizations.h"
#include "widgets/kit/elided_label.h"
#include "widgets/kit/fonts.h"
#include "widgets/kit/icons.h"
#include "widgets/kit/painters.h"
#include "widgets/kit/palette.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>

namespace {
// The pill's colours. The border and the icon switch between a watching pair and an abandoned pair
// in paintEvent and refreshTexts.
const QColor kFill = withOpacity(QColor::fromRgba(Palette::slate), 0.92);
const QColor kBorderAbandoned = withOpacity(QColor::fromRgba(Palette::abandonedMark), 0.85);
const QColor kBorderWatching = withOpacity(QColor::fromRgba(Palette::skyBlue), 0.65);
const QColor kIconAbandoned = QColor::fromRgba(Palette::abandonedMark);
const QColor kIconWatching = QColor::fromRgba(Palette::watchingMark);
constexpr double kRadius = 16;
constexpr double kElevation = 4;

// Each text holds one string per language and is passed to pickText with the active localizations.
const LocalizedText kWatching{QStringLiteral("관전 중"), QStringLiteral("Spectating"),
                              QStringLiteral("観戦中"), QStringLiteral("观战中")};
const LocalizedText kAbandoned{QStringLiteral("플레이어가 모두 나갔습니다 · 관전을 종료할 수 있습니다"),
                               QStringLiteral("All players have left · you can stop spectating"),
                               QStringLiteral("プレイヤーが全員退出しました · 観戦を終了できます"),
                               QStringLiteral("玩家已全部离开 · 可以结束观战")};
const LocalizedText kLeaveTooltip{QStringLiteral("관전 나가기"), QStringLiteral("Stop spectating"),
                                  QStringLiteral("観戦を終了"), QStringLiteral("结束观战")};

// The compact leave button: a log-out arrow of 18 with padding 4 on white at 12 %.
class LeaveButton : public QAbstractButton {
public:
    explicit LeaveButton(QWidget* parent = nullptr) : QAbstractButton(parent)
    {
        setObjectName(QStringLiteral("SpectatorLeaveButton"));
        // The button is 26 square: the 18 icon plus 4 on each side, which is where paintEvent
        // places the icon.
        setFixedSize(26, 26);
        setCursor(Qt::PointingHandCursor);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        // A pressed button takes precedence over hover, so a press shows the deepest shade even
        // while the pointer is over it.
        painter.setBrush(withOpacity(Qt::white, isDown() ? 0.24 : (underMouse() ? 0.18 : 0.12)));
        painter.drawEllipse(QRectF(rect()));
        paintMaterialIcon(painter, QRectF(4, 4, 18, 18), MaterialIcon::logout, kIconWatching, 18);
    }
    // The shade depends on underMouse, so entering and leaving must repaint.
    void enterEvent(QEnterEvent* e) override
    {
        QAbstractButton::enterEvent(e);
        update();
    }
    void leaveEvent(QEvent* e) override
    {
        QAbstractButton::leaveEvent(e);
        update();
    }
};

} // namespace

// Declared outside the anonymous namespace so it is the same type as the header's `class
// BannerIcon*` member. It ignores the pointer, so presses on it reach the banner.
class BannerIcon : public QWidget {
public:
    explicit BannerIcon(QWidget* parent = nullptr) : QWidget(parent)
    {
        setFixedSize(16, 16);
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    // Glyph and colour are always changed together with the abandoned state; update repaints with
    // the new pair.
    void set(char16_t glyph, QColor color)
    {
        m_glyph = glyph;
        m_color = color;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        paintMaterialIcon(painter, QRectF(rect()), m_glyph, m_color, 16);
    }

private:
    char16_t m_glyph = MaterialIcon::visibility;
    QColor m_color = kIconWatching;
};

SpectatorBanner::SpectatorBanner(std::function<void()> onLeave, bool abandoned, QWidget* parent)
    : QWidget(parent), m_onLeave(std::move(onLeave)), m_abandoned(abandoned)
{
    setObjectName(QStringLiteral("SpectatorBanner"));
    setAttribute(Qt::WA_NoSystemBackground);
    // The 360 maximum for the pill plus 6 of shadow room on each side gives 372 in all.
    setMaximumWidth(kMaxWidth + 2 * kShadowMargin);
    auto* row = new QHBoxLayout(this);
    // The pill's padding (12 on the left, 8 elsewhere) plus the shadow margin on every side, so
    // the content stays inside pillRect.
    row->setContentsMargins(12 + kShadowMargin, 8 + kShadowMargin, 8 + kShadowMargin, 8 + kShadowMargin);
    row->setSpacing(0);
    m_icon = new BannerIcon;
    row->addWidget(m_icon, 0, Qt::AlignVCenter);
    row->addSpacing(8);
    m_label = new ElidedLabel;
    m_label->setObjectName(QStringLiteral("SpectatorBannerLabel"));
    m_label->setColor(Qt::white);
    m_label->setMaxLines(3);
    m_label->setLineHeight(1.25);
    // Height for width lets the layout ask the label how tall its wrapped lines, up to three, are
    // at a given width; sizeHint relies on this.
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    m_label->setSizePolicy(policy);
    row->addWidget(m_label, 1, Qt::AlignVCenter);
    row->addSpacing(6);
    m_leave = new LeaveButton;
    row->addWidget(m_leave, 0, Qt::AlignVCenter);
    // An empty callback is allowed, and a click then does nothing; setOnLeave can supply a
    // callback later.
    connect(m_leave, &QAbstractButton::clicked, this, [this] {
        if (m_onLeave) {
            m_onLeave();
        }
    });
    // The texts are rebuilt on each language change, and once right away to fill the new widgets.
    connect(&LocalizationScope::instance(), &LocalizationScope::changed, this, [this] { refreshTexts(); });
    refreshTexts();
}

void SpectatorBanner::refreshTexts()
{
    const AppLocalizations& l10n = AppLocalizations::of();
    // The font is set again together with the text, so a language change reaches it as well.
    m_label->setTextFont(appFont(11.5, 600));
    m_label->setText(pickText(l10n, m_abandoned ? kAbandoned : kWatching));
    m_leave->setToolTip(pickText(l10n, kLeaveTooltip));
    m_icon->set(m_abandoned ? MaterialIcon::infoOutline : MaterialIcon::visibility,
                m_abandoned ? kIconAbandoned : kIconWatching);
    // New texts can change the label's height, so the layout is told that the size hint changed.
    updateGeometry();
    update();
}

void SpectatorBanner::setAbandoned(bool abandoned)
{
    // The state is unchanged, so there is nothing to rebuild.
    if (abandoned == m_abandoned) {
        return;
    }
    m_abandoned = abandoned;
    refreshTexts();
}

QString SpectatorBanner::labelText() const
{
    return m_label->text();
}

QSize SpectatorBanner::sizeHint() const
{
    QSize hint = QWidget::sizeHint();
    // For example, content that prefers 420 is clamped to 372, and the height is then taken at
    // 372, which may add wrapped lines. Narrower content keeps its own width.
    const int width = std::min(hint.width(), maximumWidth());
    // Without height for width, the layout's plain height hint is used.
    const int height = layout()->hasHeightForWidth() ? layout()->totalHeightForWidth(width) : hint.height();
    return QSize(width, height);
}

QRect SpectatorBanner::pillRect() const
{
    // The pill is the widget less kShadowMargin on each side; painting and hit-testing both use
    // it.
    return rect().adjusted(kShadowMargin, kShadowMargin, -kShadowMargin, -kShadowMargin);
}

void SpectatorBanner::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    PanelStyle style;
    style.fill = kFill;
    style.border = m_abandoned ? kBorderAbandoned : kBorderWatching;
    style.borderWidth = 1;
    style.radius = kRadius;
    // The elevation-4 shadow falls within the margin left around the pill.
    style.shadows = elevationShadows(kElevation, withOpacity(Qt::black, 0.26));
    paintPanel(painter, QRectF(pillRect()), style);
}

void SpectatorBanner::mousePressEvent(QMouseEvent* event)
{
    // The pill is solid: presses on it do not reach the table below.
    event->setAccepted(pillRect().contains(event->position().toPoint()));
}
