#pragma once

#include "services/settings/web_storage_impl.h"

#include <QDir>
#include <QStandardPaths>
#include <QString>
#include <QTemporaryDir>

#include <memory>

// Points the settings store at a fresh file in a temporary folder for the life of the
// fixture, and back to the default when it goes.
class SettingsTestStore {
public:
    SettingsTestStore()
    {
        QStandardPaths::setTestModeEnabled(true);
        m_folder = std::make_unique<QTemporaryDir>();
        WebStorage::setFilePathForTesting(path());
    }
    ~SettingsTestStore() { WebStorage::setFilePathForTesting(QString()); }
    SettingsTestStore(const SettingsTestStore&) = delete;
    SettingsTestStore& operator=(const SettingsTestStore&) = delete;

    QString folder() const { return m_folder->path(); }
    QString path() const { return QDir(m_folder->path()).filePath(QStringLiteral("settings.json")); }

    // Forgets what the store read, as a new start of the program would.
    void reopen() const { WebStorage::setFilePathForTesting(path()); }

private:
    std::unique_ptr<QTemporaryDir> m_folder;
};
