#include "widgets/dialogs/dialog_buttons.h"

#include "widgets/kit/fonts.h"

#include <cmath>

namespace {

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
    button->setAutoDefault(false);
    return button;
}

} // namespace

QPushButton* makeFilledDialogButton(const QString& text, double pixelSize, QWidget* parent)
{
    const int padV = int(std::lround(pixelSize * 0.7));
    const int padH = int(std::lround(pixelSize * 1.4));
    const int radius = int(std::lround(pixelSize * 1.5));
    return makeButton(text, pixelSize,
                      QStringLiteral("QPushButton { color: #FFF8EF; background: #8A4B2D; border: none; "
                                     "border-radius: %1px; padding: %2px %3px; }"
                                     "QPushButton:hover { background: #9C5A39; }"
                                     "QPushButton:pressed { background: #6F3A22; }"
                                     "QPushButton:disabled { color: rgba(43,33,24,97); "
                                     "background: rgba(43,33,24,30); }")
                          .arg(radius)
                          .arg(padV)
                          .arg(padH),
                      parent);
}

QPushButton* makeTextDialogButton(const QString& text, double pixelSize, const QColor& color, QWidget* parent)
{
    const int padV = int(std::lround(pixelSize * 0.7));
    const int padH = int(std::lround(pixelSize * 0.9));
    const int radius = int(std::lround(pixelSize * 1.5));
    return makeButton(text, pixelSize,
                      QStringLiteral("QPushButton { color: %1; background: transparent; border: none; "
                                     "border-radius: %2px; padding: %3px %4px; }"
                                     "QPushButton:hover { background: rgba(138,75,45,20); }"
                                     "QPushButton:pressed { background: rgba(138,75,45,40); }"
                                     "QPushButton:disabled { color: rgba(43,33,24,97); }")
                          .arg(color.name())
                          .arg(radius)
                          .arg(padV)
                          .arg(padH),
                      parent);
}

QPushButton* makeChoiceChip(const QString& text, double pixelSize, QWidget* parent)
{
    const int padV = int(std::lround(pixelSize * 0.5));
    const int padH = int(std::lround(pixelSize * 0.9));
    const int radius = int(std::lround(pixelSize * 0.8));
    auto* chip =
        makeButton(text, pixelSize,
                   QStringLiteral("QPushButton { color: #2B2118; background: rgba(255,255,255,150); "
                                  "border: 1px solid #D7CCC8; border-radius: %1px; padding: %2px %3px; }"
                                  "QPushButton:checked { background: #FFE3B0; border: 2px solid #8A4B2D; }"
                                  "QPushButton:hover { border-color: #8A4B2D; }")
                       .arg(radius)
                       .arg(padV)
                       .arg(padH),
                   parent);
    chip->setCheckable(true);
    chip->setFont(appFont(pixelSize, 600));
    return chip;
}
