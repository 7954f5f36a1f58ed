// Gravity compaction of one sheet: slides with probe-and-bisect distance searches on integer
// outlines, a broad-phase grid for crowded sheets, and a per-thread cache of earlier answers.
#include "nestingCompaction.h"

#include "polygonNestingGeometry.h"

#include <QByteArray>

#include <algorithm>
#include <climits>
#include <cmath>
#include <deque>
#include <limits>
#include <optional>
#include <vector>

namespace {

using ClipperLib::cInt;
using ClipperLib::Path;

// Pushes the parts of a sheet towards larger y and then smaller x, sweep by sweep, until nothing
// moves or the sweeps run out. The layout is first looked up in a per-thread cache keyed by its
// geometry. On a miss, a Compactor grows each contour by half the spacing, slides the outlines in
// integer units and answers one offset in millimetres per group. Cached or fresh, the offsets
// reach the sheet through translateGroups(). Inside the Compactor, outlines, boxes and grid
// describe the same positions and must change together, which is the job of move().
constexpr double kUnitsPerMm = 1000.0;
// A slide probes in 5 mm steps up to 400 mm, then bisects down to 0.2 mm; shorter slides are
// not worth making, longer room is used by the next sweep.
constexpr cInt kProbeStep = 5000;
constexpr cInt kProbeLimit = 400000;
constexpr cInt kResolution = 200;
constexpr int kMaxSweeps = 3;

// With fewer groups than this no grid is built and each query scans all boxes.
constexpr int kGridMinGroups = 24;
constexpr int kGridCells = 32;
// One entry is one group in one cell. Going past this number switches the grid off for the rest of
// the call.
constexpr qint64 kMaxGridEntries = 262144;

constexpr qsizetype kCacheMaxEntries = 32;
constexpr qint64 kCacheMaxBytes = 16 * 1024 * 1024;
constexpr qint64 kEntryOverhead = 56;
constexpr qint64 kBytesPerOffset = 16;

// Starts inverted, with the minimum above the maximum, so that boxOf() needs no special first
// point and a path without points leaves the box empty.
struct Box {
    cInt minX = std::numeric_limits<cInt>::max();
    cInt minY = std::numeric_limits<cInt>::max();
    cInt maxX = std::numeric_limits<cInt>::min();
    cInt maxY = std::numeric_limits<cInt>::min();

    bool isEmpty() const { return maxX < minX || maxY < minY; }
    // Not for an empty box, whose extreme limits would overflow; isFree() rules that out first.
    Box shifted(cInt dx, cInt dy) const { return {minX + dx, minY + dy, maxX + dx, maxY + dy}; }
    // Touching counts as overlapping; an empty box overlaps nothing.
    bool overlaps(const Box &o) const
    {
        return minX <= o.maxX && o.minX <= maxX && minY <= o.maxY && o.minY <= maxY;
    }
};

Box boxOf(const Path &path)
{
    Box box;
    for (const ClipperLib::IntPoint &p : path) {
        box.minX = std::min(box.minX, p.X);
        box.minY = std::min(box.minY, p.Y);
        box.maxX = std::max(box.maxX, p.X);
        box.maxY = std::max(box.maxY, p.Y);
    }
    return box;
}

struct CacheEntry {
    QByteArray key;
    QList<QPointF> offsets;
    // The amount added to totalBytes for this entry, kept so that eviction subtracts exactly the
    // same.
    qint64 size = 0;
};

// Earlier answers of this thread, oldest first. Lives until the thread ends.
struct CompactionCache {
    std::deque<CacheEntry> entries;
    qint64 totalBytes = 0;
};

// One cache per thread, so no lock is needed. An entry pointer must stay on its thread and is not
// to be used after the next store, which may evict it.
CompactionCache &threadCache()
{
    thread_local CompactionCache cache;
    return cache;
}

template <typename T>
void appendRaw(QByteArray &key, T value)
{
    // Copies the bits, so 0.0 and -0.0 give different keys. That costs a miss but cannot produce a
    // wrong hit.
    key.append(reinterpret_cast<const char *>(&value), sizeof value);
}

qint64 keyLength(const SheetNestResult &sheet)
{
    // Three doubles and the group count make 32 bytes. A group with a four-point contour and no
    // holes adds 8 + 64 + 8 = 80. This must follow what layoutKey() and appendRing() write.
    qint64 length = 3 * 8 + 8;
    for (const PlacedGroup &group : sheet.groups) {
        length += 8 + 16 * qint64(group.contour.size()) + 8;
        for (const QPolygonF &hole : group.holes)
            length += 8 + 16 * qint64(hole.size());
    }
    return length;
}

void appendRing(QByteArray &key, const QPolygonF &ring)
{
    // The count in front fixes where a ring ends; without it, the same points split differently
    // into rings could give equal keys.
    appendRaw<qint64>(key, ring.size());
    for (const QPointF &p : ring) {
        appendRaw(key, p.x());
        appendRaw(key, p.y());
    }
}

// Every input the result depends on, in native byte order; names and ids are not in it.
// Empty when the entry could never fit into the cache.
QByteArray layoutKey(const SheetNestResult &sheet, double spacing)
{
    const qint64 length = keyLength(sheet);
    // Tested on the computed length, before any memory is taken for a key that could not be
    // stored.
    if (length + kBytesPerOffset * sheet.groups.size() + kEntryOverhead > kCacheMaxBytes)
        return {};
    QByteArray key;
    key.reserve(length);
    appendRaw(key, sheet.width);
    appendRaw(key, sheet.height);
    appendRaw(key, spacing);
    appendRaw<qint64>(key, sheet.groups.size());
    for (const PlacedGroup &group : sheet.groups) {
        appendRing(key, group.contour);
        appendRaw<qint64>(key, group.holes.size());
        for (const QPolygonF &hole : group.holes)
            appendRing(key, hole);
    }
    return key;
}

const CacheEntry *findCached(const QByteArray &key)
{
    for (const CacheEntry &entry : threadCache().entries) {
        // Compares whole keys, so there are no hash collisions to handle. A hit does not move the
        // entry, so eviction goes by age and not by use.
        if (entry.key == key)
            return &entry;
    }
    return nullptr;
}

void storeCached(QByteArray key, const QList<QPointF> &offsets)
{
    CompactionCache &cache = threadCache();
    // Counts the key's capacity, because reserved but unused bytes occupy memory as well.
    const qint64 size = key.capacity() + kBytesPerOffset * offsets.size() + kEntryOverhead;
    if (size > kCacheMaxBytes)
        return;
    // Makes room under both limits before adding: with 32 entries the oldest goes, leaving 31 and
    // the new one. An entry too large even for an empty cache was turned away above.
    while (!cache.entries.empty()
           && (qsizetype(cache.entries.size()) > kCacheMaxEntries - 1
               || cache.totalBytes + size > kCacheMaxBytes)) {
        cache.totalBytes -= cache.entries.front().size;
        cache.entries.pop_front();
    }
    cache.entries.push_back({std::move(key), offsets, size});
    cache.totalBytes += size;
}

// Broad phase over the sheet rectangle: which groups' boxes touch which cells.
class CellGrid
{
public:
    CellGrid(cInt widthUnits, cInt heightUnits, double ratio, int groups)
        : m_width(widthUnits)
        , m_height(heightUnits)
        , m_groupCells(size_t(groups))
    {
        // The longer side gets 32 cells and the other a proportional number: a 3000 x 1500 sheet
        // has ratio 2 and gets 32 columns and 16 rows.
        if (ratio >= 1.0) {
            m_columns = kGridCells;
            m_rows = std::clamp(int(std::llround(kGridCells / ratio)), 1, kGridCells);
        } else {
            m_rows = kGridCells;
            m_columns = std::clamp(int(std::llround(kGridCells * ratio)), 1, kGridCells);
        }
        // Rounded up so that the cells cover the whole side. For 3000001 units and 32 columns this
        // gives 93751; 93750 would leave the last unit uncovered.
        m_cellWidth = std::max<cInt>(1, (std::max<cInt>(1, m_width) + m_columns - 1) / m_columns);
        m_cellHeight = std::max<cInt>(1, (std::max<cInt>(1, m_height) + m_rows - 1) / m_rows);
        m_cells.resize(size_t(m_columns) * size_t(m_rows));
    }

    bool isOn() const { return m_on; }

    void enter(int group, const Box &box)
    {
        // A group wholly outside the sheet can be left out, because isFree() queries only boxes
        // that lie inside it.
        if (!m_on || box.isEmpty() || box.maxX < 0 || box.minX > m_width || box.maxY < 0
            || box.minY > m_height)
            return;
        int c0, c1, r0, r1;
        cellRange(box, c0, c1, r0, r1);
        for (int r = r0; r <= r1; ++r) {
            for (int c = c0; c <= c1; ++c) {
                // Gives up in the middle of a group; switchOff() drops all entries, so no
                // half-entered group remains.
                if (m_entries + 1 > kMaxGridEntries) {
                    switchOff();
                    return;
                }
                const int cell = c + r * m_columns;
                m_cells[size_t(cell)].push_back(group);
                m_groupCells[size_t(group)].push_back(cell);
                ++m_entries;
            }
        }
    }

    void leave(int group)
    {
        for (int cell : m_groupCells[size_t(group)]) {
            std::vector<int> &members = m_cells[size_t(cell)];
            // The search finds the group because enter() writes both lists together; erasing
            // without a match would be undefined.
            members.erase(std::find(members.begin(), members.end(), group));
            --m_entries;
        }
        m_groupCells[size_t(group)].clear();
    }

    // Groups entered in the cells that `box` covers, each once, in ascending order.
    void collect(const Box &box, std::vector<int> &out)
    {
        out.clear();
        // A group counts as seen when its mark equals the current stamp, which saves clearing the
        // marks for each query. Before the counter can overflow, the marks return to 0 and
        // counting restarts at 1.
        if (++m_stamp == INT_MAX) {
            std::fill(m_visited.begin(), m_visited.end(), 0);
            m_stamp = 1;
        }
        // Takes effect on the first query. New marks are 0 and the stamp is at least 1, so they
        // read as unseen.
        m_visited.resize(m_groupCells.size(), 0);
        int c0, c1, r0, r1;
        cellRange(box, c0, c1, r0, r1);
        for (int r = r0; r <= r1; ++r) {
            for (int c = c0; c <= c1; ++c) {
                for (int group : m_cells[size_t(c + r * m_columns)]) {
                    if (m_visited[size_t(group)] != m_stamp) {
                        m_visited[size_t(group)] = m_stamp;
                        out.push_back(group);
                    }
                }
            }
        }
        std::sort(out.begin(), out.end());
    }

private:
    static int cellOf(cInt a, cInt extent, cInt size, int count)
    {
        if (a <= 0)
            return 0;
        // The far edge belongs to the last cell: with extent 3200 and cell size 100, plain
        // division would give 32, one past the last index 31.
        if (a >= extent)
            return count - 1;
        return int(std::min<cInt>(a / size, count - 1));
    }

    void cellRange(const Box &box, int &c0, int &c1, int &r0, int &r1) const
    {
        c0 = cellOf(std::clamp<cInt>(box.minX, 0, m_width), m_width, m_cellWidth, m_columns);
        c1 = cellOf(std::clamp<cInt>(box.maxX, 0, m_width), m_width, m_cellWidth, m_columns);
        r0 = cellOf(std::clamp<cInt>(box.minY, 0, m_height), m_height, m_cellHeight, m_rows);
        r1 = cellOf(std::clamp<cInt>(box.maxY, 0, m_height), m_height, m_cellHeight, m_rows);
    }

    void switchOff()
    {
        m_on = false;
        // No cell may be indexed after this. enter() returns by itself, while the Compactor asks
        // isOn() before collect() and leave().
        m_cells.clear();
        for (std::vector<int> &cells : m_groupCells)
            cells.clear();
        m_entries = 0;
    }

    cInt m_width;
    cInt m_height;
    int m_columns = 1;
    int m_rows = 1;
    cInt m_cellWidth = 1;
    cInt m_cellHeight = 1;
    std::vector<std::vector<int>> m_cells;
    std::vector<std::vector<int>> m_groupCells;
    qint64 m_entries = 0;
    bool m_on = true;
    std::vector<int> m_visited;
    int m_stamp = 0;
};

// Working state of one compaction call.
class Compactor
{
public:
    Compactor(const SheetNestResult &sheet, double spacing)
        : m_width(std::llround(sheet.width * kUnitsPerMm))
        , m_height(std::llround(sheet.height * kUnitsPerMm))
        , m_offsets(sheet.groups.size(), QPointF(0.0, 0.0))
    {
        // Must come before the grid is filled, which reads the boxes made here.
        growOutlines(sheet, spacing);
        if (sheet.groups.size() >= kGridMinGroups) {
            // The ratio divides by the height, which compactSheetLayout() has checked to be above
            // zero.
            m_grid.emplace(m_width, m_height, sheet.width / sheet.height,
                                int(sheet.groups.size()));
            for (int g = 0; g < int(m_outlines.size()) && m_grid->isOn(); ++g)
                m_grid->enter(g, m_boxes[size_t(g)]);
        }
    }

    QList<QPointF> run(CompactionTrace &trace)
    {
        // Stays true even if the grid has switched itself off for having too many entries.
        trace.gridUsed = m_grid.has_value();
        std::vector<int> order(m_outlines.size());
        for (int sweep = 0; sweep < kMaxSweeps; ++sweep) {
            ++trace.sweeps;
            for (size_t i = 0; i < order.size(); ++i)
                order[i] = int(i);
            // Parts with the largest y go first, since they slide that way and make room for those
            // behind them; ties go from left to right. The order is rebuilt each sweep because the
            // boxes have moved.
            std::sort(order.begin(), order.end(), [this](int a, int b) {
                const Box &ba = m_boxes[size_t(a)];
                const Box &bb = m_boxes[size_t(b)];
                return ba.maxY != bb.maxY ? ba.maxY > bb.maxY : ba.minX < bb.minX;
            });
            bool moved = false;
            for (int g : order) {
                const cInt down = slideDistance(g, 0, 1);
                // Slides of 200 units or less are ignored. Besides saving work, this lets the
                // sweeps come to an end.
                if (down > kResolution) {
                    move(g, 0, down);
                    // Outlines move in integer units, offsets add up in millimetres: 12500 units
                    // become 12.5.
                    m_offsets[g].ry() += down / kUnitsPerMm;
                    moved = true;
                    ++trace.slides;
                }
                const cInt left = slideDistance(g, -1, 0);
                if (left > kResolution) {
                    move(g, -left, 0);
                    m_offsets[g].rx() -= left / kUnitsPerMm;
                    moved = true;
                    ++trace.slides;
                }
            }
            if (!moved)
                break;
        }
        return m_offsets;
    }

private:
    // Each contour grown by half the spacing with mitred corners; the bare contour when the
    // offset yields nothing.
    void growOutlines(const SheetNestResult &sheet, double spacing)
    {
        m_outlines.reserve(size_t(sheet.groups.size()));
        for (const PlacedGroup &group : sheet.groups) {
            // Only the contour is read, so a hole counts as solid material here.
            const Path contour = NestGeometry::toClipperPath(group.contour);
            ClipperLib::ClipperOffset offset(2.0, 0.25);
            offset.AddPath(contour, ClipperLib::jtMiter, ClipperLib::etClosedPolygon);
            ClipperLib::Paths solution;
            // Each part carries half the distance, so two grown outlines that touch are the full
            // spacing apart: a spacing of 6 grows each by 3 mm, or 3000 units.
            offset.Execute(solution, spacing * 0.5 * kUnitsPerMm);
            m_outlines.push_back(solution.empty() ? contour : solution.front());
            m_boxes.push_back(boxOf(m_outlines.back()));
        }
    }

    // Probes every 5 mm while free, then bisects between the last free and the first blocked
    // distance. Nothing between the tested distances is checked, so an obstacle thinner than a
    // probe step can be jumped.
    cInt slideDistance(int g, int ux, int uy)
    {
        const auto isFreeAt = [&](cInt t) { return isFree(g, ux * t, uy * t); };
        cInt freeBound = 0;
        cInt blockedBound = -1;
        for (cInt t = kProbeStep; t <= kProbeLimit; t += kProbeStep) {
            if (!isFreeAt(t)) {
                blockedBound = t;
                break;
            }
            freeBound = t;
        }
        // With 400 mm free, 405 mm is taken as blocked without a test, which gives the bisection
        // its upper end.
        if (blockedBound < 0)
            blockedBound = kProbeLimit + kProbeStep;
        for (;;) {
            // With room for 12300 units, 10000 is free and 15000 blocked. The middles are 12500
            // blocked, 11250, 11875 and 12187 free, then 12343 blocked; that is 156 above 12187,
            // so 12187 is the answer. The result is a distance tested as free, or 0.
            const cInt mid = (freeBound + blockedBound) / 2;
            if (isFreeAt(mid)) {
                if (blockedBound - mid <= kResolution)
                    return mid;
                freeBound = mid;
            } else {
                if (mid - freeBound <= kResolution)
                    return freeBound;
                blockedBound = mid;
            }
        }
    }

    bool isFree(int g, cInt dx, cInt dy)
    {
        const Box &box = m_boxes[size_t(g)];
        // A part without an outline has no position to test and therefore stays where it is.
        if (box.isEmpty())
            return false;
        const Box moved = box.shifted(dx, dy);
        // The box belongs to the grown outline, so a part normally stops half the spacing short of
        // the sheet's edge.
        if (moved.minX < 0 || moved.maxX > m_width || moved.minY < 0 || moved.maxY > m_height)
            return false;

        collectCandidates(g, moved);
        if (m_candidates.empty())
            return true;
        // Works on a copy, so that a probe leaves the stored outline alone. The buffers are
        // members to avoid allocating anew for each probe.
        m_moved = m_outlines[size_t(g)];
        for (ClipperLib::IntPoint &p : m_moved) {
            p.X += dx;
            p.Y += dy;
        }
        for (int c : m_candidates) {
            m_clipper.Clear();
            m_clipper.AddPath(m_moved, ClipperLib::ptSubject, true);
            m_clipper.AddPath(m_outlines[size_t(c)], ClipperLib::ptClip, true);
            m_overlap.clear();
            m_clipper.Execute(ClipperLib::ctIntersection, m_overlap, ClipperLib::pftNonZero,
                              ClipperLib::pftNonZero);
            if (!m_overlap.empty())
                return false;
        }
        return true;
    }

    void collectCandidates(int g, const Box &moved)
    {
        if (m_grid.has_value() && m_grid->isOn()) {
            m_grid->collect(moved, m_candidates);
            // A cell may hold groups that are merely near, so the boxes decide here as in the full
            // scan below. The part itself is left out, or its old position would block short
            // slides.
            std::erase_if(m_candidates, [&](int c) {
                return c == g || !m_boxes[size_t(c)].overlaps(moved);
            });
            return;
        }
        m_candidates.clear();
        for (int c = 0; c < int(m_boxes.size()); ++c) {
            if (c != g && m_boxes[size_t(c)].overlaps(moved))
                m_candidates.push_back(c);
        }
    }

    void move(int g, cInt dx, cInt dy)
    {
        for (ClipperLib::IntPoint &p : m_outlines[size_t(g)]) {
            p.X += dx;
            p.Y += dy;
        }
        // The box must be renewed before the grid entry is made from it; with a stale entry, later
        // probes could miss this part.
        m_boxes[size_t(g)] = boxOf(m_outlines[size_t(g)]);
        if (m_grid.has_value() && m_grid->isOn()) {
            m_grid->leave(g);
            m_grid->enter(g, m_boxes[size_t(g)]);
        }
    }

    cInt m_width;
    cInt m_height;
    std::vector<Path> m_outlines;
    std::vector<Box> m_boxes;
    QList<QPointF> m_offsets;
    std::optional<CellGrid> m_grid; // none: all-pairs scan
    std::vector<int> m_candidates;
    Path m_moved;
    ClipperLib::Paths m_overlap;
    ClipperLib::Clipper m_clipper;
};

} // namespace

void translateGroups(SheetNestResult &sheet, const QList<QPointF> &offsets)
{
    for (qsizetype i = 0; i < sheet.groups.size() && i < offsets.size(); ++i) {
        const QPointF offset = offsets[i];
        if (offset.x() == 0.0 && offset.y() == 0.0)
            continue;
        PlacedGroup &group = sheet.groups[i];
        group.contour.translate(offset);
        for (QPolygonF &hole : group.holes)
            hole.translate(offset);
    }
    // Moving parts does not change how many copies are placed, so the count is put back after the
    // lists are rebuilt.
    const int copies = sheet.placedCopies;
    rebuildFlatLists(sheet);
    sheet.placedCopies = copies;
}

void compactSheetLayout(SheetNestResult &sheet, double spacing, CompactionTrace *trace)
{
    CompactionTrace local;
    CompactionTrace &report = trace ? *trace : local;
    // Cleared first, so that the early return below does not leave figures from a previous call.
    report = {};
    // The negated comparisons also turn away a size that is not a number.
    if (sheet.groups.size() < 2 || !(sheet.width > 0.0) || !(sheet.height > 0.0))
        return;

    // Taken before anything moves, because the entry has to describe the layout as it came in. An
    // empty key means too large to cache, and both lookup and store are skipped.
    QByteArray key = layoutKey(sheet, spacing);
    if (!key.isEmpty()) {
        if (const CacheEntry *hit = findCached(key)) {
            report.cacheHit = true;
            translateGroups(sheet, hit->offsets);
            return;
        }
    }

    const QList<QPointF> offsets = Compactor(sheet, spacing).run(report);
    if (!key.isEmpty())
        storeCached(std::move(key), offsets);
    translateGroups(sheet, offsets);
}
