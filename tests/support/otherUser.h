// Running a program as a user without this process's rights, for tests of files and folders
// that user may not read or write: as root, permission bits stop nothing.
#pragma once

#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QStringList>

#include <optional>

#include <grp.h>
#include <pwd.h>
#include <unistd.h>

struct OtherUser {
    uid_t uid = 0;
    gid_t gid = 0;
};

inline const QString kSetpriv = QStringLiteral("/usr/bin/setpriv");

// The user "nobody" with the group "nogroup" when this process runs as root and setpriv is
// there to switch to it; otherwise nothing, and `why` says why not.
inline std::optional<OtherUser> otherUser(QString *why)
{
    if (::geteuid() != 0) {
        *why = QStringLiteral("this test runs as root to switch to a user without its rights");
        return std::nullopt;
    }
    if (!QFileInfo(kSetpriv).isExecutable()) {
        *why = QStringLiteral("setpriv is not installed");
        return std::nullopt;
    }
    const passwd *user = ::getpwnam("nobody");
    const group *team = ::getgrnam("nogroup");
    if (!user || !team) {
        *why = QStringLiteral("there is no user nobody or group nogroup");
        return std::nullopt;
    }
    return OtherUser{user->pw_uid, team->gr_gid};
}

// setpriv's arguments that run `program` with `arguments` as `user`, without supplementary
// groups.
inline QStringList asUser(const OtherUser &user, const QString &program,
                          const QStringList &arguments)
{
    return QStringList{QStringLiteral("--reuid=%1").arg(user.uid),
                       QStringLiteral("--regid=%1").arg(user.gid),
                       QStringLiteral("--clear-groups"), program}
        + arguments;
}

// Makes `path` and everything below it the user's.
inline bool giveTo(const QString &path, const OtherUser &user)
{
    bool ok = ::chown(QFile::encodeName(path).constData(), user.uid, user.gid) == 0;
    QDirIterator below(path, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot | QDir::System,
                       QDirIterator::Subdirectories);
    while (below.hasNext()) {
        ok = ::lchown(QFile::encodeName(below.next()).constData(), user.uid, user.gid) == 0 && ok;
    }
    return ok;
}
