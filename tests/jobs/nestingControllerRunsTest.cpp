// Nest runs of the controller with a stand-in worker: its wiring, state and outcome texts.
#include "nestingControllerFixture.h"
#include "standInRun.h"

#include "congruence.h"
#include "partImportController.h"
#include "processEnd.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>

#include <cstdlib>

namespace {

class NestingRunTest : public WithStandInRun<NestingControllerTest>
{
public:
    using NestingControllerTest::controller;

    void SetUp() override
    {
        NestingControllerTest::SetUp();
        installStandInWorker();
        controller->seedDemoParts();
        controller->setSheetEnabled(0, true);
    }
};

using NestingRunDeathTest = NestingRunTest;

} // namespace

TEST_F(NestingRunTest, buildsOutlinesPerCopyAndRunSheetsWithMarginsDefaultFirst)
{
    PartImportController library;
    controller->setPartImportController(&library);
    const QVariantList contour{0, 0, 40, 0, 40, 40, 0, 40};
    const QVariantList hole{10, 10, 20, 10, 20, 20, 10, 20};
    library.restoreParts({QVariantMap{{"name", "Plate"}, {"qty", 3}, {"checked", true},
                                      {"valid", true}, {"polygons", QVariantList{contour, hole}}}},
                         1);
    ASSERT_EQ(controller->adoptImportedParts(), 1);

    controller->setSheetSize(0, 100, 100);
    controller->addSheet();
    controller->setSheetSize(1, 1000, 500);
    controller->setSheetEnabled(1, true);
    controller->setSheetDefault(1);
    controller->addSheet();
    controller->setSheetSize(2, 15, 8);
    controller->setSheetEnabled(2, true);
    controller->setEdgeMargins(10, 5, 10, 5);
    QSignalSpy errors(controller.get(), &NestingController::errorReported);
    startRun();

    EXPECT_EQ(worker->ids, QList<int>({0, 0, 1, 1, 2, 2}));
    EXPECT_EQ(worker->names, QList<QString>(6, QStringLiteral("Plate")));
    ASSERT_EQ(worker->polygons.size(), 6);
    EXPECT_EQ(worker->polygons.at(1).boundingRect(), QRectF(10, 10, 10, 10));
    EXPECT_EQ(controller->progressTot(), 3);
    EXPECT_EQ(worker->engineSlot != nullptr, true);

    struct Expected {
        double w, h;
    };
    // The default sheet first; the 15 × 8 sheet is too small for its margins and stays out.
    const Expected expected[] = {{980, 490}, {80, 90}};
    ASSERT_EQ(worker->sheets.size(), 2);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(worker->sheets.at(i).width, expected[i].w) << i;
        EXPECT_EQ(worker->sheets.at(i).height, expected[i].h) << i;
    }
    EXPECT_EQ(controller->resultSheetW(), 980.0);
    ASSERT_EQ(errors.count(), 1);
    EXPECT_EQ(errors.first().first().toString(),
              "Sheet \"Sheet 3\" (15 × 8 mm) is left out of this run — its edge margins (left 10, "
              "top 5, right 10, bottom 5 mm) leave no room for parts.");
}

// A sheet whose edge margins take its whole width or height is refused for the run with its
// margins named, instead of being nested edge to edge into the band the user keeps clear; when no
// sheet is left the run is refused as for sheets without size.
TEST_F(NestingRunTest, sheetTooSmallForItsEdgeMarginsIsLeftOutOfTheRun)
{
    struct Margins {
        double left, top, right, bottom;
    };
    struct Case {
        const char *what;
        Margins margins;
        bool secondSheet; // a 2000 x 1000 sheet besides the 100 x 100 one
        QStringList errors;
        QStringList runSheets; // empty: the run is refused
    };
    const QString small = QStringLiteral("Sheet \"Small\" (100 × 100 mm) is left out of this run — ");
    const Case cases[] = {
        {"equal margins wider than half the sheet", {60, 60, 60, 60}, true,
         {small + "its edge margin of 60 mm leaves no room for parts."}, {"Sheet 2"}},
        {"margins that take the whole height only", {0, 50, 0, 50}, true,
         {small + "its edge margins (left 0, top 50, right 0, bottom 50 mm) leave no room for "
                  "parts."},
         {"Sheet 2"}},
        {"no other sheet left", {60, 60, 60, 60}, false,
         {small + "its edge margin of 60 mm leaves no room for parts.",
          "No usable sheet with positive dimensions."},
         {}},
        {"margins that leave a strip", {0, 49, 0, 50}, false, {}, {"Small"}},
    };
    for (const Case &c : cases) {
        TearDown();
        SetUp();
        controller->setSheetName(0, "Small");
        controller->setSheetSize(0, 100, 100);
        if (c.secondSheet) {
            controller->addSheet();
            controller->setSheetSize(1, 2000, 1000);
            controller->setSheetEnabled(1, true);
        }
        controller->setEdgeMargins(c.margins.left, c.margins.top, c.margins.right,
                                   c.margins.bottom);
        QSignalSpy errors(controller.get(), &NestingController::errorReported);
        controller->runNest();

        QStringList texts;
        for (const QList<QVariant> &error : std::as_const(errors))
            texts.append(error.first().toString());
        EXPECT_EQ(texts, c.errors) << c.what;
        ASSERT_EQ(controller->isRunning(), !c.runSheets.isEmpty()) << c.what;
        if (c.runSheets.isEmpty())
            continue;
        QStringList names;
        for (const RunSheet &sheet : std::as_const(worker->sheets))
            names.append(sheet.name);
        EXPECT_EQ(names, c.runSheets) << c.what;
    }
}

// A part that fits on no sheet of the run, with its margins and the spacing and in either
// quarter turn, is named with its size against the largest sheet as the run starts; the worker
// still receives its copies and counts them as unplaced.
TEST_F(NestingRunTest, partsThatFitOnNoSheetAreNamedWhenTheRunStarts)
{
    PartImportController library;
    controller->setPartImportController(&library);
    const auto part = [](const QString &name, double w, double h, int qty) {
        return QVariantMap{{"name", name}, {"qty", qty}, {"checked", true}, {"valid", true},
                           {"polygons", QVariantList{QVariantList{0, 0, w, 0, w, h, 0, h}}}};
    };
    struct Case {
        const char *what;
        QVariantList parts;
        bool strip; // a second, long and narrow sheet 4100 x 200
        QStringList notices;
    };
    const QString tail = QStringLiteral(" — the largest sheet, \"Sheet 1\", takes parts up to "
                                        "2975 × 1475 mm inside its margins and the 5 mm spacing.");
    const Case cases[] = {
        {"a bar longer than the sheet",
         {part("Bar", 4000, 100, 2), part("Plate", 1000, 500, 1)},
         false,
         {"Part \"Bar\" (4000 × 100 mm) fits on no sheet and stays unplaced" + tail}},
        {"two parts too large, one only inside the margins",
         {part("Bar", 4000, 100, 1), part("Tall", 1480, 2900, 1), part("Turned", 1400, 2900, 1)},
         false,
         {"2 parts fit on no sheet and stay unplaced: \"Bar\" (4000 × 100 mm), \"Tall\" "
          "(1480 × 2900 mm)" + tail}},
        {"a bar that fits the narrow sheet", {part("Bar", 4000, 100, 1)}, true, {}},
    };
    for (const Case &c : cases) {
        TearDown();
        SetUp();
        controller->setPartImportController(&library);
        library.restoreParts(c.parts, 1);
        ASSERT_EQ(controller->adoptImportedParts(), c.parts.size()) << c.what;
        controller->setSheetSize(0, 3000, 1500);
        if (c.strip) {
            controller->addSheet();
            controller->setSheetSize(1, 4100, 200);
            controller->setSheetEnabled(1, true);
        }
        controller->setSpacing(5);
        controller->setEdgeMargins(10, 10, 10, 10);
        QSignalSpy notices(controller.get(), &NestingController::noticeReported);
        startRun();

        QStringList texts;
        for (const QList<QVariant> &notice : std::as_const(notices))
            texts.append(notice.first().toString());
        EXPECT_EQ(texts, c.notices) << c.what;
        int copies = 0;
        for (const QVariant &p : c.parts)
            copies += p.toMap().value("qty").toInt();
        EXPECT_EQ(QSet<int>(worker->ids.cbegin(), worker->ids.cend()).size(), copies) << c.what;
    }
}

TEST_F(NestingRunTest, refusesInOrderWithTheirTexts)
{
    struct Case {
        const char *name;
        std::function<void(NestingRunTest &)> arrange;
        QString text;
    };
    const Case cases[] = {
        {"previous worker still stopping",
         [](NestingRunTest &t) {
             t.startRun();
             emit t.worker->preliminaryResult({}, 40, 0);
             emit t.worker->finished({}, 40, 0);
         },
         "Previous run is still stopping — please wait a moment."},
        {"consolidation without a worker",
         [](NestingRunTest &t) {
             t.startRun();
             emit t.worker->preliminaryResult({}, 40, 0);
             t.thread->quit();
             t.waitForThreadEnd();
         },
         "Sheet optimisation is still finishing — please wait a moment."},
        {"no checked part",
         [](NestingRunTest &t) {
             for (int row = 0; row < 7; ++row)
                 t.controller->setPartChecked(row, false);
         },
         "No enabled parts/sheets to run on."},
        {"no enabled sheet", [](NestingRunTest &t) { t.controller->setSheetEnabled(0, false); },
         "No enabled parts/sheets to run on."},
        {"no sheet of positive size",
         [](NestingRunTest &t) { t.controller->setSheetSize(0, 0, 1500); },
         "No usable sheet with positive dimensions."},
        {"a million pieces",
         [](NestingRunTest &t) {
             t.controller->clearParts();
             t.controller->setMachineQuantity(9999);
             for (int i = 0; i < 101; ++i)
                 t.controller->addBlankPart();
         },
         "Too many pieces for one run: 1009899 requested, at most 999999 can be nested at once."},
    };
    for (const Case &c : cases) {
        TearDown();
        SetUp();
        c.arrange(*this);
        const bool wasRunning = controller->isRunning();
        QSignalSpy errors(controller.get(), &NestingController::errorReported);
        QSignalSpy running(controller.get(), &NestingController::isRunningChanged);
        controller->runNest();
        ASSERT_EQ(errors.count(), 1) << c.name;
        EXPECT_EQ(errors.first().first().toString(), c.text) << c.name;
        EXPECT_EQ(running.count(), 0) << c.name;
        EXPECT_EQ(controller->isRunning(), wasRunning) << c.name;
    }
}

TEST_F(NestingRunTest, copySheetGetsItsSourceGeometryBack)
{
    controller->setSheetName(0, "Sheet A");
    controller->setSheetSize(0, 1000, 500);
    controller->setSheetMaterial(0, "Mild Steel");
    controller->setSheetThickness(0, 2);
    controller->setEdgeMargins(10, 5, 10, 5);
    startRun();
    SheetNestResult copy = looseSheet("Sheet A (#3)", 980, 490, {placedSquare("a", 0, 0, 0)});
    SheetNestResult stray = looseSheet("Other", 123, 45, {placedSquare("a", 1, 0, 0)});
    emit worker->finished({copy, stray}, 2, 2);

    const QList<SheetNestResult> &shown = controller->nestResultSheets();
    ASSERT_EQ(shown.size(), 2);
    const SheetNestResult &full = shown.first();
    EXPECT_EQ(full.name, "Sheet A (#3)");
    EXPECT_EQ(full.width, 1000.0);
    EXPECT_EQ(full.height, 500.0);
    EXPECT_EQ(QList<double>({full.marginLeft, full.marginTop, full.marginRight,
                             full.marginBottom, full.edgeMargin}),
              QList<double>({10, 5, 10, 5, 10}));
    EXPECT_EQ(full.material, "Mild Steel");
    EXPECT_EQ(full.thickness, 2.0);
    EXPECT_EQ(full.groups.first().contour.boundingRect(), QRectF(10, 5, 10, 10));
    EXPECT_EQ(full.flatPolygons.first().boundingRect(), QRectF(10, 5, 10, 10));
    // A sheet matching no source keeps the worker's size and coordinates.
    EXPECT_EQ(shown.at(1).width, 123.0);
    EXPECT_EQ(shown.at(1).groups.first().contour.boundingRect(), QRectF(0, 0, 10, 10));
    EXPECT_EQ(controller->resultSheetW(), 1000.0);
    waitForThreadEnd();
    EXPECT_FALSE(controller->isRunning());
}

// Margins that differ on every edge: the run sheet loses left and right from its width, top and
// bottom from its height, and the shown result moves by (left, top) only, every hole with its
// contour, also when one of the two is 0.
TEST_F(NestingRunTest, asymmetricMarginsSizeTheRunSheetAndPlaceTheResultBack)
{
    const Congruence::Shape bracket = Congruence::lBracket();
    controller->setSheetName(0, "Sheet A");
    controller->setSheetSize(0, 1000, 500);
    struct Margins {
        double left, top, right, bottom;
    };
    const Margins cases[] = {{7, 11, 3, 19}, {0, 11, 3, 19}, {7, 0, 3, 19}};
    for (const Margins &m : cases) {
        SCOPED_TRACE(testing::Message() << "margins " << m.left << "/" << m.top << "/" << m.right
                                        << "/" << m.bottom);
        controller->setEdgeMargins(m.left, m.top, m.right, m.bottom);
        startRun();
        const double w = 1000 - m.left - m.right;
        const double h = 500 - m.top - m.bottom;
        ASSERT_EQ(worker->sheets.size(), 1);
        EXPECT_EQ(worker->sheets[0].width, w);
        EXPECT_EQ(worker->sheets[0].height, h);
        // Two brackets in opposite corners of the usable area, the second a half turn.
        const Congruence::Shape nearCorner = Congruence::transformed(bracket, 0, 0, 0);
        const Congruence::Shape farCorner = Congruence::transformed(bracket, 180, w, h);
        const QList<PlacedGroup> placed{{nearCorner.contour, nearCorner.holes, "Bracket", 0},
                                        {farCorner.contour, farCorner.holes, "Bracket", 1}};
        emit worker->finished({looseSheet("Sheet A", w, h, placed)}, 2, 2);

        const QList<SheetNestResult> &shown = controller->nestResultSheets();
        ASSERT_EQ(shown.size(), 1);
        ASSERT_EQ(shown[0].groups.size(), 2);
        QRectF extent;
        for (qsizetype g = 0; g < 2; ++g) {
            const PlacedGroup &group = shown[0].groups[g];
            EXPECT_EQ(group.contour, placed[g].contour.translated(m.left, m.top)) << g;
            ASSERT_EQ(group.holes.size(), 1) << g;
            EXPECT_EQ(group.holes[0], placed[g].holes[0].translated(m.left, m.top)) << g;
            EXPECT_EQ(Congruence::mismatch(bracket, Congruence::shapeOf(group)), QString()) << g;
            extent |= group.contour.boundingRect();
            for (const QPolygonF &hole : group.holes)
                EXPECT_TRUE(group.contour.boundingRect().contains(hole.boundingRect())) << g;
        }
        // The parts reach exactly to the usable area's edges on the full sheet.
        EXPECT_EQ(extent, QRectF(QPointF(m.left, m.top), QPointF(1000 - m.right, 500 - m.bottom)));
        EXPECT_EQ(shown[0].flatPolygons.size(), 4);
        for (const QPolygonF &outline : shown[0].flatPolygons)
            EXPECT_TRUE(extent.contains(outline.boundingRect()));
        waitForThreadEnd();
    }
}

TEST_F(NestingRunTest, summaryLineCountsPlacedRequestedAndSheets)
{
    struct Case {
        int placed, requested, sheets;
        QString summary;
    };
    const Case cases[] = {
        {12, 12, 1, "Placed 12 / 12 parts across 1 sheet"},
        {10, 12, 2, "Placed 10 / 12 parts across 2 sheets  ·  2 unplaced"},
        {0, 12, 0, "Placed 0 / 12 parts across 0 sheets  ·  12 unplaced"},
    };
    for (const Case &c : cases) {
        startRun();
        QList<SheetNestResult> sheets;
        for (int i = 0; i < c.sheets; ++i)
            sheets.append(looseSheet("Sheet 1", 3000, 1500, {placedSquare("a", i, 0, 0)}));
        emit worker->finished(sheets, c.requested, c.placed);
        EXPECT_EQ(controller->resultSummary(), c.summary);
        waitForThreadEnd();
        EXPECT_FALSE(controller->isRunning());
        EXPECT_FALSE(controller->isConsolidating());
    }
}

TEST_F(NestingRunTest, secondPreliminaryOnlyUpdatesTheShownLayout)
{
    startRun();
    QStringList order;
    QObject::connect(controller.get(), &NestingController::consolidatingChanged,
                     [&order] { order.append("consolidatingChanged"); });
    QObject::connect(controller.get(), &NestingController::isRunningChanged,
                     [&order] { order.append("isRunningChanged"); });
    const auto twoSheets = QList<SheetNestResult>{
        looseSheet("Sheet 1", 3000, 1500, {placedSquare("a", 0, 0, 0)}),
        looseSheet("Sheet 1 (#2)", 3000, 1500, {placedSquare("a", 1, 0, 0)})};
    emit worker->preliminaryResult(twoSheets, 2, 2);
    EXPECT_EQ(order, QStringList({"consolidatingChanged", "isRunningChanged"}));
    EXPECT_TRUE(controller->isConsolidating());
    EXPECT_FALSE(controller->isRunning());
    EXPECT_TRUE(controller->consolidationStatus().startsWith("This nest is finished"));

    QList<SheetNestResult> compacted = twoSheets;
    compacted[1].groups[0].contour.translate(5, 0);
    rebuildFlatLists(compacted[1]);
    QSignalSpy results(controller.get(), &NestingController::resultChanged);
    emit worker->preliminaryResult(compacted, 2, 2);
    EXPECT_EQ(order.size(), 2);
    EXPECT_EQ(results.count(), 1);
    EXPECT_EQ(controller->nestResultSheets().at(1).groups.first().contour.first().x(), 5.0);

    emit worker->finished({twoSheets.first()}, 2, 2);
    EXPECT_EQ(controller->consolidationStatus(),
              "Sheet usage optimised: 2 → 1 sheets. Regenerate the report/DXF to use the "
              "smaller layout.");
    EXPECT_FALSE(controller->isConsolidating());
    waitForThreadEnd();
}

// Regression: after Nest Again the optimisation pass said "Your saved report/DXF is up to date"
// whenever it kept the sheet count, while the files on disk were of the previous nest. Only an
// export written from the very layout the pass ends with is up to date.
TEST_F(NestingRunTest, callsTheSavedExportUpToDateOnlyForTheLayoutItWasWrittenFrom)
{
    const QString upToDate = QStringLiteral("Your saved DXF is up to date.");
    const auto layout = [](double x) {
        return QList<SheetNestResult>{looseSheet("Sheet 1", 3000, 1500, {placedSquare("a", 0, x, 0)})};
    };
    struct Case {
        const char *name;
        bool exportBeforeRun;
        bool exportDuringPass;
        double finalX;
        bool saysUpToDate;
    };
    // In this order: a later case nests the layout an earlier one exported.
    const Case cases[] = {
        {"never exported", false, false, 0.0, false},
        {"exported from the previous nest", true, false, 0.0, false},
        {"exported during the pass, layout moved", false, true, 40.0, false},
        {"exported during the pass, layout kept", false, true, 0.0, true},
    };
    const QString dxf = m_home.filePath(QStringLiteral("nest.dxf"));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        if (c.exportBeforeRun) {
            startRun();
            emit worker->finished(layout(80.0), 1, 1);
            waitForThreadEnd();
            ASSERT_TRUE(controller->exportDxf(dxf));
        }
        startRun();
        emit worker->preliminaryResult(layout(0.0), 1, 1);
        if (c.exportDuringPass)
            ASSERT_TRUE(controller->exportDxf(dxf));
        emit worker->finished(layout(c.finalX), 1, 1);
        waitForThreadEnd();
        EXPECT_EQ(controller->consolidationStatus().contains(upToDate), c.saysUpToDate)
            << controller->consolidationStatus().toStdString();
        EXPECT_TRUE(controller->consolidationStatus().startsWith(
            QStringLiteral("Optimisation done — no sheet reduction was possible (1 sheets).")));
    }
}

// Regression: a report written after a re-nest, from the layout it ended with, left the pass's
// line without saying the export is up to date until the next run; a part moved by hand
// after that export left the line saying so of a layout the files no longer show.
TEST_F(NestingRunTest, callsTheSavedExportUpToDateFromTheExportOnUntilTheLayoutChanges)
{
    const QString noReduction =
        QStringLiteral("Optimisation done — no sheet reduction was possible (1 sheets).");
    const QString upToDate = noReduction + QStringLiteral(" Your saved DXF is up to date.");
    const QList<SheetNestResult> layout{looseSheet("Sheet 1", 3000, 1500,
                                                   {placedSquare("a", 0, 0, 0),
                                                    placedSquare("b", 1, 200, 0)})};
    startRun();
    emit worker->preliminaryResult(layout, 2, 2);
    emit worker->finished(layout, 2, 2);
    waitForThreadEnd();
    ASSERT_EQ(controller->consolidationStatus(), noReduction);

    QSignalSpy told(controller.get(), &NestingController::consolidatingChanged);
    const QString dxf = m_home.filePath(QStringLiteral("nest.dxf"));
    ASSERT_TRUE(controller->exportDxf(dxf));
    EXPECT_EQ(controller->consolidationStatus(), upToDate);
    EXPECT_GE(told.count(), 1);

    ASSERT_TRUE(controller->moveResultPart(0, 1, 0, 0, 300));
    EXPECT_EQ(controller->consolidationStatus(), noReduction) << "the part moved by hand";

    ASSERT_TRUE(controller->exportDxf(dxf));
    EXPECT_EQ(controller->consolidationStatus(), upToDate) << "exported again";
}

// Regression: after a re-nest the line read "Your saved report/DXF is up to date" once the DXF
// alone was exported again, while the saved report was of the old nest. The line names the
// exports written from the layout shown, and no other.
TEST_F(NestingRunTest, callsUpToDateOnlyTheExportsWrittenFromTheLayoutShown)
{
    const QString noReduction =
        QStringLiteral("Optimisation done — no sheet reduction was possible (1 sheets).");
    const auto layout = [](double x) {
        return QList<SheetNestResult>{looseSheet("Sheet 1", 3000, 1500, {placedSquare("a", 0, x, 0)})};
    };
    const QString report = m_home.filePath(QStringLiteral("nest.pdf"));
    const QString dxf = m_home.filePath(QStringLiteral("nest.dxf"));
    const auto nest = [&](double x) {
        startRun();
        emit worker->preliminaryResult(layout(x), 1, 1);
        emit worker->finished(layout(x), 1, 1);
        waitForThreadEnd();
    };
    nest(0.0);
    ASSERT_TRUE(controller->exportReport(report));
    EXPECT_EQ(controller->consolidationStatus(),
              noReduction + QStringLiteral(" Your saved report is up to date."));
    ASSERT_TRUE(controller->exportDxf(dxf));
    EXPECT_EQ(controller->consolidationStatus(),
              noReduction + QStringLiteral(" Your saved report and DXF are up to date."));

    nest(40.0);
    EXPECT_EQ(controller->consolidationStatus(), noReduction);
    ASSERT_TRUE(controller->exportDxf(dxf));
    EXPECT_EQ(controller->consolidationStatus(),
              noReduction + QStringLiteral(" Your saved DXF is up to date."))
        << "the saved report is of the previous nest";
    ASSERT_TRUE(controller->exportReport(report));
    EXPECT_EQ(controller->consolidationStatus(),
              noReduction + QStringLiteral(" Your saved report and DXF are up to date."));
}

// Regression: a part of 2 at machine quantity 6000 asked for 12,000 copies, of which the job
// holds 9,999; the summary read "Placed 9999 / 9999" as for a complete nest. The cut goes with
// the job through its parts file and into the summary of every nest of it.
TEST_F(NestingRunTest, copiesAskedBeyondWhatAJobHoldsAreKeptAndSaidInTheSummary)
{
    PartImportController library;
    controller->setPartImportController(&library);
    const QVariantList square{0, 0, 40, 0, 40, 40, 0, 40};
    library.restoreParts({QVariantMap{{"name", "Tab"}, {"qty", 2}, {"checked", true},
                                      {"valid", true}, {"polygons", QVariantList{square}}}},
                         1);
    library.setMachineQuantity(6000);
    ASSERT_EQ(controller->adoptImportedParts(), 1);
    EXPECT_EQ(controller->partEntries().first().qty, 9999);
    EXPECT_EQ(controller->quantityCut(), 2001);

    const NestingPartEntry reread = NestingController::partFromJson(
        NestingController::jobToJson(controller->partEntries(), {}, 5, 6000, QMarginsF())
            .value("parts").toArray().first().toObject());
    EXPECT_EQ(reread.qty, 9999);
    EXPECT_EQ(reread.qtyAsked, 12000);

    startRun();
    emit worker->finished({looseSheet("Sheet 1", 3000, 1500, {placedSquare("Tab", 0, 0, 0)})},
                          9999, 9999);
    waitForThreadEnd();
    EXPECT_EQ(controller->resultSummary(),
              QStringLiteral("Placed 9999 / 9999 parts across 1 sheet  ·  2001 more asked than the "
                             "job holds (at most 9999 of a part)"));

    // A count set by hand is what is asked.
    controller->setPartQuantity(0, 500);
    EXPECT_EQ(controller->quantityCut(), 0);
}

TEST_F(NestingRunTest, cancelWhilePlacingKeepsPartialLayoutAsCancelled)
{
    startRun();
    emit worker->liveResult({looseSheet("Sheet 1", 3000, 1500, {placedSquare("a", 0, 0, 0)})});
    controller->cancel();
    EXPECT_TRUE(controller->isCanceling());
    EXPECT_TRUE(worker->isStopRequested());
    EXPECT_EQ(controller->resultSummary(), "Cancelling nest...");
    QSignalSpy canceling(controller.get(), &NestingController::cancelingChanged);
    controller->cancel();
    EXPECT_EQ(canceling.count(), 0);
    emit worker->progress(5, 5, 40);
    EXPECT_EQ(controller->progressCur(), 0);

    emit worker->finished({}, 40, 1);
    EXPECT_EQ(controller->resultSummary(), "Nest cancelled.");
    EXPECT_EQ(controller->nestResultSheets().size(), 1);
    waitForThreadEnd();
    EXPECT_FALSE(controller->isRunning());
    EXPECT_FALSE(controller->isCanceling());
}

TEST_F(NestingRunTest, cancelWhileConsolidatingKeepsTheFinishedNest)
{
    startRun();
    emit worker->preliminaryResult({looseSheet("Sheet 1", 3000, 1500, {placedSquare("a", 0, 0, 0)})},
                                   40, 1);
    const QString summary = controller->resultSummary();
    controller->cancel();
    EXPECT_TRUE(controller->isCanceling());
    emit worker->finished({}, 40, 1);
    EXPECT_EQ(controller->consolidationStatus(),
              "Optimisation stopped — the layout below is the finished nest and is ready to "
              "export.");
    EXPECT_EQ(controller->resultSummary(), summary);
    EXPECT_EQ(controller->nestResultSheets().size(), 1);
    waitForThreadEnd();
    EXPECT_FALSE(controller->isCanceling());
}

TEST_F(NestingRunTest, timeLimitDuringPlacementStopsAtThePreliminaryResult)
{
    controller->setRunTimeLimitMinutes(1);
    startRun();
    QSignalSpy notices(controller.get(), &NestingController::noticeReported);
    QMetaObject::invokeMethod(controller.get(), "onRunLimitTimeout");
    QMetaObject::invokeMethod(controller.get(), "onRunLimitTimeout");
    ASSERT_EQ(notices.count(), 1);
    EXPECT_EQ(notices.at(0).first().toString(),
              "Run time limit reached (1 min) — finishing placement of the remaining parts, "
              "then stopping.");
    EXPECT_TRUE(controller->isRunning());

    emit worker->preliminaryResult({looseSheet("Sheet 1", 3000, 1500, {placedSquare("a", 0, 0, 0)})},
                                   40, 1);
    ASSERT_EQ(notices.count(), 2);
    EXPECT_EQ(notices.at(1).first().toString(),
              "Placement finished after the time limit — stopping without further optimisation.");
    EXPECT_TRUE(controller->isCanceling());
    emit worker->finished({}, 40, 1);
    EXPECT_EQ(controller->consolidationStatus(),
              "Stopped at the fixed run limit — this is the best layout found in the time "
              "allowed. Raise the limit and re-nest for a tighter result.");
    EXPECT_EQ(controller->resultSummary(), "Placed 1 part across 1 sheet before the time limit");
    waitForThreadEnd();
}

TEST_F(NestingRunTest, timeLimitDuringConsolidationStopsAtOnce)
{
    controller->setRunTimeLimitMinutes(2);
    startRun();
    emit worker->preliminaryResult({looseSheet("Sheet 1", 3000, 1500, {placedSquare("a", 0, 0, 0)}),
                                    looseSheet("Sheet 1 (#2)", 3000, 1500, {placedSquare("a", 1, 0, 0)})},
                                   40, 2);
    QSignalSpy notices(controller.get(), &NestingController::noticeReported);
    QMetaObject::invokeMethod(controller.get(), "onRunLimitTimeout");
    ASSERT_EQ(notices.count(), 1);
    EXPECT_EQ(notices.first().first().toString(),
              "Run time limit reached (2 min) — keeping the best layout found so far.");
    EXPECT_TRUE(worker->isStopRequested());
    emit worker->finished({}, 40, 2);
    EXPECT_EQ(controller->resultSummary(), "Placed 2 parts across 2 sheets before the time limit");
    waitForThreadEnd();
    EXPECT_GT(controller->runElapsedMs(), -1);
}

TEST_F(NestingRunTest, clearResultWaitsForPlacementButStopsConsolidation)
{
    startRun();
    QSignalSpy results(controller.get(), &NestingController::resultChanged);
    controller->clearResult();
    EXPECT_EQ(results.count(), 0);
    emit worker->preliminaryResult({looseSheet("Sheet 1", 3000, 1500, {placedSquare("a", 0, 0, 0)})},
                                   40, 1);
    controller->clearResult();
    EXPECT_TRUE(worker->isStopRequested());
    EXPECT_TRUE(controller->nestResultSheets().isEmpty());
    EXPECT_FALSE(controller->isConsolidating());
    EXPECT_EQ(controller->resultSheetW(), 0.0);
    emit worker->finished({}, 40, 1);
    waitForThreadEnd();
    EXPECT_FALSE(controller->isCanceling());
    controller->runNest();
    EXPECT_TRUE(controller->isRunning());
}

// A cleared result takes the time of the run that made it along: the toolbar's clock would
// otherwise show the previous job's run over a new job or a demo.
TEST_F(NestingRunTest, clearingTheResultClearsTheRunClock)
{
    // Until the run's clock has counted a few milliseconds.
    const auto letTheClockRun = [this] {
        QDeadlineTimer deadline(kEventuallyMs);
        while (controller->runElapsedMs() < 2 && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
    };
    startRun();
    letTheClockRun();
    emit worker->finished({looseSheet("Sheet 1", 3000, 1500, {placedSquare("a", 0, 0, 0)})}, 40, 1);
    waitForThreadEnd();
    ASSERT_GE(controller->runElapsedMs(), 2);
    controller->clearResult();
    EXPECT_EQ(controller->runElapsedMs(), 0);

    // Cleared during consolidation, the run's late final result does not bring its time back.
    startRun();
    emit worker->preliminaryResult({looseSheet("Sheet 1", 3000, 1500, {placedSquare("a", 0, 0, 0)})},
                                   40, 1);
    letTheClockRun();
    controller->clearResult();
    EXPECT_EQ(controller->runElapsedMs(), 0);
    emit worker->finished({}, 40, 1);
    waitForThreadEnd();
    EXPECT_EQ(controller->runElapsedMs(), 0);
}

TEST_F(NestingRunTest, destroyingTheControllerStopsTheRunThread)
{
    startRun();
    controller.reset();
    EXPECT_TRUE(thread.isNull());
}

// The run's thread ends before the controller has handled its end, as when the program closes
// right after a run: the destructor still owns the worker and the thread and deletes both. Under
// ThreadSanitizer the thread's end must also be seen as ordered before that deletion.
TEST_F(NestingRunTest, destroyingTheControllerAfterItsRunThreadEndedUnhandled)
{
    startRun();
    emit worker->finished({}, 40, 0);
    // Polled, not waited for in an event loop, which would hand the end to the controller first.
    const QDeadlineTimer deadline(kEventuallyMs);
    while (!thread->isFinished() && !deadline.hasExpired())
        QThread::yieldCurrentThread();
    ASSERT_TRUE(thread->isFinished());
    ASSERT_FALSE(thread.isNull());

    controller.reset();
    EXPECT_TRUE(thread.isNull());
    EXPECT_TRUE(worker.isNull());
}

// A run thread that never looks at its stop flag, like one deep in a single long computation:
// destroying the controller waits the 10 s it allows and then ends the process with the exit code
// start-up recorded. Before, it called QThread::terminate, which cannot end a computing thread,
// and then waited without end.
TEST_F(NestingRunDeathTest, destroyingTheControllerEndsTheProcessWhenTheRunThreadIgnoresItsStop)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    QElapsedTimer clock;
    clock.start();
    EXPECT_EXIT(
        {
            controller->setWorkerStarter([](QThread &thread, NestingWorker &worker) {
                QObject::disconnect(&thread, &QThread::started, &worker, &NestingWorker::run);
                QObject::connect(
                    &thread, &QThread::started, &thread,
                    [] {
                        volatile bool computing = true;
                        while (computing) {
                        }
                    },
                    Qt::DirectConnection);
                thread.start();
            });
            controller->runNest();
            setShutdownExitCode(7);
            controller.reset();
            std::exit(0);
        },
        testing::ExitedWithCode(7), "did not stop within 10 s; ending the process without it");
    EXPECT_GE(clock.elapsed(), 10000);
    EXPECT_LT(clock.elapsed(), 30000);
}
