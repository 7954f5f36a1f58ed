// Every commit into the data folder (catalogue, parts file, layout) and every export is made
// durable: after the file is renamed into place, its folder is synced, so that a power cut
// cannot bring the old file back. This program stands in for the system's fsync to see which
// files and folders are synced, and when.
#include "jobStoreRecordsFixture.h"

#include <QFileInfo>

#include <algorithm>
#include <mutex>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

// A folder synced, and the names it held at that moment.
struct FolderSync {
    QString folder;
    QStringList names;
};

std::mutex g_syncsLock;
std::vector<FolderSync> g_syncs;

std::vector<FolderSync> takeSyncs()
{
    const std::lock_guard<std::mutex> guard(g_syncsLock);
    return std::exchange(g_syncs, {});
}

// Whether some sync of `folder` found `name` there and no temporary copy of a write beside it:
// the sync came after the rename.
bool syncedAfterRename(const std::vector<FolderSync> &syncs, const QString &folder,
                       const QString &name)
{
    const QString canonical = QFileInfo(folder).canonicalFilePath();
    for (const FolderSync &sync : syncs) {
        if (sync.folder != canonical || !sync.names.contains(name))
            continue;
        const bool temporaryLeft = std::any_of(sync.names.cbegin(), sync.names.cend(),
                                               [&name](const QString &other) {
                                                   return other != name && other.startsWith(name);
                                               });
        if (!temporaryLeft)
            return true;
    }
    return false;
}

} // namespace

extern "C" int fsync(int fd)
{
    struct stat info {};
    if (::fstat(fd, &info) == 0 && S_ISDIR(info.st_mode)) {
        char target[4096] = {};
        const QByteArray link = "/proc/self/fd/" + QByteArray::number(fd);
        const ssize_t length = ::readlink(link.constData(), target, sizeof target - 1);
        if (length > 0) {
            const QString folder = QString::fromLocal8Bit(target, int(length));
            FolderSync sync{folder, QDir(folder).entryList(QDir::Files | QDir::Hidden)};
            const std::lock_guard<std::mutex> guard(g_syncsLock);
            g_syncs.push_back(std::move(sync));
        }
    }
    return int(::syscall(SYS_fsync, fd));
}

// Regression: the data folder was not synced after a file was renamed into place, so a power
// cut could undo a committed write.
TEST_F(RunRecordsTest, everyCommitSyncsTheFolderAfterTheRename)
{
    startWithStandInWorker();
    controller->seedDemoParts();
    controller->setSheetEnabled(0, true);
    takeSyncs();
    ASSERT_FALSE(controller->ensureCurrentJob("Gusset").isEmpty());
    const QString id = controller->currentJobId();
    std::vector<FolderSync> syncs = takeSyncs();
    EXPECT_TRUE(syncedAfterRename(syncs, dataFolder(), "jobs.json"));
    EXPECT_TRUE(syncedAfterRename(syncs, jobsFolder(), id + ".json"));

    controller->setPartMaterial(0, QStringLiteral("S355"));
    controller->saveNow();
    ASSERT_TRUE(waitForState("saved"));
    EXPECT_TRUE(syncedAfterRename(takeSyncs(), jobsFolder(), id + ".json"));

    startRun();
    emit worker->finished({looseSheet("S1", 3000, 1500, {placedSquare("Gusset", 0, 0, 0)})}, 40, 1);
    waitForThreadEnd();
    syncs = takeSyncs();
    EXPECT_TRUE(syncedAfterRename(syncs, jobsFolder(), id + ".result.json"));
    EXPECT_TRUE(syncedAfterRename(syncs, dataFolder(), "jobs.json"));

    const QString exports = m_home.filePath("exports");
    QDir().mkpath(exports);
    ASSERT_TRUE(controller->exportDxf(exports + "/sheets.dxf"));
    EXPECT_TRUE(syncedAfterRename(takeSyncs(), exports, "sheets.dxf"));
    ASSERT_TRUE(controller->exportReport(exports + "/report.pdf"));
    EXPECT_TRUE(syncedAfterRename(takeSyncs(), exports, "report.pdf"));
}
