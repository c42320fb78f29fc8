#include "widgets/home/home_choice_rows.h"

#include "widgets/home/home_screen_rules.h"
#include "widgets/home/home_texts.h"
#include "widgets/kit/fonts.h"
#include "widgets/kit/icons.h"
#include "widgets/kit/painters.h"
#include "widgets/kit/palette.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QSignalBlocker>

#include <cmath>

namespace {
const QColor kInk = QColor::fromRgba(Palette::ink);
const QColor kThumbOn = QColor::fromRgba(Palette::navy);
const QColor kTrackOff = QColor::fromRgba(Palette::choiceTrackOff);
const QColor kOutlineOff = QColor::fromRgba(Palette::choiceOutlineOff);
constexpr double kTitleSize = 16;
constexpr double kItemSize = 15;
// A Material switch: track 52 by 32, thumb 24 when on and 16 when off.
constexpr double kTrackWidth = 52;
constexpr double kTrackHeight = 32;
constexpr double kThumbOnDiameter = 24;
constexpr double kThumbOffDiameter = 16;
constexpr double kRowMinHeight = 48;
constexpr double kDisabledOpacity = 0.38;
} // namespace

PublicSwitchRow::PublicSwitchRow(QWidget* parent) : QAbstractButton(parent)
{
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void PublicSwitchRow::setScale(double scale)
{
    m_scale = scale;
    updateGeometry();
    update();
}

QSize PublicSwitchRow::sizeHint() const
{
    const QFontMetricsF metrics(appFont(kTitleSize * m_scale, 700));
    return QSize(int(std::ceil(metrics.horizontalAdvance(text()) + 16 + kTrackWidth)),
                 int(std::ceil(std::max(kRowMinHeight, metrics.height() + 8))));
}

QSize PublicSwitchRow::minimumSizeHint() const
{
    return QSize(int(kTrackWidth) + 16, sizeHint().height());
}

QRectF PublicSwitchRow::trackRect() const
{
    return QRectF(width() - kTrackWidth, (height() - kTrackHeight) / 2, kTrackWidth, kTrackHeight);
}

void PublicSwitchRow::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    if (!isEnabled()) {
        painter.setOpacity(kDisabledOpacity);
    }
    const QRectF track = trackRect();
    const QFont font = appFont(kTitleSize * m_scale, 700);
    painter.setFont(font);
    painter.setPen(kInk);
    const double textWidth = std::max(0.0, track.left() - 12);
    painter.drawText(QRectF(0, 0, textWidth, height()), Qt::AlignLeft | Qt::AlignVCenter,
                     QFontMetricsF(font).elidedText(text(), Qt::ElideRight, textWidth));

    const double radius = track.height() / 2;
    if (isChecked()) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(withOpacity(kThumbOn, 0.35));
        painter.drawRoundedRect(track, radius, radius);
        const QPointF centre(track.right() - radius, track.center().y());
        painter.setBrush(kThumbOn);
        painter.drawEllipse(centre, kThumbOnDiameter / 2, kThumbOnDiameter / 2);
    } else {
        painter.setPen(QPen(kOutlineOff, 2));
        painter.setBrush(kTrackOff);
        painter.drawRoundedRect(track.adjusted(1, 1, -1, -1), radius - 1, radius - 1);
        const QPointF centre(track.left() + radius, track.center().y());
        painter.setPen(Qt::NoPen);
        painter.setBrush(kOutlineOff);
        painter.drawEllipse(centre, kThumbOffDiameter / 2, kThumbOffDiameter / 2);
    }
}

SeatsDropDown::SeatsDropDown(QWidget* parent) : QComboBox(parent)
{
    setObjectName(QStringLiteral("SeatsDropDown"));
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    for (int seats = kHomeMinSeats; seats <= kHomeMaxSeats; ++seats) {
        addItem(QString(), seats);
    }
    retranslate();
}

void SeatsDropDown::retranslate()
{
    const AppLocalizations& l10n = AppLocalizations::of();
    for (int i = 0; i < count(); ++i) {
        setItemText(i, homeSeatItemText(l10n, itemData(i).toInt()));
    }
    updateGeometry();
    update();
}

void SeatsDropDown::setScale(double scale)
{
    m_scale = scale;
    setFont(appFont(kItemSize * m_scale));
    updateGeometry();
    update();
}

void SeatsDropDown::selectSeats(int seats)
{
    const QSignalBlocker blocker(this);
    setCurrentIndex(findData(seats));
}

int SeatsDropDown::selectedSeats() const
{
    return currentIndex() < 0 ? 0 : currentData().toInt();
}

QSize SeatsDropDown::sizeHint() const
{
    const QFontMetricsF metrics(appFont(kItemSize * m_scale));
    double widest = 0;
    for (int i = 0; i < count(); ++i) {
        widest = std::max(widest, metrics.horizontalAdvance(itemText(i)));
    }
    return QSize(int(std::ceil(widest + 4 + 24 * m_scale)),
                 int(std::ceil(std::max(40.0, metrics.height() + 16))));
}

QSize SeatsDropDown::minimumSizeHint() const
{
    return sizeHint();
}

void SeatsDropDown::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    if (!isEnabled()) {
        painter.setOpacity(kDisabledOpacity);
    }
    const double arrow = 24 * m_scale;
    const QRectF textBox(0, 0, width() - arrow, height());
    painter.setFont(appFont(kItemSize * m_scale));
    painter.setPen(kInk);
    painter.drawText(textBox, Qt::AlignLeft | Qt::AlignVCenter, currentText());
    paintMaterialIcon(painter, QRectF(width() - arrow, (height() - arrow) / 2, arrow, arrow),
                      materialIconCodepoint(QStringLiteral("arrow_drop_down")), withOpacity(kInk, 0.75),
                      arrow);
    painter.setPen(QPen(withOpacity(kInk, 0.35), 1));
    painter.drawLine(QPointF(0, height() - 8.5), QPointF(width(), height() - 8.5));
}
