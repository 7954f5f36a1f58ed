// Hand edits of the shown result: the refusals and their texts, the spacing and edge limits,
// moves across sheets, and that an accepted edit is stored.
#include "jobStoreRecordsFixture.h"

#include "congruence.h"
#include "exactGeometry.h"

#include <QRandomGenerator>

#include <cmath>
#include <limits>

namespace {

class ResultEditTest : public RunRecordsTest
{
public:
    using RunRecordsTest::controller;

    void SetUp() override
    {
        RunRecordsTest::SetUp();
        startWith({savedEntry(kIdA, "A", "draft")});
        prepareRunOn("A");
        controller->setSheetName(0, "S");
        controller->setSheetSize(0, 1000, 500);
        controller->setSpacing(5);
    }

    // Squares A at (50, 50) and B at (300, 50) of the usable area, 100 x 100, on "S" (1000 x 500
    // mm), plus `extra` sheets.
    void showTwoSquares(const QList<SheetNestResult> &extra = {})
    {
        QList<SheetNestResult> sheets{looseSheet("S", 1000, 500,
                                                 {placedSquare("A", 0, 50, 50, 100),
                                                  placedSquare("B", 1, 300, 50, 100)})};
        sheets.append(extra);
        runToFinal(sheets);
        ASSERT_EQ(controller->nestResultSheets().size(), sheets.size());
    }

    struct Outcome {
        bool returned = false;
        QStringList feedback;
        QList<bool> accepted;
        int resultChanges = 0;
    };

    Outcome edit(const std::function<bool(NestingController &)> &call)
    {
        QSignalSpy feedback(controller.get(), &NestingController::resultEditFeedback);
        QSignalSpy changed(controller.get(), &NestingController::resultChanged);
        Outcome outcome;
        outcome.returned = call(*controller);
        for (const QList<QVariant> &args : feedback) {
            outcome.feedback.append(args[0].toString());
            outcome.accepted.append(args[1].toBool());
        }
        outcome.resultChanges = int(changed.count());
        return outcome;
    }

    QRectF boxOf(int sheet, int group) const
    {
        return controller->nestResultSheets()[sheet].groups[group].contour.boundingRect();
    }
};

using Edit = std::function<bool(NestingController &)>;

Edit move(int from, int group, int to, double dx, double dy)
{
    return [=](NestingController &c) { return c.moveResultPart(from, group, to, dx, dy); };
}

Edit rotate(int sheet, int group, double degrees)
{
    return [=](NestingController &c) { return c.rotateResultPart(sheet, group, degrees); };
}

} // namespace

// One sequence on one layout: each row starts from the layout the rows before it left.
TEST_F(ResultEditTest, editsAreCheckedAndReportedOnce)
{
    showTwoSquares();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Row {
        const char *label;
        Edit call;
        bool accepted;
        QString feedback;
    };
    const Row rows[] = {
        {"3 mm from A", move(0, 1, 0, -147, 0), false,
         "Move rejected: the part overlaps another part or violates spacing."},
        {"over the sheet edge", move(0, 0, 0, -51, 0), false,
         "Move rejected: the part would extend outside the target sheet."},
        {"10 mm from A", move(0, 1, 0, -140, 0), true, "Moved B on S."},
        {"a quarter turn back", rotate(0, 0, -90), true, "Rotated A by 270° on S."},
        {"a full turn", rotate(0, 0, 360), true, "Moved A on S."},
        {"no number", move(0, 0, 0, nan, 0), false, "The selected part cannot be transformed."},
        {"a group past the end", move(0, 5, 0, 0, 0), false,
         "The selected part is no longer in that sheet."},
        {"a sheet past the end", move(0, 0, 1, 0, 0), false, "That sheet is no longer available."},
        {"a turn into B", rotate(0, 1, 45), false,
         "Rotation rejected: the part overlaps another part or violates spacing."},
    };
    for (const Row &row : rows) {
        const QVariantList before = controller->resultSheets();
        const Outcome outcome = edit(row.call);
        EXPECT_EQ(outcome.returned, row.accepted) << row.label;
        EXPECT_EQ(outcome.feedback, QStringList{row.feedback}) << row.label;
        EXPECT_EQ(outcome.accepted, QList<bool>{row.accepted}) << row.label;
        EXPECT_EQ(outcome.resultChanges, row.accepted ? 1 : 0) << row.label;
        if (!row.accepted) {
            EXPECT_EQ(controller->resultSheets(), before) << row.label;
        }
    }
    EXPECT_EQ(controller->resultSummary(), "Manual layout: 2 parts across 1 sheet.");
    EXPECT_EQ(boxOf(0, 1), QRectF(160, 50, 100, 100));
    // Turned about its box centre: the square covers the same box, its points moved round.
    const PlacedGroup &a = controller->nestResultSheets()[0].groups[0];
    EXPECT_NEAR(a.contour.boundingRect().center().x(), 100.0, 1e-9);
    EXPECT_NEAR(a.contour.boundingRect().center().y(), 100.0, 1e-9);
    EXPECT_EQ(a.name, "A");
    EXPECT_EQ(a.sourceItemId, 0);
}

// The limits of the stored layout's check: the sheet's usable area (the layout's own margins,
// no band of half the spacing), the spacing less 0.002 mm, the stored coordinates' rounding.
TEST_F(ResultEditTest, spacingAndEdgeLimits)
{
    struct Case {
        const char *label;
        double spacing;
        double margins;
        Edit call;
        bool accepted;
    };
    const Case cases[] = {
        {"B 4.997 mm from A", 5, 0, move(0, 1, 0, -145.003, 0), false},
        {"B 4.999 mm from A", 5, 0, move(0, 1, 0, -145.001, 0), true},
        {"B 5 mm from A", 5, 0, move(0, 1, 0, -145, 0), true},
        {"B 4.9996 mm from A, stored 5 mm from it", 5, 0, move(0, 1, 0, -145.0004, 0), true},
        {"B touching A at spacing 0", 0, 0, move(0, 1, 0, -150, 0), true},
        {"B 0.5 mm into A at spacing 0", 0, 0, move(0, 1, 0, -150.5, 0), false},
        {"A on the sheet edge", 5, 0, move(0, 0, 0, -50, -50), true},
        {"A 0.01 mm over the sheet edge", 5, 0, move(0, 0, 0, -50.01, 0), false},
        {"A in the far corner", 5, 0, move(0, 0, 0, 850, 350), true},
        {"A 0.01 mm past the far edge", 5, 0, move(0, 0, 0, 0, 350.01), false},
        {"A 2.49 mm from the edge within 5 mm margins", 5, 5, move(0, 0, 0, -52.51, 0), false},
        {"A on the 5 mm margin", 5, 5, move(0, 0, 0, -50, -50), true},
        {"A on the far 5 mm margins", 5, 5, move(0, 0, 0, 840, 340), true},
        {"A 0.01 mm into the far 5 mm margin", 5, 5, move(0, 0, 0, 840.01, 0), false},
    };
    for (const Case &c : cases) {
        TearDown();
        SetUp();
        controller->setSpacing(c.spacing);
        controller->setEdgeMargins(c.margins, c.margins, c.margins, c.margins);
        showTwoSquares();
        const Outcome outcome = edit(c.call);
        EXPECT_EQ(outcome.returned, c.accepted) << c.label;
        EXPECT_EQ(outcome.feedback.size(), 1) << c.label;
    }
}

// A part that ends wholly over a smaller one, or a small one dropped into the middle of a part,
// is refused although no outline comes near another.
TEST_F(ResultEditTest, aPartCoveringAnotherIsRefused)
{
    showTwoSquares({looseSheet("T", 1000, 500, {placedSquare("C", 2, 500, 200, 20)})});
    // A over C, 40 mm from each of its sides.
    EXPECT_FALSE(edit(move(0, 0, 1, 410, 110)).returned);
    // C into B, 40 mm from each of its sides.
    EXPECT_FALSE(edit(move(1, 0, 0, -160, -110)).returned);
    // C beside B with the spacing kept.
    EXPECT_TRUE(edit(move(1, 0, 0, -95, -150)).returned);
}

TEST_F(ResultEditTest, aPartMovedOffItsOnlySheetTakesTheSheetAlong)
{
    showTwoSquares({looseSheet("S (#2)", 1000, 500, {placedSquare("C", 2, 50, 50, 100)}),
                    looseSheet("S (#3)", 1000, 500, {placedSquare("D", 3, 50, 50, 100)})});
    const Outcome outcome = edit(move(1, 0, 0, 0, 200));
    EXPECT_TRUE(outcome.returned);
    EXPECT_EQ(outcome.feedback,
              QStringList{"Moved C from S (#2) to S. The empty source sheet was removed."});
    const QList<SheetNestResult> &sheets = controller->nestResultSheets();
    ASSERT_EQ(sheets.size(), 2);
    EXPECT_EQ(sheets[1].name, "S (#3)");
    ASSERT_EQ(sheets[0].groups.size(), 3);
    EXPECT_EQ(sheets[0].groups.last().name, "C");
    EXPECT_EQ(sheets[0].groups.last().sourceItemId, 2);
    EXPECT_EQ(sheets[0].placedCopies, 3);
    EXPECT_EQ(sheets[0].flatPolygons.size(), 3);
    EXPECT_EQ(controller->resultSummary(), "Manual layout: 4 parts across 2 sheets.");
}

// Regression: an accepted edit lived in memory only, so a reopened job showed the old layout
// and an exported job still read "exported".
TEST_F(ResultEditTest, anEditIsStoredAndMakesTheExportStale)
{
    // Copies of the job's own parts (80 × 40 mm), so that the stored layout opens again as its
    // nest.
    startRun();
    emit worker->finished({looseSheet("S", 1000, 500,
                                      {placedCopy(*controller, 0, 50, 50),
                                       placedCopy(*controller, 1, 300, 50)})},
                          40, 2);
    waitForThreadEnd();
    controller->setJobStatus(kIdA, "exported");
    ASSERT_TRUE(controller->moveResultPart(0, 1, 0, 100, 200));
    EXPECT_EQ(job(kIdA).value("status").toString(), "nested");

    controller.reset();
    startWithStandInWorker();
    ASSERT_TRUE(controller->loadSavedJobById(kIdA));
    ASSERT_EQ(controller->nestResultSheets().size(), 1);
    EXPECT_EQ(boxOf(0, 1), QRectF(400, 250, 80, 40));
    EXPECT_EQ(controller->resultSummary(), "Manual layout: 2 parts across 1 sheet.");
}

// Regression: the editor took the spacing of today's settings and no margins at all, while the
// next open checks a layout by the margins and the spacing it was nested with, so an edit it
// accepted was set aside at that open and the job went back to draft.
TEST_F(ResultEditTest, anEditIsCheckedByTheNestsOwnMarginsAndSpacingAndOpensAgainAsMade)
{
    struct Row {
        const char *label;
        Edit call;
        bool accepted;
    };
    // Copies 0 and 1, 80 x 40 mm, at (50, 50) and (300, 50) of the usable area of a sheet with
    // 10 mm margins, nested 5 mm apart; today the job has no margins and 1 mm spacing.
    const Row rows[] = {
        {"0 2.49 mm from the sheet edge, in the margin", move(0, 0, 0, -57.51, 0), false},
        {"0 on the margin", move(0, 0, 0, -50, -50), true},
        {"1 3 mm from 0", move(0, 1, 0, -167, 0), false},
        {"1 5 mm from 0", move(0, 1, 0, -165, 0), true},
        {"0 turned by 33 degrees", rotate(0, 0, 33), true},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.label);
        TearDown();
        SetUp();
        controller->setEdgeMargins(10, 10, 10, 10);
        startRun();
        emit worker->finished({stockSheetOf(*controller, {placedCopy(*controller, 0, 50, 50),
                                                          placedCopy(*controller, 1, 300, 50)})},
                              40, 2);
        waitForThreadEnd();
        controller->setSpacing(1);
        controller->setEdgeMargins(0, 0, 0, 0);

        const Outcome outcome = edit(row.call);
        EXPECT_EQ(outcome.returned, row.accepted);
        if (!outcome.returned)
            continue;
        const QList<SheetNestResult> edited = controller->nestResultSheets();
        controller.reset();
        startWithStandInWorker();
        ASSERT_TRUE(controller->loadSavedJobById(kIdA));
        const QList<SheetNestResult> &opened = controller->nestResultSheets();
        ASSERT_EQ(opened.size(), 1);
        ASSERT_EQ(opened.first().groups.size(), 2);
        for (qsizetype g = 0; g < 2; ++g)
            EXPECT_EQ(opened.first().groups.at(g).contour, edited.first().groups.at(g).contour);
        EXPECT_TRUE(job(kIdA).value("hasResult").toBool());
        EXPECT_TRUE(QDir(jobsFolder()).entryList({kIdA + ".result.json.*"}).isEmpty());
    }
}

// Random moves and turns on a dense layout of brackets and plates with holes: whatever is
// accepted keeps every part on the sheet and the spacing (less the edits' 0.01 mm and the
// stored rounding) to every other.
TEST_F(ResultEditTest, acceptedRandomEditsKeepTheLayoutValid)
{
    const Congruence::Shape bracket = Congruence::lBracket();
    const Congruence::Shape plate = Congruence::offsetHolePlate();
    QList<PlacedGroup> groups;
    int id = 0;
    for (int row = 0; row < 4; ++row) {
        for (int col = 0; col < 7; ++col) {
            const Congruence::Shape &shape = (row + col) % 2 ? bracket : plate;
            const Congruence::Shape placed =
                Congruence::transformed(shape, 0, 10 + 135 * col, 10 + 120 * row);
            groups.append({placed.contour, placed.holes, (row + col) % 2 ? "Bracket" : "Plate",
                           id++});
        }
    }
    runToFinal({looseSheet("S", 1000, 500, groups)});

    QRandomGenerator random(40);
    const double angles[] = {0, 90, 180, 270, 33, -15};
    int accepted = 0;
    for (int step = 0; step < 150; ++step) {
        const int count = int(controller->nestResultSheets()[0].groups.size());
        const int group = int(random.bounded(count));
        const double dx = random.bounded(80.0) - 40.0;
        const double dy = random.bounded(80.0) - 40.0;
        const double angle = angles[random.bounded(6)];
        if (!controller->rotateResultPart(0, group, angle)
            && !controller->moveResultPart(0, group, 0, dx, dy))
            continue;
        ++accepted;
        QList<ExactCheck::Group> placed;
        for (const PlacedGroup &g : controller->nestResultSheets()[0].groups)
            placed.append({g.contour, g.holes, g.name, {}, g.sourceItemId});
        ASSERT_EQ(ExactCheck::layoutProblems(placed, 1000, 500, 5.0, 0.02), QStringList{})
            << "step " << step;
    }
    EXPECT_GT(accepted, 20);
}

// A frame with a hole and a tab small enough for it, nested apart; then the tab moved by hand.
// Regression (planted last time): a check blind to holes refuses the move into the hole, or
// lets the tab onto the frame's bar. And many small moves, each rounded point by point, bent
// the tab out of shape until its layout was set aside at the next open.
TEST_F(ResultEditTest, aTabMovedIntoAFramesHoleStaysThereAndOntoItsBarIsRefused)
{
    controller.reset();
    const QJsonArray frame{QJsonArray{0, 0, 200, 0, 200, 200, 0, 200},
                           QJsonArray{20, 20, 180, 20, 180, 180, 20, 180}};
    const QJsonObject job{
        {"parts", QJsonArray{QJsonObject{{"name", "Frame"}, {"qty", 1}, {"polygons", frame}},
                             QJsonObject{{"name", "Tab"},
                                         {"qty", 1},
                                         {"polygons", QJsonArray{QJsonArray{0, 0, 40, 0, 40, 40,
                                                                            0, 40}}}}}},
        {"sheets", QJsonArray{QJsonObject{{"name", "S"}, {"width", 1000}, {"height", 500}}}},
        {"spacing", 5}};
    writeJson(partsFile(kIdB), QJsonDocument(job));
    writeCatalogue({savedEntry(kIdB, "Frames", "draft")});
    startWithStandInWorker();
    ASSERT_TRUE(controller->loadSavedJobById(kIdB));
    controller->setSheetEnabled(0, true);
    startRun();
    int frameCopy = -1;
    int tabCopy = -1;
    for (auto it = controller->resultCopyPartIds().cbegin();
         it != controller->resultCopyPartIds().cend(); ++it) {
        const QString name = controller->resultPartIdNames().value(it.value());
        (name == "Frame" ? frameCopy : tabCopy) = it.key();
    }
    ASSERT_GE(frameCopy, 0);
    ASSERT_GE(tabCopy, 0);
    emit worker->finished({looseSheet("S", 1000, 500,
                                      {placedCopy(*controller, frameCopy, 0, 0),
                                       placedCopy(*controller, tabCopy, 300, 0)})},
                          2, 2);
    waitForThreadEnd();
    ASSERT_EQ(controller->nestResultSheets().size(), 1);
    ASSERT_EQ(boxOf(0, 1), QRectF(300, 0, 40, 40));

    // Onto the bar (x 0 to 20) and half into the hole; then right across the frame.
    EXPECT_FALSE(edit(move(0, 1, 0, -300, 80)).returned);
    EXPECT_FALSE(edit(move(0, 1, 0, -320, 80)).returned);
    EXPECT_EQ(boxOf(0, 1), QRectF(300, 0, 40, 40));
    // Into the hole, 5 mm clear of its edges and more.
    ASSERT_TRUE(edit(move(0, 1, 0, -204.5, 80)).returned);
    ASSERT_EQ(boxOf(0, 1), QRectF(95.5, 80, 40, 40));
    // Small moves, each half the stored 0.001 mm: rounded point by point, the moved coordinates
    // of the tab's two sides fell on either side of the rounding's halfway mark.
    for (int i = 0; i < 400; ++i)
        ASSERT_TRUE(edit(move(0, 1, 0, 0.0005, 0.0005)).returned) << i;
    const QPolygonF tab = controller->nestResultSheets().first().groups.at(1).contour;
    const QRectF box = tab.boundingRect();
    EXPECT_NEAR(box.width(), 40.0, 1e-9);
    EXPECT_NEAR(box.height(), 40.0, 1e-9);

    controller.reset();
    startWithStandInWorker();
    QSignalSpy errors(controller.get(), &NestingController::errorReported);
    ASSERT_TRUE(controller->loadSavedJobById(kIdB));
    EXPECT_EQ(errors.count(), 0);
    ASSERT_EQ(controller->nestResultSheets().size(), 1);
    EXPECT_EQ(controller->nestResultSheets().first().groups.at(1).contour, tab);
    EXPECT_FALSE(controller->resultOutOfDate());
}
