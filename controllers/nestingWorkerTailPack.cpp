// The tail column pack: re-nests the least-filled sheet into the narrowest strip found by
// bisection over the strip width, trying four engine configurations per width.
#include "nestingTailPack.h"

#include "nestingIdentity.h"
#include "nestingPlacement.h"
#include "nestingRefinement.h"
#include "nestingWorker.h"

#include <QDebug>
#include <QElapsedTimer>

#include <algorithm>
#include <cmath>
#include <limits>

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

double sheetFill(const SheetNestResult &sheet)
{
    const double area = sheet.width * sheet.height;
    return area > 0.0 ? sheetNetArea(sheet) / area : 0.0;
}

qsizetype tailIndex(const QList<SheetNestResult> &sheets)
{
    qsizetype tail = 0;
    for (qsizetype i = 1; i < sheets.size(); ++i) {
        if (sheetFill(sheets[i]) < sheetFill(sheets[tail]))
            tail = i;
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

class TailPack
{
public:
    TailPack(NestingWorker &worker, SheetEngine &engine, const SheetNestResult &tail,
             const TailMeasures &measures)
        : m_worker(worker), m_engine(engine), m_tail(tail), m_measures(measures)
    {
        m_timer.start();
    }

    bool timeLeft() const
    {
        return !m_worker.isStopRequested() && m_timer.elapsed() <= kBudgetMs;
    }

    // Tries the configurations on a strip of width `width`; keeps the first success, or with
    // `allConfigurations` the one of smallest extent.
    bool trial(double width, bool allConfigurations, SheetNestResult &result, double &extent)
    {
        extent = std::numeric_limits<double>::max();
        bool found = false;
        for (const StripConfiguration &configuration : kConfigurations) {
            if (!timeLeft())
                break;
            SheetNestResult candidate;
            double candidateExtent = 0.0;
            if (!tryConfiguration(width, configuration, candidate, candidateExtent))
                continue;
            if (!found || candidateExtent < extent) {
                result = std::move(candidate);
                extent = candidateExtent;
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
    bool tryConfiguration(double width, const StripConfiguration &configuration,
                          SheetNestResult &result, double &extent)
    {
        ++m_calls;
        const double length = std::max(std::min(m_tail.width, width), kMinStrip);
        const double height = m_tail.height;
        const QPolygonF strip({QPointF(0, 0), QPointF(length, 0), QPointF(length, height),
                               QPointF(0, height)});
        AttemptSettings settings;
        settings.placementMode = 1;
        settings.orderMode = configuration.orderMode;
        settings.placementBias = configuration.placementBias;
        settings.interlock = configuration.interlock;
        settings.prePairing = false;
        settings.skipInterlock = true;
        settings.minimiseUsedLength = true;
        settings.rasterResolution = kRasterCell;
        const UnitLists pool{m_tail.sourcePolygons, m_tail.sourceNames, m_tail.sourceIds};
        const EngineCall call = m_engine.place(strip, pool, settings, {});
        if (call.stopped || m_worker.isStopRequested())
            return false;

        QSet<int> placed;
        QList<PlacedGroup> groups;
        for (const PolygonNesting::PolygonGroup &group : call.groups) {
            const QRectF box = group.contour.boundingRect();
            if (group.id < 0 || placed.contains(group.id) || box.left() < -kStripSlack
                || box.top() < -kStripSlack || box.right() > length + kStripSlack
                || box.bottom() > height + kStripSlack)
                return false;
            placed.insert(group.id);
            groups.append({group.contour, group.holes, group.name, group.id});
        }
        const double area = groupsNetArea(groups);
        if (placed != m_measures.ids || groups.size() != m_measures.ids.size()
            || std::abs(area - m_measures.netArea) > std::max(1e-7 * m_measures.netArea, 1.0))
            return false;
        // The strip test above lets a contour overrun the sheet's own edges by the slack; the
        // layout must hold on the sheet itself, with the spacing, before it can replace it.
        QList<PolygonNesting::PolygonGroup> parts;
        for (const PolygonNesting::PolygonGroup &group : call.groups)
            parts.append({group.contour, group.holes, group.name, {}, group.id});
        if (!NestingRefinement::validatePlacementList(parts, QSizeF(m_tail.width, m_tail.height),
                                                      m_worker.spacing, {}))
            return false;

        // The drawing lists are rebuilt from the groups (one name per group, as everywhere
        // else in the run) rather than taken from the engine, whose names go per outline.
        result = m_tail;
        result.groups = std::move(groups);
        rebuildFlatLists(result);
        extent = groupsRightExtent(result.groups);
        return true;
    }

    NestingWorker &m_worker;
    SheetEngine &m_engine;
    const SheetNestResult &m_tail;
    const TailMeasures &m_measures;
    QElapsedTimer m_timer;
    int m_calls = 0;
};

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

} // namespace

void tailColumnPack(NestingWorker &worker, QList<SheetNestResult> &sheets, SheetEngine &engine)
{
    if (sheets.isEmpty() || worker.isStopRequested())
        return;
    const qsizetype index = tailIndex(sheets);
    const SheetNestResult tail = sheets[index];
    if (!(tail.width > 0.0) || !(tail.height > 0.0) || tail.sourceIds.isEmpty()
        || tail.sourcePolygons.size() != tail.sourceIds.size()
        || tail.sourceNames.size() != tail.sourceIds.size())
        return;
    TailMeasures measures;
    if (!measureTail(tail, measures)
        || measures.ids != QSet<int>(tail.sourceIds.cbegin(), tail.sourceIds.cend())
        || !(measures.netArea > 0.0))
        return;

    TailPack pack(worker, engine, tail, measures);
    SheetNestResult best;
    double bestExtent = 0.0;
    if (!pack.trial(tail.width, true, best, bestExtent)) {
        qDebug().noquote() << "TAIL_COLUMN_PACK committed=0 reason=full-width-failed ids"
                           << measures.ids.size() << "calls" << pack.calls();
        return;
    }
    double boundary = tail.width;
    double hi = tail.width;
    double lo = std::max(kResolution
                             * std::ceil(std::max(measures.widestShortSide + worker.spacing,
                                                  measures.netArea / tail.height)
                                         / kResolution),
                         kMinStrip);
    for (int step = 0; step < kMaxBisectionSteps && hi - lo > kResolution && pack.timeLeft();
         ++step) {
        const double mid = bisectionMidpoint(lo, hi);
        SheetNestResult narrow;
        double extent = 0.0;
        if (!pack.trial(mid, false, narrow, extent)) {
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
        if (pack.trial(hi, true, last, extent) && bestExtent > extent) {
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
