// The stages that empty or shorten weak sheets after the consolidation: the cross-sheet drain,
// the sheet elimination and the resettle of the least-filled sheet's right fringe. Every move
// goes through the engine's free-space fill around the parts already on the target sheet.
#include "nestingCompaction.h"
#include "nestingCongruence.h"
#include "nestingIdentity.h"
#include "nestingRefinement.h"
#include "nestingSheetMoves.h"
#include "nestingStages.h"
#include "orderedTrials.h"

#include <QDebug>
#include <QElapsedTimer>
#include <QHash>
#include <QSet>
#include <QThread>

#include <algorithm>

namespace {

constexpr int kDrainPasses = 4;
constexpr qint64 kDefaultEliminationBudgetMs = 60000;
constexpr int kResettleSweeps = 3;
constexpr int kFringeGroups = 12;
constexpr double kFringeShare = 0.78;
constexpr double kResettleGainMm = 1.0;
// Fringe trials run side by side at most this many at a time: most fringe groups of a sweep
// move, and every move sends the trials computed beside it back to be run again, so more
// threads mostly repeat work.
constexpr int kResettleThreads = 4;

// Commits the placed copies of `answer` from `donor` onto `target` (the receiver's compacted
// copy). Nothing changes and 0 is returned when no offered copy came back, when the donor's
// remaining groups and source ids would disagree, or when either sheet would fail the exact
// placement check; otherwise the number of copies moved.
int commitMove(SheetNestResult &donor, SheetNestResult &target,
               const QList<PolygonNesting::PolygonGroup> &answer, double spacing)
{
    const QList<PlacedGroup> placed = offeredCopies(answer, sourceListsOf(donor));
    if (placed.isEmpty())
        return 0;
    const QSet<int> placedIds = idsOf(placed);

    SheetNestResult remaining = donor;
    remaining.groups.clear();
    SheetNestResult receiver = target;
    UnitLists rest = sourceListsOf(donor);
    moveEntries(rest, placedIds, receiver);
    setSourceLists(remaining, rest);
    for (const PlacedGroup &group : std::as_const(donor.groups)) {
        if (!placedIds.contains(group.sourceItemId))
            remaining.groups.append(group);
    }
    if (idsOf(remaining.groups)
        != QSet<int>(remaining.sourceIds.cbegin(), remaining.sourceIds.cend()))
        return 0;
    receiver.groups.append(placed);

    // Both drawings are rebuilt from their groups, so that the holes of moved parts are drawn.
    refreshSheetDrawing(receiver);
    refreshSheetDrawing(remaining);
    if (!sheetPlacementValid(receiver, spacing) || !sheetPlacementValid(remaining, spacing))
        return 0;
    donor = std::move(remaining);
    target = std::move(receiver);
    return int(placedIds.size());
}

// One move of `donor`'s parts onto the receiver: a compacted copy of the receiver is offered as
// obstacles, and the receiver takes the copy only when the move commits. With `pooled` the
// engine call polls the stop flag instead of being published, so that several may run at once.
int moveParts(NestingWorker &worker, SheetEngine &engine, SheetNestResult &donor,
              SheetNestResult &receiver, bool pooled)
{
    SheetNestResult target = receiver;
    compactSheetLayout(target, worker.spacing);
    const QPolygonF container = sheetRectangle(target.width, target.height);
    const UnitLists pool = sourceListsOf(donor);
    const QList<PolygonNesting::PolygonGroup> obstacles = obstaclesOf(target.groups, true);
    const EngineCall call = pooled
        ? engine.run(freeSpaceFillRequest(container, pool, obstacles, worker, true))
        : engine.fillAround(container, pool, obstacles);
    if (call.groups.isEmpty() || call.stopped || worker.isStopRequested())
        return 0;
    const int moved = commitMove(donor, target, call.groups, worker.spacing);
    if (moved > 0)
        receiver = std::move(target);
    return moved;
}

bool holdsNothing(const SheetNestResult &sheet)
{
    return sheet.sourceIds.isEmpty() && sheet.groups.isEmpty();
}

// What offering the donor's parts to one receiver gave: the two sheets as the move leaves them.
struct DrainMove {
    bool ends = false; // the donor is empty or a stop came: no receiver after this one
    int moved = 0;
    SheetNestResult donor;
    SheetNestResult receiver;
};

// moveParts on copies of the two sheets, which it only reads.
DrainMove offerToReceiver(NestingWorker &worker, SheetEngine &engine,
                          const SheetNestResult &donor, const SheetNestResult &receiver,
                          bool pooled)
{
    DrainMove move;
    if (donor.sourceIds.isEmpty() || worker.isStopRequested()) {
        move.ends = true;
        return move;
    }
    move.donor = donor;
    move.receiver = receiver;
    move.moved = moveParts(worker, engine, move.donor, move.receiver, pooled);
    return move;
}

// One drain pass; true when some part moved. The receivers are offered the donor's parts in
// order, each what the donor still holds by then; with `threads` above 1 up to that many
// offers run at once, and those after an offer that moved parts run again.
bool drainPass(NestingWorker &worker, SheetEngine &engine, QList<SheetNestResult> &sheets,
               bool &donorWithoutIds, int threads)
{
    const QList<int> order = sheetsOrderedBy(sheets, sheetNetFill);
    SheetNestResult &donor = sheets[order.first()];
    if (donor.sourceIds.isEmpty()) {
        donorWithoutIds = true;
        return false;
    }
    bool changed = false;
    // Receivers from the fullest sheet down to the second.
    const qsizetype receivers = order.size() - 1;
    const auto receiverAt = [&](qsizetype i) { return order[order.size() - 1 - i]; };
    takeTrialsInOrder<DrainMove>(
        receivers, threads,
        [&](qsizetype i) {
            return offerToReceiver(worker, engine, std::as_const(donor),
                                   std::as_const(sheets).at(receiverAt(i)), threads > 1);
        },
        [&](qsizetype i, DrainMove &move) {
            if (move.ends)
                return TrialTaken::Stop;
            if (move.moved == 0)
                return TrialTaken::Unchanged;
            SheetNestResult &receiver = sheets[receiverAt(i)];
            donor = std::move(move.donor);
            receiver = std::move(move.receiver);
            qDebug() << "Cross-sheet drain: moved" << move.moved << "parts from" << donor.name
                     << "to" << receiver.name;
            changed = true;
            return TrialTaken::Changed;
        });
    for (qsizetype i = sheets.size() - 1; i >= 0; --i) {
        if (!holdsNothing(sheets[i]))
            continue;
        qDebug() << "Cross-sheet drain: sheet" << sheets[i].name << "emptied — removed";
        sheets.removeAt(i);
    }
    return changed;
}

qint64 eliminationBudgetMs()
{
    if (!qEnvironmentVariableIsSet("QUILLON_ELIMINATE_MS"))
        return kDefaultEliminationBudgetMs;
    // An unparsable value reads as 0 and so gives the smallest budget.
    return std::max(1, qEnvironmentVariableIntValue("QUILLON_ELIMINATE_MS"));
}

// Tries to empty sheet `candidate` into the others, smallest used area first. True when the
// sheet ends with neither ids nor groups; the moves stay in `sheets` either way.
bool drainWholeSheet(NestingWorker &worker, SheetEngine &engine, QList<SheetNestResult> &sheets,
                     int candidate, const QElapsedTimer &timer, qint64 budgetMs)
{
    for (int r : sheetsOrderedBy(sheets, sheetNetArea)) {
        if (r == candidate)
            continue;
        if (sheets[candidate].sourceIds.isEmpty() || timer.elapsed() >= budgetMs
            || worker.isStopRequested())
            break;
        moveParts(worker, engine, sheets[candidate], sheets[r], false);
    }
    return holdsNothing(sheets[candidate]);
}

// One round over the candidates; true when a sheet was removed (the caller starts over).
bool eliminateOne(NestingWorker &worker, SheetEngine &engine, QList<SheetNestResult> &sheets,
                  int initialIds, const QElapsedTimer &timer, qint64 budgetMs)
{
    for (int c : sheetsOrderedBy(sheets, sheetNetArea)) {
        if (timer.elapsed() >= budgetMs || worker.isStopRequested() || sheets.size() <= 1)
            return false;
        if (sheets[c].sourceIds.isEmpty())
            continue;
        const QList<SheetNestResult> snapshot = sheets;
        if (drainWholeSheet(worker, engine, sheets, c, timer, budgetMs)) {
            QList<SheetNestResult> without = sheets;
            without.removeAt(c);
            if (countDistinctIds(without) == initialIds) {
                sheets = std::move(without);
                qDebug() << "Sheet elimination: drained a sheet completely ->" << sheets.size()
                         << "sheets";
                return true;
            }
        }
        sheets = snapshot;
    }
    return false;
}

double rightEdge(const PlacedGroup &group)
{
    return group.contour.boundingRect().right();
}

// What one fringe group's engine call offers: its new contour and holes when the move stands.
struct FringeMove {
    bool stopped = false;
    bool moves = false;
    QPolygonF contour;
    QList<QPolygonF> holes;
};

// The engine call for fringe group `g` against the sheet's other groups as they stand, and the
// resettle's rules on its answer: exactly the group back, ending more than 1 mm further left,
// clear of the others by the spacing. Reads `sheet` only; with `pooled` the call polls the stop
// flag instead of being published, so that several may run at once.
FringeMove tryFringeGroup(NestingWorker &worker, SheetEngine &engine, const SheetNestResult &sheet,
                         int g, bool pooled)
{
    FringeMove move;
    if (worker.isStopRequested()) {
        move.stopped = true;
        return move;
    }
    const PlacedGroup &group = sheet.groups.at(g);
    UnitLists part;
    part.polygons.append(group.contour);
    part.polygons.append(group.holes);
    part.names = QList<QString>(part.polygons.size(), group.name);
    part.ids = QList<int>(part.polygons.size(), 0);
    QList<PlacedGroup> others = sheet.groups;
    others.removeAt(g);
    const QPolygonF container = sheetRectangle(sheet.width, sheet.height);
    const QList<PolygonNesting::PolygonGroup> obstacles = obstaclesOf(others, false);
    const EngineCall call = pooled
        ? engine.run(freeSpaceFillRequest(container, part, obstacles, worker, true))
        : engine.fillAround(container, part, obstacles);
    const QList<PlacedGroup> back = offeredCopies(call.groups, part);
    if (back.size() != 1 || !(rightEdge(group) - kResettleGainMm > rightEdge(back.first())))
        return move;
    PolygonNesting::PolygonGroup moved{back.first().contour, back.first().holes, group.name, {},
                                       group.sourceItemId};
    if (!NestingRefinement::validateSheetPlacements(moved, obstacles,
                                                    QSizeF(sheet.width, sheet.height),
                                                    worker.spacing, {}))
        return move;
    move.moves = true;
    move.contour = moved.contour;
    move.holes = moved.holes;
    return move;
}

// The fringe of a sweep: the groups whose right edge lies beyond kFringeShare of the sheet's
// right extent, rightmost first, at most kFringeGroups of them. Empty when the extent is not
// positive.
QList<int> fringeOf(const SheetNestResult &sheet)
{
    const double extent = sheetRightExtent(sheet);
    QList<int> fringe;
    if (!(extent > 0.0))
        return fringe;
    for (qsizetype i = 0; i < sheet.groups.size(); ++i) {
        if (rightEdge(sheet.groups[i]) > kFringeShare * extent)
            fringe.append(int(i));
    }
    std::stable_sort(fringe.begin(), fringe.end(), [&](int a, int b) {
        return rightEdge(sheet.groups[a]) > rightEdge(sheet.groups[b]);
    });
    if (fringe.size() > kFringeGroups)
        fringe.resize(kFringeGroups);
    return fringe;
}

// The resettle's trials of one sheet. A trial reads the whole sheet (the group and every other
// group as an obstacle), so its answer holds until the next move is taken, and is taken again
// without a new engine call until then.
class FringeTrials
{
public:
    FringeTrials(NestingWorker &worker, SheetEngine &engine, SheetNestResult &sheet, int threads)
        : m_worker(worker), m_engine(engine), m_sheet(sheet), m_threads(threads)
    {
    }

    // The answer for group `g` on the sheet as it stands.
    FringeMove trial(int g, bool pooled) const
    {
        const auto known = m_answers.constFind(g);
        if (known != m_answers.constEnd() && known->movesTaken == m_movesTaken)
            return known->move;
        return tryFringeGroup(m_worker, m_engine, std::as_const(m_sheet), g, pooled);
    }

    // One sweep over `fringe` in its order, each group tried against the others where they
    // stand by then; true when some group moved inward. With several threads the trials of a
    // few groups run at once, and those after a group that moved run again.
    bool sweep(const QList<int> &fringe)
    {
        bool improved = false;
        const bool pooled = m_threads > 1;
        takeTrialsInOrder<FringeMove>(
            fringe.size(), m_threads, [&](qsizetype i) { return trial(fringe[i], pooled); },
            [&](qsizetype i, FringeMove &move) {
                if (move.stopped)
                    return TrialTaken::Stop;
                remember(fringe[i], move);
                if (!move.moves)
                    return TrialTaken::Unchanged;
                PlacedGroup &group = m_sheet.groups[fringe[i]];
                group.contour = std::move(move.contour);
                group.holes = std::move(move.holes);
                ++m_movesTaken;
                improved = true;
                return TrialTaken::Changed;
            });
        return improved;
    }

    // Whether the trial of group `g` on the sheet as it stands moves it; the answer is kept for
    // the sweep that takes it. False after a stop.
    bool wouldMove(int g)
    {
        const FringeMove move = trial(g, false);
        if (move.stopped)
            return false;
        remember(g, move);
        return move.moves;
    }

private:
    struct Answer {
        int movesTaken = 0;
        FringeMove move;
    };
    void remember(int g, const FringeMove &move) { m_answers.insert(g, {m_movesTaken, move}); }

    NestingWorker &m_worker;
    SheetEngine &m_engine;
    SheetNestResult &m_sheet;
    const int m_threads;
    int m_movesTaken = 0;
    QHash<int, Answer> m_answers;
};

// `answerIdFault` over the ids `idOf` reads from the groups.
template <typename Group, typename IdOf>
QString firstIdFault(const QList<Group> &answer, IdOf &&idOf, const QSet<int> &asked,
                     QSet<int> seen)
{
    for (const Group &group : answer) {
        const int id = idOf(group);
        if (id < 0)
            return QStringLiteral("a part without a copy id");
        if (!asked.contains(id))
            return QStringLiteral("copy %1 was not asked for").arg(id);
        if (seen.contains(id))
            return QStringLiteral("copy %1 placed twice").arg(id);
        seen.insert(id);
    }
    return {};
}

} // namespace

QString answerIdFault(const QList<PolygonNesting::PolygonGroup> &answer, const QSet<int> &asked)
{
    return firstIdFault(answer, [](const PolygonNesting::PolygonGroup &g) { return g.id; }, asked,
                        {});
}

QString answerIdFault(const QList<PlacedGroup> &answer, const QSet<int> &asked,
                      const QSet<int> &placedBefore)
{
    return firstIdFault(answer, [](const PlacedGroup &g) { return g.sourceItemId; }, asked,
                        placedBefore);
}

PolygonNesting::PolygonGroup obstacleOf(const PlacedGroup &group, bool withIds)
{
    return {group.contour, group.holes, group.name, {}, withIds ? group.sourceItemId : -1};
}

QList<PolygonNesting::PolygonGroup> obstaclesOf(const QList<PlacedGroup> &groups, bool withIds)
{
    QList<PolygonNesting::PolygonGroup> obstacles;
    obstacles.reserve(groups.size());
    for (const PlacedGroup &group : groups)
        obstacles.append(obstacleOf(group, withIds));
    return obstacles;
}

QSet<int> idsOf(const QList<PlacedGroup> &groups)
{
    QSet<int> ids;
    for (const PlacedGroup &group : groups)
        ids.insert(group.sourceItemId);
    return ids;
}

QList<PlacedGroup> offeredCopies(const QList<PolygonNesting::PolygonGroup> &answer,
                                 const UnitLists &pool)
{
    const QHash<int, QList<QPolygonF>> loops = loopsById(pool.polygons, pool.ids);
    QList<PlacedGroup> copies;
    QSet<int> seen;
    for (const PolygonNesting::PolygonGroup &group : answer) {
        if (!loops.contains(group.id) || seen.contains(group.id))
            continue;
        seen.insert(group.id);
        PlacedGroup copy{group.contour, group.holes, group.name, group.id};
        if (congruenceFault(loops.value(group.id), copy).isEmpty())
            copies.append(std::move(copy));
    }
    return copies;
}

int stageThreads(const NestRun &run)
{
    if (run.engineThreads > 0)
        return run.engineThreads;
    return run.engine ? 1 : std::max(1, QThread::idealThreadCount());
}

bool sheetPlacementValid(const SheetNestResult &sheet, double spacing)
{
    if (sheet.groups.isEmpty())
        return true;
    return NestingRefinement::validatePlacementList(obstaclesOf(sheet.groups, true),
                                                    QSizeF(sheet.width, sheet.height), spacing,
                                                    {});
}

void refreshSheetDrawing(SheetNestResult &sheet)
{
    rebuildFlatLists(sheet);
    sheet.placedCopies = int(QSet<int>(sheet.sourceIds.cbegin(), sheet.sourceIds.cend()).size());
}

bool drainAllowed(const NestingWorker &worker, const NestRun &run)
{
    return run.results.size() > 1 && !worker.isStopRequested();
}

void drainSheets(NestingWorker &worker, NestRun &run)
{
    withRunEngine(worker, run, [&](SheetEngine &engine) {
        for (int pass = 0; pass < kDrainPasses; ++pass) {
            if (run.results.size() <= 1 || worker.isStopRequested())
                return;
            QList<SheetNestResult> sheets = run.results;
            bool donorWithoutIds = false;
            const bool changed = drainPass(worker, engine, sheets, donorWithoutIds,
                                           stageThreads(run));
            // A stop leaves the layout as it was before the pass.
            if (worker.isStopRequested())
                return;
            run.results = std::move(sheets);
            if (donorWithoutIds || !changed)
                return;
        }
    });
}

bool eliminationAllowed(const NestingWorker &worker, const NestRun &run)
{
    return qEnvironmentVariableIntValue("QUILLON_ELIMINATE") == 1 && run.results.size() > 1
        && !worker.isStopRequested();
}

void eliminateSheets(NestingWorker &worker, NestRun &run)
{
    QElapsedTimer timer;
    timer.start();
    const qint64 budgetMs = eliminationBudgetMs();
    const int initialIds = countDistinctIds(run.results);
    int removed = 0;
    QList<SheetNestResult> sheets = run.results;
    withRunEngine(worker, run, [&](SheetEngine &engine) {
        while (eliminateOne(worker, engine, sheets, initialIds, timer, budgetMs))
            ++removed;
    });
    qDebug() << "Sheet elimination:" << removed << "sheet(s) removed in" << timer.elapsed()
             << "ms";
    // A stop keeps the layout as the stage found it.
    if (!worker.isStopRequested())
        run.results = std::move(sheets);
}

void resettleFringe(NestingWorker &worker, NestRun &run)
{
    if (worker.isStopRequested())
        return;
    int least = -1;
    double lowest = 2.0;
    for (qsizetype i = 0; i < run.results.size(); ++i) {
        const SheetNestResult &sheet = run.results[i];
        if (!(sheet.width * sheet.height > 0.0))
            continue;
        const double fill = sheetNetFill(sheet);
        if (fill < lowest) {
            lowest = fill;
            least = int(i);
        }
    }
    if (least < 0 || run.results[least].groups.size() < 2)
        return;
    SheetNestResult sheet = run.results[least];
    withRunEngine(worker, run, [&](SheetEngine &engine) {
        FringeTrials trials(worker, engine, sheet, std::min(stageThreads(run), kResettleThreads));
        QList<int> fringe = fringeOf(sheet);
        for (int sweep = 1; sweep <= kResettleSweeps && !fringe.isEmpty(); ++sweep) {
            const double extent = sheetRightExtent(sheet);
            if (worker.isStopRequested() || !trials.sweep(fringe))
                return;
            refreshSheetDrawing(sheet);
            qDebug() << "Resettle:" << sheet.name << "sweep" << sweep
                     << "pulled right fringe inward";
            // A sweep that left the sheet as long as it was moved groups inside the nest only.
            // Another sweep is worth its trials only when it can shorten the sheet, and it
            // cannot while its first trial, that of the rightmost group, leaves that group where
            // it is: so that trial is made now and kept for the sweep.
            fringe = fringeOf(sheet);
            if (sweep < kResettleSweeps && !fringe.isEmpty()
                && !(sheetRightExtent(sheet) < extent) && !trials.wouldMove(fringe.first()))
                return;
        }
    });
    run.results[least] = std::move(sheet);
}
