// Clean-up of one block's outline paths after the read: duplicates out, pieces chained end to
// end, the result ordered by size.
#include "dxfImport.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// Sub-paths whose ends lie closer than this are one chain; a chain this closed counts as a loop.
constexpr double kChainJoinMm = 0.01;
// A MoveTo this close to the current point continues the piece instead of starting a new one.
constexpr double kMoveContinuesMm = 0.001;
// Two pieces are the same when every point agrees within this (the key's own resolution).
constexpr double kSamePieceMm = 0.001;
// Between two chained pieces a gap up to 0.05 mm is bridged with a line, a wider one moved over.
constexpr double kBridgeGapSquared = 0.0025;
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

QList<QPainterPath> withoutDuplicatePaths(const QList<QPainterPath> &paths)
{
    QList<QPainterPath> kept;
    QHash<quint64, QList<qsizetype>> bySignature;
    for (const QPainterPath &path : paths) {
        const quint64 signature = pathSignature(path);
        QList<qsizetype> &sameSignature = bySignature[signature];
        const bool duplicate = std::any_of(sameSignature.cbegin(), sameSignature.cend(),
                                           [&](qsizetype k) { return isDuplicatePath(kept[k], path); });
        if (duplicate)
            continue;
        sameSignature.append(kept.size());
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

// End points ordered (greater x first, or greater y for equal x) at µm, with the element count:
// pieces that differ here can never be the same piece.
struct PieceKey {
    qint64 secondX = 0, secondY = 0, firstX = 0, firstY = 0;
    qint16 elementCount = 0;
    bool operator==(const PieceKey &) const = default;
};

size_t qHash(const PieceKey &k, size_t seed = 0)
{
    return qHashMulti(seed, k.secondX, k.secondY, k.firstX, k.firstY, k.elementCount);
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
            roundAway(first.y() * 1000), static_cast<qint16>(piece.path.elementCount())};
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

void emitPiece(QList<PathPiece> &pieces, const QPainterPath &piece)
{
    if (piece.isEmpty())
        return;
    pieces.append({piece, pointOf(piece.elementAt(0)), piece.currentPosition(), false});
}

// Every path cut at its MoveTo elements into pieces that each start with one MoveTo; a MoveTo
// onto the current point does not cut.
QList<PathPiece> splitPathsIntoPieces(const DxfBlock &block)
{
    QList<PathPiece> pieces;
    for (const QPainterPath &path : block.paths) {
        if (path.isEmpty())
            continue;
        QPainterPath piece;
        const int n = path.elementCount();
        for (int i = 0; i < n; ++i) {
            const QPainterPath::Element e = path.elementAt(i);
            switch (e.type) {
            case QPainterPath::MoveToElement:
                if (piece.elementCount() > 0
                    && QLineF(piece.currentPosition(), pointOf(e)).length() < kMoveContinuesMm)
                    break;
                emitPiece(pieces, piece);
                piece = QPainterPath();
                piece.moveTo(pointOf(e));
                break;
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

QList<PathPiece> withoutDuplicatePieces(const QList<PathPiece> &pieces)
{
    QList<PathPiece> kept;
    QHash<PieceKey, QList<qsizetype>> byKey;
    for (const PathPiece &piece : pieces) {
        QList<qsizetype> &sameKey = byKey[pieceKey(piece)];
        const bool duplicate = std::any_of(sameKey.cbegin(), sameKey.cend(),
                                           [&](qsizetype k) { return isSamePiece(kept[k], piece); });
        if (duplicate)
            continue;
        sameKey.append(kept.size());
        kept.append(piece);
    }
    return kept;
}

// Piece indices by the 2 mm cell of each end point; a piece is listed once per end.
struct EndpointGrid {
    QHash<QPair<int, int>, QList<int>> cells;

    void insert(QPointF p, int index) { cells[{cellIndex(p.x()), cellIndex(p.y())}].append(index); }
};

// The indices listed in the 3 × 3 cells around p, column by column; repeats kept.
void nearbyPieces(const EndpointGrid &grid, QPointF p, QList<int> &out)
{
    out.clear();
    const int cx = cellIndex(p.x()), cy = cellIndex(p.y());
    for (qint64 x = qint64(cx) - 1; x <= qint64(cx) + 1; ++x) {
        for (qint64 y = qint64(cy) - 1; y <= qint64(cy) + 1; ++y) {
            if (x < std::numeric_limits<int>::min() || x > std::numeric_limits<int>::max()
                || y < std::numeric_limits<int>::min() || y > std::numeric_limits<int>::max())
                continue;
            const auto it = grid.cells.constFind({int(x), int(y)});
            if (it != grid.cells.cend())
                out.append(*it);
        }
    }
}

// A piece walked backwards is stored as ~index.
struct PieceChain {
    QList<int> pieces;
    QPointF start;
    QPointF end;
    bool closed = false;
};

// Grows one chain from `first` at its open end only, taking the nearest unused piece end
// within 0.01 mm each time, until it closes or nothing is near.
PieceChain growChain(QList<PathPiece> &pieces, const EndpointGrid &grid, int first)
{
    PieceChain chain;
    pieces[first].used = true;
    chain.pieces.append(first);
    chain.start = pieces[first].start;
    chain.end = pieces[first].end;
    const double joinSquared = kChainJoinMm * kChainJoinMm;
    chain.closed = squaredDistance(chain.start, chain.end) < joinSquared;
    QList<int> candidates;
    while (!chain.closed) {
        nearbyPieces(grid, chain.end, candidates);
        double best = joinSquared;
        int taken = -1;
        bool backwards = false;
        for (int c : candidates) {
            if (pieces[c].used)
                continue;
            const double toStart = squaredDistance(chain.end, pieces[c].start);
            if (toStart < best) {
                best = toStart;
                taken = c;
                backwards = false;
            } else {
                const double toEnd = squaredDistance(chain.end, pieces[c].end);
                if (toEnd < best) {
                    best = toEnd;
                    taken = c;
                    backwards = true;
                }
            }
        }
        if (taken < 0)
            break;
        pieces[taken].used = true;
        chain.pieces.append(backwards ? ~taken : taken);
        chain.end = backwards ? pieces[taken].start : pieces[taken].end;
        chain.closed = squaredDistance(chain.start, chain.end) < joinSquared;
    }
    return chain;
}

// Appends a piece's drawing elements after its MoveTo, bridging a small gap with a line.
void appendPiece(QPainterPath &out, const QPainterPath &piece)
{
    const int n = piece.elementCount();
    if (n == 0)
        return;
    const QPointF first = pointOf(piece.elementAt(0));
    const double gap = squaredDistance(out.currentPosition(), first);
    if (gap > 1e-8) {
        if (gap <= kBridgeGapSquared)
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

double boundingArea(const QPainterPath &path)
{
    const QRectF box = path.boundingRect();
    const double area = box.width() * box.height();
    // Non-finite areas sort last, keeping the order a strict weak one.
    return std::isfinite(area) ? area : std::numeric_limits<double>::infinity();
}

bool smallerBoundingArea(const QPainterPath &a, const QPainterPath &b)
{
    return boundingArea(a) < boundingArea(b);
}

} // namespace

void DxfBlock::cleanDxfPaths()
{
    if (paths.isEmpty())
        return;
    paths = withoutDuplicatePaths(paths);
    QList<PathPiece> pieces = withoutDuplicatePieces(splitPathsIntoPieces(*this));
    if (pieces.isEmpty()) {
        paths.clear();
        return;
    }
    EndpointGrid grid;
    for (int i = 0; i < pieces.size(); ++i) {
        grid.insert(pieces[i].start, i);
        grid.insert(pieces[i].end, i);
    }
    QList<PieceChain> chains;
    for (int i = 0; i < pieces.size(); ++i) {
        if (!pieces[i].used)
            chains.append(growChain(pieces, grid, i));
    }
    QList<QPainterPath> cleaned;
    cleaned.reserve(chains.size());
    for (const PieceChain &chain : chains)
        cleaned.append(chainPath(pieces, chain));
    std::sort(cleaned.begin(), cleaned.end(), smallerBoundingArea);
    paths = cleaned;
}
