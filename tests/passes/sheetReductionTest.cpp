// Sheet reduction on hand-built layouts with the shelf stand-in engine: which sheets it empties,
// drains and merges, its lines and counters, and that every copy stays exactly once whatever the
// engine answers or when a stop comes.
#include "nestingPasses.h"
#include "nestingWorker.h"

#include "messageCapture.h"
#include "sheetReductionFixtures.h"
#include "shelfStandIn.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

#include <memory>

using namespace SheetFixtures;

namespace {

constexpr double kSpacing = 5.0;

struct Profile {
    int before = -1;
    int after = -1;
    int fillCalls = -1;
    int repackCalls = -1;
    int feasibilitySkips = -1;
};

// The closing info line's figures; all -1 when there is no such line.
Profile profileOf(const MessageCapture &capture)
{
    static const QRegularExpression pattern(QStringLiteral(
        "^NEST_PROFILE phase=consolidation ms=\\d+ sheets=(\\d+)->(\\d+) fillCalls=(\\d+) "
        "repackCalls=(\\d+) feasibilitySkips=(\\d+)$"));
    Profile profile;
    for (const QString &line : capture.lines(QtInfoMsg)) {
        const QRegularExpressionMatch m = pattern.match(line);
        if (!m.hasMatch())
            continue;
        profile = {m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt(),
                   m.captured(4).toInt(), m.captured(5).toInt()};
    }
    return profile;
}

QStringList reductionLines(const MessageCapture &capture)
{
    QStringList lines;
    for (const QString &line : capture.lines(QtDebugMsg)) {
        if (line.startsWith("Sheet-reduction") || line.startsWith("Concentration"))
            lines.append(line);
    }
    return lines;
}

struct Pass {
    Pass() : worker({}, {}, {}, {}, kSpacing), engine(kSpacing, &worker.stopRequested) {}
    void run(QList<SheetNestResult> &sheets) { reduceSheets(worker, sheets, &engine); }
    NestingWorker worker;
    ShelfStandIn engine;
};

// Three 1000 x 1000 sheets of four 100 mm squares each.
QList<SheetNestResult> threeLightSheets()
{
    return {sheetOf("A", 1000, 1000, squareRows(idRange(0, 4), 100, kSpacing, 1000)),
            sheetOf("B", 1000, 1000, squareRows(idRange(4, 4), 100, kSpacing, 1000)),
            sheetOf("C", 1000, 1000, squareRows(idRange(8, 4), 100, kSpacing, 1000))};
}

// Two sheets with one plate each, centred so that nothing else fits beside it.
QList<SheetNestResult> twoPlates(double side, double secondHeight = 1000)
{
    return {sheetOf("A", 1000, 1000, {{0, QPointF(2.5, 2.5), side, side}}),
            sheetOf("B", 1000, secondHeight, {{1, QPointF(2.5, 2.5), side, side}})};
}

// Sheets of 300 mm squares, nine to a full sheet: the four of C go two to A and two to B, and
// the full sheet D is the last target tried.
QList<SheetNestResult> splitAcrossTwoTargets()
{
    return {sheetOf("A", 1000, 1000, squareRows(idRange(0, 7), 300, kSpacing, 1000)),
            sheetOf("B", 1000, 1000, squareRows(idRange(7, 7), 300, kSpacing, 1000)),
            sheetOf("C", 1000, 1000, squareRows(idRange(14, 4), 300, kSpacing, 1000)),
            sheetOf("D", 1000, 1000, squareRows(idRange(18, 9), 300, kSpacing, 1000))};
}

} // namespace

TEST(SheetReduction, singleSheetOrRaisedStopLeavesTheListAloneAndSilent)
{
    for (const bool stopped : {false, true}) {
        SCOPED_TRACE(stopped ? "stop raised" : "one sheet");
        Pass pass;
        QList<SheetNestResult> sheets = threeLightSheets();
        if (stopped)
            pass.worker.requestStop();
        else
            sheets = sheets.mid(0, 1);
        const QList<SheetNestResult> before = sheets;
        MessageCapture capture;
        pass.run(sheets);
        EXPECT_TRUE(capture.lines().isEmpty()) << qPrintable(capture.lines().join('\n'));
        EXPECT_EQ(pass.engine.callCount(), 0);
        ASSERT_EQ(sheets.size(), before.size());
        for (qsizetype i = 0; i < sheets.size(); ++i)
            EXPECT_EQ(sheets[i].sourceIds, before[i].sourceIds);
    }
}

TEST(SheetReduction, sheetWithoutPartsIsDroppedWithoutAClearedLine)
{
    Pass pass;
    QList<SheetNestResult> sheets{sheetOf("Full", 1000, 1000,
                                          squareRows(idRange(0, 3), 100, kSpacing, 1000)),
                                  sheetOf("Empty", 1000, 1000, {})};
    MessageCapture capture;
    pass.run(sheets);
    ASSERT_EQ(sheets.size(), 1);
    EXPECT_EQ(sheets[0].name, "Full");
    EXPECT_EQ(reductionLines(capture),
              (QStringList{"Sheet-reduction: starting with 2 sheets",
                           "Sheet-reduction: done — 2 -> 1 sheets"}));
    expectEveryCopyOnce(sheets, QSet<int>{0, 1, 2}, kSpacing);
}

TEST(SheetReduction, threeLightSheetsEndOnOneWithTheirLinesInOrder)
{
    Pass pass;
    QList<SheetNestResult> sheets = threeLightSheets();
    MessageCapture capture;
    pass.run(sheets);

    ASSERT_EQ(sheets.size(), 1);
    expectEveryCopyOnce(sheets, idSet(0, 12),
                        kSpacing);
    EXPECT_EQ(reductionLines(capture),
              (QStringList{"Sheet-reduction: starting with 3 sheets",
                           "Sheet-reduction: cleared a sheet -> 2 sheets",
                           "Sheet-reduction: cleared a sheet -> 1 sheets",
                           "Sheet-reduction: done — 3 -> 1 sheets"}));
    const QStringList info = capture.lines(QtInfoMsg);
    ASSERT_EQ(info.size(), 1);
    EXPECT_TRUE(QRegularExpression(QStringLiteral(
                    "^NEST_PROFILE phase=consolidation ms=\\d+ sheets=3->1 fillCalls=\\d+ "
                    "repackCalls=\\d+ feasibilitySkips=\\d+$"))
                    .match(info[0])
                    .hasMatch())
        << qPrintable(info[0]);
    EXPECT_TRUE(capture.lines(QtWarningMsg).isEmpty());
    // Every fill ran the semi-discrete placer without order search or pairing, and only
    // re-packs on a blank sheet interlock.
    for (const ShelfStandIn::Call &call : pass.engine.calls()) {
        EXPECT_EQ(call.container, QSizeF(1000, 1000));
        EXPECT_EQ(call.settings.placementMode, 1);
        EXPECT_FALSE(call.settings.optimise);
        EXPECT_FALSE(call.settings.prePairing);
        EXPECT_EQ(call.settings.interlock, call.entry == EngineEntry::RunGA);
        EXPECT_EQ(call.fixedGroups > 0, call.entry == EngineEntry::FillFreeSpaceSemi);
        EXPECT_EQ(call.spacing, kSpacing);
    }
}

// Two sheets that no fill can join, so that only the merge phase differs between the cases.
TEST(SheetReduction, mergeNeedsEqualSizesRoomByAreaAndOneSheet)
{
    struct Case {
        const char *label;
        QList<SheetNestResult> sheets;
        Profile profile;
        bool mergeTried;
    };
    const Case cases[] = {
        // Both copies re-packed together need two sheets: no change, but two re-packs count.
        {"fits by area, needs two sheets", twoPlates(700), {2, 2, 6, 5, 0}, true},
        {"sizes differ", twoPlates(700, 999), {2, 2, 6, 3, 0}, false},
        // 2 x 710² exceeds 1000²: the two fill tests and the merge are refused by area.
        {"over one sheet's area", twoPlates(710), {2, 2, 0, 1, 3}, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        Pass pass;
        QList<SheetNestResult> sheets = c.sheets;
        MessageCapture capture;
        pass.run(sheets);
        const Profile p = profileOf(capture);
        EXPECT_EQ(p.before, c.profile.before);
        EXPECT_EQ(p.after, c.profile.after);
        EXPECT_EQ(p.fillCalls, c.profile.fillCalls);
        EXPECT_EQ(p.repackCalls, c.profile.repackCalls);
        EXPECT_EQ(p.feasibilitySkips, c.profile.feasibilitySkips);
        bool mergeTried = false;
        for (const ShelfStandIn::Call &call : pass.engine.calls())
            mergeTried = mergeTried || call.ids.size() == 2;
        EXPECT_EQ(mergeTried, c.mergeTried);
        expectEveryCopyOnce(sheets, QSet<int>{0, 1}, kSpacing);
        EXPECT_EQ(sheets[0].name, "A");
        EXPECT_EQ(sheets[1].name, "B");
    }
}

TEST(SheetReduction, sheetTooHeavyToClearIsDrainedCountingHoles)
{
    // Three sheets about 70 % full: no sheet's parts fit into the others' free area, so the
    // first phase moves nothing. The lightest sheet's five squares then fit under the plate of
    // another sheet, and its plate with two holes stays behind as three flat entries.
    Copy holed{20, QPointF(2.5, 2.5), 990, 500, {QRectF(100, 100, 100, 100),
                                                 QRectF(400, 100, 100, 100)}};
    QList<Copy> lightest{holed};
    for (int i = 0; i < 5; ++i)
        lightest.append({21 + i, QPointF(2.5 + i * 185.0, 507.5), 180, 180});
    QList<SheetNestResult> sheets{sheetOf("L", 1000, 1000, lightest),
                                  sheetOf("A", 1000, 1000, {{0, QPointF(2.5, 2.5), 990, 700}}),
                                  sheetOf("B", 1000, 1000, {{1, QPointF(2.5, 2.5), 990, 700}})};
    Pass pass;
    MessageCapture capture;
    pass.run(sheets);

    EXPECT_EQ(reductionLines(capture),
              (QStringList{"Sheet-reduction: starting with 3 sheets",
                           "Concentration: drained the lightest sheet to 3 flat entries; retrying",
                           "Sheet-reduction: done — 3 -> 3 sheets"}));
    ASSERT_EQ(sheets.size(), 3);
    EXPECT_EQ(sheets[0].sourceIds, (QList<int>{20, 20, 20}));
    EXPECT_EQ(sheets[0].groups.size(), 1);
    expectEveryCopyOnce(sheets, QSet<int>{0, 1, 20, 21, 22, 23, 24, 25}, kSpacing);
}

TEST(SheetReduction, faultyEngineAnswersAreNeverCommitted)
{
    using Fault = ShelfStandIn::Fault;
    const struct {
        Fault fault;
        const char *label;
        bool warns;
    } faults[] = {
        {Fault::Repeat, "repeated copy", true},
        {Fault::Invent, "copy never asked for", true},
        {Fault::Negate, "negative id", true},
        {Fault::Drop, "dropped copy", false},
        {Fault::Overlap, "copy moved onto its neighbour", true},
    };
    const QSet<int> all = idSet(0, 12);
    for (const auto &f : faults) {
        for (int call = 0; call < 4; ++call) {
            SCOPED_TRACE(testing::Message() << f.label << " on call " << call);
            Pass pass;
            pass.engine.script(call, f.fault);
            QList<SheetNestResult> sheets = threeLightSheets();
            MessageCapture capture;
            pass.run(sheets);
            expectEveryCopyOnce(sheets, all, kSpacing);
            const QStringList warnings = capture.lines(QtWarningMsg);
            for (const QString &line : warnings)
                EXPECT_TRUE(line.startsWith("Sheet-reduction: engine answer not used — "))
                    << qPrintable(line);
            if (f.warns)
                EXPECT_EQ(warnings.size(), 1);
        }
    }
}

TEST(SheetReduction, mergedSheetKeepsTheRecordOfTheEmptierSheet)
{
    // With every free-space fill refused only the merge can join the two sheets.
    SheetNestResult emptier = sheetOf("Left", 1000, 1000,
                                      squareRows(idRange(0, 2), 100, kSpacing, 1000));
    emptier.material = "Steel";
    emptier.thickness = 3.0;
    emptier.edgeMargin = 10.0;
    emptier.marginLeft = 11.0;
    emptier.marginTop = 12.0;
    emptier.marginRight = 13.0;
    emptier.marginBottom = 14.0;
    SheetNestResult fuller = sheetOf("Right", 1000, 1000,
                                     squareRows(idRange(2, 3), 100, kSpacing, 1000));
    fuller.material = "Copper";
    fuller.thickness = 1.0;
    QList<SheetNestResult> sheets{fuller, emptier};
    Pass pass;
    pass.engine.refuse(EngineEntry::FillFreeSpaceSemi);
    MessageCapture capture;
    pass.run(sheets);

    ASSERT_EQ(sheets.size(), 1);
    const SheetNestResult &merged = sheets[0];
    EXPECT_EQ(merged.name, "Left");
    EXPECT_EQ(merged.material, "Steel");
    EXPECT_EQ(merged.thickness, 3.0);
    EXPECT_EQ(merged.edgeMargin, 10.0);
    EXPECT_EQ(QList<double>({merged.marginLeft, merged.marginTop, merged.marginRight,
                             merged.marginBottom}),
              QList<double>({11.0, 12.0, 13.0, 14.0}));
    EXPECT_TRUE(capture.contains("Sheet-reduction(merge): collapsed 2 sheets -> 1 sheets"));
    expectEveryCopyOnce(sheets, QSet<int>{0, 1, 2, 3, 4}, kSpacing);
}

TEST(SheetReduction, stopDuringAnEngineCallLeavesEveryCopyOnceWithoutClosingLines)
{
    // A stop on the third or fourth call comes after two of C's copies were committed to A while
    // they are still on C, with D still to be tried.
    const QSet<int> all = idSet(0, 27);
    for (int call = 0; call < 4; ++call) {
        SCOPED_TRACE(testing::Message() << "stop on call " << call);
        Pass pass;
        pass.engine.script(call, ShelfStandIn::Fault::RaiseStop, 1);
        QList<SheetNestResult> sheets = splitAcrossTwoTargets();
        MessageCapture capture;
        pass.run(sheets);
        ASSERT_TRUE(pass.worker.isStopRequested());
        EXPECT_EQ(sheets.size(), 4);
        expectEveryCopyOnce(sheets, all, kSpacing);
        EXPECT_TRUE(capture.lines(QtInfoMsg).isEmpty());
        EXPECT_EQ(reductionLines(capture), QStringList{"Sheet-reduction: starting with 4 sheets"});
    }
    // Without a stop the same layout loses C.
    Pass pass;
    QList<SheetNestResult> sheets = splitAcrossTwoTargets();
    pass.run(sheets);
    EXPECT_EQ(sheets.size(), 3);
    expectEveryCopyOnce(sheets, all, kSpacing);
}
