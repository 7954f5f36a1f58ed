// The start-up read when the catalogue and the jobs folder disagree: a missing catalogue,
// parts files no entry names, broken entries, files that are away for one start, and the
// sequences of starts a shop runs into after a crash or a partly restored backup.
#include "jobStoreFixture.h"

#include <QFileInfo>

#include <functional>

namespace {

// A stored layout of one sheet with one placed part, as the store writes it.
QJsonObject storedLayout(const QString &id)
{
    const QJsonObject group{{"name", "P"},
                            {"sourceItemId", 0},
                            {"contour", QJsonArray{0, 0, 10, 0, 10, 10}},
                            {"holes", QJsonArray{}}};
    const QJsonObject sheet{{"name", "S1"},     {"width", 100},   {"height", 50},
                            {"material", ""},   {"thickness", 0}, {"edgeMargin", 0},
                            {"placedCopies", 1}, {"groups", QJsonArray{group}}};
    return {{"version", 1},    {"jobId", id},    {"sheets", QJsonArray{sheet}},
            {"sheetW", 100},   {"sheetH", 50},   {"summary", "1 sheet"}};
}

QJsonObject entry(const QString &id, const QString &name, const QString &created,
                  bool nested = false)
{
    QJsonObject e{{"jobId", id},          {"name", name},
                  {"status", nested ? "nested" : "draft"},
                  {"favorite", false},    {"createdAt", created},
                  {"modifiedAt", created}, {"hasResult", nested}};
    if (nested) {
        e.insert("utilization", 2.0);
        e.insert("resultSheetCount", 1);
        e.insert("lastResultAt", created);
    }
    return e;
}

} // namespace

class JobStoreStartupTest : public JobStoreTest
{
protected:
    // Four jobs, newest first: D and C drafts, B and A nested with stored layouts.
    void layOutFourJobs()
    {
        for (const QString &id : {kIdA, kIdB, kIdC, kIdD})
            writePartsFile(id);
        for (const QString &id : {kIdA, kIdB})
            writeJson(resultFile(id), QJsonDocument(storedLayout(id)));
        writeCatalogue(fourEntries());
    }
    static QJsonArray fourEntries()
    {
        return {entry(kIdD, "Door", "2024-05-04T08:00:00Z"),
                entry(kIdC, "Cover", "2024-05-03T08:00:00Z"),
                entry(kIdB, "Bracket", "2024-05-02T08:00:00Z", true),
                entry(kIdA, "Angle", "2024-05-01T08:00:00Z", true)};
    }
    void restart()
    {
        controller.reset();
        start();
    }
    void moveAway(const QString &id)
    {
        QDir().mkpath(m_home.filePath("away"));
        for (const QString &path : {partsFile(id), resultFile(id)}) {
            if (QFileInfo::exists(path)) {
                ASSERT_TRUE(QFile::rename(path, m_home.filePath("away/" + QFileInfo(path).fileName())));
            }
        }
    }
    void bringBack()
    {
        const QDir away(m_home.filePath("away"));
        for (const QString &name : away.entryList(QDir::Files))
            ASSERT_TRUE(QFile::rename(away.filePath(name), jobsFolder() + "/" + name));
    }
};

TEST_F(JobStoreStartupTest, missingCatalogueIsRebuiltFromTheJobFilesAndSaidOnce)
{
    layOutFourJobs();
    QFile::remove(catalogue());
    start();
    EXPECT_EQ(controller->savedJobs().size(), 4);
    EXPECT_EQ(controller->jobById(kIdA).value("status").toString(), "nested");
    EXPECT_EQ(controller->jobById(kIdD).value("materialSummary").toString(), "S235");
    const QStringList notices = controller->takeStartupNotices();
    ASSERT_EQ(notices.size(), 1);
    EXPECT_TRUE(notices.first().startsWith("The saved-jobs catalogue was missing"))
        << notices.first().toStdString();
    // The rebuilt list is written at once, so the next start says nothing and a new job
    // joins the four instead of standing alone.
    ASSERT_TRUE(QFileInfo::exists(catalogue()));
    controller->seedDemoParts();
    ASSERT_FALSE(controller->ensureCurrentJob("New").isEmpty());
    restart();
    EXPECT_EQ(controller->savedJobs().size(), 5);
    EXPECT_TRUE(controller->takeStartupNotices().isEmpty());
}

// Regression: parts files no entry named were listed only when the catalogue did not parse;
// a new job whose catalogue write never landed stayed in the folder, listed nowhere.
TEST_F(JobStoreStartupTest, partsFilesNoEntryNamesAreListedAtEveryStart)
{
    layOutFourJobs();
    QJsonArray withoutTwo = fourEntries();
    withoutTwo.removeFirst();
    withoutTwo.removeLast();
    writeCatalogue(withoutTwo);
    start();
    EXPECT_EQ(controller->savedJobs().size(), 4);
    EXPECT_EQ(controller->jobById(kIdC).value("name").toString(), "Cover");
    EXPECT_EQ(controller->jobById(kIdA).value("status").toString(), "nested");
    EXPECT_EQ(controller->jobById(kIdD).value("partTypeCount").toInt(), 1);
    EXPECT_EQ(controller->takeStartupNotices().size(), 1);
    restart();
    EXPECT_EQ(controller->savedJobs().size(), 4);
    EXPECT_TRUE(controller->takeStartupNotices().isEmpty());
}

// Regression: an entry whose id was a number, null or cut short was listed under a fresh id
// with no files behind it, then dropped at the next start while its parts file stayed.
TEST_F(JobStoreStartupTest, brokenEntryIsKeptAsideAndItsJobListedFromItsFiles)
{
    struct Case {
        const char *name;
        QJsonValue id;
    };
    const Case cases[] = {{"number", 42},
                          {"null", QJsonValue::Null},
                          {"cut", kIdC.left(20)}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        controller.reset();
        QDir(dataFolder()).removeRecursively();
        QDir().mkpath(jobsFolder());
        layOutFourJobs();
        QJsonArray entries = fourEntries();
        QJsonObject broken = entries.at(1).toObject();
        broken.insert("jobId", c.id);
        entries[1] = broken;
        writeCatalogue(entries);
        const QByteArray before = readBytes(catalogue());
        for (int round = 1; round <= 2; ++round) {
            SCOPED_TRACE(round);
            restart();
            // The job of the broken entry is listed from its own files, under its own id.
            EXPECT_FALSE(controller->jobById(kIdC).isEmpty());
            EXPECT_TRUE(controller->loadSavedJobById(kIdC));
        }
        // The catalogue as it was is kept where no write replaces it.
        const QStringList kept = QDir(dataFolder()).entryList({"jobs.json.*.damaged"}, QDir::Files);
        if (c.id.isString()) {
            // A text id stays in the list as the user left it (it names no file) and can be
            // removed from there.
            EXPECT_EQ(controller->savedJobs().size(), 5);
            const QString cut = c.id.toString();
            EXPECT_EQ(controller->jobById(cut).value("name").toString(), "Cover");
            controller->deleteSavedJobById(cut);
            EXPECT_TRUE(controller->jobById(cut).isEmpty());
            EXPECT_EQ(controller->savedJobs().size(), 4);
        } else {
            EXPECT_EQ(controller->savedJobs().size(), 4);
            ASSERT_EQ(kept.size(), 1);
            EXPECT_EQ(readBytes(dataFolder() + "/" + kept.first()), before);
        }
    }
}

// Regression: with only the oldest job's files back in the jobs folder the newer entries were
// dropped for good, and a job whose parts file was missing lost its stored layout too.
TEST_F(JobStoreStartupTest, jobsWhoseFilesAreAwayStayListedAndKeepTheirLayouts)
{
    layOutFourJobs();
    for (const QString &id : {kIdB, kIdC, kIdD})
        moveAway(id);
    writeJson(resultFile(kIdB), QJsonDocument(storedLayout(kIdB)));
    MessageCapture log;
    start();
    EXPECT_EQ(jobNames(), QStringList({"Door", "Cover", "Bracket", "Angle"}));
    EXPECT_TRUE(log.linesStartingWith("Dropping job").isEmpty());
    EXPECT_TRUE(QFileInfo::exists(resultFile(kIdB)));
    EXPECT_EQ(controller->jobById(kIdB).value("status").toString(), "nested");
    QSignalSpy errors(controller.get(), &NestingController::errorReported);
    EXPECT_FALSE(controller->loadSavedJobById(kIdD));
    ASSERT_EQ(errors.count(), 1);
    EXPECT_EQ(errors.first().first().toString(), "Job data missing for: Door");
}

// After each sequence of starts, every job whose parts file is in the jobs folder is listed
// and opens with its stored layout.
TEST_F(JobStoreStartupTest, everyJobWithAPartsFileOpensAfterEachStartUpSequence)
{
    struct Case {
        const char *name;
        std::function<void()> run;
        // Whether the jobs keep the names the user gave them.
        bool ownNames;
    };
    const Case cases[] = {
        {"catalogue removed",
         [this] {
             QFile::remove(catalogue());
             restart();
         },
         false},
        {"damaged while the jobs folder was away, then the folder back",
         [this] {
             const QByteArray text = readBytes(catalogue());
             writeBytes(catalogue(), text.left(text.lastIndexOf("    {")));
             ASSERT_TRUE(QDir(dataFolder()).rename("jobs", "jobs-away"));
             restart();
             controller.reset();
             QDir(jobsFolder()).removeRecursively();
             ASSERT_TRUE(QDir(dataFolder()).rename("jobs-away", "jobs"));
             restart();
         },
         false},
        {"one entry's id a number",
         [this] {
             QJsonArray entries = fourEntries();
             QJsonObject broken = entries.at(0).toObject();
             broken.insert("jobId", 7);
             entries[0] = broken;
             writeCatalogue(entries);
             restart();
             restart();
         },
         false},
        {"new job's catalogue write never landed",
         [this] {
             QJsonArray entries = fourEntries();
             entries.removeFirst();
             writeCatalogue(entries);
             restart();
         },
         false},
        {"only the oldest job's files back, then the rest",
         [this] {
             for (const QString &id : {kIdB, kIdC, kIdD})
                 moveAway(id);
             restart();
             restart();
             controller.reset();
             bringBack();
             restart();
         },
         true},
        {"one newer parts file away for a start",
         [this] {
             ASSERT_TRUE(QFile::remove(partsFile(kIdB)));
             restart();
             controller.reset();
             writePartsFile(kIdB);
             restart();
         },
         true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        controller.reset();
        QDir(m_home.path()).removeRecursively();
        QDir().mkpath(jobsFolder());
        layOutFourJobs();
        c.run();
        ASSERT_TRUE(controller);
        const std::pair<QString, QString> jobs[] = {
            {kIdA, "Angle"}, {kIdB, "Bracket"}, {kIdC, "Cover"}, {kIdD, "Door"}};
        for (const auto &[id, name] : jobs) {
            SCOPED_TRACE(name.toStdString());
            EXPECT_TRUE(QFileInfo::exists(partsFile(id)));
            const QVariantMap job = controller->jobById(id);
            if (job.isEmpty()) {
                ADD_FAILURE() << "not listed";
                continue;
            }
            if (c.ownNames) {
                EXPECT_EQ(job.value("name").toString(), name);
            }
            if (!controller->loadSavedJobById(id)) {
                ADD_FAILURE() << "does not open";
                continue;
            }
            const bool hasLayout = id == kIdA || id == kIdB;
            EXPECT_EQ(controller->resultSheets().size(), hasLayout ? 1 : 0);
            EXPECT_EQ(job.value("status").toString(), hasLayout ? "nested" : "draft");
        }
    }
}
