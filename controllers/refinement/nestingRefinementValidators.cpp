// The layout validators: yes/no answers on placed parts that the engine, the pipeline and the
// post-optimisation passes take as the ground truth of a legal layout.
#include "nestingRefinementKernel.h"

#include <QHash>
#include <QStringList>

#include <algorithm>
#include <cmath>
#include <exception>
#include <vector>

namespace NestingRefinement {

namespace {

// Between a new part and the parts already on the sheet.
constexpr double kSheetPlacementTolerance = 1e-7;
// Between the parts of a whole list: looser, so a layout re-packed on a 1e-3 mm grid passes.
constexpr double kPlacementListTolerance = 0.001;
constexpr double kHoleBoundsSlack = 1e-7;

bool validSpacing(double spacing)
{
    return std::isfinite(spacing) && spacing >= 0.0 && spacing <= kMaxKernelCoordinate;
}

bool validSheetAndSpacing(const QSizeF &sheet, double spacing, const StopPredicate &stop)
{
    return sheetAndSpacingValid(sheet, spacing) && !stopRequested(stop);
}

bool boundsWithinHole(const QRectF &part, const QRectF &hole)
{
    return part.left() >= hole.left() - kHoleBoundsSlack
        && part.left() + part.width() <= hole.left() + hole.width() + kHoleBoundsSlack
        && part.top() >= hole.top() - kHoleBoundsSlack
        && part.top() + part.height() <= hole.top() + hole.height() + kHoleBoundsSlack;
}

// The parts of a placement list already accepted, found by where their bounds lie: a uniform
// grid of square cells over the sheet, each cell listing the parts whose bounds reach into it.
// A part is compared only with the parts near it, so that checking a list is near-linear in its
// length instead of comparing every pair. Far parts need no comparison: `shapeClearance` passes
// every pair whose bounds are farther apart than the clearance it checks, and `near` returns
// every part whose bounds come within `reach` of the box asked about.
class AcceptedIndex
{
public:
    AcceptedIndex(const QList<PolygonGroup> &parts, const QSizeF &sheet, double reach)
        : m_reach(std::max(reach, 0.0) + 1e-6)
    {
        // Cells about the size of a typical part: each part reaches into a few cells, and each
        // cell holds a few parts, however many the list has.
        double extent = 0.0;
        qsizetype measured = 0;
        for (const PolygonGroup &group : parts) {
            const QRectF box = group.contour.boundingRect();
            if (std::isfinite(box.width()) && std::isfinite(box.height())) {
                extent += std::max(box.width(), box.height());
                ++measured;
            }
        }
        const double longest = std::max(sheet.width(), sheet.height());
        const double typical = measured > 0 ? extent / double(measured) : longest;
        // At most about 4,096 cells a side, whatever the parts claim.
        m_cell = std::max({typical + m_reach, longest / 4096.0, 1e-3});
        m_columns = std::max(1, int(std::ceil(sheet.width() / m_cell)) + 1);
        m_rows = std::max(1, int(std::ceil(sheet.height() / m_cell)) + 1);
    }

    void add(qsizetype index, const QRectF &bounds)
    {
        const CellRange range = cellsOf(bounds, 0.0);
        for (int row = range.top; row <= range.bottom; ++row) {
            for (int column = range.left; column <= range.right; ++column)
                m_cells[key(column, row)].push_back(index);
        }
    }

    // The accepted parts whose bounds may lie within the reach of `bounds`, in ascending order.
    const std::vector<qsizetype> &near(const QRectF &bounds)
    {
        m_found.clear();
        const CellRange range = cellsOf(bounds, m_reach);
        for (int row = range.top; row <= range.bottom; ++row) {
            for (int column = range.left; column <= range.right; ++column) {
                const auto cell = m_cells.constFind(key(column, row));
                if (cell != m_cells.cend())
                    m_found.insert(m_found.end(), cell->cbegin(), cell->cend());
            }
        }
        std::sort(m_found.begin(), m_found.end());
        m_found.erase(std::unique(m_found.begin(), m_found.end()), m_found.end());
        return m_found;
    }

private:
    struct CellRange {
        int left, top, right, bottom;
    };

    int clampedCell(double value, int count) const
    {
        // Bounds beyond the sheet (a part that failed there never gets here; the search box
        // grown by the reach may) land in the edge cells, which then cover them.
        const double cell = std::floor(value / m_cell);
        if (!(cell > 0.0))
            return 0;
        return cell >= double(count - 1) ? count - 1 : int(cell);
    }

    CellRange cellsOf(const QRectF &bounds, double grow) const
    {
        return {clampedCell(bounds.left() - grow, m_columns),
                clampedCell(bounds.top() - grow, m_rows),
                clampedCell(bounds.right() + grow, m_columns),
                clampedCell(bounds.bottom() + grow, m_rows)};
    }

    quint64 key(int column, int row) const { return quint64(row) * quint64(m_columns) + quint64(column); }

    double m_reach;
    double m_cell = 1.0;
    int m_columns = 1;
    int m_rows = 1;
    QHash<quint64, std::vector<qsizetype>> m_cells;
    std::vector<qsizetype> m_found;
};

// `checkPlacement` of a part against the accepted parts near it.
bool clearOfNearParts(const Prepared &shape, const QList<Prepared> &accepted, AcceptedIndex &index,
                      const QSizeF &sheet, double spacing, const StopPredicate &stop)
{
    if (!boundsInsideSheet(shape.bounds, sheet) || stopRequested(stop))
        return false;
    for (qsizetype k : index.near(shape.bounds)) {
        if (!shapeClearance(shape, accepted[k], spacing, stop, kPlacementListTolerance))
            return false;
    }
    return !stopRequested(stop);
}

bool sheetPlacementsLegal(const PolygonGroup &part, const QList<PolygonGroup> &placed, const QSizeF &sheet,
                          double spacing, const StopPredicate &stop)
{
    // The part is a place being tried, seldom asked about twice: built, not kept in the shape
    // cache, where the sheet's own groups stay.
    Prepared shape;
    if (!buildPrepared(part, shape, stop, false) || !boundsInsideSheet(shape.bounds, sheet))
        return false;
    for (const PolygonGroup &group : placed) {
        Prepared other;
        if (!prepareShape(group, other, stop) || !boundsInsideSheet(other.bounds, sheet))
            return false;
        if (!shapeClearance(shape, other, spacing, stop, kSheetPlacementTolerance))
            return false;
    }
    return !stopRequested(stop);
}

bool placementListLegal(const QList<PolygonGroup> &parts, const QSizeF &sheet, double spacing,
                        const StopPredicate &stop)
{
    QList<Prepared> accepted;
    accepted.reserve(parts.size());
    AcceptedIndex index(parts, sheet, spacing - kPlacementListTolerance);
    for (const PolygonGroup &group : parts) {
        Prepared shape;
        if (!prepareShape(group, shape, stop))
            return false;
        if (!clearOfNearParts(shape, accepted, index, sheet, spacing, stop))
            return false;
        index.add(accepted.size(), shape.bounds);
        accepted.append(std::move(shape));
    }
    return !stopRequested(stop);
}

bool groupPlacementLegal(const PolygonGroup &part, const QList<PolygonGroup> &placed,
                         const QSizeF &sheet, double spacing, const StopPredicate &stop)
{
    Prepared shape;
    if (!prepareShape(part, shape, stop))
        return false;
    QList<Prepared> fixed;
    fixed.reserve(placed.size());
    for (const PolygonGroup &group : placed) {
        Prepared other;
        if (!prepareShape(group, other, stop))
            return false;
        fixed.append(std::move(other));
    }
    return checkPlacement(shape, fixed, sheet, spacing, stop, kPlacementListTolerance)
        && !stopRequested(stop);
}

bool nestedInSomeHole(const PolygonGroup &part, const PolygonGroup &host, double spacing,
                      const StopPredicate &stop)
{
    Prepared partShape;
    Prepared hostShape;
    if (!prepareShape(part, partShape, stop) || !prepareShape(host, hostShape, stop))
        return false;
    for (const PreparedRing &hole : hostShape.holes) {
        if (stopRequested(stop))
            return false;
        if (!boundsWithinHole(partShape.bounds, hole.bounds) || !outlineInsideRing(partShape, hole, stop))
            continue;
        return shapeClearance(partShape, hostShape, spacing, stop, kSheetPlacementTolerance)
            && !stopRequested(stop);
    }
    return false;
}

} // namespace

bool sheetAndSpacingValid(const QSizeF &sheet, double spacing)
{
    const double w = sheet.width();
    const double h = sheet.height();
    if (!std::isfinite(w) || !std::isfinite(h) || w <= 0.0 || h <= 0.0)
        return false;
    return w <= kMaxKernelCoordinate && h <= kMaxKernelCoordinate && validSpacing(spacing);
}

bool validateSheetPlacements(const PolygonGroup &part, const QList<PolygonGroup> &placed,
                             const QSizeF &sheet, double spacing, const StopPredicate &stop)
{
    if (!validSheetAndSpacing(sheet, spacing, stop))
        return false;
    try {
        return sheetPlacementsLegal(part, placed, sheet, spacing, stop);
    } catch (const std::exception &) {
        return false;
    }
}

bool validatePlacementList(const QList<PolygonGroup> &parts, const QSizeF &sheet, double spacing,
                           const StopPredicate &stop)
{
    if (!validSheetAndSpacing(sheet, spacing, stop))
        return false;
    try {
        return placementListLegal(parts, sheet, spacing, stop);
    } catch (const std::exception &) {
        return false;
    }
}

bool validateGroupPlacement(const PolygonGroup &part, const QList<PolygonGroup> &placed,
                            const QSizeF &sheet, double spacing, const StopPredicate &stop)
{
    if (!validSheetAndSpacing(sheet, spacing, stop))
        return false;
    try {
        return groupPlacementLegal(part, placed, sheet, spacing, stop);
    } catch (const std::exception &) {
        return false;
    }
}

QList<std::pair<int, PlacementFault>> placementListFaults(const QList<PolygonGroup> &parts, const QSizeF &sheet,
                                                          double spacing, const StopPredicate &stop)
{
    QList<std::pair<int, PlacementFault>> faults;
    const auto rejectFrom = [&](qsizetype first) {
        for (qsizetype i = first; i < parts.size(); ++i)
            faults.append({int(i), PlacementFault::TooClose});
        return faults;
    };
    if (!validSheetAndSpacing(sheet, spacing, stop))
        return rejectFrom(0);
    QList<Prepared> accepted;
    accepted.reserve(parts.size());
    AcceptedIndex index(parts, sheet, spacing - kPlacementListTolerance);
    for (qsizetype i = 0; i < parts.size(); ++i) {
        if (stopRequested(stop))
            return rejectFrom(i);
        PlacementFault fault = PlacementFault::Unreadable;
        try {
            Prepared shape;
            if (prepareShape(parts[i], shape, stop)) {
                if (!boundsInsideSheet(shape.bounds, sheet)) {
                    fault = PlacementFault::OutsideSheet;
                } else if (clearOfNearParts(shape, accepted, index, sheet, spacing, stop)) {
                    index.add(accepted.size(), shape.bounds);
                    accepted.append(std::move(shape));
                    continue;
                } else {
                    fault = PlacementFault::TooClose;
                }
            }
        } catch (const std::exception &) {
        }
        if (stopRequested(stop))
            return rejectFrom(i);
        faults.append({int(i), fault});
    }
    return faults;
}

QList<int> placementListConflicts(const QList<PolygonGroup> &parts, const QSizeF &sheet,
                                  double spacing, const StopPredicate &stop)
{
    QList<int> conflicts;
    for (const auto &[index, fault] : placementListFaults(parts, sheet, spacing, stop))
        conflicts.append(index);
    return conflicts;
}

QString placementFaultsText(const QList<PlacementFault> &faults)
{
    QStringList names;
    if (faults.contains(PlacementFault::OutsideSheet))
        names.append(QStringLiteral("parts outside the sheet"));
    if (faults.contains(PlacementFault::TooClose))
        names.append(QStringLiteral("parts closer than the spacing"));
    if (faults.contains(PlacementFault::Unreadable))
        names.append(QStringLiteral("an outline the layout check cannot take (crossing itself or a hole outside it)"));
    if (names.size() < 2)
        return names.join(QString());
    const QString last = names.takeLast();
    return names.join(QStringLiteral(", ")) + QStringLiteral(" and ") + last;
}

QString placementListFault(const QList<PolygonGroup> &parts, const QSizeF &sheet, double spacing,
                           const StopPredicate &stop)
{
    if (validatePlacementList(parts, sheet, spacing, stop) || stopRequested(stop))
        return {};
    QList<PlacementFault> faults;
    for (const auto &[index, fault] : placementListFaults(parts, sheet, spacing, stop))
        faults.append(fault);
    return stopRequested(stop) ? QString() : placementFaultsText(faults);
}

bool partNestedInHole(const PolygonGroup &part, const PolygonGroup &host, double spacing,
                      const StopPredicate &stop)
{
    if (host.holes.isEmpty() || !validSpacing(spacing) || stopRequested(stop))
        return false;
    try {
        return nestedInSomeHole(part, host, spacing, stop);
    } catch (const std::exception &) {
        return false;
    }
}

} // namespace NestingRefinement
