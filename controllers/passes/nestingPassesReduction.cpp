// Sheet reduction: empties sparse sheets into the free space of the others, drains the least
// filled sheet, and packs the two emptiest sheets of one size onto one, keeping every copy once.
#include "nestingPasses.h"
#include "nestingPlacement.h"
#include "nestingRefinement.h"
#include "nestingSheetMoves.h"
#include "nestingWorker.h"
#include "orderedTrials.h"

#include <QDebug>
#include <QElapsedTimer>
#include <QHash>
#include <QRectF>
#include <QSet>
#include <QStringList>
#include <QThread>

#include <algorithm>
#include <mutex>
#include <numeric>
#include <optional>

namespace {

constexpr qint64 kBudgetMs = 45000;
constexpr int kFillAttempts = 200;
constexpr int kMergeSteps = 32;
constexpr double kAreaSlack = 1e-6; // mm²; also the box test's slack in mm

using Group = PolygonNesting::PolygonGroup;

// What one engine run of the pass placed: the groups in sheet coordinates and their ids.
struct Placement {
    QList<PlacedGroup> groups;
    QSet<int> ids;
};

// What some of the pass's work adds to its counters and its warnings, to be added when the pass
// takes that work, so that work run ahead on another thread counts only if it is used.
struct Tally {
    int fillCalls = 0;
    int repackCalls = 0;
    int feasibilitySkips = 0;
    QStringList warnings;
};

// An engine answer as the pass judged it: what it may use, or why it may not.
struct Answer {
    Placement placement;
    QString fault;
};

// A re-pack on a blank sheet, kept for the next time the pass asks for the same one: a sheet
// that stays as it is is offered the same copies again by every candidate that tries it.
struct Repack {
    double width = 0.0;
    double height = 0.0;
    UnitLists lists;
    Answer answer;
};

bool sameLists(const UnitLists &a, const UnitLists &b)
{
    return a.ids == b.ids && a.names == b.names && a.polygons == b.polygons;
}

double partAreaOf(const SheetNestResult &sheet)
{
    double area = 0.0;
    for (const PlacedGroup &group : sheet.groups)
        area += groupNetArea(group);
    return area;
}

// Sum over the copies of a flat list of their net areas, each clamped at 0.
double flatPartArea(const UnitLists &lists)
{
    QHash<int, double> totals;
    for (qsizetype i = 0; i < lists.ids.size(); ++i) {
        const QPolygonF &ring = lists.polygons[i];
        const double area = ring.size() >= 3 ? shoelaceArea(ring) : 0.0;
        const auto it = totals.find(lists.ids[i]);
        if (it == totals.end())
            totals.insert(lists.ids[i], area);
        else
            *it -= area;
    }
    double sum = 0.0;
    for (double total : std::as_const(totals))
        sum += std::max(0.0, total);
    return sum;
}

// One target's turn in a phase's walk over the targets: what its engine work gave.
struct TargetTry {
    enum Kind {
        Stopped, // the stop flag was up
        Ends,    // nothing left to place: the walk is over
        Skipped, // the area test kept the engine from starting
        Nothing, // the engine placed no pending copy
        Repacked, // the target's parts re-packed with pending copies: `out` is its new layout
        Filled,  // pending copies placed around the target's parts: `out` holds those only
    };
    Kind kind = Nothing;
    Placement out;
    Tally tally;
};

// The pass over one sheet list. With one thread it runs every engine call on the worker thread
// as it reaches it. With more (the worker's own engines only) the targets of one walk are tried
// side by side and taken in order, a target tried with pending copies that an earlier one has
// since taken is tried again, and blank-sheet re-packs are kept and reused; every answer it
// takes is the one it would have computed on one thread, and it counts and warns only for
// those.
class SheetReduction
{
public:
    SheetReduction(NestingWorker &worker, SheetEngine &engine, QList<SheetNestResult> &sheets,
                   int threads)
        : m_worker(worker), m_engine(engine), m_sheets(sheets), m_threads(std::max(1, threads))
    {
    }

    void run();

private:
    enum class Phase { Finished, Stopped };

    Phase reduceSparseSheets();
    Phase concentrate();
    Phase merge();

    bool tryEmptySheet(qsizetype candidate, bool &progress, bool &restart, Phase &phase);
    TargetTry tryReductionTarget(qsizetype target, const UnitLists &pending) const;
    TargetTry tryConcentrationTarget(qsizetype target, const UnitLists &pending) const;
    // The opening of either phase's target turn: a stop, or no copies left to offer, decides
    // `r` before any engine call. True when it did.
    bool turnEndsBeforeEngine(const UnitLists &pending, TargetTry &r) const;
    // Re-packs `pending` alone on a blank sheet the size of sheet `s`; when every copy goes back,
    // sheet `s` becomes that packing and true is returned. The caller checks the layout.
    bool putBackOnOwnSheet(qsizetype s, const UnitLists &pending);

    bool anyCopyBoxFits(const UnitLists &lists, double width, double height) const;
    Placement fillIntoSheet(const SheetNestResult &sheet, const UnitLists &lists,
                            Tally &tally) const;
    Placement repackOnBlankSheet(double width, double height, const UnitLists &lists,
                                 Tally &tally) const;
    bool repackThenFill(const SheetNestResult &sheet, const UnitLists &lists, Placement &out,
                        Tally &tally) const;
    Answer engineRun(EngineRequest request, const QList<PlacedGroup> &onSheet, double width,
                     double height) const;
    Placement used(const Answer &answer, Tally &tally) const;
    void settle(const Tally &tally);
    void commitMove(SheetNestResult &target, UnitLists &pending, const QSet<int> &placed);
    // Takes a target's answer into its sheet (its new layout, or the copies placed around its
    // parts) and moves the placed copies out of `pending`; false when it placed none.
    bool takeTargetTry(qsizetype target, UnitLists &pending, const TargetTry &r);

    bool stopRequested() const { return m_worker.isStopRequested(); }
    bool overBudget() const { return m_clock.elapsed() > kBudgetMs; }
    bool layoutIntact() const;
    QList<qsizetype> indicesByFreeArea(qsizetype except, bool largestFirst) const;

    void takeSnapshot() { m_snapshot = m_sheets; }
    void restoreSnapshot()
    {
        if (m_snapshot)
            m_sheets = *std::exchange(m_snapshot, std::nullopt);
    }
    void keepChange() { m_snapshot.reset(); }

    NestingWorker &m_worker;
    SheetEngine &m_engine;
    QList<SheetNestResult> &m_sheets;
    const int m_threads;
    mutable std::mutex m_repackMutex;
    mutable QList<Repack> m_repacks; // with more than one thread only
    QElapsedTimer m_clock;
    std::optional<QList<SheetNestResult>> m_snapshot; // the step in flight, until it settles
    QSet<int> m_ids;
    bool m_sheetsMatchedSources = true;
    int m_fillBudget = kFillAttempts;
    int m_fillCalls = 0;
    int m_repackCalls = 0;
    int m_feasibilitySkips = 0;
};

// --- Operations ------------------------------------------------------------------------------

bool SheetReduction::anyCopyBoxFits(const UnitLists &lists, double width, double height) const
{
    const double s = m_worker.spacing;
    const double w = width - s;
    const double h = height - s;
    if (w <= 0.0 || h <= 0.0 || lists.ids.isEmpty())
        return false;
    QHash<int, QRectF> boxes;
    for (qsizetype i = 0; i < lists.ids.size(); ++i) {
        QRectF &box = boxes[lists.ids[i]];
        const QRectF ring = lists.polygons[i].boundingRect();
        box = box.isNull() ? ring : box.united(ring);
    }
    for (const QRectF &box : std::as_const(boxes)) {
        const double bw = box.width();
        const double bh = box.height();
        if ((bw <= w + kAreaSlack && bh <= h + kAreaSlack)
            || (bh <= w + kAreaSlack && bw <= h + kAreaSlack))
            return true;
    }
    return false;
}

// Runs the engine and judges its answer: usable only when every group is a copy that was asked
// for, at most once, and the sheet with its groups `onSheet` and the new ones passes the exact
// placement check. A stop seen during the run leaves nothing to use and nothing to say. Reads
// only the pass's constant state, so that several may run at once (then polling the stop flag
// instead of being published in the engine slot).
Answer SheetReduction::engineRun(EngineRequest request, const QList<PlacedGroup> &onSheet,
                                 double width, double height) const
{
    request.container = sheetRectangle(width, height);
    request.spacing = m_worker.spacing;
    request.settings.optimise = false;
    request.settings.placementMode = 1;
    request.settings.prePairing = false;
    if (m_threads > 1)
        request.externalCancel = &m_worker.stopRequested;
    const EngineCall call = m_engine.run(request);
    Answer answer;
    if (call.stopped || stopRequested())
        return answer;

    const QSet<int> asked(request.pool.ids.cbegin(), request.pool.ids.cend());
    answer.fault = answerIdFault(call.groups, asked);
    if (!answer.fault.isEmpty())
        return answer;
    Placement &placement = answer.placement;
    for (const Group &group : call.groups) {
        placement.ids.insert(group.id);
        placement.groups.append({group.contour, group.holes, group.name, group.id});
    }
    if (!placement.groups.isEmpty()) {
        const QList<Group> all = obstaclesOf(onSheet + placement.groups, true);
        const auto stop = [this] { return stopRequested(); };
        answer.fault = NestingRefinement::placementListFault(all, QSizeF(width, height),
                                                             m_worker.spacing, stop);
        if (stopRequested())
            return {};
        if (!answer.fault.isEmpty())
            placement = {};
    }
    return answer;
}

Placement SheetReduction::used(const Answer &answer, Tally &tally) const
{
    if (!answer.fault.isEmpty())
        tally.warnings.append(
            QStringLiteral("Sheet-reduction: engine answer not used — %1").arg(answer.fault));
    return answer.placement;
}

void SheetReduction::settle(const Tally &tally)
{
    m_fillCalls += tally.fillCalls;
    m_repackCalls += tally.repackCalls;
    m_feasibilitySkips += tally.feasibilitySkips;
    for (const QString &warning : tally.warnings)
        qWarning().noquote() << warning;
}

Placement SheetReduction::fillIntoSheet(const SheetNestResult &sheet, const UnitLists &lists,
                                        Tally &tally) const
{
    if (lists.polygons.isEmpty() || sheet.width <= 0.0 || sheet.height <= 0.0)
        return {};
    if (smallestPartNetArea(lists.polygons, lists.ids) > sheetFreeArea(sheet) + kAreaSlack
        || !anyCopyBoxFits(lists, sheet.width, sheet.height)) {
        ++tally.feasibilitySkips;
        return {};
    }
    ++tally.fillCalls;
    EngineRequest request;
    request.entry = EngineEntry::FillFreeSpaceSemi;
    request.pool = lists;
    request.settings.interlock = false;
    request.fixedGroups = obstaclesOf(sheet.groups, false);
    return used(engineRun(std::move(request), sheet.groups, sheet.width, sheet.height), tally);
}

Placement SheetReduction::repackOnBlankSheet(double width, double height, const UnitLists &lists,
                                             Tally &tally) const
{
    if (lists.polygons.isEmpty() || width <= 0.0 || height <= 0.0)
        return {};
    if (!anyCopyBoxFits(lists, width, height)) {
        ++tally.feasibilitySkips;
        return {};
    }
    ++tally.repackCalls;
    const auto same = [&](const Repack &r) {
        return r.width == width && r.height == height && sameLists(r.lists, lists);
    };
    if (m_threads > 1) {
        const std::lock_guard<std::mutex> lock(m_repackMutex);
        const auto kept = std::find_if(m_repacks.cbegin(), m_repacks.cend(), same);
        if (kept != m_repacks.cend())
            return used(kept->answer, tally);
    }
    EngineRequest request;
    request.entry = EngineEntry::RunGA;
    request.pool = lists;
    request.settings.interlock = true;
    const Answer answer = engineRun(std::move(request), {}, width, height);
    // A re-pack cut short by a stop is not an answer to keep.
    if (m_threads > 1 && !stopRequested()) {
        const std::lock_guard<std::mutex> lock(m_repackMutex);
        if (std::none_of(m_repacks.cbegin(), m_repacks.cend(), same))
            m_repacks.append({width, height, lists, answer});
    }
    return used(answer, tally);
}

bool SheetReduction::repackThenFill(const SheetNestResult &sheet, const UnitLists &lists,
                                    Placement &out, Tally &tally) const
{
    out = {};
    const Placement own = repackOnBlankSheet(sheet.width, sheet.height, sourceListsOf(sheet),
                                             tally);
    if (stopRequested())
        return false;
    for (int id : sheet.sourceIds) {
        if (!own.ids.contains(id))
            return false;
    }
    SheetNestResult repacked = sheet;
    repacked.groups = own.groups;
    const Placement filled = fillIntoSheet(repacked, lists, tally);
    if (filled.ids.isEmpty())
        return false;
    out.groups = own.groups + filled.groups;
    out.ids = filled.ids;
    return true;
}

void SheetReduction::commitMove(SheetNestResult &target, UnitLists &pending,
                                const QSet<int> &placed)
{
    moveEntries(pending, placed, target);
    rebuildFlatLists(target);
}

bool SheetReduction::takeTargetTry(qsizetype target, UnitLists &pending, const TargetTry &r)
{
    if (r.kind == TargetTry::Nothing)
        return false;
    SheetNestResult &sheet = m_sheets[target];
    if (r.kind == TargetTry::Repacked)
        sheet.groups = r.out.groups;
    else
        sheet.groups.append(r.out.groups);
    commitMove(sheet, pending, r.out.ids);
    return true;
}

// Every copy of the start still there, each on one sheet, and (when the layout started that
// way) every sheet holding one group per copy of its own and no other.
bool SheetReduction::layoutIntact() const
{
    QSet<int> ids;
    for (const SheetNestResult &sheet : m_sheets) {
        const QSet<int> own(sheet.sourceIds.cbegin(), sheet.sourceIds.cend());
        if (ids.intersects(own))
            return false;
        ids.unite(own);
        if (m_sheetsMatchedSources && !groupsMatchSources(sheet))
            return false;
    }
    return ids == m_ids;
}

QList<qsizetype> SheetReduction::indicesByFreeArea(qsizetype except, bool largestFirst) const
{
    QList<qsizetype> order;
    QList<double> free;
    for (qsizetype i = 0; i < m_sheets.size(); ++i) {
        free.append(sheetFreeArea(m_sheets[i]));
        if (i != except)
            order.append(i);
    }
    std::sort(order.begin(), order.end(), [&](qsizetype a, qsizetype b) {
        return largestFirst ? free[a] > free[b] : free[a] < free[b];
    });
    return order;
}

// --- Phases ----------------------------------------------------------------------------------

bool SheetReduction::turnEndsBeforeEngine(const UnitLists &pending, TargetTry &r) const
{
    if (stopRequested()) {
        r.kind = TargetTry::Stopped;
        return true;
    }
    if (pending.ids.isEmpty()) {
        r.kind = TargetTry::Ends;
        return true;
    }
    return false;
}

// A phase-1 target's turn with the copies still pending: the area test, then a re-pack of the
// target with the pending copies, else a fill around the target's parts. Reads the pass's state
// only.
TargetTry SheetReduction::tryReductionTarget(qsizetype t, const UnitLists &pending) const
{
    TargetTry r;
    if (turnEndsBeforeEngine(pending, r))
        return r;
    const SheetNestResult &target = m_sheets.at(t);
    if (smallestPartNetArea(pending.polygons, pending.ids) > sheetFreeArea(target)) {
        r.kind = TargetTry::Skipped;
        return r;
    }
    if (repackThenFill(target, pending, r.out, r.tally)) {
        r.kind = TargetTry::Repacked;
        return r;
    }
    // A stop seen during the re-pack starts no further engine call.
    if (stopRequested()) {
        r.kind = TargetTry::Stopped;
        return r;
    }
    r.out = fillIntoSheet(target, pending, r.tally);
    r.kind = r.out.ids.isEmpty() ? TargetTry::Nothing : TargetTry::Filled;
    return r;
}

// A phase-2 target's turn: a fill around the target's parts first, else a re-pack of the target
// with the pending copies. Reads the pass's state only.
TargetTry SheetReduction::tryConcentrationTarget(qsizetype t, const UnitLists &pending) const
{
    TargetTry r;
    if (turnEndsBeforeEngine(pending, r))
        return r;
    const SheetNestResult &target = m_sheets.at(t);
    r.out = fillIntoSheet(target, pending, r.tally);
    if (!r.out.ids.isEmpty()) {
        r.kind = TargetTry::Filled;
        return r;
    }
    Placement repacked;
    if (repackThenFill(target, pending, repacked, r.tally) && !repacked.ids.isEmpty()) {
        r.out = std::move(repacked);
        r.kind = TargetTry::Repacked;
        return r;
    }
    r.kind = TargetTry::Nothing;
    return r;
}

// One candidate of a phase-1 sweep. False when the sweep must end (`restart` asks for a new one;
// `phase` Stopped ends the pass).
bool SheetReduction::tryEmptySheet(qsizetype c, bool &progress, bool &restart, Phase &phase)
{
    if (m_sheets[c].groups.isEmpty()) {
        m_sheets.removeAt(c);
        restart = true;
        return false;
    }
    double othersFree = 0.0;
    for (qsizetype i = 0; i < m_sheets.size(); ++i) {
        if (i != c)
            othersFree += sheetFreeArea(m_sheets[i]);
    }
    if (partAreaOf(m_sheets[c]) > othersFree)
        return true;

    takeSnapshot();
    UnitLists pending = sourceListsOf(m_sheets[c]);
    bool lost = false;
    bool stopped = false;
    const QList<qsizetype> targets = indicesByFreeArea(c, true);
    takeTrialsInOrder<TargetTry>(
        targets.size(), m_threads,
        [&](qsizetype i) { return tryReductionTarget(targets[i], std::as_const(pending)); },
        [&](qsizetype i, TargetTry &r) {
            if (stopRequested() || r.kind == TargetTry::Stopped) {
                stopped = true;
                return TrialTaken::Stop;
            }
            if (pending.ids.isEmpty() || m_fillBudget <= 0 || overBudget())
                return TrialTaken::Stop;
            if (r.kind == TargetTry::Skipped)
                return TrialTaken::Unchanged;
            --m_fillBudget;
            settle(r.tally);
            if (!takeTargetTry(targets[i], pending, r))
                return TrialTaken::Unchanged;
            lost = true;
            return TrialTaken::Changed;
        });
    if (stopped) {
        restoreSnapshot();
        phase = Phase::Stopped;
        return false;
    }
    if (pending.ids.isEmpty()) {
        m_sheets.removeAt(c);
        if (layoutIntact()) {
            keepChange();
            qDebug() << "Sheet-reduction: cleared a sheet ->" << m_sheets.size() << "sheets";
            restart = true;
            return false;
        }
        restoreSnapshot();
        return true;
    }
    if (lost && putBackOnOwnSheet(c, pending) && layoutIntact()) {
        keepChange();
        progress = true;
        return true;
    }
    restoreSnapshot();
    return true;
}

bool SheetReduction::putBackOnOwnSheet(qsizetype s, const UnitLists &pending)
{
    const SheetNestResult &sheet = m_sheets[s];
    Tally tally;
    const Placement back = repackOnBlankSheet(sheet.width, sheet.height, pending, tally);
    settle(tally);
    const bool allBack = std::all_of(pending.ids.cbegin(), pending.ids.cend(),
                                     [&](int id) { return back.ids.contains(id); });
    if (!allBack)
        return false;
    SheetNestResult &left = m_sheets[s];
    left.groups = back.groups;
    setSourceLists(left, pending);
    rebuildFlatLists(left);
    return true;
}

SheetReduction::Phase SheetReduction::reduceSparseSheets()
{
    while (m_sheets.size() > 1 && m_fillBudget > 0) {
        if (stopRequested())
            return Phase::Stopped;
        if (overBudget())
            break;
        QList<qsizetype> order(m_sheets.size());
        std::iota(order.begin(), order.end(), qsizetype(0));
        std::sort(order.begin(), order.end(), [this](qsizetype a, qsizetype b) {
            return m_sheets[a].groups.size() < m_sheets[b].groups.size();
        });
        bool progress = false;
        bool restart = false;
        Phase phase = Phase::Finished;
        for (qsizetype c : std::as_const(order)) {
            if (stopRequested())
                return Phase::Stopped;
            if (m_fillBudget <= 0 || overBudget())
                break;
            if (!tryEmptySheet(c, progress, restart, phase))
                break;
        }
        if (phase == Phase::Stopped)
            return phase;
        if (!restart && !progress)
            break;
    }
    return Phase::Finished;
}

SheetReduction::Phase SheetReduction::concentrate()
{
    while (m_sheets.size() > 1) {
        if (overBudget())
            break;
        if (stopRequested())
            return Phase::Stopped;
        qsizetype lightest = -1;
        double lightestFill = 0.0;
        for (qsizetype i = 0; i < m_sheets.size(); ++i) {
            const double area = m_sheets[i].width * m_sheets[i].height;
            if (area <= 0.0)
                continue;
            const double fill = 1.0 - sheetFreeArea(m_sheets[i]) / area;
            if (lightest < 0 || fill < lightestFill) {
                lightest = i;
                lightestFill = fill;
            }
        }
        if (lightest < 0 || m_sheets[lightest].sourceIds.isEmpty())
            break;

        takeSnapshot();
        UnitLists pending = sourceListsOf(m_sheets[lightest]);
        bool lost = false;
        bool stopped = false;
        const QList<qsizetype> targets = indicesByFreeArea(lightest, false);
        takeTrialsInOrder<TargetTry>(
            targets.size(), m_threads,
            [&](qsizetype i) { return tryConcentrationTarget(targets[i], std::as_const(pending)); },
            [&](qsizetype i, TargetTry &r) {
                if (stopRequested() || r.kind == TargetTry::Stopped) {
                    stopped = true;
                    return TrialTaken::Stop;
                }
                if (pending.ids.isEmpty() || overBudget())
                    return TrialTaken::Stop;
                settle(r.tally);
                if (!takeTargetTry(targets[i], pending, r))
                    return TrialTaken::Unchanged;
                lost = true;
                return TrialTaken::Changed;
            });
        if (stopped) {
            restoreSnapshot();
            return Phase::Stopped;
        }
        if (!lost) {
            keepChange();
            break;
        }
        if (pending.ids.isEmpty()) {
            m_sheets.removeAt(lightest);
            if (!layoutIntact()) {
                restoreSnapshot();
                break;
            }
            keepChange();
            qDebug() << "Concentration: emptied the lightest sheet ->" << m_sheets.size()
                     << "sheets";
            continue;
        }
        if (!putBackOnOwnSheet(lightest, pending) || !layoutIntact()) {
            restoreSnapshot();
            break;
        }
        keepChange();
        qDebug() << "Concentration: drained the lightest sheet to" << pending.ids.size()
                 << "flat entries; retrying";
    }
    return Phase::Finished;
}

SheetReduction::Phase SheetReduction::merge()
{
    while (m_sheets.size() > 1 && !overBudget()) {
        if (stopRequested())
            return Phase::Stopped;
        const QList<qsizetype> order = indicesByFreeArea(-1, true);
        const qsizetype a = order[0];
        const qsizetype b = order[1];
        const SheetNestResult &sheetA = m_sheets[a];
        const SheetNestResult &sheetB = m_sheets[b];
        if (sheetA.width != sheetB.width || sheetA.height != sheetB.height)
            break;
        UnitLists pending = sourceListsOf(sheetA);
        pending.polygons.append(sheetB.sourcePolygons);
        pending.names.append(sheetB.sourceNames);
        pending.ids.append(sheetB.sourceIds);
        if (flatPartArea(pending) > sheetA.width * sheetA.height + kAreaSlack) {
            ++m_feasibilitySkips;
            break;
        }
        if (pending.ids.isEmpty())
            break;

        // The merged sheet is sheet A's record (name, material, margins) with the new parts.
        QList<SheetNestResult> made;
        for (int step = 0; step < kMergeSteps && !pending.ids.isEmpty(); ++step) {
            if (stopRequested())
                return Phase::Finished;
            Tally tally;
            const Placement out = repackOnBlankSheet(sheetA.width, sheetA.height, pending, tally);
            settle(tally);
            if (out.ids.isEmpty())
                return Phase::Finished;
            SheetNestResult sheet = sheetA;
            sheet.groups = out.groups;
            setSourceLists(sheet, takeEntries(pending, out.ids));
            rebuildFlatLists(sheet);
            made.append(std::move(sheet));
        }
        if (!pending.ids.isEmpty() || made.size() != 1)
            break;

        takeSnapshot();
        m_sheets.removeAt(std::max(a, b));
        m_sheets.removeAt(std::min(a, b));
        m_sheets.append(made.first());
        if (!layoutIntact()) {
            restoreSnapshot();
            break;
        }
        keepChange();
        qDebug() << "Sheet-reduction(merge): collapsed 2 sheets ->" << m_sheets.size()
                 << "sheets";
    }
    return Phase::Finished;
}

void SheetReduction::run()
{
    if (m_sheets.size() < 2 || stopRequested())
        return;
    m_clock.start();
    const qsizetype startCount = m_sheets.size();
    qDebug() << "Sheet-reduction: starting with" << startCount << "sheets";
    for (const SheetNestResult &sheet : std::as_const(m_sheets)) {
        m_ids.unite(QSet<int>(sheet.sourceIds.cbegin(), sheet.sourceIds.cend()));
        m_sheetsMatchedSources = m_sheetsMatchedSources && groupsMatchSources(sheet);
    }

    if (reduceSparseSheets() == Phase::Stopped || concentrate() == Phase::Stopped
        || merge() == Phase::Stopped)
        return;

    qDebug() << "Sheet-reduction: done —" << startCount << "->" << m_sheets.size() << "sheets";
    qInfo().noquote() << QStringLiteral("NEST_PROFILE phase=consolidation ms=%1 sheets=%2->%3 "
                                        "fillCalls=%4 repackCalls=%5 feasibilitySkips=%6")
                             .arg(m_clock.elapsed())
                             .arg(startCount)
                             .arg(m_sheets.size())
                             .arg(m_fillCalls)
                             .arg(m_repackCalls)
                             .arg(m_feasibilitySkips);
}

} // namespace

void reduceSheets(NestingWorker &worker, QList<SheetNestResult> &sheets, SheetEngine *engine,
                  int threads)
{
    if (engine) {
        SheetReduction(worker, *engine, sheets, threads > 0 ? threads : 1).run();
    } else {
        WorkerSheetEngine own(worker);
        SheetReduction(worker, own, sheets,
                       threads > 0 ? threads : std::max(1, QThread::idealThreadCount()))
            .run();
    }
}
