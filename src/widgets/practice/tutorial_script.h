#pragma once

#include "l10n/app_localizations.h"

#include <QList>
#include <QPointF>
#include <QString>

#include <optional>

// The eighteen coached steps of the practice game and their texts. Each step is shown on the
// table as a coach step that points at one element; a step with a button explains, a step
// without one waits for the user to tap that element.

// What each step does, in script order (one value per step).
enum class TutorialAction {
    Intro,
    TakeAlchemist,
    ExplainCost,
    TakePearl3,
    TakePearl5,
    EndFirstTurn,
    OpponentTurn,
    TakePearl7,
    ExplainActivation,
    ActivateAlchemist,
    ExplainScore,
    TakePearl4,
    EndSecondTurn,
    TakePearl6,
    TakeBatMonkey,
    ExplainAbility,
    ActivateBatMonkey,
    Finish,
};

inline constexpr int kTutorialStepCount = 18;

// The action of step `step` (0..17); steps past the end read as the last one.
TutorialAction tutorialActionAt(int step);

struct TutorialScriptStep {
    QString target; // the table element the coach points at
    QString title;
    QString body;
    std::optional<QString> actionLabel = {}; // the button; none for a step that waits for a tap
    std::optional<QString> zoomAsset = {};
    QPointF zoomAlignment = QPointF(0, 0);
    double zoomVisibleFraction = 0.2;
};

// The script in a language.
QList<TutorialScriptStep> buildTutorialScript(const AppLocalizations& l10n);

// Texts of the practice game outside the script.
QString practiceSeatName(const AppLocalizations& l10n);     // my seat, and my log entries
QString practiceOpponentName(const AppLocalizations& l10n); // the practice opponent
QString practiceActivationHint(const AppLocalizations& l10n);
QString practiceNextLabel(const AppLocalizations& l10n);
QString practiceDoneLabel(const AppLocalizations& l10n);
