// The repeat-aware filler fill of a sheet: the hole-host reservation, kit, repeat count and
// quotas by table; the candidates, the winner and the retry with scripted candidates; the
// application inside the placement loop with the shelf stand-in engine and a scripted routine.
#include "nestingRepeatFill.h"
#include "nestingWorker.h"

#include "messageCapture.h"
#include "sheetEngineFakes.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Run tables of plain box copies; `holes` gives hole rectangles of a host.
struct Copies {
    RunTables tables;

    Copies &add(int id, int type, QSizeF box, const QList<QRectF> &holes = {})
    {
        tables.copyBounds.insert(id, QRectF(QPointF(0, 0), box));
        tables.copyBoxArea.insert(id, box.width() * box.height());
        double net = box.width() * box.height();
        for (const QRectF &hole : holes)
            net -= hole.width() * hole.height();
        tables.copyNetArea.insert(id, net);
        tables.copyPartType.insert(id, type);
        tables.partTypeName.insert(type, QStringLiteral("T%1").arg(type));
        if (!holes.isEmpty())
            tables.copyHoleRects.insert(id, holes);
        tables.copyCount = int(tables.copyBounds.size());
        return *this;
    }
    Copies &addRange(int firstId, int count, int type, QSizeF box)
    {
        for (int i = 0; i < count; ++i)
            add(firstId + i, type, box);
        return *this;
    }
};

UnitLists poolOf(const QList<int> &ids, const RunTables &tables)
{
    UnitLists pool;
    for (int id : ids) {
        const QRectF box = tables.copyBounds.value(id);
        pool.polygons.append(rectRing(0, 0, box.width(), box.height()));
        pool.names.append(QStringLiteral("P"));
        pool.ids.append(id);
    }
    return pool;
}

QList<int> idRange(int first, int count)
{
    QList<int> ids;
    for (int i = 0; i < count; ++i)
        ids.append(first + i);
    return ids;
}

// A built sheet holding `ids` side by side as boxes.
SheetNestResult sheetWith(const QList<int> &ids, const RunTables &tables, double w = 3000,
                          double h = 1500)
{
    SheetNestResult sheet;
    sheet.width = w;
    sheet.height = h;
    double x = 0;
    for (int id : ids) {
        const QRectF box = tables.copyBounds.value(id);
        sheet.groups.append({rectRing(x, 0, box.width(), box.height()), {}, QStringLiteral("P"), id});
        sheet.sourcePolygons.append(rectRing(0, 0, box.width(), box.height()));
        sheet.sourceNames.append(QStringLiteral("P"));
        sheet.sourceIds.append(id);
        x += box.width() + 10;
    }
    rebuildFlatLists(sheet);
    return sheet;
}

} // namespace

TEST(HoleHostReservation, holdsInsertsThatOnlyAPendingHostsOpeningFits)
{
    // Spacing 5: an insert of 190 x 190 needs 200 x 200 and fills such a hole completely.
    struct Case {
        const char *what;
        QList<QRectF> holesHere;    // of the host on the sheet (id 1)
        QList<QRectF> holesPending; // of the host still waiting (id 2)
        QSizeF insert;
        bool reserved;
    };
    const QRectF fits(0, 0, 200, 200);
    const QRectF tooSmall(0, 0, 150, 150);
    const QRectF tooLoose(0, 0, 400, 400); // fits, but fills only 25 %
    const Case cases[] = {
        {"fits only the pending host's opening", {tooSmall}, {fits}, {190, 190}, true},
        {"fits an opening here and a pending one", {fits}, {fits}, {190, 190}, false},
        {"fits an opening here only", {fits}, {tooSmall}, {190, 190}, false},
        {"the pending opening is far too loose", {tooSmall}, {tooLoose}, {190, 190}, false},
        {"fits the pending opening turned", {tooSmall}, {QRectF(0, 0, 310, 100)}, {90, 300}, true},
        {"fits the pending opening only without the spacing", {tooSmall}, {fits}, {195, 195}, false},
    };
    for (const Case &c : cases) {
        Copies copies;
        copies.add(1, 1, {1000, 1000}, c.holesHere).add(2, 2, {1000, 1000}, c.holesPending);
        copies.add(10, 10, c.insert).add(11, 11, {20, 20});
        MessageCapture capture;
        const QSet<int> reserved = holeHostReservation(poolOf({10, 11}, copies.tables), {1}, {2},
                                                       copies.tables, 5.0);
        EXPECT_EQ(reserved, c.reserved ? QSet<int>{10} : QSet<int>{}) << c.what;
        EXPECT_EQ(capture.lines(),
                  c.reserved ? QStringList{"Hole-host reservation: holding 1 insert(s) for "
                                           "pending frame openings"}
                             : QStringList{})
            << c.what;
    }
}

TEST(RepeatFillPlan, reservationComesFromTheSheetAndThePendingBigCopies)
{
    // Host 1 is on the sheet with a small opening, host 2 waits with one that insert 10 fills;
    // host 3 (already placed elsewhere, not in the pool) does not count.
    Copies copies;
    copies.add(1, 1, {1000, 1000}, {QRectF(0, 0, 100, 100)})
        .add(2, 1, {1000, 1000}, {QRectF(0, 0, 200, 200)})
        .add(10, 10, {190, 190})
        .add(11, 11, {90, 90});
    const SheetNestResult sheet = sheetWith({1}, copies.tables);
    const UnitLists big = poolOf({1, 2}, copies.tables);
    const UnitLists filler = poolOf({10, 11}, copies.tables);
    const RepeatFillPlan plan = planRepeatFill({sheet, big, filler, copies.tables, 5.0,
                                                4.5e6, 0, 1, 1});
    EXPECT_EQ(plan.excludedIds, QSet<int>{10});
    EXPECT_EQ(plan.remainingByType.value(10), 1) << "a reserved insert still counts";
}

TEST(RepeatFillPlan, kitCapAndRepeatCount)
{
    struct Case {
        const char *what;
        int copyCount;     // of the job; 200 or more is a large job
        int sheetsFinished;
        int planned;
        int onSheet;       // copies of type A on the sheet
        int waiting;       // copies of type A in the pools, the sheet's own included
        int kitCap;
        int repeat;
    };
    const Case cases[] = {
        {"first sheet, kit {A: 2}, 7 A in the pools", 50, 0, 1, 2, 7, 3, 3},
        {"second sheet of a 50-copy job", 50, 1, 1, 2, 7, 3, 1},
        {"second sheet of a large job", 250, 1, 1, 1, 9, 9, 4},
        {"large job planned at 4 copies", 250, 3, 4, 1, 3, 3, 3},
        {"first sheet whose kit the pools cannot repeat", 50, 0, 1, 2, 2, 1, 1},
    };
    for (const Case &c : cases) {
        Copies copies;
        copies.addRange(0, c.waiting, 1, {1000, 600}).add(500, 5, {50, 50});
        copies.tables.copyCount = c.copyCount;
        const SheetNestResult sheet = sheetWith(idRange(0, c.onSheet), copies.tables);
        const UnitLists big = poolOf(idRange(0, c.waiting), copies.tables);
        const UnitLists filler = poolOf({500}, copies.tables);
        const RepeatFillPlan plan = planRepeatFill({sheet, big, filler, copies.tables, 5.0,
                                                    4.5e6, c.sheetsFinished, 9, c.planned});
        EXPECT_EQ(plan.onSheetByType, (QHash<int, int>{{1, c.onSheet}})) << c.what;
        EXPECT_EQ(plan.kitCap, c.kitCap) << c.what;
        EXPECT_EQ(plan.primaryRepeat, c.repeat) << c.what;
        EXPECT_EQ(plan.targetQuota.isEmpty(), c.repeat <= 1) << c.what << ": no quotas at 1";
    }
    EXPECT_EQ(kitRepeatCap({}, {{1, 5}}), 1) << "an empty kit";
    EXPECT_EQ(kitRepeatCap({{1, 2}, {2, 1}}, {{1, 9}, {2, 3}}), 3) << "the scarcest type";
}

TEST(RepeatFillPlan, quotasFollowThePartsShape)
{
    // Sheet 3000 x 1500 (m = 1500, a third is 500); first sheet with kit {A: 1} and 4 copies of
    // A waiting, so R = 4; plan target 2 sheets. Each filler type has 20 copies: share 5, a 10;
    // with nothing on the sheet extra is 5. Small parts (box below 22500 mm²) have b = 13.
    struct Case {
        const char *what;
        QSizeF box;
        int target;
        int balanced; // before the top-up
        bool small;
    };
    const Case cases[] = {
        {"long (600 > 501): k + max(1, ceil(0.4 x 5))", {600, 100}, 5, 2, false},
        {"thin (499 <= 500, 50 < 60): k + max(1, ceil(0.8 x 5))", {500, 50}, 5, 4, false},
        {"thin but for its width (60)", {500, 60}, 5, 5, false},
        {"compact: k + extra", {300, 200}, 5, 5, false},
        {"long by more than a third and a millimetre only", {501.5, 100}, 5, 2, false},
        {"small: k, target min(13, 5)", {100, 100}, 5, 0, true},
    };
    for (const Case &c : cases) {
        Copies copies;
        copies.addRange(0, 4, 1, {1000, 1400}).addRange(100, 20, 7, c.box);
        const SheetNestResult sheet = sheetWith({0}, copies.tables);
        const UnitLists big = poolOf(idRange(0, 4), copies.tables);
        const UnitLists filler = poolOf(idRange(100, 20), copies.tables);
        RepeatFillInputs in{sheet, big, filler, copies.tables, 5.0, 4.5e6, 0, 2, 1};
        // No budget left for a top-up: the sheet is already over 89.3 % in this check.
        SheetNestResult full = sheet;
        full.groups.append({rectRing(0, 0, 3000, 1500), {}, QStringLiteral("P"), 99});
        const RepeatFillPlan plan = planRepeatFill({full, big, filler, copies.tables, 5.0, 4.5e6,
                                                    0, 2, 1});
        ASSERT_EQ(plan.primaryRepeat, 4) << c.what;
        EXPECT_EQ(plan.targetQuota, (QHash<int, int>{{7, c.target}})) << c.what;
        EXPECT_EQ(plan.balancedQuota, (QHash<int, int>{{7, c.balanced}})) << c.what;
        EXPECT_EQ(plan.smallTypes, c.small ? QList<int>{7} : QList<int>{}) << c.what;
        // With room on the sheet, a small type is topped up to its target quota, never above.
        if (c.small)
            EXPECT_EQ(planRepeatFill(in).balancedQuota.value(7), c.target) << c.what;
    }
}

TEST(RepeatFillPlan, aTypeOnTheSheetKeepsItsCountAsQuota)
{
    // A long type already on the sheet (k = 1) whose even share is used up (extra 0) would get
    // k + 1, but its target quota holds it at k.
    Copies copies;
    copies.addRange(0, 5, 7, {600, 100});
    copies.tables.copyCount = 5;
    const SheetNestResult sheet = sheetWith({0}, copies.tables);
    const UnitLists big = poolOf({0}, copies.tables);
    const UnitLists filler = poolOf(idRange(1, 4), copies.tables);
    const RepeatFillPlan plan = planRepeatFill({sheet, big, filler, copies.tables, 5.0, 4.5e6, 0,
                                                2, 1});
    ASSERT_EQ(plan.primaryRepeat, 4);
    EXPECT_EQ(plan.targetQuota.value(7), 1);
    EXPECT_EQ(plan.balancedQuota.value(7), 1);
}

TEST(RepeatFillPlan, topUpAimsAtTheBudgetWithinTargetsAndAtMost256Additions)
{
    struct Case {
        const char *what;
        QList<double> areas; // net area of each small type's representative (types 1, 2, ...)
        QList<int> targets;
        double plannedArea;
        double budget;
        QList<int> balanced; // after the top-up
        int additions;
    };
    const Case cases[] = {
        {"each step takes the closest landing", {100, 300}, {5, 5}, 0, 350, {0, 1}, 1},
        {"then the smaller part closes the gap", {100, 300}, {5, 5}, 0, 420, {1, 1}, 2},
        {"a tie goes to the first type", {200, 200}, {5, 5}, 0, 250, {1, 0}, 1},
        {"never above the target quota", {10, 10}, {2, 3}, 0, 1e6, {2, 3}, 5},
        {"at most 256 additions", {1}, {1000}, 0, 1e6, {256}, 256},
        {"no gain, no addition", {500}, {5}, 900, 1000, {0}, 0},
        {"a part without area never counts", {0}, {5}, 0, 1000, {0}, 0},
    };
    for (const Case &c : cases) {
        RepeatFillPlan plan;
        RunTables tables;
        for (int i = 0; i < c.areas.size(); ++i) {
            const int type = i + 1;
            plan.smallTypes.append(type);
            plan.representative.insert(type, 100 + i);
            plan.targetQuota.insert(type, c.targets[i]);
            plan.balancedQuota.insert(type, 0);
            tables.copyNetArea.insert(100 + i, c.areas[i]);
        }
        EXPECT_EQ(topUpSmallTypes(plan, c.plannedArea, c.budget, tables), c.additions) << c.what;
        for (int i = 0; i < c.balanced.size(); ++i)
            EXPECT_EQ(plan.balancedQuota.value(i + 1), c.balanced[i]) << c.what << " type " << i + 1;
    }
}

TEST(RepeatFillPlan, budgetIsLargerForALargeJob)
{
    // The sheet holds 89 % already and small fillers of 0.4 % each wait (target quota 10). A
    // small job aims at 89.3 %: one filler lands closer (89.4 %). A large job aims at 91.5 %:
    // six fillers (91.4 %), a seventh would land farther off.
    struct Case {
        int copyCount;
        int balanced;
    };
    for (const Case c : {Case{50, 1}, Case{250, 6}}) {
        Copies copies;
        copies.addRange(0, 4, 1, {1000, 1000}).addRange(100, 40, 7, {140, 140});
        for (int id = 100; id < 140; ++id)
            copies.tables.copyNetArea.insert(id, 0.004 * 4.5e6);
        copies.tables.copyCount = c.copyCount;
        SheetNestResult sheet = sheetWith({0}, copies.tables);
        sheet.groups[0].contour = rectRing(0, 0, 3000, 1500 * 0.89);
        const UnitLists big = poolOf(idRange(0, 4), copies.tables);
        const UnitLists filler = poolOf(idRange(100, 40), copies.tables);
        const RepeatFillPlan plan = planRepeatFill({sheet, big, filler, copies.tables, 5.0,
                                                    4.5e6, 0, 4, 1});
        ASSERT_EQ(plan.targetQuota.value(7), 10);
        EXPECT_EQ(plan.balancedQuota.value(7), c.balanced) << c.copyCount << " copies";
    }
}

TEST(RepeatFillPlan, quotaAndFillTexts)
{
    EXPECT_EQ(quotaText({{12, 3}, {4, 0}, {7, 11}},
                        {{4, QStringLiteral("Clip")}, {7, QStringLiteral("Washer")},
                         {12, QStringLiteral("Gusset")}}),
              QStringLiteral("Clip=0, Washer=11, Gusset=3"));
    EXPECT_EQ(quotaText({}, {}), QString());
    EXPECT_EQ(fillText(0.87254), QStringLiteral("87.25%"));
    EXPECT_EQ(fillText(0.0), QStringLiteral("0.00%"));
}
