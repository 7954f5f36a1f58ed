// A whole nest run with the real engine on its own thread: 10 frames with holes, 40 plates and
// 10 tabs on a 3000 x 1500 sheet, checked through its signals, its final lines and its dump;
// chiral parts; and a run stopped while its first sheet is packed.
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

// Feeds hand-made part loops to a NestingWorker, runs it on a QThread and judges what its signals,
// log lines and dump deliver. Parts travel as three parallel lists of loops, names and ids, and
// loops that share an id make up one part. In each test the spies and connections are in place
// before the thread starts, the test waits for finished, and then the thread is ended before the
// results are read. The tests rebuild polygon groups from the delivered sheets or read the dump,
// so the layout is checked apart from the worker's own verdict.
QPolygonF rect(double x, double y, double w, double h)
{
    return QPolygonF({QPointF(x, y), QPointF(x + w, y), QPointF(x + w, y + h), QPointF(x, y + h)});
}

// Ids run on across the three loops: frames get 0 to 9, plates 10 to 49 and tabs 50 to 59. The
// lists hold 70 entries for these 60 parts, because each frame adds two loops under one id.
std::unique_ptr<NestingWorker> makeMixedJob()
{
    QList<QPolygonF> polygons;
    QList<QString> names;
    QList<int> ids;
    int id = 0;
    for (int i = 0; i < 10; ++i, ++id) {
        // The hole leaves a 50 wide border. Two tabs fit side by side in it with the 5 spacing, 5
        // + 90 + 5 + 90 + 5 = 195 of 200, so the frames can take in tabs.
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

// Reads the first argument of the first recorded emission. The spy must hold at least one, so
// callers assert the count or the wait beforehand.
QList<SheetNestResult> sheetsOf(const QSignalSpy &spy)
{
    return spy.at(0).at(0).value<QList<SheetNestResult>>();
}

} // namespace

TEST(NestRunEndToEnd, mixedJobNestsOnItsThreadAndDumpsAValidLayout)
{
    QTemporaryDir dir;
    const QString dumpPath = dir.filePath("layout.json");
    // Set before the thread starts, so that the run finds it in the environment.
    qputenv("QUILLON_DUMP_LAYOUT", dumpPath.toLocal8Bit());
    auto worker = makeMixedJob();
    QThread thread;
    worker->moveToThread(&thread);
    QObject::connect(&thread, &QThread::started, worker.get(), &NestingWorker::run);
    QSignalSpy preliminary(worker.get(), &NestingWorker::preliminaryResult);
    QSignalSpy finished(worker.get(), &NestingWorker::finished);
    // Installed before the start, so that lines written from the beginning of the run are
    // captured.
    MessageCapture capture;
    thread.start();
    ASSERT_TRUE(finished.wait(60000));
    thread.quit();
    // Returns only when the thread has ended, and so after run() has returned. Only then are the
    // log and the dump complete, and the QThread may be destroyed.
    thread.wait();

    EXPECT_EQ(preliminary.count(), 2);
    ASSERT_EQ(finished.count(), 1);
    // Arguments 1 and 2 are the requested and the placed count. Both count parts, not loops: 10 +
    // 40 + 10 = 60, with a frame and its hole as one.
    EXPECT_EQ(finished.at(0).at(1).toInt(), 60);
    EXPECT_EQ(finished.at(0).at(2).toInt(), 60);
    const QList<SheetNestResult> sheets = sheetsOf(finished);
    ASSERT_FALSE(sheets.isEmpty());
    EXPECT_EQ(capture.linesStartingWith("FINAL_IDENTITY"),
              QStringList{"FINAL_IDENTITY total=60 unique=60 valid=1"});
    EXPECT_EQ(capture.linesStartingWith("FINAL_SHEET").size(), sheets.size());
    EXPECT_EQ(capture.linesStartingWith("NEST_PROFILE phase=job").size(), 1);
    EXPECT_TRUE(capture.linesStartingWith("Final layout invariant failed").isEmpty());
    // Both messages of this pass share their opening words, so the prefixes must reach the verb to
    // tell them apart.
    EXPECT_EQ(capture.linesStartingWith("Final hole-affinity pass moved").size(), 1);
    EXPECT_TRUE(capture.linesStartingWith("Final hole-affinity pass produced").isEmpty());
    // The tail column pack ran once, on the least-filled sheet.
    const auto fill = [](const SheetNestResult &sheet) {
        // Net area over sheet area. A frame counts 300 * 300 - 200 * 200 = 50000, so a tab lying
        // in its hole adds its own 8100 without being counted twice.
        double area = 0.0;
        for (const PlacedGroup &group : sheet.groups) {
            area += polygonArea(group.contour);
            for (const QPolygonF &hole : group.holes)
                area -= polygonArea(hole);
        }
        return area / (sheet.width * sheet.height);
    };
    // Dereferencing the result relies on the earlier assertion that there is at least one sheet.
    const SheetNestResult tail = *std::min_element(
        sheets.cbegin(), sheets.cend(),
        [&](const SheetNestResult &a, const SheetNestResult &b) { return fill(a) < fill(b); });
    const QStringList tailLines = capture.linesStartingWith("TAIL_COLUMN_PACK");
    ASSERT_EQ(tailLines.size(), 1);
    // The spaces around the number make it match whole: a count of 6 must not be found in
    // "ids=60".
    EXPECT_TRUE(tailLines[0].contains(QStringLiteral(" ids=%1 ").arg(tail.groups.size())))
        << tailLines[0].toStdString();

    // Has to run while the temporary directory still exists, since its destructor removes the
    // dump.
    expectDumpPlacesEveryCopyOnceAndClear(dumpPath, sheets.size(), 60, 5.0);
    // The environment belongs to the whole process, so a later test would otherwise inherit the
    // dump path.
    qunsetenv("QUILLON_DUMP_LAYOUT");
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
        // Even ids are brackets and odd ids plates, eight of each.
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
    // Counted over all sheets, to tie the placed count in the signal to the copies really
    // delivered.
    int copies = 0;
    for (const SheetNestResult &sheet : sheetsOf(finished)) {
        // Collected afresh for each sheet, because copies on different sheets may share
        // coordinates and would look like overlaps in one list.
        QList<PolygonNesting::PolygonGroup> groups;
        for (const PlacedGroup &group : sheet.groups) {
            ++copies;
            // An empty string means the shapes agree; otherwise the text shows up in the failure
            // message.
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
    QList<QPolygonF> polygons;
    QList<QString> names;
    QList<int> ids;
    for (int id = 0; id < kCopies; ++id) {
        for (const QPolygonF &loop : Congruence::loopsOf(bracket)) {
            polygons << loop;
            names << "Bracket";
            ids << id;
        }
    }
    NestingWorker worker(polygons, names, ids, QList<RunSheet>{{"Sheet", 3000, 1500, 1, true}},
                         kSpacing);
    // The worker is given only the slot's address, so the slot must stay alive until the thread
    // has ended.
    EngineSlot slot;
    worker.engineSlot = &slot;
    // Direct: the report and the stop happen on the worker's thread, inside the engine's call.
    QObject::connect(&worker, &NestingWorker::progress, &worker, [&worker](int, int placed, int) {
        // A report of 39 placed does nothing, and the first one of 40 or more asks for the stop.
        // The flag check keeps later reports from asking again.
        if (placed >= kStopAfter && !worker.isStopRequested())
            worker.requestStop();
    }, Qt::DirectConnection);
    QThread thread;
    worker.moveToThread(&thread);
    QObject::connect(&thread, &QThread::started, &worker, &NestingWorker::run);
    QSignalSpy live(&worker, &NestingWorker::liveResult);
    QSignalSpy preliminary(&worker, &NestingWorker::preliminaryResult);
    QSignalSpy finished(&worker, &NestingWorker::finished);
    thread.start();
    ASSERT_TRUE(finished.wait(60000));
    thread.quit();
    thread.wait();

    // Without a stop the run would have ended normally, and the checks below would say nothing
    // about an interrupted sheet.
    ASSERT_TRUE(worker.isStopRequested()) << "the first sheet took every copy before the stop";
    EXPECT_EQ(preliminary.count(), 0);
    ASSERT_EQ(finished.count(), 1);
    EXPECT_TRUE(sheetsOf(finished).isEmpty()) << "the controller keeps the live sheets";
    // With no preliminary result and an empty finished list, this single live result is the only
    // carrier of the partly filled sheet.
    ASSERT_EQ(live.count(), 1);
    const auto sheets = live.first().first().value<QList<SheetNestResult>>();
    ASSERT_EQ(sheets.size(), 1);
    const SheetNestResult &sheet = sheets.first();
    QSet<int> seen;
    QList<PolygonNesting::PolygonGroup> groups;
    for (const PlacedGroup &group : sheet.groups) {
        // Range and duplicate checks together show that each delivered group stands for a
        // different requested copy.
        EXPECT_TRUE(group.sourceItemId >= 0 && group.sourceItemId < kCopies)
            << group.sourceItemId;
        EXPECT_FALSE(seen.contains(group.sourceItemId)) << "copy " << group.sourceItemId;
        seen.insert(group.sourceItemId);
        EXPECT_EQ(Congruence::mismatch(bracket, Congruence::shapeOf(group)), QString());
        groups.append({group.contour, group.holes, group.name, {}, group.sourceItemId});
    }
    // The stop is asked for no earlier than at 40, so the sheet holds at least that many. Fewer
    // than 120 proves that the run was really cut short.
    EXPECT_GE(seen.size(), kStopAfter);
    EXPECT_LT(seen.size(), kCopies);
    // A partly filled sheet must meet the same bounds and spacing rules as a finished one.
    EXPECT_EQ(ExactCheck::layoutProblems(groups, sheet.width, sheet.height, kSpacing),
              QStringList());
}
