// The two congruence checks (the test oracle and the final invariant's own) must agree with
// each other and with what a shop calls the same part: turned and moved is the part, mirrored
// or with a hole elsewhere is not.
#include "congruence.h"
#include "nestingCongruence.h"

#include <gtest/gtest.h>

using Congruence::Shape;

namespace {

// Runs pairs of source and placed shapes through both checks, then has the final check search
// whole sheets for a copy that does not match. The helpers bring a shape into the form the final
// check takes and vary it in ways that leave the part the same: loop direction, starting corner
// and rounding. In both checks an empty text means a match; otherwise the text gives the reason.
PlacedGroup placed(const Shape &shape)
{
    PlacedGroup group;
    group.contour = shape.contour;
    group.holes = shape.holes;
    group.name = QStringLiteral("part");
    group.sourceItemId = 4;
    return group;
}

// Flips only the order of the points, so A B C D becomes D C B A: the winding turns round and the
// loop also starts at another corner.
Shape reversedLoops(Shape shape)
{
    std::reverse(shape.contour.begin(), shape.contour.end());
    for (QPolygonF &hole : shape.holes)
        std::reverse(hole.begin(), hole.end());
    return shape;
}

// Moves each coordinate to the nearest multiple of step, at most half a step away. With step
// 0.001, 250.0004 is 250000.4 steps, which rounds to 250000 and gives 250.000. The step must not
// be zero.
Shape rounded(Shape shape, double step)
{
    auto round = [step](QPolygonF &ring) {
        for (QPointF &p : ring)
            p = QPointF(std::round(p.x() / step) * step, std::round(p.y() / step) * step);
    };
    round(shape.contour);
    for (QPolygonF &hole : shape.holes)
        round(hole);
    return shape;
}

// With corner 2, A B C D becomes C D A B. The corner must lie within the contour; the holes stay
// as they are.
Shape startingElsewhere(Shape shape, int corner)
{
    std::rotate(shape.contour.begin(), shape.contour.begin() + corner, shape.contour.end());
    return shape;
}

} // namespace

TEST(Congruence, turnedAndMovedIsThePartMirroredOrDisplacedIsNot)
{
    const Shape bracket = Congruence::lBracket();
    const Shape plate = Congruence::offsetHolePlate();
    // Outline and hole turn in opposite directions with the same offset, so each loop alone is
    // congruent with its original, but no single motion carries both.
    Shape holeTurnedBack = Congruence::transformed(plate, 90, 500, 20);
    holeTurnedBack.holes = Congruence::transformed(plate, -90, 500, 20).holes;
    Shape holeLeftBehind = Congruence::transformed(plate, 0, 7, 11);
    holeLeftBehind.holes = plate.holes;
    Shape bore = Congruence::transformed(bracket, 180, 300, 200);
    bore.holes.clear();
    Shape extraHole = Congruence::transformed(bracket, 0, 0, 0);
    extraHole.holes.append(QPolygonF(QRectF(5, 30, 10, 10)));

    struct Case {
        const char *name;
        Shape source;
        Shape placed;
        bool same;
        // Only the row without its bore sets this; the other rows take the value of same.
        bool finalAccepts = same; // the final check leaves a lost loop to the identity checks
    };
    const Case cases[] = {
        {"bracket moved", bracket, Congruence::transformed(bracket, 0, 7, 11), true},
        {"bracket a quarter turn", bracket, Congruence::transformed(bracket, 90, 250, 0), true},
        {"bracket at 37 degrees", bracket, Congruence::transformed(bracket, 37, 40, 60), true},
        {"bracket half a turn, loops walked the other way", bracket,
         reversedLoops(Congruence::transformed(bracket, 180, 120, 70)), true},
        {"bracket outline starting at another corner", bracket,
         startingElsewhere(Congruence::transformed(bracket, 270, 0, 120), 2), true},
        {"bracket rounded to 0.001 mm", bracket,
         rounded(Congruence::transformed(bracket, 90, 250.0004, 0.0003), 0.001), true},
        {"plate turned three quarters", plate, Congruence::transformed(plate, 270, 0, 90), true},
        {"bracket mirrored", bracket, Congruence::transformed(bracket, 0, 0, 0, true), false},
        {"bracket mirrored and turned", bracket, Congruence::transformed(bracket, 90, 250, 0, true),
         false},
        {"plate mirrored", plate, Congruence::transformed(plate, 0, 90, 0, true), false},
        {"plate mirrored and turned", plate, Congruence::transformed(plate, 180, 0, 0, true), false},
        {"plate whose hole turned the other way", plate, holeTurnedBack, false},
        {"plate whose hole stayed behind", plate, holeLeftBehind, false},
        {"bracket without its bore", bracket, bore, false, true},
        {"bracket with a hole it does not have", bracket, extraHole, false},
        {"bracket a little longer", bracket,
         Congruence::transformed(Congruence::lBracket(120.5), 90, 0, 0), false},
    };
    for (const Case &c : cases) {
        const QString oracle = Congruence::mismatch(c.source, c.placed);
        EXPECT_EQ(oracle.isEmpty(), c.same) << c.name << ": " << oracle.toStdString();
        const QString final = congruenceFault(Congruence::loopsOf(c.source), placed(c.placed));
        EXPECT_EQ(final.isEmpty(), c.finalAccepts) << c.name << ": " << final.toStdString();
    }
    // The oracle's wording is pinned too: a mirrored outline is named as such, and a misplaced
    // hole by its index, counted from 0.
    EXPECT_EQ(Congruence::mismatch(bracket, Congruence::transformed(bracket, 90, 0, 0, true)),
              "mirror image");
    EXPECT_EQ(Congruence::mismatch(plate, holeTurnedBack), "hole 0 out of place");
}

// The final invariant's check looks each copy up in the sheet's source outlines by its id.
TEST(Congruence, finalCheckNamesTheFirstCopyThatIsNotItsPart)
{
    const Shape bracket = Congruence::lBracket();
    SheetNestResult good;
    good.name = QStringLiteral("Steel");
    SheetNestResult bad = good;
    // The three source lists run in parallel, one entry per loop, so all loops of one part repeat
    // its id. Both sheets get the same bracket under ids 3 and 5.
    for (SheetNestResult *sheet : {&good, &bad}) {
        for (int id : {3, 5}) {
            for (const QPolygonF &loop : Congruence::loopsOf(bracket)) {
                sheet->sourcePolygons.append(loop);
                sheet->sourceNames.append(QStringLiteral("Bracket"));
                sheet->sourceIds.append(id);
            }
        }
    }
    PlacedGroup three = placed(Congruence::transformed(bracket, 90, 100, 0));
    three.sourceItemId = 3;
    three.name = QStringLiteral("Bracket");
    PlacedGroup five = three;
    five.sourceItemId = 5;
    good.groups = {three, five};
    // The good sheet already holds its own copy of this group, so replacing it with a mirrored one
    // changes only the bad sheet.
    five = placed(Congruence::transformed(bracket, 90, 100, 200, true));
    five.sourceItemId = 5;
    five.name = QStringLiteral("Bracket");
    bad.groups = {three, five};

    EXPECT_EQ(firstIncongruentCopy({good, good}).sheet, -1);
    const IncongruentCopy found = firstIncongruentCopy({good, bad});
    // Sheets count from 0, and -1 above means that no copy was at fault. Copy 3 on the same sheet
    // matches and is passed over.
    EXPECT_EQ(found.sheet, 1);
    EXPECT_EQ(found.copyId, 5);
    EXPECT_EQ(found.name, "Bracket");
    EXPECT_EQ(found.reason, "mirrored or reshaped outline");
}
