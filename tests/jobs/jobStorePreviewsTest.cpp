// Job card previews with their thinning and cache, and the read-only geometry of a job with
// loading it into the Parts Library.
#include "jobStoreOpenFixture.h"

#include "partImportController.h"

namespace {

// 60 part types: the first with a 1000-point contour and holes of 24 and 25 points, the second
// with 45 holes, the rest plain squares.
QJsonObject previewJob()
{
    QJsonArray parts;
    // The three lengths pick three thinning cases: 1000 points lie far over what a preview keeps
    // of a contour, a hole of 24 points is kept whole, and a hole of 25 is thinned.
    parts.append(storedPart("Ring", outlines({pointRing(1000, 0, 0, 100), pointRing(24, 0, 0, 20),
                                              pointRing(25, 50, 0, 10)}),
                            {{"bboxW", 200.0}, {"bboxH", 200.0}}));
    QJsonArray sieve = outlines({flatRectangle(0, 0, 500, 500)});
    // With the plate's own contour this makes 46 outlines, more than the 41 a preview part
    // carries. The last hole ends at x = 10 + 10 * 44 + 5 = 455, inside the plate of 500.
    for (int i = 0; i < 45; ++i)
        sieve.append(flatRectangle(10 + 10 * i, 10, 5, 5));
    parts.append(storedPart("Sieve", sieve));
    // Counting from 2 makes each name match its index in the array, so "Square 59" is
    // parts.at(59).
    for (int i = 2; i < 60; ++i)
        parts.append(storedPart(QStringLiteral("Square %1").arg(i),
                                outlines({flatRectangle(0, 0, 10 + i, 10)})));
    return QJsonObject{{"parts", parts},
                       {"sheets", QJsonArray{storedSheet("Stock", 1000, 500, true)}},
                       {"spacing", 5},
                       {"machineQty", 1}};
}

// Counts list entries, which equals the points only while an outline is a list of x/y maps; a flat
// list of numbers would give twice as many. A value that is no list counts 0.
qsizetype pointCount(const QVariant &outline)
{
    return outline.toList().size();
}

} // namespace

// Checks three separate limits on one preview: the points of an outline, the outlines of a part,
// and the number of parts that carry outlines at all.
TEST_F(OpenJobTest, previewsThinOutlinesAndLimitWhatTheyCarry)
{
    startWithJobs({{kIdA, "Big job"}}, {{kIdA, previewJob()}});
    const QVariantMap preview = controller->jobPreview(kIdA);
    // A QVariantMap gives its keys sorted, so the expected list is alphabetical, and an extra key
    // fails the test just as a missing one does.
    EXPECT_EQ(preview.keys(), QStringList({"name", "parts", "sheets"}));
    EXPECT_EQ(preview.value("name").toString(), "Big job");
    const QVariantList parts = preview.value("parts").toList();
    ASSERT_EQ(parts.size(), 60);

    const QVariantMap ring = parts.at(0).toMap();
    EXPECT_EQ(ring.keys(),
              QStringList({"bboxH", "bboxW", "material", "name", "polygons", "qty", "thickness"}));
    EXPECT_EQ(ring.value("name").toString(), "Ring");
    // previewJob sets no quantity, material or thickness for the ring; the expected values are
    // those storedPart fills in.
    EXPECT_EQ(ring.value("qty").toInt(), 2);
    EXPECT_EQ(ring.value("bboxW").toDouble(), 200.0);
    EXPECT_EQ(ring.value("material").toString(), "S235");
    EXPECT_EQ(ring.value("thickness").toDouble(), 3.0);
    const QVariantList outlines = ring.value("polygons").toList();
    ASSERT_EQ(outlines.size(), 3);
    // Taking the points 0, 16, 32 and so on up to 992 out of 1000 leaves 63.
    EXPECT_EQ(pointCount(outlines.at(0)), 63);
    EXPECT_EQ(pointCount(outlines.at(1)), 24);
    // Every second point of 25, from 0 to 24, leaves 13, while the hole with one point fewer keeps
    // all 24.
    EXPECT_EQ(pointCount(outlines.at(2)), 13);
    // Every 16th point of the contour from the first: the second kept point is point 16.
    const QJsonObject sixteenth = pointRing(1000, 0, 0, 100).at(16).toObject();
    const QVariantMap second = outlines.at(0).toList().at(1).toMap();
    EXPECT_DOUBLE_EQ(second.value("x").toDouble(), sixteenth.value("x").toDouble());
    EXPECT_DOUBLE_EQ(second.value("y").toDouble(), sixteenth.value("y").toDouble());

    // The 46 stored outlines are cut to 41, room for a contour and 40 holes.
    EXPECT_EQ(parts.at(1).toMap().value("polygons").toList().size(), 41);
    // Flat outlines come out as points too.
    EXPECT_EQ(parts.at(2).toMap().value("polygons").toList().first().toList().first(),
              QVariant(QVariantMap{{"x", 0.0}, {"y", 0.0}}));
    // Parts 0 to 47 carry outlines and 48 to 59 carry none. The later parts stay in the list with
    // their names, so only their drawing is lost.
    for (int i = 0; i < 60; ++i)
        EXPECT_EQ(parts.at(i).toMap().value("polygons").toList().isEmpty(), i >= 48) << i;
    EXPECT_EQ(parts.at(59).toMap().value("name").toString(), "Square 59");
    EXPECT_EQ(preview.value("sheets").toList(),
              QVariantList({storedSheet("Stock", 1000, 500, true).toVariantMap()}));
}

TEST_F(OpenJobTest, previewDefaultsForMissingOrMistypedKeys)
{
    // The quantity is a string, the name a number, and the sizes, outlines and sheets are absent,
    // so one part covers both mistyped and missing keys.
    startWithJobs({{kIdA, "A"}},
                  {{kIdA, QJsonObject{{"parts", QJsonArray{QJsonObject{{"qty", "many"},
                                                                        {"name", 7}}}}}}});
    const QVariantMap part = controller->jobPreview(kIdA).value("parts").toList().first().toMap();
    EXPECT_EQ(part.value("name").toString(), "");
    // The quantity falls back to 1, not to the 0 that converting "many" to a number would give.
    EXPECT_EQ(part.value("qty").toInt(), 1);
    EXPECT_EQ(part.value("bboxW").toDouble(), 0.0);
    EXPECT_EQ(part.value("thickness").toDouble(), 0.0);
    EXPECT_TRUE(part.value("polygons").toList().isEmpty());
    EXPECT_TRUE(controller->jobPreview(kIdA).value("sheets").toList().isEmpty());
}

TEST_F(OpenJobTest, thePreviewCacheFollowsTheFileAndNeverTheName)
{
    // "Alpha" and "Omega" have five letters each, so both files have the same size and only the
    // modification time can tell the cache that they differ.
    const auto file = [](const QString &partName) {
        return QJsonDocument(QJsonObject{
                                 {"parts", QJsonArray{storedPart(partName, outlines({flatRectangle(0, 0, 1, 1)}))}}})
            .toJson();
    };
    writeBytes(partsFile(kIdA), file("Alpha"));
    writeCatalogue({savedEntry(kIdA, "A", "draft")});
    startWithStandInWorker();
    const auto partName = [this] {
        return controller->jobPreview(kIdA).value("parts").toList().first().toMap().value("name");
    };
    // This first call also fills the cache that the next steps rely on.
    ASSERT_EQ(partName(), "Alpha");
    const QDateTime stamp = QFileInfo(partsFile(kIdA)).lastModified();

    // Same size and the old modification time: the cached preview stands.
    writeBytes(partsFile(kIdA), file("Omega"));
    {
        // setFileTime needs an open file, and ReadWrite opens it without emptying it. The block
        // closes the file again before the preview is asked for.
        QFile touched(partsFile(kIdA));
        ASSERT_TRUE(touched.open(QIODevice::ReadWrite));
        ASSERT_TRUE(touched.setFileTime(stamp, QFileDevice::FileModificationTime));
    }
    // The file holds "Omega" by now, so the old name can only come from the cache.
    EXPECT_EQ(partName(), "Alpha");

    // A touch makes the next call read the file again.
    {
        QFile touched(partsFile(kIdA));
        ASSERT_TRUE(touched.open(QIODevice::ReadWrite));
        // Five seconds is well above the resolution of file times, so the change cannot be rounded
        // away.
        ASSERT_TRUE(touched.setFileTime(stamp.addSecs(5), QFileDevice::FileModificationTime));
    }
    EXPECT_EQ(partName(), "Omega");

    // The job's name must follow the rename at once; a name cached along with the parts would
    // still read "A".
    controller->renameSavedJobById(kIdA, "Renamed");
    EXPECT_EQ(controller->jobPreview(kIdA).value("name").toString(), "Renamed");
}

// Regression: the job list asked the preview of a job with a parts file of hundreds of MB on the
// interface's thread and the window stood still for seconds after the first click. A large parts
// file is read aside: the first answer is empty, and the preview follows with a signal.
TEST_F(OpenJobTest, aLargePartsFileGivesItsPreviewLaterWithoutReadingItOnTheCallersThread)
{
    const QJsonObject large{{"parts", QJsonArray{storedPart("Plate", outlines({pointRing(40000, 0, 0, 500)}))}},
                            {"sheets", QJsonArray{storedSheet("Stock", 1000, 500, true)}},
                            {"spacing", 5},
                            {"machineQty", 1}};
    startWithJobs({{kIdA, "Large"}}, {{kIdA, large}});
    // Guards the premise of the test: the file must be over 1 << 20 = 1048576 bytes to stand for a
    // large one.
    ASSERT_GT(QFileInfo(partsFile(kIdA)).size(), 1 << 20);
    // The spy is attached before the first call, so the signal of that reading cannot be missed.
    QSignalSpy ready(controller.get(), &NestingController::jobPreviewReady);

    EXPECT_TRUE(controller->jobPreview(kIdA).value("parts").toList().isEmpty());
    // Asked again while it is read: still one reading, and one signal.
    EXPECT_TRUE(controller->jobPreview(kIdA).value("parts").toList().isEmpty());
    ASSERT_TRUE(ready.wait(10000));
    EXPECT_EQ(ready.count(), 1);
    EXPECT_EQ(ready.first().at(0).toString(), kIdA);

    const QVariantMap preview = controller->jobPreview(kIdA);
    EXPECT_EQ(preview.value("name").toString(), "Large");
    const QVariantList parts = preview.value("parts").toList();
    ASSERT_EQ(parts.size(), 1);
    EXPECT_EQ(parts.first().toMap().value("name").toString(), "Plate");
    // Every 625th of 40000 points leaves exactly 64.
    EXPECT_EQ(pointCount(parts.first().toMap().value("polygons").toList().first()), 64);
    // Delivers events still queued, so a second signal on its way would be counted by the next
    // check.
    QCoreApplication::processEvents();
    EXPECT_EQ(ready.count(), 1);
}

TEST_F(OpenJobTest, readOnlyServicesGiveNothingOnAnyFailure)
{
    struct Case {
        const char *name;
        QString id;
        QByteArray file; // written for kIdB when not empty
        bool importer;
        bool geometry; // jobGeometry and jobPreview still give a map
    };
    // Each row breaks one link: the catalogue entry, the file, its JSON, its "parts" key or the
    // importer. Only the last two still have a readable object, so they alone give geometry and a
    // preview.
    const Case cases[] = {
        {"unknown id", kIdE, "", true, false},
        {"no parts file", kIdB, "", true, false},
        {"not JSON", kIdB, "{\"parts\":", true, false},
        {"not an object", kIdB, "[1,2]", true, false},
        {"no parts key", kIdB, R"({"sheets":[]})", true, true},
        {"no importer", kIdA, "", false, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        controller.reset();
        writeCatalogue({savedEntry(kIdA, "A", "draft"), savedEntry(kIdB, "B", "draft")});
        writePartsFile(kIdA);
        writePartsFile(kIdB);
        startWithStandInWorker();
        // The file is there while the controller starts and goes only afterwards, so the failure
        // meets the calls below and not the start.
        QFile::remove(partsFile(kIdB));
        if (!c.file.isEmpty())
            writeBytes(partsFile(kIdB), c.file);
        PartImportController library;
        if (c.importer)
            controller->setPartImportController(&library);
        QSignalSpy errors(controller.get(), &NestingController::errorReported);
        QSignalSpy libraryChanged(&library, &PartImportController::partsChanged);

        EXPECT_EQ(controller->loadJobPartsIntoLibrary(c.id), 0);
        EXPECT_EQ(libraryChanged.count(), 0);
        EXPECT_EQ(controller->jobGeometry(c.id).isEmpty(), !c.geometry);
        EXPECT_EQ(controller->jobPreview(c.id).isEmpty(), !c.geometry);
        EXPECT_EQ(errors.count(), 0);
        // The library dies at the end of this round while the controller lives on until the next
        // reset, so it must be detached here.
        controller->setPartImportController(nullptr);
    }
}

TEST_F(OpenJobTest, geometryIsTheFileAsStoredAndLoadsIntoTheLibraryOnly)
{
    const QJsonObject stored{{"parts", QJsonArray{storedPart("Tab", outlines({flatRectangle(0, 0, 30, 20)})),
                                                  storedPart("Lug", outlines({flatRectangle(0, 0, 5, 5)}))}},
                             {"sheets", QJsonArray{}},
                             {"machineQty", 3},
                             {"extra", "kept"}};
    startWithJobs({{kIdA, "Current"}, {kIdB, "Other"}}, {{kIdB, stored}});
    // The geometry is the whole file, the unknown "extra" key too, plus the name, which comes from
    // the catalogue.
    QVariantMap expected = stored.toVariantMap();
    expected.insert("name", "Other");
    EXPECT_EQ(controller->jobGeometry(kIdB), expected);

    PartImportController library;
    controller->setPartImportController(&library);
    // Job A has to be open first, or there would be no open parts that loading job B into the
    // library could disturb.
    ASSERT_TRUE(controller->loadSavedJobById(kIdA));
    EXPECT_EQ(controller->loadJobPartsIntoLibrary(kIdB), 2);
    EXPECT_EQ(library.count(), 2);
    EXPECT_EQ(library.machineQuantity(), 3);
    // The open job keeps its own parts, and nothing is saved into it.
    ASSERT_EQ(controller->partEntries().size(), 1);
    EXPECT_EQ(controller->partEntries().first().name, "P");
    EXPECT_EQ(controller->saveState(), "saved");
    // Saving now would write any part that had slipped into the open job, and the file read back
    // below would show it.
    controller->saveNow();
    ASSERT_TRUE(waitForState("saved"));
    EXPECT_EQ(storedJob(kIdA).value("parts").toArray().size(), 1);
}
