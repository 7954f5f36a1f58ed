// Syncing the folder of a file renamed into place.
#include "fileSync.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <unistd.h>

bool syncFolderOf(const QString &filePath, QString *error)
{
    const QByteArray folder = QFile::encodeName(QFileInfo(filePath).absolutePath());
    const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        if (error)
            *error = QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
    int result = ::fsync(fd);
    // Some file systems (network and user-space ones) cannot sync a folder at all; there is
    // nothing more to be done on them, and refusing every save would help nobody.
    if (result != 0 && (errno == EINVAL || errno == ENOTSUP || errno == EROFS))
        result = 0;
    const int syncError = errno;
    ::close(fd);
    if (result == 0)
        return true;
    if (error)
        *error = QString::fromLocal8Bit(std::strerror(syncError));
    return false;
}
