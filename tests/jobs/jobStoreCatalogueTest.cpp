// The data folder, the catalogue's start-up read and repair, atomic writes and the refusal of
// job ids that could name files outside the jobs folder.
#include "fileSizeLimit.h"
#include "jobStoreFixture.h"

#include <QFileInfo>
#include <QTemporaryFile>
#include <QTest>

namespace {

QJsonDocument largeDocument()
{
    QJsonArray values;
    for (int i = 0; i < 2000; ++i)
        values.append(i);
    return QJsonDocument(values);
}

} // namespace

TEST_F(JobStoreTest, dataFolderBesideAppImageIsCreatedAndUsed)
{
    QDir(dataFolder()).removeRecursively();
    start();
    EXPECT_EQ(controller->dataDirectory(), catalogue());
    EXPECT_TRUE(QFileInfo(dataFolder()).isDir());
    EXPECT_EQ(controller->jobsFolderPath(), jobsFolder());
    EXPECT_EQ(controller->jobFilePath(kIdA), partsFile(kIdA));
    EXPECT_EQ(controller->resultFilePath(kIdA), resultFile(kIdA));
}

TEST_F(JobStoreTest, withoutAppImageTheConfigurationLocationIsCreatedAndUsed)
{
    qunsetenv("APPIMAGE");
    const QString config = QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation);
    ASSERT_TRUE(config.startsWith(m_home.path())) << config.toStdString();
    start();
    EXPECT_EQ(controller->dataDirectory(), config + "/jobs.json");
    EXPECT_TRUE(QFileInfo(config).isDir());
    EXPECT_FALSE(QFileInfo::exists(config + "/jobs.json"));
}

TEST_F(JobStoreTest, startUpRepairMigratesResetsKeepsAndMarksInterrupted)
{
    const QJsonArray inlineParts{QJsonObject{{"name", "Old"}, {"qty", 3}},
                                 QJsonObject{{"name", "Older"}, {"qty", 0}}};
    writePartsFile(kIdB);
    writePartsFile(kIdD);
    writePartsFile(kIdE);
    writeBytes(resultFile(kIdC), "{}");
    writeBytes(resultFile(kIdE), "{}");
    writeCatalogue({
        QJsonObject{{"name", "Inline"}, {"parts", inlineParts},
                    {"sheets", QJsonArray{QJsonObject{{"name", "S"}}}}, {"favorite", true}},
        QJsonObject{{"jobId", kIdB}, {"name", "Exported"}, {"status", "exported"},
                    {"hasResult", true}, {"utilization", 71.5}, {"resultSheetCount", 2},
                    {"resultSheetW", 3000}, {"resultSheetH", 1500}, {"resultSheetSizes", 1},
                    {"lastResultAt", "2024-05-01T08:30:00Z"},
                    {"lastExportedAt", "2024-05-01T09:30:00Z"}, {"custom", "kept"}},
        QJsonObject{{"jobId", kIdC}, {"name", "Gone"}, {"status", "nested"}},
        QJsonObject{{"jobId", kIdA}, {"name", "Demo"}, {"isDemo", true}},
        QJsonObject{{"jobId", kIdD}, {"name", "Running"}, {"status", "draft"},
                    {"runInProgress", true}, {"runStartedAt", "2024-05-01T08:30:00Z"}},
        QJsonObject{{"jobId", kIdE}, {"name", "Nested"}, {"status", "nested"}},
    });
    MessageCapture log;
    start();

    // A job whose parts file is missing stays listed as it was, with its stored layout: the
    // file may come back, and the user removes the entry if it does not.
    EXPECT_EQ(jobNames(),
              QStringList({"Inline", "Exported", "Gone", "Demo", "Running", "Nested"}));
    EXPECT_TRUE(log.linesStartingWith("Dropping job").isEmpty());
    EXPECT_TRUE(QFileInfo::exists(resultFile(kIdC)));
    EXPECT_EQ(controller->jobById(kIdC).value("status").toString(), "nested");

    const QVariantMap migrated = controller->savedJobs().at(0).toMap();
    const QString newId = migrated.value("jobId").toString();
    EXPECT_TRUE(NestingController::isValidJobId(newId)) << newId.toStdString();
    EXPECT_FALSE(migrated.contains("parts"));
    EXPECT_FALSE(migrated.contains("sheets"));
    EXPECT_EQ(migrated.value("partTypeCount").toInt(), 2);
    EXPECT_EQ(migrated.value("partCount").toInt(), 4);
    EXPECT_EQ(migrated.value("sheetCount").toInt(), 1);
    EXPECT_EQ(migrated.value("status").toString(), "draft");
    EXPECT_TRUE(migrated.value("favorite").toBool());
    const QJsonObject sidecar = QJsonDocument::fromJson(readBytes(partsFile(newId))).object();
    EXPECT_EQ(sidecar.value("parts").toArray(), inlineParts);
    EXPECT_EQ(sidecar.value("spacing").toDouble(), 5.0);
    EXPECT_EQ(sidecar.value("machineQty").toInt(), 1);

    // Its stored result is away: the status, figures and export mark wait for it, and only the
    // fact that the file is not there is written down.
    const QVariantMap exported = controller->jobById(kIdB);
    EXPECT_EQ(exported.value("status").toString(), "exported");
    EXPECT_FALSE(exported.value("hasResult").toBool());
    for (const char *key : {"utilization", "resultSheetCount", "resultSheetW", "resultSheetH",
                            "resultSheetSizes", "lastResultAt", "lastExportedAt"}) {
        EXPECT_TRUE(exported.contains(key)) << key;
    }
    EXPECT_EQ(exported.value("custom").toString(), "kept");

    EXPECT_EQ(controller->jobById(kIdD).value("status").toString(), "interrupted");
    EXPECT_TRUE(controller->jobById(kIdD).value("runInProgress").toBool());
    ASSERT_EQ(controller->interruptedJobs().size(), 1);
    EXPECT_EQ(controller->jobById(kIdE).value("status").toString(), "nested");
    EXPECT_TRUE(controller->jobById(kIdE).value("hasResult").toBool());

    // The repaired catalogue was written back, indented, as the in-memory one.
    const QByteArray written = readBytes(catalogue());
    EXPECT_TRUE(written.contains("\n        \"jobId\""));
    EXPECT_EQ(QJsonDocument::fromJson(written).array().toVariantList(), controller->savedJobs());
}

TEST_F(JobStoreTest, missingCatalogueLeavesAnEmptyCatalogueAndWritesNothing)
{
    QFile::remove(catalogue());
    start();
    EXPECT_TRUE(controller->savedJobs().isEmpty());
    EXPECT_FALSE(QFileInfo::exists(catalogue()));
    EXPECT_TRUE(controller->takeStartupNotices().isEmpty());
}

// Regression: a catalogue that did not parse (cut short, a NaN, a number out of range) or was
// not a list was read as empty without a word, and the first save wrote the empty list over
// it, so every job's files stayed in the jobs folder catalogued nowhere.
TEST_F(JobStoreTest, damagedCatalogueIsKeptAsideAndRebuiltFromTheJobFiles)
{
    // Three jobs, newest first: Flange and Cover drafts, Bracket nested with a stored layout.
    // Each has one part of S235 (see writePartsFile) and the figures of it in its entry.
    const QJsonObject figures{{"partTypeCount", 1}, {"partCount", 1}, {"sheetCount", 0},
                              {"materialSummary", "S235"}, {"thicknessSummary", ""},
                              {"configSheetW", 0}, {"configSheetH", 0}, {"configSheetCount", 0}};
    QJsonArray intact{
        QJsonObject{{"jobId", kIdC}, {"name", "Flange"}, {"status", "draft"}, {"favorite", true},
                    {"createdAt", "2024-05-03T08:00:00Z"}, {"modifiedAt", "2024-05-03T08:00:00Z"},
                    {"hasResult", false}},
        QJsonObject{{"jobId", kIdB}, {"name", "Cover"}, {"status", "draft"}, {"favorite", false},
                    {"createdAt", "2024-05-02T08:00:00Z"}, {"modifiedAt", "2024-05-02T08:00:00Z"},
                    {"hasResult", false}},
        QJsonObject{{"jobId", kIdA}, {"name", "Bracket"}, {"status", "nested"},
                    {"favorite", false}, {"createdAt", "2024-05-01T08:00:00Z"},
                    {"modifiedAt", "2024-05-01T08:00:00Z"}, {"hasResult", true},
                    {"utilization", 71.5}, {"resultSheetCount", 1}, {"resultSheetW", 3000},
                    {"resultSheetH", 1500}, {"resultSheetSizes", 1},
                    {"lastResultAt", "2024-05-01T09:00:00Z"}}};
    for (QJsonValueRef entry : intact) {
        QJsonObject withFigures = entry.toObject();
        for (auto it = figures.begin(); it != figures.end(); ++it)
            withFigures.insert(it.key(), it.value());
        entry = withFigures;
    }
    const QByteArray text = QJsonDocument(intact).toJson();
    const qsizetype lastEntry = text.lastIndexOf("    {");
    const qsizetype lastName = text.indexOf("\"name\": \"Bracket\"");
    ASSERT_GT(lastEntry, 0);
    ASSERT_GT(lastName, lastEntry);
    QByteArray withNaN = text;
    withNaN.replace("\"utilization\": 71.5", "\"utilization\": NaN");
    QByteArray outOfRange = text;
    outOfRange.replace("\"resultSheetW\": 3000", "\"resultSheetW\": 1e400");
    ASSERT_NE(withNaN, text);
    ASSERT_NE(outOfRange, text);

    const QStringList allNames{"Flange", "Cover", "Bracket"};
    struct Case {
        const char *name;
        QByteArray content;
        // The names the three jobs are listed under; the job files carry none, so a job the
        // damaged text does not name is listed as recovered.
        QStringList names;
    };
    const Case cases[] = {
        {"cut inside the last entry", text.left(lastName + 20), allNames},
        {"cut before the last entry", text.left(lastEntry), {"Flange", "Cover", "Recovered job"}},
        {"NaN", withNaN, allNames},
        {"1e400", outOfRange, allNames},
        {"not JSON", "[{", {"Recovered job", "Recovered job (2)", "Recovered job (3)"}},
        {"top-level object", R"({"jobId": "x", "name": "A"})",
         {"Recovered job", "Recovered job (2)", "Recovered job (3)"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        controller.reset();
        QDir(dataFolder()).removeRecursively();
        QDir().mkpath(jobsFolder());
        for (const QString &id : {kIdA, kIdB, kIdC})
            writePartsFile(id);
        writeBytes(resultFile(kIdA), "{}");
        writeBytes(catalogue(), c.content);

        start();
        QStringList names = jobNames();
        names.sort();
        QStringList expected = c.names;
        expected.sort();
        EXPECT_EQ(names, expected);
        const QStringList notices = controller->takeStartupNotices();
        ASSERT_EQ(notices.size(), 1);
        EXPECT_TRUE(notices.first().startsWith("The saved-jobs catalogue could not be read"))
            << notices.first().toStdString();
        EXPECT_TRUE(controller->takeStartupNotices().isEmpty());
        // The job with a stored layout is listed as nested, whatever the damage took, and
        // every job with the figures of its parts file.
        EXPECT_EQ(controller->jobById(kIdA).value("status").toString(), "nested");
        EXPECT_TRUE(controller->jobById(kIdA).value("hasResult").toBool());
        for (const QString &id : {kIdA, kIdB, kIdC}) {
            const QVariantMap job = controller->jobById(id);
            EXPECT_EQ(job.value("partTypeCount").toInt(), 1) << id.toStdString();
            EXPECT_EQ(job.value("partCount").toInt(), 1) << id.toStdString();
            EXPECT_EQ(job.value("materialSummary").toString(), "S235") << id.toStdString();
        }

        for (const QString &id : {kIdA, kIdB, kIdC})
            EXPECT_TRUE(controller->loadSavedJobById(id)) << id.toStdString();
        controller->setPartMaterial(0, "Zinc");
        controller->saveNow();
        ASSERT_TRUE(waitForState("saved"));

        // The next start lists the same jobs from the catalogue written meanwhile, says
        // nothing more, and the damaged file is still there as it was.
        controller.reset();
        start();
        QStringList again = jobNames();
        again.sort();
        EXPECT_EQ(again, expected);
        EXPECT_TRUE(controller->takeStartupNotices().isEmpty());
        const QStringList keptAside =
            QDir(dataFolder()).entryList({"jobs.json.*.damaged"}, QDir::Files);
        ASSERT_EQ(keptAside.size(), 1);
        EXPECT_EQ(readBytes(dataFolder() + "/" + keptAside.first()), c.content);
    }
}

// Regression: with "jobs.json" a link, the copy kept aside was a second name of the link, so
// the rebuilt catalogue written through the link showed in it too.
TEST_F(JobStoreTest, aDamagedCatalogueThatIsALinkIsKeptWithTheContentOfItsTarget)
{
    writePartsFile(kIdA);
    const QString target = m_home.filePath("elsewhere/jobs.json");
    QDir().mkpath(m_home.filePath("elsewhere"));
    const QByteArray damaged = "[{\"jobId\": \"" + kIdA.toUtf8() + "\", \"name\": \"Angle\"";
    writeBytes(target, damaged);
    ASSERT_TRUE(QFile::link(target, catalogue()));
    start();
    EXPECT_EQ(jobNames(), QStringList({"Angle"}));
    const QStringList kept = QDir(dataFolder()).entryList({"jobs.json.*.damaged"}, QDir::Files);
    ASSERT_EQ(kept.size(), 1);
    EXPECT_FALSE(QFileInfo(dataFolder() + "/" + kept.first()).isSymLink());
    EXPECT_EQ(readBytes(dataFolder() + "/" + kept.first()), damaged);
    // The link is written through: it still names its file, which holds the rebuilt list.
    EXPECT_TRUE(QFileInfo(catalogue()).isSymLink());
    EXPECT_TRUE(QJsonDocument::fromJson(readBytes(target)).isArray());
}

// A second damaged catalogue never takes the place of the first one kept aside.
TEST_F(JobStoreTest, damagedCataloguesKeptAsideAreNeverOverwritten)
{
    writePartsFile(kIdA);
    for (const QByteArray &content : {QByteArray("[{\"jobId\""), QByteArray("[NaN]")}) {
        controller.reset();
        writeBytes(catalogue(), content);
        start();
    }
    QStringList kept;
    for (const QString &name : QDir(dataFolder()).entryList({"jobs.json.*.damaged"}, QDir::Files))
        kept.append(QString::fromUtf8(readBytes(dataFolder() + "/" + name)));
    kept.sort();
    EXPECT_EQ(kept, QStringList({"[NaN]", "[{\"jobId\""}));
}

// Regression: a damaged catalogue that came back as it was (copied back by hand, restored from
// a backup) was kept aside once more at every start, and the copies grew without end.
TEST_F(JobStoreTest, aDamagedCatalogueAlreadyKeptAsideIsNotKeptAgain)
{
    writePartsFile(kIdA);
    const QByteArray damaged = "[{\"jobId\"";
    QString first;
    for (int round = 1; round <= 3; ++round) {
        SCOPED_TRACE(round);
        controller.reset();
        // Written into the file the last start made: the same bytes under another file.
        writeBytes(catalogue(), damaged);
        start();
        const QStringList kept = QDir(dataFolder()).entryList({"jobs.json.*.damaged"}, QDir::Files);
        ASSERT_EQ(kept.size(), 1);
        if (round == 1)
            first = kept.first();
        EXPECT_EQ(kept.first(), first);
        EXPECT_EQ(readBytes(dataFolder() + "/" + first), damaged);
        // The user is told where it is kept, as at the first start.
        const QStringList notices = controller->takeStartupNotices();
        ASSERT_EQ(notices.size(), 1);
        EXPECT_TRUE(notices.first().contains(first)) << notices.first().toStdString();
    }
}

TEST_F(JobStoreTest, aStartThatChangesNoEntryWritesNoCatalogue)
{
    struct Case {
        const char *name;
        QJsonObject entry;
        QString status;
    };
    // Without "favorite": filling in a default alone is no change worth a write.
    const QJsonObject complete{{"jobId", kIdA},
                               {"name", "A"},
                               {"status", "draft"},
                               {"hasResult", false},
                               {"createdAt", "2024-05-01T08:30:00Z"},
                               {"modifiedAt", "2024-05-01T08:30:00Z"},
                               {"materialSummary", "S235"}};
    // A run cut off by an earlier exit, already marked by an earlier start.
    QJsonObject interrupted = complete;
    interrupted.insert("favorite", false);
    interrupted.insert("status", "interrupted");
    interrupted.insert("runInProgress", true);
    interrupted.insert("runStartedAt", "2024-05-01T08:31:00Z");
    const Case cases[] = {{"default filled in", complete, "draft"},
                          {"already interrupted", interrupted, "interrupted"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        controller.reset();
        writePartsFile(kIdA);
        // Compact, so that any rewrite, even of the same entries, shows.
        writeBytes(catalogue(), QJsonDocument(QJsonArray{c.entry}).toJson(QJsonDocument::Compact));
        const QByteArray before = readBytes(catalogue());
        start();
        EXPECT_EQ(controller->jobById(kIdA).value("favorite"), QVariant(false));
        EXPECT_EQ(controller->jobById(kIdA).value("status").toString(), c.status);
        EXPECT_EQ(readBytes(catalogue()), before);
    }
}

TEST_F(JobStoreTest, missingOrUnreadableJobsFolderKeepsEveryEntryAndResult)
{
    for (bool jobsIsAFile : {false, true}) {
        QDir(jobsFolder()).removeRecursively();
        if (jobsIsAFile)
            writeBytes(jobsFolder(), "not a folder");
        writeCatalogue({QJsonObject{{"jobId", kIdA}, {"name", "A"}, {"status", "nested"},
                                    {"hasResult", true}, {"utilization", 80.0}},
                        QJsonObject{{"jobId", kIdB}, {"name", "B"}, {"status", "draft"}}});
        MessageCapture log;
        start();
        EXPECT_EQ(jobNames(), QStringList({"A", "B"})) << jobsIsAFile;
        EXPECT_EQ(controller->jobById(kIdA).value("status").toString(), "nested");
        EXPECT_EQ(controller->jobById(kIdA).value("utilization").toDouble(), 80.0);
        EXPECT_EQ(log.linesStartingWith("The jobs folder ").size(), 1) << jobsIsAFile;
        EXPECT_TRUE(log.linesStartingWith("Dropping job").isEmpty());
        controller.reset();
        QFile::remove(jobsFolder());
    }
}

// Regression: reading a job's files created the jobs folder, so the start after one with the
// folder missing found it empty and dropped every entry for good.
TEST_F(JobStoreTest, aJobsFolderHoldingNoneOfTheCataloguedFilesDropsNothing)
{
    struct Case {
        const char *name;
        bool folderExists;
    };
    const Case cases[] = {{"folder missing", false}, {"folder empty", true}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        controller.reset();
        QDir(jobsFolder()).removeRecursively();
        if (c.folderExists)
            QDir().mkpath(jobsFolder());
        // No summaries yet, so the start-up backfill looks for the parts files too.
        writeCatalogue({QJsonObject{{"jobId", kIdA}, {"name", "A"}, {"status", "nested"},
                                    {"hasResult", true}, {"utilization", 80.0}},
                        QJsonObject{{"jobId", kIdB}, {"name", "B"}, {"status", "draft"}}});
        const QByteArray written = readBytes(catalogue());
        for (int round = 1; round <= 2; ++round) {
            SCOPED_TRACE(round);
            MessageCapture log;
            start();
            EXPECT_FALSE(controller->hasStoredResult(kIdA));
            EXPECT_TRUE(controller->jobFilePath(kIdB).endsWith(kIdB + ".json"));
            QTest::qWait(50);
            EXPECT_EQ(jobNames(), QStringList({"A", "B"}));
            EXPECT_EQ(controller->jobById(kIdA).value("status").toString(), "nested");
            EXPECT_EQ(log.linesStartingWith("The jobs folder ").size(), 1);
            EXPECT_TRUE(log.linesStartingWith("Dropping job").isEmpty());
            controller.reset();
            EXPECT_EQ(QFileInfo::exists(jobsFolder()), c.folderExists);
            EXPECT_EQ(readBytes(catalogue()), written);
        }
    }

    // A write makes the folder it needs.
    QDir(jobsFolder()).removeRecursively();
    start();
    controller->seedDemoParts();
    ASSERT_FALSE(controller->ensureCurrentJob("New").isEmpty());
    EXPECT_TRUE(QFileInfo::exists(partsFile(controller->currentJobId())));
}

// Regression: the damaged catalogue was renamed away before the rebuilt one was written, so
// when that write failed (a full disk) the next start found no catalogue at all and listed
// nothing; and that failed write was reported while nothing listened. The damaged file stays
// where it is until a catalogue replaces it.
TEST_F(JobStoreTest, damagedCatalogueThatCannotBeRewrittenIsReadAgainAtTheNextStart)
{
    const QByteArray damaged = "[{\"jobId\"";
    writePartsFile(kIdA);
    writeBytes(catalogue(), damaged);
    {
        FileSizeLimit full(16);
        start();
    }
    EXPECT_EQ(jobNames(), QStringList({"Recovered job"}));
    EXPECT_EQ(readBytes(catalogue()), damaged);
    // The failed write is told with the repair, not lost while nobody listens.
    const QStringList notices = controller->takeStartupNotices();
    ASSERT_EQ(notices.size(), 2) << notices.join('\n').toStdString();
    EXPECT_TRUE(notices.at(0).startsWith("The saved-jobs catalogue could not be read — it was kept as"));
    EXPECT_TRUE(notices.at(1).startsWith("Could not write saved-jobs catalogue: "))
        << notices.at(1).toStdString();

    controller.reset();
    start();
    EXPECT_EQ(jobNames(), QStringList({"Recovered job"}));
    EXPECT_EQ(controller->takeStartupNotices().size(), 1);
    EXPECT_TRUE(QJsonDocument::fromJson(readBytes(catalogue())).isArray());
    const QStringList keptAside = QDir(dataFolder()).entryList({"jobs.json.*.damaged"}, QDir::Files);
    ASSERT_FALSE(keptAside.isEmpty());
    for (const QString &name : keptAside)
        EXPECT_EQ(readBytes(dataFolder() + "/" + name), damaged) << name.toStdString();
}

// Regression: with the jobs folder moved away the first start kept every entry, but the first
// new job made the folder again, and the next start took the folder for whole and dropped
// every older entry.
TEST_F(JobStoreTest, jobsFolderMovedAwayKeepsTheOlderEntriesAfterANewJob)
{
    for (const QString &id : {kIdA, kIdB, kIdC})
        writePartsFile(id);
    writeBytes(resultFile(kIdA), "{}");
    writeCatalogue({QJsonObject{{"jobId", kIdC}, {"name", "C"}, {"status", "draft"}},
                    QJsonObject{{"jobId", kIdB}, {"name", "B"}, {"status", "draft"}},
                    QJsonObject{{"jobId", kIdA}, {"name", "A"}, {"status", "nested"},
                                {"hasResult", true}, {"utilization", 80.0}}});
    ASSERT_TRUE(QDir(dataFolder()).rename("jobs", "jobs-moved"));

    start();
    EXPECT_EQ(jobNames(), QStringList({"C", "B", "A"}));
    controller->seedDemoParts();
    const QString fresh = controller->ensureCurrentJob("New");
    ASSERT_FALSE(fresh.isEmpty());
    ASSERT_TRUE(QFileInfo::exists(partsFile(fresh)));

    controller.reset();
    MessageCapture log;
    start();
    EXPECT_EQ(jobNames(), QStringList({"New", "C", "B", "A"}));
    EXPECT_TRUE(log.linesStartingWith("Dropping job").isEmpty());
    // Nothing is known of their files either, so their records stay as they were.
    EXPECT_EQ(controller->jobById(kIdA).value("status").toString(), "nested");
    EXPECT_EQ(controller->jobById(kIdA).value("utilization").toDouble(), 80.0);

    // Once the folder is back, the old jobs open again.
    controller.reset();
    for (const QString &id : {kIdA, kIdB, kIdC})
        ASSERT_TRUE(QFile::rename(dataFolder() + "/jobs-moved/" + id + ".json", partsFile(id)));
    start();
    EXPECT_EQ(jobNames(), QStringList({"New", "C", "B", "A"}));
    EXPECT_TRUE(controller->loadSavedJobById(kIdA));
}

// Regression: a job whose files were removed while jobs older than it kept theirs was
// dropped, and its stored layout deleted, although the files may be back at the next start.
TEST_F(JobStoreTest, entriesWithoutTheirPartsFilesAreNeverDropped)
{
    writePartsFile(kIdA);
    writeBytes(resultFile(kIdB), "{}");
    writeBytes(resultFile(kIdC), "{}");
    writeCatalogue({QJsonObject{{"jobId", kIdC}, {"name", "Newest, gone"}},
                    QJsonObject{{"jobId", kIdB}, {"name", "Gone"}},
                    QJsonObject{{"jobId", kIdA}, {"name", "Oldest"}},
                    QJsonObject{{"jobId", kIdD}, {"name", "Older than every file"}}});
    MessageCapture log;
    start();
    EXPECT_EQ(jobNames(),
              QStringList({"Newest, gone", "Gone", "Oldest", "Older than every file"}));
    EXPECT_TRUE(log.linesStartingWith("Dropping job").isEmpty());
    EXPECT_TRUE(QFileInfo::exists(resultFile(kIdB)));
    EXPECT_TRUE(QFileInfo::exists(resultFile(kIdC)));
    // Removing one by hand takes its files with it.
    controller->deleteSavedJobById(kIdB);
    EXPECT_EQ(jobNames(), QStringList({"Newest, gone", "Oldest", "Older than every file"}));
    EXPECT_FALSE(QFileInfo::exists(resultFile(kIdB)));
}

// Regression: a kill while a file of the data folder was written (where the file system
// cannot write a file without a name) left its temporary copy beside it for good; and the
// clean-up then took any six-letter suffix for one, removing copies the user had made.
TEST_F(JobStoreTest, onlyWhatOurOwnWritesLeaveIsRemovedAtStart)
{
    writePartsFile(kIdA);
    writeCatalogue({QJsonObject{{"jobId", kIdA}, {"name", "A"}, {"status", "draft"}}});
    const QString partial = ".orbelant-partial-";
    const QStringList leftovers{dataFolder() + "/jobs.json" + partial + "AbCdEf",
                                dataFolder() + "/jobs.json" + partial + "Qx4711",
                                jobsFolder() + "/" + kIdA + ".json" + partial + "xYzWvU",
                                jobsFolder() + "/" + kIdB + ".result.json" + partial + "Ab1234",
                                jobsFolder() + "/demo-2.json" + partial + "QwErTy"};
    const QStringList others{dataFolder() + "/jobs.json.backup",
                             jobsFolder() + "/" + kIdA + ".json.before",
                             jobsFolder() + "/" + kIdA + ".result.json.copy01",
                             // The form earlier builds left: it cannot be told from a name
                             // a person typed.
                             dataFolder() + "/jobs.json.AbCdEf",
                             jobsFolder() + "/" + kIdA + ".json.xYzWvU",
                             dataFolder() + "/jobs.json.bak",
                             dataFolder() + "/jobs.json" + partial + "AbCdE",
                             dataFolder() + "/jobs.json" + partial + "AbCdEfG",
                             dataFolder() + "/jobs.json.20240501-083000.damaged",
                             dataFolder() + "/notes.json" + partial + "AbCdEf",
                             dataFolder() + "/" + kIdA + ".json" + partial + "AbCdEf",
                             jobsFolder() + "/jobs.json" + partial + "AbCdEf",
                             jobsFolder() + "/notes.json" + partial + "AbCdEf",
                             jobsFolder() + "/" + kIdA + ".json" + partial + "AbCdEf.keep",
                             jobsFolder() + "/../../" + kIdA + ".json" + partial + "AbCdEf",
                             jobsFolder() + "/{" + kIdA + "}.json" + partial + "AbCdEf",
                             jobsFolder() + "/" + kIdA + ".dxf" + partial + "AbCdEf"};
    for (const QString &path : leftovers + others)
        writeBytes(path, "x");
    // A folder of that form is not a temporary copy.
    const QString folder = jobsFolder() + "/" + kIdC + ".json" + partial + "AbCdEf";
    ASSERT_TRUE(QDir().mkpath(folder));

    start();
    for (const QString &path : leftovers)
        EXPECT_FALSE(QFileInfo::exists(path)) << path.toStdString();
    for (const QString &path : others)
        EXPECT_TRUE(QFileInfo::exists(path)) << path.toStdString();
    EXPECT_TRUE(QFileInfo(folder).isDir());
    EXPECT_TRUE(QFileInfo::exists(partsFile(kIdA)));
    EXPECT_EQ(jobNames(), QStringList({"A"}));
}

// What a kill between writing and replacing leaves is of the form the start removes.
TEST_F(JobStoreTest, anUnfinishedWriteLeavesOnlyAMarkedTemporaryFile)
{
    const QString target = dataFolder() + "/jobs.json";
    writeBytes(target, "[]");
    {
        FileSizeLimit limit(64);
        EXPECT_FALSE(NestingController::writeJsonAtomically(target, largeDocument()));
    }
    EXPECT_EQ(readBytes(target), "[]");
    EXPECT_EQ(QDir(dataFolder()).entryList(QDir::Files), QStringList({"jobs.json"}));

    // A temporary file as the write makes it, left by a kill before the rename.
    QTemporaryFile left(target + ".orbelant-partial-XXXXXX");
    ASSERT_TRUE(left.open());
    left.setAutoRemove(false);
    left.close();
    ASSERT_TRUE(QFileInfo::exists(left.fileName())) << left.fileName().toStdString();
    start();
    EXPECT_FALSE(QFileInfo::exists(left.fileName())) << left.fileName().toStdString();
    EXPECT_TRUE(QFileInfo::exists(target));
}

// Regression: an entry whose id could not be used got a new id and was then dropped in the same
// pass as one whose parts file is missing, although the file was there under the old id.
TEST_F(JobStoreTest, entriesWhoseIdsCannotNameFilesAreKept)
{
    const QString braced = "{" + kIdC + "}";
    writeBytes(jobsFolder() + "/" + braced + ".json", "parts");
    writePartsFile(kIdB);
    writeCatalogue({QJsonObject{{"jobId", braced}, {"name", "Braced"}, {"status", "draft"}},
                    QJsonObject{{"jobId", ""}, {"name", "Empty"}, {"status", "draft"}},
                    QJsonObject{{"jobId", kIdB}, {"name", "B"}, {"status", "draft"}}});
    MessageCapture log;
    start();
    EXPECT_EQ(jobNames(), QStringList({"Braced", "Empty", "B"}));
    EXPECT_TRUE(log.linesStartingWith("Dropping job").isEmpty());
    const QString keepsItsId = QStringLiteral("Job \"Braced\" keeps its id \"%1\"").arg(braced);
    EXPECT_EQ(log.linesStartingWith(keepsItsId).size(), 1);
    // Neither the start-up read nor the summary backfill tried to form a path from it.
    QTest::qWait(50);
    EXPECT_TRUE(log.linesStartingWith("Refusing job id").isEmpty());
    // The braced id stays as it was: it names no file, and the file under it is left alone.
    EXPECT_EQ(controller->savedJobs().at(0).toMap().value("jobId").toString(), braced);
    EXPECT_TRUE(controller->jobFilePath(braced).isEmpty());
    EXPECT_EQ(readBytes(jobsFolder() + "/" + braced + ".json"), "parts");
    // The empty id is replaced by a new one, written back.
    const QString newId = controller->savedJobs().at(1).toMap().value("jobId").toString();
    EXPECT_TRUE(NestingController::isValidJobId(newId)) << newId.toStdString();
    const QJsonArray onDisk = QJsonDocument::fromJson(readBytes(catalogue())).array();
    ASSERT_EQ(onDisk.size(), 3);
    EXPECT_EQ(onDisk.at(1).toObject().value("jobId").toString(), newId);
    EXPECT_EQ(onDisk.at(0).toObject().value("jobId").toString(), braced);
}

TEST_F(JobStoreTest, failedMigrationKeepsTheInlinePartsInTheEntry)
{
    QDir(jobsFolder()).removeRecursively();
    writeBytes(jobsFolder(), "not a folder");
    const QJsonArray parts{QJsonObject{{"name", "Only copy"}}};
    writeCatalogue({QJsonObject{{"jobId", kIdA}, {"name", "Old"}, {"parts", parts}}});
    MessageCapture log;
    start();
    EXPECT_EQ(log.linesStartingWith("Job migration: could not write sidecar for Old").size(), 1);
    ASSERT_EQ(jobNames(), QStringList({"Old"}));
    EXPECT_EQ(controller->jobById(kIdA).value("parts").toList(), parts.toVariantList());
}

TEST_F(JobStoreTest, failedAtomicWritesKeepTheOldFileAndGiveAnErrorText)
{
    const QString target = m_home.filePath("target.json");
    writeBytes(target, "old");
    writeBytes(m_home.filePath("plainFile"), "x");
    QDir().mkpath(m_home.filePath("aFolder"));
    struct Case {
        const char *name;
        QString path;
        bool limitSize;
    };
    const Case cases[] = {{"write cut short", target, true},
                          {"parent is a regular file", m_home.filePath("plainFile/t.json"), false},
                          {"target is a folder", m_home.filePath("aFolder"), false}};
    for (const Case &c : cases) {
        QString error;
        bool written = true;
        {
            std::unique_ptr<FileSizeLimit> limit;
            if (c.limitSize)
                limit = std::make_unique<FileSizeLimit>(64);
            written = NestingController::writeJsonAtomically(c.path, largeDocument(), &error);
        }
        EXPECT_FALSE(written) << c.name;
        EXPECT_FALSE(error.isEmpty()) << c.name;
    }
    EXPECT_EQ(readBytes(target), "old");
    EXPECT_TRUE(QFileInfo(m_home.filePath("aFolder")).isDir());
    EXPECT_EQ(QDir(m_home.path()).entryList({"target.json*"}, QDir::Files).size(), 1);
}

TEST_F(JobStoreTest, failedCatalogueWriteIsReportedAndKeepsTheOldFile)
{
    writePartsFile(kIdA);
    writeCatalogue({QJsonObject{{"jobId", kIdA}, {"name", "A"}, {"status", "draft"},
                                {"favorite", false}, {"hasResult", false},
                                {"createdAt", "2024-05-01T08:30:00Z"},
                                {"modifiedAt", "2024-05-01T08:30:00Z"},
                                {"padding", QString(200, 'x')}}});
    const QByteArray before = readBytes(catalogue());
    start();
    QSignalSpy errors(controller.get(), &NestingController::errorReported);
    {
        FileSizeLimit limit(64);
        controller->renameSavedJobById(kIdA, "Renamed");
    }
    ASSERT_EQ(errors.count(), 1);
    EXPECT_TRUE(errors.first().first().toString().startsWith(
        "Could not write saved-jobs catalogue: "));
    EXPECT_GT(errors.first().first().toString().size(),
              QString("Could not write saved-jobs catalogue: ").size());
    EXPECT_EQ(readBytes(catalogue()), before);
    EXPECT_EQ(jobNames(), QStringList({"Renamed"}));
}

TEST_F(JobStoreTest, pathTraversalIdTouchesNoFileOutsideTheDataFolder)
{
    // "../../victim" from the jobs folder names files in the temporary home.
    const QString hostile = "../../victim";
    const QString victimParts = m_home.filePath("victim.json");
    const QString victimResult = m_home.filePath("victim.result.json");
    writeBytes(victimParts, "parts");
    writeBytes(victimResult, "result");
    writeCatalogue({QJsonObject{{"jobId", hostile}, {"name", "Hostile"}}});
    MessageCapture log;
    start();
    EXPECT_TRUE(log.contains("Job \"Hostile\" keeps its id \"../../victim\", which is not a "
                             "valid job id; no file is read or written for it."));
    // The entry stays as it was, but its id never becomes a path.
    EXPECT_EQ(jobNames(), QStringList({"Hostile"}));
    EXPECT_EQ(controller->jobById(hostile).value("name").toString(), "Hostile");

    QSignalSpy errors(controller.get(), &NestingController::errorReported);
    EXPECT_FALSE(controller->hasStoredResult(hostile));
    EXPECT_TRUE(controller->duplicateSavedJob(hostile).isEmpty());
    EXPECT_TRUE(controller->jobFilePath(hostile).isEmpty());
    EXPECT_TRUE(controller->resultFilePath(hostile).isEmpty());
    EXPECT_EQ(errors.count(), 1);
    EXPECT_GE(log.linesStartingWith("Refusing job id \"../../victim\"").size(), 3);
    // The entry is the user's to rename or remove; neither forms a path from its id.
    controller->renameSavedJobById(hostile, "X");
    EXPECT_EQ(jobNames(), QStringList({"X"}));
    controller->deleteSavedJobById(hostile);
    EXPECT_TRUE(controller->savedJobs().isEmpty());
    EXPECT_EQ(errors.count(), 1);

    EXPECT_EQ(readBytes(victimParts), "parts");
    EXPECT_EQ(readBytes(victimResult), "result");
}

TEST_F(JobStoreTest, jobIdForms)
{
    const std::pair<const char *, bool> cases[] = {
        {"0a1b2c3d-0000-4000-8000-00000000000a", true},
        {"0A1B2C3D-0000-4000-8000-00000000000A", true},
        {"demo-12", true},
        {"{0a1b2c3d-0000-4000-8000-00000000000a}", false},
        {"0a1b2c3d00004000800000000000000a", false},
        {"0a1b2c3d-0000-4000-8000-00000000000a/../x", false},
        {"demo-", false},
        {"../../x", false},
        {"", false}};
    for (const auto &[id, valid] : cases)
        EXPECT_EQ(NestingController::isValidJobId(id), valid) << id;
}
