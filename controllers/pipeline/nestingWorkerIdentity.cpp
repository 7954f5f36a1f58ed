// Result identity check and sheet-set statistics of a nest run's sheet list.
#include "nestingIdentity.h"

#include <QHash>

#include <algorithm>

// Measures sheet lists and decides whether one is better than another. The identity functions work
// from the source id lists, not from the placed groups. The statistics condense a list into a few
// figures, and the comparison ranks two such records. Nothing here changes a sheet or keeps state
// between calls.
double groupsNetArea(const QList<PlacedGroup> &groups)
{
    double area = 0.0;
    for (const PlacedGroup &group : groups) {
        area += polygonArea(group.contour);
        for (const QPolygonF &hole : group.holes)
            area -= polygonArea(hole);
    }
    return area;
}

// Starts at 0, so an empty list gives 0.
double groupsRightExtent(const QList<PlacedGroup> &groups)
{
    double extent = 0.0;
    for (const PlacedGroup &group : groups)
        extent = std::max(extent, group.contour.boundingRect().right());
    return extent;
}

QSet<int> checkResultIdentity(const QList<SheetNestResult> &sheets, bool *parallel, bool *owners)
{
    bool allParallel = true;
    bool singleOwners = true;
    QHash<int, int> ownerOf;
    for (qsizetype i = 0; i < sheets.size(); ++i) {
        const SheetNestResult &sheet = sheets[i];
        if (!sourceListsParallel(sheet))
            allParallel = false;
        QSet<int> seenHere;
        for (int id : sheet.sourceIds) {
            // A copy with several outlines repeats its id within a sheet; that is no second owner.
            if (seenHere.contains(id))
                continue;
            seenHere.insert(id);
            const auto owner = ownerOf.constFind(id);
            // The first sheet stays the owner: id 5 on sheets 0 and 2 clears the flag and remains
            // with sheet 0.
            if (owner != ownerOf.cend() && *owner != int(i))
                singleOwners = false;
            else
                ownerOf.insert(id, int(i));
        }
    }
    if (parallel)
        *parallel = allParallel;
    if (owners)
        *owners = singleOwners;
    QSet<int> idSet;
    idSet.reserve(ownerOf.size());
    for (auto it = ownerOf.cbegin(); it != ownerOf.cend(); ++it)
        idSet.insert(it.key());
    return idSet;
}

// The tail is the least filled sheet, the first one on a tie. Fills of 0.9, 0.8 and 0.3 give a
// tail of 0.3, a leading fill of 0.85 and a square sum of 1.54.
SheetSetStats computeSheetSetStats(const QList<SheetNestResult> &sheets)
{
    SheetSetStats stats;
    QList<double> fills;
    qsizetype tail = -1;
    for (const SheetNestResult &sheet : sheets) {
        const double area = sheet.width * sheet.height;
        if (!(area > 0.0))
            continue;
        const double fill = sheetNetArea(sheet) / area;
        stats.fillSquareSum += fill * fill;
        if (tail < 0 || fill < stats.tailFill) {
            // An index into fills, not into sheets, because sheets without area get no entry; it
            // is taken just before the append.
            tail = fills.size();
            stats.tailFill = fill;
            stats.tailExtent = sheetRightExtent(sheet);
        }
        fills.append(fill);
    }
    if (fills.size() > 1) {
        double others = 0.0;
        for (qsizetype i = 0; i < fills.size(); ++i) {
            if (i != tail)
                others += fills[i];
        }
        stats.leadingFill = others / double(fills.size() - 1);
    }
    return stats;
}

// Compares leading fill, tail fill, tail extent and square sum in that order, moving on when a
// difference stays within its band. Leading fills of 0.8500 and 0.8505 count as equal, so a tail
// of 0.30 against 0.35 then wins. Equal records give false.
bool isBetterSheetSet(const SheetSetStats &after, const SheetSetStats &before)
{
    constexpr double kFillBand = 0.001;
    constexpr double kExtentBandMm = 1.0;
    if (after.leadingFill > before.leadingFill + kFillBand)
        return true;
    if (before.leadingFill > after.leadingFill + kFillBand)
        return false;
    if (after.tailFill < before.tailFill - kFillBand)
        return true;
    if (after.tailFill > before.tailFill + kFillBand)
        return false;
    if (after.tailExtent < before.tailExtent - kExtentBandMm)
        return true;
    if (after.tailExtent > before.tailExtent + kExtentBandMm)
        return false;
    return after.fillSquareSum > before.fillSquareSum + 1e-9;
}

int countDistinctIds(const QList<SheetNestResult> &sheets)
{
    QSet<int> ids;
    for (const SheetNestResult &sheet : sheets)
        ids.unite(QSet<int>(sheet.sourceIds.cbegin(), sheet.sourceIds.cend()));
    return int(ids.size());
}

// A sheet without area counts as full here, and as empty in the variant below.
double sheetNetFill(const SheetNestResult &sheet)
{
    const double area = sheet.width * sheet.height;
    return area > 0.0 ? sheetNetArea(sheet) / area : 1.0;
}

double sheetNetFillOrZero(const SheetNestResult &sheet)
{
    const double area = sheet.width * sheet.height;
    return area > 0.0 ? sheetNetArea(sheet) / area : 0.0;
}
