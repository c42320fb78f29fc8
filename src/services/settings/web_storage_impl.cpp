#include "services/settings/web_storage_impl.h"

#include "platform/settings_folder.h"
#include "platform/whole_write.h"
#include "services/settings/settings_file_read.h"

#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QRandomGenerator>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>

#include <fcntl.h>
#include <unistd.h>

namespace {

constexpr auto kFileName = "settings.json";

// The one store of the process: the path in use and the values last read or written.
struct Store {
    QString testPath;
    bool loaded = false;
    QJsonObject values;
};

Store& store()
{
    static Store instance;
    return instance;
}

// A settings file that cannot be read is moved aside rather than overwritten, so the user
// (or a bug report) still has it; the application goes on with defaults. Only a small
// regular file is ever copied: a pipe, a device or a huge file is renamed or left alone,
// since reading it is what must not happen.
void keepAside(const QString& path, const QString& why, bool mayCopy)
{
    const QString aside = path + QStringLiteral(".broken-") +
                          QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd-HHmmss-zzz"));
    // rename(2) moves a link itself, never what it points to.
    if (::rename(QFile::encodeName(path).constData(), QFile::encodeName(aside).constData()) == 0) {
        qWarning().noquote() << "WebStorage: settings file" << path << why << "- kept aside as" << aside
                             << "and starting with defaults";
    } else if (mayCopy && QFile::copy(path, aside)) {
        qWarning().noquote() << "WebStorage: settings file" << path << why << "- copied aside as" << aside
                             << "and starting with defaults";
    } else {
        qWarning().noquote() << "WebStorage: settings file" << path << why
                             << "- it could not be kept aside; starting with defaults";
    }
}

QJsonObject readFile(const QString& path)
{
    const SettingsFileRead read = readSettingsFile(path, WebStorage::kMaxFileBytes);
    switch (read.outcome) {
    case SettingsFileRead::Outcome::Missing:
        return {};
    case SettingsFileRead::Outcome::NotRegular:
    case SettingsFileRead::Outcome::TooLarge:
        keepAside(path, read.why, false);
        return {};
    case SettingsFileRead::Outcome::Unreadable:
        keepAside(path, read.why, true);
        return {};
    case SettingsFileRead::Outcome::Read:
        break;
    }
    const QByteArray& bytes = read.bytes;
    if (bytes.trimmed().isEmpty())
        return {};
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError) {
        keepAside(
            path,
            QStringLiteral("is not valid JSON (%1 at offset %2)").arg(error.errorString()).arg(error.offset),
            true);
        return {};
    }
    if (!document.isObject()) {
        keepAside(path, QStringLiteral("does not hold a JSON object"), true);
        return {};
    }
    return document.object();
}

const QJsonObject& values()
{
    Store& s = store();
    if (!s.loaded) {
        s.values = readFile(WebStorage::filePath());
        s.loaded = true;
    }
    return s.values;
}

// Writes `bytes` through a new temporary file beside `path`, renamed into its place: the
// rename replaces whatever is at the place, a link included, and never writes through it.
// The file stays readable by its owner only since it holds the saved sign-in.
bool replaceFile(const QString& path, const QByteArray& bytes, QString& error)
{
    const QByteArray native = QFile::encodeName(path);
    QByteArray part;
    int fd = -1;
    for (int attempt = 0; attempt < 8 && fd < 0; ++attempt) {
        part = native + ".part-" + QByteArray::number(QRandomGenerator::global()->generate64(), 16);
        fd = ::open(part.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0 && errno != EEXIST)
            break;
    }
    if (fd < 0) {
        error = QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
    bool ok = writeWhole(fd, bytes) && ::fsync(fd) == 0;
    if (!ok)
        error = QString::fromLocal8Bit(std::strerror(errno));
    ok = ::close(fd) == 0 && ok;
    if (ok && ::rename(part.constData(), native.constData()) != 0) {
        error = QString::fromLocal8Bit(std::strerror(errno));
        ok = false;
    }
    if (!ok)
        ::unlink(part.constData());
    return ok;
}

// Writes the whole object atomically. On failure nothing in memory changes.
bool writeFile(const QJsonObject& next)
{
    const QString path = WebStorage::filePath();
    if (path.isEmpty()) {
        qWarning() << "WebStorage: no application-support folder; the setting is not saved";
        return false;
    }
    // A file the next start would set aside is not written at all.
    const QByteArray bytes = QJsonDocument(next).toJson(QJsonDocument::Indented);
    if (bytes.size() > WebStorage::kMaxFileBytes) {
        qWarning().noquote() << QStringLiteral("WebStorage: the settings would take %1 bytes, more than %2; "
                                               "the setting is not saved")
                                    .arg(bytes.size())
                                    .arg(WebStorage::kMaxFileBytes);
        return false;
    }
    const QString folder = QFileInfo(path).absolutePath();
    if (!QDir().mkpath(folder)) {
        qWarning().noquote() << "WebStorage: cannot make the folder" << folder
                             << "; the setting is not saved";
        return false;
    }
    QString error;
    if (!replaceFile(path, bytes, error)) {
        qWarning().noquote() << "WebStorage: cannot write" << path
                             << "(" + error + "); the setting is not saved";
        return false;
    }
    return true;
}

void put(const QString& key, const QJsonValue& value)
{
    QJsonObject next = values();
    if (value.isUndefined()) {
        if (!next.contains(key))
            return;
        next.remove(key);
    } else {
        next.insert(key, value);
    }
    if (writeFile(next))
        store().values = next;
}

} // namespace

std::optional<QString> WebStorage::getString(const QString& key)
{
    const QJsonValue value = values().value(key);
    if (!value.isString())
        return std::nullopt;
    return value.toString();
}

std::optional<bool> WebStorage::getBool(const QString& key)
{
    const QJsonValue value = values().value(key);
    if (!value.isBool())
        return std::nullopt;
    return value.toBool();
}

std::optional<double> WebStorage::getDouble(const QString& key)
{
    const QJsonValue value = values().value(key);
    if (!value.isDouble())
        return std::nullopt;
    return value.toDouble();
}

void WebStorage::setString(const QString& key, const QString& value)
{
    put(key, QJsonValue(value));
}

void WebStorage::setBool(const QString& key, bool value)
{
    put(key, QJsonValue(value));
}

void WebStorage::setDouble(const QString& key, double value)
{
    if (!std::isfinite(value)) {
        qWarning().noquote() << "WebStorage: a real that is not finite cannot be stored under" << key;
        return;
    }
    put(key, QJsonValue(value));
}

void WebStorage::remove(const QString& key)
{
    put(key, QJsonValue(QJsonValue::Undefined));
}

QString WebStorage::filePath()
{
    const Store& s = store();
    if (!s.testPath.isEmpty())
        return s.testPath;
    const QString folder = applicationSupportFolder();
    if (folder.isEmpty())
        return {};
    return QDir(folder).filePath(QString::fromLatin1(kFileName));
}

void WebStorage::setFilePathForTesting(const QString& path)
{
    Store& s = store();
    s.testPath = path;
    s.loaded = false;
    s.values = {};
}
