// The instance lock while the program runs and when it cannot be taken: a lock removed under a
// running instance is written again before the next catalogue write, one another instance took
// over makes the writes stop with a message, and a lock that cannot be taken over says why.
#include "instanceLock.h"
#include "jobStoreFixture.h"
#include "otherUser.h"

#include <QLockFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QSysInfo>

namespace {

QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The text of a lock held by the process `pid` of this host.
QByteArray lockOf(qint64 pid)
{
    return QByteArray::number(pid) + "\norbelant\n" + QSysInfo::machineHostName().toUtf8() + '\n';
}

} // namespace

class InstanceLockTest : public JobStoreTest
{
protected:
    QString lockPath() const { return dataFolder() + QStringLiteral("/orbelant.lock"); }

    // Takes the lock as the start-up does and makes the controller confirm it.
    void startLocked()
    {
        std::unique_ptr<QLockFile> file = acquireInstanceLock(dataFolder());
        ASSERT_TRUE(file);
        lock = std::make_unique<InstanceLock>(std::move(file), lockPath());
        start();
        controller->setInstanceLock(lock.get());
    }

    void TearDown() override
    {
        controller.reset();
        lock.reset();
    }

    std::unique_ptr<InstanceLock> lock;
};

// Regression: with the lock file removed (a temporary-file cleaner, a person) a second instance
// got in, and the two catalogue writes dropped a job's entry.
TEST_F(InstanceLockTest, aRemovedLockIsWrittenAgainAndATakenOneStopsTheWrites)
{
    startLocked();
    controller->seedDemoParts();
    ASSERT_FALSE(controller->ensureCurrentJob("Hinge").isEmpty());
    const QString id = controller->currentJobId();
    const QByteArray ours = fileBytes(lockPath());
    ASSERT_FALSE(ours.isEmpty());

    ASSERT_TRUE(QFile::remove(lockPath()));
    QSignalSpy errors(controller.get(), &NestingController::errorReported);
    controller->renameSavedJobById(id, "Hinge leaf");
    EXPECT_EQ(errors.count(), 0);
    EXPECT_EQ(fileBytes(lockPath()), ours);
    EXPECT_TRUE(readBytes(catalogue()).contains("Hinge leaf"));
    // Another start now finds the folder in use.
    EXPECT_EQ(acquireInstanceLock(dataFolder()), nullptr);

    // Another instance that got in meanwhile holds the lock now: nothing more is written.
    QProcess other;
    other.start(QStringLiteral("sleep"), {QStringLiteral("600")});
    ASSERT_TRUE(other.waitForStarted());
    ASSERT_TRUE(QFile::remove(lockPath()));
    writeBytes(lockPath(), lockOf(other.processId()));
    const QByteArray before = readBytes(catalogue());
    controller->renameSavedJobById(id, "Hinge plate");
    ASSERT_EQ(errors.count(), 1);
    EXPECT_EQ(errors.first().first().toString(),
              QStringLiteral("Could not write saved-jobs catalogue: another Orbelant (process %1) "
                             "now holds the lock of the data folder — close one of the two, then "
                             "start the other again.")
                  .arg(other.processId()));
    EXPECT_EQ(readBytes(catalogue()), before);
    controller.reset();
    EXPECT_EQ(readBytes(catalogue()), before);
    // Ending leaves the other instance's lock where it is.
    lock.reset();
    EXPECT_EQ(fileBytes(lockPath()), lockOf(other.processId()));
    other.kill();
    other.waitForFinished();
}

// Regression: a lock whose owner is gone, in a data folder this user may not write, could not
// be taken over, and the start said "the disk may be full".
TEST_F(InstanceLockTest, aLockThatCannotBeTakenOverInAFolderThisUserCannotWriteSaysSo)
{
    QProcess finished;
    finished.start(QStringLiteral("true"));
    ASSERT_TRUE(finished.waitForFinished());
    writeBytes(lockPath(), lockOf(finished.processId()));

    QStringList command{QStringLiteral(ORBELANT_PROGRAM), QStringLiteral("--smoke-pages")};
    if (::geteuid() == 0) {
        QString why;
        const std::optional<OtherUser> user = otherUser(&why);
        if (!user)
            GTEST_SKIP() << why.toStdString();
        // The folder stays root's; the other user may only pass through the home to it.
        QFile::setPermissions(m_home.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                                 | QFileDevice::ExeOwner | QFileDevice::ReadOther
                                                 | QFileDevice::ExeOther);
        command = QStringList{kSetpriv} + asUser(*user, command.takeFirst(), command);
    }
    QFile::setPermissions(dataFolder(), QFileDevice::ReadOwner | QFileDevice::ExeOwner
                                            | QFileDevice::ReadOther | QFileDevice::ExeOther);
    QProcess program;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    environment.insert("APPIMAGE", m_home.filePath("Orbelant.AppImage"));
    environment.insert("HOME", m_home.path());
    environment.insert("XDG_CONFIG_HOME", m_home.filePath("config"));
    program.setProcessEnvironment(environment);
    program.start(command.takeFirst(), command);
    // A guard against a hang, not a measure of speed.
    ASSERT_TRUE(program.waitForFinished(120000));
    QFile::setPermissions(dataFolder(), QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                            | QFileDevice::ExeOwner);
    const QString errors = QString::fromUtf8(program.readAllStandardError());
    EXPECT_EQ(program.exitCode(), 1) << errors.toStdString();
    EXPECT_TRUE(errors.contains(
        QStringLiteral("Could not write the instance lock %1 (permission denied) — Orbelant does "
                       "not start without it, so that no two windows share one data folder.")
            .arg(lockPath())))
        << errors.toStdString();
    EXPECT_FALSE(errors.contains("disk")) << errors.toStdString();
    // The lock is left as it was.
    EXPECT_EQ(fileBytes(lockPath()), lockOf(finished.processId()));
}
