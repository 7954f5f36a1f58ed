// Cost of the engine's shared primitives on typical laser-part outlines.
#include "polygonNesting.h"
#include "polygonNestingGeometry.h"

#include "mixedParts.h"

#include <benchmark/benchmark.h>

#include <cmath>

namespace {

void BM_offsetOutline(benchmark::State &state)
{
    const QPolygonF outline = MixedParts::disc(0, 0, 100, static_cast<int>(state.range(0)));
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
        const double x = (copy % 20) * 250.0;
        const double y = (copy / 20) * 250.0;
        loops.append(MixedParts::disc(x, y, 100, 72));
        ids.append(copy);
        for (int h = 0; h < 6; ++h) {
            const double a = h * M_PI / 3.0;
            loops.append(MixedParts::disc(x + 70 * std::cos(a), y + 70 * std::sin(a), 8, 24));
            ids.append(copy);
        }
    }
    PolygonNesting engine({}, {}, {}, {}, 30, 60, 0.15, 0);
    for (auto _ : state)
        benchmark::DoNotOptimize(engine.groupPolygons(loops, names, ids));
}
BENCHMARK(BM_groupPolygons)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
