#pragma once

#include <QString>

// Texts that several in-game dialogs share, in the active language.
enum class DialogText {
    CostLabel, // "Cost"
    DiaLabel,  // "Dia"
    Empty,     // an empty card slot
    ConfirmOk, // "확인" in Korean, "OK" in every other language
    Cancel,
};
QString dialogText(DialogText text);
