.pragma library

.import "resultFormats.js" as Fmt
.import "../widgets/partNames.js" as Names

// Per-sheet figures of the report: the current sheet's part mix joined to the parts library's
// measurements, its cut split into contour and hole cut, its areas and weights, and the table's
// column widths. Pure functions of the result and library lists; the page binds them.

var kDash = "\u2014"

function num(v) {
    var x = Number(v)
    return isFinite(x) ? x : 0
}

// Library rows by part id, and by "name:" + name while exactly one row bears that name: a shared
// name cannot say which part it means. A later row with the same id replaces an earlier one.
function partInfo(parts) {
    var info = {}
    var n = parts ? parts.length : 0
    var names = {}
    for (var i = 0; i < n; ++i) {
        var nm = String(parts[i].name === undefined ? "" : parts[i].name)
        names[nm] = (names[nm] || 0) + 1
    }
    for (var j = 0; j < n; ++j) {
        var p = parts[j]
        var id = p.partId === undefined || p.partId === null ? "" : String(p.partId)
        if (id.length > 0)
            info[id] = p
        var name = String(p.name === undefined ? "" : p.name)
        if (names[name] === 1)
            info["name:" + name] = p
    }
    return info
}

function joinKey(entry) {
    var key = entry.key === undefined || entry.key === null ? "" : String(entry.key)
    return key.length > 0 ? key : "name:" + String(entry.name === undefined ? "" : entry.name)
}

function lookUp(info, key) {
    return info && Object.prototype.hasOwnProperty.call(info, key) ? info[key] : null
}

// One table row per part-mix entry of the sheet, in the mix's order. An entry the library lacks
// is still listed, unmeasured, so that a failed join shows instead of the row vanishing.
function sheetRows(sheet, info) {
    if (!sheet || !sheet.partMix)
        return []
    var mix = sheet.partMix
    var rows = []
    for (var i = 0; i < mix.length; ++i) {
        var e = mix[i]
        var key = joinKey(e)
        var p = lookUp(info, key)
        var count = num(e.count)
        rows.push({
            key: key,
            name: String(e.name === undefined ? "" : e.name),
            nameTag: num(e.nameTag),
            onSheet: count,
            requested: e.requested === undefined || e.requested === null ? -1 : num(e.requested),
            nested: e.nested === undefined || e.nested === null ? count : num(e.nested),
            widthMm: p ? num(p.widthMm) : 0,
            heightMm: p ? num(p.heightMm) : 0,
            netArea: p ? num(p.netArea) : 0,
            cutDistance: p ? num(p.totalCut) : 0,
            holeCount: p ? num(p.holeCount) : 0,
            measured: p !== null,
            previewPath: p && p.previewPath ? String(p.previewPath) : "",
            previewWidth: p ? num(p.previewWidth) : 0,
            previewHeight: p ? num(p.previewHeight) : 0
        })
    }
    return rows
}

// The rows whose name, with its tag, holds the query, case-blind, surrounding white space
// ignored.
function filterRows(rows, text) {
    var q = String(text === undefined || text === null ? "" : text).toLowerCase().trim()
    if (q.length === 0)
        return rows
    return rows.filter(function (r) { return Names.tagged(r).toLowerCase().indexOf(q) >= 0 })
}

// Contour and hole cut of the parts on the sheet (mm). `styles` gives the label and colour of
// the outer row, then the inner row.
function cutByLayer(rows, info, styles) {
    var outer = 0, inner = 0
    for (var i = 0; i < rows.length; ++i) {
        var p = lookUp(info, rows[i].key)
        if (!p)
            continue
        outer += num(p.contourCut) * rows[i].onSheet
        inner += num(p.holeCut) * rows[i].onSheet
    }
    var total = outer + inner
    var values = [outer, inner]
    var out = []
    for (var k = 0; k < 2; ++k)
        out.push({ label: styles[k].label, color: styles[k].color, value: values[k],
                   pct: total > 0 ? values[k] / total : 0 })
    return { outer: outer, inner: inner, total: total, rows: out }
}

function sheetArea(sheet) {
    return sheet ? num(sheet.width) * num(sheet.height) : 0
}

function usedArea(sheet) {
    return sheetArea(sheet) * (sheet ? num(sheet.utilization) : 0)
}

// Part copies over every physical sheet, repeats of a layout included.
function totalPlaced(sheets) {
    var total = 0
    var n = sheets ? sheets.length : 0
    for (var i = 0; i < n; ++i)
        total += num(sheets[i].parts)
    return total
}

function weightKnown(sheet) {
    return !!sheet && sheet.weightKnown === true
}

// One piece of netAreaMm2 cut from the sheet's stock, in kg; -1 when it cannot be weighed.
function pieceKg(sheet, netAreaMm2) {
    var a = Number(netAreaMm2)
    if (!weightKnown(sheet) || !(a > 0) || !isFinite(a))
        return -1
    return a * num(sheet.thickness) * num(sheet.density) / 1000000
}

// A piece weight for a table cell: three decimals under 1 kg so a small part never reads 0.0,
// two under 100 kg, and one decimal grouped above.
function pieceKgText(kg) {
    if (!(kg >= 0))
        return kDash
    if (kg < 1)
        return kg.toFixed(3)
    if (kg < 100)
        return kg.toFixed(2)
    var text = Fmt.formatKg(kg)
    return text.slice(0, text.length - 3)
}

function areaInM2(mm2) {
    return (num(mm2) / 1000000).toFixed(2) + " m\u00b2"
}

// The width the table needs at its declared column widths, gaps included.
function tableMinWidth(columns, gap) {
    var w = 0
    for (var i = 0; i < columns.length; ++i)
        w += columns[i].w
    return w + Math.max(0, columns.length - 1) * gap
}

// "Remaining" of a row: the text and its tone ("unknown", "short", "over", "done").
function remaining(row) {
    if (row.requested < 0)
        return { text: "?", tone: "unknown" }
    var r = row.requested - row.nested
    return { text: String(r), tone: r > 0 ? "short" : (r < 0 ? "over" : "done") }
}

function sizeCell(row) {
    if (!row.measured)
        return kDash
    return Math.round(row.widthMm) + " \u00d7 " + Math.round(row.heightMm)
}

// How many sheets carry this sheet's layout: its nestQty, or 1 when missing or 0.
function qtyOf(sheet) {
    var q = sheet ? num(sheet.nestQty) : 0
    return q > 0 ? q : 1
}

// The remnant beside the nest length: the sheet's length less the nest length, each as
// shown in whole millimetres, so that the two figures add up to the sheet. A sheet without
// both takes its "remnant" as given; under 1 mm reads as a dash.
function remnantText(sheet) {
    if (!sheet)
        return kDash
    var known = function (v) { return v !== undefined && v !== null && isFinite(Number(v)) }
    var r = known(sheet.width) && known(sheet.nestExtent)
            ? Math.max(0, Fmt.roundHalfUp(num(sheet.width)) - Fmt.roundHalfUp(num(sheet.nestExtent)))
            : num(sheet.remnant)
    return r > 1 ? Fmt.formatLength(r) : kDash
}

// The utilisation dial's fill arc from 12 o'clock clockwise, or null when there is none.
function dialArc(utilization) {
    var u = num(utilization)
    if (u <= 0)
        return null
    var start = -Math.PI / 2
    return { start: start, end: start + 2 * Math.PI * u }
}
