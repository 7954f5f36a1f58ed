// Internal records and services of the no-fit-polygon placer: placement state, trial placement,
// candidate score, no-fit polygons with their per-thread cache, and the two candidate searches.
#pragma once

#include "polygonNesting.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QHash>
#include <QList>
#include <QString>

#include <clipper.hpp>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace NfpPlacer {

using PolygonGroup = PolygonNesting::PolygonGroup;
using RotationVariant = PolygonNesting::RotationVariant;

// All geometry below is in Clipper units (millimetres times 1000). A position (x, y) is where a
// variant's `bounds` minimum corner goes.

// Committed parts of one placement call and the free area that is left.
struct NfpPlacementState {
    ClipperLib::Path containerPath;
    IntRect containerBounds;
    bool containerIsRectangle = false;
    // Per part: exact outline, then its hole paths reversed.
    ClipperLib::Paths committedOutlines;
    // Per part: outline grown by half the spacing, then its holes shrunk and reversed, so that
    // a non-zero fill leaves the holes empty.
    ClipperLib::Paths committedInflated;
    QList<IntRect> committedInflatedBounds;
    // One entry per part, parallel lists.
    ClipperLib::Paths committedNfpOutlines;
    QList<IntRect> committedNfpBounds;
    QList<int> committedShapeKeys;
    QList<std::pair<qint64, qint64>> committedOffsets;
    // The output: committed parts only, fixed parts are not in it.
    QList<PolygonGroup> committedGroups;
    ClipperLib::Paths freeRegions;
};

struct PlacementSnapshot {
    qsizetype outlines = 0;
    qsizetype inflated = 0;
    qsizetype inflatedBounds = 0;
    qsizetype parts = 0;
    qsizetype groups = 0;
};

struct SearchWindow {
    double fitScore = -1.0;
    IntRect bounds;
    int variantIdx = 0;
};

struct PlacementCandidate {
    qint64 x = 0;
    qint64 y = 0;
    double score = 0.0;
};

struct BestCandidate {
    int variantIdx = -1;
    qint64 x = 0;
    qint64 y = 0;
    double score = -1.0;
};

struct TrialStats {
    int boundsF = 0;
    int collisionF = 0;
    int containF = 0;
};

struct GridStats {
    int tried = 0;
    int skipSz = 0;
    int grid = 0;
};

struct NfpStats {
    int minkCalls = 0;
    int unionInputs = 0;
    int reflVerts = 0;
    qint64 minkMs = 0;
    qint64 unionMs = 0;
    qint64 diffMs = 0;
    qint64 sampleMs = 0;
};

// No-fit polygons between a committed shape class and a moving shape class, for one call.
// Key: committed class key in the low 32 bits, moving class key in the high 32 bits.
using NfpMemo = QHash<qint64, std::shared_ptr<ClipperLib::Paths>>;

IntRect pathBounds(const ClipperLib::Path &path);
ClipperLib::Path translatePath(const ClipperLib::Path &path, qint64 dx, qint64 dy);

// Ramer-Douglas-Peucker reduction of a closed path with a 1.5 mm tolerance. A last point equal
// to the first is ignored; inputs of three or fewer points, and results of two or fewer, come
// back unchanged.
ClipperLib::Path simplifyOutline(const ClipperLib::Path &path);

// The trial services of one placement call: they own the placement state, the trial counters
// and the snapshot, and reuse one Clipper object across trials. Not reentrant; one thread.
class PlacementContext
{
public:
    // Converts the engine's container and starts the call timer used by the time budget.
    // The engine must outlive the context.
    explicit PlacementContext(const PolygonNesting &engine);

    // True when the variant, its bounds corner at (x, y), lies within the container bounds, its
    // grown outline overlaps no committed grown outline (touching is allowed) and its exact
    // outline stays inside the container. With commit true a passing part is appended to every
    // committed list and to `committedGroups`. Refusals count in `trialStats`.
    bool tryPlaceVariant(const RotationVariant &variant, qint64 x, qint64 y, bool commit);

    // Records the current list lengths; `restorePlacementSnapshot` cuts every list back to them.
    void takeSnapshot();
    void restorePlacementSnapshot();

    // Contact of the box with the sheet edges and committed grown boxes (up to 1,000,000), then
    // leftness (up to 1000), then height (up to 10). Higher is better; never negative.
    double candidateScore(const IntRect &variantBounds, qint64 x, qint64 y) const;

    // True when the engine is cancelled or its NFP time budget (when above 0) has run out since
    // this context was made.
    bool placementStopRequested() const;

    // Appends a part that already stands on the sheet; contours of fewer than three points are
    // ignored.
    void addFixedGroup(const PolygonGroup &group);

    // Replaces `freeRegions` with the container less every committed grown outline.
    void recomputeFreeRegions();

    NfpPlacementState state;
    TrialStats trialStats;
    PlacementSnapshot snapshot;

private:
    const PolygonNesting &m_engine;
    double m_halfSpacing = 0.0;
    QElapsedTimer m_timer;
    ClipperLib::Clipper m_clipper;
    ClipperLib::Paths m_intersection;
    ClipperLib::Paths m_difference;
    std::vector<size_t> m_nearby;
};

// Sorts `candidates` by descending score, keeps at most `limit` of them and takes the first one
// the trial accepts: `best` moves to it (as `variantIdx`) only for a strictly higher score.
// Never commits; the state is left at the context's snapshot. False when a stop was requested.
bool takeFirstFeasibleCandidate(PlacementContext &context, const RotationVariant &variant,
                                int variantIdx, QList<PlacementCandidate> &candidates,
                                qsizetype limit, BestCandidate &best);

// Closed Minkowski sum of the two paths, from this thread's cache when the same pair (up to a
// translation of each path) was summed before. `computed` (may be null) tells whether this
// call computed it. The returned list is shared and must not be modified.
std::shared_ptr<ClipperLib::Paths> minkowskiNfp(const ClipperLib::Path &pattern,
                                                const ClipperLib::Path &path, bool *computed);

// A moved copy, or the same list when the offset is zero.
std::shared_ptr<ClipperLib::Paths> translatePaths(const std::shared_ptr<ClipperLib::Paths> &paths,
                                                  ClipperLib::IntPoint offset);

// Limits of the per-thread NFP cache.
inline constexpr int kNfpCacheMaxEntries = 512;
inline constexpr qint64 kNfpCacheMaxBytes = 134217728;

// Whether an entry of `entrySize` estimated bytes may join a cache that holds `entries` entries
// of `bytes` estimated bytes.
bool nfpCacheAccepts(int entries, qint64 bytes, qint64 entrySize);

struct NfpCacheUsage {
    int entries = 0;
    qint64 bytes = 0;
};
// Size of the calling thread's cache.
NfpCacheUsage nfpCacheUsage();

struct NfpGroupSearch {
    const QList<RotationVariant> &variants;
    int groupIndex;
    const QList<PolygonGroup> &groups;
    const QList<int> &shapeClass;
    const QList<QList<RotationVariant>> &variantsByGroup;
    const QList<IntRect> &freeRegionBounds;
    NfpMemo &nfpMemo;
    bool fineSampling;
    int candidateLimit;
    PlacementContext &context;
    BestCandidate &best;
    NfpStats &stats;
};

// Best valid NFP candidate over the group's variants; `best` changes only for a strictly better
// score. Never commits: the state is left at the context's snapshot.
void nfpCandidatesForGroup(NfpGroupSearch &search);

struct GridGroupSearch {
    const QList<SearchWindow> &searchWindows;
    const QList<RotationVariant> &variants;
    bool fineSampling;
    PlacementContext &context;
    BestCandidate &best;
    GridStats &stats;
};

// Grid step in units for a variant searched in a window.
qint64 gridStep(const RotationVariant &variant, const IntRect &window, bool fineSampling);

// Best valid grid candidate over the windows, one candidate per window at most. Never commits.
void gridCandidatesForGroup(GridGroupSearch &search);

// Settings of the placer that only tests change.
struct PlacerTuning {
    // A group whose normal-order search takes longer than this counts as slow.
    qint64 slowShapeMs = 10000;
};

// The placer behind `PolygonNesting::nfpPlacement`, with its tuning exposed.
QList<PolygonGroup> runNfpPlacement(PolygonNesting &engine, const QList<PolygonGroup> &groups,
                                    const QList<int> &order, const QList<PolygonGroup> *fixedGroups,
                                    const PlacerTuning &tuning);

// Shape class of every group: groups share a class only when their outlines and holes are the
// same point for point up to a translation.
QList<int> shapeClasses(const QList<PolygonGroup> &groups);

} // namespace NfpPlacer
