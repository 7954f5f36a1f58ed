// Run preparation, material plan and two-phase split: part types, hole hosts and close-fit
// candidates, and the plan and split lines as the debug stream prints them.
#include "nestingRun.h"
#include "nestingWorker.h"

#include "messageCapture.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

QPolygonF rect(double x, double y, double w, double h)
{
    return QPolygonF({QPointF(x, y), QPointF(x + w, y), QPointF(x + w, y + h), QPointF(x, y + h)});
}

// The flat input of a job, built copy by copy.
struct Job {
    QList<QPolygonF> polygons;
    QList<QString> names;
    QList<int> ids;

    void add(int id, const QString &name, const QList<QPolygonF> &outlines)
    {
        for (const QPolygonF &outline : outlines) {
            polygons.append(outline);
            names.append(name);
            ids.append(id);
        }
    }
    RunTables tables(double spacing = 0.0) const
    {
        return prepareRunTables(polygons, names, ids, spacing);
    }
};

// A square frame of the given size with a centred square hole.
QList<QPolygonF> frame(double x, double y, double size, double hole)
{
    const double inset = (size - hole) / 2.0;
    return {rect(x, y, size, size), rect(x + inset, y + inset, hole, hole)};
}

QStringList planLines(const Job &job, const QList<RunSheet> &sheets, double spacing)
{
    NestingWorker worker(job.polygons, job.names, job.ids, sheets, spacing);
    MessageCapture capture;
    worker.run();
    QStringList lines = capture.linesStartingWith(QStringLiteral("Global material plan:"));
    lines += capture.linesStartingWith(QStringLiteral("Two-phase split:"));
    return lines;
}

} // namespace

TEST(RunPreparation, partTypesFollowNameAndShapeNotOrderOrPosition)
{
    Job job;
    job.add(0, "Frame", frame(0, 0, 100, 40));
    job.add(1, "Frame", {rect(530, 30, 40, 40), rect(500, 0, 100, 100)}); // holes listed first
    job.add(2, "Other", frame(0, 200, 100, 40));                           // same shape, new name
    // A corner off by 0.4 thousandths of a mm rounds to the same shape; by 0.6 it does not.
    const auto nudged = [](double dx) {
        QList<QPolygonF> outlines = frame(1000, 0, 100, 40);
        outlines[0][1].rx() += dx;
        return outlines;
    };
    job.add(3, "Frame", nudged(0.0004));
    job.add(4, "Frame", nudged(0.0006));
    const RunTables t = job.tables();

    EXPECT_EQ(t.copyCount, 5);
    EXPECT_EQ(t.copyPartType[0], t.copyPartType[1]);
    EXPECT_EQ(t.copyPartType[0], t.copyPartType[3]);
    EXPECT_NE(t.copyPartType[0], t.copyPartType[2]);
    EXPECT_NE(t.copyPartType[0], t.copyPartType[4]);
    EXPECT_EQ(t.partTypeName[t.copyPartType[2]], QStringLiteral("Other"));
    EXPECT_EQ(QSet<int>(t.copyPartType.cbegin(), t.copyPartType.cend()).size(), 3);
}

TEST(RunPreparation, netAreaHolesAndBoxes)
{
    Job job;
    job.add(0, "Frame", frame(0, 0, 100, 40));
    job.add(1, "Pair", {rect(0, 0, 50, 20), rect(100, 0, 10, 10)}); // disjoint outlines
    job.add(2, "Sliver", {rect(0, 0, 50, 50), QPolygonF({QPointF(10, 10), QPointF(20, 20)})});
    job.add(3, "Empty", {QPolygonF()});
    const RunTables t = job.tables();

    EXPECT_DOUBLE_EQ(t.copyNetArea[0], 10000 - 1600);
    EXPECT_EQ(t.copyHoleRects[0], QList<QRectF>{QRectF(30, 30, 40, 40)});
    EXPECT_DOUBLE_EQ(t.copyNetArea[1], 1000 - 100);
    EXPECT_FALSE(t.copyHoleRects.contains(1));
    EXPECT_EQ(t.copyBounds[1], QRectF(0, 0, 110, 20));
    EXPECT_DOUBLE_EQ(t.copyBoxArea[1], 1000);
    EXPECT_FALSE(t.copyHoleRects.contains(2)); // two points make no hole
    EXPECT_DOUBLE_EQ(t.copyNetArea[3], 0.0);
    EXPECT_DOUBLE_EQ(t.totalNetArea, 8400 + 900 + 2500);
    EXPECT_EQ(Job{}.tables().copyCount, 0);
}

// Regression: 2,500 rings of a drawing, each its own part, had their holes tested point by
// point once per copy. Copies of one shape share one test, wherever they lie and whatever they
// are called; each still gets its own hole box and area.
TEST(RunPreparation, copiesOfOneShapeShareTheHoleTest)
{
    const auto circle = [](double cx, double cy, double r) {
        QPolygonF ring;
        for (int i = 0; i < 64; ++i)
            ring.append(QPointF(cx + r * std::cos(i * M_PI / 32), cy + r * std::sin(i * M_PI / 32)));
        return ring;
    };
    Job job;
    for (int id = 0; id < 2500; ++id) {
        const double x = 20 + (id % 50) * 35.0, y = 20 + (id / 50) * 35.0;
        job.add(id, QStringLiteral("Ring %1").arg(id + 1), {circle(x, y, 15), circle(x, y, 14)});
    }
    // The same outlines, but the small one beside the large one: no hole, a test of its own.
    job.add(2500, "Pair", {circle(20, 2000, 15), circle(60, 2000, 14)});
    const RunTables t = job.tables();

    EXPECT_EQ(t.holeTests, 2);
    ASSERT_EQ(t.copyHoleRects.size(), 2500);
    for (int id : {0, 49, 1234, 2499}) {
        const double x = 20 + (id % 50) * 35.0, y = 20 + (id / 50) * 35.0;
        EXPECT_EQ(t.copyHoleRects.value(id), QList<QRectF>{circle(x, y, 14).boundingRect()})
            << "copy " << id;
        EXPECT_NEAR(t.copyNetArea.value(id), 32 * (15 * 15 - 14 * 14) * std::sin(M_PI / 32), 1e-6);
    }
    EXPECT_FALSE(t.copyHoleRects.contains(2500));
    EXPECT_GT(t.copyNetArea.value(2500), 0.0);
}

TEST(RunPreparation, holeHostsAndCloseFitCandidates)
{
    struct Case {
        const char *label;
        QList<QPolygonF> host;
        QSizeF part;
        double spacing;
        bool isHost;
        bool closeFit;
    };
    const Case cases[] = {
        {"box plus spacing equals the hole", frame(0, 0, 100, 60), {50, 50}, 5.0, true, true},
        {"one spacing too large", frame(0, 0, 100, 60), {50.01, 50}, 5.0, false, false},
        {"fits only turned", {rect(0, 0, 100, 100), rect(20, 35, 60, 30)}, {20, 50}, 5.0, true, true},
        {"69 % of the hole", frame(0, 0, 140, 100), {69, 100}, 0.0, true, false},
        {"70 % of the hole", frame(0, 0, 140, 100), {70, 100}, 0.0, true, true},
    };
    for (const Case &c : cases) {
        Job job;
        job.add(0, "Host", c.host);
        job.add(1, "Part", {rect(500, 500, c.part.width(), c.part.height())});
        const RunTables t = job.tables(c.spacing);
        EXPECT_EQ(t.holeHosts.contains(0), c.isHost) << c.label;
        EXPECT_EQ(t.closeFitCandidates.contains(1), c.closeFit) << c.label;
        EXPECT_FALSE(t.holeHosts.contains(1)) << c.label;
    }
}

TEST(MaterialPlan, thresholdsAndTargetChangeAtTwoHundredCopies)
{
    // One 40 x 25 plate (box 1000 mm²) and small 8 x 5 tabs on a 100 x 100 sheet: the plate is
    // big below 200 copies (threshold 300 mm²) and small from 200 (threshold 1800 mm²).
    struct Case {
        int copies;
        QStringList lines;
    };
    const Case cases[] = {
        {199,
         {"Global material plan: 8920 mm2, estimated 2 target 2 physical sheets",
          "Two-phase split: big 1 filler 198 units (hole hosts 0 , close-fit candidates 0 )"}},
        {200,
         {"Global material plan: 8960 mm2, estimated 2 target 1 physical sheets",
          "Two-phase split: big 200 filler 0 units (hole hosts 0 , close-fit candidates 0 )"}},
    };
    for (const Case &c : cases) {
        Job job;
        job.add(0, "Plate", {rect(0, 0, 40, 25)});
        for (int id = 1; id < c.copies; ++id)
            job.add(id, "Tab", {rect(0, 0, 8, 5)});
        EXPECT_EQ(planLines(job, {{"S", 100, 100, 1, true}}, 0.0), c.lines) << c.copies;
    }
}

TEST(MaterialPlan, splitCases)
{
    struct Case {
        const char *label;
        Job job;
        QString splitLine;
    };
    Job hostOnly;
    hostOnly.add(0, "Frame", frame(0, 0, 100, 60));
    for (int id = 1; id <= 3; ++id)
        hostOnly.add(id, "Tab", {rect(0, 0, 20, 20)});
    Job doubleUnit;
    doubleUnit.add(0, "Big", {rect(0, 0, 500, 500)});
    doubleUnit.add(1000000, "Tiny", {rect(0, 0, 10, 10)});
    doubleUnit.add(1, "Tiny", {rect(0, 0, 10, 10)});
    Job closeFit;
    closeFit.add(0, "Frame", frame(0, 0, 400, 300));
    closeFit.add(1, "Insert", {rect(0, 0, 290, 290)});
    Job noSheets = doubleUnit;

    const Case cases[] = {
        {"a host among small parts opens the sheet", hostOnly,
         "Two-phase split: big 1 filler 3 units (hole hosts 1 , close-fit candidates 0 )"},
        {"a double-copy id is big however small", doubleUnit,
         "Two-phase split: big 2 filler 1 units (hole hosts 0 , close-fit candidates 0 )"},
        {"a close fit fills the gaps even when large", closeFit,
         "Two-phase split: big 1 filler 1 units (hole hosts 1 , close-fit candidates 1 )"},
    };
    for (const Case &c : cases) {
        const QStringList lines = planLines(c.job, {{"S", 1000, 1000, 1, true}}, 5.0);
        ASSERT_EQ(lines.size(), 2) << c.label;
        EXPECT_EQ(lines[1], c.splitLine) << c.label;
    }

    // Without a sheet of positive area the plan is one sheet and every copy is big.
    EXPECT_EQ(planLines(noSheets, {{"S", 0, 1000, 1, true}}, 5.0),
              (QStringList{"Global material plan: 250200 mm2, estimated 1 target 1 physical sheets",
                           "Two-phase split: big 3 filler 0 units (hole hosts 0 , close-fit candidates 0 )"}));
}

TEST(MaterialPlan, splitKeepsEveryOutlineOfACopyTogether)
{
    Job job;
    job.add(0, "Frame", frame(0, 0, 100, 60));
    job.add(1, "Tab", {rect(0, 0, 20, 20)});
    const RunTables t = job.tables(5.0);
    UnitLists big;
    UnitLists filler;
    MessageCapture capture;
    splitUnits(job.polygons, job.names, job.ids, t, bigPartThreshold(1e6, t.copyCount), big, filler);
    EXPECT_EQ(big.ids, (QList<int>{0, 0}));
    EXPECT_EQ(big.polygons, frame(0, 0, 100, 60));
    EXPECT_EQ(filler.ids, QList<int>{1});
    EXPECT_EQ(filler.names, QList<QString>{"Tab"});
}
