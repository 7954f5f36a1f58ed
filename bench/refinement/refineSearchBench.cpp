// The refinement search with the worker's options (8000 ms, 80 trials, groups of 8, beam 3) on
// shelf-packed mixed layouts of about 3, 12 and 40 sheets of 3000 x 1500 mm: trials,
// improvements, sheets and used area before and after, wall time and the overrun past the
// budget. One run per size; wall times depend on the machine's load.
#include "mixedLayouts.h"

#include <benchmark/benchmark.h>

#include <QElapsedTimer>

#include <cstdio>

namespace {

constexpr double kSpacing = 5.0;
constexpr int kBudgetMs = 8000;

// The smallest part count, in steps of 10, whose shelf layout needs `sheets` sheets.
QList<NestingRefinement::Sheet> layoutOfAbout(int sheets)
{
    for (int count = 10;; count += 10) {
        QList<NestingRefinement::Sheet> layout =
            MixedLayouts::shelfLayout(count, 3000, 1500, kSpacing, 20261215u);
        if (layout.size() >= sheets)
            return layout;
    }
}

void BM_refineWorkerOptions(benchmark::State &state)
{
    const QList<NestingRefinement::Sheet> input = layoutOfAbout(int(state.range(0)));
    int parts = 0;
    for (const NestingRefinement::Sheet &s : input)
        parts += int(s.parts.size());
    NestingRefinement::Stats stats;
    QList<NestingRefinement::Sheet> sheets;
    qint64 wallMs = 0;
    for (auto _ : state) {
        sheets = input;
        QElapsedTimer timer;
        timer.start();
        stats = NestingRefinement::refine(sheets, kSpacing, {kBudgetMs, 80, 8, 3}, nullptr, {});
        wallMs = timer.elapsed();
    }
    // The counters print rounded; the exact figures go to standard output as well.
    std::printf("refine parts=%d sheets=%d->%d area_m2=%.3f->%.3f trials=%d improvements=%d timedOut=%d "
                "wall_ms=%lld overrun_ms=%lld\n",
                parts, MixedLayouts::usedSheets(input), MixedLayouts::usedSheets(sheets),
                MixedLayouts::usedArea(input) / 1e6, MixedLayouts::usedArea(sheets) / 1e6, stats.trials,
                stats.improvements, stats.timedOut ? 1 : 0, static_cast<long long>(wallMs),
                static_cast<long long>(std::max<qint64>(0, wallMs - kBudgetMs)));
    state.counters["parts"] = parts;
    state.counters["trials"] = stats.trials;
    state.counters["improvements"] = stats.improvements;
    state.counters["sheetsBefore"] = MixedLayouts::usedSheets(input);
    state.counters["sheetsAfter"] = MixedLayouts::usedSheets(sheets);
    state.counters["areaBefore_m2"] = MixedLayouts::usedArea(input) / 1e6;
    state.counters["areaAfter_m2"] = MixedLayouts::usedArea(sheets) / 1e6;
    state.counters["wall_ms"] = double(wallMs);
    state.counters["overrun_ms"] = double(std::max<qint64>(0, wallMs - kBudgetMs));
    state.counters["timedOut"] = stats.timedOut ? 1 : 0;
}
BENCHMARK(BM_refineWorkerOptions)->Arg(3)->Arg(12)->Arg(40)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
