// Byte keys of quantised points, rings and part groups, so the candidate search tries no
// position twice and returns no geometry twice.
#include "nestingRefinementKernel.h"

#include <algorithm>

namespace NestingRefinement {

namespace {

constexpr qsizetype kPointKeySize = 16;

void appendInt64(QByteArray &key, qint64 value)
{
    key.append(reinterpret_cast<const char *>(&value), sizeof value);
}

// The ring's point keys joined from index `start`, walking in `direction`.
QByteArray joinedFrom(const QList<QByteArray> &keys, qsizetype start, qsizetype direction)
{
    const qsizetype n = keys.size();
    QByteArray joined;
    joined.reserve(n * kPointKeySize);
    for (qsizetype i = 0; i < n; ++i)
        joined.append(keys[((start + direction * i) % n + n) % n]);
    return joined;
}

} // namespace

QByteArray pointKey(double x, double y)
{
    QByteArray key;
    key.reserve(kPointKeySize);
    appendInt64(key, toKernelUnits(x));
    appendInt64(key, toKernelUnits(y));
    return key;
}

QByteArray ringKey(const QPolygonF &ring)
{
    QList<QByteArray> keys;
    keys.reserve(ring.size());
    for (const QPointF &p : ring) {
        QByteArray k = pointKey(p.x(), p.y());
        if (keys.isEmpty() || keys.last() != k)
            keys.append(std::move(k));
    }
    if (keys.size() > 1 && keys.last() == keys.first())
        keys.removeLast();
    if (keys.isEmpty())
        return {};
    // Start at the first smallest vertex key; of the two directions from there, the smaller
    // concatenation wins, which makes the key independent of start vertex and winding.
    qsizetype start = 0;
    for (qsizetype i = 1; i < keys.size(); ++i) {
        if (keys[i] < keys[start])
            start = i;
    }
    QByteArray best = joinedFrom(keys, start, -1);
    QByteArray forward = joinedFrom(keys, start, +1);
    if (forward < best)
        best = std::move(forward);
    return best;
}

QByteArray groupKey(const PolygonGroup &group)
{
    const QByteArray outline = ringKey(group.contour);
    QList<QByteArray> holes;
    holes.reserve(group.holes.size());
    qsizetype size = 16 + outline.size();
    for (const QPolygonF &hole : group.holes) {
        holes.append(ringKey(hole));
        size += 8 + holes.last().size();
    }
    std::sort(holes.begin(), holes.end());
    QByteArray key;
    key.reserve(size);
    appendInt64(key, outline.size());
    key.append(outline);
    appendInt64(key, holes.size());
    for (const QByteArray &hole : holes) {
        appendInt64(key, hole.size());
        key.append(hole);
    }
    return key;
}

} // namespace NestingRefinement
