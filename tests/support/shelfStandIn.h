// A deterministic stand-in for the whole engine request: it packs part boxes row by row into the
// container, clear of the fixed groups, records every request and can be told to misbehave on a
// given call, so that the passes' own rules can be checked without the real engine.
#pragma once

#include "nestingPlacement.h"
#include "polygonNesting.h"

#include <QHash>
#include <QList>
#include <QMutex>
#include <QMutexLocker>
#include <QRectF>
#include <QSet>
#include <QSizeF>

#include <algorithm>
#include <atomic>
#include <climits>

// Boxes go to the lowest free row position, then the leftmost, half the spacing in from the
// container's edges and the full spacing from every fixed or placed box; parts are never turned.
// Order: the request's preferred ids first, then the given order for order mode 4, else the
// largest box first. A raised stop flag (the one given at construction, or the request's
// `externalCancel`) makes a call place nothing. Any thread; calls are serialised.
class ShelfStandIn : public SheetEngine
{
public:
    // What a scripted call does wrong to its answer.
    enum class Fault {
        None,
        Drop,      // leaves out the group of `id`
        Repeat,    // answers the group of `id` twice
        Invent,    // adds a copy of the first group under `id`, which was never asked for
        Negate,    // answers the group of `id` with the id -1 - id
        RaiseStop, // raises the stop flag after placing `id` groups and returns what it has
        Overlap,   // moves the group of `id` onto the group answered before it (onto the first
                   // fixed group when it is answered alone)
    };
    struct Script {
        Fault fault = Fault::None;
        int id = -1; // -1: the first placed group's id (Invent: 999999; RaiseStop: none placed;
                     // Overlap: the last placed group's id)
    };

    // What one request asked for.
    struct Call {
        EngineEntry entry = EngineEntry::RunGA;
        QSizeF container;
        AttemptSettings settings;
        QList<int> ids; // distinct pool ids in order
        QSet<int> rectangleIds;
        QSet<int> preferredFillerIds;
        int fixedGroups = 0;
        bool external = false;
        double spacing = 0.0;
    };

    explicit ShelfStandIn(double spacing, std::atomic<bool> *stopFlag = nullptr)
        : m_spacing(spacing), m_stopFlag(stopFlag)
    {
    }

    // Scripts by 0-based call index.
    void script(int call, Fault fault, int id = -1)
    {
        QMutexLocker lock(&m_mutex);
        m_scripts.insert(call, {fault, id});
    }

    // Every later call of `entry` places nothing.
    void refuse(EngineEntry entry)
    {
        QMutexLocker lock(&m_mutex);
        m_refused.append(entry);
    }

    // Undoes `refuse`.
    void allow(EngineEntry entry)
    {
        QMutexLocker lock(&m_mutex);
        m_refused.removeAll(entry);
    }

    // At most this many groups per call.
    std::atomic<int> perCall{INT_MAX};

    QList<Call> calls() const
    {
        QMutexLocker lock(&m_mutex);
        return m_calls;
    }

    int callCount() const { return int(calls().size()); }

    EngineCall run(const EngineRequest &request) override
    {
        QMutexLocker lock(&m_mutex);
        const int index = int(m_calls.size());
        m_calls.append(record(request));
        const Script script = m_scripts.value(index);
        EngineCall call;
        if (stopRaised(request)) {
            call.stopped = true;
            return call;
        }
        if (m_refused.contains(request.entry))
            return call;
        const int limit = script.fault == Fault::RaiseStop ? std::max(0, script.id)
                                                           : perCall.load();
        call.groups = pack(request, limit);
        if (script.fault == Fault::RaiseStop && m_stopFlag)
            m_stopFlag->store(true);
        applyFault(script, call.groups, request.fixedGroups);
        for (const PolygonNesting::PolygonGroup &g : std::as_const(call.groups)) {
            if (g.id >= 0)
                call.placedIds.append(g.id);
            call.solution.append(g.contour);
            call.solution.append(g.holes);
            call.solutionNames.append(g.name);
        }
        call.stopped = stopRaised(request);
        return call;
    }

    EngineCall place(const QPolygonF &container, const UnitLists &pool, const AttemptSettings &s,
                     const std::function<void(int, int, int)> &) override
    {
        EngineRequest request;
        request.container = container;
        request.pool = pool;
        request.spacing = m_spacing;
        request.settings = s;
        return run(request);
    }

    EngineCall fillAround(const QPolygonF &container, const UnitLists &pool,
                          const QList<PolygonNesting::PolygonGroup> &obstacles) override
    {
        EngineRequest request;
        request.entry = EngineEntry::FillFreeSpaceSemi;
        request.container = container;
        request.pool = pool;
        request.spacing = m_spacing;
        request.fixedGroups = obstacles;
        return run(request);
    }

private:
    bool stopRaised(const EngineRequest &request) const
    {
        return (m_stopFlag && m_stopFlag->load())
            || (request.externalCancel && request.externalCancel->load());
    }

    static Call record(const EngineRequest &request)
    {
        Call c;
        c.entry = request.entry;
        c.container = request.container.boundingRect().size();
        c.settings = request.settings;
        for (int id : request.pool.ids) {
            if (!c.ids.contains(id))
                c.ids.append(id);
        }
        c.rectangleIds = request.rectangleIds;
        c.preferredFillerIds = request.preferredFillerIds;
        c.fixedGroups = int(request.fixedGroups.size());
        c.external = request.externalCancel != nullptr;
        c.spacing = request.spacing;
        return c;
    }

    static QList<PolygonNesting::PolygonGroup> groupsOf(const UnitLists &pool)
    {
        PolygonNesting grouper(QPolygonF(), {}, {}, {}, 30, 60, 0.15, 0.0);
        return grouper.groupPolygons(pool.polygons, pool.names, pool.ids);
    }

    static QList<int> order(const QList<PolygonNesting::PolygonGroup> &groups,
                            const EngineRequest &request)
    {
        QList<int> order;
        for (qsizetype i = 0; i < groups.size(); ++i)
            order.append(int(i));
        const auto boxArea = [&](int i) {
            const QRectF box = groups[i].contour.boundingRect();
            return box.width() * box.height();
        };
        std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
            const bool pa = request.preferredFillerIds.contains(groups[a].id);
            const bool pb = request.preferredFillerIds.contains(groups[b].id);
            if (pa != pb)
                return pa;
            if (request.settings.orderMode == 4)
                return false;
            return boxArea(a) > boxArea(b);
        });
        return order;
    }

    QList<PolygonNesting::PolygonGroup> pack(const EngineRequest &request, int limit) const
    {
        const double s = request.spacing;
        const QRectF sheet = request.container.boundingRect().adjusted(s / 2, s / 2, -s / 2,
                                                                       -s / 2);
        // Occupied rectangles grown by the spacing less a hair, so that boxes exactly the
        // spacing apart are accepted.
        const double grow = std::max(0.0, s - 1e-9);
        QList<QRectF> taken;
        for (const PolygonNesting::PolygonGroup &g : request.fixedGroups)
            taken.append(g.contour.boundingRect().adjusted(-grow, -grow, grow, grow));
        const QList<PolygonNesting::PolygonGroup> groups = groupsOf(request.pool);
        QList<PolygonNesting::PolygonGroup> placed;
        for (int i : order(groups, request)) {
            if (placed.size() >= limit)
                break;
            PolygonNesting::PolygonGroup g = groups[i];
            const QRectF box = g.contour.boundingRect();
            QPointF spot;
            if (!findSpot(box.size(), sheet, taken, spot))
                continue;
            const QPointF shift = spot - box.topLeft();
            g.contour.translate(shift);
            for (QPolygonF &hole : g.holes)
                hole.translate(shift);
            taken.append(QRectF(spot, box.size()).adjusted(-grow, -grow, grow, grow));
            placed.append(g);
        }
        return placed;
    }

    // The lowest, then leftmost, corner position where a box of `size` lies inside `sheet`
    // and overlaps no taken rectangle.
    static bool findSpot(const QSizeF &size, const QRectF &sheet, const QList<QRectF> &taken,
                         QPointF &spot)
    {
        QList<double> xs{sheet.left()};
        QList<double> ys{sheet.top()};
        for (const QRectF &r : taken) {
            xs.append(r.right());
            ys.append(r.bottom());
        }
        std::sort(xs.begin(), xs.end());
        std::sort(ys.begin(), ys.end());
        const double eps = 1e-9;
        for (double y : ys) {
            if (y < sheet.top() - eps || y + size.height() > sheet.bottom() + eps)
                continue;
            for (double x : xs) {
                if (x < sheet.left() - eps || x + size.width() > sheet.right() + eps)
                    continue;
                const QRectF candidate(x, y, size.width(), size.height());
                const bool free = std::none_of(taken.cbegin(), taken.cend(), [&](const QRectF &r) {
                    return candidate.left() < r.right() - eps && r.left() < candidate.right() - eps
                        && candidate.top() < r.bottom() - eps && r.top() < candidate.bottom() - eps;
                });
                if (free) {
                    spot = QPointF(x, y);
                    return true;
                }
            }
        }
        return false;
    }

    static void applyFault(const Script &script, QList<PolygonNesting::PolygonGroup> &groups,
                           const QList<PolygonNesting::PolygonGroup> &fixed)
    {
        if (script.fault == Fault::None || script.fault == Fault::RaiseStop || groups.isEmpty())
            return;
        if (script.fault == Fault::Overlap) {
            overlap(script.id, groups, fixed);
            return;
        }
        if (script.fault == Fault::Invent) {
            PolygonNesting::PolygonGroup extra = groups.first();
            extra.id = script.id >= 0 ? script.id : 999999;
            groups.append(extra);
            return;
        }
        const int id = script.id >= 0 ? script.id : groups.first().id;
        const auto it = std::find_if(groups.begin(), groups.end(),
                                     [id](const PolygonNesting::PolygonGroup &g) {
                                         return g.id == id;
                                     });
        if (it == groups.end())
            return;
        switch (script.fault) {
        case Fault::Drop:
            groups.erase(it);
            break;
        case Fault::Repeat:
            groups.append(*it);
            break;
        case Fault::Negate:
            it->id = -1 - it->id;
            break;
        default:
            break;
        }
    }

    // Puts the corner of the chosen group's box on the corner of its neighbour's box, so that
    // the two overlap while every id stays as asked.
    static void overlap(int id, QList<PolygonNesting::PolygonGroup> &groups,
                        const QList<PolygonNesting::PolygonGroup> &fixed)
    {
        qsizetype moved = groups.size() - 1;
        if (id >= 0) {
            moved = std::find_if(groups.cbegin(), groups.cend(),
                                 [id](const PolygonNesting::PolygonGroup &g) { return g.id == id; })
                - groups.cbegin();
            if (moved == groups.size())
                return;
        }
        const PolygonNesting::PolygonGroup *neighbour = nullptr;
        if (moved > 0)
            neighbour = &groups[moved - 1];
        else if (groups.size() > 1)
            neighbour = &groups[1];
        else if (!fixed.isEmpty())
            neighbour = &fixed.first();
        if (!neighbour)
            return;
        PolygonNesting::PolygonGroup &g = groups[moved];
        const QPointF shift = neighbour->contour.boundingRect().topLeft()
            - g.contour.boundingRect().topLeft();
        g.contour.translate(shift);
        for (QPolygonF &hole : g.holes)
            hole.translate(shift);
    }

    double m_spacing;
    std::atomic<bool> *m_stopFlag;
    mutable QMutex m_mutex;
    QHash<int, Script> m_scripts;
    QList<EngineEntry> m_refused;
    QList<Call> m_calls;
};
