// Job documents the user saves and opens: the written form, a round trip, the reading rules
// and their defaults, leaving the current job, and failed writes that keep the old file.
#include "jobStoreOpenFixture.h"

#include "addressSpaceLimit.h"
#include "fileSizeLimit.h"

#include <QRegularExpression>
#include <QScopeGuard>
#include <QUrl>

#include <sys/resource.h>
#include <sys/stat.h>

namespace {

// Gives the tests that save and open job documents a shared path, job.json in m_home, and a job
// with known edits. The tests drive the controller through saveJob and loadJob, then compare the
// bytes on disk, the parts and sheets in memory, the return value and the emitted signals. start()
// has to run before prepareJob, which works on the controller. Where a test walks a table of
// cases, SCOPED_TRACE names the one that failed.
class JobDocumentTest : public OpenJobTest
{
protected:
    QString documentPath() const { return m_home.filePath(QStringLiteral("job.json")); }

    // The demo parts with one unchecked, the default sheet enabled, a second sheet and the
    // legacy placeholder sheet, which documents leave out.
    void prepareJob()
    {
        // The demo parts come first because the edits below address parts 0 and 1 by index.
        controller->seedDemoParts();
        controller->setMachineQuantity(2);
        controller->setPartChecked(1, false);
        // Set after the machine quantity, so 12 is the final value of this part whatever the
        // change to 2 machines did to it. The round trip relies on finding 12 again.
        controller->setPartQuantity(0, 12);
        controller->setSpacing(2.5);
        controller->setSheetEnabled(0, true);
        // The new sheet lands at index 1, behind the default sheet at 0. Its size, name, material,
        // quantity and flags are set by hand, so that the written form can be compared with known
        // values.
        controller->addSheet();
        controller->setSheetSize(1, 1200, 800);
        controller->setSheetName(1, "Offcut");
        controller->setSheetMaterial(1, "S355");
        controller->setSheetAutoQuantity(1, false);
        controller->setSheetQuantity(1, 3);
        controller->setSheetEnabled(1, false);
        controller->addSheet();
        // This name, the size 2500 x 1250 and the disabled state go together: the assertion below
        // checks that the sheet still counts as the placeholder. Without that, the tests expecting
        // two sheets in the document would fail for an unrelated reason.
        controller->setSheetName(2, "Sheet 2");
        controller->setSheetSize(2, 2500, 1250);
        controller->setSheetEnabled(2, false);
        // Fatal gtest assertions return from the function they stand in, which is why this helper
        // returns void.
        ASSERT_EQ(controller->stockSheets().size(), 3);
        ASSERT_TRUE(isLegacyPlaceholderSheet(controller->stockSheets().at(2)));
    }
};

} // namespace

TEST_F(JobDocumentTest, theDocumentIsIndentedWithPointOutlinesAndNoPlaceholder)
{
    start();
    prepareJob();
    // A file URL is passed here and a plain path in the round trip below, so saveJob is held to
    // accepting both forms.
    ASSERT_TRUE(controller->saveJob(QUrl::fromLocalFile(documentPath()).toString()));
    const QByteArray bytes = readBytes(documentPath());
    // QJsonObject keeps its keys sorted, so machineQty is written first and parts second. The
    // four-space steps come from Qt's indented JSON form.
    EXPECT_TRUE(bytes.startsWith("{\n    \"machineQty\": 2,\n    \"parts\": [\n        {\n"))
        << bytes.left(60).constData();

    const QJsonObject document = QJsonDocument::fromJson(bytes).object();
    // The list is compared whole and in sorted order, so adding a top-level key to the document
    // means adding it here too.
    EXPECT_EQ(document.keys(), QStringList({"machineQty", "parts", "sheets", "spacing"}));
    EXPECT_EQ(document.value("spacing").toDouble(), 2.5);
    const QJsonArray parts = document.value("parts").toArray();
    // Unchecked parts are counted as well: part 1 is written with checked set to false instead of
    // being left out.
    ASSERT_EQ(parts.size(), controller->partEntries().size());
    const QJsonObject part = parts.at(0).toObject();
    // Validity and bounds are not among the stored keys. The reader has to work them out again
    // from the outlines, which the round trip checks.
    EXPECT_EQ(part.keys(), QStringList({"checked", "material", "name", "partId", "polygons", "qty",
                                        "thickness"}));
    EXPECT_EQ(part.value("qty").toInt(), 12);
    EXPECT_FALSE(parts.at(1).toObject().value("checked").toBool());
    const QPolygonF &contour = controller->partEntries().first().polygons.first();
    // Takes the second point of the first outline. Points are objects with x and y here, while
    // several documents in the reading tests give an outline as a flat list of numbers.
    const QJsonObject point = part.value("polygons").toArray().first().toArray().at(1).toObject();
    EXPECT_EQ(point.keys(), QStringList({"x", "y"}));
    EXPECT_EQ(point.value("x").toDouble(), contour.at(1).x());
    EXPECT_EQ(point.value("y").toDouble(), contour.at(1).y());

    const QJsonArray sheets = document.value("sheets").toArray();
    // The job holds three sheets and the placeholder is left out, so two remain and the offcut
    // keeps index 1.
    ASSERT_EQ(sheets.size(), 2);
    // Comparing the whole object makes an extra or a missing key fail as well as a wrong value.
    // The thickness is 0 because prepareJob does not set one.
    EXPECT_EQ(sheets.at(1).toObject(),
              (QJsonObject{{"name", "Offcut"}, {"width", 1200}, {"height", 800},
                           {"thickness", 0}, {"material", "S355"}, {"quantity", 3},
                           {"autoQuantity", false}, {"enabled", false}, {"isDefault", false}}));
}

TEST_F(JobDocumentTest, aRoundTripKeepsPartsSheetsAndSettings)
{
    start();
    prepareJob();
    ASSERT_TRUE(controller->saveJob(documentPath()));
    // These lists are copies, so clearing the parts and changing the settings below does not touch
    // the expected values.
    const QList<NestingPartEntry> parts = controller->partEntries();
    QList<StockSheet> sheets = controller->stockSheets();
    // The last sheet is the placeholder, which the document does not hold, so it must not be
    // expected back.
    sheets.removeLast();

    // Moves the job away from what was saved: no parts, spacing 9 instead of 2.5 and the default
    // sheet disabled. The checks on these can then pass only if the load puts the saved values
    // back.
    controller->clearParts();
    controller->setSpacing(9);
    controller->setSheetEnabled(0, false);
    ASSERT_TRUE(controller->loadJob(QUrl::fromLocalFile(documentPath()).toString()));

    ASSERT_EQ(controller->partEntries().size(), parts.size());
    for (qsizetype i = 0; i < parts.size(); ++i) {
        SCOPED_TRACE(i);
        const NestingPartEntry &a = parts.at(i);
        const NestingPartEntry &b = controller->partEntries().at(i);
        EXPECT_EQ(b.partId, a.partId);
        EXPECT_EQ(b.name, a.name);
        EXPECT_EQ(b.qty, a.qty);
        EXPECT_EQ(b.checked, a.checked);
        EXPECT_EQ(b.material, a.material);
        EXPECT_EQ(b.thickness, a.thickness);
        EXPECT_EQ(b.polygons, a.polygons);
        EXPECT_TRUE(b.valid);
        // The bounds are not stored, so they must be derived again, here from the first outline of
        // the saved part.
        EXPECT_EQ(b.bounds, a.polygons.first().boundingRect());
    }
    ASSERT_EQ(controller->stockSheets().size(), sheets.size());
    for (qsizetype i = 0; i < sheets.size(); ++i) {
        SCOPED_TRACE(i);
        const StockSheet &a = sheets.at(i);
        const StockSheet &b = controller->stockSheets().at(i);
        EXPECT_EQ(b.name, a.name);
        // Grouping the three numbers in a list prints them together when one differs.
        EXPECT_EQ(QList<double>({b.width, b.height, b.thickness}),
                  QList<double>({a.width, a.height, a.thickness}));
        EXPECT_EQ(b.material, a.material);
        EXPECT_EQ(b.quantity, a.quantity);
        EXPECT_EQ(QList<bool>({b.autoQuantity, b.enabled, b.isDefault}),
                  QList<bool>({a.autoQuantity, a.enabled, a.isDefault}));
    }
    EXPECT_EQ(controller->spacing(), 2.5);
    EXPECT_EQ(controller->machineQuantity(), 2);
    // Restoring the machine quantity never rescales the stored quantities.
    EXPECT_EQ(controller->partEntries().first().qty, 12);
}

TEST_F(JobDocumentTest, readingRulesAndDefaults)
{
    using Check = std::function<void(NestingController &)>;
    // One document and what loading it must do. The check runs after failed loads too, so those
    // cases pass the empty one.
    struct Case {
        const char *name;
        QByteArray file; // empty: no file
        QString error;   // empty: the load succeeds
        Check check;
    };
    // Asks Qt's own parser for the error text, so the expected message follows the wording of the
    // Qt version in use.
    const auto parseError = [](const QByteArray &text) {
        QJsonParseError error;
        QJsonDocument::fromJson(text, &error);
        return QStringLiteral("JSON parse error: %1").arg(error.errorString());
    };
    const Check nothing = [](NestingController &) {};
    // The outline is a flat list of x and y pairs: 0,0 then 4,0 then 4,3, which gives bounds of 4
    // x 3. The text is used in the table and again after the loop.
    const QByteArray noPartId = R"({"parts":[{"name":"Loose","polygons":[[0,0,4,0,4,3]]}]})";
    // Built with the controller's own writer, with spacing 6 and machine quantity 4. Both differ
    // from the defaults 5 and 1, so the case shows that they are read from the file.
    const QJsonObject dataFolderFile = NestingController::jobToJson(
        {NestingController::partFromJson(storedPart("Stored", outlines({flatRectangle(2, 3, 20, 10)})))},
        {}, 6, 4, QMarginsF());
    const Case cases[] = {
        // Regression: a list opened as an empty job in place of the one being edited.
        {"an array is no job", "[1,2]",
         QStringLiteral("The file %1 is not a job document — its top level is not an object.")
             .arg(documentPath()),
         nothing},
        // Regression: objects that are no job opened as an empty or a one-part job, silently.
        {"an object without parts", "{}",
         QStringLiteral("The file %1 is not a job document — it has no list of parts.")
             .arg(documentPath()),
         nothing},
        {"parts that are no list", R"({"parts":"none"})",
         QStringLiteral("The file %1 is not a job document — its \"parts\" is no list of parts.")
             .arg(documentPath()),
         nothing},
        {"a part that is no object", R"({"parts":[{"name":"A","polygons":[[0,0,4,0,4,3]]},7]})",
         QStringLiteral("The file %1 is not a job document — part 2 is no part.").arg(documentPath()),
         nothing},
        {"a part without outlines", R"({"parts":[{"name":"Bracket","qty":2}]})",
         QStringLiteral("The file %1 is not a job document — part 1 (\"Bracket\") has no list of "
                        "outlines.")
             .arg(documentPath()),
         nothing},
        {"parts none of which has an outline",
         R"({"parts":[{"name":"A","polygons":[]},{"name":"B","polygons":[[0,0,1,1]]}]})",
         QStringLiteral("The file %1 is not a job document — none of its 2 parts has an outline.")
             .arg(documentPath()),
         nothing},
        {"an empty list of parts is an empty job", R"({"parts":[]})", "",
         [](NestingController &c) {
             EXPECT_TRUE(c.partEntries().isEmpty());
             EXPECT_EQ(c.spacing(), 5.0);
             EXPECT_EQ(c.machineQuantity(), 1);
             // With no sheets in the document, the job gets one enabled default sheet of 500 x
             // 700.
             ASSERT_EQ(c.stockSheets().size(), 1);
             const StockSheet &sheet = c.stockSheets().first();
             EXPECT_EQ(sheet.name, "Sheet 1");
             EXPECT_EQ(QList<double>({sheet.width, sheet.height}), QList<double>({500, 700}));
             EXPECT_TRUE(sheet.enabled);
             EXPECT_TRUE(sheet.isDefault);
         }},
        {"not JSON", "{", parseError("{"), nothing},
        {"missing file", "", "", nothing},
        {"part without partId", noPartId, "",
         [](NestingController &c) {
             const NestingPartEntry &part = c.partEntries().first();
             // A missing id is replaced by 32 lowercase hexadecimal digits, without dashes or
             // braces.
             EXPECT_TRUE(QRegularExpression("^[0-9a-f]{32}$").match(part.partId).hasMatch())
                 << part.partId.toStdString();
             EXPECT_EQ(part.bounds, QRectF(0, 0, 4, 3));
             EXPECT_TRUE(part.valid);
             EXPECT_TRUE(part.checked);
             EXPECT_EQ(part.qty, 1);
         }},
        {"sheet without enabled and size", R"({"parts":[],"sheets":[{"name":"Bare"}]})", "",
         [](NestingController &c) {
             ASSERT_EQ(c.stockSheets().size(), 1);
             const StockSheet &sheet = c.stockSheets().first();
             EXPECT_TRUE(sheet.enabled);
             // A listed sheet without a size gets 1000 x 600, not the 500 x 700 of the default
             // sheet. No default sheet is added beside it, since the document does list a sheet.
             EXPECT_EQ(QList<double>({sheet.width, sheet.height}), QList<double>({1000, 600}));
             EXPECT_FALSE(sheet.isDefault);
         }},
        {"unsafe values", R"({"spacing":-2,"machineQty":0,"parts":[{"qty":123456,"polygons":[]},)"
                          R"({"qty":-4,"polygons":[[0,0,1,0,1,1]]}]})",
         "",
         [](NestingController &c) {
             // Out-of-range numbers are brought into range instead of failing the load: spacing -2
             // becomes 0, machine quantity 0 becomes 1, part quantity 123456 becomes
             // kMaxPartQuantity and -4 becomes 1.
             EXPECT_EQ(c.spacing(), 0.0);
             EXPECT_EQ(c.machineQuantity(), 1);
             EXPECT_EQ(c.partEntries().at(0).qty, kMaxPartQuantity);
             // A part with an empty list of outlines is kept but marked invalid, because the other
             // part has an outline. A document is refused when none of its parts has one.
             EXPECT_FALSE(c.partEntries().at(0).valid);
             EXPECT_TRUE(c.partEntries().at(0).bounds.isNull());
             EXPECT_EQ(c.partEntries().at(1).qty, 1);
         }},
        {"a parts file of the data folder", QJsonDocument(dataFolderFile).toJson(), "",
         [](NestingController &c) {
             ASSERT_EQ(c.partEntries().size(), 1);
             const NestingPartEntry &part = c.partEntries().first();
             EXPECT_EQ(part.name, "Stored");
             EXPECT_EQ(part.bounds, QRectF(2, 3, 20, 10));
             EXPECT_EQ(part.qty, 2);
             EXPECT_FALSE(part.warning);
             EXPECT_EQ(c.spacing(), 6.0);
             EXPECT_EQ(c.machineQuantity(), 4);
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Drops the controller of the previous case before its file is replaced, so no job or
        // setting carries over.
        controller.reset();
        QFile::remove(documentPath());
        if (!c.file.isEmpty())
            writeBytes(documentPath(), c.file);
        start();
        // Stands for the job being edited. A refused load must leave this one part in place, and a
        // successful load must replace it.
        controller->addBlankPart();
        const QList<StockSheet> sheetsBefore = controller->stockSheets();
        // The spies are attached after the blank part is added, so they count what the load emits
        // and not the setup.
        QSignalSpy errors(controller.get(), &NestingController::errorReported);
        QSignalSpy parts(controller.get(), &NestingController::partsChanged);

        const bool missing = c.file.isEmpty();
        // An empty file text means that no file was written, so the expected message is made here
        // instead of in the table.
        const QString error = missing ? "Could not read: " + documentPath() : c.error;
        EXPECT_EQ(controller->loadJob(documentPath()), error.isEmpty());
        if (error.isEmpty()) {
            EXPECT_EQ(errors.count(), 0);
            // A successful load announces the new parts once, not once per part.
            EXPECT_EQ(parts.count(), 1);
        } else {
            ASSERT_EQ(errors.count(), 1);
            EXPECT_EQ(errors.first().first().toString(), error);
            EXPECT_EQ(parts.count(), 0);
            ASSERT_EQ(controller->partEntries().size(), 1);
            EXPECT_EQ(controller->stockSheets().size(), sheetsBefore.size());
        }
        c.check(*controller);
    }

    // Each load of a part without an id gives it a new one.
    controller.reset();
    writeBytes(documentPath(), noPartId);
    start();
    ASSERT_TRUE(controller->loadJob(documentPath()));
    // Held as a copy, since the second load replaces the part it came from.
    const QString first = controller->partEntries().first().partId;
    ASSERT_TRUE(controller->loadJob(documentPath()));
    EXPECT_NE(controller->partEntries().first().partId, first);
}

TEST_F(JobDocumentTest, loadingLeavesTheCurrentJobAndItsFilesAlone)
{
    // The layout is on disk before the controller starts, so opening the job finds it and shows
    // its summary.
    writeBytes(resultFile(kIdA),
               R"({"summary":"Stored layout","sheets":[{"width":100,"height":50}]})");
    startWithJobs({{kIdA, "A"}}, {});
    ASSERT_TRUE(controller->loadSavedJobById(kIdA));
    ASSERT_EQ(controller->resultSummary(), "Stored layout");
    // An unanswered question about the job being left.
    QSignalSpy question(controller.get(), &NestingController::forkDecisionRequested);
    // Editing a job that has a stored layout and then saving raises the question. It is left
    // unanswered, so the load below has to settle it.
    controller->addBlankPart();
    controller->saveNow();
    ASSERT_EQ(question.count(), 1);
    writeBytes(documentPath(), R"({"parts":[{"name":"Doc","polygons":[[0,0,9,0,9,9]]}]})");

    QSignalSpy current(controller.get(), &NestingController::currentJobChanged);
    ASSERT_TRUE(controller->loadJob(documentPath()));
    EXPECT_EQ(current.count(), 1);
    // A loaded document belongs to no saved job until it is saved, so the current id is empty.
    EXPECT_TRUE(controller->currentJobId().isEmpty());
    EXPECT_EQ(controller->resultSummary(), "Stored layout");
    // The job left keeps what it was asked about, saved in place.
    ASSERT_TRUE(waitForState("saved"));
    // Read after the wait for "saved", so these are the settled bytes of the job that was left.
    // They are compared again once the loaded document has been saved.
    const QByteArray jobFile = readBytes(partsFile(kIdA));
    // Two parts: the one the job started with and the blank part added before leaving it.
    EXPECT_EQ(storedJob(kIdA).value("parts").toArray().size(), 2);

    // Changes the part that came from the document. Saving must put it in a new job and leave the
    // file of the old one byte for byte the same.
    controller->setPartQuantity(0, 4);
    ASSERT_TRUE(saveAndSettle());
    EXPECT_EQ(readBytes(partsFile(kIdA)), jobFile);
    // The loose parts got a job of their own.
    ASSERT_EQ(controller->savedJobs().size(), 2);
    EXPECT_NE(controller->currentJobId(), kIdA);
    EXPECT_FALSE(controller->currentJobId().isEmpty());
}

// Regression: Save job onto /dev/full (as root) reported success and put a 1.4 MB file in place
// of the device; a named pipe was replaced the same way.
TEST_F(JobDocumentTest, saveReplacesOnlyARegularFile)
{
    // The target of the links below, kept apart from the path that is saved to.
    const QString elsewhere = m_home.filePath("elsewhere.json");
    struct Case {
        const char *name;
        // Puts the thing at the path and returns whether that worked, so a failed setup is not
        // mistaken for a refused save.
        std::function<bool(const QString &path)> make;
        // Empty: the document is written.
        QString reason;
        // Where the document ends up when it is written.
        QString written;
    };
    const auto pipe = [](const QString &path) {
        return ::mkfifo(QFile::encodeName(path).constData(), 0600) == 0;
    };
    const Case cases[] = {
        {"a named pipe", pipe, "it is a named pipe, not a file", {}},
        {"a link to a named pipe",
         [&](const QString &path) { return pipe(elsewhere) && QFile::link(elsewhere, path); },
         "it is a named pipe, not a file", {}},
        {"a folder", [](const QString &path) { return QDir().mkpath(path); },
         "it is a folder, not a file", {}},
        {"no file", [](const QString &) { return true; }, {}, documentPath()},
        {"a document",
         [](const QString &path) {
             writeBytes(path, "old bytes");
             return true;
         },
         {}, documentPath()},
        {"a link to a document",
         [&](const QString &path) {
             // Saving through a link must update the file it points to and leave the link a link,
             // so the document is expected at the target.
             writeBytes(elsewhere, "old bytes");
             return QFile::link(elsewhere, path);
         },
         {}, elsewhere},
    };
    start();
    controller->seedDemoParts();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Clears what the previous case left: the first call handles a folder, the second a file,
        // pipe or link. Removing a link leaves its target, so that is removed separately.
        QDir(documentPath()).removeRecursively();
        QFile::remove(documentPath());
        QFile::remove(elsewhere);
        ASSERT_TRUE(c.make(documentPath()));
        const QFileInfo before(documentPath());
        QSignalSpy errors(controller.get(), &NestingController::errorReported);
        const bool saved = controller->saveJob(documentPath());
        EXPECT_EQ(saved, c.reason.isEmpty());
        if (!c.reason.isEmpty()) {
            ASSERT_EQ(errors.count(), 1);
            EXPECT_EQ(errors.first().first().toString(),
                      QStringLiteral("Could not write: %1 — %2.").arg(documentPath(), c.reason));
            // Left as it was.
            const QFileInfo after(documentPath());
            EXPECT_EQ(after.isSymLink(), before.isSymLink());
            // isFile follows links, so this holds for the pipe, the link to it and the folder
            // alike.
            EXPECT_FALSE(after.isFile());
            EXPECT_TRUE(QDir(m_home.path()).entryList({"*.orbelant-partial-*"}, QDir::Files).isEmpty());
            continue;
        }
        EXPECT_EQ(errors.count(), 0);
        EXPECT_EQ(QFileInfo(documentPath()).isSymLink(), before.isSymLink());
        // Reads the place where the bytes should be, which for the link is its target, and finds
        // the seven demo parts there.
        EXPECT_EQ(QJsonDocument::fromJson(readBytes(c.written)).object().value("parts").toArray().size(),
                  7);
    }
}

TEST_F(JobDocumentTest, aFailedWriteReportsAndKeepsTheOldFile)
{
    struct Case {
        const char *name;
        QString path;
        rlim_t sizeLimit; // 0: none
    };
    // The first case has no folder to write into. The second allows 64 bytes, far less than the
    // demo parts need, so the write fails partway.
    const Case cases[] = {
        {"missing folder", m_home.filePath("missing/job.json"), 0},
        {"file size limit", documentPath(), 64},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        controller.reset();
        // Written before the limit is set, so there is an old document to lose.
        writeBytes(documentPath(), "old bytes");
        start();
        controller->seedDemoParts();
        QSignalSpy errors(controller.get(), &NestingController::errorReported);
        bool saved = true;
        {
            // The limit ends with this block, before the checks run and the next case writes its
            // file.
            std::unique_ptr<FileSizeLimit> limit;
            if (c.sizeLimit > 0)
                limit = std::make_unique<FileSizeLimit>(c.sizeLimit);
            saved = controller->saveJob(c.path);
        }
        EXPECT_FALSE(saved);
        ASSERT_EQ(errors.count(), 1);
        EXPECT_EQ(errors.first().first().toString(), "Could not write: " + c.path);
        EXPECT_EQ(readBytes(documentPath()), "old bytes");
        // A failed save must not create the missing folder either.
        EXPECT_FALSE(QFileInfo::exists(m_home.filePath("missing")));
    }
}

// Regression: a document of 1.7 GB was read whole and grew past 8 GB while it was parsed.
TEST_F(JobDocumentTest, aDocumentFarLargerThanAnyJobIsRefusedUnread)
{
    // A lost bound then fails this test instead of taking the machine's memory. Not under a
    // sanitizer, whose shadow memory needs far more address space (it bounds memory itself).
    const AddressSpaceLimit limit(std::size_t(6) << 30);

    // Sparse: it takes no room on the disk.
    QFile big(documentPath());
    ASSERT_TRUE(big.open(QIODevice::WriteOnly));
    // The ten bytes are the start of a plausible job document, so the file is not refused for
    // opening with the wrong kind of value.
    ASSERT_TRUE(big.write("{\"parts\":[") == 10);
    // Counts in units of 1024 x 1024 bytes, so the size is exactly the 1700 MB named in the
    // message, well over the limit of 512.
    ASSERT_TRUE(big.resize(qint64(1700) * 1024 * 1024));
    big.close();
    start();
    controller->addBlankPart();
    QSignalSpy errors(controller.get(), &NestingController::errorReported);
    EXPECT_FALSE(controller->loadJob(documentPath()));
    ASSERT_EQ(errors.count(), 1);
    EXPECT_EQ(errors.first().first().toString(),
              QStringLiteral("The job document %1 is 1700 MB — documents larger than 512 MB are "
                             "not opened.")
                  .arg(documentPath()));
    // The refusal leaves the job being edited as it was, with its one blank part.
    EXPECT_EQ(controller->partEntries().size(), 1);
    QFile::remove(documentPath());
}
