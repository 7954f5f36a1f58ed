// Material plan and two-phase split of a nest run: how many sheets the parts need, and which
// copies open sheets (big units) and which fill the gaps between them (filler units).
#include "nestingRun.h"

#include <QDebug>

#include <algorithm>
#include <cmath>

namespace {

// Turns part area into sheet counts and sorts copies into the big and filler lists. The split
// tries size first, then hole hosts, and finally calls everything big, so the big list ends up
// empty only when there are no entries to split.
int sheetsFor(double area, double usableArea)
{
    return std::max(1, int(std::ceil(area / usableArea)));
}

bool isBigUnit(int id, const RunTables &tables, double threshold)
{
    // An id from kDoubleCopyIdBase up is big whatever its size. A copy without a recorded box area
    // counts as 0, and a close-fit candidate stays filler even above the threshold.
    return id >= kDoubleCopyIdBase
        || (tables.copyBoxArea.value(id, 0.0) >= threshold
            && !tables.closeFitCandidates.contains(id));
}

template <typename IsBig>
void splitBy(const QList<QPolygonF> &polygons, const QList<QString> &names, const QList<int> &ids,
             IsBig isBig, UnitLists &big, UnitLists &filler)
{
    // The outputs are cleared before the inputs are read, so the input lists must not belong to
    // them.
    big = {};
    filler = {};
    // Stops at the shorter of ids and polygons, and a missing name becomes empty, which keeps the
    // three output lists parallel. Entries sharing an id land on the same side.
    for (qsizetype i = 0; i < ids.size() && i < polygons.size(); ++i) {
        UnitLists &side = isBig(ids[i]) ? big : filler;
        side.polygons.append(polygons[i]);
        side.names.append(i < names.size() ? names[i] : QString());
        side.ids.append(ids[i]);
    }
}

int distinctIds(const QList<int> &ids)
{
    return int(QSet<int>(ids.cbegin(), ids.cend()).size());
}

} // namespace

double largestSheetArea(const QList<RunSheet> &sheets)
{
    double largest = 0.0;
    for (const RunSheet &sheet : sheets)
        largest = std::max(largest, sheet.width * sheet.height);
    return largest;
}

double bigPartThreshold(double maxSheetArea, int copyCount)
{
    // On a 2,000,000 mm2 sheet the limit is 60,000 mm2, or 360,000 for a large job, which leaves
    // more copies as fillers.
    return (copyCount < kLargeJobCopies ? 0.03 : 0.18) * maxSheetArea;
}

MaterialPlan planMaterial(double totalNetArea, double maxSheetArea, int copyCount)
{
    MaterialPlan plan;
    if (maxSheetArea > 0.0) {
        // A net area of ten sheets gives 10 / 0.86 = 11.6, so 12 estimated; a large job targets 10
        // / 0.925 = 10.8, so 11.
        plan.estimatedSheets = sheetsFor(totalNetArea, 0.86 * maxSheetArea);
        plan.targetSheets = copyCount >= kLargeJobCopies
            ? sheetsFor(totalNetArea, 0.925 * maxSheetArea)
            : plan.estimatedSheets;
    }
    qDebug() << "Global material plan:" << totalNetArea << "mm2," << "estimated"
             << plan.estimatedSheets << "target" << plan.targetSheets << "physical sheets";
    return plan;
}

void splitUnits(const QList<QPolygonF> &polygons, const QList<QString> &names,
                const QList<int> &ids, const RunTables &tables, double threshold,
                UnitLists &big, UnitLists &filler)
{
    splitBy(polygons, names, ids,
            [&](int id) { return isBigUnit(id, tables, threshold); }, big, filler);

    // Only small parts: the hole hosts open the sheets so that the others can go into holes.
    if (big.ids.isEmpty() && !tables.holeHosts.isEmpty()) {
        UnitLists hosts;
        UnitLists rest;
        splitBy(polygons, names, ids, [&](int id) { return tables.holeHosts.contains(id); },
                hosts, rest);
        // If every entry is a host, or none is, the lists stay as they were and the next step
        // decides.
        if (!hosts.ids.isEmpty() && !rest.ids.isEmpty()) {
            big = std::move(hosts);
            filler = std::move(rest);
        }
    }
    if (big.ids.isEmpty())
        splitBy(polygons, names, ids, [](int) { return true; }, big, filler);

    qDebug() << "Two-phase split: big" << distinctIds(big.ids) << "filler"
             << distinctIds(filler.ids) << "units (hole hosts" << tables.holeHosts.size()
             << ", close-fit candidates" << tables.closeFitCandidates.size() << ")";
}
