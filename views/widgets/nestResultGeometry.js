.pragma library

// Arithmetic of the result drawing and its selectors, kept apart from the items so that it can
// be checked case by case: the fit and pan clamp, the grid, hole directions, part labels, the
// sheet signature, zoom steps, wheel accumulators, result figures and the chip list.
// Rings are flat lists x0, y0, x1, y1, … in sheet millimetres.

var kMinZoom = 1.0
var kMaxZoom = 12.0
var kWheelZoomStep = 1.15
var kButtonZoomStep = 1.25
var kNotch = 120
// Below this many pixels per 100 mm the grid would alias into a solid block.
var kMinGridPixels = 6

function pointCount(ring) {
    return ring ? Math.floor(ring.length / 2) : 0
}

// Twice the signed area of a flat ring with the sign convention of the drawing (only the sign
// is used): each vertex taken with the one before it, the last before the first.
function signedArea(ring) {
    var n = pointCount(ring)
    if (n < 3)
        return 0
    var sum = 0
    var px = ring[2 * (n - 1)], py = ring[2 * (n - 1) + 1]
    for (var i = 0; i < n; ++i) {
        var x = ring[2 * i], y = ring[2 * i + 1]
        sum += (px - x) * (py + y)
        px = x
        py = y
    }
    return sum
}

// True when a hole must be walked backwards to run against its contour, so that the non-zero
// fill cancels inside it.
function holeReversed(contourPositive, hole) {
    return (signedArea(hole) > 0) === contourPositive
}

// The view transform for a sheet of w × h mm in a canvas of cw × ch pixels. Returns null when
// the canvas has no room (the caller keeps its previous transform). The pan is clamped so that
// the sheet never leaves the frame.
function fit(cw, ch, w, h, margin, zoom, panX, panY) {
    if (!(w > 0) || !(h > 0))
        return null
    var availW = cw - 2 * margin
    var availH = ch - 2 * margin
    if (availW <= 0 || availH <= 0)
        return null
    var scale = Math.min(availW / w, availH / h) * Math.max(0.05, zoom)
    var drawnW = w * scale
    var drawnH = h * scale
    var slackX = Math.max(0, (drawnW - cw) / 2)
    var slackY = Math.max(0, (drawnH - ch) / 2)
    var px = Math.max(-slackX, Math.min(slackX, panX))
    var py = Math.max(-slackY, Math.min(slackY, panY))
    // No negative zero, so a clamped pan compares equal to 0.
    px = px === 0 ? 0 : px
    py = py === 0 ? 0 : py
    return { scale: scale, dx: (cw - drawnW) / 2 + px, dy: (ch - drawnH) / 2 + py,
             panX: px, panY: py, drawnW: drawnW, drawnH: drawnH }
}

// Grid positions in mm: every multiple of 100 strictly inside the sheet, or none when the grid
// is off or too fine to read.
function gridLines(w, h, scale, compact, forced) {
    var out = { xs: [], ys: [] }
    if (!(forced || !compact) || 100 * scale < kMinGridPixels)
        return out
    for (var x = 100; x < w; x += 100)
        out.xs.push(x)
    for (var y = 100; y < h; y += 100)
        out.ys.push(y)
    return out
}

// Where a label of tw pixels goes on a part whose box is bw × bh pixels: null when it would
// not fit, else whether it is turned to read upwards.
function labelPlacement(tw, bw, bh) {
    if (bw < 9 || bh < 8)
        return null
    var vertical = bh > bw && tw > 0.9 * bw
    var along = vertical ? bh : bw
    var across = vertical ? bw : bh
    if (tw + 6 > 0.9 * along || across < 12)
        return null
    return { vertical: vertical }
}

function partKey(group) {
    var key = group ? group.key : undefined
    if (key === undefined || key === null || String(key) === "")
        return "name:" + (group && group.name !== undefined ? group.name : "")
    return String(key)
}

// Part key → 1-based row of the sheet's part mix; a later row with the same key wins.
function rowNumbers(partMix) {
    var map = {}
    if (!partMix)
        return map
    for (var i = 0; i < partMix.length; ++i)
        map[partKey(partMix[i])] = i + 1
    return map
}

// The text on part `index`: its placement number, or its part-mix row ("?" when it has none).
function labelText(group, index, rowNoByKey, cutOrder) {
    if (cutOrder)
        return String(index + 1)
    var key = partKey(group)
    return Object.prototype.hasOwnProperty.call(rowNoByKey, key) ? String(rowNoByKey[key]) : "?"
}

function roundHalfUp(v) {
    return Math.floor(v + 0.5)
}

// A cheap identity of the sheet at `index` (one point per part), compared only for equality.
function sheetSignature(sheet, index) {
    if (!sheet)
        return "none:" + index
    var groups = sheet.groups
    var n = groups ? groups.length : 0
    var acc = 0
    for (var i = 0; i < n; ++i) {
        var c = groups[i].contour
        if (!c || c.length < 2)
            continue
        var X = roundHalfUp(1000 * c[0])
        var Y = roundHalfUp(1000 * c[1])
        acc = ((acc * 31 + X + 7 * Y) % 2147483647 + 2147483647) % 2147483647
    }
    var material = sheet.material === undefined || sheet.material === null ? "" : sheet.material
    var thickness = sheet.thickness === undefined || sheet.thickness === null ? 0 : sheet.thickness
    return [index, ":", sheet.width, "x", sheet.height, ":", material, ":", thickness, ":", n, ":",
            acc].join("")
}

// One zoom step from `current` by `mult`: the new factor, whether it changes anything and
// whether the pan is dropped (on reaching fit).
function zoomStep(current, mult) {
    var next = Math.max(kMinZoom, Math.min(kMaxZoom, current * mult))
    if (Math.abs(next - current) < 0.0001)
        return { changed: false, zoom: current, dropPan: false }
    return { changed: true, zoom: next, dropPan: next <= kMinZoom + 0.0001 }
}

function zoomText(zoom) {
    return Math.round(zoom * 100) + "%"
}

function wheelDelta(angleX, angleY) {
    return angleY !== 0 ? angleY : angleX
}

// Adds d to the accumulator and takes whole notches out of it: each notch away from the user
// (positive) is a step of −1, each towards the user +1. The rest stays for the next event.
function accumulate(acc, d) {
    var steps = []
    acc += d
    while (Math.abs(acc) >= kNotch) {
        steps.push(acc > 0 ? -1 : 1)
        acc += acc > 0 ? -kNotch : kNotch
    }
    return { acc: acc, steps: steps }
}

// Area-weighted utilisation of a list of result sheets, 0..1.
function overallUtilization(sheets) {
    if (!sheets)
        return 0
    var used = 0, total = 0
    for (var i = 0; i < sheets.length; ++i) {
        var s = sheets[i]
        var area = Number(s.width) * Number(s.height)
        if (!(area > 0))
            continue
        used += Number(s.utilization || 0) * area
        total += area
    }
    return total > 0 ? used / total : 0
}

function totalPlaced(sheets) {
    var sum = 0
    if (!sheets)
        return 0
    for (var i = 0; i < sheets.length; ++i)
        sum += Number(sheets[i].parts || 0)
    return sum
}

// Indices of the sheets that get a chip: every sheet, or grouped the first sheet of each nest.
function chipSheets(sheets, grouped) {
    var out = []
    var n = sheets ? sheets.length : 0
    for (var i = 0; i < n; ++i) {
        var first = sheets[i] ? sheets[i].nestFirst : undefined
        if (!grouped || first === undefined || first === true)
            out.push(i)
    }
    return out
}

// The chip position standing for sheet `sheetIndex`, or −1.
function chipFor(sheets, chips, grouped, sheetIndex) {
    var n = sheets ? sheets.length : 0
    if (sheetIndex < 0 || sheetIndex >= n)
        return -1
    var nest = sheets[sheetIndex] ? sheets[sheetIndex].nestNo : undefined
    for (var c = 0; c < chips.length; ++c) {
        var s = chips[c]
        if (s === sheetIndex)
            return c
        if (grouped && nest !== undefined && sheets[s] && sheets[s].nestNo === nest)
            return c
    }
    return -1
}

// The sheet index a step of `delta` chips lands on, or −1 when there is nothing to step.
function stepTarget(sheets, chips, grouped, currentSheet, delta) {
    if (chips.length <= 1)
        return -1
    var c = chipFor(sheets, chips, grouped, currentSheet)
    if (c < 0)
        c = 0
    c = Math.max(0, Math.min(chips.length - 1, c + delta))
    return chips[c]
}

function chipLabel(sheet) {
    if (!sheet)
        return ""
    if (typeof sheet.name === "string" && sheet.name.length > 0)
        return sheet.name
    return "Sheet " + sheet.index
}

function percentText(utilization) {
    return roundHalfUp(Number(utilization || 0) * 100) + "%"
}

// What the canvas needs of each part besides its points, worked out once per sheet rather than
// on every paint: whether it is drawn, the walking direction of each hole, its vertex mean and
// its box in mm.
function prepareGroups(groups) {
    var out = []
    if (!groups)
        return out
    for (var i = 0; i < groups.length; ++i) {
        var g = groups[i]
        var c = g ? g.contour : null
        var n = pointCount(c)
        if (n < 3) {
            out.push(null)
            continue
        }
        var minX = Infinity, minY = Infinity, maxX = -Infinity, maxY = -Infinity, sx = 0, sy = 0
        for (var k = 0; k < n; ++k) {
            var x = c[2 * k], y = c[2 * k + 1]
            sx += x
            sy += y
            if (x < minX) minX = x
            if (x > maxX) maxX = x
            if (y < minY) minY = y
            if (y > maxY) maxY = y
        }
        var positive = signedArea(c) > 0
        var holes = g.holes || []
        var reversed = []
        for (var h = 0; h < holes.length; ++h)
            reversed.push(pointCount(holes[h]) >= 3 ? holeReversed(positive, holes[h]) : null)
        out.push({ ax: sx / n, ay: sy / n, minX: minX, minY: minY, maxX: maxX, maxY: maxY,
                   reversed: reversed })
    }
    return out
}
