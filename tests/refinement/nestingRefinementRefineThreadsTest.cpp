// A refinement search stopped from another thread while it runs.
#include "nestingRefinementKernel.h"
#include "../../bench/mixedLayouts.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <thread>

using namespace NestingRefinement;

namespace {

// Thirty mixed parts shelf-packed on one large sheet, their plates' holes left empty, and the
// smallest of them moved alone onto a second sheet of the same stock. The search's first trial
// seats a small part in a hole: a gain in a few milliseconds, and more such gains wait behind
// it. A crowded shelf layout is no fixture here: its trials each run close to their 500 ms
// slice, so a sanitizer's slowdown or a loaded machine cuts every one short and the search
// ends without a single adoption.
QList<Sheet> layoutWithQuickGains()
{
    QList<Sheet> sheets = MixedLayouts::shelfLayout(30, 3000, 1500, 5.0, 21);
    Sheet second = sheets.first();
    second.index = 1;
    PolygonNesting::PolygonGroup lone = sheets.first().parts.takeLast();
    const QRectF box = lone.contour.boundingRect();
    const QPointF shift(5.0 - box.left(), 5.0 - box.top());
    lone.contour.translate(shift);
    for (QPolygonF &hole : lone.holes)
        hole.translate(shift);
    second.parts = {lone};
    sheets.append(second);
    return sheets;
}

TEST(RefineThreads, cancelFromAnotherThreadKeepsAValidLayout)
{
    const QList<Sheet> input = layoutWithQuickGains();
    ASSERT_EQ(input.size(), 2);
    QList<Sheet> sheets = input;
    std::atomic<bool> cancel{false};
    std::promise<void> improved;
    std::promise<void> cancelSet;
    std::future<void> cancelSeen = cancelSet.get_future();
    int calls = 0;
    QList<Sheet> shown;
    Stats stats;
    // The search stands still in its first progress call until the flag is set, so the flag is
    // certainly raised while the search runs.
    std::thread search([&] {
        stats = refine(sheets, 5.0, {600000, 1000, 8, 3}, &cancel, [&](const QList<Sheet> &layout, const Stats &) {
            if (++calls == 1) {
                shown = layout;
                improved.set_value();
                cancelSeen.wait();
            }
        });
        // A search that found nothing to improve must not leave the test waiting.
        if (calls == 0)
            improved.set_value();
    });
    improved.get_future().wait();
    cancel.store(true);
    cancelSet.set_value();
    search.join();

    EXPECT_TRUE(stats.cancelled);
    EXPECT_FALSE(stats.timedOut);
    EXPECT_TRUE(stats.validated);
    EXPECT_EQ(stats.improvements, 1);
    EXPECT_EQ(calls, 1);
    // The search ends on the layout it adopted last, not on the input or a half-done trial.
    ASSERT_EQ(sheets.size(), shown.size());
    for (qsizetype i = 0; i < sheets.size(); ++i) {
        ASSERT_EQ(sheets[i].parts.size(), shown[i].parts.size()) << i;
        for (qsizetype j = 0; j < sheets[i].parts.size(); ++j) {
            EXPECT_EQ(sheets[i].parts[j].id, shown[i].parts[j].id);
            EXPECT_EQ(sheets[i].parts[j].contour, shown[i].parts[j].contour);
            EXPECT_EQ(sheets[i].parts[j].holes, shown[i].parts[j].holes);
        }
    }
    BaselineSheets baselineSheets;
    BaselineParts baselineParts;
    ASSERT_EQ(buildBaseline(input, baselineSheets, baselineParts, {}), BaselineBuild::Built);
    EXPECT_TRUE(validateAgainstBaseline(sheets, 5.0, baselineSheets, baselineParts, {}));
}

} // namespace
