.pragma library

// The job panel's arithmetic: which stock row a run will use, the part rows before and after a
// run, and the display forms of its figures. Pure functions over the lists the panel read once.

function number(value) {
    const n = Number(value)
    return isFinite(n) ? n : 0
}

// The stock row the next run uses: the first enabled row, else the first default row, else the
// first row; null for a missing or empty list.
function stockSheet(sheets) {
    if (!sheets || sheets.length === 0)
        return null
    const rows = []
    for (let i = 0; i < sheets.length; ++i)
        rows.push(sheets[i])
    for (const row of rows) {
        if (row && row.enabled === true)
            return row
    }
    for (const row of rows) {
        if (row && row.isDefault === true)
            return row
    }
    return rows[0] || null
}

// The text under `key` of a sheet map, or the fallback when the sheet or the value is missing
// or empty.
function sheetText(sheet, key, fallback) {
    if (!sheet)
        return fallback
    const value = sheet[key]
    if (value === undefined || value === null)
        return fallback
    const text = String(value)
    return text === "" ? fallback : text
}

function sizeText(sheet) {
    return Math.round(number(sheet.width)) + " × " + Math.round(number(sheet.height)) + " mm"
}

function thicknessText(sheet, notSet) {
    if (!sheet || !(number(sheet.thickness) > 0))
        return notSet
    return number(sheet.thickness).toFixed(1) + " mm"
}

// Width over height; 2.0 while there is no sheet or its height is not positive.
function aspect(sheet) {
    if (!sheet || !(number(sheet.height) > 0))
        return 2.0
    return number(sheet.width) / number(sheet.height)
}

// The tile's height for a tile `width` px wide (72 unless it gave way to the size text).
function tileHeight(aspectValue, width) {
    const w = width > 0 ? width : 72
    const natural = aspectValue > 0 ? w / aspectValue : w / 2
    return Math.max(28, Math.min(72, natural))
}

// The tile is 72 px wide, narrower (down to 44) where the size text would not otherwise fit
// beside the label column: the size is the figure the panel is read for.
function tileWidth(rowWidth, labelColumn, sizeTextWidth, gaps) {
    const room = rowWidth - labelColumn - sizeTextWidth - gaps
    return Math.max(44, Math.min(72, Math.floor(room)))
}

function aspectText(aspectValue) {
    if (aspectValue >= 1)
        return aspectValue.toFixed(1) + ":1"
    return "1:" + (1 / aspectValue).toFixed(1)
}

// "success" from 0.70, "warning" from 0.50, "danger" below; both thresholds inclusive.
function utilBand(utilization) {
    if (utilization >= 0.70)
        return "success"
    if (utilization >= 0.50)
        return "warning"
    return "danger"
}

function formatArea(mm2) {
    const n = Number(mm2)
    if (!(n > 0))
        return "—"
    return (n / 1000000).toFixed(2) + " m²"
}

// The library's prepared outline previews ({ path, width, height }) by part key: the part id (a
// later row with the same id wins) and "name:" + name (the first row of a name wins).
function previewsByKey(parts) {
    const map = {}
    if (!parts)
        return map
    for (let i = 0; i < parts.length; ++i) {
        const row = parts[i]
        if (!row)
            continue
        const preview = { path: row.previewPath ? String(row.previewPath) : "",
                          width: number(row.previewWidth), height: number(row.previewHeight) }
        const id = row.partId === undefined || row.partId === null ? "" : String(row.partId)
        if (id !== "")
            map[id] = preview
        const nameKey = "name:" + String(row.name === undefined ? "" : row.name)
        if (!Object.prototype.hasOwnProperty.call(map, nameKey))
            map[nameKey] = preview
    }
    return map
}

// The parts a run will nest: selected library rows that did not fail, in library order.
function selectedRows(parts) {
    const rows = []
    if (!parts)
        return rows
    for (let i = 0; i < parts.length; ++i) {
        const row = parts[i]
        if (row && row.selected === true && row.partStatus !== "failed")
            rows.push(row)
    }
    return rows
}

// `shown` (from selectedRows) after a tick on library rows first..last of `rows`: those rows
// alone are put in or taken out, found by the library index each row carries as `row`. An
// edit of more than `limit` rows, or rows without their index, read the library again.
function placeSelected(shown, rows, first, last, limit) {
    if (!rows || last - first + 1 > limit)
        return selectedRows(rows)
    let out = shown
    for (let r = first; r <= last && r < rows.length; ++r) {
        const part = rows[r]
        if (!part || typeof part.row !== "number")
            return selectedRows(rows)
        const wanted = part.selected === true && part.partStatus !== "failed"
        let lo = 0
        let hi = out.length
        while (lo < hi) {
            const mid = (lo + hi) >> 1
            if (number(out[mid].row) < r)
                lo = mid + 1
            else
                hi = mid
        }
        const present = lo < out.length && number(out[lo].row) === r
        if (wanted === present)
            continue
        if (out === shown)
            out = shown.slice()
        if (wanted)
            out.splice(lo, 0, part)
        else
            out.splice(lo, 1)
    }
    return out
}

// The parts placed on one result sheet, from its part mix, with the library's outline previews.
function resultRows(partMix, lookup) {
    const rows = []
    if (!partMix)
        return rows
    for (let i = 0; i < partMix.length; ++i) {
        const entry = partMix[i]
        if (!entry)
            continue
        const name = entry.name === undefined || entry.name === null ? "" : String(entry.name)
        const key = entry.key !== undefined && entry.key !== null && String(entry.key) !== ""
                    ? String(entry.key) : "name:" + name
        const preview = lookup && Object.prototype.hasOwnProperty.call(lookup, key) ? lookup[key]
                                                                                   : null
        rows.push({ name: name, nameTag: number(entry.nameTag), qty: number(entry.count),
                    previewPath: preview ? preview.path : "",
                    previewWidth: preview ? preview.width : 0,
                    previewHeight: preview ? preview.height : 0 })
    }
    return rows
}

function shownQuantity(qty) {
    return Math.max(1, Math.floor(number(qty)))
}

function totalQuantity(rows) {
    let total = 0
    for (let i = 0; i < rows.length; ++i)
        total += shownQuantity(rows[i].qty)
    return total
}
