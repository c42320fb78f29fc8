#pragma once

#include "l10n/app_localizations.h"

#include <QString>

// The toolkit's own texts (a text field's context menu, the file dialog and its filters, the
// standard buttons) follow the active language through the toolkit's translation catalogues.

// The catalogue base name ("qtbase_ko") for a language, or empty for English, whose texts the
// toolkit already carries.
QString toolkitCatalogueFor(AppLanguage language);

// Installs the catalogue of the active language now and swaps it whenever the language
// changes. A missing catalogue leaves the toolkit's English texts and logs one line.
void followLanguageForToolkitTexts();
