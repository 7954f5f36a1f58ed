// The area measures every post-optimisation pass compares sheets and parts by.
#include "nestingPasses.h"

#include <QMap>
#include <QSet>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// Outlines of fewer than three points have no area; testing the count keeps a malformed ring
// from being read at all.
double areaOfRing(const QPolygonF &ring)
{
    return ring.size() >= 3 ? shoelaceArea(ring) : 0.0;
}

// Each ring's area comes back non-negative, so holes are subtracted whatever their winding: a 10
// by 10 contour with a 4 by 5 hole gives 80.
double clampedNetArea(const PlacedGroup &group)
{
    double area = areaOfRing(group.contour);
    for (const QPolygonF &hole : group.holes)
        area -= areaOfRing(hole);
    return area > 0.0 ? area : 0.0;
}

double groupsArea(const SheetNestResult &sheet)
{
    double sum = 0.0;
    for (const PlacedGroup &group : sheet.groups)
        sum += clampedNetArea(group);
    return sum;
}

} // namespace

double shoelaceArea(const QPolygonF &outline)
{
    if (outline.isEmpty())
        return 0.0;
    double sum = 0.0;
    // Starting from the last point makes the first step add the closing edge, so the outline need
    // not repeat its first point.
    QPointF previous = outline.last();
    for (const QPointF &current : outline) {
        sum += previous.x() * current.y() - previous.y() * current.x();
        previous = current;
    }
    // The sum is twice the signed area; its sign only tells the winding direction.
    return std::abs(sum) * 0.5;
}

double groupNetArea(const PlacedGroup &group)
{
    return clampedNetArea(group);
}

double sheetFreeArea(const SheetNestResult &sheet)
{
    // Counts part area only, so the spacing between parts is reported as free.
    const double free = sheet.width * sheet.height - groupsArea(sheet);
    return free > 0.0 ? free : 0.0;
}

double sheetFillRatio(const SheetNestResult &sheet)
{
    const double area = sheet.width * sheet.height;
    return area > 0.0 ? groupsArea(sheet) / area : 0.0;
}

// Rings sharing an id form one copy, contour first, holes after: ids 7, 7, 9 with areas 100, 20,
// 50 total 80 and 50, giving 50.
double smallestPartNetArea(const QList<QPolygonF> &polygons, const QList<int> &ids)
{
    QMap<int, double> totals;
    QSet<int> seen;
    const qsizetype count = std::min(polygons.size(), ids.size());
    for (qsizetype i = 0; i < count; ++i) {
        const double area = areaOfRing(polygons[i]);
        if (seen.contains(ids[i])) {
            totals[ids[i]] -= area; // a hole of a copy already met
        } else {
            seen.insert(ids[i]);
            totals[ids[i]] += area;
        }
    }
    // Without this return, empty input would yield infinity.
    if (totals.isEmpty())
        return 0.0;
    double smallest = std::numeric_limits<double>::infinity();
    for (double total : std::as_const(totals))
        smallest = std::min(smallest, std::max(0.0, total));
    return smallest;
}
