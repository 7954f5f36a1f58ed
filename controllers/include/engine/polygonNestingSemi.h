// Working state and steps of one call of the semi-discrete raster placer.
#pragma once

#include "polygonNestingRaster.h"

#include <QHash>
#include <QList>
#include <QString>

#include <array>
#include <optional>
#include <vector>

namespace NestRaster {

// Counters of the interlocking step for one placement call.
struct InterlockStats {
    int irregularCandidates = 0;
    int attempts = 0;
    int placedPairs = 0;
    int noPartner = 0;
    int missingDisc = 0;
    int noUsefulOffset = 0;
    int fitRejected = 0;
    int traceLines = 0;
};

// Counters of pre-pairing for one placement call.
struct PrePairStats {
    int reservedPairs = 0;
    int placedPrePairs = 0;
    int releasedPairs = 0;
};

// The choice of one step of the candidate search.
struct SemiCandidate {
    bool found = false;
    int position = -1;
    int column = 0;
    double offsetY = 0.0;
    int discIndex = 0;
    bool pair = false;
};

// Best-of-batch mode runs when `interlock` is set, `skipInterlock` is not and there are at
// most 700 order positions; otherwise the placer goes in order.
bool usesBestOfBatch(const PolygonNesting &engine, int positionCount);
// The largest and the total batch size of best-of-batch mode for `positionCount` positions.
std::pair<int, int> batchSizes(int positionCount);
// True when a chain search result is worth forming a pair: found and saving at least 3 %.
bool pairCapable(const ChainResult &result);

// Slides a disc standing at `column` from the sheet edge of largest y towards smaller y until
// it clears every raster span it meets. Returns the admissible offset, or nothing when the
// disc is taller than the sheet, blocked in this column, or `stop` turned true.
std::optional<double> slideDisc(const ObstacleRaster &raster, const Disc &disc, int column,
                                double sheetHeight, double cell, const PolygonNesting &engine);

// A call of the semi-discrete placer: one engine, one group list, one order. Lives on the
// calling thread for the duration of the call; nothing in it is shared with other threads.
class SemiPlacementRun
{
public:
    SemiPlacementRun(const PolygonNesting &engine, const QList<PolygonGroup> &groups,
                     const QList<int> &order, const RasterGeometry &geometry);

    // Fills the raster from groups already on the sheet, through the thread's cache of
    // starting rasters (at most 64 entries and 32 MiB, never evicted, freed at thread exit).
    void buildStartingRaster(const QList<PolygonGroup> &fixed);
    void buildShapeKeys();
    // Reserves same-shape positions two by two when two copies nest well.
    void prePair();
    void runInOrder();
    void runBestOfBatch();
    // The "Interlock summary:" debug line, when anything irregular was met or reserved.
    void writeSummary() const;
    // Waiting positions of the next best-of-batch step: the `big` largest of `sorted`, then
    // the smallest up to `batchMax` in all.
    QList<int> nextBatch(const QList<int> &sorted, int big, int batchMax) const;

    // The group index at an order position, or -1 when the entry is out of range.
    int groupAt(int position) const;
    // True once the engine is cancelled; handed to the raster and offset preparation.
    NestGeometry::StopTest stopTest() const;
    bool rectangleLike(const PolygonGroup &group) const;
    DiscArrayPtr shapeDiscs(int position);
    DiscFit bestDiscFit(const DiscArray &discs);
    // Score of a disc at (column, offsetY) and the free height it leaves below it.
    std::pair<double, double> scoreDiscPosition(const Disc &disc, int column, double offsetY) const;
    SemiCandidate semiCandidateSearch(const QList<int> &waiting);
    void commitPlacement(const PolygonGroup &group, int column, double offsetY, const Disc &disc);
    // Places a reserved pair at a pair disc's position; false, with nothing changed, when
    // either member would collide or leave the sheet.
    bool commitPair(int position, int partnerPosition, int column, double offsetY, int discIndex);
    void releaseReservation(int position);
    // Offered every position about to be placed singly: places it together with a half-turned
    // same-shape partner (and further copies along a chain) when that fits. True when it has
    // placed the position; `done` and `remaining` are the calling loop's.
    bool interlockPass(int position, int column, double offsetY, int discIndex,
                       std::vector<bool> &done, int &remaining);
    // Writes one interlock trace line while fewer than 12 were written in this call.
    void traceLimited(const QString &line);

    const PolygonNesting &engine;
    const QList<PolygonGroup> &groups;
    const QList<int> &order;
    const RasterGeometry geometry;
    const int positionCount;

    ObstacleRaster raster;
    FitMemo fitMemo;
    std::vector<DiscArrayPtr> discSlots;
    QList<QString> sameShapeKey;
    QHash<QString, QList<int>> sameShapeIndex;
    std::vector<int> partnerOf;
    std::vector<int> reservedBy;
    std::vector<double> pairWeight;
    std::vector<bool> pairBuilt;
    std::vector<DiscArray> pairDiscs;
    std::vector<std::array<QPointF, 4>> pairOffsets;
    std::vector<bool> done;
    int remaining = 0;
    int placedCount = 0;
    bool prePairingOn = false;
    InterlockStats interlockStats;
    PrePairStats prePairStats;
    QList<PolygonGroup> result;

private:
    void buildPairDiscs(int position);
    void placeSingle(int position, int column, double offsetY, int discIndex);
};

// Per-thread cache of starting rasters, for diagnostics and tests.
CacheUsage startingRasterCacheUsage();
// Empties the process's cache of the spans of groups set on the sheet, so that a test can
// compare what it gets with a fresh build.
void clearFixedSpanCache();
// QUILLON_PREPAIR: on when unset, else on when its integer value is not 0. Read once per
// process.
bool prePairingSwitch();

} // namespace NestRaster
