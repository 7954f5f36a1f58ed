// The controller object: its fresh state, the settings setters and their change signals, the
// computed members, file URL handling and the refusals of operations this build lacks.
#include "nestingControllerFixture.h"

#include <cmath>
#include <limits>

// Pins the state before any call, so a changed default has to be changed here too. The margins and
// the sheet row are compared as whole maps, which makes a missing or extra key fail as well as a
// wrong value.
TEST_F(NestingControllerTest, freshControllerHasDocumentedDefaults)
{
    EXPECT_EQ(controller->spacing(), 5.0);
    EXPECT_EQ(controller->edgeMargin(), 0.0);
    const QVariantMap zeroMargins{{"left", 0.0}, {"top", 0.0}, {"right", 0.0}, {"bottom", 0.0}};
    EXPECT_EQ(controller->edgeMargins(), zeroMargins);
    EXPECT_EQ(controller->minReusableRemnant(), 200.0);
    EXPECT_EQ(controller->machineQuantity(), 1);
    EXPECT_EQ(controller->totalQuantity(), 0);
    EXPECT_EQ(controller->editRevision(), 0);
    EXPECT_EQ(controller->saveState(), QStringLiteral("saved"));
    EXPECT_TRUE(controller->saveError().isEmpty());
    EXPECT_TRUE(controller->currentJobId().isEmpty());
    EXPECT_TRUE(controller->currentJobName().isEmpty());
    EXPECT_FALSE(controller->isRunning());
    EXPECT_FALSE(controller->isConsolidating());
    EXPECT_EQ(controller->runElapsedMs(), 0);
    EXPECT_FALSE(controller->runTimeLimitConfigured());
    EXPECT_EQ(controller->runTimeLimitMinutes(), 0);
    EXPECT_TRUE(controller->parts().isEmpty());
    EXPECT_TRUE(controller->fillerParts().isEmpty());
    EXPECT_TRUE(controller->resultSheets().isEmpty());
    EXPECT_FALSE(controller->hasUnsavedParts());

    const QVariantMap sheet1{{"row", 0},          {"name", "Sheet 1"},  {"width", 3000.0},
                             {"height", 1500.0},  {"thickness", 0.0},   {"material", ""},
                             {"quantity", 1},     {"autoQuantity", true}, {"enabled", false},
                             {"isDefault", true}};
    // ASSERT rather than EXPECT, because first() on an empty list is invalid and the test must
    // stop before reaching it.
    ASSERT_EQ(controller->sheets().size(), 1);
    EXPECT_EQ(controller->sheets().first().toMap(), sheet1);
}

TEST_F(NestingControllerTest, spacingEmitsOnlyOnChangeComparedUnclamped)
{
    // The steps share one controller, so each starts from the value the previous one stored and
    // their order matters. 5.0 * (1 + 1e-14) is about 5e-14 away from 5.0 and counts as equal, so
    // nothing is stored or emitted. NaN equals nothing, so it counts as a change from 7.5 and is
    // stored as 0.
    struct Step {
        double argument;
        double stored;
        int emits;
    };
    // -2 twice emits twice: the comparison is made with the argument, not with the 0 stored.
    const Step steps[] = {
        {5.0, 5.0, 0},
        {5.0 * (1.0 + 1e-14), 5.0, 0},
        {-2.0, 0.0, 1},
        {-2.0, 0.0, 1},
        {0.0, 0.0, 0},
        {7.5, 7.5, 1},
        {std::numeric_limits<double>::quiet_NaN(), 0.0, 1},
    };
    QSignalSpy spy(controller.get(), &NestingController::spacingChanged);
    for (const Step &step : steps) {
        spy.clear();
        controller->setSpacing(step.argument);
        EXPECT_EQ(controller->spacing(), step.stored) << "argument " << step.argument;
        EXPECT_EQ(spy.count(), step.emits) << "argument " << step.argument;
    }

    spy.clear();
    // setProperty returns true only for a declared, writable property, so this also checks the
    // route through the meta-object system, by name.
    EXPECT_TRUE(controller->setProperty("spacing", 3.0));
    EXPECT_EQ(controller->spacing(), 3.0);
    EXPECT_EQ(spy.count(), 1);
}

TEST_F(NestingControllerTest, edgeMarginsClampEachSideAndEmitOnce)
{
    QSignalSpy spy(controller.get(), &NestingController::edgeMarginChanged);
    controller->setEdgeMargins(10, -1, 10, 0);
    const QVariantMap expected{{"left", 10.0}, {"top", 0.0}, {"right", 10.0}, {"bottom", 0.0}};
    EXPECT_EQ(controller->edgeMargins(), expected);
    EXPECT_EQ(controller->edgeMargin(), 10.0);
    EXPECT_EQ(spy.count(), 1);

    // Unlike spacing, a repeated -1 is silent here: the top side is compared after clamping, 0
    // against 0. The 1e-10 shift on the left side falls within the comparison tolerance. The spy
    // is not cleared, so the count of 1 covers both calls.
    controller->setEdgeMargins(10, -1, 10, 0);
    controller->setEdgeMargins(10 + 1e-10, 0, 10, 0);
    EXPECT_EQ(spy.count(), 1);
}

TEST_F(NestingControllerTest, uniformEdgeMarginEmitsOnlyWhenASideDiffers)
{
    QSignalSpy spy(controller.get(), &NestingController::edgeMarginChanged);
    controller->setEdgeMargins(3, 3, 3, 3);
    // The preparing call emits too, since it moves the sides from 0 to 3; clearing leaves only the
    // signals of the call under test.
    spy.clear();
    controller->setEdgeMargin(3);
    EXPECT_EQ(spy.count(), 0);

    // Only the top differs from 3. A setter that compared just the left side would see 3 already
    // there and leave the top at 0.
    controller->setEdgeMargins(3, 0, 3, 3);
    spy.clear();
    controller->setEdgeMargin(3);
    EXPECT_EQ(spy.count(), 1);
    EXPECT_EQ(controller->edgeMargins().value("top").toDouble(), 3.0);

    spy.clear();
    EXPECT_TRUE(controller->setProperty("edgeMargin", std::numeric_limits<double>::quiet_NaN()));
    EXPECT_EQ(spy.count(), 1);
    EXPECT_EQ(controller->edgeMargin(), 0.0);
}

TEST_F(NestingControllerTest, minReusableRemnantClampsAndMarksResultViews)
{
    QSignalSpy remnantSpy(controller.get(), &NestingController::minReusableRemnantChanged);
    QSignalSpy resultSpy(controller.get(), &NestingController::resultChanged);
    // One effective change raises both signals, even though this test has run no nesting: -5 is
    // clamped to 0, which differs from the default 200.
    EXPECT_TRUE(controller->setProperty("minReusableRemnant", -5.0));
    EXPECT_EQ(controller->minReusableRemnant(), 0.0);
    EXPECT_EQ(remnantSpy.count(), 1);
    EXPECT_EQ(resultSpy.count(), 1);

    controller->setMinReusableRemnant(0.0);
    EXPECT_EQ(remnantSpy.count(), 1);
    EXPECT_EQ(resultSpy.count(), 1);
}

TEST_F(NestingControllerTest, restoredMachineQuantityIsClampedAndNeverRescales)
{
    controller->seedDemoParts();
    // Taken after seeding, so the final comparison can reveal a setter that scales part quantities
    // along with the machine count.
    const QList<int> before = quantities();
    QSignalSpy spy(controller.get(), &NestingController::machineQuantityChanged);

    // 0 is clamped to 1, the value already held, so no signal follows.
    controller->restoreMachineQuantity(0);
    EXPECT_EQ(controller->machineQuantity(), 1);
    EXPECT_EQ(spy.count(), 0);

    controller->restoreMachineQuantity(10000);
    EXPECT_EQ(controller->machineQuantity(), 9999);
    EXPECT_EQ(spy.count(), 1);
    // Both 10000 and 123456 clamp to 9999, so the second call changes nothing and the count stays
    // at 1.
    controller->restoreMachineQuantity(123456);
    EXPECT_EQ(spy.count(), 1);
    EXPECT_EQ(quantities(), before);
}

TEST_F(NestingControllerTest, toLocalFilePathConvertsOnlyTheFileScheme)
{
    struct Case {
        const char *text;
        const char *expected;
    };
    const Case cases[] = {
        {"file:///tmp/parts/bracket.dxf", "/tmp/parts/bracket.dxf"},
        {"file:///tmp/My%20Parts/plate.svg", "/tmp/My Parts/plate.svg"},
        {"file:///tmp/My Parts/plate.svg", "/tmp/My Parts/plate.svg"},
        {"/home/user/plate.dxf", "/home/user/plate.dxf"},
        {"relative/plate.dxf", "relative/plate.dxf"},
        {"FILE:///tmp/plate.dxf", "FILE:///tmp/plate.dxf"},
        {"file:/tmp/plate.dxf", "file:/tmp/plate.dxf"},
        {"", ""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(NestingController::toLocalFilePath(QString::fromUtf8(c.text)),
                  QString::fromUtf8(c.expected))
            << c.text;
}

TEST_F(NestingControllerTest, goToTabOnlyAsksForTheTab)
{
    QSignalSpy spy(controller.get(), &NestingController::requestTabIndex);
    // The log has to stay empty although requestTabIndex fires, so switching tabs must not raise
    // any signal the log records.
    SignalLog log(controller.get());
    controller->goToTab(3);
    ASSERT_EQ(spy.count(), 1);
    EXPECT_EQ(spy.first().first().toInt(), 3);
    EXPECT_TRUE(log.names.isEmpty());
}
