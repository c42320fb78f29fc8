#include "services/settings/settings_file_read.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <optional>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QString kindOf(mode_t mode)
{
    if (S_ISDIR(mode))
        return QStringLiteral("a folder");
    if (S_ISFIFO(mode))
        return QStringLiteral("a named pipe");
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return QStringLiteral("a device");
    if (S_ISSOCK(mode))
        return QStringLiteral("a socket");
    return QStringLiteral("not a regular file");
}

SettingsFileRead failed(SettingsFileRead::Outcome outcome, QString why)
{
    SettingsFileRead result;
    result.outcome = outcome;
    result.why = std::move(why);
    return result;
}

SettingsFileRead notRegular(mode_t mode)
{
    return failed(SettingsFileRead::Outcome::NotRegular,
                  QStringLiteral("is not a regular file (") + kindOf(mode) + QLatin1Char(')'));
}

SettingsFileRead aLink()
{
    return failed(SettingsFileRead::Outcome::NotRegular, QStringLiteral("is a link, which is not followed"));
}

// `claimed` is the size the file gave; none when it claimed less and held more.
SettingsFileRead tooLarge(std::optional<qint64> claimed, qint64 maxBytes)
{
    QString why = QStringLiteral("is larger than %1 bytes").arg(maxBytes);
    if (claimed)
        why += QStringLiteral(" (%1 bytes)").arg(*claimed);
    return failed(SettingsFileRead::Outcome::TooLarge, why);
}

QString systemError(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

} // namespace

SettingsFileRead readSettingsFile(const QString& path, qint64 maxBytes)
{
    if (path.isEmpty())
        return {};
    const QByteArray native = QFile::encodeName(path);
    struct stat place {};
    if (::lstat(native.constData(), &place) != 0)
        return {};
    if (S_ISLNK(place.st_mode))
        return aLink();
    if (!S_ISREG(place.st_mode))
        return notRegular(place.st_mode);
    if (place.st_size > maxBytes)
        return tooLarge(place.st_size, maxBytes);

    // The place may change between the look and the open: O_NOFOLLOW refuses a link put there
    // meanwhile, O_NONBLOCK keeps a pipe from holding the open, and the opened file is looked
    // at once more.
    const int fd = ::open(native.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0 && errno == ELOOP)
        return aLink();
    if (fd < 0)
        return failed(SettingsFileRead::Outcome::Unreadable,
                      QStringLiteral("cannot be read (%1)").arg(systemError(errno)));
    struct stat opened {};
    if (::fstat(fd, &opened) != 0 || !S_ISREG(opened.st_mode)) {
        ::close(fd);
        return notRegular(opened.st_mode);
    }
    // Files of the kernel's own folders claim a size of nothing and still have content, so the
    // cap holds on what is read, not on what the file claims.
    SettingsFileRead result;
    result.outcome = SettingsFileRead::Outcome::Read;
    result.bytes.resize(maxBytes + 1);
    qint64 filled = 0;
    while (filled < maxBytes + 1) {
        const ssize_t n = ::read(fd, result.bytes.data() + filled, size_t(maxBytes + 1 - filled));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            const int error = errno;
            ::close(fd);
            return failed(SettingsFileRead::Outcome::Unreadable,
                          QStringLiteral("cannot be read (%1)").arg(systemError(error)));
        }
        if (n == 0)
            break;
        filled += n;
    }
    ::close(fd);
    if (filled > maxBytes)
        return tooLarge(std::nullopt, maxBytes);
    result.bytes.truncate(filled);
    return result;
}
