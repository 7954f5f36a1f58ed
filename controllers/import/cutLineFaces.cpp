// Faces of the cut lines where open lines meet outlines: the plane arrangement of the lines that
// meet, and the parts its faces make with the loops around and inside them.
#include "cutLineFaces.h"

#include "importCancel.h"
#include "loopRegions.h"
#include "loopRepair.h"
#include "loopSearch.h"
#include "partMeasures.h"

#include <QHash>

#include <algorithm>
#include <cmath>
#include <numeric>
#include <optional>
#include <vector>

namespace {

// Points this close are one vertex of the arrangement, and a point this close to a segment lies
// on it: far below anything drawn, far above the rounding of a crossing worked out twice.
constexpr double kSameVertexMm = 1e-6;

double squaredLength(const QPointF &d)
{
    return QPointF::dotProduct(d, d);
}

QRectF segmentBox(const QPointF &a, const QPointF &b)
{
    return QRectF(QPointF(std::min(a.x(), b.x()), std::min(a.y(), b.y())),
                  QPointF(std::max(a.x(), b.x()), std::max(a.y(), b.y())));
}

bool boxesMeet(const QRectF &a, const QRectF &b, double margin)
{
    return a.left() - margin <= b.right() && b.left() - margin <= a.right() && a.top() - margin <= b.bottom()
           && b.top() - margin <= a.bottom();
}

// The parameter along a→b of the point of it nearest p, in [0, 1].
double nearestAlong(const QPointF &p, const QPointF &a, const QPointF &b)
{
    const QPointF d = b - a;
    const double l = squaredLength(d);
    return l > 0.0 ? std::clamp(QPointF::dotProduct(p - a, d) / l, 0.0, 1.0) : 0.0;
}

// Where segments a→b and c→d cross, as the parameters along each, when they are not parallel and
// cross within both (ends included).
std::optional<std::pair<double, double>> crossing(const QPointF &a, const QPointF &b, const QPointF &c,
                                                  const QPointF &d)
{
    const QPointF r = b - a, s = d - c;
    const double denominator = r.x() * s.y() - r.y() * s.x();
    const double scale = std::sqrt(squaredLength(r) * squaredLength(s));
    if (!(std::abs(denominator) > 1e-12 * scale))
        return std::nullopt;
    const QPointF q = c - a;
    const double t = (q.x() * s.y() - q.y() * s.x()) / denominator;
    const double u = (q.x() * r.y() - q.y() * r.x()) / denominator;
    constexpr double kSlack = 1e-12;
    if (t < -kSlack || t > 1.0 + kSlack || u < -kSlack || u > 1.0 + kSlack)
        return std::nullopt;
    return std::make_pair(std::clamp(t, 0.0, 1.0), std::clamp(u, 0.0, 1.0));
}

struct Segment {
    QPointF a, b;
    int stroke = 0;
    bool startsOpen = false; // a is the first point of an open stroke
    bool endsOpen = false;   // b is the last point of an open stroke
};

// Segments filed in the cells of a uniform grid their boxes (grown by the joining distance) cover.
class SegmentGrid
{
public:
    // False when the segments would take more than `limit` cell entries.
    bool build(const std::vector<Segment> &segments, qsizetype limit)
    {
        QRectF all;
        for (const Segment &s : segments)
            all = all.united(segmentBox(s.a, s.b).adjusted(-1e-9, -1e-9, 1e-9, 1e-9));
        m_origin = all.topLeft();
        const double extent = std::max(all.width(), all.height());
        m_cell = std::max(extent / std::max(1.0, std::sqrt(double(segments.size()))), 0.5);
        qsizetype entries = 0;
        m_filed.reserve(segments.size());
        for (size_t i = 0; i < segments.size(); ++i) {
            m_filed.push_back(cellsOf(segmentBox(segments[i].a, segments[i].b)));
            const auto [x0, y0, x1, y1] = m_filed.back();
            entries += (x1 - x0 + 1) * (y1 - y0 + 1);
            if (entries > limit)
                return false;
            for (qint64 x = x0; x <= x1; ++x) {
                for (qint64 y = y0; y <= y1; ++y)
                    m_cells[key(x, y)].push_back(int(i));
            }
        }
        return true;
    }

    struct CellRange {
        qint64 x0, y0, x1, y1;
    };
    CellRange cellsOf(const QRectF &box) const
    {
        const double g = kLineEndJoinMm;
        return {cellOf(box.left() - g, m_origin.x()), cellOf(box.top() - g, m_origin.y()),
                cellOf(box.right() + g, m_origin.x()), cellOf(box.bottom() + g, m_origin.y())};
    }
    // The cells segment i was filed in.
    const CellRange &filed(int i) const { return m_filed[size_t(i)]; }
    const std::vector<int> *at(qint64 x, qint64 y) const
    {
        const auto it = m_cells.constFind(key(x, y));
        return it == m_cells.cend() ? nullptr : &*it;
    }
    template<typename Visit>
    void forEachCell(Visit visit) const
    {
        for (auto it = m_cells.cbegin(); it != m_cells.cend(); ++it)
            visit(qint64(it.key() >> 32) - kBias, qint64(it.key() & 0xffffffffu) - kBias, it.value());
    }

private:
    static constexpr qint64 kBias = qint64(1) << 30;
    qint64 cellOf(double v, double origin) const
    {
        return qint64(std::clamp(std::floor((v - origin) / m_cell), -1e9, 1e9));
    }
    static quint64 key(qint64 x, qint64 y) { return (quint64(x + kBias) << 32) | quint64(y + kBias); }

    QPointF m_origin;
    double m_cell = 1.0;
    QHash<quint64, std::vector<int>> m_cells;
    std::vector<CellRange> m_filed;
};

// The vertices of the arrangement: points within kSameVertexMm of one another are one.
class Vertices
{
public:
    int of(const QPointF &p)
    {
        const qint64 cx = cell(p.x()), cy = cell(p.y());
        for (qint64 x = cx - 1; x <= cx + 1; ++x) {
            for (qint64 y = cy - 1; y <= cy + 1; ++y) {
                const auto it = m_byCell.constFind(std::make_pair(x, y));
                if (it == m_byCell.cend())
                    continue;
                for (const int v : *it) {
                    if (squaredLength(points[v] - p) <= kSameVertexMm * kSameVertexMm)
                        return v;
                }
            }
        }
        points.push_back(p);
        m_byCell[std::make_pair(cx, cy)].push_back(int(points.size() - 1));
        return int(points.size() - 1);
    }
    std::vector<QPointF> points;

private:
    static qint64 cell(double v) { return qint64(std::floor(v / (4.0 * kSameVertexMm))); }
    QHash<std::pair<qint64, qint64>, std::vector<int>> m_byCell;
};

// The plane graph of the noded segments: its edges, each once whatever strokes drew it, and the
// walk around its faces.
class PlaneGraph
{
public:
    PlaneGraph(std::vector<QPointF> points, int strokes) : m_points(std::move(points)), m_strokes(strokes) {}

    void addEdge(int u, int v, int stroke)
    {
        if (u == v)
            return;
        const quint64 k = u < v ? (quint64(u) << 32) | quint64(v) : (quint64(v) << 32) | quint64(u);
        const auto it = m_edgeOf.constFind(k);
        if (it != m_edgeOf.cend()) {
            m_edges[size_t(*it)].strokes.push_back(stroke);
            return;
        }
        m_edgeOf.insert(k, int(m_edges.size()));
        m_edges.push_back({u, v, {stroke}, true});
    }

    ArrangementFaces faces()
    {
        ArrangementFaces found;
        found.bounds = QList<bool>(m_strokes, false);
        // Each round leaves out the stubs, walks the faces, and leaves out the edges a face walks
        // both ways (a line that only joins two outlines); a few rounds leave none.
        for (int round = 0; round < 8; ++round) {
            pruneStubs();
            std::vector<int> faceOf;
            std::vector<std::vector<int>> walks = walkFaces(faceOf);
            bool bridged = false;
            for (size_t e = 0; e < m_edges.size(); ++e) {
                if (m_edges[e].live && faceOf[2 * e] == faceOf[2 * e + 1]) {
                    m_edges[e].live = false;
                    bridged = true;
                }
            }
            if (bridged)
                continue;
            for (const std::vector<int> &walk : walks) {
                QPolygonF face;
                face.reserve(qsizetype(walk.size()) + 1);
                for (const int h : walk)
                    face.append(m_points[size_t(origin(h))]);
                face.append(face.first());
                double twice = 0.0;
                for (qsizetype i = 0; i + 1 < face.size(); ++i)
                    twice += face[i].x() * face[i + 1].y() - face[i + 1].x() * face[i].y();
                if (!(twice > 0.0))
                    continue;
                found.faces.append(face);
                for (const int h : walk) {
                    for (const int s : m_edges[size_t(h / 2)].strokes)
                        found.bounds[s] = true;
                }
            }
            return found;
        }
        found.complete = false;
        return found;
    }

private:
    struct Edge {
        int u, v;
        std::vector<int> strokes;
        bool live;
    };

    int origin(int h) const { return h % 2 == 0 ? m_edges[size_t(h / 2)].u : m_edges[size_t(h / 2)].v; }
    int target(int h) const { return origin(h ^ 1); }

    void pruneStubs()
    {
        std::vector<int> degree(m_points.size(), 0);
        std::vector<std::vector<int>> at(m_points.size());
        for (size_t e = 0; e < m_edges.size(); ++e) {
            if (!m_edges[e].live)
                continue;
            ++degree[size_t(m_edges[e].u)], ++degree[size_t(m_edges[e].v)];
            at[size_t(m_edges[e].u)].push_back(int(e)), at[size_t(m_edges[e].v)].push_back(int(e));
        }
        std::vector<int> queue;
        for (size_t v = 0; v < degree.size(); ++v) {
            if (degree[v] == 1)
                queue.push_back(int(v));
        }
        while (!queue.empty()) {
            const int v = queue.back();
            queue.pop_back();
            for (const int e : at[size_t(v)]) {
                Edge &edge = m_edges[size_t(e)];
                if (!edge.live)
                    continue;
                edge.live = false;
                const int other = edge.u == v ? edge.v : edge.u;
                --degree[size_t(v)];
                if (--degree[size_t(other)] == 1)
                    queue.push_back(other);
            }
        }
    }

    // The faces as walks of half-edges (2e runs edge e from u to v, 2e + 1 back), each face on the
    // left of its half-edges; `faceOf` tells each half-edge's face, -1 for those of dead edges.
    std::vector<std::vector<int>> walkFaces(std::vector<int> &faceOf) const
    {
        const size_t halves = 2 * m_edges.size();
        std::vector<std::vector<std::pair<double, int>>> around(m_points.size());
        for (size_t e = 0; e < m_edges.size(); ++e) {
            if (!m_edges[e].live)
                continue;
            for (const int h : {int(2 * e), int(2 * e + 1)}) {
                const QPointF d = m_points[size_t(target(h))] - m_points[size_t(origin(h))];
                around[size_t(origin(h))].push_back({std::atan2(d.y(), d.x()), h});
            }
        }
        std::vector<int> position(halves, -1);
        for (auto &list : around) {
            std::sort(list.begin(), list.end());
            for (size_t i = 0; i < list.size(); ++i)
                position[size_t(list[i].second)] = int(i);
        }
        // At the vertex a half-edge reaches, its face goes on along the half-edge next clockwise
        // from the way back.
        auto next = [&](int h) {
            const int back = h ^ 1;
            const auto &list = around[size_t(origin(back))];
            const size_t at = size_t(position[size_t(back)]);
            return list[(at + list.size() - 1) % list.size()].second;
        };
        faceOf.assign(halves, -1);
        std::vector<std::vector<int>> walks;
        for (size_t h0 = 0; h0 < halves; ++h0) {
            if (position[h0] < 0 || faceOf[h0] >= 0)
                continue;
            std::vector<int> walk;
            for (int h = int(h0); faceOf[size_t(h)] < 0; h = next(h)) {
                faceOf[size_t(h)] = int(walks.size());
                walk.push_back(h);
            }
            walks.push_back(std::move(walk));
        }
        return walks;
    }

    std::vector<QPointF> m_points;
    int m_strokes;
    std::vector<Edge> m_edges;
    QHash<quint64, int> m_edgeOf;
};

// Moves each open end that lies within the joining distance of another stroke onto it: onto the
// nearest vertex within that distance, else onto the nearest point of a segment.
void snapOpenEnds(std::vector<Segment> &segments, const SegmentGrid &grid)
{
    const double reach = kLineEndJoinMm * kLineEndJoinMm * (1.0 + 1e-9);
    for (size_t i = 0; i < segments.size(); ++i) {
        for (const bool start : {true, false}) {
            if (start ? !segments[i].startsOpen : !segments[i].endsOpen)
                continue;
            const QPointF end = start ? segments[i].a : segments[i].b;
            double vertexBest = reach, pointBest = reach;
            std::optional<QPointF> vertex, point;
            const auto range = grid.cellsOf(QRectF(end, end));
            for (qint64 x = range.x0; x <= range.x1; ++x) {
                for (qint64 y = range.y0; y <= range.y1; ++y) {
                    const std::vector<int> *cell = grid.at(x, y);
                    if (!cell)
                        continue;
                    for (const int j : *cell) {
                        const Segment &s = segments[size_t(j)];
                        if (s.stroke == segments[i].stroke)
                            continue;
                        for (const QPointF &v : {s.a, s.b}) {
                            if (const double d = squaredLength(v - end); d <= vertexBest)
                                vertexBest = d, vertex = v;
                        }
                        const QPointF on = s.a + nearestAlong(end, s.a, s.b) * (s.b - s.a);
                        if (const double d = squaredLength(on - end); d <= pointBest)
                            pointBest = d, point = on;
                    }
                }
            }
            const std::optional<QPointF> to = vertex ? vertex : point;
            if (!to)
                continue;
            (start ? segments[i].a : segments[i].b) = *to;
        }
    }
}

// The points where each segment meets another, as parameters along it; false once `work` pairs
// were compared.
bool nodeSegments(const std::vector<Segment> &segments, const SegmentGrid &grid, qsizetype work,
                  std::vector<std::vector<std::pair<double, QPointF>>> &nodes)
{
    nodes.assign(segments.size(), {});
    const double touch = kSameVertexMm * kSameVertexMm;
    bool enough = true;
    grid.forEachCell([&](qint64 x, qint64 y, const std::vector<int> &cell) {
        if (!enough)
            return;
        for (size_t p = 0; p < cell.size(); ++p) {
            const Segment &s = segments[size_t(cell[p])];
            const QRectF sBox = segmentBox(s.a, s.b);
            for (size_t q = p + 1; q < cell.size(); ++q) {
                if (--work < 0) {
                    enough = false;
                    return;
                }
                const Segment &o = segments[size_t(cell[q])];
                const QRectF oBox = segmentBox(o.a, o.b);
                if (!boxesMeet(sBox, oBox, kSameVertexMm))
                    continue;
                // A pair that shares several cells is taken in the first of them only.
                const auto &sr = grid.filed(cell[p]), &orr = grid.filed(cell[q]);
                if (x != std::max(sr.x0, orr.x0) || y != std::max(sr.y0, orr.y0))
                    continue;
                const int i = cell[p], j = cell[q];
                if (const auto met = crossing(s.a, s.b, o.a, o.b)) {
                    const QPointF at = s.a + met->first * (s.b - s.a);
                    nodes[size_t(i)].push_back({met->first, at});
                    nodes[size_t(j)].push_back({met->second, at});
                }
                // Ends on the other segment: touching, or running along it.
                for (const auto &[end, on, onIndex] : {std::tuple{s.a, &o, j}, std::tuple{s.b, &o, j},
                                                       std::tuple{o.a, &s, i}, std::tuple{o.b, &s, i}}) {
                    const double t = nearestAlong(end, on->a, on->b);
                    if (squaredLength(on->a + t * (on->b - on->a) - end) <= touch)
                        nodes[size_t(onIndex)].push_back({t, end});
                }
            }
        }
    });
    return enough;
}

} // namespace

ArrangementFaces arrangementFaces(const QList<QPolygonF> &strokes, const QList<bool> &open, qsizetype work)
{
    ArrangementFaces none;
    none.bounds = QList<bool>(strokes.size(), false);
    std::vector<Segment> segments;
    for (qsizetype k = 0; k < strokes.size(); ++k) {
        const QPolygonF &stroke = strokes[k];
        const size_t first = segments.size();
        for (qsizetype i = 0; i + 1 < stroke.size(); ++i) {
            if (squaredLength(stroke[i + 1] - stroke[i]) > kSameVertexMm * kSameVertexMm)
                segments.push_back({stroke[i], stroke[i + 1], int(k), false, false});
        }
        if (segments.size() > first && open[k]) {
            segments[first].startsOpen = true;
            segments.back().endsOpen = true;
        }
    }
    if (segments.size() < 3)
        return none;
    SegmentGrid grid;
    if (!grid.build(segments, work)) {
        none.complete = false;
        return none;
    }
    snapOpenEnds(segments, grid);
    std::vector<std::vector<std::pair<double, QPointF>>> nodes;
    if (!nodeSegments(segments, grid, work, nodes)) {
        none.complete = false;
        return none;
    }
    Vertices vertices;
    std::vector<std::tuple<int, int, int>> edges;
    for (size_t i = 0; i < segments.size(); ++i) {
        std::vector<std::pair<double, QPointF>> &along = nodes[i];
        along.push_back({0.0, segments[i].a});
        along.push_back({1.0, segments[i].b});
        std::sort(along.begin(), along.end(), [](const auto &l, const auto &r) { return l.first < r.first; });
        int from = vertices.of(along.front().second);
        for (size_t k = 1; k < along.size(); ++k) {
            const int to = vertices.of(along[k].second);
            if (to != from)
                edges.push_back({from, to, segments[i].stroke});
            from = to;
        }
    }
    PlaneGraph graph(std::move(vertices.points), int(strokes.size()));
    for (const auto &[u, v, stroke] : edges)
        graph.addEdge(u, v, stroke);
    return graph.faces();
}

namespace {

// Loops and open lines by union of the sets they meet.
class Sets
{
public:
    explicit Sets(qsizetype n) : m_parent(size_t(n)) { std::iota(m_parent.begin(), m_parent.end(), 0); }
    qsizetype find(qsizetype i)
    {
        while (m_parent[size_t(i)] != i)
            i = m_parent[size_t(i)] = m_parent[size_t(m_parent[size_t(i)])];
        return i;
    }
    void join(qsizetype a, qsizetype b) { m_parent[size_t(find(a))] = find(b); }

private:
    std::vector<qsizetype> m_parent;
};

// Whether two strokes meet: some segments of them cross or touch, or an end of an open one lies
// within the joining distance of the other.
bool strokesMeet(const QPolygonF &a, bool aOpen, const QPolygonF &b, bool bOpen)
{
    const double reach = kLineEndJoinMm * kLineEndJoinMm * (1.0 + 1e-9);
    auto endNear = [&](const QPointF &end, const QPolygonF &other) {
        for (qsizetype i = 0; i + 1 < other.size(); ++i) {
            if (squaredDistanceToSegment(end, other[i], other[i + 1]) <= reach)
                return true;
        }
        return false;
    };
    if (aOpen && a.size() >= 2 && (endNear(a.first(), b) || endNear(a.last(), b)))
        return true;
    if (bOpen && b.size() >= 2 && (endNear(b.first(), a) || endNear(b.last(), a)))
        return true;
    const QRectF bBox = b.boundingRect();
    for (qsizetype i = 0; i + 1 < a.size(); ++i) {
        const QRectF sBox = segmentBox(a[i], a[i + 1]);
        if (!boxesMeet(sBox, bBox, kSameVertexMm))
            continue;
        for (qsizetype j = 0; j + 1 < b.size(); ++j) {
            if (!boxesMeet(sBox, segmentBox(b[j], b[j + 1]), kSameVertexMm))
                continue;
            if (crossing(a[i], a[i + 1], b[j], b[j + 1])
                || squaredDistanceToSegment(a[i], b[j], b[j + 1]) <= kSameVertexMm * kSameVertexMm
                || squaredDistanceToSegment(b[j], a[i], a[i + 1]) <= kSameVertexMm * kSameVertexMm)
                return true;
        }
    }
    return false;
}

// One arrangement's faces, with the loops of the drawing that go to each.
struct FaceGroup {
    QList<QPolygonF> faces;
    QList<QRectF> boxes;
    QList<double> areas;
    // Per face, the loops that lie in it (its own holes, islands, faces of the group inside it).
    QList<QList<QPolygonF>> inside;
    // Loops in the group's faces together but in none alone: cut whole from each face under them.
    QList<QPolygonF> cutWhole;
    QList<QPolygonF> outline; // the outer loops of the group's faces together
};

// A point just inside a counter-clockwise face: left of the middle of its longest edge.
QPointF pointInside(const QPolygonF &face)
{
    qsizetype longest = 0;
    double best = -1.0;
    for (qsizetype i = 0; i + 1 < face.size(); ++i) {
        if (const double l = squaredLength(face[i + 1] - face[i]); l > best)
            best = l, longest = i;
    }
    const QPointF a = face[longest], b = face[longest + 1];
    const QPointF d = (b - a) / std::sqrt(std::max(best, 1e-300));
    return 0.5 * (a + b) + 1e-4 * QPointF(-d.y(), d.x());
}

bool holds(const QPolygonF &outer, double outerArea, const QRectF &outerBox, const QPolygonF &inner,
           double innerArea, const QRectF &innerBox)
{
    const double t = kOutlineToleranceMm;
    return outerArea > innerArea && outerBox.adjusted(-t, -t, t, t).contains(innerBox)
           && LoopRegion(outer).holds(inner, innerBox, t);
}

double boxOverlap(const QRectF &a, const QRectF &b)
{
    const QRectF i = a.intersected(b);
    return i.isValid() ? i.width() * i.height() : 0.0;
}

// The open lines and material loops that meet, as sets of indices (open lines as ~index into
// `opens`), each holding an open line and something it meets. Loops inside an outline of material
// (holes) take no part.
QList<QList<qsizetype>> meetingSets(const QList<QPolygonF> &loops, const QList<double> &area,
                                    const QList<QRectF> &rect, const QList<QPolygonF> &opens)
{
    const qsizetype n = loops.size(), m = opens.size();
    QList<QRectF> boxes = rect;
    for (const QPolygonF &line : opens)
        boxes.append(line.boundingRect());
    const MeetingBoxes meeting(boxes, kLineEndJoinMm);
    if (!meeting.valid())
        return {};
    QList<std::pair<qsizetype, qsizetype>> pairs;
    const bool compared = meeting.forEachMeetingPair(
        qsizetype(200'000'000),
        [&](qsizetype i, qsizetype j) {
            if (i < n && j < n)
                return true;
            const QPolygonF &a = i < n ? loops[i] : opens[i - n];
            const QPolygonF &b = j < n ? loops[j] : opens[j - n];
            if (strokesMeet(a, i >= n, b, j >= n))
                pairs.append({i, j});
            return !ImportCancel::requested();
        });
    if (!compared || pairs.isEmpty())
        return {};
    // A loop met by an open line is a hole when an odd number of loops hold it.
    QList<int> holders(n, -1);
    std::optional<HolderCandidates> search;
    std::vector<qsizetype> candidates;
    std::vector<std::optional<LoopRegion>> regions(static_cast<size_t>(n));
    auto holdsLoop = [&](qsizetype c, qsizetype i) {
        const double t = kOutlineToleranceMm;
        if (!(area[c] > area[i]) || !rect[c].adjusted(-t, -t, t, t).contains(rect[i]))
            return false;
        if (!regions[size_t(c)])
            regions[size_t(c)].emplace(loops[c]);
        return regions[size_t(c)]->holds(loops[i], rect[i], t);
    };
    auto isHole = [&](qsizetype i) {
        if (holders[i] < 0) {
            if (!search)
                search.emplace(rect);
            candidates.clear();
            search->candidates(rect[i], candidates);
            int count = 0;
            for (const qsizetype c : candidates) {
                if (c != i && holdsLoop(c, i))
                    ++count;
            }
            holders[i] = count;
        }
        return holders[i] % 2 == 1;
    };
    Sets sets(n + m);
    QList<bool> taken(n + m, false);
    for (const auto &[i, j] : std::as_const(pairs)) {
        if ((i < n && isHole(i)) || (j < n && isHole(j)))
            continue;
        sets.join(i, j);
        taken[i] = taken[j] = true;
    }
    QHash<qsizetype, QList<qsizetype>> bySet;
    for (qsizetype k = 0; k < n + m; ++k) {
        if (taken[k])
            bySet[sets.find(k)].append(k < n ? k : ~(k - n));
    }
    QList<QList<qsizetype>> out;
    QList<qsizetype> keys = bySet.keys();
    std::sort(keys.begin(), keys.end());
    for (const qsizetype k : std::as_const(keys))
        out.append(bySet.value(k));
    return out;
}

// loopsToParts's parts of `loops` appended to `parts` and `bounds`; false when it refused them.
bool appendParts(QList<QPolygonF> &&loops, QList<ImportedPart> &parts, QList<QRectF> &bounds, DrawingPoints *points)
{
    if (loops.isEmpty())
        return true;
    QList<QRectF> partBounds;
    QList<ImportedPart> made = loopsToParts(std::move(loops), &partBounds, CrossingLoops::Join, points);
    if (made.isEmpty())
        return !(points && points->exceeded()) && !ImportCancel::requested();
    parts.append(std::move(made));
    bounds.append(partBounds);
    return true;
}

// The drawing's loops with their areas and boxes, measured once.
struct MeasuredLoops {
    const QList<QPolygonF> &loops;
    QList<double> area;
    QList<QRectF> rect;
    explicit MeasuredLoops(const QList<QPolygonF> &drawn) : loops(drawn), area(drawn.size()), rect(drawn.size())
    {
        for (qsizetype i = 0; i < drawn.size(); ++i) {
            area[i] = loopArea(drawn[i]);
            rect[i] = drawn[i].boundingRect();
        }
    }
    bool holdsFace(qsizetype i, const FaceGroup &group, qsizetype f) const
    {
        return holds(loops[i], area[i], rect[i], group.faces[f], group.areas[f], group.boxes[f]);
    }
    bool heldBy(const QPolygonF &outer, double outerArea, const QRectF &outerBox, qsizetype i) const
    {
        return holds(outer, outerArea, outerBox, loops[i], area[i], rect[i]);
    }
};

// The open lines of `skipped` that have their points, and where each record is.
struct OpenLines {
    QList<QPolygonF> lines;
    QList<qsizetype> records;
};

OpenLines openLinesOf(const QList<SkippedOutline> &skipped)
{
    OpenLines open;
    for (qsizetype k = 0; k < skipped.size(); ++k) {
        if (skipped[k].kind == SkippedOutline::OpenPath && skipped[k].outline.size() >= 2) {
            open.records.append(k);
            open.lines.append(skipped[k].outline);
        }
    }
    return open;
}

// The faces of every set's arrangement, with the loops that made them and the open lines that
// bound one.
struct Arrangements {
    QList<FaceGroup> groups;
    QList<bool> inArrangement; // per loop
    QList<bool> lineBounds;    // per open line
};

// The faces an arrangement found as the import keeps loops: simple (a face touching itself at a
// vertex is the simple loops it encloses), tiny ones dropped, slivers recorded in `skipped`.
FaceGroup keptFaces(const QList<QPolygonF> &faces, QList<SkippedOutline> &skipped)
{
    QList<QPolygonF> simple;
    for (const QPolygonF &face : faces) {
        bool repaired = false;
        for (const QPolygonF &piece : simpleLoopsOf(face, repaired)) {
            if (!repaired || loopIsCounterClockwise(piece))
                simple.append(piece);
        }
    }
    FaceGroup group;
    for (const QPolygonF &face : std::as_const(simple)) {
        const double a = loopArea(face), perimeter = loopPerimeter(face);
        const QRectF box = face.boundingRect();
        if (box.width() < kMinLoopSizeMm && box.height() < kMinLoopSizeMm)
            continue;
        if (!(perimeter > 0.0) || 2.0 * a / perimeter < kMinSliverWidthMm) {
            skipped.append({SkippedOutline::Sliver, box});
            continue;
        }
        group.faces.append(face);
        group.boxes.append(box);
        group.areas.append(a);
    }
    return group;
}

// Each set's arrangement; nothing when the import is cancelled.
std::optional<Arrangements> arrangementsOf(const QList<QList<qsizetype>> &sets, const QList<QPolygonF> &loops,
                                           const QList<QPolygonF> &lines, QList<SkippedOutline> &skipped)
{
    Arrangements made{{}, QList<bool>(loops.size(), false), QList<bool>(lines.size(), false)};
    for (const QList<qsizetype> &set : sets) {
        if (ImportCancel::requested())
            return std::nullopt;
        QList<QPolygonF> strokes;
        QList<bool> open;
        for (const qsizetype k : set) {
            strokes.append(k >= 0 ? loops[k] : lines[~k]);
            open.append(k < 0);
        }
        const ArrangementFaces found = arrangementFaces(strokes, open);
        if (!found.complete || found.faces.isEmpty())
            continue;
        for (qsizetype s = 0; s < set.size(); ++s) {
            if (set[s] >= 0)
                made.inArrangement[set[s]] = true;
            else if (found.bounds[s])
                made.lineBounds[~set[s]] = true;
        }
        made.groups.append(keptFaces(found.faces, skipped));
    }
    return made;
}

// The group without the faces that lie inside another of its faces (an outline joined to another
// by a line only): those are loops of that face. Its outline is worked out.
FaceGroup topFaces(const FaceGroup &group)
{
    QList<bool> nested(group.faces.size(), false);
    QList<QList<QPolygonF>> inside(group.faces.size());
    for (qsizetype f = 0; f < group.faces.size(); ++f) {
        const QPointF p = pointInside(group.faces[f]);
        qsizetype container = -1;
        for (qsizetype g = 0; g < group.faces.size(); ++g) {
            if (g != f && group.areas[g] > group.areas[f] && group.boxes[g].contains(group.boxes[f])
                && group.faces[g].containsPoint(p, Qt::OddEvenFill)
                && (container < 0 || group.areas[g] < group.areas[container]))
                container = g;
        }
        if (container >= 0) {
            nested[f] = true;
            inside[container].append(group.faces[f]);
        }
    }
    FaceGroup top;
    for (qsizetype f = 0; f < group.faces.size(); ++f) {
        if (nested[f])
            continue;
        top.faces.append(group.faces[f]);
        top.boxes.append(group.boxes[f]);
        top.areas.append(group.areas[f]);
        top.inside.append(inside[f]);
    }
    top.outline = unitedRegion({RegionPiece{top.faces, {}}}, RegionKind::Material);
    for (qsizetype k = top.outline.size() - 1; k >= 0; --k) {
        if (!loopIsCounterClockwise(top.outline[k]))
            top.outline.removeAt(k);
    }
    return top;
}

// The groups that lie in no other loop of the drawing, their faces each a part; the faces of a
// group inside one of them go to `leftOver`, to nest like any other loop.
QList<FaceGroup *> standingGroups(QList<FaceGroup> &groups, const QList<qsizetype> &others,
                                  const MeasuredLoops &drawn, QList<QPolygonF> &leftOver)
{
    QList<FaceGroup *> standing;
    for (FaceGroup &group : groups) {
        bool held = false;
        for (qsizetype f = 0; f < group.faces.size() && !held; ++f) {
            for (const qsizetype i : others) {
                if (drawn.holdsFace(i, group, f)) {
                    held = true;
                    break;
                }
            }
        }
        if (held) {
            leftOver.append(group.faces);
            continue;
        }
        group = topFaces(group);
        standing.append(&group);
    }
    return standing;
}

// Each other loop goes to the smallest face that holds it; else, when the faces of a group hold
// it together, it is cut whole from them; else it meets the face its box overlaps most as
// loopsToParts meets loops (a notch, a lug, a part joined); else it is a loop of its own.
void placeOtherLoops(const QList<qsizetype> &others, const QList<FaceGroup *> &standing,
                     const MeasuredLoops &drawn, QList<QPolygonF> &leftOver)
{
    for (const qsizetype i : others) {
        const QPolygonF &loop = drawn.loops[i];
        FaceGroup *into = nullptr;
        qsizetype face = -1;
        for (FaceGroup *group : standing) {
            for (qsizetype f = 0; f < group->faces.size(); ++f) {
                if ((!into || group->areas[f] < into->areas[face])
                    && drawn.heldBy(group->faces[f], group->areas[f], group->boxes[f], i))
                    into = group, face = f;
            }
        }
        if (into) {
            into->inside[face].append(loop);
            continue;
        }
        for (FaceGroup *group : standing) {
            for (const QPolygonF &outer : std::as_const(group->outline)) {
                if (!into && drawn.heldBy(outer, loopArea(outer), outer.boundingRect(), i))
                    into = group;
            }
        }
        if (into) {
            into->cutWhole.append(loop);
            continue;
        }
        double overlap = 0.0;
        for (FaceGroup *group : standing) {
            for (qsizetype f = 0; f < group->faces.size(); ++f) {
                if (const double o = boxOverlap(group->boxes[f], drawn.rect[i]); o > overlap)
                    into = group, face = f, overlap = o;
            }
        }
        if (into)
            into->inside[face].append(loop);
        else
            leftOver.append(loop);
    }
}

// The parts of every standing face, the loops cut whole taken from it, then those of the loops
// left over; false when a repair was refused or the import cancelled.
bool partsOfFaces(const QList<FaceGroup *> &standing, QList<QPolygonF> &&leftOver, QList<ImportedPart> &parts,
                  QList<QRectF> &bounds, DrawingPoints *points)
{
    for (const FaceGroup *group : standing) {
        for (qsizetype f = 0; f < group->faces.size(); ++f) {
            if (ImportCancel::requested())
                return false;
            QList<QPolygonF> taking;
            for (const QPolygonF &hole : group->cutWhole) {
                if (hole.boundingRect().intersects(group->boxes[f]))
                    taking.append(hole);
            }
            QList<QPolygonF> faceLoops =
                taking.isEmpty() ? QList<QPolygonF>{group->faces[f]}
                                 : unitedRegion({RegionPiece{{group->faces[f]}, taking}}, RegionKind::Material);
            faceLoops.append(group->inside[f]);
            if (!appendParts(std::move(faceLoops), parts, bounds, points))
                return false;
        }
    }
    return appendParts(std::move(leftOver), parts, bounds, points);
}

// The parts largest contour first, as loopsToParts gives them, their bounds with them.
void sortLargestFirst(QList<ImportedPart> &parts, QList<QRectF> &bounds)
{
    std::vector<qsizetype> order(size_t(parts.size()));
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(),
                     [&](qsizetype a, qsizetype b) { return parts[a].contourArea > parts[b].contourArea; });
    QList<ImportedPart> sorted;
    QList<QRectF> sortedBounds;
    for (const qsizetype k : order) {
        sorted.append(std::move(parts[k]));
        sortedBounds.append(bounds[k]);
    }
    parts = std::move(sorted);
    bounds = std::move(sortedBounds);
}

} // namespace

QList<ImportedPart> cutLinesToParts(QList<QPolygonF> &&loops, QList<SkippedOutline> &skipped,
                                    QList<QRectF> *partBounds, DrawingPoints *points)
{
    auto asDrawn = [&] {
        return loops.isEmpty() ? QList<ImportedPart>{}
                               : loopsToParts(std::move(loops), partBounds, CrossingLoops::Join, points);
    };
    const OpenLines open = openLinesOf(skipped);
    if (open.lines.isEmpty())
        return asDrawn();
    const MeasuredLoops drawn(loops);
    const QList<QList<qsizetype>> sets = meetingSets(loops, drawn.area, drawn.rect, open.lines);
    if (sets.isEmpty())
        return asDrawn();
    std::optional<Arrangements> made = arrangementsOf(sets, loops, open.lines, skipped);
    if (!made)
        return {};
    if (made->groups.isEmpty())
        return asDrawn();

    QList<qsizetype> others;
    for (qsizetype i = 0; i < loops.size(); ++i) {
        if (!made->inArrangement[i])
            others.append(i);
    }
    QList<QPolygonF> leftOver;
    const QList<FaceGroup *> standing = standingGroups(made->groups, others, drawn, leftOver);
    placeOtherLoops(others, standing, drawn, leftOver);
    QList<ImportedPart> parts;
    QList<QRectF> bounds;
    if (!partsOfFaces(standing, std::move(leftOver), parts, bounds, points))
        return {};
    sortLargestFirst(parts, bounds);
    if (partBounds)
        *partBounds = bounds;
    for (qsizetype k = open.records.size() - 1; k >= 0; --k) {
        if (made->lineBounds[k])
            skipped.removeAt(open.records[k]);
    }
    return parts;
}
