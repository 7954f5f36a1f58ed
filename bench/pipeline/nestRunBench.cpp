// Whole nest runs of the worker: on mixed laser parts (about 50, 200 and 1000 copies, ten copies
// per shape) and on folders of drawings given on the command line, each imported and adopted the
// way the regression mode does it, on 3000 x 1500 sheets with 5 mm spacing. Figures: wall and
// process CPU time, sheets used and utilisation against the area lower bound, and the run's own
// placement and post-optimisation times from its profile line.
//   nestRunBench [--drawings <folder>]... [benchmark options]
#include "mixedParts.h"
#include "nestingController.h"
#include "nestingWorker.h"
#include "partImportController.h"
#include "regressionMode.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QRegularExpression>
#include <QStringList>
#include <QTemporaryDir>

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

namespace {

// The worker inputs of one job.
struct NestJob {
    QList<QPolygonF> polygons;
    QList<QString> names;
    QList<int> ids;
    QList<RunSheet> sheets;
    double spacing = 5.0;
};

// Placement and post-optimisation times of the last run's profile line, in ms.
double g_placementMs = 0.0;
double g_postMs = 0.0;
// The run's stage lines ("name ms"), in run order, and its preparation time in ms.
QStringList g_stages;
double g_prepareMs = 0.0;

void keepProfileLine(QtMsgType type, const QMessageLogContext &, const QString &text)
{
    if (type == QtInfoMsg && text.startsWith(QLatin1String("NEST_PROFILE phase=job"))) {
        static const QRegularExpression placement(QStringLiteral("placementMs=(\\d+)"));
        static const QRegularExpression post(QStringLiteral("postMs=(\\d+)"));
        static const QRegularExpression prepare(QStringLiteral("prepareMs=(\\d+)"));
        g_placementMs = placement.match(text).captured(1).toDouble();
        g_postMs = post.match(text).captured(1).toDouble();
        g_prepareMs = prepare.match(text).captured(1).toDouble();
    }
    if (type == QtInfoMsg && text.startsWith(QLatin1String("NEST_PROFILE phase=stage"))) {
        static const QRegularExpression stage(QStringLiteral("name=(\\S+) ms=(\\d+)"));
        const QRegularExpressionMatch m = stage.match(text);
        if (m.hasMatch() && m.captured(2).toInt() >= 100)
            g_stages.append(m.captured(1) + QLatin1Char(' ') + m.captured(2));
    }
    // The hole passes' own summaries say how far they got within their budgets.
    const bool holePassLine = text.startsWith(QLatin1String("Hole-first pass:"))
        || text.startsWith(QLatin1String("Final hole-affinity pass"));
    if ((type != QtDebugMsg && type != QtInfoMsg) || holePassLine)
        fprintf(stderr, "%s\n", qPrintable(text));
}

double netArea(const PlacedGroup &g)
{
    double area = polygonArea(g.contour);
    for (const QPolygonF &hole : g.holes)
        area -= polygonArea(hole);
    return area;
}

void runJob(benchmark::State &state, const NestJob &job, double partArea, const QString &label)
{
    const QtMessageHandler previous = qInstallMessageHandler(keepProfileLine);
    int sheets = 0;
    int placed = 0;
    double placedArea = 0.0;
    double sheetArea = 0.0;
    double firstFill = 0.0;
    for (auto _ : state) {
        g_stages.clear();
        NestingWorker worker(job.polygons, job.names, job.ids, job.sheets, job.spacing);
        QObject::connect(&worker, &NestingWorker::finished, &worker,
                         [&](const QList<SheetNestResult> &result, int, int totalPlaced) {
                             sheets = int(result.size());
                             placed = totalPlaced;
                             placedArea = 0.0;
                             sheetArea = 0.0;
                             firstFill = 0.0;
                             for (const SheetNestResult &sheet : result) {
                                 sheetArea += sheet.width * sheet.height;
                                 double net = 0.0;
                                 for (const PlacedGroup &g : sheet.groups)
                                     net += netArea(g);
                                 placedArea += net;
                                 if (&sheet == &result.first() && sheet.width * sheet.height > 0.0)
                                     firstFill = net / (sheet.width * sheet.height);
                             }
                         });
        worker.run();
    }
    const double oneSheet = job.sheets.isEmpty() ? 1.0
                                                 : job.sheets.first().width * job.sheets.first().height;
    state.counters["copies"] = double(QSet<int>(job.ids.cbegin(), job.ids.cend()).size());
    state.counters["placed"] = placed;
    state.counters["sheets"] = sheets;
    state.counters["lower_bound_sheets"] = std::ceil(partArea / oneSheet - 1e-9);
    state.counters["utilisation_pct"] = sheetArea > 0.0 ? 100.0 * placedArea / sheetArea : 0.0;
    state.counters["bound_pct"] = 100.0 * partArea / oneSheet;
    state.counters["placement_s"] = g_placementMs / 1000.0;
    state.counters["post_s"] = g_postMs / 1000.0;
    state.counters["post_per_placement"] = g_placementMs > 0.0 ? g_postMs / g_placementMs : 0.0;
    state.counters["first_sheet_pct"] = 100.0 * firstFill;
    state.counters["prepare_s"] = g_prepareMs / 1000.0;
    fprintf(stderr, "%s stages (ms, 100 or more): %s\n", qPrintable(label),
            qPrintable(g_stages.join(QStringLiteral(", "))));
    qInstallMessageHandler(previous);
}

void BM_nestRunMixed(benchmark::State &state)
{
    NestJob job;
    double partArea = 0.0;
    for (const PolygonNesting::PolygonGroup &g : MixedParts::parts(int(state.range(0)), 10)) {
        job.polygons.append(g.contour);
        job.names.append(g.name);
        job.ids.append(g.id);
        for (const QPolygonF &hole : g.holes) {
            job.polygons.append(hole);
            job.names.append(g.name);
            job.ids.append(g.id);
        }
        partArea += MixedParts::netArea(g);
    }
    job.sheets = {{QStringLiteral("Steel"), 3000, 1500, 1, true}};
    runJob(state, job, partArea, QStringLiteral("mixed/%1").arg(state.range(0)));
}
BENCHMARK(BM_nestRunMixed)->Arg(50)->Arg(200)->Arg(1000)->Unit(benchmark::kMillisecond)
    ->Iterations(1)->MeasureProcessCPUTime()->UseRealTime();

// The laser job of MixedParts::laserJob (287 copies with six large frame openings) on 3000 x 1500
// sheets at 5 mm spacing; the first sheet's fill is reported, since the openings of its frames
// decide how much the second sheet has to take.
void BM_nestRunLaserJob(benchmark::State &state)
{
    NestJob job;
    double partArea = 0.0;
    const QList<PolygonNesting::PolygonGroup> groups = MixedParts::laserJob();
    const MixedParts::EngineInput input(groups);
    job.polygons = input.loops;
    job.names = input.names;
    job.ids = input.ids;
    for (const PolygonNesting::PolygonGroup &g : groups)
        partArea += MixedParts::netArea(g);
    job.sheets = {{QStringLiteral("Steel"), 3000, 1500, 1, true}};
    runJob(state, job, partArea, QStringLiteral("laser job"));
}
BENCHMARK(BM_nestRunLaserJob)->Unit(benchmark::kMillisecond)->Iterations(1)
    ->MeasureProcessCPUTime()->UseRealTime();

// The worker inputs the controller builds for the drawings of `folder`, read as the regression
// mode reads them, in a data folder of their own; the run thread is prepared but never started.
NestJob drawingsJob(const QString &folder, double &partArea)
{
    NestJob job;
    QTemporaryDir data;
    const QDir dataDir(data.path());
    qputenv("APPIMAGE", dataDir.filePath(QStringLiteral("Orbelant.AppImage")).toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", dataDir.filePath(QStringLiteral("config")).toLocal8Bit());
    PartImportController importer;
    auto controller = std::make_unique<NestingController>();
    controller->setPartImportController(&importer);
    for (const QString &path : listRegressionDrawings(folder))
        importer.importFile(path);
    controller->adoptImportedParts();
    const QVariantList sheets = controller->sheets();
    for (const QVariant &sheet : sheets) {
        const int row = sheet.toMap().value(QStringLiteral("row")).toInt();
        controller->setSheetEnabled(row, row == 0);
    }
    controller->setSheetSize(0, 3000.0, 1500.0);
    controller->setSheetDefault(0);
    controller->setRunSheetSelection(QVariantList{0});
    controller->setSpacing(5.0);
    controller->setEdgeMargin(0.0);
    controller->setWorkerStarter([&job](QThread &, NestingWorker &worker) {
        job = {worker.polygons, worker.names, worker.ids, worker.sheets, worker.spacing};
    });
    controller->runNest();
    partArea = 0.0;
    for (const NestingPartEntry &part : controller->partEntries()) {
        if (!NestingController::isNestablePart(part) || part.polygons.isEmpty())
            continue;
        double area = polygonArea(part.polygons.first());
        for (qsizetype i = 1; i < part.polygons.size(); ++i)
            area -= polygonArea(part.polygons[i]);
        partArea += std::max(part.qty, 1) * area;
    }
    return job;
}

void registerDrawings(const QString &folder)
{
    const QString label = QFileInfo(folder).fileName();
    benchmark::RegisterBenchmark(("BM_nestRunDrawings/" + label).toStdString().c_str(),
                                 [folder, label](benchmark::State &state) {
                                     double partArea = 0.0;
                                     const NestJob job = drawingsJob(folder, partArea);
                                     if (job.polygons.isEmpty()) {
                                         state.SkipWithError("no part to nest in the folder");
                                         for (auto _ : state) {
                                         }
                                         return;
                                     }
                                     runJob(state, job, partArea, label);
                                 })
        ->Unit(benchmark::kMillisecond)->Iterations(1)->MeasureProcessCPUTime()->UseRealTime();
}

} // namespace

// The import needs the font database of a GUI application.
int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    std::vector<char *> rest;
    for (int i = 0; i < argc; ++i) {
        if (std::strcmp(argv[i], "--drawings") == 0 && i + 1 < argc) {
            registerDrawings(QFileInfo(QString::fromLocal8Bit(argv[++i])).absoluteFilePath());
            continue;
        }
        rest.push_back(argv[i]);
    }
    int restCount = int(rest.size());
    benchmark::Initialize(&restCount, rest.data());
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
