// The no-fit-polygon placer: places part groups one after another in a given order, each at the
// best position the NFP search or the grid search finds over four rotations.
#include "polygonNestingGeometry.h"
#include "polygonNestingNfp.h"

#include <QDebug>
#include <QElapsedTimer>
#include <QHash>

#include <algorithm>
#include <cmath>
#include <vector>

namespace NfpPlacer {

namespace {

// Also the number of variants per group: shape keys, the repeat check and the window loops rely on
// it matching kRotations.
constexpr int kRotationCount = 4;
constexpr double kRotations[kRotationCount] = {0.0, 90.0, 180.0, 270.0};

// Path coordinates are whole thousandths of a millimetre: 12500 units are 12.5 mm.
double mm(qint64 units)
{
    return double(units) / 1000.0;
}

qint64 width(const IntRect &r)
{
    return r.maxX - r.minX;
}

qint64 height(const IntRect &r)
{
    return r.maxY - r.minY;
}

// Point count, area and box size of the unrotated contour, as text.
QString outlineSignature(const PolygonGroup &group)
{
    const QPolygonF &contour = group.contour;
    double twiceArea = 0.0;
    for (qsizetype i = 0; i < contour.size(); ++i) {
        const QPointF &a = contour[i];
        const QPointF &b = contour[(i + 1) % contour.size()];
        // Shoelace sum; the modulo closes the outline from the last point back to the first. The
        // sign depends on the winding and is dropped below.
        twiceArea += a.x() * b.y() - b.x() * a.y();
    }
    const QRectF box = contour.boundingRect();
    // The area is rounded to whole square units and the box to hundredths: a 100 x 50 rectangle of
    // four points gives 4|5000|10000|5000.
    return QStringLiteral("%1|%2|%3|%4")
        .arg(contour.size())
        .arg(int(std::abs(twiceArea) * 0.5 + 0.5))
        .arg(qRound(box.width() * 100.0))
        .arg(qRound(box.height() * 100.0));
}

// The signature alone lets a mirror image, or any other outline with the same point count,
// area and box, pass for the original. The exact points, moved so that the contour's box
// starts at (0, 0), make the key identify the shape itself.
QByteArray exactShapeKey(const PolygonGroup &group)
{
    QByteArray key = outlineSignature(group).toLatin1();
    // The contour's box is the origin for the holes too, so parts whose holes sit in different
    // places get different keys.
    const IntRect box = pathBounds(NestGeometry::toClipperPath(group.contour));
    const auto append = [&](const QPolygonF &loop) {
        const ClipperLib::Path path = NestGeometry::toClipperPath(loop);
        const qint64 count = qint64(path.size());
        // The point count before each loop keeps the boundary between contour and holes
        // unambiguous in the byte string.
        key.append(reinterpret_cast<const char *>(&count), sizeof count);
        for (const ClipperLib::IntPoint &p : path) {
            const qint64 xy[2] = {p.X - box.minX, p.Y - box.minY};
            key.append(reinterpret_cast<const char *>(xy), sizeof xy);
        }
    };
    append(group.contour);
    for (const QPolygonF &hole : group.holes)
        append(hole);
    return key;
}

// Where the latest part of a shape class was committed: the rotation index and the low-x, low-y
// corner of its box, in path units.
struct ClassPlacement {
    int variantIdx = -1;
    qint64 x = 0;
    qint64 y = 0;
};

// One call of the placer: the tables that live for the call, and the group loop's steps.
class NfpRun
{
public:
    // Groups and order are held by reference and must outlive the object; the tuning is copied.
    NfpRun(PolygonNesting &engine, const QList<PolygonGroup> &groups, const QList<int> &order,
           const PlacerTuning &tuning)
        : m_engine(engine), m_groups(groups), m_order(order), m_tuning(tuning), m_context(engine)
    {
    }

    // Fixed groups go in first, then the free regions are computed around them, and only then are
    // the ordered groups placed. Each exit returns what has been committed up to that point.
    QList<PolygonGroup> run(const QList<PolygonGroup> *fixedGroups)
    {
        reserveState();
        if (fixedGroups) {
            for (const PolygonGroup &fixed : *fixedGroups) {
                if (m_engine.isCancelled())
                    return m_context.state.committedGroups;
                m_context.addFixedGroup(fixed);
            }
        }
        m_context.recomputeFreeRegions();
        // A cancel ends the call as the group loop below would at its first step.
        if (!buildVariants())
            return m_context.state.committedGroups;
        m_shapeClass = shapeClasses(m_groups);
        // Indexed by class number; there are never more classes than groups, so the group count is
        // a sufficient size.
        m_failedClasses.assign(size_t(m_groups.size()), false);

        for (qsizetype k = 0; k < m_order.size(); ++k) {
            if (m_context.placementStopRequested())
                break;
            const int g = m_order[k];
            // Order entries outside the group list are skipped rather than treated as an error.
            if (g < 0 || g >= m_groups.size())
                continue;
            // Once a shape has found no place, its other copies are skipped without a search,
            // because the sheet only gets fuller as the loop goes on.
            if (m_failedClasses[size_t(m_shapeClass[g])])
                continue;
            placeGroup(int(k), g);
        }
        return m_context.state.committedGroups;
    }

private:
    void reserveState()
    {
        const size_t n = size_t(m_groups.size());
        NfpPlacementState &s = m_context.state;
        s.committedOutlines.reserve(2 * n);
        s.committedInflated.reserve(2 * n);
        s.committedInflatedBounds.reserve(qsizetype(2 * n));
        s.committedNfpOutlines.reserve(n);
        s.committedNfpBounds.reserve(qsizetype(n));
        s.committedShapeKeys.reserve(qsizetype(n));
        s.committedOffsets.reserve(qsizetype(n));
        s.committedGroups.reserve(qsizetype(n));
    }

    // False when the engine was cancelled first: each variant offsets and simplifies its
    // outline, which for outlines of many points is the long part of the call.
    bool buildVariants()
    {
        m_variants.reserve(m_groups.size());
        for (int g = 0; g < m_groups.size(); ++g) {
            QList<RotationVariant> variants;
            for (int r = 0; r < kRotationCount; ++r) {
                if (m_engine.isCancelled())
                    return false;
                RotationVariant v = m_engine.makeRotationVariant(m_groups[g], kRotations[r]);
                // Unique per group and rotation: group 2 at 90 degrees gets 2 * 4 + 1 = 9.
                v.shapeKey = g * kRotationCount + r;
                variants.append(std::move(v));
            }
            qDebug() << "Group" << g << m_groups[g].name << "variants:" << variants.size()
                     << "bounds at 0deg:" << mm(width(variants[0].bounds)) << "x"
                     << mm(height(variants[0].bounds)) << "bounds at 90deg:"
                     << mm(width(variants[1].bounds)) << "x" << mm(height(variants[1].bounds));
            m_variants.append(std::move(variants));
        }
        return true;
    }

    // Prepares the search for one group, tries to repeat the last position of its shape, searches
    // if that fails, then slides and commits the best candidate. The order matters: the windows
    // need current free regions, and the snapshot must exist before tryRepeatShape restores it.
    void placeGroup(int k, int g)
    {
        NfpPlacementState &state = m_context.state;
        if (m_engine.progressCallback)
            m_engine.progressCallback(k, int(state.committedGroups.size()), int(m_order.size()));

        // The regions are rebuilt after every third placement, not after each one, so in between
        // they can still cover ground that has just been taken.
        if (m_placementsSinceRebuild > 2 || state.freeRegions.empty()) {
            m_context.recomputeFreeRegions();
            m_placementsSinceRebuild = 0;
        }
        // The class isn't marked as failed here, because no search took place.
        if (state.freeRegions.empty())
            return;

        // With 10 entries in the order, k from 6 to 9 searches more finely.
        m_fineSampling = k > m_order.size() / 2;
        buildSearchWindows(g);

        m_context.takeSnapshot();
        m_context.trialStats = {};
        m_gridStats = {};
        m_nfpStats = {};
        m_best = {};

        const bool shortcut = tryRepeatShape(g);
        buildFreeRegionBounds();
        if (!shortcut)
            search(g);

        logBestCandidate(g);
        const int shapeClass = m_shapeClass[g];
        // A negative index means that neither the repeat nor the searches found a position.
        if (m_best.variantIdx < 0) {
            m_failedClasses[size_t(shapeClass)] = true;
            logFailure(g);
            return;
        }
        const ClassPlacement placed = slideAndCommit(m_variants[g][m_best.variantIdx]);
        // Replaces the older entry of the class, so the next copy lines up with the latest one.
        m_classPlacements.insert(shapeClass, placed);
        ++m_placementsSinceRebuild;
    }

    // Windows around the free regions that suit each rotation, best fit first, then the whole
    // container once per rotation.
    void buildSearchWindows(int g)
    {
        m_searchWindows.clear();
        const NfpPlacementState &state = m_context.state;
        for (int r = 0; r < kRotationCount; ++r) {
            const RotationVariant &v = m_variants[g][r];
            const double w = double(width(v.bounds));
            const double h = double(height(v.bounds));
            for (const ClipperLib::Path &region : state.freeRegions) {
                const IntRect box = pathBounds(region);
                const double W = double(width(box));
                const double H = double(height(box));
                // A region's box may be up to 5 percent smaller than the part: 100 wide still
                // admits 105. Boxes without area are dropped before the division below.
                if (w > 1.05 * W || h > 1.05 * H || W * H <= 0.0)
                    continue;
                const double fill = (w * h) / (W * H);
                const double A = W / std::max(H, 1.0);
                const double a = w / std::max(h, 1.0);
                const double inverse = a > 0.001 ? 1.0 / a : 1000.0;
                // Compares the aspect ratios with the part as it is and turned, and keeps the
                // closer match. A 200 x 100 region has A = 2; a 50 x 100 part has a = 0.5 and
                // inverse 2, so the difference is 0 and the match 1.
                const double ratioMatch = 1.0 - std::min(std::abs(inverse - A), std::abs(a - A)) / std::max(A, a);
                const double c = v.compactness;
                // Up to 100 the term falls linearly, so c = 20 gives 0.8; above that it falls
                // slowly with the logarithm, so c = 1000 gives 0.7 + 0.3 * 2 / 3 = 0.9.
                const double shape = c <= 100.0 ? 1.0 - c / 100.0 : 0.7 + 0.3 * (2.0 / std::log10(c));
                // With a fill of 0.25, a match of 1 and a shape term of 0.8 the score is 0.1 + 0.3
                // + 0.24 = 0.64.
                const double fitScore = 0.4 * fill + 0.3 * ratioMatch + 0.3 * shape;
                if (fitScore > 0.0)
                    m_searchWindows.append({fitScore, box, r});
            }
        }
        std::sort(m_searchWindows.begin(), m_searchWindows.end(),
                  [](const SearchWindow &a, const SearchWindow &b) { return a.fitScore > b.fitScore; });
        // The limit covers all four rotations together, so a rotation with weak scores may keep no
        // region window at all.
        const qsizetype keep = m_fineSampling ? 15 : 8;
        if (m_searchWindows.size() > keep)
            m_searchWindows.resize(keep);
        // Added after sorting and trimming, so the container windows can't be cut off and stay
        // behind the region windows.
        for (int r = 0; r < kRotationCount; ++r)
            m_searchWindows.append({-1.0, state.containerBounds, r});
    }

    // Regions with fewer than three points enclose no area and are left out.
    void buildFreeRegionBounds()
    {
        m_freeRegionBounds.clear();
        for (const ClipperLib::Path &region : m_context.state.freeRegions) {
            if (region.size() >= 3)
                m_freeRegionBounds.append(pathBounds(region));
        }
    }

    // The next copy of a shape goes one part height plus twice the spacing below the last copy,
    // in the same rotation; the slide closes the gap.
    bool tryRepeatShape(int g)
    {
        // The entry belongs to the class, not the group. Members of a class have the same outline,
        // so the stored rotation index means the same for this group's variants.
        const auto entry = m_classPlacements.constFind(m_shapeClass[g]);
        if (entry == m_classPlacements.constEnd() || entry->variantIdx < 0
            || entry->variantIdx >= kRotationCount)
            return false;
        const RotationVariant &v = m_variants[g][entry->variantIdx];
        const qint64 gap = 2 * qint64(m_engine.spacing * 1000.0);
        const qint64 x = entry->x;
        // Low y is the free side, since the slide pushes parts towards high y. A last copy at y =
        // 100000 with height 30000 and spacing 2 gives 100000 - 30000 - 4000 = 66000.
        const qint64 y = entry->y - height(v.bounds) - gap;
        if (y < m_context.state.containerBounds.minY || !m_context.tryPlaceVariant(v, x, y, true))
            return false;
        // The trial call changed the placement state, so the candidate is scored first and the
        // snapshot then restored. The actual commit is left to slideAndCommit, as for a candidate
        // found by search.
        m_best = {entry->variantIdx, x, y, m_context.candidateScore(v.bounds, x, y)};
        m_context.restorePlacementSnapshot();
        return true;
    }

    void search(int g)
    {
        // Both searches write to the same m_best, so a second search is started only while it's
        // still empty.
        NfpGroupSearch nfp{m_variants[g], g, m_groups, m_shapeClass, m_variants,
                           m_freeRegionBounds, m_nfpMemo, m_fineSampling,
                           m_engine.nfpCandidateLimit, m_context, m_best, m_nfpStats};
        GridGroupSearch grid{m_searchWindows, m_variants[g], m_fineSampling, m_context, m_best,
                             m_gridStats};
        // Here the grid goes first and the NFP search serves as the fallback; the timing below no
        // longer runs.
        if (m_nfpDisabled) {
            gridCandidatesForGroup(grid);
            if (m_best.variantIdx < 0)
                nfpCandidatesForGroup(nfp);
            return;
        }

        QElapsedTimer shapeTimer;
        shapeTimer.start();
        nfpCandidatesForGroup(nfp);
        if (m_best.variantIdx < 0)
            gridCandidatesForGroup(grid);
        // Includes the time of the grid fallback, if it ran.
        const qint64 elapsed = shapeTimer.elapsed();
        if (elapsed > m_tuning.slowShapeMs) {
            ++m_slowShapeCount;
            qDebug() << "Slow NFP shape #" << m_slowShapeCount << "(" << elapsed << "ms)"
                     << "| NFP phases ms: mink=" << m_nfpStats.minkMs << "union=" << m_nfpStats.unionMs
                     << "diff=" << m_nfpStats.diffMs << "sample=" << m_nfpStats.sampleMs
                     << "| minkCalls=" << m_nfpStats.minkCalls << "unionInputs=" << m_nfpStats.unionInputs
                     << "reflVerts=" << m_nfpStats.reflVerts
                     << "| collisionChecks=" << m_context.trialStats.collisionF;
            // The count is cumulative, not consecutive: the fourth slow shape of the call switches
            // the order for all later ones.
            if (m_slowShapeCount > 3) {
                qDebug() << "Disabling NFP — switching to grid-first for remaining shapes";
                m_nfpDisabled = true;
            }
        }
    }

    // Moves the chosen position towards the high-y edge, then the low-x edge, twice, by binary
    // searches over trial placements, and commits the part there.
    ClassPlacement slideAndCommit(const RotationVariant &v)
    {
        const IntRect &c = m_context.state.containerBounds;
        qint64 x = m_best.x;
        qint64 y = m_best.y;
        // Highest y at which the part's box still ends inside the container, as y is the low
        // corner of the box.
        const qint64 yLimit = c.maxY - height(v.bounds);
        const qint64 xLimit = c.minX;
        // The second round is worthwhile because a move in x can open room in y that was blocked
        // before.
        for (int round = 0; round < 2; ++round) {
            if (y < yLimit) {
                // The search looks only at the probed positions. If free and blocked stretches
                // alternate, the part may jump over a neighbour, and the result needn't be the
                // furthest free spot. When no probe succeeds, y keeps its value.
                qint64 lo = y + 1;
                qint64 hi = yLimit;
                while (lo <= hi) {
                    const qint64 mid = lo + (hi - lo) / 2;
                    if (m_context.tryPlaceVariant(v, x, mid, false)) {
                        y = mid;
                        lo = mid + 1;
                    } else {
                        hi = mid - 1;
                    }
                }
            }
            if (x > xLimit) {
                // Mirrors the y search: a free probe moves the upper bound down, towards the low-x
                // edge.
                qint64 lo = xLimit;
                qint64 hi = x - 1;
                while (lo <= hi) {
                    const qint64 mid = lo + (hi - lo) / 2;
                    if (m_context.tryPlaceVariant(v, mid, y, false)) {
                        x = mid;
                        hi = mid - 1;
                    } else {
                        lo = mid + 1;
                    }
                }
            }
        }
        // The probes above passed false; this call with true records the part at the final
        // position.
        m_context.tryPlaceVariant(v, x, y, true);
        return {m_best.variantIdx, x, y};
    }

    void logBestCandidate(int g) const
    {
        // The index must be checked before it is used, since -1 stands for no candidate.
        const QString tail = m_best.variantIdx < 0
            ? QStringLiteral("NONE")
            : QStringLiteral("rotation=%1").arg(m_variants[g][m_best.variantIdx].rotation);
        qDebug() << "Best candidate for group" << g << ":" << "variantIdx=" << m_best.variantIdx
                 << "score=" << m_best.score << tail;
    }

    void logFailure(int g) const
    {
        const IntRect &b = m_variants[g][0].bounds;
        const NfpPlacementState &state = m_context.state;
        // These counters were reset at the start of the group, so they describe this group's
        // search alone.
        const TrialStats &trials = m_context.trialStats;
        qDebug() << "FAILED group" << g << m_groups[g].name << "sz:" << mm(width(b)) << "x"
                 << mm(height(b)) << "holes:" << m_groups[g].holes.size() << "gaps:"
                 << m_searchWindows.size() << "tried:" << m_gridStats.tried << "skipSz:"
                 << m_gridStats.skipSz << "grid:" << m_gridStats.grid << "placed:"
                 << state.committedGroups.size() << "free:" << state.freeRegions.size()
                 << "| boundsF:" << trials.boundsF << "collisionF:" << trials.collisionF
                 << "containF:" << trials.containF;
    }

    PolygonNesting &m_engine;
    const QList<PolygonGroup> &m_groups;
    const QList<int> &m_order;
    const PlacerTuning m_tuning;
    PlacementContext m_context;

    QList<QList<RotationVariant>> m_variants;
    QList<int> m_shapeClass;
    std::vector<bool> m_failedClasses;
    QHash<int, ClassPlacement> m_classPlacements;
    NfpMemo m_nfpMemo;
    int m_slowShapeCount = 0;
    // Stays set for the rest of the call once search has turned it on.
    bool m_nfpDisabled = false;
    int m_placementsSinceRebuild = 0;

    // This field and those below are refilled for each group and carry nothing over to the next.
    bool m_fineSampling = false;
    QList<SearchWindow> m_searchWindows;
    QList<IntRect> m_freeRegionBounds;
    BestCandidate m_best;
    GridStats m_gridStats;
    NfpStats m_nfpStats;
};

} // namespace

// Numbers the classes in order of first appearance, so shapes A, B, A give 0, 1, 0. Groups share a
// class only if their keys are equal byte for byte.
QList<int> shapeClasses(const QList<PolygonGroup> &groups)
{
    QHash<QByteArray, int> classOf;
    QList<int> classes;
    classes.reserve(groups.size());
    for (const PolygonGroup &group : groups) {
        const QByteArray key = exactShapeKey(group);
        auto it = classOf.constFind(key);
        if (it == classOf.constEnd())
            it = classOf.insert(key, int(classOf.size()));
        classes.append(it.value());
    }
    return classes;
}

// Each call builds a fresh NfpRun, so memo, failed classes and the slow-shape count don't carry
// over. A null fixedGroups means that there are none.
QList<PolygonGroup> runNfpPlacement(PolygonNesting &engine, const QList<PolygonGroup> &groups,
                                    const QList<int> &order, const QList<PolygonGroup> *fixedGroups,
                                    const PlacerTuning &tuning)
{
    NfpRun run(engine, groups, order, tuning);
    return run.run(fixedGroups);
}

} // namespace NfpPlacer

QList<PolygonNesting::PolygonGroup>
PolygonNesting::nfpPlacement(const QList<PolygonGroup> &groups, const QList<int> &order,
                             QList<PolygonGroup> *fixedGroups)
{
    return NfpPlacer::runNfpPlacement(*this, groups, order, fixedGroups, NfpPlacer::PlacerTuning{});
}
