/*
 * Wraps a frameless, transparent line edit in a widget that paints the field's box, outline and
 * label around it. Focus changes, seen through an event filter, and text changes trigger repaints.
 * Each paint recomputes the label's floating state and the outline width from the edit's focus and
 * text. A scale change resets the edit's font and the fixed height, then places the edit again at
 * once.
 */
#include "widgets/kit/styled_text_field.h"

#include "widgets/kit/fonts.h"
#include "widgets/kit/painters.h"
#include "widgets/kit/palette.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QLineEdit>
#include <QPainter>

#include <cmath>

namespace {
const QColor kInk = QColor::fromRgba(Palette::navy);
const QColor kFill = withOpacity(Qt::white, 0.70);
constexpr double kTextSize = 14;
constexpr double kLabelSize = 13;
constexpr double kFloatingFactor = 0.75;
constexpr double kRadius = 12;
constexpr double kHeight = 52;
constexpr double kPadH = 12;
} // namespace

StyledTextField::StyledTextField(const QString& label, double scale, QWidget* parent)
    : QWidget(parent), m_edit(new QLineEdit(this)), m_label(label), m_scale(scale)
{
    setObjectName(QStringLiteral("StyledTextField"));
    setAttribute(Qt::WA_NoSystemBackground);
    // Focus given to the field passes to the edit, and with a clear base and no frame only the
    // painted box shows around the text.
    setFocusProxy(m_edit);
    m_edit->setFrame(false);
    m_edit->setAttribute(Qt::WA_TranslucentBackground);
    QPalette p = m_edit->palette();
    p.setColor(QPalette::Base, Qt::transparent);
    p.setColor(QPalette::Text, kInk);
    m_edit->setPalette(p);
    m_edit->installEventFilter(this);
    connect(m_edit, &QLineEdit::textChanged, this, [this] { update(); });
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    applyScale();
}

void StyledTextField::setLabel(const QString& label)
{
    m_label = label;
    update();
}

void StyledTextField::setScale(double scale)
{
    m_scale = scale;
    applyScale();
}

void StyledTextField::applyScale()
{
    m_edit->setFont(appFont(kTextSize * m_scale, 700));
    setFixedHeight(int(std::lround(kHeight * m_scale)));
    updateGeometry();
    // The edit is placed again directly, since its height changes with the font even when the
    // field's size does not. resizeEvent ignores its argument.
    resizeEvent(nullptr);
    update();
}

bool StyledTextField::labelFloats() const
{
    return m_edit->hasFocus() || !m_edit->text().isEmpty();
}

double StyledTextField::outlineWidth() const
{
    return (m_edit->hasFocus() ? 2.5 : 1.0) * m_scale;
}

double StyledTextField::labelRoom() const
{
    const QFontMetricsF metrics(appFont(kLabelSize * m_scale, 400));
    // At scale 1, a label 40.2 wide needs 41 + 24 = 65 pixels.
    return std::ceil(metrics.horizontalAdvance(m_label)) + 2 * kPadH * m_scale;
}

QSize StyledTextField::sizeHint() const
{
    return QSize(int(220 * m_scale), int(std::lround(kHeight * m_scale)));
}

void StyledTextField::resizeEvent(QResizeEvent*)
{
    const int pad = int(std::lround(kPadH * m_scale));
    const int editHeight = m_edit->sizeHint().height();
    // The edit is centred and then lowered by 3 scaled pixels: a 52-high field with a 22-high edit
    // puts it at 18.
    const int top = (height() - editHeight) / 2 + int(std::lround(3 * m_scale));
    m_edit->setGeometry(pad, top, std::max(1, width() - 2 * pad), editHeight);
}

bool StyledTextField::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_edit && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut)) {
        update();
    }
    return QWidget::eventFilter(watched, event);
}

void StyledTextField::mousePressEvent(QMouseEvent*)
{
    // A click on the padding around the edit focuses it too.
    m_edit->setFocus(Qt::MouseFocusReason);
}

void StyledTextField::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const double s = m_scale;
    const double stroke = outlineWidth();
    const double labelTop = labelFloats() ? kLabelSize * kFloatingFactor * s / 2.0 : 0;
    // The box's top drops by half the floating label's size, so the outline runs through the
    // label's middle: at scale 1 with focus, that is 4.875 plus 1.25.
    const QRectF box = QRectF(rect()).adjusted(stroke / 2, labelTop + stroke / 2, -stroke / 2, -stroke / 2);
    painter.setPen(Qt::NoPen);
    painter.setBrush(kFill);
    painter.drawRoundedRect(box, kRadius * s, kRadius * s);

    QFont labelFont = appFont(kLabelSize * s * (labelFloats() ? kFloatingFactor : 1.0), 400);
    const QFontMetricsF metrics(labelFont);
    const double labelX = kPadH * s;
    QRectF notch;
    if (labelFloats()) {
        notch = QRectF(labelX - 4 * s, 0, metrics.horizontalAdvance(m_label) + 8 * s, labelTop * 2 + stroke);
    }
    // The outline, with a gap under a floating label.
    painter.save();
    if (!notch.isNull()) {
        QRegion clip(rect());
        // Cutting the notch out of the clip leaves a gap in the outline behind the floating label,
        // while the fill drawn above stays whole.
        clip -= QRegion(notch.toAlignedRect());
        painter.setClipRegion(clip);
    }
    painter.setPen(QPen(kInk, stroke));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(box, kRadius * s, kRadius * s);
    painter.restore();

    painter.setFont(labelFont);
    painter.setPen(kInk);
    if (labelFloats()) {
        painter.drawText(
            QPointF(labelX, labelTop + stroke / 2 + metrics.ascent() / 2 - metrics.descent() / 2), m_label);
    } else {
        painter.drawText(QRectF(labelX, 0, width() - 2 * labelX, height()), Qt::AlignLeft | Qt::AlignVCenter,
                         m_label);
    }
}
