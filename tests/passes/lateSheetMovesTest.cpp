// The late-sheet search's pure pieces on small hand-built layouts: the identity check and fill
// measures of a layout, the accept rule with its line, the sort orders, the write-back of one
// sheet and the pair move, and the receiver visit's measures.
#include "nestingLateSheet.h"
#include "nestingPasses.h"

#include "lateSheetFixtures.h"
#include "messageCapture.h"
#include "shelfStandIn.h"

#include <gtest/gtest.h>

#include <functional>

using namespace LateSheetFixtures;
using namespace SheetFixtures;

namespace {

// A 100 x 100 sheet with full-width strips of the given heights stacked from the top: each
// strip of height h adds h % to the sheet's fill.
SheetNestResult strips(const QString &name, const QList<std::pair<int, double>> &strips)
{
    // The strips touch one another and the sheet edges, with none of the kSpacing gap, so these
    // sheets suit area sums and id lists but would not pass expectClearAndCongruent.
    QList<Copy> copies;
    double y = 0.0;
    for (const auto &[id, h] : strips) {
        copies.append({id, QPointF(0, y), 100, h, {}});
        // The running y puts the next strip directly under this one. Heights 60 and 20 give strips
        // at y 0 and 60 and a fill of 8000 / 10000 = 0.8. The heights on a sheet must not add up
        // to more than 100.
        y += h;
    }
    return sheetOf(name, 100, 100, copies);
}

} // namespace

// --- Judging a layout ------------------------------------------------------------------------

TEST(LateSheetJudging, fillStatistics)
{
    struct Case {
        const char *name;
        QList<SheetNestResult> layout;
        FillStats expected;
    };
    // The tail is the emptiest sheet's fill, leading is the mean fill of the others, and
    // concentration is the sum of the squared fills. For 0.9, 0.3 and 0.6 that is (0.9 + 0.6) / 2
    // = 0.75, 0.3 and 0.81 + 0.09 + 0.36 = 1.26. A single sheet counts as both leading and tail,
    // and an empty layout gives zeros rather than a division by zero.
    const Case cases[] = {
        {"one sheet", {strips("A", {{1, 40}})}, {0.4, 0.4, 0.16}},
        {"three sheets", {strips("A", {{1, 90}}), strips("B", {{2, 30}}), strips("C", {{3, 60}})},
         {0.75, 0.3, 1.26}},
        {"the first of two equal tails", {strips("A", {{1, 20}}), strips("B", {{2, 20}}),
                                          strips("C", {{3, 80}})},
         {0.5, 0.2, 0.72}},
        {"empty layout", {}, {0.0, 0.0, 0.0}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const FillStats stats = fillStatistics(c.layout);
        // Fills such as 0.9 have no exact binary form, so sums and squares of them are compared
        // with a small tolerance.
        EXPECT_NEAR(stats.leading, c.expected.leading, 1e-12);
        EXPECT_NEAR(stats.tail, c.expected.tail, 1e-12);
        EXPECT_NEAR(stats.concentration, c.expected.concentration, 1e-12);
    }
}

// The verdict comes back through the `ok` argument and the ids through the return value. Each case
// damages a fresh copy of one sound layout, so a failure points at a single rule.
TEST(LateSheetJudging, collectLayoutIdsFindsEveryIdentityFault)
{
    // A: a plate (1) and a frame with a hole (2); B: a plate (3).
    const QList<SheetNestResult> sound{
        sheetOf("A", 1000, 1000,
                {{1, QPointF(0, 0), 100, 100, {}},
                 {2, QPointF(200, 0), 200, 200, {QRectF(50, 50, 100, 100)}}}),
        sheetOf("B", 1000, 1000, {{3, QPointF(0, 0), 100, 100, {}}})};
    using Edit = std::function<void(QList<SheetNestResult> &)>;
    struct Case {
        const char *name;
        Edit edit;
    };
    const Case cases[] = {
        {"source lists of different lengths", [](auto &l) { l[0].sourceNames.removeLast(); }},
        {"a negative source id",
         [](auto &l) {
             // The source id and the group id change together. The two lists still agree with each
             // other, which leaves the negative sign as the only fault.
             l[1].sourceIds[0] = -1;
             l[1].groups[0].sourceItemId = -1;
         }},
        {"a contour on one sheet and its hole on another",
         [](auto &l) {
             // All three source lists hand over their last entry, so their lengths stay equal on
             // both sheets and the length check cannot be what refuses the layout. Id 2 then has
             // loops on A and on B.
             l[1].sourcePolygons.append(l[0].sourcePolygons.takeLast());
             l[1].sourceNames.append(l[0].sourceNames.takeLast());
             l[1].sourceIds.append(l[0].sourceIds.takeLast());
         }},
        {"a group with a negative id", [](auto &l) { l[0].groups[0].sourceItemId = -5; }},
        {"two groups with one id on a sheet", [](auto &l) { l[0].groups.append(l[0].groups[0]); }},
        {"a group id on two sheets", [](auto &l) { l[1].groups.append(l[0].groups[0]); }},
        {"group ids not the sheet's source ids", [](auto &l) { l[0].groups.removeFirst(); }},
        {"a group of no source at all", [](auto &l) {
             // The copied group gets id 9, which is in no source list and on no other group, so it
             // is neither a duplicate nor shared between sheets.
             l[1].groups.append(l[1].groups[0]);
             l[1].groups.last().sourceItemId = 9;
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QList<SheetNestResult> layout = sound;
        c.edit(layout);
        // The flag starts at the opposite of the expected answer, here and in the sound cases
        // below, so a call that forgot to write it would fail the test.
        bool ok = true;
        collectLayoutIds(layout, ok);
        EXPECT_FALSE(ok);
    }
    bool ok = false;
    EXPECT_EQ(collectLayoutIds(sound, ok), QSet<int>({1, 2, 3}));
    EXPECT_TRUE(ok);
    // A layout without sheets counts as sound and yields an empty set.
    ok = false;
    EXPECT_TRUE(collectLayoutIds({}, ok).isEmpty());
    EXPECT_TRUE(ok);
}

TEST(LateSheetJudging, acceptLnsMoveTakesFewerSheetsOrAClearlyBetterFill)
{
    // The current layout: A 60 % full (1), B 30 % (2 and a 0.4 % or 0.6 % strip 3).
    const auto current = [](double small) {
        // The two strips on B add up to 30 whatever `small` is, so both variants start from fills
        // 0.6 and 0.3. Only the amount that `moved` shifts to A differs.
        return QList<SheetNestResult>{strips("A", {{1, 60}}), strips("B", {{2, 30 - small}, {3, small}})};
    };
    const auto moved = [](double small) {
        return QList<SheetNestResult>{strips("A", {{1, 60}, {3, small}}), strips("B", {{2, 30 - small}})};
    };
    struct Case {
        const char *name;
        QList<SheetNestResult> current;
        QList<SheetNestResult> candidate;
        bool accepted;
    };
    // Moving 0.4 % changes the fills from 0.6 and 0.3 to 0.604 and 0.296, which is too little,
    // while 0.6 % gives 0.606 and 0.294 and is enough. A saved sheet wins even though the tail
    // rises from 0.3 to 0.9. The lost copy case also saves a sheet, so it is the comparison with
    // the ids {1, 2, 3} that has to refuse it.
    const Case cases[] = {
        {"one sheet fewer, though the tail is fuller", current(0.4),
         {strips("A", {{1, 60}, {2, 29.6}, {3, 0.4}})}, true},
        {"tail 0.004 emptier and leading 0.004 fuller", current(0.4), moved(0.4), false},
        {"tail 0.006 emptier", current(0.6), moved(0.6), true},
        {"one sheet more", current(0.4),
         {strips("A", {{1, 60}}), strips("B", {{2, 29.6}}), strips("C", {{3, 0.4}})}, false},
        {"a copy lost", current(0.4), {strips("A", {{1, 60}, {2, 29.6}})}, false},
        {"a copy on two sheets", current(0.4),
         {strips("A", {{1, 60}, {3, 0.4}}), strips("B", {{2, 29.6}, {3, 0.4}})}, false},
        {"the same layout", current(0.4), current(0.4), false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Both layouts are copied because an accepted move changes `layout` and empties
        // `candidate`, while the checks below still need the sizes from the case.
        QList<SheetNestResult> layout = c.current;
        QList<SheetNestResult> candidate = c.candidate;
        // Starting values other than zero tell the two updates apart: the improvement count goes
        // up by one, from 3 to 4, while the calls base is replaced by the current run count, 17.
        int improvements = 3;
        int callsBase = 5;
        MessageCapture capture;
        EXPECT_EQ(acceptLnsMove(candidate, QStringLiteral("direct/semi"), 7, 0, {1, 2, 3}, layout,
                                improvements, callsBase, 17),
                  c.accepted);
        EXPECT_EQ(improvements, c.accepted ? 4 : 3);
        EXPECT_EQ(callsBase, c.accepted ? 17 : 5);
        EXPECT_EQ(layout.size(), (c.accepted ? c.candidate : c.current).size());
        // An accepted candidate is left empty, so a caller must not read it after a true result. A
        // refused one keeps its sheets.
        EXPECT_EQ(candidate.isEmpty(), c.accepted);
        EXPECT_EQ(capture.linesStartingWith("Late-sheet LNS:").size(), c.accepted ? 1 : 0);
    }
}

TEST(LateSheetJudging, acceptedMoveLineQuotesTheLabel)
{
    // Before the move the concentration is 0.8² + 0.1² = 0.65. Afterwards one sheet of 0.9
    // remains, so leading and tail are both 0.9 and the concentration is 0.81.
    QList<SheetNestResult> layout{strips("A", {{1, 80}}), strips("B", {{2, 10}})};
    QList<SheetNestResult> candidate{strips("A", {{1, 80}, {2, 10}})};
    int improvements = 0;
    int callsBase = 0;
    MessageCapture capture;
    ASSERT_TRUE(acceptLnsMove(candidate, QStringLiteral("direct/semi"), 7, 0, {1, 2}, layout,
                              improvements, callsBase, 9));
    // Part 7 is on neither sheet, yet the move is accepted: the part number is quoted in the line
    // and does not have to belong to the layout.
    EXPECT_EQ(capture.linesStartingWith("Late-sheet LNS:"),
              QStringList({"Late-sheet LNS: \"direct/semi\" part 7 blockers 0 leading 0.8 -> 0.9 "
                           "tail 0.1 -> 0.9 concentration 0.65 -> 0.81"}));
}

// --- Orders ----------------------------------------------------------------------------------

TEST(LateSheetOrders, comparisons)
{
    const auto scored = [](double score, int count) {
        ScoredIdSet set{{}, score};
        // Only the number of ids matters to the comparison, so the ids are simply 0 to count - 1.
        for (int i = 0; i < count; ++i)
            set.ids.insert(i);
        return set;
    };
    // Clearly lighter first, whatever the count; within 1.0, fewer ids first.
    EXPECT_TRUE(compareScoredSets(scored(10, 3), scored(11.5, 1)));
    EXPECT_FALSE(compareScoredSets(scored(11.5, 1), scored(10, 3)));
    // Scores 11 and 10 are exactly 1.0 apart, which still counts as a tie, so one id goes ahead of
    // two despite the higher score.
    EXPECT_TRUE(compareScoredSets(scored(11, 1), scored(10, 2)));
    EXPECT_FALSE(compareScoredSets(scored(10, 2), scored(11, 1)));
    // With a tied score and equal counts the lower score does not decide, so 10 is not put ahead
    // of 10.5.
    EXPECT_FALSE(compareScoredSets(scored(10, 2), scored(10.5, 2)));

    const QHash<int, double> values{{1, 5.0}, {2, 3.0}};
    EXPECT_TRUE(compareIdsByValueDesc(1, 2, values));
    EXPECT_TRUE(compareIdsByValueDesc(2, 9, values)); // a missing id counts 0
    // Two missing ids both count 0. Equal values must compare false, or each would claim to come
    // before the other.
    EXPECT_FALSE(compareIdsByValueDesc(8, 9, {}));
    EXPECT_TRUE(compareIdsByValueAsc(2, 1, values));
    EXPECT_TRUE(compareIdsByValueAsc(9, 2, values));
    const QHash<int, double> second{{1, 1.0}, {3, 4.0}};
    // The first value sorts ascending, so 3.0 for id 2 goes ahead of 5.0 for id 1 and the second
    // table is not needed.
    EXPECT_TRUE(compareIdsByTwoValues(2, 1, values, second));
    EXPECT_TRUE(compareIdsByTwoValues(3, 4, {{3, 0.0}}, second)); // equal first, more second
    EXPECT_FALSE(compareIdsByTwoValues(4, 3, {}, second));

    // Sheets: 50 %, 50 % + 1e-10 and 30 % full.
    QList<SheetNestResult> layout{strips("A", {{1, 50}}), strips("B", {{2, 50}}),
                                  strips("C", {{3, 30}})};
    // Narrowing the sheet raises its fill to 0.5 x (1 + 2e-10), which is 0.5 + 1e-10. B is thus
    // slightly fuller than A, and a plain comparison of fills would put A first. Only the
    // tolerance lets the index decide.
    layout[1].width = 100.0 / (1.0 + 2e-10);
    EXPECT_TRUE(compareSheetsByFill(2, 0, layout));
    EXPECT_FALSE(compareSheetsByFill(0, 2, layout));
    EXPECT_TRUE(compareSheetsByFill(1, 0, layout)); // a tie within 1e-9: the later index first
    EXPECT_FALSE(compareSheetsByFill(0, 1, layout));
    // A sheet must not come before itself, since sorting relies on that.
    EXPECT_FALSE(compareSheetsByFill(0, 0, layout));
}

TEST(LateSheetOrders, toleranceChainsSortWithinTheRange)
{
    // Scores 0.6 apart form chains in which every neighbour ties with the next but the ends do
    // not, and ids counts that run against the scores: no strict weak order. The sort must stay
    // inside the range and keep every element.
    QList<ScoredIdSet> sets;
    for (int i = 0; i < 200; ++i) {
        // 37 and 200 share no factor, so i * 37 % 200 takes each value from 0 to 199 once. The
        // scores are 0 to 119.4 in steps of 0.6, shuffled. One step is within the 1.0 tolerance
        // and two steps, 1.2, are not.
        ScoredIdSet set{{}, 0.6 * double((i * 37) % 200)};
        for (int k = 0; k < (i * 13) % 7; ++k)
            set.ids.insert(i * 10 + k);
        sets.append(set);
    }
    QList<ScoredIdSet> sorted = sets;
    // With such a comparison std::sort has undefined behaviour and may run past the ends of the
    // list, which is why the search's own sort is called here.
    lateSheetSort(sorted.begin(), sorted.end(), compareScoredSets);
    ASSERT_EQ(sorted.size(), sets.size());
    QList<double> before;
    QList<double> after;
    for (qsizetype i = 0; i < sets.size(); ++i) {
        before.append(sets[i].score);
        after.append(sorted[i].score);
    }
    // No single order is right for these sets, so the result is not checked for order. Sorting the
    // scores of both lists shows that none was lost or doubled.
    std::sort(before.begin(), before.end());
    std::sort(after.begin(), after.end());
    EXPECT_EQ(after, before);
}

// --- Write-back ------------------------------------------------------------------------------

namespace {

// A sheet holding only copy 7, and a cache in which several entries each break one rule of the
// write-back. Id 11 has loops and a name but is not in `order`, while 5 stands before 3 there so
// that id order and group order can differ.
struct WriteBack {
    WriteBack()
    {
        cache[3] = {{box(0, 0, 200, 200), box(50, 50, 100, 100)},
                    {QStringLiteral("Frame"), QStringLiteral("Frame")}};
        cache[5] = {{box(0, 0, 40, 40)}, {QStringLiteral("Box")}};
        cache[7] = {{box(0, 0, 30, 30)}, {QStringLiteral("Old")}};
        cache[8] = {{box(0, 0, 10, 10)}, {}};  // names missing
        cache[9] = {{}, {}};                     // no loops
        cache[11] = {{box(0, 0, 20, 20)}, {QStringLiteral("Stray")}};
        sheet = sheetOf("S", 1000, 1000, {{7, QPointF(0, 0), 30, 30, {}, QStringLiteral("Old")}});
    }
    QList<int> order{5, 3, 7, 8, 9};
    QHash<int, SourceLoops> cache;
    SheetNestResult sheet;
};

// Builds the group a sound answer would hold for `id`: the first cached loop becomes the contour
// and the rest become holes, all moved by (x, 500). An id without cached loops gives an empty
// contour, which the caller has to replace.
PlacedGroup placed(int id, double x, const QHash<int, SourceLoops> &cache)
{
    PlacedGroup g{{}, {}, cache.value(id).loopNames.value(0), id};
    const QList<QPolygonF> loops = cache.value(id).loops;
    for (qsizetype i = 0; i < loops.size(); ++i) {
        const QPolygonF moved = loops[i].translated(x, 500);
        if (i == 0)
            g.contour = moved;
        else
            g.holes.append(moved);
    }
    return g;
}

} // namespace

TEST(LateSheetWriteBack, replacesGroupsAndRebuildsEveryList)
{
    WriteBack f;
    // The groups come as 3, 5 while the id order has 5 before 3, so a list built in the wrong
    // order shows up below.
    const QList<PlacedGroup> groups{placed(3, 0, f.cache), placed(5, 300, f.cache)};
    ASSERT_TRUE(applySheetGroups(f.order, f.cache, f.sheet, groups, {3, 5}));
    EXPECT_EQ(f.sheet.groups.size(), 2);
    // Drawing lists in group order, one name per group; source lists in id order.
    EXPECT_EQ(f.sheet.flatPolygons,
              QList<QPolygonF>({groups[0].contour, groups[0].holes[0], groups[1].contour}));
    EXPECT_EQ(f.sheet.flatNames, QStringList({"Frame", "Box"}));
    EXPECT_EQ(f.sheet.sourceIds, QList<int>({5, 3, 3}));
    EXPECT_EQ(f.sheet.sourcePolygons, f.cache[5].loops + f.cache[3].loops);
    EXPECT_EQ(f.sheet.sourceNames, QStringList({"Box", "Frame", "Frame"}));
    // Copies are counted by group, not by loop: the frame has two loops and the box one, which
    // makes 2 copies and not 3.
    EXPECT_EQ(f.sheet.placedCopies, 2);
    EXPECT_EQ(f.sheet.name, "S");
    EXPECT_EQ(f.sheet.width, 1000);

    // No groups with no expected ids is a valid write-back that clears the sheet, as happens when
    // a sheet's last copies leave it.
    ASSERT_TRUE(applySheetGroups(f.order, f.cache, f.sheet, {}, {}));
    EXPECT_TRUE(f.sheet.groups.isEmpty());
    EXPECT_TRUE(f.sheet.flatPolygons.isEmpty());
    EXPECT_TRUE(f.sheet.flatNames.isEmpty());
    EXPECT_TRUE(f.sheet.sourcePolygons.isEmpty());
    EXPECT_TRUE(f.sheet.sourceNames.isEmpty());
    EXPECT_TRUE(f.sheet.sourceIds.isEmpty());
    EXPECT_EQ(f.sheet.placedCopies, 0);
}

TEST(LateSheetWriteBack, refusalLeavesTheSheetAsItWas)
{
    struct Case {
        const char *name;
        QList<int> groupIds;
        QSet<int> expected;
    };
    // In most cases the expected ids match the groups' ids, so the set comparison alone would let
    // them through. Groups 3 and 3, for instance, form the set {3}, and only the count of two
    // groups against one id gives the duplicate away.
    const Case cases[] = {
        {"two groups with one id", {3, 3}, {3}},
        {"a group with id -1", {3, -1}, {3, -1}},
        {"fewer groups than expected", {3}, {3, 5}},
        {"an id missing from the id order", {3, 11}, {3, 11}},
        {"an id without a cache entry", {3, 12}, {3, 12}},
        {"loops and names of different lengths", {8}, {8}},
        {"an entry without loops", {9}, {9}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        WriteBack f;
        QList<PlacedGroup> groups;
        for (int id : c.groupIds)
            groups.append(placed(id, 100.0 * groups.size(), f.cache));
        // Ids -1, 12 and 9 have no cached loops, so `placed` leaves their contour empty. A real
        // box is put in, so that the refusal has to come from the ids or the cache and not from an
        // empty outline.
        if (groups.last().contour.isEmpty())
            groups.last().contour = box(900, 900, 10, 10);
        // The write-back must check everything before it changes anything. A refusal halfway
        // through would leave lists that disagree, so each one is compared with this copy.
        const SheetNestResult before = f.sheet;
        EXPECT_FALSE(applySheetGroups(f.order, f.cache, f.sheet, groups, c.expected));
        EXPECT_EQ(f.sheet.groups.size(), before.groups.size());
        EXPECT_EQ(f.sheet.groups.first().sourceItemId, 7);
        EXPECT_EQ(f.sheet.flatPolygons, before.flatPolygons);
        EXPECT_EQ(f.sheet.flatNames, before.flatNames);
        EXPECT_EQ(f.sheet.sourcePolygons, before.sourcePolygons);
        EXPECT_EQ(f.sheet.sourceNames, before.sourceNames);
        EXPECT_EQ(f.sheet.sourceIds, before.sourceIds);
        EXPECT_EQ(f.sheet.placedCopies, before.placedCopies);
    }
}

// --- The receiver visit ----------------------------------------------------------------------

TEST(LateSheetVisitTest, itemSizeKey)
{
    QHash<int, SourceLoops> cache;
    // The key holds hundredths of a millimetre with the longer side first: 120.004 becomes 12000
    // and 35.5 becomes 3550. The same part turned by a quarter, id 2, therefore shares the key.
    cache[1] = {{box(0, 0, 120.004, 35.5)}, {QStringLiteral("bracket")}};
    cache[2] = {{box(0, 0, 35.5, 120.004)}, {QStringLiteral("bracket")}};
    // 40.125 and 20.125 are exact in binary, so 4012.5 and 2012.5 are true halves and the rounding
    // direction is really tested.
    cache[3] = {{box(0, 0, 40.125, 20.125)}, {QStringLiteral("tab")}};  // halves round up
    cache[4] = {{box(0, 0, 10, 10), box(5, 5, 20, 30)}, {QStringLiteral("L"), QStringLiteral("x")}};
    EXPECT_EQ(itemSizeKey(cache, 1), "bracket|12000x3550");
    EXPECT_EQ(itemSizeKey(cache, 2), "bracket|12000x3550");
    EXPECT_EQ(itemSizeKey(cache, 3), "tab|4013x2013");
    // The two loops together span x 0 to 25 and y 0 to 35, and the name is taken from the first
    // loop.
    EXPECT_EQ(itemSizeKey(cache, 4), "L|3500x2500"); // the loops' united box
    // An unknown id gives an empty name and a zero size instead of failing.
    EXPECT_EQ(itemSizeKey(cache, 99), "|0x0");
}

TEST(LateSheetVisitTest, groupsWithoutIds)
{
    const QList<PlacedGroup> groups{{box(0, 0, 1, 1), {}, "a", 4}, {box(2, 0, 1, 1), {}, "b", 2},
                                    {box(4, 0, 1, 1), {}, "c", 9}};
    const auto ids = [](const QList<PlacedGroup> &list) {
        QList<int> out;
        for (const PlacedGroup &g : list)
            out.append(g.sourceItemId);
        return out;
    };
    // The ids 4, 2, 9 are deliberately unsorted, which shows that the remaining groups keep their
    // order.
    EXPECT_EQ(ids(groupsWithoutIds(groups, {})), QList<int>({4, 2, 9}));
    EXPECT_EQ(ids(groupsWithoutIds(groups, {2})), QList<int>({4, 9}));
    EXPECT_TRUE(groupsWithoutIds(groups, {4, 2, 9}).isEmpty());
}

TEST(LateSheetVisitTest, headroomIsWhatBringsTheReceiverTo89AndAHalfPercent)
{
    struct Case {
        double height; // of one full-width strip on a 100 x 100 sheet
        double headroom;
    };
    // The target is 0.895 x 10000 = 8950 mm². A strip of 50 uses 5000 and leaves 3950, and one of
    // 95 is already over the target, where the result stops at 0 instead of going negative.
    const Case cases[] = {{50, 3950}, {89.5, 0}, {95, 0}, {0, 8950}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.height);
        const SheetNestResult sheet = c.height > 0 ? strips("R", {{1, c.height}})
                                                   : strips("R", {});
        EXPECT_NEAR(receiverHeadroom(sheet), c.headroom, 1e-9);
    }
}

TEST(LateSheetVisitTest, visitRecordsComeFromTheCurrentLayout)
{
    const QList<SheetNestResult> layout{
        strips("A", {{1, 60}, {2, 20}}),
        strips("W", {{3, 5}, {4, 15}, {5, 10}})};
    LateSheetVisit visit;
    // The weakest sheet has to be set before the receiver, as `visitOf` also does. Its areas are
    // 500, 1500 and 1000 mm² for ids 3, 4 and 5, so the order by falling area is 4, 5, 3.
    beginWeakestSheet(visit, layout, 1);
    EXPECT_EQ(visit.weakestSortedIds, QList<int>({4, 5, 3}));
    EXPECT_DOUBLE_EQ(visit.weakestNetArea.value(4), 1500);
    // Set by hand as if an earlier receiver had taken a move, so that the check at the end proves
    // that starting a new receiver visit clears it.
    visit.accepted = true;
    beginReceiverVisit(visit, layout, 0);
    EXPECT_EQ(visit.r, 0);
    EXPECT_EQ(visit.R.name, "A");
    EXPECT_EQ(visit.W.name, "W");
    EXPECT_EQ(visit.receiverIds, QSet<int>({1, 2}));
    EXPECT_EQ(visit.weakestIds, QSet<int>({3, 4, 5}));
    EXPECT_DOUBLE_EQ(visit.A, 10000);
    // The strips of 60 and 20 cover 8000 of the 8950 mm² allowed, which leaves 950.
    EXPECT_NEAR(visit.H, 950, 1e-9);
    EXPECT_FALSE(visit.accepted);
}

TEST(LateSheetVisitTest, applyPairMoveWritesBothSheetsOfACopy)
{
    struct Case {
        const char *name;
        int r;
        int w;
        QList<int> receiverIds; // after the move
        QList<int> weakestIds;
        bool applied;
        int sheets;
    };
    // The first three cases pass sound groups with unusable sheet indices, so only the index check
    // can refuse them. When the weakest sheet gives up its last copies it is dropped from the
    // candidate, which leaves 2 sheets instead of 3.
    const Case cases[] = {
        {"receiver equals weakest", 1, 1, {1, 2, 3}, {4}, false, 0},
        {"receiver past the end", 3, 1, {1, 2, 3}, {4}, false, 0},
        {"weakest negative", 0, -1, {1, 2, 3}, {4}, false, 0},
        {"one copy moves", 0, 1, {1, 2, 3}, {4}, true, 3},
        {"the weakest sheet's last copies move", 0, 1, {1, 2, 3, 4}, {}, true, 2},
        {"a refused write-back", 0, 1, {1, 2, 3, 3}, {4}, false, 0},
    };
    ShelfStandIn engine(kSpacing);
    const QList<SheetNestResult> start{strips("A", {{1, 40}, {2, 20}}),
                                       strips("W", {{3, 10}, {4, 10}}),
                                       strips("C", {{5, 50}})};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Search search(engine, start);
        // Stacks the boxes of the given copies from the top, each in its cached size. The ids must
        // be on the start layout: operator[] would add an empty entry for an unknown one, and
        // first() needs a loop to return.
        const auto groupsFor = [&](const QList<int> &ids) {
            QList<PlacedGroup> groups;
            double y = 0.0;
            for (int id : ids) {
                const QRectF b = search.sourceCache[id].loops.first().boundingRect();
                groups.append({box(0, y, b.width(), b.height()), {}, "Part", id});
                y += b.height();
            }
            return groups;
        };
        // A set drops repeats, so {1, 2, 3, 3} becomes three ids for four groups, and that
        // mismatch is what makes the write-back refuse.
        const auto setOf = [](const QList<int> &ids) { return QSet<int>(ids.cbegin(), ids.cend()); };
        QList<SheetNestResult> candidate;
        EXPECT_EQ(applyPairMove(search.context, search.layout, c.r, c.w,
                                groupsFor(c.receiverIds), setOf(c.receiverIds),
                                groupsFor(c.weakestIds), setOf(c.weakestIds), candidate),
                  c.applied);
        // The current layout is never touched.
        ASSERT_EQ(search.layout.size(), 3);
        EXPECT_EQ(search.layout[0].sourceIds, QList<int>({1, 2}));
        EXPECT_EQ(search.layout[1].sourceIds, QList<int>({3, 4}));
        if (!c.applied)
            continue;
        ASSERT_EQ(candidate.size(), c.sheets);
        bool ok = false;
        // All five ids are still there, each on one sheet, so the move neither lost nor doubled a
        // copy.
        EXPECT_EQ(collectLayoutIds(candidate, ok), QSet<int>({1, 2, 3, 4, 5}));
        EXPECT_TRUE(ok);
        // The id order taken from the start layout is 1 to 5, so the rebuilt source list comes out
        // ascending and can be compared directly with the case's list.
        EXPECT_EQ(candidate[0].sourceIds, c.receiverIds);
        // C stands behind the weakest sheet. Finding it last in both applied cases shows that the
        // emptied sheet was the one removed and that the sheet behind it moved up.
        EXPECT_EQ(candidate.last().name, "C");
    }
}
