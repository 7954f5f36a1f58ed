// Repeats of a committed sheet without an engine run: while the sheet is filled well enough and
// copies of each of its part types remain, identical sheets are added whose copies are other
// copies of the same types.
#include "nestingStructural.h"
#include "nestingWorker.h"

#include <QDebug>

#include <algorithm>

namespace {

// Repeats the last committed sheet by swapping its copy ids for unplaced ids of the same types.
// The pools are indexed by type once, and each repeat takes ids out of that index until a type
// runs short, the sheet quantity is used up or a stop is requested. Use counts, results and
// remaining work change with each repeat, the pools only once at the end. The template's own
// copies must have left the pools beforehand, since nothing here excludes them.
int partType(int id, const QHash<int, int> &copyPartType)
{
    return copyPartType.value(id, id);
}

QList<int> distinctInOrder(const QList<int> &ids)
{
    QList<int> out;
    QSet<int> seen;
    for (int id : ids) {
        if (!seen.contains(id)) {
            seen.insert(id);
            out.append(id);
        }
    }
    return out;
}

} // namespace

// A sheet filled to 0.80 is repeated in a job below kLargeJobCopies, but not from that count on.
double stampFillThreshold(int copyCount)
{
    return copyCount >= kLargeJobCopies ? 0.86 : 0.75;
}

// An id may stand in the pools several times, so it is listed once here. Big-pool ids come first
// in each list.
QHash<int, QList<int>> availableByType(const UnitLists &bigPool, const UnitLists &fillerPool,
                                       const QHash<int, int> &copyPartType)
{
    QHash<int, QList<int>> available;
    for (int id : distinctInOrder(bigPool.ids + fillerPool.ids))
        available[partType(id, copyPartType)].append(id);
    return available;
}

// All or nothing: the counts are compared before an id is taken, so a failure leaves `available`
// as it was. Template ids 4, 4, 7, 9 with 4 and 7 of one type need two copies of that type and one
// of the other.
std::optional<QHash<int, int>> stampIdMapping(const QList<int> &templateIds,
                                              const QHash<int, int> &copyPartType,
                                              QHash<int, QList<int>> &available)
{
    const QList<int> ids = distinctInOrder(templateIds);
    QHash<int, int> needed;
    for (int id : ids)
        ++needed[partType(id, copyPartType)];
    for (auto it = needed.cbegin(); it != needed.cend(); ++it) {
        if (it.value() > available.value(it.key()).size())
            return std::nullopt;
    }
    QHash<int, int> mapping;
    for (int id : ids)
        mapping.insert(id, available[partType(id, copyPartType)].takeLast());
    return mapping;
}

SheetNestResult stampedSheet(const SheetNestResult &sheet, const QHash<int, int> &mapping,
                             const QString &name)
{
    SheetNestResult stamp = sheet;
    stamp.name = name;
    for (int &id : stamp.sourceIds)
        id = mapping.value(id, id);
    for (PlacedGroup &group : stamp.groups)
        group.sourceItemId = mapping.value(group.sourceItemId, group.sourceItemId);
    return stamp;
}

int stampRepeats(NestingWorker &worker, NestRun &run, PlacementState &state, int typeIndex)
{
    if (run.results.isEmpty())
        return 0;
    // A copy, not a reference, because appending to run.results below may move its elements.
    const SheetNestResult templateSheet = run.results.last();
    const double sheetArea = templateSheet.width * templateSheet.height;
    // Written as a negation so that a NaN area is refused too.
    if (!(sheetArea > 0.0))
        return 0;
    const double fill = sheetNetArea(templateSheet) / sheetArea;
    if (fill < stampFillThreshold(run.tables.copyCount))
        return 0;

    const RunSheet &type = state.types[typeIndex];
    QHash<int, QList<int>> available = availableByType(state.bigPool, state.fillerPool,
                                                       run.tables.copyPartType);
    QSet<int> stamped;
    int stamps = 0;
    while (!templateSheet.sourceIds.isEmpty() && !worker.isStopRequested()) {
        // With quantity 3 and one use so far, two repeats are possible; a quantity below 1 counts
        // as 1.
        if (!type.autoQuantity && state.useCounts[typeIndex] >= std::max(1, type.quantity))
            break;
        const std::optional<QHash<int, int>> mapping
            = stampIdMapping(templateSheet.sourceIds, run.tables.copyPartType, available);
        if (!mapping)
            break;
        const int useCount = ++state.useCounts[typeIndex];
        run.results.append(stampedSheet(templateSheet, *mapping,
                                        type.name + QStringLiteral(" (#%1)").arg(useCount)));
        ++stamps;
        QSet<int> ids;
        for (int id : *mapping)
            ids.insert(id);
        stamped += ids;
        if (!ids.isEmpty())
            state.work.dropPlacedCopies(ids, run.tables);
    }
    if (stamps == 0)
        return 0;

    // Until here the pools still list the stamped copies; within the loop only `available` keeps
    // track of them.
    state.bigPool = selectEntries(state.bigPool, stamped, false);
    state.fillerPool = selectEntries(state.fillerPool, stamped, false);
    qDebug() << "Nest multiplicity: stamped" << stamps
             << (stamps == 1 ? "extra copy" : "extra copies") << "of" << templateSheet.name
             << "(fill" << QString::number(fill * 100.0, 'f', 1) << "%)";
    emit worker.liveResult(stripWorkerLists(run.results));
    return stamps;
}
