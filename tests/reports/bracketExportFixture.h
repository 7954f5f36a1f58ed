// Test frame for the PDF exports of job "Bracket": the demo parts on the 1000 x 600 mm stock
// sheet "Steel", a result shown by a stand-in run, files written into a temporary folder.
#pragma once

#include "nestingControllerFixture.h"
#include "standInRun.h"
#include "testClocks.h"

#include <QColor>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <cstdlib>

// The drawing area of a page starts 34 pt (12 mm) inside the page edge.
constexpr double kMargin = 34.0;

// Whether each channel of `a` lies within `tolerance` of `b`'s.
inline bool colorNear(const QColor &a, const QColor &b, int tolerance)
{
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance
        && std::abs(a.blue() - b.blue()) <= tolerance;
}

class BracketExportTest : public WithStandInRun<NestingControllerTest>
{
protected:
    void SetUp() override
    {
        NestingControllerTest::SetUp();
        ASSERT_TRUE(m_out.isValid());
    }

    // The first stock row becomes "Steel", 1000 x 600 mm of 3 mm S355, enabled.
    void useSteelStock()
    {
        controller->setSheetName(0, "Steel");
        controller->setSheetSize(0, 1000, 600);
        controller->setSheetMaterial(0, "S355");
        controller->setSheetThickness(0, 3);
        controller->setSheetEnabled(0, true);
    }

    // Makes the parts job "Bracket", ends a stand-in run of it with `sheets` (40 of 40 copies
    // placed) and returns once they are shown and a pending save has finished, so that nothing
    // else writes while a test limits file sizes.
    void showAsBracketResult(const QList<SheetNestResult> &sheets)
    {
        ASSERT_FALSE(controller->ensureCurrentJob("Bracket").isEmpty());
        startRun();
        emit worker->finished(sheets, 40, 40);
        waitForThreadEnd();
        ASSERT_EQ(controller->nestResultSheets().size(), sheets.size());
        while (controller->saveState() == "saving") {
            QSignalSpy settled(controller.get(), &NestingController::saveStateChanged);
            ASSERT_TRUE(settled.wait(kEventuallyMs));
        }
    }

    QTemporaryDir m_out;
};
