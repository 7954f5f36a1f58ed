// The lock that keeps a second process off a data folder: taken at start-up, confirmed before
// every catalogue write, released at the end.
#pragma once

#include <QByteArray>
#include <QString>

#include <memory>

#include <sys/types.h>

class QLockFile;

// The lock file of `dataFolder`.
QString instanceLockPath(const QString &dataFolder);

// Takes the lock that marks `dataFolder` as in use by this process (creating the folder when
// needed). A lock whose owner is gone, or that names no owner at all (empty or unreadable), is
// taken over. Null when a running process holds the lock, and also when the lock file cannot
// be written or taken over: then `writeError`, when given, names the cause ("permission
// denied", "the disk is full", "the folder is read-only", "a folder has that name", ...), and
// the start must not go on, since nothing would keep a second process off the folder.
std::unique_ptr<QLockFile> acquireInstanceLock(const QString &dataFolder,
                                               QString *writeError = nullptr);

// A held instance lock for the life of the process. GUI thread.
class InstanceLock
{
public:
    // Takes over `lock`, held on the lock file `path`.
    InstanceLock(std::unique_ptr<QLockFile> lock, const QString &path);
    // Removes the lock file when it is still this process's own; another process's lock at the
    // same path is left alone.
    ~InstanceLock();
    InstanceLock(const InstanceLock &) = delete;
    InstanceLock &operator=(const InstanceLock &) = delete;

    enum class Confirmed {
        Held,         // the lock file is this process's own, as it was
        WrittenAgain, // it was gone and is this process's own again; another process may have
                      // used the folder meanwhile and ended
        Lost,         // another file stands there, or the lock cannot be written again
    };

    // Whether the lock file is still this process's own: the same file with the same content.
    // A lock file that is gone (a temporary-file cleaner, a person) is written again with the
    // same content. Lost, with `problem` set to the end of a sentence saying why (full stop
    // included), when another file stands there (another instance took the folder over) or the
    // lock cannot be written again.
    Confirmed confirm(QString *problem);

    const QString &path() const { return m_path; }

private:
    bool isOurs() const;

    std::unique_ptr<QLockFile> m_lock;
    QString m_path;
    QByteArray m_content;
    dev_t m_device = 0;
    ino_t m_inode = 0;
};
