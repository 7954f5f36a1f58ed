// An independent exact layout check for tests: containment in the sheet and pairwise
// clearance, computed with Clipper offsets and intersections at a scale of its own.
#pragma once

#include "polygonNesting.h"

#include <QList>
#include <QStringList>

namespace ExactCheck {

using Group = PolygonNesting::PolygonGroup;

// Net area (contour less holes) of a group in mm².
double netArea(const Group &group);

// Problems found in a layout on a sheet whose bounding box runs from (0, 0) to
// (sheetWidth, sheetHeight): a part outside the sheet by more than `tolerance`, or two parts
// closer than `spacing - tolerance` (holes count: a part inside another part's hole must keep
// the spacing to the hole's edge); when `spacing - tolerance` is negative, two parts that
// share material thicker than `tolerance - spacing`. Empty when the layout is valid. Units: mm.
QStringList layoutProblems(const QList<Group> &groups, double sheetWidth, double sheetHeight,
                           double spacing, double tolerance = 1e-3);

// True when the two groups keep at least `clearance` mm between their material; a negative
// clearance lets them share material no thicker than -clearance.
bool keepClearance(const Group &a, const Group &b, double clearance);

} // namespace ExactCheck
