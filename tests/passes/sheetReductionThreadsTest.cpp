// The sheet reduction with its target trials side by side and its blank-sheet re-packs kept:
// for an engine that answers a request the same way every time it takes the decisions, writes
// the lines and counts the calls that it does on one thread.
#include "nestingPasses.h"
#include "nestingWorker.h"

#include "messageCapture.h"
#include "sheetReductionFixtures.h"
#include "shelfStandIn.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

using namespace SheetFixtures;

namespace {

constexpr double kSpacing = 5.0;

struct Reduced {
    QList<SheetNestResult> sheets;
    QStringList lines; // debug and info lines of the pass, the profile line without its time
    QStringList warnings;
    int engineCalls = 0;
};

Reduced reduce(const QList<SheetNestResult> &layout, int threads)
{
    NestingWorker worker({}, {}, {}, {}, kSpacing);
    ShelfStandIn engine(kSpacing, &worker.stopRequested);
    Reduced out;
    out.sheets = layout;
    MessageCapture capture;
    reduceSheets(worker, out.sheets, &engine, threads);
    for (const QString &line : capture.lines()) {
        if (line.startsWith("Sheet-reduction") || line.startsWith("Concentration")
            || line.startsWith("NEST_PROFILE"))
            out.lines.append(QString(line).remove(QRegularExpression(" ms=\\d+")));
    }
    out.warnings = capture.lines(QtWarningMsg);
    out.engineCalls = engine.callCount();
    return out;
}

Copy plate(int id, double x, double y, double w, double h, QList<QRectF> holes = {})
{
    return {id, QPointF(x, y), w, h, holes, QStringLiteral("Plate")};
}

} // namespace

TEST(SheetReductionThreads, severalThreadsTakeTheDecisionsOfOne)
{
    struct Case {
        const char *what;
        QList<SheetNestResult> layout;
        bool reusesRepacks; // fewer engine calls than on one thread
    };
    QList<Copy> lightest{plate(20, 2.5, 2.5, 990, 500,
                               {QRectF(100, 100, 100, 100), QRectF(400, 100, 100, 100)})};
    for (int i = 0; i < 5; ++i)
        lightest.append(plate(21 + i, 2.5 + i * 185.0, 507.5, 180, 180));
    const Case cases[] = {
        {"three light sheets end on one",
         {sheetOf("A", 1000, 1000, squareRows(idRange(0, 4), 100, kSpacing, 1000)),
          sheetOf("B", 1000, 1000, squareRows(idRange(4, 4), 100, kSpacing, 1000)),
          sheetOf("C", 1000, 1000, squareRows(idRange(8, 4), 100, kSpacing, 1000))},
         false},
        // C's four squares go two to A and two to B: B's trial must be made again with what
        // A left pending.
        {"a sheet split across two targets",
         {sheetOf("A", 1000, 1000, squareRows(idRange(0, 7), 300, kSpacing, 1000)),
          sheetOf("B", 1000, 1000, squareRows(idRange(7, 7), 300, kSpacing, 1000)),
          sheetOf("C", 1000, 1000, squareRows(idRange(14, 4), 300, kSpacing, 1000)),
          sheetOf("D", 1000, 1000, squareRows(idRange(18, 9), 300, kSpacing, 1000))},
         false},
        // No 600 mm plate fits beside another: every candidate re-packs the same unchanged
        // targets, and the re-packs are answered again from what was kept.
        {"targets re-packed again and again",
         {sheetOf("A", 1000, 1000, {plate(0, 2.5, 2.5, 600, 600)}),
          sheetOf("B", 1000, 1000, {plate(1, 2.5, 2.5, 600, 600)}),
          sheetOf("C", 1000, 1000, {plate(2, 2.5, 2.5, 600, 600)})},
         true},
        {"drained to the plate with its holes",
         {sheetOf("L", 1000, 1000, lightest), sheetOf("A", 1000, 1000, {plate(0, 2.5, 2.5, 990, 700)}),
          sheetOf("B", 1000, 1000, {plate(1, 2.5, 2.5, 990, 700)})},
         false},
        {"a merge of two sheets", {sheetOf("A", 1000, 1000, {plate(0, 2.5, 2.5, 700, 700)}),
                                   sheetOf("B", 1000, 1000, {plate(1, 2.5, 2.5, 700, 700)})},
         false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const Reduced one = reduce(c.layout, 1);
        const Reduced many = reduce(c.layout, 4);
        EXPECT_EQ(many.lines, one.lines);
        EXPECT_EQ(many.warnings, one.warnings);
        ASSERT_EQ(many.sheets.size(), one.sheets.size());
        for (qsizetype s = 0; s < one.sheets.size(); ++s) {
            EXPECT_EQ(many.sheets[s].name, one.sheets[s].name);
            EXPECT_EQ(many.sheets[s].sourceIds, one.sheets[s].sourceIds);
            ASSERT_EQ(many.sheets[s].groups.size(), one.sheets[s].groups.size());
            for (qsizetype g = 0; g < one.sheets[s].groups.size(); ++g)
                EXPECT_EQ(many.sheets[s].groups[g].contour, one.sheets[s].groups[g].contour);
        }
        if (c.reusesRepacks) {
            EXPECT_LT(many.engineCalls, one.engineCalls);
        }
    }
}
