// Repeat candidates: one layout of a sheet meant to be cut several times, built from a balanced
// share of the waiting copies, joint engine trials with anchor repair, and compact-and-refill.
#include "nestingCompaction.h"
#include "nestingIdentity.h"
#include "nestingPasses.h"
#include "nestingPlacement.h"
#include "nestingRefinement.h"
#include "nestingSheetMoves.h"
#include "nestingWorker.h"

#include <QDebug>
#include <QElapsedTimer>

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

namespace {

using Group = PolygonNesting::PolygonGroup;

constexpr double kLargeAnchorShare = 0.08; // of the sheet area: an anchor kept as an outline
constexpr double kRasterCell = 2.0;        // mm
constexpr double kAreaMargin = 1.0;        // mm² a layout must gain to replace another
// Budget limits when a repair attempt may still start; the total below is what the exact attempt
// computes its remaining time from. A running call is not cut off by either value, so a repair can
// finish later than both.
constexpr qint64 kRepairBudgetMs = 4999;
constexpr qint64 kRepairTotalMs = 5000;
constexpr int kRepairFillers = 12;
constexpr int kRepairPairFillers = 6;
constexpr int kExactRepairCandidates = 128;
constexpr qint64 kRefillBudgetMs = 1999;
constexpr qint64 kRefillTotalMs = 2000;
constexpr qint64 kExactRefillReserveMs = 299;
constexpr qint64 kExactRefillMaxMs = 3000;
// These two bound the exact refill: the engine's candidate limit per call, and the number of
// distinct waiting ids above which the exact placer is not tried at all.
constexpr int kExactRefillCandidates = 192;
constexpr int kExactRefillMaxIds = 8;
constexpr qsizetype kRefillMaxGroups = 96;
constexpr double kAcceptFill = 0.84;
constexpr int kScoreCap = 4;

// One engine variant. orderMode and scoreVariant are handed on as the order mode and placement
// bias of the request, so the table below can be changed without touching the trial loop.
struct JointTrial {
    int orderMode;
    int scoreVariant;
    bool interlock;
    bool outlineLargeAnchors; // large anchors get the rectangle test although interlock is off
    bool swapAxes;            // on the quarter-turned sheet, mapped back
    const char *label;
};

constexpr JointTrial kJointTrials[] = {
    {0, 0, true, false, false, "fixed/bbox"},
    {1, 1, true, false, false, "fixed/bbox"},
    {0, 0, false, true, false, "fixed/outline"},
    {0, 1, false, true, false, "fixed/outline"},
    {0, 2, false, true, false, "fixed/outline"},
    {0, 0, false, true, true, "axis-swapped/outline"},
};

// Aggregate initialisation, so the order must match the fields of PlacedGroup. The group's id ends
// up as sourceItemId, which the id checks, the repair and the refill all rely on.
PlacedGroup placed(const Group &g)
{
    return {g.contour, g.holes, g.name, g.id};
}

QList<PlacedGroup> placedAll(const QList<Group> &groups)
{
    QList<PlacedGroup> out;
    out.reserve(groups.size());
    for (const Group &g : groups)
        out.append(placed(g));
    return out;
}


// Semi asks the engine to fill free space; Exact asks for largest-first placement under a
// candidate limit and a time budget. Both hold the kept groups fixed and offer only the lost
// anchor.
enum class RepairMode { Semi, Exact };

// Builds one candidate for a given repeat count. Each step reads what the earlier ones left in
// m_selected and m_result, so the order in build() matters. An empty m_result.layout means that
// the result is the anchors plus filledGroups; once a layout is set, it holds the anchors too and
// takes precedence. The context, engine and quota are held by reference and must outlive the
// builder.
class RepeatCandidateBuilder
{
public:
    RepeatCandidateBuilder(RepeatContext &context, SheetEngine &engine, int repeatCount,
                           const QHash<int, int> &quota)
        : m_ctx(context), m_engine(engine), m_e(repeatCount), m_quota(quota)
    {
    }

    RepeatCandidate build()
    {
        // Selection appends to m_selected, so a builder is good for one build() only; a second
        // call would list the copies twice.
        selectCopies();
        fillAroundAnchors();
        // Of the repeat counts, only the context's primary one gets the costly joint trials, and
        // only with a quota and something selected. Other counts go straight from the fill to
        // compaction.
        if (m_e >= 2 && m_e == m_ctx.primaryRepeat && !m_selected.ids.isEmpty()
            && !m_quota.isEmpty())
            runJointTrials();
        if (m_e >= 2)
            compactAndRefill();
        score();
        return m_result;
    }

private:
    bool stopping() const { return m_ctx.worker->isStopRequested(); }
    double spacing() const { return m_ctx.worker->spacing; }
    QSizeF sheetSize() const { return QSizeF(m_ctx.sheetWidth, m_ctx.sheetHeight); }

    // An id without an entry in the map counts as a type of its own, so its quota and remaining
    // quantity are looked up under the id itself.
    int typeOf(int id) const { return m_ctx.typeOf.value(id, id); }

    int limitFor(int id) const;
    void selectCopies();
    void fillAroundAnchors();
    void runJointTrials();
    void repairMissingAnchor();
    bool repeatAnchorRepair(const QSet<int> &liftSet, RepairMode mode);
    void compactAndRefill();
    void score();

    // A stopped call answers what it had placed by then; every caller checks an answer before
    // it uses it.
    EngineCall runEngine(EngineRequest request)
    {
        // Every engine call of the builder passes through here, so the spacing requested is the
        // same one that answerUsable checks the answer against.
        request.spacing = spacing();
        return m_engine.run(request);
    }
    // The progress report of a call that places copies around `around`, which count as placed
    // already, as do the run's committed copies.
    std::function<void(int, int, int)> progressAround(const QList<PlacedGroup> &around) const
    {
        if (m_ctx.runCopies <= 0)
            return {};
        return m_ctx.worker->placementProgressRelay(
            m_ctx.committedCopies + int(idsOf(around).size()), m_ctx.runCopies);
    }
    bool answerUsable(const QList<PlacedGroup> &groups, const QSet<int> &allowed,
                      const QList<PlacedGroup> &around, const char *what) const;

    RepeatContext &m_ctx;
    SheetEngine &m_engine;
    const int m_e;
    const QHash<int, int> &m_quota;
    RepeatCandidate m_result;
    UnitLists m_selected;

    // Joint trials and repair.
    UnitLists m_joint;
    // Starting at -1 with a margin of 1 makes the first threshold 0, so any layout with a positive
    // net area becomes the first best. Area, layout and added ids must be replaced together.
    double m_bestCompleteArea = -1.0;
    QList<PlacedGroup> m_bestCompleteLayout;
    QSet<int> m_bestCompleteAdded;
    // The best layout that lacks exactly one anchor, kept apart from the complete ones because it
    // can't be used until the repair has put m_missingId back.
    double m_bestMissingArea = -1.0;
    QList<PlacedGroup> m_bestMissingLayout;
    QSet<int> m_bestMissingPlaced;
    int m_missingId = -1;
    QElapsedTimer m_repairClock;
    qint64 repairElapsed() const { return m_repairClock.elapsed() + m_ctx.repairClockAheadMs; }
};

// Every group a copy that may be there, once, with a copy id; and the groups with `around`
// inside the sheet and the spacing apart. Otherwise a warning and false.
bool RepeatCandidateBuilder::answerUsable(const QList<PlacedGroup> &groups,
                                          const QSet<int> &allowed,
                                          const QList<PlacedGroup> &around, const char *what) const
{
    // Ids are checked first, and the geometry only if they pass and there is something to check.
    // An empty answer without an id fault therefore counts as usable, and callers that need groups
    // must test for that themselves.
    QString fault = answerIdFault(groups, allowed, idsOf(around));
    if (fault.isEmpty() && !groups.isEmpty())
        fault = NestingRefinement::placementListFault(obstaclesOf(around + groups, true), sheetSize(), spacing(), {});
    if (fault.isEmpty())
        return true;
    qWarning().noquote() << QStringLiteral("Repeat joint candidate: %1 answer not used — %2")
                                .arg(QString::fromLatin1(what), fault);
    return false;
}

int RepeatCandidateBuilder::limitFor(int id) const
{
    const int t = typeOf(id);
    const int onSheet = m_ctx.onSheetByType.value(t, 0);
    // The quota covers the whole sheet, so copies already on it are subtracted. The floor of 0
    // matters when the sheet already holds more than the quota.
    const auto quotaCap = [&] { return std::max(0, m_quota.value(t) - onSheet); };
    // A single-cut candidate has no balancing to do: a type without a quota entry is unlimited.
    if (m_e < 2)
        return m_quota.contains(t) ? quotaCap() : std::numeric_limits<int>::max();
    const int remaining = m_ctx.remainingByType.value(t, 0);
    const int even = remaining / m_e;
    const double boost = m_ctx.itemArea.value(id, 0.0) < kSmallPartShare * m_ctx.largestStockArea
        ? kSmallPartBoost
        : 1.0;
    // Two caps meet here. With 10 remaining, 3 cuts, 4 sheets left and no boost, even is 10 / 3 =
    // 3 and balanced is ceil(2.5) = 3; with 1 copy already on the sheet, 2 may be added. Rounding
    // even down keeps the repeats within the remaining quantity. The divisor is at least 1, so no
    // sheets left does not divide by zero.
    const int balanced = int(std::ceil(remaining * boost / std::max(1, m_ctx.sheetsLeft)));
    int limit = std::max(0, std::min(even, balanced) - onSheet);
    if (m_quota.contains(t))
        limit = std::min(limit, quotaCap());
    return limit;
}

// Step 1: the copies the candidate may take, by the first entry of each id in pool order.
void RepeatCandidateBuilder::selectCopies()
{
    QSet<int> decided;
    QSet<int> chosen;
    QHash<int, int> taken;
    for (int id : std::as_const(m_ctx.poolIds)) {
        if (decided.contains(id))
            continue;
        // An id may have several entries in the pool. It is marked before the other tests so that
        // it is judged once and uses up one copy of its type's limit, not one per entry.
        decided.insert(id);
        if (m_ctx.excludedIds.contains(id))
            continue;
        int &count = taken[typeOf(id)];
        if (count < limitFor(id)) {
            chosen.insert(id);
            ++count;
        }
    }
    // The second pass takes every entry of a chosen id, in pool order, and keeps the three lists
    // parallel.
    for (qsizetype i = 0; i < m_ctx.poolIds.size(); ++i) {
        if (!chosen.contains(m_ctx.poolIds[i]))
            continue;
        m_selected.polygons.append(m_ctx.poolPolygons[i]);
        m_selected.names.append(m_ctx.poolNames[i]);
        m_selected.ids.append(m_ctx.poolIds[i]);
    }
}

// Step 2: the chosen copies into the room around the anchors.
void RepeatCandidateBuilder::fillAroundAnchors()
{
    if (m_selected.ids.isEmpty())
        return;
    EngineRequest request;
    request.entry = EngineEntry::FillFreeSpaceSemi;
    request.container = m_ctx.sheetOutline;
    request.pool = m_selected;
    request.settings.placementMode = -1; // the engine's own defaults
    if (!m_quota.isEmpty())
        request.settings.rasterResolution = kRasterCell;
    request.fixedGroups = m_ctx.sheetObstacles;
    request.progress = progressAround(m_ctx.anchorSheet.groups);
    const EngineCall call = runEngine(request);
    // A refused answer leaves filledGroups and addedIds empty, so the candidate goes on with the
    // anchors alone.
    const QSet<int> allowed(m_selected.ids.cbegin(), m_selected.ids.cend());
    if (!answerUsable(placedAll(call.groups), allowed, m_ctx.anchorSheet.groups, "fill"))
        return;
    m_result.filledGroups = call.groups;
    for (const Group &g : call.groups)
        m_result.addedIds.insert(g.id);
}

// Step 3: anchors and chosen copies nested together in six variants.
void RepeatCandidateBuilder::runJointTrials()
{
    const SheetNestResult &anchors = m_ctx.anchorSheet;
    m_joint = {anchors.sourcePolygons + m_selected.polygons, anchors.sourceNames + m_selected.names,
               anchors.sourceIds + m_selected.ids};
    const QSet<int> jointIds(m_joint.ids.cbegin(), m_joint.ids.cend());
    QSet<int> largeAnchorIds;
    // An anchor without a known area counts as 0 and is not large. For a sheet area of 2,000,000
    // mm², large starts at 160,000 mm².
    for (int id : std::as_const(m_ctx.sheetAnchorIds)) {
        if (m_ctx.itemArea.value(id, 0.0) >= kLargeAnchorShare * m_ctx.sheetArea)
            largeAnchorIds.insert(id);
    }
    const double w = m_ctx.sheetWidth;
    const double h = m_ctx.sheetHeight;
    for (int k = 0; k < int(std::size(kJointTrials)) && !stopping(); ++k) {
        const JointTrial &trial = kJointTrials[k];
        EngineRequest request;
        request.entry = EngineEntry::RunGA;
        // The swapped trial nests on a sheet of height by width. Its groups must be turned back
        // before they are checked or measured, since both happen in the real sheet's coordinates.
        request.container = trial.swapAxes ? sheetRectangle(h, w) : m_ctx.sheetOutline;
        request.pool = m_joint;
        request.settings.optimise = false;
        request.settings.placementMode = 1;
        request.settings.orderMode = trial.orderMode;
        request.settings.placementBias = trial.scoreVariant;
        request.settings.interlock = trial.interlock;
        request.settings.skipInterlock = true;
        request.settings.rasterResolution = kRasterCell;
        if (trial.outlineLargeAnchors)
            request.rectangleIds = largeAnchorIds;
        const EngineCall call = runEngine(request);

        const QSet<int> placedIds(call.placedIds.cbegin(), call.placedIds.cend());
        int missing = 0;
        for (int id : std::as_const(m_ctx.sheetAnchorIds))
            missing += placedIds.contains(id) ? 0 : 1;
        qDebug() << "Repeat joint candidate: try" << k << trial.label << "placed"
                 << placedIds.size() << "missing anchors" << missing;
        int missingId = -1;
        // The lost anchor is named only when it is the single one missing, because the repair
        // handles one anchor. If it is not among the source ids, missingId stays -1 and the trial
        // can't become a repair base.
        if (missing == 1) {
            for (int id : std::as_const(anchors.sourceIds)) {
                if (m_ctx.sheetAnchorIds.contains(id) && !placedIds.contains(id)) {
                    missingId = id;
                    break;
                }
            }
            const qsizetype at = anchors.sourceIds.indexOf(missingId);
            qDebug() << "  missing anchor" << missingId
                     << (at >= 0 ? anchors.sourceNames.value(at) : QString());
        }

        QList<PlacedGroup> layout;
        for (const Group &g : call.groups) {
            PlacedGroup p = placed(g);
            if (trial.swapAxes)
                turnBack(p, h);
            layout.append(p);
        }
        // Two or more lost anchors rule a trial out, whatever its area.
        if (missing > 1 || layout.isEmpty() || !answerUsable(layout, jointIds, {}, "joint trial"))
            continue;
        const double area = groupsNetArea(layout);
        // A challenger must win by more than the margin, so near ties stay with the earlier trial:
        // 500,000.6 mm² does not replace 500,000 mm².
        if (missing == 0 && area > m_bestCompleteArea + kAreaMargin) {
            m_bestCompleteArea = area;
            m_bestCompleteLayout = layout;
            m_bestCompleteAdded = idsOf(layout) - m_ctx.sheetAnchorIds;
        } else if (missing == 1 && missingId >= 0 && area > m_bestMissingArea + kAreaMargin) {
            m_bestMissingArea = area;
            m_bestMissingLayout = layout;
            m_bestMissingPlaced = placedIds;
            m_missingId = missingId;
        }
    }
    // Repair is attempted only if the incomplete layout already holds more material than the best
    // complete one. A success overwrites the complete best, which the comparison below then picks
    // up.
    if (m_bestMissingArea > m_bestCompleteArea + kAreaMargin && m_missingId >= 0
        && !m_bestMissingLayout.isEmpty())
        repairMissingAnchor();

    // The joint result has to beat the plain fill of step 2 by the margin. Otherwise layout stays
    // empty and the anchors plus filledGroups remain the answer.
    const double base = groupsNetArea(anchors.groups) + groupsNetArea(placedAll(m_result.filledGroups));
    if (!m_bestCompleteLayout.isEmpty() && m_bestCompleteArea > base + kAreaMargin) {
        m_result.layout = m_bestCompleteLayout;
        m_result.addedIds = m_bestCompleteAdded;
    }
}

// Puts the lost anchor back into the best trial that lost it: as it stands, then with each of
// the largest fillers lifted out, then with pairs of them, then by the exact placer.
void RepeatCandidateBuilder::repairMissingAnchor()
{
    // Anchors are left out of this list, so lifting a filler can never cost the sheet another
    // anchor. The stable sort keeps fillers of equal area in layout order.
    QList<std::pair<double, int>> fillers;
    for (const PlacedGroup &g : std::as_const(m_bestMissingLayout)) {
        if (!m_ctx.sheetAnchorIds.contains(g.sourceItemId))
            fillers.append({std::max(0.0, groupsNetArea({g})), g.sourceItemId});
    }
    std::stable_sort(fillers.begin(), fillers.end(),
                     [](const auto &a, const auto &b) { return a.first > b.first; });
    QList<int> fillerIds;
    for (qsizetype i = 0; i < fillers.size() && i < kRepairFillers; ++i)
        fillerIds.append(fillers[i].second);
    const qsizetype n = fillerIds.size();

    // The clock has to start before inBudget is first asked. The context's repairClockAheadMs
    // counts as time already spent.
    m_repairClock.start();
    const auto inBudget = [&] { return repairElapsed() <= kRepairBudgetMs; };
    // Success without lifting anything ends the repair, as no filler was given up. The lifting
    // attempts below ignore the return value and all run while time allows; each starts again from
    // the same incomplete layout and is recorded only if it beats the best so far.
    if (inBudget() && repeatAnchorRepair({}, RepairMode::Semi))
        return;
    for (qsizetype i = 0; i < n && inBudget(); ++i)
        repeatAnchorRepair({fillerIds[i]}, RepairMode::Semi);
    // With six or more fillers this gives 15 pairs; with fewer than two it gives none.
    const qsizetype pairs = std::min<qsizetype>(n, kRepairPairFillers);
    for (qsizetype i = 0; i < pairs; ++i) {
        for (qsizetype j = i + 1; j < pairs && inBudget(); ++j)
            repeatAnchorRepair({fillerIds[i], fillerIds[j]}, RepairMode::Semi);
    }
    if (inBudget())
        repeatAnchorRepair({}, RepairMode::Exact);
}

bool RepeatCandidateBuilder::repeatAnchorRepair(const QSet<int> &liftSet, RepairMode mode)
{
    const UnitLists anchor = selectEntries(m_joint, {m_missingId}, true);
    if (anchor.ids.isEmpty() || repairElapsed() > kRepairBudgetMs || stopping())
        return false;
    QList<PlacedGroup> kept;
    for (const PlacedGroup &g : std::as_const(m_bestMissingLayout)) {
        if (!liftSet.contains(g.sourceItemId))
            kept.append(g);
    }
    EngineRequest request;
    request.entry = mode == RepairMode::Exact ? EngineEntry::PlaceLargestFirst
                                              : EngineEntry::FillFreeSpaceSemi;
    request.container = m_ctx.sheetOutline;
    request.pool = anchor;
    request.settings.optimise = false;
    request.settings.placementMode = 1;
    request.settings.interlock = false;
    request.settings.rasterResolution = kRasterCell;
    if (mode == RepairMode::Exact) {
        // The time left is held between 100 and 1200 ms: at 4,000 ms elapsed the call gets 1,000,
        // at 4,950 it gets 100 rather than 50.
        request.settings.nfpCandidateLimit = kExactRepairCandidates;
        request.settings.nfpTimeBudgetMs
            = int(std::clamp<qint64>(kRepairTotalMs - repairElapsed(), 100, 1200));
    }
    request.fixedGroups = obstaclesOf(kept, true);
    const EngineCall call = runEngine(request);
    // Only the lost anchor was offered, so anything but one group with its id counts as a failed
    // attempt.
    if (call.groups.size() != 1 || call.groups.first().id != m_missingId)
        return false;
    const PlacedGroup back = placed(call.groups.first());
    if (!answerUsable({back}, {m_missingId}, kept, "anchor repair"))
        return false;
    kept.append(back);
    // The placed ids are rebuilt without the lifted fillers and with the anchor, then must cover
    // every anchor before the layout may count as complete.
    QSet<int> placedIds = m_bestMissingPlaced - liftSet;
    placedIds.insert(m_missingId);
    if (!placedIds.contains(m_ctx.sheetAnchorIds))
        return false;
    const double area = groupsNetArea(kept);
    // The returned anchor must make up for the fillers lifted for it: the whole layout has to hold
    // more than the best complete one, or nothing changes.
    if (!(area > m_bestCompleteArea + kAreaMargin))
        return false;
    m_bestCompleteArea = area;
    m_bestCompleteLayout = kept;
    m_bestCompleteAdded = placedIds - m_ctx.sheetAnchorIds;
    qDebug() << "Repeat anchor repair:" << (mode == RepairMode::Exact ? "exact" : "semi")
             << "lifted" << liftSet.size() << "fillers; material" << area;
    // True means only that the anchor went back with nothing lifted. A repair that lifted fillers
    // returns false although it has been stored as the new best.
    return liftSet.isEmpty();
}

// Step 4: slide the layout together and top it up with chosen copies that have not landed.
void RepeatCandidateBuilder::compactAndRefill()
{
    // From here on layout is set even if the refill is skipped, so score() measures this list.
    if (m_result.layout.isEmpty())
        m_result.layout = m_ctx.anchorSheet.groups + placedAll(m_result.filledGroups);
    // The clock belongs to the context and is started only once, so candidates built on the same
    // context share one refill budget, and a later one may find it used up.
    RepeatClock &clock = m_ctx.refillClock;
    if (!clock.started)
        clock.start();
    const QSet<int> selectedIds(m_selected.ids.cbegin(), m_selected.ids.cend());
    if (m_result.layout.size() > kRefillMaxGroups || selectedIds.size() > kRefillMaxGroups
        || clock.elapsedMs() > kRefillBudgetMs || stopping())
        return;
    // The refill tracks copies by id, so each group must be a known anchor or chosen copy that
    // appears once, and all anchors must be present. If not, the layout stays as it was,
    // uncompacted.
    QSet<int> landed;
    for (const PlacedGroup &g : std::as_const(m_result.layout)) {
        const int id = g.sourceItemId;
        if (id < 0 || landed.contains(id)
            || !(m_ctx.sheetAnchorIds.contains(id) || selectedIds.contains(id)))
            return;
        landed.insert(id);
    }
    if (!landed.contains(m_ctx.sheetAnchorIds))
        return;

    SheetNestResult sheet;
    sheet.width = m_ctx.sheetWidth;
    sheet.height = m_ctx.sheetHeight;
    sheet.groups = m_result.layout;
    int refilled = 0;
    bool exactAdded = false;
    // Each round slides the groups together, then offers the opened room to the copies still
    // waiting. It stops when nothing is added, the time is up or the exact placer has run. Leaving
    // early still keeps the compaction and the copies of finished rounds.
    while (clock.elapsedMs() <= kRefillBudgetMs && !stopping() && !exactAdded) {
        compactSheetLayout(sheet, spacing());
        if (clock.elapsedMs() > kRefillBudgetMs)
            break;
        const UnitLists candidates = selectEntries(m_selected, landed, false);
        if (candidates.ids.isEmpty())
            break;
        EngineRequest request;
        request.entry = EngineEntry::FillFreeSpaceSemi;
        request.container = m_ctx.sheetOutline;
        request.pool = candidates;
        request.settings.optimise = false;
        request.settings.placementMode = 1;
        request.settings.interlock = false;
        request.settings.skipInterlock = true;
        if (!m_quota.isEmpty())
            request.settings.rasterResolution = kRasterCell;
        request.fixedGroups = obstaclesOf(sheet.groups, true);
        request.progress = progressAround(sheet.groups);
        EngineCall call = runEngine(request);
        const qint64 left = kRefillTotalMs - clock.elapsedMs();
        const QSet<int> candidateIds(candidates.ids.cbegin(), candidates.ids.cend());
        // The exact placer is a last resort for when the quick fill finds nothing. At 1,500 ms
        // elapsed, 500 are left and it may run with that budget; at 1,800, only 200 are left and
        // it is skipped.
        if (call.groups.isEmpty() && left > kExactRefillReserveMs
            && candidateIds.size() <= kExactRefillMaxIds && !stopping()) {
            EngineRequest exact = request;
            exact.entry = EngineEntry::PlaceLargestFirst;
            // Starts from default settings instead of the quick fill's, while container, pool,
            // fixed groups and progress carry over from the copied request.
            exact.settings = AttemptSettings{};
            exact.settings.placementMode = -1;
            exact.settings.optimise = false;
            exact.settings.nfpCandidateLimit = kExactRefillCandidates;
            exact.settings.nfpTimeBudgetMs = int(std::min(left, kExactRefillMaxMs));
            call = runEngine(exact);
            exactAdded = true; // ends the rounds once it added copies
        }
        QList<PlacedGroup> added;
        for (const Group &g : std::as_const(call.groups)) {
            if (selectedIds.contains(g.id) && !landed.contains(g.id))
                added.append(placed(g));
        }
        if (added.isEmpty() || !answerUsable(added, candidateIds, sheet.groups, "refill"))
            break;
        sheet.groups += added;
        // Ids must be marked as landed here, or the next round would offer the same copies again.
        landed += idsOf(added);
        refilled += int(added.size());
    }
    m_result.layout = sheet.groups;
    m_result.addedIds = landed - m_ctx.sheetAnchorIds;
    qDebug() << "Repeat compact/refill: target" << m_e << "landed" << refilled
             << "approved fillers," << m_result.layout.size() << "groups";
}

// Step 5: fill, how many cuts the remaining quantities allow, score and verdict.
void RepeatCandidateBuilder::score()
{
    // Counting starts with the copies already on the sheet, because every cut uses those up as
    // well.
    QHash<int, int> counts = m_ctx.onSheetByType;
    for (int id : std::as_const(m_result.addedIds))
        ++counts[typeOf(id)];
    std::optional<int> cuts;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        if (it.value() <= 0)
            continue;
        // The scarcest type decides. With 10 remaining at 3 per sheet and 8 remaining at 4 per
        // sheet, the quotients are 3 and 2, so the layout can be cut twice. A sheet with no
        // counted copies gets 1.
        const int c = m_ctx.remainingByType.value(it.key(), 0) / it.value();
        cuts = cuts ? std::min(*cuts, c) : c;
    }
    m_result.repeatTarget = m_e;
    m_result.repeatCount = cuts.value_or(1);
    const double area = m_result.layout.isEmpty()
        ? groupsNetArea(m_ctx.anchorSheet.groups) + groupsNetArea(placedAll(m_result.filledGroups))
        : groupsNetArea(m_result.layout);
    m_result.fill = m_ctx.sheetArea > 0.0 ? area / m_ctx.sheetArea : 0.0;
    // Fill counts squared and repeats count up to four: 6 cuts at 0.90 score 4 × 0.81 = 3.24, 3
    // cuts at 0.95 score about 2.71. A count of 0 is weighted as 1.
    const int weight = std::min(std::max(m_result.repeatCount, 1), kScoreCap);
    m_result.score = weight * m_result.fill * m_result.fill;
    // A single-cut candidate is accepted whatever its fill. A repeat needs the minimum fill and
    // enough remaining copies for the full target.
    m_result.accepted = m_e < 2 || (m_result.fill >= kAcceptFill && m_result.repeatCount >= m_e);
}

} // namespace

RepeatCandidate repeatJointCandidate(RepeatContext &context, int repeatCount,
                                     const QHash<int, int> &quota)
{
    // The context's engine is used if there is one. Otherwise a local engine on the worker serves
    // this one build, and outlives the temporary builder that refers to it.
    if (context.engine)
        return RepeatCandidateBuilder(context, *context.engine, repeatCount, quota).build();
    WorkerSheetEngine own(*context.worker);
    return RepeatCandidateBuilder(context, own, repeatCount, quota).build();
}
