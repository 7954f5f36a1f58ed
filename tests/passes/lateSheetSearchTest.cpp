// The late-sheet search's driver and its part moves on small hand-built layouts with the shelf
// stand-in engine: which sheets and parts an iteration picks, the skip and finish lines, and
// moves that shift a part between a receiver and the weakest sheet.
#include "nestingLateSheet.h"
#include "nestingPasses.h"

#include "lateSheetFixtures.h"
#include "messageCapture.h"
#include "shelfStandIn.h"

#include <QRegularExpression>

#include <climits>

#include <gtest/gtest.h>

using namespace LateSheetFixtures;
using namespace SheetFixtures;

namespace {

const QRegularExpression kFinishLine(
    QStringLiteral("^Late-sheet LNS finished: \\d+ accepted, \\d+ engine calls, \\d+ ms$"));

} // namespace

// --- Choosing sheets and parts ---------------------------------------------------------------

TEST(LateSheetSearchChoice, candidatesPutSizeRepresentativesFirstWithTheLargestLast)
{
    QHash<int, SourceLoops> cache;
    const auto add = [&cache](int id, double w, double h) {
        cache[id] = {{box(0, 0, w, h)}, {QStringLiteral("P")}};
    };
    // Sorted ids (larger first): 1, 2 (same size as 1), 3, 4 (same as 3), 5, then 6..12.
    add(1, 300, 200);
    add(2, 200, 300); // the same key as 1: the sides are taken longer first
    add(3, 100, 100);
    add(4, 100, 100);
    add(5, 50, 40);
    for (int id = 6; id <= 12; ++id)
        add(id, 50, 40);
    const QList<int> sorted{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    EXPECT_EQ(lateSheetCandidateIds(sorted, cache), QList<int>({3, 5, 1, 2, 4, 6, 7, 8}));
    // One size key: nothing moves to the end.
    EXPECT_EQ(lateSheetCandidateIds({6, 7, 8}, cache), QList<int>({6, 7, 8}));
    EXPECT_EQ(lateSheetCandidateIds({}, cache), QList<int>());
}

TEST(LateSheetSearchChoice, weakestSheetAndItsReceivers)
{
    // Fills: sheet 0 0.5, 1 0.6, 2 0.5 + 1e-10 (equal to sheet 0 within 1e-9), 3 of another
    // size, 4 0.7, 5 0.3 the weakest; 6 empty (no group, never the weakest). Sheets 0 and 2
    // share the name "A": excluding sheet 2 leaves sheet 0 a receiver.
    QList<SheetNestResult> layout{plateSheet("A", 1, 0.5), plateSheet("B", 2, 0.6),
                                  plateSheet("A", 3, 0.5), sheetOf("D", 1000, 1001, {}),
                                  plateSheet("E", 5, 0.7), plateSheet("F", 6, 0.3),
                                  sheetOf("G", 1000, 1000, {})};
    layout[3] = sheetOf("D", 1000, 1001, {{4, QPointF(2.5, 2.5), 995, 795, {}}});
    layout[2].groups[0].contour = box(2.5, 2.5, 995, 495 + 1e-7 / 995 * 1e3);
    ASSERT_EQ(lateSheetWeakestSheet(layout), 5);

    const QList<bool> none(layout.size(), false);
    // A and C tie within 1e-9: the later (C) first; B and E are fuller; three at most.
    EXPECT_EQ(lateSheetReceivers(layout, 5, none), QList<int>({2, 0, 1}));
    QList<bool> excluded = none;
    excluded[2] = true;
    EXPECT_EQ(lateSheetReceivers(layout, 5, excluded), QList<int>({0, 1, 4}));

    // A receiver must be fuller by more than 1e-6; an empty layout has no weakest sheet.
    const QList<SheetNestResult> even{plateSheet("A", 1, 0.5), plateSheet("B", 2, 0.5)};
    EXPECT_EQ(lateSheetReceivers(even, 1, {false, false}), QList<int>());
    EXPECT_EQ(lateSheetWeakestSheet(even), 0); // the first of equal sheets
    EXPECT_EQ(lateSheetWeakestSheet({sheetOf("G", 10, 10, {})}), -1);
}

TEST(LateSheetSearchChoice, blockersAndEjectSets)
{
    struct Case {
        int blockers;
        int sets;
        int singles;
    };
    const Case cases[] = {{8, 18, 8}, {6, 18, 6}, {5, 15, 5}, {1, 1, 1}, {0, 0, 0}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.blockers);
        QList<int> ids;
        for (int i = 0; i < c.blockers; ++i)
            ids.append(10 + i);
        const QList<QSet<int>> sets = lateSheetEjectSets(ids);
        ASSERT_EQ(sets.size(), c.sets);
        for (int i = 0; i < c.singles; ++i)
            EXPECT_EQ(sets[i], QSet<int>{ids[i]});
        for (qsizetype i = c.singles; i < sets.size(); ++i)
            EXPECT_EQ(sets[i].size(), 2);
    }
    // With 8 blockers the pairs are the first ten over the first six: (0,1) ... (0,5), (1,2)...
    const QList<QSet<int>> eight = lateSheetEjectSets({0, 1, 2, 3, 4, 5, 6, 7});
    EXPECT_EQ(eight[8], (QSet<int>{0, 1}));
    EXPECT_EQ(eight[12], (QSet<int>{0, 5}));
    EXPECT_EQ(eight[17], (QSet<int>{2, 3}));

    // Blockers: the six lightest (the rightmost among equals) first, then by right edge, at most 8.
    QList<Copy> copies;
    for (int i = 0; i < 10; ++i)
        copies.append({i, QPointF(10 + 60 * i, 10), 50, 20.0 + (i % 2 ? 0 : 100), {}});
    // Odd ids are light (50 x 20), even ones heavy; equal areas: larger right edge first.
    const SheetNestResult sheet = sheetOf("R", 1000, 1000, copies);
    EXPECT_EQ(lateSheetBlockerIds(sheet), QList<int>({9, 7, 5, 3, 1, 8, 6, 4}));
}

TEST(LateSheetSearchChoice, corridorPartNeedsASlenderMidSizedPart)
{
    struct Case {
        const char *name;
        double w;
        double h;
        bool kept;
    };
    // Receiver 1000 x 1000 (A = 1e6): the box must cover 3000 to 20000 mm², the long side at most
    // 500 mm, the aspect at least 3.
    const Case cases[] = {
        {"slender and mid-sized", 300, 50, true},
        {"aspect just 3", 150, 50, true},
        {"aspect below 3", 149, 50, false},
        {"too small", 100, 20, false},
        {"too large", 400, 60, false},
        {"long side over half the short side", 501, 20, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ShelfStandIn standIn(kSpacing);
        const QList<SheetNestResult> layout{
            plateSheet("R", 1, 0.5),
            sheetOf("W", 1000, 1000, {{7, QPointF(2.5, 2.5), c.w, c.h, {}}})};
        Search search(standIn, layout);
        LateSheetVisit visit;
        beginWeakestSheet(visit, layout, 1);
        beginReceiverVisit(visit, layout, 0);
        EXPECT_EQ(lateSheetCorridorPart(visit, search.sourceCache), c.kept ? 7 : -1);
    }
}

// --- The driver ------------------------------------------------------------------------------

TEST(LateSheetSearchDriver, brokenSourceListsAreLeftAloneWithTheSkipLine)
{
    ShelfStandIn standIn(kSpacing);
    QList<SheetNestResult> layout = denseDenseTail();
    layout[2].sourceNames.removeLast();
    const QList<SheetNestResult> before = layout;
    NestingWorker worker({}, {}, {}, {}, kSpacing);
    MessageCapture capture;
    lateSheetLns(worker, standIn, [] { return qint64(0); }, layout);
    EXPECT_EQ(capture.linesStartingWith("Late-sheet"),
              QStringList({"Late-sheet LNS skipped: incomplete source-item identity"}));
    EXPECT_EQ(layout.size(), before.size());
    for (qsizetype i = 0; i < layout.size(); ++i) {
        EXPECT_EQ(layout[i].sourceIds, before[i].sourceIds);
        EXPECT_EQ(layout[i].flatPolygons, before[i].flatPolygons);
    }
}

TEST(LateSheetSearchDriver, noMoveWhenTheWeakestSheetHasNoEarlierSheetOfItsSize)
{
    struct Case {
        const char *name;
        QList<SheetNestResult> layout;
    };
    const Case cases[] = {
        {"the weakest is the first", {plateSheet("A", 1, 0.2), plateSheet("B", 2, 0.9)}},
        {"no earlier sheet of its size",
         {plateSheet("A", 1, 0.9),
          sheetOf("B", 1000, 900, {{2, QPointF(2.5, 2.5), 100, 100, {}}})}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ShelfStandIn standIn(kSpacing);
        standIn.perCall = INT_MAX;
        QList<SheetNestResult> layout = c.layout;
        NestingWorker worker({}, {}, {}, {}, kSpacing);
        MessageCapture capture;
        lateSheetLns(worker, standIn, [] { return qint64(0); }, layout);
        const QStringList lines = capture.linesStartingWith("Late-sheet LNS");
        ASSERT_EQ(lines.size(), 1);
        EXPECT_TRUE(kFinishLine.match(lines.first()).hasMatch()) << lines.first().toStdString();
        EXPECT_TRUE(lines.first().startsWith("Late-sheet LNS finished: 0 accepted,"));
        EXPECT_EQ(layout.size(), 2);
    }
}

TEST(LateSheetSearchDriver, aReceiverThatTookAMoveReceivesNoMore)
{
    // A receiver (fill 0.56) and a weakest sheet whose large plate fits nowhere else, with two
    // small plates: the first small plate moves, then the receiver is spent and the search ends.
    ShelfStandIn standIn(kSpacing);
    standIn.perCall = INT_MAX;
    QList<SheetNestResult> layout{
        plateSheet("A", 1, 0.56),
        sheetOf("W", 1000, 1000,
                {{3, QPointF(2.5, 2.5), 995, 445, {}},
                 {4, QPointF(2.5, 452.5), 100, 100, {}},
                 {5, QPointF(110, 452.5), 100, 100, {}}})};
    QHash<int, SourceLoops> cache;
    QList<int> order;
    cacheSources(layout, cache, order);
    NestingWorker worker({}, {}, {}, {}, kSpacing);
    MessageCapture capture;
    lateSheetLns(worker, standIn, [] { return qint64(0); }, layout);
    const QString trace = capture.lines().join(QLatin1Char(10));

    ASSERT_EQ(layout.size(), 2) << trace.toStdString();
    EXPECT_EQ(groupIdSet(layout[0].groups), (QSet<int>{1, 4})) << trace.toStdString();
    EXPECT_EQ(groupIdSet(layout[1].groups), (QSet<int>{3, 5}));
    bool ok = false;
    collectLayoutIds(layout, ok);
    EXPECT_TRUE(ok);
    for (const SheetNestResult &sheet : layout)
        expectClearAndCongruent({}, sheet.groups, cache, sheet);
    EXPECT_EQ(capture.linesStartingWith("Late-sheet LNS: \"direct/semi\" part 4 ").size(), 1);
    EXPECT_EQ(capture.linesStartingWith("Late-sheet LNS finished: 1 accepted,").size(), 1);
}

TEST(LateSheetSearchMoves, aMoveThatEmptiesTheWeakestSheetShortensTheLayout)
{
    // A is half full, B holds one small plate and C stands behind: the plate moves onto A, B
    // leaves the layout, C stays.
    ShelfStandIn standIn(kSpacing);
    standIn.perCall = INT_MAX;
    Search search(standIn, {plateSheet("A", 1, 0.5),
                            sheetOf("B", 1000, 1000, {{2, QPointF(2.5, 2.5), 100, 80, {}}}),
                            sheetOf("C", 800, 800, {{3, QPointF(2.5, 2.5), 400, 400, {}}})});
    const QSet<int> all{1, 2, 3};
    int improvements = 0;
    LateSheetSearchState state{search.context, search.layout, all, improvements};
    LateSheetVisit visit = visitOf(search.layout, 1, 0, {2});
    MessageCapture capture;
    lateSheetPartMoves(state, visit);

    EXPECT_TRUE(visit.accepted);
    EXPECT_EQ(improvements, 1);
    ASSERT_EQ(search.layout.size(), 2);
    EXPECT_EQ(search.layout[1].name, "C");
    EXPECT_EQ(groupIdSet(search.layout[0].groups), (QSet<int>{1, 2}));
    expectClearAndCongruent({}, search.layout[0].groups, search.sourceCache, search.layout[0]);
    EXPECT_EQ(capture.linesStartingWith("Late-sheet LNS: \"direct/semi\" part 2 ").size(), 1);
}

TEST(LateSheetSearchDriver, aRepartitionThatUsedTwelveRunsEndsTheSearchWithTheStoppingLine)
{
    // Nothing of the tail fits elsewhere, so the repartition keeps nothing but spends its runs.
    ShelfStandIn standIn(kSpacing);
    standIn.perCall = INT_MAX;
    QList<SheetNestResult> layout = denseDenseTail();
    NestingWorker worker({}, {}, {}, {}, kSpacing);
    MessageCapture capture;
    lateSheetLns(worker, standIn, [] { return qint64(0); }, layout);
    const int calls = standIn.callCount();
    ASSERT_GE(calls, 12);
    EXPECT_EQ(capture.linesStartingWith("Late-sheet LNS"),
              QStringList({QStringLiteral("Late-sheet LNS: stopping — %1 engine calls since the "
                                          "last accepted move")
                               .arg(calls),
                           QStringLiteral("Late-sheet LNS finished: 0 accepted, %1 engine calls, "
                                          "0 ms")
                               .arg(calls)}));
    EXPECT_EQ(layout.size(), 3);
}

TEST(LateSheetSearchMoves, swapNeedsTheCandidateClearlyHeavierButEjectAlwaysRuns)
{
    // The engine places nothing, so every option runs and the requests show which were tried.
    // The receiver holds one 100 x 100 blocker (10000 mm²); the candidate outweighs it by
    // 0.5 mm² (no swap) or 2 mm² (swap tried).
    struct Case {
        const char *name;
        double candidateHeight;
        bool swapTried;
    };
    const Case cases[] = {{"0.5 mm² heavier", 100.005, false}, {"2 mm² heavier", 100.02, true}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ShelfStandIn standIn(kSpacing);
        standIn.perCall = 0;
        Search search(standIn,
                      {sheetOf("R", 1000, 1000, {{1, QPointF(2.5, 2.5), 100, 100, {}}}),
                       sheetOf("W", 1000, 1000,
                               {{5, QPointF(2.5, 2.5), 100, c.candidateHeight, {}}})});
        const QSet<int> all{1, 5};
        int improvements = 0;
        LateSheetSearchState state{search.context, search.layout, all, improvements};
        LateSheetVisit visit = visitOf(search.layout, 1, 0, {5});
        lateSheetPartMoves(state, visit);

        EXPECT_FALSE(visit.accepted);
        int ejectRequests = 0;
        int swapRequests = 0;
        for (const ShelfStandIn::Call &call : standIn.calls()) {
            if (call.ids == QList<int>({1, 5}) || call.ids == QList<int>({5, 1}))
                ++ejectRequests;
            else if (call.ids == QList<int>({5}) && call.fixedGroups == 0)
                ++swapRequests;
        }
        EXPECT_GT(ejectRequests, 0);
        EXPECT_EQ(swapRequests > 0, c.swapTried);
        EXPECT_EQ(search.layout.size(), 2);
    }
}

TEST(LateSheetSearchDriver, eightAcceptedMovesEndTheSearchWithoutTheStoppingLine)
{
    // Eight half-full receivers and a weakest sheet of nine small plates: each iteration moves a
    // plate onto a receiver that has not taken one yet. The clock jumps by a minute after its
    // first reading, so the repartition's own minute is gone before its first trial and the
    // moves have the whole window.
    ShelfStandIn standIn(kSpacing);
    QList<SheetNestResult> layout;
    QSet<int> all;
    for (int i = 0; i < 8; ++i) {
        layout.append(plateSheet(QStringLiteral("S%1").arg(i), i + 1, 0.5));
        all.insert(i + 1);
    }
    QList<Copy> plates;
    for (int i = 0; i < 9; ++i) {
        plates.append({20 + i, QPointF(2.5 + 105 * i, 2.5), 100, 100, {}});
        all.insert(20 + i);
    }
    layout.append(sheetOf("W", 1000, 1000, plates));
    QHash<int, SourceLoops> cache;
    QList<int> order;
    cacheSources(layout, cache, order);
    NestingWorker worker({}, {}, {}, {}, kSpacing);
    int readings = 0;
    MessageCapture capture;
    lateSheetLns(worker, standIn, [&readings] { return qint64(readings++ == 0 ? 0 : 60000); },
                 layout);

    EXPECT_EQ(capture.linesStartingWith("Late-sheet anchored repartition:"),
              QStringList({"Late-sheet anchored repartition: 0 complete of 0 trials, no "
                           "improvement"}));
    EXPECT_TRUE(capture.linesStartingWith("Late-sheet LNS: stopping").isEmpty());
    EXPECT_EQ(capture.linesStartingWith("Late-sheet LNS: \"direct/semi\"").size(), 8);
    EXPECT_EQ(capture.linesStartingWith("Late-sheet LNS finished:"),
              QStringList({QStringLiteral("Late-sheet LNS finished: 8 accepted, %1 engine calls, "
                                          "60000 ms")
                               .arg(standIn.callCount())}));
    ASSERT_EQ(layout.size(), 9);
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(layout[i].groups.size(), 2) << "every receiver took one plate";
    EXPECT_EQ(layout[8].groups.size(), 1);
    expectEveryCopyOnce(layout, all, kSpacing);
    for (const SheetNestResult &sheet : layout)
        expectClearAndCongruent({}, sheet.groups, cache, sheet);
}
