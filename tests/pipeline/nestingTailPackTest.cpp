// The tail column pack with engine stand-ins: which sheet is the tail, the strip search and its
// recorded calls, the line it prints, and the layouts it must refuse.
#include "nestingTailPack.h"
#include "nestingWorker.h"

#include "exactGeometry.h"
#include "messageCapture.h"
#include "sheetEngineFakes.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

#include <functional>

namespace {

constexpr double kSpacing = 5.0;

NestingWorker idleWorker()
{
    return NestingWorker({}, {}, {}, {}, kSpacing);
}

// A 3000 x 1500 sheet with square copies of side `side` at the given x positions along the top
// edge, ids from `firstId`, with matching source lists.
SheetNestResult spreadSheet(const QList<double> &xs, double side = 300, int firstId = 0,
                            double width = 3000)
{
    SheetNestResult sheet;
    sheet.name = QStringLiteral("S");
    sheet.width = width;
    sheet.height = 1500;
    for (int i = 0; i < xs.size(); ++i) {
        sheet.groups.append({rectRing(xs[i], 0, side, side), {}, QStringLiteral("P"), firstId + i});
        sheet.sourcePolygons.append(rectRing(0, 0, side, side));
        sheet.sourceNames.append(QStringLiteral("P"));
        sheet.sourceIds.append(firstId + i);
    }
    rebuildFlatLists(sheet);
    return sheet;
}

QStringList tailLines(const MessageCapture &capture)
{
    return capture.linesStartingWith(QStringLiteral("TAIL_COLUMN_PACK"));
}

// The line without its elapsed time, which the test cannot fix.
QString withoutElapsed(const QString &line)
{
    return QString(line).remove(QRegularExpression(QStringLiteral(" elapsedMs=\\d+$")));
}

QList<double> stripWidths(const QList<QSizeF> &containers)
{
    QList<double> widths;
    for (const QSizeF &size : containers)
        widths.append(size.width());
    return widths;
}

const QRegularExpression kLineFormat(QStringLiteral(
    "^TAIL_COLUMN_PACK committed=[01] beforeExtent=\\d+\\.\\d{2} afterExtent=\\d+\\.\\d{2} "
    "boundary=\\d+\\.\\d{2} ids=\\d+ areaDelta=0\\.0000 calls=\\d+ elapsedMs=\\d+$"));

} // namespace

TEST(TailColumnPack, bisectsToTheNarrowestStripAndCommitsTheShorterLayout)
{
    // Four 300 mm squares spread over the sheet (extent 2700) shelve into one column.
    QList<SheetNestResult> sheets{spreadSheet({0, 800, 1600, 2400})};
    NestingWorker worker = idleWorker();
    ShelfEngine engine(kSpacing);
    MessageCapture capture;
    tailColumnPack(worker, sheets, engine);

    const QStringList lines = tailLines(capture);
    ASSERT_EQ(lines.size(), 1);
    EXPECT_TRUE(kLineFormat.match(lines[0]).hasMatch()) << lines[0].toStdString();
    EXPECT_EQ(withoutElapsed(lines[0]),
              QStringLiteral("TAIL_COLUMN_PACK committed=1 beforeExtent=2700.00 "
                             "afterExtent=300.00 boundary=474.00 ids=4 areaDelta=0.0000 calls=15"));
    // lo = 2 * ceil((300 + 5) / 2) = 306: full width with all four configurations, seven even
    // midpoints, each stopping at its first success, and the last trial at hi with all four.
    EXPECT_EQ(stripWidths(engine.containers),
              (QList<double>{3000, 3000, 3000, 3000, 1652, 978, 642, 474, 390, 348, 326, 326,
                             326, 326, 326}));
    for (const QSizeF &size : engine.containers)
        EXPECT_EQ(size.height(), 1500);
    struct Row {
        int orderMode, bias;
        bool interlock;
    };
    const Row table[] = {{0, 0, false}, {1, 1, false}, {2, 0, false}, {0, 0, true}};
    for (int call = 0; call < 4; ++call) {
        const AttemptSettings &s = engine.settings[call];
        EXPECT_EQ(s.orderMode, table[call].orderMode) << call;
        EXPECT_EQ(s.placementBias, table[call].bias) << call;
        EXPECT_EQ(s.interlock, table[call].interlock) << call;
        EXPECT_EQ(s.placementMode, 1) << call;
        EXPECT_FALSE(s.prePairing) << call;
        EXPECT_TRUE(s.skipInterlock) << call;
        EXPECT_TRUE(s.minimiseUsedLength) << call;
        EXPECT_EQ(s.rasterResolution, 2.0) << call;
    }

    const SheetNestResult &packed = sheets[0];
    EXPECT_EQ(sheetRightExtent(packed), 300);
    EXPECT_EQ(packed.sourceIds, (QList<int>{0, 1, 2, 3}));
    EXPECT_EQ(packed.placedCopies, 4);
    EXPECT_EQ(packed.flatPolygons.size(), 4);
    EXPECT_EQ(packed.flatNames.size(), 4);
    QList<ExactCheck::Group> groups;
    for (const PlacedGroup &g : packed.groups)
        groups.append({g.contour, g.holes, g.name, {}, g.sourceItemId});
    EXPECT_EQ(ExactCheck::layoutProblems(groups, packed.width, packed.height, kSpacing),
              QStringList());
}

TEST(TailColumnPack, layoutAlreadyAtTheLeftEdgeIsNotCommitted)
{
    QList<SheetNestResult> sheets{spreadSheet({0})};
    const SheetNestResult before = sheets[0];
    NestingWorker worker = idleWorker();
    ShelfEngine engine(kSpacing);
    MessageCapture capture;
    tailColumnPack(worker, sheets, engine);

    const QStringList lines = tailLines(capture);
    ASSERT_EQ(lines.size(), 1);
    EXPECT_TRUE(kLineFormat.match(lines[0]).hasMatch()) << lines[0].toStdString();
    EXPECT_TRUE(lines[0].startsWith(
        QStringLiteral("TAIL_COLUMN_PACK committed=0 beforeExtent=300.00 afterExtent=300.00 ")));
    EXPECT_EQ(sheets[0].groups[0].contour, before.groups[0].contour);
}

// A plate of the sheet's full height at the left edge: any layout of it needs 300 mm of sheet
// length by its area alone, so none can end 1 mm further left, and no strip is tried.
TEST(TailColumnPack, tailWhosePartAreaNeedsItsLengthIsNotTried)
{
    QList<SheetNestResult> sheets{spreadSheet({0}, 300)};
    sheets[0].groups[0].contour = rectRing(0, 0, 300, 1500);
    sheets[0].sourcePolygons[0] = rectRing(0, 0, 300, 1500);
    rebuildFlatLists(sheets[0]);
    const SheetNestResult before = sheets[0];
    NestingWorker worker = idleWorker();
    ShelfEngine engine(kSpacing);
    MessageCapture capture;
    tailColumnPack(worker, sheets, engine);

    ASSERT_EQ(tailLines(capture).size(), 1);
    EXPECT_EQ(withoutElapsed(tailLines(capture)[0]),
              QStringLiteral("TAIL_COLUMN_PACK committed=0 beforeExtent=300.00 "
                             "afterExtent=300.00 boundary=3000.00 ids=1 areaDelta=0.0000 calls=0"));
    EXPECT_TRUE(engine.containers.isEmpty());
    EXPECT_EQ(sheets[0].groups[0].contour, before.groups[0].contour);
}

TEST(TailColumnPack, tailIsTheLeastFilledSheetAndTheFirstOfEqualOnes)
{
    // Sheet 1 is fuller; sheets 0 and 2 are equally filled, so sheet 0 is the tail.
    QList<SheetNestResult> sheets{spreadSheet({0, 2400}), spreadSheet({0, 800, 1600}, 300, 10),
                                  spreadSheet({0, 2400}, 300, 20)};
    const QList<SheetNestResult> before = sheets;
    NestingWorker worker = idleWorker();
    ShelfEngine engine(kSpacing);
    MessageCapture capture;
    tailColumnPack(worker, sheets, engine);

    ASSERT_EQ(tailLines(capture).size(), 1);
    EXPECT_TRUE(tailLines(capture)[0].contains(QStringLiteral("committed=1")));
    EXPECT_EQ(sheetRightExtent(sheets[0]), 300);
    EXPECT_EQ(sheets[1].groups[2].contour, before[1].groups[2].contour);
    EXPECT_EQ(sheets[2].groups[1].contour, before[2].groups[1].contour);
}

TEST(TailColumnPack, tailThatCannotBeTrustedIsLeftAloneWithoutALine)
{
    struct Case {
        const char *what;
        std::function<void(SheetNestResult &)> spoil;
    };
    const Case cases[] = {
        {"a copy id twice", [](SheetNestResult &s) { s.groups[1].sourceItemId = 0; }},
        {"a copy id below 0", [](SheetNestResult &s) { s.groups[1].sourceItemId = -1; }},
        {"groups missing a source id", [](SheetNestResult &s) { s.groups.removeLast(); }},
        {"source lists of unequal length", [](SheetNestResult &s) { s.sourceNames.removeLast(); }},
        {"no source lists",
         [](SheetNestResult &s) {
             s.sourcePolygons.clear();
             s.sourceNames.clear();
             s.sourceIds.clear();
         }},
    };
    for (const Case &c : cases) {
        QList<SheetNestResult> sheets{spreadSheet({0, 800, 1600})};
        c.spoil(sheets[0]);
        const QList<QPolygonF> before = sheets[0].flatPolygons;
        NestingWorker worker = idleWorker();
        ShelfEngine engine(kSpacing);
        MessageCapture capture;
        tailColumnPack(worker, sheets, engine);
        EXPECT_TRUE(tailLines(capture).isEmpty()) << c.what;
        EXPECT_TRUE(engine.containers.isEmpty()) << c.what;
        EXPECT_EQ(sheets[0].flatPolygons, before) << c.what;
    }
}

TEST(TailColumnPack, sheetWithoutWidthIsTheTailAndEndsThePass)
{
    QList<SheetNestResult> sheets{spreadSheet({0, 2400}), spreadSheet({0, 2400}, 300, 10, 0)};
    NestingWorker worker = idleWorker();
    ShelfEngine engine(kSpacing);
    MessageCapture capture;
    tailColumnPack(worker, sheets, engine);
    EXPECT_TRUE(tailLines(capture).isEmpty());
    EXPECT_TRUE(engine.containers.isEmpty());
}

TEST(TailColumnPack, fullWidthFailureIsReported)
{
    QList<SheetNestResult> sheets{spreadSheet({0, 800, 1600})};
    NestingWorker worker = idleWorker();
    ShelfEngine engine(kSpacing);
    engine.perCall = 2; // never all three copies
    MessageCapture capture;
    tailColumnPack(worker, sheets, engine);
    EXPECT_EQ(tailLines(capture),
              QStringList{"TAIL_COLUMN_PACK committed=0 reason=full-width-failed ids 3 calls 4"});
    EXPECT_EQ(sheetRightExtent(sheets[0]), 1900);
}

// The strip test alone allows a contour 0.25 mm past the strip, also past the sheet's bottom
// edge; such a layout must still fail, since it leaves the usable sheet.
TEST(TailColumnPack, stripAnswerPastTheSheetEdgeFailsItsConfiguration)
{
    struct Case {
        double overrun;
        QString line;
    };
    const Case cases[] = {
        {0.2, "TAIL_COLUMN_PACK committed=0 reason=full-width-failed ids 2 calls 4"},
        // The fixed answer is 605 mm wide: strips from 622 mm on take it, narrower ones fail
        // all four configurations, and no strip ends it further left than the full width.
        {0.0, "TAIL_COLUMN_PACK committed=1 beforeExtent=2700.00 afterExtent=605.00 "
              "boundary=3000.00 ids=2 areaDelta=0.0000 calls=24"},
    };
    for (const Case &c : cases) {
        QList<SheetNestResult> sheets{spreadSheet({0, 2400})};
        NestingWorker worker = idleWorker();
        ScriptedEngine engine;
        // Every call answers the two copies side by side, resting on the bottom edge.
        const double y = 1500 + c.overrun - 300;
        for (int k = 0; k < 40; ++k)
            engine.answers.append({{rectRing(0, y, 300, 300), {}, "P", {}, 0},
                                   {rectRing(305, y, 300, 300), {}, "P", {}, 1}});
        MessageCapture capture;
        tailColumnPack(worker, sheets, engine);
        ASSERT_EQ(tailLines(capture).size(), 1) << c.overrun;
        EXPECT_EQ(withoutElapsed(tailLines(capture)[0]), c.line) << c.overrun;
    }
}

// Ids, count and strip all right, but copy 1 comes back as a 200 mm square instead of its
// 300 mm one: the placed area falls short by 50,000 mm² and no configuration may take it.
TEST(TailColumnPack, answerWithACopyOfAnotherShapeIsNotCommitted)
{
    QList<SheetNestResult> sheets{spreadSheet({0, 2400})};
    const SheetNestResult before = sheets[0];
    NestingWorker worker = idleWorker();
    ScriptedEngine engine;
    for (int k = 0; k < 40; ++k)
        engine.answers.append({{rectRing(0, 0, 300, 300), {}, "P", {}, 0},
                               {rectRing(305, 0, 200, 200), {}, "P", {}, 1}});
    MessageCapture capture;
    tailColumnPack(worker, sheets, engine);
    EXPECT_EQ(tailLines(capture),
              QStringList{"TAIL_COLUMN_PACK committed=0 reason=full-width-failed ids 2 calls 4"});
    ASSERT_EQ(sheets[0].groups.size(), 2);
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(sheets[0].groups[i].contour, before.groups[i].contour) << i;
}

TEST(TailColumnPack, stopDuringTheTrialsLeavesTheSheet)
{
    QList<SheetNestResult> sheets{spreadSheet({0, 800, 1600, 2400})};
    const QList<QPolygonF> before = sheets[0].flatPolygons;
    NestingWorker worker = idleWorker();
    ShelfEngine engine(kSpacing);
    engine.onPlace = [&] {
        if (engine.containers.size() == 6)
            worker.requestStop();
    };
    MessageCapture capture;
    tailColumnPack(worker, sheets, engine);
    EXPECT_EQ(engine.containers.size(), 6);
    EXPECT_TRUE(tailLines(capture).isEmpty());
    EXPECT_EQ(sheets[0].flatPolygons, before);
}
