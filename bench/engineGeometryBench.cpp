// Cost of the engine's shared primitives on typical laser-part outlines.
#include "polygonNesting.h"
#include "polygonNestingGeometry.h"

#include <benchmark/benchmark.h>

#include <cmath>

namespace {

// The first point is not repeated at the end, so the outline has exactly the given number of
// vertices; 36 puts one every 10 degrees.
QPolygonF circle(double cx, double cy, double r, int points)
{
    QPolygonF p;
    for (int i = 0; i < points; ++i) {
        const double a = 2.0 * M_PI * i / points;
        p.append(QPointF(cx + r * std::cos(a), cy + r * std::sin(a)));
    }
    return p;
}

void BM_offsetOutline(benchmark::State &state)
{
    const QPolygonF outline = circle(0, 0, 100, static_cast<int>(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(NestGeometry::offsetOutline(outline, 2.5));
}
BENCHMARK(BM_offsetOutline)->Arg(36)->Arg(360);

// A flanges-and-holes job: 200 copies, each a disc with six bolt holes, as one flat loop list.
void BM_groupPolygons(benchmark::State &state)
{
    QList<QPolygonF> loops;
    QList<QString> names;
    QList<int> ids;
    for (int copy = 0; copy < 200; ++copy) {
        // Twenty columns on a pitch of 250 keep the discs, 200 across, 50 apart; copy 45 lands at
        // (1250, 500).
        const double x = (copy % 20) * 250.0;
        const double y = (copy / 20) * 250.0;
        loops.append(circle(x, y, 100, 72));
        ids.append(copy);
        for (int h = 0; h < 6; ++h) {
            const double a = h * M_PI / 3.0;
            // The holes reach 78 from the centre, inside the disc's 100. They carry their disc's
            // id, so the seven loops of a copy share one id.
            loops.append(circle(x + 70 * std::cos(a), y + 70 * std::sin(a), 8, 24));
            ids.append(copy);
        }
    }
    // Built empty and outside the timed loop, since groupPolygons() gets its loops as arguments.
    PolygonNesting engine({}, {}, {}, {}, 30, 60, 0.15, 0);
    for (auto _ : state)
        benchmark::DoNotOptimize(engine.groupPolygons(loops, names, ids));
}
BENCHMARK(BM_groupPolygons)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
