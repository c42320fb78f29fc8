#pragma once

#include "widgets/kit/palette.h"

#include <QColor>
#include <QPushButton>

// The buttons of the in-game dialogs, one look for all: a filled brown button for the
// choice that decides, a text button for the quiet one. Texts are plain.
QPushButton* makeFilledDialogButton(const QString& text, double pixelSize, QWidget* parent = nullptr);
QPushButton* makeTextDialogButton(const QString& text, double pixelSize,
                                  const QColor& color = QColor::fromRgba(Palette::mutedBrown),
                                  QWidget* parent = nullptr);

// Draws a filled or text button made above at `factor` times its size (the window
// crossed the scale threshold). False for any other widget.
bool rescaleDialogButton(QPushButton* button, double factor);

// The muted brown of the decline buttons and the idle counter lines.
inline constexpr QRgb kDialogMutedBrown = Palette::mutedBrown;

// A choice chip: a rounded checkable pill; checked, it is filled in light gold with a brown
// frame. A tap on a checked chip leaves it checked (the dialog decides what a tap does).
QPushButton* makeChoiceChip(const QString& text, double pixelSize, QWidget* parent = nullptr);
