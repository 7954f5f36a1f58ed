// Chain search: where a half-turned second copy of a shape nests against the first, how much
// sheet area the pair saves, and the process-wide memo of those answers.
#include "polygonNestingRaster.h"
#include "polygonNestingGeometry.h"

#include <QHash>
#include <QMutex>
#include <QMutexLocker>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>

namespace NestRaster {

using namespace NestGeometry;

namespace {

// Process-wide answers by key. Every access to the results takes the lock first.
struct ChainMemo {
    QMutex lock;
    QHash<QString, ChainResult> results;
};

ChainMemo &chainMemo()
{
    static ChainMemo memo;
    return memo;
}

// Counts searches that missed the memo, including those that end early or are stopped. Clearing
// the memo does not reset it.
std::atomic<std::uint64_t> g_searchRuns{0};

bool thirdCopySearchEnabled()
{
    // Read once per process, so a later change of the variable has no effect. Stored results
    // therefore all come from the same setting, which the memo key does not contain.
    static const bool enabled = qEnvironmentVariableIntValue("QUILLON_CHAIN_SEARCH") == 1;
    return enabled;
}

// Two threads may have computed the same key side by side; the later insert then simply replaces
// the earlier entry.
void store(const QString &key, const ChainResult &result)
{
    ChainMemo &memo = chainMemo();
    QMutexLocker locker(&memo.lock);
    // Past the limit results are still computed for the caller but no longer kept, so a
    // long-running program cannot grow the memo without bound.
    if (memo.results.size() < kChainMemoLimit || memo.results.contains(key))
        memo.results.insert(key, result);
}

IntRect pathsBounds(const ClipperLib::Paths &paths)
{
    IntRect r;
    // The flag lets the first point set all four sides; starting from a zero rectangle would pull
    // the origin into the bounds. Without any point the default rectangle is returned.
    bool first = true;
    for (const ClipperLib::Path &path : paths) {
        for (const ClipperLib::IntPoint &p : path) {
            if (first) {
                r = {p.X, p.Y, p.X, p.Y};
                first = false;
            } else {
                r.minX = std::min(r.minX, p.X);
                r.minY = std::min(r.minY, p.Y);
                r.maxX = std::max(r.maxX, p.X);
                r.maxY = std::max(r.maxY, p.Y);
            }
        }
    }
    return r;
}

// The paths come in by value, so the shift works on a private copy and the caller's shape stays at
// its place.
ClipperLib::Paths translatedPaths(ClipperLib::Paths paths, ClipperLib::cInt dx, ClipperLib::cInt dy)
{
    for (ClipperLib::Path &path : paths) {
        for (ClipperLib::IntPoint &p : path) {
            p.X += dx;
            p.Y += dy;
        }
    }
    return paths;
}

// Overlap of a moving shape against a fixed one, both in Clipper units; the box test rejects
// distant positions before any Clipper call.
struct OverlapTest {
    // Both shapes are only pointed to, so their paths must outlive the test, and the bounds must
    // belong to the same paths.
    const ClipperLib::Paths *fixed = nullptr;
    IntRect fixedBounds;
    const ClipperLib::Paths *moving = nullptr;
    IntRect movingBounds;

    bool operator()(double dx, double dy) const
    {
        // Offsets are rounded to whole units before the box test and the shift, so both judge
        // exactly the same position.
        const ClipperLib::cInt ux = toClipperUnits(dx);
        const ClipperLib::cInt uy = toClipperUnits(dy);
        if (movingBounds.maxX + ux < fixedBounds.minX || fixedBounds.maxX < movingBounds.minX + ux
            || movingBounds.maxY + uy < fixedBounds.minY || fixedBounds.maxY < movingBounds.minY + uy)
            return false;
        const ClipperLib::Paths moved = translatedPaths(*moving, ux, uy);
        ClipperLib::Clipper clipper;
        clipper.AddPaths(*fixed, ClipperLib::ptSubject, true);
        clipper.AddPaths(moved, ClipperLib::ptClip, true);
        ClipperLib::Paths common;
        clipper.Execute(ClipperLib::ctIntersection, common, ClipperLib::pftNonZero,
                        ClipperLib::pftNonZero);
        return !common.empty();
    }
};

// Slides along one line from `start` towards `end` (exclusive) in steps until the moving
// shape meets the fixed one, then bisects 12 times towards the contact and hands the last
// free position to `evaluate`.
template <typename Evaluate>
void sweepLine(const OverlapTest &overlaps, QPointF start, QPointF direction, double length,
               double step, const Evaluate &evaluate)
{
    QPointF free = start;
    bool haveFree = false;
    QPointF blocked = start;
    double t = 0.0;
    // The step must be positive or the loop would not end; the callers pass at least 1.
    for (;; t += step) {
        const QPointF p = start + direction * t;
        // Running off the end counts as blocked. A line that never meets the fixed shape therefore
        // still yields a position near its end, which the caller rates like any other.
        const bool beyond = !(t < length);
        if (beyond || overlaps(p.x(), p.y())) {
            blocked = p;
            break;
        }
        free = p;
        haveFree = true;
    }
    // The very first position was already blocked or the line has no length, so there is no free
    // side to bisect from.
    if (!haveFree)
        return;
    // Twelve halvings shrink the gap between free and blocked to 1/4096 of the step, about 0.00024
    // mm for a step of 1 mm.
    for (int i = 0; i < 12; ++i) {
        const QPointF mid = (free + blocked) * 0.5;
        if (overlaps(mid.x(), mid.y()))
            blocked = mid;
        else
            free = mid;
    }
    if (!overlaps(free.x(), free.y()))
        evaluate(free);
}

// The two sweep families: lines across (moving in x) at 33 heights, then lines along
// (moving in y) at 33 positions. Returns false when stopped.
template <typename Evaluate>
bool sweepContacts(const OverlapTest &overlaps, double spanW, double spanH, double reachX,
                   double reachY, double step, const std::function<bool()> &stop,
                   const Evaluate &evaluate)
{
    // The heights run from -spanH to +spanH in sixteenths, with k = 0 leaving the two shapes
    // level.
    for (int k = -16; k <= 16; ++k) {
        // The stop test is asked between lines only, so a line once begun runs to its end.
        if (stop && stop())
            return false;
        // Travel is from +reachX towards -reachX and ends at the first contact, so this family
        // approaches from the right only; the second one likewise starts from the larger y.
        sweepLine(overlaps, QPointF(reachX, k / 16.0 * spanH), QPointF(-1, 0), 2 * reachX, step,
                  evaluate);
    }
    for (int k = -16; k <= 16; ++k) {
        if (stop && stop())
            return false;
        sweepLine(overlaps, QPointF(k / 16.0 * spanW, reachY), QPointF(0, -1), 2 * reachY, step,
                  evaluate);
    }
    return true;
}

// The cost is the sheet area the copy adds to the pair's bounding box. It stays at the maximum
// until a free position is found.
struct ThirdCopy {
    QPointF offset;
    double cost = std::numeric_limits<double>::max();
    bool found = false;
};

// Looks for the cheapest free place for one more copy beside a finished pair: contact sweeps
// first, then a coarse grid, then a refinement around the best hit. An empty result can mean
// stopped or nothing found, so the caller has to ask the stop test again.
ThirdCopy thirdCopySearch(const OverlapTest &overlaps, const QRectF &pairRect,
                          const QRectF &ownBox, double spacing, const std::function<bool()> &stop)
{
    ThirdCopy best;
    const double pairArea = pairRect.width() * pairRect.height();
    const auto evaluate = [&](const QPointF &o) {
        const double cost = [&] {
            const QRectF u = pairRect.united(ownBox.translated(o));
            // A pair box of 100 x 60 that grows to 150 x 60 costs 9000 - 6000 = 3000. A copy that
            // fits inside the box costs nothing.
            return u.width() * u.height() - pairArea;
        }();
        if (cost < best.cost) {
            best.cost = cost;
            best.offset = o;
            best.found = true;
        }
    };
    const double pw = pairRect.width();
    const double ph = pairRect.height();
    const double ab = pw + spacing + 5;
    const double u = ph + spacing + 5;
    if (!sweepContacts(overlaps, pw, ph, ab, u, std::max(spacing * 0.5, 1.0), stop, evaluate))
        return {};
    for (int i = 0; i <= 31; ++i) {
        for (int j = 0; j <= 31; ++j) {
            // The 32 positions per axis include both ends: i = 0 gives -ab and i = 31 gives +ab.
            const QPointF o(i * 2 * ab / 31 - ab, j * 2 * u / 31 - u);
            if (!overlaps(o.x(), o.y()))
                evaluate(o);
        }
    }
    if (!best.found)
        return best;
    // Starts at half the wider grid interval and halves down to 0.25. A larger reach of 124 gives
    // the steps 4, 2, 1, 0.5 and 0.25.
    for (double step = std::max(u, ab) / 31; step >= 0.25; step *= 0.5) {
        if (stop && stop())
            return {};
        // Copied because evaluate moves best.offset during the round; the 5 x 5 pattern has to
        // stay around one centre.
        const QPointF centre = best.offset;
        for (int i = -2; i <= 2; ++i) {
            for (int j = -2; j <= 2; ++j) {
                const QPointF o = centre + QPointF(i * step, j * step);
                if (!overlaps(o.x(), o.y()))
                    evaluate(o);
            }
        }
    }
    return best;
}

struct ContactCandidate {
    QPointF offset;
    QRectF unionRect;
    double area = 0.0;
};

} // namespace

// Angle and spacing are rounded to tenths and hundredths, so 90.04 becomes 900 and shares its
// entry with 90. The loops are not part of the key: the signature alone must tell different shapes
// apart.
QString chainMemoKey(const QString &signature, double angle, double spacing)
{
    return QStringLiteral("%1|a%2|s%3")
        .arg(signature)
        .arg(std::llround(angle * 10.0))
        .arg(std::llround(spacing * 100.0));
}

int chainMemoSize()
{
    ChainMemo &memo = chainMemo();
    QMutexLocker locker(&memo.lock);
    return static_cast<int>(memo.results.size());
}

std::uint64_t chainSearchRuns()
{
    return g_searchRuns.load();
}

// A search still running at this moment stores its answer afterwards, so the memo need not stay
// empty.
void clearChainMemo()
{
    ChainMemo &memo = chainMemo();
    QMutexLocker locker(&memo.lock);
    memo.results.clear();
}

// Rates each free offset of the half-turned copy by the bounding box of the pair. Sweeps find
// contacts, a grid helps out if they save little, and a refinement polishes the best one. The
// angle only enters the key and is not applied here, so the loops must arrive already turned.
ChainResult chainSearch(const QString &signature, const QList<QPolygonF> &loops, double angle,
                        double spacing, const std::function<bool()> &stop)
{
    const QString key = chainMemoKey(signature, angle, spacing);
    {
        ChainMemo &memo = chainMemo();
        // The lock is held for the lookup alone, so a long search does not hold up other threads.
        QMutexLocker locker(&memo.lock);
        const auto hit = memo.results.constFind(key);
        if (hit != memo.results.constEnd())
            return hit.value();
    }
    g_searchRuns.fetch_add(1);

    ChainResult result;
    const double s = spacing;
    // Shapes that cannot pair are stored as not found too, which spares later calls the same
    // checks.
    if (loops.isEmpty() || loops.front().size() < 3) {
        store(key, result);
        return result;
    }
    // The first loop is taken as the outer outline; sizes and costs rest on its box alone.
    const QRectF box = loops.front().boundingRect();
    const double w = box.width();
    const double h = box.height();
    if (w <= 1e-6 || h <= 1e-6) {
        store(key, result);
        return result;
    }
    // Turning about the centre of the box leaves the box unchanged. That is why the same box can
    // stand for both copies below.
    const QPointF centre = box.center();
    QList<QPolygonF> turned;
    for (const QPolygonF &loop : loops)
        turned.append(rotate180About(loop, centre));
    // One unit more than half the spacing: contact positions are found to within a fraction
    // of a unit and the outlines are rounded to units, so this keeps pairs at the full spacing.
    const double grow = 0.5 * s + 1.0 / kClipperScale;
    const ClipperLib::Paths a = grownMaterialPaths(loops, grow, kClipperScale);
    const ClipperLib::Paths b = grownMaterialPaths(turned, grow, kClipperScale);
    if (a.empty() || b.empty()) {
        store(key, result);
        return result;
    }
    // The first copy stays fixed and the turned one moves. Both are already grown by half the
    // spacing, so free positions of the grown shapes keep the full gap.
    const OverlapTest overlaps{&a, pathsBounds(a), &b, pathsBounds(b)};
    // The smaller box of two copies set plainly side by side or stacked. For w = 100, h = 50, s =
    // 10 the choices are 100 x 110 = 11000 and 210 x 50 = 10500, so 10500 is the mark to beat.
    const double baseline = std::min(w * (2 * h + s), (2 * w + s) * h);

    double bestArea = std::numeric_limits<double>::max();
    QPointF bestOffset;
    bool found = false;
    std::vector<ContactCandidate> candidates;
    const auto evaluate = [&](const QPointF &o) {
        const QRectF u = box.united(box.translated(o));
        const double area = u.width() * u.height();
        candidates.push_back({o, u, area});
        // The comparison is strict, so the first of equal positions stays. The pair box is updated
        // along with the offset and the two must not drift apart.
        if (area < bestArea) {
            bestArea = area;
            bestOffset = o;
            result.pairRect = u;
            found = true;
        }
    };
    const auto stopped = [&] { return stop && stop(); };

    // A stopped search returns without storing, otherwise a half-finished answer would be served
    // for this key from then on.
    if (!sweepContacts(overlaps, w, h, w + s + 5, h + s + 5, std::max(s * 0.5, 1.0), stop,
                       evaluate))
        return {};
    // The grid of 26 x 26 positions is tried only if the sweeps found nothing or save less than 2
    // %. It can reach pockets that a straight slide from outside cannot enter.
    if (!found || bestArea > 0.98 * baseline) {
        for (int i = 0; i <= 25; ++i) {
            for (int j = 0; j <= 25; ++j) {
                const QPointF o(i * 2 * (w + s) / 25 - (w + s), j * 2 * (h + s) / 25 - (h + s));
                if (!overlaps(o.x(), o.y()))
                    evaluate(o);
            }
        }
    }
    if (found) {
        // Four rounds with halved steps: a spacing of 10 gives 2.5, 1.25, 0.625 and 0.3125, each
        // reaching two steps to either side.
        double step = std::max(s * 0.25, 0.25);
        for (int round = 0; round < 4; ++round, step *= 0.5) {
            if (stopped())
                return {};
            const QPointF centreOffset = bestOffset;
            for (int i = -2; i <= 2; ++i) {
                for (int j = -2; j <= 2; ++j) {
                    const QPointF o = centreOffset + QPointF(i * step, j * step);
                    if (!overlaps(o.x(), o.y()))
                        evaluate(o);
                }
            }
        }
    }

    result.offset = bestOffset;
    result.saving = found && baseline > 0.0 ? (baseline - bestArea) / baseline : 0.0;
    // The pair must save at least the spacing times the larger side and 2 % of the baseline.
    result.found = found && bestArea + std::max(s * std::max(w, h), 0.02 * baseline) < baseline;
    if (result.found) {
        // Sorted by area, so the list of alternatives fills with the tightest pairs first.
        std::sort(candidates.begin(), candidates.end(),
                  [](const ContactCandidate &x, const ContactCandidate &y) { return x.area < y.area; });
        if (baseline > 0.0) {
            for (const ContactCandidate &c : candidates) {
                // Keeps at most 24 alternatives.
                if (result.alternatives.size() > 23)
                    break;
                if ((baseline - c.area) / baseline < 0.02)
                    continue;
                // Refinement rates many nearly equal offsets; those within 0.5 mm of one already
                // kept would only repeat it.
                const bool distinct = std::all_of(
                    result.alternatives.cbegin(), result.alternatives.cend(), [&](const QPointF &e) {
                        return std::hypot(e.x() - c.offset.x(), e.y() - c.offset.y()) >= 0.5;
                    });
                if (distinct)
                    result.alternatives.append(c.offset);
            }
        }
        if (result.alternatives.isEmpty())
            result.alternatives.append(bestOffset);

        // Only pairs that save less than 8 % are worth the extra search for a third copy.
        if (thirdCopySearchEnabled() && result.saving < 0.08) {
            // Uses the same rounding as the overlap test, so the merged pair lies exactly where it
            // was found free.
            const ClipperLib::Paths movedB = translatedPaths(
                b, toClipperUnits(result.offset.x()), toClipperUnits(result.offset.y()));
            ClipperLib::Clipper clipper;
            clipper.AddPaths(a, ClipperLib::ptSubject, true);
            clipper.AddPaths(movedB, ClipperLib::ptClip, true);
            ClipperLib::Paths pair;
            clipper.Execute(ClipperLib::ctUnion, pair, ClipperLib::pftNonZero,
                            ClipperLib::pftNonZero);
            if (!pair.empty()) {
                const IntRect pairBounds = pathsBounds(pair);
                // One search moves a copy in the first orientation, the next a half-turned one.
                // Both are tested against the merged pair, and the same box serves both.
                const ThirdCopy same = thirdCopySearch({&pair, pairBounds, &a, overlaps.fixedBounds},
                                                       result.pairRect, box, s, stop);
                const ThirdCopy other = thirdCopySearch({&pair, pairBounds, &b, overlaps.movingBounds},
                                                        result.pairRect, box, s, stop);
                // A stop inside either search looks like nothing found, so it has to be caught
                // here before the result is stored.
                if (stopped())
                    return {};
                const ThirdCopy *chosen = nullptr;
                // On equal cost the copy in the first orientation wins.
                if (same.found && other.found)
                    chosen = other.cost < same.cost ? &other : &same;
                else if (same.found)
                    chosen = &same;
                else if (other.found)
                    chosen = &other;
                if (chosen) {
                    const double pw = result.pairRect.width();
                    const double ph = result.pairRect.height();
                    // The cost of adding the third copy plainly as a strip. For a pair box of 150
                    // x 60 with w = 100, h = 50, s = 10 it is the smaller of 60 x 150 = 9000 and
                    // 110 x 60 = 6600.
                    const double base3 = std::min((h + s) * pw, (w + s) * ph);
                    result.thirdSameOrientation = chosen == &same;
                    result.thirdOffset = chosen->offset;
                    result.thirdSaving = base3 > 0.0 ? (base3 - chosen->cost) / base3 : 0.0;
                    result.thirdFound = base3 > chosen->cost + std::max(s * std::max(w, h), 0.02 * base3);
                }
            }
        }
    }
    store(key, result);
    return result;
}

} // namespace NestRaster
