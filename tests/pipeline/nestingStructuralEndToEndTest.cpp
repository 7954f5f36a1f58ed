// Large jobs through the real worker and engine on 3000 x 1500 sheets: one whose two large
// plate types make a lane recipe, one of four repeated plate shapes that gets a template offer
// and stamped repeats. Both must end with a valid layout of every copy.
#include "nestingWorker.h"

#include "layoutDumpCheck.h"
#include "messageCapture.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

namespace {

// One outline per copy in three parallel lists. Ids continue from one add to the next, so the job
// of 8, 8 and 192 copies has ids 0 to 207.
struct Job {
    QList<QPolygonF> polygons;
    QList<QString> names;
    QList<int> ids;

    void add(int count, double w, double h, const QString &name)
    {
        for (int i = 0; i < count; ++i) {
            polygons.append(QPolygonF(QRectF(0, 0, w, h)));
            names.append(name);
            ids.append(int(ids.size()));
        }
    }
};

struct Outcome {
    QList<SheetNestResult> sheets;
    // Stays -1, with no sheets, when the run gave no usable result, which differs from a run that
    // placed nothing.
    int placed = -1;
    QStringList lines;
};

// Runs the worker on its own thread while the spy's event loop waits here. The dump path travels
// through the process environment, so it is set before the run and removed once the thread has
// ended.
Outcome nest(const Job &job, const QString &dumpPath)
{
    qputenv("QUILLON_DUMP_LAYOUT", dumpPath.toLocal8Bit());
    NestingWorker worker(job.polygons, job.names, job.ids,
                         {{QStringLiteral("Steel"), 3000, 1500, 1, true}}, 5.0);
    QThread thread;
    worker.moveToThread(&thread);
    QObject::connect(&thread, &QThread::started, &worker, &NestingWorker::run);
    // Spy and capture must exist before the thread starts, or early signals and lines would be
    // lost.
    QSignalSpy finished(&worker, &NestingWorker::finished);
    MessageCapture capture;
    thread.start();
    Outcome outcome;
    const bool ended = finished.wait(240000);
    thread.quit();
    // Has no time limit: after a timeout this still blocks until the run returns, because worker
    // and thread must not be destroyed while it is working.
    thread.wait();
    qunsetenv("QUILLON_DUMP_LAYOUT");
    if (!ended || finished.count() != 1)
        return outcome;
    outcome.sheets = finished.at(0).at(0).value<QList<SheetNestResult>>();
    outcome.placed = finished.at(0).at(2).toInt();
    outcome.lines = capture.lines();
    return outcome;
}

QStringList startingWith(const QStringList &lines, const QString &prefix)
{
    QStringList out;
    for (const QString &line : lines) {
        if (line.startsWith(prefix))
            out.append(line);
    }
    return out;
}

void expectValidLayout(const Outcome &outcome, int copies, const QString &dumpPath)
{
    EXPECT_EQ(outcome.placed, copies);
    // Comparing whole lists also requires that the line appears exactly once.
    EXPECT_EQ(startingWith(outcome.lines, "FINAL_IDENTITY"),
              QStringList{QStringLiteral("FINAL_IDENTITY total=%1 unique=%1 valid=1").arg(copies)});
    EXPECT_TRUE(startingWith(outcome.lines, "Final layout invariant").isEmpty());
    // The clearance must equal the spacing given to the worker in nest().
    expectDumpPlacesEveryCopyOnceAndClear(dumpPath, outcome.sheets.size(), copies, 5.0);
}

} // namespace

TEST(StructuralEndToEnd, twoLargePlateTypesArePlannedAsLanes)
{
    Job job;
    job.add(8, 1400, 600, QStringLiteral("Wide"));
    job.add(8, 1450, 580, QStringLiteral("Long"));
    job.add(192, 60, 40, QStringLiteral("Tab"));
    QTemporaryDir dir;
    const QString dump = dir.filePath("layout.json");
    const Outcome outcome = nest(job, dump);
    ASSERT_FALSE(outcome.sheets.isEmpty());

    const QStringList lanes = startingWith(outcome.lines, "Structural lane recipe:");
    // first() needs a non-empty list, so the test stops here otherwise.
    ASSERT_FALSE(lanes.isEmpty());
    // Four copies of 2 + 2 use up all eight plates of each type.
    EXPECT_EQ(lanes.first(), QStringLiteral("Structural lane recipe: planned copies 4 counts 2 + 2 "
                                            "types \"Wide\" + \"Long\" score 0.748611"));
    expectValidLayout(outcome, 208, dump);
}

TEST(StructuralEndToEnd, repeatedPlatesGetATemplateOfferAndStampedSheets)
{
    Job job;
    // A quarter of each shape covers more than 1.05 sheets; twelve across and seven down fit.
    job.add(100, 245, 200, QStringLiteral("Plate A"));
    // 25 of each shape make 4,793,400 mm² against 4,500,000 mm² per sheet, about 1.065. With 5 mm
    // gaps, 12 x 245 + 11 x 5 = 2995 mm and 7 x 200 + 6 x 5 = 1430 mm.
    job.add(100, 245, 196, QStringLiteral("Plate B"));
    job.add(100, 242, 198, QStringLiteral("Plate C"));
    job.add(100, 240, 195, QStringLiteral("Plate D"));
    QTemporaryDir dir;
    const QString dump = dir.filePath("layout.json");
    const Outcome outcome = nest(job, dump);
    ASSERT_FALSE(outcome.sheets.isEmpty());

    // value(0) yields an empty string when the line is absent, so the comparison fails without a
    // crash.
    EXPECT_EQ(startingWith(outcome.lines, "Structural template offer:").value(0),
              QStringLiteral("Structural template offer: planned copies 4 offered 100 of 400 large "
                             "units"));
    EXPECT_FALSE(startingWith(outcome.lines, "Nest multiplicity: stamped").isEmpty());
    expectValidLayout(outcome, 400, dump);
}
