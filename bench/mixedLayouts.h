// Finished multi-sheet layouts of the mixed job for refinement benchmarks and tests: the parts
// shelf-packed largest box first, row by row from the left, sheet after sheet.
#pragma once

#include "mixedParts.h"
#include "nestingRefinement.h"

#include <QRectF>

namespace MixedLayouts {

// `count` mixed parts (every part a shape of its own, sizes from `seed`) on sheets of
// width × height at the spacing; the stock key of sheet i is stockKeys[i % size]. Rows and
// sheets start a spacing in from the edge. A part too large for an empty sheet is left out.
inline QList<NestingRefinement::Sheet> shelfLayout(int count, double width, double height, double spacing,
                                                   std::uint32_t seed, const QStringList &stockKeys = {"A"})
{
    const QList<PolygonNesting::PolygonGroup> parts = MixedParts::parts(count, 1, seed);
    QList<NestingRefinement::Sheet> sheets;
    double x = 0, y = 0, rowHeight = 0;
    const auto newSheet = [&] {
        const int i = int(sheets.size());
        sheets.append(NestingRefinement::Sheet{width, height, stockKeys[i % stockKeys.size()], i, {}});
        x = spacing;
        y = spacing;
        rowHeight = 0;
    };
    for (int i : MixedParts::largestBoxFirst(parts)) {
        PolygonNesting::PolygonGroup g = parts[i];
        const QRectF box = g.contour.boundingRect();
        if (box.width() + 2 * spacing > width || box.height() + 2 * spacing > height)
            continue;
        if (sheets.isEmpty())
            newSheet();
        if (x + box.width() + spacing > width) {
            x = spacing;
            y += rowHeight + spacing;
            rowHeight = 0;
        }
        if (y + box.height() + spacing > height)
            newSheet();
        const QPointF shift(x - box.left(), y - box.top());
        g.contour.translate(shift);
        for (QPolygonF &hole : g.holes)
            hole.translate(shift);
        sheets.last().parts.append(g);
        x += box.width() + spacing;
        rowHeight = std::max(rowHeight, box.height());
    }
    return sheets;
}

// Sheets holding at least one part, and their summed area, mm².
inline int usedSheets(const QList<NestingRefinement::Sheet> &sheets)
{
    int used = 0;
    for (const NestingRefinement::Sheet &s : sheets)
        used += s.parts.isEmpty() ? 0 : 1;
    return used;
}

inline double usedArea(const QList<NestingRefinement::Sheet> &sheets)
{
    double area = 0;
    for (const NestingRefinement::Sheet &s : sheets)
        area += s.parts.isEmpty() ? 0.0 : s.width * s.height;
    return area;
}

} // namespace MixedLayouts
