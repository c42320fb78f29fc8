#pragma once

#include "l10n/app_localizations.h"

#include <QString>

#include <optional>

// The rules guide's texts in the four languages.
namespace TutorialTexts {
extern const LocalizedText title;
extern const LocalizedText summary;
extern const LocalizedText markerCost;
extern const LocalizedText markerEffect;
extern const LocalizedText markerScore;
extern const LocalizedText legendTopTitle;
extern const LocalizedText legendTopText;
extern const LocalizedText legendCenterTitle;
extern const LocalizedText legendCenterText;
extern const LocalizedText legendBottomTitle;
extern const LocalizedText legendBottomText;
extern const LocalizedText legendExamineTitle;
extern const LocalizedText legendExamineText;
extern const LocalizedText ruleActionsTitle;
extern const LocalizedText ruleActionsText;
extern const LocalizedText rulePortalTitle;
extern const LocalizedText rulePortalText;
extern const LocalizedText ruleWinTitle;
extern const LocalizedText ruleWinText;
extern const LocalizedText startGame;
extern const LocalizedText skip;
extern const LocalizedText learnByPlaying;
} // namespace TutorialTexts

// The main button's label: the caller's when given, else "Start Game" in the language.
QString tutorialStartLabel(const AppLocalizations& l10n, const std::optional<QString>& startLabel);

// The label the first-run onboarding gives the main button ("Learn by playing").
QString tutorialLearnByPlayingLabel(const AppLocalizations& l10n = AppLocalizations::of());
