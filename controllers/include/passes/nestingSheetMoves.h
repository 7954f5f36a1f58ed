// Helpers of the stages that move parts between finished sheets: the engine a stage runs, the
// obstacles it passes, and the checks an engine answer must pass before it enters a sheet.
// Worker thread.
#pragma once

#include "nestTypes.h"
#include "nestingPlacement.h"
#include "nestingRun.h"
#include "nestingWorker.h"
#include "polygonNesting.h"

#include <QList>
#include <QPolygonF>
#include <QSet>
#include <QString>

#include <algorithm>

// Runs `body(engine)` with the run's engine, or with the worker's own engines when the run has
// none.
template <typename Body>
void withRunEngine(NestingWorker &worker, NestRun &run, Body &&body)
{
    if (run.engine) {
        body(*run.engine);
    } else {
        WorkerSheetEngine engine(worker);
        body(engine);
    }
}

// How many engine calls a stage may run at once: `run.engineThreads` when set, else the ideal
// thread count for the worker's own engines, which share nothing, and one for an engine handed
// in, which may keep state.
int stageThreads(const NestRun &run);

// The group as an engine group, without hole names; `withIds` passes its copy id, otherwise -1.
PolygonNesting::PolygonGroup obstacleOf(const PlacedGroup &group, bool withIds);

// The groups as engine obstacles, same order (`obstacleOf` of each).
QList<PolygonNesting::PolygonGroup> obstaclesOf(const QList<PlacedGroup> &groups, bool withIds);

// The copy ids of the groups, -1 included when a group has none.
QSet<int> idsOf(const QList<PlacedGroup> &groups);

// Of an engine answer to the offer `pool`, the groups that may enter a sheet: the first group of
// each offered copy id, in answer order, when it is its part (the pool's outlines of that id)
// turned and moved. Groups with an id that was not offered, a copy's second group and mirrored
// or reshaped copies are dropped.
QList<PlacedGroup> offeredCopies(const QList<PolygonNesting::PolygonGroup> &answer,
                                 const UnitLists &pool);

// Why the copy ids of an engine answer keep it out of a sheet, empty when they do not: the first
// group, in answer order, without a copy id ("a part without a copy id"), with an id not in
// `asked` ("copy N was not asked for"), or with an id met before in the answer or in
// `placedBefore` ("copy N placed twice"). A copy of `asked` the answer leaves out is no fault.
QString answerIdFault(const QList<PolygonNesting::PolygonGroup> &answer, const QSet<int> &asked);
QString answerIdFault(const QList<PlacedGroup> &answer, const QSet<int> &asked,
                      const QSet<int> &placedBefore);

// True when the sheet's groups pass the exact placement check (inside the sheet, `spacing`
// between parts, each against the groups before it). A sheet without groups passes.
bool sheetPlacementValid(const SheetNestResult &sheet, double spacing);

// Rebuilds the drawing lists from the groups (holes included) and counts the distinct copies of
// the source lists.
void refreshSheetDrawing(SheetNestResult &sheet);

// Sheet indices ordered by `key`, smallest first; equal keys keep list order.
template <typename Key>
QList<int> sheetsOrderedBy(const QList<SheetNestResult> &sheets, Key &&key)
{
    QList<int> order;
    QList<double> keys;
    for (qsizetype i = 0; i < sheets.size(); ++i) {
        order.append(int(i));
        keys.append(key(sheets[i]));
    }
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return keys[a] < keys[b]; });
    return order;
}
