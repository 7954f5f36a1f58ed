// With QUILLON_SEMI set, an engine left at placement mode -1 nests with the raster placer.
#include "messageCapture.h"
#include "polygonNesting.h"

#include <gtest/gtest.h>

namespace {
QPolygonF rect(double x, double y, double w, double h)
{
    return QPolygonF({QPointF(x, y), QPointF(x + w, y), QPointF(x + w, y + h), QPointF(x, y + h)});
}
} // namespace

TEST(SemiSwitch, modeBelowZeroUsesTheRasterPlacerAndOtherModesKeepTheirs)
{
    const QList<QPolygonF> loops = {rect(0, 0, 10, 10), rect(0, 0, 20, 10)};
    // Two values below zero show that the sign decides, not -1 alone.
    for (int mode : {-1, -5, 0, 1}) {
        PolygonNesting engine(rect(0, 0, 200, 100), loops, {"a", "b"}, {0, 1}, 30, 60, 0.15, 2.0);
        engine.placementMode = mode;
        QList<QPolygonF> solution;
        QList<QString> names;
        QList<double> fitness;
        QList<int> placements;
        MessageCapture capture;
        engine.runGA(solution, names, fitness, placements);
        // The no-fit-polygon placer writes these lines, so an empty list means the raster placer
        // ran; of the four modes, 0 alone must leave some.
        EXPECT_EQ(capture.linesStartingWith("NFP: trying").isEmpty(), mode != 0) << mode;
        // The single entry counts placed groups, and both parts must fit whichever placer ran.
        EXPECT_EQ(placements, QList<int>({2})) << mode;
    }
}
