// The check of the layout a nest run keeps as known-good: it is proven the same way the final
// invariant proves the delivered layout, and a sheet that fails is mended at once (the
// offending copies leave it and are placed again), so that falling back to it always gives a
// valid layout.
#include "nestingCongruence.h"
#include "nestingIdentity.h"
#include "nestingPlacement.h"
#include "nestingRefinement.h"
#include "nestingSheetMoves.h"
#include "nestingStages.h"
#include "nestingWorker.h"
#include "polygonNestingGeometry.h"

#include <QDebug>
#include <QHash>
#include <QStringList>

#include <algorithm>

namespace {

void appendEntry(UnitLists &lists, const QPolygonF &polygon, const QString &name, int id)
{
    lists.polygons.append(polygon);
    lists.names.append(name);
    lists.ids.append(id);
}

// How far past a sheet edge an engine answer may reach and still be moved back in: the
// rounding of one Clipper unit, by which a pose flush with the edge can come out.
constexpr double kEdgeRounding = 1.0 / NestGeometry::kClipperScale;

// `group` moved back inside the sheet when it reaches past an edge by no more than the rounding
// of the engine's units and the sheet is wide and tall enough for it; otherwise as it is. The
// exact check still decides whether the moved group stays.
PlacedGroup seatedInsideSheet(PlacedGroup group, double width, double height)
{
    const QRectF box = group.contour.boundingRect();
    const auto shift = [](double low, double high, double limit) {
        if (low < 0.0 && low >= -kEdgeRounding && high - low <= limit)
            return -low;
        if (high > limit && high <= limit + kEdgeRounding && high - low <= limit)
            return limit - high;
        return 0.0;
    };
    const QPointF by(shift(box.left(), box.right(), width), shift(box.top(), box.bottom(), height));
    if (by.isNull())
        return group;
    group.contour.translate(by);
    for (QPolygonF &hole : group.holes)
        hole.translate(by);
    return group;
}

// Of the engine's `answer`, the groups that are copies still waiting in `pool` (first group of
// each id, and its part turned and moved: a mirrored copy or one with a hole out of place is no
// place for it, however well it fits) and that the exact check accepts next to the sheet's own
// groups, in answer order; a group a rounding unit past the sheet edge is moved back in first.
// `pool` holds parallel lists.
QList<PlacedGroup> acceptedGroups(const SheetNestResult &sheet,
                                  const QList<PolygonNesting::PolygonGroup> &answer,
                                  const UnitLists &pool, double spacing)
{
    QList<PlacedGroup> candidates = offeredCopies(answer, pool);
    for (PlacedGroup &group : candidates)
        group = seatedInsideSheet(std::move(group), sheet.width, sheet.height);
    if (candidates.isEmpty())
        return {};
    const qsizetype own = sheet.groups.size();
    const QList<int> conflicts = NestingRefinement::placementListConflicts(
        obstaclesOf(sheet.groups + candidates, true), QSizeF(sheet.width, sheet.height), spacing, {});
    QList<PlacedGroup> accepted;
    for (qsizetype i = 0; i < candidates.size(); ++i) {
        if (!conflicts.contains(int(own + i)))
            accepted.append(candidates[i]);
    }
    return accepted;
}

// Sheets of `sheets` cut from stock type `type`: its bare name or the name with a " (#n)" suffix,
// and its size. A sheet the repair left without a part uses no stock: it is dropped at the end.
int sheetsOfType(const QList<SheetNestResult> &sheets, const RunSheet &type)
{
    const QString numbered = type.name + QStringLiteral(" (#");
    return int(std::count_if(sheets.cbegin(), sheets.cend(), [&](const SheetNestResult &s) {
        return s.width == type.width && s.height == type.height
            && (s.name == type.name || s.name.startsWith(numbered))
            && !(s.groups.isEmpty() && s.sourceIds.isEmpty());
    }));
}

// What the check found wrong on one sheet.
struct SheetFaults {
    QList<NestingRefinement::PlacementFault> placement;
    bool notItsPart = false;  // a copy that is not its part turned and moved
    bool unaccounted = false; // a group without a copy in the sheet's lists, or one placed twice
};

// The sheet's faults as a log line names them, in the order outside, spacing, outline, copies.
QString faultsText(const SheetFaults &faults)
{
    QStringList names;
    const QString placement = NestingRefinement::placementFaultsText(faults.placement);
    if (!placement.isEmpty())
        names.append(placement);
    if (faults.notItsPart)
        names.append(QStringLiteral("copies not matching their part"));
    if (faults.unaccounted)
        names.append(QStringLiteral("parts that are no copy waiting for it"));
    return names.join(QStringLiteral("; "));
}

struct Repair {
    int sheetsMended = 0;
    int backOnSheets = 0;
    int onNewSheets = 0;
    bool unmatched = false; // a sheet whose source lists are not parallel, left as it is
    bool stopped = false;
};

// Takes out of every sheet what fails the exact check: groups without a copy in the sheet's
// source lists, second groups of a copy, copies already on an earlier sheet, and the parts the
// placement check rejects (outside the sheet, closer than the spacing to a part kept before
// them, or with an outline it cannot take), and copies that are not their part turned and moved;
// what it found is named in the warning line. The copies that lose their place
// are appended to `waiting`; the mended sheets' indices go to `mended`, each with a warning line.
void takeOutOffenders(QList<SheetNestResult> &sheets, double spacing, UnitLists &waiting,
                      QList<qsizetype> &mended, Repair &repair)
{
    QSet<int> owned;
    QHash<qsizetype, QSet<int>> keptBySheet;
    QHash<qsizetype, int> groupsTakenOut;
    QHash<qsizetype, SheetFaults> faultsBySheet;
    for (qsizetype s = 0; s < sheets.size(); ++s) {
        SheetNestResult &sheet = sheets[s];
        if (!sourceListsParallel(sheet)) {
            repair.unmatched = true;
            continue;
        }
        const QSet<int> sources(sheet.sourceIds.cbegin(), sheet.sourceIds.cend());
        const QHash<int, QList<QPolygonF>> loops = loopsById(sheet.sourcePolygons, sheet.sourceIds);
        QList<PlacedGroup> kept;
        QSet<int> keptIds;
        SheetFaults &faults = faultsBySheet[s];
        for (const PlacedGroup &group : std::as_const(sheet.groups)) {
            const int id = group.sourceItemId;
            if (id < 0 || !sources.contains(id) || keptIds.contains(id) || owned.contains(id)) {
                faults.unaccounted = true;
                continue;
            }
            if (!congruenceFault(loops.value(id), group).isEmpty()) {
                faults.notItsPart = true;
                continue;
            }
            kept.append(group);
            keptIds.insert(id);
        }
        const QList<std::pair<int, NestingRefinement::PlacementFault>> conflicts =
            NestingRefinement::placementListFaults(obstaclesOf(kept, true),
                                                   QSizeF(sheet.width, sheet.height), spacing, {});
        for (auto it = conflicts.crbegin(); it != conflicts.crend(); ++it) {
            faults.placement.append(it->second);
            keptIds.remove(kept[it->first].sourceItemId);
            kept.removeAt(it->first);
        }
        owned.unite(keptIds);
        keptBySheet.insert(s, keptIds);
        if (kept.size() != sheet.groups.size()) {
            groupsTakenOut.insert(s, int(sheet.groups.size() - kept.size()));
            sheet.groups = std::move(kept);
            mended.append(s);
        }
    }

    // Source entries follow the kept groups; a copy kept nowhere waits to be placed again, once.
    QSet<int> queued;
    for (qsizetype s = 0; s < sheets.size(); ++s) {
        SheetNestResult &sheet = sheets[s];
        if (!keptBySheet.contains(s))
            continue;
        const QSet<int> &keptIds = keptBySheet[s];
        UnitLists stays;
        QSet<int> queuedHere;
        for (qsizetype i = 0; i < sheet.sourceIds.size(); ++i) {
            const int id = sheet.sourceIds[i];
            if (keptIds.contains(id)) {
                appendEntry(stays, sheet.sourcePolygons[i], sheet.sourceNames[i], id);
            } else if (!owned.contains(id) && (!queued.contains(id) || queuedHere.contains(id))) {
                appendEntry(waiting, sheet.sourcePolygons[i], sheet.sourceNames[i], id);
                queuedHere.insert(id);
            }
        }
        queued.unite(queuedHere);
        if (stays.ids.size() != sheet.sourceIds.size()) {
            if (!mended.contains(s))
                mended.append(s);
            sheet.sourcePolygons = std::move(stays.polygons);
            sheet.sourceNames = std::move(stays.names);
            sheet.sourceIds = std::move(stays.ids);
        }
        if (!mended.contains(s))
            continue;
        // A sheet mended only because its lists held copies it does not show has no fault to name.
        const QString found = faultsText(faultsBySheet.value(s));
        qWarning().noquote()
            << QStringLiteral("Known-good layout check failed — sheet %1 \"%2\" has %3; "
                              "repairing: %4 part(s) taken out, %5 to be placed again")
                   .arg(QString::number(s + 1), sheet.name,
                        found.isEmpty() ? QStringLiteral("copies in its lists that it does not show") : found,
                        QString::number(groupsTakenOut.value(s)), QString::number(queuedHere.size()));
    }
    std::sort(mended.begin(), mended.end());
    for (qsizetype s : std::as_const(mended))
        refreshSheetDrawing(sheets[s]);
    repair.sheetsMended = int(mended.size());
}

// The copies of `waiting` go back through the run's refill path onto the sheets they left, then
// onto sheets of their own; every landed part passes the exact check first.
void placeAgain(NestingWorker &worker, SheetEngine &engine, QList<SheetNestResult> &sheets,
                const QList<qsizetype> &mended, UnitLists &waiting, Repair &repair)
{
    for (qsizetype s : mended) {
        if (waiting.ids.isEmpty())
            return;
        SheetNestResult &sheet = sheets[s];
        if (!(sheet.width > 0.0 && sheet.height > 0.0))
            continue;
        const EngineCall call = engine.fillAround(sheetRectangle(sheet.width, sheet.height),
                                                  waiting, obstaclesOf(sheet.groups, true));
        if (call.stopped || worker.isStopRequested()) {
            repair.stopped = true;
            return;
        }
        const QList<PlacedGroup> landed = acceptedGroups(sheet, call.groups, waiting,
                                                         worker.spacing);
        if (landed.isEmpty())
            continue;
        sheet.groups.append(landed);
        moveEntries(waiting, idsOf(landed), sheet);
        refreshSheetDrawing(sheet);
        repair.backOnSheets += int(landed.size());
    }

    const QList<RunSheet> types = sortedSheetTypes(worker.sheets);
    QSet<int> excluded;
    while (!waiting.ids.isEmpty()) {
        int typeIndex = -1;
        for (int t = 0; t < types.size(); ++t) {
            const RunSheet &type = types[t];
            if (excluded.contains(t) || !(type.width > 0.0 && type.height > 0.0))
                continue;
            if (type.autoQuantity || sheetsOfType(sheets, type) < std::max(1, type.quantity)) {
                typeIndex = t;
                break;
            }
        }
        if (typeIndex < 0)
            return;
        const RunSheet &type = types[typeIndex];
        const EngineCall call = engine.place(sheetRectangle(type.width, type.height), waiting,
                                             AttemptSettings{}, {});
        if (call.stopped || worker.isStopRequested()) {
            repair.stopped = true;
            return;
        }
        SheetNestResult sheet;
        sheet.width = type.width;
        sheet.height = type.height;
        const QList<PlacedGroup> landed = acceptedGroups(sheet, call.groups, waiting,
                                                         worker.spacing);
        if (landed.isEmpty()) {
            excluded.insert(typeIndex);
            continue;
        }
        const int used = sheetsOfType(sheets, type);
        sheet.name = sheetCopyName(type.name, used, used + 1);
        sheet.groups = landed;
        moveEntries(waiting, idsOf(landed), sheet);
        refreshSheetDrawing(sheet);
        sheets.append(std::move(sheet));
        repair.onNewSheets += int(landed.size());
    }
}

} // namespace

QList<int> sheetPlacementConflicts(const SheetNestResult &sheet, double spacing)
{
    if (sheet.groups.isEmpty())
        return {};
    return NestingRefinement::placementListConflicts(
        obstaclesOf(sheet.groups, true), QSizeF(sheet.width, sheet.height), spacing, {});
}

bool layoutPassesExactCheck(const QList<SheetNestResult> &sheets, const QSet<int> &baselineIds,
                            double spacing)
{
    bool parallel = true;
    bool owners = true;
    const QSet<int> ids = checkResultIdentity(sheets, &parallel, &owners);
    if (!(parallel && owners && ids == baselineIds))
        return false;
    for (const SheetNestResult &sheet : sheets) {
        if (!groupsMatchSources(sheet))
            return false;
        if (!sheetPlacementConflicts(sheet, spacing).isEmpty())
            return false;
    }
    return firstIncongruentCopy(sheets).sheet < 0;
}

bool checkKnownGoodLayout(NestRun &run, double spacing, NestingWorker *worker,
                          SheetEngine *engine)
{
    UnitLists waiting;
    QList<qsizetype> mended;
    Repair repair;
    takeOutOffenders(run.results, spacing, waiting, mended, repair);
    if (!waiting.ids.isEmpty() && worker && engine)
        placeAgain(*worker, *engine, run.results, mended, waiting, repair);
    if (repair.stopped)
        return false;
    if (repair.sheetsMended > 0) {
        const int left = int(QSet<int>(waiting.ids.cbegin(), waiting.ids.cend()).size());
        // A sheet left with no part is no sheet of the layout.
        run.results.removeIf([](const SheetNestResult &sheet) {
            return sheet.groups.isEmpty() && sheet.sourceIds.isEmpty();
        });
        qWarning().noquote()
            << QStringLiteral("Known-good layout repaired — %1 part(s) placed again on their "
                              "sheets, %2 on sheets of their own, %3 not placed")
                   .arg(repair.backOnSheets)
                   .arg(repair.onNewSheets)
                   .arg(left);
        run.totalPlaced = countPlacedCopies(run.results);
    }
    run.knownGoodValid = !repair.unmatched
        && (repair.sheetsMended == 0
            || layoutPassesExactCheck(run.results, checkResultIdentity(run.results), spacing));
    return true;
}
