/*
 * Reads the version text stamped in at build time and drops any build metadata after "+".
 */
#include "platform/app_version.h"

#include <vendral/build_config.h>

QString applicationVersion()
{
    const QString stamped = QString::fromUtf8(vendral::build::kAppVersion).trimmed();
    const qsizetype plus = stamped.indexOf(QLatin1Char('+'));
    return plus < 0 ? stamped : stamped.left(plus);
}
