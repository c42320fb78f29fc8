/*
 * Dims the page with a veil and centres a white card holding a spinner, a title and a detail.
 * Subclasses supply the texts through buildTitle and buildDetail and call refreshTexts, which also
 * re-centres the card. The veil swallows pointer and wheel events. EntryAnimation watches its
 * owner's show and hide events to drive a 0…1 progress. The three geometry helpers place banners
 * in an area, respecting the safe margins and a shadow margin m.
 */
#include "widgets/frame/room_overlays.h"

#include "widgets/kit/circular_spinner.h"
#include "widgets/kit/elided_label.h"
#include "widgets/kit/fonts.h"
#include "widgets/kit/painters.h"
#include "widgets/kit/palette.h"

#include <QEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>
#include <QWheelEvent>

namespace {

const QColor kVeil = withOpacity(Qt::black, 0.54);
constexpr double kCardRadius = 12;
constexpr double kCardElevation = 12;
constexpr int kSpinnerGap = 18;
constexpr int kTitleGap = 8;
} // namespace

RoomVeilOverlay::RoomVeilOverlay(QWidget* parent) : QWidget(parent)
{
    setAttribute(Qt::WA_NoSystemBackground);
    m_card = new QWidget(this);
    m_card->setObjectName(QStringLiteral("RoomVeilCard"));
    auto* column = new QVBoxLayout(m_card);
    column->setContentsMargins(kCardPadding, kCardPadding, kCardPadding, kCardPadding);
    column->setSpacing(0);
    // These widgets are created without a parent; adding them to the column layout reparents them
    // to m_card.
    m_spinner = new CircularSpinner(36, 4);
    column->addWidget(m_spinner, 0, Qt::AlignHCenter);
    column->addSpacing(kSpinnerGap);
    m_title = new ElidedLabel;
    m_title->setObjectName(QStringLiteral("RoomVeilTitle"));
    m_title->setTextFont(appFont(18, 700));
    m_title->setColor(QColor::fromRgba(Palette::roomOverlayTitle));
    m_title->setMaxLines(0);
    m_title->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    column->addWidget(m_title);
    column->addSpacing(kTitleGap);
    m_detail = new ElidedLabel;
    m_detail->setObjectName(QStringLiteral("RoomVeilDetail"));
    m_detail->setTextFont(appFont(14, 400));
    m_detail->setColor(QColor::fromRgba(Palette::roomOverlayDetail));
    m_detail->setMaxLines(0);
    m_detail->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    column->addWidget(m_detail);
    connect(&LocalizationScope::instance(), &LocalizationScope::changed, this, [this] { refreshTexts(); });
}

QString RoomVeilOverlay::titleText() const
{
    return m_title->text();
}

QString RoomVeilOverlay::detailText() const
{
    return m_detail->text();
}

void RoomVeilOverlay::refreshTexts()
{
    m_title->setText(buildTitle());
    m_detail->setText(buildDetail());
    m_title->setTextFont(appFont(18, 700));
    m_detail->setTextFont(appFont(14, 400));
    placeCard();
}

void RoomVeilOverlay::placeCard()
{
    QLayout* layout = m_card->layout();
    // activate makes the size hints reflect the new texts before they are measured.
    layout->activate();
    // As small as its content, at most 320 wide and never wider than the page.
    const int natural = layout->totalSizeHint().width();
    // On a 500-wide page the page limit is 468, so the card is min(natural, 320). On a 200-wide
    // page it is at most 168. The max(1, …) keeps tiny pages from producing a zero or negative
    // width.
    const int width = std::min({natural, kCardMaxWidth, std::max(1, this->width() - 32)});
    // The height is taken for the chosen width, so wrapped title and detail lines still fit.
    const int height = layout->totalHeightForWidth(width);
    m_card->setGeometry((this->width() - width) / 2, (this->height() - height) / 2, width, height);
    update();
}

void RoomVeilOverlay::resizeEvent(QResizeEvent*)
{
    placeCard();
}

void RoomVeilOverlay::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), kVeil);
    PanelStyle card;
    card.fill = Qt::white;
    card.radius = kCardRadius;
    card.shadows = elevationShadows(kCardElevation, withOpacity(Qt::black, 0.5));
    // The card's white rounded background and shadow are painted by the veil behind the card
    // widget, using the card widget's geometry.
    paintPanel(painter, QRectF(m_card->geometry()), card);
}

// The veil takes every pointer event: nothing under it can be touched.
void RoomVeilOverlay::mousePressEvent(QMouseEvent* event)
{
    event->accept();
}
void RoomVeilOverlay::mouseReleaseEvent(QMouseEvent* event)
{
    event->accept();
}
void RoomVeilOverlay::mouseMoveEvent(QMouseEvent* event)
{
    event->accept();
}
void RoomVeilOverlay::mouseDoubleClickEvent(QMouseEvent* event)
{
    event->accept();
}
void RoomVeilOverlay::wheelEvent(QWheelEvent* event)
{
    event->accept();
}

EntryAnimation::EntryAnimation(QWidget* owner) : QObject(owner), m_owner(owner)
{
    owner->installEventFilter(this);
}

bool EntryAnimation::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_owner) {
        AnimationDriver& driver = AnimationDriver::instance();
        if (event->type() == QEvent::Show) {
            // Each show restarts the entry from the beginning, and any earlier run is stopped
            // first.
            driver.stop(m_animation);
            Animation entry;
            entry.duration = AnimationDuration::plain(kDurationMs);
            entry.onFrame = [this](double t) {
                m_t = t;
                m_owner->update();
            };
            // Clearing the id when the run ends means a later stop is given 0 rather than an old
            // id.
            entry.onEnd = [this] { m_animation = 0; };
            m_animation = driver.start(this, std::move(entry));
        } else if (event->type() == QEvent::Hide) {
            driver.stop(m_animation);
            m_animation = 0;
            // Hiding resets progress to 0, so the next show starts from its first frame.
            m_t = 0;
        }
    }
    return QObject::eventFilter(watched, event);
}

QRect spectatorBannerGeometry(const QRect& area, const QMargins& safe, const QSize& hint, int m)
{
    // The width is clamped to the area and centred. The bottom is 12 above the safe inset, shifted
    // by m so the pill, not the widget edge, sits there. For an area from y 0 with height 800, a
    // safe bottom of 20, a height of 50 and m = 6, the top is 800−20−12−50+6 = 724.
    const int width = std::min(hint.width(), area.width());
    return QRect(area.x() + (area.width() - width) / 2,
                 area.bottom() + 1 - safe.bottom() - 12 - hint.height() + m, width, hint.height());
}

QRect spectatorToastGeometry(const QRect& area, const QMargins& safe, const QSize& hint, int m)
{
    const int width = std::min(hint.width(), area.width());
    // The toast sits 12 from the right edge and 64 below the safe top inset. m moves the widget up
    // and to the right so the pill inside its margin keeps that place.
    return QRect(area.right() + 1 - 12 - width + m, area.y() + safe.top() + 64 - m, width, hint.height());
}

QRect challengeBannerGeometry(const QRect& area, const QMargins& safe, const QSize& hint, int m)
{
    const int width = std::min(hint.width(), area.width());
    // The challenge banner is centred 12 below the safe top inset, and m is subtracted so the
    // pill, not its shadow margin, lines up there.
    return QRect(area.x() + (area.width() - width) / 2, area.y() + safe.top() + 12 - m, width, hint.height());
}
