// Stored layouts that are no nest of their job: damaged ones that still parse and ones that do
// not read at all are never shown or exported as the job's nest, their files are kept, the
// user is told once, and the job reads "draft". Also a layout whose write failed, and a job
// whose parts file is damaged or away while its layout is intact.
#include "jobStoreOpenFixture.h"

#include "jobStoreRecord.h"

#include <QFileInfo>

#include <functional>

namespace {

// Four 10 mm squares of one part at 2 mm spacing on a 200 × 100 mm sheet.
QJsonObject plateJob()
{
    return {{"parts", QJsonArray{storedPart("Square", outlines({flatRectangle(0, 0, 10, 10)}),
                                            {{"qty", 4}})}},
            {"sheets", QJsonArray{storedSheet("S1", 200, 100, true)}},
            {"spacing", 2.0},
            {"machineQty", 1}};
}

// `layout` as builds before the stock was recorded with it stored it: version 1, each copy with
// its own points, no record of the stock, spacing and margins it was nested with nor of the
// copies it leaves out; its first sheet then changed through `change`.
QJsonObject earlierForm(QJsonObject layout, const std::function<void(QJsonObject &sheet)> &change)
{
    for (const char *key : {"nestedSheets", "nestedSpacing", "nestedMargins", "unplacedCopies"})
        layout.remove(key);
    layout.insert("version", 1);
    QJsonArray sheets = layout.value("sheets").toArray();
    for (qsizetype s = 0; s < sheets.size(); ++s) {
        QJsonObject sheet = sheets.at(s).toObject();
        QJsonArray groups = sheet.value("groups").toArray();
        QList<QJsonArray> own;
        for (qsizetype g = 0; g < groups.size(); ++g) {
            QJsonObject group = groups.at(g).toObject();
            if (group.contains("like")) {
                const QJsonArray pattern = own.at(group.value("like").toInt());
                const QJsonArray move = group.value("move").toArray();
                QJsonArray contour;
                for (qsizetype i = 0; i + 1 < pattern.size(); i += 2) {
                    contour.append(pattern.at(i).toDouble() + move.at(0).toDouble());
                    contour.append(pattern.at(i + 1).toDouble() + move.at(1).toDouble());
                }
                group.remove("like");
                group.remove("move");
                group.insert("contour", contour);
            } else {
                own.append(group.value("contour").toArray());
            }
            groups[g] = group;
        }
        sheet.insert("groups", groups);
        if (s == 0)
            change(sheet);
        sheets[s] = sheet;
    }
    layout.insert("sheets", sheets);
    return layout;
}

} // namespace

class DamagedLayoutTest : public OpenJobTest
{
protected:
    // Job A, "Plate", nested by a stand-in run whose copies lie 10 mm apart in a row; its
    // catalogue, parts file and layout as the run left them.
    void nestPlate()
    {
        writeJson(partsFile(kIdA), QJsonDocument(plateJob()));
        writeCatalogue({savedEntry(kIdA, "Plate", "draft")});
        startWithStandInWorker();
        ASSERT_TRUE(controller->loadSavedJobById(kIdA));
        controller->setSheetEnabled(0, true);
        startRun();
        QList<PlacedGroup> row;
        for (int copy = 0; copy < 4; ++copy)
            row.append(placedSquare("Square", copy, 20.0 * copy, 0));
        emit worker->finished({looseSheet("S1", 200, 100, row)}, 4, 4);
        waitForThreadEnd();
        ASSERT_EQ(job(kIdA).value("status").toString(), "nested");
        controller.reset();
        m_catalogue = readBytes(catalogue());
        m_parts = readBytes(partsFile(kIdA));
        m_layout = readBytes(resultFile(kIdA));
        ASSERT_FALSE(m_layout.isEmpty());
    }

    // The job's files as the run left them, with the layout replaced by `layout`.
    void layOut(const QByteArray &layout)
    {
        QDir(jobsFolder()).removeRecursively();
        QDir().mkpath(jobsFolder());
        writeBytes(catalogue(), m_catalogue);
        writeBytes(partsFile(kIdA), m_parts);
        writeBytes(resultFile(kIdA), layout);
    }

    QStringList filesAside() const
    {
        return QDir(jobsFolder()).entryList({kIdA + ".result.json.*"}, QDir::Files);
    }

    QByteArray m_catalogue;
    QByteArray m_parts;
    QByteArray m_layout;
};

TEST_F(DamagedLayoutTest, aLayoutThatIsNoNestOfItsJobIsNeverShownAndIsKept)
{
    nestPlate();
    const QJsonObject intact = QJsonDocument::fromJson(m_layout).object();
    // Changes `layout`'s first sheet through `change` and gives the file's text.
    const auto edited = [&intact](const std::function<void(QJsonObject &sheet)> &change) {
        QJsonObject layout = intact;
        QJsonArray sheets = layout.value("sheets").toArray();
        QJsonObject sheet = sheets.first().toObject();
        change(sheet);
        sheets[0] = sheet;
        layout.insert("sheets", sheets);
        return QJsonDocument(layout).toJson(QJsonDocument::Compact);
    };
    // A copy stored as the move of another is moved by its move, one with its own points by them.
    const auto moveGroup = [](QJsonObject &sheet, int index, double dx, double dy) {
        QJsonArray groups = sheet.value("groups").toArray();
        QJsonObject group = groups.at(index).toObject();
        if (group.contains("move")) {
            const QJsonArray move = group.value("move").toArray();
            group.insert("move", QJsonArray{move.at(0).toDouble() + dx, move.at(1).toDouble() + dy});
            groups[index] = group;
            sheet.insert("groups", groups);
            return;
        }
        QJsonArray contour = group.value("contour").toArray();
        for (qsizetype i = 0; i + 1 < contour.size(); i += 2) {
            contour[i] = contour.at(i).toDouble() + dx;
            contour[i + 1] = contour.at(i + 1).toDouble() + dy;
        }
        group.insert("contour", contour);
        groups[index] = group;
        sheet.insert("groups", groups);
    };

    // The layout in the form of earlier builds, changed through `change` on its first sheet.
    const auto earlier = [&](const std::function<void(QJsonObject &sheet)> &change) {
        return QJsonDocument(earlierForm(intact, change)).toJson(QJsonDocument::Compact);
    };
    // One copy stored `count` times over, the counts agreeing, as a write gone wrong leaves it.
    const auto oneCopyRepeated = [&](int count) {
        return edited([count](QJsonObject &sheet) {
            const QJsonObject first = sheet.value("groups").toArray().first().toObject();
            QJsonArray groups;
            for (int i = 0; i < count; ++i)
                groups.append(first);
            sheet.insert("groups", groups);
            sheet.insert("placedCopies", count);
        });
    };

    struct Case {
        const char *name;
        QByteArray layout;
        // Start of the message, after the job's name.
        const char *told;
        // How the file is kept.
        const char *kind;
    };
    QJsonObject newer = intact;
    newer.insert("version", 3);
    QJsonObject noSheet = intact;
    noSheet.insert("sheets", QJsonArray{});
    QByteArray withNan = m_layout;
    withNan.replace("\"contour\":[0,", "\"contour\":[NaN,");
    const Case cases[] = {
        {"parts on one another",
         edited([&](QJsonObject &sheet) { moveGroup(sheet, 1, -20, 0); }), "is damaged (", "damaged"},
        {"a part 10 m off the sheet",
         edited([&](QJsonObject &sheet) { moveGroup(sheet, 3, 10000, 0); }), "is damaged (",
         "damaged"},
        {"the sheet cut to a tenth",
         edited([](QJsonObject &sheet) { sheet.insert("width", 20); }), "is damaged (", "damaged"},
        {"every point at the origin",
         edited([](QJsonObject &sheet) {
             QJsonArray groups = sheet.value("groups").toArray();
             for (qsizetype g = 0; g < groups.size(); ++g) {
                 QJsonObject group = groups.at(g).toObject();
                 group.remove("like");
                 group.remove("move");
                 group.insert("contour", QJsonArray{0, 0, 0, 0, 0, 0, 0, 0});
                 groups[g] = group;
             }
             sheet.insert("groups", groups);
         }),
         "is damaged (", "damaged"},
        {"an empty outline",
         edited([](QJsonObject &sheet) {
             QJsonArray groups = sheet.value("groups").toArray();
             QJsonObject group = groups.at(2).toObject();
             group.remove("like");
             group.remove("move");
             group.insert("contour", QJsonArray{});
             groups[2] = group;
             sheet.insert("groups", groups);
         }),
         "is damaged (", "damaged"},
        {"half the copies gone",
         edited([](QJsonObject &sheet) {
             QJsonArray groups = sheet.value("groups").toArray();
             groups.removeLast();
             groups.removeLast();
             sheet.insert("groups", groups);
         }),
         "is damaged (", "damaged"},
        // Regression: a sheet made larger or relabelled passed, since only the parts were
        // checked against the sheet as stored; so did a layout with half its copies gone once
        // the counts agreed and the summary was blanked.
        {"a flipped bit in the width",
         edited([](QJsonObject &sheet) { sheet.insert("width", 200 + 512); }), "is damaged (",
         "damaged"},
        {"a flipped bit in the height",
         edited([](QJsonObject &sheet) { sheet.insert("height", 100 + 128); }), "is damaged (",
         "damaged"},
        {"the sheet ten times the size",
         edited([](QJsonObject &sheet) {
             sheet.insert("width", 2000);
             sheet.insert("height", 1000);
         }),
         "is damaged (", "damaged"},
        {"another material and thickness",
         edited([](QJsonObject &sheet) {
             sheet.insert("material", "Stainless 304");
             sheet.insert("thickness", 12);
         }),
         "is damaged (", "damaged"},
        {"half the copies gone, the counts agreeing and the summary blank",
         [&] {
             QJsonObject layout = QJsonDocument::fromJson(edited([](QJsonObject &sheet) {
                                      QJsonArray groups = sheet.value("groups").toArray();
                                      groups.removeLast();
                                      groups.removeLast();
                                      sheet.insert("groups", groups);
                                      sheet.insert("placedCopies", 2);
                                  })).object();
             layout.insert("summary", "");
             return QJsonDocument(layout).toJson(QJsonDocument::Compact);
         }(),
         "is damaged (", "damaged"},
        // Each catches a fault planted in the check: the spacing it tests, and the counts of
        // the summary line.
        {"copies 1 mm apart at a 2 mm nest spacing",
         edited([&](QJsonObject &sheet) { moveGroup(sheet, 1, -9, 0); }), "is damaged (",
         "damaged"},
        {"a summary that counts another layout",
         [&] {
             QJsonObject layout = intact;
             layout.insert("summary", "Placed 3 / 4 parts across 1 sheet  ·  1 unplaced");
             return QJsonDocument(layout).toJson(QJsonDocument::Compact);
         }(),
         "is damaged (", "damaged"},
        {"cut short", m_layout.left(m_layout.size() / 2), "cannot be read (", "damaged"},
        {"a NaN", withNan, "cannot be read (", "damaged"},
        {"another version", QJsonDocument(newer).toJson(QJsonDocument::Compact),
         "was written by a newer version", "newer"},
        {"no sheet", QJsonDocument(noSheet).toJson(QJsonDocument::Compact), "cannot be read (",
         "damaged"},
        // Regression: a layout stored before the stock was recorded with it skipped the check of
        // its sheets, so a flipped bit opened as the job's nest on a sheet of no stock.
        {"earlier form, a flipped bit in the width",
         earlier([](QJsonObject &sheet) { sheet.insert("width", 200 + 512); }), "is damaged (",
         "damaged"},
        {"earlier form, a flipped bit in the height",
         earlier([](QJsonObject &sheet) { sheet.insert("height", 100 + 128); }), "is damaged (",
         "damaged"},
        {"earlier form, another material",
         earlier([](QJsonObject &sheet) { sheet.insert("material", "Stainless 304"); }),
         "is damaged (", "damaged"},
        {"earlier form, another thickness",
         earlier([](QJsonObject &sheet) { sheet.insert("thickness", 12); }), "is damaged (",
         "damaged"},
        // Regression: each record of one copy was compared with every outline gathered under
        // that copy, so a layout of many took minutes; it is refused before any comparison.
        {"one copy in 50 records", oneCopyRepeated(50),
         "is damaged (copy 0 of \"Square\" is placed more than once", "damaged"},
    };
    ASSERT_NE(withNan, m_layout);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        controller.reset();
        layOut(c.layout);
        startWithStandInWorker();
        QSignalSpy errors(controller.get(), &NestingController::errorReported);
        for (int open = 1; open <= 2; ++open) {
            SCOPED_TRACE(open);
            // The job opens with its parts, and without the layout.
            EXPECT_TRUE(controller->loadSavedJobById(kIdA));
            EXPECT_EQ(controller->partEntries().size(), 1);
            EXPECT_TRUE(controller->resultSheets().isEmpty());
            EXPECT_EQ(job(kIdA).value("status").toString(), "draft");
            EXPECT_FALSE(job(kIdA).value("hasResult").toBool());
            EXPECT_FALSE(job(kIdA).contains("utilization"));
        }
        EXPECT_EQ(errors.count(), 1);
        const QString told = errors.isEmpty() ? QString() : errors.first().first().toString();
        EXPECT_TRUE(told.startsWith(QStringLiteral("The stored layout of \"Plate\" %1").arg(c.told)))
            << told.toStdString();
        // Nothing of it can be exported as the job's nest.
        const QString pdf = m_home.filePath(QStringLiteral("%1.pdf").arg(c.name));
        const QString dxf = m_home.filePath(QStringLiteral("%1.dxf").arg(c.name));
        EXPECT_FALSE(controller->exportReport(pdf));
        EXPECT_FALSE(controller->exportDxf(dxf));
        EXPECT_FALSE(QFileInfo::exists(pdf));
        EXPECT_FALSE(QFileInfo::exists(dxf));
        // The file is kept, as it was, under a name no new nest writes to.
        EXPECT_FALSE(QFileInfo::exists(resultFile(kIdA)));
        const QStringList aside = filesAside();
        EXPECT_EQ(aside.size(), 1);
        if (aside.size() == 1) {
            EXPECT_TRUE(aside.first().endsWith("." + QString::fromLatin1(c.kind)))
                << aside.first().toStdString();
            EXPECT_EQ(readBytes(jobsFolder() + "/" + aside.first()), c.layout);
            EXPECT_TRUE(told.contains(aside.first())) << told.toStdString();
        }
        // The next start says nothing more and the job stays a draft.
        controller.reset();
        startWithStandInWorker();
        QSignalSpy later(controller.get(), &NestingController::errorReported);
        EXPECT_TRUE(controller->loadSavedJobById(kIdA));
        EXPECT_EQ(later.count(), 0);
        EXPECT_EQ(job(kIdA).value("status").toString(), "draft");
    }

    // The layout as the run stored it passes: shown, current and "nested".
    controller.reset();
    layOut(m_layout);
    startWithStandInWorker();
    QSignalSpy errors(controller.get(), &NestingController::errorReported);
    ASSERT_TRUE(controller->loadSavedJobById(kIdA));
    EXPECT_EQ(controller->resultSheets().size(), 1);
    EXPECT_FALSE(controller->resultOutOfDate());
    EXPECT_EQ(job(kIdA).value("status").toString(), "nested");
    EXPECT_EQ(errors.count(), 0);
    EXPECT_TRUE(filesAside().isEmpty());
}

// Regression: a final layout whose write failed (a full disk) made its job "nested" although
// no layout of that run was stored.
TEST_F(DamagedLayoutTest, aLayoutThatCouldNotBeStoredMakesNoNest)
{
    writeJson(partsFile(kIdA), QJsonDocument(plateJob()));
    writeCatalogue({savedEntry(kIdA, "Plate", "draft")});
    startWithStandInWorker();
    ASSERT_TRUE(controller->loadSavedJobById(kIdA));
    controller->setSheetEnabled(0, true);
    // A folder where the layout's file goes: its write fails as on a full disk.
    ASSERT_TRUE(QDir().mkpath(resultFile(kIdA)));
    startRun();
    QSignalSpy errors(controller.get(), &NestingController::errorReported);
    emit worker->finished({looseSheet("S1", 200, 100, {placedSquare("Square", 0, 0, 0)})}, 4, 1);
    waitForThreadEnd();
    ASSERT_GE(errors.count(), 1);
    EXPECT_TRUE(errors.first().first().toString().startsWith("Could not save the nest layout"));
    EXPECT_EQ(job(kIdA).value("status").toString(), "draft");
    EXPECT_FALSE(job(kIdA).value("runInProgress").toBool());
    const QJsonArray onDisk = QJsonDocument::fromJson(readBytes(catalogue())).array();
    EXPECT_EQ(onDisk.first().toObject().value("status").toString(), "draft");
}

// Regression: a parts file that did not read made the job "Job data missing" and its intact
// layout could no longer be viewed or exported; a layout that was away for a start cost the job
// its marks.
TEST_F(DamagedLayoutTest, aDamagedOrMissingPartsFileLeavesTheLayoutViewableAndExportable)
{
    nestPlate();
    struct Case {
        const char *name;
        bool damaged;
        const char *told;
    };
    const Case cases[] = {
        {"damaged", true, "The parts file of \"Plate\" is damaged ("},
        {"missing", false, "The parts file of \"Plate\" is missing — the job's stored layout is "
                           "shown without its parts."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        controller.reset();
        layOut(m_layout);
        if (c.damaged)
            writeBytes(partsFile(kIdA), m_parts.left(m_parts.size() / 3));
        else
            QFile::remove(partsFile(kIdA));
        startWithStandInWorker();
        QSignalSpy errors(controller.get(), &NestingController::errorReported);
        ASSERT_TRUE(controller->loadSavedJobById(kIdA));
        ASSERT_EQ(errors.count(), 1);
        EXPECT_TRUE(errors.first().first().toString().startsWith(c.told))
            << errors.first().first().toString().toStdString();
        EXPECT_EQ(controller->resultSheets().size(), 1);
        const QString dxf = m_home.filePath(QStringLiteral("%1.dxf").arg(c.name));
        EXPECT_TRUE(controller->exportDxf(dxf));
        EXPECT_TRUE(QFileInfo::exists(dxf));
        if (c.damaged) {
            // Kept aside as it was, so that nothing written for the job replaces it.
            const QStringList aside =
                QDir(jobsFolder()).entryList({kIdA + ".json.*.damaged"}, QDir::Files);
            ASSERT_EQ(aside.size(), 1);
            EXPECT_EQ(readBytes(jobsFolder() + "/" + aside.first()), m_parts.left(m_parts.size() / 3));
            EXPECT_TRUE(errors.first().first().toString().contains(aside.first()));
        }
    }
}

// Regression: result files restored after their parts files left those jobs "draft" for good,
// their figures and export marks dropped, although the layouts opened again.
TEST_F(DamagedLayoutTest, aLayoutAwayForAStartKeepsTheJobsMarks)
{
    nestPlate();
    controller.reset();
    layOut(m_layout);
    ASSERT_TRUE(QFile::rename(resultFile(kIdA), m_home.filePath("away.json")));
    startWithStandInWorker();
    EXPECT_EQ(job(kIdA).value("status").toString(), "nested");
    EXPECT_TRUE(job(kIdA).contains("utilization"));
    EXPECT_TRUE(job(kIdA).contains("lastResultAt"));
    QSignalSpy notices(controller.get(), &NestingController::noticeReported);
    ASSERT_TRUE(controller->loadSavedJobById(kIdA));
    EXPECT_TRUE(controller->resultSheets().isEmpty());
    ASSERT_EQ(notices.count(), 1);
    EXPECT_TRUE(notices.first().first().toString().startsWith(
        "The stored layout of \"Plate\" is missing"));
    EXPECT_EQ(job(kIdA).value("status").toString(), "nested");

    controller.reset();
    ASSERT_TRUE(QFile::rename(m_home.filePath("away.json"), resultFile(kIdA)));
    startWithStandInWorker();
    EXPECT_EQ(job(kIdA).value("status").toString(), "nested");
    EXPECT_TRUE(job(kIdA).value("hasResult").toBool());
    ASSERT_TRUE(controller->loadSavedJobById(kIdA));
    EXPECT_EQ(controller->resultSheets().size(), 1);
}

// Regression: a start after a layout was set aside but before its entry was written again (a
// kill or a full disk in between) listed the job "nested" with its figures and no layout at
// every later start, and said the layout was missing until the file was back, although the
// program had moved it aside itself.
TEST_F(DamagedLayoutTest, aLayoutSetAsideBeforeItsEntryWasWrittenReadsDraftAtTheNextStart)
{
    nestPlate();
    struct Case {
        const char *name;
        QByteArray layout; // empty: an aside copy older than the job's layout, the layout away
        const char *told;  // empty: the job keeps its marks
    };
    QJsonObject newer = QJsonDocument::fromJson(m_layout).object();
    newer.insert("version", 3);
    const Case cases[] = {
        {"damaged", m_layout.left(m_layout.size() / 2), "was damaged and set aside as "},
        {"newer", QJsonDocument(newer).toJson(), "was written by a newer version of Orbelant "
                                                 "and set aside as "},
        {"an earlier layout's copy", {}, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        controller.reset();
        layOut(c.layout.isEmpty() ? m_layout : c.layout);
        if (c.layout.isEmpty()) {
            writeBytes(resultFile(kIdA) + ".20200101-000000.damaged", "{}");
            ASSERT_TRUE(QFile::remove(resultFile(kIdA)));
        } else {
            // Opening it sets it aside; then the catalogue and the parts file are as they were
            // before, as if the program had stopped right after the layout went aside.
            startWithStandInWorker();
            controller->loadSavedJobById(kIdA);
            ASSERT_TRUE(controller->resultSheets().isEmpty());
            controller.reset();
            ASSERT_EQ(filesAside().size(), 1);
            writeBytes(catalogue(), m_catalogue);
            writeBytes(partsFile(kIdA), m_parts);
        }
        const QStringList aside = filesAside();
        ASSERT_EQ(aside.size(), 1);

        startWithStandInWorker();
        const QStringList notices = controller->takeStartupNotices();
        const QVariantMap entry = job(kIdA);
        QSignalSpy openNotices(controller.get(), &NestingController::noticeReported);
        ASSERT_TRUE(controller->loadSavedJobById(kIdA));
        EXPECT_TRUE(controller->resultSheets().isEmpty());
        EXPECT_EQ(filesAside(), aside);
        if (*c.told == '\0') {
            EXPECT_TRUE(notices.isEmpty()) << notices.join('\n').toStdString();
            EXPECT_EQ(entry.value("status").toString(), "nested");
            EXPECT_TRUE(entry.contains("utilization"));
            EXPECT_EQ(openNotices.count(), 1);
            continue;
        }
        ASSERT_EQ(notices.size(), 1);
        EXPECT_EQ(notices.first(), QStringLiteral("The stored layout of \"Plate\" %1%2 — the job "
                                                  "reads as a draft.")
                                       .arg(c.told, QDir::toNativeSeparators(
                                                        jobsFolder() + "/" + aside.first())));
        EXPECT_EQ(entry.value("status").toString(), "draft");
        EXPECT_FALSE(entry.value("hasResult").toBool());
        EXPECT_FALSE(entry.contains("utilization"));
        EXPECT_FALSE(entry.contains("resultSheetCount"));
        EXPECT_EQ(openNotices.count(), 0);
        // Written down for good: the catalogue and the job's own record.
        controller.reset();
        const QJsonObject onDisk =
            QJsonDocument::fromJson(readBytes(catalogue())).array().first().toObject();
        EXPECT_EQ(onDisk.value("status").toString(), "draft");
        EXPECT_FALSE(onDisk.contains("utilization"));
        const QJsonObject parts = QJsonDocument::fromJson(readBytes(partsFile(kIdA))).object();
        EXPECT_EQ(JobStoreRecord::fromPartsFile(parts).value("status").toString(), "draft");
        startWithStandInWorker();
        EXPECT_TRUE(controller->takeStartupNotices().isEmpty());
        EXPECT_EQ(job(kIdA).value("status").toString(), "draft");
    }
}

// Regression: a layout of an earlier build was judged against the job as it opened each time, so
// after the job's stock or spacing was changed the untouched nest read current on sheets the
// job no longer has, or "damaged" at the new spacing. Held once against the job's own stock, it
// records it, and an edit from then on makes it out of date, also when it is opened again.
TEST_F(DamagedLayoutTest, aLayoutOfAnEarlierBuildIsHeldAgainstTheJobAndThenKeepsItsRecord)
{
    nestPlate();
    const QJsonObject intact = QJsonDocument::fromJson(m_layout).object();
    const QByteArray earlier =
        QJsonDocument(earlierForm(intact, [](QJsonObject &) {})).toJson(QJsonDocument::Compact);
    struct Edit {
        const char *name;
        std::function<void(NestingController &)> change;
    };
    const Edit edits[] = {
        {"the stock's sheet made smaller", [](NestingController &c) { c.setSheetSize(0, 150, 80); }},
        {"another material", [](NestingController &c) { c.setSheetMaterial(0, "Alu"); }},
        {"the spacing raised past the gaps", [](NestingController &c) { c.setSpacing(12); }},
    };
    for (const Edit &edit : edits) {
        SCOPED_TRACE(edit.name);
        controller.reset();
        layOut(earlier);
        startWithStandInWorker();
        QSignalSpy errors(controller.get(), &NestingController::errorReported);
        ASSERT_TRUE(controller->loadSavedJobById(kIdA));
        ASSERT_EQ(controller->resultSheets().size(), 1);
        EXPECT_FALSE(controller->resultOutOfDate());
        EXPECT_EQ(job(kIdA).value("status").toString(), "nested");
        // The file now records what it was found to fit; its copies are as they were.
        const QJsonObject recorded = QJsonDocument::fromJson(readBytes(resultFile(kIdA))).object();
        EXPECT_EQ(recorded.value("nestedSpacing").toDouble(), 2.0);
        ASSERT_EQ(recorded.value("nestedSheets").toArray().size(), 1);
        EXPECT_EQ(recorded.value("nestedSheets").toArray().first().toObject().value("width"), 200);
        EXPECT_EQ(recorded.value("sheets"), QJsonDocument::fromJson(earlier).object().value("sheets"));

        edit.change(*controller);
        EXPECT_TRUE(controller->resultOutOfDate());
        ASSERT_TRUE(saveAndSettle());
        for (int open = 1; open <= 2; ++open) {
            SCOPED_TRACE(open);
            controller.reset();
            startWithStandInWorker();
            QSignalSpy later(controller.get(), &NestingController::errorReported);
            ASSERT_TRUE(controller->loadSavedJobById(kIdA));
            EXPECT_EQ(later.count(), 0);
            EXPECT_EQ(controller->resultSheets().size(), 1);
            EXPECT_TRUE(controller->resultOutOfDate());
            EXPECT_TRUE(filesAside().isEmpty());
        }
        EXPECT_EQ(errors.count(), 0);
    }
}

// Regression: the records of one copy, many times over, were each compared with every outline
// gathered under that copy: a layout of 3,000 took minutes to open, 100,000 ran out of memory.
// They are refused before any outline is compared; the CPU time is a guard, far above the work.
TEST_F(DamagedLayoutTest, aCopyStoredManyTimesOverIsRefusedBeforeAnyOutlineIsCompared)
{
    nestPlate();
    QJsonObject layout = QJsonDocument::fromJson(m_layout).object();
    QJsonArray sheets = layout.value("sheets").toArray();
    QJsonObject sheet = sheets.first().toObject();
    const QJsonObject first = sheet.value("groups").toArray().first().toObject();
    QJsonArray groups;
    for (int i = 0; i < 20000; ++i)
        groups.append(first);
    sheet.insert("groups", groups);
    sheet.insert("placedCopies", int(groups.size()));
    sheets[0] = sheet;
    layout.insert("sheets", sheets);
    layout.insert("summary", "");
    layOut(QJsonDocument(layout).toJson(QJsonDocument::Compact));
    startWithStandInWorker();
    QSignalSpy errors(controller.get(), &NestingController::errorReported);
    const CpuStopwatch cpu;
    ASSERT_TRUE(controller->loadSavedJobById(kIdA));
    EXPECT_LT(cpu.elapsedSeconds(), 20.0);
    EXPECT_TRUE(controller->resultSheets().isEmpty());
    ASSERT_EQ(errors.count(), 1);
    EXPECT_TRUE(errors.first().first().toString().contains(
        "is damaged (copy 0 of \"Square\" is placed more than once (again on sheet 1))"))
        << errors.first().first().toString().toStdString();
    EXPECT_EQ(filesAside().size(), 1);
}
