#pragma once

#include "models/card_models.h"

#include <QSize>

#include <functional>

class DraggablePeekDialog;
class QWidget;

// The layout of the character details popup for a window width at a scale, and for a
// window (at the dialogs' scale for it).
struct CharacterDetailsLayout {
    double scale = {};
    bool compact = {};      // picture above the information instead of beside it
    double panelWidth = {}; // before the frame narrows it to the window
    double pictureWidth = {};
    double nameSize = {};
    double gap = {}; // between picture and information
    bool operator==(const CharacterDetailsLayout&) const = default;
};
CharacterDetailsLayout characterDetailsLayout(double windowWidth, double scale);
CharacterDetailsLayout characterDetailsLayout(const QSize& window);

// The popup's panel for a card, laid out for a window of `window` size.
DraggablePeekDialog* buildCharacterDetailsDialog(const CharacterPtr& card, const QSize& window);

// Opens the character details over the window of `context`; a tap outside closes it. Returns
// at once.
void showCharacterDetails(QWidget* context, const CharacterPtr& card);

// The long press of a host's character cards: the details of the pressed card over the
// window of `context`, nothing once `context` is gone.
std::function<void(const CharacterPtr&)> characterDetailsOpener(QWidget* context);
