// The largest-first re-pack: every finished sheet laid out again from scratch, biggest part
// first, in three engine variants on a pool of threads, keeping the shortest sound layout.
#include "nestingCongruence.h"
#include "nestingIdentity.h"
#include "nestingPasses.h"
#include "nestingPlacement.h"
#include "nestingRefinement.h"
#include "nestingSheetMoves.h"
#include "nestingWorker.h"
#include "plainThreads.h"

#include <QCryptographicHash>
#include <QDebug>
#include <QElapsedTimer>
#include <QHash>
#include <QSet>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <numeric>
#include <vector>

namespace {

struct LargestFirstTrial {
    double rasterResolution; // mm; 0 keeps the engine's own cell
    double extraSpacing;     // mm added to the part spacing for this trial's engine run
    const char *label;
};

// Index order is also the tie-break order.
constexpr LargestFirstTrial kTrials[] = {
    {0.0, 0.0, "area"},
    {2.0, 0.0, "area/2mm"},
    {2.0, 1.0, "area/2mm/+1mm"},
};
constexpr int kTrialCount = int(std::size(kTrials));

// The 2 mm raster trial adds nothing when the spacing already sets a cell of 2 mm or less.
constexpr double kFineRasterSpacing = 2.0;
// A trial may end this much further right than the layout it replaces (mm) ...
constexpr double kLengthTolerance = 6.0;
// ... and seat this much less part area inside holes (mm²).
constexpr double kSeatedTolerance = 1.0;
// A committed change within this many mm counts neither as shorter nor as longer.
constexpr double kLengthDeadBand = 0.01;

struct LargestFirstJob {
    QList<QPolygonF> polygons;
    QList<QString> names;
    QList<int> ids;
    double width = 0.0;
    double height = 0.0;
    double spacing = 0.0;
    double placedArea = 0.0;
    LargestFirstTrial trial{};
    const std::atomic<bool> *cancel = nullptr;
    SheetEngine *engine = nullptr;
};

struct LargestFirstPack {
    bool ok = false;
    double length = 0.0;
    QList<PlacedGroup> groups;
};

// Contour area less the areas of the holes that have points, not clamped.
double netAreaOf(const QPolygonF &contour, const QList<QPolygonF> &holes)
{
    double area = shoelaceArea(contour);
    for (const QPolygonF &hole : holes) {
        if (!hole.isEmpty())
            area -= std::abs(shoelaceArea(hole));
    }
    return area;
}

// The copies of the job in the order the engine must place them: by net area, largest first,
// equal areas in order of first appearance. An outline counts as a hole of its copy when an odd
// number of larger outlines of the same copy hold its first point.
UnitLists largestFirstOrder(const LargestFirstJob &job)
{
    QList<double> areas;
    areas.reserve(job.polygons.size());
    for (const QPolygonF &p : job.polygons)
        areas.append(shoelaceArea(p));
    QList<int> distinct;
    QHash<int, QList<qsizetype>> positions;
    for (qsizetype i = 0; i < job.ids.size(); ++i) {
        auto it = positions.find(job.ids[i]);
        if (it == positions.end()) {
            distinct.append(job.ids[i]);
            it = positions.insert(job.ids[i], {});
        }
        it->append(i);
    }
    QHash<int, double> net;
    for (int id : std::as_const(distinct)) {
        const QList<qsizetype> &mine = positions[id];
        double sum = 0.0;
        for (qsizetype i : mine) {
            if (job.polygons[i].isEmpty())
                continue;
            const QPointF first = job.polygons[i].first();
            int around = 0;
            for (qsizetype k : mine) {
                if (k != i && areas[k] > areas[i]
                    && job.polygons[k].containsPoint(first, Qt::OddEvenFill))
                    ++around;
            }
            sum += around % 2 == 0 ? areas[i] : -areas[i];
        }
        net.insert(id, sum);
    }
    std::stable_sort(distinct.begin(), distinct.end(),
                     [&](int a, int b) { return net[a] > net[b]; });
    UnitLists ordered;
    for (int id : std::as_const(distinct)) {
        for (qsizetype i : positions[id]) {
            ordered.polygons.append(job.polygons[i]);
            ordered.names.append(job.names[i]);
            ordered.ids.append(id);
        }
    }
    return ordered;
}

// One trial: a single deterministic evaluation of the largest-first order. The answer counts
// only when it holds every copy of the sheet exactly once, each its part turned and moved, at
// least half the spacing in from the edges, with the part area of the sheet, and passes the
// exact placement check at the sheet's own spacing. Runs on a pool thread.
LargestFirstPack packLargestFirst(const LargestFirstJob &job)
{
    const auto cancelled = [&job] { return job.cancel->load(std::memory_order_acquire); };
    const UnitLists ordered = largestFirstOrder(job);

    EngineRequest request;
    request.entry = EngineEntry::RunGA;
    request.container = sheetRectangle(job.width, job.height);
    request.pool = ordered;
    request.spacing = job.spacing + job.trial.extraSpacing;
    request.settings.optimise = false;
    request.settings.placementMode = 1;
    request.settings.orderMode = 4;
    request.settings.placementBias = 0;
    request.settings.interlock = false;
    request.settings.prePairing = false;
    request.settings.skipInterlock = true;
    request.settings.minimiseUsedLength = true;
    if (job.trial.rasterResolution > 0.0)
        request.settings.rasterResolution = job.trial.rasterResolution;
    request.externalCancel = job.cancel;
    const EngineCall call = job.engine->run(request);
    if (call.stopped || cancelled())
        return {};

    const double u = std::max(0.0, job.spacing * 0.5 - 0.01);
    const QSet<int> required(job.ids.cbegin(), job.ids.cend());
    QSet<int> seen;
    LargestFirstPack pack;
    double area = 0.0;
    for (const PolygonNesting::PolygonGroup &g : call.groups) {
        const QRectF box = g.contour.boundingRect();
        if (g.id < 0 || seen.contains(g.id) || box.left() < u || box.top() < u
            || box.right() > job.width - u || box.bottom() > job.height - u)
            return {};
        seen.insert(g.id);
        pack.length = std::max(pack.length, box.right());
        pack.groups.append({g.contour, g.holes, g.name, g.id});
        area += netAreaOf(g.contour, g.holes);
    }
    if (seen != required
        || std::abs(area - job.placedArea) > std::max(job.placedArea * 1e-7, 1.0))
        return {};
    if (offeredCopies(call.groups, ordered).size() != call.groups.size())
        return {};
    if (!NestingRefinement::validatePlacementList(call.groups, QSizeF(job.width, job.height),
                                                  job.spacing, cancelled))
        return {};
    pack.ok = true;
    return pack;
}

bool packable(const SheetNestResult &sheet)
{
    return sheet.width > 0.0 && sheet.height > 0.0 && !sheet.sourceIds.isEmpty()
        && sourceListsParallel(sheet);
}

QByteArray coordinate(double value)
{
    return QByteArray::number(value, 'g', 17);
}

// SHA-1 over the sheet's size and its source outlines, with the copy ids replaced by their
// order of first appearance, so that sheets holding the same parts in the same order match
// whatever their copies are called.
QByteArray sheetSignature(const SheetNestResult &sheet)
{
    QCryptographicHash hash(QCryptographicHash::Sha1);
    hash.addData(largestFirstSignatureHeader(sheet.width, sheet.height,
                                             int(sheet.sourcePolygons.size())));
    QHash<int, int> local;
    for (qsizetype k = 0; k < sheet.sourcePolygons.size(); ++k) {
        const int id = sheet.sourceIds[k];
        const auto it = local.constFind(id);
        const int localId = it != local.cend() ? *it : int(local.size());
        if (it == local.cend())
            local.insert(id, localId);
        const QPolygonF &ring = sheet.sourcePolygons[k];
        QByteArray piece = "|" + QByteArray::number(localId) + ":"
            + QByteArray::number(ring.size()) + ":" + sheet.sourceNames[k].toUtf8();
        for (const QPointF &p : ring)
            piece += ";" + coordinate(p.x()) + "," + coordinate(p.y());
        hash.addData(piece);
    }
    return hash.result();
}

QString twoDecimals(double value)
{
    return QString::number(value, 'f', 2);
}

} // namespace

QByteArray largestFirstSignatureHeader(double width, double height, int outlines)
{
    return coordinate(width) + "x" + coordinate(height) + "#" + QByteArray::number(outlines);
}

bool largestFirstEnabled()
{
    static const bool on = !qEnvironmentVariableIsSet("QUILLON_LARGEST_FIRST")
        || qEnvironmentVariableIntValue("QUILLON_LARGEST_FIRST") != 0;
    return on;
}

double areaSeatedInHoles(const QList<PlacedGroup> &groups)
{
    double seated = 0.0;
    for (qsizetype i = 0; i < groups.size(); ++i) {
        const PlacedGroup &part = groups[i];
        if (part.contour.isEmpty())
            continue;
        const QRectF box = part.contour.boundingRect();
        bool inHole = false;
        for (qsizetype j = 0; j < groups.size() && !inHole; ++j) {
            if (j == i)
                continue;
            for (const QPolygonF &hole : groups[j].holes) {
                const QRectF room = hole.boundingRect().adjusted(-0.01, -0.01, 0.01, 0.01);
                if (!room.contains(box))
                    continue;
                const bool pointInside = std::any_of(
                    part.contour.cbegin(), part.contour.cend(),
                    [&](const QPointF &p) { return hole.containsPoint(p, Qt::OddEvenFill); });
                if (pointInside) {
                    inHole = true;
                    break;
                }
            }
        }
        if (inHole)
            seated += netAreaOf(part.contour, part.holes);
    }
    return seated;
}

void NestingWorker::packSheetsLargestFirst(QList<SheetNestResult> &sheets, SheetEngine *engine)
{
    if (sheets.isEmpty() || isStopRequested())
        return;
    QElapsedTimer timer;
    timer.start();
    bool enabled[kTrialCount];
    for (int t = 0; t < kTrialCount; ++t)
        enabled[t] = t != 1 || spacing > kFineRasterSpacing;

    WorkerSheetEngine own(*this);
    SheetEngine &trialEngine = engine ? *engine : own;
    // The worker's own engines are built per call and share nothing, so trials run side by
    // side; an engine handed in (a stand-in) may keep state and gets one trial at a time.
    const int threads = engine ? 1 : std::max(1, QThread::idealThreadCount());

    // Fan-out: one set of trials per distinct sheet, all run in one batch.
    QList<int> distinctOf(sheets.size(), -1);
    QList<qsizetype> representative;
    QHash<QByteArray, int> signatures;
    std::vector<LargestFirstJob> jobs;
    std::vector<qsizetype> slotOfJob;
    qsizetype slotCount = 0;
    for (qsizetype i = 0; i < sheets.size(); ++i) {
        const SheetNestResult &sheet = sheets[i];
        if (!packable(sheet))
            continue;
        const QByteArray signature = sheetSignature(sheet);
        const auto known = signatures.constFind(signature);
        if (known != signatures.cend()) {
            distinctOf[i] = *known;
            continue;
        }
        const int d = int(representative.size());
        signatures.insert(signature, d);
        distinctOf[i] = d;
        representative.append(i);
        const double placedArea = sheetNetArea(sheet);
        slotCount += kTrialCount;
        for (int t = 0; t < kTrialCount; ++t) {
            if (!enabled[t])
                continue;
            LargestFirstJob job{sheet.sourcePolygons, sheet.sourceNames, sheet.sourceIds,
                                sheet.width, sheet.height, spacing, placedArea, kTrials[t],
                                &stopRequested, &trialEngine};
            jobs.push_back(job);
            slotOfJob.push_back(kTrialCount * d + t);
        }
    }

    std::vector<LargestFirstPack> packs(jobs.size());
    runOnPlainThreads(qsizetype(jobs.size()), threads,
                      [&](qsizetype j) { packs[size_t(j)] = packLargestFirst(jobs[size_t(j)]); });

    // Collection, in slot order.
    QList<LargestFirstPack> results(slotCount);
    QList<double> seated(slotCount, 0.0);
    for (size_t j = 0; j < packs.size(); ++j) {
        const qsizetype s = slotOfJob[j];
        results[s] = std::move(packs[j]);
        if (results[s].ok)
            seated[s] = areaSeatedInHoles(results[s].groups);
    }
    if (isStopRequested())
        return;

    // Choice and commit, sheet by sheet.
    int committed = 0;
    int shorter = 0;
    int longer = 0;
    double lengthChange = 0.0;
    for (qsizetype j = 0; j < sheets.size(); ++j) {
        const int d = distinctOf[j];
        if (d < 0)
            continue;
        SheetNestResult &sheet = sheets[j];
        const double before = groupsRightExtent(sheet.groups);
        const double seatedBefore = areaSeatedInHoles(sheet.groups);
        int best = -1;
        QStringList texts;
        for (int k = 0; k < kTrialCount; ++k) {
            const qsizetype s = qsizetype(kTrialCount) * d + k;
            const LargestFirstPack &r = results[s];
            texts.append(!enabled[k] ? QStringLiteral("skipped")
                                     : r.ok ? twoDecimals(r.length) : QStringLiteral("invalid"));
            if (!r.ok || r.length > before + kLengthTolerance
                || seated[s] < seatedBefore - kSeatedTolerance)
                continue;
            if (best < 0 || r.length < results[qsizetype(kTrialCount) * d + best].length)
                best = k;
        }

        bool done = false;
        const SheetNestResult &rep = sheets[representative[d]];
        if (best >= 0 && rep.sourceIds.size() == sheet.sourceIds.size()) {
            const LargestFirstPack &chosen = results[qsizetype(kTrialCount) * d + best];
            QList<PlacedGroup> groups = chosen.groups;
            if (representative[d] != j) {
                QHash<int, int> mapped;
                for (qsizetype k = 0; k < rep.sourceIds.size(); ++k)
                    mapped.insert(rep.sourceIds[k], sheet.sourceIds[k]);
                for (PlacedGroup &g : groups)
                    g.sourceItemId = mapped.value(g.sourceItemId, -1);
            }
            QSet<int> groupIds;
            for (const PlacedGroup &g : std::as_const(groups))
                groupIds.insert(g.sourceItemId);
            if (groupIds == QSet<int>(sheet.sourceIds.cbegin(), sheet.sourceIds.cend())
                && groupIds.size() == groups.size()) {
                sheet.groups = std::move(groups);
                rebuildFlatLists(sheet);
                done = true;
                ++committed;
                const double diff = chosen.length - before;
                lengthChange += diff;
                if (diff < -kLengthDeadBand)
                    ++shorter;
                else if (diff > kLengthDeadBand)
                    ++longer;
            }
        }
        qDebug().noquote() << QStringLiteral("LARGEST_FIRST sheet=%1 parts=%2 before=%3 "
                                             "trials=[%4] seatedBefore=%5 order=%6 committed=%7")
                                  .arg(j + 1)
                                  .arg(sheet.groups.size())
                                  .arg(twoDecimals(before), texts.join(QLatin1Char(' ')),
                                       twoDecimals(seatedBefore),
                                       best >= 0 ? QString::fromLatin1(kTrials[best].label)
                                                 : QStringLiteral("none"))
                                  .arg(done ? 1 : 0);
    }
    qDebug().noquote() << QStringLiteral("LARGEST_FIRST_SUMMARY sheets=%1 packed=%2 committed=%3 "
                                         "shorter=%4 longer=%5 lengthChangeMm=%6 ms=%7")
                              .arg(sheets.size())
                              .arg(representative.size())
                              .arg(committed)
                              .arg(shorter)
                              .arg(longer)
                              .arg(twoDecimals(lengthChange))
                              .arg(timer.elapsed());
}
