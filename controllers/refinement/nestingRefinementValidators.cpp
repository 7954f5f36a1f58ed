// The layout validators: yes/no answers on placed parts that the engine, the pipeline and the
// post-optimisation passes take as the ground truth of a legal layout.
#include "nestingRefinementKernel.h"

#include <QStringList>

#include <exception>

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
    for (const PolygonGroup &group : parts) {
        Prepared shape;
        if (!prepareShape(group, shape, stop))
            return false;
        if (!checkPlacement(shape, accepted, sheet, spacing, stop, kPlacementListTolerance))
            return false;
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
    for (qsizetype i = 0; i < parts.size(); ++i) {
        if (stopRequested(stop))
            return rejectFrom(i);
        PlacementFault fault = PlacementFault::Unreadable;
        try {
            Prepared shape;
            if (prepareShape(parts[i], shape, stop)) {
                if (!boundsInsideSheet(shape.bounds, sheet)) {
                    fault = PlacementFault::OutsideSheet;
                } else if (checkPlacement(shape, accepted, sheet, spacing, stop, kPlacementListTolerance)) {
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
