/*
 * Draws the spectator toast by hand. sizeHint measures the current line and adds the padding, the
 * icon and the shadow margin; paintEvent draws a rounded blue box with an eye icon and the elided
 * line. setNotice stores the name as personName shows it, together with the count, and asks for a
 * new size only when either one changes. The EntryAnimation owned by the widget supplies the
 * opacity and the vertical offset applied before painting. A language change only requests a new
 * size and a repaint, because lineText builds its words on every call.
 */
#include "widgets/frame/spectator_toast.h"

#include "l10n/app_localizations.h"
#include "models/server_text.h"
#include "widgets/frame/room_overlays.h"
#include "widgets/kit/fonts.h"
#include "widgets/kit/icons.h"
#include "widgets/kit/painters.h"
#include "widgets/kit/palette.h"

#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

namespace {
// Box padding, icon size and the gap between icon and text are shared by sizeHint and paintEvent,
// so the measured layout and the drawn layout agree.
constexpr double kPadH = 14;
constexpr double kPadV = 9;
constexpr double kIcon = 16;
constexpr double kGap = 6;
constexpr double kRadius = 16;
const QColor kFill = QColor::fromRgba(Palette::withAlpha(Palette::watchBlue, 0xF2));
const BoxShadow kShadow{QColor::fromRgba(Palette::bannerShadow), QPointF(0, 2), 8, 0};
} // namespace

SpectatorJoinedToast::SpectatorJoinedToast(const QString& name, QWidget* parent)
    : QWidget(parent), m_name(personName(name)), m_entry(new EntryAnimation(this))
{
    setObjectName(QStringLiteral("SpectatorJoinedToast"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
    connect(&LocalizationScope::instance(), &LocalizationScope::changed, this, [this] {
        updateGeometry();
        update();
    });
}

void SpectatorJoinedToast::setName(const QString& name)
{
    setNotice(name, 1);
}

void SpectatorJoinedToast::setNotice(const QString& name, int count)
{
    // The name comes from another client as it was typed: of any length, and in any
    // direction.
    const QString shown = personName(name);
    // A count below 1 is kept as 1, which means a lone spectator.
    const int kept = std::max(1, count);
    // Nothing changed, so relayout and repaint are skipped.
    if (shown == m_name && kept == m_count)
        return;
    m_name = shown;
    m_count = kept;
    updateGeometry();
    update();
}

QString SpectatorJoinedToast::lineText() const
{
    // An isolated run, so that a right-to-left name cannot turn the sentence around it.
    const QString name = isolatedRun(m_name);
    // For example, a count of 3 gives the name followed by "and 2 others are watching"; a count of
    // 2 uses the singular "other".
    if (m_count > 1) {
        const QString others = QString::number(m_count - 1);
        return pickText(AppLocalizations::of(),
                        name + QStringLiteral(" 님 외 ") + others + QStringLiteral("명이 구경 중"),
                        name + QStringLiteral(" and ") + others +
                            (m_count == 2 ? QStringLiteral(" other are watching")
                                          : QStringLiteral(" others are watching")),
                        name + QStringLiteral("ほか") + others + QStringLiteral("人が観戦中"),
                        name + QStringLiteral("和另外") + others + QStringLiteral("人正在观战"));
    }
    return pickText(AppLocalizations::of(), name + QStringLiteral(" 님이 구경 중"),
                    name + QStringLiteral(" is watching"), name + QStringLiteral("が観戦中"),
                    name + QStringLiteral("正在观战"));
}

QSize SpectatorJoinedToast::sizeHint() const
{
    const QFontMetricsF metrics(appFont(13, 600));
    const QString line = lineText();
    // The null check forces the first measurement, because in Qt a null string and an empty string
    // compare equal.
    if (line != m_measuredLine || m_measuredLine.isNull()) {
        m_measuredAdvance = metrics.horizontalAdvance(line);
        m_measuredLine = line;
    }
    // For example, an advance of 100 gives 28 + 16 + 6 + 100 = 150, or 162 with the shadow margin.
    const double width = kPadH * 2 + kIcon + kGap + m_measuredAdvance;
    // The row is as tall as the larger of the icon and the font's line height.
    const double height = kPadV * 2 + std::max(kIcon, metrics.height());
    return QSize(int(std::ceil(width)) + 2 * kShadowMargin, int(std::ceil(height)) + 2 * kShadowMargin);
}

void SpectatorJoinedToast::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // At the start of the entry the toast is transparent and drawn 8 above its place; opacity and
    // offset both reach their final values as the animation ends.
    painter.setOpacity(m_entry->opacity());
    painter.translate(0, m_entry->offsetY());
    const QRectF box = QRectF(rect()).adjusted(kShadowMargin, kShadowMargin, -kShadowMargin, -kShadowMargin);
    PanelStyle style;
    style.fill = kFill;
    style.radius = kRadius;
    style.shadows = {kShadow};
    paintPanel(painter, box, style);
    const QRectF content = box.adjusted(kPadH, kPadV, -kPadH, -kPadV);
    paintMaterialIcon(painter, QRectF(content.left(), content.center().y() - kIcon / 2, kIcon, kIcon),
                      MaterialIcon::visibility, Qt::white, kIcon);
    painter.setFont(appFont(13, 600));
    painter.setPen(Qt::white);
    const QRectF textBox = content.adjusted(kIcon + kGap, 0, 0, 0);
    // The line is elided to the room left after the icon, in case the widget gets less width than
    // sizeHint asked for.
    painter.drawText(textBox, Qt::AlignLeft | Qt::AlignVCenter,
                     QFontMetricsF(painter.font()).elidedText(lineText(), Qt::ElideRight, textBox.width()));
}
