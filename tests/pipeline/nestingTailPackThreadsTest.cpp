// The tail column pack with its strip trials on several threads: the same search, the same
// line and the same layout as on one thread, for an engine that answers a request the same
// way every time; and a stop in the middle of a batch still leaves the sheet alone.
#include "nestingTailPack.h"
#include "nestingWorker.h"

#include "messageCapture.h"
#include "sheetReductionFixtures.h"
#include "shelfStandIn.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

#include <cmath>

using SheetFixtures::Copy;
using SheetFixtures::sheetOf;

namespace {

constexpr double kSpacing = 5.0;

// The shelf stand-in, except that each strip configuration refuses some strip widths, so that
// the configurations of one width disagree and the search has to take its first success or
// its best: the area-descending one refuses strips below 1300 mm, the largest-dimension one
// those below 900 mm, the area-ascending one every width that is a multiple of 4 mm, and the
// interlocking one none.
class StripStandIn : public ShelfStandIn
{
public:
    using ShelfStandIn::ShelfStandIn;

    EngineCall run(const EngineRequest &request) override
    {
        const double width = request.container.boundingRect().width();
        const AttemptSettings &s = request.settings;
        bool refused = false;
        if (s.interlock) {
            refused = false; // the interlocking configuration takes every width
        } else if (s.orderMode == 0) {
            refused = width < 1300;
        } else if (s.orderMode == 1) {
            refused = width < 900;
        } else {
            refused = std::fmod(width, 4.0) == 0.0;
        }
        return refused ? EngineCall{} : ShelfStandIn::run(request);
    }
};

QString withoutElapsed(QString line)
{
    return line.remove(QRegularExpression(QStringLiteral(" elapsedMs=\\d+$")));
}

struct Outcome {
    QStringList lines;
    QList<SheetNestResult> sheets;
    QList<ShelfStandIn::Call> calls;
};

Outcome pack(const QList<SheetNestResult> &layout, int threads, int perCall = INT_MAX,
             int stopOnCall = -1)
{
    NestingWorker worker({}, {}, {}, {}, kSpacing);
    StripStandIn engine(kSpacing, &worker.stopRequested);
    engine.perCall = perCall;
    if (stopOnCall >= 0)
        engine.script(stopOnCall, ShelfStandIn::Fault::RaiseStop, 0);
    Outcome outcome;
    outcome.sheets = layout;
    MessageCapture capture;
    tailColumnPack(worker, outcome.sheets, engine, threads);
    for (const QString &line : capture.linesStartingWith(QStringLiteral("TAIL_COLUMN_PACK")))
        outcome.lines.append(withoutElapsed(line));
    outcome.calls = engine.calls();
    return outcome;
}

QList<Copy> spread(int count, double w, double h, double pitch)
{
    QList<Copy> copies;
    for (int i = 0; i < count; ++i)
        copies.append({i, QPointF(2.5 + i * pitch, 2.5 + (i % 3) * (h + 10)), w, h, {},
                       QStringLiteral("Plate")});
    return copies;
}

} // namespace

TEST(TailColumnPackThreads, severalThreadsTakeTheDecisionsOfOne)
{
    struct Case {
        const char *what;
        QList<SheetNestResult> layout;
        int perCall;
        bool laterConfigurationsRun; // some strip below 1300 mm reached a later configuration
    };
    const Case cases[] = {
        {"spread squares shelve into a column",
         {sheetOf("S", 3000, 1500, spread(4, 300, 300, 800))}, INT_MAX, true},
        {"many plates, configurations disagree on the narrow strips",
         {sheetOf("S", 3000, 1500, spread(14, 180, 120, 200))}, INT_MAX, true},
        {"the tail is the emptier of two sheets",
         {sheetOf("F", 3000, 1500, spread(9, 300, 400, 320)),
          sheetOf("T", 3000, 1500, spread(6, 250, 200, 450))},
         INT_MAX, true},
        {"already at the left edge", {sheetOf("S", 3000, 1500, spread(1, 300, 300, 0))}, INT_MAX,
         true},
        {"no strip takes every copy", {sheetOf("S", 3000, 1500, spread(5, 200, 200, 500))}, 3,
         false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const Outcome one = pack(c.layout, 1, c.perCall);
        const Outcome many = pack(c.layout, 8, c.perCall);
        ASSERT_EQ(one.lines.size(), 1);
        EXPECT_EQ(many.lines, one.lines);
        ASSERT_EQ(many.sheets.size(), one.sheets.size());
        for (qsizetype s = 0; s < one.sheets.size(); ++s) {
            ASSERT_EQ(many.sheets[s].groups.size(), one.sheets[s].groups.size());
            for (qsizetype g = 0; g < one.sheets[s].groups.size(); ++g) {
                EXPECT_EQ(many.sheets[s].groups[g].sourceItemId,
                          one.sheets[s].groups[g].sourceItemId);
                EXPECT_EQ(many.sheets[s].groups[g].contour, one.sheets[s].groups[g].contour);
            }
            EXPECT_EQ(many.sheets[s].flatPolygons, one.sheets[s].flatPolygons);
        }
        // On several threads every request polls the stop flag rather than the engine slot.
        for (const ShelfStandIn::Call &call : many.calls)
            EXPECT_TRUE(call.external);
        bool later = false;
        for (const ShelfStandIn::Call &call : one.calls) {
            EXPECT_FALSE(call.external);
            later = later || (call.container.width() < 1300 && call.settings.orderMode != 0);
        }
        EXPECT_EQ(later, c.laterConfigurationsRun);
    }
}

// The first batch holds the four full-width trials and four of the bisection's first steps, so
// a stop raised from the ninth call on comes after the full-width trial, in the bisection.
TEST(TailColumnPackThreads, stopInsideABatchLeavesTheSheetWithoutALine)
{
    const QList<SheetNestResult> layout{sheetOf("S", 3000, 1500, spread(4, 300, 300, 800))};
    ASSERT_GT(pack(layout, 8).calls.size(), 12);
    for (const int stopOnCall : {8, 9, 12}) {
        SCOPED_TRACE(stopOnCall);
        const Outcome many = pack(layout, 8, INT_MAX, stopOnCall);
        EXPECT_TRUE(many.lines.isEmpty());
        ASSERT_EQ(many.sheets.size(), 1);
        EXPECT_EQ(many.sheets[0].flatPolygons, layout[0].flatPolygons);
    }
}
