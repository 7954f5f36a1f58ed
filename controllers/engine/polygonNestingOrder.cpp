// The main entry point `runGA` (group, order, place once, score) and the largest-first entry
// point.
#include "polygonNesting.h"
#include "polygonNestingGeometry.h"
#include "polygonNestingOrder.h"

#include <QDebug>
#include <QElapsedTimer>

#include <algorithm>
#include <limits>

namespace NestOrder {

// All three measures come from the contour's bounding box, not from its true area. A box of 30 by
// 10 gives 300, 30 and 40.
OrderKey orderKey(const PolygonGroup &group)
{
    const QRectF box = group.contour.boundingRect();
    return {box.width() * box.height(), std::max(box.width(), box.height()),
            box.width() + box.height()};
}

// Mode 4 keeps the input order through the indexes. The other modes pick a primary measure, larger
// first, and settle ties by box area and then by the longer side. Groups equal in all of these
// compare as equivalent, which std::sort needs from its comparator.
bool compareInitialOrder(const OrderKey &a, const OrderKey &b, int indexA, int indexB,
                         int orderMode)
{
    if (orderMode == 4)
        return indexA < indexB;
    double primaryA = a.area, primaryB = b.area;
    switch (orderMode) {
    case 1:
        primaryA = a.maxSide, primaryB = b.maxSide;
        break;
    case 2:
        // Smaller first: compare negated areas with the same "larger first" rule below.
        primaryA = -a.area, primaryB = -b.area;
        break;
    case 3:
        primaryA = a.sideSum, primaryB = b.sideSum;
        break;
    default:
        break;
    }
    if (primaryA != primaryB)
        return primaryA > primaryB;
    // In the modes whose primary measure is the area itself, this test cannot decide anything and
    // the longer side does.
    if (a.area != b.area)
        return a.area > b.area;
    return a.maxSide > b.maxSide;
}

// The placed share carries up to 1000 points, the compactness bonus up to 100, and utilisation is
// added as a plain ratio. With 8 of 10 groups placed, a used box of 60 percent of the sheet and
// utilisation 0.5, the fitness is 800 + 40 + 0.5 = 840.5. A total of zero leaves both scores at
// zero and avoids the division.
void scoreArrangement(Arrangement &arrangement, qsizetype total, const QPolygonF &container)
{
    arrangement.placedCount = int(arrangement.placement.size());
    arrangement.utilisation = 0.0;
    arrangement.fitness = 0.0;
    if (total <= 0)
        return;

    double netArea = 0.0;
    double minX = std::numeric_limits<double>::max(), minY = minX;
    double maxX = std::numeric_limits<double>::lowest(), maxY = maxX;
    bool anyContour = false;
    for (const PolygonGroup &group : std::as_const(arrangement.placement)) {
        // Holes are taken off the area of their group; a part seated in such a hole adds its own
        // area as a separate group.
        netArea += NestGeometry::polygonArea(group.contour);
        for (const QPolygonF &hole : group.holes)
            netArea -= NestGeometry::polygonArea(hole);
        for (const QPointF &p : group.contour) {
            minX = std::min(minX, p.x());
            minY = std::min(minY, p.y());
            maxX = std::max(maxX, p.x());
            maxY = std::max(maxY, p.y());
            anyContour = true;
        }
    }

    const QRectF sheet = container.boundingRect();
    // The sheet is measured by its bounding box, so for a container that is not a rectangle the
    // ratios refer to that box.
    const double containerArea = sheet.width() * sheet.height();
    double bonus = 0.0;
    if (containerArea > 0.0) {
        arrangement.utilisation = netArea / containerArea;
        // Without a single contour point the extremes still hold their start values and describe
        // no box.
        if (anyContour) {
            const double usedRatio = (maxX - minX) * (maxY - minY) / containerArea;
            if (usedRatio < 1.0)
                bonus = 1.0 - usedRatio;
        }
    }
    arrangement.fitness = 1000.0 * arrangement.placedCount / double(total) + 100.0 * bonus
        + arrangement.utilisation;
}

// The contour comes first and its holes follow, the same order as in loopNames, so a loop and its
// name share an index.
QList<QPolygonF> flattenGroups(const QList<PolygonGroup> &groups)
{
    QList<QPolygonF> loops;
    for (const PolygonGroup &group : groups) {
        loops.append(group.contour);
        loops.append(group.holes);
    }
    return loops;
}

// Names carry the group's position counted from 1. For a second group called A with one unnamed
// hole, the results are A_2 and A_hole1_2.
QList<QString> loopNames(const QList<PolygonGroup> &groups)
{
    QList<QString> result;
    for (qsizetype g = 0; g < groups.size(); ++g) {
        const PolygonGroup &group = groups[g];
        const QString suffix = QString::number(g + 1);
        // The two-argument form replaces both markers in one pass, so a percent sequence inside
        // the group's name is left as it is.
        result.append(QStringLiteral("%1_%2").arg(group.name, suffix));
        for (qsizetype j = 0; j < group.holes.size(); ++j) {
            const QString holeName = j < group.holeNames.size()
                ? group.holeNames[j]
                : QStringLiteral("%1_hole%2").arg(group.name).arg(j + 1);
            result.append(QStringLiteral("%1_%2").arg(holeName, suffix));
        }
    }
    return result;
}

} // namespace NestOrder

namespace {

using NestOrder::Arrangement;
using PolygonGroup = PolygonNesting::PolygonGroup;

// Read on the first evaluation in the process; later changes of the environment are ignored.
bool semiSwitchSet()
{
    // Presence alone counts, so the variable turns the switch on even when it is empty or 0.
    static const bool set = qEnvironmentVariableIsSet("QUILLON_SEMI");
    return set;
}

// Sorts indexes rather than groups and computes the keys once, so the comparator does not measure
// outlines again. Each key sits at its group's index.
QList<int> sortedInitialOrder(const QList<PolygonGroup> &groups, int orderMode)
{
    QList<NestOrder::OrderKey> keys;
    keys.reserve(groups.size());
    QList<int> order;
    for (qsizetype i = 0; i < groups.size(); ++i) {
        keys.append(NestOrder::orderKey(groups[i]));
        order.append(int(i));
    }
    std::sort(order.begin(), order.end(), [&](int a, int b) {
        return NestOrder::compareInitialOrder(keys[a], keys[b], a, b, orderMode);
    });
    return order;
}

// Groups with a negative id are left out, so the result can be shorter than the list and need not
// line up with it.
QList<int> placedIdsOf(const QList<PolygonGroup> &groups)
{
    QList<int> result;
    for (const PolygonGroup &group : groups) {
        if (group.id >= 0)
            result.append(group.id);
    }
    return result;
}

} // namespace

// Despite the name there is one placement and no generations. solution is assigned, but the names
// and both progress lists are appended to, so a caller that reuses its lists has to empty those
// itself. With no groups the call returns early, with the output lists untouched, placedIds
// cleared and groupCount at zero.
void PolygonNesting::runGA(QList<QPolygonF> &solution, QList<QString> &solutionNames,
                           QList<double> &fitnessProgress, QList<int> &placementProgress)
{
    const QList<PolygonGroup> groups = groupPolygons(polygons, names, ids);
    placedIds.clear();
    const int n = int(groups.size());
    groupCount = n;
    if (n == 0) {
        qDebug() << "No polygon groups to nest.";
        return;
    }

    QElapsedTimer runClock;
    runClock.start();
    qDebug() << "Nesting:" << n << "groups"
             << (qEnvironmentVariableIsSet("QUILLON_NFP") ? "(deterministic NFP-based, largest-first)"
                                                          : "(R-resolution semi-discrete)");

    Arrangement best;
    best.order = sortedInitialOrder(groups, orderMode);
    if (progressCallback)
        progressCallback(0, 0, n);
    qDebug() << "Placing shapes (greedy baseline)...";
    // Mode 1 forces the semi-discrete placer, a negative mode leaves the choice to the environment
    // switch, and other values use the NFP placer.
    const bool semi = placementMode == 1 || (placementMode < 0 && semiSwitchSet());
    best.placement = semi ? semiDiscretePlacement(groups, best.order, nullptr)
                          : nfpPlacement(groups, best.order, nullptr);
    NestOrder::scoreArrangement(best, n, container);

    if (progressCallback)
        progressCallback(n, best.placedCount, n);
    fitnessProgress.append(best.fitness);
    placementProgress.append(best.placedCount);
    if (progressCallback)
        progressCallback(n, best.placedCount, n);
    qDebug() << "Nesting complete: placed" << best.placedCount << "of" << n << "groups"
             << "in" << runClock.elapsed() << "ms";

    solution = NestOrder::flattenGroups(best.placement);
    placedGroups = best.placement;
    placedIds = placedIdsOf(best.placement);
    solutionNames.append(NestOrder::loopNames(best.placement));
}

// Uses the NFP placer whatever placementMode and orderMode say, and does no scoring. Without
// groups it returns before placedGroups and placedIds are written.
QList<PolygonNesting::PolygonGroup>
PolygonNesting::placeLargestFirst(const QList<PolygonGroup> *fixedGroups)
{
    const QList<PolygonGroup> groups = groupPolygons(polygons, names, ids);
    if (groups.isEmpty())
        return {};
    QList<double> areas;
    QList<int> order;
    for (qsizetype i = 0; i < groups.size(); ++i) {
        areas.append(NestOrder::orderKey(groups[i]).area);
        order.append(int(i));
    }
    // The stable sort keeps groups of equal area in input order, so repeated calls hand the placer
    // the same sequence.
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return areas[a] > areas[b]; });

    // The placer takes a writable pointer but only reads the fixed groups.
    QList<PolygonGroup> fixedCopy;
    if (fixedGroups)
        fixedCopy = *fixedGroups;
    // A missing list is passed on as null rather than as an empty one.
    const QList<PolygonGroup> placed = nfpPlacement(groups, order, fixedGroups ? &fixedCopy : nullptr);
    placedGroups = placed;
    placedIds = placedIdsOf(placed);
    return placed;
}
