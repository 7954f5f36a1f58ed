// The late-sheet search's judgement of a layout (identity, fill, the accept rule), its sort
// orders, the write-back of one sheet's new groups and the record of one receiver visit.
#include "nestingLateSheet.h"
#include "nestingPasses.h"

#include <QDebug>
#include <QRectF>

#include <cmath>

namespace {

// Builds, judges and commits changed layouts for a search that shifts parts between two sheets.
// applyPairMove writes the new groups of both sheets into a copy of the current layout through
// applySheetGroups; acceptLnsMove then checks the copy's ids, sheet count and fill, and replaces
// the current layout only if it passes. The visit record must be filled in order:
// beginWeakestSheet sets visit.w, which beginReceiverVisit reads to copy the weakest sheet. The
// comparators give the sort orders the search uses, reading a missing value as zero.
constexpr double kTargetFill = 0.895;
constexpr double kScoreBand = 1.0;  // mm²
constexpr double kFillBand = 1e-9;
constexpr double kConcentrationGain = 1e-10;
constexpr double kFillSlack = 1e-6;
constexpr double kClearFillGain = 0.005;

double valueOf(const QHash<int, double> &values, int id)
{
    return values.value(id, 0.0);
}

} // namespace

// --- Judging a layout ------------------------------------------------------------------------

QSet<int> collectLayoutIds(const QList<SheetNestResult> &layout, bool &ok)
{
    // The flag is only ever lowered, and the scan goes on after a failure. The returned set is
    // therefore usable only together with ok, since sheets with unparallel source lists add no ids
    // to it.
    ok = true;
    QSet<int> ids;
    QHash<int, qsizetype> sourceOwner;
    QHash<int, qsizetype> groupOwner;
    for (qsizetype s = 0; s < layout.size(); ++s) {
        const SheetNestResult &sheet = layout[s];
        QSet<int> sheetSources;
        if (!sourceListsParallel(sheet)) {
            ok = false;
        } else {
            for (int id : sheet.sourceIds) {
                if (id < 0)
                    ok = false;
                // An id may repeat within one sheet's source list, because an item has one entry
                // per loop there. The same id on a second sheet means the item was placed twice,
                // and fails.
                const auto owner = sourceOwner.constFind(id);
                if (owner != sourceOwner.cend() && *owner != s)
                    ok = false;
                sourceOwner.insert(id, s);
                sheetSources.insert(id);
                ids.insert(id);
            }
        }
        QSet<int> sheetGroups;
        for (const PlacedGroup &g : sheet.groups) {
            const int id = g.sourceItemId;
            // Groups are held to a stricter rule than sources: one group per id on a sheet,
            // whatever its number of loops.
            if (id < 0 || sheetGroups.contains(id))
                ok = false;
            const auto owner = groupOwner.constFind(id);
            if (owner != groupOwner.cend() && *owner != s)
                ok = false;
            groupOwner.insert(id, s);
            sheetGroups.insert(id);
        }
        if (sheetGroups != sheetSources)
            ok = false;
    }
    const QList<int> groupIds = groupOwner.keys();
    if (QSet<int>(groupIds.cbegin(), groupIds.cend()) != ids)
        ok = false;
    return ids;
}

// Concentration is the sum of squared fills, so it rises when material moves from an emptier sheet
// to a fuller one. Fills 0.8 and 0.6 give tail 0.6, leading 0.8 and concentration 1.00; shifting
// 0.1 to the fuller sheet gives 0.9 and 0.5, and 0.81 + 0.25 = 1.06. With one sheet, leading
// equals tail, which avoids a division by zero.
FillStats fillStatistics(const QList<SheetNestResult> &layout)
{
    FillStats stats;
    if (layout.isEmpty())
        return stats;
    double sum = 0.0;
    for (qsizetype i = 0; i < layout.size(); ++i) {
        const double fill = sheetFillRatio(layout[i]);
        // Of equal smallest fills the first sheet's is the tail.
        if (i == 0 || fill < stats.tail)
            stats.tail = fill;
        sum += fill;
        stats.concentration += fill * fill;
    }
    stats.leading = layout.size() == 1 ? stats.tail
                                       : (sum - stats.tail) / double(layout.size() - 1);
    return stats;
}

// On success the candidate is moved into `current` and left empty, and callsBase is set to the
// present engine call count. On refusal neither layout nor counter is touched. A candidate whose
// ids differ from allItemIds has lost or gained an item and is refused before any fill is
// compared.
bool acceptLnsMove(QList<SheetNestResult> &candidate, const QString &label, int part,
                   int blockers, const QSet<int> &allItemIds, QList<SheetNestResult> &current,
                   int &improvementCount, int &callsBase, int engineCalls)
{
    bool ok = false;
    if (collectLayoutIds(candidate, ok) != allItemIds || !ok)
        return false;
    if (candidate.size() > current.size())
        return false;
    const FillStats before = fillStatistics(current);
    const FillStats after = fillStatistics(candidate);
    // A layout with fewer sheets skips the fill test and is accepted outright.
    if (candidate.size() == current.size()) {
        // Concentration must rise with neither leading nor tail getting worse, and one of those
        // two must also gain more than 0.005, which keeps tiny shifts from counting as progress.
        // Going from 0.800/0.600 to 0.803/0.597 raises concentration but is refused, as both
        // changes are 0.003.
        const bool better = after.concentration > before.concentration + kConcentrationGain
            && after.leading >= before.leading - kFillSlack
            && after.tail <= before.tail + kFillSlack
            && (after.leading > before.leading + kClearFillGain
                || after.tail < before.tail - kClearFillGain);
        if (!better)
            return false;
    }
    current = std::move(candidate);
    candidate.clear();
    ++improvementCount;
    callsBase = engineCalls;
    qDebug() << "Late-sheet LNS:" << label << "part" << part << "blockers" << blockers
             << "leading" << before.leading << "->" << after.leading << "tail" << before.tail
             << "->" << after.tail << "concentration" << before.concentration << "->"
             << after.concentration;
    return true;
}

// --- Orders ----------------------------------------------------------------------------------

bool compareScoredSets(const ScoredIdSet &a, const ScoredIdSet &b)
{
    // Scores within 1 mm² count as equal, and then the set with fewer ids goes first: of 10.0 with
    // three ids and 10.6 with two, the second leads.
    if (std::abs(a.score - b.score) > kScoreBand)
        return a.score < b.score;
    return a.ids.size() < b.ids.size();
}

bool compareIdsByValueDesc(int a, int b, const QHash<int, double> &values)
{
    return valueOf(values, a) > valueOf(values, b);
}

bool compareIdsByValueAsc(int a, int b, const QHash<int, double> &values)
{
    return valueOf(values, a) < valueOf(values, b);
}

bool compareIdsByTwoValues(int a, int b, const QHash<int, double> &first,
                           const QHash<int, double> &second)
{
    const double fa = valueOf(first, a);
    const double fb = valueOf(first, b);
    if (fa != fb)
        return fa < fb;
    return valueOf(second, a) > valueOf(second, b);
}

bool compareSheetsByFill(qsizetype a, qsizetype b, const QList<SheetNestResult> &layout)
{
    return emptierSheetFirst(a, b, layout, kFillBand);
}

bool emptierSheetFirst(qsizetype a, qsizetype b, const QList<SheetNestResult> &layout,
                       double band)
{
    const double fa = sheetFillRatio(layout[a]);
    const double fb = sheetFillRatio(layout[b]);
    if (std::abs(fa - fb) > band)
        return fa < fb;
    // Between sheets of equal fill the later one goes first.
    return a > b;
}

// --- Write-back ------------------------------------------------------------------------------

bool applySheetGroups(const QList<int> &idOrder, const QHash<int, SourceLoops> &sourceCache,
                      SheetNestResult &sheet, const QList<PlacedGroup> &newGroups,
                      const QSet<int> &expectedIds)
{
    // Group ids must be unique, non-negative and exactly the expected set. Both may be empty,
    // which clears the sheet; applyPairMove relies on this before it drops an emptied sheet.
    QSet<int> groupIds;
    for (const PlacedGroup &g : newGroups) {
        if (g.sourceItemId < 0 || groupIds.contains(g.sourceItemId))
            return false;
        groupIds.insert(g.sourceItemId);
    }
    if (groupIds != expectedIds)
        return false;
    // Every expected id must be writable before anything is written, so that a refusal leaves
    // the sheet as it was.
    const QSet<int> ordered(idOrder.cbegin(), idOrder.cend());
    for (int id : expectedIds) {
        const auto it = sourceCache.constFind(id);
        // The write loop below indexes loops and loopNames together, so their lengths must match.
        if (!ordered.contains(id) || it == sourceCache.cend() || it->loops.isEmpty()
            || it->loops.size() != it->loopNames.size())
            return false;
    }

    sheet.groups = newGroups;
    rebuildFlatLists(sheet);
    sheet.sourcePolygons.clear();
    sheet.sourceNames.clear();
    sheet.sourceIds.clear();
    QSet<int> written;
    // Source entries follow idOrder, not the order of the groups. idOrder may hold ids of other
    // sheets or repeats, which are skipped. An item with three loops adds three entries under the
    // same id.
    for (int id : idOrder) {
        if (!expectedIds.contains(id) || written.contains(id))
            continue;
        const SourceLoops &item = *sourceCache.constFind(id);
        for (qsizetype j = 0; j < item.loops.size(); ++j) {
            sheet.sourcePolygons.append(item.loops[j]);
            sheet.sourceNames.append(item.loopNames[j]);
            sheet.sourceIds.append(id);
        }
        written.insert(id);
    }
    return written == expectedIds;
}

// --- The receiver visit ----------------------------------------------------------------------

double receiverHeadroom(const SheetNestResult &sheet)
{
    // Net area the sheet can still take before it reaches the target fill. A 1000 by 2000 sheet at
    // fill 0.8 has 1,790,000 - 1,600,000 = 190,000 mm² left; one already above 0.895 gives 0
    // rather than a negative value.
    const double area = sheet.width * sheet.height;
    return std::max(0.0, kTargetFill * area - sheetFillRatio(sheet) * area);
}

void beginWeakestSheet(LateSheetVisit &visit, const QList<SheetNestResult> &layout, int w)
{
    visit.w = w;
    // Cleared before the range check, so an invalid index leaves no areas or ids from an earlier
    // sheet.
    visit.weakestNetArea.clear();
    visit.weakestSortedIds.clear();
    if (w < 0 || w >= layout.size())
        return;
    for (const PlacedGroup &g : layout[w].groups) {
        if (!visit.weakestNetArea.contains(g.sourceItemId)) {
            visit.weakestNetArea.insert(g.sourceItemId, groupNetArea(g));
            visit.weakestSortedIds.append(g.sourceItemId);
        }
    }
    lateSheetSort(visit.weakestSortedIds.begin(), visit.weakestSortedIds.end(),
                  [&visit](int a, int b) {
                      return compareIdsByValueDesc(a, b, visit.weakestNetArea);
                  });
}

void beginReceiverVisit(LateSheetVisit &visit, const QList<SheetNestResult> &layout, int r)
{
    visit.r = r;
    // An index out of range yields a default sheet here instead of failing. Both sheets are held
    // as the layout has them now, so the visit has to begin again once a layout with other
    // contents is accepted.
    visit.R = layout.value(r);
    visit.W = layout.value(visit.w);
    visit.receiverIds = QSet<int>(visit.R.sourceIds.cbegin(), visit.R.sourceIds.cend());
    visit.weakestIds = QSet<int>(visit.W.sourceIds.cbegin(), visit.W.sourceIds.cend());
    visit.A = visit.R.width * visit.R.height;
    visit.H = receiverHeadroom(visit.R);
    visit.accepted = false;
}

bool applyPairMove(const LateSheetTrialContext &context, const QList<SheetNestResult> &current,
                   int r, int w, const QList<PlacedGroup> &receiverGroups,
                   const QSet<int> &receiverIds, const QList<PlacedGroup> &weakestGroups,
                   const QSet<int> &weakestIds, QList<SheetNestResult> &candidate)
{
    // The candidate is overwritten even when the move is refused, and may then have just one sheet
    // rewritten, so use it only after a true result.
    candidate = current;
    if (r < 0 || w < 0 || r >= candidate.size() || w >= candidate.size() || r == w)
        return false;
    if (!applySheetGroups(context, candidate[r], receiverGroups, receiverIds)
        || !applySheetGroups(context, candidate[w], weakestGroups, weakestIds))
        return false;
    // Removal comes last because it shifts the index of each later sheet down by one, including r
    // when r is greater than w.
    if (weakestIds.isEmpty())
        candidate.removeAt(w);
    return true;
}

QList<PlacedGroup> groupsWithoutIds(const QList<PlacedGroup> &groups, const QSet<int> &ids)
{
    QList<PlacedGroup> kept;
    for (const PlacedGroup &g : groups) {
        if (!ids.contains(g.sourceItemId))
            kept.append(g);
    }
    return kept;
}

QString itemSizeKey(const QHash<int, SourceLoops> &sourceCache, int id)
{
    const SourceLoops item = sourceCache.value(id);
    QRectF box;
    for (const QPolygonF &loop : item.loops)
        box = box.isNull() ? loop.boundingRect() : box.united(loop.boundingRect());
    // Longer side first, so a part and its quarter turn share a key. Sides are rounded to
    // hundredths: a part named P of 50 by 120.004 gives P|12000x5000.
    const double longer = std::max(box.width(), box.height());
    const double shorter = std::min(box.width(), box.height());
    const QString name = item.loopNames.isEmpty() ? QString() : item.loopNames.first();
    return name + QLatin1Char('|') + QString::number(std::llround(longer * 100.0))
        + QLatin1Char('x') + QString::number(std::llround(shorter * 100.0));
}
