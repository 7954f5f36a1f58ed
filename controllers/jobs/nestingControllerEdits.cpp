// Hand edits of the shown result: a placed part moved by an offset, moved to another sheet or
// turned in place, each validated first by the check a stored layout passes when it is read:
// on the sheet's usable area, at the spacing the layout was nested with.
#include "nestingController.h"

#include "jobStoreLayoutCheck.h"

#include <QPainterPath>

#include <cmath>

namespace {

constexpr double kRotationThreshold = 1e-9;
constexpr double kRecentreThreshold = 1e-12;
constexpr double kDegreesToRadians = 0.017453292519943295;

void translateGroup(PlacedGroup &group, const QPointF &offset)
{
    group.contour.translate(offset);
    for (QPolygonF &hole : group.holes)
        hole.translate(offset);
}

QPolygonF rotatedRing(const QPolygonF &ring, const QPointF &centre, double radians,
                      const QPointF &offset)
{
    const double c = std::cos(radians);
    const double s = std::sin(radians);
    QPolygonF out;
    out.reserve(ring.size());
    for (const QPointF &p : ring) {
        const double x = p.x() - centre.x();
        const double y = p.y() - centre.y();
        out.append(QPointF(centre.x() + c * x - s * y + offset.x(),
                           centre.y() + s * x + c * y + offset.y()));
    }
    return out;
}

// Turns the group by `degrees` about its contour's box centre and moves it by `offset`, so that
// the box centre ends exactly at the old centre plus the offset.
void rotateGroup(PlacedGroup &group, double degrees, const QPointF &offset)
{
    const QPointF centre = group.contour.boundingRect().center();
    const double radians = degrees * kDegreesToRadians;
    group.contour = rotatedRing(group.contour, centre, radians, offset);
    for (QPolygonF &hole : group.holes)
        hole = rotatedRing(hole, centre, radians, offset);
    const QPointF drift = centre + offset - group.contour.boundingRect().center();
    if (std::abs(drift.x()) > kRecentreThreshold || std::abs(drift.y()) > kRecentreThreshold)
        translateGroup(group, drift);
}

// The group as the result file stores it and reads it back, so that what is checked is what
// the next open checks.
void roundAsStored(PlacedGroup &group)
{
    const auto rounded = [](const QPolygonF &ring) {
        return NestingController::readFlatOutline(NestingController::flatOutlineArray(ring));
    };
    group.contour = rounded(group.contour);
    for (QPolygonF &hole : group.holes)
        hole = rounded(hole);
}

// A length as the layout stores it: to 0.001 mm.
double storedCoordinate(double mm)
{
    return NestingController::readFlatOutline(
               NestingController::flatOutlineArray(QPolygonF({QPointF(mm, 0.0)})))
        .first()
        .x();
}

using NestingRefinement::PlacementFault;

// Why an edit that fails the layout check is refused, in the words of a turn or of a move.
QString refusal(PlacementFault fault, bool rotation)
{
    switch (fault) {
    case PlacementFault::OutsideSheet:
        return rotation ? QStringLiteral("Rotation rejected: the part would extend outside the "
                                         "sheet.")
                        : QStringLiteral("Move rejected: the part would extend outside the target "
                                         "sheet.");
    case PlacementFault::Unreadable:
        return rotation ? QStringLiteral("Rotation rejected: the selected part has no usable "
                                         "geometry.")
                        : QStringLiteral("Move rejected: the selected part has no usable "
                                         "geometry.");
    case PlacementFault::TooClose:
    case PlacementFault::None:
        break;
    }
    return rotation ? QStringLiteral("Rotation rejected: the part overlaps another part or "
                                     "violates spacing.")
                    : QStringLiteral("Move rejected: the part overlaps another part or violates "
                                     "spacing.");
}

QString plural(qsizetype count)
{
    return count == 1 ? QString() : QStringLiteral("s");
}

} // namespace

bool NestingController::moveResultPart(int sourceSheet, int sourceGroupIndex, int targetSheet,
                                       double dx, double dy)
{
    return applyResultEdit(sourceSheet, sourceGroupIndex, targetSheet, dx, dy, 0.0);
}

bool NestingController::rotateResultPart(int sheet, int groupIndex, double degrees)
{
    return applyResultEdit(sheet, groupIndex, sheet, 0.0, 0.0, degrees);
}

bool NestingController::applyResultEdit(int sourceSheet, int sourceGroupIndex, int targetSheet,
                                        double dx, double dy, double degrees)
{
    const auto refuse = [this](const QString &message) {
        emit resultEditFeedback(message, false);
        return false;
    };
    if (m_isRunning || m_isConsolidating)
        return refuse(QStringLiteral("Finish nesting and sheet optimisation before editing."));
    const QList<SheetNestResult> &results = m_nestResults;
    const qsizetype sheetCount = results.size();
    if (sourceSheet < 0 || sourceSheet >= sheetCount || targetSheet < 0
        || targetSheet >= sheetCount)
        return refuse(QStringLiteral("That sheet is no longer available."));
    if (sourceGroupIndex < 0 || !std::isfinite(dx) || !std::isfinite(dy)
        || !std::isfinite(degrees))
        return refuse(QStringLiteral("The selected part cannot be transformed."));
    if (sourceGroupIndex >= results[sourceSheet].groups.size())
        return refuse(QStringLiteral("The selected part is no longer in that sheet."));

    PlacedGroup moved = results[sourceSheet].groups[sourceGroupIndex];
    double angle = std::fmod(degrees, 360.0);
    if (angle < 0.0)
        angle += 360.0;
    // fmod of a tiny negative angle plus 360 rounds to 360 itself.
    if (angle >= 360.0)
        angle = 0.0;
    const bool rotation = angle > kRotationThreshold;
    if (rotation) {
        rotateGroup(moved, angle, QPointF(dx, dy));
    } else {
        // The move itself is rounded to the stored 0.001 mm, once: the copy's points, as the
        // layout stores them, then move as one onto the same grid, and the copy keeps its
        // shape to the last digit. Rounding each moved point on its own instead let the copy
        // drift out of shape, a little with every small move, until the reader set it aside.
        translateGroup(moved, QPointF(storedCoordinate(dx), storedCoordinate(dy)));
    }
    roundAsStored(moved);

    const SheetNestResult &target = results[targetSheet];
    if (!(target.width > 0.0) || !(target.height > 0.0))
        return refuse(QStringLiteral("The target sheet has invalid dimensions."));
    // The layout's own check, on the sheet's usable area and at the spacing the layout was
    // nested with: an edit passes here exactly when the stored layout passes it at the next open.
    const PlacementFault fault = groupPath(moved).isEmpty()
        ? PlacementFault::Unreadable
        : StoredLayoutCheck::groupFault(target, moved,
                                        targetSheet == sourceSheet ? sourceGroupIndex : -1,
                                        m_resultBasis.spacing);
    if (fault != PlacementFault::None)
        return refuse(refusal(fault, rotation));

    const QString sourceName = results[sourceSheet].name;
    const QString targetName = target.name;
    bool sourceRemoved = false;
    if (targetSheet == sourceSheet) {
        m_nestResults[sourceSheet].groups[sourceGroupIndex] = moved;
        rebuildFlatLists(m_nestResults[sourceSheet]);
    } else {
        m_nestResults[targetSheet].groups.append(moved);
        m_nestResults[sourceSheet].groups.removeAt(sourceGroupIndex);
        rebuildFlatLists(m_nestResults[targetSheet]);
        rebuildFlatLists(m_nestResults[sourceSheet]);
        if (m_nestResults[sourceSheet].groups.isEmpty()) {
            m_nestResults.removeAt(sourceSheet);
            sourceRemoved = true;
        }
    }
    m_lastCompleteResults = m_nestResults;
    const SheetNestResult &first = m_nestResults.first();
    m_firstSheetOutlines = first.flatPolygons;
    m_firstSheetNames = first.flatNames;
    m_resultSheetW = first.width;
    m_resultSheetH = first.height;
    qsizetype parts = 0;
    for (const SheetNestResult &sheet : std::as_const(m_nestResults))
        parts += sheet.groups.size();
    m_resultSummary = QStringLiteral("Manual layout: %1 part%2 across %3 sheet%4.")
                          .arg(parts)
                          .arg(plural(parts))
                          .arg(m_nestResults.size())
                          .arg(plural(m_nestResults.size()));
    markResultChanged();
    // An edited layout is a new result of the job: it is kept, and earlier exports are stale.
    clearExportedMark();
    sayWhetherSavedExportIsCurrent(m_currentJobId);
    storeNestResult();

    QString feedback;
    if (rotation) {
        feedback = QStringLiteral("Rotated %1 by %2° on %3.")
                       .arg(moved.name, QString::number(angle, 'g', 6), targetName);
    } else if (targetSheet != sourceSheet) {
        feedback = QStringLiteral("Moved %1 from %2 to %3.").arg(moved.name, sourceName,
                                                                 targetName);
    } else {
        feedback = QStringLiteral("Moved %1 on %2.").arg(moved.name, targetName);
    }
    if (sourceRemoved)
        feedback += QStringLiteral(" The empty source sheet was removed.");
    emit resultEditFeedback(feedback, true);
    return true;
}
