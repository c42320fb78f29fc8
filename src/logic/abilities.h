#pragma once

#include "models/card_models.h"

#include <QString>

class AppLocalizations;

// Ability titles and the two short texts a character card is shown with. Card records stay
// plain data in the models layer; their wording per language lives here with the rules.

// The title of an ability code in the active language; a code without a title is
// returned unchanged.
QString abilityTitle(const QString& code, const AppLocalizations& l10n);

// The cost label of a cost-pattern code (white space around it ignored) in the active
// language; a code without a label is shown as the trimmed code.
QString costLabelForCode(const QString& costType, const AppLocalizations& l10n);

// The card's cost label: costLabelForCode of its cost-pattern code.
QString costLabel(const CharacterCard& card, const AppLocalizations& l10n);

// The card's abilities on one line, joined by " · ": its one-time (red) ability, its
// lasting (blue) ability, its wild pearl and its special marker, each only when present;
// the empty text when the card has none of them.
QString abilityLabel(const CharacterCard& card, const AppLocalizations& l10n);
