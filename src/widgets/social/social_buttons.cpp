/*
 * Builds the buttons used by the social sheets and dialogs. Both factory functions build a
 * QPushButton with the same font, cursor and optional 18 px icon, and differ only in style sheet
 * and icon colour. SocialIconButton paints itself instead: an optional filled disc, a pressed
 * shade when there is no disc, and the glyph in its colour.
 */
#include "widgets/social/social_buttons.h"

#include "widgets/kit/fonts.h"
#include "widgets/kit/icons.h"
#include "widgets/kit/palette.h"

#include <QPainter>

namespace {

QPushButton* makeButton(const QString& text, const QString& style, std::optional<char16_t> icon,
                        const QColor& iconColor, QWidget* parent)
{
    auto* button = new QPushButton(parent);
    // '&' would be read as a mnemonic marker; texts show as written.
    QString shown = text;
    // Doubling every '&' makes Qt show it as a literal character: "Tom & Jerry" becomes "Tom &&
    // Jerry".
    shown.replace(QLatin1Char('&'), QStringLiteral("&&"));
    button->setText(shown);
    button->setFont(appFont(14, 700));
    button->setCursor(Qt::PointingHandCursor);
    // With auto-default off, a focused button in a dialog does not become the default button that
    // Enter presses.
    button->setAutoDefault(false);
    button->setStyleSheet(style);
    if (icon) {
        // The pixmap is rendered at a device pixel ratio of 2.0 and shown at 18 logical pixels.
        button->setIcon(QIcon(materialIconPixmap(*icon, iconColor, 18, 2.0)));
        button->setIconSize(QSize(18, 18));
    }
    return button;
}

} // namespace

QPushButton* makeSocialFilledButton(const QString& text, const QColor& color, std::optional<char16_t> icon,
                                    QWidget* parent)
{
    // Pressed darkens the fill with darker(120); disabled swaps both text and fill to fixed
    // palette colours, whatever `color` was given.
    return makeButton(text,
                      QStringLiteral("QPushButton { color: white; background: %1; border: none; "
                                     "border-radius: 12px; padding: 9px 18px; }"
                                     "QPushButton:pressed { background: %2; }"
                                     "QPushButton:disabled { color: %3; background: %4; }")
                          .arg(color.name(), color.darker(120).name(),
                               QColor::fromRgba(Palette::highlight(150)).name(QColor::HexArgb),
                               QColor::fromRgba(Palette::withAlpha(Palette::ink, 60)).name(QColor::HexArgb)),
                      icon, Qt::white, parent);
}

QPushButton* makeSocialTextButton(const QString& text, const QColor& color, std::optional<char16_t> icon,
                                  QWidget* parent)
{
    // The background is transparent except while pressed (brown at alpha 40), and the icon is
    // tinted with the same colour as the text.
    return makeButton(text,
                      QStringLiteral("QPushButton { color: %1; background: transparent; border: none; "
                                     "border-radius: 12px; padding: 9px 12px; }"
                                     "QPushButton:pressed { background: %2; }"
                                     "QPushButton:disabled { color: %3; }")
                          .arg(color.name(),
                               QColor::fromRgba(Palette::withAlpha(Palette::brown, 40)).name(QColor::HexArgb),
                               QColor::fromRgba(Palette::withAlpha(Palette::ink, 97)).name(QColor::HexArgb)),
                      icon, color, parent);
}

SocialIconButton::SocialIconButton(char16_t icon, const QString& tooltip, const QColor& color,
                                   QWidget* parent)
    : QAbstractButton(parent), m_icon(icon), m_color(color)
{
    setToolTip(tooltip);
    setAccessibleName(tooltip);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void SocialIconButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // A disabled button paints everything, disc and glyph alike, at 40 % opacity.
    if (!isEnabled())
        painter.setOpacity(0.4);
    // A 2 px inset on every side: the default 36 x 36 hint gives a 32 px circle.
    const QRectF box = QRectF(rect()).adjusted(2, 2, -2, -2);
    // A visible disc is darkened by 115 while pressed; with no disc, only a pressed button shows a
    // shade circle.
    if (m_disc.alpha() > 0) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(isDown() ? m_disc.darker(115) : m_disc);
        painter.drawEllipse(box);
    } else if (isDown()) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor::fromRgba(Palette::shade(25)));
        painter.drawEllipse(box);
    }
    // The glyph is painted at m_glyph (22 unless setGlyphSize changed it) inside the inset box.
    paintMaterialIcon(painter, box, m_icon, m_color, m_glyph);
}
