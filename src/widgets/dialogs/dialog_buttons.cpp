/*
 * Builds the in-game dialog buttons as QPushButtons styled by Qt style sheets whose padding and
 * corner radius are fixed fractions of the font pixel size. makeButton sets the text, font, cursor
 * and style, and stores the size in a dynamic property. The filled and text makers add a kind
 * property, and the text maker also adds a colour. rescaleDialogButton reads these properties back
 * to rebuild the style and font at a new size. Choice chips also pass through makeButton but get
 * no kind, so rescaleDialogButton refuses them.
 */
#include "widgets/dialogs/dialog_buttons.h"

#include "widgets/kit/fonts.h"
#include "widgets/kit/palette.h"

#include <cmath>

namespace {

// What a dialog button was made as, kept on the button so that it can be drawn again at
// another size when the window crosses the scale threshold.
const char* const kKindProperty = "vendralDialogButtonKind";
const char* const kSizeProperty = "vendralDialogButtonSize";
const char* const kColorProperty = "vendralDialogButtonColor";

// Padding and radius follow the pixel size, rounded half away from zero. Example at 13: vertical
// 9, horizontal 18, radius 20. Each arg(int) fills the lowest remaining placeholder, so %1–%3 take
// the numbers and the multi-argument arg fills %4–%9 in order. The disabled colours use HexArgb
// because the default name() drops alpha.
QString filledStyle(double pixelSize)
{
    const int padV = int(std::lround(pixelSize * 0.7));
    const int padH = int(std::lround(pixelSize * 1.4));
    const int radius = int(std::lround(pixelSize * 1.5));
    return QStringLiteral("QPushButton { color: %4; background: %5; border: none; "
                          "border-radius: %1px; padding: %2px %3px; }"
                          "QPushButton:hover { background: %6; }"
                          "QPushButton:pressed { background: %7; }"
                          "QPushButton:disabled { color: %8; background: %9; }")
        .arg(radius)
        .arg(padV)
        .arg(padH)
        .arg(QColor::fromRgba(Palette::filledButtonText).name(), QColor::fromRgba(Palette::brown).name(),
             QColor::fromRgba(Palette::filledButtonHover).name(),
             QColor::fromRgba(Palette::filledButtonPressed).name(),
             QColor::fromRgba(Palette::withAlpha(Palette::ink, 97)).name(QColor::HexArgb),
             QColor::fromRgba(Palette::withAlpha(Palette::ink, 30)).name(QColor::HexArgb));
}

// Here the colour is filled first, so it takes %1, followed by the radius at %2 and the paddings
// at %3 and %4. At 13 the horizontal padding is lround(11.7) = 12.
QString textStyle(double pixelSize, const QColor& color)
{
    const int padV = int(std::lround(pixelSize * 0.7));
    const int padH = int(std::lround(pixelSize * 0.9));
    const int radius = int(std::lround(pixelSize * 1.5));
    return QStringLiteral("QPushButton { color: %1; background: transparent; border: none; "
                          "border-radius: %2px; padding: %3px %4px; }"
                          "QPushButton:hover { background: %5; }"
                          "QPushButton:pressed { background: %6; }"
                          "QPushButton:disabled { color: %7; }")
        .arg(color.name())
        .arg(radius)
        .arg(padV)
        .arg(padH)
        .arg(QColor::fromRgba(Palette::withAlpha(Palette::brown, 20)).name(QColor::HexArgb),
             QColor::fromRgba(Palette::withAlpha(Palette::brown, 40)).name(QColor::HexArgb),
             QColor::fromRgba(Palette::withAlpha(Palette::ink, 97)).name(QColor::HexArgb));
}

QPushButton* makeButton(const QString& text, double pixelSize, const QString& style, QWidget* parent)
{
    auto* button = new QPushButton(parent);
    // QPushButton reads '&' as a mnemonic; a name from the server must show as written.
    QString shown = text;
    shown.replace(QLatin1Char('&'), QStringLiteral("&&"));
    button->setText(shown);
    button->setFont(appFont(pixelSize, 700));
    button->setCursor(Qt::PointingHandCursor);
    button->setStyleSheet(style);
    // This keeps the button from becoming a dialog's default button when it takes focus.
    button->setAutoDefault(false);
    // The stored size is what rescaleDialogButton multiplies, and it is set on chips too.
    button->setProperty(kSizeProperty, pixelSize);
    return button;
}

} // namespace

QPushButton* makeFilledDialogButton(const QString& text, double pixelSize, QWidget* parent)
{
    QPushButton* button = makeButton(text, pixelSize, filledStyle(pixelSize), parent);
    button->setProperty(kKindProperty, QStringLiteral("filled"));
    return button;
}

QPushButton* makeTextDialogButton(const QString& text, double pixelSize, const QColor& color, QWidget* parent)
{
    QPushButton* button = makeButton(text, pixelSize, textStyle(pixelSize, color), parent);
    button->setProperty(kKindProperty, QStringLiteral("text"));
    button->setProperty(kColorProperty, color);
    return button;
}

// This returns false for null, for buttons without a stored size, and for any kind other than
// filled or text, chips included. The new size is stored, so factors compound: 13 × 1.5 = 19.5,
// then × (1/1.5) gives 13 again.
bool rescaleDialogButton(QPushButton* button, double factor)
{
    if (button == nullptr || !button->property(kSizeProperty).isValid()) {
        return false;
    }
    const QString kind = button->property(kKindProperty).toString();
    const double size = button->property(kSizeProperty).toDouble() * factor;
    if (kind == QLatin1String("filled")) {
        button->setStyleSheet(filledStyle(size));
    } else if (kind == QLatin1String("text")) {
        button->setStyleSheet(textStyle(size, button->property(kColorProperty).value<QColor>()));
    } else {
        return false;
    }
    button->setFont(appFont(size, 700));
    button->setProperty(kSizeProperty, size);
    // The font and padding change the size hint, so the layout is told to measure the button
    // again.
    button->updateGeometry();
    return true;
}

// Chips are tighter than dialog buttons, with padding at 0.5 and 0.9 times the size and radius at
// 0.8. Placeholders %4–%8 take ink, the pale border, the selected fill, brown and the highlight
// background, in that order.
QPushButton* makeChoiceChip(const QString& text, double pixelSize, QWidget* parent)
{
    const int padV = int(std::lround(pixelSize * 0.5));
    const int padH = int(std::lround(pixelSize * 0.9));
    const int radius = int(std::lround(pixelSize * 0.8));
    auto* chip = makeButton(
        text, pixelSize,
        QStringLiteral("QPushButton { color: %4; background: %8; "
                       "border: 1px solid %5; border-radius: %1px; padding: %2px %3px; }"
                       "QPushButton:checked { background: %6; border: 2px solid %7; }"
                       "QPushButton:hover { border-color: %7; }")
            .arg(radius)
            .arg(padV)
            .arg(padH)
            .arg(QColor::fromRgba(Palette::ink).name(), QColor::fromRgba(Palette::paleBorder).name(),
                 QColor::fromRgba(Palette::selectedFill).name(), QColor::fromRgba(Palette::brown).name(),
                 QColor::fromRgba(Palette::highlight(150)).name(QColor::HexArgb)),
        parent);
    chip->setCheckable(true);
    // This font replaces makeButton's weight of 700 with 600.
    chip->setFont(appFont(pixelSize, 600));
    return chip;
}
