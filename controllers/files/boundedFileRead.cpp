// Reading regular files within a size limit, and telling what else stands under a name.
#include "boundedFileRead.h"

#include <QFile>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QString systemError(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

// What the thing of mode `mode` is, as a clause for a message; empty for a regular file.
QString kindProblem(mode_t mode)
{
    if (S_ISREG(mode))
        return {};
    if (S_ISDIR(mode))
        return QStringLiteral("it is a folder, not a file");
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return QStringLiteral("it is a device, not a file");
    if (S_ISFIFO(mode))
        return QStringLiteral("it is a named pipe, not a file");
    if (S_ISSOCK(mode))
        return QStringLiteral("it is a socket, not a file");
    return QStringLiteral("it is not a regular file");
}

QString tooLarge(qint64 size, qint64 limit)
{
    return QStringLiteral("it is %1, more than the %2 such a file may be")
        .arg(sizeText(size), sizeText(limit));
}

} // namespace

QString sizeText(qint64 bytes)
{
    constexpr qint64 kMegabyte = 1024 * 1024;
    if (bytes >= kMegabyte)
        return QStringLiteral("%1 MB").arg(bytes / kMegabyte);
    return QStringLiteral("%1 KB").arg(bytes / 1024);
}

BoundedRead readBoundedFile(const QString &path, qint64 limit)
{
    BoundedRead read;
    if (path.isEmpty())
        return read;
    const QByteArray name = QFile::encodeName(path);
    struct stat info {};
    if (::stat(name.constData(), &info) != 0) {
        // A name that leads nowhere is a missing file; anything else (a folder on the way that
        // may not be entered) is a file that is there but cannot be read.
        read.exists = errno != ENOENT && errno != ENOTDIR;
        if (read.exists)
            read.problem = systemError(errno);
        return read;
    }
    read.exists = true;
    // Judged before anything is opened: opening a named pipe waits for a writer, and opening
    // some devices acts on them.
    read.problem = kindProblem(info.st_mode);
    if (!read.problem.isEmpty())
        return read;
    if (info.st_size > limit) {
        read.problem = tooLarge(info.st_size, limit);
        return read;
    }
    const int fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        read.problem = systemError(errno);
        return read;
    }
    // The name may have been given to something else since it was looked at.
    struct stat opened {};
    if (::fstat(fd, &opened) != 0) {
        read.problem = systemError(errno);
    } else if (read.problem = kindProblem(opened.st_mode); read.problem.isEmpty()) {
        QByteArray bytes;
        bytes.reserve(qsizetype(std::min<qint64>(opened.st_size, limit)) + 1);
        char chunk[64 * 1024];
        for (;;) {
            const ssize_t got = ::read(fd, chunk, sizeof chunk);
            if (got < 0 && errno == EINTR)
                continue;
            if (got < 0) {
                read.problem = systemError(errno);
                break;
            }
            if (got == 0)
                break;
            if (bytes.size() + got > limit) {
                read.problem = tooLarge(bytes.size() + got, limit);
                break;
            }
            bytes.append(chunk, got);
        }
        if (read.problem.isEmpty())
            read.bytes = std::move(bytes);
    }
    ::close(fd);
    return read;
}

QString notARegularFile(const QString &path)
{
    struct stat info {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return {};
    return kindProblem(info.st_mode);
}

bool isRegularFile(const QString &path)
{
    struct stat info {};
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 && S_ISREG(info.st_mode);
}
