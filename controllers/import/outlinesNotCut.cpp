// The outlines of a drawing its parts do not cut, told on the parts they lie in.
#include "outlinesNotCut.h"
#include "loopSearch.h"

#include <QHash>
#include <QLineF>

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace {

// The share of an open outline's length its ends may lie apart for it to count as a part's outline
// that did not close rather than a line drawn open.
constexpr double kUnclosedGapShare = 0.25;
// Looks at piece ends the chaining of one drawing may spend per open path, beyond a fixed start.
constexpr qsizetype kLooksPerPiece = 64;

double distance(QPointF a, QPointF b)
{
    return QLineF(a, b).length();
}

// One open outline of the drawing: open paths end to end, in order along it.
struct OpenOutline {
    QList<qsizetype> pieces; // indices into the skipped outlines
    QPolygonF points;
    // The widest gap between its pieces and, for one that came round, between its ends.
    double gap = 0.0;
    bool unclosed = false;
};

// Chains the open paths of a drawing whose ends lie within the closing gap of one another, the
// nearest end first, growing each chain at its end and then at its start as the clean-up does.
class OpenPieceChains
{
public:
    explicit OpenPieceChains(const QList<SkippedOutline> &skipped) : m_skipped(skipped)
    {
        for (qsizetype r = 0; r < skipped.size(); ++r) {
            if (skipped[r].kind == SkippedOutline::OpenPath && skipped[r].outline.size() >= 2)
                m_open.append(r);
        }
        m_used.assign(size_t(m_open.size()), 0);
        for (qsizetype k = 0; k < m_open.size(); ++k) {
            m_ends[cellOf(startOf(k))].append(2 * k);
            m_ends[cellOf(endOf(k))].append(2 * k + 1);
        }
        m_budget = kLooksPerPiece * m_open.size() + (1 << 20);
    }

    QList<OpenOutline> outlines()
    {
        QList<OpenOutline> out;
        for (qsizetype k = 0; k < m_open.size(); ++k) {
            if (!m_used[size_t(k)])
                out.append(grown(k));
        }
        return out;
    }

private:
    QPointF startOf(qsizetype k) const { return m_skipped[m_open[k]].outline.first(); }
    QPointF endOf(qsizetype k) const { return m_skipped[m_open[k]].outline.last(); }

    static qint64 cellIndex(double v) { return qint64(std::floor(v / kMaxClosingGapMm)); }
    static quint64 cellKey(qint64 x, qint64 y) { return quint64(quint32(x)) << 32 | quint64(quint32(y)); }
    static quint64 cellOf(QPointF p) { return cellKey(cellIndex(p.x()), cellIndex(p.y())); }

    // The unused piece with an end nearest to `at`, within the closing gap (the earlier filed on
    // a tie), and whether that end is its start; nothing once the budget is spent.
    std::optional<std::pair<qsizetype, bool>> nearest(QPointF at)
    {
        qsizetype best = -1; // 2 k for the start of piece k, 2 k + 1 for its end
        double bestDistance = 0.0;
        const qint64 cx = cellIndex(at.x()), cy = cellIndex(at.y());
        for (qint64 x = cx - 1; x <= cx + 1; ++x) {
            for (qint64 y = cy - 1; y <= cy + 1; ++y) {
                const auto cell = m_ends.constFind(cellKey(x, y));
                if (cell == m_ends.cend())
                    continue;
                for (const qsizetype end : *cell) {
                    if (--m_budget < 0)
                        return std::nullopt;
                    if (m_used[size_t(end / 2)])
                        continue;
                    const double d = distance(at, end % 2 == 0 ? startOf(end / 2) : endOf(end / 2));
                    const bool nearer = best < 0 || d < bestDistance || (d == bestDistance && end < best);
                    if (d <= kMaxClosingGapMm && nearer) {
                        bestDistance = d;
                        best = end;
                    }
                }
            }
        }
        if (best < 0)
            return std::nullopt;
        return std::pair{best / 2, best % 2 == 0};
    }

    // The outline grown from piece k.
    OpenOutline grown(qsizetype first)
    {
        m_used[size_t(first)] = 1;
        // Pieces after the first and in front of it, each with whether it runs backwards.
        std::vector<std::pair<qsizetype, bool>> after, before;
        QPointF start = startOf(first), end = endOf(first);
        double widest = 0.0;
        qsizetype points = m_skipped[m_open[first]].outline.size();
        auto cameRound = [&] { return points >= 3 && !(distance(start, end) > kMaxClosingGapMm); };
        for (bool atEnd : {true, false}) {
            while (!cameRound()) {
                const QPointF from = atEnd ? end : start;
                const std::optional<std::pair<qsizetype, bool>> next = nearest(from);
                if (!next)
                    break;
                const auto [k, atItsStart] = *next;
                m_used[size_t(k)] = 1;
                widest = std::max(widest, distance(from, atItsStart ? startOf(k) : endOf(k)));
                points += m_skipped[m_open[k]].outline.size();
                if (atEnd) {
                    after.push_back({k, !atItsStart});
                    end = atItsStart ? endOf(k) : startOf(k);
                } else {
                    before.push_back({k, atItsStart});
                    start = atItsStart ? endOf(k) : startOf(k);
                }
            }
        }
        OpenOutline outline;
        outline.points.reserve(points);
        auto append = [&](qsizetype k, bool backwards) {
            const QPolygonF &piece = m_skipped[m_open[k]].outline;
            outline.pieces.append(m_open[k]);
            if (backwards)
                std::copy(piece.crbegin(), piece.crend(), std::back_inserter(outline.points));
            else
                outline.points.append(piece);
        };
        for (auto it = before.crbegin(); it != before.crend(); ++it)
            append(it->first, it->second);
        append(first, false);
        for (const auto &[k, backwards] : after)
            append(k, backwards);
        const double ends = distance(outline.points.first(), outline.points.last());
        outline.gap = std::max(widest, ends);
        outline.unclosed = outline.points.size() >= 3 && !(ends > kUnclosedGapShare * loopPerimeter(outline.points));
        return outline;
    }

    const QList<SkippedOutline> &m_skipped;
    QList<qsizetype> m_open;
    std::vector<char> m_used;
    QHash<quint64, QList<qsizetype>> m_ends;
    qsizetype m_budget = 0;
};

// For each part, and for each open outline, the outline that did not close it lies inside (the
// earliest of them), or -1.
struct TakenInside {
    QList<qsizetype> parts;
    QList<qsizetype> outlines;
};

TakenInside takenByUnclosed(const QList<OpenOutline> &outlines, const QList<QRectF> &partBounds,
                            const QList<ImportedPart> *parts, qsizetype n)
{
    TakenInside taken{QList<qsizetype>(n, -1), QList<qsizetype>(outlines.size(), -1)};
    QList<QRectF> reach(outlines.size());
    QList<qsizetype> unclosed;
    for (qsizetype u = 0; u < outlines.size(); ++u) {
        if (!outlines[u].unclosed)
            continue;
        const double t = kOutlineToleranceMm;
        reach[u] = outlines[u].points.boundingRect().adjusted(-t, -t, t, t);
        unclosed.append(u);
    }
    if (unclosed.isEmpty())
        return taken;
    const HolderCandidates search(reach, &unclosed);
    QHash<qsizetype, std::shared_ptr<LoopRegion>> regions;
    std::vector<qsizetype> found;
    // The first outline that did not close and holds `inner` (box `box`), or -1.
    auto holder = [&](const QPolygonF &inner, const QRectF &box, qsizetype self) -> qsizetype {
        found.clear();
        search.candidates(box, found);
        std::sort(found.begin(), found.end());
        found.erase(std::unique(found.begin(), found.end()), found.end());
        for (const qsizetype u : found) {
            if (u == self || !reach[u].contains(box))
                continue;
            std::shared_ptr<LoopRegion> &region = regions[u];
            if (!region) {
                QPolygonF closed = outlines[u].points;
                closed.append(closed.first());
                region = std::make_shared<LoopRegion>(closed);
            }
            if (region->holds(inner, box, kOutlineToleranceMm))
                return u;
        }
        return -1;
    };
    for (qsizetype i = 0; i < n; ++i) {
        if ((*parts)[i].loops.isEmpty())
            continue;
        taken.parts[i] = holder((*parts)[i].loops.first().translated(partBounds[i].topLeft()), partBounds[i], -1);
    }
    for (qsizetype o = 0; o < outlines.size(); ++o) {
        if (!outlines[o].unclosed)
            taken.outlines[o] = holder(outlines[o].points, outlines[o].points.boundingRect(), o);
    }
    return taken;
}

} // namespace

QList<UnclosedOutline> attributeSkippedOutlines(const QList<SkippedOutline> &skipped,
                                                const QList<QRectF> &partBounds, QList<ImportedPart> *parts,
                                                OutlinesNotCut *notCut)
{
    const qsizetype n = parts ? std::min(partBounds.size(), parts->size()) : 0;
    if (notCut) {
        *notCut = OutlinesNotCut();
        for (qsizetype i = 0; i < n; ++i)
            notCut->drawn = notCut->drawn.united(partBounds[i]);
        for (const SkippedOutline &record : skipped)
            notCut->drawn = notCut->drawn.united(record.box);
    }
    if (skipped.isEmpty())
        return {};
    const QList<OpenOutline> outlines = OpenPieceChains(skipped).outlines();
    const TakenInside taken = takenByUnclosed(outlines, partBounds, parts, n);
    // What each outline that did not close took along, and the open paths not to be charged.
    QHash<qsizetype, int> takenAlong;
    QList<bool> told(skipped.size(), false);
    for (qsizetype o = 0; o < outlines.size(); ++o) {
        const OpenOutline &outline = outlines[o];
        if (outline.unclosed) {
            takenAlong[o];
        } else if (taken.outlines[o] >= 0) {
            takenAlong[taken.outlines[o]] += int(outline.pieces.size());
        } else {
            continue;
        }
        for (const qsizetype r : outline.pieces)
            told[r] = true;
    }
    for (qsizetype i = 0; i < n; ++i) {
        if (taken.parts[i] >= 0)
            takenAlong[taken.parts[i]] += int((*parts)[i].loops.size());
    }

    QList<QRectF> grown(n);
    QList<qsizetype> kept;
    const double t = kOutlineToleranceMm;
    for (qsizetype i = 0; i < n; ++i) {
        grown[i] = partBounds[i].adjusted(-t, -t, t, t);
        if (taken.parts[i] < 0)
            kept.append(i);
    }
    const HolderCandidates search(grown, &kept);
    std::vector<qsizetype> found;
    // Each loop of a part prepared once, in drawing mm, when an open path is first held to it.
    QHash<std::pair<qsizetype, qsizetype>, std::shared_ptr<LoopRegion>> partLoopRegions;
    // Whether the open path follows one of the part's loops all along: the same outline traced a
    // second time (a slot drawn twice a hair apart), which the loop cuts already.
    auto tracesPartLoop = [&](qsizetype i, const SkippedOutline &record) {
        const QList<QPolygonF> &loops = (*parts)[i].loops;
        const QPointF at = partBounds[i].topLeft();
        for (qsizetype k = 0; k < loops.size(); ++k) {
            const QRectF reach = loops[k].boundingRect().translated(at).adjusted(-t, -t, t, t);
            if (!reach.contains(record.box.topLeft()) || !reach.contains(record.box.bottomRight()))
                continue;
            std::shared_ptr<LoopRegion> &region = partLoopRegions[{i, k}];
            if (!region)
                region = std::make_shared<LoopRegion>(loops[k].translated(at));
            if (region->follows(record.outline, kOutlineToleranceMm))
                return true;
        }
        return false;
    };
    for (qsizetype r = 0; r < skipped.size(); ++r) {
        const SkippedOutline &record = skipped[r];
        if (record.kind == SkippedOutline::TooDetailed || told[r])
            continue;
        const QPointF centre = record.box.center();
        // A simplified, repaired or closed outline is one of the part's own loops, so its part holds
        // all of it; the centre alone could fall on a smaller part lying in a notch of its box.
        const bool whole = record.kind == SkippedOutline::Simplified || record.kind == SkippedOutline::Repaired
                           || record.kind == SkippedOutline::GapClosed;
        found.clear();
        if (!kept.isEmpty())
            search.candidates(whole ? record.box : QRectF(centre, centre), found);
        std::sort(found.begin(), found.end());
        qsizetype winner = -1;
        double winnerSize = 0.0;
        for (const qsizetype i : found) {
            const QRectF &b = partBounds[i];
            const double size = b.width() * b.height();
            // A box of no width (a gap closed along an axis) is held by its corners: QRectF holds no
        // empty rectangle.
        const bool holds = whole ? grown[i].contains(record.box.topLeft()) && grown[i].contains(record.box.bottomRight())
                                 : grown[i].contains(centre);
            if (holds && (winner < 0 || size < winnerSize)) {
                winner = i;
                winnerSize = size;
            }
        }
        if (winner < 0) {
            if (record.kind == SkippedOutline::OpenPath && notCut)
                ++notCut->openLinesOutside;
            continue;
        }
        ImportedPart &part = (*parts)[winner];
        if (record.kind == SkippedOutline::OpenPath && !record.outline.isEmpty() && tracesPartLoop(winner, record))
            part.repairs.append({OutlineRepair::TracedTwice, record.box.translated(-partBounds[winner].topLeft()), 1});
        else if (record.kind == SkippedOutline::OpenPath)
            ++part.openPathsSkipped;
        else if (record.kind == SkippedOutline::Sliver)
            ++part.sliversSkipped;
        else if (record.kind == SkippedOutline::Simplified)
            ++part.outlinesSimplified;
        else if (record.kind == SkippedOutline::Repaired)
            part.repairs.append({OutlineRepair::SelfCrossing, record.box.translated(-partBounds[winner].topLeft()), 1});
        else if (record.kind == SkippedOutline::GapClosed)
            part.repairs.append(
                {OutlineRepair::GapClosed, record.box.translated(-partBounds[winner].topLeft()), 1, record.gap});
    }

    QList<UnclosedOutline> unclosed;
    for (qsizetype o = 0; o < outlines.size(); ++o) {
        if (outlines[o].unclosed)
            unclosed.append({outlines[o].points.boundingRect(), outlines[o].gap, takenAlong.value(o)});
    }
    if (unclosed.isEmpty() || !parts)
        return unclosed;
    QList<ImportedPart> left;
    for (qsizetype i = 0; i < parts->size(); ++i) {
        if (i < n && taken.parts[i] >= 0)
            continue;
        left.append(std::move((*parts)[i]));
        // One list for all the parts, shared rather than copied into each.
        QList<UnclosedOutline> &own = left.last().unclosedOutlines;
        if (own.isEmpty())
            own = unclosed;
        else
            own.append(unclosed);
    }
    *parts = std::move(left);
    return unclosed;
}

void tellWhatIsNotCut(QList<ImportedPart> &parts, QList<UnclosedOutline> &unclosed, int openLinesOutside,
                      const QRectF &drawn)
{
    const QPointF origin = drawn.isNull() ? QPointF() : drawn.topLeft();
    for (UnclosedOutline &outline : unclosed)
        outline.box.translate(-origin);
    for (ImportedPart &part : parts) {
        part.unclosedOutlines = unclosed;
        part.openLinesOutside = openLinesOutside;
    }
}
