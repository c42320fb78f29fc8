#pragma once

#include "l10n/app_localizations.h"

namespace opponent_texts {
// Under the "📵" of a player who lost the connection.
inline const LocalizedText kBusy{"바빠요", "Busy", "離席中", "离开中"};
inline const QString kAwaySymbol = QStringLiteral("📵");
} // namespace opponent_texts
