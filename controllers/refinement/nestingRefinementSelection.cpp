// What the refinement schedule tries next: which parts of a sheet to lift, which sheets of the
// same stock to offer them to, and which parts could move into a hole of their own sheet.
// Everything here reads the layout only and works on bounding boxes.
#include "nestingRefinementKernel.h"

#include <limits>

namespace NestingRefinement {

namespace {

// Starts inverted, so the first point sets all four bounds and a box that never received a point
// is recognised as empty.
struct Box {
    double minX = std::numeric_limits<double>::infinity();
    double maxX = -std::numeric_limits<double>::infinity();
    double minY = std::numeric_limits<double>::infinity();
    double maxY = -std::numeric_limits<double>::infinity();

    // Written as a negation so NaN bounds count as empty too. A single point or a flat line is not
    // empty.
    bool empty() const { return !(minX <= maxX && minY <= maxY); }
    double width() const { return maxX - minX; }
    double height() const { return maxY - minY; }
    double area() const
    {
        // With infinite area, a part without points sorts behind every finite one when the
        // smallest come first.
        return empty() ? std::numeric_limits<double>::infinity() : height() * width();
    }
};

// False on a stop.
bool ringBox(const QPolygonF &ring, const StopPredicate &stop, Box &box)
{
    box = Box{};
    for (qsizetype i = 0; i < ring.size(); ++i) {
        if (stopAtPoint(i, stop))
            return false;
        const QPointF &p = ring[i];
        // The running bound is the first argument of min and max, so a NaN coordinate is passed
        // over instead of spoiling the box.
        box.minX = std::min(box.minX, p.x());
        box.maxX = std::max(box.maxX, p.x());
        box.minY = std::min(box.minY, p.y());
        box.maxY = std::max(box.maxY, p.y());
    }
    return true;
}

// `position` is the index in the sheet's part list and also the last tie-breaker.
struct RankedPart {
    int position = 0;
    double area = 0.0;
    double maxX = 0.0;
};

// Written so that any comparison with NaN leaves the new part behind.
bool partPrecedes(const RankedPart &a, const RankedPart &b, int order)
{
    // Order 0 puts the smallest box first, order 1 the part reaching furthest right, then the
    // larger box, and any other order the largest box. Equal parts go by lower position, so the
    // result does not depend on where a window began.
    switch (order) {
    case 0:
        return a.area < b.area || (a.area == b.area && a.position < b.position);
    case 1:
        if (a.maxX > b.maxX)
            return true;
        if (a.maxX != b.maxX)
            return false;
        return a.area > b.area || (a.area == b.area && a.position < b.position);
    default:
        return a.area > b.area || (a.area == b.area && a.position < b.position);
    }
}

// Inserts before the first entry the new one precedes; keeps at most `limit` entries.
template<typename T, typename Precedes>
void insertRanked(QList<T> &ranked, const T &entry, qsizetype limit, Precedes precedes)
{
    qsizetype at = 0;
    while (at < ranked.size() && !precedes(entry, ranked[at]))
        ++at;
    // An entry that would land past the limit is dropped before insertion. With a limit of 3 and
    // three entries, one that precedes the second goes in at index 1 and pushes out the old third.
    if (at >= limit)
        return;
    ranked.insert(at, entry);
    if (ranked.size() > limit)
        ranked.removeLast();
}

// `fits` counts pairs, so one hole that could take three of the source parts adds 3.
struct RankedSheet {
    int position = 0;
    int fits = 0;
    double freeArea = 0.0;
};

// Hole fits outrank free area: a sheet with one fit goes before a nearly empty sheet with none.
// The position makes the order total for equal ratings.
bool sheetPrecedes(const RankedSheet &a, const RankedSheet &b)
{
    if (a.fits != b.fits)
        return a.fits > b.fits;
    if (a.freeArea != b.freeArea)
        return a.freeArea > b.freeArea;
    return a.position < b.position;
}

// Free area and the count of (hole, source part) pairs that fit; false on a stop.
bool rateTarget(const Sheet &sheet, const QList<Box> &sourceBoxes, double spacing, const StopPredicate &stop,
                RankedSheet &rated)
{
    // Sheet area less part contours plus their holes. A 100 by 100 sheet with one 40 by 40 part
    // that has a 10 by 10 hole gives 10000 - 1600 + 100 = 8500.
    rated.freeArea = sheet.width * sheet.height;
    for (const PolygonGroup &part : sheet.parts) {
        if (stopRequested(stop))
            return false;
        double area = 0.0;
        if (!outlineArea(part.contour, stop, area))
            return false;
        rated.freeArea -= area;
        for (const QPolygonF &hole : part.holes) {
            if (stopRequested(stop))
                return false;
            Box box;
            if (!outlineArea(hole, stop, area) || !ringBox(hole, stop, box))
                return false;
            rated.freeArea += area;
            for (const Box &source : sourceBoxes) {
                if (stopRequested(stop))
                    return false;
                // Only box sizes are compared here; holes that already contain a part count as
                // well.
                if (fitsHoleBox(source.width(), source.height(), box.width(), box.height(), spacing))
                    ++rated.fits;
            }
        }
    }
    return true;
}

// Stopped is kept apart from NoHole so that an interrupted test is not taken for an answer.
enum class Seat { Wanted, AlreadySeated, NoHole, Stopped };

// Whether the part at `c` could go into a hole of another part of the sheet by its box, and
// whether it already stands in one.
Seat holeSeat(const Sheet &sheet, qsizetype c, double spacing, const StopPredicate &stop)
{
    Box own;
    if (!ringBox(sheet.parts[c].contour, stop, own))
        return Seat::Stopped;
    // An empty box has a width and height of minus infinity, which would pass the size comparison
    // in fitsHoleBox.
    if (own.empty())
        return Seat::NoHole;
    bool wanted = false;
    for (qsizetype j = 0; j < sheet.parts.size(); ++j) {
        if (stopRequested(stop))
            return Seat::Stopped;
        if (j == c)
            continue;
        for (const QPolygonF &hole : sheet.parts[j].holes) {
            if (stopRequested(stop))
                return Seat::Stopped;
            Box box;
            if (!ringBox(hole, stop, box))
                return Seat::Stopped;
            // The cheap size test comes first, so partNestedInHole runs only for hosts with a hole
            // big enough by its box.
            if (!fitsHoleBox(own.width(), own.height(), box.width(), box.height(), spacing))
                continue;
            // The first hole of j that would take the part decides for all of j's holes.
            if (partNestedInHole(sheet.parts[c], sheet.parts[j], spacing, stop))
                return Seat::AlreadySeated;
            // A false from partNestedInHole may come from a stop, so this check must precede
            // marking the part as wanted.
            if (stopRequested(stop))
                return Seat::Stopped;
            wanted = true;
            // Leaves only this host's holes. The remaining hosts are still searched, because the
            // part may already stand in one of them, and AlreadySeated overrides a fit found
            // earlier.
            break;
        }
    }
    return wanted ? Seat::Wanted : Seat::NoHole;
}

} // namespace

// Takes the spacing off both sides of the hole and tries the part upright and turned by a quarter.
// A 30 by 10 part in a 20 by 40 hole with spacing 2 has 16 by 36 free: upright fails on 30, turned
// fits. Passing says nothing about the true outlines.
bool fitsHoleBox(double w, double h, double hw, double hh, double s)
{
    const double freeW = hw - 2.0 * s;
    const double freeH = hh - 2.0 * s;
    return (freeW >= w && freeH >= h) || (freeW >= h && freeH >= w);
}

// Ranks all parts when `windowStart` is negative, otherwise only a window of up to kPickWindow
// parts, and returns at most kPickedParts positions, best first. A stop also returns an empty
// list, so callers have to ask the predicate to tell the two apart.
QList<int> pickSheetParts(const Sheet &sheet, int order, const StopPredicate &stop, int windowStart)
{
    const qsizetype n = sheet.parts.size();
    const qsizetype considered = windowStart < 0 ? n : std::min<qsizetype>(n, kPickWindow);
    QList<RankedPart> ranked;
    for (qsizetype i = 0; i < considered; ++i) {
        if (stopRequested(stop))
            return {};
        // The window wraps around the end: with 10 parts and a start of 8 it visits 8, 9, 0, 1 and
        // so on. Capping the window at `n` keeps a part from being visited twice, and with no
        // parts the loop never reaches the modulo.
        const int position = windowStart < 0 ? int(i) : int((windowStart + i) % n);
        Box box;
        if (!ringBox(sheet.parts[position].contour, stop, box))
            return {};
        insertRanked(ranked, RankedPart{position, box.area(), box.maxX}, kPickedParts,
                     [order](const RankedPart &a, const RankedPart &b) { return partPrecedes(a, b, order); });
    }
    QList<int> positions;
    for (const RankedPart &entry : ranked) {
        if (stopRequested(stop))
            return {};
        positions.append(entry.position);
    }
    return positions;
}

// Returns the best kRankedTargets sheets for the given source parts, as indices into `sheets`. An
// invalid source, no suitable sheet and a stop all give an empty list.
QList<int> rankTargetSheets(const QList<Sheet> &sheets, int source, const QList<int> &sourceParts,
                            double spacing, const StopPredicate &stop)
{
    if (source < 0 || source >= sheets.size())
        return {};
    const Sheet &from = sheets[source];
    QList<Box> sourceBoxes;
    for (int position : sourceParts) {
        if (stopRequested(stop))
            return {};
        if (position < 0 || position >= from.parts.size())
            continue;
        Box box;
        if (!ringBox(from.parts[position].contour, stop, box))
            return {};
        // Empty boxes are left out because their negative infinite size would count as fitting and
        // inflate the `fits` rating.
        if (!box.empty())
            sourceBoxes.append(box);
    }
    QList<RankedSheet> ranked;
    for (int i = 0; i < sheets.size(); ++i) {
        if (stopRequested(stop))
            return {};
        const Sheet &sheet = sheets[i];
        // Only sheets of the same stock that already hold parts qualify, so a move to a ranked
        // sheet never opens an unused one.
        if (i == source || sheet.parts.isEmpty() || sheet.stockKey != from.stockKey)
            continue;
        RankedSheet rated{i, 0, 0.0};
        if (!rateTarget(sheet, sourceBoxes, spacing, stop, rated))
            return {};
        bool stopped = false;
        insertRanked(ranked, rated, kRankedTargets, [&](const RankedSheet &a, const RankedSheet &b) {
            // The comparison polls the predicate too. Once stopped it keeps answering true, which
            // ends the insertion scan at once; the list is then discarded below.
            stopped = stopped || stopRequested(stop);
            return stopped || sheetPrecedes(a, b);
        });
        if (stopped)
            return {};
    }
    QList<int> positions;
    for (const RankedSheet &entry : ranked)
        positions.append(entry.position);
    return positions;
}

// Selects up to `limit` parts that could move into another part's hole and do not stand in one
// yet. A stop discards the parts found so far.
QList<int> pickHoleFillParts(const Sheet &sheet, const QList<int> &picked, int limit, double spacing,
                             const StopPredicate &stop)
{
    QList<int> candidates;
    for (int position : picked) {
        if (position >= 0 && position < sheet.parts.size() && !candidates.contains(position))
            candidates.append(position);
    }
    // The picked parts keep their priority and the rest follow in sheet order: picks 4 and 1 out
    // of five parts give 4, 1, 0, 2, 3.
    for (int i = 0; i < sheet.parts.size(); ++i) {
        if (!candidates.contains(i))
            candidates.append(i);
    }
    QList<int> selection;
    for (int c : candidates) {
        // Checked before holeSeat so that no further seat test runs once the selection is full; a
        // limit of 0 or less selects nothing.
        if (selection.size() >= limit)
            break;
        if (stopRequested(stop))
            return {};
        switch (holeSeat(sheet, c, spacing, stop)) {
        case Seat::Wanted: selection.append(c); break;
        case Seat::Stopped: return {};
        case Seat::AlreadySeated:
        case Seat::NoHole: break;
        }
    }
    return selection;
}

} // namespace NestingRefinement
