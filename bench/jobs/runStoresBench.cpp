// What a nest run's results cost the GUI thread when they are stored: the handler of the second
// preliminary result (the checked layout, stored at once so that a crash keeps it) and the
// handler of the final result, each taking the same layout of 8 sheets of 150 parts with
// 240-point outlines; and, for the same job, one autosave of an edit (parts file and catalogue)
// and opening the job with its stored layout; also opening layouts of 10,000 and 100,000 small
// copies on one sheet. The worker is a stand-in; each iteration of the first two is one run.
#include "nestingController.h"
#include "nestingWorker.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <cmath>
#include <memory>

namespace {

constexpr int kSheets = 8;
constexpr int kColumns = 15;
constexpr int kRows = 10;
constexpr int kPoints = 240;

QPolygonF ring(double cx, double cy)
{
    QPolygonF outline;
    outline.reserve(kPoints);
    for (int i = 0; i < kPoints; ++i) {
        const double a = 2.0 * M_PI * i / kPoints;
        const double r = 40.0 + 3.0 * std::cos(16.0 * a);
        outline.append(QPointF(cx + r * std::cos(a), cy + r * std::sin(a)));
    }
    return outline;
}

QList<SheetNestResult> layout(double shift)
{
    QList<SheetNestResult> sheets;
    int id = 0;
    for (int s = 0; s < kSheets; ++s) {
        SheetNestResult sheet;
        sheet.name = QStringLiteral("Bench");
        sheet.width = 3000;
        sheet.height = 1500;
        for (int row = 0; row < kRows; ++row) {
            for (int column = 0; column < kColumns; ++column)
                sheet.groups.append({ring(60.0 + shift + column * 100.0, 60.0 + row * 100.0),
                                     {},
                                     QStringLiteral("Ring"),
                                     id++});
        }
        sheet.placedCopies = int(sheet.groups.size());
        rebuildFlatLists(sheet);
        sheets.append(sheet);
    }
    return sheets;
}

// A controller on a portable data folder in `home` whose runs start their thread without the
// real worker, so that the bench hands it the results a run would end with.
std::unique_ptr<NestingController> standInController(const QTemporaryDir &home, QPointer<QThread> &thread,
                                                     QPointer<NestingWorker> &worker)
{
    qputenv("APPIMAGE", home.filePath(QStringLiteral("Orbelant.AppImage")).toLocal8Bit());
    QStandardPaths::setTestModeEnabled(true);
    auto controller = std::make_unique<NestingController>();
    controller->setWorkerStarter([&thread, &worker](QThread &t, NestingWorker &w) {
        QObject::disconnect(&t, &QThread::started, &w, &NestingWorker::run);
        thread = &t;
        worker = &w;
        t.start();
    });
    return controller;
}

// Writes `job` as a job document in `home`, loads it and makes the controller's job of it.
void openJobDocument(NestingController &controller, const QTemporaryDir &home, const QJsonObject &job)
{
    const QString document = home.filePath(QStringLiteral("bench-job.json"));
    QFile file(document);
    if (!file.open(QIODevice::WriteOnly) || file.write(QJsonDocument(job).toJson()) <= 0)
        qFatal("the job document could not be written");
    file.close();
    if (!controller.loadJob(document))
        qFatal("the job document did not load");
    if (controller.ensureJobForLoadedParts().isEmpty())
        qFatal("no job for the parts");
}

struct StoredRun {
    QTemporaryDir home;
    std::unique_ptr<NestingController> controller;
    QPointer<QThread> thread;
    QPointer<NestingWorker> worker;
    const QList<SheetNestResult> placed = layout(0.0);
    const QList<SheetNestResult> compacted = layout(2.5);
    const int copies = kSheets * kRows * kColumns;
    QString jobId;

    StoredRun()
    {
        controller = standInController(home, thread, worker);
        // The layout's copies are copies of this part, so that the stored layout is the job's.
        QJsonArray outline;
        for (const QPointF &point : ring(0.0, 0.0))
            outline << point.x() << point.y();
        const QJsonObject job{
            {QStringLiteral("parts"),
             QJsonArray{QJsonObject{{QStringLiteral("name"), QStringLiteral("Ring")},
                                    {QStringLiteral("qty"), copies},
                                    {QStringLiteral("polygons"), QJsonArray{outline}}}}},
            {QStringLiteral("sheets"),
             QJsonArray{QJsonObject{{QStringLiteral("name"), QStringLiteral("Bench")},
                                    {QStringLiteral("width"), 3000},
                                    {QStringLiteral("height"), 1500},
                                    {QStringLiteral("isDefault"), true}}}},
            {QStringLiteral("spacing"), 5.0}};
        openJobDocument(*controller, home, job);
        jobId = controller->currentJobId();
    }

    void settle()
    {
        while (controller->saveState() == QLatin1String("saving")
               || controller->saveState() == QLatin1String("dirty"))
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }

    void start()
    {
        controller->runNest();
        if (!worker)
            qFatal("the stand-in nest run did not start");
    }
    void first() { emit worker->preliminaryResult(placed, copies, copies); }
    void second() { emit worker->preliminaryResult(compacted, copies, copies); }
    void finish() { emit worker->finished(compacted, copies, copies); }
    void end()
    {
        while (thread)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        settle();
    }
    qint64 storedBytes() const
    {
        const QDir jobs(home.filePath(QStringLiteral("Varnisk-data/jobs")));
        qint64 bytes = 0;
        for (const QFileInfo &file : jobs.entryInfoList({QStringLiteral("*.result.json")}))
            bytes += file.size();
        return bytes;
    }
};

void BM_secondPreliminaryResult(benchmark::State &state)
{
    StoredRun run;
    for (auto _ : state) {
        state.PauseTiming();
        run.start();
        run.first();
        run.settle();
        state.ResumeTiming();
        run.second();
        state.PauseTiming();
        run.finish();
        run.end();
        state.ResumeTiming();
    }
    state.counters["result_bytes"] = double(run.storedBytes());
}
BENCHMARK(BM_secondPreliminaryResult)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_finalResult(benchmark::State &state)
{
    StoredRun run;
    for (auto _ : state) {
        state.PauseTiming();
        run.start();
        run.first();
        run.settle();
        run.second();
        state.ResumeTiming();
        run.finish();
        state.PauseTiming();
        run.end();
        state.ResumeTiming();
    }
    state.counters["result_bytes"] = double(run.storedBytes());
}
BENCHMARK(BM_finalResult)->Unit(benchmark::kMillisecond)->Iterations(10);

// One autosave of an edit of the job: its parts file written on the save thread, then its
// catalogue entry, each committed and synced.
void BM_autosave(benchmark::State &state)
{
    StoredRun run;
    int round = 0;
    for (auto _ : state) {
        run.controller->setPartMaterial(0, QStringLiteral("M%1").arg(++round));
        run.controller->saveNow();
        run.settle();
    }
}
BENCHMARK(BM_autosave)->Unit(benchmark::kMillisecond)->Iterations(20);

// Opening the job with its stored layout: parts file, layout and its checks, views.
void BM_openStoredJob(benchmark::State &state)
{
    StoredRun run;
    run.start();
    run.first();
    run.settle();
    run.second();
    run.finish();
    run.end();
    for (auto _ : state) {
        if (!run.controller->loadSavedJobById(run.jobId)
            || run.controller->nestResultSheets().size() != kSheets)
            qFatal("the stored layout did not open");
    }
}
BENCHMARK(BM_openStoredJob)->Unit(benchmark::kMillisecond)->Iterations(10);

// Opening a job whose stored layout holds the given number of 10 mm squares on one sheet, 5 mm
// apart, in rows: the read-back checks of a large nest at the job's own limits. The layout is
// stored once by a stand-in run; each iteration opens the job again.
struct OneSheetLayout {
    static constexpr int kPerPart = 5000;
    static constexpr double kSide = 10.0;
    static constexpr double kPitch = 15.0;

    QTemporaryDir home;
    std::unique_ptr<NestingController> controller;
    QPointer<QThread> thread;
    QPointer<NestingWorker> worker;
    QString jobId;

    explicit OneSheetLayout(int copies)
    {
        controller = standInController(home, thread, worker);
        const int columns = int(std::ceil(std::sqrt(double(copies))));
        const double side = columns * kPitch + kSide;
        QJsonArray parts;
        for (int made = 0; made < copies; made += kPerPart) {
            parts.append(QJsonObject{
                {QStringLiteral("name"), QStringLiteral("Square %1").arg(parts.size() + 1)},
                {QStringLiteral("qty"), std::min(kPerPart, copies - made)},
                {QStringLiteral("polygons"),
                 QJsonArray{QJsonArray{0, 0, kSide, 0, kSide, kSide, 0, kSide}}}});
        }
        const QJsonObject job{
            {QStringLiteral("parts"), parts},
            {QStringLiteral("sheets"),
             QJsonArray{QJsonObject{{QStringLiteral("name"), QStringLiteral("Bench")},
                                    {QStringLiteral("width"), side},
                                    {QStringLiteral("height"), side},
                                    {QStringLiteral("isDefault"), true}}}},
            {QStringLiteral("spacing"), 5.0}};
        openJobDocument(*controller, home, job);
        jobId = controller->currentJobId();
        controller->setSheetEnabled(0, true);
        controller->runNest();
        if (!worker)
            qFatal("the stand-in nest run did not start");
        SheetNestResult sheet;
        sheet.name = QStringLiteral("Bench");
        sheet.width = side;
        sheet.height = side;
        for (int id = 0; id < copies; ++id) {
            const double x = (id % columns) * kPitch;
            const double y = (id / columns) * kPitch;
            sheet.groups.append({QPolygonF(QRectF(x, y, kSide, kSide)),
                                 {},
                                 QStringLiteral("Square %1").arg(id / kPerPart + 1),
                                 id});
        }
        sheet.placedCopies = copies;
        rebuildFlatLists(sheet);
        emit worker->finished({sheet}, copies, copies);
        while (thread)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
};

void BM_openOneSheetLayout(benchmark::State &state)
{
    OneSheetLayout job(int(state.range(0)));
    for (auto _ : state) {
        if (!job.controller->loadSavedJobById(job.jobId)
            || job.controller->nestResultSheets().size() != 1)
            qFatal("the stored layout did not open");
    }
    state.counters["copies"] = double(state.range(0));
}
BENCHMARK(BM_openOneSheetLayout)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    QCoreApplication app(argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
