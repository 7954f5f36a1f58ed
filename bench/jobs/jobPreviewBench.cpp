// Job card previews of a large saved job: 500 part types whose contours have 2000 points, read
// cold (the parts file changed since the last preview) and from the cache.
#include "nestingController.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <cmath>
#include <memory>

namespace {

// Names the parts file, the catalogue entry and the job asked for in both benchmarks, so all three
// have to agree.
const QString kJobId = QStringLiteral("0a1b2c3d-0000-4000-8000-0000000000b1");

// Puts x and y alternately in one flat array, so 2000 points become 4000 numbers. The centre is at
// (radius, radius), which keeps coordinates from 0 to twice the radius: radius 100 fills the 200 x
// 200 box given for the part. The first point is not repeated at the end.
QJsonArray flatRing(int points, double radius)
{
    QJsonArray ring;
    for (int i = 0; i < points; ++i) {
        const double a = 2.0 * M_PI * i / points;
        ring.append(radius + radius * std::cos(a));
        ring.append(radius + radius * std::sin(a));
    }
    return ring;
}

// A data folder with one saved job of `parts` part types, each a 2000-point contour with one
// 200-point hole; the controller on it is made once per process.
struct PreviewJob {
    // Declared before the controller, so it is destroyed after it and the folder outlives its
    // user.
    QTemporaryDir home;
    std::unique_ptr<NestingController> controller;
    QString partsFile;
    qint64 bytes = 0;

    explicit PreviewJob(int parts)
    {
        // The environment, the test mode and both files are in place before the controller is
        // constructed at the end, so what it reads then is already there.
        qputenv("APPIMAGE", home.filePath(QStringLiteral("Orbelant.AppImage")).toLocal8Bit());
        QStandardPaths::setTestModeEnabled(true);
        const QString data = home.filePath(QStringLiteral("Varnisk-data"));
        QDir().mkpath(data + QStringLiteral("/jobs"));
        QJsonArray partArray;
        for (int i = 0; i < parts; ++i) {
            partArray.append(QJsonObject{
                {QStringLiteral("partId"), QString::number(i).rightJustified(32, QLatin1Char('0'))},
                {QStringLiteral("name"), QStringLiteral("Part %1").arg(i)},
                {QStringLiteral("qty"), 2},
                {QStringLiteral("bboxW"), 200.0},
                {QStringLiteral("bboxH"), 200.0},
                {QStringLiteral("polygons"), QJsonArray{flatRing(2000, 100.0), flatRing(200, 10.0)}}});
        }
        const QJsonObject job{{QStringLiteral("parts"), partArray},
                              {QStringLiteral("sheets"), QJsonArray{}},
                              {QStringLiteral("spacing"), 5},
                              {QStringLiteral("machineQty"), 1}};
        partsFile = data + QStringLiteral("/jobs/") + kJobId + QStringLiteral(".json");
        // Compact, because indenting would put each of the 2.2 million coordinates (500 x 2200 x
        // 2) on its own line and swell the file being measured.
        NestingController::writeJsonAtomically(partsFile, QJsonDocument(job), nullptr,
                                               QJsonDocument::Compact);
        const QJsonArray catalogue{QJsonObject{{QStringLiteral("jobId"), kJobId},
                                               {QStringLiteral("name"), QStringLiteral("Large")},
                                               {QStringLiteral("materialSummary"), QString()}}};
        NestingController::writeJsonAtomically(data + QStringLiteral("/jobs.json"),
                                               QJsonDocument(catalogue));
        bytes = QFile(partsFile).size();
        controller = std::make_unique<NestingController>();
    }

    // A new modification time, so the next preview reads the file again.
    void touch(qint64 step)
    {
        QFile file(partsFile);
        // ReadWrite keeps the content, where WriteOnly alone would empty the file; setFileTime
        // needs it open.
        file.open(QIODevice::ReadWrite);
        // Steps are whole seconds apart, so times differ even where the file system drops
        // fractions.
        file.setFileTime(QDateTime::fromMSecsSinceEpoch(1700000000000 + step * 1000),
                         QFileDevice::FileModificationTime);
    }
};

PreviewJob &job()
{
    // Built on the first call, which comes from a running benchmark and so after main has made the
    // application.
    static PreviewJob instance(500);
    return instance;
}

void BM_jobPreviewCold(benchmark::State &state)
{
    PreviewJob &large = job();
    qint64 step = 0;
    qsizetype parts = 0;
    for (auto _ : state) {
        // Keeps changing the file time out of the measured time.
        state.PauseTiming();
        large.touch(++step);
        state.ResumeTiming();
        const QVariantMap preview = large.controller->jobPreview(kJobId);
        // A missing list counts as 0, so the counter exposes an empty preview.
        parts = preview.value(QStringLiteral("parts")).toList().size();
        benchmark::DoNotOptimize(preview);
    }
    state.counters["parts"] = double(parts);
    state.counters["file_MB"] = double(large.bytes) / 1e6;
}
BENCHMARK(BM_jobPreviewCold)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_jobPreviewCached(benchmark::State &state)
{
    PreviewJob &large = job();
    // Fills the cache untimed, also when this benchmark runs alone.
    large.controller->jobPreview(kJobId);
    for (auto _ : state) {
        const QVariantMap preview = large.controller->jobPreview(kJobId);
        benchmark::DoNotOptimize(preview);
    }
}
BENCHMARK(BM_jobPreviewCached)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv)
{
    // Takes the benchmark flags out of argv before Qt reads it.
    benchmark::Initialize(&argc, argv);
    QCoreApplication app(argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
