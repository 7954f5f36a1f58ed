// The real engine and search on worker threads: a nest run, a fill of its free space and an
// optimise of the filled layout, each job on a thread of its own as the controller runs them.
#include "nestingWorker.h"

#include "congruence.h"
#include "exactGeometry.h"
#include "messageCapture.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <thread>

namespace {

// The nest, fill and optimise jobs all run with this gap and expectSoundLayout checks against it,
// so a layout handed from one job to the next is held to one spacing.
constexpr double kSpacing = 4.0;

QList<PolygonNesting::PolygonGroup> engineGroups(const SheetNestResult &sheet)
{
    // The exact checker takes its own group type. The braces fill it by position: the fourth field
    // stays empty and the copy's id goes last.
    QList<PolygonNesting::PolygonGroup> groups;
    for (const PlacedGroup &g : sheet.groups)
        groups.append({g.contour, g.holes, g.name, {}, g.sourceItemId});
    return groups;
}

struct Outcome {
    QList<SheetNestResult> sheets;
    // -1 marks an outcome that runOnThread could not read, which a real count of zero would not
    // show.
    int requested = -1;
    int placed = -1;
};

// Runs the worker's job on a thread of its own and returns its one `finished`.
Outcome runOnThread(NestingWorker &worker)
{
    // The spy connects directly, so it records on the runner's thread without an event loop here.
    // It has to exist before the run starts, and join() ends the writing before the count is read.
    QSignalSpy finished(&worker, &NestingWorker::finished);
    std::thread runner([&worker] { worker.run(); });
    runner.join();
    EXPECT_EQ(finished.count(), 1);
    // EXPECT_EQ does not leave the function, so this return keeps first() off an empty list.
    if (finished.count() != 1)
        return {};
    return {finished.first()[0].value<QList<SheetNestResult>>(), finished.first()[1].toInt(),
            finished.first()[2].toInt()};
}

// Every sheet passes the independent exact check, every copy is its part turned and moved, and
// each copy id comes once.
void expectSoundLayout(const QList<SheetNestResult> &sheets,
                       const QHash<QString, Congruence::Shape> &parts)
{
    // One set spans the sheets, so a copy that lies on two different sheets fails as well.
    QSet<int> ids;
    for (const SheetNestResult &sheet : sheets) {
        EXPECT_EQ(ExactCheck::layoutProblems(engineGroups(sheet), sheet.width, sheet.height,
                                             kSpacing),
                  QStringList())
            << sheet.name.toStdString();
        for (const PlacedGroup &group : sheet.groups) {
            EXPECT_FALSE(ids.contains(group.sourceItemId)) << group.sourceItemId;
            ids.insert(group.sourceItemId);
            EXPECT_EQ(Congruence::mismatch(parts.value(group.name), Congruence::shapeOf(group)),
                      QString())
                << group.name.toStdString();
        }
    }
}

void appendCopies(const QString &name, const Congruence::Shape &shape, int count, int firstId,
                  QList<QPolygonF> &polygons, QList<QString> &names, QList<int> &ids)
{
    for (int c = 0; c < count; ++c) {
        // The three lists stay parallel, with one entry per loop: a shape of two loops adds two
        // entries under the same id, and both count as one copy.
        for (const QPolygonF &loop : Congruence::loopsOf(shape)) {
            polygons.append(loop);
            names.append(name);
            ids.append(firstId + c);
        }
    }
}

} // namespace

TEST(FollowUpJobsThreads, aFilledNestPassesTheExactCheckAndIsOptimised)
{
    const QHash<QString, Congruence::Shape> parts{
        {"Bracket", Congruence::lBracket()},
        {"Plate", Congruence::offsetHolePlate()},
        {"Tab", Congruence::shapeOfLoops({QPolygonF(QRectF(0, 0, 30, 20))})}};

    QList<QPolygonF> polygons;
    QList<QString> names;
    QList<int> ids;
    appendCopies("Bracket", parts["Bracket"], 5, 0, polygons, names, ids);
    appendCopies("Plate", parts["Plate"], 5, 5, polygons, names, ids);
    NestingWorker nest(polygons, names, ids, {{QStringLiteral("S"), 500, 300, 1, true}},
                       kSpacing);
    const Outcome nested = runOnThread(nest);
    // The later numbers rest on these ten copies with ids 0 to 9: the tabs start at id 10, and the
    // optimise job's total is 10 + 40 = 50.
    ASSERT_EQ(nested.placed, 10);
    expectSoundLayout(nested.sheets, parts);

    // Tabs numbered as the controller numbers fillers: past every copy of the result.
    polygons.clear();
    names.clear();
    ids.clear();
    appendCopies("Tab", parts["Tab"], 40, 10, polygons, names, ids);
    // No sheets are passed here; the fill works on the sheets of inputLayout.
    NestingWorker fill(polygons, names, ids, {}, kSpacing);
    fill.fillMode = true;
    fill.inputLayout = nested.sheets;
    // A local slot is enough, because runOnThread joins the thread before it returns.
    EngineSlot slot;
    fill.engineSlot = &slot;
    const Outcome filled = runOnThread(fill);
    EXPECT_EQ(filled.requested, 40);
    ASSERT_GE(filled.placed, 1);
    ASSERT_EQ(filled.sheets.size(), nested.sheets.size());
    expectSoundLayout(filled.sheets, parts);
    int copies = 0;
    for (const SheetNestResult &sheet : filled.sheets)
        copies += sheet.placedCopies;
    // The fill's placed count covers only the tabs, so the ten nested copies are added to it.
    EXPECT_EQ(copies, 10 + filled.placed);

    NestingWorker optimise({}, {}, {}, {}, kSpacing);
    optimise.refineMode = true;
    optimise.inputLayout = filled.sheets;
    optimise.requestedTotal = 50;
    MessageCapture capture;
    const Outcome optimised = runOnThread(optimise);
    const QStringList lines = capture.linesStartingWith("REFINEMENT");
    ASSERT_EQ(lines.size(), 1);
    EXPECT_TRUE(lines.first().contains(" baselineValid=1 ")) << lines.first().toStdString();
    EXPECT_TRUE(lines.first().endsWith(" validated=1")) << lines.first().toStdString();
    EXPECT_EQ(optimised.placed, copies);
    EXPECT_EQ(optimised.requested, 50);
    expectSoundLayout(optimised.sheets, parts);
    // Counted from the groups, not from placedCopies, so a wrong stored count cannot hide a lost
    // copy.
    int optimisedCopies = 0;
    for (const SheetNestResult &sheet : optimised.sheets)
        optimisedCopies += int(sheet.groups.size());
    EXPECT_EQ(optimisedCopies, copies);
}
