// The stages after the placement: placed counts, the consolidation's keep rule, the final
// invariant with its fallback, the sheet order and names, the report lines and the dump.
#include "nestingStages.h"
#include "nestingWorker.h"

#include "messageCapture.h"
#include "sheetEngineFakes.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// A sheet holding one box per entry, each with its copy id and matching source lists.
SheetNestResult sheetOf(const QString &name, double w, double h,
                        const QList<std::pair<QRectF, int>> &parts, const QString &part = "P")
{
    SheetNestResult sheet;
    sheet.name = name;
    sheet.width = w;
    sheet.height = h;
    for (const auto &[box, id] : parts) {
        // The group's contour sits at its place on the sheet, while the source outline of the same
        // size starts at the origin. The two correspond through the shared copy id.
        sheet.groups.append({rectRing(box.x(), box.y(), box.width(), box.height()), {}, part, id});
        sheet.sourcePolygons.append(rectRing(0, 0, box.width(), box.height()));
        sheet.sourceNames.append(part);
        sheet.sourceIds.append(id);
    }
    // The flat lists are derived from the groups, so this has to follow the loop that fills them.
    rebuildFlatLists(sheet);
    return sheet;
}

NestRun runWithKnownGood(const QList<SheetNestResult> &knownGood)
{
    // Identity and statistics are both taken from the known-good sheets, and the results start out
    // equal to them. A test then replaces the results, or passes a reduced layout, to see whether
    // it stands against this baseline.
    NestRun run;
    run.knownGood = knownGood;
    run.haveKnownGood = true;
    run.baselineIds = checkResultIdentity(knownGood);
    run.statsBefore = computeSheetSetStats(knownGood);
    run.results = knownGood;
    return run;
}

QStringList namesOf(const QList<SheetNestResult> &sheets)
{
    QStringList names;
    for (const SheetNestResult &s : sheets)
        names.append(s.name);
    return names;
}

// The first sheet is filled to 0.34 (500 x 500 plus 300 x 300 on 1000 x 1000) and the second to
// 0.04. The parts of the first sheet are 100 mm apart, from x = 500 to x = 600, and the shifts in
// the invariant cases are measured against that gap. The distinct ids are 1, 2 and 3.
const QList<SheetNestResult> kTwoGoodSheets{
    sheetOf("S", 1000, 1000, {{QRectF(0, 0, 500, 500), 1}, {QRectF(600, 0, 300, 300), 2}}),
    sheetOf("S (#2)", 1000, 1000, {{QRectF(0, 0, 200, 200), 3}}),
};

} // namespace

TEST(PlacedCount, doubleUnitsCountTwiceAndOutlinesOfOneCopyOnce)
{
    // Copy 5 has two outlines and counts once, while 1000001 is a double unit and counts as two,
    // which gives 1 + 2 = 3.
    SheetNestResult sheet;
    sheet.sourceIds = {5, 5, 1000001};
    EXPECT_EQ(countPlacedCopies({sheet}), 3);
    EXPECT_EQ(countPlacedCopies({}), 0);
}

TEST(Consolidation, reductionStandsOnlyWhenItKeepsEveryCopyAndImproves)
{
    // Same count, leading fill up by 0.002: 0.26 -> 0.262 on the first sheet.
    QList<SheetNestResult> better = kTwoGoodSheets;
    // The contour grows from 250000 to 252000 mm², so the sheet's net fill goes from 0.34 to
    // 0.342. The part grows only in y and stays clear of its neighbour at x = 600. Source lists
    // are untouched, so every copy is still accounted for.
    better[0].groups[0].contour = rectRing(0, 0, 500, 504);
    QList<SheetNestResult> twoOwners = kTwoGoodSheets;
    twoOwners[1].sourceIds = {1};
    twoOwners.removeLast();
    // The new second sheet carries id 1, which the first sheet already owns, and id 3 is gone from
    // the layout. The copies are therefore not conserved, whatever the fills say.
    twoOwners.append(sheetOf("S (#2)", 1000, 1000, {{QRectF(0, 0, 200, 200), 1}}));
    struct Case {
        const char *what;
        QList<SheetNestResult> reduced;
        bool kept;
        QString linePrefix;
    };
    // The unchanged layout conserves its copies and is still discarded, because equal statistics
    // are no improvement. Both conditions have to hold for a reduction to be kept.
    const Case cases[] = {
        {"unchanged", kTwoGoodSheets, false, "Consolidation discarded — conserved true"},
        {"leading fill raised by 0.002", better, true, "Consolidation kept — 2 -> 2 sheets"},
        {"an id on two sheets", twoOwners, false, "Consolidation discarded — conserved false"},
    };
    for (const Case &c : cases) {
        NestRun run = runWithKnownGood(kTwoGoodSheets);
        MessageCapture capture;
        EXPECT_EQ(settleConsolidation(run, c.reduced), c.kept) << c.what;
        EXPECT_EQ(capture.linesStartingWith(c.linePrefix).size(), 1) << c.what;
        EXPECT_EQ(run.results.size(), c.kept ? c.reduced.size() : kTwoGoodSheets.size());
        // The first contour is the one that differs in the better layout, so it shows which of the
        // two layouts ended up in the results.
        EXPECT_EQ(run.results[0].groups[0].contour,
                  (c.kept ? c.reduced : kTwoGoodSheets)[0].groups[0].contour) << c.what;
    }
}

TEST(FinalInvariant, brokenLayoutsFallBackToTheKnownGoodCopyWithAWarning)
{
    // Dropping the second sheet takes id 3 with it, leaving 2 of the 3 baseline ids.
    QList<SheetNestResult> lostId = kTwoGoodSheets;
    lostId.removeLast();
    QList<SheetNestResult> noId = kTwoGoodSheets;
    // Only the group loses its id. The source lists still name copy 3, so the id count stays at 3
    // / 3 and the group check alone has to catch this.
    noId[1].groups[0].sourceItemId = -1;
    QList<SheetNestResult> twoGroups = kTwoGoodSheets;
    twoGroups[1].groups.append(twoGroups[1].groups[0]);
    // The duplicate moves from 0..200 to 400..600 in x, clear of the original, so that the
    // repeated id is the only thing wrong and not an overlap.
    twoGroups[1].groups[1].contour.translate(400, 0);
    QList<SheetNestResult> idTwiceOneGroup = kTwoGoodSheets;
    // All three source lists grow together, which keeps them parallel. A copy may have several
    // source outlines under one id as long as a single group places it, so this layout is valid.
    idTwiceOneGroup[1].sourceIds.append(3);
    idTwiceOneGroup[1].sourceNames.append("P");
    idTwiceOneGroup[1].sourcePolygons.append(rectRing(0, 0, 10, 10));
    QList<SheetNestResult> overlapping = kTwoGoodSheets;
    overlapping[0].groups[1].contour.translate(-200, 0); // 100 mm into the first part
    QList<SheetNestResult> tooClose = kTwoGoodSheets;
    tooClose[0].groups[1].contour.translate(-98, 0);     // 2 mm gap, spacing 5
    QList<SheetNestResult> offSheet = kTwoGoodSheets;
    // The 200 mm wide part now spans 900..1100 on a sheet 1000 wide. It is alone there, so only
    // the boundary is violated.
    offSheet[1].groups[0].contour.translate(900, 0);
    struct Case {
        const char *what;
        QList<SheetNestResult> layout;
        bool valid;
        QString warning;
    };
    // Identity failures are reported with the flags and the id count (found / baseline), geometric
    // ones with the number and name of the sheet. The sheet number in the message starts at 1.
    const Case cases[] = {
        {"intact", kTwoGoodSheets, true, {}},
        {"a copy lost", lostId, false,
         "Final layout invariant failed — reverting to known-good parallel true owners true "
         "groups true ids 2 / 3"},
        {"a group without id", noId, false,
         "Final layout invariant failed — reverting to known-good parallel true owners true "
         "groups false ids 3 / 3"},
        {"one id on two groups", twoGroups, false,
         "Final layout invariant failed — reverting to known-good parallel true owners true "
         "groups false ids 3 / 3"},
        {"one id twice in the sources with one group", idTwiceOneGroup, true, {}},
        {"overlapping parts", overlapping, false,
         "Final layout invariant failed — sheet 1 \"S\" has parts closer than the spacing — reverting to "
         "known-good"},
        {"parts closer than the spacing", tooClose, false,
         "Final layout invariant failed — sheet 1 \"S\" has parts closer than the spacing — reverting to "
         "known-good"},
        {"a part off the sheet", offSheet, false,
         "Final layout invariant failed — sheet 2 \"S (#2)\" has parts outside the sheet — reverting to "
         "known-good"},
    };
    for (const Case &c : cases) {
        NestRun run = runWithKnownGood(kTwoGoodSheets);
        run.results = c.layout;
        MessageCapture capture;
        EXPECT_EQ(applyFinalInvariant(run, 5.0), c.valid) << c.what;
        const QStringList warnings = capture.lines(QtWarningMsg);
        if (c.valid) {
            EXPECT_TRUE(warnings.isEmpty()) << c.what;
            // The case with id 3 listed twice differs from the known-good copy in just this list,
            // so the comparison shows that a valid layout is left in place and not replaced.
            EXPECT_EQ(run.results[1].sourceIds, c.layout[1].sourceIds) << c.what;
        } else {
            EXPECT_EQ(warnings, QStringList{c.warning}) << c.what;
            // This is the contour that the overlap and spacing cases shift, so equality proves
            // that the original position is back.
            EXPECT_EQ(run.results[0].groups[1].contour, kTwoGoodSheets[0].groups[1].contour);
            // With the lost copy the layout had one sheet, and the fallback must bring back the
            // second.
            EXPECT_EQ(run.results.size(), 2) << c.what;
        }
    }
}

TEST(FinalInvariant, emptyLayoutIsValidOnlyAgainstAnEmptyBaseline)
{
    // With no baseline ids there is nothing to lose, so an empty result matches. Against the three
    // ids of the other run the same empty result fails, and both known-good sheets return.
    NestRun empty = runWithKnownGood({});
    EXPECT_TRUE(applyFinalInvariant(empty, 5.0));
    NestRun lost = runWithKnownGood(kTwoGoodSheets);
    lost.results.clear();
    EXPECT_FALSE(applyFinalInvariant(lost, 5.0));
    EXPECT_EQ(lost.results.size(), 2);
}

// valid= is the exact check's verdict on the layout delivered: after a fallback, the verdict on
// the known-good copy, not identity alone.
TEST(FinalInvariant, identityLineReportsTheVerdictOnTheDeliveredLayout)
{
    QList<SheetNestResult> overlapping = kTwoGoodSheets;
    overlapping[0].groups[1].contour.translate(-200, 0);
    struct Case {
        const char *what;
        QList<SheetNestResult> layout;
        bool knownGoodValid;
        QString line;
    };
    // The first case sets knownGoodValid to false and still expects valid=1, since the intact
    // layout is delivered and the flag plays no part. The overlapping layout is replaced by the
    // known-good copy, so there the flag decides. The totals stay at 3 because neither path loses
    // a copy.
    const Case cases[] = {
        {"intact layout", kTwoGoodSheets, false, "FINAL_IDENTITY total=3 unique=3 valid=1"},
        {"fallback to a proven copy", overlapping, true, "FINAL_IDENTITY total=3 unique=3 valid=1"},
        {"fallback to a copy that failed its check", overlapping, false,
         "FINAL_IDENTITY total=3 unique=3 valid=0"},
    };
    NestingWorker worker({}, {}, {}, {}, 5.0);
    for (const Case &c : cases) {
        NestRun run = runWithKnownGood(kTwoGoodSheets);
        run.knownGoodValid = c.knownGoodValid;
        run.results = c.layout;
        MessageCapture capture;
        checkFinalLayout(worker, run);
        EXPECT_EQ(capture.linesStartingWith("FINAL_IDENTITY"), QStringList{c.line}) << c.what;
    }
}

TEST(SheetOrder, fullestFirstWithFreshNumbering)
{
    // The box spans the full width and the given fraction of the height, so the sheet's net fill
    // equals fill.
    const auto filled = [](const QString &name, double fill, int id) {
        return sheetOf(name, 1000, 1000, {{QRectF(0, 0, 1000, 1000 * fill), id}});
    };
    // A sheet without area has no meaningful fill. It is expected last, although sheetNetFill()
    // gives 1.0 for such a sheet, so the ordering has to treat it separately.
    SheetNestResult noArea = sheetOf("Zero", 0, 1000, {{QRectF(0, 0, 10, 10), 9}});
    QList<SheetNestResult> sheets{filled("Steel 2mm (#2)", 0.3, 1), noArea,
                                  filled("Steel 2mm", 0.9, 2), filled("Steel 2mm", 0.5, 3),
                                  filled("Plate (#x)", 0.4, 4), filled("Plate(#2)", 0.1, 5)};
    orderSheetsByFill(sheets);
    // By fill the order is 0.9, 0.5, 0.4, 0.3, 0.1, then the sheet without area. Numbers are dealt
    // out afresh per base name: the sheet that came in as "Steel 2mm (#2)" is now the third of its
    // name and becomes "(#3)". Only a space followed by (#digits) counts as numbering, so "Plate
    // (#x)" and "Plate(#2)" keep their names.
    EXPECT_EQ(namesOf(sheets), (QStringList{"Steel 2mm", "Steel 2mm (#2)", "Plate (#x)",
                                            "Steel 2mm (#3)", "Plate(#2)", "Zero"}));

    struct Single {
        QString name, expected;
    };
    // A lone sheet is the first of its name and loses its old number, while text that only
    // resembles a number suffix is kept.
    for (const Single &c : {Single{"Steel 2mm (#3)", "Steel 2mm"}, Single{"Plate (#x)", "Plate (#x)"},
                            Single{"Plate(#2)", "Plate(#2)"}}) {
        QList<SheetNestResult> one{filled(c.name, 0.5, 1)};
        orderSheetsByFill(one);
        EXPECT_EQ(one[0].name, c.expected);
    }
}

TEST(FinalReports, sheetLinesGiveFillExtentAndNameMix)
{
    SheetNestResult mixed = sheetOf("A", 1000, 1000, {{QRectF(0, 0, 100, 100), 1}}, "Arm");
    SheetNestResult brackets = sheetOf("A", 1000, 1000, {{QRectF(200, 0, 100, 50), 2},
                                                         {QRectF(400, 0, 100, 50), 3}}, "Bracket");
    // Only the groups are extended and the flat lists are not rebuilt, so the three parts in the
    // report line must come from the groups. Their area is 10000 + 2 x 5000 = 20000 mm², or 2% of
    // the sheet, and the rightmost edge is at 400 + 100 = 500 mm.
    mixed.groups.append(brackets.groups);
    // A width of zero must not lead to a division by zero: the fill is reported as 0, while the
    // extent still comes from the part.
    SheetNestResult zero = sheetOf("Z", 0, 500, {{QRectF(0, 0, 10, 10), 4}}, "Arm");
    SheetNestResult none = sheetOf("E", 1000, 500, {});
    NestingWorker worker({}, {}, {}, {}, 5.0);
    NestRun run;
    run.results = {mixed, zero, none};
    MessageCapture capture;
    reportFinalSheets(worker, run);
    EXPECT_EQ(capture.lines(QtDebugMsg),
              (QStringList{"FINAL_SHEET 1 fill=2.00% extent=500.00mm parts=3 mix=[Arm=1, Bracket=2]",
                           "FINAL_SHEET 2 fill=0.00% extent=10.00mm parts=1 mix=[Arm=1]",
                           "FINAL_SHEET 3 fill=0.00% extent=0.00mm parts=0 mix=[]"}));
}

TEST(FinalReports, overlapCheckReportsTenPairsAndCountsAll)
{
    // Thirteen strips all crossing one bar: twelve overlapping pairs with the bar... and the
    // strips among themselves do not touch. One pair touches over 1 mm² only.
    QList<std::pair<QRectF, int>> parts{{QRectF(0, 0, 1000, 10), 0}};
    // Each strip is 20 wide and starts at y = 5 under a bar edge at y = 10, so each pair shares 20
    // x 5 = 100 mm². A step of 60 leaves 40 mm between neighbouring strips.
    for (int i = 0; i < 12; ++i)
        parts.append({QRectF(20 + 60 * i, 5, 20, 40), i + 1});
    parts.append({QRectF(900, 9.95, 20, 40), 50}); // 20 x 0.05 = 1 mm² with the bar
    NestingWorker worker({}, {}, {}, {}, 5.0);
    NestRun run;
    run.results = {sheetOf("S", 1000, 1000, parts)};
    // Only the value "1" switches the check on; with "2" it must stay completely silent.
    for (const char *value : {"2", "1"}) {
        qputenv("QUILLON_OVERLAP_CHECK", value);
        MessageCapture capture;
        checkOverlaps(worker, run);
        const QStringList overlaps = capture.linesStartingWith("OVERLAP sheet");
        if (QByteArray(value) == "1") {
            // The single pairs stop at ten lines, but the summary counts all twelve. The
            // thirteenth contact, with its 1 mm², is in neither.
            ASSERT_EQ(overlaps.size(), 10);
            EXPECT_EQ(overlaps[0], "OVERLAP sheet 1: \"P\" x \"P\" area=100.00 mm2");
            EXPECT_EQ(capture.linesStartingWith("Overlap check:"),
                      QStringList{"Overlap check: 12 overlapping pair(s), worst 100 mm2"});
        } else {
            EXPECT_TRUE(capture.lines().isEmpty());
        }
    }
    // The variable belongs to the whole process and would otherwise switch the check on for tests
    // that run later.
    qunsetenv("QUILLON_OVERLAP_CHECK");
}

TEST(LayoutDump, writesSheetsGroupsAndHolesAndReplacesAnEarlierFile)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath("layout.json");
    SheetNestResult withHole = sheetOf("S", 1000, 500, {{QRectF(0, 0, 300, 300), 4}});
    withHole.groups[0].holes = {rectRing(100, 100, 50, 50)};
    SheetNestResult empty = sheetOf("S (#2)", 1000, 500, {});
    SheetNestResult plain = sheetOf("T", 800, 400, {{QRectF(10, 20, 30, 40), 5}});

    ASSERT_TRUE(writeLayoutDump(path, {plain}, 2.0));
    // The second dump goes to the same path with other content, so two sheets and a spacing of 5
    // in the file prove that the first one was replaced and not extended.
    ASSERT_TRUE(writeLayoutDump(path, {withHole, empty}, 5.0));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray text = file.readAll();
    const QJsonObject top = QJsonDocument::fromJson(text).object();
    EXPECT_TRUE(text.contains("\n    ")) << "indented";
    // QJsonObject returns its keys sorted, so the expected lists are alphabetical whatever order
    // they were written in.
    EXPECT_EQ(top.keys(), (QStringList{"sheets", "spacing"}));
    EXPECT_EQ(top["spacing"].toDouble(), 5.0);
    const QJsonArray sheets = top["sheets"].toArray();
    ASSERT_EQ(sheets.size(), 2);
    const QJsonObject first = sheets[0].toObject();
    EXPECT_EQ(first.keys(), (QStringList{"groups", "height", "name", "width"}));
    EXPECT_EQ(first["name"].toString(), "S");
    EXPECT_EQ(first["width"].toDouble(), 1000.0);
    const QJsonObject group = first["groups"].toArray()[0].toObject();
    EXPECT_EQ(group.keys(), (QStringList{"contour", "holes", "id", "name"}));
    EXPECT_EQ(group["id"].toInt(), 4);
    EXPECT_EQ(group["contour"].toArray()[2].toArray(), (QJsonArray{300.0, 300.0}));
    EXPECT_EQ(group["holes"].toArray()[0].toArray()[0].toArray(), (QJsonArray{100.0, 100.0}));
    EXPECT_TRUE(sheets[1].toObject()["groups"].toArray().isEmpty());

    plain.groups[0].holes.clear();
    ASSERT_TRUE(writeLayoutDump(path, {plain}, 2.0));
    // A QFile that is still open cannot be opened again, and the handle has to be reopened to read
    // the newly written content.
    file.close();
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QJsonObject again = QJsonDocument::fromJson(file.readAll()).object();
    EXPECT_TRUE(again["sheets"].toArray()[0].toObject()["groups"].toArray()[0].toObject()["holes"]
                    .toArray().isEmpty());
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"layout.json"})
        << "no temporary file left behind";
}

TEST(LayoutDump, unwritablePathWritesNothing)
{
    QTemporaryDir dir;
    // The directory "missing" is never created, so the write has to fail, and it must not create
    // the directory itself.
    const QString path = dir.filePath("missing/layout.json");
    EXPECT_FALSE(writeLayoutDump(path, {}, 5.0));
    EXPECT_FALSE(QFile::exists(path));
}
