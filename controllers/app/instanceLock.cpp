// The instance lock of the data folder: taking it (over a lock whose owner is gone), saying why
// it could not be taken, confirming it before each catalogue write and releasing it.
#include "instanceLock.h"

#include "boundedFileRead.h"
#include "fileSync.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QSysInfo>
#include <QtDebug>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

bool processIsAlive(qint64 pid)
{
    if (pid <= 0)
        return false;
    return ::kill(pid_t(pid), 0) == 0 || errno == EPERM;
}

// What an errno of a failed write in the data folder means to the user.
QString writeProblem(int error)
{
    switch (error) {
    case EACCES:
    case EPERM:
        return QStringLiteral("permission denied");
    case EROFS:
        return QStringLiteral("the folder is read-only");
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
        return QStringLiteral("the disk is full");
    default:
        return QString::fromLocal8Bit(std::strerror(error));
    }
}

// Why nothing can be written into `folder`, found by writing a byte to a file of its own there;
// empty when that works.
QString folderWriteProblem(const QString &folder)
{
    QByteArray name = QFile::encodeName(QDir(folder).filePath(QStringLiteral(".orbelant-probe-XXXXXX")));
    const int fd = ::mkostemp(name.data(), O_CLOEXEC);
    if (fd < 0)
        return writeProblem(errno);
    const char byte = 0;
    const bool written = ::write(fd, &byte, 1) == 1;
    const int error = errno;
    ::close(fd);
    ::unlink(name.constData());
    return written ? QString() : writeProblem(error);
}

// The cause of a lock that could not be written: what the folder says, else what the lock
// said.
QString lockWriteProblem(const QString &folder, QLockFile::LockError error)
{
    const QString found = folderWriteProblem(folder);
    if (!found.isEmpty())
        return found;
    return error == QLockFile::PermissionError ? QStringLiteral("permission denied")
                                               : QStringLiteral("it could not be written");
}

// The lock file's text; empty when it is no regular file of a lock's size.
QByteArray fileContent(const QString &path)
{
    return readBoundedFile(path, FileLimits::kLockBytes).bytes;
}

} // namespace

QString instanceLockPath(const QString &dataFolder)
{
    return QDir(dataFolder).filePath(QStringLiteral("orbelant.lock"));
}

std::unique_ptr<QLockFile> acquireInstanceLock(const QString &dataFolder, QString *writeError)
{
    QDir().mkpath(dataFolder);
    const QString path = instanceLockPath(dataFolder);
    // A folder under the lock's name can never be taken over: it is no lock at all. Nor is
    // anything else that is no file (a device, a named pipe, a link to one), which reading the
    // lock would wait on or never finish.
    if (QFileInfo(path).isDir()) {
        if (writeError)
            *writeError = QStringLiteral("a folder has that name");
        return nullptr;
    }
    if (const QString problem = notARegularFile(path); !problem.isEmpty()) {
        if (writeError)
            *writeError = problem;
        return nullptr;
    }
    auto lock = std::make_unique<QLockFile>(path);
    // Never stale by age: only a lock without a living owner is taken over.
    lock->setStaleLockTime(0);
    for (int attempt = 1;; ++attempt) {
        if (lock->tryLock(0))
            return lock;
        if (lock->error() != QLockFile::LockFailedError) {
            if (writeError)
                *writeError = lockWriteProblem(dataFolder, lock->error());
            return nullptr;
        }
        // The lock takes over a lock whose process is gone by itself, but not one that names
        // no owner at all: a kill between creating the file and writing it leaves it empty.
        // While its maker is still writing it, the maker holds the file locked, so the removal
        // fails and the next attempt finds the lock held.
        qint64 owner = 0;
        QString host;
        QString application;
        if (lock->getLockInfo(&owner, &host, &application)) {
            // A lock whose owner is gone is taken over by the lock itself; when it is still
            // there, it could not be replaced (a folder this user may not write, a full disk),
            // and the start must say why and not that another instance runs.
            if (host == QSysInfo::machineHostName() && !processIsAlive(owner) && writeError) {
                const QString found = folderWriteProblem(dataFolder);
                *writeError = found.isEmpty()
                    ? QStringLiteral("its owner is gone, but it could not be removed")
                    : found;
            }
            return nullptr;
        }
        if (attempt > 1)
            return nullptr;
        // Two starts taking over at once must not remove the lock the other has just made, so
        // the removal has a lock of its own and looks at the file again under it.
        QLockFile removal(path + QStringLiteral(".rmlock"));
        if (!removal.tryLock(0)) {
            // Taking over needs a lock of its own, which a full disk does not let be written.
            if (removal.error() != QLockFile::LockFailedError && writeError)
                *writeError = lockWriteProblem(dataFolder, removal.error());
            return nullptr;
        }
        if (!lock->getLockInfo(&owner, &host, &application)) {
            qWarning("Taking over the instance lock %s, which names no owner.",
                     qUtf8Printable(QDir::toNativeSeparators(path)));
            lock->removeStaleLockFile();
        }
    }
}

InstanceLock::InstanceLock(std::unique_ptr<QLockFile> lock, const QString &path)
    : m_lock(std::move(lock)), m_path(path), m_content(fileContent(path))
{
    struct stat info {};
    if (::stat(QFile::encodeName(path).constData(), &info) == 0) {
        m_device = info.st_dev;
        m_inode = info.st_ino;
    }
}

InstanceLock::~InstanceLock()
{
    if (!m_lock)
        return;
    if (!isOurs()) {
        // Releasing the lock object removes whatever file has the lock's name; another
        // process's lock must stay. Its descriptor closes with the process.
        if (QFileInfo::exists(m_path))
            qWarning("The instance lock %s is another process's now; it is left in place.",
                     qUtf8Printable(QDir::toNativeSeparators(m_path)));
        (void)m_lock.release();
        return;
    }
    m_lock.reset();
}

bool InstanceLock::isOurs() const
{
    struct stat info {};
    if (::lstat(QFile::encodeName(m_path).constData(), &info) != 0)
        return false;
    return info.st_dev == m_device && info.st_ino == m_inode && fileContent(m_path) == m_content;
}

InstanceLock::Confirmed InstanceLock::confirm(QString *problem)
{
    const QByteArray path = QFile::encodeName(m_path);
    for (int attempt = 1; attempt <= 2; ++attempt) {
        struct stat info {};
        if (::lstat(path.constData(), &info) == 0) {
            if (isOurs())
                return Confirmed::Held;
            const QByteArray other = fileContent(m_path);
            const qint64 owner = other.left(other.indexOf('\n')).toLongLong();
            if (problem) {
                *problem = owner > 0
                    ? QStringLiteral("another Orbelant (process %1) now holds the lock of the "
                                     "data folder — close one of the two, then start the other "
                                     "again.")
                          .arg(owner)
                    : QStringLiteral("the lock of the data folder was replaced by another file "
                                     "— close Orbelant and start it again.");
            }
            return Confirmed::Lost;
        }
        if (errno != ENOENT)
            break;
        // Gone: written again under the same name with the same content, made only when no
        // other process has made one meanwhile.
        const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (fd < 0) {
            if (errno == EEXIST)
                continue;
            break;
        }
        const bool written = ::write(fd, m_content.constData(), size_t(m_content.size()))
                                 == m_content.size()
                             && ::fsync(fd) == 0;
        const int error = errno;
        struct stat made {};
        ::fstat(fd, &made);
        ::close(fd);
        if (!written) {
            ::unlink(path.constData());
            errno = error;
            break;
        }
        syncFolderOf(m_path);
        m_device = made.st_dev;
        m_inode = made.st_ino;
        qWarning("The instance lock %s was removed; it is written again.",
                 qUtf8Printable(QDir::toNativeSeparators(m_path)));
        return Confirmed::WrittenAgain;
    }
    if (problem) {
        *problem = QStringLiteral("the lock of the data folder was removed and cannot be written "
                                  "again (%1).")
                       .arg(writeProblem(errno));
    }
    return Confirmed::Lost;
}
