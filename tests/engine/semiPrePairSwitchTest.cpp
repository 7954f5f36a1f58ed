// The pre-pairing switch QUILLON_PREPAIR is read once per process. Every case here runs in a
// process of its own (the test runner starts one per case) and sets the switch before the
// first placement of that process.
#include "messageCapture.h"
#include "polygonNestingSemi.h"
#include "semiShapes.h"

#include <gtest/gtest.h>

using namespace SemiShapes;

namespace {

// Four reservable copies: with pre-pairing on, two pairs are reserved.
bool placementReservesPairs()
{
    QList<Group> parts;
    for (int i = 0; i < 4; ++i)
        parts.append(group(notchedParallelogram(100, 60, 15), i));
    PolygonNesting engine(rect(0, 0, 2000, 1000), {}, {}, {}, 30, 60, 0.15, 2.0);
    engine.interlock = true;
    MessageCapture capture;
    engine.semiDiscretePlacement(parts, identityOrder(parts.size()), nullptr);
    const QStringList summary = capture.linesStartingWith(QStringLiteral("Interlock summary:"));
    return !summary.isEmpty() && summary[0].contains(QStringLiteral("prepair 2 reserved"));
}

} // namespace

TEST(SemiPrePairSwitch, unsetMeansOn)
{
    qunsetenv("QUILLON_PREPAIR");
    EXPECT_TRUE(NestRaster::prePairingSwitch());
    EXPECT_TRUE(placementReservesPairs());
}

TEST(SemiPrePairSwitch, zeroTurnsPrePairingOff)
{
    qputenv("QUILLON_PREPAIR", "0");
    EXPECT_FALSE(NestRaster::prePairingSwitch());
    EXPECT_FALSE(placementReservesPairs());
}

TEST(SemiPrePairSwitch, valueThatIsNoIntegerCountsAsZero)
{
    qputenv("QUILLON_PREPAIR", "yes");
    EXPECT_FALSE(NestRaster::prePairingSwitch());
    EXPECT_FALSE(placementReservesPairs());
}

TEST(SemiPrePairSwitch, nonZeroIntegerTurnsItOn)
{
    qputenv("QUILLON_PREPAIR", "2");
    EXPECT_TRUE(NestRaster::prePairingSwitch());
    EXPECT_TRUE(placementReservesPairs());
}

TEST(SemiPrePairSwitch, readOncePerProcess)
{
    qputenv("QUILLON_PREPAIR", "1");
    EXPECT_TRUE(NestRaster::prePairingSwitch());
    qputenv("QUILLON_PREPAIR", "0");
    EXPECT_TRUE(NestRaster::prePairingSwitch());
}
