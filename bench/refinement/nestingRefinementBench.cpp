// Cost of the refinement kernel's layout validators and hole search on a full sheet.
#include "nestingRefinement.h"

#include <benchmark/benchmark.h>

#include <cmath>

namespace {

using Group = PolygonNesting::PolygonGroup;

QPolygonF ring(double cx, double cy, double r, int points, double wobble)
{
    QPolygonF p;
    for (int i = 0; i < points; ++i) {
        const double a = 2.0 * M_PI * i / points;
        const double radius = r * (1.0 + wobble * std::sin(5.0 * a));
        p.append(QPointF(cx + radius * std::cos(a), cy + radius * std::sin(a)));
    }
    return p;
}

// 200 parts on a 3000 × 1500 sheet in 150 mm cells: concave 48-point outlines, every other
// one with a 24-point hole, at least 12 mm apart.
QList<Group> sheetOf200()
{
    QList<Group> parts;
    for (int i = 0; i < 200; ++i) {
        const double cx = 75 + 150 * (i % 20);
        const double cy = 75 + 150 * (i / 20);
        Group g;
        g.contour = ring(cx, cy, 60, 48, 0.15);
        if (i % 2 == 0)
            g.holes.append(ring(cx, cy, 25, 24, 0.0));
        g.id = i;
        parts.append(g);
    }
    return parts;
}

const QSizeF kSheet(3000, 1500);

// A new part in one of the holes, tested against the whole sheet: the per-thread cache holds
// the placed parts after the first iteration.
void BM_validateSheetPlacements(benchmark::State &state)
{
    const QList<Group> placed = sheetOf200();
    Group part;
    part.contour = ring(75 + 150 * 4, 75 + 150 * 4, 10, 16, 0.0);
    for (auto _ : state)
        benchmark::DoNotOptimize(NestingRefinement::validateSheetPlacements(part, placed, kSheet, 3.0, {}));
}
BENCHMARK(BM_validateSheetPlacements)->Unit(benchmark::kMicrosecond);

void BM_validatePlacementList(benchmark::State &state)
{
    const QList<Group> parts = sheetOf200();
    for (auto _ : state)
        benchmark::DoNotOptimize(NestingRefinement::validatePlacementList(parts, kSheet, 3.0, {}));
}
BENCHMARK(BM_validatePlacementList)->Unit(benchmark::kMicrosecond);

// The engine's hole-first request: one position inside one named hole of the full sheet.
void BM_findHoleCandidatesInHole(benchmark::State &state)
{
    const QList<Group> placed = sheetOf200();
    Group part;
    part.contour = ring(0, 0, 12, 16, 0.2);
    const NestingRefinement::CandidateRequest request{1, 24, true, 84, 0};
    for (auto _ : state)
        benchmark::DoNotOptimize(NestingRefinement::findHoleCandidates(part, placed, kSheet, 3.0, request, {}));
}
BENCHMARK(BM_findHoleCandidatesInHole)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
