// The repair of a drawing's loops whose outlines meet: the pairs that meet, what each meeting
// is by the areas the two loops share, and the regions the groups of meeting loops make.
#include "meetingLoops.h"

#include "loopRegions.h"
#include "loopRepair.h"
#include "loopSearch.h"
#include "partLoops.h"

#include <QHash>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>
#include <optional>
#include <utility>
#include <vector>

namespace {

// A loop with more than this share of its area inside another is cut from it: more than half,
// beyond what the rounding of the outlines to the repair grid can make of exactly half (a disc
// centred on an edge).
constexpr double kCutShare = 0.5 + 1e-6;
// A loop joined to one at least twice its size, at least a fifth of it lying on the other, is a
// lug of it; other outlines joined are outlines that overlapped.
constexpr double kLugSize = 0.5;
constexpr double kLugShare = 0.2;
// A loop inside another all but this share of its area does not poke out of it: the rounding of
// the two outlines to the repair grid leaves no more.
constexpr double kPokeShare = 1e-6;
// Outlines that share less than a kerf's width (2 × area / perimeter of what they share, the
// width of a long strip) touch: they stay two parts, each told where it touched the other.
constexpr double kKerfMm = 0.3;
// What the steps of the repair cost, in units of about a nanosecond (measured on a busy machine;
// a quiet one takes half that): a comparison of two boxes, the comparison of two small convex
// loops, and per point of the loops concerned, the scan of a contact test, an edge it sorts, the
// test whether touching loops share what they enclose, and Clipper's work.
constexpr qsizetype kBoxWork = 40;
constexpr qsizetype kConvexWork = 10;
constexpr qsizetype kScanWork = 3;
constexpr qsizetype kSortWork = 40;
constexpr qsizetype kInsidesWork = 30;
constexpr qsizetype kClipperWork = 200;
// Convex loops of up to this many vertices are told apart by the lines between them alone.
constexpr qsizetype kSmallConvexVertices = 16;

// Loops that meet, in sets named by their smallest member.
class LoopSets
{
public:
    explicit LoopSets(qsizetype n) : m_up(n) { std::iota(m_up.begin(), m_up.end(), 0); }
    qsizetype find(qsizetype i)
    {
        while (m_up[i] != i)
            i = m_up[i] = m_up[m_up[i]];
        return i;
    }
    void join(qsizetype a, qsizetype b)
    {
        a = find(a), b = find(b);
        if (a != b)
            m_up[std::max(a, b)] = std::min(a, b);
    }
    bool same(qsizetype a, qsizetype b) { return find(a) == find(b); }

private:
    QList<qsizetype> m_up;
};

QRectF unitedBox(const QRectF &a, const QRectF &b)
{
    return a.isNull() ? b : b.isNull() ? a : a.united(b);
}

double boxOverlapArea(const QRectF &a, const QRectF &b)
{
    const double w = std::min(a.right(), b.right()) - std::max(a.left(), b.left());
    const double h = std::min(a.bottom(), b.bottom()) - std::max(a.top(), b.top());
    return w > 0.0 && h > 0.0 ? w * h : 0.0;
}

// Whether an explicitly closed simple loop of a few vertices is convex: every turn the same way.
bool smallConvex(const QPolygonF &loop)
{
    const qsizetype n = loop.size() - 1;
    if (n < 3 || n > kSmallConvexVertices)
        return false;
    int sign = 0;
    for (qsizetype i = 0; i < n; ++i) {
        const QPointF a = loop[i], b = loop[(i + 1) % n], c = loop[(i + 2) % n];
        const double turn = (b.x() - a.x()) * (c.y() - b.y()) - (b.y() - a.y()) * (c.x() - b.x());
        if (turn == 0.0)
            continue;
        const int s = turn > 0.0 ? 1 : -1;
        if (sign != 0 && s != sign)
            return false;
        sign = s;
    }
    return sign != 0;
}

// The edge normals of small convex loops, each with how far the loop reaches along it, so that
// two of them are parted by the normal of an edge of one (two convex regions are apart exactly
// when such a normal parts them) without a root or a division per pair.
class ConvexNormals
{
public:
    explicit ConvexNormals(const QList<QPolygonF> &loops) : m_start(loops.size() + 1, 0)
    {
        for (qsizetype i = 0; i < loops.size(); ++i) {
            m_start[i] = qsizetype(m_normals.size());
            const QPolygonF &loop = loops[i];
            if (!smallConvex(loop))
                continue;
            for (qsizetype k = 0; k + 1 < loop.size(); ++k) {
                const double ex = loop[k + 1].x() - loop[k].x(), ey = loop[k + 1].y() - loop[k].y();
                const double length = std::sqrt(ex * ex + ey * ey);
                if (!(length > 0.0))
                    continue;
                Normal n{-ey / length, ex / length, std::numeric_limits<double>::infinity(),
                         -std::numeric_limits<double>::infinity()};
                for (qsizetype m = 0; m + 1 < loop.size(); ++m) {
                    const double v = loop[m].x() * n.x + loop[m].y() * n.y;
                    n.low = std::min(n.low, v), n.high = std::max(n.high, v);
                }
                m_normals.push_back(n);
            }
        }
        m_start[loops.size()] = qsizetype(m_normals.size());
    }

    // Whether loop i is one of them: a loop with no normal (its edges all vanished) is not.
    bool has(qsizetype i) const { return m_start[i + 1] > m_start[i]; }

    // How far apart loops a and b lie along the best of their normals: positive when one parts
    // them by that much (`enough` or more as soon as one is found), negative when along every
    // normal they overlap by at least that much.
    double separation(qsizetype a, const QPolygonF &loopA, qsizetype b, const QPolygonF &loopB, double enough) const
    {
        double best = -std::numeric_limits<double>::infinity();
        for (int pass = 0; pass < 2; ++pass) {
            const qsizetype own = pass == 0 ? a : b;
            const QPolygonF &other = pass == 0 ? loopB : loopA;
            for (qsizetype k = m_start[own]; k < m_start[own + 1]; ++k) {
                const Normal &n = m_normals[size_t(k)];
                double low = std::numeric_limits<double>::infinity(), high = -low;
                for (qsizetype m = 0; m + 1 < other.size(); ++m) {
                    const double v = other[m].x() * n.x + other[m].y() * n.y;
                    low = std::min(low, v), high = std::max(high, v);
                }
                best = std::max(best, std::max(low - n.high, n.low - high));
                if (best >= enough)
                    return best;
            }
        }
        return best;
    }

private:
    struct Normal {
        double x, y, low, high;
    };
    std::vector<Normal> m_normals;
    QList<qsizetype> m_start;
};

// One round of the repair: the decisions on every pair of loops that meet, then the regions.
class RepairRoundWork
{
public:
    RepairRoundWork(const QList<QPolygonF> &loops, const LoopNesting &nesting, RepairWork &work)
        : m_loops(loops), m_nesting(nesting), m_work(work), m_sets(loops.size()),
          m_material(loops.size()), m_role(loops.size()), m_flipped(loops.size(), false),
          m_joinedHole(loops.size(), false), m_joinedOutline(loops.size(), false),
          m_onEdge(loops.size(), false), m_grouped(loops.size(), false), m_convex(loops),
          m_records(loops.size()), m_touches(loops.size()), m_groupWork(size_t(loops.size()), 0)
    {
        for (qsizetype i = 0; i < loops.size(); ++i)
            m_role[i] = m_material[i] = nesting.depth[i] % 2 == 0;
    }

    // False when the work ran out, for the drawing or for one group (see overGroup).
    bool decide();
    // Whether the drawing's work, or one group's, ran out.
    bool ranOut() const { return spent(); }
    // Whether the loops of a group all follow one another's outline, within the outline
    // tolerance all round: one outline drawn several times a hair apart.
    bool tracedAgain(const QList<qsizetype> &members);
    // Writes into the work what ran out: the group past its limit (or the loops heaped on one
    // another) by its box, loops and points; nothing more for the drawing's allowance.
    void tellWhatRanOut();
    // The loops and notes of the answer; false when no loops met.
    bool regions(QList<QPolygonF> &loops, QList<LoopNotes> &notes);
    // Adds to loop i's notes where it touched other loops, each place once over the rounds.
    void noteTouches(qsizetype i, LoopNotes &to) const
    {
        for (const OutlineRepair &touch : m_touches[i]) {
            if (std::none_of(to.repairs.cbegin(), to.repairs.cend(), [&](const OutlineRepair &r) {
                    return r.kind == touch.kind && r.box == touch.box;
                }))
                to.repairs.append(touch);
        }
    }

private:
    qsizetype points(qsizetype a, qsizetype b) const { return m_loops[a].size() + m_loops[b].size(); }
    // Work is taken from the drawing's allowance and charged to the group of the loop being
    // decided on (`m_charged`, none when -1); false once either has run out.
    bool spend(qsizetype work)
    {
        m_work.spend(work);
        if (m_charged >= 0) {
            qsizetype &group = m_groupWork[size_t(m_sets.find(m_charged))];
            group += work;
            if (group > kOutlineRepairWork && m_over < 0)
                m_over = m_sets.find(m_charged);
        }
        return !spent();
    }
    bool spent() const { return m_work.spent() || m_over >= 0; }
    // Two loops that meet become one group, whose work is what both groups had spent.
    void join(qsizetype a, qsizetype b)
    {
        const qsizetype ra = m_sets.find(a), rb = m_sets.find(b);
        if (ra == rb)
            return;
        const qsizetype work = m_groupWork[size_t(ra)] + m_groupWork[size_t(rb)];
        m_sets.join(a, b);
        const qsizetype root = m_sets.find(a);
        m_groupWork[size_t(root)] = work;
        if (work > kOutlineRepairWork && m_over < 0)
            m_over = root;
    }
    // loopContact, its work spent; Apart when the work ran out.
    LoopContact contact(qsizetype a, qsizetype b)
    {
        qsizetype swept = 0;
        const LoopContact met = loopContact(m_loops[a], m_loops[b], &swept);
        spend(kScanWork * points(a, b) + kSortWork * swept);
        return spent() ? LoopContact::Apart : met;
    }
    // loopOverlap, its work spent.
    LoopOverlap overlap(qsizetype a, qsizetype b)
    {
        spend(kClipperWork * points(a, b));
        return loopOverlap(m_loops[a], m_loops[b]);
    }
    bool childAndHolder(qsizetype i, qsizetype p);
    bool siblings(qsizetype a, qsizetype b);
    bool besideHolder(qsizetype g, qsizetype u);
    // Whether two loops that the contact test found touching share more than their outlines.
    bool enclosuresMeet(qsizetype a, qsizetype b, LoopContact contact);
    // For two small convex loops: 1 when what they enclose overlaps by more than the touching
    // distance, -1 when a line parts them by more than it, 0 when they touch; the work is spent.
    int convexMeeting(qsizetype a, qsizetype b);
    // Whether what two loops of the same kind enclose overlaps by more than their outlines.
    bool insidesMeet(qsizetype a, qsizetype b);
    // What two loops that may meet enclose together, in `shared`: nothing when they are apart or
    // share only a sliver. False when the work ran out.
    bool sharedRegion(qsizetype a, qsizetype b, std::optional<LoopOverlap> &shared);
    void record(qsizetype i, int kind) { m_records[i].append({kind, m_nesting.rect[i], 1}); }

    const QList<QPolygonF> &m_loops;
    const LoopNesting &m_nesting;
    RepairWork &m_work;
    LoopSets m_sets;
    QList<bool> m_material; // as drawn
    QList<bool> m_role;     // as the region takes it
    QList<bool> m_flipped;
    QList<bool> m_joinedHole;
    QList<bool> m_joinedOutline;
    QList<bool> m_onEdge; // a hole on its holder's outline from inside
    QList<bool> m_grouped;
    const ConvexNormals m_convex;
    // Loops cut from a loop other than their holder: (the loop cut, the loop it is cut from).
    QList<std::pair<qsizetype, qsizetype>> m_cuts;
    QList<QList<OutlineRepair>> m_records;
    // Where each loop touched another by less than a kerf: told, never joined.
    QList<QList<OutlineRepair>> m_touches;
    bool m_met = false;
    // Per group (by its root in m_sets), the work spent on its loops; the loop being decided on,
    // whose group pays; the group that went past its limit, or -1.
    std::vector<qsizetype> m_groupWork;
    qsizetype m_charged = -1;
    qsizetype m_over = -1;
    // The loops of one holder whose boxes lie heaped on one another past what their comparison
    // may take, when that is what stopped the round.
    QList<qsizetype> m_heaped;
};

bool RepairRoundWork::enclosuresMeet(qsizetype a, qsizetype b, LoopContact contact)
{
    if (contact == LoopContact::Cross)
        return true;
    if (!spend(kInsidesWork * points(a, b)))
        return false;
    return insidesOverlap(m_loops[a], m_loops[b]);
}

int RepairRoundWork::convexMeeting(qsizetype a, qsizetype b)
{
    spend(kConvexWork + m_loops[a].size() * m_loops[b].size());
    const double apart = m_convex.separation(a, m_loops[a], b, m_loops[b], 2.0 * kLoopTouchMm);
    return apart > kLoopTouchMm ? -1 : apart < -kLoopTouchMm ? 1 : 0;
}

bool RepairRoundWork::insidesMeet(qsizetype a, qsizetype b)
{
    if (m_convex.has(a) && m_convex.has(b))
        return convexMeeting(a, b) > 0;
    const LoopContact met = contact(a, b);
    return met != LoopContact::Apart && enclosuresMeet(a, b, met);
}

bool RepairRoundWork::sharedRegion(qsizetype a, qsizetype b, std::optional<LoopOverlap> &shared)
{
    shared.reset();
    if (!insidesMeet(a, b))
        return !spent();
    const LoopOverlap overlapping = overlap(a, b);
    if (spent())
        return false;
    if (!overlapping.slight())
        shared = overlapping;
    return true;
}

// A loop and its holder. A loop more than half inside is cut from it, a notch where it pokes
// out; one at most half inside becomes what its holder is, a lug. A loop held by a hole that
// pokes out of it, by however little, is no island but a hole of the same part: the two are one
// opening. An island that only touches the outline of its hole keeps the material between the
// two.
bool RepairRoundWork::childAndHolder(qsizetype i, qsizetype p)
{
    m_charged = i;
    if (contact(i, p) == LoopContact::Apart)
        return !spent();
    const double shared = overlap(i, p).area;
    if (spent())
        return false;
    const double area = m_nesting.area[i];
    join(i, p);
    m_met = true;
    if (m_material[i] && !m_material[p] && area - shared > kPokeShare * area) {
        m_role[i] = false;
        m_flipped[i] = true;
        m_joinedHole[i] = m_joinedHole[p] = true;
    } else if (m_material[i]) {
        record(i, OutlineRepair::Lug);
    } else if (shared > kCutShare * area) {
        if (area - shared > kPokeShare * area)
            record(i, OutlineRepair::Notch);
        else
            m_onEdge[i] = true;
    } else {
        m_role[i] = m_material[p];
        m_flipped[i] = true;
        record(i, OutlineRepair::Lug);
    }
    return true;
}

// Two loops of one holder. Holes that cross or touch are one opening. Of two outlines that
// overlap by more than a sliver, one more than half inside the other (and not the other way
// round) is cut from it; otherwise the two are joined.
bool RepairRoundWork::siblings(qsizetype a, qsizetype b)
{
    m_charged = a;
    const QList<double> &area = m_nesting.area;
    if (!m_material[a]) {
        if (m_sets.same(a, b))
            return true;
        const int convex = m_convex.has(a) && m_convex.has(b) ? convexMeeting(a, b) : 0;
        if (convex < 0)
            return !spent();
        if (convex == 0 && contact(a, b) == LoopContact::Apart)
            return !spent();
        join(a, b);
        m_joinedHole[a] = m_joinedHole[b] = true;
        m_met = true;
        return true;
    }
    const qsizetype x = area[a] <= area[b] ? a : b, y = x == a ? b : a;
    // The loop they share is no larger than the overlap of their boxes.
    const bool cutPossible = area[y] - area[x] > 1e-9 * area[y]
                             && boxOverlapArea(m_nesting.rect[x], m_nesting.rect[y]) > kCutShare * area[x];
    if (m_sets.same(a, b) && !cutPossible)
        return true;
    std::optional<LoopOverlap> shared;
    if (!sharedRegion(a, b, shared))
        return false;
    if (!shared)
        return true;
    if (2.0 * shared->area / shared->perimeter < kKerfMm) {
        const QRectF where = m_nesting.rect[a].intersected(m_nesting.rect[b]);
        m_touches[a].append({OutlineRepair::Touched, where, 1});
        m_touches[b].append({OutlineRepair::Touched, where, 1});
        return true;
    }
    join(a, b);
    m_met = true;
    if (shared->area > kCutShare * area[x] && shared->area <= kCutShare * area[y]) {
        m_role[x] = false;
        m_flipped[x] = true;
        m_cuts.append({x, y});
        record(x, OutlineRepair::Notch);
    } else if (area[x] <= kLugSize * area[y] && shared->area >= kLugShare * area[x]) {
        record(x, OutlineRepair::Lug);
    } else {
        m_joinedOutline[a] = m_joinedOutline[b] = true;
    }
    return true;
}

// A loop `g` and a loop `u` beside its holder (its holder's sibling), which is what g is not: a
// hole over a part beside its own is cut from that part too when more than half of it lies on
// it, and that part covers it otherwise (letters drawn over each other keep each other's
// strokes).
bool RepairRoundWork::besideHolder(qsizetype g, qsizetype u)
{
    m_charged = g;
    std::optional<LoopOverlap> shared;
    if (!sharedRegion(g, u, shared))
        return false;
    if (!shared)
        return true;
    join(g, u);
    m_met = true;
    if (shared->area > kCutShare * m_nesting.area[g]) {
        m_cuts.append({g, u});
        record(g, OutlineRepair::Notch);
    }
    return true;
}

bool RepairRoundWork::tracedAgain(const QList<qsizetype> &members)
{
    if (members.size() < 2)
        return false;
    qsizetype largest = members.first();
    for (const qsizetype i : members) {
        if (m_nesting.area[i] > m_nesting.area[largest])
            largest = i;
    }
    const LoopRegion outline(m_loops[largest]);
    for (const qsizetype i : members) {
        if (i == largest)
            continue;
        m_charged = i;
        if (!spend(kScanWork * points(i, largest)) || !outline.follows(m_loops[i], kOutlineToleranceMm)
            || !LoopRegion(m_loops[i]).follows(m_loops[largest], kOutlineToleranceMm))
            return false;
    }
    return true;
}

void RepairRoundWork::tellWhatRanOut()
{
    QList<qsizetype> members = m_heaped;
    if (members.isEmpty() && m_over >= 0) {
        for (qsizetype i = 0; i < m_loops.size(); ++i) {
            if (m_sets.find(i) == m_sets.find(m_over))
                members.append(i);
        }
    }
    if (members.isEmpty())
        return;
    RepairWork::Exceeded &exceeded = m_work.exceeded;
    exceeded = {};
    for (const qsizetype i : std::as_const(members)) {
        exceeded.box = unitedBox(exceeded.box, m_nesting.rect[i]);
        exceeded.points += m_loops[i].size();
    }
    exceeded.loops = members.size();
}

bool RepairRoundWork::decide()
{
    const qsizetype n = m_loops.size();
    const QList<qsizetype> &parent = m_nesting.parent;
    QHash<qsizetype, QList<qsizetype>> children;
    for (qsizetype i = 0; i < n; ++i) {
        children[parent[i]].append(i);
        if (parent[i] >= 0 && !childAndHolder(i, parent[i]))
            return false;
    }
    // The loops of one holder, and the loops those hold: siblings, and loops beside their holder.
    // Only the pairs whose boxes meet are compared, found without comparing every pair.
    // Holders in order, so that the decisions, and what the notes say, never depend on the order
    // of a hash.
    QList<qsizetype> holders = children.keys();
    std::sort(holders.begin(), holders.end());
    for (const qsizetype holder : std::as_const(holders)) {
        const QList<qsizetype> &own = children[holder];
        if (own.size() < 2)
            continue;
        QList<qsizetype> who = own;
        for (const qsizetype c : own)
            who.append(children.value(c));
        const qsizetype siblingCount = own.size();
        QList<QRectF> boxes(who.size());
        for (qsizetype k = 0; k < who.size(); ++k)
            boxes[k] = m_nesting.rect[who[k]];
        const MeetingBoxes meeting(boxes, kLoopTouchMm / 2.0);
        // Boxes heaped on one another (thousands of discs over each other) are refused before
        // their pairs are walked: the drawing's work, or one holder's share of it, would not do.
        m_charged = -1;
        const qsizetype allowed = std::min(std::max<qsizetype>(m_work.left(), 0), kOutlineRepairWork) / kBoxWork;
        if (meeting.comparisonsAtLeast() > allowed) {
            m_heaped = who;
            m_work.spend(m_work.left() + 1);
            return false;
        }
        qsizetype used = 0;
        const bool compared = meeting.forEachMeetingPair(
            allowed,
            [&](qsizetype k, qsizetype m) {
                if (k >= siblingCount && m >= siblingCount)
                    return true;
                if (k < siblingCount && m < siblingCount)
                    return siblings(who[k], who[m]);
                const qsizetype g = who[std::max(k, m)], u = who[std::min(k, m)];
                return parent[g] == u || besideHolder(g, u);
            },
            &used);
        m_charged = -1;
        m_work.spend(kBoxWork * used);
        if (!compared && !spent())
            m_heaped = who;
        if (!compared || spent())
            return false;
    }
    return true;
}

bool RepairRoundWork::regions(QList<QPolygonF> &loops, QList<LoopNotes> &notes)
{
    if (!m_met)
        return false;
    const qsizetype n = m_loops.size();
    const QList<qsizetype> &parent = m_nesting.parent;
    QHash<qsizetype, QList<qsizetype>> groups;
    for (qsizetype i = 0; i < n; ++i)
        groups[m_sets.find(i)].append(i);
    for (auto it = groups.begin(); it != groups.end();) {
        if (it.value().size() < 2) {
            it = groups.erase(it);
            continue;
        }
        for (const qsizetype i : it.value())
            m_grouped[i] = true;
        ++it;
    }
    // A loop that took its holder's role, or was cut from its sibling, takes the loops it holds
    // that are now what it is: their outlines lie inside its region. They go with its group.
    QList<qsizetype> absorbedInto(n, -1);
    for (const qsizetype j : m_nesting.ascending) {
        const qsizetype p = parent[j];
        if (p >= 0 && m_flipped[p] && !m_grouped[j])
            absorbedInto[j] = m_sets.find(p);
    }
    QHash<qsizetype, QList<qsizetype>> absorbed;
    for (qsizetype j = 0; j < n; ++j) {
        if (absorbedInto[j] >= 0)
            absorbed[absorbedInto[j]].append(j);
    }
    // The loops cut from each loop, and the loops each one is cut from.
    QHash<qsizetype, QList<qsizetype>> cutsFrom, cutFrom;
    for (const auto &[cut, from] : std::as_const(m_cuts)) {
        cutsFrom[from].append(cut);
        cutFrom[cut].append(from);
    }

    QList<QPolygonF> out;
    QList<LoopNotes> outNotes;
    for (qsizetype i = 0; i < n; ++i) {
        if (!m_grouped[i] && absorbedInto[i] < 0) {
            out.append(m_loops[i]);
            noteTouches(i, notes[i]);
            outNotes.append(std::move(notes[i]));
        }
    }
    QList<qsizetype> roots = groups.keys();
    std::sort(roots.begin(), roots.end());
    for (const qsizetype root : std::as_const(roots)) {
        const QList<qsizetype> &members = groups[root];
        // The group's outermost loop tells what its region is.
        qsizetype outermost = members.first();
        for (const qsizetype i : members) {
            if (m_nesting.depth[i] < m_nesting.depth[outermost])
                outermost = i;
        }
        const bool base = m_material[outermost];
        QList<RegionPiece> pieces;
        QList<qsizetype> leftOut;
        for (const qsizetype i : members) {
            if (m_role[i] != base)
                continue;
            RegionPiece piece{{m_loops[i]}, {}};
            for (const qsizetype c : cutsFrom.value(i))
                piece.taking.append(m_loops[c]);
            pieces.append(std::move(piece));
        }
        // Each loop of the other kind takes itself away from its holder, when that adds to the
        // region, and from the loops it is cut from.
        QHash<qsizetype, qsizetype> pieceOf;
        for (qsizetype k = 0, m = 0; k < members.size(); ++k) {
            if (m_role[members[k]] == base)
                pieceOf.insert(members[k], m++);
        }
        for (const qsizetype i : members) {
            if (m_role[i] == base)
                continue;
            const auto holder = pieceOf.constFind(parent[i]);
            bool placed = false;
            if (parent[i] >= 0 && holder != pieceOf.cend()) {
                pieces[*holder].taking.append(m_loops[i]);
                placed = true;
            }
            for (const qsizetype from : cutFrom.value(i))
                placed = placed || pieceOf.contains(from);
            if (!placed)
                leftOut.append(i);
        }
        qsizetype united = 0;
        int dropped = 0;
        QList<QPolygonF> region =
            unitedRegion(pieces, base ? RegionKind::Material : RegionKind::Openings, &united, &dropped);
        m_charged = root;
        spend(kClipperWork * united);
        // What the group did, and where, goes with the first loop of its region.
        LoopNotes merged;
        merged.slivers = dropped;
        const auto take = [&merged](LoopNotes &&from) {
            merged.copiesLeftOut += from.copiesLeftOut;
            merged.slivers += from.slivers;
            merged.repairs.append(std::move(from.repairs));
        };
        int holesJoined = 0, outlinesJoined = 0;
        QRectF holesBox, outlinesBox;
        bool onEdge = false;
        for (const qsizetype i : members) {
            noteTouches(i, notes[i]);
            take(std::move(notes[i]));
            merged.repairs.append(m_records[i]);
            if (m_joinedHole[i]) {
                ++holesJoined;
                holesBox = unitedBox(holesBox, m_nesting.rect[i]);
            }
            if (m_joinedOutline[i]) {
                ++outlinesJoined;
                outlinesBox = unitedBox(outlinesBox, m_nesting.rect[i]);
            }
            onEdge = onEdge || m_onEdge[i];
        }
        for (const qsizetype j : absorbed.value(root)) {
            take(std::move(notes[j]));
            merged.repairs.append({OutlineRepair::Enclosed, m_nesting.rect[j], 1});
        }
        // Loops that follow one another's outline all round are one outline drawn again a hair
        // off (a slot traced twice): cut once, and said as such rather than as holes or parts
        // joined.
        if (tracedAgain(members)) {
            QRectF box;
            for (const qsizetype i : members)
                box = unitedBox(box, m_nesting.rect[i]);
            merged.repairs.append({OutlineRepair::TracedTwice, box, int(members.size() - 1)});
            holesJoined = outlinesJoined = 0;
        }
        // Openings of the region: its holes when it is material, its outer loops when it is made
        // of openings.
        qsizetype openings = 0;
        for (const QPolygonF &loop : region)
            openings += loopIsCounterClockwise(loop) != base ? 1 : 0;
        if (holesJoined >= 2 && openings < holesJoined)
            merged.repairs.append({OutlineRepair::HolesJoined, holesBox, holesJoined});
        if (outlinesJoined >= 2)
            merged.repairs.append({OutlineRepair::OutlinesJoined, outlinesBox, outlinesJoined});
        if (onEdge && region.size() < members.size()) {
            for (const qsizetype i : members) {
                if (m_onEdge[i])
                    merged.repairs.append({OutlineRepair::Notch, m_nesting.rect[i], 1});
            }
        }
        for (const qsizetype i : std::as_const(leftOut)) {
            out.append(m_loops[i]);
            outNotes.append(LoopNotes{});
        }
        for (QPolygonF &loop : region) {
            out.append(std::move(loop));
            outNotes.append(std::exchange(merged, {}));
        }
    }
    loops = std::move(out);
    notes = std::move(outNotes);
    return true;
}

} // namespace

RepairRound repairMeetingLoops(QList<QPolygonF> &loops, QList<LoopNotes> &notes, const LoopNesting &nesting,
                               RepairWork &work)
{
    RepairRoundWork round(loops, nesting, work);
    if (!round.decide()) {
        round.tellWhatRanOut();
        return RepairRound::OutOfWork;
    }
    QList<QPolygonF> repaired;
    if (!round.regions(repaired, notes)) {
        for (qsizetype i = 0; i < notes.size(); ++i)
            round.noteTouches(i, notes[i]);
        return RepairRound::Unchanged;
    }
    if (round.ranOut()) {
        round.tellWhatRanOut();
        return RepairRound::OutOfWork;
    }
    loops = std::move(repaired);
    return RepairRound::Changed;
}
