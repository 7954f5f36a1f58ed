// Writing the exports of a large result: the multi-page report and the one-sheet summary of a
// result of 100 sheets with 60 parts each, 20 part names and 25 distinct layouts.
#include "standInResult.h"

#include <QFileInfo>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

// Widths cycle through 3000 to 3024, so sheets 0, 25, 50 and 75 share a size.
QList<SheetNestResult> largeResult()
{
    QList<SheetNestResult> sheets;
    for (int s = 0; s < 100; ++s) {
        SheetNestResult sheet;
        sheet.name = QStringLiteral("Stock");
        sheet.width = 3000 + s % 25;
        sheet.height = 1500;
        for (int p = 0; p < 60; ++p) {
            PlacedGroup group;
            // Names start one further along on each sheet: part 0 is Part 1 on sheet 0 and Part 2
            // on sheet 1. With 60 parts and 20 names, each name occurs three times per sheet.
            group.name = QStringLiteral("Part %1").arg((p + s) % 20 + 1);
            // Twelve columns by five rows with 20 mm gaps. Part 59 starts at x 2640, y 1160 and
            // ends at 2860 by 1430, inside the narrowest sheet.
            const double x = (p % 12) * 240.0;
            const double y = (p / 12) * 290.0;
            group.contour = QPolygonF(QRectF(x, y, 220, 270));
            group.holes.append(QPolygonF(QRectF(x + 60, y + 60, 40, 40)));
            sheet.groups.append(group);
        }
        sheet.placedCopies = int(sheet.groups.size());
        rebuildFlatLists(sheet);
        sheets.append(sheet);
    }
    return sheets;
}

// A controller showing the large result, delivered by a stand-in worker.
struct Shown {
    // Declared before the controller, so the directories are removed only after it is destroyed.
    QTemporaryDir home;
    QTemporaryDir out;
    std::unique_ptr<NestingController> controller;

    Shown()
    {
        // Set before the controller exists, so that whatever it takes from this variable on
        // construction points into the temporary directory.
        qputenv("APPIMAGE", home.filePath(QStringLiteral("Orbelant.AppImage")).toLocal8Bit());
        controller = std::make_unique<NestingController>();
        controller->seedDemoParts();
        controller->setSheetEnabled(0, true);
        showStandInResult(*controller, largeResult(), 6000, 6000);
    }
};

// Built on the first call, which comes from a benchmark and so after main has created the
// application. Both benchmarks call it ahead of their timed loop and share one controller.
Shown &shown()
{
    static Shown instance;
    return instance;
}

void BM_exportReport(benchmark::State &state)
{
    Shown &s = shown();
    const QString path = s.out.filePath(QStringLiteral("report.pdf"));
    for (auto _ : state)
        benchmark::DoNotOptimize(s.controller->exportReport(path));
    state.counters["bytes"] = double(QFileInfo(path).size());
    state.counters["sheets"] = double(s.controller->nestResultSheets().size());
}

void BM_exportSheetSummary(benchmark::State &state)
{
    Shown &s = shown();
    const QString path = s.out.filePath(QStringLiteral("summary.pdf"));
    for (auto _ : state)
        benchmark::DoNotOptimize(s.controller->exportSheetSummary(path, 0));
    state.counters["bytes"] = double(QFileInfo(path).size());
}

} // namespace

BENCHMARK(BM_exportReport)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_exportSheetSummary)->Unit(benchmark::kMillisecond)->Iterations(5);

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Qt takes its own options out of argv first and leaves the rest to the benchmark library.
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
