// The clean-up of a block's outline paths: duplicates, chaining of pieces and the size order.
#include "dxfImport.h"

#include <QLineF>
#include <gtest/gtest.h>

namespace {

QPainterPath rectangle(double x, double y, double w, double h)
{
    QPainterPath p;
    p.moveTo(x, y);
    p.lineTo(x + w, y);
    p.lineTo(x + w, y + h);
    p.lineTo(x, y + h);
    p.lineTo(x, y);
    return p;
}

// Straight lines through the points in turn; with `closed`, the subpath closed after them.
QPainterPath polyline(std::initializer_list<QPointF> points, bool closed = false)
{
    QPainterPath p;
    p.moveTo(*points.begin());
    for (auto it = points.begin() + 1; it != points.end(); ++it)
        p.lineTo(*it);
    if (closed)
        p.closeSubpath();
    return p;
}

QPainterPath segment(QPointF a, QPointF b)
{
    QPainterPath p;
    p.moveTo(a);
    p.lineTo(b);
    return p;
}

QList<QPainterPath> cleaned(const QList<QPainterPath> &paths)
{
    DxfBlock block;
    block.paths = paths;
    block.cleanDxfPaths();
    return block.paths;
}

QPointF pointAt(const QPainterPath &p, int i) { return QPointF(p.elementAt(i).x, p.elementAt(i).y); }

bool endsWhereItStarts(const QPainterPath &p)
{
    return QLineF(pointAt(p, 0), p.currentPosition()).length() < 0.01;
}

} // namespace

TEST(DxfCleanup, duplicatePathsWithinTwoHundredthsAreDropped)
{
    struct Case {
        const char *name;
        double shift;
        qsizetype paths;
    } cases[] = {
        {"same outline twice", 0.0, 1},
        {"shifted below the key resolution", 0.0004, 1},
        // The shift moves the signature's rounded box, so the copy is never compared.
        {"shifted by 0.03 mm", 0.03, 2},
    };
    for (const Case &c : cases) {
        const QList<QPainterPath> out = cleaned({rectangle(10, 10, 40, 20), rectangle(10 + c.shift, 10, 40, 20)});
        EXPECT_EQ(out.size(), c.paths) << c.name;
    }
}

TEST(DxfCleanup, joinsEndsWithinTheJoiningDistance)
{
    // Ends up to 0.05 mm apart (a hairline gap of a real drawing) are one chain; wider ones are not.
    struct Case {
        double gap;
        qsizetype paths;
    } cases[] = {{0.0, 1}, {0.011, 1}, {0.049, 1}, {0.05, 1}, {0.052, 2}};
    for (const Case &c : cases) {
        const QList<QPainterPath> out = cleaned({segment({0, 0}, {10, 0}), segment({10 + c.gap, 0}, {10 + c.gap, 5})});
        EXPECT_EQ(out.size(), c.paths) << "gap " << c.gap;
    }
}

TEST(DxfCleanup, fourLooseLinesInAnyDirectionBecomeOneLoop)
{
    const QList<QPainterPath> out = cleaned({segment({30, 0}, {30, 20}), segment({0, 0}, {30, 0}),
                                             segment({0, 0}, {0, 20}), segment({0, 20}, {30, 20})});
    ASSERT_EQ(out.size(), 1);
    EXPECT_EQ(out[0].elementCount(), 5);
    EXPECT_TRUE(endsWhereItStarts(out[0]));
    EXPECT_EQ(out[0].boundingRect(), QRectF(0, 0, 30, 20));
}

TEST(DxfCleanup, pieceMeetingTheChainEndIsWalkedBackwards)
{
    // A→B and C→B: the second is reversed so that the chain runs A→B→C.
    const QList<QPainterPath> out = cleaned({segment({0, 0}, {10, 0}), segment({10, 10}, {10, 0})});
    ASSERT_EQ(out.size(), 1);
    ASSERT_EQ(out[0].elementCount(), 3);
    EXPECT_EQ(pointAt(out[0], 0), QPointF(0, 0));
    EXPECT_EQ(pointAt(out[0], 1), QPointF(10, 0));
    EXPECT_EQ(pointAt(out[0], 2), QPointF(10, 10));
}

// Pieces in any order give the same chain: one that meets only the chain's start goes in front.
TEST(DxfCleanup, chainGrowsAtItsStartToo)
{
    const QPainterPath ab = segment({0, 0}, {10, 0}), bc = segment({10, 0}, {10, 10}), dc = segment({0, 10}, {10, 10});
    const QList<QPainterPath> orders[] = {{ab, bc, dc}, {bc, ab, dc}, {dc, bc, ab}, {bc, dc, ab}};
    for (const QList<QPainterPath> &order : orders) {
        const QList<QPainterPath> out = cleaned(order);
        ASSERT_EQ(out.size(), 1);
        EXPECT_EQ(out[0].elementCount(), 4);
        const QPointF ends[] = {pointAt(out[0], 0), out[0].currentPosition()};
        EXPECT_TRUE((ends[0] == QPointF(0, 0) && ends[1] == QPointF(0, 10))
                    || (ends[0] == QPointF(0, 10) && ends[1] == QPointF(0, 0)));
    }
}

// A closed outline drawn again from another corner, either way round, is the same outline.
TEST(DxfCleanup, closedOutlineRepeatedFromAnotherCornerRemainsOnce)
{
    const QPainterPath otherCorner = polyline({{50, 30}, {10, 30}, {10, 10}, {50, 10}, {50, 30}}, true);
    QPainterPath shifted = otherCorner.translated(0.002, 0);
    QPainterPath circle;
    circle.addEllipse(QPointF(30, 20), 5, 5);
    QPainterPath circleAgain;
    circleAgain.moveTo(30, 15);
    circleAgain.arcTo(QRectF(25, 15, 10, 10), 90, 360);
    struct Case {
        const char *name;
        QList<QPainterPath> paths;
        qsizetype kept;
    } cases[] = {
        {"rectangle from the opposite corner, the other way round", {rectangle(10, 10, 40, 20), otherCorner}, 1},
        {"the same, 0.002 mm off", {rectangle(10, 10, 40, 20), shifted}, 2},
        {"circle started at another quarter", {circle, circleAgain}, 1},
    };
    for (const Case &c : cases)
        EXPECT_EQ(cleaned(c.paths).size(), c.kept) << c.name;
}

TEST(DxfCleanup, lineDrawnInBothDirectionsRemainsOnce)
{
    const QList<QPainterPath> out = cleaned({segment({0, 0}, {10, 5}), segment({10, 5}, {0, 0})});
    ASSERT_EQ(out.size(), 1);
    EXPECT_EQ(out[0].elementCount(), 2);
}

// Regression: the two halves of a circle share their end points and element counts; taking one
// for a copy of the other left an open half that no loop could be made of.
TEST(DxfCleanup, twoSemicirclesWithTheSameEndsStayOneClosedCircle)
{
    QPainterPath upper;
    upper.moveTo(50, 0);
    upper.arcTo(QRectF(-50, -50, 100, 100), 0, 180);
    QPainterPath lowerForward;
    lowerForward.moveTo(-50, 0);
    lowerForward.arcTo(QRectF(-50, -50, 100, 100), 180, 180);
    QPainterPath lowerBackward;
    lowerBackward.moveTo(50, 0);
    lowerBackward.arcTo(QRectF(-50, -50, 100, 100), 0, -180);
    for (const QPainterPath &lower : {lowerForward, lowerBackward}) {
        const QList<QPainterPath> out = cleaned({upper, lower});
        ASSERT_EQ(out.size(), 1);
        EXPECT_TRUE(endsWhereItStarts(out[0]));
        EXPECT_NEAR(out[0].boundingRect().height(), 100, 1e-6);
        EXPECT_NEAR(out[0].boundingRect().width(), 100, 1e-6);
    }
}

TEST(DxfCleanup, moveToOntoTheCurrentPointDoesNotSplit)
{
    struct Case {
        double offset;
        qsizetype paths;
    } cases[] = {{0.0005, 1}, {0.002, 2}};
    for (const Case &c : cases) {
        QPainterPath p;
        p.moveTo(0, 0);
        p.lineTo(10, 0);
        p.moveTo(10 + c.offset, 0);
        p.lineTo(10 + c.offset, 8);
        // 0.002 is within chaining distance, so split pieces would join again; the bridge
        // between them shows as an extra element, and a split is visible as a chain of two.
        const QList<QPainterPath> out = cleaned({p});
        ASSERT_EQ(out.size(), 1) << c.offset;
        EXPECT_EQ(out[0].elementCount(), c.paths == 1 ? 3 : 4) << c.offset;
    }
}

TEST(DxfCleanup, resultIsOrderedBySmallestBoundingBoxFirst)
{
    const QList<QPainterPath> out = cleaned({rectangle(0, 0, 30, 30), rectangle(100, 0, 10, 10),
                                             rectangle(200, 0, 20, 6), rectangle(300, 0, 20, 20)});
    ASSERT_EQ(out.size(), 4);
    for (qsizetype i = 1; i < out.size(); ++i) {
        const QRectF a = out[i - 1].boundingRect(), b = out[i].boundingRect();
        EXPECT_LT(a.width() * a.height(), b.width() * b.height()) << i;
    }
}

TEST(DxfCleanup, emptyInputs)
{
    EXPECT_TRUE(cleaned({}).isEmpty());
    QPainterPath onlyMoves;
    onlyMoves.moveTo(1, 1);
    EXPECT_TRUE(cleaned({onlyMoves, QPainterPath()}).isEmpty());
}

// Outlines that each close on themselves have nothing to chain, and are cleaned without being cut
// into pieces: the answer must be the one the chaining gives. A far-off open line makes the same
// outlines go through the chaining; without it they are what is left.
TEST(DxfCleanup, closedOutlinesCleanAsTheChainingWouldCleanThem)
{
    QPainterPath circle;
    circle.addEllipse(QPointF(50, 50), 10, 10);
    const QPainterPath reversedSquare = polyline({{0, 0}, {0, 20}, {20, 20}, {20, 0}}, true);
    const QPainterPath fromAnotherCorner = polyline({{20, 20}, {0, 20}, {0, 0}, {20, 0}, {20, 20}});
    QPainterPath almostClosed = rectangle(100, 0, 30, 10);
    almostClosed.setElementPositionAt(4, 100.005, 0);
    struct Case {
        const char *name;
        QList<QPainterPath> paths;
    } cases[] = {
        {"apart", {rectangle(0, 0, 20, 20), circle, rectangle(40, 0, 5, 5)}},
        {"the same outline twice", {rectangle(0, 0, 20, 20), rectangle(0, 0, 20, 20), circle}},
        {"drawn the other way round", {rectangle(0, 0, 20, 20), reversedSquare}},
        {"from another corner", {rectangle(0, 0, 20, 20), fromAnotherCorner}},
        {"a circle twice", {circle, circle, rectangle(0, 0, 1, 1)}},
        {"ends within the join distance", {almostClosed, rectangle(0, 0, 20, 20)}},
        {"equal boxes", {rectangle(0, 0, 10, 10), rectangle(20, 0, 10, 10), rectangle(40, 0, 10, 10)}},
    };
    const QPainterPath farLine = segment({1000, 1000}, {1100, 1100});
    auto elements = [](const QPainterPath &p) {
        QList<QPointF> points;
        for (int i = 0; i < p.elementCount(); ++i)
            points.append(pointAt(p, i));
        return points;
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QList<QPainterPath> alone = cleaned(c.paths);
        QList<QPainterPath> chained = cleaned(c.paths + QList<QPainterPath>{farLine});
        // The line's box is the largest: it is sorted last.
        ASSERT_FALSE(chained.isEmpty());
        EXPECT_EQ(elements(chained.takeLast()), elements(farLine));
        ASSERT_EQ(alone.size(), chained.size());
        for (qsizetype i = 0; i < alone.size(); ++i)
            EXPECT_EQ(elements(alone[i]), elements(chained[i])) << "path " << i;
    }
}
