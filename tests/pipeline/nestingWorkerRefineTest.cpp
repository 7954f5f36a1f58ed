// The worker's optimise job: the conversion to the search's sheets and back, the status texts
// and the diagnostic line, live results and the trend, the stop, and what comes back when the
// search finds nothing, hands back a broken layout or throws.
#include "nestingRefinementRun.h"
#include "nestingWorker.h"

#include "congruence.h"
#include "exactGeometry.h"
#include "messageCapture.h"
#include "sheetEngineFakes.h"

#include <QSignalSpy>
#include <QVariantMap>

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

using NestingRefinement::Sheet;
using NestingRefinement::Stats;

namespace {

// The cases below are built around this value: two 100 mm squares whose left edges are 105 mm
// apart just keep it, and at 104.99 mm they break it.
constexpr double kSpacing = 5.0;

PlacedGroup square(int id, double x, double y, double side = 100)
{
    // The square has no holes, so it stands for a single polygon in the sheet's flat lists.
    return {rectRing(x, y, side, side), {}, QStringLiteral("Block"), id};
}

SheetNestResult sheetOf(const QString &name, QList<PlacedGroup> groups, double w = 1000,
                        double h = 500)
{
    // Material, thickness and left margin get values of their own, so that a record rebuilt
    // without them shows up in a comparison. The flat lists are rebuilt last, when the groups are
    // in place.
    SheetNestResult sheet;
    sheet.name = name;
    sheet.width = w;
    sheet.height = h;
    sheet.material = QStringLiteral("Steel");
    sheet.thickness = 3;
    sheet.marginLeft = 10;
    sheet.groups = std::move(groups);
    rebuildFlatLists(sheet);
    return sheet;
}

std::unique_ptr<NestingWorker> optimiseWorker(QList<SheetNestResult> layout, int requested = 0)
{
    // The optimise job gets no parts and no stock; what it works on comes through inputLayout. A
    // requested total of 0 is for tests that do not look at that number.
    auto worker = std::make_unique<NestingWorker>(QList<QPolygonF>{}, QList<QString>{},
                                                  QList<int>{}, QList<RunSheet>{}, kSpacing);
    worker->refineMode = true;
    worker->requestedTotal = requested;
    worker->inputLayout = std::move(layout);
    return worker;
}

// Has to be built before the job runs, since a spy records only what is emitted after it connects.
// The tests run the job on their own thread, so the signals are in the lists when the call
// returns.
struct Spies {
    explicit Spies(NestingWorker &w)
        : finished(&w, &NestingWorker::finished)
        , live(&w, &NestingWorker::liveResult)
        , trend(&w, &NestingWorker::utilizationTrend)
        , status(&w, &NestingWorker::refinementStatus)
    {
    }
    QList<SheetNestResult> finishedSheets() const
    {
        // A missing signal is reported here and gives an empty list, so the caller's comparison
        // fails instead of first() reading from nothing.
        EXPECT_EQ(finished.count(), 1);
        return finished.isEmpty() ? QList<SheetNestResult>{}
                                  : finished.first()[0].value<QList<SheetNestResult>>();
    }
    QString lastStatus() const
    {
        // The job may send progress texts before its closing one, so the last entry is the final
        // status.
        return status.isEmpty() ? QString() : status.last().first().toString();
    }
    QSignalSpy finished, live, trend, status;
};

// Every field of the two records is equal.
bool sameRecord(const SheetNestResult &a, const SheetNestResult &b)
{
    // With equal sizes settled first, the loop can use one index for both lists.
    if (a.groups.size() != b.groups.size())
        return false;
    for (qsizetype i = 0; i < a.groups.size(); ++i) {
        const PlacedGroup &g = a.groups[i];
        const PlacedGroup &h = b.groups[i];
        if (g.contour != h.contour || g.holes != h.holes || g.name != h.name
            || g.sourceItemId != h.sourceItemId)
            return false;
    }
    // The worker's source lists take part too, so a result that still carries them differs from
    // one without them.
    return a.name == b.name && a.width == b.width && a.height == b.height
        && a.material == b.material && a.thickness == b.thickness && a.edgeMargin == b.edgeMargin
        && a.marginLeft == b.marginLeft && a.marginTop == b.marginTop
        && a.marginRight == b.marginRight && a.marginBottom == b.marginBottom
        && a.flatPolygons == b.flatPolygons && a.flatNames == b.flatNames
        && a.placedCopies == b.placedCopies && a.sourcePolygons == b.sourcePolygons
        && a.sourceNames == b.sourceNames && a.sourceIds == b.sourceIds;
}

// Sheets are compared by position: the same records in another order do not count as the same
// layout.
bool sameLayout(const QList<SheetNestResult> &a, const QList<SheetNestResult> &b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        if (!sameRecord(a[i], b[i]))
            return false;
    }
    return true;
}

QList<PolygonNesting::PolygonGroup> engineGroups(const SheetNestResult &sheet)
{
    // Converts to the exact checker's group type; the fourth field stays empty and the id goes
    // last, so the checker can name the copy.
    QList<PolygonNesting::PolygonGroup> groups;
    for (const PlacedGroup &g : sheet.groups)
        groups.append({g.contour, g.holes, g.name, {}, g.sourceItemId});
    return groups;
}

// Each sheet passes the independent exact check, and every copy is a 100 mm square.
void expectValidSquares(const QList<SheetNestResult> &sheets)
{
    // The reference square lies at the origin. Congruence ignores where a copy lies, so one
    // reference serves the whole layout.
    const Congruence::Shape source = Congruence::shapeOfLoops({rectRing(0, 0, 100, 100)});
    for (const SheetNestResult &sheet : sheets) {
        EXPECT_EQ(ExactCheck::layoutProblems(engineGroups(sheet), sheet.width, sheet.height,
                                             kSpacing),
                  QStringList())
            << sheet.name.toStdString();
        for (const PlacedGroup &group : sheet.groups)
            EXPECT_EQ(Congruence::mismatch(source, Congruence::shapeOf(group)), QString());
        // Delivered sheets must come without the worker's source lists.
        EXPECT_TRUE(sheet.sourceIds.isEmpty() && sheet.sourcePolygons.isEmpty());
    }
}

QList<int> allIds(const QList<SheetNestResult> &sheets)
{
    // Sorted, because a search may move copies between sheets and change their order. Duplicates
    // are kept, so a copy that came twice gives {0, 0, 1} and does not match {0, 1}.
    QList<int> ids;
    for (const SheetNestResult &sheet : sheets) {
        for (const PlacedGroup &group : sheet.groups)
            ids.append(group.sourceItemId);
    }
    std::sort(ids.begin(), ids.end());
    return ids;
}

// Sheets "A", "A (#2)", ... of 1000 x 500 mm, one square each at the top left.
QList<SheetNestResult> oneSquareSheets(int count)
{
    // The copy id equals the sheet's position, so ids are unique over the layout. The names differ
    // only in the suffix and the sizes are equal, so the sheets share one stock key and the search
    // may merge them.
    QList<SheetNestResult> sheets;
    for (int i = 0; i < count; ++i)
        sheets.append(sheetOf(i == 0 ? QStringLiteral("A") : QStringLiteral("A (#%1)").arg(i + 1),
                              {square(i, 0, 0)}));
    return sheets;
}

} // namespace

TEST(RefinementRun, stockKeysJoinTheBaseNameAndTheExactSize)
{
    struct Case {
        const char *name;
        double width;
        double height;
        const char *key;
    };
    // Only a suffix of a space, "(#", digits and ")" at the very end is cut: without the space,
    // with text after it or with a letter for the number, the name stays whole. Sizes keep their
    // full digits, so 0.1 + 0.2 gives 0.30000000000000004 and would not share a key with 0.3.
    const Case cases[] = {
        {"Sheet (#2)", 1000, 500, "Sheet|1000|500"},
        {"Sheet", 1000, 500, "Sheet|1000|500"},
        {"Sheet (#12)", 1000.0000001, 499.5, "Sheet|1000.0000001|499.5"},
        {"Sheet(#2)", 1000, 500, "Sheet(#2)|1000|500"},
        {"Sheet (#2) left", 1000, 500, "Sheet (#2) left|1000|500"},
        {"Sheet (#x)", 0.1 + 0.2, 500, "Sheet (#x)|0.30000000000000004|500"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(refinementStockKey(c.name, c.width, c.height), c.key) << c.name;

    // The first sheet has no groups and is still converted, so the second one keeps index 1, its
    // position in the input. That index later leads back to the input record.
    const QList<Sheet> sheets =
        refinementSheets({sheetOf("S", {}), sheetOf("S (#2)", {square(4, 10, 20), square(9, 300, 20)})});
    ASSERT_EQ(sheets.size(), 2);
    EXPECT_EQ(sheets[1].index, 1);
    EXPECT_EQ(sheets[1].stockKey, sheets[0].stockKey);
    ASSERT_EQ(sheets[1].parts.size(), 2);
    EXPECT_EQ(sheets[1].parts[1].id, 9);
    EXPECT_EQ(sheets[1].parts[1].contour, rectRing(300, 20, 100, 100));
    EXPECT_EQ(sheets[1].parts[1].name, QStringLiteral("Block"));
}

// A scripted search that ends with the given counters: the final status and the diagnostic line
// follow them, and the input comes back as it went in.
TEST(RefinementRun, statusAndLineFollowTheSearchOutcome)
{
    struct Case {
        Stats stats;
        const char *status;
        const char *line;
    };
    // The flags in the braces are timeout, cancelled, baselineValid and validated, while the line
    // prints baselineValid before timeout. So {0, 0, false, true, true, false} reads
    // baselineValid=1 timeout=0 cancelled=1 validated=0. In the text a refused baseline comes
    // first, then a search that ended before validation was done; where both timeout and cancelled
    // are set, as with 7 trials, the stop decides the wording.
    const Case cases[] = {
        {{0, 0, false, false, false, false},
         "Optimisation skipped: the current layout did not pass full geometry, spacing or "
         "identity validation. Original layout kept; verify it before cutting.",
         "REFINEMENT trials=0 improvements=0 baselineValid=0 timeout=0 cancelled=0 validated=0"},
        {{0, 0, false, true, true, false},
         "Search stopped during validation; original layout kept.",
         "REFINEMENT trials=0 improvements=0 baselineValid=1 timeout=0 cancelled=1 validated=0"},
        {{0, 0, true, false, true, false},
         "Optimisation limit reached while validating the current layout; original result kept.",
         "REFINEMENT trials=0 improvements=0 baselineValid=1 timeout=1 cancelled=0 validated=0"},
        {{7, 0, true, true, true, true},
         "Search stopped: 7 trials, 0 improvements. No better layout found in this search; "
         "original result kept.",
         "REFINEMENT trials=7 improvements=0 baselineValid=1 timeout=1 cancelled=1 validated=1"},
        {{80, 0, true, false, true, true},
         "Optimisation limit reached: 80 trials, 0 improvements. No better layout found in this "
         "search; original result kept.",
         "REFINEMENT trials=80 improvements=0 baselineValid=1 timeout=1 cancelled=0 validated=1"},
        {{12, 0, false, false, true, true},
         "Search finished: 12 trials, 0 improvements. No better layout found in this search; "
         "original result kept.",
         "REFINEMENT trials=12 improvements=0 baselineValid=1 timeout=0 cancelled=0 validated=1"},
    };
    for (const Case &c : cases) {
        // Layout, worker and spies are new for each case, so the signal counts start at zero.
        const QList<SheetNestResult> input = oneSquareSheets(2);
        auto worker = optimiseWorker(input);
        Spies spies(*worker);
        MessageCapture capture;
        int calls = 0;
        // The lambda takes the place of the real search: it edits the sheets in place and returns
        // the counters. It makes no progress call, which is why one status and no live result are
        // expected below.
        runRefinementJob(*worker, [&](QList<Sheet> &sheets, double, NestingRefinement::Options,
                                      const std::atomic<bool> *, NestingRefinement::RefineProgress) {
            ++calls;
            sheets.removeLast(); // what the search leaves does not count without an improvement
            return c.stats;
        });
        EXPECT_EQ(calls, 1);
        ASSERT_EQ(spies.status.count(), 1) << c.line;
        EXPECT_EQ(spies.lastStatus(), c.status);
        // Compares the whole list of info messages, so a second one of whatever kind fails the
        // case.
        EXPECT_EQ(capture.lines(QtInfoMsg), QStringList{c.line});
        EXPECT_TRUE(sameLayout(spies.finishedSheets(), input)) << c.line;
        EXPECT_EQ(spies.live.count(), 0);
    }
    // The text for a search with improvements is asked for directly, since a job that reports one
    // would also have its layout checked. The wording keeps the plural for a count of 1.
    EXPECT_EQ(refinementStatusText({9, 3, false, true, true, true}),
              "Search stopped: 9 trials, 3 improvements. Best validated layout kept. Regenerate "
              "the report/DXF for this result.");
    EXPECT_EQ(refinementStatusText({9, 1, true, false, true, true}),
              "Optimisation limit reached: 9 trials, 1 improvements. Best validated layout kept. "
              "Regenerate the report/DXF for this result.");
}

TEST(RefinementRun, inputsTheSearchCannotTakeComeBackUnchanged)
{
    // A copy count that disagrees with the groups: no search, no line.
    QList<SheetNestResult> miscounted = oneSquareSheets(2);
    // The second sheet still holds one group, so the records claim 1 + 2 = 3 copies where only two
    // lie on the sheets.
    miscounted[1].placedCopies = 2;
    {
        auto worker = optimiseWorker(miscounted, 1);
        Spies spies(*worker);
        MessageCapture capture;
        // The whole job runs with the real search here, in contrast to the scripted ones above.
        worker->run();
        EXPECT_EQ(spies.lastStatus(), "Optimisation skipped: result copy counts need "
                                      "verification. Original layout kept.");
        EXPECT_EQ(spies.status.count(), 1);
        EXPECT_TRUE(capture.linesStartingWith("REFINEMENT").isEmpty());
        EXPECT_TRUE(sameLayout(spies.finishedSheets(), miscounted));
        // The worker was given a requested total of 1, yet 3 is expected for both numbers: the
        // placed count comes from placedCopies, and the requested one is not reported below it.
        EXPECT_EQ(spies.finished.first()[1].toInt(), 3);
        EXPECT_EQ(spies.finished.first()[2].toInt(), 3);
    }
    // A copy id used twice: the real search refuses the baseline.
    QList<SheetNestResult> repeated = oneSquareSheets(2);
    // Both squares now have id 0, while each sheet's count still agrees with its groups. The
    // layout therefore passes the count check and gets as far as the search, which is why this
    // case does have a diagnostic line.
    repeated[1].groups[0].sourceItemId = 0;
    {
        auto worker = optimiseWorker(repeated, 9);
        Spies spies(*worker);
        MessageCapture capture;
        worker->run();
        EXPECT_EQ(spies.lastStatus(),
                  "Optimisation skipped: the current layout did not pass full geometry, spacing "
                  "or identity validation. Original layout kept; verify it before cutting.");
        EXPECT_EQ(capture.linesStartingWith("REFINEMENT"),
                  QStringList{"REFINEMENT trials=0 improvements=0 baselineValid=0 timeout=0 "
                              "cancelled=0 validated=0"});
        EXPECT_TRUE(sameLayout(spies.finishedSheets(), repeated));
        // A requested total above the placed count is passed on as given: 9 requested, 2 placed.
        EXPECT_EQ(spies.finished.first()[1].toInt(), 9);
        EXPECT_EQ(spies.finished.first()[2].toInt(), 2);
    }
}

// Two sheets of one stock with one square each end as one sheet: the live result, its trend
// and status come before the final layout, which keeps the first sheet's record.
TEST(RefinementRun, twoHalfEmptySheetsBecomeOne)
{
    auto worker = optimiseWorker(oneSquareSheets(2), 5);
    Spies spies(*worker);
    MessageCapture capture;
    worker->run();

    // The search may find more than one improvement, so only the first live result is looked at.
    // The ASSERT keeps first() off an empty list.
    ASSERT_GE(spies.live.count(), 1);
    const auto live = spies.live.first().first().value<QList<SheetNestResult>>();
    ASSERT_EQ(live.size(), 1);
    EXPECT_EQ(live.first().groups.size(), 2);
    ASSERT_GE(spies.trend.count(), 1);
    const QVariantList trend = spies.trend.first().first().toList();
    ASSERT_EQ(trend.size(), 1);
    // One sheet gives one point, with t = 1. Its utilisation is a fraction, not a percentage: two
    // squares of 100 x 100 mm on 1000 x 500 mm are 20000 / 500000 = 0.04.
    EXPECT_EQ(trend.first().toMap().value("t"), QVariant(1.0));
    EXPECT_NEAR(trend.first().toMap().value("u").toDouble(), 0.04, 1e-12);
    // The number of trials is left open, so the text is checked only before and after it. This is
    // the progress status sent with the live result, not the closing one.
    EXPECT_TRUE(spies.status.first().first().toString().startsWith("Group search: "));
    EXPECT_TRUE(spies.status.first().first().toString().endsWith(
        " trials, 1 improvements. Best validated layout shown. Regenerate exports if the layout "
        "changes."));

    const QList<SheetNestResult> out = spies.finishedSheets();
    ASSERT_EQ(out.size(), 1);
    // Name, material and margin show that the surviving sheet was rebuilt from its input record,
    // while the group and polygon counts show that the copies were taken from the search.
    EXPECT_EQ(out.first().name, "A");
    EXPECT_EQ(out.first().groups.size(), 2);
    EXPECT_EQ(out.first().placedCopies, 2);
    EXPECT_EQ(out.first().flatPolygons.size(), 2);
    EXPECT_EQ(out.first().material, "Steel");
    EXPECT_EQ(out.first().marginLeft, 10.0);
    // Both copies must be there, but where the search puts them is not fixed; expectValidSquares
    // checks the geometry instead.
    EXPECT_EQ(allIds(out), (QList<int>{0, 1}));
    expectValidSquares(out);
    EXPECT_EQ(spies.finished.first()[1].toInt(), 5);
    EXPECT_EQ(spies.finished.first()[2].toInt(), 2);
    EXPECT_TRUE(spies.lastStatus().endsWith(
        "Best validated layout kept. Regenerate the report/DXF for this result."));
    // One line per job, however many live results and progress texts came before it.
    const QStringList lines = capture.linesStartingWith("REFINEMENT");
    ASSERT_EQ(lines.size(), 1);
    EXPECT_TRUE(lines.first().contains(" baselineValid=1 ")) << lines.first().toStdString();
}

// Four sheets of one square each, stopped from the first live result: the search ends with
// that improvement, and the layout shown is the one delivered.
TEST(RefinementRun, aStopOnTheFirstLiveResultKeepsIt)
{
    auto worker = optimiseWorker(oneSquareSheets(4));
    Spies spies(*worker);
    // The direct connection calls requestStop() inside the emit, on the thread that runs the
    // search, so the stop is set before the search goes on. A queued call would wait for an event
    // loop that does not run during run().
    QObject::connect(worker.get(), &NestingWorker::liveResult, worker.get(),
                     [&] { worker->requestStop(); }, Qt::DirectConnection);
    worker->run();

    // Exactly one: after the stop no further improvement may be shown.
    ASSERT_EQ(spies.live.count(), 1);
    const auto shown = spies.live.first().first().value<QList<SheetNestResult>>();
    const QString status = spies.lastStatus();
    EXPECT_TRUE(status.startsWith("Search stopped: ")) << status.toStdString();
    EXPECT_TRUE(status.endsWith(" trials, 1 improvements. Best validated layout kept. Regenerate "
                                "the report/DXF for this result."))
        << status.toStdString();
    const QList<SheetNestResult> out = spies.finishedSheets();
    // Compared field by field, so names, flat lists and counts must agree with what was shown, not
    // just the positions.
    EXPECT_TRUE(sameLayout(out, shown));
    // How many sheets the first improvement leaves depends on the search; it only has to be fewer
    // than the four at the start.
    EXPECT_LT(out.size(), 4);
    EXPECT_EQ(allIds(out), (QList<int>{0, 1, 2, 3}));
    expectValidSquares(out);
}

TEST(RefinementRun, emptiedSheetsAreDroppedAndCopiesRenumbered)
{
    QList<SheetNestResult> input = oneSquareSheets(3);
    // The third sheet gets a material of its own, so the test can tell whose record a result sheet
    // was built from.
    input[2].material = QStringLiteral("Brass");
    input[1].sourceIds = {1};
    QList<Sheet> refined = refinementSheets(input);
    // The square of the second sheet goes to the first, 200 mm to the right. The emptied sheet
    // stays in the list, so dropping it is left to refinedSheetsToResults.
    refined[0].parts.append(refined[1].parts.takeFirst());
    refined[0].parts.last().contour.translate(200, 0);

    const QList<SheetNestResult> out = refinedSheetsToResults(input, refined);
    ASSERT_EQ(out.size(), 2);
    EXPECT_EQ(out[0].name, "A");
    // The former "A (#3)" closes the gap and becomes "A (#2)", but keeps its Brass: the name is
    // numbered anew, while the rest of the record follows the sheet's index into the input.
    EXPECT_EQ(out[1].name, "A (#2)");
    EXPECT_EQ(out[1].material, "Brass");
    EXPECT_EQ(out[0].placedCopies, 2);
    // The moved copy comes after the sheet's own one, in the order of the parts.
    EXPECT_EQ(out[0].flatPolygons, (QList<QPolygonF>{rectRing(0, 0, 100, 100),
                                                     rectRing(200, 0, 100, 100)}));
    EXPECT_EQ(out[0].flatNames, (QList<QString>{"Block", "Block"}));
    EXPECT_EQ(out[0].groups[1].sourceItemId, 1);
    for (const SheetNestResult &sheet : out)
        EXPECT_TRUE(sheet.sourceIds.isEmpty());
}

// A search that adopts nothing: the input comes back record for record, suffixes and empty
// sheets included.
TEST(RefinementRun, withoutImprovementTheInputComesBackAsItWent)
{
    // Numbering that starts at 2 and an empty sheet are just what the conversion back from a
    // search would change: it would renumber the one and drop the other. Both must survive when
    // nothing was adopted.
    QList<SheetNestResult> input = {sheetOf("S (#2)", {square(3, 0, 0)}), sheetOf("S (#3)", {})};
    input[0].sourcePolygons = {rectRing(0, 0, 100, 100)};
    input[0].sourceNames = {"Block"};
    input[0].sourceIds = {3};
    // The expected layout is the stripped copy, not the input: sameLayout also compares the source
    // lists set above, and the job delivers its sheets without them.
    const QList<SheetNestResult> sent = stripWorkerLists(input);

    auto real = optimiseWorker(input);
    Spies realSpies(*real);
    real->run();
    EXPECT_TRUE(sameLayout(realSpies.finishedSheets(), sent));
    EXPECT_EQ(realSpies.live.count(), 0);
    // A single copy on its sheet leaves nothing to improve, so the search ends by itself; its
    // trial count is left open.
    EXPECT_TRUE(realSpies.lastStatus().startsWith("Search finished: "))
        << realSpies.lastStatus().toStdString();
}

// Layouts the job must not pass on although the search reports them as improvements: none is
// shown, and the input is delivered.
TEST(RefinementRun, aBrokenLayoutFromTheSearchIsDropped)
{
    // Each case edits the converted sheets of a sound layout, so the named fault is the only
    // reason to reject it.
    struct Case {
        const char *label;
        std::function<void(QList<Sheet> &)> breakIt;
    };
    const Case cases[] = {
        {"overlap", [](QList<Sheet> &s) {
             // The second square ends up at x = 50 to 150 and covers half of the first one, at 0
             // to 100.
             s[0].parts.append(s[1].parts.takeFirst());
             s[0].parts.last().contour.translate(50, 0);
         }},
        {"spacing 4.99 mm", [](QList<Sheet> &s) {
             // The first square ends at x = 100 and the moved one starts at 104.99, a gap of 4.99
             // mm against the required 5.
             s[0].parts.append(s[1].parts.takeFirst());
             s[0].parts.last().contour.translate(104.99, 0);
         }},
        {"outside the sheet", [](QList<Sheet> &s) {
             s[1].parts[0].contour.translate(-1, 0);
         }},
        {"a copy twice", [](QList<Sheet> &s) {
             // The second copy of id 0 lies 200 mm clear of the other square, so the geometry is
             // sound and only the identity check can find it. The same holds for the foreign id
             // below, as the input has only ids 0 and 1.
             s[1].parts.append(s[0].parts.first());
             s[1].parts.last().contour.translate(300, 0);
         }},
        {"a foreign copy", [](QList<Sheet> &s) { s[1].parts[0].id = 7; }},
        {"a lost copy", [](QList<Sheet> &s) { s[1].parts.clear(); }},
        {"a changed size", [](QList<Sheet> &s) { s[1].width = 2000; }},
        {"a repeated sheet", [](QList<Sheet> &s) { s[1].index = 0; }},
    };
    for (const Case &c : cases) {
        const QList<SheetNestResult> input = oneSquareSheets(2);
        auto worker = optimiseWorker(input);
        Spies spies(*worker);
        MessageCapture capture;
        runRefinementJob(*worker, [&](QList<Sheet> &sheets, double, NestingRefinement::Options,
                                      const std::atomic<bool> *,
                                      NestingRefinement::RefineProgress progress) {
            c.breakIt(sheets);
            // The counters claim one improvement and a passed validation, so the job has to find
            // the fault by its own check of the sheets.
            const Stats stats{4, 1, false, false, true, true};
            progress(sheets, stats);
            return stats;
        });
        EXPECT_EQ(spies.live.count(), 0) << c.label;
        EXPECT_TRUE(sameLayout(spies.finishedSheets(), input)) << c.label;
        EXPECT_EQ(spies.lastStatus(),
                  "Optimisation result failed the layout check; original layout kept.")
            << c.label;
        // The scripted search hands its layout over twice, through progress and by returning, and
        // a warning is expected for both.
        EXPECT_EQ(capture.lines(QtWarningMsg).size(), 2) << c.label;
    }

    // The same move with the spacing kept passes.
    auto worker = optimiseWorker(oneSquareSheets(2));
    Spies spies(*worker);
    runRefinementJob(*worker, [&](QList<Sheet> &sheets, double, NestingRefinement::Options,
                                  const std::atomic<bool> *,
                                  NestingRefinement::RefineProgress progress) {
        sheets[0].parts.append(sheets[1].parts.takeFirst());
        // The gap is 105 - 100 = 5 mm, exactly the spacing, which counts as kept. Together with
        // the 4.99 mm case this pins the limit from both sides.
        sheets[0].parts.last().contour.translate(105, 0);
        sheets.removeLast();
        const Stats stats{4, 1, false, false, true, true};
        progress(sheets, stats);
        return stats;
    });
    EXPECT_EQ(spies.live.count(), 1);
    EXPECT_EQ(spies.finishedSheets().size(), 1);
}

// A search that throws: one finished, no diagnostic line; the improvement shown before the
// error is kept, else the input.
TEST(RefinementRun, anErrorInTheSearchEndsWithTheLastShownLayout)
{
    struct Case {
        const char *label;
        bool improveFirst;
        // Makes a slot on liveResult throw, so that the error arises while the improvement is
        // being shown and not in the search's own code.
        bool throwFromTheListener;
        const char *status;
    };
    const Case cases[] = {
        {"before any improvement", false, false,
         "Search ended early by an internal error; original layout kept."},
        {"after an improvement", true, false,
         "Search ended early by an internal error: 6 trials, 1 improvements. Best validated "
         "layout kept. Regenerate the report/DXF for this result."},
        {"from a listener of the live result", true, true,
         "Search ended early by an internal error: 6 trials, 1 improvements. Best validated "
         "layout kept. Regenerate the report/DXF for this result."},
    };
    for (const Case &c : cases) {
        const QList<SheetNestResult> input = oneSquareSheets(2);
        auto worker = optimiseWorker(input);
        Spies spies(*worker);
        if (c.throwFromTheListener)
            QObject::connect(worker.get(), &NestingWorker::liveResult, worker.get(),
                             [] { throw std::runtime_error("listener failed"); },
                             Qt::DirectConnection);
        MessageCapture capture;
        // The return type has to be written out: the body only throws, so it would otherwise be
        // deduced as void.
        runRefinementJob(*worker, [&](QList<Sheet> &sheets, double, NestingRefinement::Options,
                                      const std::atomic<bool> *,
                                      NestingRefinement::RefineProgress progress) -> Stats {
            if (c.improveFirst) {
                sheets[0].parts.append(sheets[1].parts.takeFirst());
                sheets[0].parts.last().contour.translate(200, 0);
                sheets.removeLast();
                // A search that throws returns no counters, so the "6 trials, 1 improvements" of
                // the final status can only come from this call.
                progress(sheets, {6, 1, false, false, true, true});
            }
            throw std::runtime_error("search failed");
        });
        EXPECT_EQ(spies.lastStatus(), c.status) << c.label;
        // The diagnostic line reports how a search ended, and a search that threw has no such
        // outcome.
        EXPECT_TRUE(capture.linesStartingWith("REFINEMENT").isEmpty()) << c.label;
        const QList<SheetNestResult> out = spies.finishedSheets();
        // The shown layout has both squares on one sheet, 200 mm apart; without it the untouched
        // two-sheet input is due.
        if (c.improveFirst) {
            ASSERT_EQ(out.size(), 1) << c.label;
            EXPECT_EQ(out.first().groups.size(), 2) << c.label;
            expectValidSquares(out);
        } else {
            EXPECT_TRUE(sameLayout(out, input)) << c.label;
        }
        // No copy is lost either way: two squares on one sheet or one on each of two.
        EXPECT_EQ(spies.finished.first()[2].toInt(), 2) << c.label;
    }
}
