/*
 * Implements two controls for the room options. A checkable row paints its bold title on the left
 * and a toggle switch in a fixed track pinned to the right. A combo box holds one entry per seat
 * count from kHomeMinSeats to kHomeMaxSeats and paints itself as text, a drop-down arrow and an
 * underline. Both take a scale factor that multiplies their font and arrow sizes, and setting it
 * refreshes geometry and paint. Each seat entry keeps its count as item data, so texts and
 * selection are looked up by that data rather than by index.
 */
#include "widgets/home/home_choice_rows.h"

#include "widgets/home/home_screen_rules.h"
#include "widgets/home/home_texts.h"
#include "widgets/kit/fonts.h"
#include "widgets/kit/icons.h"
#include "widgets/kit/painters.h"
#include "widgets/kit/palette.h"
#include "widgets/kit/toggle_switch.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QSignalBlocker>

#include <cmath>

namespace {
const QColor kInk = QColor::fromRgba(Palette::ink);
const QColor kThumbOn = QColor::fromRgba(Palette::navy);
constexpr double kTitleSize = 16;
constexpr double kItemSize = 15;
constexpr double kTrackWidth = 52;
constexpr double kTrackHeight = 32;
constexpr double kRowMinHeight = 48;
constexpr double kDisabledOpacity = 0.38;
} // namespace

PublicSwitchRow::PublicSwitchRow(QWidget* parent) : QAbstractButton(parent)
{
    // Checkable, so a click anywhere on the row flips isChecked before clicked is emitted.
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
    // Width is the bold title plus a 16 px gap plus the track; height is at least 48 or the text
    // height plus 8.
    return QSize(int(std::ceil(metrics.horizontalAdvance(text()) + 16 + kTrackWidth)),
                 int(std::ceil(std::max(kRowMinHeight, metrics.height() + 8))));
}

QSize PublicSwitchRow::minimumSizeHint() const
{
    // The minimum keeps room for the track and the gap; the title is elided to fit whatever is
    // left.
    return QSize(int(kTrackWidth) + 16, sizeHint().height());
}

QRectF PublicSwitchRow::trackRect() const
{
    // The track is pinned to the right edge and centred vertically. Example: in a row 48 high, a
    // 32-high track starts at y = 8.
    return QRectF(width() - kTrackWidth, (height() - kTrackHeight) / 2, kTrackWidth, kTrackHeight);
}

void PublicSwitchRow::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    const QRectF track = trackRect();
    const QFont font = appFont(kTitleSize * m_scale, 700);
    painter.setFont(font);
    painter.setPen(kInk);
    // The title stops 12 px short of the track and is clamped to 0 in a very narrow row.
    const double textWidth = std::max(0.0, track.left() - 12);
    if (!isEnabled()) {
        painter.setOpacity(kDisabledOpacity);
    }
    painter.drawText(QRectF(0, 0, textWidth, height()), Qt::AlignLeft | Qt::AlignVCenter,
                     QFontMetricsF(font).elidedText(text(), Qt::ElideRight, textWidth));
    // Opacity is reset so only the title is dimmed; the switch is given the enabled state
    // directly.
    painter.setOpacity(1);

    // The settings sheet's switch look; the knob takes the row's own colour when on.
    paintToggleSwitch(painter, track, isChecked(), isEnabled(), kThumbOn);
}

SeatsDropDown::SeatsDropDown(QWidget* parent) : QComboBox(parent)
{
    setObjectName(QStringLiteral("SeatsDropDown"));
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // Texts start empty; retranslate fills them from the seat count stored in each item's data.
    for (int seats = kHomeMinSeats; seats <= kHomeMaxSeats; ++seats) {
        addItem(QString(), seats);
    }
    retranslate();
}

void SeatsDropDown::retranslate()
{
    const AppLocalizations& l10n = AppLocalizations::of();
    for (int i = 0; i < count(); ++i) {
        // Each text is built from the stored count, not the index, so it stays right whatever
        // order the entries are in.
        setItemText(i, homeSeatItemText(l10n, itemData(i).toInt()));
    }
    // New texts can change the widest entry, and sizeHint depends on it.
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
    // Blocks signals so this programmatic change emits no index-change signal. A count that is not
    // listed makes findData return -1, which clears the selection.
    const QSignalBlocker blocker(this);
    setCurrentIndex(findData(seats));
}

int SeatsDropDown::selectedSeats() const
{
    // With no selection it returns 0 rather than reading invalid data.
    return currentIndex() < 0 ? 0 : currentData().toInt();
}

QSize SeatsDropDown::sizeHint() const
{
    const QFontMetricsF metrics(appFont(kItemSize * m_scale));
    double widest = 0;
    for (int i = 0; i < count(); ++i) {
        widest = std::max(widest, metrics.horizontalAdvance(itemText(i)));
    }
    // Width is the widest entry plus 4 plus the arrow square (24 * scale); height is at least 40
    // or the text height plus 16.
    return QSize(int(std::ceil(widest + 4 + 24 * m_scale)),
                 int(std::ceil(std::max(40.0, metrics.height() + 16))));
}

QSize SeatsDropDown::minimumSizeHint() const
{
    // The minimum equals the hint, so the box never shrinks below its widest entry.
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
    // The text box leaves the arrow's square free at the right edge.
    const QRectF textBox(0, 0, width() - arrow, height());
    painter.setFont(appFont(kItemSize * m_scale));
    painter.setPen(kInk);
    painter.drawText(textBox, Qt::AlignLeft | Qt::AlignVCenter, currentText());
    paintMaterialIcon(painter, QRectF(width() - arrow, (height() - arrow) / 2, arrow, arrow),
                      materialIconCodepoint(QStringLiteral("arrow_drop_down")), withOpacity(kInk, 0.75),
                      arrow);
    painter.setPen(QPen(withOpacity(kInk, 0.35), 1));
    // Underline 8.5 px above the bottom. The half-pixel puts the 1 px pen on a single pixel row.
    painter.drawLine(QPointF(0, height() - 8.5), QPointF(width(), height() - 8.5));
}
