// The late-sheet search's anchored repartition: per class of equally sized sheets, the large
// parts of the dense sheets stay as anchors, everything else goes into one pool and every sheet
// of the class is refilled from it, the emptiest (tail) sheet last, so that the tail sheet can
// end up empty and be dropped.
#include "nestingCompaction.h"
#include "nestingLateSheet.h"
#include "nestingPasses.h"
#include "nestingPlacement.h"
#include "nestingRefinement.h"
#include "nestingSheetMoves.h"
#include "nestingWorker.h"

#include <QDebug>
#include <QMap>
#include <QStringList>

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

namespace {

using Group = PolygonNesting::PolygonGroup;

// The time the trials may take together, in milliseconds on the search's clock. run() takes the
// longer one from kLongStepSheets sheets upwards.
constexpr qint64 kStepMs = 60000;
constexpr qint64 kLongStepMs = 390000;
constexpr int kLongStepSheets = 16;
// The least number of engine calls granted on top of those already spent. prepare() grants 2 *
// sheets + 6 instead once that is larger, which starts at 18 class sheets (42 against 40).
constexpr int kCapAllowance = 40;
// A sheet keeps anchors only if its input fill reaches this value; a sheet below it gives up all
// its parts to the pool.
constexpr double kDenseGate = 0.88;
// Fills closer together than this count as equal, so that rounding noise does not decide an order
// and the sheet index does.
constexpr double kFillTie = 1e-12;
// Classes with more sheets than this use the larger structural share, so fewer parts qualify as
// anchors and more of the class is open to rearrangement.
constexpr int kManySheetsInClass = 15;
constexpr double kStructuralShareMany = 0.18;
constexpr double kStructuralShare = 0.03;
// These shares are measured against the area or the short side of one sheet. On a 2000 x 1000
// sheet, parts with a box under 10000 are tiny, those from 20000 or with a side from 400 are big,
// and those with a side from 350 are long.
constexpr double kTinyShare = 0.005;
constexpr double kBigShare = 0.01;
constexpr double kBigSide = 0.4;
constexpr double kLongSide = 0.35;
// With more parts than this left after the refill, the trial is dropped without trying them one by
// one.
constexpr int kMaxLeftovers = 12;

struct RepartitionVariant {
    // Pushes the anchors of a sheet together before the refill; it has no effect on a sheet with
    // fewer than two of them.
    bool compactAnchors;
    int gravity;       // 0 the sheet's own frame, 2 a quarter-turned frame
    int receiverOrder; // 0 fullest non-tail receiver first, 1 emptiest first
    int priority;      // placed first: 0 non-tiny, 1 big, 2 long parts
    double tinySlack;  // 0: no quotas; else the factor of the tiny shapes' quotas
};

// Tried from first to last until one saves a sheet, so the order matters: a later variant runs
// only if the earlier ones failed and time and engine calls are left.
constexpr RepartitionVariant kVariants[] = {
    {false, 0, 0, 0, 0.0}, {false, 2, 0, 2, 0.0}, {false, 0, 1, 0, 1.15},
    {false, 2, 0, 1, 1.15}, {true, 0, 1, 2, 1.1},
};

QString micrometres(double mm)
{
    // Rounding to whole micrometres gives a text that can serve as a key: 1000.0001 and 1000.0
    // both become "1000000", where comparing the doubles would tell them apart.
    return QString::number(std::llround(mm * 1000.0));
}

// One size class as one trial sees it.
struct ClassState {
    QList<int> sheets; // ascending input indexes
    // Index of the emptiest input sheet. It is refilled last and takes no spilled parts, which is
    // what gives it the chance to end up empty.
    int tail = -1;
    QList<int> receivers; // non-tail, sorted
    double area = 0.0;
    double structuralArea = 0.0;
    double tinyArea = 0.0;
    double shortSide = 0.0;
    // Together with movable this splits the parts of the class: an anchor stays on its own sheet
    // and never enters the pool.
    QHash<int, QSet<int>> preserved; // sheet -> anchor ids
    QSet<int> movable;
    QSet<int> nonTiny;
    QSet<int> big;
    QSet<int> longParts;
    // Movable parts per shape key, counted once before the first refill. It is not lowered as
    // parts are placed, so the quotas stay the same from sheet to sheet.
    QHash<QString, int> demand;
    // Movable parts not yet placed in this trial. It starts equal to movable, and the trial
    // succeeds only if it is empty for every class.
    QSet<int> remaining;
};

// Lives for one call and holds references to the caller's context, layout, id set and counter,
// which must outlive it. Trials work on copies, so a failed one leaves no trace except the engine
// calls it used.
class AnchoredRepartition
{
public:
    AnchoredRepartition(LateSheetTrialContext &context, QList<SheetNestResult> &layout,
                        const QSet<int> &allItemIds, double totalNetArea, int &improvementCount)
        : m_context(context), m_layout(layout), m_allItemIds(allItemIds),
          m_totalNetArea(totalNetArea), m_improvementCount(improvementCount)
    {
    }

    void run();

private:
    void prepare();
    bool runTrial(int trial, const RepartitionVariant &variant, QList<SheetNestResult> &out);
    ClassState planClass(const QList<int> &sheets, const RepartitionVariant &variant) const;
    bool rollOut(int trial, const RepartitionVariant &variant, ClassState &cls,
                 QList<SheetNestResult> &trialLayout);
    bool refillReceiver(int trial, const RepartitionVariant &variant, ClassState &cls, int r,
                        QList<SheetNestResult> &trialLayout);
    bool spillBack(int trial, ClassState &cls, QList<SheetNestResult> &trialLayout);
    bool trialValid(const QList<SheetNestResult> &trialLayout) const;
    void writeTrialLine(int trial, const RepartitionVariant &variant,
                        const SheetStatistics &stats) const;

    // An id without cached geometry gets a default shape. The returned reference stays valid
    // because m_shapes is not changed after prepare().
    const ItemShape &shapeOf(int id) const
    {
        static const ItemShape none;
        const auto it = m_shapes.constFind(id);
        return it == m_shapes.cend() ? none : *it;
    }
    bool pastDeadline() const { return m_context.elapsedMs() >= m_deadline; }
    bool stopRequested() const { return m_context.stopRequested(); }

    LateSheetTrialContext &m_context;
    QList<SheetNestResult> &m_layout;
    const QSet<int> &m_allItemIds;
    double m_totalNetArea;
    int &m_improvementCount;

    // A reading of the context's clock, not a duration.
    qint64 m_deadline = 0;
    int m_cap = 0;
    // Sheets in classes of two or more. It equals the most engine calls that the refill step of
    // one trial can make, one per sheet.
    int m_classSheets = 0;
    QHash<int, ItemShape> m_shapes;
    // A sorted map, so the classes are worked through in the same order in every run; the order
    // matters because they share one budget of engine calls.
    QMap<QString, QList<int>> m_classes;
    // Indexed like m_layout. It describes the input throughout, since m_layout is replaced only
    // after the last trial.
    QList<double> m_inputFills;
};

// Must run once before the first trial, because planClass() reads the shapes, classes and fills
// gathered here and run() compares against the cap.
void AnchoredRepartition::prepare()
{
    for (auto it = m_context.sourceCache.cbegin(); it != m_context.sourceCache.cend(); ++it)
        m_shapes.insert(it.key(), itemShape(*it));
    for (qsizetype i = 0; i < m_layout.size(); ++i) {
        const SheetNestResult &sheet = m_layout[i];
        m_classes[micrometres(sheet.width) + QLatin1Char('x') + micrometres(sheet.height)]
            .append(int(i));
        m_inputFills.append(sheetFillRatio(sheet));
    }
    // A sheet that is alone in its size class has no partner to hand its parts to, so it is left
    // out of the count and of the trials.
    for (const QList<int> &sheets : std::as_const(m_classes)) {
        if (sheets.size() >= 2)
            m_classSheets += int(sheets.size());
    }
    // With 10 calls already spent and 20 class sheets this gives 10 + max(40, 46) = 56, unless the
    // limit for the whole search is lower.
    m_cap = std::min(kLateSheetMaxEngineCalls,
                     m_context.engineCalls + std::max(kCapAllowance, 2 * m_classSheets + 6));
}

// Reads only the input layout, never the trial's, so the same variant yields the same plan
// whatever earlier trials did.
ClassState AnchoredRepartition::planClass(const QList<int> &sheets,
                                          const RepartitionVariant &variant) const
{
    ClassState cls;
    cls.sheets = sheets;
    // The first sheet wins among equally empty ones, because a later one has to be lower by more
    // than kFillTie.
    cls.tail = sheets.first();
    for (int s : sheets) {
        if (m_inputFills[s] < m_inputFills[cls.tail] - kFillTie)
            cls.tail = s;
    }
    for (int s : sheets) {
        if (s != cls.tail)
            cls.receivers.append(s);
    }
    lateSheetSort(cls.receivers.begin(), cls.receivers.end(), [&](int a, int b) {
        return receiverLess(a, b, m_inputFills, variant.receiverOrder);
    });

    // All sheets of a class agree in size to the micrometre, so the tail's measures stand for each
    // of them.
    const SheetNestResult &tail = m_layout[cls.tail];
    cls.area = tail.width * tail.height;
    cls.structuralArea = (sheets.size() > kManySheetsInClass ? kStructuralShareMany
                                                             : kStructuralShare)
        * cls.area;
    cls.tinyArea = kTinyShare * cls.area;
    cls.shortSide = std::min(tail.width, tail.height);

    int preservedCount = 0;
    int released = 0;
    for (int s : sheets) {
        const bool dense = m_inputFills[s] >= kDenseGate;
        for (const PlacedGroup &g : m_layout[s].groups) {
            const int id = g.sourceItemId;
            // Both conditions are needed for an anchor. The test uses the part's bounding box, so
            // a large but hollow part counts as large. Small parts of dense sheets go into the
            // pool as well.
            if (dense && shapeOf(id).boxArea >= cls.structuralArea) {
                cls.preserved[s].insert(id);
                ++preservedCount;
            } else {
                cls.movable.insert(id);
                // Counts for the log line only; small parts taken from dense sheets are not
                // included.
                if (!dense)
                    ++released;
            }
        }
    }
    qDebug() << "Late-sheet allocation pool: class sheets" << sheets.size() << "dense gate"
             << kDenseGate << "preserved structural" << preservedCount
             << "released from weak sheets" << released << "movable total"
             << cls.movable.size();

    // The three sets may overlap. They only tell the engine which parts to prefer, so a part in
    // none of them is still offered for placement.
    for (int id : std::as_const(cls.movable)) {
        const ItemShape &shape = shapeOf(id);
        if (shape.boxArea >= cls.tinyArea)
            cls.nonTiny.insert(id);
        if (shape.boxArea >= kBigShare * cls.area || shape.maxSide >= kBigSide * cls.shortSide)
            cls.big.insert(id);
        if (shape.maxSide >= kLongSide * cls.shortSide)
            cls.longParts.insert(id);
        ++cls.demand[shape.shapeKey];
    }
    cls.remaining = cls.movable;
    return cls;
}

// Rebuilds sheet r from its input anchors plus whatever the engine adds from the remaining pool.
// False ends the whole trial, not just this sheet. Since each call shrinks cls.remaining, the
// order in which sheets are passed in decides who gets the first choice.
bool AnchoredRepartition::refillReceiver(int trial, const RepartitionVariant &variant,
                                         ClassState &cls, int r,
                                         QList<SheetNestResult> &trialLayout)
{
    if (stopRequested())
        return false;
    const SheetNestResult &sheet = m_layout[r];
    const QSet<int> preserved = cls.preserved.value(r);
    QList<PlacedGroup> anchors;
    for (const PlacedGroup &g : sheet.groups) {
        if (preserved.contains(g.sourceItemId))
            anchors.append(g);
    }
    if (variant.compactAnchors && anchors.size() >= 2) {
        // The compaction works on a copy because m_layout is the starting point of the later
        // trials too. The flat lists are emptied since the copy now holds the anchors alone.
        SheetNestResult copy = sheet;
        copy.groups = anchors;
        copy.flatPolygons.clear();
        copy.flatNames.clear();
        compactSheetLayout(copy, m_context.worker.spacing);
        anchors = copy.groups;
    }

    QList<PlacedGroup> placed;
    QSet<int> placedIds;
    // With nothing left in the pool no engine call is spent, and the sheet is written with its
    // anchors only. A tail without anchors becomes empty this way.
    if (!cls.remaining.isEmpty()) {
        QSet<int> candidates;
        // Quotas spread equal shapes over the class instead of letting the first sheet take them
        // all. The tail gets no quota: it comes last, and whatever it is not offered would be left
        // over.
        if (variant.tinySlack > 0.0 && r != cls.tail) {
            QHash<QString, int> taken;
            for (int id : std::as_const(m_context.idOrder)) {
                if (!cls.remaining.contains(id) || candidates.contains(id))
                    continue;
                const ItemShape &shape = shapeOf(id);
                const double demand = cls.demand.value(shape.shapeKey);
                const double s = shape.boxArea < cls.tinyArea ? demand * variant.tinySlack
                                                              : demand;
                // Twelve equal parts on four sheets give a quota of 3. If they are tiny and the
                // slack is 1.15, it becomes ceil(13.8 / 4) = 4. The lower bound of 1 keeps every
                // shape in play.
                const int quota = std::max(1, int(std::ceil(s / double(cls.sheets.size()))));
                int &count = taken[shape.shapeKey];
                if (count < quota) {
                    ++count;
                    candidates.insert(id);
                }
            }
        } else {
            candidates = cls.remaining;
        }

        UnitLists input;
        QSet<int> collected;
        // Collecting in idOrder rather than in set order hands the engine the same sequence in
        // every run.
        for (int id : std::as_const(m_context.idOrder)) {
            if (candidates.contains(id) && !collected.contains(id)
                && appendItemGeometry(m_context.sourceCache, id, input))
                collected.insert(id);
        }
        // A candidate without usable geometry could not be placed by the engine, so the trial ends
        // before a call is spent on it.
        if (collected != candidates)
            return false;

        const bool turned = variant.gravity == 2;
        const double w = sheet.width;
        const double h = sheet.height;
        EngineRequest request;
        request.entry = EngineEntry::FillFreeSpaceSemi;
        // For a quarter-turned variant the container swaps its sides: a 3000 x 1500 sheet is
        // offered as 1500 x 3000. The obstacles below have to be turned the same way, and the
        // answer turned back.
        request.container = turned ? sheetRectangle(h, w) : sheetRectangle(w, h);
        request.pool = input;
        request.spacing = m_context.worker.spacing;
        request.settings.optimise = false;
        request.settings.placementMode = 1;
        request.settings.interlock = false;
        request.settings.prePairing = false;
        request.settings.skipInterlock = true;
        request.settings.rasterResolution = 2.0;
        request.fixedGroups = obstaclesOf(anchors, true);
        for (Group &g : request.fixedGroups)
            transformGroupFrame(g, variant.gravity, w, h, false);
        const QSet<int> &prioritySet = variant.priority == 0 ? cls.nonTiny
            : variant.priority == 1                          ? cls.big
                                                             : cls.longParts;
        // Cut down to the candidates, because under a quota the priority set also holds parts that
        // this sheet is not offered.
        request.preferredFillerIds = candidates & prioritySet;

        // Checked right before the call, since collecting the input costs no engine call. Running
        // out here gives up the trial, as a half refilled class is of no use.
        if (pastDeadline() || m_context.engineCalls > kLateSheetMaxEngineCalls - 1
            || m_context.engineCalls >= m_cap)
            return false;
        // Counted before the run, so a call that is stopped midway uses up budget too.
        ++m_context.engineCalls;
        const EngineCall call = m_context.engine.run(request);
        if (call.stopped || stopRequested())
            return false;

        // Taken by value because the group is turned in place. An unknown id or one that appears
        // twice discards the whole answer, as accepting it would duplicate a part or bring in one
        // that was not offered.
        for (Group g : call.groups) {
            if (g.id < 0 || !candidates.contains(g.id) || placedIds.contains(g.id))
                return false;
            transformGroupFrame(g, variant.gravity, w, h, true);
            placed.append({g.contour, g.holes, g.name, g.id});
            placedIds.insert(g.id);
        }
        if (!placed.isEmpty()) {
            const auto stop = [this] { return stopRequested(); };
            // The anchors are checked together with the new parts, in the sheet's own frame, so
            // this also covers the compaction and the turn back.
            if (!NestingRefinement::validatePlacementList(obstaclesOf(anchors + placed, true),
                                                          QSizeF(w, h),
                                                          m_context.worker.spacing, stop)) {
                // Worked out only to have a text for the log. The check can also fail because of a
                // stop, which is why nothing is reported then.
                const QString fault = NestingRefinement::placementListFault(
                    obstaclesOf(anchors + placed, true), QSizeF(w, h), m_context.worker.spacing, stop);
                if (!stopRequested() && !fault.isEmpty())
                    qWarning().noquote() << QStringLiteral("Late-sheet: engine answer not used — %1").arg(fault);
                return false;
            }
        }
    }

    // The last argument is the exact set of ids the sheet should now hold. The pool is reduced
    // only after this succeeds, so it never loses a part that was not written to a sheet.
    if (!applySheetGroups(m_context, trialLayout[r], anchors + placed, preserved | placedIds))
        return false;
    cls.remaining -= placedIds;
    qDebug() << "Late-sheet anchored rollout" << trial << "sheet" << r << "anchors"
             << preserved.size() << "placed" << placedIds.size() << "remaining"
             << cls.remaining.size() << "tiny slack" << variant.tinySlack;
    return true;
}

// Tries to fit each leftover into a non-tail sheet, with everything already there held in place.
// True only if all of them found room; running out of time or calls leaves some over and so fails
// the trial.
bool AnchoredRepartition::spillBack(int trial, ClassState &cls,
                                    QList<SheetNestResult> &trialLayout)
{
    // Sorted anew by the fills after the refill, because the order in cls.receivers reflects the
    // input. It is not updated again while leftovers are being placed.
    QList<int> spillReceivers = cls.receivers;
    lateSheetSort(spillReceivers.begin(), spillReceivers.end(), [&](int a, int b) {
        return spillReceiverLess(a, b, trialLayout);
    });
    // Ascending ids, so that a run can be reproduced.
    QList<int> leftovers(cls.remaining.cbegin(), cls.remaining.cend());
    std::sort(leftovers.begin(), leftovers.end());
    const auto spent = [this] {
        return pastDeadline() || m_context.engineCalls >= m_cap;
    };
    for (int p : std::as_const(leftovers)) {
        if (spent())
            break;
        for (int s : std::as_const(spillReceivers)) {
            if (spent())
                break;
            SheetNestResult &sheet = trialLayout[s];
            QList<PlacedGroup> out;
            if (!placeItemsAroundFixed(m_context, sheet, sheet.groups, {p}, out, false))
                continue;
            // The ids are taken from the sheet as it is now, including parts spilled onto it
            // earlier in this loop.
            QSet<int> expected(sheet.sourceIds.cbegin(), sheet.sourceIds.cend());
            expected.insert(p);
            if (!applySheetGroups(m_context, sheet, sheet.groups + out, expected))
                continue;
            cls.remaining.remove(p);
            qDebug() << "Late-sheet anchored spillback" << "trial" << trial << "part" << p
                     << "receiver" << s << "remaining" << cls.remaining.size();
            break;
        }
    }
    return cls.remaining.isEmpty();
}

bool AnchoredRepartition::rollOut(int trial, const RepartitionVariant &variant,
                                  ClassState &cls, QList<SheetNestResult> &trialLayout)
{
    // The tail goes last, so it receives only what the other sheets could not take.
    QList<int> order = cls.receivers;
    order.append(cls.tail);
    for (int r : std::as_const(order)) {
        if (!refillReceiver(trial, variant, cls, r, trialLayout))
            return false;
    }
    if (cls.remaining.isEmpty())
        return true;
    // These parts fitted neither the other sheets nor the tail, so a long list has little prospect
    // of being placed one at a time.
    if (cls.remaining.size() > kMaxLeftovers)
        return false;
    return spillBack(trial, cls, trialLayout);
}

// Guards against lost, doubled or altered parts: the ids must match the input exactly, and the
// summed net area must match within a tolerance.
bool AnchoredRepartition::trialValid(const QList<SheetNestResult> &trialLayout) const
{
    bool ok = false;
    // The call fills in ok before the second operand reads it, so the order of the two tests
    // matters.
    if (collectLayoutIds(trialLayout, ok) != m_allItemIds || !ok)
        return false;
    double area = 0.0;
    for (const SheetNestResult &sheet : trialLayout) {
        for (const PlacedGroup &g : sheet.groups)
            area += groupNetArea(g);
    }
    // The tolerance is 1.0 up to a total of ten million and relative above that; a total of 50
    // million may differ by 5.
    return std::abs(area - m_totalNetArea) <= std::max(1.0, 1e-7 * m_totalNetArea);
}

bool AnchoredRepartition::runTrial(int trial, const RepartitionVariant &variant,
                                   QList<SheetNestResult> &trialLayout)
{
    // Each trial starts from the untouched input. Sheets that belong to no class of two or more
    // keep their content as it is.
    trialLayout = m_layout;
    for (const QList<int> &sheets : std::as_const(m_classes)) {
        if (sheets.size() < 2)
            continue;
        ClassState cls = planClass(sheets, variant);
        if (!rollOut(trial, variant, cls, trialLayout))
            return false;
    }
    // Empty sheets are removed only after all classes are done, because the classes address sheets
    // by their input index. Going backwards keeps the indexes still to be visited unchanged.
    for (qsizetype i = trialLayout.size() - 1; i >= 0; --i) {
        if (trialLayout[i].groups.isEmpty() && trialLayout[i].sourceIds.isEmpty())
            trialLayout.removeAt(i);
    }
    return true;
}

void AnchoredRepartition::writeTrialLine(int trial, const RepartitionVariant &variant,
                                         const SheetStatistics &stats) const
{
    QStringList fills;
    for (double fill : stats.fillsAscending)
        fills.append(QString::number(fill * 100.0, 'f', 2));
    qDebug() << "Late-sheet anchored trial" << trial << "compact anchors"
             << variant.compactAnchors << "gravity" << variant.gravity << "receiver order"
             << variant.receiverOrder << "priority" << variant.priority << "tiny slack"
             << variant.tinySlack << "fills ascending" << fills.join(QLatin1Char(','));
}

// The kept line's measures of an ascending fill list.
double weakestNonTail(const QList<double> &fills)
{
    // The list is ascending, so entry 0 is the tail and entry 1 the weakest of the others. With
    // one sheet entry 0 is used, with none 0.0.
    return fills.size() > 1 ? fills[1] : fills.value(0, 0.0);
}

double tailOf(const QList<double> &fills)
{
    return fills.value(0, 0.0);
}

void AnchoredRepartition::run()
{
    if (m_layout.size() < 2 || stopRequested())
        return;
    const qint64 budget = m_layout.size() >= kLongStepSheets ? kLongStepMs : kStepMs;
    // The step never runs past the time limit of the whole search, however large its own budget
    // is.
    m_deadline = std::min(m_context.elapsedMs() + budget, kLateSheetPassMs);
    prepare();

    int started = 0;
    int valid = 0;
    std::optional<QList<SheetNestResult>> result;
    for (const RepartitionVariant &variant : kVariants) {
        // A trial starts only if a full refill still fits. With 10 class sheets and an allowance
        // of 40, four trials of 10 calls each can start and a fifth cannot.
        if (stopRequested() || pastDeadline() || m_context.engineCalls + m_classSheets > m_cap)
            break;
        const int trial = ++started;
        QList<SheetNestResult> trialLayout;
        if (!runTrial(trial, variant, trialLayout) || !trialValid(trialLayout))
            continue;
        ++valid;
        const SheetStatistics stats = sheetStatistics(trialLayout);
        writeTrialLine(trial, variant, stats);
        // Only a saved sheet counts. A trial that merely shifts the fills is logged and then
        // dropped, and the next variant starts from the input again.
        if (stats.statsValid && trialLayout.size() < m_layout.size()) {
            result = std::move(trialLayout);
            break;
        }
    }

    const SheetStatistics before = sheetStatistics(m_layout);
    if (!result) {
        qDebug() << "Late-sheet anchored repartition:" << valid << "complete of" << started
                 << "trials, no improvement";
        return;
    }
    const SheetStatistics after = sheetStatistics(*result);
    // Taken before the assignment below, which replaces the caller's layout and with it the old
    // sheet count.
    const qsizetype inputSheets = m_layout.size();
    m_layout = std::move(*result);
    // Counts as one accepted move and so uses up part of the driver's limit on improvements.
    ++m_improvementCount;
    qDebug() << "Late-sheet anchored repartition kept:" << "trials" << valid << "/" << started
             << "weakest non-tail" << weakestNonTail(before.fillsAscending) << "->"
             << weakestNonTail(after.fillsAscending) << "tail" << tailOf(before.fillsAscending)
             << "->" << tailOf(after.fillsAscending) << "sheets" << inputSheets << "->"
             << m_layout.size();
}

} // namespace

ItemShape itemShape(const SourceLoops &item)
{
    ItemShape shape;
    for (const QPolygonF &loop : item.loops) {
        const QRectF box = loop.boundingRect();
        // The first loop sets the box and the rest extend it. Starting from a null rectangle
        // avoids depending on whether an outline or a hole comes first.
        shape.itemBox = shape.itemBox.isNull() ? box : shape.itemBox.united(box);
    }
    const double w = shape.itemBox.width();
    const double h = shape.itemBox.height();
    shape.boxArea = w > 0.0 && h > 0.0 ? w * h : 0.0;
    shape.maxSide = std::max(w, h);
    const QString name = item.loopNames.isEmpty() ? QString() : item.loopNames.first();
    // Equal parts get equal keys, which the quotas rely on. A part named P of 120 x 80 with two
    // loops gives "P|120000x80000|2"; the same part stored turned by 90 degrees gives a different
    // key.
    shape.shapeKey = name + QLatin1Char('|') + micrometres(w) + QLatin1Char('x')
        + micrometres(h) + QLatin1Char('|') + QString::number(item.loops.size());
    return shape;
}

// Fills come out in ascending order and no longer match the sheet order. If one sheet cannot be
// measured, the function returns at once with statsValid false and the fills gathered so far left
// out.
SheetStatistics sheetStatistics(const QList<SheetNestResult> &sheets)
{
    SheetStatistics stats;
    stats.numSheets = int(sheets.size());
    QList<double> fills;
    for (const SheetNestResult &sheet : sheets) {
        const double area = sheet.width * sheet.height;
        // Written as a negation so that a NaN area is rejected along with zero and negative ones.
        if (!(area > 0.0)) {
            stats.statsValid = false;
            return stats;
        }
        double net = 0.0;
        for (const PlacedGroup &g : sheet.groups)
            net += groupNetArea(g);
        const double fill = net / area;
        // The small margins let rounding through, such as a full sheet at 1.0000005, while a real
        // overlap or a broken area fails.
        if (!std::isfinite(fill) || fill < -1e-9 || fill > 1.000001) {
            stats.statsValid = false;
            return stats;
        }
        fills.append(fill);
    }
    std::sort(fills.begin(), fills.end());
    stats.fillsAscending = fills;
    return stats;
}

// Changes the group in place. Only gravity 2 has a frame of its own; any other value leaves the
// coordinates alone, so callers need not check first.
void transformGroupFrame(Group &group, int gravity, double width, double height, bool toSheet)
{
    Q_UNUSED(width);
    if (gravity != 2)
        return;
    const auto turn = [&](QPolygonF &ring) {
        if (toSheet) {
            ring = turnedBack(ring, height);
            return;
        }
        // On a sheet 1500 high the point (100, 200) goes to (1300, 100), inside the turned 1500 x
        // 3000 container. The branch above has to reverse exactly this mapping.
        for (QPointF &p : ring)
            p = QPointF(height - p.y(), p.x());
    };
    turn(group.contour);
    for (QPolygonF &hole : group.holes)
        turn(hole);
}

bool receiverLess(int a, int b, const QList<double> &fills, int receiverOrder)
{
    const double fa = fills.value(a);
    const double fb = fills.value(b);
    // Near-equal fills fall through to the index, which gives a fixed order for sheets that are
    // filled alike.
    if (std::abs(fa - fb) > kFillTie)
        return receiverOrder == 0 ? fa > fb : fa < fb;
    return a < b;
}

bool spillReceiverLess(int a, int b, const QList<SheetNestResult> &layout)
{
    return emptierSheetFirst(a, b, layout, kFillTie);
}

// The layout and the counter change only if a valid trial with fewer sheets was found.
void lateSheetAnchoredRepartition(LateSheetTrialContext &context,
                                  QList<SheetNestResult> &layout, const QSet<int> &allItemIds,
                                  double totalNetArea, int &improvementCount)
{
    AnchoredRepartition(context, layout, allItemIds, totalNetArea, improvementCount).run();
}
