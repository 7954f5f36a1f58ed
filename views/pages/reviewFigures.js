.pragma library

// Job-wide figures of a finished nest, summed from the controller's per-sheet list: part
// counts, the cards the overview draws, areas, cut length and weights. The controller publishes
// per-sheet figures only; ratios here are area-weighted, never a mean of percentages.

function num(v) {
    var x = Number(v)
    return isFinite(x) ? x : 0
}

// Placed, requested and unplaced copies. The requested total never drops below the placed
// count, so a stale or missing quantity cannot make the job look over-placed.
function partCounts(sheets, requested, hasEngine) {
    var placed = 0
    var n = sheets ? sheets.length : 0
    for (var i = 0; i < n; ++i)
        placed += num(sheets[i].parts)
    var total = hasEngine ? Math.max(num(requested), placed) : placed
    return { placed: placed, requested: total, unplaced: Math.max(0, total - placed) }
}

function uncoveredAreaOf(sheet) {
    if (!sheet)
        return 0
    return num(sheet.width) * num(sheet.height) * (1 - num(sheet.utilization))
}

// Stock, part and uncovered area (mm²), cut length (mm) and the area-weighted utilisation.
function areaTotals(sheets) {
    var stock = 0, part = 0, uncovered = 0, cut = 0, used = 0
    var n = sheets ? sheets.length : 0
    for (var i = 0; i < n; ++i) {
        var s = sheets[i]
        var a = num(s.width) * num(s.height)
        stock += a
        used += num(s.utilization) * a
        uncovered += uncoveredAreaOf(s)
        part += num(s.partArea)
        cut += num(s.cutLength)
    }
    return { stock: stock, part: part, uncovered: uncovered, cutLength: cut,
             utilization: stock > 0 ? used / stock : 0 }
}

// Sheet, part and charged weight (kg) of the sheets that could be weighed, and how many could
// not: a sheet counts only when its weightKnown is exactly true, never as 0 kg.
function jobWeights(sheets) {
    var w = { sheet: 0, part: 0, charged: 0, unknown: 0 }
    var n = sheets ? sheets.length : 0
    for (var i = 0; i < n; ++i) {
        var s = sheets[i]
        if (!s || s.weightKnown !== true) {
            w.unknown += 1
            continue
        }
        w.sheet += num(s.sheetWeight)
        w.part += num(s.partWeight)
        w.charged += num(s.chargedWeight)
    }
    return w
}

// "3000 × 1500 mm": whole millimetres, no grouping.
function sizeText(sheet) {
    if (!sheet)
        return ""
    return Math.floor(num(sheet.width) + 0.5) + " \u00d7 " + Math.floor(num(sheet.height) + 0.5)
           + " mm"
}

// The widths a sheet card's figures need, each figure as wide as the wider of its value and
// its caption: `three` side by side, `two` with the last (the time) on a row of its own under
// the other two. `valueWidth` and `captionWidth` measure a text in the figure's font.
function figureWidths(figures, valueWidth, captionWidth, gap) {
    var w = []
    for (var i = 0; i < figures.length; ++i)
        w.push(Math.ceil(Math.max(valueWidth(figures[i].value), captionWidth(figures[i].caption))))
    if (w.length < 3)
        return { three: 0, two: 0 }
    return { three: w[0] + w[1] + w[2] + 2 * gap,
             two: Math.max(w[0] + w[1] + gap, w[2]) }
}

// The narrowest card whose figure column holds `figuresWidth` beside the drawing, which takes
// 0.42 of the card (rounded), with `gap` as the card's margins and the column spacing.
function cardWidthFor(figuresWidth, gap) {
    return Math.ceil((figuresWidth + 3 * gap + 0.5) / 0.58)
}

// The figure column of a card `cardWidth` px wide: less its margins, the spacing and the
// drawing.
function figureColumnOf(cardWidth, gap) {
    return cardWidth - 3 * gap - Math.round(0.42 * cardWidth)
}

// Where a card's three figures sit in a grid `width` px wide, as [{ x, row, width }] in the
// figures' order. With `columns` 3 they share one row; with 2 the first two share a row and
// the last (the time) has the second row to itself, across the whole width. Each cell starts
// from `prefs[i]`, the width its texts ask for: room to spare is shared out equally, room that
// is missing is taken from each cell in proportion to what it asked, so a cell may end up
// narrower than its text but never runs past the grid.
function figureCells(prefs, width, columns, gap) {
    var room = Math.max(0, width)
    function share(asked, total) {
        var sum = 0
        for (var i = 0; i < asked.length; ++i)
            sum += Math.max(0, asked[i])
        var out = []
        for (var j = 0; j < asked.length; ++j) {
            var p = Math.max(0, asked[j])
            out.push(sum <= total ? p + (total - sum) / asked.length
                                  : sum > 0 ? p * total / sum : total / asked.length)
        }
        return out
    }
    if (columns >= 3) {
        var three = share([prefs[0], prefs[1], prefs[2]], Math.max(0, room - 2 * gap))
        return [{ x: 0, row: 0, width: three[0] },
                { x: three[0] + gap, row: 0, width: three[1] },
                { x: three[0] + three[1] + 2 * gap, row: 0, width: three[2] }]
    }
    var two = share([prefs[0], prefs[1]], Math.max(0, room - gap))
    return [{ x: 0, row: 0, width: two[0] },
            { x: two[0] + gap, row: 0, width: two[1] },
            { x: 0, row: 1, width: room }]
}
