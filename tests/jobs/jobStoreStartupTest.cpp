// The start-up read when the catalogue and the jobs folder disagree: a missing catalogue,
// parts files no entry names, broken entries, files that are away for one start, and the
// sequences of starts a shop runs into after a crash or a partly restored backup.
#include "jobStoreFixture.h"

#include "otherUser.h"

#include <QFileInfo>
#include <QProcess>

#include <algorithm>
#include <cstdio>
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
// with no files behind it, then dropped at the next start while its parts file stayed; one cut
// short left its job listed twice.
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
        // The job is listed once, with the name its broken entry gave back; the catalogue as it
        // was is kept where no write replaces it.
        EXPECT_EQ(controller->savedJobs().size(), 4);
        EXPECT_EQ(controller->jobById(kIdC).value("name").toString(), "Cover");
        const QStringList kept = QDir(dataFolder()).entryList({"jobs.json.*.damaged"}, QDir::Files);
        ASSERT_EQ(kept.size(), 1);
        EXPECT_EQ(readBytes(dataFolder() + "/" + kept.first()), before);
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

namespace {

// A job as this build leaves it: its catalogue entry and the record its parts file carries.
struct KeptJob {
    QString id;
    QString name;
    QString status;
    bool favorite;
    QString createdAt;
    QString lastExportedAt; // empty: none
};

const KeptJob kKeptJobs[] = {
    {kIdD, "Door", "draft", false, "2024-05-04T08:00:00Z", {}},
    {kIdC, "Cover", "exported", true, "2024-05-03T08:00:00Z", "2024-05-03T09:30:00Z"},
    {kIdB, "Bracket", "nested", false, "2024-05-02T08:00:00Z", {}},
    {kIdA, "Angle", "draft", true, "2024-05-01T08:00:00Z", {}},
};

QJsonObject keptEntry(const KeptJob &job)
{
    QJsonObject entry{{"jobId", job.id},           {"name", job.name},
                      {"status", job.status},      {"favorite", job.favorite},
                      {"createdAt", job.createdAt}, {"modifiedAt", job.createdAt},
                      {"hasResult", job.status != "draft"}};
    if (job.status != "draft") {
        entry.insert("utilization", 2.0);
        entry.insert("resultSheetCount", 1);
        entry.insert("lastResultAt", job.createdAt);
    }
    if (!job.lastExportedAt.isEmpty())
        entry.insert("lastExportedAt", job.lastExportedAt);
    return entry;
}

// What a start listed and told.
struct Listing {
    QList<QVariantMap> jobs;
    QStringList notices;
    bool ran = false;
};

} // namespace

class StartUpTableTest : public JobStoreStartupTest
{
protected:
    // The four kept jobs, newest first; `records`: their parts files carry their records, as
    // this build writes them (else as builds before records wrote them).
    void layOutKeptJobs(bool records)
    {
        QJsonArray entries;
        for (const KeptJob &job : kKeptJobs) {
            QJsonObject parts{{"parts", QJsonArray{QJsonObject{
                                            {"name", "P"},
                                            {"material", "S235"},
                                            {"polygons", QJsonArray{QJsonArray{0, 0, 10, 0, 10, 10}}}}}},
                              {"sheets", QJsonArray{}}};
            if (records) {
                parts.insert("name", job.name);
                parts.insert("status", job.status);
                parts.insert("favorite", job.favorite);
                parts.insert("createdAt", job.createdAt);
                if (!job.lastExportedAt.isEmpty())
                    parts.insert("lastExportedAt", job.lastExportedAt);
            }
            writeJson(partsFile(job.id), QJsonDocument(parts));
            if (job.status != "draft")
                writeJson(resultFile(job.id), QJsonDocument(storedLayout(job.id)));
            entries.append(keptEntry(job));
        }
        writeCatalogue(entries);
    }

    Listing startHere()
    {
        restart();
        Listing listing;
        listing.ran = true;
        for (const QVariant &job : controller->savedJobs())
            listing.jobs.append(job.toMap());
        listing.notices = controller->takeStartupNotices();
        return listing;
    }

    // The start as a user who may write the data folder but not read the catalogue, which
    // another user owns (mode 600, as after a copy made with sudo). Not run when no such user
    // can be had; `skipped` then says why.
    Listing startWithoutReadingTheCatalogue(QString *skipped)
    {
        Listing listing;
        if (::geteuid() != 0) {
            // Without root the bits themselves keep this user out.
            QFile::setPermissions(catalogue(), QFileDevice::Permissions());
            listing = startHere();
            QFile::setPermissions(catalogue(), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
            return listing;
        }
        const std::optional<OtherUser> user = otherUser(skipped);
        if (!user)
            return listing;
        return startAs(*user, [this] {
            EXPECT_EQ(::chown(QFile::encodeName(catalogue()).constData(), 0, 0), 0);
            QFile::setPermissions(catalogue(), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        });
    }

    // A start of the job store as `user`, who owns the data folder and everything in it; then
    // `arrange` changes what it must. Everything is root's again afterwards.
    Listing startAs(const OtherUser &user, const std::function<void()> &arrange = [] {})
    {
        Listing listing;
        controller.reset();
        QFile::setPermissions(m_home.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                                 | QFileDevice::ExeOwner | QFileDevice::ReadOther
                                                 | QFileDevice::ExeOther);
        EXPECT_TRUE(giveTo(dataFolder(), user));
        arrange();
        QProcess probe;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("APPIMAGE", m_home.filePath("Orbelant.AppImage"));
        environment.insert("HOME", m_home.path());
        environment.insert("XDG_CONFIG_HOME", m_home.filePath("config"));
        environment.insert("QT_QPA_PLATFORM", "offscreen");
        probe.setProcessEnvironment(environment);
        probe.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        probe.start(kSetpriv, asUser(user, ORBELANT_STORE_START_PROBE, {}));
        // A guard against a hang, not a measure of speed.
        EXPECT_TRUE(probe.waitForFinished(120000));
        const QJsonObject out = QJsonDocument::fromJson(probe.readAllStandardOutput()).object();
        listing.ran = !out.isEmpty();
        for (const QJsonValue &job : out.value("jobs").toArray())
            listing.jobs.append(job.toObject().toVariantMap());
        for (const QJsonValue &notice : out.value("notices").toArray())
            listing.notices.append(notice.toString());
        giveTo(m_home.path(), OtherUser{0, 0});
        return listing;
    }
};

// Regression: after a rebuild every job was "Recovered job (n)", exported jobs "nested", stars
// gone and every creation date the moment of the restore; a catalogue this user could not read
// was rebuilt over, with no copy anywhere; two entries with one id let Delete on one card remove
// the other job; a broken entry left its job listed twice.
TEST_F(StartUpTableTest, everyJobIsListedOnceAsTheUserLeftIt)
{
    struct Case {
        const char *name;
        bool records;
        // Damages the catalogue the kept jobs were laid out with.
        std::function<void()> damage;
        bool unreadable;
        // Start of the one notice the start gives.
        const char *told;
        // The catalogue as it was is kept aside.
        bool keptAside;
    };
    const auto changeEntries = [this](const std::function<void(QJsonArray &)> &change) {
        QJsonArray entries = QJsonDocument::fromJson(readBytes(catalogue())).array();
        change(entries);
        writeCatalogue(entries);
    };
    const Case cases[] = {
        {"catalogue missing", true,
         [this] { QFile::remove(catalogue()); },
         false, "The saved-jobs catalogue was missing", false},
        {"catalogue cut short", true,
         [this] {
             const QByteArray text = readBytes(catalogue());
             writeBytes(catalogue(), text.left(text.indexOf("Cover")));
         },
         false, "The saved-jobs catalogue could not be read — it was kept as", true},
        {"catalogue unreadable by permission", true, [] {}, true,
         "The saved-jobs catalogue ", false},
        {"an entry duplicated", true,
         [&] {
             changeEntries([](QJsonArray &entries) {
                 QJsonObject twin = entries.at(2).toObject();
                 twin.insert("name", "Frame");
                 entries.append(twin);
             });
         },
         false, "1 entry(s) of the saved-jobs catalogue repeated the id of another job", true},
        // Regression: the first of the two was kept, and the job whose file says "Bracket",
        // nested, was listed as the draft "Frame".
        {"an entry duplicated ahead of its own", true,
         [&] {
             changeEntries([](QJsonArray &entries) {
                 QJsonObject twin = entries.at(2).toObject();
                 twin.insert("name", "Frame");
                 twin.insert("status", "draft");
                 twin.insert("hasResult", false);
                 twin.remove("utilization");
                 twin.remove("resultSheetCount");
                 twin.remove("lastResultAt");
                 entries.insert(2, twin);
             });
         },
         false, "1 entry(s) of the saved-jobs catalogue repeated the id of another job", true},
        {"an entry null", true,
         [&] {
             changeEntries([](QJsonArray &entries) { entries[1] = QJsonValue::Null; });
         },
         false, "1 entry(s) of the saved-jobs catalogue could not be read", true},
        {"an id cut", true,
         [&] {
             changeEntries([](QJsonArray &entries) {
                 QJsonObject cut = entries.at(1).toObject();
                 cut.insert("jobId", kIdC.left(20));
                 entries[1] = cut;
             });
         },
         false, "1 entry(s) of the saved-jobs catalogue could not be read", true},
        {"an id cut, parts files from before records", false,
         [&] {
             changeEntries([](QJsonArray &entries) {
                 QJsonObject cut = entries.at(1).toObject();
                 cut.insert("jobId", kIdC.left(30));
                 entries[1] = cut;
             });
         },
         false, "1 entry(s) of the saved-jobs catalogue could not be read", true},
        {"an id null, parts files from before records", false,
         [&] {
             changeEntries([](QJsonArray &entries) {
                 QJsonObject broken = entries.at(1).toObject();
                 broken.insert("jobId", QJsonValue::Null);
                 entries[1] = broken;
             });
         },
         false, "1 entry(s) of the saved-jobs catalogue could not be read", true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        controller.reset();
        QDir(m_home.path()).removeRecursively();
        QDir().mkpath(jobsFolder());
        layOutKeptJobs(c.records);
        c.damage();
        const QByteArray damaged = readBytes(catalogue());
        QString skipped;
        const Listing listing = c.unreadable ? startWithoutReadingTheCatalogue(&skipped) : startHere();
        if (!listing.ran) {
            ASSERT_FALSE(skipped.isEmpty());
            std::printf("[  SKIPPED ] %s: %s\n", c.name, qPrintable(skipped));
            continue;
        }
        EXPECT_EQ(listing.jobs.size(), 4);
        for (const KeptJob &kept : kKeptJobs) {
            SCOPED_TRACE(kept.name.toStdString());
            const auto listed = std::count_if(listing.jobs.cbegin(), listing.jobs.cend(),
                                              [&kept](const QVariantMap &job) {
                                                  return job.value("jobId") == kept.id;
                                              });
            EXPECT_EQ(listed, 1);
            if (listed == 0)
                continue;
            const QVariantMap job = *std::find_if(
                listing.jobs.cbegin(), listing.jobs.cend(),
                [&kept](const QVariantMap &job) { return job.value("jobId") == kept.id; });
            EXPECT_EQ(job.value("name").toString(), kept.name);
            EXPECT_EQ(job.value("status").toString(), kept.status);
            EXPECT_EQ(job.value("favorite").toBool(), kept.favorite);
            EXPECT_EQ(job.value("createdAt").toString(), kept.createdAt);
            EXPECT_EQ(job.value("lastExportedAt").toString(), kept.lastExportedAt);
        }
        EXPECT_EQ(listing.notices.size(), 1) << listing.notices.join('\n').toStdString();
        const QString told = listing.notices.value(0);
        EXPECT_TRUE(told.startsWith(c.told)) << told.toStdString();
        if (c.unreadable) {
            // Named with its reason; written over only where a second name of it was made (the
            // user owns it), else left as it is, even after a change.
            EXPECT_TRUE(told.contains(catalogue()));
            EXPECT_TRUE(told.contains("Permission denied")) << told.toStdString();
            const QStringList kept =
                QDir(dataFolder()).entryList({"jobs.json.*.damaged"}, QDir::Files);
            if (kept.isEmpty()) {
                EXPECT_EQ(readBytes(catalogue()), damaged);
            } else {
                const QString copy = dataFolder() + "/" + kept.first();
                QFile::setPermissions(copy, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
                EXPECT_EQ(readBytes(copy), damaged);
            }
        }
        if (c.keptAside) {
            // The catalogue as it was is kept where no write replaces it.
            const QStringList kept =
                QDir(dataFolder()).entryList({"jobs.json.*.damaged"}, QDir::Files);
            EXPECT_EQ(kept.size(), 1);
            if (kept.size() == 1)
                EXPECT_EQ(readBytes(dataFolder() + "/" + kept.first()), damaged);
        }
    }
}

// Regression: a catalogue at mode 000 was rebuilt at mode 000, so that every start found it
// unreadable again and kept one more copy of it aside (9 copies became 15 over 6 starts).
TEST_F(StartUpTableTest, aCatalogueAtMode000IsRebuiltReadableAndKeptAsideOnce)
{
    QString skipped;
    const std::optional<OtherUser> user = otherUser(&skipped);
    if (!user)
        GTEST_SKIP() << skipped.toStdString();
    layOutKeptJobs(true);
    const QByteArray kept = readBytes(catalogue());
    for (int round = 1; round <= 3; ++round) {
        SCOPED_TRACE(round);
        const Listing listing = startAs(*user, [this, round] {
            if (round == 1)
                QFile::setPermissions(catalogue(), QFileDevice::Permissions());
        });
        ASSERT_TRUE(listing.ran);
        EXPECT_EQ(listing.jobs.size(), 4);
        // Told once; from then on the catalogue reads.
        EXPECT_EQ(listing.notices.size(), round == 1 ? 1 : 0)
            << listing.notices.join('\n').toStdString();
        const QFileDevice::Permissions ownerReadWrite =
            QFileDevice::ReadOwner | QFileDevice::WriteOwner;
        EXPECT_EQ(QFileInfo(catalogue()).permissions() & ownerReadWrite, ownerReadWrite);
    }
    const QStringList aside = QDir(dataFolder()).entryList({"jobs.json.*.damaged"}, QDir::Files);
    ASSERT_EQ(aside.size(), 1);
    EXPECT_EQ(readBytes(dataFolder() + "/" + aside.first()), kept);
}

// Regression: with two entries of one id, Delete on one card removed the other job.
TEST_F(StartUpTableTest, deletingAJobThatWasListedTwiceLeavesEveryOtherJob)
{
    layOutKeptJobs(true);
    QJsonArray entries = QJsonDocument::fromJson(readBytes(catalogue())).array();
    QJsonObject twin = entries.at(2).toObject();
    twin.insert("name", "Frame");
    entries.append(twin);
    writeCatalogue(entries);
    restart();
    ASSERT_EQ(jobNames(), QStringList({"Door", "Cover", "Bracket", "Angle"}));
    controller->deleteSavedJobById(kIdB);
    EXPECT_EQ(jobNames(), QStringList({"Door", "Cover", "Angle"}));
    for (const QString &id : {kIdA, kIdC, kIdD})
        EXPECT_TRUE(QFileInfo::exists(partsFile(id)));
    restart();
    EXPECT_EQ(jobNames(), QStringList({"Door", "Cover", "Angle"}));
}

// Regression: the name, status, star, creation date and export mark lived in the catalogue
// alone, so a rebuild lost them; each change of them now reaches the job's parts file.
TEST_F(StartUpTableTest, thePartsFileFollowsEveryChangeOfItsEntry)
{
    start();
    controller->seedDemoParts();
    ASSERT_FALSE(controller->ensureCurrentJob("Gasket").isEmpty());
    const QString id = controller->currentJobId();
    const QString created = controller->jobById(id).value("createdAt").toString();
    controller->renameSavedJobById(id, "Gasket plate");
    controller->setJobFavorite(id, true);
    controller->setJobStatus(id, "nested");
    controller->markJobExported(NestingController::ExportKind::Report);
    const QString exportedAt = controller->jobById(id).value("lastExportedAt").toString();
    ASSERT_FALSE(exportedAt.isEmpty());
    // A copy carries its own record, not its source's.
    const QString copy = controller->duplicateSavedJob(id);
    ASSERT_FALSE(copy.isEmpty());
    controller.reset();

    const QJsonObject file = QJsonDocument::fromJson(readBytes(partsFile(id))).object();
    EXPECT_EQ(file.value("name").toString(), "Gasket plate");
    EXPECT_EQ(file.value("status").toString(), "exported");
    EXPECT_TRUE(file.value("favorite").toBool());
    EXPECT_EQ(file.value("createdAt").toString(), created);
    EXPECT_EQ(file.value("lastExportedAt").toString(), exportedAt);
    EXPECT_EQ(file.value("parts").toArray().size(), 7);
    const QJsonObject copied = QJsonDocument::fromJson(readBytes(partsFile(copy))).object();
    EXPECT_EQ(copied.value("name").toString(), "Gasket plate Copy");
    EXPECT_FALSE(copied.value("favorite").toBool());

    // And so the job comes back as it was when the catalogue is gone.
    QFile::remove(catalogue());
    start();
    const QVariantMap back = controller->jobById(id);
    EXPECT_EQ(back.value("name").toString(), "Gasket plate");
    EXPECT_EQ(back.value("status").toString(), "exported");
    EXPECT_TRUE(back.value("favorite").toBool());
    EXPECT_EQ(back.value("createdAt").toString(), created);
    EXPECT_EQ(back.value("lastExportedAt").toString(), exportedAt);
}
