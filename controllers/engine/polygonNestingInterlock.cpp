// Interlocking of same-shape pairs: an irregular part about to be placed is set together with
// a copy of itself turned by a half turn, nested into its recesses, and possibly more copies
// along a chain, when the raster has room for them.
#include "polygonNestingSemi.h"
#include "polygonNestingGeometry.h"

#include <QDebug>

#include <algorithm>
#include <cmath>

namespace NestRaster {

using namespace NestGeometry;

namespace {

// Bounds the work for one trigger: at most 24 alternative anchors, at most 8 partner offsets at
// each, and an early end after 8 stalled anchors in a row.
constexpr int kAnchorLimit = 24;
constexpr int kOffsetLimit = 8;
constexpr int kStallLimit = 8;
// Counted in interlockStats, so the limit spans all calls that share those statistics, not a
// single one.
constexpr int kTraceLimit = 12;

// An alternative position for the trigger.
struct AnchorCandidate {
    int column = 0;
    int discIndex = 0;
    double offsetY = 0.0;
    double score = 0.0;
};

// The first pair found to fit, kept with the values that the chain extension, the commit and the
// trace line need.
struct InterlockPair {
    PolygonGroup trigger;
    PolygonGroup partner;
    Footprint triggerFootprint;
    Footprint partnerFootprint;
    // Shift applied to the partner after its half turn about the centre of the trigger's bounding
    // box.
    QPointF offset;
    double saving = 0.0;
    double angle = 0.0;
    // True when the pair was found at an alternative anchor, so the trigger doesn't stand where
    // the caller meant to put it.
    bool adjusted = false;
    ChainResult chain;
};

// A part chosen for this step but not yet in the raster. The footprint is kept so that later
// members can be tested against it and the commit needn't rasterise again.
struct InterlockMember {
    int position = -1;
    PolygonGroup group;
    Footprint footprint;
};

// Vectors closer than 0.5 count as the same, so sign flips of a nearly axis-parallel offset don't
// cost extra trials.
void appendDistinctVector(QList<QPointF> &list, const QPointF &v)
{
    const bool close = std::any_of(list.cbegin(), list.cend(), [&v](const QPointF &e) {
        return std::hypot(e.x() - v.x(), e.y() - v.y()) < 0.5;
    });
    if (!close)
        list.append(v);
}

QString number(double value, int decimals = 1)
{
    return QString::number(value, 'f', decimals);
}

// One call of the interlock step: the trigger, its partner and what the attempts found. The
// placer's state is only read until the members are committed.
class InterlockAttempt
{
public:
    // Keeps references to the run and to the caller's done flags, so both must outlive the
    // attempt, and flags set later are visible through it.
    InterlockAttempt(SemiPlacementRun &run, int trigger, int triggerGroup, int partnerGroup,
                     const DiscArrayPtr &discs, const std::vector<bool> &done)
        : run(run), p(trigger), g(triggerGroup), h(partnerGroup), discs(discs), done(done)
    {
    }

    void tryPairAtAnchor(int column, double offsetY, int discIndex, bool adjusted);
    std::vector<AnchorCandidate> alternativeAnchors(int c0, double y0, int d0) const;
    void collectWaitingSameShape(int q, const QList<int> &positions);
    bool extendChain(const QPointF &step, bool startWithTrigger);

    SemiPlacementRun &run;
    const int p;
    const int g;
    const int h;
    const DiscArrayPtr discs;
    const std::vector<bool> &done;

    // These counters add up over all anchors tried. interlockPass compares them before and after a
    // call to tell a stalled anchor from one worth following.
    int placements = 0;
    int offsets = 0;
    int firstFit = 0;
    int partnerFit = 0;
    int pairOverlap = 0;
    double bestSaving = 0.0;
    // Tells the two failures apart in the trace: a useful offset existed but found no room, or no
    // anchor gave one.
    bool anyPairCapable = false;
    bool found = false;
    InterlockPair pair;
    // Trigger and partner first, then the chain copies in the order they were accepted.
    std::vector<InterlockMember> members;
    // Queue of positions for chain copies; the front one is used next and leaves only when its
    // copy fits.
    QList<int> waitingSameShape;

private:
    bool placeChainMember(const PolygonGroup &member, const QPointF &shift);
};

// Places the trigger at the anchor, searches for half-turn offsets and takes the first partner
// that fits the raster and clears the trigger. Success shows only in found and pair; the counters
// change either way. An index outside 0 to 3, an invalid disc or a cancel leaves everything as it
// was.
void InterlockAttempt::tryPairAtAnchor(int column, double offsetY, int discIndex, bool adjusted)
{
    if (run.engine.isCancelled() || discIndex < 0 || discIndex > 3 || !(*discs)[discIndex].valid)
        return;
    const Disc &disc = (*discs)[discIndex];
    ++placements;
    const PolygonGroup trigger = placedGroupAt(run.geometry, run.groups[g], column, offsetY, disc);
    const ChainResult r = chainSearch(run.sameShapeKey[g], groupLoops(trigger), disc.angle,
                                      run.engine.spacing, [this] { return run.engine.isCancelled(); });
    bestSaving = std::max(bestSaving, r.saving);
    // Tested before any rasterising, so anchors without a useful saving stay cheap.
    if (!pairCapable(r))
        return;
    anyPairCapable = true;
    const Footprint triggerFootprint = rasterFootprint(run.geometry, trigger, run.stopTest());
    if (!footprintFits(run.raster, triggerFootprint)) {
        ++firstFit;
        return;
    }
    // The pair relation holds with the offset's signs flipped too: the partner may sit on
    // whichever side of the trigger has room.
    QList<QPointF> shifts;
    // Offset (10, 4) yields (10, 4), (-10, -4), (-10, 4) and (10, -4), while (10, 0) yields just
    // two vectors. Flips of one sign alone need not keep the outlines apart, which is why the
    // overlap test below is needed.
    for (const QPointF &o : r.alternatives) {
        appendDistinctVector(shifts, o);
        appendDistinctVector(shifts, QPointF(-o.x(), -o.y()));
        appendDistinctVector(shifts, QPointF(-o.x(), o.y()));
        appendDistinctVector(shifts, QPointF(o.x(), -o.y()));
    }
    // Without alternatives the search's main offset is tried alone, without its sign flips.
    if (shifts.isEmpty())
        shifts.append(r.offset);
    // Two alternatives with four distinct sign variants each already fill the limit, so the order
    // of r.alternatives decides what gets tried.
    if (shifts.size() > kOffsetLimit)
        shifts.resize(kOffsetLimit);
    offsets += static_cast<int>(shifts.size());

    const QPointF centre = trigger.contour.boundingRect().center();
    const PolygonGroup &partnerSource = run.groups[h];
    for (const QPointF &shift : shifts) {
        if (run.engine.isCancelled())
            return;
        // Names and id come from the partner's group, the geometry from the placed trigger. That
        // works because both groups share a shape key, and it spares turning and moving the
        // partner's own outline.
        PolygonGroup partner;
        partner.name = partnerSource.name;
        partner.holeNames = partnerSource.holeNames;
        partner.id = partnerSource.id;
        partner.contour = rotate180About(trigger.contour, centre).translated(shift);
        // Holes turn about the centre of the contour's box, not about their own, or they would
        // shift inside the part.
        for (const QPolygonF &hole : trigger.holes)
            partner.holes.append(rotate180About(hole, centre).translated(shift));
        Footprint partnerFootprint = rasterFootprint(run.geometry, partner, run.stopTest());
        if (!footprintFits(run.raster, partnerFootprint)) {
            ++partnerFit;
            continue;
        }
        // The raster doesn't contain the trigger yet, so the fit test above can't notice a clash
        // between the two halves of the pair.
        if (membersOverlap(trigger, triggerFootprint, partner, partnerFootprint,
                           run.geometry.halfSpacing)) {
            ++pairOverlap;
            continue;
        }
        // The first shift that fits wins. The saving is the search's figure for this anchor, the
        // same whichever shift was taken.
        pair = {trigger, partner, triggerFootprint, std::move(partnerFootprint), shift, r.saving,
                disc.angle, adjusted, r};
        found = true;
        return;
    }
}

// Collects one position per valid rotation and tested column, highest score first. A cancel
// returns what was gathered so far, still sorted.
std::vector<AnchorCandidate> InterlockAttempt::alternativeAnchors(int c0, double y0, int d0) const
{
    std::vector<AnchorCandidate> anchors;
    const RasterGeometry &geometry = run.geometry;
    const double sheetHeight = geometry.box.height();
    for (int j = 0; j < 4; ++j) {
        if (run.engine.isCancelled())
            break;
        const Disc &disc = (*discs)[j];
        if (!disc.valid || disc.columnCount > geometry.columnCount)
            continue;
        // Every third column is enough to find room for a pair somewhere else.
        for (int c = 0; c + disc.columnCount <= geometry.columnCount; c += 3) {
            if (run.engine.isCancelled())
                break;
            // A break is enough, since c only grows and every later column would stick out too.
            // This checks the exact width, whereas the loop condition counts whole cells.
            if (c * geometry.cell + disc.width > geometry.box.width() + 1e-6)
                break;
            const std::optional<double> f = slideDisc(run.raster, disc, c, sheetHeight,
                                                      geometry.cell, run.engine);
            if (!f)
                continue;
            // The starting anchor has already been tried by the caller, so it isn't offered again.
            if (j == d0 && c == c0 && std::abs(*f - y0) < 1e-6)
                continue;
            anchors.push_back({c, j, *f, run.scoreDiscPosition(disc, c, *f).first});
        }
    }
    std::sort(anchors.begin(), anchors.end(),
              [](const AnchorCandidate &a, const AnchorCandidate &b) { return a.score > b.score; });
    return anchors;
}

// Builds the queue for the chain from positions that are in range, not done and not part of the
// pair itself.
void InterlockAttempt::collectWaitingSameShape(int q, const QList<int> &positions)
{
    QList<int> free;
    QList<int> reserved;
    for (int r : positions) {
        if (r == p || r == q || r < 0 || r >= run.positionCount || done[static_cast<size_t>(r)])
            continue;
        // Positions in no pre-pair are used first, so that reservations survive when they can.
        if (run.reservedBy[static_cast<size_t>(r)] < 0 && run.partnerOf[static_cast<size_t>(r)] < 0)
            free.append(r);
        else
            reserved.append(r);
    }
    waitingSameShape = free + reserved;
}

// Sets a shifted copy of member for the front position of the queue. On failure neither the queue
// nor the members change, so the same position stays available for the next shift.
bool InterlockAttempt::placeChainMember(const PolygonGroup &member, const QPointF &shift)
{
    if (run.engine.isCancelled() || waitingSameShape.isEmpty())
        return false;
    const int w = waitingSameShape.front();
    const int wg = run.groupAt(w);
    if (wg < 0)
        return false;
    PolygonGroup copy = translateGroup(member, shift.x(), shift.y());
    // Only the geometry is copied from the member; names and id must be those of the waiting part,
    // or the result would list one part twice.
    copy.name = run.groups[wg].name;
    copy.holeNames = run.groups[wg].holeNames;
    copy.id = run.groups[wg].id;
    Footprint f = rasterFootprint(run.geometry, copy, run.stopTest());
    if (!footprintFits(run.raster, f))
        return false;
    // Members enter the raster only at the commit, so the copy has to be compared with each of
    // them here.
    for (const InterlockMember &m : members) {
        if (membersOverlap(copy, f, m.group, m.footprint, run.geometry.halfSpacing))
            return false;
    }
    members.push_back({w, std::move(copy), std::move(f)});
    waitingSameShape.removeFirst();
    return true;
}

// Repeats the pair along step, the k-th repetition moved by k times the step: with step (30, 0)
// both parts are tried at 30, then at 60, and so on. The chain ends when the leading part of a
// repetition doesn't fit, and the result says whether at least one leading part was placed.
bool InterlockAttempt::extendChain(const QPointF &step, bool startWithTrigger)
{
    const PolygonGroup &first = startWithTrigger ? pair.trigger : pair.partner;
    const PolygonGroup &second = startWithTrigger ? pair.partner : pair.trigger;
    bool placedAny = false;
    for (int k = 1; !waitingSameShape.isEmpty() && !run.engine.isCancelled(); ++k) {
        if (!placeChainMember(first, step * k))
            break;
        placedAny = true;
        // A failure here is ignored on purpose of the loop: the next repetition may still start
        // with a leading part, leaving a gap where the second one had no room.
        if (!waitingSameShape.isEmpty())
            placeChainMember(second, step * k);
    }
    return placedAny;
}

} // namespace

// The saving is a fraction, so the threshold is 3 percent; the trace multiplies by 100 to print
// it.
bool pairCapable(const ChainResult &result)
{
    return result.found && result.saving >= 0.03;
}

void SemiPlacementRun::traceLimited(const QString &line)
{
    if (interlockStats.traceLines >= kTraceLimit)
        return;
    qDebug().noquote() << line;
    ++interlockStats.traceLines;
}

// Returns true after committing two or more parts, with left reduced by their number. On false
// only the statistics may have changed: raster, result, done flags and reservations are untouched,
// so the caller can still place the part alone.
bool SemiPlacementRun::interlockPass(int position, int column, double offsetY, int discIndex,
                                     std::vector<bool> &doneFlags, int &left)
{
    if (!engine.prePairing || !engine.interlock || position < 0 || position >= positionCount
        || discIndex < 0 || discIndex > 3)
        return false;
    const int g = groupAt(position);
    if (g < 0 || doneFlags[static_cast<size_t>(position)])
        return false;
    // An empty reason means the outline isn't irregular enough for interlocking; otherwise the
    // text is reused in the trace.
    const QString reason = irregularityReason(groups[g], geometry.box.width(), geometry.box.height());
    if (reason.isEmpty())
        return false;
    ++interlockStats.irregularCandidates;
    const QList<int> positions = sameShapeIndex.value(sameShapeKey[g]);

    const auto unplaced = [&](int q) {
        return q != position && q >= 0 && q < positionCount && !doneFlags[static_cast<size_t>(q)];
    };
    // The partner is chosen in three steps: the one reserved for this position, then an unplaced
    // one that no other position has reserved, then any unplaced one. Each loop runs only while q
    // is still negative.
    int q = -1;
    const int reservedPartner = partnerOf[static_cast<size_t>(position)];
    if (reservedPartner >= 0 && unplaced(reservedPartner))
        q = reservedPartner;
    for (int i = 0; q < 0 && i < positions.size(); ++i) {
        if (unplaced(positions[i]) && reservedBy[static_cast<size_t>(positions[i])] < 0)
            q = positions[i];
    }
    // This may take a part reserved by another position; the commit below then dissolves that
    // reservation.
    for (int i = 0; q < 0 && i < positions.size(); ++i) {
        if (unplaced(positions[i]))
            q = positions[i];
    }
    const QString triggerName = groups[g].name;
    if (q < 0) {
        ++interlockStats.noPartner;
        traceLimited(QStringLiteral("Interlock skip: ") + triggerName
                     + QStringLiteral(" has no unplaced same-shape partner"));
        return false;
    }
    const DiscArrayPtr discs = shapeDiscs(position);
    if (!(*discs)[discIndex].valid) {
        ++interlockStats.missingDisc;
        return false;
    }
    ++interlockStats.attempts;
    const int h = groupAt(q);
    if (h < 0)
        return false;

    InterlockAttempt attempt(*this, position, g, h, discs, doneFlags);
    attempt.tryPairAtAnchor(column, offsetY, discIndex, false);
    if (!attempt.found) {
        // Scanning for other anchors slides discs over the whole sheet, so it happens only when
        // the caller's own anchor has failed.
        const std::vector<AnchorCandidate> anchors = attempt.alternativeAnchors(column, offsetY, discIndex);
        int stalls = 0;
        const size_t limit = std::min<size_t>(anchors.size(), kAnchorLimit);
        for (size_t i = 0; i < limit && !attempt.found && !engine.isCancelled(); ++i) {
            const int partnerFitBefore = attempt.partnerFit;
            const int overlapBefore = attempt.pairOverlap;
            // The final argument marks the pair as moved away from the caller's anchor.
            attempt.tryPairAtAnchor(anchors[i].column, anchors[i].offsetY, anchors[i].discIndex, true);
            // Anchors where partners only run into obstacles rarely improve further down the list.
            const bool stalled = !attempt.found && attempt.partnerFit > partnerFitBefore
                && attempt.pairOverlap == overlapBefore;
            // An anchor stalls when partners missed the raster and none reached the pair overlap
            // test and failed there. Any other outcome starts the count again, so seven stalls
            // followed by one overlap go back to 0.
            stalls = stalled ? stalls + 1 : 0;
            if (stalls >= kStallLimit)
                break;
        }
    }
    const QString partnerName = groups[h].name;
    if (!attempt.found) {
        // Counts both kinds of failure; noUsefulOffset below is a subset of it.
        ++interlockStats.fitRejected;
        if (attempt.anyPairCapable) {
            traceLimited(QStringLiteral("Interlock skip: %1 -> %2 no pair-capable anchor (placements %3, offsets %4, firstFit %5, partnerFit %6, pairOverlap %7)")
                             .arg(triggerName, partnerName, QString::number(attempt.placements),
                                  QString::number(attempt.offsets), QString::number(attempt.firstFit),
                                  QString::number(attempt.partnerFit), QString::number(attempt.pairOverlap)));
        } else {
            ++interlockStats.noUsefulOffset;
            traceLimited(QStringLiteral("Interlock skip: ") + triggerName
                         + QStringLiteral(" -> same part, no useful 180deg offset (saving ")
                         + number(100.0 * attempt.bestSaving) + QStringLiteral("%)"));
        }
        return false;
    }

    const InterlockPair &pair = attempt.pair;
    // The pair must be in members before the chain grows, because placeChainMember tests each copy
    // against that list.
    attempt.members.push_back({position, pair.trigger, pair.triggerFootprint});
    attempt.members.push_back({q, pair.partner, pair.partnerFootprint});
    attempt.collectWaitingSameShape(q, positions);
    if (!attempt.waitingSameShape.isEmpty() && pair.chain.thirdFound) {
        const QPointF s = pair.chain.thirdOffset;
        QList<QPointF> steps;
        // The third part's offset is tried with all sign combinations, the original first, as the
        // free room may lie on another side.
        for (const QPointF &v : {s, QPointF(-s.x(), -s.y()), QPointF(-s.x(), s.y()), QPointF(s.x(), -s.y())})
            appendDistinctVector(steps, v);
        for (const QPointF &v : steps) {
            if (attempt.waitingSameShape.isEmpty() || engine.isCancelled())
                break;
            const bool nearThird = std::hypot(v.x() - s.x(), v.y() - s.y()) < 0.5;
            // Along the original step the chain starts with the trigger if the third part had its
            // orientation, else with the partner. For the mirrored steps the start is swapped.
            const bool startWithTrigger = nearThird ? pair.chain.thirdSameOrientation
                                                    : !pair.chain.thirdSameOrientation;
            // The other order is tried only if the first placed nothing, so one direction never
            // gets two chains.
            if (!attempt.extendChain(v, startWithTrigger))
                attempt.extendChain(v, !startWithTrigger);
        }
    }

    // From here on the run's state changes. All members were checked against the raster and each
    // other beforehand, so the commit has no failure path.
    for (const InterlockMember &m : attempt.members) {
        addFootprint(raster, fitMemo, m.footprint);
        result.append(m.group);
        doneFlags[static_cast<size_t>(m.position)] = true;
        // A pre-pair is stored in both directions: for the pair 3 and 7, partnerOf[3] is 7 and
        // reservedBy[7] is 3. Placing 7 with another part clears both entries, so that 3 no longer
        // waits for a part already placed.
        const int first = reservedBy[static_cast<size_t>(m.position)];
        if (first >= 0) {
            partnerOf[static_cast<size_t>(first)] = -1;
            reservedBy[static_cast<size_t>(m.position)] = -1;
        }
        // The same for a member that held a reservation itself: its former partner becomes free
        // for others. If both halves are members, the first one clears the link and the second
        // finds nothing left to do.
        const int second = partnerOf[static_cast<size_t>(m.position)];
        if (second >= 0) {
            reservedBy[static_cast<size_t>(second)] = -1;
            partnerOf[static_cast<size_t>(m.position)] = -1;
        }
    }
    const int count = static_cast<int>(attempt.members.size());
    placedCount += count;
    left -= count;
    // Counts one per successful call, however long the chain became.
    ++interlockStats.placedPairs;
    traceLimited(QStringLiteral("Interlock placed: trigger ") + triggerName + QStringLiteral(" (")
                 + reason + QStringLiteral(") -> ") + partnerName + QStringLiteral(" chain=")
                 + QString::number(count) + QStringLiteral(" offset=(") + number(pair.offset.x())
                 + QLatin1Char(',') + number(pair.offset.y()) + QStringLiteral(") saving ")
                 + number(100.0 * pair.saving) + QStringLiteral("% angle=") + number(pair.angle, 0)
                 + QStringLiteral(" adjusted=") + (pair.adjusted ? QStringLiteral("yes") : QStringLiteral("no"))
                 + QStringLiteral(" chainGood=") + (pair.chain.thirdFound ? QStringLiteral("yes") : QStringLiteral("no"))
                 + QStringLiteral(" step=(") + number(pair.chain.thirdOffset.x()) + QLatin1Char(',')
                 + number(pair.chain.thirdOffset.y()) + QStringLiteral(") chainSaving=")
                 + number(100.0 * pair.chain.thirdSaving) + QLatin1Char('%'));
    return true;
}

} // namespace NestRaster
