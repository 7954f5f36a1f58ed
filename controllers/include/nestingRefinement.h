// Public interface of the layout refinement kernel: exact layout validators, the search for
// positions in holes and free sheet areas, and the quantised geometry keys they share.
#pragma once

#include "polygonNesting.h"

#include <QByteArray>
#include <QList>
#include <QPolygonF>
#include <QSizeF>

#include <functional>

namespace NestingRefinement {

using PolygonGroup = PolygonNesting::PolygonGroup;

// Polled by long operations; an empty function never stops. A stop makes an operation return
// false or an empty result, never a partial one.
using StopPredicate = std::function<bool()>;

// --- Layout validators -----------------------------------------------------------------------
// All three read only `contour` and `holes` (absolute sheet coordinates, mm; the sheet's usable
// rectangle runs from (0, 0) to (sheet.width, sheet.height)). Sheet sides must be finite and in
// (0, 1e8], the spacing finite and in [0, 1e8]. A group that cannot be prepared (degenerate,
// self-touching or self-crossing ring, hole outside the outline, touching or nested holes)
// makes the answer false, and so does a stop request, also for a legal layout: callers that
// must tell a stop from a rejection test their own flag. Any thread may call them; each thread
// keeps its own cache of prepared shapes, so no lock is taken. Standard exceptions raised
// inside are caught and give false.

// True when `part` lies inside the sheet (1e-7 mm slack) and keeps spacing − 1e-7 mm to every
// group of `placed`, and every placed group can be prepared and lies inside the sheet. The
// placed groups are not tested against each other.
bool validateSheetPlacements(const PolygonGroup &part, const QList<PolygonGroup> &placed,
                             const QSizeF &sheet, double spacing, const StopPredicate &stop);

// True when every group lies inside the sheet (1e-7 mm slack) and keeps spacing − 0.001 mm to
// every earlier group of the list; below a spacing of 0.001 mm, groups may meet up to
// 0.001 mm − spacing deep (touching parts off by rounding). An empty list is legal.
bool validatePlacementList(const QList<PolygonGroup> &parts, const QSizeF &sheet, double spacing,
                           const StopPredicate &stop);

// True when `part` lies inside the sheet (1e-7 mm slack) and keeps spacing − 0.001 mm to every
// group of `placed`, the tolerance `validatePlacementList` allows between the groups of a list;
// for one new group against groups that stay where they are. The placed groups are neither
// tested against the sheet nor against each other, but one that cannot be prepared makes the
// answer false.
bool validateGroupPlacement(const PolygonGroup &part, const QList<PolygonGroup> &placed,
                            const QSizeF &sheet, double spacing, const StopPredicate &stop);

// The groups `validatePlacementList` objects to, as ascending indices into `parts`: walking the
// list in order, each group is tested as that validator tests it, against the groups kept so
// far, and kept when it passes; the groups left out are the answer, and the kept ones form a
// list the validator accepts. A group that cannot be prepared is left out. Every index on an
// invalid sheet size or spacing, and every index not yet kept on a stop request.
QList<int> placementListConflicts(const QList<PolygonGroup> &parts, const QSizeF &sheet,
                                  double spacing, const StopPredicate &stop);

// True when `part`'s outline lies inside one of the host's holes (the first hole whose bounds
// take the part's bounds and whose ring contains the outline decides) and the part keeps
// spacing − 1e-7 mm to the host's material. False for a host without holes.
bool partNestedInHole(const PolygonGroup &part, const PolygonGroup &host, double spacing,
                      const StopPredicate &stop);

// --- Candidate search ------------------------------------------------------------------------

struct CandidateRequest {
    int maxCandidates = 1;  // > 0; at most min(maxCandidates, 64) positions are returned
    int samples = 24;       // > 0; clamped to [4, 256], sets the sampling density
    bool holesOnly = true;  // true: never search the open sheet
    int partIndex = -1;     // >= -1: only holes of this placed group; -1 every placed group
    int holeIndex = -1;     // >= -1: only this hole of partIndex; needs partIndex != -1
};

// Copies of `part`, turned by a quarter-turn count and moved, at each position found where it
// lies inside the sheet and keeps spacing − 1e-7 mm to every placed group: inside holes of the
// placed groups (smallest hole first) and, unless `request.holesOnly` or a hole is named, on the
// open sheet last; best first. The part's own position does not matter; name, hole names and
// id are carried over. `placed` are the groups on the sheet in sheet coordinates (mm). Empty on
// invalid sheet size, spacing or request, on a part or placed group that cannot be prepared, on
// a placed group outside the sheet by more than 1e-7 mm, and on a stop request at any point.
// Runs on the calling thread; thread-safe.
QList<PolygonGroup> findHoleCandidates(const PolygonGroup &part, const QList<PolygonGroup> &placed,
                                       const QSizeF &sheet, double spacing,
                                       const CandidateRequest &request, const StopPredicate &stop);

// A copy turned by `turns` quarter-turns ((x, y) → (−y, x) per turn; any integer, taken modulo
// 4) and moved so that its contour's bounding rectangle starts at (0, 0).
PolygonGroup quarterTurnCopy(const PolygonGroup &group, int turns);

// --- Geometry keys ---------------------------------------------------------------------------
// Byte keys of coordinates quantised to 1e-6 mm (half away from zero), each number written as
// its 8 native little-endian bytes. Equal keys mean equal geometry at that resolution.

// 16 bytes: the quantised x, then y.
QByteArray pointKey(double x, double y);

// Independent of the ring's start vertex, direction and closing point; consecutive vertices
// that quantise to one point count once. Empty for an empty ring.
QByteArray ringKey(const QPolygonF &ring);

// Contour and holes (in any order); name, hole names and id are not part of the key.
QByteArray groupKey(const PolygonGroup &group);

} // namespace NestingRefinement
