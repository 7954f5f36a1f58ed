// A whole nest run with the real engine on its own thread: 10 frames with holes, 40 plates and
// 10 tabs on a 3000 x 1500 sheet, checked through its signals, its final lines and its dump;
// chiral parts; and runs stopped while their first sheet is packed and while it is filled.
#include "nestingWorker.h"

#include "congruence.h"
#include "exactGeometry.h"
#include "layoutDumpCheck.h"
#include "messageCapture.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace {

QPolygonF rect(double x, double y, double w, double h)
{
    return QPolygonF({QPointF(x, y), QPointF(x + w, y), QPointF(x + w, y + h), QPointF(x, y + h)});
}

std::unique_ptr<NestingWorker> makeMixedJob()
{
    QList<QPolygonF> polygons;
    QList<QString> names;
    QList<int> ids;
    int id = 0;
    for (int i = 0; i < 10; ++i, ++id) {
        polygons << rect(0, 0, 300, 300) << rect(50, 50, 200, 200);
        names << "Frame" << "Frame";
        ids << id << id;
    }
    for (int i = 0; i < 40; ++i, ++id) {
        polygons << rect(0, 0, 200, 100);
        names << "Plate";
        ids << id;
    }
    for (int i = 0; i < 10; ++i, ++id) {
        polygons << rect(0, 0, 90, 90);
        names << "Tab";
        ids << id;
    }
    return std::make_unique<NestingWorker>(polygons, names, ids,
                                           QList<RunSheet>{{"Sheet", 3000, 1500, 1, true}}, 5.0);
}

QList<SheetNestResult> sheetsOf(const QSignalSpy &spy)
{
    return spy.at(0).at(0).value<QList<SheetNestResult>>();
}

// The worker's flat input for copies of known shapes, and the shape of each copy id.
struct ShapeJob {
    QList<QPolygonF> polygons;
    QList<QString> names;
    QList<int> ids;
    QHash<int, Congruence::Shape> shapes;

    void add(int id, const Congruence::Shape &shape, const QString &name)
    {
        for (const QPolygonF &loop : Congruence::loopsOf(shape)) {
            polygons << loop;
            names << name;
            ids << id;
        }
        shapes.insert(id, shape);
    }
};

// What a run stopped on its own thread left, and how it ended.
struct StoppedRun {
    bool stopped = false;       // the stop came before the run ended
    int preliminaries = 0;
    QList<SheetNestResult> finished; // the layout of `finished`; empty when it never came
    bool finishedOnce = false;
    QList<QList<SheetNestResult>> live; // every live result, in order
};

// Runs the worker on a thread of its own and raises its stop from the first progress report
// that counts `stopAt` copies placed. The connection is direct, so the report and the stop
// happen on the worker's thread, inside the engine call that reports.
StoppedRun runStoppedAt(NestingWorker &worker, int stopAt)
{
    EngineSlot slot;
    worker.engineSlot = &slot;
    QObject::connect(&worker, &NestingWorker::progress, &worker,
                     [&worker, stopAt](int, int placed, int) {
                         if (placed >= stopAt && !worker.isStopRequested())
                             worker.requestStop();
                     },
                     Qt::DirectConnection);
    QThread thread;
    worker.moveToThread(&thread);
    QObject::connect(&thread, &QThread::started, &worker, &NestingWorker::run);
    QSignalSpy live(&worker, &NestingWorker::liveResult);
    QSignalSpy preliminary(&worker, &NestingWorker::preliminaryResult);
    QSignalSpy finished(&worker, &NestingWorker::finished);
    thread.start();
    const bool ended = finished.wait(60000);
    thread.quit();
    thread.wait();
    worker.engineSlot = nullptr;

    StoppedRun out;
    out.stopped = worker.isStopRequested();
    out.preliminaries = int(preliminary.count());
    out.finishedOnce = ended && finished.count() == 1;
    if (!finished.isEmpty())
        out.finished = sheetsOf(finished);
    for (const QList<QVariant> &signal : std::as_const(live))
        out.live.append(signal.first().value<QList<SheetNestResult>>());
    return out;
}

// The copies on the one sheet a stopped run handed over as its live result, checked
// independently: each a copy of `shapes` (by copy id) in its own shape, once, and all inside
// the sheet with `spacing` kept. Empty, with a failure, when the run did not hand one sheet
// over.
QSet<int> keptCopies(const StoppedRun &run, const QHash<int, Congruence::Shape> &shapes,
                     double spacing)
{
    EXPECT_TRUE(run.finishedOnce);
    EXPECT_TRUE(run.finished.isEmpty()) << "the controller keeps the live sheets";
    if (run.live.size() != 1 || run.live.first().size() != 1) {
        ADD_FAILURE() << run.live.size() << " live results, not one of one sheet";
        return {};
    }
    const SheetNestResult &sheet = run.live.first().first();
    QSet<int> seen;
    QList<PolygonNesting::PolygonGroup> groups;
    for (const PlacedGroup &group : sheet.groups) {
        const int id = group.sourceItemId;
        EXPECT_TRUE(shapes.contains(id)) << "copy " << id;
        EXPECT_FALSE(seen.contains(id)) << "copy " << id;
        seen.insert(id);
        if (shapes.contains(id)) {
            EXPECT_EQ(Congruence::mismatch(shapes.value(id), Congruence::shapeOf(group)),
                      QString())
                << "copy " << id;
        }
        groups.append({group.contour, group.holes, group.name, {}, id});
    }
    EXPECT_EQ(ExactCheck::layoutProblems(groups, sheet.width, sheet.height, spacing),
              QStringList());
    return seen;
}

} // namespace

TEST(NestRunEndToEnd, mixedJobNestsOnItsThreadAndDumpsAValidLayout)
{
    QTemporaryDir dir;
    const QString dumpPath = dir.filePath("layout.json");
    qputenv("QUILLON_DUMP_LAYOUT", dumpPath.toLocal8Bit());
    auto worker = makeMixedJob();
    QThread thread;
    worker->moveToThread(&thread);
    QObject::connect(&thread, &QThread::started, worker.get(), &NestingWorker::run);
    QSignalSpy preliminary(worker.get(), &NestingWorker::preliminaryResult);
    QSignalSpy finished(worker.get(), &NestingWorker::finished);
    MessageCapture capture;
    thread.start();
    ASSERT_TRUE(finished.wait(60000));
    thread.quit();
    thread.wait();

    EXPECT_EQ(preliminary.count(), 2);
    ASSERT_EQ(finished.count(), 1);
    EXPECT_EQ(finished.at(0).at(1).toInt(), 60);
    EXPECT_EQ(finished.at(0).at(2).toInt(), 60);
    const QList<SheetNestResult> sheets = sheetsOf(finished);
    ASSERT_FALSE(sheets.isEmpty());
    EXPECT_EQ(capture.linesStartingWith("FINAL_IDENTITY"),
              QStringList{"FINAL_IDENTITY total=60 unique=60 valid=1"});
    EXPECT_EQ(capture.linesStartingWith("FINAL_SHEET").size(), sheets.size());
    EXPECT_EQ(capture.linesStartingWith("NEST_PROFILE phase=job").size(), 1);
    EXPECT_TRUE(capture.linesStartingWith("Final layout invariant failed").isEmpty());
    EXPECT_EQ(capture.linesStartingWith("Final hole-affinity pass moved").size(), 1);
    EXPECT_TRUE(capture.linesStartingWith("Final hole-affinity pass produced").isEmpty());
    // The tail column pack ran once, on the least-filled sheet.
    const auto fill = [](const SheetNestResult &sheet) {
        double area = 0.0;
        for (const PlacedGroup &group : sheet.groups) {
            area += polygonArea(group.contour);
            for (const QPolygonF &hole : group.holes)
                area -= polygonArea(hole);
        }
        return area / (sheet.width * sheet.height);
    };
    const SheetNestResult tail = *std::min_element(
        sheets.cbegin(), sheets.cend(),
        [&](const SheetNestResult &a, const SheetNestResult &b) { return fill(a) < fill(b); });
    const QStringList tailLines = capture.linesStartingWith("TAIL_COLUMN_PACK");
    ASSERT_EQ(tailLines.size(), 1);
    EXPECT_TRUE(tailLines[0].contains(QStringLiteral(" ids=%1 ").arg(tail.groups.size())))
        << tailLines[0].toStdString();

    expectDumpPlacesEveryCopyOnceAndClear(dumpPath, sheets.size(), 60, 5.0);
    qunsetenv("QUILLON_DUMP_LAYOUT");
}

// Regression: at zero spacing the raster placer set a part flush with the sheet edge by the
// box of its outline rounded to engine units, half a unit inside the outline's own; the exact
// check then found a vertex outside, took the part out, and the same placer put it back at the
// same place, so a part that fits an empty sheet ended unplaced. A 318 mm square turned 45
// degrees, its corners at full doubles (h and 2h), alone and seven on a 3000 x 1500 sheet.
TEST(NestRunEndToEnd, turnedSquaresAtTheSheetEdgeAreAllPlaced)
{
    struct Case {
        double h;
        int copies;
        double spacing;
    };
    const Case cases[] = {
        {224.97750224977506, 1, 0.0}, {224.97750224977506, 7, 0.0}, {224.9775, 1, 0.0},
        {224.9775, 7, 0.0},           {224.97750224977506, 1, 5.0}, {224.97750224977506, 7, 5.0},
        {224.9775, 1, 5.0},           {224.9775, 7, 5.0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "h " << c.h << ", " << c.copies << " copies, spacing "
                                        << c.spacing);
        QList<QPolygonF> polygons;
        QList<QString> names;
        QList<int> ids;
        for (int id = 0; id < c.copies; ++id) {
            polygons << QPolygonF({QPointF(0, c.h), QPointF(c.h, 0), QPointF(2 * c.h, c.h),
                                   QPointF(c.h, 2 * c.h)});
            names << "Square";
            ids << id;
        }
        NestingWorker worker(polygons, names, ids, QList<RunSheet>{{"Sheet", 3000, 1500, 1, false}},
                             c.spacing);
        QSignalSpy finished(&worker, &NestingWorker::finished);
        MessageCapture capture;
        worker.run();

        ASSERT_EQ(finished.count(), 1);
        EXPECT_EQ(finished.at(0).at(2).toInt(), c.copies);
        EXPECT_TRUE(capture.linesStartingWith("Known-good layout check failed").isEmpty());
        EXPECT_TRUE(capture.linesStartingWith("Final layout invariant failed").isEmpty());
        int placed = 0;
        for (const SheetNestResult &sheet : sheetsOf(finished)) {
            QList<PolygonNesting::PolygonGroup> groups;
            for (const PlacedGroup &group : sheet.groups)
                groups.append({group.contour, group.holes, group.name, {}, group.sourceItemId});
            placed += int(groups.size());
            EXPECT_EQ(ExactCheck::layoutProblems(groups, sheet.width, sheet.height, c.spacing),
                      QStringList());
            // The run's own check allows 1e-7 mm past the edge; so does this one.
            for (const PolygonNesting::PolygonGroup &g : std::as_const(groups)) {
                const QRectF box = g.contour.boundingRect();
                EXPECT_TRUE(box.left() >= -1e-7 && box.top() >= -1e-7
                            && box.right() <= sheet.width + 1e-7
                            && box.bottom() <= sheet.height + 1e-7)
                    << "copy " << g.id << " at " << box.left() << ", " << box.top() << " .. "
                    << box.right() << ", " << box.bottom();
            }
        }
        EXPECT_EQ(placed, c.copies);
    }
}

// Brackets and plates with an off-centre hole through the real worker: every delivered copy is
// its input part turned and moved (a mirror image or a hole turned the other way would be a
// wrong part), inside its sheet with the spacing kept.
TEST(NestRunEndToEnd, chiralPartsComeOutAsTheirPartsTurnedAndMoved)
{
    const QHash<QString, Congruence::Shape> shapes{
        {"Bracket", Congruence::lBracket(160, 60, 20)}, {"Plate", Congruence::offsetHolePlate()}};
    QList<QPolygonF> polygons;
    QList<QString> names;
    QList<int> ids;
    for (int id = 0; id < 16; ++id) {
        const QString name = id % 2 ? "Plate" : "Bracket";
        for (const QPolygonF &loop : Congruence::loopsOf(shapes.value(name))) {
            polygons << loop;
            names << name;
            ids << id;
        }
    }
    NestingWorker worker(polygons, names, ids, QList<RunSheet>{{"Sheet", 420, 330, 1, true}}, 5.0);
    QThread thread;
    worker.moveToThread(&thread);
    QObject::connect(&thread, &QThread::started, &worker, &NestingWorker::run);
    QSignalSpy finished(&worker, &NestingWorker::finished);
    MessageCapture capture;
    thread.start();
    ASSERT_TRUE(finished.wait(60000));
    thread.quit();
    thread.wait();

    ASSERT_EQ(finished.count(), 1);
    EXPECT_EQ(finished.at(0).at(2).toInt(), 16);
    EXPECT_TRUE(capture.linesStartingWith("Final layout invariant failed").isEmpty());
    int copies = 0;
    for (const SheetNestResult &sheet : sheetsOf(finished)) {
        QList<PolygonNesting::PolygonGroup> groups;
        for (const PlacedGroup &group : sheet.groups) {
            ++copies;
            EXPECT_EQ(Congruence::mismatch(shapes.value(group.name), Congruence::shapeOf(group)),
                      QString())
                << group.name.toStdString() << " copy " << group.sourceItemId;
            groups.append({group.contour, group.holes, group.name, {}, group.sourceItemId});
        }
        EXPECT_EQ(ExactCheck::layoutProblems(groups, sheet.width, sheet.height, 5.0), QStringList());
    }
    EXPECT_EQ(copies, 16);
}

// Regression: a Stop while the first sheet was still being packed ended the run with no sheet
// at all. 120 brackets on one sheet; the stop comes from the progress report once 40 are placed.
TEST(NestRunEndToEnd, aStopWhileTheFirstSheetIsPackedHandsOverWhatItHolds)
{
    constexpr int kCopies = 120;
    constexpr int kStopAfter = 40;
    constexpr double kSpacing = 5.0;
    const Congruence::Shape bracket = Congruence::lBracket(160, 60, 20);
    ShapeJob job;
    for (int id = 0; id < kCopies; ++id)
        job.add(id, bracket, QStringLiteral("Bracket"));
    NestingWorker worker(job.polygons, job.names, job.ids,
                         QList<RunSheet>{{"Sheet", 3000, 1500, 1, true}}, kSpacing);
    const StoppedRun run = runStoppedAt(worker, kStopAfter);

    ASSERT_TRUE(run.stopped) << "the first sheet took every copy before the stop";
    EXPECT_EQ(run.preliminaries, 0);
    const QSet<int> kept = keptCopies(run, job.shapes, kSpacing);
    EXPECT_GE(kept.size(), kStopAfter);
    EXPECT_LT(kept.size(), kCopies);
}

// Regression: a Stop during the filler fill of the first sheet kept that sheet as it stood
// before the fill, only the big parts, and the fill reported no progress on the way. Three
// plates of different sizes (each a sheet-opening part of its own type) and 150 L-brackets
// that fill around them; the stop comes from the progress report once 30 brackets are placed.
TEST(NestRunEndToEnd, aStopDuringTheFillerFillKeepsTheFillersPlacedSoFar)
{
    constexpr int kBrackets = 150;
    constexpr int kStopAfter = 30;
    constexpr double kSpacing = 5.0;
    const QList<QSizeF> plates{{600, 400}, {700, 300}, {500, 500}};
    const Congruence::Shape bracket = Congruence::lBracket(80, 50, 15);
    ShapeJob job;
    for (int id = 0; id < int(plates.size()); ++id)
        job.add(id, Congruence::shapeOfLoops({rect(0, 0, plates[id].width(), plates[id].height())}),
                QStringLiteral("Plate %1").arg(id));
    const int copies = int(plates.size()) + kBrackets;
    for (int id = int(plates.size()); id < copies; ++id)
        job.add(id, bracket, QStringLiteral("Bracket"));
    NestingWorker worker(job.polygons, job.names, job.ids,
                         QList<RunSheet>{{"Sheet", 3000, 1500, 1, true}}, kSpacing);
    // Only the fill can report more than the three plates.
    const int stopAt = int(plates.size()) + kStopAfter;
    const StoppedRun run = runStoppedAt(worker, stopAt);

    ASSERT_TRUE(run.stopped) << "the fill never reported 30 brackets placed";
    const QSet<int> kept = keptCopies(run, job.shapes, kSpacing);
    for (int id = 0; id < int(plates.size()); ++id)
        EXPECT_TRUE(kept.contains(id)) << "plate " << id;
    EXPECT_GE(kept.size(), stopAt);
    EXPECT_LT(kept.size(), copies);
}
