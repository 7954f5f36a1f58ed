// The worker's fill job: filler copies into the free space of finished sheets, each new group
// checked exactly before it joins a sheet.
#include "nestingFill.h"

#include "nestingRefinement.h"
#include "nestingSheetMoves.h"
#include "nestingWorker.h"

#include <QDebug>
#include <QHash>
#include <QSet>
#include <QSizeF>

#include <algorithm>
#include <exception>
#include <limits>
#include <optional>

namespace {

// Offers the waiting copies to finished sheets one after another and moves those that land from
// the waiting list onto the sheet. The parallel input lists first become one unit per copy, with
// ids clear of the layout's, because the id is what ties an engine group back to its waiting unit.
// For a sheet, the engine places the pool around the groups already there, the exact check filters
// its answer, and the sheet and the waiting list are then replaced together. A stop or an
// exception ends the loop, and the sheets filled up to then still go out with the finished signal.
std::optional<int> largestLayoutId(const QList<SheetNestResult> &layout, QSet<int> &used)
{
    std::optional<int> largest;
    for (const SheetNestResult &sheet : layout) {
        for (const PlacedGroup &group : sheet.groups) {
            used.insert(group.sourceItemId);
            largest = std::max(largest.value_or(group.sourceItemId), group.sourceItemId);
        }
    }
    return largest;
}

// A unit with three outlines gives three entries with the same name and id, so the lists stay
// parallel and the outlines of a copy stay linked by its id.
UnitLists poolOf(const QList<FillUnit> &units)
{
    UnitLists pool;
    for (const FillUnit &unit : units) {
        for (const QPolygonF &outline : unit.outlines) {
            pool.polygons.append(outline);
            pool.names.append(unit.name);
            pool.ids.append(unit.id);
        }
    }
    return pool;
}

// The engine's new groups that may join the sheet, in the engine's order: each must carry the
// id of a waiting copy not placed yet on this sheet, lie inside the sheet and keep the spacing
// (less 0.001 mm) to the sheet's groups and to the new groups kept before it. False when a stop
// came during the checks: the sheet's placement then counts as interrupted.
bool acceptedGroups(const NestingWorker &worker, const SheetNestResult &sheet,
                    const QList<PolygonNesting::PolygonGroup> &obstacles,
                    const QList<PolygonNesting::PolygonGroup> &returned,
                    const QSet<int> &waitingIds, QList<PolygonNesting::PolygonGroup> &kept)
{
    const NestingRefinement::StopPredicate stop = [&worker] { return worker.isStopRequested(); };
    const QSizeF size(sheet.width, sheet.height);
    QList<PolygonNesting::PolygonGroup> fixed = obstacles;
    QSet<int> landed;
    for (const PolygonNesting::PolygonGroup &group : returned) {
        // An id enters landed only once its group has passed the check. If the first group with id
        // 7 fails, a second one with id 7 still gets its turn; if the first passes, the second is
        // dropped here.
        if (!waitingIds.contains(group.id) || landed.contains(group.id)) {
            qWarning().noquote()
                << QStringLiteral("Free-space fill: dropped a placement with copy id %1 on sheet "
                                  "\"%2\": no waiting copy carries that id.")
                       .arg(QString::number(group.id), sheet.name);
            continue;
        }
        const bool fits =
            NestingRefinement::validateGroupPlacement(group, fixed, size, worker.spacing, stop);
        // The stop is asked for before the verdict is read: the check gets the same stop
        // predicate, so a verdict reached after a stop must not be logged as a spacing fault.
        if (worker.isStopRequested())
            return false;
        if (!fits) {
            qWarning().noquote()
                << QStringLiteral("Free-space fill: dropped \"%1\" (copy %2) on sheet \"%3\": "
                                  "it leaves the sheet or breaks the spacing; the copy is offered "
                                  "to the next sheet.")
                       .arg(group.name, QString::number(group.id), sheet.name);
            continue;
        }
        landed.insert(group.id);
        fixed.append(group);
        kept.append(group);
    }
    return true;
}

} // namespace

// Gathers outlines that share an id into one unit, in order of first appearance; an outline past
// the end of the id list becomes a unit of its own and gets its id last. With an empty layout,
// four outlines and ids 5, 5, 6 give three units of two, one and one outlines, with ids 5, 6 and
// 7.
QList<FillUnit> groupFillUnits(const QList<QPolygonF> &polygons, const QList<QString> &names,
                               const QList<int> &ids, const QList<SheetNestResult> &layout)
{
    QList<FillUnit> units;
    QList<bool> hasId;
    QHash<int, qsizetype> position;
    for (qsizetype i = 0; i < polygons.size(); ++i) {
        const QString name = i < names.size() ? names[i] : QString();
        if (i >= ids.size()) {
            // The 0 is a placeholder. The false in hasId keeps it out of the collision test and
            // the shift until a real id is given below.
            units.append({0, {polygons[i]}, name});
            hasId.append(false);
            continue;
        }
        const auto found = position.constFind(ids[i]);
        if (found != position.constEnd()) {
            units[*found].outlines.append(polygons[i]);
            continue;
        }
        // The size before the append is the index the new unit will take, so this line has to come
        // first.
        position.insert(ids[i], units.size());
        units.append({ids[i], {polygons[i]}, name});
        hasId.append(true);
    }

    // The layout's copies keep their ids; fillers that would share one move up past them all.
    QSet<int> used;
    const std::optional<int> layoutLargest = largestLayoutId(layout, used);
    std::optional<int> smallest;
    bool collides = false;
    for (qsizetype u = 0; u < units.size(); ++u) {
        if (!hasId[u])
            continue;
        smallest = std::min(smallest.value_or(units[u].id), units[u].id);
        collides = collides || used.contains(units[u].id);
    }
    if (collides) {
        // One shift for the whole list keeps different ids different. Layout ids up to 9 and
        // fillers 3, 4 and 8 give a shift of 7, so the fillers become 10, 11 and 15. A collision
        // means that both optionals hold a value.
        const qint64 shift = qint64(*layoutLargest) + 1 - *smallest;
        for (qsizetype u = 0; u < units.size(); ++u) {
            if (hasId[u])
                units[u].id = int(units[u].id + shift);
        }
    }

    // Runs after the shift, so the counter starts above the final ids of the layout and of the
    // fillers.
    qint64 next = layoutLargest ? qint64(*layoutLargest) + 1 : 0;
    for (qsizetype u = 0; u < units.size(); ++u) {
        if (hasId[u])
            next = std::max(next, qint64(units[u].id) + 1);
    }
    for (qsizetype u = 0; u < units.size(); ++u) {
        if (!hasId[u])
            units[u].id = int(std::min<qint64>(next++, std::numeric_limits<int>::max()));
    }
    return units;
}

EngineCall WorkerFillEngine::placeAround(const QPolygonF &container, const UnitLists &pool,
                                         const QList<PolygonNesting::PolygonGroup> &obstacles,
                                         const std::function<void(int, int, int)> &progress)
{
    PolygonNesting engine(container, pool.polygons, pool.names, pool.ids, 30, 60, 0.15,
                          m_worker.spacing);
    if (progress)
        engine.progressCallback = progress;
    EngineCall call;
    m_worker.runPublished(engine, [&](PolygonNesting &e) {
        call.groups = e.placeLargestFirst(&obstacles);
    });
    // Read after the engine has returned, so a stop that came during placement marks the answer as
    // interrupted.
    call.stopped = m_worker.isStopRequested();
    return call;
}

void runFillJob(NestingWorker &worker, FillEngine &engine)
{
    QList<SheetNestResult> sheets = worker.inputLayout;
    int total = 0;
    int placed = 0;
    bool finishedSent = false;
    // Captures by reference, so the signal carries the sheets and counts reached when it is sent.
    // The flag is set before the emit: if sending throws, the handlers below do not send a second
    // time.
    const auto finish = [&] {
        finishedSent = true;
        emit worker.finished(stripWorkerLists(sheets), total, placed);
    };

    try {
        QList<FillUnit> remaining =
            groupFillUnits(worker.polygons, worker.names, worker.ids, worker.inputLayout);
        total = int(remaining.size());
        for (SheetNestResult &sheet : sheets) {
            if (worker.isStopRequested() || remaining.isEmpty())
                break;
            // Written as a negated comparison so that a NaN size is skipped too. The waiting
            // copies go on to the next sheet.
            if (!(sheet.width > 0.0) || !(sheet.height > 0.0))
                continue;

            const QList<PolygonNesting::PolygonGroup> obstacles = obstaclesOf(sheet.groups, false);
            QSet<int> waitingIds;
            for (const FillUnit &unit : std::as_const(remaining))
                waitingIds.insert(unit.id);

            const EngineCall call =
                engine.placeAround(sheetRectangle(sheet.width, sheet.height), poolOf(remaining),
                                   obstacles, worker.fillProgressRelay(placed, total));
            // An interrupted sheet keeps none of its new groups.
            if (call.stopped || worker.isStopRequested())
                break;
            QList<PolygonNesting::PolygonGroup> kept;
            if (!acceptedGroups(worker, sheet, obstacles, call.groups, waitingIds, kept))
                break;

            // The new sheet and the new waiting list are built aside and moved in together at the
            // end. An exception on the way leaves the old sheet whole for the handlers to send.
            SheetNestResult filled = sheet;
            QSet<int> landed;
            for (const PolygonNesting::PolygonGroup &group : std::as_const(kept)) {
                landed.insert(group.id);
                filled.groups.append({group.contour, group.holes, group.name, group.id});
                filled.flatPolygons.append(group.contour);
                filled.flatPolygons.append(group.holes);
                // One name per group, while flatPolygons takes the contour and the holes as well.
                filled.flatNames.append(group.name);
            }
            filled.placedCopies += int(kept.size());
            QList<FillUnit> stillWaiting;
            // A unit leaves with all its outlines. With 12 units waiting and 5 kept, the next
            // sheet is offered 7.
            for (const FillUnit &unit : std::as_const(remaining)) {
                if (!landed.contains(unit.id))
                    stillWaiting.append(unit);
            }
            sheet = std::move(filled);
            remaining = std::move(stillWaiting);
            placed += int(kept.size());
            emit worker.progress(total, placed, total);
        }
        finish();
    } catch (const std::exception &error) {
        qWarning().noquote() << QStringLiteral("Free-space fill failed: %1; the sheets filled "
                                               "before are kept.")
                                    .arg(QString::fromLocal8Bit(error.what()));
        if (!finishedSent)
            finish();
    } catch (...) {
        qWarning().noquote() << QStringLiteral("Free-space fill failed with an unknown error; the "
                                               "sheets filled before are kept.");
        if (!finishedSent)
            finish();
    }
}
