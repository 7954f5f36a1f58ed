// Cost of reading long SVG path data: one "d" text of n segments (lines, curves and arcs in
// turn, in the compact form drawing programs write), read into a painter path, and a whole file
// holding such a path imported.
#include "svgImport.h"
#include "benchFigures.h"
#include "importLimitDrawings.h"

#include <benchmark/benchmark.h>

#include <QFile>
#include <QTemporaryDir>

namespace {

// A closed zigzag band of n segments: each segment a line, a cubic or an arc, numbers written
// without separators where the syntax allows ("l5-2", "a2 2 0 0110 0").
QString pathData(int segments)
{
    QString d = QStringLiteral("M0,0");
    d.reserve(segments * 24);
    for (int i = 0; i < segments; ++i) {
        switch (i % 3) {
        case 0:
            d += QStringLiteral("l1.25-.5");
            break;
        case 1:
            d += QStringLiteral("c.5.5 1 .5 1.5 0");
            break;
        default:
            d += QStringLiteral("a1 1 0 0 1 1.25.5");
            break;
        }
    }
    return d + QStringLiteral("v40H0z");
}

// Writes the drawing the benchmark imports; false, with the benchmark skipped, when it cannot.
bool writeDrawing(const QString &path, const QByteArray &content, benchmark::State &state)
{
    QFile file(path);
    if (file.open(QIODevice::WriteOnly) && file.write(content) == content.size())
        return true;
    state.SkipWithError("cannot write the drawing");
    return false;
}

void BM_pathData(benchmark::State &state)
{
    const QString d = pathData(int(state.range(0)));
    int elements = 0;
    for (auto _ : state) {
        const QPainterPath path = svgPathData(d);
        elements = path.elementCount();
        benchmark::DoNotOptimize(path);
    }
    state.counters["elements"] = elements;
    state.counters["chars"] = double(d.size());
}
BENCHMARK(BM_pathData)->ArgName("segments")->Arg(10000)->Arg(30000)->Arg(100000)->Arg(300000)
    ->Unit(benchmark::kMillisecond);

// The whole import of a file holding such a path. The band of 100,000 segments is 133 m long
// with teeth of half a millimetre, more than nesting can take even simplified, so the import
// ends in that refusal: the time is that of reading, flattening and simplifying it.
void BM_importFileWithLongPath(benchmark::State &state)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("band.svg"));
    if (!writeDrawing(path, "<svg xmlns=\"http://www.w3.org/2000/svg\"><path d=\""
                                + pathData(int(state.range(0))).toUtf8() + "\"/></svg>", state))
        return;
    for (auto _ : state) {
        QString reason;
        const QList<ImportedPart> parts = importSvgFile(nullptr, path, &reason);
        if (parts.size() > 1 || (parts.isEmpty() && !reason.startsWith(QStringLiteral("Outline too detailed")))) {
            state.SkipWithError(qPrintable(QStringLiteral("unexpected outcome: %1 part(s), %2").arg(parts.size()).arg(reason)));
            return;
        }
        state.counters["parts"] = double(parts.size());
        benchmark::DoNotOptimize(parts);
    }
}
BENCHMARK(BM_importFileWithLongPath)->ArgName("segments")->Arg(100000)->Unit(benchmark::kMillisecond);

// A rectangle in a group whose transform list holds this many translations.
void BM_importFileWithLongTransformList(benchmark::State &state)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("transforms.svg"));
    if (!writeDrawing(path, ImportLimitDrawings::longTransformList(int(state.range(0))), state))
        return;
    for (auto _ : state) {
        QString reason;
        const QList<ImportedPart> parts = importSvgFile(nullptr, path, &reason);
        if (parts.size() != 1) {
            state.SkipWithError(qPrintable(QStringLiteral("unexpected outcome: %1 part(s), %2").arg(parts.size()).arg(reason)));
            return;
        }
        benchmark::DoNotOptimize(parts);
    }
}
BENCHMARK(BM_importFileWithLongTransformList)->ArgName("items")->Arg(40000)->Unit(benchmark::kMillisecond);

// Small or plain drawings that ask the reader for far more work or memory than their size:
// each imports with its rows or is refused with its reason, and the time is what it takes to
// get there. An expected count below 0 takes whatever the drawing gives.
void importBoundsDrawing(benchmark::State &state, const QByteArray &content, qsizetype expectedParts,
                         const char *expectedReason)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("drawing.svg"));
    if (!writeDrawing(path, content, state))
        return;
    for (auto _ : state) {
        QString reason;
        const QList<ImportedPart> parts = importSvgFile(nullptr, path, &reason);
        const QLatin1StringView wanted(expectedReason);
        const bool reasonAsExpected = wanted.isEmpty() ? reason.isEmpty() : reason.startsWith(wanted);
        if (expectedParts >= 0 && (parts.size() != expectedParts || !reasonAsExpected)) {
            state.SkipWithError(qPrintable(QStringLiteral("unexpected outcome: %1 part(s), %2").arg(parts.size()).arg(reason)));
            return;
        }
        // A refusal's reason shows beside the figures.
        if (!reason.isEmpty())
            state.SetLabel(reason.left(100).toStdString());
        state.counters["parts"] = double(parts.size());
        benchmark::DoNotOptimize(parts);
    }
    // The process's peak so far: run one case per process for its own figure.
    state.counters["peak_MB"] = BenchFigures::peakMegabytes();
}

using namespace ImportLimitDrawings;

// 2^16 squares drawn by doubling uses from a square with a transform list of 500 items.
void BM_useGridWithLongTransformList(benchmark::State &state)
{
    importBoundsDrawing(state, svgUseGrid(16, 500), 65536, "");
}
BENCHMARK(BM_useGridWithLongTransformList)->Unit(benchmark::kMillisecond)->Iterations(1);

// 2^17 copies of one square stacked by doubling uses: one outline drawn many times.
void BM_stackedUseCopies(benchmark::State &state)
{
    importBoundsDrawing(state, svgDoublingUses("<rect id=\"u0\" width=\"10\" height=\"10\"/>", 17, [](int) { return QByteArray(); }),
                        1, "");
}
BENCHMARK(BM_stackedUseCopies)->Unit(benchmark::kMillisecond)->Iterations(1);

// 2^17 concentric squares made by doubling uses, each a hair smaller than the one around it.
void BM_concentricUseCopies(benchmark::State &state)
{
    importBoundsDrawing(state, svgConcentricUses(17, 1000, 4e-6), 1, "");
}
BENCHMARK(BM_concentricUseCopies)->Unit(benchmark::kMillisecond)->Iterations(1);

// A million squares, each its own element: refused as it is read.
void BM_millionRectsRefused(benchmark::State &state)
{
    importBoundsDrawing(state, svgManyRects(1000000), 0, "Drawing too large");
}
BENCHMARK(BM_millionRectsRefused)->Unit(benchmark::kMillisecond)->Iterations(1);

// A chain of 33 uses, one deeper than the reader follows.
void BM_useChainRefused(benchmark::State &state)
{
    importBoundsDrawing(state, svgUseChain(33), 0, "Drawing too large");
}
BENCHMARK(BM_useChainRefused)->Unit(benchmark::kMillisecond);

// A self-crossing outline over a turned lattice of 20 x 20 points (361 crossings through shared
// points, a path of 9 KB) drawn 256 times by doubling uses, each copy beside the last.
void BM_doubledSelfCrossingPath(benchmark::State &state)
{
    importBoundsDrawing(state, svgDoubledLattice(20, 8), -1, "");
}
BENCHMARK(BM_doubledSelfCrossingPath)->Unit(benchmark::kMillisecond)->Iterations(1);

// A round path of 100 arcs drawn 2^14 times by doubling uses, each copy a little beside the last.
void BM_doubledArcPath(benchmark::State &state)
{
    importBoundsDrawing(state, svgDoubledArcs(100, 14), -1, "");
}
BENCHMARK(BM_doubledArcPath)->Unit(benchmark::kMillisecond)->Iterations(1);

// A path of 61 or 62 open strokes drawn 2^14 times by doubling uses: just under and just over a
// million open lines.
void BM_doubledOpenLines(benchmark::State &state)
{
    importBoundsDrawing(state, svgDoubledOpenLines(int(state.range(0)), 14), -1, "");
}
BENCHMARK(BM_doubledOpenLines)->ArgName("segments")->Arg(61)->Arg(62)->Unit(benchmark::kMillisecond)
    ->Iterations(1);

} // namespace

BENCHMARK_MAIN();
