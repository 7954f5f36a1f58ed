// Start-up repairs of the data folder: removing temporary copies of writes that never
// finished.
#include "jobStoreRecovery.h"

#include "nestingController.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QtDebug>

namespace JobStoreRecovery {

void removeTemporaryCopies(const QString &dataFolder, const QString &jobsFolder)
{
    static const QRegularExpression catalogueCopy(QStringLiteral("^jobs\\.json\\.[A-Za-z0-9]{6}$"));
    static const QRegularExpression jobFileCopy(
        QStringLiteral("^(.+?)(?:\\.result)?\\.json\\.[A-Za-z0-9]{6}$"));
    const auto removeMatching = [](const QString &folder, const auto &isCopy) {
        const QDir dir(folder);
        for (const QString &name : dir.entryList(QDir::Files | QDir::Hidden | QDir::NoSymLinks)) {
            if (!isCopy(name))
                continue;
            if (QFile::remove(dir.filePath(name)))
                qInfo().noquote() << QStringLiteral("Removed %1, left by a write that did not "
                                                    "finish.")
                                         .arg(QDir::toNativeSeparators(dir.filePath(name)));
        }
    };
    removeMatching(dataFolder, [](const QString &name) {
        return catalogueCopy.match(name).hasMatch();
    });
    removeMatching(jobsFolder, [](const QString &name) {
        const QRegularExpressionMatch match = jobFileCopy.match(name);
        return match.hasMatch() && NestingController::isValidJobId(match.captured(1));
    });
}

} // namespace JobStoreRecovery
