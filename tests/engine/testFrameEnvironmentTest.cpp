// The per-test environment of orbelant_add_gtest reaches the test process intact.
#include <QtGlobal>

#include <gtest/gtest.h>

TEST(TestFrame, everyEnvironmentEntryReachesTheProcess)
{
    EXPECT_EQ(qgetenv("QT_QPA_PLATFORM"), QByteArray("offscreen"));
    EXPECT_EQ(qgetenv("ORBELANT_FRAME_A"), QByteArray("1"));
    EXPECT_EQ(qgetenv("ORBELANT_FRAME_B"), QByteArray("two"));
}
