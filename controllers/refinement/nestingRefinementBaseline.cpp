// The identity check of the refinement search: whether a layout is a faithful rearrangement of
// the layout the search started from, and the records of that starting layout.
#include "nestingRefinementKernel.h"

#include <algorithm>

namespace NestingRefinement {

namespace {

// The quarter turns of the candidate search: (x, y) → (−y, x) per turn.
QPointF turned(const QPointF &p, int turn)
{
    // Quarter turns need sign changes and swaps but no sine or cosine, so they add no rounding:
    // (3, 1) becomes (-1, 3), (-3, -1) or (1, -3).
    switch (turn) {
    case 1: return QPointF(-p.y(), p.x());
    case 2: return QPointF(-p.x(), -p.y());
    case 3: return QPointF(p.y(), -p.x());
    default: return p;
    }
}

bool pointMatches(const QPointF &p, const QPointF &q, const QPointF &p0, const QPointF &q0, int turn)
{
    // Both points are taken relative to their ring set's first contour point, which cancels the
    // move between the two layouts.
    const QPointF t = turned(p - p0, turn);
    const QPointF d = q - q0;
    // Without this an infinite coordinate would make the tolerance infinite as well, and the
    // comparison below would accept it.
    if (!std::isfinite(d.x()) || !std::isfinite(d.y()))
        return false;
    const double m = std::max({std::abs(p.x()), std::abs(p.y()), std::abs(t.x()), std::abs(t.y()),
                               std::abs(q.x()), std::abs(q.y())});
    // Relative to the coordinates' magnitude, plus a floor for turns of points near the origin.
    const double tol = 1e-12 * m + 1e-7;
    // With coordinates up to 2000 the tolerance is 2e-9 + 1e-7, so about 1.02e-7 on each axis.
    return std::abs(t.x() - d.x()) <= tol && std::abs(t.y() - d.y()) <= tol;
}

enum class Match { Yes, No, Stopped };

// Every ring of `placed` equals the baseline's ring at the same position under `turn` and one
// common move; point counts are already known to agree.
Match matchesUnderTurn(const PolygonGroup &base, const PolygonGroup &placed, int turn, const StopPredicate &stop)
{
    // These two points serve the holes as well, so a hole that shifted against its contour does
    // not match. Points are compared index by index, so a ring that starts at another vertex fails
    // too. The contours must not be empty, which sameCounts ensures.
    const QPointF p0 = base.contour.first();
    const QPointF q0 = placed.contour.first();
    // Counts on across the rings, so that the stop test is paced by total points and not restarted
    // for each hole.
    qsizetype visited = 0;
    const auto ringMatches = [&](const QPolygonF &p, const QPolygonF &q) {
        for (qsizetype i = 0; i < p.size(); ++i, ++visited) {
            if (stopAtPoint(visited, stop))
                return Match::Stopped;
            if (!pointMatches(p[i], q[i], p0, q0, turn))
                return Match::No;
        }
        return Match::Yes;
    };
    Match m = ringMatches(base.contour, placed.contour);
    for (qsizetype h = 0; m == Match::Yes && h < base.holes.size(); ++h)
        m = ringMatches(base.holes[h], placed.holes[h]);
    return m;
}

bool sameCounts(const PolygonGroup &base, const PolygonGroup &placed, const StopPredicate &stop)
{
    if (placed.contour.size() != base.contour.size() || placed.contour.isEmpty())
        return false;
    if (placed.holes.size() != base.holes.size())
        return false;
    for (qsizetype h = 0; h < base.holes.size(); ++h) {
        // A stop gives the same answer as a mismatch. The hole counts were compared above, which
        // makes the index valid in both lists.
        if (stopRequested(stop) || placed.holes[h].size() != base.holes[h].size())
            return false;
    }
    return true;
}

bool partMatchesBaseline(const PolygonGroup &part, const Sheet &sheet, const BaselinePart &base,
                         const StopPredicate &stop)
{
    // A part may move to another sheet, but just to one of the same stock.
    if (base.stockKey != sheet.stockKey)
        return false;
    if (part.name != base.group.name || part.holeNames != base.group.holeNames)
        return false;
    if (!sameCounts(base.group, part, stop))
        return false;
    // The first turn that fits is enough. A part turned by any other angle does not count as the
    // same part, unless its points still agree within the tolerance.
    for (int turn = 0; turn < 4; ++turn) {
        switch (matchesUnderTurn(base.group, part, turn, stop)) {
        case Match::Yes: return true;
        // Ends the search at once; to the caller a stop looks like a failed match.
        case Match::Stopped: return false;
        case Match::No: break;
        }
    }
    return false;
}

} // namespace

BaselineBuild buildBaseline(const QList<Sheet> &sheets, BaselineSheets &baselineSheets,
                            BaselineParts &baselineParts, const StopPredicate &stop)
{
    // Fills both maps as it goes, so after Stopped or Invalid they may be partly filled and are
    // usable only after Built. Entries already in them would count as duplicates, so they should
    // come in empty.
    for (const Sheet &sheet : sheets) {
        if (stopRequested(stop))
            return BaselineBuild::Stopped;
        if (sheet.index < 0 || baselineSheets.contains(sheet.index))
            return BaselineBuild::Invalid;
        if (!std::isfinite(sheet.width) || !std::isfinite(sheet.height) || sheet.width <= 0.0 || sheet.height <= 0.0)
            return BaselineBuild::Invalid;
        baselineSheets.insert(sheet.index, sheet);
        for (const PolygonGroup &part : sheet.parts) {
            if (stopRequested(stop))
                return BaselineBuild::Stopped;
            // Part ids must be unique across the sheets, not just within one, since the later
            // check looks parts up by id alone.
            if (part.id < 0 || baselineParts.contains(part.id))
                return BaselineBuild::Invalid;
            baselineParts.insert(part.id, BaselinePart{part, sheet.stockKey});
        }
    }
    return BaselineBuild::Built;
}

bool sameSize(double a, double b)
{
    // A relative test cannot work against zero, so an absolute limit is used there.
    if (a == 0.0 || b == 0.0)
        return std::abs(a - b) <= 1e-12;
    // Relative to the smaller size: for 1000, a difference of 5e-10 gives 500 <= 1000 and passes,
    // while 2e-9 gives 2000 and fails.
    return std::abs(a - b) * 1e12 <= std::min(std::abs(a), std::abs(b));
}

bool validateAgainstBaseline(const QList<Sheet> &sheets, double spacing, const BaselineSheets &baselineSheets,
                             const BaselineParts &baselineParts, const StopPredicate &stop)
{
    QSet<int> seenSheets;
    QSet<int> seenParts;
    for (const Sheet &sheet : sheets) {
        if (stopRequested(stop))
            return false;
        const auto b = baselineSheets.constFind(sheet.index);
        // A sheet must be known and appear once. It may be missing altogether, because the final
        // count looks at parts and not at sheets.
        if (b == baselineSheets.cend() || seenSheets.contains(sheet.index))
            return false;
        if (!sameSize(sheet.width, b->width) || !sameSize(sheet.height, b->height) || sheet.stockKey != b->stockKey)
            return false;
        seenSheets.insert(sheet.index);
        for (const PolygonGroup &part : sheet.parts) {
            if (stopRequested(stop))
                return false;
            const auto e = baselineParts.constFind(part.id);
            if (e == baselineParts.cend() || seenParts.contains(part.id))
                return false;
            if (!partMatchesBaseline(part, sheet, *e, stop))
                return false;
            seenParts.insert(part.id);
        }
        // The checks above compare shapes and identity; this one looks at where the parts lie on
        // the sheet and how far apart.
        if (!validatePlacementList(sheet.parts, QSizeF(sheet.width, sheet.height), spacing, stop))
            return false;
    }
    if (stopRequested(stop))
        return false;
    // Each part seen is known and was counted once, so equal totals mean that none was lost: 9
    // seen out of 10 fails.
    return seenParts.size() == baselineParts.size();
}

} // namespace NestingRefinement
