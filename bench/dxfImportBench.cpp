// Cost of importing one DXF drawing into parts: a perforated plate (one contour, 5,000 round
// holes) and a grid of 2,500 squares drawn as 10,000 separate LINEs in shuffled order and
// direction, the way drawings exported from CAM programs often arrive.
#include "dxfImport.h"

#include <benchmark/benchmark.h>

#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <random>

namespace {

QByteArray number(double v) { return QByteArray::number(v, 'g', 12); }

QByteArray line(double x1, double y1, double x2, double y2)
{
    return "0\nLINE\n8\n0\n10\n" + number(x1) + "\n20\n" + number(y1) + "\n11\n" + number(x2) + "\n21\n"
           + number(y2) + "\n";
}

QByteArray drawing(const QByteArray &entities)
{
    return "0\nSECTION\n2\nENTITIES\n" + entities + "0\nENDSEC\n0\nEOF\n";
}

// 1,000 × 500 mm with 100 × 50 holes of 6 mm on a 10 mm pitch.
QByteArray perforatedPlate()
{
    QByteArray e = "0\nLWPOLYLINE\n8\n0\n90\n4\n70\n1\n10\n0\n20\n0\n10\n1000\n20\n0\n10\n1000\n20\n500\n10\n0\n20\n500\n";
    for (int i = 0; i < 100; ++i) {
        for (int j = 0; j < 50; ++j)
            e += "0\nCIRCLE\n8\n0\n10\n" + number(5 + 10 * i) + "\n20\n" + number(5 + 10 * j) + "\n40\n3\n";
    }
    return drawing(e);
}

// 50 × 50 squares of 8 mm on a 10 mm pitch, their 10,000 sides shuffled, each side in a random
// direction.
QByteArray shuffledLines()
{
    struct Side {
        double x1, y1, x2, y2;
    };
    std::vector<Side> sides;
    for (int i = 0; i < 50; ++i) {
        for (int j = 0; j < 50; ++j) {
            const double x = 10 * i, y = 10 * j;
            sides.push_back({x, y, x + 8, y});
            sides.push_back({x + 8, y, x + 8, y + 8});
            sides.push_back({x + 8, y + 8, x, y + 8});
            sides.push_back({x, y + 8, x, y});
        }
    }
    std::mt19937 random(66);
    std::shuffle(sides.begin(), sides.end(), random);
    QByteArray e;
    for (const Side &s : sides) {
        if (random() % 2)
            e += line(s.x1, s.y1, s.x2, s.y2);
        else
            e += line(s.x2, s.y2, s.x1, s.y1);
    }
    return drawing(e);
}

void importFile(benchmark::State &state, const QByteArray &content, qsizetype expectedParts)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("drawing.dxf"));
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(content) != content.size()) {
        state.SkipWithError("cannot write the drawing");
        return;
    }
    f.close();
    for (auto _ : state) {
        QString reason;
        const QList<ImportedPart> parts = importDxfFile(nullptr, path, &reason);
        if (parts.size() != expectedParts) {
            state.SkipWithError("unexpected part count");
            return;
        }
        benchmark::DoNotOptimize(parts);
    }
}

void BM_perforatedPlate(benchmark::State &state) { importFile(state, perforatedPlate(), 1); }
BENCHMARK(BM_perforatedPlate)->Unit(benchmark::kMillisecond);

void BM_shuffledLines(benchmark::State &state) { importFile(state, shuffledLines(), 2500); }
BENCHMARK(BM_shuffledLines)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
