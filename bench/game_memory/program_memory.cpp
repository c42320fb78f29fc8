/*
 * Reads single kB fields from /proc/<pid>/status and prepares a data directory whose settings file
 * describes a user already signed in who has seen the tutorial.
 */
#include "program_memory.h"

#include "services/account/signed_in_user.h"
#include "services/settings/web_storage_impl.h"

#include <QByteArray>
#include <QDir>
#include <QFile>

long statusKb(qint64 pid, const char* field)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    // The colon is appended so a field whose name only starts the same way cannot match; "VmHWM:
    // 123456 kB" yields 123456, and -1 when the file or field is missing.
    const QByteArray name = QByteArray(field) + ':';
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith(name))
            return line.mid(name.size()).trimmed().split(' ').first().toLong();
    return -1;
}

bool writeSignedInSettings(const QString& dataHome)
{
    const QString folder = dataHome + QStringLiteral("/vendral");
    if (!QDir().mkpath(folder))
        return false;
    // Settings storage is pointed at the file only for these writes and then reset with an empty
    // path; success is judged by the file existing afterwards.
    WebStorage::setFilePathForTesting(folder + QStringLiteral("/settings.json"));
    const SignedInUser user(QStringLiteral("Google"), QStringLiteral("u-ana"), QStringLiteral("Ana"),
                            QStringLiteral("ana@example.org"), std::nullopt);
    WebStorage::setString(QStringLiteral("saved_signed_in_user"), user.toJsonText());
    WebStorage::setBool(QStringLiteral("tutorial_seen"), true);
    WebStorage::setFilePathForTesting(QString());
    return QFile::exists(folder + QStringLiteral("/settings.json"));
}
