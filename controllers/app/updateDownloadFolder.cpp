// The updater's private download folder and its no-link file opening.
#include "updateDownloadFolder.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace UpdateFiles {

namespace {

QString singleComponent(QString name)
{
    name.removeIf([](QChar ch) {
        return ch == u'/' || ch == u'\\' || ch.category() == QChar::Other_Control;
    });
    return name;
}

#ifdef Q_OS_UNIX

// A descriptor of a regular file that belongs to us, or -1 (the descriptor is closed then).
int keepOwnRegularFile(int fd)
{
    if (fd < 0)
        return -1;
    struct stat st = {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid()) {
        ::close(fd);
        return -1;
    }
    return fd;
}

#endif

} // namespace

QString defaultDownloadFolder()
{
    const QString cache = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
    if (cache.isEmpty())
        return {};
    return cache + QStringLiteral("/Orbelant-update");
}

QString installerFileName(const QUrl &url, const QString &version)
{
    const QString name = singleComponent(url.fileName(QUrl::FullyDecoded));
    if (name.endsWith(QStringLiteral(".exe"), Qt::CaseInsensitive))
        return name;
    return singleComponent(QStringLiteral("Orbelant_v%1.exe").arg(version));
}

#ifdef Q_OS_UNIX

bool preparePrivateFolder(const QString &folder)
{
    if (folder.isEmpty())
        return false;
    const QString clean = QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
    if (!QDir().mkpath(QFileInfo(clean).absolutePath()))
        return false;
    const QByteArray native = QFile::encodeName(clean);
    if (::mkdir(native.constData(), 0700) != 0 && errno != EEXIST)
        return false;
    // lstat, so that a link planted in the folder's place is seen as a link.
    struct stat st = {};
    if (::lstat(native.constData(), &st) != 0)
        return false;
    return S_ISDIR(st.st_mode) && st.st_uid == ::geteuid()
           && (st.st_mode & (S_IRWXG | S_IRWXO)) == 0;
}

bool openForWriting(QFile &file, const QString &path)
{
    const QByteArray native = QFile::encodeName(path);
    // O_NONBLOCK keeps a planted FIFO from hanging the GUI thread; it means nothing for a
    // regular file.
    const int fd = keepOwnRegularFile(
        ::open(native.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK,
               0600));
    if (fd < 0)
        return false;
    // A file left from an earlier download keeps its mode when opened; make it private too.
    if (::fchmod(fd, 0600) != 0) {
        ::close(fd);
        return false;
    }
    return file.open(fd, QIODevice::WriteOnly, QFileDevice::AutoCloseHandle);
}

bool openForReading(QFile &file, const QString &path)
{
    const QByteArray native = QFile::encodeName(path);
    const int fd = keepOwnRegularFile(
        ::open(native.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK));
    if (fd < 0)
        return false;
    return file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle);
}

#else

// The per-user cache location of other platforms is already private to the user.
bool preparePrivateFolder(const QString &folder)
{
    return !folder.isEmpty() && QDir().mkpath(folder) && QFileInfo(folder).isDir()
           && !QFileInfo(folder).isSymLink();
}

bool openForWriting(QFile &file, const QString &path)
{
    if (QFileInfo(path).isSymLink())
        return false;
    file.setFileName(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate);
}

bool openForReading(QFile &file, const QString &path)
{
    const QFileInfo info(path);
    if (info.isSymLink() || !info.isFile())
        return false;
    file.setFileName(path);
    return file.open(QIODevice::ReadOnly);
}

#endif

} // namespace UpdateFiles
