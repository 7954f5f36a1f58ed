// Clean-up of one block's outline paths after the read: duplicates out, pieces chained end to
// end, the result ordered by size.
#include "dxfImport.h"

#include <QHash>
#include <QLineF>
#include <QSet>

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <utility>
#include <vector>

namespace {

// Sub-paths whose ends lie within this of each other are one chain, and a chain whose ends lie
// this close is a loop: the hairline gaps CAD exports leave between pieces of one outline (0.01 to
// 0.035 mm between an arc and the line it should meet) close, while the narrowest kerf is still
// twice as wide.
constexpr double kChainJoinMm = 0.05;
// A MoveTo this close to the current point continues the piece instead of starting a new one.
constexpr double kMoveContinuesMm = 0.001;
// Two pieces are the same when every point agrees within this (the key's own resolution).
constexpr double kSamePieceMm = 0.001;
constexpr double kEndpointCellMm = 2.0;

// Rounds half away from zero; values beyond the 64-bit range saturate instead of overflowing.
qint64 roundAway(double v)
{
    if (!std::isfinite(v))
        return 0;
    constexpr double kLimit = 9.0e18;
    v = std::clamp(v, -kLimit, kLimit);
    return static_cast<qint64>(v >= 0.0 ? v + 0.5 : v - 0.5);
}

int cellIndex(double v)
{
    const double cell = std::floor(v / kEndpointCellMm);
    if (!std::isfinite(cell))
        return 0;
    return static_cast<int>(std::clamp(cell, double(std::numeric_limits<int>::min()),
                                       double(std::numeric_limits<int>::max())));
}

double squaredDistance(QPointF a, QPointF b)
{
    const QPointF d = a - b;
    return QPointF::dotProduct(d, d);
}

// The joining distance squared, with room for coordinates written to a few decimals: ends exactly
// the joining distance apart meet.
constexpr double kJoinSquared = kChainJoinMm * kChainJoinMm * (1.0 + 1e-9);

// Ends that meet: within the joining distance of each other.
bool meetsWithin(QPointF a, QPointF b)
{
    return squaredDistance(a, b) <= kJoinSquared;
}

QPointF pointOf(const QPainterPath::Element &e) { return QPointF(e.x, e.y); }

// A cheap 64-bit FNV-style signature of a path: element count, bounding box and a sample of
// about nine elements plus the last, all at 0.02 mm resolution. Equal paths sign equally.
quint64 pathSignature(const QPainterPath &path)
{
    const int n = path.elementCount();
    quint64 h = static_cast<quint64>(static_cast<qint64>(n));
    auto mix = [&h](qint64 v) { h = (h ^ static_cast<quint64>(v)) * 1099511628211ULL; };
    const QRectF box = path.boundingRect();
    mix(roundAway(box.x() * 50));
    mix(roundAway(box.y() * 50));
    mix(roundAway(box.width() * 50));
    mix(roundAway(box.height() * 50));
    const int step = n >= 16 ? n / 8 : 1;
    for (int i = 0; i < n; i += step) {
        mix(roundAway(path.elementAt(i).x * 50));
        mix(roundAway(path.elementAt(i).y * 50));
    }
    if (n > 1) {
        mix(roundAway(path.elementAt(n - 1).x * 50));
        mix(roundAway(path.elementAt(n - 1).y * 50));
    }
    return h;
}

// Same element count and types, boxes within 0.05 mm, and every element within 0.02 mm of its
// twin measured from each path's own top-left corner.
bool isDuplicatePath(const QPainterPath &a, const QPainterPath &b)
{
    if (a.elementCount() != b.elementCount())
        return false;
    const QRectF ra = a.boundingRect(), rb = b.boundingRect();
    constexpr double kBoxTolerance = 0.05, kPointTolerance = 0.02;
    if (std::fabs(ra.x() - rb.x()) > kBoxTolerance || std::fabs(ra.y() - rb.y()) > kBoxTolerance
        || std::fabs(ra.width() - rb.width()) > kBoxTolerance
        || std::fabs(ra.height() - rb.height()) > kBoxTolerance)
        return false;
    for (int i = 0; i < a.elementCount(); ++i) {
        const QPainterPath::Element ea = a.elementAt(i), eb = b.elementAt(i);
        if (ea.type != eb.type)
            return false;
        if (std::fabs((ea.x - ra.x()) - (eb.x - rb.x())) > kPointTolerance
            || std::fabs((ea.y - ra.y()) - (eb.y - rb.y())) > kPointTolerance)
            return false;
    }
    return true;
}

// Positions 0, 1, 2, … filed by key. The positions of one key are chained through `m_earlier`
// instead of held in a list of their own, so that filing costs no allocation per key: a block
// of a hundred thousand outlines is cleaned twice per import.
template<typename Key>
class KeyedPositions
{
public:
    explicit KeyedPositions(qsizetype expected)
    {
        m_last.reserve(expected);
        m_earlier.reserve(size_t(expected));
    }

    // True when `f` answers true for a position filed under `key`; asked latest first.
    template<typename F>
    bool anyOf(const Key &key, F f) const
    {
        const auto it = m_last.constFind(key);
        for (qsizetype k = it == m_last.cend() ? -1 : *it; k >= 0; k = m_earlier[size_t(k)]) {
            if (f(k))
                return true;
        }
        return false;
    }

    // Files the next position under `key`.
    void file(const Key &key)
    {
        const qsizetype position = qsizetype(m_earlier.size());
        const auto it = m_last.find(key);
        if (it == m_last.end()) {
            m_earlier.push_back(-1);
            m_last.insert(key, position);
        } else {
            m_earlier.push_back(*it);
            *it = position;
        }
    }

private:
    QHash<Key, qsizetype> m_last;
    std::vector<qsizetype> m_earlier;
};

QList<QPainterPath> withoutDuplicatePaths(const QList<QPainterPath> &paths)
{
    QList<QPainterPath> kept;
    kept.reserve(paths.size());
    KeyedPositions<quint64> bySignature(paths.size());
    for (const QPainterPath &path : paths) {
        const quint64 signature = pathSignature(path);
        if (bySignature.anyOf(signature, [&](qsizetype k) { return isDuplicatePath(kept[k], path); }))
            continue;
        bySignature.file(signature);
        kept.append(path);
    }
    return kept;
}

struct PathPiece {
    QPainterPath path;
    QPointF start;
    QPointF end;
    bool used = false;
};

// End points ordered (greater x first, or greater y for equal x) at µm, the element count and a
// sum over all points at 0.02 mm, the same in either direction: pieces that differ here are
// never the same piece. The points' sum keeps outlines that merely share their ends (closed
// outlines all drawn from one corner) apart without walking them.
struct PieceKey {
    qint64 secondX = 0, secondY = 0, firstX = 0, firstY = 0;
    quint64 points = 0;
    qint16 elementCount = 0;
    bool operator==(const PieceKey &) const = default;
};

size_t qHash(const PieceKey &k, size_t seed = 0)
{
    return qHashMulti(seed, k.secondX, k.secondY, k.firstX, k.firstY, k.points, k.elementCount);
}

// A sum of mixed hashes of the path's points at 0.02 mm: the order they come in does not count.
quint64 unorderedPointSum(const QPainterPath &path)
{
    quint64 sum = 0;
    for (int i = 0; i < path.elementCount(); ++i) {
        const QPainterPath::Element e = path.elementAt(i);
        quint64 h = quint64(roundAway(e.x * 50)) * 0xbf58476d1ce4e5b9ULL ^ quint64(roundAway(e.y * 50));
        h = (h ^ (h >> 31)) * 0x94d049bb133111ebULL;
        sum += h ^ (h >> 29);
    }
    return sum;
}

bool fuzzyEqual(double a, double b)
{
    return std::fabs(a - b) * 1e12 <= std::min(std::fabs(a), std::fabs(b));
}

PieceKey pieceKey(const PathPiece &piece)
{
    QPointF first = piece.start, second = piece.end;
    const bool sameX = fuzzyEqual(first.x(), second.x());
    if ((first.x() < second.x() && !sameX) || (sameX && first.x() <= second.x() && first.y() <= second.y()))
        std::swap(first, second);
    return {roundAway(second.x() * 1000), roundAway(second.y() * 1000), roundAway(first.x() * 1000),
            roundAway(first.y() * 1000), unorderedPointSum(piece.path),
            static_cast<qint16>(piece.path.elementCount())};
}

// The piece walked from its last point back to its first.
QPainterPath reversedPiece(const QPainterPath &piece)
{
    const int n = piece.elementCount();
    QPainterPath reversed;
    if (n == 0)
        return reversed;
    reversed.moveTo(piece.currentPosition());
    for (int k = n - 1; k >= 1; --k) {
        const QPainterPath::Element e = piece.elementAt(k);
        if (e.type == QPainterPath::LineToElement) {
            reversed.lineTo(pointOf(piece.elementAt(k - 1)));
        } else if (e.type == QPainterPath::CurveToElement && k + 1 < n) {
            reversed.cubicTo(pointOf(piece.elementAt(k + 1)), pointOf(e), pointOf(piece.elementAt(k - 1)));
        }
    }
    return reversed;
}

bool sameElements(const QPainterPath &a, const QPainterPath &b)
{
    if (a.elementCount() != b.elementCount())
        return false;
    for (int i = 0; i < a.elementCount(); ++i) {
        const QPainterPath::Element ea = a.elementAt(i), eb = b.elementAt(i);
        if (ea.type != eb.type || std::fabs(ea.x - eb.x) > kSamePieceMm || std::fabs(ea.y - eb.y) > kSamePieceMm)
            return false;
    }
    return true;
}

// The same curve, drawn in either direction. End points and element counts alone do not decide:
// the two halves of a circle share both.
bool isSamePiece(const PathPiece &a, const PathPiece &b)
{
    return sameElements(a.path, b.path) || sameElements(a.path, reversedPiece(b.path));
}

// A piece of lines that goes out and comes back over the same points (an edge written as a
// polyline of two vertices flagged closed, as some CAD exports write every straight edge): what it
// draws is the way out alone.
bool isRetrace(const QPainterPath &piece)
{
    const int n = piece.elementCount();
    if (n < 3 || n % 2 == 0)
        return false;
    for (int i = 1; i < n; ++i) {
        if (piece.elementAt(i).type != QPainterPath::LineToElement)
            return false;
    }
    for (int i = 0; i < n / 2; ++i) {
        if (squaredDistance(pointOf(piece.elementAt(i)), pointOf(piece.elementAt(n - 1 - i))) > kSamePieceMm * kSamePieceMm)
            return false;
    }
    return true;
}

void emitPiece(QList<PathPiece> &pieces, const QPainterPath &piece)
{
    if (piece.isEmpty())
        return;
    if (isRetrace(piece)) {
        QPainterPath out;
        out.moveTo(pointOf(piece.elementAt(0)));
        for (int i = 1; i <= piece.elementCount() / 2; ++i)
            out.lineTo(pointOf(piece.elementAt(i)));
        pieces.append({out, pointOf(out.elementAt(0)), out.currentPosition(), false});
        return;
    }
    pieces.append({piece, pointOf(piece.elementAt(0)), piece.currentPosition(), false});
}

// Every path cut at its MoveTo elements into pieces that each start with one MoveTo; a MoveTo
// onto the current point does not cut. The block's paths are let go one by one as they are cut,
// so that the pieces take the memory the paths leave.
QList<PathPiece> splitPathsIntoPieces(DxfBlock &block)
{
    QList<PathPiece> pieces;
    pieces.reserve(block.paths.size());
    for (QPainterPath &drawn : block.paths) {
        const QPainterPath path = std::exchange(drawn, QPainterPath());
        if (path.isEmpty())
            continue;
        QPainterPath piece;
        const int n = path.elementCount();
        for (int i = 0; i < n; ++i) {
            const QPainterPath::Element e = path.elementAt(i);
            switch (e.type) {
            case QPainterPath::MoveToElement: {
                if (piece.elementCount() > 0
                    && QLineF(piece.currentPosition(), pointOf(e)).length() < kMoveContinuesMm)
                    break;
                emitPiece(pieces, piece);
                piece = QPainterPath();
                // Room for the elements up to the next MoveTo, where the piece most likely ends.
                int next = i + 1;
                while (next < n && path.elementAt(next).type != QPainterPath::MoveToElement)
                    ++next;
                piece.reserve(next - i);
                piece.moveTo(pointOf(e));
                break;
            }
            case QPainterPath::LineToElement:
                piece.lineTo(pointOf(e));
                break;
            case QPainterPath::CurveToElement:
                if (i + 2 < n) {
                    piece.cubicTo(pointOf(e), pointOf(path.elementAt(i + 1)), pointOf(path.elementAt(i + 2)));
                    i += 2;
                }
                break;
            case QPainterPath::CurveToDataElement:
                break;
            }
        }
        emitPiece(pieces, piece);
    }
    return pieces;
}

QList<PathPiece> withoutDuplicatePieces(QList<PathPiece> pieces)
{
    QList<PathPiece> kept;
    kept.reserve(pieces.size());
    KeyedPositions<PieceKey> byKey(pieces.size());
    for (PathPiece &piece : pieces) {
        const PieceKey key = pieceKey(piece);
        if (byKey.anyOf(key, [&](qsizetype k) { return isSamePiece(kept[k], piece); }))
            continue;
        byKey.file(key);
        kept.append(std::move(piece));
    }
    return kept;
}

// Piece indices by the 2 mm cell of each end point, a piece listed once per end, each cell's in
// the order they were entered. Built once for all pieces: the indices of all cells lie in one
// list, each cell's run located by the hash.
class EndpointGrid
{
public:
    explicit EndpointGrid(const QList<PathPiece> &pieces)
    {
        // Each piece's start, then its end.
        std::vector<Cell> cells;
        cells.reserve(size_t(pieces.size()) * 2);
        for (const PathPiece &piece : pieces) {
            cells.push_back(cellOf(piece.start));
            cells.push_back(cellOf(piece.end));
        }
        m_runs.reserve(pieces.size());
        for (const Cell &cell : cells)
            ++m_runs[cell].second;
        int start = 0;
        for (auto &run : m_runs) {
            run.first = start;
            start += run.second;
            run.second = run.first;
        }
        // `second` now counts up from the run's start as the run fills.
        m_indices.resize(cells.size());
        for (size_t k = 0; k < cells.size(); ++k)
            m_indices[size_t(m_runs[cells[k]].second++)] = int(k / 2);
    }

    // Appends the indices listed in cell (x, y); nothing for cells past the index range.
    void appendCell(qint64 x, qint64 y, QList<int> &out) const
    {
        if (x < std::numeric_limits<int>::min() || x > std::numeric_limits<int>::max()
            || y < std::numeric_limits<int>::min() || y > std::numeric_limits<int>::max())
            return;
        const auto it = m_runs.constFind({int(x), int(y)});
        if (it != m_runs.cend())
            out.append(m_indices.cbegin() + it->first, m_indices.cbegin() + it->second);
    }

private:
    using Cell = QPair<int, int>;
    static Cell cellOf(QPointF p) { return {cellIndex(p.x()), cellIndex(p.y())}; }

    // Per cell, its run [first, second) in m_indices.
    QHash<Cell, std::pair<int, int>> m_runs;
    QList<int> m_indices;
};

// The indices listed in the 3 × 3 cells around p, column by column; repeats kept.
void nearbyPieces(const EndpointGrid &grid, QPointF p, QList<int> &out)
{
    out.clear();
    const int cx = cellIndex(p.x()), cy = cellIndex(p.y());
    for (qint64 x = qint64(cx) - 1; x <= qint64(cx) + 1; ++x) {
        for (qint64 y = qint64(cy) - 1; y <= qint64(cy) + 1; ++y)
            grid.appendCell(x, y, out);
    }
}

// A piece walked backwards is stored as ~index.
struct PieceChain {
    QList<int> pieces;
    QPointF start;
    QPointF end;
    bool closed = false;
};

// Lists a chain is grown with, kept from one chain to the next so that a drawing of many
// outlines does not allocate them per chain.
struct ChainScratch {
    QList<int> candidates;
    QList<int> front;
    QList<int> joined;
};

// The unused piece with an end nearest to `at`, within the joining distance: its index, and whether that end is
// its start. The start is looked at before the end; on equal distances the earlier candidate
// stays. -1 when none is near.
int nearestFreeEnd(const QList<PathPiece> &pieces, const EndpointGrid &grid, QPointF at, QList<int> &candidates,
                   bool &atItsStart)
{
    nearbyPieces(grid, at, candidates);
    double best = kJoinSquared;
    int taken = -1;
    for (int c : candidates) {
        if (pieces[c].used)
            continue;
        const double toStart = squaredDistance(at, pieces[c].start);
        if (toStart < best) {
            best = toStart;
            taken = c;
            atItsStart = true;
        } else {
            const double toEnd = squaredDistance(at, pieces[c].end);
            if (toEnd < best) {
                best = toEnd;
                taken = c;
                atItsStart = false;
            }
        }
    }
    return taken;
}

// Grows one chain from `first` into `chain` (what it held before is replaced), taking the
// nearest unused piece end within the joining distance each time: first at its open end, then, once nothing
// more meets that end, in front of its start, until it closes or nothing is near either end.
// Growing at both ends makes the chains the same whichever piece of an outline comes first.
void growChain(QList<PathPiece> &pieces, const EndpointGrid &grid, int first, PieceChain &chain,
               ChainScratch &scratch)
{
    pieces[first].used = true;
    chain.pieces.clear();
    chain.pieces.append(first);
    chain.start = pieces[first].start;
    chain.end = pieces[first].end;
    chain.closed = meetsWithin(chain.start, chain.end);
    while (!chain.closed) {
        bool atItsStart = false;
        const int taken = nearestFreeEnd(pieces, grid, chain.end, scratch.candidates, atItsStart);
        if (taken < 0)
            break;
        pieces[taken].used = true;
        chain.pieces.append(atItsStart ? taken : ~taken);
        chain.end = atItsStart ? pieces[taken].end : pieces[taken].start;
        chain.closed = meetsWithin(chain.start, chain.end);
    }
    // Pieces in front of the start, nearest the start first.
    QList<int> &front = scratch.front;
    front.clear();
    while (!chain.closed) {
        bool atItsStart = false;
        const int taken = nearestFreeEnd(pieces, grid, chain.start, scratch.candidates, atItsStart);
        if (taken < 0)
            break;
        pieces[taken].used = true;
        // A piece whose end meets the chain's start runs forwards into it; one whose start meets
        // it is walked backwards.
        front.append(atItsStart ? ~taken : taken);
        chain.start = atItsStart ? pieces[taken].end : pieces[taken].start;
        chain.closed = meetsWithin(chain.start, chain.end);
    }
    if (front.isEmpty())
        return;
    QList<int> &joined = scratch.joined;
    joined.clear();
    joined.reserve(front.size() + chain.pieces.size());
    for (auto it = front.crbegin(); it != front.crend(); ++it)
        joined.append(*it);
    joined.append(chain.pieces);
    std::swap(chain.pieces, joined);
}

// Appends a piece's drawing elements after its MoveTo, bridging a gap up to the joining distance
// with a line and moving over a wider one.
void appendPiece(QPainterPath &out, const QPainterPath &piece)
{
    const int n = piece.elementCount();
    if (n == 0)
        return;
    const QPointF first = pointOf(piece.elementAt(0));
    const double gap = squaredDistance(out.currentPosition(), first);
    if (gap > 1e-8) {
        if (gap <= kJoinSquared)
            out.lineTo(first);
        else
            out.moveTo(first);
    }
    for (int i = 1; i < n; ++i) {
        const QPainterPath::Element e = piece.elementAt(i);
        if (e.type == QPainterPath::LineToElement) {
            out.lineTo(pointOf(e));
        } else if (e.type == QPainterPath::CurveToElement && i + 2 < n) {
            out.cubicTo(pointOf(e), pointOf(piece.elementAt(i + 1)), pointOf(piece.elementAt(i + 2)));
            i += 2;
        }
    }
}

QPainterPath chainPath(const QList<PathPiece> &pieces, const PieceChain &chain)
{
    QPainterPath out;
    for (qsizetype k = 0; k < chain.pieces.size(); ++k) {
        const int stored = chain.pieces[k];
        const QPainterPath piece = stored < 0 ? reversedPiece(pieces[~stored].path) : pieces[stored].path;
        if (k == 0)
            out = piece;
        else
            appendPiece(out, piece);
    }
    return out;
}

// A closed chain as a cycle of segments between its vertices: vertex i starts segment i and the
// last segment ends at vertex 0. Lines shorter than the comparison tolerance are left out, so a
// closing line of almost no length does not count.
struct OutlineCycle {
    struct Segment {
        bool curve = false;
        QPointF c1, c2; // control points of a curve
    };
    QList<QPointF> vertices;
    QList<Segment> segments;
    QPointF min; // the smallest x and y of all its points
    bool valid = false;
};

// Walks a closed chain segment by segment as the cycle counts them: `segment(end, curve)` for
// each, `end` the index of the element the segment ends on (a curve's control points are the
// two before it). Returns false for a chain with a move inside, without a segment, or with a
// point that is not finite; otherwise `min` is the smallest x and y of all its points.
template <typename OnSegment>
bool walkCycle(const QPainterPath &path, OnSegment segment, QPointF *min)
{
    const int n = path.elementCount();
    if (n < 2)
        return false;
    QPointF at = pointOf(path.elementAt(0));
    bool any = false;
    for (int i = 1; i < n; ++i) {
        const QPainterPath::Element e = path.elementAt(i);
        bool curve = false;
        if (e.type == QPainterPath::LineToElement) {
            if (QLineF(at, pointOf(e)).length() <= kSamePieceMm)
                continue;
        } else if (e.type == QPainterPath::CurveToElement && i + 2 < n) {
            curve = true;
            i += 2;
        } else {
            // A move inside the chain: not one closed outline.
            return false;
        }
        segment(i, curve);
        any = true;
        at = pointOf(path.elementAt(i));
    }
    if (!any)
        return false;
    double minX = std::numeric_limits<double>::infinity(), minY = minX;
    for (int i = 0; i < n; ++i) {
        minX = std::min(minX, path.elementAt(i).x);
        minY = std::min(minY, path.elementAt(i).y);
    }
    *min = QPointF(minX, minY);
    return std::isfinite(minX) && std::isfinite(minY);
}

OutlineCycle outlineCycle(const QPainterPath &path)
{
    OutlineCycle cycle;
    if (path.elementCount() < 2)
        return cycle;
    cycle.vertices.append(pointOf(path.elementAt(0)));
    const bool closed = walkCycle(path, [&](int end, bool curve) {
        cycle.segments.append(curve ? OutlineCycle::Segment{true, pointOf(path.elementAt(end - 2)),
                                                            pointOf(path.elementAt(end - 1))}
                                    : OutlineCycle::Segment{});
        cycle.vertices.append(pointOf(path.elementAt(end)));
    }, &cycle.min);
    if (!closed)
        return cycle;
    // The last vertex is the chain's end, which meets its start.
    cycle.vertices.removeLast();
    cycle.valid = true;
    return cycle;
}

bool samePoint(QPointF a, QPointF b)
{
    return std::fabs(a.x() - b.x()) <= kSamePieceMm && std::fabs(a.y() - b.y()) <= kSamePieceMm;
}

// The cycle walked the other way round, from the same first vertex.
OutlineCycle reversedCycle(const OutlineCycle &c)
{
    OutlineCycle r = c;
    const qsizetype n = c.segments.size();
    for (qsizetype j = 0; j < n; ++j) {
        // Segment j of the reversed cycle is segment n - 1 - j walked backwards.
        const OutlineCycle::Segment &s = c.segments[n - 1 - j];
        r.segments[j] = {s.curve, s.c2, s.c1};
        r.vertices[j] = c.vertices[(n - j) % n];
    }
    return r;
}

// Whether b, started at its vertex `shift`, runs through the same points as a.
bool sameFromShift(const OutlineCycle &a, const OutlineCycle &b, qsizetype shift)
{
    const qsizetype n = a.segments.size();
    for (qsizetype i = 0; i < n; ++i) {
        const qsizetype k = (i + shift) % n;
        const OutlineCycle::Segment &sa = a.segments[i], &sb = b.segments[k];
        if (sa.curve != sb.curve || !samePoint(a.vertices[i], b.vertices[k]))
            return false;
        if (sa.curve && (!samePoint(sa.c1, sb.c1) || !samePoint(sa.c2, sb.c2)))
            return false;
    }
    return true;
}

// The same closed outline: the same cycle of segments within 0.001 mm, from any start vertex and
// in either direction.
bool sameCycle(const OutlineCycle &a, const OutlineCycle &b)
{
    if (a.segments.size() != b.segments.size())
        return false;
    for (const OutlineCycle &other : {b, reversedCycle(b)}) {
        for (qsizetype shift = 0; shift < other.vertices.size(); ++shift) {
            if (samePoint(other.vertices[shift], a.vertices[0]) && sameFromShift(a, other, shift))
                return true;
        }
    }
    return false;
}

struct CycleKey {
    qsizetype segments = 0;
    int cellX = 0, cellY = 0;
    bool operator==(const CycleKey &) const = default;
};

size_t qHash(const CycleKey &k, size_t seed = 0) { return qHashMulti(seed, k.segments, k.cellX, k.cellY); }

// What `outlineCycle` would make of a path, found without building it: its segment count, the
// smallest and the largest x and y of its points; `valid` as there.
struct CycleShape {
    qsizetype segments = 0;
    QPointF min;
    QPointF max;
    bool valid = false;
};

CycleShape cycleShape(const QPainterPath &path)
{
    CycleShape shape;
    shape.valid = walkCycle(path, [&shape](int, bool) { ++shape.segments; }, &shape.min);
    double maxX = -std::numeric_limits<double>::infinity(), maxY = maxX;
    for (int i = 0; i < path.elementCount(); ++i) {
        maxX = std::max(maxX, path.elementAt(i).x);
        maxY = std::max(maxY, path.elementAt(i).y);
    }
    shape.max = QPointF(maxX, maxY);
    return shape;
}

// False when two outlines cannot be the same cycle: their largest corners lie further apart than
// twin points, or points left out of a cycle as too close to their neighbour, could.
bool mayBeSameCycle(const CycleShape &a, const CycleShape &b)
{
    constexpr double kCornerSlack = 4.0 * kSamePieceMm;
    return std::fabs(a.max.x() - b.max.x()) <= kCornerSlack && std::fabs(a.max.y() - b.max.y()) <= kCornerSlack;
}

// --- Faces of pieces that share their ends -----------------------------------------------------
//
// Panels drawn with common cutting lines meet three or more to a point: chaining alone walks
// around some of them and leaves the rest open. When every end of such a group of pieces meets
// another, the pieces are the edges of a plane graph, and its bounded faces are the outlines:
//
//     +------+------+       two faces, one shared edge; the outer face (the whole
//     |  A   |  B   |       rectangle) is not an outline
//     +------+------+

// The direction a piece leaves its start (forwards) or its end (backwards) in: towards the first
// point of it that lies apart from that end.
std::optional<double> leavingAngle(const QPainterPath &piece, bool forwards)
{
    const int n = piece.elementCount();
    const QPointF from = forwards ? pointOf(piece.elementAt(0)) : pointOf(piece.elementAt(n - 1));
    for (int k = 1; k < n; ++k) {
        const QPointF p = pointOf(piece.elementAt(forwards ? k : n - 1 - k));
        if (QLineF(from, p).length() > kSamePieceMm)
            return std::atan2(p.y() - from.y(), p.x() - from.x());
    }
    return std::nullopt;
}

// Signed area of the polygon through a chain's element points, the same for an edge whichever
// face walks it: enough to tell the bounded faces (counter-clockwise with y up) from the outer one.
double chainArea(const QList<PathPiece> &pieces, const QList<int> &chain)
{
    double twice = 0.0;
    QPointF first, last;
    bool any = false;
    for (const int stored : chain) {
        const QPainterPath &path = pieces[stored < 0 ? ~stored : stored].path;
        const int n = path.elementCount();
        for (int k = 0; k < n; ++k) {
            const QPointF p = pointOf(path.elementAt(stored < 0 ? n - 1 - k : k));
            if (!any) {
                first = last = p;
                any = true;
                continue;
            }
            twice += (last.x() - first.x()) * (p.y() - first.y()) - (p.x() - first.x()) * (last.y() - first.y());
            last = p;
        }
    }
    return 0.5 * twice;
}

// The pieces meeting at shared ends around the open chains, as one plane graph per connected group.
class PieceGraph
{
public:
    PieceGraph(const QList<PathPiece> &pieces, const EndpointGrid &grid) : m_pieces(pieces), m_grid(grid) {}

    // The group of pieces joined to `piece` through ends that meet, closed pieces left out; empty
    // when `piece` is in a group already or is closed.
    QList<int> groupOf(int piece)
    {
        QList<int> group;
        if (m_vertexOfEnd.contains(2 * piece) || isClosed(piece))
            return group;
        QList<int> queue{piece};
        QSet<int> queued{piece};
        while (!queue.isEmpty()) {
            const int p = queue.takeLast();
            group.append(p);
            for (int end = 0; end < 2; ++end) {
                if (m_vertexOfEnd.contains(2 * p + end))
                    continue;
                const QPointF at = end == 0 ? m_pieces[p].start : m_pieces[p].end;
                const int vertex = int(m_vertexPoints.size());
                m_vertexPoints.append(at);
                nearbyPieces(m_grid, at, m_candidates);
                for (const int c : std::as_const(m_candidates)) {
                    if (isClosed(c))
                        continue;
                    for (int e = 0; e < 2; ++e) {
                        const QPointF there = e == 0 ? m_pieces[c].start : m_pieces[c].end;
                        if (meetsWithin(at, there) && !m_vertexOfEnd.contains(2 * c + e)) {
                            m_vertexOfEnd.insert(2 * c + e, vertex);
                            if (!queued.contains(c)) {
                                queued.insert(c);
                                queue.append(c);
                            }
                        }
                    }
                }
            }
        }
        return group;
    }

    // The bounded faces of the group as chains of pieces (a piece walked backwards as ~index),
    // or nothing when they are not plain to see: an end that meets no other, a vertex where no
    // three pieces meet (chaining has done all there is), two pieces leaving a vertex in one
    // direction, a face that walks a piece both ways, or faces that do not tile the plane.
    std::optional<QList<QList<int>>> faces(const QList<int> &group) const
    {
        // Half-edge 2k walks group[k] forwards, 2k + 1 backwards.
        const qsizetype edges = group.size();
        QHash<int, QList<std::pair<double, int>>> around;
        for (qsizetype k = 0; k < edges; ++k) {
            const int piece = group[k];
            const int from = m_vertexOfEnd.value(2 * piece, -1), to = m_vertexOfEnd.value(2 * piece + 1, -1);
            const std::optional<double> out = leavingAngle(m_pieces[piece].path, true);
            const std::optional<double> back = leavingAngle(m_pieces[piece].path, false);
            if (from < 0 || to < 0 || from == to || !out || !back)
                return std::nullopt;
            around[from].append({*out, int(2 * k)});
            around[to].append({*back, int(2 * k + 1)});
        }
        bool junction = false;
        // The half-edge that follows each one around its face: at the vertex it reaches, the one
        // next clockwise from the way back.
        std::vector<int> next(size_t(2 * edges), -1);
        std::vector<int> position(size_t(2 * edges), -1);
        std::vector<int> vertexOfHalf(size_t(2 * edges), -1);
        for (auto it = around.begin(); it != around.end(); ++it) {
            QList<std::pair<double, int>> &list = it.value();
            if (list.size() < 2)
                return std::nullopt;
            junction = junction || list.size() > 2;
            std::sort(list.begin(), list.end());
            for (qsizetype i = 0; i < list.size(); ++i) {
                const double gap = i + 1 < list.size() ? list[i + 1].first - list[i].first
                                                       : list[0].first + 2 * M_PI - list[i].first;
                if (!(gap > 1e-9))
                    return std::nullopt;
                position[size_t(list[i].second)] = int(i);
                vertexOfHalf[size_t(list[i].second)] = it.key();
            }
        }
        if (!junction)
            return std::nullopt;
        for (qsizetype h = 0; h < 2 * edges; ++h) {
            const int twin = int(h ^ 1);
            const QList<std::pair<double, int>> &list = around[vertexOfHalf[size_t(twin)]];
            const qsizetype at = position[size_t(twin)];
            next[size_t(h)] = list[(at + list.size() - 1) % list.size()].second;
        }
        std::vector<char> walked(size_t(2 * edges), 0);
        QList<QList<int>> bounded;
        int outer = 0;
        qsizetype faceCount = 0;
        for (qsizetype h0 = 0; h0 < 2 * edges; ++h0) {
            if (walked[size_t(h0)])
                continue;
            QList<int> chain;
            QSet<int> piecesOfFace;
            for (int h = int(h0); !walked[size_t(h)]; h = next[size_t(h)]) {
                walked[size_t(h)] = 1;
                const int piece = group[h / 2];
                if (piecesOfFace.contains(piece))
                    return std::nullopt;
                piecesOfFace.insert(piece);
                chain.append(h % 2 == 0 ? piece : ~piece);
            }
            ++faceCount;
            if (chainArea(m_pieces, chain) > 0.0)
                bounded.append(chain);
            else
                ++outer;
        }
        // A connected plane graph has V - E + F = 2 faces and one of them outside.
        if (outer != 1 || around.size() - edges + faceCount != 2)
            return std::nullopt;
        return bounded;
    }

private:
    bool isClosed(int piece) const
    {
        return meetsWithin(m_pieces[piece].start, m_pieces[piece].end);
    }

    const QList<PathPiece> &m_pieces;
    const EndpointGrid &m_grid;
    QHash<int, int> m_vertexOfEnd; // 2 * piece + (0 start, 1 end) -> vertex
    QList<QPointF> m_vertexPoints;
    QList<int> m_candidates;
};

// The chains with the pieces around every open chain that bound faces plainly replaced by those
// faces. Pieces keep to one chain each.
QList<PieceChain> withSharedEdgeFaces(const QList<PathPiece> &pieces, const EndpointGrid &grid,
                                      QList<PieceChain> chains, bool &found)
{
    found = false;
    QList<int> chainOf(pieces.size(), -1);
    bool anyOpen = false;
    for (qsizetype c = 0; c < chains.size(); ++c) {
        anyOpen = anyOpen || !chains[c].closed;
        for (const int stored : std::as_const(chains[c].pieces))
            chainOf[stored < 0 ? ~stored : stored] = int(c);
    }
    if (!anyOpen)
        return chains;
    PieceGraph graph(pieces, grid);
    QSet<int> replaced;
    QList<PieceChain> faces;
    for (const PieceChain &chain : std::as_const(chains)) {
        if (chain.closed)
            continue;
        const int first = chain.pieces.first() < 0 ? ~chain.pieces.first() : chain.pieces.first();
        const QList<int> group = graph.groupOf(first);
        if (group.isEmpty())
            continue;
        const std::optional<QList<QList<int>>> found = graph.faces(group);
        if (!found)
            continue;
        for (const int piece : group)
            replaced.insert(chainOf[piece]);
        for (const QList<int> &face : *found) {
            PieceChain faceChain;
            faceChain.pieces = face;
            faceChain.closed = true;
            faces.append(faceChain);
        }
    }
    if (replaced.isEmpty())
        return chains;
    found = true;
    QList<PieceChain> kept;
    for (qsizetype c = 0; c < chains.size(); ++c) {
        if (!replaced.contains(int(c)))
            kept.append(std::move(chains[c]));
    }
    kept.append(faces);
    return kept;
}

// Chains of all pieces in order, each grown by growChain.
QList<PieceChain> chainPieces(QList<PathPiece> &pieces, const EndpointGrid &grid)
{
    QList<PieceChain> chains;
    chains.reserve(pieces.size());
    PieceChain chain;
    ChainScratch scratch;
    for (int i = 0; i < pieces.size(); ++i) {
        if (pieces[i].used)
            continue;
        growChain(pieces, grid, i, chain, scratch);
        chains.append(std::move(chain));
    }
    return chains;
}

// Closed outlines seen so far, by segment count and the 1 mm cell of their smallest corner; a
// twin within the tolerance lies in the same cell or in a neighbouring one. Only outlines that
// meet in a cell are taken apart into their segments and compared.
class ClosedOutlines
{
public:
    explicit ClosedOutlines(qsizetype expected) : m_byCell(expected)
    {
        m_paths.reserve(expected);
        m_shapes.reserve(expected);
    }

    // False, and remembered, for an outline not seen before.
    bool seen(const QPainterPath &path)
    {
        const CycleShape shape = cycleShape(path);
        if (!shape.valid)
            return false;
        std::optional<OutlineCycle> cycle;
        // Outlines drawn from one corner all share the cell: their far corners tell most apart
        // before any is walked.
        auto same = [&](qsizetype k) {
            if (!mayBeSameCycle(m_shapes[k], shape))
                return false;
            if (!cycle)
                cycle = outlineCycle(path);
            return sameCycle(outlineCycle(m_paths[k]), *cycle);
        };
        const auto [xLo, xHi] = cellsAround(shape.min.x());
        const auto [yLo, yHi] = cellsAround(shape.min.y());
        for (int x = xLo; x <= xHi; ++x) {
            for (int y = yLo; y <= yHi; ++y) {
                if (m_byCell.anyOf({shape.segments, x, y}, same))
                    return true;
            }
        }
        m_byCell.file({shape.segments, cell(shape.min.x()), cell(shape.min.y())});
        m_paths.append(path);
        m_shapes.append(shape);
        return false;
    }

private:
    static int cell(double v) { return static_cast<int>(std::clamp(std::floor(v), -2.0e9, 2.0e9)); }
    // The one or two cells a value within the tolerance of v falls in.
    static std::pair<int, int> cellsAround(double v) { return {cell(v - kSamePieceMm), cell(v + kSamePieceMm)}; }

    QList<QPainterPath> m_paths;
    QList<CycleShape> m_shapes;
    KeyedPositions<CycleKey> m_byCell;
};

double boundingArea(const QPainterPath &path)
{
    const QRectF box = path.boundingRect();
    const double area = box.width() * box.height();
    // Non-finite areas sort last, keeping the order a strict weak one.
    return std::isfinite(area) ? area : std::numeric_limits<double>::infinity();
}

// A path by its place in the list and the area of its bounding box, measured once.
struct BoxedPath {
    double area;
    qsizetype index;
};

bool smallerBoundingArea(const BoxedPath &a, const BoxedPath &b)
{
    return a.area < b.area;
}

// The paths from the smallest bounding box to the largest. Sorting the measured boxes makes the
// same moves as sorting the paths by their boxes would, so equal areas keep that order too.
QList<QPainterPath> sortedBySmallerBoundingArea(const QList<QPainterPath> &paths)
{
    std::vector<BoxedPath> order;
    order.reserve(size_t(paths.size()));
    for (qsizetype i = 0; i < paths.size(); ++i)
        order.push_back({boundingArea(paths[i]), i});
    std::sort(order.begin(), order.end(), smallerBoundingArea);
    QList<QPainterPath> sorted;
    sorted.reserve(paths.size());
    for (const BoxedPath &entry : order)
        sorted.append(paths[entry.index]);
    return sorted;
}

// The paths as the pieces splitPathsIntoPieces would cut them into, when each path is one piece
// that closes on itself (a single MoveTo, first, and an end within the join distance of its
// start): such a piece is a chain of its own, and there is nothing to chain or to find faces
// among. Nothing when some path is not.
std::optional<QList<PathPiece>> closedPieces(const QList<QPainterPath> &paths)
{
    QList<PathPiece> pieces;
    pieces.reserve(paths.size());
    for (const QPainterPath &path : paths) {
        const int n = path.elementCount();
        if (n < 2 || path.elementAt(0).type != QPainterPath::MoveToElement)
            return std::nullopt;
        for (int i = 1; i < n; ++i) {
            if (path.elementAt(i).type == QPainterPath::MoveToElement)
                return std::nullopt;
        }
        const QPointF start = pointOf(path.elementAt(0)), end = path.currentPosition();
        if (!meetsWithin(start, end) || isRetrace(path))
            return std::nullopt;
        pieces.append({path, start, end, false});
    }
    return pieces;
}

} // namespace

void DxfBlock::cleanDxfPaths()
{
    piecesJoined = false;
    if (paths.isEmpty())
        return;
    paths = withoutDuplicatePaths(paths);
    if (std::optional<QList<PathPiece>> closed = closedPieces(paths)) {
        const QList<PathPiece> pieces = withoutDuplicatePieces(std::move(*closed));
        QList<QPainterPath> cleaned;
        cleaned.reserve(pieces.size());
        ClosedOutlines closedOutlines(pieces.size());
        for (const PathPiece &piece : pieces) {
            if (!closedOutlines.seen(piece.path))
                cleaned.append(piece.path);
        }
        paths = sortedBySmallerBoundingArea(cleaned);
        return;
    }
    QList<PathPiece> pieces = withoutDuplicatePieces(splitPathsIntoPieces(*this));
    if (pieces.isEmpty()) {
        paths.clear();
        return;
    }
    const EndpointGrid grid(pieces);
    // Open chains that end on other outlines away from their ends, or cross them, are left as they
    // are: the faces they enclose with those are found once the outlines are flattened, for SVG
    // and DXF alike (cutLinesToParts).
    bool faces = false;
    const QList<PieceChain> chains = withSharedEdgeFaces(pieces, grid, chainPieces(pieces, grid), faces);
    // A closed outline drawn again from another corner or the other way round (a polyline and
    // lines over it, a hatch boundary along a cut contour) is cut once.
    QList<QPainterPath> cleaned;
    cleaned.reserve(chains.size());
    ClosedOutlines closedOutlines(pieces.size());
    for (const PieceChain &each : std::as_const(chains)) {
        QPainterPath path = chainPath(pieces, each);
        if (each.closed && closedOutlines.seen(path))
            continue;
        piecesJoined = piecesJoined || each.pieces.size() > 1;
        cleaned.append(std::move(path));
    }
    paths = sortedBySmallerBoundingArea(cleaned);
}
