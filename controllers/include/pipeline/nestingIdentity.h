// Checks a stage runs before it keeps a rewritten sheet list: that every part copy is still
// there exactly once (identity), and whether the new sheet set is better (sheet-set statistics).
// Pure functions of a result list; worker thread.
#pragma once

#include "nestTypes.h"

#include <QList>
#include <QSet>

// Statistics over the sheets of positive area; all 0 when there is none. Fill is the groups'
// net area over width x height. The tail sheet is the least filled one (first on a tie).
struct SheetSetStats {
    double leadingFill = 0.0;   // mean fill of the other sheets; 0 for a single sheet
    double tailFill = 0.0;
    double tailExtent = 0.0;    // mm: right end of the tail sheet's contours, at least 0
    double fillSquareSum = 0.0; // higher when the parts are more concentrated
};

// The distinct copy ids of all sheets' `sourceIds`. `parallel` (optional) tells whether every
// sheet's three source lists have equal length; `owners` (optional) whether no id is found on
// two different sheets. An empty list gives an empty set and both flags true.
QSet<int> checkResultIdentity(const QList<SheetNestResult> &sheets, bool *parallel = nullptr,
                              bool *owners = nullptr);

SheetSetStats computeSheetSetStats(const QList<SheetNestResult> &sheets);

// Ranks by leading fill, then an emptier tail sheet, then a shorter tail, then concentration,
// each with a dead band so that noise does not decide. The sheet count is the caller's to
// compare first. Equal statistics are not better.
bool isBetterSheetSet(const SheetSetStats &after, const SheetSetStats &before);

int countDistinctIds(const QList<SheetNestResult> &sheets);

// Net area of the groups over width x height; 1.0 for a sheet without positive area.
double sheetNetFill(const SheetNestResult &sheet);
// The same fill, but 0.0 for a sheet without positive area.
double sheetNetFillOrZero(const SheetNestResult &sheet);
// Every group carries a distinct copy id, and the ids are exactly the sheet's source ids.
bool groupsMatchSources(const SheetNestResult &sheet);

// Sum over the groups of contour area minus hole areas (mm²), without a clamp at 0: a group
// whose holes exceed its contour lowers the fill.
double groupsNetArea(const QList<PlacedGroup> &groups);
inline double sheetNetArea(const SheetNestResult &sheet) { return groupsNetArea(sheet.groups); }

// Largest right edge (x + width) of the groups' contour bounding rectangles, at least 0 (mm).
double groupsRightExtent(const QList<PlacedGroup> &groups);
inline double sheetRightExtent(const SheetNestResult &sheet)
{
    return groupsRightExtent(sheet.groups);
}
