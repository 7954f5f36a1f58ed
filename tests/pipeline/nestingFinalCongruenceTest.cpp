// The final invariant's congruence check: a copy that is not its part turned and moved (a
// mirror image, a hole out of place) makes the layout fall back like an overlap, with a warning
// naming the copy, both on a hand-made layout and on a stand-in engine's mirrored answer.
#include "nestingCongruence.h"
#include "nestingRun.h"
#include "nestingStages.h"
#include "nestingWorker.h"

#include "congruence.h"
#include "messageCapture.h"
#include "sheetEngineFakes.h"

#include <gtest/gtest.h>

#include <memory>

using Congruence::Shape;

namespace {

// A sheet with one copy of `shape` per entry: its copy id, where it goes and how it is turned;
// the source lists hold the shape as the job has it.
struct Copy {
    int id;
    double degrees;
    double dx, dy;
    bool mirror = false;
};

SheetNestResult sheetOf(const QString &name, const QString &part, const Shape &shape,
                        const QList<Copy> &copies)
{
    SheetNestResult sheet;
    sheet.name = name;
    sheet.width = 1000;
    sheet.height = 500;
    for (const Copy &c : copies) {
        const Shape placed = Congruence::transformed(shape, c.degrees, c.dx, c.dy, c.mirror);
        sheet.groups.append({placed.contour, placed.holes, part, c.id});
        for (const QPolygonF &loop : Congruence::loopsOf(shape)) {
            sheet.sourcePolygons.append(loop);
            sheet.sourceNames.append(part);
            sheet.sourceIds.append(c.id);
        }
    }
    rebuildFlatLists(sheet);
    return sheet;
}

NestRun runWithKnownGood(const QList<SheetNestResult> &knownGood)
{
    NestRun run;
    run.knownGood = knownGood;
    run.haveKnownGood = true;
    run.baselineIds = checkResultIdentity(knownGood);
    run.results = knownGood;
    return run;
}

// Mirrors every part it shelves within its own box: the layout stays legal, the parts do not.
class MirroringShelf : public ShelfEngine
{
public:
    using ShelfEngine::ShelfEngine;

    EngineCall place(const QPolygonF &container, const UnitLists &pool,
                     const AttemptSettings &s, const std::function<void(int, int, int)> &p) override
    {
        EngineCall call = ShelfEngine::place(container, pool, s, p);
        for (PolygonNesting::PolygonGroup &g : call.groups) {
            const QRectF box = g.contour.boundingRect();
            auto flip = [&box](QPolygonF &ring) {
                for (QPointF &q : ring)
                    q.setX(box.left() + box.right() - q.x());
            };
            flip(g.contour);
            for (QPolygonF &hole : g.holes)
                flip(hole);
        }
        return call;
    }
};

} // namespace

TEST(FinalCongruence, copyThatIsNotItsPartFallsBackWithAWarningNamingIt)
{
    const Shape bracket = Congruence::lBracket();
    const Shape plate = Congruence::offsetHolePlate();
    const QList<SheetNestResult> good{
        sheetOf("Steel", "Bracket", bracket, {{1, 0, 0, 0}, {2, 90, 300, 0}}),
        sheetOf("Steel (#2)", "Plate", plate, {{3, 180, 90, 60}, {4, 270, 200, 90}}),
    };
    QList<SheetNestResult> mirrored = good;
    mirrored[0] = sheetOf("Steel", "Bracket", bracket, {{1, 0, 0, 0}, {2, 90, 300, 120, true}});
    QList<SheetNestResult> plateMirrored = good;
    plateMirrored[1] = sheetOf("Steel (#2)", "Plate", plate, {{3, 180, 90, 60}, {4, 270, 200, 0, true}});
    QList<SheetNestResult> holeMoved = good;
    holeMoved[1].groups[0].holes[0].translate(5, 0);

    struct Case {
        const char *what;
        QList<SheetNestResult> layout;
        QString warning;
    };
    const Case cases[] = {
        {"intact", good, {}},
        {"a bracket mirrored", mirrored,
         "Final layout invariant failed — sheet 1 \"Steel\": copy 2 \"Bracket\" is not its part "
         "turned and moved (mirrored or reshaped outline) — reverting to known-good"},
        {"a plate mirrored: its outline fits, its hole does not", plateMirrored,
         "Final layout invariant failed — sheet 2 \"Steel (#2)\": copy 4 \"Plate\" is not its "
         "part turned and moved (holes out of place) — reverting to known-good"},
        {"a hole moved by 5 mm", holeMoved,
         "Final layout invariant failed — sheet 2 \"Steel (#2)\": copy 3 \"Plate\" is not its "
         "part turned and moved (holes out of place) — reverting to known-good"},
    };
    for (const Case &c : cases) {
        NestRun run = runWithKnownGood(good);
        run.results = c.layout;
        MessageCapture capture;
        EXPECT_EQ(applyFinalInvariant(run, 5.0), c.warning.isEmpty()) << c.what;
        EXPECT_EQ(capture.lines(QtWarningMsg),
                  c.warning.isEmpty() ? QStringList() : QStringList{c.warning})
            << c.what;
        for (qsizetype s = 0; s < good.size(); ++s) {
            for (qsizetype g = 0; g < good[s].groups.size(); ++g)
                EXPECT_EQ(run.results[s].groups[g].holes, good[s].groups[g].holes) << c.what;
        }
    }
}

// A whole run whose engine mirrors every part: the worker's own source lists reach the check,
// which names the first mirrored bracket. (That answer is also the copy the run falls back to;
// the delivered layout is only as good as the known-good copy.)
TEST(FinalCongruence, aRunNeverDeliversAStandInEnginesMirroredAnswer)
{
    QList<QPolygonF> polygons;
    QList<QString> names;
    QList<int> ids;
    for (int id = 0; id < 4; ++id) {
        const Shape shape = id % 2 ? Congruence::offsetHolePlate() : Congruence::lBracket();
        for (const QPolygonF &loop : Congruence::loopsOf(shape)) {
            polygons.append(loop);
            names.append(id % 2 ? "Plate" : "Bracket");
            ids.append(id);
        }
    }
    NestingWorker worker(polygons, names, ids, QList<RunSheet>{{"Sheet", 1000, 500, 1, true}}, 5.0);
    for (bool mirrors : {false, true}) {
        std::unique_ptr<ShelfEngine> engine = mirrors ? std::make_unique<MirroringShelf>(5.0)
                                                      : std::make_unique<ShelfEngine>(5.0);
        NestRun state;
        state.engine = engine.get();
        MessageCapture capture;
        runNestStages(worker, state, nestRunStages());
        const QStringList refusals = capture.linesStartingWith("Final layout invariant failed");
        if (!mirrors) {
            EXPECT_TRUE(refusals.isEmpty()) << qPrintable(refusals.join('\n'));
            continue;
        }
        // The mirrored copies are already taken out when the known-good copy is checked, and
        // the same engine's mirrored answers are refused when they are placed again: nothing
        // mirrored is delivered, and the warning says so.
        EXPECT_FALSE(capture.linesStartingWith("Known-good layout check failed").isEmpty());
        const IncongruentCopy delivered = firstIncongruentCopy(state.results);
        EXPECT_EQ(delivered.sheet, -1) << qPrintable(delivered.name) << " "
                                       << qPrintable(delivered.reason);
    }
}
