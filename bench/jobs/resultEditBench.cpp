// Hand edits of a shown result: one move among 300 parts with 200-point outlines on a
// 3000 x 1500 sheet, the same with the moved part a 2000-point outline, and a refused move.
// Each accepted move is undone by the next one, so every iteration edits the same layout; an
// accepted edit includes storing the job's result file.
#include "standInResult.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <cmath>
#include <memory>

namespace {

constexpr int kColumns = 25;
constexpr int kRows = 12;
constexpr double kPitch = 115.0;

// A wavy ring of `points` vertices around (cx, cy): radius 45 mm, waves 4 mm deep.
QPolygonF wavyRing(int points, double cx, double cy)
{
    QPolygonF ring;
    ring.reserve(points);
    for (int i = 0; i < points; ++i) {
        const double a = 2.0 * M_PI * i / points;
        const double r = 45.0 + 4.0 * std::cos(20.0 * a);
        ring.append(QPointF(cx + r * std::cos(a), cy + r * std::sin(a)));
    }
    return ring;
}

// A controller showing 300 parts in a grid on one sheet, the first one of `firstPoints`
// points, the others of 200; the result comes from a nest run whose worker is a stand-in.
struct EditLayout {
    QTemporaryDir home;
    std::unique_ptr<NestingController> controller;
    bool stored = false;

    explicit EditLayout(int firstPoints)
    {
        qputenv("APPIMAGE", home.filePath(QStringLiteral("Orbelant.AppImage")).toLocal8Bit());
        QStandardPaths::setTestModeEnabled(true);
        controller = std::make_unique<NestingController>();
        controller->seedDemoParts();
        controller->setSheetEnabled(0, true);
        controller->setSheetSize(0, 3000, 1500);
        controller->setEdgeMargins(0, 0, 0, 0);
        controller->setSpacing(5);
        // A job of its own, so that every accepted edit is stored as it is in use.
        if (controller->ensureJobForLoadedParts().isEmpty())
            qFatal("no job for the parts");

        SheetNestResult sheet;
        sheet.name = QStringLiteral("Sheet 1");
        sheet.width = 3000;
        sheet.height = 1500;
        for (int row = 0; row < kRows; ++row) {
            for (int column = 0; column < kColumns; ++column) {
                const int id = row * kColumns + column;
                const QPolygonF outline = wavyRing(id == 0 ? firstPoints : 200,
                                                   60.0 + column * kPitch, 60.0 + row * kPitch);
                sheet.groups.append({outline, {}, QStringLiteral("Wave"), id});
            }
        }
        rebuildFlatLists(sheet);

        showStandInResult(*controller, {sheet}, 300, 300);
        if (controller->nestResultSheets().size() != 1
            || controller->nestResultSheets().first().groups.size() != 300)
            qFatal("the layout was not shown");
        const QDir jobs(home.filePath(QStringLiteral("Varnisk-data/jobs")));
        stored = !jobs.entryList({QStringLiteral("*.result.json")}, QDir::Files).isEmpty();
    }
};

void moveBackAndForth(benchmark::State &state, int firstPoints)
{
    EditLayout layout(firstPoints);
    double step = 2.0;
    int refused = 0;
    for (auto _ : state) {
        if (!layout.controller->moveResultPart(0, 0, 0, step, 0))
            ++refused;
        step = -step;
    }
    state.counters["refused"] = refused;
    state.counters["parts"] = 300;
    state.counters["moved_points"] = firstPoints;
    state.counters["stored"] = layout.stored ? 1 : 0;
}

void BM_moveAmong300(benchmark::State &state)
{
    moveBackAndForth(state, 200);
}
BENCHMARK(BM_moveAmong300)->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_moveLargePartAmong300(benchmark::State &state)
{
    moveBackAndForth(state, 2000);
}
BENCHMARK(BM_moveLargePartAmong300)->Unit(benchmark::kMillisecond)->Iterations(20);

// Onto its neighbour: refused by the clearance test, nothing changes.
void BM_refusedMoveAmong300(benchmark::State &state)
{
    EditLayout layout(200);
    int accepted = 0;
    for (auto _ : state) {
        if (layout.controller->moveResultPart(0, 0, 0, kPitch / 2, 0))
            ++accepted;
    }
    state.counters["accepted"] = accepted;
}
BENCHMARK(BM_refusedMoveAmong300)->Unit(benchmark::kMillisecond)->Iterations(20);

} // namespace

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    QCoreApplication app(argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
