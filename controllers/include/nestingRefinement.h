// Public interface of the layout refinement kernel: the exact layout validators.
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
// every earlier group of the list. An empty list is legal.
bool validatePlacementList(const QList<PolygonGroup> &parts, const QSizeF &sheet, double spacing,
                           const StopPredicate &stop);

// True when `part`'s outline lies inside one of the host's holes (the first hole whose bounds
// take the part's bounds and whose ring contains the outline decides) and the part keeps
// spacing − 1e-7 mm to the host's material. False for a host without holes.
bool partNestedInHole(const PolygonGroup &part, const PolygonGroup &host, double spacing,
                      const StopPredicate &stop);

} // namespace NestingRefinement
