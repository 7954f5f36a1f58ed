// The instance lock while the program runs and when it cannot be taken: a lock removed under a
// running instance is written again before the next catalogue write, which first takes in what
// another instance wrote meanwhile; one another instance took over makes the writes stop with a
// message, and a lock that cannot be taken over says why.
#include "instanceLock.h"
#include "jobStoreMerge.h"
#include "jobStoreFixture.h"
#include "otherUser.h"
#include "standInRun.h"

#include <QLockFile>
#include <QPointer>
#include <QScopeGuard>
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

// Regression: with the lock removed under a running instance, a second instance started, made a
// job and ended; the first wrote the lock again and its next catalogue write dropped the second
// one's new job, which came back only at the next start, under another name.
TEST_F(InstanceLockTest, whatAnotherInstanceWroteWhileTheLockWasGoneIsKept)
{
    startLocked();
    controller->seedDemoParts();
    const QString hinge = controller->ensureCurrentJob("Hinge");
    for (const char *name : {"Bracket", "Clip", "Spare"})
        ASSERT_EQ(controller->createSavedJob(name), name);
    const QString bracket = idOfName("Bracket");
    const QString clip = idOfName("Clip");
    const QString spare = idOfName("Spare");
    ASSERT_FALSE(hinge.isEmpty() || bracket.isEmpty() || clip.isEmpty() || spare.isEmpty());
    const auto listed = [](const QJsonArray &entries) {
        QMap<QString, QString> names;
        for (const QJsonValue &entry : entries)
            names.insert(entry.toObject().value("jobId").toString(),
                         entry.toObject().value("name").toString());
        return names;
    };

    QSignalSpy errors(controller.get(), &NestingController::errorReported);
    QSignalSpy notices(controller.get(), &NestingController::noticeReported);
    ASSERT_TRUE(QFile::remove(lockPath()));
    QString made;
    {
        std::unique_ptr<QLockFile> file = acquireInstanceLock(dataFolder());
        ASSERT_TRUE(file);
        InstanceLock otherLock(std::move(file), lockPath());
        auto other = std::make_unique<NestingController>();
        other->setInstanceLock(&otherLock);
        other->seedDemoParts();
        made = other->ensureCurrentJob("Nest Job 3");
        other->renameSavedJobById(bracket, "Bracket B");
        other->renameSavedJobById(clip, "Clip C");
        other->deleteSavedJobById(spare);

        // While the other runs, this one writes nothing, not even a new job's parts file, and
        // says so each time.
        const QStringList files = QDir(jobsFolder()).entryList(QDir::Files);
        EXPECT_TRUE(controller->createSavedJob("Nest Job 3").isEmpty());
        EXPECT_EQ(QDir(jobsFolder()).entryList(QDir::Files), files);
        EXPECT_TRUE(idOfName("Nest Job 3").isEmpty());
        controller->renameSavedJobById(clip, "Clip D");
        EXPECT_EQ(errors.count(), 2);
        other.reset();
    }
    ASSERT_FALSE(QFileInfo::exists(lockPath()));
    // What the other one left: its new job, its renames, the job it deleted gone.
    QMap<QString, QString> expected = listed(QJsonDocument::fromJson(readBytes(catalogue())).array());
    ASSERT_EQ(expected.value(made), "Nest Job 3");
    ASSERT_EQ(expected.value(bracket), "Bracket B");
    ASSERT_FALSE(expected.contains(spare));

    // The next write takes it in: the other's renames of jobs this one left alone, its new job
    // under a name of its own, and this one's changes.
    controller->renameSavedJobById(hinge, "Hinge leaf");
    EXPECT_EQ(errors.count(), 2);
    ASSERT_EQ(notices.count(), 1);
    EXPECT_EQ(notices.first().first().toString(),
              "Another Orbelant used the data folder while the lock of this one was gone; the "
              "job list keeps what it wrote: new \"Nest Job 3\"; changed \"Bracket B\"; "
              "removed \"Spare\".");
    expected.insert(clip, "Clip D");
    expected.insert(hinge, "Hinge leaf");
    EXPECT_EQ(listed(QJsonArray::fromVariantList(controller->savedJobs())), expected);
    EXPECT_EQ(listed(QJsonDocument::fromJson(readBytes(catalogue())).array()), expected);
    controller.reset();
    lock.reset();
    startLocked();
    EXPECT_EQ(listed(QJsonArray::fromVariantList(controller->savedJobs())), expected);
    EXPECT_TRUE(controller->takeStartupNotices().isEmpty());
}

class TwoInstancesTest : public WithStandInRun<InstanceLockTest>
{
protected:
    // The copies a stored layout places, by copy id.
    QList<int> storedCopies(const QString &id) const
    {
        QList<int> copies;
        const QJsonObject layout = QJsonDocument::fromJson(readBytes(resultFile(id))).object();
        for (const QJsonValue &sheet : layout.value("sheets").toArray()) {
            for (const QJsonValue &group : sheet.toObject().value("groups").toArray())
                copies.append(group.toObject().value("sourceItemId").toInt(-1));
        }
        return copies;
    }

    // One sheet of the first stock row holding copies `first` … `last` of `nester`'s run in a row.
    static QList<SheetNestResult> rowOfCopies(const NestingController &nester, int first, int last)
    {
        QList<PlacedGroup> groups;
        double x = 0.0;
        for (int copy = first; copy <= last; ++copy) {
            groups.append(placedCopy(nester, copy, x, 0));
            x += groups.last().contour.boundingRect().width() + 10.0;
        }
        return {stockSheetOf(nester, groups)};
    }
};

// Regression: with the lock removed under a running nest, a second instance nested and stored
// a job; the first then made the job for its own run's layout taking the id of the first row of
// its list, which the merge of the other's list had given to the other's new job: its layout
// went into the other's job, and the other's nest was lost.
TEST_F(TwoInstancesTest, eachInstanceStoresItsLayoutInTheJobItMade)
{
    startLocked();
    installStandInWorker();
    controller->seedDemoParts();
    controller->setSheetEnabled(0, true);
    startRun();
    ASSERT_TRUE(QFile::remove(lockPath()));

    QString otherId;
    {
        std::unique_ptr<QLockFile> file = acquireInstanceLock(dataFolder());
        ASSERT_TRUE(file);
        InstanceLock otherLock(std::move(file), lockPath());
        NestingController other;
        other.setInstanceLock(&otherLock);
        QPointer<QThread> otherThread;
        QPointer<NestingWorker> otherWorker;
        other.setWorkerStarter([&](QThread &thread, NestingWorker &worker) {
            QObject::disconnect(&thread, &QThread::started, &worker, &NestingWorker::run);
            otherThread = &thread;
            otherWorker = &worker;
            thread.start();
        });
        other.seedDemoParts();
        other.setSheetEnabled(0, true);
        other.runNest();
        ASSERT_TRUE(otherWorker);
        // Its placement ends: the run's job is made for the layout, then the run finishes.
        emit otherWorker->preliminaryResult(rowOfCopies(other, 0, 5), 40, 6);
        emit otherWorker->finished(rowOfCopies(other, 0, 5), 40, 6);
        QSignalSpy gone(otherThread.data(), &QObject::destroyed);
        ASSERT_TRUE(gone.wait(kEventuallyMs));
        otherId = other.currentJobId();
        ASSERT_FALSE(otherId.isEmpty());
        ASSERT_EQ(storedCopies(otherId), QList<int>({0, 1, 2, 3, 4, 5}));
    }

    emit worker->preliminaryResult(rowOfCopies(*controller, 0, 2), 40, 3);
    emit worker->finished(rowOfCopies(*controller, 0, 2), 40, 3);
    waitForThreadEnd();
    const QString ownId = controller->currentJobId();
    ASSERT_FALSE(ownId.isEmpty());
    EXPECT_NE(ownId, otherId);
    EXPECT_EQ(storedCopies(ownId), QList<int>({0, 1, 2}));
    EXPECT_EQ(storedCopies(otherId), QList<int>({0, 1, 2, 3, 4, 5}));
    // Each entry keeps the name its instance gave it: the new job's name was chosen once the
    // other's list was taken in.
    EXPECT_EQ(controller->jobById(otherId).value("name").toString(), "Nest Job 1");
    EXPECT_EQ(controller->jobById(ownId).value("name").toString(), "Nest Job 2");
    EXPECT_EQ(controller->jobById(ownId).value("status").toString(), "nested");
    const QJsonArray onDisk = QJsonDocument::fromJson(readBytes(catalogue())).array();
    EXPECT_EQ(onDisk.size(), 2);
}

// Regression: an instance whose lock another one had taken refused only the catalogue write: it
// still wrote the open job's parts file and read "saved".
TEST_F(InstanceLockTest, anInstanceThatLostTheLockWritesNoPartsFileAndIsNotSaved)
{
    startLocked();
    controller->seedDemoParts();
    const QString id = controller->ensureCurrentJob("Hinge");
    ASSERT_FALSE(id.isEmpty());
    const QByteArray parts = readBytes(partsFile(id));
    ASSERT_FALSE(parts.isEmpty());

    QProcess other;
    other.start(QStringLiteral("sleep"), {QStringLiteral("600")});
    ASSERT_TRUE(other.waitForStarted());
    const auto ended = qScopeGuard([&other] {
        other.kill();
        other.waitForFinished();
    });
    ASSERT_TRUE(QFile::remove(lockPath()));
    writeBytes(lockPath(), lockOf(other.processId()));

    QSignalSpy errors(controller.get(), &NestingController::errorReported);
    controller->setSheetQuantity(0, 7);
    controller->saveNow();
    EXPECT_FALSE(controller->saveBeforeClose());
    EXPECT_EQ(readBytes(partsFile(id)), parts);
    EXPECT_EQ(controller->saveState(), "failed");
    const QString held = QStringLiteral("another Orbelant (process %1) now holds the lock of the "
                                        "data folder — close one of the two, then start the "
                                        "other again.")
                             .arg(other.processId());
    EXPECT_EQ(controller->saveError(), held);
    ASSERT_GE(errors.count(), 1);
    EXPECT_EQ(errors.first().first().toString(), "Autosave failed: " + held);
    // Nor does a new job get files.
    EXPECT_TRUE(controller->createSavedJob("Spare").isEmpty());
    EXPECT_EQ(QDir(jobsFolder()).entryList(QDir::Files).size(), 1);
}

// Regression: an id the other process's list held twice was settled by list order, while a start
// settles it by the name the job's parts file records; the two gave the job different names.
TEST_F(InstanceLockTest, anIdListedTwiceThereIsSettledByItsJobFile)
{
    startLocked();
    controller->seedDemoParts();
    const QString hinge = controller->ensureCurrentJob("Hinge");
    ASSERT_FALSE(hinge.isEmpty());
    ASSERT_TRUE(QFile::remove(lockPath()));
    // What another instance left: a job of its own, listed twice, its file naming the second.
    QJsonArray written = QJsonDocument::fromJson(readBytes(catalogue())).array();
    const QJsonObject entry{{"jobId", kIdB}, {"name", "Bracket old"}, {"status", "draft"},
                            {"createdAt", "2020-01-01T00:00:00Z"},
                            {"modifiedAt", "2020-01-01T00:00:00Z"}};
    QJsonObject renamed = entry;
    renamed.insert("name", "Bracket");
    written.prepend(renamed);
    written.prepend(entry);
    writeCatalogue(written);
    writeJson(partsFile(kIdB),
              QJsonDocument(QJsonObject{{"name", "Bracket"},
                                        {"status", "draft"},
                                        {"parts", QJsonArray{}},
                                        {"sheets", QJsonArray{}}}));

    controller->renameSavedJobById(hinge, "Hinge leaf");
    EXPECT_EQ(controller->jobById(kIdB).value("name").toString(), "Bracket");
    controller.reset();
    lock.reset();
    startLocked();
    EXPECT_EQ(controller->jobById(kIdB).value("name").toString(), "Bracket");
}

// The rules of taking in what another process wrote, one entry at a time; ids "a" to "e".
TEST(CatalogueMerge, eachEntryIsTakenFromWhereItChanged)
{
    const auto entry = [](const char *id, const char *name) {
        return QVariantMap{{"jobId", id}, {"name", name}};
    };
    const auto json = [](const QVariantList &entries) {
        return QJsonArray::fromVariantList(entries);
    };
    struct Case {
        const char *name;
        QVariantList base;
        QVariantList ours;
        QVariantList theirs;
        QVariantList merged;
        QStringList added;
        QStringList changed;
        QStringList removed;
    };
    QVariantMap aWithFact = entry("a", "A");
    aWithFact.insert("hasResult", false);
    const Case cases[] = {
        {"changed there only", {entry("a", "A")}, {entry("a", "A")}, {entry("a", "A2")},
         {entry("a", "A2")}, {}, {"a"}, {}},
        {"changed in both keeps this one's", {entry("a", "A")}, {entry("a", "A1")},
         {entry("a", "A2")}, {entry("a", "A1")}, {}, {}, {}},
        {"removed here stays removed though changed there", {entry("a", "A")}, {},
         {entry("a", "A2")}, {}, {}, {}, {}},
        {"made in each: the other's first", {}, {entry("b", "B")}, {entry("c", "C")},
         {entry("c", "C"), entry("b", "B")}, {"c"}, {}, {}},
        {"removed there goes, but not the job shown",
         {entry("a", "A"), entry("e", "E")}, {entry("a", "A"), entry("e", "E")}, {},
         {entry("e", "E")}, {}, {}, {"A"}},
        {"removed there but changed here stays", {entry("a", "A")}, {entry("a", "A1")}, {},
         {entry("a", "A1")}, {}, {}, {}},
        {"entries there without an id or twice are left out", {}, {},
         {QVariantMap{{"name", "X"}}, entry("d", "D"), entry("d", "D2")}, {entry("d", "D")},
         {"d"}, {}, {}},
        {"a fact each start writes again is no change", {entry("a", "A")}, {entry("a", "A")},
         {aWithFact}, {entry("a", "A")}, {}, {}, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const JobStoreMerge::Merged merged =
            JobStoreMerge::merge(c.ours, JobStoreMerge::byId(json(c.base)), json(c.theirs), "e");
        EXPECT_EQ(json(merged.entries), json(c.merged));
        EXPECT_EQ(merged.added, c.added);
        EXPECT_EQ(merged.changed, c.changed);
        EXPECT_EQ(merged.removed, c.removed);
    }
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
