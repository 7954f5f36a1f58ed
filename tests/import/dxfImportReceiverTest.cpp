// The DXF receiver: chaining, simple entities, polylines, solids, inserts, hatches, dimensions, and
// whole drawings read from files.
#include "addressSpaceLimit.h"
#include "dxfImport.h"
#include "dxfRecorder.h"
#include "messageCapture.h"

#include <QFile>
#include <QTextStream>
#include <cmath>
#include <gtest/gtest.h>
#include <numbers>
#include <random>

namespace {

constexpr double kPi = std::numbers::pi;

QPointF pointAt(const QPainterPath &p, int i) { return QPointF(p.elementAt(i).x, p.elementAt(i).y); }

void expectNear(QPointF got, QPointF want, double tol = 1e-9)
{
    EXPECT_NEAR(got.x(), want.x(), tol) << "y " << got.y() << " vs " << want.y();
    EXPECT_NEAR(got.y(), want.y(), tol);
}

QList<QPointF> elementPoints(const QPainterPath &p)
{
    QList<QPointF> out;
    for (int i = 0; i < p.elementCount(); ++i)
        out << pointAt(p, i);
    return out;
}

bool isClosed(const QPainterPath &p)
{
    return p.elementCount() > 2 && QLineF(pointAt(p, 0), pointAt(p, p.elementCount() - 1)).length() < 1e-9;
}

int subpaths(const QPainterPath &p)
{
    int n = 0;
    for (int i = 0; i < p.elementCount(); ++i)
        n += p.elementAt(i).type == QPainterPath::MoveToElement;
    return n;
}

DRW_Line line(double x1, double y1, double x2, double y2)
{
    DRW_Line l;
    l.basePoint = DRW_Coord(x1, y1);
    l.secPoint = DRW_Coord(x2, y2);
    return l;
}

DRW_Arc arc(double cx, double cy, double r, double a0, double a1)
{
    DRW_Arc a;
    a.basePoint = DRW_Coord(cx, cy);
    a.radious = r;
    a.staangle = a0;
    a.endangle = a1;
    return a;
}

DRW_Block blockNamed(const char *name, double bx = 0, double by = 0)
{
    DRW_Block b;
    b.name = name;
    b.basePoint = DRW_Coord(bx, by);
    return b;
}

DRW_Insert insertOf(const char *name, double x, double y)
{
    DRW_Insert i;
    i.name = name;
    i.basePoint = DRW_Coord(x, y);
    return i;
}

// Paths of the model-space blocks after the end of the read.
QList<QPainterPath> modelPaths(DU_DXF_Reader &r)
{
    r.finishRead();
    QList<QPainterPath> out;
    for (const DxfBlock *b : r.blocks)
        out += b->paths;
    return out;
}

TEST(DxfReceiver, rectangleOfLinesInAnyDirectionsBecomesOneClosedPath)
{
    const DRW_Line sides[] = {line(0, 0, 50, 0), line(50, 0, 50, 30), line(50, 30, 0, 30), line(0, 30, 0, 0)};
    for (int mask = 0; mask < 16; ++mask) {
        SCOPED_TRACE(mask);
        DU_DXF_Reader r;
        for (int i = 0; i < 4; ++i) {
            DRW_Line l = sides[i];
            if (mask & (1 << i))
                std::swap(l.basePoint, l.secPoint);
            r.addLine(l);
        }
        EXPECT_TRUE(r.currentPath.isEmpty());
        const QList<QPainterPath> paths = modelPaths(r);
        ASSERT_EQ(paths.size(), 1);
        EXPECT_TRUE(isClosed(paths[0]));
        EXPECT_EQ(subpaths(paths[0]), 1);
        EXPECT_EQ(paths[0].boundingRect(), QRectF(0, 0, 50, 30));
        EXPECT_EQ(paths[0].elementCount(), 5);
    }
    // A line touching neither end of the chain finishes it as an open path.
    DU_DXF_Reader r;
    r.addLine(line(0, 0, 1, 0));
    r.addLine(line(5, 5, 6, 5));
    ASSERT_EQ(r.blocks.size(), 1);
    ASSERT_EQ(r.blocks[0]->paths.size(), 1);
    EXPECT_EQ(r.blocks[0]->paths[0].currentPosition(), QPointF(1, 0));
    EXPECT_EQ(modelPaths(r).size(), 2);
}

TEST(DxfReceiver, arcMeetingTheChainEndIsAddedClockwise)
{
    DU_DXF_Reader r;
    r.addLine(line(0, 0, 10, 0));
    // Runs counter-clockwise from (10, 10) down to (10, 0); the chain meets its end point.
    r.addArc(arc(10, 5, 5, kPi / 2, 3 * kPi / 2));
    expectNear(r.currentPath.currentPosition(), QPointF(10, 10));
    // Clockwise from (10, 0) the first quarter ends on the left, at (5, 5).
    ASSERT_EQ(r.currentPath.elementCount(), 8);
    expectNear(pointAt(r.currentPath, 4), QPointF(5, 5));

    DU_DXF_Reader same;
    same.addArc(arc(0, 0, 3, 1.0, 1.0));
    EXPECT_TRUE(modelPaths(same).isEmpty());
}

TEST(DxfReceiver, pointCircleTraceAndFace)
{
    DU_DXF_Reader r;
    DRW_Point p;
    p.basePoint = DRW_Coord(3, 4);
    r.addPoint(p);
    DRW_Circle c;
    c.basePoint = DRW_Coord(10, 0);
    c.radious = 2;
    r.addCircle(c);
    DRW_Trace t;
    t.basePoint = DRW_Coord(0, 0);
    t.secPoint = DRW_Coord(1, 0);
    t.thirdPoint = DRW_Coord(0, 1);
    t.fourPoint = DRW_Coord(1, 1);
    r.addTrace(t);
    DRW_3Dface f;
    static_cast<DRW_Trace &>(f) = t;
    r.add3dFace(f);
    const QList<QPainterPath> paths = modelPaths(r);
    ASSERT_EQ(paths.size(), 4);
    EXPECT_EQ(elementPoints(paths[0]), (QList<QPointF>{{2.5, 4}, {3.5, 4}, {3, 3.5}, {3, 4.5}}));
    EXPECT_EQ(subpaths(paths[0]), 2);
    EXPECT_EQ(paths[1].boundingRect(), QRectF(8, -2, 4, 4));
    EXPECT_TRUE(isClosed(paths[1]));
    EXPECT_EQ(elementPoints(paths[2]), (QList<QPointF>{{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 0}}));
    EXPECT_EQ(elementPoints(paths[3]), (QList<QPointF>{{0, 0}, {1, 0}, {0, 1}, {1, 1}, {0, 0}}));
}

TEST(DxfReceiver, polylinesWithBulgesAndWarnings)
{
    MessageCapture log;
    DU_DXF_Reader r;
    DRW_LWPolyline lw;
    lw.flags = 1;
    for (auto [x, y, b] : {std::tuple{0.0, 0.0, 0.0}, {10.0, 0.0, 0.0}, {10.0, 10.0, 1.0}}) {
        DRW_Vertex2D v;
        v.x = x;
        v.y = y;
        v.bulge = b;
        lw.vertlist.push_back(v);
    }
    r.addLWPolyline(lw);
    r.addLWPolyline(DRW_LWPolyline());
    r.addPolyline(DRW_Polyline());
    const QList<QPainterPath> paths = modelPaths(r);
    ASSERT_EQ(paths.size(), 1);
    // The closing bulge arc from (10, 10) back to (0, 0) bulges away from the triangle.
    expectNear(paths[0].currentPosition(), QPointF(0, 0));
    EXPECT_EQ(paths[0].elementAt(paths[0].elementCount() - 1).type, QPainterPath::CurveToDataElement);
    // Half a circle over the diagonal, centred at (5, 5), on the side away from the triangle.
    const double radius = std::hypot(10, 10) / 2;
    expectNear(paths[0].boundingRect().topLeft(), QPointF(5 - radius, 0), 1e-3);
    EXPECT_EQ(log.lines(QtWarningMsg), QStringList{"addPolyline: No vertices in the list"});
}

TEST(DxfReceiver, solidsBecomeOneBandInBlocksAndInModelSpace)
{
    auto solid = [](QPointF a, QPointF b, QPointF c, QPointF d) {
        DRW_Solid s;
        s.basePoint = DRW_Coord(a.x(), a.y());
        s.secPoint = DRW_Coord(b.x(), b.y());
        s.thirdPoint = DRW_Coord(c.x(), c.y());
        s.fourPoint = DRW_Coord(d.x(), d.y());
        return s;
    };
    // The band from (0, 0) to (2, 1); the repeated first corner adds no element.
    const QList<QPointF> band{{0, 0}, {1, 0}, {2, 0}, {2, 1}, {1, 1}, {0, 1}, {0, 0}};
    for (bool inBlock : {true, false}) {
        SCOPED_TRACE(inBlock);
        DU_DXF_Reader r;
        if (inBlock)
            r.addBlock(blockNamed("BAND"));
        r.addSolid(solid({0, 0}, {1, 0}, {0, 1}, {1, 1}));
        r.addSolid(solid({1, 0}, {2, 0}, {1, 1}, {2, 1}));
        if (inBlock) {
            r.endBlock();
            ASSERT_EQ(r.blocksByName["BAND"]->paths.size(), 1);
            EXPECT_EQ(elementPoints(r.blocksByName["BAND"]->paths[0]), band);
        } else {
            const QList<QPainterPath> paths = modelPaths(r);
            ASSERT_EQ(paths.size(), 1);
            EXPECT_EQ(elementPoints(paths[0]), band);
        }
    }
}

TEST(DxfReceiver, insertPlacesBlockCopies)
{
    DU_DXF_Reader r;
    r.addBlock(blockNamed("TICK"));
    r.addLine(line(0, 0, 1, 0));
    r.endBlock();
    r.addBlock(blockNamed("RING", 1, 2));
    DRW_Circle c;
    c.basePoint = DRW_Coord(1, 2);
    c.radious = 3;
    r.addCircle(c);
    r.endBlock();
    // A later block of the same name replaces the earlier one.
    r.addBlock(blockNamed("TICK"));
    r.addLine(line(0, 0, 2, 0));
    r.endBlock();

    DRW_Insert turned = insertOf("TICK", 10, 10);
    turned.xscale = turned.yscale = 2;
    turned.angle = kPi / 2;
    r.addInsert(turned);
    r.addInsert(insertOf("RING", 100, 60)); // the base point lands on the insertion point
    DRW_Insert array = insertOf("RING", 0, 0);
    array.colcount = 3;
    array.rowcount = 2;
    array.colspace = 10;
    array.rowspace = 20;
    r.addInsert(array);
    r.addInsert(insertOf("NOPE", 0, 0));

    const QList<QPainterPath> paths = modelPaths(r);
    ASSERT_EQ(paths.size(), 1 + 1 + 6);
    expectNear(pointAt(paths[0], 0), QPointF(10, 10));
    expectNear(pointAt(paths[0], 1), QPointF(10, 14));
    EXPECT_NEAR(paths[1].boundingRect().center().x(), 100, 1e-9);
    EXPECT_NEAR(paths[1].boundingRect().center().y(), 60, 1e-9);
    QList<QPointF> centres;
    for (int i = 2; i < 8; ++i)
        centres << paths[i].boundingRect().center();
    EXPECT_EQ(centres, (QList<QPointF>{{0, 0}, {10, 0}, {20, 0}, {0, 20}, {10, 20}, {20, 20}}));
    // The missing block is kept for the rows to name.
    EXPECT_EQ(r.blocksMissing, QStringList{"NOPE"});
}

TEST(DxfReceiver, nestedInsertsExpandUpToTheDepthLimitAndSelfInsertIsSkipped)
{
    MessageCapture log;
    DU_DXF_Reader r;
    // LEVEL0 inserts LEVEL1 one unit to the right, ... LEVEL19; each draws a point-like line.
    for (int i = 0; i < 20; ++i) {
        const std::string name = "LEVEL" + std::to_string(i);
        r.addBlock(blockNamed(name.c_str()));
        r.addLine(line(0, 0, 0, 1));
        if (i + 1 < 20)
            r.addInsert(insertOf(("LEVEL" + std::to_string(i + 1)).c_str(), 1, 0));
        r.endBlock();
    }
    EXPECT_EQ(r.blocksByName["LEVEL0"]->paths.size(), 1);
    r.addBlock(blockNamed("LOOP"));
    r.addLine(line(0, 0, 5, 5));
    r.addInsert(insertOf("LOOP", 1, 1));
    r.endBlock();

    // LEVEL4 … LEVEL19: sixteen levels, the most that is expanded.
    r.addInsert(insertOf("LEVEL4", 0, 0));
    const QList<QPainterPath> levels = modelPaths(r);
    ASSERT_EQ(levels.size(), DU_DXF_Reader::kMaxInsertDepth);
    for (int i = 0; i < levels.size(); ++i)
        expectNear(pointAt(levels[i], 0), QPointF(i, 0));
    EXPECT_TRUE(r.refusal.isEmpty());

    r.addInsert(insertOf("LOOP", 0, 0));
    EXPECT_EQ(modelPaths(r).size(), levels.size() + 1);
    EXPECT_EQ(log.lines(QtWarningMsg), QStringList{"Block inserts itself, skipped: \"LOOP\""});

    // Twenty levels are refused before anything of them is placed.
    r.addInsert(insertOf("LEVEL0", 0, 0));
    EXPECT_EQ(modelPaths(r).size(), levels.size() + 1);
    EXPECT_EQ(r.refusal.toStdString(), "Drawing too large to import (INSERT of block \"LEVEL0\": 17 nested levels; at most 16)");
}

TEST(DxfReceiver, hugeInsertArraysAreRefusedBeforeAnythingIsPlaced)
{
    // A copy cap that went missing fails here at the limit instead of taking the machine.
    const AddressSpaceLimit memory;
    DU_DXF_Reader r;
    r.addBlock(blockNamed("EMPTY"));
    r.endBlock();
    r.addBlock(blockNamed("DOT"));
    r.addLine(line(0, 0, 0, 1));
    r.endBlock();
    for (const char *name : {"EMPTY", "DOT"}) {
        DRW_Insert huge = insertOf(name, 0, 0);
        huge.colcount = huge.rowcount = 2'000'000'000;
        huge.colspace = huge.rowspace = 1;
        r.addInsert(huge);
    }
    // Copies of an empty block cost time too; the first refusal stands.
    EXPECT_TRUE(modelPaths(r).isEmpty());
    EXPECT_EQ(r.refusal.toStdString(),
              "Drawing too large to import (INSERT of block \"EMPTY\": 4000000000000000000 copies; at most 200000)");
}

TEST(DxfReceiver, hatchLoops)
{
    DU_DXF_Reader r;
    DRW_Hatch h;
    DRW_HatchLoop edges;
    auto edgeLine = [](double x1, double y1, double x2, double y2) {
        DRW_HatchEdge e;
        e.type = DRW_HatchEdge::Line;
        e.basePoint = DRW_Coord(x1, y1);
        e.secPoint = DRW_Coord(x2, y2);
        return e;
    };
    DRW_HatchEdge spline;
    spline.type = DRW_HatchEdge::Spline;
    edges.objlist = {spline, edgeLine(0, 0, 4, 0), edgeLine(4, 0, 4, 3), edgeLine(4, 3, 0, 0)};
    DRW_HatchLoop round;
    DRW_HatchEdge half;
    half.type = DRW_HatchEdge::Arc;
    half.basePoint = DRW_Coord(10, 0);
    half.radious = 5;
    half.staangle = 0;
    half.endangle = kPi;
    round.objlist = {half, edgeLine(5, 0, 15, 0)};
    DRW_HatchLoop poly;
    poly.type = 2;
    poly.polyline.flags = 1;
    for (auto [x, y] : {std::pair{0.0, 10.0}, {2.0, 10.0}, {2.0, 12.0}}) {
        DRW_Vertex2D v;
        v.x = x;
        v.y = y;
        poly.polyline.vertlist.push_back(v);
    }
    h.looplist = {edges, round, poly};
    r.addHatch(&h);
    const QList<QPainterPath> paths = modelPaths(r);
    ASSERT_EQ(paths.size(), 3);
    EXPECT_EQ(elementPoints(paths[0]), (QList<QPointF>{{0, 0}, {4, 0}, {4, 3}, {0, 0}}));
    // The half circle as two exact quarter-turn cubics and the line back to its start, which
    // closes the loop.
    EXPECT_EQ(paths[1].elementCount(), 1 + 2 * 3 + 1);
    EXPECT_TRUE(isClosed(paths[1]));
    expectNear(pointAt(paths[1], 0), QPointF(15, 0));
    expectNear(pointAt(paths[1], 3), QPointF(10, 5));
    expectNear(pointAt(paths[1], 6), QPointF(5, 0));
    EXPECT_EQ(elementPoints(paths[2]), (QList<QPointF>{{0, 10}, {2, 10}, {2, 12}, {0, 10}}));
}

TEST(DxfReceiver, linearDimensionIsHorizontalWhateverItsRotation)
{
    DU_DXF_Reader r;
    DRW_Dimension d;
    d.defPoint = DRW_Coord(0, 10);
    d.def1 = DRW_Coord(0, 0);
    d.def2 = DRW_Coord(20, 5);
    d.angle = 0.7;
    r.addDimLinear(&d);
    r.addDimRadial(&d);
    ASSERT_EQ(r.blocks.size(), 1);
    EXPECT_TRUE(r.blocks[0]->paths.isEmpty()) << "dimension lines are no outlines";
    const QList<QPainterPath> paths = r.blocks[0]->annotations;
    ASSERT_EQ(paths.size(), 2);
    EXPECT_EQ(elementPoints(paths[0]), (QList<QPointF>{{0, 0}, {0, 10}, {20, 5}, {20, 10}, {0, 10}, {20, 10}}));
    EXPECT_EQ(elementPoints(paths[1]), (QList<QPointF>{{0, 10}, {0, 0}}));
}

TEST(DxfReceiver, blocksAndModelSpaceRuns)
{
    DU_DXF_Reader r;
    r.fileBaseName = "12x bracket";
    r.addLine(line(0, 0, 1, 0));
    r.addBlock(blockNamed("B"));
    r.addLine(line(0, 0, 2, 0));
    r.endBlock();
    EXPECT_EQ(r.currentBlock, nullptr);
    r.addLine(line(0, 0, 3, 0));
    r.finishRead();
    ASSERT_EQ(r.blocks.size(), 2);
    for (const DxfBlock *b : r.blocks) {
        EXPECT_EQ(b->name, "12x bracket");
        EXPECT_FALSE(b->isBlock);
        EXPECT_EQ(b->paths.size(), 1);
    }
    EXPECT_EQ(r.blocks[0]->paths[0].currentPosition(), QPointF(1, 0));
    EXPECT_EQ(r.blocksByName["B"]->paths[0].currentPosition(), QPointF(2, 0));
    EXPECT_TRUE(r.blocksByName["B"]->isBlock);
}

QString fixture(const char *name) { return QStringLiteral(ORBELANT_TEST_DATA_DIR "/dxf/") + name; }

QList<QPainterPath> readDrawing(const char *name, DU_DXF_Reader &r)
{
    r.dxfFile = std::make_unique<dxfRW>(QFile::encodeName(fixture(name)).constData());
    EXPECT_TRUE(r.dxfFile->read(&r, true)) << name;
    return modelPaths(r);
}

TEST(DxfReceiver, sameDrawingInEveryFormGivesIdenticalOutlines)
{
    DU_DXF_Reader ascii;
    const QList<QPainterPath> reference = readDrawing("classic_r2010_ascii.dxf", ascii);
    // Rectangle, circle, point, polyline, trace, face, the two texts, the two outlines of the
    // insert, the solid and the arc still pending at the end of the read.
    EXPECT_EQ(reference.size(), 12);
    for (const char *name : {"classic_r12_ascii.dxf", "classic_r12_binary.dxf", "classic_r2010_binary.dxf"}) {
        SCOPED_TRACE(name);
        DU_DXF_Reader r;
        const QList<QPainterPath> other = readDrawing(name, r);
        ASSERT_EQ(other.size(), reference.size());
        for (int i = 0; i < reference.size(); ++i)
            EXPECT_EQ(elementPoints(other[i]), elementPoints(reference[i])) << i;
    }
    // The insert: BOLT's circle (at its base point) lands on the insertion point, doubled.
    bool found = false;
    for (const QPainterPath &p : reference)
        found = found || (QLineF(p.boundingRect().center(), QPointF(100, 60)).length() < 1e-9
                          && std::fabs(p.boundingRect().width() - 12) < 1e-9);
    EXPECT_TRUE(found);
}

TEST(DxfReceiver, corruptedDrawingsNeverCrashOrHang)
{
    // A corrupted count can ask for anything; a bound that went missing fails at the limit.
    const AddressSpaceLimit memory;
    QByteArray sources[2];
    const char *names[2] = {"classic_r12_binary.dxf", "modern_ascii.dxf"};
    for (int i = 0; i < 2; ++i) {
        QFile file(fixture(names[i]));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        sources[i] = file.readAll();
    }
    MessageCapture quiet;
    std::mt19937 rng(77);
    // A fixed number of rounds, so that every machine reads the same corrupted drawings.
    for (int round = 0; round < 600; ++round) {
        QByteArray data = sources[round % 2];
        std::uniform_int_distribution<qsizetype> where(0, data.size() - 1);
        for (int i = 0; i <= round % 6; ++i)
            data[where(rng)] = static_cast<char>(rng() & 0xff);
        DU_DXF_Reader r;
        dxfRW::readData(data, &r, true);
        r.finishRead();
    }
}

TEST(DxfReceiver, reversedExtrusionLandsWhereEzdxfPutsIt)
{
    const auto expected = ezdxfWorldPoints();
    ASSERT_FALSE(expected.isEmpty());
    DU_DXF_Reader r;
    const QList<QPainterPath> paths = readDrawing("ocs.dxf", r);
    ASSERT_EQ(paths.size(), 5);
    expectNear(paths[0].boundingRect().center(), expected["circle"][0]);
    // The insert: block base point, scales and rotation all given in the reversed OCS. The block's
    // two lines share their start and were chained into one path.
    const QList<QPointF> ends = expected["insert"];
    ASSERT_EQ(ends.size(), 4);
    const QList<QPointF> corner = elementPoints(paths[3]);
    ASSERT_EQ(corner.size(), 3);
    expectNear(corner[0], ends[3]);
    expectNear(corner[1], ends[0]);
    expectNear(corner[2], ends[1]);
    // The arc, pending at the end of the read, comes last: a quarter between its two ends.
    const QList<QPointF> arcPts = expected["arc"];
    const QList<QPointF> a = elementPoints(paths[4]);
    EXPECT_TRUE((QLineF(a.first(), arcPts[1]).length() < 1e-9 && QLineF(a.last(), arcPts[2]).length() < 1e-9)
                || (QLineF(a.first(), arcPts[2]).length() < 1e-9 && QLineF(a.last(), arcPts[1]).length() < 1e-9));
    const QPointF mid = paths[4].pointAtPercent(0.5);
    EXPECT_NEAR(QLineF(mid, arcPts[0]).length(), 4.0, 1e-3);
    // Polylines: every vertex where ezdxf puts it, the bulge arc bulging the same way for both kinds.
    EXPECT_LT(QLineF(mid, (arcPts[1] + arcPts[2]) / 2).length(), 4.0 - 4.0 / std::sqrt(2.0) + 1e-3);
    for (int k : {1, 2}) {
        const QList<QPointF> want = expected[k == 1 ? "lwpolyline" : "polyline"];
        const QList<QPointF> got = elementPoints(paths[k]);
        expectNear(got.first(), want[0]);
        expectNear(got.last(), want[2]);
        expectNear(got[got.size() - 2], want[1]);
    }
    const QPointF lwMid = paths[1].pointAtPercent(0.25);
    const QPointF plMid = paths[2].pointAtPercent(0.25);
    expectNear(lwMid - expected["lwpolyline"][0], plMid - expected["polyline"][0], 1e-6);
}

}
