// The layout score of the refinement search: computing it for a multi-sheet layout, and the two
// orders that compare scores (acceptance with tolerances, the beam's exact order).
#include "nestingRefinementKernel.h"

#include <limits>

namespace NestingRefinement {

namespace {

// Slack for the box test in boxHolds, granted outwards on all four sides, so a part whose box
// touches or overshoots the hole's box by rounding noise still reaches the exact test.
constexpr double kHoleBoxSlack = 1e-7;
// A layout must gain more than this on a field to win on it ...
constexpr double kGainTolerance = 0.1;
// ... and loses on it once worse by more than this.
constexpr double kLossTolerance = 1e-7;
} // namespace

// Shoelace sum over the closed ring, made absolute so the winding direction does not matter. A 2
// by 3 rectangle sums to 12 and gives 6; an empty ring gives 0. On a stop `area` is left
// unwritten.
bool outlineArea(const QPolygonF &ring, const StopPredicate &stop, double &area)
{
    double sum = 0.0;
    const qsizetype n = ring.size();
    for (qsizetype i = 0; i < n; ++i) {
        if (stopAtPoint(i, stop))
            return false;
        const QPointF &p = ring[i];
        // The index wraps so the last point joins the first. A ring that repeats its first point
        // at the end gains only a zero term from that pair.
        const QPointF &q = ring[(i + 1) % n];
        sum += p.x() * q.y() - q.x() * p.y();
    }
    area = std::abs(sum) / 2.0;
    return true;
}

// Contour area less the area of each hole: 100 with holes of 30 and 20 gives 50. `area` is written
// only when no stop occurred.
bool partNetArea(const PolygonGroup &group, const StopPredicate &stop, double &area)
{
    double outline = 0.0;
    if (!outlineArea(group.contour, stop, outline))
        return false;
    for (const QPolygonF &hole : group.holes) {
        double holeArea = 0.0;
        if (!outlineArea(hole, stop, holeArea))
            return false;
        outline -= holeArea;
    }
    // Holes larger than the contour give 0 rather than a negative area, and a NaN also fails the
    // comparison and becomes 0.
    area = outline > 0.0 ? outline : 0.0;
    return true;
}

namespace {

// Compares the boxes where they stand, without turning them or allowing for the spacing. It is
// only a cheap filter ahead of partNestedInHole, which decides.
bool boxHolds(const QRectF &box, const QRectF &r)
{
    return r.left() >= box.left() - kHoleBoxSlack && r.top() >= box.top() - kHoleBoxSlack
        && box.left() + box.width() + kHoleBoxSlack >= r.left() + r.width()
        && box.top() + box.height() + kHoleBoxSlack >= r.top() + r.height();
}

// The hole boxes of one host; `part` is the host's index in the sheet's part list.
struct HoleBoxes {
    qsizetype part = 0;
    QList<QRectF> boxes;
};

// Adds the sheet's nested net area to `total`; false on a stop.
bool sheetNestedArea(const Sheet &sheet, double spacing, const StopPredicate &stop, double &total)
{
    // Hole boxes are gathered once per sheet, so the loop over parts below does not measure them
    // again for each part and host pair.
    QList<HoleBoxes> hosts;
    for (qsizetype j = 0; j < sheet.parts.size(); ++j) {
        if (stopRequested(stop))
            return false;
        const PolygonGroup &host = sheet.parts[j];
        if (host.holes.isEmpty())
            continue;
        HoleBoxes entry{j, {}};
        for (const QPolygonF &hole : host.holes) {
            if (stopRequested(stop))
                return false;
            entry.boxes.append(hole.boundingRect());
        }
        hosts.append(entry);
    }
    if (hosts.isEmpty())
        return true;
    for (qsizetype i = 0; i < sheet.parts.size(); ++i) {
        if (stopRequested(stop))
            return false;
        const PolygonGroup &part = sheet.parts[i];
        const QRectF r = part.contour.boundingRect();
        for (const HoleBoxes &host : hosts) {
            if (stopRequested(stop))
                return false;
            if (host.part == i)
                continue;
            bool boxFits = false;
            for (const QRectF &box : host.boxes) {
                if (stopRequested(stop))
                    return false;
                if (boxHolds(box, r)) {
                    boxFits = true;
                    break;
                }
            }
            if (!boxFits)
                continue;
            // False can also mean that the test was stopped, so the predicate is asked again
            // before the part is taken as not nested in this host.
            if (!partNestedInHole(part, sheet.parts[host.part], spacing, stop)) {
                if (stopRequested(stop))
                    return false;
                continue;
            }
            double area = 0.0;
            if (!partNetArea(part, stop, area))
                return false;
            total += area;
            // A part counts once, at the first host that holds it, even if it lies in a ring that
            // itself lies in a larger ring.
            break;
        }
    }
    return true;
}

} // namespace

// Resets the whole score, including nestedHoleArea, so it has to run before nestedHoleArea().
// False means a stop or a non-finite value, and the score may then be half filled. A layout
// without parts succeeds with the default score.
bool computeRefineScore(const QList<Sheet> &sheets, RefineScore &score, const StopPredicate &stop)
{
    constexpr double inf = std::numeric_limits<double>::infinity();
    score = RefineScore{};
    bool anyUsed = false;
    int lastIndex = 0;
    for (const Sheet &sheet : sheets) {
        if (stopRequested(stop))
            return false;
        if (sheet.parts.isEmpty())
            continue;
        ++score.usedSheets;
        score.usedArea += sheet.width * sheet.height;
        // The bounds start inverted, so contours without points leave them alone. A sheet whose
        // contours are all empty keeps infinite bounds and fails the check below.
        double minX = inf, maxX = -inf, minY = inf, maxY = -inf;
        for (const PolygonGroup &part : sheet.parts) {
            if (stopRequested(stop))
                return false;
            for (qsizetype i = 0; i < part.contour.size(); ++i) {
                if (stopAtPoint(i, stop))
                    return false;
                const QPointF &p = part.contour[i];
                minX = std::min(minX, p.x());
                maxX = std::max(maxX, p.x());
                minY = std::min(minY, p.y());
                maxY = std::max(maxY, p.y());
            }
        }
        if (!std::isfinite(minX) || !std::isfinite(maxX) || !std::isfinite(minY) || !std::isfinite(maxY))
            return false;
        // Extents are measured from x = 0, not from the leftmost part: parts spanning 100 to 300
        // add 300 here, but only a width of 200 to the bounding area.
        score.totalExtent += maxX;
        score.boundingArea += (maxY - minY) * (maxX - minX);
        // The last sheet is the used one with the highest `index`, whatever its place in the list;
        // on equal indices the earlier entry stays. `anyUsed` lets the first used sheet in even if
        // its index is 0 or less.
        if (!anyUsed || sheet.index > lastIndex) {
            anyUsed = true;
            lastIndex = sheet.index;
            score.lastSheetExtent = maxX;
        }
    }
    // Finite bounds can still overflow when multiplied or summed, so the totals are checked again.
    return std::isfinite(score.usedArea) && std::isfinite(score.totalExtent) && std::isfinite(score.boundingArea);
}

// Fills only the nestedHoleArea field. It stays 0 until every sheet is done, so a stop never
// leaves a partial sum in the score.
bool nestedHoleArea(const QList<Sheet> &sheets, RefineScore &score, double spacing, const StopPredicate &stop)
{
    double total = 0.0;
    score.nestedHoleArea = 0.0;
    for (const Sheet &sheet : sheets) {
        if (stopRequested(stop) || !sheetNestedArea(sheet, spacing, stop, total))
            return false;
    }
    if (stopRequested(stop))
        return false;
    score.nestedHoleArea = total;
    return std::isfinite(total);
}

// True only if `a` is a real improvement on `b`; equal scores and any NaN give false. With its
// tolerances this is no consistent sorting order, which is why the beam has its own.
bool compareRefineScore(const RefineScore &a, const RefineScore &b)
{
    for (const RefineScore *s : {&a, &b}) {
        if (std::isnan(s->usedArea) || std::isnan(s->lastSheetExtent) || std::isnan(s->totalExtent)
            || std::isnan(s->boundingArea) || std::isnan(s->nestedHoleArea))
            return false;
    }
    // Losses are tested before gains, so fewer sheets cannot make up for a larger used area, nor
    // the reverse.
    if (a.usedSheets > b.usedSheets || a.usedArea > b.usedArea)
        return false;
    if (a.usedSheets < b.usedSheets || a.usedArea < b.usedArea)
        return true;
    const std::pair<double, double> extents[] = {
        {a.lastSheetExtent, b.lastSheetExtent},
        {a.totalExtent, b.totalExtent},
        {a.boundingArea, b.boundingArea},
    };
    for (const auto &[x, y] : extents) {
        // Against 100, a value of 99.8 wins and 100.001 loses, while 99.95 decides nothing and
        // passes the choice to the next field.
        if (x < y - kGainTolerance)
            return true;
        if (x > y + kLossTolerance)
            return false;
    }
    // The one field where more is better, reached only when no extent decided.
    return a.nestedHoleArea > b.nestedHoleArea + kGainTolerance;
}

// Exact lexicographic order, smaller first, with no tolerances. nestedHoleArea takes no part, so
// scores differing only there rank as equal.
bool beamOrderBefore(const RefineScore &x, const RefineScore &y)
{
    if (x.usedSheets != y.usedSheets)
        return x.usedSheets < y.usedSheets;
    const std::pair<double, double> fields[] = {
        {x.usedArea, y.usedArea},
        {x.lastSheetExtent, y.lastSheetExtent},
        {x.totalExtent, y.totalExtent},
        {x.boundingArea, y.boundingArea},
    };
    // A NaN differs from everything and is smaller than nothing, so it ends the comparison with false.
    for (const auto &[a, b] : fields) {
        if (a != b)
            return a < b;
    }
    return false;
}

} // namespace NestingRefinement
