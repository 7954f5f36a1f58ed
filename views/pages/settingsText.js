.pragma library

// Texts and number readings of the settings page. Pure functions of their arguments, so that
// the page's bindings stay one call each and the rules can be checked by table.

// Nearest whole number, halves up.
function roundHalfUp(x) {
    return Math.floor(Number(x) + 0.5)
}

// The number at the start of `text` (blanks before it allowed, anything after it ignored, so
// "0.2 mm" reads 0.2); NaN when the text does not start with one.
function leadingNumber(text) {
    const match = /^\s*([+-]?(?:\d+(?:\.\d*)?|\.\d+))/.exec(String(text))
    return match ? Number(match[1]) : NaN
}

// The whole number at the start of `text` in base 10; 0 when there is none.
function leadingInteger(text) {
    const n = parseInt(String(text), 10)
    return isNaN(n) ? 0 : n
}

// The length rows of the page. The store keeps each value in millimetres, whatever the unit
// system; a box counts whole steps of a fraction of the unit it shows (`scale` steps to the
// unit) and moves `step` of them per arrow. `fromMm` and `toMm` bound the stored value.
var kMmPerInch = 25.4
var kLengthRows = {
    kerfWidth: { fromMm: 0, toMm: 2, metric: { scale: 100, decimals: 2, step: 1 },
                 imperial: { scale: 1000, decimals: 3, step: 1 } },
    leadInLength: { fromMm: 0, toMm: 100, metric: { scale: 1, decimals: 0, step: 1 },
                    imperial: { scale: 100, decimals: 2, step: 5 } },
    microJointSize: { fromMm: 0.1, toMm: 5, metric: { scale: 10, decimals: 1, step: 1 },
                      imperial: { scale: 1000, decimals: 3, step: 5 } },
    clampZoneDepth: { fromMm: 0, toMm: 200, metric: { scale: 1, decimals: 0, step: 5 },
                      imperial: { scale: 10, decimals: 1, step: 2 } }
}

// How the box of length row `row` counts in the given unit system: { unit, mmPerUnit, scale,
// decimals, step, from, to, fromMm, toMm }. In inches the ends are the millimetre ends
// converted and rounded like any value, so that the largest value reads as it does in
// millimetres; lengthMm keeps what a box writes inside the millimetre range.
function lengthScale(row, metric) {
    // An unknown row counts whole millimetres over no range.
    const r = kLengthRows[row] || { fromMm: 0, toMm: 0, metric: { scale: 1, decimals: 0, step: 1 },
                                    imperial: { scale: 1, decimals: 0, step: 1 } }
    const u = metric ? r.metric : r.imperial
    const mmPerUnit = metric ? 1 : kMmPerInch
    const exact = mm => Number((mm / mmPerUnit * u.scale).toPrecision(12))
    return { unit: metric ? "mm" : "in", mmPerUnit: mmPerUnit, scale: u.scale,
             decimals: u.decimals, step: u.step, fromMm: r.fromMm, toMm: r.toMm,
             from: roundHalfUp(exact(r.fromMm)), to: roundHalfUp(exact(r.toMm)) }
}

// A stored length in millimetres as a box value of scale `s`, rounded halves up.
function lengthSteps(mm, s) {
    return roundHalfUp(Number((Number(mm) / s.mmPerUnit * s.scale).toPrecision(12)))
}

// A box value of scale `s` back in millimetres, inside the row's millimetre range.
function lengthMm(steps, s) {
    return Math.max(s.fromMm, Math.min(s.toMm, steps / s.scale * s.mmPerUnit))
}

// The text a box of scale `s` shows for its value: the number in the unit shown, then the unit.
function lengthText(steps, s) {
    return (steps / s.scale).toFixed(s.decimals) + " " + s.unit
}

// The box value for typed text, read in the unit shown (a unit typed after the number is not
// read); NaN when the text does not start with a number.
function lengthTyped(text, s) {
    const n = leadingNumber(text)
    return isNaN(n) ? NaN : roundHalfUp(Number((n * s.scale).toPrecision(12)))
}

// The position of `value` in `options`, or 0 when it is not there.
function optionIndex(options, value) {
    if (!options)
        return 0
    const i = Array.prototype.indexOf.call(options, value)
    return i < 0 ? 0 : i
}

// The description under the installed version. `u` holds the updater's properties (state,
// updateAvailable, lastChecked, errorString) or is null when there is no updater.
function versionLine(u) {
    if (!u)
        return ""
    if (u.state === "checking")
        return "Checking for updates\u2026"
    if (u.state === "error")
        return String(u.errorString)
    const checked = u.lastChecked ? String(u.lastChecked) : ""
    const current = u.state === "upToDate" || (!u.updateAvailable && checked !== "")
    let line = current ? "You have the latest version." : "Installed version."
    if (checked !== "")
        line += " Last checked " + checked + "."
    return line
}

// "N MB download" for a size in bytes, at least 1 MB; "" for no size.
function downloadSizeText(bytes) {
    const size = Number(bytes)
    if (!(size > 0))
        return ""
    return Math.max(1, roundHalfUp(size / 1048576)) + " MB download"
}

// The description of a known update: release date and size, or the download's progress, or the
// ready note; the release notes after a blank line. `u` as for versionLine, with releaseDate,
// downloadSize, progress and releaseNotes.
function updateSummary(u) {
    if (!u)
        return ""
    let head
    if (u.state === "downloading") {
        head = "Downloading\u2026 " + roundHalfUp(Number(u.progress) * 100) + "%"
    } else if (u.state === "ready") {
        head = "Downloaded and checked. Orbelant will close, update and reopen. "
               + "The system may ask for permission."
    } else {
        const parts = []
        if (u.releaseDate)
            parts.push("Released " + u.releaseDate)
        const size = downloadSizeText(u.downloadSize)
        if (size !== "")
            parts.push(size)
        head = parts.join(" \u00b7 ")
    }
    if (u.releaseNotes)
        head += "\n\n" + u.releaseNotes
    return head
}

// The pill of a known update.
function updateTag(u) {
    if (!u)
        return ""
    if (u.required)
        return "REQUIRED UPDATE"
    if (u.skipped)
        return "SKIPPED"
    return "1 UPDATE AVAILABLE"
}
