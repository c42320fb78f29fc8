#pragma once

#include <QString>

// The per-user application-support folder, where the settings file and the card-image
// cache live. Empty when the platform gives none.
QString applicationSupportFolder();

// Makes the folder (and its parents) when missing; false when it cannot be made.
bool ensureApplicationSupportFolder();
