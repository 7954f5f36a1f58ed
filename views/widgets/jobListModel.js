.pragma library

// Arithmetic of the job list, kept apart from the items so that it can be checked case by
// case: the texts of a saved job's row, the Recent rule, the tab counts, and the one filter and
// sort pass that yields the rows to show. Rows here are plain objects with the row keys of the
// list (jobId, jobName, jobStatus, summaryLine, modifiedIso, partCount, favorite, recent …).

var kDash = "—"
var kSeparator = "  ·  "
var kWeekMs = 604800000
var kMonths = ["Jan", "Feb", "Mar", "Apr", "May", "Jun",
               "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"]
var kTabs = ["all", "recent", "favorites", "drafts", "nested", "exported"]

function has(entry, key) {
    return entry !== undefined && entry !== null
           && Object.prototype.hasOwnProperty.call(entry, key)
           && entry[key] !== undefined
}

function text(value) {
    return value === undefined || value === null ? "" : String(value)
}

// A number in its shortest decimal form (5, 2.5); a value that is no number as its text.
function shortNumber(value) {
    var n = Number(value)
    return isFinite(n) ? String(n) : text(value)
}

// Nearest whole number, halves upwards.
function rounded(value) {
    return Math.floor(Number(value) + 0.5)
}

function positive(value) {
    var n = Number(value)
    return isFinite(n) && n > 0
}

// Every id of this form names a shipped demo, never a saved job.
function isDemoId(jobId) {
    return /^demo-\d+$/.test(text(jobId))
}

// The id of the demo at a 0-based catalogue position: "demo-01" for the first.
function demoId(position) {
    var n = position + 1
    return "demo-" + (n < 10 ? "0" + n : String(n))
}

// Milliseconds since 1970 of an ISO 8601 time text, or NaN when it is missing or no date.
function parseTime(iso) {
    var s = text(iso)
    if (s === "")
        return NaN
    return new Date(s).getTime()
}

function twoDigits(n) {
    return n < 10 ? "0" + n : String(n)
}

function isRecent(iso, nowMs) {
    var t = parseTime(iso)
    return !isNaN(t) && nowMs - t < kWeekMs
}

// What the texts of one fill share: the clock and the local day it falls on, read once, and
// the translated pieces every row uses. Local-time reads are slow, so each row makes the few
// it needs and no more.
function context(now) {
    return {
        now: now.getTime(),
        todayStart: new Date(now.getFullYear(), now.getMonth(), now.getDate()).getTime(),
        tomorrowStart: new Date(now.getFullYear(), now.getMonth(), now.getDate() + 1).getTime(),
        partTypes: qsTr(" part types"),
        spacing: qsTr("spacing %1 mm"),
        today: qsTr("Today %1")
    }
}

// "Today 14:05" on the local date of the context's clock, else "3 Feb 2026"; a dash without a
// usable time.
function modifiedText(iso, ctx) {
    var t = parseTime(iso)
    if (isNaN(t))
        return kDash
    // One local-time read: the offset at that instant; the fields then come from UTC reads of
    // the shifted time.
    var local = new Date(t - new Date(t).getTimezoneOffset() * 60000)
    if (t >= ctx.todayStart && t < ctx.tomorrowStart)
        return ctx.today.arg(twoDigits(local.getUTCHours()) + ":" + twoDigits(local.getUTCMinutes()))
    return local.getUTCDate() + " " + kMonths[local.getUTCMonth()] + " " + local.getUTCFullYear()
}

// Part types and spacing; neither gives the empty text.
function summaryLine(entry, ctx) {
    var pieces = []
    if (has(entry, "partTypeCount") && Number(entry.partTypeCount) !== 0)
        pieces.push(shortNumber(entry.partTypeCount) + ctx.partTypes)
    if (has(entry, "spacing") && entry.spacing !== null)
        pieces.push(ctx.spacing.arg(shortNumber(entry.spacing)))
    return pieces.join(kSeparator)
}

function partTypesText(entry) {
    return (has(entry, "partTypeCount") ? shortNumber(entry.partTypeCount) : "0") + " part types"
}

function stockText(value, suffix) {
    if (value === undefined || value === null || text(value) === "")
        return kDash
    if (text(value) === "Mixed")
        return qsTr("Mixed")
    return text(value) + suffix
}

// The one value of `key` over a preview's parts and then its sheets, "Mixed" for several, a
// dash for none. Missing and empty values and the number 0 name nothing.
function summariseGeometry(geometry, key, suffix) {
    if (!geometry)
        return kDash
    var seen = []
    var lists = [geometry.parts, geometry.sheets]
    for (var l = 0; l < lists.length; ++l) {
        var items = lists[l]
        if (!items || typeof items.length !== "number")
            continue
        for (var i = 0; i < items.length; ++i) {
            var value = items[i] ? items[i][key] : undefined
            if (value === undefined || value === null || value === 0 || text(value) === "")
                continue
            var s = text(value)
            if (seen.indexOf(s) < 0)
                seen.push(s)
        }
    }
    if (seen.length === 0)
        return kDash
    if (seen.length > 1)
        return qsTr("Mixed")
    return seen[0] + suffix
}

function moreSizes(n) {
    return n > 0 ? qsTr(", +%1 more size%2").arg(n).arg(n === 1 ? "" : "s") : ""
}

function sizeText(w, h) {
    return rounded(w) + " × " + rounded(h)
}

// The sheet size an entry names itself, or null when only the job's own sheets can tell.
function entrySheetSize(entry) {
    if (positive(entry.resultSheetW) && positive(entry.resultSheetH)) {
        var sizes = Number(entry.resultSheetSizes)
        return sizeText(entry.resultSheetW, entry.resultSheetH)
               + (sizes > 1 ? moreSizes(sizes - 1) : "")
    }
    if (positive(entry.configSheetW) && positive(entry.configSheetH)) {
        var count = Number(entry.configSheetCount)
        var n = (isFinite(count) && count !== 0 ? count : 1) - 1
        return sizeText(entry.configSheetW, entry.configSheetH) + moreSizes(n)
    }
    if (has(entry, "configSheetCount"))
        return kDash
    return null
}

// The default sheet of a preview (the first when none is marked), with the number of others.
function geometrySheetSize(geometry) {
    var sheets = geometry ? geometry.sheets : null
    if (!sheets || typeof sheets.length !== "number" || sheets.length === 0)
        return kDash
    var chosen = sheets[0]
    for (var i = 0; i < sheets.length; ++i) {
        if (sheets[i] && sheets[i].isDefault === true) {
            chosen = sheets[i]
            break
        }
    }
    return sizeText(chosen ? chosen.width : 0, chosen ? chosen.height : 0)
           + moreSizes(sheets.length - 1)
}

function number(value, fallback) {
    var n = Number(value)
    return value === undefined || value === null || !isFinite(n) ? fallback : n
}

// The row of a saved catalogue entry. `geometryOf(jobId)` is asked only for an entry that
// lacks a summary; `ctx` (see context) holds the clock the texts and Recent are made against.
function savedRow(entry, ctx, geometryOf) {
    var id = text(entry.jobId)
    var status = text(entry.status)
    var cached
    var geometry = function () {
        if (cached === undefined)
            cached = geometryOf(id) || null
        return cached
    }
    var material = has(entry, "materialSummary") ? stockText(entry.materialSummary, "")
                                                 : summariseGeometry(geometry(), "material", "")
    var thickness = has(entry, "thicknessSummary")
                    ? stockText(entry.thicknessSummary, " mm")
                    : summariseGeometry(geometry(), "thickness", " mm")
    var sheet = entrySheetSize(entry)
    if (sheet === null)
        sheet = geometrySheetSize(geometry())
    return {
        jobId: id,
        jobName: text(entry.name),
        jobStatus: status === "" ? "draft" : status,
        summaryLine: summaryLine(entry, ctx),
        modifiedText: modifiedText(entry.modifiedAt, ctx),
        modifiedIso: text(entry.modifiedAt),
        partTypesText: partTypesText(entry),
        materialText: material,
        thicknessText: thickness,
        sheetSizeText: sheet,
        utilization: has(entry, "utilization") ? number(entry.utilization, -1) : -1,
        sheetCount: has(entry, "resultSheetCount") ? Math.trunc(number(entry.resultSheetCount, -1)) : -1,
        partCount: Math.trunc(number(entry.partCount, 0)),
        favorite: entry.favorite === true,
        recent: isRecent(entry.modifiedAt, ctx.now),
        // A job made from a shipped demo keeps its badge.
        demo: entry.demo === true,
        revision: 1,
        demoIndex: -1
    }
}

function blankRow() {
    return {
        jobId: "", jobName: "", jobStatus: "draft", summaryLine: "", modifiedText: "",
        modifiedIso: "", partTypesText: "", materialText: kDash, thicknessText: kDash,
        sheetSizeText: kDash, utilization: -1, sheetCount: -1, partCount: 0, favorite: false,
        recent: false, demo: false, revision: 1, demoIndex: -1
    }
}

// The number of rows each tab holds, in one pass.
function countRows(rows) {
    var c = { all: 0, recent: 0, favorites: 0, drafts: 0, nested: 0, exported: 0 }
    for (var i = 0; i < rows.length; ++i) {
        var r = rows[i]
        c.all += 1
        if (r.recent === true)
            c.recent += 1
        if (r.favorite === true)
            c.favorites += 1
        if (r.jobStatus === "draft")
            c.drafts += 1
        else if (r.jobStatus === "nested")
            c.nested += 1
        else if (r.jobStatus === "exported")
            c.exported += 1
    }
    return c
}

function tabTest(filter) {
    switch (filter) {
    case "all": return function (r) { return true }
    case "recent": return function (r) { return r.recent === true }
    case "favorites": return function (r) { return r.favorite === true }
    case "drafts": return function (r) { return r.jobStatus === "draft" }
    case "nested": return function (r) { return r.jobStatus === "nested" }
    case "exported": return function (r) { return r.jobStatus === "exported" }
    default: return function (r) { return false }
    }
}

function comparator(sortMode) {
    switch (sortMode) {
    case "nameAsc":
        return function (a, b) { return a.name.localeCompare(b.name) || a.index - b.index }
    case "nameDesc":
        return function (a, b) { return b.name.localeCompare(a.name) || a.index - b.index }
    case "sizeDesc":
        return function (a, b) { return b.parts - a.parts || a.index - b.index }
    case "sizeAsc":
        return function (a, b) { return a.parts - b.parts || a.index - b.index }
    }
    var ascending = sortMode === "modifiedAsc"
    return function (a, b) {
        var da = !isNaN(a.time), db = !isNaN(b.time)
        if (da && db) {
            if (a.time !== b.time)
                return ascending ? a.time - b.time : b.time - a.time
            return a.index - b.index
        }
        if (da !== db)
            return (da ? -1 : 1) * (ascending ? -1 : 1)
        return ascending ? a.index - b.index : b.index - a.index
    }
}

// A text as the search compares it: lower case, a size written "2500x1250" whether it was
// typed with "×", "x" or "*" and with or without blanks, a thickness written "2mm".
function searchForm(value) {
    return text(value).toLowerCase()
           .replace(/(\d)\s*[×x*]\s*(?=\d)/g, "$1x")
           .replace(/(\d)\s+mm\b/g, "$1mm")
}

// The words of a search, each of which a row must hold somewhere.
function searchWords(searchText) {
    var words = searchForm(searchText).split(/\s+/)
    return words.filter(function (w) { return w !== "" })
}

// What a row is searched over: its name, material, thickness, sheet size and summary line; a
// dash that stands for no value is left out.
function searchedText(r) {
    var pieces = [r.jobName, r.materialText, r.thicknessText, r.sheetSizeText, r.summaryLine]
    var kept = []
    for (var i = 0; i < pieces.length; ++i) {
        var piece = text(pieces[i])
        if (piece !== "" && piece !== kDash)
            kept.push(searchForm(piece))
    }
    return kept.join("\n")
}

function isDigit(c) {
    return c >= "0" && c <= "9"
}

// A number is found whole: a word that starts with a digit is not found right after a digit or
// a decimal point, and one that ends with a digit not right before a digit or a decimal part,
// so that "2mm" does not find 0.2 mm or 12 mm, nor "500x125" a sheet of 2500 × 1250.
function holdsWord(haystack, word) {
    var startsNumber = isDigit(word.charAt(0))
    var endsNumber = isDigit(word.charAt(word.length - 1))
    for (var at = haystack.indexOf(word); at >= 0; at = haystack.indexOf(word, at + 1)) {
        var before = haystack.charAt(at - 1)
        var after = haystack.charAt(at + word.length)
        if (startsNumber && (isDigit(before)
                             || ((before === "." || before === ",") && isDigit(haystack.charAt(at - 2)))))
            continue
        if (endsNumber && (isDigit(after)
                           || ((after === "." || after === ",")
                               && isDigit(haystack.charAt(at + word.length + 1)))))
            continue
        return true
    }
    return false
}

function holdsEvery(haystack, words) {
    for (var i = 0; i < words.length; ++i) {
        if (!holdsWord(haystack, words[i]))
            return false
    }
    return true
}

// The model indices of the rows that pass the tab and the search, in display order.
function visibleRows(rows, filter, searchText, sortMode) {
    var passes = tabTest(filter)
    var words = searchWords(searchText)
    var records = []
    for (var i = 0; i < rows.length; ++i) {
        var r = rows[i]
        if (!passes(r))
            continue
        var name = text(r.jobName)
        if (words.length > 0 && !holdsEvery(searchedText(r), words))
            continue
        records.push({ index: i, name: name, parts: number(r.partCount, 0),
                       time: parseTime(r.modifiedIso) })
    }
    records.sort(comparator(sortMode))
    var out = new Array(records.length)
    for (var k = 0; k < records.length; ++k)
        out[k] = records[k].index
    return out
}

function sameRows(a, b) {
    if (!a || !b || a.length !== b.length)
        return false
    for (var i = 0; i < a.length; ++i) {
        if (a[i] !== b[i])
            return false
    }
    return true
}

// Card grid geometry for a view `width` wide.
function gridGeometry(width, cardWidth, cardSpacing, scrollAllowance) {
    var usable = Math.max(0, width - scrollAllowance)
    var columns = Math.max(1, Math.floor(usable / (cardWidth + cardSpacing)))
    return { usableWidth: usable, columns: columns, cellWidth: usable / columns,
             cardW: Math.max(0, usable / columns - cardSpacing) }
}

// Column widths of the table for a list `width` wide. Where the fixed columns and the name's
// 150 px do not fit beside the row's margins and gaps, columns give way in this order until the
// row fits: the material column up to 80 px and the result column up to 40 (both cells elide),
// the status column its 20 px beyond the longest pill and the actions column its 16 px beyond
// the four buttons, then the thumbnail, the parts count and last the result go altogether (0
// wide: the cell and its gap are not shown; the cards show all three). The action buttons at the
// row's end stay on screen down to the smallest window, and beside the widest side bar.
function tableColumns(width) {
    var cols = { thumb: 72, name: 0, material: 230, status: 120, parts: 90, result: 150,
                 actions: 186 }
    var gap = 12
    var short = 2 * 14 + 6 * gap + cols.thumb + 150 + cols.material + cols.status + cols.parts
            + cols.result + cols.actions - width
    var shrinks = [["material", 80], ["result", 40], ["status", 20], ["actions", 16]]
    for (var i = 0; i < shrinks.length && short > 0; ++i) {
        var give = Math.min(short, shrinks[i][1])
        cols[shrinks[i][0]] -= give
        short -= give
    }
    var drops = ["thumb", "parts", "result"]
    for (var j = 0; j < drops.length && short > 0; ++j) {
        short -= cols[drops[j]] + gap
        cols[drops[j]] = 0
    }
    return cols
}
