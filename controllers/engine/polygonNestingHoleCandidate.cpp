// One filler tried inside one opening: the opening's test context, then the four quarter
// turns at sampled positions through containment, clearance and exact validation.
#include "nestingRefinement.h"
#include "polygonNestingGeometry.h"
#include "polygonNestingHoleFirst.h"

#include <QDebug>
#include <QSizeF>

#include <cmath>

namespace HoleFirst {

using NestGeometry::offsetLoops;
using NestGeometry::rotateGroupToOrigin;
using NestGeometry::translateGroup;

namespace {

// Equal within a relative 1e-12, or within 1e-12 of zero.
bool nearlyEqual(double a, double b)
{
    // With a zero operand the relative test would shrink its own limit to zero and accept only an
    // exact match, so a fixed limit applies: 0 and 5e-13 count as equal.
    if (a == 0.0 || b == 0.0)
        return std::abs(a - b) <= 1e-12;
    // The difference is measured against the smaller magnitude: 1000 and 1000.0000000005 differ by
    // 5e-10, which scales to about 500 and stays under 1000, so they are equal.
    return std::abs(a - b) * 1e12 <= std::min(std::abs(a), std::abs(b));
}

// Cross product of the two edges that meet at point i + 1. Indices wrap, so the corners at the
// seam are covered too. The sign tells the turning direction and zero means straight on or a
// repeated point: (0,0), (10,0), (10,10) gives 10 * 10 - 0 * 0 = 100.
double turnAt(const QPolygonF &p, qsizetype i)
{
    const qsizetype n = p.size();
    const QPointF a = p[i], b = p[(i + 1) % n], c = p[(i + 2) % n];
    return (b.x() - a.x()) * (c.y() - b.y()) - (b.y() - a.y()) * (c.x() - b.x());
}

} // namespace

// Gives +1 or -1 when all real corners turn the same way, and 0 when the turns are mixed or the
// outline is degenerate. Use corners only with a nonzero result, because some of the zero exits
// leave it filled.
int convexTurnSign(const QPolygonF &polygon, QPolygonF &corners)
{
    corners.clear();
    // prepareContext passes closed loops, so even a triangle arrives with four points.
    if (polygon.size() < 4)
        return 0;
    int sign = 0;
    for (qsizetype i = 0; i < polygon.size(); ++i) {
        const double cross = turnAt(polygon, i);
        // Turns this small count as straight. The repeated closing point forms an edge of zero
        // length, whose product is 0, and is passed over here as well.
        if (cross > -1e-9 && cross < 1e-9)
            continue;
        const int s = cross > 0 ? 1 : -1;
        if (sign != 0 && s != sign)
            return 0;
        sign = s;
    }
    if (sign == 0)
        return 0;
    corners = polygon;
    // containedAt forms the closing edge by wrapping its index, so the repeated first point is
    // dropped from the corner list.
    while (corners.size() > 1 && nearlyEqual(corners.last().x(), corners.first().x())
           && nearlyEqual(corners.last().y(), corners.first().y()))
        corners.removeLast();
    if (corners.size() <= 2)
        return 0;
    // The sign is read again from the trimmed list because that is the list containedAt walks.
    for (qsizetype i = 0; i < corners.size(); ++i) {
        const double cross = turnAt(corners, i);
        if (std::abs(cross) > 1e-9)
            return cross > 0 ? 1 : -1;
    }
    return 0;
}

// Runs once per visit, since the opening's outline stays the same while fillers are seated. The
// group lists do change, so collectNeighbours refreshes them separately.
void HoleFirstPass::prepareContext(HoleTestContext &context, const Opening &opening)
{
    // The band stops 0.05 mm short of the spacing: the exact validation decides the last few
    // hundredths, the band only keeps hopeless positions away from the edge.
    QList<QPolygonF> loops{opening.outline};
    // With spacing 2 the outline is offset by -1.95; at a spacing of 0.05 or less it is used as it
    // is.
    if (spacing - 0.05 > 0.0) {
        ++regionOperations;
        loops = offsetLoops(opening.outline, -(spacing - 0.05));
    }
    context.allowed = Region(loops);
    context.fillPolygon = QPolygonF();
    // The offset may leave several loops or none. Then fillPolygon stays empty, convexTurnSign
    // returns 0 and containedAt relies on the region alone.
    if (loops.size() == 1) {
        context.fillPolygon = loops.first();
        if (!context.fillPolygon.isEmpty() && context.fillPolygon.last() != context.fillPolygon.first())
            context.fillPolygon.append(context.fillPolygon.first());
    }
    context.convexSign = legacyMode ? 0 : convexTurnSign(context.fillPolygon, context.cornerPolygon);
}

// Builds two lists with different reach: neighbours, which guides the sampling, takes groups whose
// box meets the opening itself, while nearby, which feeds the exact validation and exactAttempt,
// also takes those within the spacing around it.
void HoleFirstPass::collectNeighbours(HoleTestContext &context, const Opening &opening) const
{
    context.neighbours.clear();
    context.nearby.clear();
    // The host has to be appended first, because exactAttempt addresses it as part 0 of this list.
    if (opening.hostIndex >= 0 && opening.hostIndex < sheetGroups.size())
        context.nearby.append(sheetGroups[opening.hostIndex]);
    // QRectF::intersects ignores boxes that merely touch, so the extra 0.01 keeps a group exactly
    // one spacing away in the list.
    const double reach = spacing + 0.01;
    const QRectF near = opening.bounds.adjusted(-reach, -reach, reach, reach);
    for (int index : grid.neighbours(near)) {
        if (index == opening.hostIndex)
            continue;
        const QRectF &box = groupBounds[index];
        if (box.intersects(opening.bounds))
            context.neighbours.append(workingGroups[index]);
        if (box.intersects(near))
            context.nearby.append(sheetGroups[index]);
    }
}

// Tries a cheap proof with the filler's bounding box first, then tests the real outline against
// the allowed region.
bool HoleFirstPass::containedAt(const HoleTestContext &context, const RotatedSlot &slot, double x,
                                double y) const
{
    if (context.convexSign != 0) {
        const QPolygonF &q = context.cornerPolygon;
        const qsizetype m = q.size();
        const double left = x + slot.bounds.left(), top = y + slot.bounds.top();
        const QPointF corners[] = {{left, top}, {left + slot.bounds.width(), top},
                                   {left, top + slot.bounds.height()},
                                   {left + slot.bounds.width(), top + slot.bounds.height()}};
        // The box test can only accept. In a convex polygon a box with all four corners inside
        // lies inside completely, and the filler with it; if a corner sticks out, a round filler
        // may still fit, so the outline test decides.
        bool inside = true;
        for (const QPointF &p : corners) {
            for (qsizetype j = 0; j < m && inside; ++j) {
                const QPointF a = q[j], b = q[(j + 1) % m];
                // Multiplying by convexSign makes the inner side positive for either winding. For
                // the edge (0,0)-(10,0) with sign +1, the point (4,-1) gives 10 * -1 - 4 * 0 = -10
                // and is outside.
                const double side = (b.x() - a.x()) * (p.y() - a.y()) - (p.x() - a.x()) * (b.y() - a.y());
                if (side * context.convexSign < -1e-9)
                    inside = false;
            }
        }
        if (inside)
            return true;
    }
    const QPointF shift(x, y);
    for (const QPointF &p : slot.outline) {
        if (!context.allowed.contains(p + shift))
            return false;
    }
    // Points inside are not enough in a concave opening, where an edge between two inner points
    // can cut across a notch, so the contour must not cross the boundary either.
    return !context.allowed.meetsLoop(slot.group.contour, shift);
}

// Grows the filler by the full spacing and leaves the other groups as they are. The grown region
// is built on first use, kept in the slot at the origin and merely shifted for each position. The
// host is skipped because its hole edge is containedAt's concern.
bool HoleFirstPass::clearAt(const Opening &opening, RotatedSlot &slot, double x, double y)
{
    if (!slot.clearanceReady) {
        QList<QPolygonF> loops{slot.group.contour};
        if (spacing > 0.0) {
            ++regionOperations;
            loops = offsetLoops(slot.group.contour, spacing);
        }
        slot.clearance = Region(loops);
        slot.clearanceReady = true;
    }
    const QPointF shift(x, y);
    for (int index : grid.neighbours(slot.clearance.bounds().translated(shift))) {
        if (index != opening.hostIndex && slot.clearance.overlaps(shift, groupRegions[index]))
            return false;
    }
    return true;
}

// Seats the filler at the first position that passes all tests, run in the order containment,
// clearance, exact validation, and returns true. Returns false when no angle yields a seat.
bool HoleFirstPass::evaluateHoleCandidate(HoleTestContext &context, const Opening &opening,
                                          const FillerCandidate &candidate)
{
    const int f = candidate.fillerIndex;
    const PolygonGroup &filler = fillers[f];
    const int shapeClass = classes.fillerClass[f];
    // Fillers of one class share the slots of their representative, so outline and clearance are
    // prepared once per shape and angle.
    FillerShape &classShape = fillerShapes[size_t(classes.shapeRepresentative[f])];
    const NestingRefinement::StopPredicate validationStop = [this] {
        return stopRequested() || openingTimeUp();
    };
    const QSizeF sheetSize = sheet.size();

    for (int k = 0; k < 4; ++k) {
        const int angle = 90 * k;
        RotatedSlot &slot = classShape.rotatedSlots[size_t(k)];
        if (!slot.outlineReady) {
            slot.group = rotateGroupToOrigin(filler, angle);
            slot.outline = slot.group.contour;
            slot.bounds = slot.group.contour.boundingRect();
            slot.outlineReady = true;
        }
        const double w = slot.bounds.width(), h = slot.bounds.height();
        const QRectF &o = opening.bounds;
        // Range of the box's top-left corner: an opening from 100 to 150 with spacing 2 and a
        // filler 30 wide allows x from 102 to 118.
        const double xlo = o.left() + spacing, xhi = o.left() + o.width() - spacing - w;
        const double ylo = o.top() + spacing, yhi = o.top() + o.height() - spacing - h;
        // The slack of 0.01 keeps a filler that fits with nothing to spare from being lost to
        // rounding.
        if (xlo - 0.01 > xhi || ylo - 0.01 > yhi)
            continue;

        QList<double> xs, ys;
        sampleAxisPositions(Axis::X, xlo, xhi, w, context.neighbours, spacing, legacyMode, xs);
        sampleAxisPositions(Axis::Y, ylo, yhi, h, context.neighbours, spacing, legacyMode, ys);
        int tested = 0, contained = 0, clear = 0;
        bool seatedHere = false;
        bool stop = false;
        for (qsizetype yi = 0; yi < ys.size() && !stop && !seatedHere; ++yi) {
            for (qsizetype xi = 0; xi < xs.size(); ++xi) {
                // A stop request also ends the loop: once stopped, validation refuses every
                // position and the loop would only burn the rest of the budget.
                if (openingTimeUp() || stopRequested()) {
                    stop = true;
                    break;
                }
                const double x = xs[xi], y = ys[yi];
                ++tested;
                ++positionsTested;
                if (!containedAt(context, slot, x, y))
                    continue;
                ++contained;
                if (!clearAt(opening, slot, x, y))
                    continue;
                ++clear;
                // The slot may stem from another filler of the class, so the seat is built from
                // this filler's own group.
                const PolygonGroup seat = translateGroup(rotateGroupToOrigin(filler, angle), x, y);
                if (!NestingRefinement::validateSheetPlacements(
                        translateGroup(seat, -sheet.left(), -sheet.top()), context.nearby, sheetSize,
                        spacing, validationStop))
                    continue;
                seatFiller(f, seat);
                // In legacy mode both budgets count from the last seat instead of from the start.
                if (legacyMode) {
                    passTimer.restart();
                    openingTimer.restart();
                }
                seatedHere = true;
                break;
            }
        }
        if (qEnvironmentVariableIsSet("QUILLON_HOLE_TRACE")) {
            qDebug() << "Hole-first" << filler.name << "angle" << angle << "opening" << opening.bounds
                     << "part" << slot.bounds << "tested" << tested << "contained" << contained
                     << "clear" << clear << "elapsed" << passTimer.elapsed();
        }
        if (seatedHere)
            return true;
    }
    // Also reached when time ran out, so this entry lasts only for the current round; visitOpening
    // checks the clocks before it records a lasting failure.
    failedShapes.insert(shapeClass);
    return false;
}

} // namespace HoleFirst
