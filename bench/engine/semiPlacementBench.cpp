// Time and sheet utilisation of the semi-discrete placer on a 200-part mixed job.
#include "mixedParts.h"
#include "polygonNesting.h"
#include "polygonNestingGeometry.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <thread>

namespace {

using Group = PolygonNesting::PolygonGroup;

// Rectangles, L-brackets, plates with holes and discs in twenty sizes, ten copies each.
QList<Group> mixedJob()
{
    QList<Group> parts;
    for (int i = 0; i < 200; ++i) {
        // Sizes run from 50 to 221 in steps of 9 and the shape changes every 20 parts: part 45 is
        // a plate with s = 95. The cycle repeats after 80 parts, giving 60 rectangles, 60
        // brackets, 40 plates and 40 discs.
        const double s = 50.0 + (i % 20) * 9.0;
        Group g;
        g.id = i;
        g.name = QStringLiteral("part %1").arg(i);
        switch ((i / 20) % 4) {
        case 0:
            g.contour = MixedParts::rectangle(0, 0, s * 1.7, s * 0.8);
            break;
        case 1:
            // A box of 1.3s by s without a corner of 0.8s by 0.6s, so its net area is 0.82s², or
            // 2050 at s = 50.
            g.contour = QPolygonF({QPointF(0, 0), QPointF(s * 0.5, 0), QPointF(s * 0.5, s * 0.6),
                                   QPointF(s * 1.3, s * 0.6), QPointF(s * 1.3, s), QPointF(0, s)});
            break;
        case 2:
            g.contour = MixedParts::rectangle(0, 0, s * 1.2, s);
            // The holes span 0.12s to 0.48s and 0.72s to 1.08s of the 1.2s width, so they stay
            // apart and inside the plate at every size.
            g.holes = {MixedParts::disc(s * 0.3, s * 0.5, s * 0.18, 32),
                       MixedParts::disc(s * 0.9, s * 0.5, s * 0.18, 32)};
            g.holeNames = {QStringLiteral("a"), QStringLiteral("b")};
            break;
        default:
            g.contour = MixedParts::disc(0, 0, s * 0.55, 64);
            break;
        }
        parts.append(g);
    }
    return parts;
}

// Places the job in list order, not largest first, and takes its figures from the last run.
void place(benchmark::State &state, bool coldCaches)
{
    const QList<Group> parts = mixedJob();
    QList<int> order;
    for (int i = 0; i < parts.size(); ++i)
        order.append(i);
    QList<Group> placed;
    // Each run builds its own engine, so no engine state carries over, only what is cached per
    // thread. The result goes into the captured list, which is read after the run has returned or
    // its thread has been joined.
    const auto run = [&] {
        PolygonNesting engine(MixedParts::rectangle(0, 0, 3000, 1500), {}, {}, {}, 30, 60, 0.15, 3.0);
        placed = engine.semiDiscretePlacement(parts, order, nullptr);
    };
    for (auto _ : state) {
        // A fresh thread starts with empty per-thread disc caches.
        if (coldCaches)
            std::thread(run).join();
        else
            run();
    }
    double area = 0.0;
    double right = 0.0;
    for (const Group &g : placed) {
        area += MixedParts::netArea(g);
        right = std::max(right, g.contour.boundingRect().right());
    }
    state.counters["placed"] = static_cast<double>(placed.size());
    state.counters["sheetUtilisation"] = area / (3000.0 * 1500.0);
    // Counts the sheet only up to the rightmost part: 2,250,000 mm² of parts reaching x = 2000
    // gives 0.75 here and 0.5 for the whole sheet. With nothing placed, the test avoids a division
    // by zero.
    state.counters["usedLengthUtilisation"] = right > 0 ? area / (right * 1500.0) : 0.0;
}

void BM_semiDiscrete200Warm(benchmark::State &state) { place(state, false); }
void BM_semiDiscrete200Cold(benchmark::State &state) { place(state, true); }

// The shared 200-part job of the no-fit-polygon benchmark, in the same order and spacing, so
// the two placers can be compared. Argument: copies per shape.
void BM_semiDiscreteMixed200(benchmark::State &state)
{
    const QList<Group> groups = MixedParts::parts(200, int(state.range(0)));
    const QList<int> order = MixedParts::largestBoxFirst(groups);
    QList<Group> placed;
    for (auto _ : state) {
        PolygonNesting engine(MixedParts::rectangle(0, 0, 3000, 1500), {}, {}, {}, 30, 60, 0.15, 3.0);
        placed = engine.semiDiscretePlacement(groups, order, nullptr);
    }
    double area = 0.0;
    for (const Group &g : placed)
        area += MixedParts::netArea(g);
    state.counters["placed"] = static_cast<double>(placed.size());
    // A percentage, while place() reports the same ratio as a fraction.
    state.counters["utilisation_pct"] = 100.0 * area / (3000.0 * 1500.0);
}
BENCHMARK(BM_semiDiscreteMixed200)->ArgName("copies")->Arg(5)->Arg(1)->Unit(benchmark::kMillisecond);

BENCHMARK(BM_semiDiscrete200Warm)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_semiDiscrete200Cold)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
