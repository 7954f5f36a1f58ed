// The regions of the hole-first tests against Qt's own answers on small shapes: the even-odd
// inside test, edge meetings and region overlap, at fixed pseudo-random points and shifts.
#include "holeFirstFixtures.h"
#include "polygonNestingHoleRegion.h"

#include <gtest/gtest.h>

#include <QLineF>
#include <QPainterPath>

#include <random>

using namespace HoleFirst;
using namespace HoleFirstFixtures;

namespace {

struct Shape {
    const char *what;
    QList<QPolygonF> loops;
};

// A plate with two holes, a wavy ring (the outline of a flattened curve and its counter), an L
// and a loop with a repeated closing point.
QList<Shape> shapes()
{
    QPolygonF ell({QPointF(0, 0), QPointF(60, 0), QPointF(60, 20), QPointF(20, 20), QPointF(20, 50),
                   QPointF(0, 50)});
    QPolygonF closed = rectangle(5, 5, 30, 10);
    closed.append(closed.first());
    return {{"plate with holes", {rectangle(0, 0, 80, 50), rectangle(10, 10, 20, 20), rectangle(45, 10, 25, 30)}},
            {"wavy ring", {lobedLoop(40, 30, 28, 3, 7, 240), lobedLoop(40, 30, 14, 1.5, 9, 120)}},
            {"ell", {ell}},
            {"closing point repeated", {closed}}};
}

QPainterPath pathOf(const QList<QPolygonF> &loops, const QPointF &shift = {})
{
    QPainterPath path;
    path.setFillRule(Qt::OddEvenFill);
    for (const QPolygonF &loop : loops) {
        path.addPolygon(loop.translated(shift));
        path.closeSubpath();
    }
    return path;
}

bool bruteMeets(const QList<QPolygonF> &loops, const QPolygonF &other, const QPointF &shift)
{
    for (const QPolygonF &loop : loops) {
        for (qsizetype i = 0; i < loop.size(); ++i) {
            const QLineF edge(loop[i], loop[(i + 1) % loop.size()]);
            if (edge.p1() == edge.p2())
                continue;
            for (qsizetype j = 0; j < other.size(); ++j) {
                const QLineF o(other[j] + shift, other[(j + 1) % other.size()] + shift);
                if (o.intersects(edge) == QLineF::BoundedIntersection)
                    return true;
            }
        }
    }
    return false;
}

} // namespace

TEST(HoleFirstRegion, insideTestAgreesWithQtOddEvenFill)
{
    std::mt19937 random(7);
    std::uniform_real_distribution<double> coordinate(-5, 85);
    for (const Shape &s : shapes()) {
        SCOPED_TRACE(s.what);
        const Region region(s.loops);
        const QPainterPath path = pathOf(s.loops);
        for (int i = 0; i < 2000; ++i) {
            const QPointF p(coordinate(random), coordinate(random));
            EXPECT_EQ(region.contains(p), path.contains(p)) << p.x() << ", " << p.y();
        }
    }
    EXPECT_FALSE(Region().contains(QPointF(0, 0)));
}

TEST(HoleFirstRegion, edgeMeetingsAgreeWithQLineF)
{
    std::mt19937 random(11);
    std::uniform_real_distribution<double> offset(-30, 90);
    const QPolygonF probe = lobedLoop(0, 0, 9, 2, 5, 60);
    for (const Shape &s : shapes()) {
        SCOPED_TRACE(s.what);
        const Region region(s.loops);
        int meetings = 0;
        for (int i = 0; i < 400; ++i) {
            const QPointF shift(offset(random), offset(random));
            const bool expected = bruteMeets(s.loops, probe, shift);
            meetings += expected;
            EXPECT_EQ(region.meetsLoop(probe, shift), expected) << shift.x() << ", " << shift.y();
        }
        EXPECT_GT(meetings, 20) << "the shifts must cross the shape's edges";
    }
    // End points count; parallel edges, even on one line, never meet.
    EXPECT_TRUE(segmentsMeet(QPointF(0, 0), QPointF(10, 0), QPointF(10, 0), QPointF(10, 5)));
    EXPECT_FALSE(segmentsMeet(QPointF(0, 0), QPointF(10, 0), QPointF(5, 0), QPointF(15, 0)));
}

TEST(HoleFirstRegion, overlapAgreesWithQtPathIntersection)
{
    std::mt19937 random(13);
    std::uniform_real_distribution<double> offset(-10, 85);
    // A small disc-like part: inside a hole, inside the solid, across an edge or apart.
    const Region part({lobedLoop(0, 0, 4, 0.5, 6, 48)});
    for (const Shape &s : shapes()) {
        SCOPED_TRACE(s.what);
        const Region region(s.loops);
        const QPainterPath path = pathOf(s.loops);
        int overlapping = 0, apart = 0;
        for (int i = 0; i < 600; ++i) {
            const QPointF shift(offset(random), offset(random));
            const bool expected = pathOf(part.loops(), shift).intersects(path);
            (expected ? overlapping : apart) += 1;
            EXPECT_EQ(part.overlaps(shift, region), expected) << shift.x() << ", " << shift.y();
        }
        EXPECT_GT(overlapping, 10);
        EXPECT_GT(apart, 10);
    }
    // A region that holds another whole overlaps it, both ways round; one inside a hole does not.
    const Region plate({rectangle(0, 0, 80, 50), rectangle(10, 10, 20, 20)});
    const Region inner({rectangle(0, 0, 5, 5)});
    EXPECT_TRUE(inner.overlaps(QPointF(50, 20), plate));
    EXPECT_TRUE(plate.overlaps(QPointF(-50, -20), inner));
    EXPECT_FALSE(inner.overlaps(QPointF(15, 15), plate));
}
