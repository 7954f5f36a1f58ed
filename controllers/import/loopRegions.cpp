// Clipper regions of loops: one loop's non-zero region, the overlap of two, and united regions,
// brought back as simple loops that keep clear of one another.
#include "loopRegions.h"

#include "partLoops.h"

#include <clipper.hpp>

#include <QRectF>

#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace {

using ClipperLib::cInt;
using ClipperLib::IntPoint;
using ClipperLib::Path;
using ClipperLib::Paths;

constexpr double kRepairScale = kRegionUnitsPerMm;
// How far a loop around empty space draws back where it touches another: 1e-4 mm, far below
// anything a drawing means and far above the touching distance of the layout check.
constexpr double kGiveWayUnits = 10.0;
// Loops handed to one Clipper call in a united region.
constexpr size_t kLoopsPerCall = 64;
// Regions merged by one call above the first level of the tree.
constexpr size_t kRegionsPerCall = 8;

IntPoint toUnits(const QPointF &p, const QPointF &origin)
{
    return {cInt(std::llround((p.x() - origin.x()) * kRepairScale)),
            cInt(std::llround((p.y() - origin.y()) * kRepairScale))};
}

// The loop in repair units, repeated points and the closing point left out, turned so that its
// signed area is positive.
Path toPath(const QPolygonF &loop, const QPointF &origin)
{
    Path path;
    path.reserve(size_t(loop.size()));
    for (const QPointF &p : loop) {
        const IntPoint ip = toUnits(p, origin);
        if (path.empty() || !(path.back() == ip))
            path.push_back(ip);
    }
    while (path.size() > 1 && path.back() == path.front())
        path.pop_back();
    if (path.size() >= 3 && !ClipperLib::Orientation(path))
        ClipperLib::ReversePath(path);
    return path;
}

qsizetype pointsOf(const Paths &paths)
{
    qsizetype n = 0;
    for (const Path &p : paths)
        n += qsizetype(p.size());
    return n;
}

Paths execute(ClipperLib::ClipType type, const Paths &subject, const Paths &clip, qsizetype *work)
{
    if (work)
        *work += pointsOf(subject) + pointsOf(clip);
    ClipperLib::Clipper clipper;
    clipper.AddPaths(subject, ClipperLib::ptSubject, true);
    if (!clip.empty())
        clipper.AddPaths(clip, ClipperLib::ptClip, true);
    Paths out;
    if (!clipper.Execute(type, out, ClipperLib::pftNonZero, ClipperLib::pftNonZero))
        return {};
    return out;
}

void append(Paths &to, const Paths &from)
{
    to.insert(to.end(), from.begin(), from.end());
}

// The union of the items (each one loop's path, or a region's paths turned as regions are: outer
// loops positive, holes negative): one call for a few, else a balanced tree of calls, runs of the
// items in their order first, then runs of the regions those gave.
Paths uniteAll(std::vector<Paths> items, qsizetype *work)
{
    if (items.empty())
        return {};
    size_t run = kLoopsPerCall;
    do {
        std::vector<Paths> next;
        next.reserve(items.size() / run + 1);
        for (size_t i = 0; i < items.size(); i += run) {
            Paths subject;
            for (size_t j = i; j < std::min(items.size(), i + run); ++j)
                append(subject, items[j]);
            next.push_back(execute(ClipperLib::ctUnion, subject, {}, work));
        }
        items = std::move(next);
        run = kRegionsPerCall;
    } while (items.size() > 1);
    return std::move(items.front());
}

struct PointHash {
    size_t operator()(const IntPoint &p) const noexcept
    {
        return size_t(quint64(p.X) * 0x9e3779b97f4a7c15ULL ^ (quint64(p.Y) + 0x7f4a7c159e3779b9ULL));
    }
};

struct Piece {
    Path path;
    bool touches = false; // shares a point with another piece
};

// Clipper's answer may pass through one point twice (a hole meeting its outline, two lobes
// meeting): each path is cut there into the simple loops it runs through, in one pass with the
// points still open kept by position.
void splitAtRepeats(const Path &path, std::vector<Piece> &pieces)
{
    Path open;
    open.reserve(path.size());
    std::unordered_map<IntPoint, size_t, PointHash> at;
    bool split = false;
    for (const IntPoint &p : path) {
        if (!open.empty() && open.back() == p)
            continue;
        const auto found = at.find(p);
        if (found == at.end()) {
            at.emplace(p, open.size());
            open.push_back(p);
            continue;
        }
        const size_t k = found->second;
        Path loop(open.begin() + qsizetype(k), open.end());
        for (size_t j = k + 1; j < open.size(); ++j)
            at.erase(open[j]);
        open.resize(k + 1);
        split = true;
        if (loop.size() >= 3)
            pieces.push_back({std::move(loop), true});
    }
    if (open.size() >= 3)
        pieces.push_back({std::move(open), split});
}

// Clipper's answer may also have a vertex of one loop on an edge of another, or of its own, where
// the edge has no vertex: such points become vertices of the edge too, so that every place where
// two loops touch is a point both pass through. Edges are filed in a grid of cells along their
// length, about one edge per cell; each vertex is looked for in its own cell.
void nodeTouchingVertices(Paths &paths)
{
    constexpr double kReach = 2.0; // repair units: the rounding of the answer's points
    qsizetype edges = 0;
    cInt left = 0, right = 0, top = 0, bottom = 0;
    bool first = true;
    for (const Path &path : paths) {
        edges += qsizetype(path.size());
        for (const IntPoint &p : path) {
            if (first) {
                left = right = p.X;
                top = bottom = p.Y;
                first = false;
            }
            left = std::min(left, p.X), right = std::max(right, p.X);
            top = std::min(top, p.Y), bottom = std::max(bottom, p.Y);
        }
    }
    if (edges < 4)
        return;
    const double extent = std::max(double(right - left), double(bottom - top)) + 1.0;
    const double cell = std::max(extent / std::max(1.0, std::sqrt(double(edges))), 4.0 * kReach);
    const auto cellOf = [&](double v, cInt origin) { return qint64(std::floor((v - double(origin)) / cell)); };
    const auto key = [](qint64 x, qint64 y) { return (quint64(x) << 32) ^ quint64(quint32(y)); };
    struct EdgeAt {
        quint32 path, index;
    };
    std::unordered_map<quint64, std::vector<EdgeAt>> grid;
    grid.reserve(size_t(edges) * 2);
    for (size_t a = 0; a < paths.size(); ++a) {
        const Path &path = paths[a];
        for (size_t i = 0; i < path.size(); ++i) {
            const IntPoint &u = path[i], &v = path[(i + 1) % path.size()];
            const double x0 = double(std::min(u.X, v.X)) - kReach, x1 = double(std::max(u.X, v.X)) + kReach;
            for (qint64 cx = cellOf(x0, left); cx <= cellOf(x1, left); ++cx) {
                // The stretch of the edge over this column of cells, grown by the reach.
                const double c0 = std::max(x0, double(left) + double(cx) * cell);
                const double c1 = std::min(x1, double(left) + double(cx + 1) * cell);
                double y0 = double(std::min(u.Y, v.Y)), y1 = double(std::max(u.Y, v.Y));
                if (u.X != v.X) {
                    const double slope = double(v.Y - u.Y) / double(v.X - u.X);
                    const double ya = double(u.Y) + slope * (std::clamp(c0, double(std::min(u.X, v.X)), double(std::max(u.X, v.X))) - double(u.X));
                    const double yb = double(u.Y) + slope * (std::clamp(c1, double(std::min(u.X, v.X)), double(std::max(u.X, v.X))) - double(u.X));
                    y0 = std::min(ya, yb), y1 = std::max(ya, yb);
                }
                for (qint64 cy = cellOf(y0 - kReach, top); cy <= cellOf(y1 + kReach, top); ++cy)
                    grid[key(cx, cy)].push_back({quint32(a), quint32(i)});
            }
        }
    }
    // The points to add to each edge, with how far along it they lie.
    std::unordered_map<quint64, std::vector<std::pair<double, IntPoint>>> added;
    for (size_t a = 0; a < paths.size(); ++a) {
        for (const IntPoint &p : paths[a]) {
            const auto found = grid.find(key(cellOf(double(p.X), left), cellOf(double(p.Y), top)));
            if (found == grid.end())
                continue;
            for (const EdgeAt &e : found->second) {
                const Path &path = paths[e.path];
                const IntPoint &u = path[e.index], &v = path[(e.index + 1) % path.size()];
                if (p == u || p == v)
                    continue;
                const double dx = double(v.X - u.X), dy = double(v.Y - u.Y);
                const double length2 = dx * dx + dy * dy;
                if (!(length2 > 0.0))
                    continue;
                const double t = (double(p.X - u.X) * dx + double(p.Y - u.Y) * dy) / length2;
                if (!(t > 0.0 && t < 1.0))
                    continue;
                const double ox = double(p.X - u.X) - t * dx, oy = double(p.Y - u.Y) - t * dy;
                if (ox * ox + oy * oy <= kReach * kReach)
                    added[(quint64(e.path) << 32) | e.index].push_back({t, p});
            }
        }
    }
    if (added.empty())
        return;
    for (size_t a = 0; a < paths.size(); ++a) {
        Path &path = paths[a];
        bool any = false;
        for (size_t i = 0; i < path.size() && !any; ++i)
            any = added.count((quint64(a) << 32) | i) > 0;
        if (!any)
            continue;
        Path noded;
        noded.reserve(path.size() + 4);
        for (size_t i = 0; i < path.size(); ++i) {
            noded.push_back(path[i]);
            const auto on = added.find((quint64(a) << 32) | i);
            if (on == added.end())
                continue;
            std::sort(on->second.begin(), on->second.end(),
                      [](const auto &x, const auto &y) { return x.first < y.first; });
            for (const auto &[t, p] : on->second) {
                if (!(noded.back() == p))
                    noded.push_back(p);
            }
        }
        path = std::move(noded);
    }
}

// Clipper rounds the points where edges cross to its grid, so regions drawn to meet at one point
// may come back meeting at two or three points a unit apart, joined by a neck of no width. Points
// of the answer within the rounding of one another are taken as the point first met, so that such
// regions pass through one point and pairedByWedge can part them; each point moves by at most the
// rounding, and only onto a point that was met before it, never along a chain of points.
void snapNearPoints(Paths &paths)
{
    constexpr cInt kReach = 2; // repair units: the rounding of the answer's points
    const auto cellOf = [](cInt v) { return qint64(v >= 0 ? v / (2 * kReach) : (v - 2 * kReach + 1) / (2 * kReach)); };
    const auto key = [](qint64 x, qint64 y) { return (quint64(x) << 32) ^ quint64(quint32(y)); };
    std::unordered_map<quint64, std::vector<IntPoint>> met;
    for (Path &path : paths) {
        Path snapped;
        snapped.reserve(path.size());
        for (const IntPoint &p : path) {
            IntPoint to = p;
            bool found = false;
            const qint64 cx = cellOf(p.X), cy = cellOf(p.Y);
            for (qint64 x = cx - 1; x <= cx + 1 && !found; ++x) {
                for (qint64 y = cy - 1; y <= cy + 1 && !found; ++y) {
                    const auto cell = met.find(key(x, y));
                    if (cell == met.end())
                        continue;
                    for (const IntPoint &q : cell->second) {
                        if (std::abs(q.X - p.X) <= kReach && std::abs(q.Y - p.Y) <= kReach) {
                            to = q, found = true;
                            break;
                        }
                    }
                }
            }
            if (!found)
                met[key(cx, cy)].push_back(p);
            if (snapped.empty() || !(snapped.back() == to))
                snapped.push_back(to);
        }
        while (snapped.size() > 1 && snapped.back() == snapped.front())
            snapped.pop_back();
        path = std::move(snapped);
    }
}

// Where Clipper's answer passes one point more than once (regions meeting at a corner, a hole
// meeting its outline), which way in goes on to which way out is Clipper's choice, and it may run
// from one region into another that only touches it: four squares round an empty cell, corner to
// corner, come back as one outline round all four with the cell as its hole. Regions are parts by
// the area they share, so at every such point each way in is paired again with the way out that
// bounds the same wedge of material, the first one clockwise (material lies left of every edge of
// the answer), and the loops are traced anew. Regions that meet only at points come apart; a
// hole meeting its outline, or another hole, at a point is traced in one loop with it that passes
// the point twice, which splitAtRepeats parts again into the outline and the hole. When the
// pairing is not one to one (edges of the answer over one another), the answer is kept as it is.
Paths pairedByWedge(const Paths &paths)
{
    std::unordered_map<IntPoint, int, PointHash> visits;
    bool repeated = false;
    for (const Path &path : paths) {
        for (const IntPoint &p : path)
            repeated = ++visits[p] > 1 || repeated;
    }
    if (!repeated)
        return paths;
    // Edges are numbered path by path: edge first[a] + i runs from point i of path a to the next.
    std::vector<size_t> first(paths.size() + 1, 0);
    for (size_t a = 0; a < paths.size(); ++a)
        first[a + 1] = first[a] + paths[a].size();
    const size_t edges = first.back();
    struct Way {
        size_t edge;
        double angle; // of the direction from the point along the edge, or back along it
    };
    std::unordered_map<IntPoint, std::pair<std::vector<Way>, std::vector<Way>>, PointHash> ways; // in, out
    const auto angle = [](const IntPoint &from, const IntPoint &to) {
        return std::atan2(double(to.Y - from.Y), double(to.X - from.X));
    };
    for (size_t a = 0; a < paths.size(); ++a) {
        const Path &path = paths[a];
        const size_t n = path.size();
        for (size_t j = 0; j < n; ++j) {
            if (visits[path[j]] < 2)
                continue;
            const size_t before = (j + n - 1) % n, after = (j + 1) % n;
            auto &[in, out] = ways[path[j]];
            in.push_back({first[a] + before, angle(path[j], path[before])});
            out.push_back({first[a] + j, angle(path[j], path[after])});
        }
    }
    std::vector<size_t> next(edges);
    for (size_t a = 0; a < paths.size(); ++a) {
        for (size_t i = 0; i < paths[a].size(); ++i)
            next[first[a] + i] = first[a] + (i + 1) % paths[a].size();
    }
    for (auto &[point, inOut] : ways) {
        auto &[in, out] = inOut;
        // The ways round the point clockwise, a way in before a way out along the same line (an
        // edge drawn there and back stays a spike of its own loop). Each way in takes the first
        // way out clockwise that no way in between took, as brackets close, starting after the
        // place where most ways out have gone unanswered, so that every way finds its partner.
        struct Around {
            double angle;
            bool in;
            size_t edge;
        };
        std::vector<Around> around;
        around.reserve(in.size() + out.size());
        for (const Way &w : in)
            around.push_back({w.angle, true, w.edge});
        for (const Way &w : out)
            around.push_back({w.angle, false, w.edge});
        std::sort(around.begin(), around.end(), [](const Around &a, const Around &b) {
            return a.angle != b.angle ? a.angle > b.angle : a.in && !b.in;
        });
        size_t startAt = 0;
        int open = 0, lowest = 0;
        for (size_t k = 0; k < around.size(); ++k) {
            open += around[k].in ? 1 : -1;
            if (open < lowest)
                lowest = open, startAt = k + 1;
        }
        std::vector<size_t> waiting;
        for (size_t k = 0; k < around.size(); ++k) {
            const Around &a = around[(startAt + k) % around.size()];
            if (a.in) {
                waiting.push_back(a.edge);
            } else {
                if (waiting.empty())
                    return paths;
                next[waiting.back()] = a.edge;
                waiting.pop_back();
            }
        }
        if (!waiting.empty())
            return paths;
    }
    // The point each edge starts from.
    std::vector<IntPoint> start(edges);
    for (size_t a = 0; a < paths.size(); ++a) {
        for (size_t i = 0; i < paths[a].size(); ++i)
            start[first[a] + i] = paths[a][i];
    }
    Paths traced;
    std::vector<bool> seen(edges, false);
    for (size_t e = 0; e < edges; ++e) {
        if (seen[e])
            continue;
        Path loop;
        for (size_t f = e; !seen[f]; f = next[f]) {
            seen[f] = true;
            loop.push_back(start[f]);
        }
        traced.push_back(std::move(loop));
    }
    return traced;
}

// The loop drawn back by kGiveWayUnits into what it encloses; none when nothing is left.
Paths givenWay(const Path &path)
{
    const bool positive = ClipperLib::Orientation(path);
    Path turned = path;
    if (!positive)
        ClipperLib::ReversePath(turned);
    ClipperLib::ClipperOffset offset(2.0);
    offset.AddPath(turned, ClipperLib::jtMiter, ClipperLib::etClosedPolygon);
    Paths shrunk;
    offset.Execute(shrunk, -kGiveWayUnits);
    if (!positive) {
        for (Path &p : shrunk)
            ClipperLib::ReversePath(p);
    }
    return shrunk;
}

bool keepable(const QPolygonF &loop)
{
    const QRectF box = loop.boundingRect();
    if (box.width() < kMinLoopSizeMm && box.height() < kMinLoopSizeMm)
        return false;
    const double perimeter = loopPerimeter(loop);
    return perimeter > 0.0 && 2.0 * loopArea(loop) / perimeter >= kMinSliverWidthMm;
}

QPolygonF toLoop(const Path &path, const QPointF &origin)
{
    QPolygonF loop;
    loop.reserve(qsizetype(path.size()) + 1);
    for (const IntPoint &p : path)
        loop.append(QPointF(double(p.X) / kRepairScale + origin.x(), double(p.Y) / kRepairScale + origin.y()));
    loop.append(loop.first());
    return loop;
}

// Clipper's answer as loops: cut where it passes a point twice, the loops around empty space that
// touch another (at a point they share, or a vertex on an edge) drawn back, the pieces too small
// to keep left out (counted into `dropped` when given), outer loops first.
QList<QPolygonF> toLoops(Paths paths, const QPointF &origin, RegionKind kind, int *dropped = nullptr)
{
    nodeTouchingVertices(paths);
    if (kind == RegionKind::Material) {
        snapNearPoints(paths);
        paths = pairedByWedge(paths);
    }
    std::vector<Piece> pieces;
    for (const Path &path : paths)
        splitAtRepeats(path, pieces);
    // Pieces of different paths that share a point touch as well.
    std::unordered_map<IntPoint, size_t, PointHash> owner;
    for (size_t i = 0; i < pieces.size(); ++i) {
        for (const IntPoint &p : pieces[i].path) {
            const auto [it, added] = owner.emplace(p, i);
            if (!added && it->second != i)
                pieces[i].touches = pieces[it->second].touches = true;
        }
    }
    QList<QPolygonF> outer, holes;
    const auto keep = [&](const Path &path) {
        if (path.size() < 3)
            return;
        QPolygonF loop = toLoop(path, origin);
        if (!keepable(loop)) {
            if (dropped)
                ++*dropped;
            return;
        }
        (ClipperLib::Orientation(path) ? outer : holes).append(std::move(loop));
    };
    for (const Piece &piece : pieces) {
        const bool aroundEmptySpace = ClipperLib::Orientation(piece.path) == (kind == RegionKind::Openings);
        if (!piece.touches || !aroundEmptySpace) {
            keep(piece.path);
            continue;
        }
        for (const Path &path : givenWay(piece.path))
            keep(path);
    }
    return outer + holes;
}

QPointF lowCorner(const QList<RegionPiece> &pieces)
{
    QRectF box;
    for (const RegionPiece &piece : pieces)
        box = box.united(loopsBounds(piece.adding)).united(loopsBounds(piece.taking));
    return box.topLeft();
}

std::vector<Paths> asItems(const QList<QPolygonF> &loops, const QPointF &origin)
{
    std::vector<Paths> items;
    items.reserve(size_t(loops.size()));
    for (const QPolygonF &loop : loops) {
        Path path = toPath(loop, origin);
        if (path.size() >= 3)
            items.push_back({std::move(path)});
    }
    return items;
}

Paths flattened(const std::vector<Paths> &items)
{
    Paths all;
    for (const Paths &item : items)
        append(all, item);
    return all;
}

} // namespace

bool LoopOverlap::slight() const
{
    return !(area > 0.0 && perimeter > 0.0 && 2.0 * area / perimeter >= kMinSliverWidthMm);
}

QList<QPolygonF> nonZeroLoops(const QPolygonF &loop)
{
    const QPointF origin = loop.boundingRect().topLeft();
    const Path path = toPath(loop, origin);
    if (path.size() < 3)
        return {};
    return toLoops(execute(ClipperLib::ctUnion, {path}, {}, nullptr), origin, RegionKind::Material);
}

LoopOverlap loopOverlap(const QPolygonF &a, const QPolygonF &b)
{
    const QPointF origin = lowCorner({{{a, b}, {}}});
    const Path pa = toPath(a, origin), pb = toPath(b, origin);
    LoopOverlap overlap;
    if (pa.size() < 3 || pb.size() < 3)
        return overlap;
    for (const Path &p : execute(ClipperLib::ctIntersection, {pa}, {pb}, nullptr)) {
        overlap.area += ClipperLib::Area(p) / (kRepairScale * kRepairScale);
        for (size_t i = 0; i < p.size(); ++i) {
            const IntPoint &u = p[i], &v = p[(i + 1) % p.size()];
            overlap.perimeter += std::hypot(double(v.X - u.X), double(v.Y - u.Y)) / kRepairScale;
        }
    }
    return overlap;
}

QList<QPolygonF> unitedRegion(const QList<RegionPiece> &pieces, RegionKind kind, qsizetype *work, int *dropped)
{
    const QPointF origin = lowCorner(pieces);
    std::vector<Paths> regions;
    regions.reserve(size_t(pieces.size()));
    for (const RegionPiece &piece : pieces) {
        std::vector<Paths> adding = asItems(piece.adding, origin);
        if (adding.empty())
            continue;
        const std::vector<Paths> taking = asItems(piece.taking, origin);
        if (taking.empty()) {
            regions.push_back(uniteAll(std::move(adding), work));
            continue;
        }
        // A few loops each way are one call; more are united first.
        const Paths subject = adding.size() <= kLoopsPerCall ? flattened(adding) : uniteAll(std::move(adding), work);
        const Paths clip = taking.size() <= kLoopsPerCall ? flattened(taking) : uniteAll(taking, work);
        regions.push_back(execute(ClipperLib::ctDifference, subject, clip, work));
    }
    if (regions.empty())
        return {};
    Paths region = regions.size() == 1 ? std::move(regions.front()) : uniteAll(std::move(regions), work);
    return toLoops(std::move(region), origin, kind, dropped);
}
