// The tail column pack: re-nests the least-filled sheet into the narrowest strip found by
// bisection over the strip width, trying four engine configurations per width.
#include "nestingTailPack.h"

#include "nestingIdentity.h"
#include "nestingPlacement.h"
#include "nestingRefinement.h"
#include "nestingWorker.h"
#include "plainThreads.h"

#include <QDebug>
#include <QElapsedTimer>

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <utility>
#include <vector>

namespace {

constexpr qint64 kBudgetMs = 24999;  // more than this ends the pass's trials
constexpr int kMaxBisectionSteps = 7;
constexpr double kResolution = 2.0;  // mm; strip widths are even millimetres
constexpr double kMinStrip = 2.0;
constexpr double kStripSlack = 0.25; // mm a contour box may overrun the strip
constexpr double kMinGain = 1.0;     // mm the layout must end further left to be kept
constexpr double kRasterCell = 2.0;

struct StripConfiguration {
    int orderMode;
    int placementBias;
    bool interlock;
};

// Area descending, largest dimension descending, area ascending, then area descending with
// like parts paired.
constexpr StripConfiguration kConfigurations[] = {
    {0, 0, false},
    {1, 1, false},
    {2, 0, false},
    {0, 0, true},
};

// The least filled sheet (a sheet without area counts as empty), the first of equals. `sheets`
// must not be empty.
qsizetype tailIndex(const QList<SheetNestResult> &sheets)
{
    qsizetype tail = 0;
    double tailFill = sheetNetFillOrZero(sheets[0]);
    for (qsizetype i = 1; i < sheets.size(); ++i) {
        const double fill = sheetNetFillOrZero(sheets[i]);
        if (fill < tailFill) {
            tail = i;
            tailFill = fill;
        }
    }
    return tail;
}

// What the pass knows of the tail before it starts, read from its groups.
struct TailMeasures {
    QSet<int> ids;
    double netArea = 0.0;
    double extent = 0.0;
    double widestShortSide = 0.0;
};

// False when a group has a copy id below 0 or one already met.
bool measureTail(const SheetNestResult &tail, TailMeasures &m)
{
    for (const PlacedGroup &group : tail.groups) {
        if (group.sourceItemId < 0 || m.ids.contains(group.sourceItemId))
            return false;
        m.ids.insert(group.sourceItemId);
        m.netArea += groupsNetArea({group});
        const QRectF box = group.contour.boundingRect();
        m.extent = std::max(m.extent, box.right());
        m.widestShortSide = std::max(m.widestShortSide, std::min(box.width(), box.height()));
    }
    return true;
}

// An even number of millimetres between the bounds, nudged off them.
double bisectionMidpoint(double lo, double hi)
{
    double mid = kResolution * std::floor((hi + lo) / (2.0 * kResolution));
    if (mid <= lo)
        mid = lo;
    else if (mid >= hi)
        mid = hi - kResolution;
    return mid;
}

bool bisectionGoesOn(double lo, double hi, int step)
{
    return step < kMaxBisectionSteps && hi - lo > kResolution;
}

// One configuration on one strip width, as the search asks for it.
struct StripJob {
    double width;
    int configuration;
    bool operator<(const StripJob &other) const
    {
        return std::pair(width, configuration) < std::pair(other.width, other.configuration);
    }
};

// What a configuration gave on a strip: the tail sheet laid out anew, or nothing.
struct StripOutcome {
    bool ok = false;
    SheetNestResult sheet;
    double extent = 0.0;
};

// The strip trials the search may ask for from the bisection state (lo, hi, step) on, most
// urgent first: the next step's width in configuration order, then the widths of the steps
// that may follow either way, level by level and configuration-major within a level, each
// level's width list ending in the last trial's width where the bisection would end.
QList<StripJob> searchAhead(double lo, double hi, int step, qsizetype wanted)
{
    QList<StripJob> jobs;
    struct Node {
        double lo, hi;
        int step;
    };
    QList<Node> level{{lo, hi, step}};
    while (!level.isEmpty() && jobs.size() < wanted) {
        QList<Node> next;
        QList<double> widths;
        for (const Node &node : std::as_const(level)) {
            if (!bisectionGoesOn(node.lo, node.hi, node.step)) {
                widths.append(node.hi);
                continue;
            }
            const double mid = bisectionMidpoint(node.lo, node.hi);
            widths.append(mid);
            next.append({node.lo, mid, node.step + 1});
            next.append({mid + kResolution, node.hi, node.step + 1});
        }
        for (int c = 0; c < int(std::size(kConfigurations)); ++c) {
            for (double width : std::as_const(widths))
                jobs.append({width, c});
        }
        level = std::move(next);
    }
    return jobs;
}

// The strip trials of one pass. With one thread every configuration runs when the search
// reaches it, on the worker thread; with more, a trial the search needs runs together with
// those it may need next (at most one per thread), and the search reads the answers it asks
// for from what ran: it takes the same decisions on the same answers, since an engine run is
// a function of its request, and counts its calls as if it had run them one by one.
class TailPack
{
public:
    TailPack(NestingWorker &worker, SheetEngine &engine, const SheetNestResult &tail,
             const TailMeasures &measures, int threads)
        : m_worker(worker), m_engine(engine), m_tail(tail), m_measures(measures),
          m_threads(std::max(1, threads))
    {
        m_timer.start();
    }

    bool timeLeft() const
    {
        return !m_worker.isStopRequested() && m_timer.elapsed() <= kBudgetMs;
    }

    // Tries the configurations on a strip of width `width`; keeps the first success, or with
    // `allConfigurations` the one of smallest extent. `ahead` lists the trials that may follow
    // (searchAhead), run beside the ones this trial needs.
    bool trial(double width, bool allConfigurations, SheetNestResult &result, double &extent,
               const QList<StripJob> &ahead = {})
    {
        extent = std::numeric_limits<double>::max();
        bool found = false;
        for (int c = 0; c < int(std::size(kConfigurations)); ++c) {
            if (!timeLeft())
                break;
            ++m_calls;
            StripOutcome outcome = outcomeOf({width, c}, ahead);
            if (!outcome.ok)
                continue;
            if (!found || outcome.extent < extent) {
                result = std::move(outcome.sheet);
                extent = outcome.extent;
            }
            found = true;
            if (!allConfigurations)
                break;
        }
        return found;
    }

    int calls() const { return m_calls; }
    qint64 elapsedMs() const { return m_timer.elapsed(); }

private:
    StripOutcome outcomeOf(const StripJob &job, const QList<StripJob> &ahead)
    {
        if (m_threads == 1)
            return runStrip(job);
        if (m_outcomes.find(job) == m_outcomes.end())
            runBatch(job, ahead);
        return m_outcomes[job];
    }

    // Runs `needed` and then the first trials of `ahead` not run yet, one per thread.
    void runBatch(const StripJob &needed, const QList<StripJob> &ahead)
    {
        std::vector<StripJob> batch{needed};
        for (const StripJob &job : ahead) {
            if (qsizetype(batch.size()) >= m_threads)
                break;
            const bool known = m_outcomes.find(job) != m_outcomes.end()
                || std::any_of(batch.cbegin(), batch.cend(), [&](const StripJob &b) {
                       return !(b < job) && !(job < b);
                   });
            if (!known)
                batch.push_back(job);
        }
        std::vector<StripOutcome> outcomes(batch.size());
        runOnPlainThreads(qsizetype(batch.size()), m_threads, [&](qsizetype i) {
            outcomes[size_t(i)] = runStrip(batch[size_t(i)]);
        });
        for (size_t i = 0; i < batch.size(); ++i)
            m_outcomes[batch[i]] = std::move(outcomes[i]);
    }

    // One engine run; reads only the pass's constant inputs, so several may run at once (then
    // on pool threads, polling the stop flag rather than published in the engine slot).
    StripOutcome runStrip(const StripJob &job) const
    {
        const StripConfiguration &configuration = kConfigurations[job.configuration];
        const double length = std::max(std::min(m_tail.width, job.width), kMinStrip);
        const double height = m_tail.height;
        EngineRequest request;
        request.entry = EngineEntry::RunGA;
        request.container = sheetRectangle(length, height);
        request.pool = sourceListsOf(m_tail);
        request.spacing = m_worker.spacing;
        AttemptSettings &settings = request.settings;
        settings.placementMode = 1;
        settings.orderMode = configuration.orderMode;
        settings.placementBias = configuration.placementBias;
        settings.interlock = configuration.interlock;
        settings.prePairing = false;
        settings.skipInterlock = true;
        settings.minimiseUsedLength = true;
        settings.rasterResolution = kRasterCell;
        if (m_threads > 1)
            request.externalCancel = &m_worker.stopRequested;
        const EngineCall call = m_engine.run(request);
        if (call.stopped || m_worker.isStopRequested())
            return {};

        QSet<int> placed;
        QList<PlacedGroup> groups;
        for (const PolygonNesting::PolygonGroup &group : call.groups) {
            const QRectF box = group.contour.boundingRect();
            if (group.id < 0 || placed.contains(group.id) || box.left() < -kStripSlack
                || box.top() < -kStripSlack || box.right() > length + kStripSlack
                || box.bottom() > height + kStripSlack)
                return {};
            placed.insert(group.id);
            groups.append({group.contour, group.holes, group.name, group.id});
        }
        const double area = groupsNetArea(groups);
        if (placed != m_measures.ids || groups.size() != m_measures.ids.size()
            || std::abs(area - m_measures.netArea) > std::max(1e-7 * m_measures.netArea, 1.0))
            return {};
        // The strip test above lets a contour overrun the sheet's own edges by the slack; the
        // layout must hold on the sheet itself, with the spacing, before it can replace it.
        if (!NestingRefinement::validatePlacementList(call.groups,
                                                      QSizeF(m_tail.width, m_tail.height),
                                                      m_worker.spacing, {}))
            return {};

        // The drawing lists are rebuilt from the groups (one name per group, as everywhere
        // else in the run) rather than taken from the engine, whose names go per outline.
        StripOutcome outcome;
        outcome.ok = true;
        outcome.sheet = m_tail;
        outcome.sheet.groups = std::move(groups);
        rebuildFlatLists(outcome.sheet);
        outcome.extent = groupsRightExtent(outcome.sheet.groups);
        return outcome;
    }

    NestingWorker &m_worker;
    SheetEngine &m_engine;
    const SheetNestResult &m_tail;
    const TailMeasures &m_measures;
    const int m_threads;
    QElapsedTimer m_timer;
    int m_calls = 0;
    std::map<StripJob, StripOutcome> m_outcomes;
};

} // namespace

void tailColumnPack(NestingWorker &worker, QList<SheetNestResult> &sheets, SheetEngine &engine,
                    int threads)
{
    if (sheets.isEmpty() || worker.isStopRequested())
        return;
    const qsizetype index = tailIndex(sheets);
    const SheetNestResult tail = sheets[index];
    if (!(tail.width > 0.0) || !(tail.height > 0.0) || tail.sourceIds.isEmpty()
        || !sourceListsParallel(tail))
        return;
    TailMeasures measures;
    if (!measureTail(tail, measures)
        || measures.ids != QSet<int>(tail.sourceIds.cbegin(), tail.sourceIds.cend())
        || !(measures.netArea > 0.0))
        return;

    // However they are laid out, the parts cover their net area within the used length of the
    // sheet's height (give or take the slack a strip allows at its edges). When that length
    // alone is not a millimetre short of the tail's extent, no strip can be kept, and none is
    // tried.
    const double shortestLength =
        measures.netArea / (tail.height + 2.0 * kStripSlack) - kStripSlack;
    if (shortestLength >= measures.extent - kMinGain) {
        qDebug().noquote() << QStringLiteral("TAIL_COLUMN_PACK committed=0 beforeExtent=%1 "
                                             "afterExtent=%1 boundary=%2 ids=%3 areaDelta=%4 "
                                             "calls=0 elapsedMs=0")
                                  .arg(measures.extent, 0, 'f', 2)
                                  .arg(tail.width, 0, 'f', 2)
                                  .arg(measures.ids.size())
                                  .arg(0.0, 0, 'f', 4);
        return;
    }

    TailPack pack(worker, engine, tail, measures, threads);
    const qsizetype lookAhead = 4 * qsizetype(std::max(1, threads));
    double boundary = tail.width;
    double hi = tail.width;
    double lo = std::max(kResolution
                             * std::ceil(std::max(measures.widestShortSide + worker.spacing,
                                                  measures.netArea / tail.height)
                                         / kResolution),
                         kMinStrip);
    QList<StripJob> fullWidth;
    for (int c = 0; c < int(std::size(kConfigurations)); ++c)
        fullWidth.append({tail.width, c});
    SheetNestResult best;
    double bestExtent = 0.0;
    if (!pack.trial(tail.width, true, best, bestExtent,
                    fullWidth + searchAhead(lo, hi, 0, lookAhead))) {
        qDebug().noquote() << "TAIL_COLUMN_PACK committed=0 reason=full-width-failed ids"
                           << measures.ids.size() << "calls" << pack.calls();
        return;
    }
    int step = 0;
    for (; bisectionGoesOn(lo, hi, step) && pack.timeLeft(); ++step) {
        const double mid = bisectionMidpoint(lo, hi);
        SheetNestResult narrow;
        double extent = 0.0;
        if (!pack.trial(mid, false, narrow, extent, searchAhead(lo, hi, step, lookAhead))) {
            lo = mid + kResolution;
            continue;
        }
        if (bestExtent > extent) {
            best = std::move(narrow);
            bestExtent = extent;
            boundary = mid;
        }
        hi = mid;
    }
    if (pack.timeLeft()) {
        SheetNestResult last;
        double extent = 0.0;
        if (pack.trial(hi, true, last, extent, searchAhead(lo, hi, step, lookAhead))
            && bestExtent > extent) {
            best = std::move(last);
            bestExtent = extent;
            boundary = hi;
        }
    }
    if (worker.isStopRequested())
        return;

    const bool committed = measures.extent - kMinGain > bestExtent;
    if (committed)
        sheets[index] = best;
    qDebug().noquote() << QStringLiteral("TAIL_COLUMN_PACK committed=%1 beforeExtent=%2 "
                                         "afterExtent=%3 boundary=%4 ids=%5 areaDelta=%6 "
                                         "calls=%7 elapsedMs=%8")
                              .arg(committed ? 1 : 0)
                              .arg(measures.extent, 0, 'f', 2)
                              .arg(committed ? bestExtent : measures.extent, 0, 'f', 2)
                              .arg(boundary, 0, 'f', 2)
                              .arg(measures.ids.size())
                              .arg(0.0, 0, 'f', 4)
                              .arg(pack.calls())
                              .arg(pack.elapsedMs());
}
