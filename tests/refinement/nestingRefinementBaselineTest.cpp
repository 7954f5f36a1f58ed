// The identity check of the refinement search against the layout it started from.
#include "nestingRefinementKernel.h"
#include "nestingRefinementFixtures.h"
#include "refinementStopSweep.h"
#include "congruence.h"

#include <gtest/gtest.h>

#include <functional>
#include <random>

using namespace NestingRefinement;
using namespace RefinementFixtures;

namespace {

// Checks that validateAgainstBaseline accepts a rearranged layout only while the parts keep their
// identity, their stock and a legal position. The tests take a baseline from a start layout with
// baselineOf(), alter a copy of that layout and hand both to passes(), which fixes the spacing and
// by default passes an empty stop predicate. turnedAbout() supplies a permitted transformation and
// mirrored() a forbidden one. Positions found by the hole search go through the same check, so
// search and validator are held to one notion of identity.
constexpr double kSpacing = 5.0;

// group() gives every part id 1, so parts that share a layout get their own id here.
Group withId(Group g, int id, const QString &name = QStringLiteral("part"))
{
    g.id = id;
    g.name = name;
    return g;
}

// A chiral bracket (no turn maps it onto its mirror image) with a named bore, top-left at (x, y).
Group bracket(double x, double y)
{
    const Congruence::Shape shape = Congruence::lBracket();
    Group g = group(shape.contour, shape.holes);
    g.holeNames = {QStringLiteral("Bore")};
    return withId(moved(g, x, y), 1, QStringLiteral("Bracket"));
}

Sheet sheetOf(int index, const QString &stock, const QList<Group> &parts)
{
    return Sheet{1000, 500, stock, index, parts};
}

// Two sheets of stock A and one of stock B.
QList<Sheet> startLayout()
{
    // Ids 1 to 4 are unique across the sheets, and sheet 1 holds a single part, so a case can
    // empty or remove it by touching one part.
    return {sheetOf(0, "A", {bracket(100, 100), withId(square(700, 300, 50), 2)}),
            sheetOf(1, "A", {withId(square(100, 100, 50), 3)}),
            sheetOf(2, "B", {withId(square(100, 100, 50), 4)})};
}

struct Baseline {
    BaselineSheets sheets;
    BaselineParts parts;
};

Baseline baselineOf(const QList<Sheet> &layout)
{
    Baseline b;
    // EXPECT, not ASSERT, because ASSERT macros need a function returning void; a failed build is
    // reported and the baseline is still returned.
    EXPECT_EQ(buildBaseline(layout, b.sheets, b.parts, {}), BaselineBuild::Built);
    return b;
}

bool passes(const QList<Sheet> &layout, const Baseline &b, const StopPredicate &stop = {})
{
    return validateAgainstBaseline(layout, kSpacing, b.sheets, b.parts, stop);
}

// Each point turned about `pivot` by quarter turns ((x, y) → (−y, x) per turn), then moved.
Group turnedAbout(Group g, int turns, QPointF pivot, QPointF move)
{
    // Contour and holes share one pivot, so the part turns as a rigid body. Swapping the
    // coordinates and negating one avoids the rounding that a sine and cosine would add.
    const auto apply = [&](QPolygonF &ring) {
        for (QPointF &p : ring) {
            QPointF d = p - pivot;
            for (int t = 0; t < turns; ++t)
                d = QPointF(-d.y(), d.x());
            p = pivot + d + move;
        }
    };
    apply(g.contour);
    for (QPolygonF &hole : g.holes)
        apply(hole);
    return g;
}

Group mirrored(Group g)
{
    const QRectF box = g.contour.boundingRect();
    // x becomes left + right − x, which swaps the box's two sides: in a box from 100 to 150, x =
    // 110 goes to 140. The bounding box stays the same, so a mirrored part still lies within its
    // sheet and only its shape can cause a rejection.
    const double axis = box.left() + box.right();
    const auto apply = [&](QPolygonF &ring) {
        for (QPointF &p : ring)
            p.setX(axis - p.x());
    };
    apply(g.contour);
    for (QPolygonF &hole : g.holes)
        apply(hole);
    return g;
}

// Most cases change one property of the start layout. The two spacing cases bracket the tolerance:
// a square at x = 45.0015 ends at 95.0015, leaving 4.9985 to the bracket's edge at 100, and is
// refused; at 45.0005 the gap is 4.9995 and passes. The width cases do the same for sheet sizes.
TEST(ValidateAgainstBaseline, acceptsOnlyFaithfulRearrangements)
{
    using Edit = std::function<void(QList<Sheet> &)>;
    struct Case {
        const char *name;
        Edit edit;
        bool valid;
    };
    Group &(*bracketOf)(QList<Sheet> &) = [](QList<Sheet> &l) -> Group & { return l[0].parts[0]; };
    // The pivot lies left of the sheet, so a turn alone carries the bracket off it and each case
    // adds a move that brings it back. Two turns take the point (100, 100) to (-174.5, 725), and
    // the move (300, -550) puts it at (125.5, 175).
    const QPointF pivot(-37.25, 412.5);
    const Case cases[] = {
        {"unchanged", [](QList<Sheet> &) {}, true},
        {"moved by (+250, -3)", [&](QList<Sheet> &l) { bracketOf(l) = moved(bracketOf(l), 250, -3); }, true},
        {"turned once about a point and moved",
         [&](QList<Sheet> &l) { bracketOf(l) = turnedAbout(bracketOf(l), 1, pivot, QPointF(650, -200)); }, true},
        {"turned twice about a point and moved",
         [&](QList<Sheet> &l) { bracketOf(l) = turnedAbout(bracketOf(l), 2, pivot, QPointF(300, -550)); }, true},
        {"turned three times about a point and moved",
         [&](QList<Sheet> &l) { bracketOf(l) = turnedAbout(bracketOf(l), 3, pivot, QPointF(450, -100)); }, true},
        {"mirrored in place", [&](QList<Sheet> &l) { bracketOf(l) = mirrored(bracketOf(l)); }, false},
        {"contour starts at another vertex",
         [&](QList<Sheet> &l) {
             // The outline is the same closed ring, only listed from its second vertex; the check
             // expects the vertices in their baseline order.
             QPolygonF &c = bracketOf(l).contour;
             c.append(c.takeFirst());
         },
         false},
        {"a contour point more",
         [&](QList<Sheet> &l) { bracketOf(l).contour.insert(1, QPointF(150, 100)); }, false},
        {"hole dropped", [&](QList<Sheet> &l) { bracketOf(l).holes.clear(); }, false},
        {"width 1000.0000000001", [](QList<Sheet> &l) { l[1].width = 1000.0000000001; }, true},
        {"width 1000.000001", [](QList<Sheet> &l) { l[1].width = 1000.000001; }, false},
        {"height NaN", [](QList<Sheet> &l) { l[1].height = qQNaN(); }, false},
        {"sheet on another stock", [](QList<Sheet> &l) { l[1].stockKey = "B"; }, false},
        {"part moved to a sheet of another stock",
         [](QList<Sheet> &l) { l[2].parts.append(moved(l[1].parts.takeFirst(), 300, 0)); }, false},
        {"part dropped", [](QList<Sheet> &l) { l[1].parts.clear(); }, false},
        {"part twice on its sheet",
         [](QList<Sheet> &l) { l[1].parts.append(moved(l[1].parts[0], 300, 0)); }, false},
        {"part also on another sheet",
         [](QList<Sheet> &l) { l[0].parts.append(moved(l[1].parts[0], 300, 0)); }, false},
        {"sheet gone, its part on a sheet of the same stock",
         [](QList<Sheet> &l) {
             // Copy first, remove after: the part then exists exactly once, on a sheet with the
             // same stock. Without the removal this would be the duplicate that the case above
             // refuses.
             l[0].parts.append(moved(l[1].parts[0], 300, 0));
             l.removeAt(1);
         },
         true},
        {"sheets in another order", [](QList<Sheet> &l) { std::swap(l[0], l[2]); }, true},
        {"unknown index", [](QList<Sheet> &l) { l[1].index = 7; }, false},
        {"index twice", [](QList<Sheet> &l) { l[1].index = 0; }, false},
        {"name changed", [&](QList<Sheet> &l) { bracketOf(l).name = "Bracket 2"; }, false},
        {"hole name changed", [&](QList<Sheet> &l) { bracketOf(l).holeNames = {"Bore 2"}; }, false},
        {"hole name dropped", [&](QList<Sheet> &l) { bracketOf(l).holeNames.clear(); }, false},
        {"id changed", [](QList<Sheet> &l) { l[1].parts[0].id = 9; }, false},
        // The bracket's left edge runs along x = 100 over its whole height.
        {"parts spacing - 0.0015 apart",
         [](QList<Sheet> &l) { l[0].parts[1] = withId(square(45.0015, 100, 50), 2); }, false},
        {"parts spacing - 0.0005 apart",
         [](QList<Sheet> &l) { l[0].parts[1] = withId(square(45.0005, 100, 50), 2); }, true},
        {"part out of its sheet", [](QList<Sheet> &l) { l[1].parts[0] = moved(l[1].parts[0], 900, 0); }, false},
    };
    const Baseline baseline = baselineOf(startLayout());
    for (const Case &c : cases) {
        // A fresh copy for each case, so edits do not add up, while the baseline is shared.
        QList<Sheet> layout = startLayout();
        c.edit(layout);
        EXPECT_EQ(passes(layout, baseline), c.valid) << c.name;
    }
}

TEST(ValidateAgainstBaseline, emptyLayouts)
{
    const Baseline none = baselineOf({});
    EXPECT_TRUE(passes({}, none));
    EXPECT_FALSE(passes({}, baselineOf(startLayout())));
    // Sheets without parts only: the parts must still all be there.
    const Baseline emptySheets = baselineOf({sheetOf(3, "A", {})});
    // A baseline sheet without parts may disappear from the layout, but a sheet whose index the
    // baseline lacks is refused even when it is empty.
    EXPECT_TRUE(passes({}, emptySheets));
    EXPECT_TRUE(passes({sheetOf(3, "A", {})}, emptySheets));
    EXPECT_FALSE(passes({sheetOf(3, "A", {})}, none));
}

TEST(ValidateAgainstBaseline, sizeEqualityIsRelative)
{
    struct Case {
        double a;
        double b;
        bool equal;
    };
    // Against zero the limit is absolute: 1e-12 passes and 2e-12 does not. Between nonzero values
    // it is relative, so 1e-20 and 2e-20 differ although they are far closer together. NaN equals
    // nothing, itself included.
    const Case cases[] = {
        {1000, 1000.0000000001, true}, {1000, 1000.000001, false}, {0, 1e-12, true},
        {0, 2e-12, false},             {1e-20, 2e-20, false},      {qQNaN(), qQNaN(), false},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(sameSize(c.a, c.b), c.equal) << c.a << " " << c.b;
        // The comparison must not depend on which side is the baseline.
        EXPECT_EQ(sameSize(c.b, c.a), c.equal) << c.b << " " << c.a;
    }
}

TEST(ValidateAgainstBaseline, everyPollStopsTheCheck)
{
    // A 600-point outline, so the point loop polls more than once.
    QPolygonF fine;
    for (int i = 0; i < 600; ++i)
        fine.append(QPointF(500 + 40 * std::cos(2 * M_PI * i / 600), 250 + 40 * std::sin(2 * M_PI * i / 600)));
    QList<Sheet> layout = startLayout();
    layout[1].parts.append(withId(group(fine), 5));
    const Baseline baseline = baselineOf(layout);
    // Three turns about the origin and the move make (x, y) into (y, 300 − x), so (100, 100) lands
    // on (100, 200) and the check has a turned part to match.
    layout[0].parts[0] = turnedAbout(layout[0].parts[0], 3, QPointF(0, 0), QPointF(0, 300));
    RefinementStops::expectEveryStopGivesNothing([&](const StopPredicate &stop) { return passes(layout, baseline, stop); },
                                                 "validateAgainstBaseline");
}

// Random sheets of parts on a grid, some with holes; a lifted part is offered back to its sheet.
// Whatever turn the search picks, its positions keep the part's identity; a mirror never does.
TEST(ValidateAgainstBaseline, candidatePositionsKeepIdentity)
{
    QSet<int> turnsSeen;
    int candidates = 0;
    for (unsigned seed = 1; seed <= 6; ++seed) {
        std::mt19937 rng(seed);
        std::uniform_real_distribution<double> size(12, 40);
        std::uniform_real_distribution<double> small(4, 9);
        std::bernoulli_distribution smallPart(0.3);
        Sheet sheet{600, 400, "A", 0, {}};
        for (int cell = 0; cell < 18; ++cell) {
            // Six columns and three rows, 100 apart: cell 7 is centred on (150, 150). With a
            // radius of at most 40, neighbours stay at least 20 apart, well over the spacing of 5.
            const double cx = 50 + 100 * (cell % 6);
            const double cy = 50 + 100 * (cell / 6);
            // Cells 4, 9 and 14 stay empty, which leaves 15 parts and free room for the lifted
            // one.
            if (cell % 5 == 4)
                continue;
            // About three parts in ten are small enough to have a chance of fitting into the hole
            // of a larger one.
            Group g = randomPart(rng, cx, cy, smallPart(rng) ? small(rng) : size(rng));
            g.id = cell;
            g.name = QStringLiteral("part %1").arg(cell);
            sheet.parts.append(g);
        }
        const QList<Sheet> layout{sheet};
        const Baseline baseline = baselineOf(layout);
        ASSERT_TRUE(passes(layout, baseline)) << "seed " << seed;

        for (int lift = 0; lift < sheet.parts.size(); lift += 4) {
            QList<Group> others = sheet.parts;
            const Group part = others.takeAt(lift);
            const CandidateRequest request{8, 24, false, -1, -1};
            SearchTrace trace;
            const QList<Group> found =
                findHoleCandidates(part, others, QSizeF(600, 400), kSpacing, request, {}, &trace);
            for (qsizetype i = 0; i < found.size(); ++i) {
                ++candidates;
                // rotations runs parallel to the returned list: entry i is the turn of candidate
                // i.
                turnsSeen.insert(trace.rotations.value(i));
                QList<Sheet> placed = layout;
                placed[0].parts = others;
                // The part goes back at the end of the list, not at its old place, so the order of
                // parts on a sheet must not matter to the check.
                placed[0].parts.append(found[i]);
                EXPECT_TRUE(passes(placed, baseline)) << "seed " << seed << " part " << lift << " candidate " << i;

                // Alone on a sheet, so that only identity can fail.
                const QList<Sheet> alone{Sheet{600, 400, "A", 0, {part}}};
                const Baseline single = baselineOf(alone);
                EXPECT_TRUE(passes({Sheet{600, 400, "A", 0, {found[i]}}}, single));
                EXPECT_FALSE(passes({Sheet{600, 400, "A", 0, {mirrored(found[i])}}}, single))
                    << "seed " << seed << " part " << lift << " candidate " << i;
            }
        }
    }
    // Guards against an empty pass: without candidates the loops above would check nothing, and
    // all four turns have to occur.
    EXPECT_GT(candidates, 20);
    EXPECT_EQ(turnsSeen.size(), 4);
}

} // namespace
