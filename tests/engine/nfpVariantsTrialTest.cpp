// Rotation variants, outline simplification, trial placement, snapshots and the candidate score
// of the no-fit-polygon placer.
#include "polygonNestingGeometry.h"
#include "polygonNestingNfp.h"

#include "congruence.h"

#include <QTransform>

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>

using namespace NfpPlacer;

namespace {

QPolygonF rect(double x, double y, double w, double h)
{
    return QPolygonF({QPointF(x, y), QPointF(x + w, y), QPointF(x + w, y + h), QPointF(x, y + h)});
}

PolygonGroup group(const QPolygonF &contour, const QList<QPolygonF> &holes = {})
{
    PolygonGroup g;
    g.contour = contour;
    g.holes = holes;
    g.name = QStringLiteral("P");
    for (qsizetype i = 0; i < holes.size(); ++i)
        g.holeNames.append(QStringLiteral("H%1").arg(i));
    g.id = 3;
    return g;
}

ClipperLib::Path circlePath(double radiusUnits, int points)
{
    ClipperLib::Path p;
    for (int i = 0; i < points; ++i) {
        const double a = 2.0 * M_PI * i / points;
        p.emplace_back(std::llround(radiusUnits * std::cos(a)), std::llround(radiusUnits * std::sin(a)));
    }
    return p;
}

qint64 boundsWidth(const IntRect &r) { return r.maxX - r.minX; }
qint64 boundsHeight(const IntRect &r) { return r.maxY - r.minY; }

} // namespace

TEST(RotationVariant, quarterTurnOfRectangleSwapsBoundsAndKeepsCompactness)
{
    PolygonNesting engine(rect(0, 0, 1000, 1000), {}, {}, {}, 30, 60, 0.15, 0.0);
    const RotationVariant v = engine.makeRotationVariant(group(rect(0, 0, 100, 50)), 90.0);
    EXPECT_EQ(boundsWidth(v.bounds), 50000);
    EXPECT_EQ(boundsHeight(v.bounds), 100000);
    EXPECT_DOUBLE_EQ(v.compactness, 300000.0 * 300000.0 / 5.0e9);
    EXPECT_NEAR(v.compactness, 18.0, 1e-12);
    EXPECT_EQ(v.rotation, 90.0);
    EXPECT_EQ(v.shapeKey, -1);
    EXPECT_EQ(v.id, 3);
    EXPECT_EQ(v.name, QStringLiteral("P"));
}

TEST(RotationVariant, emptyContourGivesEmptyGeometry)
{
    PolygonNesting engine(rect(0, 0, 1000, 1000), {}, {}, {}, 30, 60, 0.15, 4.0);
    const RotationVariant v = engine.makeRotationVariant(group(QPolygonF()), 0.0);
    EXPECT_TRUE(v.outline.empty());
    EXPECT_EQ(v.bounds.minX, 0);
    EXPECT_EQ(v.bounds.maxY, 0);
    EXPECT_EQ(v.compactness, 0.0);
    EXPECT_TRUE(v.inflatedOutline.empty());
    EXPECT_TRUE(v.nfpOutline.empty());
}

// The grown outline carries half the spacing; shrunk holes run against the outline so that a
// non-zero fill leaves them empty, and a hole narrower than the spacing disappears.
TEST(RotationVariant, growsOutlineAndShrinksHolesByHalfTheSpacing)
{
    PolygonNesting engine(rect(0, 0, 1000, 1000), {}, {}, {}, 30, 60, 0.15, 4.0);
    const RotationVariant v = engine.makeRotationVariant(
        group(rect(0, 0, 100, 80), {rect(10, 10, 50, 40), rect(80, 10, 3, 3)}), 0.0);
    EXPECT_EQ(v.inflatedBounds.minX, -2000);
    EXPECT_EQ(v.inflatedBounds.maxX, 102000);
    EXPECT_EQ(v.inflatedBounds.maxY, 82000);
    ASSERT_EQ(v.inflatedHoles.size(), 1);
    const IntRect hole = pathBounds(v.inflatedHoles[0]);
    EXPECT_EQ(hole.minX, 12000);
    EXPECT_EQ(hole.maxX, 58000);
    EXPECT_NE(ClipperLib::Orientation(v.inflatedHoles[0]), ClipperLib::Orientation(v.inflatedOutline));
    // The round corners of the grown rectangle lie within 1.5 mm of a few chords.
    EXPECT_GE(v.nfpOutline.size(), 4u);
    EXPECT_LE(v.nfpOutline.size(), 8u);
    EXPECT_GT(v.inflatedOutline.size(), 40u);
}

// Every quarter turn of a chiral part is the part turned, in its outlines and in its Clipper
// paths alike: no variant is a mirror image or carries a hole turned the other way.
TEST(RotationVariant, quarterTurnsOfChiralPartsAreThePartTurned)
{
    PolygonNesting engine(rect(0, 0, 1000, 1000), {}, {}, {}, 30, 60, 0.15, 4.0);
    const auto fromPath = [](const ClipperLib::Path &path) {
        QPolygonF ring;
        for (const ClipperLib::IntPoint &p : path)
            ring.append(QPointF(p.X / 1000.0, p.Y / 1000.0));
        return ring;
    };
    for (const Congruence::Shape &shape :
         {Congruence::lBracket(), Congruence::offsetHolePlate()}) {
        for (double angle : {0.0, 90.0, 180.0, 270.0}) {
            const RotationVariant v = engine.makeRotationVariant(group(shape.contour, shape.holes), angle);
            EXPECT_EQ(Congruence::mismatch(shape, {v.contour, v.holes}), QString()) << angle;
            Congruence::Shape paths{fromPath(v.outline), {}};
            for (const ClipperLib::Path &hole : v.holePaths)
                paths.holes.append(fromPath(hole));
            EXPECT_EQ(Congruence::mismatch(shape, paths), QString()) << angle;
        }
    }
}

TEST(SimplifyOutline, keepsSmallOrRoundInputsUnchanged)
{
    const ClipperLib::Path triangle{{0, 0}, {100000, 0}, {0, 50000}};
    const ClipperLib::Path smallCircle = circlePath(1000.0, 36);
    const struct {
        const char *name;
        ClipperLib::Path path;
    } cases[] = {{"triangle", triangle}, {"36-point circle of radius 1 mm", smallCircle}};
    for (const auto &c : cases)
        EXPECT_EQ(simplifyOutline(c.path), c.path) << c.name;
}

// The closing point is ignored and not repeated: a closed square comes back as its corners.
TEST(SimplifyOutline, closedSquareKeepsItsCorners)
{
    const ClipperLib::Path closedSquare{{0, 0}, {10000, 0}, {10000, 10000}, {0, 10000}, {0, 0}};
    const ClipperLib::Path corners{{0, 0}, {10000, 0}, {10000, 10000}, {0, 10000}};
    EXPECT_EQ(simplifyOutline(closedSquare), corners);
}

TEST(SimplifyOutline, dropsPointsWithinTheToleranceAndKeepsOthers)
{
    // A 100 mm square with an extra point on its bottom edge lifted by 1 mm (dropped) and one
    // on its top edge lifted by 2 mm (kept).
    const ClipperLib::Path path{{0, 0}, {50000, 1000}, {100000, 0}, {100000, 100000},
                                {50000, 102000}, {0, 100000}};
    const ClipperLib::Path expected{{0, 0}, {100000, 0}, {100000, 100000}, {50000, 102000},
                                    {0, 100000}};
    EXPECT_EQ(simplifyOutline(path), expected);
}

namespace {

// A sheet, an engine and the trial services over it.
struct TrialBench {
    TrialBench(const QPolygonF &sheet, double spacing)
        : engine(sheet, {}, {}, {}, 30, 60, 0.15, spacing), context(engine)
    {
    }
    RotationVariant variant(const PolygonGroup &g, int shapeKey = 0)
    {
        RotationVariant v = engine.makeRotationVariant(g, 0.0);
        v.shapeKey = shapeKey;
        return v;
    }
    PolygonNesting engine;
    PlacementContext context;
};

} // namespace

TEST(TryPlaceVariant, decidesEdgeContactAndHolesCases)
{
    TrialBench rectangleSheet(rect(0, 0, 1000, 500), 10.0);
    TrialBench lSheet(QPolygonF({QPointF(0, 0), QPointF(1000, 0), QPointF(1000, 200), QPointF(400, 200),
                                 QPointF(400, 500), QPointF(0, 500)}), 10.0);
    for (TrialBench *bench : {&rectangleSheet, &lSheet}) {
        // A frame with a 200 x 200 window at the origin corner of the sheet.
        const RotationVariant frame = bench->variant(group(rect(0, 0, 300, 300), {rect(50, 50, 200, 200)}));
        ASSERT_TRUE(bench->context.tryPlaceVariant(frame, 0, 0, true));
    }
    EXPECT_TRUE(rectangleSheet.context.state.containerIsRectangle);
    EXPECT_FALSE(lSheet.context.state.containerIsRectangle);

    const RotationVariant block = rectangleSheet.variant(group(rect(0, 0, 100, 100)));
    const struct {
        const char *name;
        TrialBench *bench;
        qint64 x, y;
        bool passes;
        TrialStats counted;
    } cases[] = {
        {"flush with the right edge", &rectangleSheet, 900000, 400000, true, {}},
        {"one unit beyond the right edge", &rectangleSheet, 900001, 400000, false, {1, 0, 0}},
        {"below the bottom edge", &rectangleSheet, 500000, -1, false, {1, 0, 0}},
        {"grown outlines touching", &rectangleSheet, 310000, 0, true, {}},
        {"one unit into the spacing", &rectangleSheet, 309999, 0, false, {0, 1, 0}},
        {"inside the frame's window with the spacing", &rectangleSheet, 100000, 100000, true, {}},
        {"in the window but too close to its edge", &rectangleSheet, 55000, 100000, false, {0, 1, 0}},
        {"clear of parts, across the sheet's notch", &lSheet, 350000, 150000, false, {0, 0, 1}},
        {"clear of parts, below the notch", &lSheet, 800000, 50000, true, {}},
    };
    for (const auto &c : cases) {
        c.bench->context.trialStats = {};
        const qsizetype committed = c.bench->context.state.committedGroups.size();
        EXPECT_EQ(c.bench->context.tryPlaceVariant(block, c.x, c.y, false), c.passes) << c.name;
        EXPECT_EQ(c.bench->context.trialStats.boundsF, c.counted.boundsF) << c.name;
        EXPECT_EQ(c.bench->context.trialStats.collisionF, c.counted.collisionF) << c.name;
        EXPECT_EQ(c.bench->context.trialStats.containF, c.counted.containF) << c.name;
        EXPECT_EQ(c.bench->context.state.committedGroups.size(), committed) << c.name;
    }
}

// The output group is the integer geometry back in millimetres, holes in their own direction.
TEST(TryPlaceVariant, commitAppendsOnePartToEveryList)
{
    TrialBench bench(rect(0, 0, 1000, 500), 2.0);
    const QPolygonF hole = rect(20, 20, 40, 10);
    const RotationVariant v = bench.variant(group(rect(0, 0, 100, 50), {hole}), 7);
    ASSERT_TRUE(bench.context.tryPlaceVariant(v, 12345, 23456, true));
    const NfpPlacementState &s = bench.context.state;
    EXPECT_EQ(s.committedOutlines.size(), 2u);
    EXPECT_EQ(s.committedInflated.size(), 2u);
    EXPECT_EQ(s.committedInflatedBounds.size(), 2);
    EXPECT_EQ(s.committedNfpOutlines.size(), 1u);
    EXPECT_EQ(s.committedShapeKeys, QList<int>{7});
    EXPECT_EQ(s.committedOffsets.first(), std::make_pair(qint64(12345), qint64(23456)));
    ASSERT_EQ(s.committedGroups.size(), 1);
    const PolygonGroup &placed = s.committedGroups.first();
    EXPECT_EQ(placed.contour.first(), QPointF(12.345, 23.456));
    ASSERT_EQ(placed.holes.size(), 1);
    EXPECT_EQ(placed.holes[0], hole.translated(12.345, 23.456));
    EXPECT_EQ(placed.holeNames, QList<QString>{QStringLiteral("H0")});
    EXPECT_EQ(placed.id, 3);
}

TEST(RestorePlacementSnapshot, removesExactlyTheLastCommit)
{
    TrialBench bench(rect(0, 0, 1000, 500), 2.0);
    const RotationVariant plate = bench.variant(group(rect(0, 0, 100, 50), {rect(10, 10, 20, 20)}), 0);
    const RotationVariant bar = bench.variant(group(rect(0, 0, 30, 10)), 4);
    ASSERT_TRUE(bench.context.tryPlaceVariant(plate, 0, 0, true));
    const NfpPlacementState before = bench.context.state;
    bench.context.takeSnapshot();
    ASSERT_TRUE(bench.context.tryPlaceVariant(bar, 500000, 0, true));
    bench.context.restorePlacementSnapshot();
    const NfpPlacementState &after = bench.context.state;
    EXPECT_EQ(after.committedOutlines, before.committedOutlines);
    EXPECT_EQ(after.committedInflated, before.committedInflated);
    EXPECT_EQ(after.committedInflatedBounds.size(), before.committedInflatedBounds.size());
    EXPECT_EQ(after.committedNfpOutlines, before.committedNfpOutlines);
    EXPECT_EQ(after.committedNfpBounds.size(), before.committedNfpBounds.size());
    EXPECT_EQ(after.committedShapeKeys, before.committedShapeKeys);
    EXPECT_EQ(after.committedOffsets, before.committedOffsets);
    EXPECT_EQ(after.committedGroups.size(), before.committedGroups.size());
    // A second restore finds nothing to cut.
    bench.context.restorePlacementSnapshot();
    EXPECT_EQ(bench.context.state.committedGroups.size(), 1);
}

TEST(CandidateScore, prefersContactThenLeftThenHigh)
{
    TrialBench bench(rect(0, 0, 1000, 500), 0.0);
    const IntRect part{0, 0, 100000, 50000};
    EXPECT_DOUBLE_EQ(bench.context.candidateScore(part, 0, 0), 501000.0);
    EXPECT_DOUBLE_EQ(bench.context.candidateScore(part, 0, 450000), 501009.0);
    // Free-standing in the middle: no contact, half-way left term, half-way height term.
    EXPECT_DOUBLE_EQ(bench.context.candidateScore(part, 500000, 250000), 500.0 + 5.0);
}

TEST(CandidateScore, countsNeighboursWithinHalfAMillimetre)
{
    TrialBench bench(rect(0, 0, 1000, 500), 0.0);
    bench.context.state.committedInflatedBounds.append(IntRect{0, 200000, 300000, 300000});
    const IntRect part{0, 0, 100000, 100000};
    const double alone = 500.0 + 10.0 * 0.2;
    // The candidate at x = 300,600 stands 0.6 mm right of the neighbour: no contact.
    const double far = bench.context.candidateScore(part, 300600, 200000);
    EXPECT_DOUBLE_EQ(far, (1.0 - 0.3006) * 1000.0 + 4.0);
    EXPECT_DOUBLE_EQ(bench.context.candidateScore(part, 500000, 100000), alone);
    // 0.4 mm away it touches along the full 100 mm side: a quarter of its perimeter.
    const double near = bench.context.candidateScore(part, 300400, 200000);
    EXPECT_DOUBLE_EQ(near, 250000.0 + (1.0 - 0.3004) * 1000.0 + 4.0);
}

TEST(PlacementStopRequested, followsTheCancelFlagsWithoutBudget)
{
    PolygonNesting engine(rect(0, 0, 100, 100), {}, {}, {}, 30, 60, 0.15, 0.0);
    std::atomic<bool> external{false};
    engine.externalCancel = &external;
    PlacementContext context(engine);
    EXPECT_FALSE(context.placementStopRequested());
    external = true;
    EXPECT_TRUE(context.placementStopRequested());
    external = false;
    engine.cancelFlag = true;
    EXPECT_TRUE(context.placementStopRequested());
}

TEST(PlacementStopRequested, budgetOfOneMillisecondRunsOut)
{
    PolygonNesting engine(rect(0, 0, 100, 100), {}, {}, {}, 30, 60, 0.15, 0.0);
    engine.nfpTimeBudgetMs = 1;
    PlacementContext context(engine);
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 3) {
    }
    EXPECT_TRUE(context.placementStopRequested());
}

// Only an axis-aligned four-corner sheet skips the containment test.
TEST(PlacementContext, recognisesRectangularSheets)
{
    QPolygonF closedRect = rect(0, 0, 300, 200);
    closedRect.append(closedRect.first());
    QTransform turn;
    turn.rotate(30);
    const struct {
        const char *name;
        QPolygonF sheet;
        bool rectangle;
    } cases[] = {
        {"rectangle", rect(0, 0, 300, 200), true},
        {"rectangle with closing point", closedRect, true},
        {"rectangle turned by 30 degrees", turn.map(rect(0, 0, 300, 200)), false},
        {"L-shape", QPolygonF({QPointF(0, 0), QPointF(300, 0), QPointF(300, 100), QPointF(100, 100),
                               QPointF(100, 200), QPointF(0, 200)}), false},
        {"triangle", QPolygonF({QPointF(0, 0), QPointF(300, 0), QPointF(0, 200)}), false},
    };
    for (const auto &c : cases) {
        PolygonNesting engine(c.sheet, {}, {}, {}, 30, 60, 0.15, 0.0);
        EXPECT_EQ(PlacementContext(engine).state.containerIsRectangle, c.rectangle) << c.name;
    }
}

// The trial's quick overlap proof must agree with the plain intersection everywhere, most of
// all within rounding of touching: positions are drawn around the contact distance of two
// grown discs and a frame's window edge, and each answer is compared with Clipper directly.
TEST(TryPlaceVariant, agreesWithThePlainIntersectionNearContact)
{
    TrialBench bench(rect(0, 0, 1000, 1000), 3.0);
    QPolygonF disc;
    for (int i = 0; i < 48; ++i)
        disc.append(QPointF(60 + 60 * std::cos(2 * M_PI * i / 48), 60 + 60 * std::sin(2 * M_PI * i / 48)));
    const RotationVariant committedDisc = bench.variant(group(disc));
    const RotationVariant frame = bench.variant(group(rect(0, 0, 400, 400), {rect(100, 100, 200, 200)}));
    ASSERT_TRUE(bench.context.tryPlaceVariant(committedDisc, 500000, 500000, true));
    ASSERT_TRUE(bench.context.tryPlaceVariant(frame, 0, 0, true));
    const RotationVariant moving = bench.variant(group(disc));

    const auto reference = [&](qint64 x, qint64 y) {
        const qint64 dx = x - moving.bounds.minX;
        const qint64 dy = y - moving.bounds.minY;
        ClipperLib::Clipper clipper;
        clipper.AddPath(translatePath(moving.inflatedOutline, dx, dy), ClipperLib::ptSubject, true);
        clipper.AddPaths(bench.context.state.committedInflated, ClipperLib::ptClip, true);
        ClipperLib::Paths overlap;
        clipper.Execute(ClipperLib::ctIntersection, overlap, ClipperLib::pftNonZero, ClipperLib::pftNonZero);
        return overlap.empty();
    };

    int agreedRefusals = 0;
    int agreedPasses = 0;
    const auto compareAt = [&](qint64 x, qint64 y) {
        bench.context.trialStats = {};
        const bool passes = bench.context.tryPlaceVariant(moving, x, y, false);
        if (bench.context.trialStats.boundsF > 0)
            return;
        EXPECT_EQ(passes, reference(x, y)) << "at " << x << ", " << y;
        (passes ? agreedPasses : agreedRefusals) += 1;
    };
    // Along directions in which a vertex of the moving grown disc meets the committed one (the
    // first vertex and a few more, each with small turns either side), find where the plain
    // intersection turns empty and compare a few units either side of it.
    const ClipperLib::Path &ring = moving.inflatedOutline;
    const double cx = double(moving.bounds.minX + moving.bounds.maxX) / 2.0;
    const double cy = double(moving.bounds.minY + moving.bounds.maxY) / 2.0;
    for (size_t s = 0; s < ring.size(); s += ring.size() / 16) {
        for (int turn = -3; turn <= 3; ++turn) {
            const double angle = std::atan2(double(ring[s].Y) - cy, double(ring[s].X) - cx) + M_PI + turn * 1e-3;
            const auto at = [&](qint64 d) {
                return std::make_pair(500000 + qint64(std::llround(d * std::cos(angle))),
                                      500000 + qint64(std::llround(d * std::sin(angle))));
            };
            qint64 lo = 100000, hi = 130000;
            while (hi - lo > 1) {
                const qint64 mid = (lo + hi) / 2;
                const auto [x, y] = at(mid);
                (reference(x, y) ? hi : lo) = mid;
            }
            for (qint64 d = lo - 4; d <= hi + 4; ++d) {
                const auto [x, y] = at(d);
                compareAt(x, y);
            }
        }
    }
    // Inside the frame's window, across its shrunk edge at 101.5 mm.
    for (qint64 x = 103000 - 40; x <= 103000 + 40; ++x)
        compareAt(x, 150000);
    EXPECT_GT(agreedRefusals, 200);
    EXPECT_GT(agreedPasses, 200);
}
