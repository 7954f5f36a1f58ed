// The final hole-affinity pass of a nest run: parts move into the holes of other parts, on their
// own sheet or from a later, emptier sheet, so that trailing sheets empty out.
#include "nestingHoleAffinity.h"

#include "nestingIdentity.h"
#include "nestingRun.h"
#include "nestingWorker.h"
#include "plainThreads.h"

#include <QDebug>
#include <QPainterPath>
#include <QSet>
#include <QStringList>
#include <QThread>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// A hole wide and tall enough for something to fit with the clearance: the sheet of the group
// that owns it and a copy of its ring.
struct AffinityHole {
    int sheetIndex = 0;
    QPolygonF outline;
    QRectF box;
    double area = 0.0;
    int hostId = -1;  // the owner's copy id
    QString shapeKey; // the ring measured from its box's corner, at 0.001 mm
};

// What the candidate search reads of every group of one sheet, measured once per change of the
// sheet: its contour's box and area.
struct SheetMeasures {
    QList<QRectF> boxes;
    QList<double> areas;
};

struct AffinityCandidate {
    int sheetIndex = 0;
    int sourceItemId = -1;
    qint64 sheetGroupCount = 0;
    double fitScore = -1.0;
};

// Everything one pass works with. Fills and donor rights are taken once at the start and are not
// updated after moves.
struct AffinityPass {
    explicit AffinityPass(QList<SheetNestResult> &list) : sheets(list) {}

    QList<SheetNestResult> &sheets;
    double clearance = 0.0;
    double spacing = 0.0;
    std::function<bool()> expired;
    QList<double> fills;
    QList<bool> donorAllowed;
    QList<AffinityHole> holes;
    QSet<int> hostIds;
    QSet<int> movedIds;
    // Per hole index: signatures of shapes that found no place in it since a part last left a
    // place within the spacing of it.
    QHash<int, QSet<QString>> failedSignatures;
    // By hole shape key: signatures of shapes that found no place in an empty hole of that shape
    // with nothing but its owner within the spacing. Inside such a hole only the ring itself
    // bounds a place (the owner's material begins at the ring), so what fails in one fails in
    // every other; a job of many copies of one holed part searches each shape once.
    QHash<QString, QSet<QString>> sharedFailures;
    SeatedCache seatedCache;
    QHash<int, SheetMeasures> measures; // by sheet index, removed with the seated entry
    int moved = 0;
    int searches = 0;
    int threads = 1; // in-hole searches that may run at once
};

// Overlaps up to this area (mm²) are rounding between touching outlines, not a collision.
constexpr double kOverlapAreaLimit = 1.0;
constexpr double kFillTolerance = 1e-9;

bool switchIsSet(const char *name)
{
    return qEnvironmentVariableIsSet(name);
}

// Parts alike for the search: same name, point count, rounded area and box size in 0.01 mm.
QString shapeSignature(const PlacedGroup &group)
{
    const QRectF box = group.contour.boundingRect();
    const auto area = qint64(polygonArea(group.contour) + 0.5);
    return QStringLiteral("%1|%2|%3|%4|%5")
        .arg(group.name, QString::number(group.contour.size()), QString::number(area),
             QString::number(std::llround(box.width() * 100.0)),
             QString::number(std::llround(box.height() * 100.0)));
}

void measureFillsAndDonors(AffinityPass &pass)
{
    double sum = 0.0;
    for (const SheetNestResult &sheet : std::as_const(pass.sheets)) {
        pass.fills.append(sheet.groups.isEmpty() ? 0.0 : sheetNetFill(sheet));
        sum += pass.fills.last();
    }
    const double meanFill = pass.sheets.isEmpty() ? 0.0 : sum / double(pass.sheets.size());
    const bool everySheet = qEnvironmentVariable("QUILLON_HOLE_DONORS") == QLatin1String("all");
    int allowed = 0;
    for (double fill : std::as_const(pass.fills)) {
        pass.donorAllowed.append(everySheet || meanFill + kFillTolerance >= fill);
        allowed += pass.donorAllowed.last() ? 1 : 0;
    }
    qDebug() << "Hole affinity: mean fill" << meanFill << "- donor sheets allowed:" << allowed
             << "of" << pass.sheets.size();
}

void collectHoles(AffinityPass &pass)
{
    const double least = 2.0 * pass.clearance;
    for (qsizetype s = 0; s < pass.sheets.size(); ++s) {
        for (const PlacedGroup &group : std::as_const(pass.sheets[s].groups)) {
            for (const QPolygonF &hole : group.holes) {
                const QRectF b = hole.boundingRect();
                if (!(b.width() > least && b.height() > least))
                    continue;
                QStringList points;
                for (const QPointF &p : hole)
                    points.append(QStringLiteral("%1,%2").arg(std::llround((p.x() - b.left()) * 1000.0))
                                      .arg(std::llround((p.y() - b.top()) * 1000.0)));
                pass.holes.append({int(s), hole, b, polygonArea(hole), group.sourceItemId,
                                   points.join(QLatin1Char(';'))});
                if (group.sourceItemId >= 0)
                    pass.hostIds.insert(group.sourceItemId);
            }
        }
    }
}

// May sheet `i` give parts to a hole on sheet `host`: its own sheet always; a later sheet when it
// is a donor and no fuller than the host; an earlier sheet never.
bool mayGive(const AffinityPass &pass, int i, int host)
{
    if (i < host)
        return false;
    if (i == host)
        return true;
    return pass.donorAllowed[i] && pass.fills[i] <= pass.fills[host] + kFillTolerance;
}

const SheetMeasures &measuresOf(AffinityPass &pass, int sheetIndex)
{
    auto entry = pass.measures.find(sheetIndex);
    if (entry == pass.measures.end()) {
        SheetMeasures m;
        for (const PlacedGroup &g : std::as_const(pass.sheets[sheetIndex].groups)) {
            m.boxes.append(g.contour.boundingRect());
            m.areas.append(polygonArea(g.contour));
        }
        entry = pass.measures.insert(sheetIndex, m);
    }
    return *entry;
}

// The parts that can still gain a place in the hole: movable, and fitting it by box (either way
// up) and by area (a part's solid outline must fit inside the hole's ring).
QList<AffinityCandidate> candidatesFor(AffinityPass &pass, const AffinityHole &hole)
{
    const int host = hole.sheetIndex;
    const QRectF &hb = hole.box;
    QList<AffinityCandidate> candidates;
    for (int i = 0; i < pass.sheets.size(); ++i) {
        if (!mayGive(pass, i, host))
            continue;
        const QList<PlacedGroup> &groups = pass.sheets[i].groups;
        const SheetMeasures &m = measuresOf(pass, i);
        for (int j = 0; j < groups.size(); ++j) {
            const QRectF &r = m.boxes[j];
            double score = -1.0;
            holeFitScore(pass.clearance, hb, r.width(), r.height(), score);
            holeFitScore(pass.clearance, hb, r.height(), r.width(), score);
            if (score < 0.0 || m.areas[j] > hole.area)
                continue;
            const int id = groups[j].sourceItemId;
            if (pass.movedIds.contains(id) || pass.hostIds.contains(id))
                continue;
            if (isSeatedInHole(pass.sheets, i, j, pass.seatedCache))
                continue;
            candidates.append({i, id, qint64(groups.size()), score});
        }
    }
    // Parts from other sheets first, from the emptiest and latest sheets, tightest fit first.
    std::sort(candidates.begin(), candidates.end(),
              [host](const AffinityCandidate &a, const AffinityCandidate &b) {
                  const bool aElsewhere = a.sheetIndex != host;
                  const bool bElsewhere = b.sheetIndex != host;
                  if (aElsewhere != bElsewhere)
                      return aElsewhere;
                  if (a.sheetGroupCount != b.sheetGroupCount)
                      return a.sheetGroupCount < b.sheetGroupCount;
                  if (a.sheetIndex != b.sheetIndex)
                      return a.sheetIndex > b.sheetIndex;
                  return a.fitScore > b.fitScore;
              });
    return candidates;
}

qsizetype groupIndexOf(const SheetNestResult &sheet, int id)
{
    for (qsizetype j = 0; j < sheet.groups.size(); ++j) {
        if (sheet.groups[j].sourceItemId == id)
            return j;
    }
    return -1;
}

// The donor's source entries of copy `id` go, in their order, to the end of the host's lists.
void moveSourceEntries(SheetNestResult &donor, SheetNestResult &host, int id)
{
    SheetNestResult kept;
    for (qsizetype e = 0; e < donor.sourceIds.size(); ++e) {
        SheetNestResult &to = donor.sourceIds[e] == id ? host : kept;
        to.sourcePolygons.append(donor.sourcePolygons.value(e));
        to.sourceNames.append(donor.sourceNames.value(e));
        to.sourceIds.append(donor.sourceIds[e]);
    }
    donor.sourcePolygons = std::move(kept.sourcePolygons);
    donor.sourceNames = std::move(kept.sourceNames);
    donor.sourceIds = std::move(kept.sourceIds);
}

// A move changes two places: the hole it fills, where every part that found no place still
// finds none, and the place the part left, which may now let a part into a hole near it (a rim
// thinner than the spacing). Only the failures of holes within the spacing of that place are
// forgotten; the others stand until something changes near them.
void forgetFailuresNear(AffinityPass &pass, int sheetIndex, const QRectF &left)
{
    const double reach = std::max(pass.spacing, pass.clearance) + 0.01;
    const QRectF near = left.adjusted(-reach, -reach, reach, reach);
    for (qsizetype k = 0; k < pass.holes.size(); ++k) {
        if (pass.holes[k].sheetIndex == sheetIndex && pass.holes[k].box.intersects(near))
            pass.failedSignatures.remove(int(k));
    }
}

void commitMove(AffinityPass &pass, int host, int donor, qsizetype groupIndex, PlacedGroup placed)
{
    SheetNestResult &hostSheet = pass.sheets[host];
    const int id = placed.sourceItemId;
    const QRectF left = pass.sheets[donor].groups[groupIndex].contour.boundingRect();
    if (donor == host) {
        hostSheet.groups[groupIndex] = std::move(placed);
        rebuildFlatLists(hostSheet);
    } else {
        SheetNestResult &donorSheet = pass.sheets[donor];
        hostSheet.groups.append(std::move(placed));
        donorSheet.groups.removeAt(groupIndex);
        moveSourceEntries(donorSheet, hostSheet, id);
        rebuildFlatLists(donorSheet);
        rebuildFlatLists(hostSheet);
        pass.seatedCache.remove(donor);
        pass.measures.remove(donor);
    }
    pass.seatedCache.remove(host);
    pass.measures.remove(host);
    pass.movedIds.insert(id);
    forgetFailuresNear(pass, donor, left);
    ++pass.moved;
}

// One candidate of a hole as the search sees it: where its group is and what it is alike to.
struct HoleTry {
    const AffinityCandidate *candidate = nullptr;
    qsizetype groupIndex = -1;
    QString signature;
    bool found = false;
    PlacedGroup placed;
};

// True when nothing but the hole's owner comes within the spacing of hole `k`'s box: the hole
// is empty and what fails in it fails in every empty hole of its shape.
bool holeStandsAlone(AffinityPass &pass, int k)
{
    const AffinityHole &hole = pass.holes[k];
    if (hole.hostId < 0)
        return false;
    const double reach = std::max(pass.spacing, pass.clearance) + 0.01;
    const QRectF near = hole.box.adjusted(-reach, -reach, reach, reach);
    const QList<PlacedGroup> &groups = pass.sheets[hole.sheetIndex].groups;
    const SheetMeasures &m = measuresOf(pass, hole.sheetIndex);
    for (qsizetype j = 0; j < groups.size(); ++j) {
        if (m.boxes[j].intersects(near) && groups[j].sourceItemId != hole.hostId)
            return false;
    }
    return true;
}

// Seats at most one part in hole `k`; true when one moved. The candidates are searched in
// order, a shape that found no place in the hole is not searched again, and the first one that
// fits moves. Since nothing changes before that move, the searches of up to `pass.threads`
// candidates of different shapes run at once and are taken in order.
bool fillHole(AffinityPass &pass, int k)
{
    const int host = pass.holes[k].sheetIndex;
    const QPolygonF outline = pass.holes[k].outline;
    const QList<AffinityCandidate> candidates = candidatesFor(pass, pass.holes[k]);
    if (candidates.isEmpty())
        return false;
    QSet<QString> &fails = holeStandsAlone(pass, k) ? pass.sharedFailures[pass.holes[k].shapeKey]
                                                    : pass.failedSignatures[k];
    const HoleSearchContext context{pass.sheets, pass.clearance, pass.spacing, pass.expired};
    const QList<SheetNestResult> &sheets = std::as_const(pass.sheets);
    qsizetype next = 0;
    while (next < candidates.size()) {
        std::vector<HoleTry> batch;
        QSet<QString> batchShapes;
        qsizetype c = next;
        for (; c < candidates.size() && qsizetype(batch.size()) < pass.threads; ++c) {
            const AffinityCandidate &candidate = candidates[c];
            const qsizetype j = groupIndexOf(sheets[candidate.sheetIndex], candidate.sourceItemId);
            if (j < 0)
                continue;
            const QString signature = shapeSignature(sheets[candidate.sheetIndex].groups[j]);
            if (fails.contains(signature))
                continue;
            // An alike candidate waits: searched only when the earlier one found no place,
            // and then its shape is known to fail, so it is never searched.
            if (batchShapes.contains(signature))
                continue;
            batchShapes.insert(signature);
            HoleTry entry;
            entry.candidate = &candidate;
            entry.groupIndex = j;
            entry.signature = signature;
            batch.push_back(std::move(entry));
        }
        next = c;
        pass.searches += int(batch.size());
        const auto search = [&](qsizetype b) {
            HoleTry &t = batch[size_t(b)];
            t.found = placeInHole(sheets[t.candidate->sheetIndex].groups[t.groupIndex], outline,
                                  host, t.candidate->sourceItemId, context, t.placed);
        };
        if (pass.threads > 1) {
            runOnPlainThreads(qsizetype(batch.size()), pass.threads, search);
        } else {
            for (qsizetype b = 0; b < qsizetype(batch.size()); ++b)
                search(b);
        }
        for (HoleTry &t : batch) {
            if (!t.found) {
                fails.insert(t.signature);
                continue;
            }
            commitMove(pass, host, t.candidate->sheetIndex, t.groupIndex, std::move(t.placed));
            return true;
        }
    }
    return false;
}

void sweepHoles(AffinityPass &pass)
{
    for (;;) {
        if (pass.holes.isEmpty() || pass.expired())
            return;
        bool changed = false;
        for (int k = 0; k < pass.holes.size(); ++k) {
            if (pass.expired())
                break;
            changed = fillHole(pass, k) || changed;
        }
        if (!changed)
            return;
    }
}

void removeEmptySheets(QList<SheetNestResult> &sheets)
{
    for (qsizetype s = sheets.size() - 1; s >= 0; --s) {
        if (sheets[s].groups.isEmpty() && sheets[s].sourceIds.isEmpty())
            sheets.removeAt(s);
    }
}

bool sheetHasOverlap(const SheetNestResult &sheet)
{
    QList<QPainterPath> paths;
    QList<QRectF> boxes;
    for (const PlacedGroup &group : sheet.groups) {
        paths.append(groupPath(group));
        boxes.append(group.contour.boundingRect());
    }
    for (qsizetype i = 0; i < paths.size(); ++i) {
        for (qsizetype j = i + 1; j < paths.size(); ++j) {
            if (!boxes[i].intersects(boxes[j]))
                continue;
            const QPainterPath common = paths[i].intersected(paths[j]);
            if (!common.isEmpty() && fillPolygonsArea(common) > kOverlapAreaLimit)
                return true;
        }
    }
    return false;
}

} // namespace

bool holeAffinityEnabled()
{
    return !switchIsSet("QUILLON_HOLE_AFFINITY")
        || qEnvironmentVariableIntValue("QUILLON_HOLE_AFFINITY") != 0;
}

qint64 holeAffinityBudgetMs()
{
    if (!switchIsSet("QUILLON_HOLE_AFFINITY_MS"))
        return 3000;
    return std::max<qint64>(1, qEnvironmentVariableIntValue("QUILLON_HOLE_AFFINITY_MS"));
}

int seatPartsInHoles(QList<SheetNestResult> &sheets, double spacing, qint64 budgetMs,
                     const std::function<bool()> &stop, int threads, HoleAffinityCounts *counts)
{
    const QList<SheetNestResult> backup = sheets;
    QElapsedTimer timer;
    timer.start();
    AffinityPass pass(sheets);
    pass.threads = std::max(1, threads);
    pass.spacing = spacing;
    pass.clearance = std::max(spacing - 0.01, 0.0);
    pass.expired = [&timer, budgetMs, &stop] {
        return timer.elapsed() >= budgetMs || (stop && stop());
    };
    measureFillsAndDonors(pass);
    collectHoles(pass);
    sweepHoles(pass);
    removeEmptySheets(sheets);
    if (counts)
        counts->searches = pass.searches;
    qDebug() << "Final hole-affinity pass moved" << pass.moved << "part(s) in" << timer.elapsed()
             << "ms";
    if (pass.moved == 0)
        return 0;
    if (std::any_of(sheets.cbegin(), sheets.cend(), sheetHasOverlap)) {
        qDebug() << "Final hole-affinity pass produced overlapping parts"
                 << "— discarded, layout restored";
        sheets = backup;
        return 0;
    }
    return pass.moved;
}

bool holeAffinityWanted(const NestingWorker &worker, const NestRun &run)
{
    return holeAffinityEnabled() && !run.results.isEmpty() && !worker.isStopRequested();
}

void runHoleAffinityPass(NestingWorker &worker, NestRun &run)
{
    seatPartsInHoles(run.results, worker.spacing, holeAffinityBudgetMs(),
                     [&worker] { return worker.isStopRequested(); },
                     run.engineThreads > 0 ? run.engineThreads
                                           : std::max(1, QThread::idealThreadCount()));
}
