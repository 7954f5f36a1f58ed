// QUILLON_HOLE_AXIS_SAMPLES=2 asks for fewer samples than the floor of 4.
#include "polygonNestingHoleFirst.h"

#include <gtest/gtest.h>

TEST(HoleFirstSampleSwitch, belowFourGivesFourSamplesAndIsReadOnce)
{
    QList<double> out;
    HoleFirst::sampleAxisPositions(HoleFirst::Axis::Y, 0, 300, 20, {}, 2.0, false, out);
    // Four samples over 0 to 300 make three steps of 100, both ends included.
    EXPECT_EQ(out, QList<double>({0, 100, 200, 300}));
    // The limit stays as first read, so raising the variable now must not give the other axis more
    // samples.
    qputenv("QUILLON_HOLE_AXIS_SAMPLES", "100");
    out.clear();
    HoleFirst::sampleAxisPositions(HoleFirst::Axis::X, 0, 300, 20, {}, 2.0, false, out);
    EXPECT_EQ(out.size(), 4);
    EXPECT_EQ(HoleFirst::axisSampleLimit(), 4);
}
