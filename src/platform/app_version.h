#pragma once

#include <QString>

// The version text of the running application, as the build stamped it, up to (not
// including) its first "+" (build metadata is not part of the version). Empty when the
// build carries none.
QString applicationVersion();
