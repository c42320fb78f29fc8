/*
 * Returns the per-user writable application-data folder and makes it with its parents, false when
 * there is none or it cannot be made.
 */
#include "platform/settings_folder.h"

#include <QDir>
#include <QStandardPaths>

QString applicationSupportFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
}

bool ensureApplicationSupportFolder()
{
    const QString folder = applicationSupportFolder();
    return !folder.isEmpty() && QDir().mkpath(folder);
}
