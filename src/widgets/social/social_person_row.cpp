/*
 * Supplies three building blocks for the notes and friends sheets. SocialGlyph paints one
 * icon-font glyph, and SocialSheetHeader lines a green glyph and a title up in a row that the
 * sheet can append buttons to. SocialPersonRow places an avatar, caller-supplied content and an
 * optional trailing widget on a rounded panel. A tappable row emits tapped() only when a left
 * press that began on it is released inside it, and the press flag is cleared on every release.
 */
#include "widgets/social/social_person_row.h"

#include "widgets/kit/avatar_view.h"
#include "widgets/kit/elided_label.h"
#include "widgets/kit/fonts.h"
#include "widgets/kit/icons.h"
#include "widgets/kit/painters.h"
#include "widgets/kit/palette.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>

SocialGlyph::SocialGlyph(char16_t icon, const QColor& color, double size, QWidget* parent)
    : QWidget(parent), m_icon(icon), m_color(color), m_size(size)
{
    setFixedSize(int(size) + 2, int(size) + 2);
}

void SocialGlyph::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    paintMaterialIcon(painter, QRectF(rect()), m_icon, m_color, m_size);
}

SocialSheetHeader::SocialSheetHeader(char16_t icon, const QString& title, QWidget* parent) : QWidget(parent)
{
    m_layout = new QHBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(8);
    m_layout->addWidget(new SocialGlyph(icon, QColor::fromRgba(Palette::green), 24));
    auto* label = new ElidedLabel(title);
    label->setTextFont(appFont(19, 800));
    label->setColor(QColor::fromRgba(Palette::ink));
    label->setMaxLines(1);
    // Stretch factor 1 gives the title all the spare width, so buttons added later through
    // addButton sit at the right edge. The single-line label is squeezed instead of pushing them
    // out.
    m_layout->addWidget(label, 1);
}

void SocialSheetHeader::addButton(QWidget* button)
{
    m_layout->addWidget(button);
}

SocialPersonRow::SocialPersonRow(Props props, QWidget* content, QWidget* trailing, QWidget* parent)
    : QWidget(parent), m_props(std::move(props))
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(12, 10, 8, 10);
    layout->setSpacing(10);
    AvatarView::Props avatar;
    avatar.name = m_props.name;
    avatar.photoUrl = m_props.photoUrl.value_or(QString());
    avatar.radius = kAvatarRadius;
    m_avatar = new AvatarView(avatar);
    m_avatar->setFixedSize(int(kAvatarRadius * 2), int(kAvatarRadius * 2));
    // The avatar and the content ignore the mouse, so presses over them reach the row and count as
    // taps. The trailing widget still receives events, so its buttons act on their own without
    // emitting tapped().
    m_avatar->setAttribute(Qt::WA_TransparentForMouseEvents);
    layout->addWidget(m_avatar, 0, Qt::AlignTop);
    if (content) {
        content->setAttribute(Qt::WA_TransparentForMouseEvents);
        layout->addWidget(content, 1);
    } else {
        layout->addStretch(1);
    }
    if (trailing)
        layout->addWidget(trailing, 0, Qt::AlignVCenter);
    if (m_props.tappable)
        setCursor(Qt::PointingHandCursor);
}

void SocialPersonRow::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    PanelStyle style;
    style.fill = m_props.fill;
    style.border = m_props.border;
    style.borderWidth = 1;
    style.radius = 14;
    paintPanel(painter, QRectF(rect()), style);
}

void SocialPersonRow::mousePressEvent(QMouseEvent* event)
{
    // Only a left press on a tappable row arms a tap; any other press disarms it.
    m_pressed = m_props.tappable && event->button() == Qt::LeftButton;
    QWidget::mousePressEvent(event);
}

void SocialPersonRow::mouseReleaseEvent(QMouseEvent* event)
{
    const bool inside = rect().contains(event->position().toPoint());
    // The release must land inside the row, so dragging out before letting go cancels the tap.
    // After a tap the event is not passed on to QWidget.
    if (m_pressed && inside && event->button() == Qt::LeftButton) {
        m_pressed = false;
        emit tapped();
        return;
    }
    m_pressed = false;
    QWidget::mouseReleaseEvent(event);
}
