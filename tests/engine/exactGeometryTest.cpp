// The independent layout check that other tests rely on must itself be right.
#include "exactGeometry.h"

#include <gtest/gtest.h>

namespace {

// Feeds small rectangle layouts with known gaps to the layout check and compares only whether it
// reports any problem, then checks the net area of a plate with a hole. Parts and holes are given
// by their lowest x and y, width and height, so the gaps can be read from the table.
PolygonNesting::PolygonGroup part(double x, double y, double w, double h, QList<QPolygonF> holes = {})
{
    PolygonNesting::PolygonGroup g;
    g.contour = QPolygonF({QPointF(x, y), QPointF(x + w, y), QPointF(x + w, y + h), QPointF(x, y + h)});
    g.holes = holes;
    g.name = QStringLiteral("p");
    return g;
}

QPolygonF rect(double x, double y, double w, double h)
{
    return QPolygonF({QPointF(x, y), QPointF(x + w, y), QPointF(x + w, y + h), QPointF(x, y + h)});
}

} // namespace

TEST(ExactCheck, clearanceAndContainmentCases)
{
    struct Case {
        const char *name;
        QList<PolygonNesting::PolygonGroup> groups;
        double spacing;
        bool valid;
    };
    // The diagonal pair at 13.5 has gaps of 3.5 in x and y, so its corners are the root of 24.5,
    // about 4.95, apart. In the hole rows the opening runs from 10 to 90: a part from 20 to 80
    // keeps 10 on each side, while one starting at x 15 keeps only 5. The last two rows bracket
    // the tolerance between 0.0005 and 0.002.
    const Case cases[] = {
        {"5 mm apart at spacing 5", {part(0, 0, 10, 10), part(15, 0, 10, 10)}, 5, true},
        {"5 mm apart at spacing 5.1", {part(0, 0, 10, 10), part(15, 0, 10, 10)}, 5.1, false},
        {"diagonal corners 4.95 apart at spacing 5 (round distance)", {part(0, 0, 10, 10), part(13.5, 13.5, 10, 10)}, 5, false},
        {"diagonal corners 7.07 apart at spacing 5", {part(0, 0, 10, 10), part(15, 15, 10, 10)}, 5, true},
        {"inside a hole with spacing kept", {part(0, 0, 100, 100, {rect(10, 10, 80, 80)}), part(20, 20, 60, 60)}, 10, true},
        {"inside a hole too close to its edge", {part(0, 0, 100, 100, {rect(10, 10, 80, 80)}), part(15, 20, 60, 60)}, 10, false},
        {"outside the sheet", {part(-1, 0, 10, 10)}, 0, false},
        {"touching at spacing 0", {part(0, 0, 10, 10), part(10, 0, 10, 10)}, 0, true},
        {"overlapping at spacing 0", {part(0, 0, 10, 10), part(9, 0, 10, 10)}, 0, false},
        {"0.0005 into each other at spacing 0 (within the tolerance)", {part(0, 0, 10, 10), part(9.9995, 0, 10, 10)}, 0, true},
        {"0.002 into each other at spacing 0", {part(0, 0, 10, 10), part(9.998, 0, 10, 10)}, 0, false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ExactCheck::layoutProblems(c.groups, 1000, 1000, c.spacing).isEmpty(), c.valid) << c.name;
}

TEST(ExactCheck, netAreaSubtractsHoles)
{
    // 100 by 100 less the 20 by 20 hole: 10000 - 400 = 9600.
    EXPECT_NEAR(ExactCheck::netArea(part(0, 0, 100, 100, {rect(40, 40, 20, 20)})), 9600.0, 1e-6);
}
